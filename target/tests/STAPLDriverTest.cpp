// The run as the user sees it in the STAPL log: the groups, the result messages, located
// error lines, and the diagnostic parser that locates them.
#include "target/tests/STAPLTestSupport.h"

#include "tests/common/TestUtil.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Whole programs go in through STAPLRun::run, STAPLParser::runFile or STAPLParser::runScript, and
// the tests then compare what the run object's log holds with the expected text. The log is read
// only after the call returns, so a STAPLRun has to exist before the static entry points are used.
// Error lines in that log have the form name(line): error: message, and one test feeds such lines
// to STAPLDiagnosticParser to get a Bookmark back. Return values of the entry points tell whether
// the program was taken on, not whether it compiled.
TEST(STAPLDriver, LogOfARun)
{
    struct Case
    {
        const char *name;
        const char *program;
        // The groups show how far a program got. A syntax error ends the log after parsing, a
        // program of notes alone leaves nothing to check, and a run-time error still closes its
        // group with [end].
        const char *log;
    } cases[] = {
        {"notes only", "NOTE \"A\" \"B\";", "[Parsing STAPL Script \"t.stp\"]\n[end]\nParsing successful\n"},
        {"syntax error", "PROCEDURE P;\nX = ; \nENDPROC;\n",
         "[Parsing STAPL Script \"t.stp\"]\nParsing procedure \"P\"\nt.stp(2): error: bad expression\n[end]\n"
         "Compilation failed\n"},
        {"undeclared variable", "PROCEDURE P;\nX = 1;\nENDPROC;\n",
         "[Parsing STAPL Script \"t.stp\"]\nParsing procedure \"P\"\n[end]\nParsing successful\n[Semantic checking]\n"
         "Checking procedure P\nt.stp(4): error: undeclared variable 'X', assuming 'BOOLEAN X;'\n[end]\n"},
        {"runs", "ACTION A = P; DATA D; ENDDATA; PROCEDURE P; PRINT \"hi\"; ENDPROC;",
         "[Parsing STAPL Script \"t.stp\"]\nParsing data block \"D\"\nParsing procedure \"P\"\n[end]\nParsing successful\n"
         "[Semantic checking]\nChecking procedure P\n[end]\n[Executing script]\nhi\n[end]\n"},
        {"run-time error", "ACTION A = P; PROCEDURE P; INTEGER N = 1 / 0; PRINT N; ENDPROC;",
         "[Parsing STAPL Script \"t.stp\"]\nParsing procedure \"P\"\n[end]\nParsing successful\n"
         "[Semantic checking]\nChecking procedure P\n[end]\n[Executing script]\nerror: division by zero\n[end]\n"},
    };
    STAPLRun run;
    for (const Case &c : cases) {
        // Each run clears what the one before left in the log.
        EXPECT_EQ(run.run(QString::fromUtf8(c.program)), QString::fromUtf8(c.log)) << c.name;
        // Tree nodes must be released on the failing paths too: after a syntax error, a checker
        // error and a division by zero as well as after a normal run.
        EXPECT_EQ(STAPLTreeRegistry::count(), 0) << c.name;
    }
}

TEST(STAPLDriver, DiagnosticParserRecognisesErrorLines)
{
    struct Case
    {
        const char *line;
        bool recognised;
        // The name ends at the bracketed number that is directly followed by ": error: ". In "/p/b
        // (1).stp(3): error: x (4): error: y" the "(1)" therefore stays in the name, and the later
        // "(4)" stays in the title.
        const char *file;
        // Empty brackets give 0. The -1 of the rejected row is never compared, because the loop
        // goes on before the bookmark is looked at.
        int number;
        const char *title;
    } cases[] = {
        {"a.jam(12): error: bad statement", true, "a.jam", 12, "bad statement"},
        {"a.jam(): error: x", true, "a.jam", 0, "x"},
        {"a.jam(12) warning: x", false, "", -1, ""},
        {"/p/b (1).stp(3): error: x (4): error: y", true, "/p/b (1).stp", 3, "x (4): error: y"},
        {"(7): error: z", true, "", 7, "z"},
    };
    STAPLDiagnosticParser parser;
    for (const Case &c : cases) {
        Bookmark bookmark;
        // The "/elsewhere" argument must not find its way into the result: "a.jam" comes back as
        // the url exactly as the line has it.
        EXPECT_EQ(parser.parse(QStringLiteral("/elsewhere"), QString(), QString::fromUtf8(c.line), bookmark, true),
                  c.recognised)
            << c.line;
        if (!c.recognised)
            continue;
        EXPECT_EQ(bookmark.url(), QString::fromUtf8(c.file)) << c.line;
        EXPECT_EQ(bookmark.line(), c.number) << c.line;
        EXPECT_EQ(bookmark.column(), -1) << c.line;
        EXPECT_EQ(bookmark.title(), QString::fromUtf8(c.title)) << c.line;
        EXPECT_EQ(bookmark.level(), Bookmark::Error) << c.line;
    }
}

