// What runs out is refused with the system's errors, never by a crash: recursion, the stacks,
// the control stack, the loop frames, data space, strings, word lists and input lines. Each
// fault that the plain design had is shown gone here.
#include "forth/tests/ForthSupport.h"

#include "forth/WordList.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct Case {
    const char *name;
    QString input;
    const char *expected; // the run's result, "error: <text> | <stack>" or the stack, up to "..."
};

QString repeated(const char *word, int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QString::fromLatin1(word) + QLatin1Char(' ');
    return text;
}

TEST(ForthLimits, ExhaustionRaisesTheErrors)
{
    const Case cases[] = {
        {"unbounded recursion", QStringLiteral(": R RECURSE ; R"), "error: return stack overflow | "},
        {"recursion through EXECUTE", QStringLiteral(":NONAME DUP EXECUTE ; DUP EXECUTE"), "error: return stack overflow | #<CODE-ADDRESS (NONAME-CHILD)>"},
        {"recursion is caught", QStringLiteral(": R RECURSE ; ' R CATCH"), "-5"},
        {"data stack overflow", QStringLiteral(": F BEGIN 1 AGAIN ; F DEPTH"), "error: stack overflow | 1 1 1 ..."},
        {"data stack underflow", QStringLiteral("1 2 + + +"), "error: stack underflow | "},
        {"return stack overflow", QStringLiteral(": F BEGIN 1 >R AGAIN ; F"), "error: stack overflow | "},
        {"return stack underflow", QStringLiteral("R>"), "error: stack underflow | "},
        {"control stack of 100 entries", QStringLiteral(": T ") + repeated("BEGIN", 100),
         "error: control structure mismatch: control stack overflow | "},
        {"loop frames left by EXIT", QStringLiteral(": T 2 0 DO EXIT LOOP ; : U BEGIN T AGAIN ; U"),
         "error: loop stack overflow | "},
        {"unbounded allotment", QStringLiteral(": F BEGIN 1000000 ALLOT AGAIN ; F"),
         "error: invalid address: data space exhausted | "},
        {"one huge allotment", QStringLiteral("2147483000 ALLOT"), "error: invalid address: data space exhausted | "},
        {"unbounded commas", QStringLiteral(": F BEGIN 1 , AGAIN ; F"), "error: invalid address: data space exhausted | 1"},
        {"areas without end", QStringLiteral(": F BEGIN CREATE AGAIN ; F"), "error: invalid address: data space exhausted | "},
        {"doubling strings", QStringLiteral(": F S\" ab\" BEGIN DUP ,, AGAIN ; F"),
         "error: string buffer overflow: a string of more than 16777216 characters | "},
        {"most negative by -1", QStringLiteral("-9223372036854775807 1- -1 / -9223372036854775807 1- -1 MOD"),
         "-9223372036854775808 0"},
        {"most negative */ -1", QStringLiteral("-9223372036854775807 1- 1 -1 */"), "-9223372036854775808"},
    };
    for (const Case &c : cases) {
        ForthRun forth;
        QString expected = QString::fromLatin1(c.expected);
        const QString result = forth.run(c.input);
        if (expected.endsWith(QLatin1String("...")))
            EXPECT_TRUE(result.startsWith(expected.chopped(3))) << c.name << ": " << result.left(200).toStdString();
        else
            EXPECT_EQ(result, expected) << c.name;
        // The context is usable afterwards.
        forth.context->dataStack.set_depth(0);
        EXPECT_EQ(forth.run(QStringLiteral("1 2 +")), "3") << c.name;
    }
}

TEST(ForthLimits, StringsBuiltInALoop)
{
    // Strings are shared, so many large ones fit on the stacks; what words build is bounded.
    ForthRun forth;
    forth.context->stringLimit = 1 << 20;
    EXPECT_EQ(forth.run(QStringLiteral(": F S\" ab\" 14 0 DO DUP ,, LOOP BEGIN DUP DUP ,, NIP AGAIN ; F")).left(77),
              "error: string buffer overflow: strings built beyond 1048576 characters | abab");
}

TEST(ForthLimits, RecursionMatchesGforth)
{
    // gforth reports the same overflow for the same line.
    DRAVO_REQUIRE_TOOL("gforth");
    const dravo::test::ToolResult g = dravo::test::runTool(
        QStringLiteral("gforth"), {QStringLiteral("-e"), QStringLiteral(": R RECURSE ; R"), QStringLiteral("-e"), QStringLiteral("bye")});
    EXPECT_TRUE(g.err.contains("Return stack overflow")) << g.err.toStdString();
    ForthRun forth;
    EXPECT_EQ(forth.eval(QStringLiteral(": R RECURSE ; R")).toLower(), "return stack overflow");
}

