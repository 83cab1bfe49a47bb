// The languages with parsers of their own: assembly, Forth, VHDL, SVF, DocGen files and XML,
// each as a table of (start state, line) -> (runs, end state, nesting delta); the fixtures of
// assembly and Forth are checked with the real assembler and gforth. Every parser keeps the
// stream's contract on random lines.
#include "LangsSupport.h"

#include "ide/langs/CodeEditAssemblyParser.h"
#include "ide/langs/CodeEditBatchParser.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/CodeEditDocGenParser.h"
#include "ide/langs/CodeEditForthParser.h"
#include "ide/langs/CodeEditJavaParser.h"
#include "ide/langs/CodeEditSVFParser.h"
#include "ide/langs/CodeEditSpelling.h"
#include "ide/langs/CodeEditVHDLParser.h"
#include "ide/langs/CodeEditXMLParser.h"
#include "tests/common/TestUtil.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace langs_test;

namespace {

// Rows whose line is real assembly (or Forth), checked by the tool as one fixture file.
struct ToolRow
{
    Row row;
    // False keeps the line out of the tool's fixture; its colouring is checked all the same. The
    // real lines of a table share one file in table order, so they have to be valid together: a
    // label, for instance, may be defined by only one of them.
    bool real;
};

void checkTableAndCollect(CodeEditParser &parser, const std::vector<ToolRow> &rows, QStringList *real)
{
    std::vector<Row> plain;
    for (const ToolRow &r : rows) {
        plain.push_back(r.row);
        if (r.real)
            real->append(r.row.line);
    }
    checkTable(parser, plain);
}

TEST(AssemblyParser, Table)
{
    CodeEditAssemblyParser as;
    QStringList real;
    // In the first row label is Text, then colon and tab form one Operator run: white space after
    // a word or sign takes its style, so "ldr " is a single Keyword run. State 1 is an open block
    // comment, and it lasts over an empty line. State 34 follows a string cut by a backslash at
    // the end of the line: the next line starts as Literal and, without a new backslash, ends in
    // 0.
    checkTableAndCollect(as, {
        {{0, QStringLiteral("label:\tldr r0, [pc, #4]"), QStringLiteral(R"x(T"label" O":	" K"ldr " R"r0" O", [" R"pc" O", #" L"4" O"]")x"), 0, 0}, true},
        {{0, QStringLiteral("\t.word 0x1F, .L1"), QStringLiteral(R"x(T"	" K".word " L"0x1F" O", " T".L1")x"), 0, 0}, true},
        {{0, QStringLiteral(".L1:"), QStringLiteral(R"x(T".L1" O":")x"), 0, 0}, true},
        // Without white space before it the instruction is Text and the first operand Keyword.
        {{0, QStringLiteral("lbl:mov r1, r2"), QStringLiteral(R"x(T"lbl" O":" T"mov " K"r1" O", " R"r2")x"), 0, 0}, true},
        {{0, QStringLiteral(" ldr Pc, lr, SP, fp"), QStringLiteral(R"x(T" " K"ldr " T"Pc" O", " T"lr" O", " R"SP" O", " T"fp")x"), 0, 0}, false},
        {{0, QStringLiteral("\tldr r0, =0xFF"), QStringLiteral(R"x(T"	" K"ldr " R"r0" O", =" L"0xFF")x"), 0, 0}, true},
        {{0, QStringLiteral("\tmov R3, #10"), QStringLiteral(R"x(T"	" K"mov " R"R3" O", #" L"10")x"), 0, 0}, true},
        {{0, QStringLiteral(" .equ A, 4/2"), QStringLiteral(R"x(T" " K".equ " T"A" O", " L"4" O"/" L"2")x"), 0, 0}, true},
        {{0, QStringLiteral(" ldr r0, =$FF"), QStringLiteral(R"x(T" " K"ldr " R"r0" O", =" L"$FF")x"), 0, 0}, false},
        {{0, QStringLiteral("#include \"x.h\" /*"), QStringLiteral(R"x(P"#include "x.h" /*")x"), 0, 0}, false},
        // GNU syntax: ";" separates statements, "@" and "//" start comments.
        {{0, QStringLiteral(" add r0, r0, #1 ; sub r1, r1, #1"),
          QStringLiteral(R"x(T" " K"add " R"r0" O", " R"r0" O", #" L"1 " O"; " K"sub " R"r1" O", " R"r1" O", #" L"1")x"), 0, 0}, true},
        {{0, QStringLiteral(" mov r0, r1;mov r2, r3 @ ; mov r4, r5"),
          QStringLiteral(R"x(T" " K"mov " R"r0" O", " R"r1" O";" K"mov " R"r2" O", " R"r3 " C"@ ; mov r4, r5")x"), 0, 0}, true},
        {{0, QStringLiteral("x:\tbl foo@plt"), QStringLiteral(R"x(T"x" O":	" K"bl " T"foo" C"@plt")x"), 0, 0}, false},
        {{0, QStringLiteral(" mov r0, #'@' @ the at sign"), QStringLiteral(R"x(T" " K"mov " R"r0" O", #" L"'@' " C"@ the at sign")x"), 0, 0}, true},
        {{0, QStringLiteral(" mov r1, #'; @ a semicolon"), QStringLiteral(R"x(T" " K"mov " R"r1" O", #" L"'; " C"@ a semicolon")x"), 0, 0}, true},
        {{0, QStringLiteral("_start: b _start"), QStringLiteral(R"x(T"_start" O": " K"b " T"_start")x"), 0, 0}, true},
        {{0, QStringLiteral(" b x // done"), QStringLiteral(R"x(T" " K"b " T"x " C"// done")x"), 0, 0}, false},
        {{0, QStringLiteral("\tb x /* open"), QStringLiteral(R"x(T"	" K"b " T"x " C"/* open")x"), 1, 0}, false},
        {{1, QStringLiteral("# still comment"), QStringLiteral(R"x(C"# still comment")x"), 1, 0}, false},
        {{1, QStringLiteral("closed */ mov"), QStringLiteral(R"x(C"closed */ " K"mov")x"), 0, 0}, false},
        {{1, QString(), QString(), 1, 0}, false},
        {{0, QStringLiteral(" .ascii \"ab\\"), QStringLiteral(R"x(T" " K".ascii " L""ab\")x"), 34, 0}, false},
        {{34, QStringLiteral("\" , r0"), QStringLiteral(R"x(L"" " O", " R"r0")x"), 0, 0}, false},
        {{34, QStringLiteral("no end"), QStringLiteral(R"x(L"no end")x"), 0, 0}, false},
        {{0, QStringLiteral(" .byte 'a', 10b"), QStringLiteral(R"x(T" " K".byte " L"'a'" O", " L"10b")x"), 0, 0}, false},
    }, &real);

    // Built with a null pointer, the parser still finds the instruction, but r0 and r1 turn from
    // Register to Text.
    CodeEditAssemblyParser none(nullptr);
    checkTable(none, {{0, QStringLiteral(" mov r0, r1"), QStringLiteral(R"x(T" " K"mov " T"r0" O", " T"r1")x"), 0, 0}});
    // Counts the names a parser has by default; a register added there has to be counted here too.
    EXPECT_EQ(as.registerNames->size(), 38);

    // The real lines assemble.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fixture.s"));
    // The two directives come first because they set how the lines below them are read: in the
    // syntax shared by both instruction sets, and encoded as ARM.
    dravo::test::writeFile(file, (QStringLiteral(".syntax unified\n.arm\n") + real.join(QLatin1Char('\n'))
                                  + QStringLiteral("\nx:\n")).toLatin1() + '\n');
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("arm-none-eabi-as"),
                                                           {QStringLiteral("-o"), QStringLiteral("/dev/null"), file});
    EXPECT_EQ(r.exitCode, 0) << "arm-none-eabi-as (scripts/install-deps): " << r.err.toStdString();
}

// What the GNU ARM assembler reads as a comment, against the colouring: every line of the
// fixtures assembles the same with the characters we colour Comment (or Preprocessor Control)
// blanked, and differently (or not at all) with any run of the characters we colour as code
// replaced. In .s files the assembler itself reads the text, in .S files the C preprocessor first
// (arm-none-eabi-gcc -x assembler-with-cpp).
QString assembled(const QString &dir, bool preprocessed, const QString &line)
{
    const QString source = dir + (preprocessed ? QStringLiteral("/v.S") : QStringLiteral("/v.s"));
    // One fixed name for all lines: objdump prints the object's path in its output, so a path that
    // changed from line to line would make equal objects look different.
    const QString object = dir + QStringLiteral("/v.o");
    // Removes the object of the line before, so that the dump cannot show stale bytes.
    QFile::remove(object);
    dravo::test::writeFile(source, (QStringLiteral(".syntax unified\n.arm\n") + line + QStringLiteral("\n")).toLatin1());
    const dravo::test::ToolResult r = preprocessed
        ? dravo::test::runTool(QStringLiteral("arm-none-eabi-gcc"),
                               {QStringLiteral("-c"), QStringLiteral("-x"), QStringLiteral("assembler-with-cpp"), source,
                                QStringLiteral("-o"), object})
        : dravo::test::runTool(QStringLiteral("arm-none-eabi-as"), {source, QStringLiteral("-o"), object});
    // A refused line gives a value that no dump equals, so it counts as different from a line that
    // assembles.
    if (r.exitCode != 0)
        return QStringLiteral("error");
    // The sections' bytes and the symbol table.
    const dravo::test::ToolResult d = dravo::test::runTool(QStringLiteral("arm-none-eabi-objdump"),
                                                           {QStringLiteral("-s"), QStringLiteral("-t"), object});
    EXPECT_EQ(d.exitCode, 0) << "arm-none-eabi-objdump (scripts/install-deps)";
    // The comparison needs both parts. Replacing the target in "b lbl" brings the undefined symbol
    // zzqq into the symbol table, a change that the section bytes alone need not show.
    return QString::fromLatin1(d.out);
}

TEST(AssemblyParser, CommentsAreWhatTheGnuAssemblerSkips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Tries a plain nop first: without a working assembler every line below would fail, and the
    // cause would be hard to see.
    ASSERT_NE(assembled(dir.path(), false, QStringLiteral(" nop")), QStringLiteral("error"))
        << "arm-none-eabi-as (scripts/install-deps)";
    const QStringList both = {
        QStringLiteral(" mov r0, r1 @ mov r2, r3"),
        QStringLiteral(" add r0, r0, #1 ; sub r1, r1, #2"),
        QStringLiteral(" mov r0, r1;mov r2, r3 @ ; mov r4, r5"),
        QStringLiteral(" mov r4, r5 // mov r6, r7"),
        QStringLiteral(" /* mov r0, r0 */ mov r1, r2 /* sub r3, r3, #1 */"),
        QStringLiteral("\t.word 0x12345678, 10 @ .word 5"),
        QStringLiteral(" .ascii \"a@b;c//d\" @ the text"),
        QStringLiteral(" mov r0, #'@' @ the at sign"),
        QStringLiteral(" mov r1, #'; @ a semicolon"),
        QStringLiteral("lbl: b lbl @ loop"),
        QStringLiteral(" .byte 1, 2 ; .byte 3 ; .byte 4 // .byte 5"),
        QStringLiteral(" ldr r0, [r1, #4] @ ldr r0, [r1, #8]"),
    };
    struct Corpus
    {
        bool preprocessed;
        QStringList lines;
    };
    // The "#" line is tried in the .s file only, because in a .S file the C preprocessor is the
    // first to read a line that starts with #.
    const Corpus corpora[] = {{false, both + QStringList{QStringLiteral("# a line comment of the assembler")}}, {true, both}};
    for (const Corpus &corpus : corpora) {
        for (const QString &line : corpus.lines) {
            // Each line gets a new parser and state 0, just as the assembler gets each line in a
            // file of its own.
            CodeEditAssemblyParser parser;
            const Coloured c = colour(parser, 0, line);
            // One style per character, filled from the runs, so that the checks below can ask
            // about single positions wherever the runs begin and end.
            std::vector<int> style(line.size(), 0);
            for (const CodeEditRun &r : c.rawRuns)
                std::fill(style.begin() + r.start, style.begin() + r.start + r.length, r.style);
            auto skipped = [&](qsizetype i) { return style[i] == 2 || style[i] == 6; };
            const QString what = QStringLiteral("%1: %2").arg(corpus.preprocessed ? QStringLiteral(".S") : QStringLiteral(".s"), line);
            const QString reference = assembled(dir.path(), corpus.preprocessed, line);
            // Stops when the line itself is refused: with "error" as the reference, the first
            // check would pass for a blanked line that is refused as well.
            ASSERT_NE(reference, QStringLiteral("error")) << what.toStdString();
            // Spaces take the place of the comment, so the line keeps its length and the words on
            // both sides do not run together.
            QString blanked = line;
            for (qsizetype i = 0; i < line.size(); ++i)
                if (skipped(i))
                    blanked[i] = QLatin1Char(' ');
            EXPECT_EQ(assembled(dir.path(), corpus.preprocessed, blanked), reference)
                << "what we colour as comment is read by the assembler: " << what.toStdString();
            for (qsizetype i = 0; i < line.size();) {
                if (skipped(i) || line.at(i).isSpace()) {
                    ++i;
                    continue;
                }
                // A run ends at white space or at the first skipped character, so "r0," is taken
                // with its comma. It holds at least the character at i, which is neither, so the
                // loop moves on.
                qsizetype end = i;
                while (end < line.size() && !skipped(end) && !line.at(end).isSpace())
                    ++end;
                // For " mov r0, r1 @ mov r2, r3" the three tries are "zzqq r0, r1", "mov zzqq r1"
                // and "mov r0, zzqq", each with the comment left as it is. An unchanged object
                // would mean that the assembler had not read the replaced run.
                const QString replaced = line.left(i) + QStringLiteral("zzqq") + line.mid(end);
                EXPECT_NE(assembled(dir.path(), corpus.preprocessed, replaced), reference)
                    << "the assembler skips '" << line.mid(i, end - i).toStdString() << "', coloured as code: "
                    << what.toStdString();
                i = end;
            }
        }
    }
}

TEST(ForthParser, Table)
{
    CodeEditForthParser forth;
    QStringList real;
    // The x in the raw string delimiters is needed: the comment run "( n -- sq )" holds a
    // parenthesis followed by a quote, which would end a plain raw string. Words need white space
    // around them: "( " opens a comment, while "(glued)" is Text. The word after a defining word
    // is Keyword whatever it is, even "(", and the quote after [CHAR] opens no string. A brace
    // comment carries state 1 into the next line until its closing brace.
    checkTableAndCollect(forth, {
        {{0, QStringLiteral(": square dup * ;"), QStringLiteral(R"x(T": " K"square" T" dup * ;")x"), 0, 0}, true},
        {{0, QStringLiteral("VARIABLE counter 1 2 2CONSTANT pair"), QStringLiteral(R"x(T"VARIABLE " K"counter" T" 1 2 2CONSTANT " K"pair")x"), 0, 0}, true},
        {{0, QStringLiteral("CREATE buffer 10 ALLOT"), QStringLiteral(R"x(T"CREATE " K"buffer" T" 10 ALLOT")x"), 0, 0}, true},
        {{0, QStringLiteral(": sq ( n -- sq ) dup * ;"), QStringLiteral(R"x(T": " K"sq" T" " C"( n -- sq )" T" dup * ;")x"), 0, 0}, true},
        {{0, QStringLiteral("(glued) x"), QStringLiteral(R"x(T"(glued) x")x"), 0, 0}, false},
        {{0, QStringLiteral("1 2 + \\ the rest"), QStringLiteral(R"x(T"1 2 + " C"\ the rest")x"), 0, 0}, true},
        {{0, QStringLiteral("x \\glued \\"), QStringLiteral(R"x(T"x \glued \")x"), 0, 0}, false},
        {{0, QStringLiteral("{ brace comment"), QStringLiteral(R"x(C"{ brace comment")x"), 1, 0}, false},
        {{1, QStringLiteral("more } x y"), QStringLiteral(R"x(C"more } " T"x y")x"), 0, 0}, false},
        {{1, QStringLiteral("ends }"), QStringLiteral(R"x(C"ends }")x"), 0, 0}, false},
        {{1, QString(), QString(), 1, 0}, false},
        {{0, QStringLiteral(": hi .\" hello\" cr ;"), QStringLiteral(R"x(T": " K"hi" T" ."" L" hello"" T" cr ;")x"), 0, 0}, true},
        {{0, QStringLiteral(": t S\" text\" type ;"), QStringLiteral(R"x(T": " K"t" T" S"" L" text"" T" type ;")x"), 0, 0}, true},
        {{0, QStringLiteral("\"a string"), QStringLiteral(R"x(L""a string")x"), 0, 0}, false},
        {{0, QStringLiteral(": q [CHAR] \" emit ;"), QStringLiteral(R"x(T": " K"q" T" [CHAR] " emit ;")x"), 0, 0}, true},
        {{0, QStringLiteral(": c IF THEN 0 ?DO LOOP if ;"), QStringLiteral(R"x(T": " K"c" T" " P"IF" T" " P"THEN" T" 0 " P"?DO" T" " P"LOOP" T" if ;")x"), 0, 0}, false},
        {{0, QStringLiteral(": ( x"), QStringLiteral(R"x(T": " K"(" T" x")x"), 0, 0}, false},
        {{0, QStringLiteral("a\u00ffb \u4e2d"), QStringLiteral("T\"a\u00ffb \u4e2d\""), 0, 0}, false},
        // A defining word at the end of a line does not reach the next one.
        {{0, QStringLiteral("next"), QStringLiteral(R"x(T"next")x"), 0, 0}, false},
    }, &real);
    EXPECT_EQ(forth.delimiters(), QStringLiteral(":;"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fixture.fs"));
    // gforth loads the lines as one program, so each real line runs with the words and the stack
    // that the lines before it left.
    dravo::test::writeFile(file, real.join(QLatin1Char('\n')).toLatin1() + '\n');
    // The bye ends gforth after the file; without it the interpreter would go on to read commands.
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("gforth"), {file, QStringLiteral("-e"), QStringLiteral("bye")});
    EXPECT_EQ(r.exitCode, 0) << "gforth (scripts/install-deps): " << r.out.toStdString() << r.err.toStdString();
    // An error message on either stream counts even when the exit code is 0.
    EXPECT_FALSE(r.out.contains("error") || r.err.contains("error")) << r.out.toStdString() << r.err.toStdString();
}

TEST(VHDLParser, Table)
{
    CodeEditVHDLParser vhdl;
    // Case matters for the keywords: entity is one and ENTITY is Text. A quote right after a name,
    // as in clk'event, is an Operator, while '1' after "<=" is a Literal. A string left open ends
    // with its line unless the last character is a backslash; then state 34 makes the next line
    // start as Literal.
    checkTable(vhdl, {
        {0, QStringLiteral("entity counter is"), QStringLiteral(R"x(K"entity " T"counter " K"is")x"), 0, 0},
        {0, QStringLiteral("ENTITY"), QStringLiteral(R"x(T"ENTITY")x"), 0, 0},
        {0, QStringLiteral("q <= '1';"), QStringLiteral(R"x(T"q " O"<= " L"'1'" O";")x"), 0, 0},
        {0, QStringLiteral("clk'event"), QStringLiteral(R"x(T"clk" O"'" T"event")x"), 0, 0},
        {0, QStringLiteral("16#FF#"), QStringLiteral(R"x(L"16" O"#" T"FF" O"#")x"), 0, 0},
        {0, QStringLiteral("3ns 1.5"), QStringLiteral(R"x(L"3ns 1" O"." L"5")x"), 0, 0},
        {0, QStringLiteral("X\"FF\""), QStringLiteral(R"x(T"X" L""FF"")x"), 0, 0},
        {0, QStringLiteral("a - b -- c"), QStringLiteral(R"x(T"a " O"- " T"b " C"-- c")x"), 0, 0},
        {0, QStringLiteral("s := \"abc"), QStringLiteral(R"x(T"s " O":= " L""abc")x"), 0, 0},
        {0, QStringLiteral("s := \"abc\\"), QStringLiteral(R"x(T"s " O":= " L""abc\")x"), 34, 0},
        {34, QStringLiteral("def\" & x"), QStringLiteral(R"x(L"def" " O"& " T"x")x"), 0, 0},
        {0, QStringLiteral("when '1' =>"), QStringLiteral(R"x(K"when " O"'" L"1' =>")x"), 0, 0},
        {0, QStringLiteral("not shared disconnect $x"), QStringLiteral(R"x(T"not shared " K"disconnect " T"$x")x"), 0, 0},
    });
    // The size is checked so that a word lost from the list or added to it is noticed, even one
    // that no row above uses.
    EXPECT_EQ(vhdl.keywords().size(), 95);
}

TEST(SVFParser, Table)
{
    CodeEditSVFParser svf;
    // Commands are Keyword in any case, and the three spellings of SDR join to one run because the
    // spaces take the style of the word before them. A tab does not: after SIR it becomes a Text
    // run of its own. IDLE, TCK and HZ come out as Preprocessor Control, though TDI is a Keyword
    // like the command before it.
    checkTable(svf, {
        {0, QStringLiteral("SIR 8 TDI (FE);"), QStringLiteral(R"x(K"SIR " L"8 " K"TDI " O"(" L"FE" O");")x"), 0, 0},
        {0, QStringLiteral("STATE IDLE;"), QStringLiteral(R"x(K"STATE " P"IDLE" O";")x"), 0, 0},
        {0, QStringLiteral("ENDDR DRPAUSE;"), QStringLiteral(R"x(K"ENDDR " P"DRPAUSE" O";")x"), 0, 0},
        {0, QStringLiteral("RUNTEST 1000 TCK ENDSTATE IDLE;"), QStringLiteral(R"x(K"RUNTEST " L"1000 " P"TCK " K"ENDSTATE " P"IDLE" O";")x"), 0, 0},
        {0, QStringLiteral("TRST OFF;"), QStringLiteral(R"x(K"TRST " P"OFF" O";")x"), 0, 0},
        {0, QStringLiteral("sdr SDR Sdr"), QStringLiteral(R"x(K"sdr SDR Sdr")x"), 0, 0},
        {0, QStringLiteral("FREQUENCY 1E6 HZ;"), QStringLiteral(R"x(K"FREQUENCY " L"1E6 " P"HZ" O";")x"), 0, 0},
        {0, QStringLiteral("! note"), QStringLiteral(R"x(C"! note")x"), 0, 0},
        {0, QStringLiteral("SIR 8; // x"), QStringLiteral(R"x(K"SIR " L"8" O"; " C"// x")x"), 0, 0},
        {0, QStringLiteral("a_b _c"), QStringLiteral(R"x(L"a_b " O"_" L"c")x"), 0, 0},
        {0, QStringLiteral("SIR\t8"), QStringLiteral(R"x(K"SIR" T"	" L"8")x"), 0, 0},
    });
    // The sizes of both lists are fixed here, so a word added to either has to be counted here as
    // well.
    EXPECT_EQ(svf.commandWords.size(), 20);
    EXPECT_EQ(svf.argumentWords.size(), 26);
}

TEST(DocGenParser, Table)
{
    CodeEditDocGenParser docgen;
    // The set is global and \ignore adds to it, so it has to start empty; a foo left by earlier
    // colouring would satisfy the check after the table by itself.
    g_ignores.clear();
    checkTable(docgen, {
        {0, QStringLiteral("\\title My Doc"), QStringLiteral(R"x(! G"\title" A" My Doc")x"), 0, 0},
        {0, QStringLiteral(" \\title x"), QStringLiteral(R"x(C" " G"\title" A" x")x"), 0, 0},
        {0, QStringLiteral("\\section Heading"), QStringLiteral(R"x(G"\section" A*" Heading")x"), 0, 0},
        {0, QStringLiteral("\\ref{target the text}"), QStringLiteral(R"x(G"\ref{" L"target" A" the text" G"}")x"), 0, 0},
        {0, QStringLiteral("\\b word"), QStringLiteral(R"x(G"\b" C" " A"word")x"), 0, 0},
        {0, QStringLiteral("\\include other.dg"), QStringLiteral(R"x(G"\include" L" other.dg")x"), 0, 0},
        {0, QStringLiteral("% a comment line"), QStringLiteral(R"x(G"% a comment line")x"), 0, 0},
        {0, QStringLiteral("\\fixme rest"), QStringLiteral(R"x(G"\" X"fixme" G" rest")x"), 0, 0},
        {0, QStringLiteral("\\review{x} rest"), QStringLiteral(R"x(G"\" X"review" G"{x}" C" rest")x"), 0, 0},
        {0, QStringLiteral("\\reviewed \\preview x"), QStringLiteral(R"x(G"\reviewed" C" " G"\preview" C" x")x"), 0, 0},
        {0, QStringLiteral("\\code"), QStringLiteral(R"x(G"\code")x"), 4, 0},
        {4, QStringLiteral("int x;"), QStringLiteral(R"x(V"int x;")x"), 4, 0},
        {4, QStringLiteral("\\endcode"), QStringLiteral(R"x(G"\endcode")x"), 0, 0},
        {0, QStringLiteral("\\ignore foo"), QStringLiteral(R"x(G"\ignore" C" foo")x"), 0, 0},
        {0, QStringLiteral("&amp; <b>"), QStringLiteral(R"x(M"&amp;" C" " M"<b>")x"), 0, 0},
        {0, QStringLiteral("@(x) y"), QStringLiteral(R"x(P"@(x)" C" y")x"), 0, 0},
        {0, QStringLiteral("a|b"), QStringLiteral(R"x(C"a" G"|" C"b")x"), 0, 0},
        {0, QStringLiteral("\\\\ escaped"), QStringLiteral(R"x(G"\\" C" escaped")x"), 0, 0},
        {0, QStringLiteral("\\item{x} \\item y"), QStringLiteral(R"x(G"\item{" A"x" G"}" C" " G"\item" C" y")x"), 0, 0},
    });
    EXPECT_TRUE(g_ignores.contains(QStringLiteral("foo")));
    EXPECT_EQ(wordArgumentKeywords.size(), 31);
    EXPECT_EQ(optionalWordArgumentKeywords.size(), 1);
    EXPECT_EQ(lineArgumentKeywords.size(), 11);
    // Forgets foo again, so that it does not reach the tests that follow.
    g_ignores.clear();
}

TEST(XMLParser, Table)
{
    CodeEditXMLParser xml;
    // The D followed by three quotes is a run whose text is one quote character. State 1 is an
    // open comment, 2 lies among the attributes of a tag, and 4 is an attribute value whose
    // closing quote has not come yet: the next line goes on as Literal up to that quote.
    checkTable(xml, {
        {0, QStringLiteral("<a href=\"x\">t</a>"), QStringLiteral(R"x(K"<" M"a " Y"href=" D""" L"x" D""" K">" T"t" K"</" M"a" K">")x"), 0, 0},
        {0, QStringLiteral("<br class=\"c\"/>"), QStringLiteral(R"x(K"<" M"br " Y"class=" D""" L"c" D""" K"/>")x"), 0, 0},
        {0, QStringLiteral("<br/>x"), QStringLiteral(R"x(K"<" M"br/" K">" T"x")x"), 0, 0},
        {0, QStringLiteral("<!-- open"), QStringLiteral(R"x(K"<!" C"-- open")x"), 1, 0},
        {1, QStringLiteral("still -->x"), QStringLiteral(R"x(C"still --" K">" T"x")x"), 0, 0},
        {0, QStringLiteral("&amp; &x"), QStringLiteral(R"x(M"&amp;" T" " M"&x")x"), 0, 0},
        {0, QStringLiteral("<e"), QStringLiteral(R"x(K"<" M"e")x"), 0, 0},
        {0, QStringLiteral("<e a=\"v"), QStringLiteral(R"x(K"<" M"e " Y"a=" D""" L"v")x"), 4, 0},
        {4, QStringLiteral("w\" b='c'>"), QStringLiteral(R"x(L"w" D""" Y" b='c'" K">")x"), 0, 0},
        {2, QStringLiteral("b=\"1\">"), QStringLiteral(R"x(Y"b=" D""" L"1" D""" K">")x"), 0, 0},
        {0, QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral(R"x(K"<" M"?xml " Y"version=" D""" L"1.0" D""" Y"?" K">")x"), 0, 0},
        {0, QStringLiteral("<"), QStringLiteral(R"x(K"<")x"), 0, 0},
        {1, QString(), QString(), 1, 0},
    });
    EXPECT_EQ(xml.delimiters(), QStringLiteral("<>"));
    // Every line's stream starts with the switch of its state.
    std::vector<ushort> out(64);
    int delta = 0;
    const QString text = QStringLiteral("x");
    // State 3 is left out, so its entry in the array below is not used. The entries 2, 14 and 1 go
    // with the Comment, XML Attribute and Literal runs that open the rows with start states 1, 2
    // and 4 above.
    for (const int state : {0, 1, 2, 4}) {
        xml.setState(state);
        xml.parse(reinterpret_cast<const ushort *>(text.utf16()), out.data(), delta);
        EXPECT_EQ(out[0], CodeEditParser::SwitchMark);
        EXPECT_EQ(out[1], (std::array<ushort, 5>{0, 2, 14, 14, 1}[state]));
    }
}

// Random lines from every parser's special characters, from every state a parser leaves:
// characters unchanged, the buffer bound kept, states 0 or more, and the same line from the
// same state always coloured alike. A null line gives the terminator alone.
TEST(Parsers, KeepTheStreamContractOnRandomLines)
{
    SpellingOn spelling; // the misspelt marks are the widest output
    ASSERT_TRUE(spelling.ok());
    CodeEditCParser c;
    CodeEditJavaScriptParser js;
    CodeEditBatchParser bat;
    CodeEditSTAPLParser stapl;
    CodeEditSVFParser svf;
    CodeEditDocGenParser docgen;
    CodeEditAssemblyParser as;
    CodeEditForthParser forth;
    CodeEditVHDLParser vhdl;
    CodeEditXMLParser xml;
    CodeEditParser *parsers[] = {&c, &js, &bat, &stapl, &svf, &docgen, &as, &forth, &vhdl, &xml};
    // Besides the special characters it holds three from outside ASCII, one of them beyond eight
    // bits.
    const QString alphabet = QStringLiteral("ab zq x\t/*!\\\"'#{}()<>&;:-|@$.%_0123456789e+xX\u00ff\u4e2d\u00e9");
    // Whole openers, closers and commands, which single random characters would hardly ever form;
    // without them the states they lead to would seldom be reached.
    const QStringList pieces{QStringLiteral("/*!"), QStringLiteral("*/"), QStringLiteral("\\code"), QStringLiteral("\\endcode"),
                             QStringLiteral("<!--"), QStringLiteral("-->"), QStringLiteral("\\title"), QStringLiteral("\\fixme"),
                             QStringLiteral("\\ref{"), QStringLiteral("\\section"), QStringLiteral("\\ignore "), QStringLiteral("{ "),
                             QStringLiteral("( "), QStringLiteral("\\ "), QStringLiteral(".\""), QStringLiteral(": "),
                             QStringLiteral("--"), QStringLiteral("//"), QStringLiteral("int"), QStringLiteral("qq"), QStringLiteral("w w")};
    // One generator with a fixed seed serves all parsers in turn: a run can be repeated, but a
    // parser added or moved changes the lines of those after it.
    std::mt19937 rng(93);
    for (CodeEditParser *parser : parsers) {
        // Holds the states this parser has ended in so far, each once. Lines start only from
        // these, so no state is tried that the parser does not itself produce.
        std::vector<int> states{0};
        for (int i = 0; i < 1500; ++i) {
            QString line;
            // Gives 0 to 23 picks. With none the line stays a null string, and as about a third of
            // the picks are whole pieces, a line can be longer than 23 characters.
            const int n = int(rng() % 24);
            for (int k = 0; k < n; ++k)
                line += (rng() % 3 == 0) ? pieces.at(rng() % pieces.size()) : QString(alphabet.at(rng() % alphabet.size()));
            const int start = states.at(rng() % states.size());
            // colour() itself checks the characters, the bound and the end of the stream. The
            // second call shows whether the first left something behind that changes the result.
            const Coloured first = colour(*parser, start, line);
            const Coloured again = colour(*parser, start, line);
            ASSERT_EQ(first.runs, again.runs);
            ASSERT_EQ(first.state, again.state);
            ASSERT_GE(first.state, 0);
            if (std::find(states.begin(), states.end(), first.state) == states.end())
                states.push_back(first.state);
        }
        // A line holding the switch mark itself: it stands as U+FFFD, the rest is kept.
        const QString marked = QStringLiteral("a \ufdd0b \ufdd0");
        QString expected = marked;
        expected.replace(QChar(0xFDD0), QChar(0xFFFD));
        // The text has six characters, as the escape takes four digits and the b after it stands
        // alone; that gives 6 x 4 + 10 = 34 units.
        std::vector<ushort> buffer(marked.size() * 4 + 10);
        int markDelta = 0;
        // parse() is called directly, since colour() wants the characters back unchanged and here
        // the mark is replaced.
        parser->setState(0);
        parser->parse(reinterpret_cast<const ushort *>(marked.utf16()), buffer.data(), markDelta);
        EXPECT_EQ(CodeEditStream::plainText(buffer.data()), expected);
        // Filled with ones, so that the 0 found afterwards must have been written by parse().
        ushort out[4] = {1, 1, 1, 1};
        int delta = 0;
        parser->setState(0);
        parser->parse(nullptr, out, delta);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(delta, 0);
    }
    // The random lines with \ignore have added names to the global set.
    g_ignores.clear();
}

} // namespace

#include "ide/langs/CodeEditLanguages.h"

namespace {

// Each registered language's parser colours a word of its own as its list says; no extension
// belongs to two languages.
TEST(Languages, EveryExtensionFindsItsLanguagesParser)
{
    struct Probe
    {
        const char *extension;
        const char *line;
        const char *runs;
    };
    // The same word can tell two languages apart: true is Keyword for java and Text for js, so an
    // extension that led to the wrong one of the two would show.
    const Probe probes[] = {
        {"java", "true", R"x(K"true")x"},       {"js", "true var", R"x(T"true " K"var")x"},
        {"wzp", "<a>", R"x(K"<" M"a" K">")x"},  {"bsdl", "entity", R"x(K"entity")x"},
        {"hpp", "bitor", R"x(K"bitor")x"},      {"xc", "chanend", R"x(K"chanend")x"},
        {"fs", ": x", R"x(T": " K"x")x"},       {"arm", " mov r0", R"x(T" " K"mov " R"r0")x"},
        {"bat", "echo", R"x(K"echo")x"},        {"dg", "\\b x", R"x(G"\b" C" " A"x")x"},
        {"svf", "SIR 8", R"x(K"SIR " L"8")x"},  {"jam", "IRSCAN", R"x(K"IRSCAN")x"},
    };
    // The joined order matters below, where the language at index 2 is the one the syntax checker
    // serves; a language put in before it moves that index.
    QList<CodeEditLanguage> languages = codeEditLanguages() + codeEditTargetLanguages();
    QSet<QString> seen;
    for (const CodeEditLanguage &l : std::as_const(languages)) {
        for (const QString &e : l.extensions) {
            EXPECT_EQ(e, e.toLower());
            EXPECT_FALSE(seen.contains(e)) << e.toStdString();
            seen.insert(e);
        }
    }
    // Counts the distinct extensions of both lists, so a new one has to be counted here as well.
    EXPECT_EQ(seen.size(), 34);
    for (const Probe &p : probes) {
        const auto it = std::find_if(languages.begin(), languages.end(), [&](const CodeEditLanguage &l) {
            return l.extensions.contains(QLatin1String(p.extension));
        });
        ASSERT_NE(it, languages.end()) << p.extension;
        const std::unique_ptr<CodeEditParser> parser = it->makeParser();
        EXPECT_EQ(colour(*parser, 0, QString::fromUtf8(p.line)).runs.toStdString(), p.runs) << p.extension;
    }
    const QList<CodeEditSyntaxCheckerEntry> checkers = codeEditSyntaxCheckers();
    ASSERT_EQ(checkers.size(), 1);
    EXPECT_EQ(checkers.first().extensions, languages.at(2).extensions);
    QString message;
    int line = 0, column = 0;
    // The tag is never closed, so the check has to fail and report a place; only the line is
    // compared, and it counts from 1.
    EXPECT_FALSE(checkers.first().makeChecker()->check(QStringLiteral("<a>"), &message, &line, &column, 0));
    EXPECT_EQ(line, 1);
}

} // namespace
