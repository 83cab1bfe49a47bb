// Debug.evaluate of a script over the symbolic debugger through the bridge the IDE installs:
// while the program on the simulator is stopped the script reads its variables (the values gdb
// prints at the same stop on qemu), before it runs the argument comes back unchanged.
#include "debugger/DebuggerScriptBridge.h"

#include "debugger/tests/SessionSupport.h"
#include "script/DebugScriptObject.h"
#include "script/ESContext.h"
#include "script/ESErrors.h"
#include "script/ESString.h"

#include <gtest/gtest.h>

#include <memory>

using namespace session;

namespace {

QString run(ESContext &context, const char *script)
{
    const ESCompletion result = context.eval(QString::fromLatin1(script));
    return result.type == ESCompletion::Normal ? context.toString(result.value) : QStringLiteral("(error)");
}

TEST(DebuggerScriptBridge, DebugEvaluateReadsTheStoppedProgram)
{
    const QString elf = program(QStringLiteral("cm3"));
    ASSERT_FALSE(elf.isEmpty());
    const std::vector<StopRecord> gdb =
        recordWithGdb(elf, cortexM3Board(), {"break leaf"}, 1,
                      {"print x", "print counter", "print x * 3 + flags", "print nosuch + 1"});
    ASSERT_FALSE(gdb.empty());
    ASSERT_EQ(gdb[0].values.size(), 4);

    SimulatorDebugSession s("CortexM3", elf);
    DebuggerScriptBridge::install(&s.debugger);
    {
        std::unique_ptr<ESContext> context(mkexec());
        std::unique_ptr<DebugScriptObjectClass> debugClass;
        DebugScriptObject::install(context.get(), debugClass);
        // Not started: no frames, the text itself.
        EXPECT_EQ(run(*context, "Debug.evaluate('counter')"), QStringLiteral("counter"));

        ASSERT_NE(s.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("leaf"), QString(), 0, false, false,
                                           QStringLiteral("Stop"), QString()),
                  nullptr);
        ASSERT_TRUE(s.resume(true));
        EXPECT_EQ(run(*context, "'' + Debug.evaluate('x')"), gdb[0].values[0]);
        EXPECT_EQ(run(*context, "'' + Debug.evaluate('counter')"), gdb[0].values[1]);
        EXPECT_EQ(run(*context, "'' + Debug.evaluate('x * 3 + flags')"), gdb[0].values[2]);
        EXPECT_EQ(run(*context, "typeof Debug.evaluate('x')"), QStringLiteral("number"));
        // An expression without a value raises an Error that says why: gdb's words for a name
        // that is nowhere, the parser's for a syntax error.
        const char *catching = "var m = 'none'; try { Debug.evaluate('%1'); } catch (e) { m = e.message; } m";
        ASSERT_TRUE(gdb[0].values[3].startsWith(QLatin1String("error "))) << gdb[0].values[3].toStdString();
        EXPECT_EQ(run(*context, QString::fromLatin1(catching).arg("nosuch + 1").toLatin1().constData()),
                  QStringLiteral("line 1: ") + gdb[0].values[3].mid(6));
        const QString syntax = run(*context, QString::fromLatin1(catching).arg("x +* 2").toLatin1().constData());
        EXPECT_TRUE(syntax.startsWith(QLatin1String("line 1: ")) && syntax.size() > 8) << syntax.toStdString();
        EXPECT_EQ(run(*context, "typeof Debug.evaluate('x')"), QStringLiteral("number"));
        // A run's own engine goes before the class that served it, as a target script's on the
        // target worker does: the class's value builder keeps nothing of the context (under the
        // sanitizers, a root left there is a use after free when the class goes).
        context.reset();
    }
    DebuggerScriptBridge::uninstall();
    EXPECT_EQ(scriptDebugger, nullptr);
    EXPECT_FALSE(scriptValueBuilderFactory);
}

} // namespace
