/*
 * Adds the GNU tool chain's link settings to the standard build rules. The constructor registers
 * the entry-point property and sets the output formats a link can choose from; the up-to-date
 * check then counts the entry point among the inputs of a link.
 */
#include "build/arm/GCCBuildSystem.h"

#include "project/ProjectSystem.h"

GCCBuildSystem::GCCBuildSystem(const QStringList &loadFileTypes, const QString &text, const QString &toolChainRoot,
                               bool groupLibraries)
    : StandardBuildSystem(loadFileTypes)
    , m_text(text)
    , m_toolChainRoot(toolChainRoot)
    , m_groupLibraries(groupLibraries)
{
    gcc_entry_point = ownAndRegister(new PropertyClass(QStringLiteral("gcc_entry_point"), PropertyClass::String,
                                                       QStringLiteral("Linker"), QStringLiteral("Linker Options"),
                                                       QStringLiteral("Entry Point"),
                                                       QStringLiteral("Specifies the entry point of the program."),
                                                       QStringLiteral("0x00000000")));
    // linker_output_format belongs to the base class, so it can be used here only because the base
    // constructor has already run.
    linker_output_format->setEnumerates({QStringLiteral("None"), QStringLiteral("bin"), QStringLiteral("srec"),
                                         QStringLiteral("hex")});
    linker_output_format->setDefault(QStringLiteral("None"));
}

bool GCCBuildSystem::commandUpToDate(ProjectElement *element, const QString &configuration,
                                     const QDateTime &outputTime, BuildAction action, Builder *builder, bool quiet)
{
    // A false from the standard checks is final; the entry point is looked at only when they pass.
    if (!StandardBuildSystem::commandUpToDate(element, configuration, outputTime, action, builder, quiet))
        return false;
    // Only a link reads the entry point, so changing it leaves the other steps up to date.
    if (action == LinkExecutable)
        return projectSystem->upToDate(element, gcc_entry_point, configuration, outputTime, builder, quiet, false);
    return true;
}
