// The rules of the built-in words as tables: input text, then the data stack it leaves (bottom
// first, printed forms) or "error: <text> | <stack>".
#include "forth/tests/ForthSupport.h"

#include "forth/WordList.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *input;
    // Compared whole, blanks included: an error over an empty stack ends in "| ", and that last
    // blank must stay.
    const char *expected;
};

// A new context for each row keeps definitions, the search order and leftover cells of one row out
// of the next. EXPECT_EQ lets the rows after a failing one still run, and the input is streamed to
// tell which row failed.
void runTable(const Case *cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        ForthRun forth;
        EXPECT_EQ(forth.run(QString::fromLatin1(cases[i].input)), QString::fromLatin1(cases[i].expected))
            << cases[i].input;
    }
}

// The argument must be an array in scope, not a pointer, or the division would give a wrong row
// count.
#define RUN_TABLE(cases) runTable(cases, sizeof(cases) / sizeof(cases[0]))

TEST(ForthInterpreter, NumbersAndWords)
{
    // A number ends at the first character that does not fit, so 12XYZ gives 12 and 0x20 gives 0.
    // The sign comes before the base prefix: -$10 is -16. A fraction needs an exponent: 1.5 is
    // looked up as a word and fails, while 1.5E0 and even 1E convert. An error ends the text where
    // it stands, so in "1 FOO 2" the 1 stays and the 2 is not reached.
    const Case cases[] = {
        {"1 2 +", "3"},
        {"1 dup", "1 1"},
        {"$FF %101 -$10 #12 +7", "255 5 -16 12 7"},
        {"12XYZ 0x20", "12 0"},
        {"1.5", "error: undefined word: 1.5 | "},
        {"1.5E0 1E 1e3", "1.5 1 1000"},
        {"$", "error: undefined word: $ | "},
        {"-", "error: stack underflow | "},
        {"1 FOO 2", "error: undefined word: FOO | 1"},
        {": X 1 ; : Y FOO ; X", "error: undefined word: FOO | "},
        {"9223372036854775807 1 +", "-9223372036854775808"},
        {"1\n2 +", "3"},
    };
    RUN_TABLE(cases);

    // One context serves all the lines that follow. The failed Y must leave the interpreter
    // interpreting (state 0), X defined and Y unknown. The 1 that X pushes is never removed, which
    // is why it shows up again in the later results.
    ForthRun forth;
    EXPECT_EQ(forth.eval(QStringLiteral(": X 1 ; : Y FOO ;")), "undefined word: FOO");
    EXPECT_EQ(forth.context->state, 0);
    EXPECT_EQ(forth.run(QStringLiteral("X")), "1");
    EXPECT_EQ(forth.run(QStringLiteral("Y")), "error: undefined word: Y | 1");
    EXPECT_EQ(forth.run(QString(200, QLatin1Char(' '))), "1");
    // value(0) gives an empty string when nothing was recorded, so a missing message fails the
    // comparison and does not index past the list.
    EXPECT_EQ(forth.sink.messages.value(0), "undefined word: FOO");
}

TEST(ForthInterpreter, NumbersWithoutWords)
{
    // A context that never ran init_core only converts numbers.
    FSContext context;
    // The source is set by hand because ForthRun would call init_core.
    StringSource source("$10 -3 2.5e0");
    context.source = &source;
    EXPECT_EQ(interpreter(&context), "");
    // The picks below need three cells, so a wrong depth has to end the test here. pick counts
    // from the top: pick(0) is 2.5 and pick(2) is the 16 from $10.
    ASSERT_EQ(context.dataStack.depth(), 3);
    EXPECT_EQ(dot(context.dataStack.pick(0)), "2.5");
    EXPECT_EQ(dot(context.dataStack.pick(2)), "16");
}

