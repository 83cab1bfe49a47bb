// Programs that would run forever or exhaust the stack end with a message: cancelling, deep
// recursion and deep nesting.
#include "target/tests/STAPLTestSupport.h"

#include <gtest/gtest.h>

// Programs without a natural end, or with extreme depth, are run to show that each protection
// stops them with one message. The parser limits nesting, so such a text never reaches execution;
// the interpreter limits call depth and stack use, and polls the log's cancelled callback. The
// tests read the result from executed() for programs that ran and from the whole log for those
// that failed to parse.
TEST(STAPLLimits, ARunningProgramCanBeCancelled)
{
    // The programs loop in different ways, by WHILE, GOTO and REPEAT, and two have bodies that do
    // nothing, so polling cannot depend on a scan or a state change taking place.
    const char *programs[] = {
        "WHILE 1; WEND;",
        "WHILE 1; DRSCAN 8, #0; WEND;",
        "L: STATE IDLE; GOTO L;",
        "REPEAT; UNTIL 0;",
    };
    for (const char *body : programs) {
        STAPLRun run;
        int polls = 0;
        // The callback answers true on the 50th poll only. If the interpreter asked again after
        // that it would be told false, and the count checked below would be more than 50.
        run.log.cancelled = [&] { return ++polls == 50; };
        run.run(QStringLiteral("ACTION A = P; PROCEDURE P; %1 ENDPROC;").arg(QLatin1String(body)));
        EXPECT_EQ(run.executed(), QStringList{QStringLiteral("error: Execution cancelled")}) << body;
        EXPECT_EQ(polls, 50) << body;
    }
}

TEST(STAPLLimits, RecursionEndsAtTheCallDepthLimit)
{
    // N and DEEPEST live in the data block, so the nested calls share them. Starting with N = 3,
    // the calls bring N to 2, 1 and 0, and the innermost prints 3. It then sets N to -1, because
    // the callers still have their own test of N == 0 to run and would print again. P names itself
    // in USES, without which the recursive call would be undeclared.
    const QString program = QStringLiteral(
        "ACTION A = P;\n"
        "DATA D; INTEGER N = %1; INTEGER DEEPEST = 0; ENDDATA;\n"
        "PROCEDURE P USES D, P;\n"
        "  N = N - 1; DEEPEST = DEEPEST + 1;\n"
        "  IF N > 0 THEN CALL P;\n"
        "  IF N == 0 THEN BEGIN PRINT DEEPEST; N = 0 - 1; END;\n"
        "ENDPROC;\n");
    struct Case
    {
        // The call made by the action counts as well: a depth of 1000 is exactly reached and still
        // allowed, and 1001 is the first that fails.
        int depth;
        QStringList executed;
    } cases[] = {
        {1000, {QStringLiteral("1000")}},
        {1001, {QStringLiteral("error: procedure calls nested more than 1000 deep")}},
        {10000, {QStringLiteral("error: procedure calls nested more than 1000 deep")}},
    };
    for (const Case &c : cases) {
        STAPLRun run;
        run.run(program.arg(c.depth));
        EXPECT_EQ(run.executed(), c.executed) << c.depth << run.log.text().toStdString();
    }
}

// Deep statement nesting inside deep recursion: the interpreter's stack budget ends the run
// before the call depth limit does, with a message instead of a crash.
TEST(STAPLLimits, DeepNestingInsideRecursionStaysOnTheStack)
{
    // The 250 blocks stay below the parser's limit of 256 levels, so the program compiles and the
    // depth builds up at run time, multiplied by each call.
    const QString program = QStringLiteral("ACTION A = P; DATA D; INTEGER N = 0; ENDDATA;\n"
                                           "PROCEDURE P USES D, P; N = N + 1; %1 CALL P; %2 ENDPROC;")
                                .arg(QStringLiteral("BEGIN ").repeated(250), QStringLiteral("END; ").repeated(250));
    STAPLRun run;
    run.run(program);
    EXPECT_EQ(run.executed(), QStringList{QStringLiteral("error: program nested too deeply to run")})
        << run.log.text().toStdString();
}

TEST(STAPLLimits, DeepNestingEndsParsingWithOneMessage)
{
    const int depth = 100000;
    struct Case
    {
        const char *name;
        // The operator chain has no brackets, but left association puts each further "+ 1" above
        // the previous sum, so the tree grows one level per operator.
        QString body;
    } cases[] = {
        {"parentheses", QStringLiteral("A = ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1")
                            + QString(depth, QLatin1Char(')')) + QStringLiteral(";")},
        {"blocks", QStringLiteral("BEGIN ").repeated(depth) + QStringLiteral("END; ").repeated(depth)},
        {"conditions", QStringLiteral("IF 1 THEN ").repeated(depth) + QStringLiteral("A = 1;")},
        {"prefix operators", QStringLiteral("A = ") + QStringLiteral("~(").repeated(depth) + QStringLiteral("1")
                                 + QString(depth, QLatin1Char(')')) + QStringLiteral(";")},
        {"operator chain", QStringLiteral("A = 1") + QStringLiteral(" + 1").repeated(depth) + QStringLiteral(";")},
        {"index", QStringLiteral("A = ") + QStringLiteral("A[").repeated(depth) + QStringLiteral("0")
                      + QString(depth, QLatin1Char(']')) + QStringLiteral(";")},
    };
    for (const Case &c : cases) {
        STAPLRun run;
        const QString log = run.run(QStringLiteral("ACTION A = P; PROCEDURE P; INTEGER A; %1 ENDPROC;").arg(c.body));
        // Giving up at the limit must not set off messages for the thousands of closing brackets
        // or ENDs that remain.
        EXPECT_EQ(run.log.errors(), 1) << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("t.stp(1): error: program nested more than 256 levels deep"))) << c.name;
        EXPECT_TRUE(log.endsWith(QStringLiteral("Compilation failed\n"))) << c.name;
        EXPECT_EQ(STAPLTreeRegistry::count(), 0) << c.name;
    }
    // Just inside the limit, a long chain still parses and runs.
    STAPLRun run;
    // 200 additions make 200 levels, below 256, and the printed sum of 200 shows that no link of
    // the chain was dropped.
    run.run(QStringLiteral("ACTION A = P; PROCEDURE P; INTEGER A; A = 0") + QStringLiteral(" + 1").repeated(200)
            + QStringLiteral("; PRINT A; ENDPROC;"));
    EXPECT_EQ(run.executed(), QStringList{QStringLiteral("200")}) << run.log.text().toStdString();
}