TEST(ForthLimits, LocalsTakeNoWordListIds)
{
    // Each definition with locals made a word list of its own in the table of eight.
    ForthRun forth;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(forth.eval(QStringLiteral(": L%1 LOCALS| A B | ; ").arg(i)), "") << i;
    EXPECT_EQ(forth.context->wordListCount, 1);
    EXPECT_EQ(forth.run(QStringLiteral("WORDLIST")), "1");
    EXPECT_EQ(forth.eval(QStringLiteral("VOCABULARY V1 VOCABULARY V2 VOCABULARY V3 VOCABULARY V4 VOCABULARY V5 VOCABULARY V6")), "");
    EXPECT_EQ(forth.eval(QStringLiteral("VOCABULARY V7")), "search order overflow");
    EXPECT_EQ(forth.eval(QStringLiteral(": L LOCALS| A | ;")), "");
}

TEST(ForthLimits, QuestionDoSkipsOrOpensItsFrame)
{
    // ?DO did nothing at run time, so LOOP stepped the enclosing loop or failed.
    const Case cases[] = {
        {"equal skips", QStringLiteral(": T 0 0 ?DO I LOOP 5 ; T"), "5"},
        {"runs its range", QStringLiteral(": T 3 0 ?DO I LOOP ; T"), "0 1 2"},
        {"inside another loop", QStringLiteral(": T 3 0 DO I 2 I ?DO I LOOP LOOP ; T"), "0 0 1 1 1 2"},
        {"with +LOOP", QStringLiteral(": T 10 0 ?DO I 4 +LOOP ; T"), "0 4 8"},
    };
    for (const Case &c : cases) {
        ForthRun forth;
        EXPECT_EQ(forth.run(c.input), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_TRUE(forth.context->loops.empty()) << c.name;
    }
}

TEST(ForthLimits, ValuesPushTheirContent)
{
    ForthRun forth;
    EXPECT_EQ(forth.run(QStringLiteral("3 VALUE V V 7 TO V V : T V 1+ ; T")), "3 7 8");
}

TEST(ForthLimits, FileDataWordsReportThatTheyAreNotProvided)
{
    // They popped nothing, pushed no ior and so reported success.
    for (const char *word : {"READ-FILE", "READ-LINE", "WRITE-FILE", "WRITE-LINE", "RESIZE-FILE"}) {
        ForthRun forth;
        EXPECT_EQ(forth.run(QStringLiteral("1 2 3 ") + QString::fromLatin1(word)), "error: unimplemented word | 1 2 3") << word;
    }
}

TEST(ForthLimits, CatchAndErrorsEndTheLoopsTheyLeave)
{
    // A caught exception inside a DO left its frame, which the enclosing I then read.
    ForthRun forth;
    EXPECT_EQ(forth.run(QStringLiteral(": INNER 10 5 DO 1 THROW LOOP ; : T 3 0 DO ['] INNER CATCH DROP I LOOP ; T")), "0 1 2");
    EXPECT_TRUE(forth.context->loops.empty());
    // An error that reaches the interpreter ends the loops and open structures too.
    EXPECT_EQ(forth.eval(QStringLiteral(": U 10 0 DO FOO LOOP ;")), "undefined word: FOO");
    EXPECT_EQ(forth.context->controlStack.depth(), 0);
    EXPECT_EQ(forth.eval(QStringLiteral(": CLEAR DEPTH 0 ?DO DROP LOOP ; CLEAR : V 10 0 DO I 5 = IF 1 0 / THEN LOOP ; V")), "divide by zero");
    EXPECT_TRUE(forth.context->loops.empty());
}

TEST(ForthLimits, LongWordsAndLines)
{
    // Words and lines had fixed buffers of 128 and 256 characters.
    ForthRun forth;
    const QString longName = QString(5000, QLatin1Char('W'));
    EXPECT_EQ(forth.run(QStringLiteral(": %1 42 ; %1").arg(longName)), "42");
    EXPECT_EQ(forth.run(QStringLiteral("1 ") + QString(100000, QLatin1Char(' ')) + QStringLiteral("2 +")), "42 3");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.fs"));
    dravo::test::writeFile(path, QByteArray(": T ") + QByteArray(3000, ' ') + QByteArray("7 ; T\n") + QByteArray(Source::maxLine + 5, '1') + '\n');
    ForthRun file;
    interpret_file(file.context.get(), path.toLocal8Bit().constData());
    EXPECT_EQ(file.stack(), "7");
    EXPECT_EQ(file.sink.messages, QStringList({"string buffer overflow: input line longer than 1048576 characters"}));
}

TEST(ForthLimits, IncludesThatIncludeThemselves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("self.fs"));
    dravo::test::writeFile(path, "INCLUDE " + path.toLocal8Bit() + "\n");
    ForthRun forth;
    forth.eval(QStringLiteral("INCLUDE ") + path);
    ASSERT_FALSE(forth.sink.messages.isEmpty());
    // Each level either ran out of nesting or of file handles; none crashed, and the outer
    // input goes on.
    EXPECT_TRUE(forth.sink.messages.first() == "return stack overflow" || forth.sink.messages.first().startsWith("i/o error"))
        << forth.sink.messages.first().toStdString();
    EXPECT_EQ(forth.run(QStringLiteral(": CLEAR DEPTH 0 ?DO DROP LOOP ; CLEAR 5")), "5");
}

} // namespace