TEST(ForthWords, StackWords)
{
    // PICK pops its count and then counts from 0 at the top: with 1 2 3 left, 2 PICK copies the 1,
    // and 3 PICK reaches below the bottom. Words that copy a deeper cell, such as OVER, report an
    // invalid argument and leave the stack as it was, whereas SWAP on one cell reports underflow
    // and has already taken that cell.
    const Case cases[] = {
        {"1 2 TUCK", "2 1 2"},
        {"0 ?DUP", "0"},
        {"5 ?DUP", "5 5"},
        {"S\" a\" ?DUP", "a a"},
        {"1 2 3 2 PICK", "1 2 3 1"},
        {"1 2 3 3 PICK", "error: invalid argument | 1 2 3"},
        {"1 OVER", "error: invalid argument | 1"},
        {"R@", "error: invalid argument | "},
        {"1 SWAP", "error: stack underflow | "},
        {"DEPTH DEPTH", "0 1"},
        {"1 2 2>R 2R@ 2R>", "1 2 1 2"},
        {"1 >R R>", "1"},
        {"1 2 3 ROT", "2 3 1"},
        {"1 2 3 -ROT", "3 1 2"},
        {"1 2 3 4 2SWAP", "3 4 1 2"},
        {"1 2 3 4 2OVER", "1 2 3 4 1 2"},
        {"1 2 3 2OVER", "error: invalid argument | 1 2 3"},
        {"1 2 NIP", "2"},
        {"1 2 ROLL", "error: unimplemented word | 1 2"},
    };
    RUN_TABLE(cases);
}

TEST(ForthWords, ArithmeticAndComparisons)
{
    // Division truncates toward zero, so -7 2 / is -3 with remainder -1, and /MOD leaves the
    // remainder below the quotient. 2/ rounds down instead: -3 2/ is -2. RSHIFT keeps the sign,
    // and a shift by 64 leaves 1 unchanged. WITHIN includes its lower bound and excludes its upper
    // one, so 10 is outside 0 10 and the range 0 0 is empty. An integer and a float are unequal
    // under =, but < refuses the pair.
    const Case cases[] = {
        {"5 3 - 5 1- -5 ABS", "2 4 5"},
        {"3 5 < 5 3 > 5 5 = 5 5 >= 3 5 >= 0 0= 7 0<>", "-1 -1 -1 -1 0 -1 -1"},
        {"1 1E0 =", "0"},
        {"1 1E0 <", "error: invalid argument: invalid operand combination | "},
        {"-1 1 U> 1 -1 U>", "-1 0"},
        {"5 0 10 WITHIN 10 0 10 WITHIN 0 0 0 WITHIN", "-1 0 0"},
        {"1 64 LSHIFT 1 63 LSHIFT", "1 -9223372036854775808"},
        {"-8 1 RSHIFT", "-4"},
        {"7 0 /", "error: divide by zero | "},
        {"2 3 0 */", "error: divide by zero | "},
        {"2.5E0 FLOOR -2.5E0 FLOOR", "2 -3"},
        {"2 FSIN", "error: invalid argument: float required | "},
        {"TRUE FALSE TRUE 1+ FALSE INVERT", "-1 0 0 -1"},
        {"-7 2 / -7 2 MOD -7 2 /MOD", "-3 -1 -1 -3"},
        {"-3 2/ 5 2*", "-2 10"},
        {"6 7 10 */ 6 7 10 */MOD", "4 2 4"},
        {"3 7 MAX 3 7 MIN 5 NEGATE", "7 3 -5"},
        {"1 2 U<", "error: unimplemented word | 1 2"},
        {"S\" a\" 2 *", "error: invalid argument: unrelocated literal required | "},
        {"S\" a\" 2 +", "error: invalid argument: invalid operand combination | "},
    };
    RUN_TABLE(cases);
}

