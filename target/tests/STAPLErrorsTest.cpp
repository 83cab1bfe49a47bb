// Every message of the STAPL player from a table of broken programs: parse and check errors
// with their lines, run-time errors in the execution group.
#include "target/tests/STAPLTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The error entries of a run: "line:message" for located ones, "run:message" for the others.
QString errorsOf(STAPLRun &run, const QString &text)
{
    // The returned log text is not needed here; the run leaves its entries in run.log, and those
    // are read below.
    run.run(text);
    QStringList out;
    for (const STAPLTextLog::Entry &e : run.log.entries()) {
        if (e.kind != STAPLTextLog::Entry::Error)
            continue;
        // An entry without a file has no meaningful line, so it gets the fixed prefix "run:". A
        // located one becomes, for example, "3:';' expected".
        out << (e.file.isEmpty() ? QStringLiteral("run:") : QStringLiteral("%1:").arg(e.line)) + e.text;
        if (!e.file.isEmpty()) {
            EXPECT_EQ(e.file, QStringLiteral("t.stp")) << text;
        }
    }
    // Joining keeps the order of the messages, so a table row fixes their sequence as well as
    // their number. A run without errors gives an empty string.
    return out.join(QLatin1Char('|'));
}

// For runTable the program is a complete text. RunTimeErrors uses the same type for bare
// statements, which it wraps in a procedure first.
struct Case
{
    const char *program;
    const char *errors;
};

void runTable(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        // A new run for each row keeps its target state and log apart from those of the row
        // before.
        STAPLRun run;
        EXPECT_EQ(errorsOf(run, QString::fromUtf8(c.program)), QString::fromUtf8(c.errors)) << c.program;
        // Broken programs must not leave nodes behind in the registry, which is shared by all
        // parsers.
        EXPECT_EQ(STAPLTreeRegistry::count(), 0) << c.program;
    }
}

} // namespace

TEST(STAPLErrors, ParseErrors)
{
    runTable({
        {"PROCEDURE P; X = ; ENDPROC;", "1:bad expression"},
        {"PROCEDURE P; A = -1; ENDPROC;", "1:bad expression"},
        {"PROCEDURE P; A = !!B; ENDPROC;", "1:bad expression|1:';' expected"},
        {"PROCEDURE P; DRSCAN 8, #0, CAPTURE; ENDPROC;", "1:bad expression|1:variable expected"},
        {"PROCEDURE P; DRSCAN 8, #0, COMPARE #0, #0, 1; ENDPROC;", "1:variable expected"},
        {"PROCEDURE P; DRSCAN 8, #0, A; ENDPROC;", "1:expected 'CAPTURE' or 'COMPARE'|1:';' expected"},
        {"PROCEDURE P; IRSTOP IRSHIFT; ENDPROC;", "1:invalid stop state|1:';' expected"},
        {"PROCEDURE P; IRSTOP 5; ENDPROC;", "1:expected JTAG state machine state"},
        {"PROCEDURE P; STATE; ENDPROC;", "1:bad state requested"},
        {"PROCEDURE P; IF A THEN ; ENDPROC;", "1:bad statement"},
        {"PROCEDURE P; IF A B = 1; ENDPROC;", "1:THEN expected"},
        {"PROCEDURE P;\nX = 1\nY = 2;\nENDPROC;", "3:';' expected"},
        {"PROCEDURE P;\n\nA = 1.5; ENDPROC;", "3:bad character ignored|3:';' expected"},
        {"PROCEDURE P; WHILE 1; ; WEND; ENDPROC;",
         "1:WEND expected|1:ENDPROC expected|1:';' expected|1:unexpected token|1:unexpected token"},
        {"ACTION RUN = A B;", "1:',' expected|1:identifier or ';' expected|1:unexpected token|1:unexpected token"},
        {"ACTION = A;", "1:identifier expected|1:unexpected token|1:unexpected token|1:unexpected token"},
        {"NOTE \"a\";", "1:string expected"},
        {"PROCEDURE P; ENDPROC;\nNOTE \"a\" \"b\";",
         "2:unexpected token|2:unexpected token|2:unexpected token|2:unexpected token"},
        {"DATA D; X = 1; ENDDATA;", "1:ENDDATA expected|1:';' expected|1:unexpected token|1:unexpected token"},
        {"DATA D; INTEGER T[3] = 1, 2, 3; ENDDATA;", "1:';' expected"},
        {"PROCEDURE P; CALL ; ENDPROC;", "1:identifier expected"},
        {"PROCEDURE P; WAIT DRSHIFT, 1 CYCLES; ENDPROC;", "1:invalid wait-state for WAIT"},
        {"PROCEDURE P; WAIT 1 CYCLES, IRSHIFT; ENDPROC;", "1:invalid end-state for WAIT"},
        {"PROCEDURE P; WAIT 1; ENDPROC;", "1:USEC expected"},
    });
}

