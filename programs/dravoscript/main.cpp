// dravoscript: defines global strings, loads script files and runs the script text given on
// the command line, with the host objects WScript (console output), DWSys and ElfFile.
#include "debugger/elf/ElfFileESClass.h"
#include "foundation/ArgParse.h"
#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "programs/dravoscript/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "script/BuiltinScript.h"
#include "script/DWSysESClass.h"
#include "script/ESContext.h"
#include "script/ScriptRunner.h"

#include "script/ESErrors.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

volatile sig_atomic_t interrupted = 0;

// Ctrl-C asks the running script to stop at its next poll; a second one ends the program.
void onInterrupt(int signalNumber)
{
    if (interrupted) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    interrupted = 1;
}

// The script's context: the interpreter's stop poll (and the long loops of built-in methods)
// end the run once Ctrl-C was pressed.
class InterruptibleContext : public ESContext
{
public:
    bool carryOnExecuting() override { return !interrupted; }
};

class DravoScriptArgParse : public ArgParse
{
public:
    ScriptRunSettings settings;

    DravoScriptArgParse()
    {
        onOptionSetFlag("-verbose", &settings.verbose, 1);
        onOptionGetArgAndCall("-define", false, &DravoScriptArgParse::onDefine, 1);
        onOptionGetArgAndCall("-load", false, &DravoScriptArgParse::onLoad, 1);
        onOptionCall("-help", &DravoScriptArgParse::onHelp, 1);
    }

    void onDefine(const char *, const char *value) { settings.definitions << QString::fromLocal8Bit(value); }
    void onLoad(const char *, const char *value) { settings.loads << QString::fromLocal8Bit(value); }
    void onHelp(const char *, const char *)
    {
        printHelp();
        std::exit(0);
    }

protected:
    void onArgument(const char *argument) override { settings.lines << QString::fromLocal8Bit(argument); }
};

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The help needs none of the set-up below.
    if (argc < 2) {
        printHelp();
        return 0;
    }
    QCoreApplication app(argc, argv);
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
    ErrorReporter reporter(argv[0]);
    report = &reporter;
    DravoScriptArgParse args;
    args.parse(argc - 1, argv + 1, 1);
    if (reporter.errorCount > 0)
        return 1;

    StreamScriptConsole console(stdout);
    scriptConsole = &console;
    BuiltinScript wscript;
    DWSysESClass dwsys;
    ElfFileESClass elfFile;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    // Every failure is the engine's own message; a stop by Ctrl-C ends with 130 as a shell's.
    auto failed = [](const QString &message) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", message.toLocal8Bit().constData());
        return 1;
    };
    try {
        std::unique_ptr<ESContext> context(mkexec(nullptr, new InterruptibleContext));
        wscript.install(context.get(), 0, nullptr);
        dwsys.installScriptObject(context.get());
        elfFile.installScriptObject(context.get());
        runScripts(context.get(), args.settings, stdout);
    } catch (const HException &e) {
        if (!interrupted)
            return failed(e.message());
    } catch (const ESFatalError &e) {
        return failed(e.message);
    } catch (const std::bad_alloc &) {
        return failed(QStringLiteral("out of memory"));
    } catch (const std::exception &e) {
        return failed(QStringLiteral("internal error: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(QStringLiteral("internal error"));
    }
    std::fflush(stdout);
    if (interrupted) {
        std::fputs("interrupted\n", stderr);
        return 130;
    }
    return 0;
}