TEST(ForthWords, MemoryWords)
{
    // Addresses count cells, so one comma moves HERE by 1. A string is a single cell, and COUNT
    // leaves it in place with its length on top. 2! puts the top cell at the address and the one
    // below it in the next cell: after 1 2 A 2!, A holds 2 and A+1 holds 1, and 2@ brings back 1
    // 2.
    const Case cases[] = {
        {"HERE 7 , @", "7"},
        {"HERE 1 , HERE SWAP -", "1"},
        {"CREATE A 1 , 2 , A @ A 1+ @ HERE A -", "1 2 2"},
        {"CREATE A 2 ALLOT 1 2 A 2! A 2@ A @ A CHAR+ @", "1 2 2 1"},
        {"HERE @", "error: invalid address: cell fetch outside allotted region | "},
        {"HERE 5 ALLOT HERE SWAP - -5 ALLOT", "5"},
        {"CREATE B 5 ALLOT B 4 + @", "0"},
        {"S\" abc\" COUNT", "abc 3"},
        {"5 COUNT", "error: invalid argument: string required | "},
        {"S\" ab\" 5 ,,", "ab5"},
        {"1 2 MOVE", "error: unimplemented word | 1 2"},
        {"UNUSED", "error: unimplemented word | "},
        {"VARIABLE V 5 V ! 3 V +! V @", "8"},
        {"5 3 !", "error: invalid address: not a data address | "},
        {"7 CHARS", "7"},
        {"1 2@", "error: invalid address: not a data address | "},
        {"S\" a\" 2@", "error: invalid argument: invalid operand combination | "},
    };
    RUN_TABLE(cases);

    ForthRun forth;
    EXPECT_EQ(forth.eval(QStringLiteral(",")), "stack underflow");
    EXPECT_EQ(forth.context->dataSpace->hereIndex(), 1); // the cell was allotted before the pop
}

TEST(ForthWords, OutputWords)
{
    // Printed text and stack are checked apart, and the result of eval is dropped, so a row does
    // not show whether its text ended in an error. CONVERT does raise one, which is checked at the
    // end of the test.
    struct OutputCase {
        const char *input;
        const char *printed;
        const char *stack;
    };
    // EMIT uses the low eight bits: 321 is 256 + 65 and prints A. SPACES prints nothing but leaves
    // a string of blanks; for -3 that string is empty, so the joined stack reads " 0", the empty
    // cell, a blank and the length. >NUMBER splits a string into the leading number, 0 if there is
    // none, and the rest.
    const OutputCase cases[] = {
        {"5 .", "5 ", ""},
        {"CR .", "\n ", ""},
        {"1 2 3 .S", "\n1 2 3 <-Top ", "1 2 3"},
        {".S", "\n<-Top ", ""},
        {"42 5 .R", "   42", ""},
        {"65 EMIT 321 EMIT SPACE", "AA ", ""},
        {"-3 SPACES COUNT", "", " 0"},
        {"S\" x y&z\" HTML-ESCAPE", "", "x%20y%26z"},
        {"S\" Value: %1\" 42 STRING-ARG", "", "Value: 42"},
        {"S\" Value\" 42 STRING-ARG", "", "Value"},
        {"S\" 123abc\" >NUMBER", "", "123 abc"},
        {"S\" abc\" >NUMBER", "", "0 abc"},
        {": HI .\" Hi\" ; HI", "Hi ", ""},
        {".( hello) 1", "hello", "1"},
        {": X .( now) ; X", "now", ""},
        {"CONVERT", "", ""},
        {"1E20 . 5E-1 .", "1e+20 0.5 ", ""},
    };
    for (const OutputCase &c : cases) {
        ForthRun forth;
        forth.eval(QString::fromLatin1(c.input));
        EXPECT_EQ(forth.sink.printed, QString::fromLatin1(c.printed)) << c.input;
        EXPECT_EQ(forth.stack(), QString::fromLatin1(c.stack)) << c.input;
    }
    ForthRun forth;
    forth.eval(QStringLiteral("1000 SPACES COUNT"));
    // 1000 is cut to 500. The last three characters are enough, since the string of blanks itself
    // comes before them.
    EXPECT_EQ(forth.stack().right(3), "500");
    EXPECT_EQ(forth.eval(QStringLiteral(".\" Hi\"")), "interpreting a compile-only word");
    EXPECT_EQ(forth.eval(QStringLiteral("CONVERT")), "olsolescent feature");
}

