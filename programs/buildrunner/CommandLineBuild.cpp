/*
 * Supports a command-line build at its start and end. setupPackageMacros() has to run before
 * writePackageStartingLists(), which finds its directory through the TargetsDir macro. The build
 * body then runs inside runCatchingBuildErrors(), which turns exceptions into a message and an
 * exit status, and exitWithoutTeardown() can end the process with a status directly.
 */
#include "programs/buildrunner/CommandLineBuild.h"

#include "buildsystem/CommandLog.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxFiles.h"
#include "foundation/SaveDevice.h"
#include "project/SolutionFile.h"

#include <QFileInfo>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define DRAVO_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer) || __has_feature(memory_sanitizer)
#define DRAVO_SANITIZED_BUILD 1
#endif
#endif

// Macros in the path are expanded once, and the other two directories build on the result: /opt/p
// gives /opt/p/targets and /opt/p/samples.
void setupPackageMacros(const QString &packagesDir)
{
    MacroSystem &macros = macroTable();
    const QString dir = macros.replaceMacros(MacroSystem::MacroMap(), packagesDir, true, true);
    macros.setSystemMacro(QStringLiteral("PackagesDir"), dir, QString());
    macros.setSystemMacro(QStringLiteral("TargetsDir"), dir + QStringLiteral("/targets"), QString());
    macros.setSystemMacro(QStringLiteral("SamplesDir"), dir + QStringLiteral("/samples"), QString());
}

void writePackageStartingLists()
{
    // A packages directory starts with include lists of the installation's own project
    // templates and frequency list, to which installed packages add; existing lists are kept.
    const QString targets = macroTable().replaceMacros(MacroSystem::MacroMap(), QStringLiteral("$(TargetsDir)"), true, true);
    QTx::makeDir(targets);
    static const struct
    {
        const char *name, *content;
    } startingFiles[] = {
        {"project_templates.xml", "<!DOCTYPE Project_Templates_File>\n"
                                  "<projects>\n"
                                  "  <include filename=\"$(OmbrelDir)/targets/project_templates.xml\" no_root=\"1\" />\n"
                                  "</projects>\n"},
        {"frequencies.xml", "<envelope>\n"
                            "  <include filename=\"$(OmbrelDir)/targets/frequencies.xml\" />\n"
                            "</envelope>\n"},
    };
    for (const auto &file : startingFiles) {
        const QString path = targets + QLatin1Char('/') + QLatin1String(file.name);
        if (QFileInfo::exists(path))
            continue;
        QTx::SaveDevice out(path);
        // The $(OmbrelDir) in the content is written as it stands, not expanded here. A failure in
        // opening, writing or committing throws.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.content) < 0 || !out.commit())
            throw HException(out.errorString());
    }
}

// Returns the body's own status, or 1 after any exception. Flushing stdout before each message
// keeps the build's output ahead of the error when both go to one place.
int runCatchingBuildErrors(const std::function<int()> &body)
{
    // A build stopped from the terminal (or told to end) keeps the command records it made.
    CommandLog::syncOnInterruption();
    try {
        return body();
    } catch (const HException &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", e.message().toLocal8Bit().constData());
    } catch (const SolutionLoadError &e) {
        std::fflush(stdout);
        if (e.hasPosition)
            std::fprintf(stderr, "load error: bad XML file - %s\n", e.located().toLocal8Bit().constData());
        else
            std::fprintf(stderr, "load error: %s%s\n", e.subject.toLocal8Bit().constData(),
                         e.message.toLocal8Bit().constData());
    } catch (...) {
        std::fflush(stdout);
        std::fputs("Internal error detected\n", stderr);
    }
    return 1;
}

bool fullTeardownWanted()
{
#ifdef DRAVO_SANITIZED_BUILD
    // Leak checking runs at a normal exit, which std::_Exit would bypass.
    return true;
#else
    // Being set is enough: an empty value or 0 also asks for the full teardown.
    return qEnvironmentVariableIsSet("DRAVO_FULL_TEARDOWN");
#endif
}

// May return, so the caller must still go on to a normal exit with the same status. std::_Exit
// runs no static destructors or atexit handlers, and data held in buffers other than stdio's must
// be written out beforehand.
void exitWithoutTeardown(int status)
{
    if (fullTeardownWanted())
        return;
    // The C++ standard streams, synchronised with stdio, hold nothing of their own.
    std::fflush(nullptr);
    std::_Exit(status);
}
