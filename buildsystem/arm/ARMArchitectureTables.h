// The architecture and core tables of the ARM instruction-set code, as the ARM build rules use
// them. The instruction-set library sits above the build engine, so the program that makes the
// ARM rules installs its tables here; until then every text names no core and no architecture.
#pragma once

#include <QString>

class ARMArchitectureTables
{
public:
    virtual ~ARMArchitectureTables();
    // ARM::ARMInstructionSetArchitecture of an architecture text ("v4T" ... "v7A"), 0 for others.
    virtual int stringToArch(const QString &text) const;
    // ARM::ARMCoreType of a core name ("ARM7TDMI" ... "XScale"), 0 for "None" and others.
    virtual int stringToCoreType(const QString &text) const;
    // The architecture of a core type, 0 for none.
    virtual int getArchOfCoreType(int coreType) const;
};

// The installed tables (never null: a default that knows nothing when none is installed).
const ARMArchitectureTables &armArchitectureTables();
// The caller keeps ownership; null restores the default.
void setARMArchitectureTables(const ARMArchitectureTables *tables);

// The architecture numbers the rules switch on.
namespace ARMArch {
enum { Unknown = 0, v4T = 1, v5TE = 2, v6 = 3, v6T2 = 4, v6M = 5, v7M = 6, v7EM = 7, v7R = 8, v7A = 9 };
}