TEST(ForthWords, ControlFlow)
{
    const Case cases[] = {
        {": T 10 0 DO I LOOP ; T", "0 1 2 3 4 5 6 7 8 9"},
        {": T 0 10 DO I LOOP ; T", "10"},
        {": T 10 0 DO I 3 +LOOP ; T", "0 3 6 9"},
        {": T 0 10 DO I -3 +LOOP ; T", "10 7 4 1"},
        {": T 3 0 DO 100 0 DO I DUP 2 = IF LEAVE THEN LOOP I LOOP ; T", "0 1 2 0 0 1 2 1 0 1 2 2"},
        {": T ELSE ;", "error: control structure mismatch: no <orig> on control stack; missing IF? | "},
        {": T BEGIN THEN ;", "error: control structure mismatch: no <orig> on control stack; missing IF? | "},
        {": T BEGIN REPEAT ;", "error: control structure mismatch: no <orig> on control stack; missing WHILE? | "},
        {": T I ;", "error: control structure mismatch: I not in DO-LOOP | "},
        {": T 2 0 DO J LOOP ;", "error: control structure mismatch: J not in DO-LOOP | "},
        {": T 2 0 DO 2 0 DO J LOOP LOOP ; T", "error: unimplemented word | "},
        {": T IF ;", "error: control structure mismatch: no <colon-sys> on control stack; unterminated control structure? | "},
        {": T CASE 1 OF 10 ENDOF 2 OF 20 ENDOF 99 SWAP ENDCASE ; 1 T 2 T 3 T", "10 20 99"},
        {": T CASE S\" a\" OF 1 ENDOF 0 SWAP ENDCASE ; S\" a\" T", "0"},
        {": T BEGIN DUP 5 < WHILE 1+ REPEAT ; 0 T", "5"},
        {": T BEGIN 1+ DUP 3 = UNTIL ; 0 T", "3"},
        {": T DUP 0< IF NEGATE ELSE 1+ THEN ; -4 T 4 T", "4 5"},
        {": T 5 0 DO I 2 = IF EXIT THEN I LOOP ; T", "0 1"},
        {": T AHEAD 1 THEN 2 ; T", "2"},
        {"LOOP", "error: no current definition | "},
        {"+LOOP", "error: control structure mismatch: control stack underflow | "},
    };
    RUN_TABLE(cases);
}

