// The base of the debug interfaces for cores whose debug logic is a set of CoreSight components
// behind an ADIv5 debug port (Cortex-A/R, Cortex-M): walks the ROM table when the interface
// connects, reports every component it finds as a message, recognises the core's own debug
// component and records which core it is and where its registers lie, and gives indexed
// access to that component's registers over the transport's debug-word access.
//
// The walk raises no errors: a failed entry read ends it; whether a core was found is the
// caller's decision from coreKind.
#pragma once

#include "arm/target/ARMDebugInterface.h"

#include <QString>

class CoreSightDebugInterface : public ARMDebugInterface
{
public:
    // The cores a ROM-table walk recognises.
    enum CoreKind : int {
        NoCore = 0, CortexM0 = 1, CortexM3 = 2, CortexM4 = 3, CortexA9 = 4, CortexA8 = 5, CortexA5 = 6, CortexR4 = 7,
    };

    explicit CoreSightDebugInterface(ARMHardwareTargetInterface *target) : ARMDebugInterface(target) {}

    // Register index of the core's debug component (at debugBase + 4 * index).
    virtual bool peekDebugRegister(unsigned index, unsigned *value);
    virtual bool pokeDebugRegister(unsigned index, unsigned value);
    // The MEM-AP's BASE register: the ROM table address in bits 31:12, format bits in 1:0.
    virtual unsigned getROMBaseAddress() = 0;
    // Words of the debug address space; true on success. Here one word through the
    // interface's memory access (callers pass one word at a time).
    virtual bool peekDebugWords(unsigned address, unsigned n, unsigned *words);
    virtual bool pokeDebugWords(unsigned address, unsigned n, unsigned *words);

    // The text to the user through the target's message output.
    void message(const char *text);
    // Walks at most ten entries of the ROM table at base, reporting each, and sets coreKind
    // (0 first) and debugBase (only when a core is recognised). Nested tables are not walked.
    void displayROMTable(unsigned base);
    // Identifies and reports the component at base.
    void displayCoreSightComponent(unsigned base);
    // The report line of a component from its identification registers (and the core it is,
    // through kind: NoCore for components that are not cores or are not recognised).
    static QString componentText(unsigned cid, unsigned pid, unsigned pid4, unsigned base, int &kind);

    int coreKind = NoCore;
    unsigned debugBase = 0;
};
