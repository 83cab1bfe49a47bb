// The build rules of the GNU tool chain: the entry-point property, the additional output
// formats of a link and the compiler's dependency files.
#pragma once

#include "build/StandardBuildSystem.h"

class GCCBuildSystem : public StandardBuildSystem
{
public:
    // toolChainRoot: the default of the tool-chain root directory setting; groupLibraries: the
    // link encloses its libraries in a group.
    GCCBuildSystem(const QStringList &loadFileTypes, const QString &text, const QString &toolChainRoot,
                   bool groupLibraries);

    // The standard checks, then the GNU properties that shape the step's command.
    bool commandUpToDate(ProjectElement *element, const QString &configuration, const QDateTime &outputTime,
                         BuildAction action, Builder *builder, bool quiet) override;

    const QString &toolChainRootDefault() const { return m_toolChainRoot; }
    bool groupLibraries() const { return m_groupLibraries; }

    PropertyClass *gcc_entry_point = nullptr;

private:
    QString m_text;
    QString m_toolChainRoot;
    bool m_groupLibraries;
};