TEST(ForthWords, DefiningWords)
{
    // TO looks its name up while compiling, so T fails if V is defined after it, and a refused TO
    // leaves the value on the stack. I2 compiles an IF into T, hence 0 T takes the ELSE part and
    // gives 2. In the last row [COMPILE] delays the comment word until T runs, when it skips the
    // input that follows T up to the closing parenthesis.
    const Case cases[] = {
        {"5 CONSTANT FIVE FIVE FIVE +", "10"},
        {"5 CONSTANT FIVE IMMEDIATE", "error: no current definition | "},
        {": SQ DUP * ; 7 SQ", "49"},
        {": F DUP 1 > IF DUP 1- RECURSE * THEN ; 5 F", "120"},
        {":NONAME 1 2 ; EXECUTE", "1 2"},
        {"' DUP >BODY", "error: DUPdoes not have a PFA | "},
        {"CREATE A 5 , ' A >BODY @", "5"},
        {"VARIABLE V ' V >BODY V =", "-1"},
        {"3 VALUE V V 7 TO V V", "3 7"},
        {": T 9 TO V ; 3 VALUE V T V", "error: undefined word: V | "},
        {"3 VALUE V : T 9 TO V ; T V", "9"},
        {"3 VALUE V ' V >BODY", "error: >BODY not allowed on imported word V | "},
        {"5 CONSTANT C 1 TO C", "error: no store method defined: C | 1"},
        {": K ; 1 TO K", "error: no store method defined: K | 1"},
        {": MK CREATE , DOES> @ ; 4 MK A 5 MK B A B", "4 5"},
        {"[", "error: interpreting a compile-only word | "},
        {": T [ 1 2 + ] LITERAL ; T", "3"},
        {": I2 POSTPONE IF ; IMMEDIATE : T I2 1 ELSE 2 THEN ; 0 T -1 T", "2 1"},
        {": T ['] DUP EXECUTE ; 3 T", "3 3"},
        {"' DUP EXECUTE", "error: stack underflow | "},
        {"3 ' DUP EXECUTE", "3 3"},
        {"STATE", "0"},
        {": T ; ' T COMPILE, ", "error: sealed definition: T | "},
        {"FOO", "error: undefined word: FOO | "},
        {"' FOO", "error: undefined word: FOO | "},
        {"' 5", "error: undefined word: 5 | "},
        {": T [COMPILE] ( ; T ) 1", "1"},
    };
    RUN_TABLE(cases);

    ForthRun forth;
    forth.eval(QStringLiteral(": MK CREATE , DOES> @ ;"));
    // The code after DOES> gets an entry of its own in the word list, named after the defining
    // word.
    EXPECT_NE(forth.context->forthList->find(QStringLiteral("MK-DOES>")), nullptr);
    forth.eval(QStringLiteral(": DUP 1 ;"));
    // Redefining is reported as a message and is not an error; the new definition still takes
    // effect.
    EXPECT_TRUE(forth.sink.messages.contains("redefining built-in DUP in vocabulary FORTH"));
    EXPECT_EQ(forth.run(QStringLiteral("DUP")), "1"); // later look-ups find the new entry
    forth.eval(QStringLiteral("WORDLIST SET-CURRENT : A ; : A ;"));
    // The message names the list that receives definitions, here the unnamed one made by WORDLIST.
    EXPECT_TRUE(forth.sink.messages.contains("redefining built-in A in vocabulary ANON-WORDLIST"));
}

TEST(ForthWords, SearchOrder)
{
    // ONLY PREVIOUS empties the search order, after which no interpreted word could be found;
    // inside T the words that follow are already compiled and still run. SET-CURRENT does not make
    // a list searchable: X is found only once GET-ORDER 1+ SET-ORDER turns 1 0 1 into 1 0 2,
    // adding list 1 below FORTH. FIND takes its string as written, so "dup" is not found although
    // typed words match in either case.
    const Case cases[] = {
        {"GET-ORDER FORTH-WORDLIST GET-CURRENT", "0 1 0 0"},
        {": T ONLY PREVIOUS WORDS ; T", "error: search order underflow | "},
        {": T ONLY PREVIOUS FORTH ; T", "error: search order underflow | "},
        {": T ONLY PREVIOUS DEFINITIONS ONLY ; T GET-CURRENT GET-ORDER", "0 0 1"},
        {"ONLY ALSO ALSO ALSO ALSO ALSO ALSO ALSO ALSO", "error: search order overflow | "},
        {"-1 SET-ORDER GET-ORDER", "0 1"},
        {"GET-ORDER SET-ORDER GET-ORDER", "0 1"},
        {"WORDLIST DUP SET-CURRENT : X 5 ; X", "error: undefined word: X | 1"},
        {"WORDLIST DUP SET-CURRENT : X 5 ; GET-ORDER 1+ SET-ORDER X", "5"},
        {"S\" dup\" FIND", "dup 0"},
        {"S\" DUP\" FIND NIP S\" IF\" FIND NIP", "-1 1"},
        {"S\" IF\" 0 SEARCH-WORDLIST NIP S\" NONE\" 0 SEARCH-WORDLIST", "1 0"},
        {"S\" IF\" 5 SEARCH-WORDLIST", "error: invalid wordlist | "},
        {"9 SET-CURRENT", "error: invalid wordlist | "},
        {"1 2 3 4 5 6 7 8 9 9 SET-ORDER", "error: search order overflow | 1 2 3 4 5 6 7 8 9"},
        {"5 1 SET-ORDER GET-ORDER", "error: invalid wordlist | "},
        {"VOCABULARY V ALSO V DEFINITIONS : X 1 ; PREVIOUS X", "error: undefined word: X | "},
        {"VOCABULARY V ALSO V DEFINITIONS : X 1 ; ONLY FORTH ALSO V X", "1"},
        {": T ONLY PREVIOUS [ VOCABULARY V ] V ; T", "error: search order underflow: No search order (VOCABULARY) | "},
        {"ORDER DEPTH", "0"},
        {"[DEFINED] DUP [UNDEFINED] NOTHING [DEFINED] NOTHING", "-1 -1 0"},
    };
    RUN_TABLE(cases);

    // Eight lists at most; VOCABULARY is refused like WORDLIST once the table is full.
    ForthRun forth;
    // The FORTH list already holds id 0, so seven more fill the table.
    EXPECT_EQ(forth.eval(QStringLiteral("WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST WORDLIST")), "");
    EXPECT_EQ(forth.eval(QStringLiteral("WORDLIST")), "search order overflow");
    EXPECT_EQ(forth.eval(QStringLiteral("VOCABULARY V")), "search order overflow");
}

