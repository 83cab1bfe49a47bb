// The loader's Debug object: which methods a script may call while the program runs and which
// only while it is stopped, as the script sees it.
#include "foundation/HException.h"
#include "loader/Loader.h"
#include "script/ESContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// What a call of the script gives: the script error it raised, or the host failure that
// passed out of the engine (here "no debugger": the method got as far as the debugger).
std::string outcome(ESContext &context, const char *script)
{
    try {
        const ESCompletion completion =
            context.eval(QStringLiteral("var r; try { %1; r = 'ran'; } catch (e) { r = 'error ' + e.message; } r").arg(QLatin1String(script)));
        return context.toString(completion.value).toStdString();
    } catch (const HException &e) {
        return e.message().toStdString();
    }
}

} // namespace

TEST(LoaderDebugScript, MethodsCheckWhetherTheProgramIsStopped)
{
    Loader loader;
    std::unique_ptr<ESContext> context(mkexec());
    loader.installScriptObject(context.get());

    const std::string notStopped = "error line 1: not stopped";
    const std::string reached = "no debugger";
    struct Case
    {
        const char *script;
        bool needsStopped;
    } running[] = {
        {"Debug.stepinto()", true},        {"Debug.stepover()", true},       {"Debug.go()", true},
        {"Debug.stepout()", true},         {"Debug.evaluate('x')", true},    {"Debug.print('x')", true},
        {"Debug.where()", true},           {"Debug.locate()", true},         {"Debug.locatepc(0)", true},
        {"Debug.locateregisters([])", true}, {"Debug.disassembly()", true},  {"Debug.source()", true},
        {"Debug.getfilename()", true},     {"Debug.getlinenumber()", true},  {"Debug.breakexpr('main')", false},
        {"Debug.breakline('a.c', 3)", false}, {"Debug.breaknow()", false},   {"Debug.deletebreak(0)", false},
        {"Debug.showbreak()", false},      {"Debug.showexceptions()", false}, {"Debug.enableexception('x', 1)", false},
        {"Debug.printlocals()", false},    {"Debug.printglobals()", false},  {"Debug.wait(0)", false},
        {"Debug.stopped()", false},        {"Debug.quit()", false},          {"Debug.setprintradix(10)", false},
        {"Debug.setprintarray(4)", false}, {"Debug.setprintstring(1)", false}, {"Debug.echo('x')", false},
    };
    for (const Case &c : running)
        EXPECT_EQ(outcome(*context, c.script), c.needsStopped ? notStopped : reached) << c.script;

    // Stopped at a breakpoint (which finds no debugger to locate the stop with): breaknow is
    // refused, the stepping methods go on to the debugger.
    EXPECT_THROW(loader.onBreakpoint(), HException);
    ASSERT_TRUE(loader.isStopped());
    EXPECT_EQ(outcome(*context, "Debug.breaknow()"), "error line 1: already stopped");
    EXPECT_EQ(outcome(*context, "Debug.stepinto()"), reached);
    EXPECT_EQ(outcome(*context, "Debug.echo('x')"), reached);
}
