// Text transformations: sorting compared with LC_ALL=C sort over generated files, then case
// conversion, comments, alignment and columns by the rules.
#include "ide/editor/core/tests/ModelSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QRandomGenerator>

using dravo::test::runTool;

namespace {

// The same seed gives the same lines on every run. Lines have 0 to 6 characters, so empty ones
// occur, and the added prefixes and duplicates can make the list longer than count.
QStringList randomLines(quint32 seed, int count)
{
    // Mixes cases, digits, a blank and punctuation, for which byte order and the order of a
    // language's locale differ.
    static const QString alphabet = QStringLiteral("aAbBzZ019 _-.~#{}");
    QRandomGenerator random(seed);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString l;
        const int n = random.bounded(7);
        for (int k = 0; k < n; ++k)
            l += alphabet.at(random.bounded(int(alphabet.size())));
        lines.append(l);
        if (random.bounded(5) == 0)
            lines.append(l + QStringLiteral("a")); // a prefix of another line
        if (random.bounded(7) == 0)
            lines.append(l); // a duplicate
    }
    return lines;
}

TEST(Sort, EqualsTheCLocaleSort)
{
    DRAVO_REQUIRE_TOOL("sort");
    dravo::test::EnvironmentGuard env;
    // Must be set before the tool runs: in the C locale, sort compares bytes, so "Apple" and
    // "Pear" come before "apple".
    env.set("LC_ALL", "C");
    const QList<QStringList> files = {
        {"pear", "Apple", "apple", "Pear"}, randomLines(1, 40), randomLines(2, 200), randomLines(3, 7),
    };
    for (const QStringList &lines : files) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(lines.join(QLatin1Char('|')).left(60).toStdString());
            RecordingModel e;
            e.setText(QStringList{QStringLiteral("header")} + lines + QStringList{QStringLiteral("footer")});
            e.setAnchor(0, {1, 0});
            // The header moves the lines down by one, so lines.size() is the index of the last one
            // to sort, and the footer on the next line stays outside.
            e.setAnchor(1, {int(lines.size()), 2}); // ends inside the last line: it is sorted too
            if (ascending)
                e.sortAscending();
            else
                e.sortDescending();
            QStringList args;
            if (!ascending)
                args << QStringLiteral("-r");
            // The tool ends each line with a line break, so one is added to the input here and to
            // the editor's text in the comparison below.
            const auto r = runTool(QStringLiteral("sort"), args, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            ASSERT_EQ(r.exitCode, 0);
            QStringList all = e.getAllText();
            EXPECT_EQ(all.takeFirst(), QStringLiteral("header"));
            EXPECT_EQ(all.takeLast(), QStringLiteral("footer"));
            EXPECT_EQ((all.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString(), r.out.toStdString());
            EXPECT_EQ(e.undoActions().size(), 1);
            EXPECT_EQ(e.undoActions().first()->description(),
                      ascending ? QStringLiteral("Sort Ascending") : QStringLiteral("Sort Descending"));
            EXPECT_EQ(e.selection().start(), CodeBufferPosition(1, 0));
            // Afterwards the selection covers whole lines: it ends at column 0 of the footer, not
            // at column 2 of the last sorted line.
            EXPECT_EQ(e.selection().end(), CodeBufferPosition(int(lines.size()) + 1, 0));
        }
    }
}

TEST(Sort, ASelectionEndingAtColumnZeroLeavesThatLine)
{
    RecordingModel e{QStringLiteral("0\n1\nc\nb\na\nz")};
    e.setAnchor(0, {2, 0});
    e.setAnchor(1, {5, 0});
    e.sortAscending();
    EXPECT_EQ(e.text(), QStringLiteral("0\n1\na\nb\nc\nz"));
    e.undo();
    EXPECT_EQ(e.text(), QStringLiteral("0\n1\nc\nb\na\nz"));
}

using Command = void (CodeEditCore::*)();

// A valid selection takes precedence over the caret: in "ABC DEF" with columns 1 to 5 selected,
// lowercase gives "Abc dEF" though the caret is at 0.
struct CaseRule {
    const char *name;
    const char *text;
    CodeBufferPosition caret;
    CodeEditSelection selection;
    Command command;
    const char *expect;
};

