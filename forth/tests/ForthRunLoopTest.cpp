// The run loop joins some sequences of words into one step (a literal and +, - or <, < or = or @
// and IF, I +, OVER +, + !, a string literal's COUNT NIP, a literal < IF), steps over labels and
// empty definitions, lets branches of sealed definitions jump straight to where they land and
// runs colon calls in line. Whatever the cells, a joined sequence must do
// what its words do one by one: the same results, the same errors with the same stack left,
// the same nesting and the same step count (which the step limit and the console's stop use).
#include "forth/tests/ForthSupport.h"

#include <gtest/gtest.h>

namespace {

// A data area of four cells: 5, a string, nothing stored, 0.
const QString areas = QStringLiteral(": CELLS ; CREATE A 4 CELLS ALLOT 5 A ! S\" t\" A 1 + ! 0 A 3 + ! ");

QString ones(int n)
{
    return QStringLiteral("1 ").repeated(n);
}

TEST(ForthRunLoop, JoinedWordsActAsTheWordsOneByOne)
{
    // Interpreted, each word runs by itself; compiled into J, the run loop joins them.
    const struct {
        QString before; // what is on the stack when the words run
        const char *words;
    } cases[] = {
        {"3", "5 +"}, {"S\" x\"", "5 +"}, {"", "5 +"}, {"A", "2 +"}, {"2", "A +"}, {"A", "A +"},
        {"3", "5 -"}, {"A 2 +", "1 -"}, {"", "5 -"}, {"A", "A -"},
        {"3", "10 <"}, {"12", "10 <"}, {"A", "10 <"}, {"A 1 +", "A <"}, {"", "10 <"},
        {"", "S\" abc\" COUNT NIP"}, {"", "5 COUNT NIP"}, {ones(510), "S\" ab\" COUNT NIP"}, {ones(511), "S\" ab\" COUNT NIP"},
        {"7 A 1", "+ ! A 1 + @"}, {"A 1", "+ !"}, {"7 1 A", "+ ! A 1 + @"}, {"7 A A", "+ !"}, {"7 A 9", "+ !"},
        {"1 2", "OVER +"}, {"A 2", "OVER +"}, {"S\" s\" 2", "OVER +"}, {"1", "OVER +"}, {"2 A", "OVER +"}, {ones(511), "OVER +"},
        {"3", "DUP 1- SWAP 2 -"}, {"A", "2*"}, {"S\" q\"", "1+"}, {"A", "1+"}, {"A", "1-"},
        {"1 2 3", "SWAP DROP NIP"}, {"S\" a\" S\" b\"", "SWAP NIP DUP"}, {"", "DROP"}, {"1", "2DROP"}, {ones(512), "DUP"},
        {"A", "@ A 1 + @ A 2 + @"}, {"A 9 +", "@"}, {"S\" a\"", "@"}, {"S\" z\" A 2 +", "! A 2 + @ COUNT"},
        {"", "CELLS 5 CELLS 2 + CELLS"}, {"2", "A CELLS +"},
    };
    for (const auto &c : cases) {
        const QString words = QString::fromLatin1(c.words);
        SCOPED_TRACE(words.toStdString() + " on " + c.before.left(40).toStdString());
        ForthRun alone;
        ForthRun joined;
        ASSERT_EQ(alone.eval(areas), "");
        ASSERT_EQ(joined.eval(areas + QStringLiteral(": J ") + words + QStringLiteral(" ;")), "");
        EXPECT_EQ(joined.run(c.before + QStringLiteral(" J")), alone.run(c.before + QLatin1Char(' ') + words));
        EXPECT_EQ(joined.context->callDepth, 0);
    }
}

TEST(ForthRunLoop, BranchesLoopsAndCallsKeepTheirResults)
{
    // What the run loop that ran one element at a time printed for these lines.
    const struct {
        const char *code;
        const char *expected; // the stack, or "error: <text> | <stack>"
    } cases[] = {
        {": J 3 0 DO 10 I + LOOP ; J", "10 11 12"},
        {": J 3 0 DO A I + LOOP ; J", "#<DATA-ADDRESS A> #<DATA-ADDRESS A+1> #<DATA-ADDRESS A+2>"},
        {": J 3 0 DO S\" s\" I + LOOP ; J", "error: invalid argument: invalid operand combination | "},
        {": J 10 < IF 1 ELSE 2 THEN ; 3 J 12 J", "1 2"},
        {": J 10 < IF 1 ELSE 2 THEN ; A J", "error: invalid argument: invalid operand combination | "},
        {": J 10 < IF 1 ELSE 2 THEN ; J", "error: stack underflow | "},
        {": J = IF 1 ELSE 2 THEN ; 3 3 J A A J S\" a\" S\" a\" J", "1 1 2"},
        {": J < IF 1 ELSE 2 THEN ; 3 4 J A A J", "1 2"},
        {": J < IF 1 ELSE 2 THEN ; S\" a\" 1 J", "error: invalid argument: invalid operand combination | "},
        {": J @ IF 1 ELSE 2 THEN ; A J A 3 + J", "1 2"},
        {": J @ IF 1 ELSE 2 THEN ; A 1 + J", "error: invalid argument: unrelocated literal required | "},
        {": J @ IF 1 ELSE 2 THEN ; A 2 + J", "error: invalid argument: unrelocated literal required | "},
        {": J @ IF 1 ELSE 2 THEN ; A 9 + J", "error: invalid address: cell fetch outside allotted region | "},
        {": J @ IF 1 ELSE 2 THEN ; 3 J", "error: invalid address: not a data address | "},
        {": J BEGIN DUP 3 < WHILE 1+ REPEAT ; 0 J", "3"},
        {": J BEGIN DUP 3 < WHILE 1+ REPEAT ; A J", "error: invalid argument: invalid operand combination | #<DATA-ADDRESS A>"},
        {": J 1 IF 5 THEN + ; 3 J", "8"},
        {": T IF 1 ELSE 2 THEN ; 0 T 5 T", "2 1"},
        {": T DUP IF EXIT THEN 1+ ; 0 T 5 T", "1 5"},
        {": T BEGIN 1+ DUP 5 = IF EXIT THEN AGAIN ; 0 T", "5"},
        {": T IF 1 IF 2 ELSE 3 THEN ELSE 4 THEN ; 0 T 1 T", "4 2"},
        {": T AHEAD 1 THEN 2 ; T", "2"},
        {": T 10 0 DO I 2 = IF 5 ELSE I THEN LOOP ; T", "0 1 5 3 4 5 6 7 8 9"},
        {": J 0 IF 5 THEN + ; 3 J", "error: stack underflow | "},
        {": FIB DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ; 20 FIB", "6765"},
        {": R 1+ DUP 1990 < IF RECURSE THEN ; 0 R", "1990"},
        {": R 1+ DUP 2500 < IF RECURSE THEN ; 0 R", "error: return stack overflow | 1999"},
        {": T1 1 THROW ; : T2 T1 ; : T3 T2 ; : T4 ['] T3 CATCH ; T4 T4 1 2 +", "1 1 3"},
        {": T1 1 0 / ; : T2 5 T1 ; : T3 T2 ; T3", "error: divide by zero | 5"},
        {": K CREATE , DOES> @ 1+ ; 5 K K5 K5 K5 +", "12"},
        {": G 1 ; : H G G + ; : G 10 ; H G", "2 10"},
        {": E ; : T E E 3 E + E ; 2 T", "5"},
        {": D 3 0 DO I 1 = IF LEAVE THEN I LOOP ; D", "0"},
        {": Q 2 0 ?DO I LOOP 0 0 ?DO 9 LOOP ; Q", "0 1"},
        {": S S\" hello\" COUNT NIP S\" \" COUNT NIP S\" ab\" COUNT ; S", "5 0 ab 2"},
        {": Y CASE 1 OF 10 ENDOF 2 OF 20 ENDOF 99 SWAP ENDCASE ; 1 Y 2 Y 3 Y", "10 20 99"},
        {"3 VALUE W : T W 1+ TO W W ; T T", "4 5"},
    };
    for (const auto &c : cases) {
        ForthRun forth;
        ASSERT_EQ(forth.eval(areas), "");
        EXPECT_EQ(forth.run(QString::fromLatin1(c.code)), c.expected) << c.code;
        EXPECT_EQ(forth.context->callDepth, 0) << c.code;
        EXPECT_TRUE(forth.context->loops.empty()) << c.code;
    }
}

TEST(ForthRunLoop, StepsAreCountedAsOneElementAtATime)
{
    // Colon calls, branches and LOOP count; the limit stops the run where it did, and the
    // console's stop is asked once every 4096 steps.
    const struct {
        std::int64_t limit;
        const char *code;
        const char *expected;
        std::int64_t steps;
        int polls;
    } cases[] = {
        {0, ": T 100000 0 DO LOOP ; T", "", 100005, 24},
        {0, ": T 0 BEGIN 1+ DUP 50000 = UNTIL ; T", "50000", 50005, 12},
        {0, ": T BEGIN 1+ DUP 5 = IF EXIT THEN AGAIN ; 0 T", "5", 18, 0},
        {0, ": T 10 0 DO I 2 = IF 5 ELSE I THEN LOOP ; T", "0 1 5 3 4 5 6 7 8 9", 31, 0},
        {0, ": FIB DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ; 20 FIB", "6765", 54735, 13},
        {50, ": T 0 100 0 DO I + LOOP ; T", "error: user interrupt: step limit reached | 990", 51, 0},
        {37, ": T 0 BEGIN DUP 1000 < WHILE 1+ REPEAT ; T", "error: user interrupt: step limit reached | 16", 38, 0},
        {10, ": F DUP 2 < IF EXIT THEN DUP 1- RECURSE SWAP 2 - RECURSE + ; 10 F",
         "error: user interrupt: step limit reached | 10 9 0", 11, 0},
        {11, ": T @ IF 1 THEN ; CREATE B 1 , : U 0 100 0 DO B T + LOOP ; U",
         "error: user interrupt: step limit reached | 0 #<DATA-ADDRESS B>", 12, 0},
    };
    for (const auto &c : cases) {
        ForthRun forth;
        int polls = 0;
        forth.context->keepRunning = [&polls] {
            ++polls;
            return true;
        };
        forth.context->stepLimit = c.limit;
        EXPECT_EQ(forth.run(QString::fromLatin1(c.code)), c.expected) << c.code;
        EXPECT_EQ(forth.context->steps, c.steps) << c.code;
        EXPECT_EQ(polls, c.polls) << c.code;
        EXPECT_EQ(forth.context->callDepth, 0) << c.code;
    }
    // A stop asked for in the middle of nested calls ends the run there, and the context runs on.
    ForthRun forth;
    forth.context->keepRunning = [&forth] { return forth.context->steps < 10000; };
    EXPECT_EQ(forth.run(QStringLiteral(": IN 0 BEGIN 1+ DUP 0 < UNTIL ; : OUT 7 IN ; OUT")), "error: user interrupt | 7 12280 0");
    EXPECT_EQ(forth.context->callDepth, 0);
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("1 2 +")), "3");
}

} // namespace
