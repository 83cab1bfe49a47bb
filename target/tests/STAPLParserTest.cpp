// The STAPL parser: the tree shapes of every statement form, expression precedence, and the
// program structure of notes, actions, data blocks and procedures.
#include "target/tests/STAPLTestSupport.h"

#include <gtest/gtest.h>

// Program text is parsed and the resulting tree is compared as a string, in which brackets hold a
// node with its children and "-" marks a child that is absent. dumpStatements serves for single
// statements and parseProgramText with dumpTree for whole programs. Neither checks or executes
// anything here, so undeclared names and duplicate procedures are allowed. Nodes belong to
// STAPLTreeRegistry and the log is set statically, so tests that use these directly must clear the
// one and detach the other themselves.
TEST(STAPLParser, StatementShapes)
{
    struct Case
    {
        // Some inputs show what the parser lets pass. "NEXT J" closes a loop over I, since the
        // name is not compared. In "IF A THEN L: C = 1;" the label alone is the THEN branch, so
        // the assignment is carried out whatever A is. An ELSE belongs to the nearest IF.
        const char *statements;
        // A declaration becomes a block of the declaration and an assignment, with 0 or an empty
        // constant if no value is given, so variables start out defined. ('..') without children
        // stands for "[]", the whole array. The states of STATE are linked in reverse, the last
        // one outermost, and code that walks the path must allow for this. WAIT has four fixed
        // places: wait state, cycles, microseconds and end state. FOR without STEP gets a step of
        // 1.
        const char *tree;
    } cases[] = {
        {"A = 1 + 2 * 3;", "(BEGIN ('=' A ('+' 1 ('*' 2 3))))"},
        {"A = 1 - 2 - 3;", "(BEGIN ('=' A ('-' ('-' 1 2) 3)))"},
        {"A = B == C & D;", "(BEGIN ('=' A ('&' ('==' B C) D)))"},
        {"A = B && C || D;", "(BEGIN ('=' A ('||' ('&&' B C) D)))"},
        {"A = B | C ^ D & E;", "(BEGIN ('=' A ('|' B ('^' C ('&' D E)))))"},
        {"A = B < C << D % E;", "(BEGIN ('=' A ('<' B ('<<' C ('%' D E)))))"},
        {"A = (1 + 2) * 3 != 9;", "(BEGIN ('=' A ('!=' ('*' ('+' 1 2) 3) 9)))"},
        {"A = !B; A = ~C;", "(BEGIN ('=' A ('!' B)) ('=' A ('~' C)))"},
        {"A[] = #0101;", "(BEGIN ('=' ('[' A ('..')) #0101))"},
        {"A[2..5] = B[1];", "(BEGIN ('=' ('[' A ('..' 2 5)) ('[' B 1)))"},
        {"IF A THEN IF B THEN C = 1; ELSE C = 2;", "(BEGIN (IF A (IF B ('=' C 1) ('=' C 2)) -))"},
        {"IF A THEN L: C = 1;", "(BEGIN (IF A L: -) ('=' C 1))"},
        {"IF A THEN BEGIN B = 1; C = 2; END; ELSE PUSH", "(BEGIN (IF A (BEGIN ('=' B 1) ('=' C 2)) -))"},
        {"FOR I = 0 TO 7; NEXT J;", "(BEGIN (FOR I 0 7 1 -))"},
        {"FOR I = 0 TO 7 STEP 2; A = I; NEXT I;", "(BEGIN (FOR I 0 7 2 (BEGIN ('=' A I))))"},
        {"WHILE A; WEND;", "(BEGIN (WHILE A -))"},
        {"REPEAT; A = 1; UNTIL A;", "(BEGIN (REPEAT (BEGIN ('=' A 1)) A))"},
        {"BEGIN END;", "(BEGIN -)"},
        {"PRINT;", "(BEGIN (PRINT))"},
        {"PRINT \"N = \", N, #01;", "(BEGIN (PRINT \"N = \" N #01))"},
        {"STATE IRPAUSE DRPAUSE IDLE;", "(BEGIN (STATE (IDLE (DRPAUSE (IRPAUSE -)))))"},
        {"DRSTOP DRPAUSE; IRSTOP RESET;", "(BEGIN (DRSTOP (DRPAUSE)) (IRSTOP (RESET)))"},
        {"IRSCAN 4, $E;", "(BEGIN (IRSCAN 4 #0111 - -))"},
        {"DRSCAN 8, #0, CAPTURE A[7..0], COMPARE #1, #1, R;",
         "(BEGIN (DRSCAN 8 #0 (CAPTURE ('[' A ('..' 7 0))) (COMPARE #1 #1 R)))"},
        {"DRSCAN 8, #0, COMPARE #1, #1, R[2];", "(BEGIN (DRSCAN 8 #0 - (COMPARE #1 #1 ('[' R 2))))"},
        {"PREDR 3, #101; POSTIR 2;", "(BEGIN (PREDR 3 #101) (POSTIR 2 -))"},
        {"CALL Q; GOTO L; L: EXIT 0;", "(BEGIN (CALL Q) (GOTO L) L: (EXIT 0))"},
        {"INTEGER N; BOOLEAN B[8]; BOOLEAN V[8] = $A5; INTEGER T[3];",
         "(BEGIN (BEGIN (INTEGER N -) ('=' N 0)) (BEGIN (BOOLEAN B 8) ('=' ('[' B ('..')) #)) "
         "(BEGIN (BOOLEAN V 8) ('=' ('[' V ('..')) #10100101)) (BEGIN (INTEGER T 3) ('=' ('[' T ('..')) ivec)))"},
        {"WAIT IDLE, 10 CYCLES, 100 USEC, DRPAUSE;", "(BEGIN (WAIT (IDLE) 10 100 (DRPAUSE)))"},
        {"WAIT 5 USEC; WAIT 3 CYCLES; WAIT RESET, 2 CYCLES;",
         "(BEGIN (WAIT - - 5 -) (WAIT - 3 - -) (WAIT (RESET) 2 - -))"},
        {"WAIT IRPAUSE, N USEC IDLE;", "(BEGIN (WAIT (IRPAUSE) - N (IDLE)))"},
        {"", "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dumpStatements(QString::fromUtf8(c.statements)), QString::fromUtf8(c.tree)) << c.statements;
}

TEST(STAPLParser, ProgramStructure)
{
    struct Case
    {
        // Notes and the quoted title of an action are read but leave no node. After CRC the rest
        // of the text is not parsed, which is why the invalid words behind it cause no error.
        const char *text;
        // BLANK OPTIONAL and VERIFY RECOMMENDED both end up under OPTIONAL, so the tree no longer
        // tells them apart. The USES list is linked backwards, with D2 outside D1.
        const char *tree;
        const char *messages; // plain log messages, joined by "|"
    } cases[] = {
        {"", "-", ""},
        {"NOTE \"CREATOR\" \"us\"; NOTE \"DATE\" \"today\";", "-", ""},
        {"ACTION RUN = ERASE, BLANK OPTIONAL, VERIFY RECOMMENDED;",
         "(BEGIN (ACTION RUN (REQUIRED ERASE) (OPTIONAL BLANK) (OPTIONAL VERIFY)))", ""},
        {"ACTION RUN \"Runs it\" = A;", "(BEGIN (ACTION RUN (REQUIRED A)))", ""},
        {"PROCEDURE P USES D1, D2; ENDPROC;", "(BEGIN (PROCEDURE P (USES D2 (USES D1 -)) -))",
         "Parsing procedure \"P\""},
        {"DATA D; INTEGER N = 3; BOOLEAN B[2]; ENDDATA;",
         "(BEGIN (DATA D (INTEGER N -) ('=' N 3) (BOOLEAN B 2) ('=' ('[' B ('..')) #)))", "Parsing data block \"D\""},
        {"procedure a; endproc; CRC 1234; this is not valid ;;", "(BEGIN (PROCEDURE A - -))", "Parsing procedure \"A\""},
    };
    for (const Case &c : cases) {
        STAPLTextLog log;
        STAPLParser::setLog(&log);
        STAPLParser parser;
        EXPECT_EQ(dumpTree(parseProgramText(parser, QString::fromUtf8(c.text))), QString::fromUtf8(c.tree)) << c.text;
        EXPECT_EQ(log.errors(), 0) << c.text;
        QStringList messages;
        for (const STAPLTextLog::Entry &e : log.entries())
            messages << e.text;
        EXPECT_EQ(messages.join(QLatin1Char('|')), QString::fromUtf8(c.messages)) << c.text;
        // No STAPLRun is at work here to release the tree, so it is cleared by hand, and only
        // after it has been dumped.
        STAPLTreeRegistry::clear();
        // The static log pointer must be reset before the local log goes out of scope at the end
        // of this pass.
        STAPLParser::setLog(nullptr);
    }
}

TEST(STAPLParser, FindsTheFirstItemOfAName)
{
    STAPLTextLog log;
    STAPLParser::setLog(&log);
    STAPLParser parser;
    // The children are, in order, procedure P, data block P, a second procedure P and data block
    // D. The duplicate is possible because the checker, which would reject it, is not run.
    STAPLTree *program = parseProgramText(
        parser, QStringLiteral("PROCEDURE P; ENDPROC; DATA P; ENDDATA; PROCEDURE P; A = 1; ENDPROC; DATA D; ENDDATA;"));
    // The checks below go through this pointer, so a null tree has to stop the test here.
    ASSERT_TRUE(program);
    EXPECT_EQ(parser.findProcedure(QStringLiteral("P")), program->child(0));
    // Procedures and data blocks are looked up apart: the same name finds child 0 as a procedure
    // and child 1 as data.
    EXPECT_EQ(parser.findData(QStringLiteral("P")), program->child(1));
    EXPECT_EQ(parser.findData(QStringLiteral("D")), program->child(3));
    // The lookup respects case. Names in the tree are in upper case because the lexer converts
    // them, so a caller has to pass them that way.
    EXPECT_EQ(parser.findProcedure(QStringLiteral("p")), nullptr);
    EXPECT_EQ(parser.findData(QStringLiteral("Q")), nullptr);
    EXPECT_TRUE(dynamic_cast<STAPLProcedure *>(program->child(2)));
    STAPLTreeRegistry::clear();
    EXPECT_EQ(STAPLTreeRegistry::count(), 0);
    STAPLParser::setLog(nullptr);
}

TEST(STAPLValue, CopiesKeepTheirElements)
{
    STAPLTree constant(STAPL_TOKEN_BIT_VECTOR);
    constant.value.elements = {1, 0, 1};
    // Changing an element and appending another to the copy must not reach the constant in the
    // tree; otherwise running a statement twice could see a changed constant.
    STAPLValue copy = constant.value;
    copy.elements[0] = 0;
    copy.elements.append(1);
    EXPECT_EQ(constant.value.elements, (QList<std::int32_t>{1, 0, 1}));
    EXPECT_EQ(copy.elements, (QList<std::int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(constant.value.type, STAPLValue::BooleanArray);
    // This must come before clear(), which would otherwise delete a node that was not created with
    // new.
    STAPLTreeRegistry::setAutoDelete(false);
    STAPLTreeRegistry::clear(); // the node lives on the stack here
}