TEST(CaseConversion, Rules)
{
    const CodeEditSelection none;
    // camelcase drops an underscore that has a letter or digit after it and raises that letter;
    // one followed by another underscore or by the line end stays. So "__init__" keeps its first,
    // loses its second and becomes "_Init__". splitcase lowers a capital and puts an underscore
    // before it, but not at the start, and only for the first of a run: "fooBAR" gives "foo_bAR".
    const CaseRule rules[] = {
        {"uppercase of the word at the caret", "x = value;", {0, 6}, none, &CodeEditCore::uppercase, "x = VALUE;"},
        {"lowercase of a selection", "ABC DEF", {0, 0}, {{0, 1}, {0, 5}}, &CodeEditCore::lowercase, "Abc dEF"},
        {"switchcase", "aBc", {0, 0}, none, &CodeEditCore::switchcase, "AbC"},
        {"camelcase", "foo_bar", {0, 1}, none, &CodeEditCore::camelcase, "fooBar"},
        {"camelcase of doubled underscores", "foo__bar", {0, 1}, none, &CodeEditCore::camelcase, "foo_Bar"},
        {"camelcase of a leading underscore", "_foo", {0, 1}, none, &CodeEditCore::camelcase, "Foo"},
        {"camelcase keeps a trailing underscore", "foo_", {0, 1}, none, &CodeEditCore::camelcase, "foo_"},
        {"camelcase before a digit", "foo_1", {0, 1}, none, &CodeEditCore::camelcase, "foo1"},
        {"camelcase of __init__", "__init__", {0, 1}, none, &CodeEditCore::camelcase, "_Init__"},
        {"splitcase", "fooBar", {0, 1}, none, &CodeEditCore::splitcase, "foo_bar"},
        {"splitcase of a capital start", "FooBar", {0, 1}, none, &CodeEditCore::splitcase, "Foo_bar"},
        {"splitcase of capitals", "fooBAR", {0, 1}, none, &CodeEditCore::splitcase, "foo_bAR"},
        {"switchcaseChar at the line end", "ab", {0, 2}, none, &CodeEditCore::switchcaseChar, "ab"},
        {"uppercaseChar", "ab", {0, 0}, none, &CodeEditCore::uppercaseChar, "Ab"},
    };
    for (const CaseRule &r : rules) {
        SCOPED_TRACE(r.name);
        RecordingModel e{QString::fromUtf8(r.text)};
        e.setCaret(r.caret, false);
        e.setAnchor(0, r.selection.first);
        e.setAnchor(1, r.selection.second);
        (e.*r.command)();
        EXPECT_EQ(e.text(), QString::fromUtf8(r.expect));
    }
    RecordingModel e{QStringLiteral("x = value;")};
    e.setCaret({0, 6}, false);
    e.uppercase();
    // Converting the word at the caret leaves it selected.
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("VALUE"));
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Make Uppercase"));
    e.setCaret({0, 1}, false);
    e.switchcaseChar();
    // The single-character command also moves the caret one column on, from 1 to 2.
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 2));
}

TEST(Comments, LinesAndTheCaretLine)
{
    RecordingModel e{QStringLiteral("a\nb\nc\nd\ne\nf")};
    e.setAnchor(0, {3, 1});
    e.setAnchor(1, {5, 0});
    e.commentSelection();
    EXPECT_EQ(e.text(), QStringLiteral("a\nb\nc\n//d\n//e\nf"));
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Comment"));
    e.uncommentSelection();
    EXPECT_EQ(e.text(), QStringLiteral("a\nb\nc\nd\ne\nf"));

    RecordingModel i{QStringLiteral("    //word")};
    // Only "//" at column 0 is removed, so an indented comment stays.
    i.uncommentSelection();
    EXPECT_EQ(i.text(), QStringLiteral("    //word"));
    i.setAnchor(0, {0, 0});
    i.setAnchor(1, {0, 3});
    i.swapCommentSelection(); // the trimmed text begins with "//": uncomment, which finds none at column 0
    EXPECT_EQ(i.text(), QStringLiteral("    //word"));

    RecordingModel c{QStringLiteral("x")};
    c.setCaret({0, 1}, false);
    c.commentSelection();
    EXPECT_EQ(c.text(), QStringLiteral("//x"));
    // The caret keeps its place in the text: two inserted characters move it from 1 to 3, and
    // removing them moves it back.
    EXPECT_EQ(c.caret(), CodeBufferPosition(0, 3));
    c.swapCommentSelection();
    EXPECT_EQ(c.text(), QStringLiteral("x"));
    EXPECT_EQ(c.caret(), CodeBufferPosition(0, 1));
}

// alignLeft uses the smallest indent, and an empty line counts as 0: indents 8, 4 and 6 give 4,
// but with an empty line all go to 0. center pads by half the difference to the longest line, (5 -
// 1) / 2 = 2 for "a" over "abcde". columnize pads each word to the widest in its column plus one
// blank, the last column included, which explains the trailing blanks.
TEST(Alignment, LeftRightCentreAndColumns)
{
    const struct {
        const char *name;
        const char *text;
        Command command;
        const char *expect;
    } rules[] = {
        {"align left", "        a\n    b\n      c", &CodeEditCore::alignLeft, "    a\n    b\n    c"},
        {"align left with an empty line", "        a\n\n      c", &CodeEditCore::alignLeft, "a\n\nc"},
        {"align right", "ab\nabcd", &CodeEditCore::alignRight, "  ab\nabcd"},
        {"centre", "  ab\nabcdef", &CodeEditCore::center, "  ab\nabcdef"},
        {"centre a short line", "a\nabcde", &CodeEditCore::center, "  a\nabcde"},
        {"columnize", "int a = 1;\nlong bb = 22;", &CodeEditCore::columnize, "int  a  = 1;  \nlong bb = 22; "},
    };
    for (const auto &r : rules) {
        SCOPED_TRACE(r.name);
        RecordingModel e{QString::fromUtf8(r.text)};
        e.selectAll();
        (e.*r.command)();
        EXPECT_EQ(e.text(), QString::fromUtf8(r.expect));
        // One action covers all the lines, and it is recorded even in the centre row whose text
        // comes out unchanged.
        EXPECT_EQ(e.undoActions().size(), 1);
    }
}

} // namespace