TEST(ForthWords, WordsListsInColumns)
{
    ForthRun forth;
    const QString a38 = QString(38, QLatin1Char('A'));
    const QString b38 = QString(38, QLatin1Char('B'));
    const QString c38 = QString(38, QLatin1Char('C'));
    // The new list goes on top of the search order, so WORDS shows its three words and not the
    // built-in ones. With id 1 the stack goes from 0 1 to 0 1 2: two lists, the new one searched
    // first.
    forth.eval(QStringLiteral("WORDLIST DUP SET-CURRENT >R GET-ORDER R> SWAP 1+ SET-ORDER : %1 ; : %2 ; : %3 ; WORDS").arg(a38, b38, c38));
    // A name and its blank take 39 columns. Two make 78 and share a line; a third would make 117
    // and starts the next.
    EXPECT_EQ(forth.sink.printed, a38 + " " + b38 + " \n" + c38 + " \n");
}

TEST(ForthWords, ParsingWords)
{
    // WORD skips leading delimiters and upper-cases the result, while PARSE keeps the text as
    // typed. CHAR at the end of the input gives 0. Skipping after a false [IF] has to count nested
    // ones: otherwise the inner [THEN] would end the skip and 3 would run in place of 4.
    const Case cases[] = {
        {"1 ( comment ) 2", "1 2"},
        {"1 ( open", "error: unexpected EOF | 1"},
        {"1 \\ 2 3", "1"},
        {"CHAR A CHAR", "65 0"},
        {"S\" abc\" S\" \"", "abc "},
        {"32 WORD   hello  ", "HELLO"},
        {"32 PARSE hello", "hello"},
        {"0 [IF] 1 [ELSE] 2 [THEN] 3", "2 3"},
        {"1 [IF] 1 [ELSE] 2 [THEN] 3", "1 3"},
        {"0 [IF] 1 [IF] 2 [THEN] 3 [ELSE] 4 [THEN]", "4"},
        {"0 [IF] 1", "error: [IF] has no matching [THEN] | "},
        {"S\" a\" [IF] 1 [THEN]", "1"},
        {"SOURCE-ID REFILL", "0 0"},
        {"QUERY", "error: olsolescent feature | "},
        {"SAVE-INPUT", "error: unimplemented word | "},
        {"RESTORE-INPUT", "error: unimplemented word | "},
        {"[CHAR] A", "error: interpreting a compile-only word | "},
        {": T [CHAR] A ; T", "65"},
    };
    RUN_TABLE(cases);

    ForthRun forth;
    // The byte E9 is 233. CHAR pushes it as a signed value, 233 - 256 = -23, while the compiled
    // [CHAR] pushes 233. The letter after the escape must not be a hex digit, or C++ would read it
    // as part of the escape.
    forth.eval(QString::fromLatin1("CHAR \xe9t"));
    EXPECT_EQ(forth.stack(), "-23");
    ForthRun compiled;
    compiled.eval(QString::fromLatin1(": T [CHAR] \xe9t ; T"));
    EXPECT_EQ(compiled.stack(), "233");
}