TEST(STAPLErrors, TooManyErrorsStopsAtAHundred)
{
    STAPLRun run;
    QString text;
    // A lone semicolon cannot start a program item, so each of the 150 lines could give one
    // message, more than the limit allows.
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral(";\n");
    errorsOf(run, text);
    // The count is the hundred ordinary messages plus the closing "too many errors".
    EXPECT_EQ(run.log.errors(), 101);
    ASSERT_FALSE(run.log.entries().isEmpty());
    // The last error is not the last entry, because the end of the group and "Compilation failed"
    // follow it. The loop therefore searches for its index.
    int last = -1;
    for (int i = 0; i < run.log.entries().size(); ++i)
        if (run.log.entries()[i].kind == STAPLTextLog::Entry::Error)
            last = i;
    EXPECT_EQ(run.log.entries()[last].text, QStringLiteral("too many errors"));
    EXPECT_EQ(run.log.entries()[last].line, 102);
    EXPECT_TRUE(run.log.text().endsWith(QStringLiteral("[end]\nCompilation failed\n")));

    // Within one item, and within one run of bad characters, the limit holds as well.
    for (const QString &item : {QStringLiteral("PROCEDURE P; ") + QString(300, QLatin1Char('@')) + QStringLiteral(" ENDPROC;"),
                                QStringLiteral("PROCEDURE P; ") + QStringLiteral("X = ; ").repeated(300) + QStringLiteral(" ENDPROC;")}) {
        // The first item has 300 bad characters in a row, which the lexer reports, and the second
        // has 300 bad expressions from the parser. Both kinds count towards the same limit.
        STAPLRun single;
        single.run(item);
        EXPECT_EQ(single.log.errors(), 101);
        // Two entries come after the last error, the end of the group and "Compilation failed", so
        // it is the third from the end.
        EXPECT_EQ(single.log.entries()[single.log.entries().size() - 3].text, QStringLiteral("too many errors"));
        EXPECT_TRUE(single.log.text().endsWith(QStringLiteral("[end]\nCompilation failed\n")));
    }
}

// An undeclared variable is reported once and then counts as declared: "A = A; B = A;" gives one
// message for A and one for B. Variables of a used data block share the scope of the procedure's
// own, so declaring N in both is a duplicate. A procedure has to be named in USES before it can be
// called; Q is undeclared for P even though the program defines it.
TEST(STAPLErrors, CheckErrors)
{
    runTable({
        {"PROCEDURE P; ENDPROC; PROCEDURE P; ENDPROC;", "1:procedure 'P' already defined"},
        {"DATA D; ENDDATA; PROCEDURE P USES D, D; ENDPROC;", "1:data block 'D' already defined"},
        {"DATA D; INTEGER N; ENDDATA; PROCEDURE P USES D; INTEGER N; ENDPROC;", "1:variable 'N' already defined"},
        {"PROCEDURE P; L: WHILE 0; L: WEND; ENDPROC;", "1:label 'L' already defined"},
        {"PROCEDURE P USES Q; ENDPROC;", "1:using undeclared procedure or data block 'Q'"},
        {"PROCEDURE P; A = 1; ENDPROC;", "1:undeclared variable 'A', assuming 'BOOLEAN A;'"},
        {"PROCEDURE P; A = A; B = A; ENDPROC;",
         "1:undeclared variable 'A', assuming 'BOOLEAN A;'|1:undeclared variable 'B', assuming 'BOOLEAN B;'"},
        {"PROCEDURE P; CALL Q; ENDPROC; PROCEDURE Q; ENDPROC;", "1:undeclared procedure 'Q', assuming 'PROCEDURE Q;'"},
        {"PROCEDURE P; GOTO L; ENDPROC;", "1:undeclared label 'L', assuming 'L:'"},
        // Nodes carry no line: checker messages have the line where parsing ended.
        {"PROCEDURE P;\nA = 1;\nENDPROC;\n", "4:undeclared variable 'A', assuming 'BOOLEAN A;'"},
    });
}

