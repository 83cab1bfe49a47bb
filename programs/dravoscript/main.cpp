// dravoscript: defines global strings, loads script files and runs the script text given on
// the command line, with the host objects WScript (console output), DWSys and ElfFile.
#include "debugger/ElfFileESClass.h"
#include "foundation/ArgParse.h"
#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "programs/dravoscript/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "script/BuiltinScript.h"
#include "script/DWSysESClass.h"
#include "script/ESContext.h"
#include "script/ScriptRunner.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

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
    try {
        std::unique_ptr<ESContext> context(mkexec());
        wscript.install(context.get(), 0, nullptr);
        dwsys.installScriptObject(context.get());
        elfFile.installScriptObject(context.get());
        runScripts(context.get(), args.settings, stdout);
    } catch (const HException &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fflush(stdout);
        std::fputs("Internal error detected\n", stderr);
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
