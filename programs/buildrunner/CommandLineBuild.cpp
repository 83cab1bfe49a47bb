#include "programs/buildrunner/CommandLineBuild.h"

#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "project/SolutionFile.h"

#include <cstdio>

void setupPackageMacros(const QString &packagesDir)
{
    MacroSystem &macros = macroTable();
    const QString dir = macros.replaceMacros(MacroSystem::MacroMap(), packagesDir, true, true);
    macros.setSystemMacro(QStringLiteral("PackagesDir"), dir, QString());
    macros.setSystemMacro(QStringLiteral("TargetsDir"), dir + QStringLiteral("/targets"), QString());
    macros.setSystemMacro(QStringLiteral("SamplesDir"), dir + QStringLiteral("/samples"), QString());
}

int runCatchingBuildErrors(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const HException &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", e.message().toLocal8Bit().constData());
    } catch (const SolutionLoadError &e) {
        std::fflush(stdout);
        if (e.hasPosition)
            std::fprintf(stderr, "load error: bad XML file - %s\n", e.message.toLocal8Bit().constData());
        else
            std::fprintf(stderr, "load error: %s%s\n", e.subject.toLocal8Bit().constData(),
                         e.message.toLocal8Bit().constData());
    } catch (...) {
        std::fflush(stdout);
        std::fputs("Internal error detected\n", stderr);
    }
    return 1;
}