TEST(STAPLErrors, RunTimeErrors)
{
    // One arg() call fills the wrapper, and Qt does not expand the inserted text again, so the "%"
    // operator in a row such as "7 % (1 - 1)" survives.
    const QString wrapper = QStringLiteral("ACTION RUN = P; PROCEDURE P; %1 ENDPROC;");
    // These programs get through the parser and the checker, and fail only when executed. Several
    // sit just past a limit: 16385 elements where 16384 is the longest array, a scan of 513 bits,
    // and A[0..8], which asks for nine elements of eight. The slice A[2147483647..0] has
    // 2147483648 elements, one more than a signed 32-bit integer holds, so its length has to be
    // worked out in a wider type. A BOOLEAN may be given the value 2; the complaint comes when it
    // is used as a condition.
    const Case cases[] = {
        {"BOOLEAN B[0];", "run:bad array dimension '0' for 'B[]'"},
        {"BOOLEAN B[16385];", "run:bad array dimension '16385' for 'B[]'"},
        {"PREDR 3;", "run:Compiler error: bad token"},
        {"WHILE 0; L: WEND; GOTO L;", "run:Compiler error: can't find label 'L'"},
        {"BOOLEAN B = 2; IF B THEN B = 0;", "run:Boolean value '0' or '1' expected, evaluated '2'"},
        {"BOOLEAN A[2]; IF A THEN A[0] = 1;", "run:Boolean value '0' or '1' expected, evaluated an array"},
        {"BOOLEAN A = 1; BOOLEAN B = 3; A = A && B;", "run:Boolean value '0' or '1' expected, evaluated '3'"},
        {"INTEGER N; N = #01;", "run:can't assign array to scalar N"},
        {"BOOLEAN A[2]; A = 1;", "run:can't assign to whole array 'A', use 'A[]'"},
        {"INTEGER N; N = N[0];", "run:indexed value is not an array"},
        {"BOOLEAN A[8]; A[9] = 1;", "run:array index out of bounds"},
        {"BOOLEAN A[8]; A[0..8] = #1;", "run:array index out of bounds"},
        {"INTEGER N; N = #01 == 1;", "run:incompatible type"},
        {"INTEGER N; N = #01 + 1;", "run:bad type"},
        {"DRSCAN 513, #0;", "run:scan length '513' too large for DravoConnect"},
        {"INTEGER L = 0 - 1; DRSCAN L, #0;", "run:scan length '-1' is negative"},
        {"DRSCAN 8, 1;", "run:bad type"},
        {"BOOLEAN R; DRSCAN 8, #0, COMPARE #0, #11111111, R;",
         "run:compare data array length smaller than scan data array length"},
        {"BOOLEAN R; DRSCAN 8, #0, COMPARE #00000000, #1, R;",
         "run:compare mask array length smaller than scan data array length"},
        {"BOOLEAN R[8]; DRSCAN 8, #0, CAPTURE R;", "run:can't assign to whole array 'R', use 'R[]'"},
        {"INTEGER N; N = 1 / 0;", "run:division by zero"},
        {"INTEGER N; N = 7 % (1 - 1);", "run:division by zero"},
        {"INTEGER I; FOR I = 1 TO 2 STEP 0; NEXT I;", "run:FOR loop with STEP 0 never ends"},
        {"INTEGER N = 0 - 1; WAIT N CYCLES;", "run:WAIT cycle count '-1' is negative"},
        {"INTEGER N = 0 - 1; WAIT N USEC;", "run:WAIT time '-1' is negative"},
        {"BOOLEAN A[8]; BOOLEAN R[8]; R[7..0] = A[2147483647..0];",
         "run:array slice of 2147483648 elements is longer than 16384"},
    };
    // The index also covers rows that stop early: a label inside a WHILE body satisfies the
    // checker, yet a GOTO from outside the loop cannot find it at run time.
    for (const Case &c : cases) {
        STAPLRun run;
        EXPECT_EQ(errorsOf(run, wrapper.arg(QString::fromUtf8(c.program))), QString::fromUtf8(c.errors)) << c.program;
    }
    // This case stands apart because its fault is in the initialiser of a data block, which the
    // procedure wrapper cannot express. The checker lets the unknown name B pass, so the message
    // comes from the interpreter.
    STAPLRun run;
    EXPECT_EQ(errorsOf(run, QStringLiteral("ACTION RUN = P; DATA D; INTEGER A = B; ENDDATA; PROCEDURE P USES D; ENDPROC;")),
              QStringLiteral("run:compiler error: no definition of 'B' in execution context"));
}