TEST(STAPLDriver, RunsProgramFiles)
{
    QTemporaryDir dir;
    STAPLRun run;
    const QString path = dir.filePath(QStringLiteral("prog.jam"));
    // Each byte is one character: the 0xE9 of the string comes out as U+00E9.
    dravo::test::writeFile(path, QByteArray("ACTION A = P; PROCEDURE P; PRINT \"caf\xe9\"; ENDPROC;\nPROCEDURE Q; X = ; \nENDPROC;"));
    // The result is true although procedure Q has a syntax error, since the file could be read.
    // The error shows in the log only.
    EXPECT_TRUE(STAPLParser::runFile(path));
    // Located entries carry the canonical path. A temporary directory may be reached through a
    // symbolic link, so comparing with the plain path could fail on some systems.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    ASSERT_EQ(run.log.errors(), 1);
    for (const STAPLTextLog::Entry &e : run.log.entries()) {
        if (e.kind == STAPLTextLog::Entry::Error) {
            EXPECT_EQ(e.file, canonical);
            EXPECT_EQ(e.line, 2);
        }
    }
    EXPECT_TRUE(run.log.text().startsWith(QStringLiteral("[Parsing STAPL Script \"prog.jam\"]")));

    dravo::test::writeFile(path, QByteArray("ACTION A = P; PROCEDURE P; PRINT \"caf\xe9\"; ENDPROC;"));
    EXPECT_TRUE(STAPLParser::runFile(path));
    EXPECT_EQ(run.executed(), QStringList{QStringLiteral("caf\u00e9")});

    const QString before = run.log.text();
    // A missing file gives false and must leave the log of the previous run in place, so the log
    // may not be cleared before the file has been read.
    EXPECT_FALSE(STAPLParser::runFile(dir.filePath(QStringLiteral("missing.stp"))));
    EXPECT_EQ(run.log.text(), before);

    struct Case
    {
        const char *path;
        // The suffix is compared with its case and needs its dot: "X.STP" and a file merely called
        // "stp" are both refused.
        bool stapl;
    } cases[] = {{"/a/x.jam", true}, {"/a/x.stapl", true}, {"/a/x.stp", true}, {"/a/X.STP", false},
                 {"/a/x.js", false}, {"/a/stp", false}};
    for (const Case &c : cases)
        EXPECT_EQ(STAPLParser::isSTAPLPath(QString::fromUtf8(c.path)), c.stapl) << c.path;
}

// The script command's run of an open document: a STAPL program's text runs (unsaved edits
// included), any other is left to the script engine with the log untouched.
TEST(STAPLDriver, RunsTheTextOfAProgramDocument)
{
    STAPLRun run;
    // The path only supplies the suffix and the name shown in the log. The program comes from the
    // second argument, so no such file has to exist.
    EXPECT_TRUE(STAPLParser::runScript(QStringLiteral("/work/prog.stp"),
                                       QStringLiteral("ACTION A = P; PROCEDURE P; PRINT \"edited\"; ENDPROC;")));
    EXPECT_EQ(run.executed(), QStringList{QStringLiteral("edited")});
    EXPECT_TRUE(run.log.text().startsWith(QStringLiteral("[Parsing STAPL Script \"prog.stp\"]"))) << run.log.text().toStdString();

    const QString before = run.log.text();
    for (const char *path : {"/work/prog.js", "/work/prog.STP", "/work/prog"}) {
        EXPECT_FALSE(STAPLParser::runScript(QString::fromUtf8(path), QStringLiteral("PRINT \"no\";"))) << path;
        EXPECT_EQ(run.log.text(), before) << path;
    }
}
