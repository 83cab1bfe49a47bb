// The C-like languages: the standard lexer's rules as tables, the word lists of C and C++,
// XC, Java, JavaScript, batch files and STAPL, and the outside oracles: clang's tokens over
// the ARM newlib headers, acorn's JavaScript keywords and hunspell's verdicts on comment words.
#include "LangsSupport.h"

#include "ide/editor/core/CodeBuffer.h"
#include "ide/langs/CodeEditBatchParser.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/CodeEditDocGenParser.h"
#include "ide/langs/CodeEditJavaParser.h"
#include "ide/langs/CodeEditSVFParser.h"
#include "ide/langs/CodeEditSpelling.h"
#include "ide/langs/MySpell.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace langs_test;

namespace {

// A row holds the state carried in, the line, the expected runs, the state carried out and the net
// count of opening minus closing braces. A run is a style letter followed by its quoted text.
// Braces within comments and literals do not count: the row with a lone "}}" expects -2, while the
// row with braces in a comment, a string, a character and a line comment expects 0.
TEST(StandardParser, CRulesTable)
{
    CodeEditCParser c;
    // The state is what lets a construct span lines. The string row ending in a backslash hands on
    // 34, and the next row starts with 34, takes the escaped quote as part of the literal and
    // returns to 0 after the real closing quote. State 1 does the same for an open block comment
    // and 47 for a line comment ending in a backslash, even with blanks after it. An unclosed
    // quote without a backslash ends with its line, so that row returns 0.
    checkTable(c, {
        {0, QString(), QString(), 0, 0},
        {0, QStringLiteral("a/*x*/b"), QStringLiteral(R"x(T"a" C"/*x*/" T"b")x"), 0, 0},
        {0, QStringLiteral(R"x(s = "abc\)x"), QStringLiteral(R"x(T"s " O"=" T" " L""abc\")x"), 34, 0},
        {34, QStringLiteral(R"x(def\"x" + y)x"), QStringLiteral(R"x(L"def\"x"" T" " O"+" T" y")x"), 0, 0},
        {34, QStringLiteral(R"x(" /* x)x"), QStringLiteral(R"x(L""" T" " C"/* x")x"), 1, 0},
        {34, QStringLiteral("/* in the literal"), QStringLiteral(R"x(L"/* in the literal")x"), 0, 0},
        {39, QStringLiteral(R"x(\'' {)x"), QStringLiteral(R"x(L"\''" T" " O"{")x"), 0, 1},
        {1, QStringLiteral("/* still */ int"), QStringLiteral(R"x(C"/* still */" T" " K"int")x"), 0, 0},
        {1, QStringLiteral("no end { yet"), QStringLiteral(R"x(C"no end { yet")x"), 1, 0},
        // Preprocessing numbers, encoding prefixes and spliced line comments, as clang lexes them.
        {0, QStringLiteral("x = 1.5e+3;"), QStringLiteral(R"x(T"x " O"=" T" " L"1.5e+3" O";")x"), 0, 0},
        {0, QStringLiteral("1.5e-3f-.5+0x1p-2"), QStringLiteral(R"x(L"1.5e-3f" O"-" L".5" O"+" L"0x1p-2")x"), 0, 0},
        {0, QStringLiteral("a.b-1 x1e-2"), QStringLiteral(R"x(T"a" O"." T"b" O"-" L"1" T" x1e" O"-" L"2")x"), 0, 0},
        {0, QStringLiteral(R"x(L"w" u8"x" u'c' U"\)x"), QStringLiteral(R"x(L"L"w"" T" " L"u8"x"" T" " L"u'c'" T" " L"U"\")x"), 34, 0},
        {0, QStringLiteral("u8x = Lx; L (x)"), QStringLiteral(R"x(T"u8x " O"=" T" Lx" O";" T" " F"L " O"(" T"x" O")")x"), 0, 0},
        {0, QStringLiteral("_Static_assert(_Alignof(int) == 4, \"\") __attribute__((packed))"),
         QStringLiteral(R"x(K"_Static_assert" O"(" K"_Alignof" O"(" K"int" O")" T" " O"==" T" " L"4" O"," T" " L"""")x"
                        R"x( O")" T" " K"__attribute__" O"((" T"packed" O"))")x"), 0, 0},
        {0, QStringLiteral("x; // goes on \\"), QStringLiteral(R"x(T"x" O";" T" " C"// goes on \")x"), 47, 0},
        {47, QStringLiteral("still { the comment \\  "), QStringLiteral(R"x(C"still { the comment \  ")x"), 47, 0},
        {47, QStringLiteral("last line"), QStringLiteral(R"x(C"last line")x"), 0, 0},
        {47, QString(), QString(), 0, 0},
        {0, QStringLiteral("// a \\ inside"), QStringLiteral(R"x(C"// a \ inside")x"), 0, 0},
        {0, QStringLiteral("0x1Fu 10UL"), QStringLiteral(R"x(L"0x1Fu" T" " L"10UL")x"), 0, 0},
        // After a keyword and a space, the switch written for the space becomes Function.
        {0, QStringLiteral("if (a) {"), QStringLiteral(R"x(K"if" F" " O"(" T"a" O")" T" " O"{")x"), 0, 1},
        {0, QStringLiteral("} else {"), QStringLiteral(R"x(O"}" T" " K"else" T" " O"{")x"), 0, 0},
        {0, QStringLiteral("}}"), QStringLiteral(R"x(O"}}")x"), 0, -2},
        {0, QStringLiteral(R"x(/* { */ "}" '{' // {)x"), QStringLiteral(R"x(C"/* { */" T" " L""}"" T" " L"'{'" T" " C"// {")x"), 0, 0},
        {0, QStringLiteral("foo (x);"), QStringLiteral(R"x(F"foo " O"(" T"x" O");")x"), 0, 0},
        {0, QStringLiteral("sizeof(x)"), QStringLiteral(R"x(K"sizeof" O"(" T"x" O")")x"), 0, 0},
        {0, QStringLiteral("#include <stdio.h>"), QStringLiteral(R"x(P"#include" T" " O"<" T"stdio" O"." T"h" O">")x"), 0, 0},
        {0, QStringLiteral("#define f(a) a"), QStringLiteral(R"x(P"#define" T" " F"f" O"(" T"a" O")" T" a")x"), 0, 0},
        {0, QStringLiteral("a ## b"), QStringLiteral(R"x(T"a " P"##" T" b")x"), 0, 0},
        {0, QStringLiteral("/**/x"), QStringLiteral(R"x(C"/**/" T"x")x"), 0, 0},
        {0, QStringLiteral("/*/"), QStringLiteral(R"x(C"/*/")x"), 1, 0},
        {0, QStringLiteral("'x"), QStringLiteral(R"x(L"'x")x"), 0, 0},
        {0, QStringLiteral("NULL bitor xor_eq _Bool Bool INT int"),
         QStringLiteral(R"x(T"NULL " K"bitor" T" " K"xor_eq" T" " K"_Bool" T" Bool INT " K"int")x"), 0, 0},
        {0, QStringLiteral("x = $y @z \u00e9\u4e2d"), QStringLiteral("T\"x \" O\"=\" T\" $y @z \u00e9\u4e2d\""), 0, 0},
        // Documentation comments: DocGen markup inside, code blocks carried as state 4.
        {0, QStringLiteral(R"x(/*! \code)x"), QStringLiteral(R"x(C"/*! " G"\code")x"), 4, 0},
        {4, QStringLiteral("int x; {"), QStringLiteral(R"x(V"int x; {")x"), 4, 0},
        {4, QStringLiteral(R"x(\endcode more)x"), QStringLiteral(R"x(G"\endcode" C" more")x"), 3, 0},
        {3, QStringLiteral(R"x(see \b{this} */ int)x"), QStringLiteral(R"x(C"see " G"\b{" A"this" G"}" C" */" T" " K"int")x"), 0, 0},
        {3, QStringLiteral(R"x(\b{open */ x)x"), QStringLiteral(R"x(G"\b{" A"open */" T" x")x"), 0, 0},
        {3, QStringLiteral(R"x(x \*/ y)x"), QStringLiteral(R"x(C"x \*/" T" y")x"), 0, 0},
        {3, QStringLiteral(R"x(\fixme not a marker here)x"), QStringLiteral(R"x(G"\fixme" C" not a marker here")x"), 3, 0},
    });
}

TEST(StandardParser, WordListsOfTheLanguages)
{
    CodeEditCParser c;
    CodeEditXCParser xc;
    CodeEditJavaParser java;
    CodeEditJavaScriptParser js;
    CodeEditBatchParser bat;
    CodeEditSTAPLParser stapl;
    struct Case
    {
        // The parser is held by reference, so the derived object is queried without being copied
        // or sliced.
        const char *name;
        CodeEditParser &parser;
        int words;
    };
    // Exact counts make adding or dropping a word in a parser's list fail here, so the number has
    // to change together with the list.
    const Case cases[] = {{"C", c, 136}, {"XC", xc, 57}, {"Java", java, 50}, {"JavaScript", js, 56},
                          {"batch", bat, 34}, {"STAPL", stapl, 70}};
    for (const Case &k : cases) {
        EXPECT_EQ(k.parser.keywords().size(), k.words) << k.name;
        const QStringList words = k.parser.keywords();
        // A set drops duplicates, so its size equals the expected count only if the list names no
        // word twice.
        EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), k.words)
            << k.name << ": a word twice";
        EXPECT_TRUE(k.parser.controls().isEmpty()) << k.name;
        EXPECT_EQ(k.parser.delimiters(), QStringLiteral("()[]{}")) << k.name;
    }
    // A second C parser takes the same list; the words are not appended again.
    CodeEditCParser second;
    // Two C parsers exist by now; a second append to the shared list would have left 272 entries.
    EXPECT_EQ(keywordList.size(), 136);
    EXPECT_EQ(second.keywords(), c.keywords());

    // Lists are matched with case: null is a keyword of XC but NULL is not. The next check gives C
    // nearly the same words with the opposite result, since goto is in its list while chanend and
    // null are not.
    checkTable(xc, {{0, QStringLiteral("chanend null goto NULL par"), QStringLiteral(R"x(K"chanend" T" " K"null" T" goto NULL " K"par")x"), 0, 0}});
    checkTable(c, {{0, QStringLiteral("chanend null goto"), QStringLiteral(R"x(T"chanend null " K"goto")x"), 0, 0}});
    checkTable(java, {{0, QStringLiteral("true function var String"), QStringLiteral(R"x(K"true" T" function var String")x"), 0, 0}});
    // The Java line again with $x added: here function and var are keywords and true is not. The
    // dollar sign does not start a run of its own but stays in the plain text.
    checkTable(js, {{0, QStringLiteral("true function var String $x"),
                     QStringLiteral(R"x(T"true " K"function" T" " K"var" T" String $x")x"), 0, 0}});
    // The rules shared with C show through in batch files. Only the lower-case echo matches, a
    // percent sign is an operator, and the apostrophe of "it's" opens a literal that reaches the
    // end of the line without carrying a state to the next.
    checkTable(bat, {
        {0, QStringLiteral("echo ECHO Echo"), QStringLiteral(R"x(K"echo" T" ECHO Echo")x"), 0, 0},
        {0, QStringLiteral("rem if exist x"), QStringLiteral(R"x(K"rem" T" " K"if" T" exist x")x"), 0, 0},
        {0, QStringLiteral("@echo %PATH%"), QStringLiteral(R"x(T"@" K"echo" T" " O"%" T"PATH" O"%")x"), 0, 0},
        {0, QStringLiteral(":label"), QStringLiteral(R"x(O":" T"label")x"), 0, 0},
        {0, QStringLiteral("echo it's"), QStringLiteral(R"x(K"echo" T" it" L"'s")x"), 0, 0},
    });
    // As in the C table, an apostrophe opens a literal, so a STAPL note is coloured as one up to
    // the line's end. The number sign takes the digits after it into its run, which gives "#0101"
    // as a single piece.
    checkTable(stapl, {
        {0, QStringLiteral("IRSCAN irscan CHR$"), QStringLiteral(R"x(K"IRSCAN" T" irscan CHR$")x"), 0, 0},
        {0, QStringLiteral("' a note"), QStringLiteral(R"x(L"' a note")x"), 0, 0},
        {0, QStringLiteral("BOOLEAN b = #0101;"), QStringLiteral(R"x(K"BOOLEAN" T" b " O"=" T" " P"#0101" O";")x"), 0, 0},
    });
}

// Passing false to the base constructor makes the keyword lookup ignore case. The stored word is
// lower case, and INT, Int and int all match it in the test below.
class LowerCaseParser : public CodeEditStandardParser
{
public:
    LowerCaseParser() : CodeEditStandardParser(false) { m_keywords << QStringLiteral("int"); }
};

TEST(StandardParser, LookupCaseUserKeywordsAndControlWords)
{
    LowerCaseParser lower;
    checkTable(lower, {{0, QStringLiteral("INT Int int"), QStringLiteral(R"x(K"INT" T" " K"Int" T" " K"int")x"), 0, 0}});

    // The first list holds keywords and the second control words. The word kw stands in both and
    // comes out as a keyword, so keywords are looked up before control words.
    CodeEditStandardParser lists(QStringList{QStringLiteral("kw")}, QStringList{QStringLiteral("ctl"), QStringLiteral("kw")});
    checkTable(lists, {{0, QStringLiteral("ctl kw KW u8"), QStringLiteral(R"x(P"ctl" T" " K"kw" T" KW u8")x"), 0, 0}});
    // Both words had another style in the check above: u8 was plain text and ctl a control word.
    // Without a quote behind it u8 is an ordinary name, not a literal's prefix, so it can be
    // matched as a user keyword.
    lists.setUserKeywords({QStringLiteral("u8"), QStringLiteral("ctl")});
    // A user keyword is found before a control word.
    checkTable(lists, {{0, QStringLiteral("ctl kw KW u8"), QStringLiteral(R"x(K"ctl" T" " K"kw" T" KW " K"u8")x"), 0, 0}});
    // User keywords override the colouring but leave the list of control words as it was given.
    EXPECT_EQ(lists.controls(), (QStringList{QStringLiteral("ctl"), QStringLiteral("kw")}));
}

// The words of comment text (letters and apostrophes from a letter), in order.
QStringList commentWords(const QString &text)
{
    // Digits, underscores and punctuation end a word, while an apostrophe after the first letter
    // stays in it: "don't block; the UART's" gives don't, block, the and UART's.
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z']*"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();)
        out << it.next().captured();
    return out;
}

TEST(StandardParser, SpellingMarksEqualHunspell)
{
    // Spell checking is in force while this object lives, and the test stops if it could not be
    // set up, since no marks at all would then be compared with hunspell's list.
    SpellingOn spelling;
    ASSERT_TRUE(spelling.ok());
    // Ignored words are compared with case. Of the three spellings in the added comment newlib is
    // skipped by this list, NEWLIB by being all capitals, and Newlib is still marked.
    g_ignores = QStringList{QStringLiteral("newlib")};
    // Comments of the C library's headers, with a few misspellings of our own.
    QStringList lines;
    for (const char *header : {"stdlib.h", "stdio.h", "math.h", "time.h", "sys/reent.h", "sys/stat.h"}) {
        QFile f(QStringLiteral("/usr/lib/arm-none-eabi/include/") + QLatin1String(header));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << header;
        // Latin-1 turns each byte into one character, so reading cannot fail on an unexpected byte
        // in a header.
        lines += QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    }
    lines << QStringLiteral("/* Recieve the buffr from the peripheral, don't block; the UART's FIFO */")
          << QStringLiteral("// teh DMA seperate channel, newlib Newlib NEWLIB")
          << QStringLiteral("/*! documentaton text with \\b{bold} wrods */");

    CodeEditCParser c;
    QStringList ours, commentText;
    // The state runs on through all the lines, across the header boundaries too; without it the
    // inner lines of a block comment would be coloured as code and their words lost.
    int state = 0;
    for (const QString &line : std::as_const(lines)) {
        const Coloured col = colour(c, state, line);
        state = col.state;
        for (const CodeEditRun &r : col.rawRuns) {
            const QString piece = line.mid(r.start, r.length);
            // A marked word forms a run of its own, so the text of the run is the word itself. The
            // style is checked as well, because a mark in code or in documentation markup would be
            // wrong even where hunspell rejects the word.
            if (r.attributes & CodeEditParser::WavyUnderline) {
                ours << piece;
                EXPECT_EQ(r.style, 2) << "a mark outside comment text: " << piece.toStdString();
            }
            if (r.style == 2)
                commentText << piece;
        }
    }
    // Runs are joined with a blank so that the last word of one and the first of the next do not
    // fuse into a word that is in neither.
    const QStringList words = commentWords(commentText.join(QLatin1Char(' ')));
    // Guards against an empty comparison: if no comment text were collected, both sets below could
    // agree without having tested anything.
    ASSERT_GT(words.size(), 200);
    // The words go in one per line, and with -l hunspell prints back those it does not know.
    const dravo::test::ToolResult hunspell = dravo::test::runTool(
        QStringLiteral("hunspell"), {QStringLiteral("-d"), QStringLiteral("/usr/share/hunspell/en_US"), QStringLiteral("-l")},
        words.join(QLatin1Char('\n')).toLatin1() + '\n');
    ASSERT_EQ(hunspell.exitCode, 0) << "hunspell is installed by scripts/install-deps: " << hunspell.err.toStdString();
    QSet<QString> expected;
    for (const QString &w : QString::fromLatin1(hunspell.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The parser leaves words in capitals and ignored words unmarked, so they are taken out of
        // hunspell's list as well. DMA equals its upper-case form and is dropped; UART's does not,
        // because of the small s, and is kept if hunspell lists it.
        if (w.toUpper() != w && !g_ignores.contains(w))
            expected.insert(w);
    }
    const QSet<QString> got(ours.begin(), ours.end());
    // The difference is taken both ways and joined to text, so a failure names the words and tells
    // which side has them.
    EXPECT_EQ(QStringList((got - expected).values()).join(QLatin1Char(' ')).toStdString(), "") << "ours only";
    EXPECT_EQ(QStringList((expected - got).values()).join(QLatin1Char(' ')).toStdString(), "") << "hunspell only";
    EXPECT_TRUE(got.contains(QStringLiteral("Recieve")) && got.contains(QStringLiteral("teh"))
                && got.contains(QStringLiteral("documentaton")) && !got.contains(QStringLiteral("newlib"))
                && got.contains(QStringLiteral("Newlib")));
    // The list is global, so it is emptied for the tests that run after this one.
    g_ignores.clear();
}

TEST(StandardParser, TheDefaultSpellCheckerFallsBackToTheDistributionsDictionary)
{
    // The directory is still empty, so the first call finds no dictionary below it and has to fall
    // back. A result of 1 means the word is accepted and 0 that it is not.
    QTemporaryDir root;
    const std::unique_ptr<MySpell> fallback = MySpell::createDefault(root.path());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->spell("buffer"), 1);
    EXPECT_EQ(fallback->spell("buffr"), 0);
    // The installation's own dictionary first: one that knows only "buffr".
    dravo::test::writeFile(root.filePath(QStringLiteral("bin/en_us.aff")), "SET UTF-8\n");
    // The first line of a .dic file is its word count, here 1. As the only word is one that the
    // distribution's dictionary rejects, the two answers swap, which proves which dictionary was
    // loaded.
    dravo::test::writeFile(root.filePath(QStringLiteral("bin/en_us.dic")), "1\nbuffr\n");
    const std::unique_ptr<MySpell> own = MySpell::createDefault(root.path());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->spell("buffr"), 1);
    EXPECT_EQ(own->spell("buffer"), 0);
    // A checker without its files accepts every word.
    MySpell none(root.filePath(QStringLiteral("missing.aff")), root.filePath(QStringLiteral("missing.dic")));
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.spell("qqqq"), 1);
}

TEST(StandardParser, NoSpellingMarksWhenOffOrWhileStatesAreBroughtUpToDate)
{
    const QString line = QStringLiteral("/* teh buffr */");
    CodeEditCParser c;
    EXPECT_EQ(colour(c, 0, line).runs, QStringLiteral(R"x(C"/* teh buffr */")x")) << "no checker";
    {
        // The inner scope limits how long the checker exists. The check above it has to come
        // first, as it shows the same line without one.
        SpellingOn spelling;
        ASSERT_TRUE(spelling.ok());
        EXPECT_EQ(colour(c, 0, line).runs, QStringLiteral(R"x(C"/* " C~"teh" C" " C~"buffr" C" */")x"));
        // The line store brings the states up to date with the checker cleared; painting a line
        // checks its words again.
        QCodeBuffer buffer;
        // The second route to the marks goes through the buffer: the line is stored, the parser
        // attached and the states computed, and only then is the line asked for. The result must
        // equal that of colouring the line directly.
        buffer.append(line);
        buffer.setParser(&c);
        buffer.syncHighlighting();
        EXPECT_EQ(render(buffer.syntaxLine(0)), QStringLiteral(R"x(C"/* " C~"teh" C" " C~"buffr" C" */")x"));
        // The checker is still installed here, so the missing marks can only come from the
        // setting.
        environment->textEditorSpellChecking->setValue(false);
        EXPECT_EQ(colour(c, 0, line).runs, QStringLiteral(R"x(C"/* teh buffr */")x")) << "setting off";
    }
}

// --- clang's tokens over the ARM newlib headers -------------------------------------------

struct ClangToken
{
    QString kind;
    QString text;
    int line; // from 1
    int column; // from 1, in bytes (the headers are ASCII)
};

// Runs clang over one file and returns the tokens it spells there, in source order. They are taken
// after preprocessing, so directive lines and branches that are not compiled yield none and are
// not compared. The language is forced with -x, which lets the same header be read as C and as
// C++.
std::vector<ClangToken> clangTokens(const QString &file, bool cplusplus)
{
    QStringList args{QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"), QStringLiteral("-dump-tokens"),
                     QStringLiteral("--target=arm-none-eabi"), QStringLiteral("-isystem"),
                     QStringLiteral("/usr/lib/arm-none-eabi/include"), QStringLiteral("-x"),
                     cplusplus ? QStringLiteral("c++") : QStringLiteral("c"), file};
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("clang-14"), args);
    EXPECT_NE(r.exitCode, -1) << "clang-14 is installed by scripts/install-deps";
    // The parts are kind, text, file, line, column and a rest. For "identifier 'foo'", a tab and
    // "Loc=<a.h:12:5>" they are identifier, foo, a.h, 12, 5 and an empty rest. A token from a
    // macro expansion carries a spelling location after the column, which lands in the rest and
    // gets it skipped below.
    static const QRegularExpression tokenLine(QStringLiteral(R"x(^(\S+) '(.*)'\t.*Loc=<([^<>]+):(\d+):(\d+)(.*)>$)x"));
    std::vector<ClangToken> out;
    // Clang writes the token dump to standard error, not to standard output.
    for (const QByteArray &raw : r.err.split('\n')) {
        const QRegularExpressionMatch m = tokenLine.match(QString::fromLatin1(raw));
        // Tokens of this file only, and not those that a macro expansion spells elsewhere.
        if (!m.hasMatch() || m.captured(3) != file || !m.captured(6).isEmpty())
            continue;
        out.push_back({m.captured(1), m.captured(2), m.captured(4).toInt(), m.captured(5).toInt()});
    }
    return out;
}

// Digits do not count, so a token starting with one is not taken for a word.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

// Colours each header line by line, then looks up the style at each position where clang sees a
// token. An identifier, number or literal must lie within a single style. Identifiers coloured as
// keywords are collected instead of failing at once, and are compared with the listed differences
// at the end.
TEST(StandardParser, CTokenBoundariesAgreeWithClang)
{
    QStringList headers;
    for (const char *dir : {"/usr/lib/arm-none-eabi/include", "/usr/lib/arm-none-eabi/include/sys"}) {
        QDirIterator it(QString::fromLatin1(dir), {QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext())
            headers << it.next();
    }
    // QDirIterator promises no order, so sorting keeps the order of failures the same from run to
    // run.
    headers.sort();
    ASSERT_GT(headers.size(), 80);

    // Words we colour Keyword that clang reads as identifiers, per language, with a reason each.
    QSet<QString> listed;
    {
        QFile f(dravo::test::dataPath(QStringLiteral("c_keyword_differences.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray &raw : f.readAll().split('\n')) {
            // A usable line has a language, a word and at least one word of reason. "c bitor
            // reason" becomes the key "c bitor", the same form in which the differences are
            // collected below; a line without a reason is left out and so does not excuse its
            // word.
            const QList<QByteArray> fields = raw.simplified().split(' ');
            if (raw.startsWith('#') || fields.size() < 3)
                continue;
            listed.insert(QString::fromLatin1(fields.at(0) + ' ' + fields.at(1)));
        }
    }
    QSet<QString> found;
    CodeEditCParser parser;
    int checked = 0;
    // The language matters because a word such as class is a keyword to clang in C++ but an
    // identifier in C, while our parser has one list for both.
    for (const bool cplusplus : {false, true}) {
        const QString mode = cplusplus ? QStringLiteral("c++") : QStringLiteral("c");
        for (const QString &header : std::as_const(headers)) {
            QFile f(header);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
            // The style of every character, colouring line by line with the carried state.
            std::vector<std::vector<int>> styles(lines.size());
            int state = 0;
            for (int i = 0; i < lines.size(); ++i) {
                const Coloured col = colour(parser, state, lines.at(i));
                state = col.state;
                // Cells start at -1, which matches none of the accepted styles, so a character
                // that no run covers fails the checks. The extra cell gives even an empty line one
                // element.
                styles[i].assign(lines.at(i).size() + 1, -1);
                for (const CodeEditRun &r : col.rawRuns)
                    std::fill(styles[i].begin() + r.start, styles[i].begin() + r.start + r.length, r.style);
            }
            auto where = [&](const ClangToken &t) {
                return QStringLiteral("%1:%2:%3 %4 '%5'").arg(header).arg(t.line).arg(t.column).arg(t.kind, t.text).toStdString();
            };
            for (const ClangToken &t : clangTokens(header, cplusplus)) {
                // The text was read as Latin-1, one character per byte, so clang's byte column
                // less 1 is an index into the line.
                const int l = t.line - 1, col = t.column - 1;
                ASSERT_LT(l, lines.size());
                const QString &text = lines.at(l);
                // An empty text, as the end-of-file token has, would also break the access to the
                // first character further down.
                if (t.text.isEmpty() || text.mid(col, t.text.size()) != t.text)
                    continue; // a token clang spells differently (escaped new lines)
                const std::vector<int> &s = styles[l];
                const int end = col + int(t.text.size());
                ++checked;
                EXPECT_NE(s[col], 2) << "a token inside a comment: " << where(t);
                const bool identifierLike = isWordStart(t.text.at(0));
                if (t.kind == QLatin1String("identifier")) {
                    for (int i = col; i < end; ++i)
                        ASSERT_EQ(s[i], s[col]) << "an identifier split: " << where(t);
                    // Style 3 is the keyword colour. The language goes into the key, so a word may
                    // be a known difference in C and still be reported in C++.
                    if (s[col] == 3)
                        found.insert(mode + QLatin1Char(' ') + t.text);
                    else
                        EXPECT_TRUE(s[col] == 0 || s[col] == 9) << where(t);
                    // Checks that our run does not reach past clang's token: the line ends there,
                    // the style changes, or the next character cannot start a word, such as a
                    // blank within the same plain-text run.
                    EXPECT_TRUE(end >= text.size() || s[end] != s[col] || !isWordStart(text.at(end))) << where(t);
                } else if (t.kind == QLatin1String("numeric_constant")) {
                    // A preprocessing number is one Literal run, exponent signs included.
                    for (int i = col; i < end; ++i)
                        ASSERT_EQ(s[i], 1) << where(t);
                    EXPECT_TRUE(end >= text.size() || !text.at(end).isLetterOrNumber()) << where(t);
                } else if (t.kind.endsWith(QLatin1String("string_literal")) || t.kind.endsWith(QLatin1String("char_constant"))) {
                    // An encoding prefix (L, u8 ...) is part of the literal.
                    for (int i = col; i < end; ++i)
                        ASSERT_EQ(s[i], 1) << where(t);
                    // The literal colour may go on after the token only if a quote follows at
                    // once, as in "a""b", where two literals touch.
                    EXPECT_TRUE(end >= text.size() || s[end] != 1 || text.at(end) == QLatin1Char('"')
                                || text.at(end) == QLatin1Char('\''))
                        << "the literal runs on: " << where(t);
                } else if (identifierLike) {
                    // A keyword of clang's: we colour it Keyword or leave it Text (our list is
                    // shorter), never split it.
                    for (int i = col; i < end; ++i)
                        ASSERT_EQ(s[i], s[col]) << where(t);
                    EXPECT_TRUE(s[col] == 3 || s[col] == 0 || s[col] == 9) << where(t);
                } else {
                    EXPECT_TRUE(s[col] == 7 || s[col] == 6) << "punctuation: " << where(t);
                }
            }
        }
    }
    // Counts the comparisons of both languages together, so the test cannot pass because clang's
    // output was not recognised or nearly all tokens were skipped.
    EXPECT_GT(checked, 20000);
    // Both directions are checked: a new difference must be added to the list with its reason, and
    // an entry that no longer occurs must be removed.
    for (const QString &w : std::as_const(found))
        EXPECT_TRUE(listed.contains(w)) << "coloured Keyword, an identifier to clang: " << w.toStdString();
    for (const QString &w : std::as_const(listed))
        EXPECT_TRUE(found.contains(w)) << "listed difference no longer seen: " << w.toStdString();
}

// --- libclang's token kinds over a fixture ----------------------------------------------------

// The colouring classes of libclang's token kinds, as letters: K keyword, L literal, C comment,
// I identifier, P punctuation.
char classOfStyle(int style)
{
    switch (style) {
    case 1:
        return 'L';
    case 2:
    case 11:
        return 'C';
    case 3:
        return 'K';
    case 0:
    case 9:
        return 'I';
    case 7:
        return 'P';
    // The question mark is the letter of no token kind, so a style not named above, or the -1 of
    // an uncovered character, shows up as a mismatch.
    default:
        return '?';
    }
}

// Compares the class of every character within libclang's tokens, comments included, which the
// clang dump above does not contain. Characters between tokens are not looked at.
TEST(StandardParser, CTokenClassesAgreeWithLibclang)
{
    const QString fixture = dravo::test::dataPath(QStringLiteral("c_tokens.c"));
    QFile f(fixture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    CodeEditCParser parser;
    std::vector<std::vector<int>> styles(lines.size());
    int state = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const Coloured col = colour(parser, state, lines.at(i));
        state = col.state;
        styles[i].assign(lines.at(i).size() + 1, -1);
        for (const CodeEditRun &r : col.rawRuns)
            std::fill(styles[i].begin() + r.start, styles[i].begin() + r.start + r.length, r.style);
    }
    // The range starts at 1:1 and ends at the first column of the line after the last one, so it
    // takes in the whole fixture: for 40 lines the end is 41:1.
    const dravo::test::ToolResult r = dravo::test::runTool(
        QStringLiteral("c-index-test"),
        {QStringLiteral("-test-annotate-tokens=%1:1:1:%2:1").arg(fixture).arg(lines.size() + 1), fixture,
         QStringLiteral("-target"), QStringLiteral("arm-none-eabi")});
    ASSERT_EQ(r.exitCode, 0) << "c-index-test (libclang, scripts/install-deps): " << r.err.toStdString();
    // Kind: "text" [line:column - line:column], columns from 1, the end excluded.
    static const QRegularExpression token(
        QStringLiteral(R"x(^(Keyword|Literal|Comment|Identifier|Punctuation): "(?:.|\n)*?" \[(\d+):(\d+) - (\d+):(\d+)\])x"),
        QRegularExpression::MultilineOption);
    const QString out = QString::fromLatin1(r.out);
    int tokens = 0;
    QSet<QString> kinds;
    for (auto it = token.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The kind's first letter is the class letter that classOfStyle returns, so no table is
        // needed: Keyword gives K, Punctuation gives P.
        const char expected = m.captured(1).at(0).toLatin1();
        kinds.insert(m.captured(1));
        int line = m.captured(2).toInt() - 1, column = m.captured(3).toInt() - 1;
        const int endLine = m.captured(4).toInt() - 1, endColumn = m.captured(5).toInt() - 1;
        ASSERT_LT(endLine, lines.size());
        ++tokens;
        QString ours;
        while (line < endLine || (line == endLine && column < endColumn)) {
            if (column >= lines.at(line).size()) {
                ++line;
                column = 0;
                continue;
            }
            ours += QLatin1Char(classOfStyle(styles[line][column]));
            ++column;
        }
        // Comparing whole strings instead of single characters shows in the failure message where
        // within the token the colouring departs.
        const QString all(ours.size(), QLatin1Char(expected));
        EXPECT_EQ(ours, all) << "line " << m.captured(2).toInt() << " column " << m.captured(3).toInt() << ": libclang's "
                             << m.captured(0).toStdString();
    }
    EXPECT_GT(tokens, 150);
    EXPECT_EQ(kinds.size(), 5) << "every kind of token in the fixture";
}

// --- acorn's JavaScript keywords -------------------------------------------------------------

TEST(StandardParser, JavaScriptKeywordsAgreeWithAcorn)
{
    const QString fixture = dravo::test::dataPath(QStringLiteral("keywords.js"));
    const QString modules = dravo::test::sourcePath(QStringLiteral("tests/node_modules"));
    // With -e node puts the first extra argument at argv[1], here the fixture, and the second at
    // argv[2], the module directory. The script prints start, end and word for each keyword, and a
    // slash in place of the word for a regular expression.
    const QString script = QStringLiteral(
        "const a=require(process.argv[2]+'/acorn');const src=require('fs').readFileSync(process.argv[1],'utf8');"
        "for(const t of a.tokenizer(src,{ecmaVersion:5})){if(t.type.keyword)console.log(t.start,t.end,t.type.keyword);"
        "else if(t.type.label==='regexp')console.log(t.start,t.end,'/')}");
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("node"), {QStringLiteral("-e"), script, fixture, modules});
    ASSERT_EQ(r.exitCode, 0) << "node and acorn are installed by scripts/install-deps: " << r.err.toStdString();

    QFile f(fixture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(f.readAll());
    // The style of every character of the file.
    std::vector<int> styles(source.size() + 1, -1);
    CodeEditJavaScriptParser js;
    int state = 0, offset = 0;
    for (const QString &line : source.split(QLatin1Char('\n'))) {
        const Coloured c = colour(js, state, line);
        state = c.state;
        for (const CodeEditRun &run : c.rawRuns)
            std::fill(styles.begin() + offset + run.start, styles.begin() + offset + run.start + run.length, run.style);
        // The 1 stands for the line break that split removed: after "var a" the next line starts
        // at offset 6.
        offset += int(line.size()) + 1;
    }
    // Acorn's keywords that we leave Text: the literal words, which the colouring keeps as names.
    const QSet<QString> literalWords{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("null")};
    QSet<int> keywordStarts, inRegExp;
    QSet<QString> acornWords;
    for (const QByteArray &raw : r.out.split('\n')) {
        const QList<QByteArray> f = raw.split(' ');
        // Skips the empty piece after the last line break of the output.
        if (f.size() != 3)
            continue;
        const int start = f.at(0).toInt(), end = f.at(1).toInt();
        const QString word = QString::fromLatin1(f.at(2));
        if (word == QLatin1String("/")) {
            // A regular-expression literal: its words are coloured as names and keywords.
            for (int i = start; i < end; ++i)
                inRegExp.insert(i);
            continue;
        }
        acornWords.insert(word);
        keywordStarts.insert(start);
        // Every character of the word is checked, so a keyword coloured in part fails too. The
        // words true, false and null must have style 0, other keywords style 3.
        for (int i = start; i < end; ++i)
            EXPECT_EQ(styles[i], literalWords.contains(word) ? 0 : 3) << word.toStdString() << " at " << start;
    }
    EXPECT_GE(acornWords.size(), 25);
    // Every word we colour Keyword is an acorn keyword there, or a word reserved for the future.
    const QSet<QString> futureReserved = [&] {
        QSet<QString> s;
        for (const QString &w : js.keywords())
            s.insert(w);
        return s - acornWords;
    }();
    // This runs over the raw source, so it also finds words inside strings and comments. They do
    // not have style 3 and are passed over below, as are words within regular expressions.
    static const QRegularExpression identifier(QStringLiteral("[A-Za-z_$][A-Za-z0-9_$]*"));
    for (auto it = identifier.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (styles[m.capturedStart()] != 3 || inRegExp.contains(int(m.capturedStart())))
            continue;
        EXPECT_TRUE(keywordStarts.contains(int(m.capturedStart())) || futureReserved.contains(m.captured()))
            << m.captured().toStdString();
    }
}

} // namespace