TEST(STAPLErrors, RunStartNeedsAConnectedJTAGTarget)
{
    struct TargetCase
    {
        // The first row lacks both a connection and JTAG support and still gets the connection
        // message, so the connection is tested before the JTAG support is.
        bool present, connected, jtag;
        const char *errors;
    } cases[] = {
        {false, false, false, "run:No JTAG interface connected"},
        {true, false, true, "run:No JTAG interface connected"},
        {true, true, false, "run:Target interface doesn't support STAPL execution"},
        {true, true, true, ""},
    };
    for (const TargetCase &c : cases) {
        STAPLRun run;
        run.current.present = c.present;
        run.current.connected = c.connected;
        // The chain stays owned by the run object; the target state only gets a plain pointer to
        // it, or null for an interface without JTAG.
        run.current.jtag = c.jtag ? run.chain.get() : nullptr;
        EXPECT_EQ(errorsOf(run, QStringLiteral("ACTION A = P; PROCEDURE P; ENDPROC;")), QString::fromUtf8(c.errors));
        // The group is opened before the target is checked, so a refused run has its message
        // inside the execution group.
        EXPECT_TRUE(run.log.text().contains(QStringLiteral("[Executing script]"))) << c.errors;
    }
}

// Messages the checker keeps a checked program from reaching, raised by hand-made trees.
TEST(STAPLErrors, InterpreterErrorsBehindTheChecker)
{
    STAPLRun run;
    // The nodes below are created with new and not deleted here, so the registry has to delete
    // them in clear(). The setting is shared by the whole process, hence it is set rather than
    // assumed.
    STAPLTreeRegistry::setAutoDelete(true);
    STAPLParser parser;
    // The context is empty: with no variables in it, the assignment to Z finds no definition.
    STAPLContext context;
    struct TreeCase
    {
        // Each tree breaks a rule that parsed and checked programs keep: a call of an unknown
        // procedure, a number as the target of an assignment, a string as a condition, and an
        // undeclared variable.
        STAPLTree *statement;
        const char *message;
    } cases[] = {
        {new STAPLTree(STAPL_TOKEN_CALL, QStringLiteral("Q")), "Compiler error: can't find procedure 'Q'"},
        {new STAPLTree(STAPL_TOKEN_ASSIGN, new STAPLTree(STAPL_TOKEN_NUMBER), new STAPLTree(STAPL_TOKEN_NUMBER)),
         "Compiler error: bad assignment"},
        {new STAPLTree(STAPL_TOKEN_IF, new STAPLTree(STAPL_TOKEN_STRING, QStringLiteral("x")), nullptr),
         "compiler error: bad tree tag"},
        {new STAPLTree(STAPL_TOKEN_ASSIGN, new STAPLTree(STAPL_TOKEN_IDENTIFIER, QStringLiteral("Z")),
                       new STAPLTree(STAPL_TOKEN_NUMBER)),
         "compiler error: no definition of 'Z' in execution context"},
    };
    for (const TreeCase &c : cases) {
        try {
            // The statement is executed directly, without the parser and checker stages, so the
            // exception arrives here instead of being turned into a log entry.
            parser.executeStatement(c.statement, context);
            // Reached only if the statement returned normally, which must count as a failure
            // because the catch block would then check nothing.
            ADD_FAILURE() << c.message;
        } catch (const STAPLException &e) {
            EXPECT_EQ(e.message, QString::fromUtf8(c.message));
        }
    }
    // Cleared after the loop, as the table holds pointers to the nodes until then.
    STAPLTreeRegistry::clear();
}