TEST(ForthWords, Locals)
{
    ForthRun forth;
    EXPECT_EQ(forth.eval(QStringLiteral(": T LOCALS| A B | TEMPS| C | ;")), "");
    PCFA *t = forth.context->forthList->find(QStringLiteral("T"));
    ASSERT_NE(t, nullptr);
    // LOCALS| and TEMPS| share one count: A, B and C make 3.
    EXPECT_EQ(t->localCount, 3);
    // Definitions with locals compile but are refused when run, with a different error when a
    // local is read.
    EXPECT_EQ(forth.eval(QStringLiteral("1 2 T")), "host execution of this word not supported");
    // The names end with their definition, so A is unknown in U and to a later TO.
    EXPECT_EQ(forth.eval(QStringLiteral(": U A ;")), "undefined word: A");
    EXPECT_EQ(forth.eval(QStringLiteral("TO A")), "undefined word: A");
    EXPECT_EQ(forth.eval(QStringLiteral(": V TEMPS| X | X ; V")), "local variable execution not supported");
    EXPECT_EQ(forth.eval(QStringLiteral(": W S\" lower\" (LOCAL) lower ;")), "undefined word: LOWER");
    EXPECT_EQ(forth.eval(QStringLiteral(": Z ; S\" X\" (LOCAL)")), "sealed definition: Z");
    // A list without its closing bar ends with the text and raises no error.
    EXPECT_EQ(forth.eval(QStringLiteral(": Y LOCALS| P Q")), "");
    forth.eval(QStringLiteral(";"));

    // A new context is needed because the definitions above would change the error, as the sealed
    // Z did. The second line shows that the definition is checked before the type of the argument.
    ForthRun fresh;
    EXPECT_EQ(fresh.eval(QStringLiteral("S\" X\" (TEMP)")), "no current definition");
    EXPECT_EQ(fresh.eval(QStringLiteral("5 (LOCAL)")), "no current definition");
}

TEST(ForthWords, Exceptions)
{
    // CATCH puts 0 on top of what the word left, or else restores the depth and pushes the code:
    // in U the 5 is dropped, the 1 stays and 7 follows. A cell that cannot be executed gives -9 as
    // a code, not an error. 0 THROW does nothing.
    const Case cases[] = {
        {": T 1 2 ; ' T CATCH", "1 2 0"},
        {": T 5 7 THROW ; : U 1 ['] T CATCH 9 ; U", "1 7 9"},
        {"0 THROW 4", "4"},
        {"3 5 CATCH", "3 -9"},
        {": T ABORT ; ' T CATCH", "-1"},
        {"-99 THROW", "error: -99 THROW undefined | "},
        {"THROW", "error: stack underflow | "},
        {": T 1 0 / ; ' T CATCH", "-10"},
    };
    RUN_TABLE(cases);
}

TEST(ForthWords, WordTable)
{
    ForthRun forth;
    // Adding or removing a built-in word changes this number.
    EXPECT_EQ(forth.context->forthList->words.size(), 191);
    // FIND leaves 1 for immediate words and -1 for the others.
    const Case cases[] = {
        {"S\" IF\" FIND NIP S\" LITERAL\" FIND NIP S\" I\" FIND NIP S\" AHEAD\" FIND NIP", "1 1 1 1"},
        {"S\" DUP\" FIND NIP S\" TRUE\" FIND NIP S\" EXECUTE\" FIND NIP", "-1 -1 -1"},
        {"' ROLL EXECUTE", "error: unimplemented word | "},
        {"' (LOCAL) ' (TEMP) =", "0"},
    };
    RUN_TABLE(cases);
    // The names come in character order.
    EXPECT_EQ(forthWords(forth.context.get()).mid(0, 3), QStringList({"!", "'", "("}));
}

} // namespace
