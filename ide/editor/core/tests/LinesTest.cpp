// Line and word editing and delimiter matching, by the rules, each from a start state.
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Command = std::function<void(CodeEditCore &)>;

// One row of the command table: a start state, the command to run and the state it must leave.
// Positions are {line, column}, both from zero, and a column is a gap between characters, so {0,
// 3} in "abc" is the end of the line.
struct Case {
    const char *name;
    const char *text;
    CodeBufferPosition caret;
    CodeEditSelection selection; // none when invalid
    // Goes to setArgument(); rows without a count hold 0 and still act once. With 3, joinLines
    // pulls up three following lines: "a\nb\nc\nd\ne" becomes "a b c d\ne".
    int repeat;
    Command command;
    // Null means that the text must stay as it was. The matchDelimiter rows use this, since they
    // move only the caret.
    const char *expect;
    CodeBufferPosition expectCaret;
};

// Adapts a member function without arguments to Command. The lambda copies the pointer, so it
// stays valid after cmd() returns; commands that need arguments are written as lambdas in their
// rows instead.
Command cmd(void (CodeEditCore::*m)())
{
    return [=](CodeEditCore &e) { (e.*m)(); };
}

// Must stay above the table: both are built at start-up in the order of their definitions, and the
// rows copy this value.
const CodeEditSelection none;

const Case cases[] = {
    {"transposeLines on line 0", "a\nb\nc", {0, 0}, none, 0, cmd(&CodeEditCore::transposeLines), "b\na\nc", {1, 0}},
    {"transposeLines moves the line up", "a\nb\nc", {1, 0}, none, 0, cmd(&CodeEditCore::transposeLines), "b\na\nc", {1, 0}},
    {"transposeLines on the last line", "a\nb\nc", {2, 0}, none, 0, cmd(&CodeEditCore::transposeLines), "a\nc\nb", {2, 0}},
    {"transposeWords", "first second", {0, 8}, none, 0, cmd(&CodeEditCore::transposeWords), "second first", {0, 0}},
    {"transposeWords with one word", "alone", {0, 2}, none, 0, cmd(&CodeEditCore::transposeWords), "alone", {0, 2}},
    {"joinLines", "word\n    next", {0, 0}, none, 0, cmd(&CodeEditCore::joinLines), "word next", {0, 0}},
    {"joinLinesWithoutSpace", "word\n    next", {0, 0}, none, 0, cmd(&CodeEditCore::joinLinesWithoutSpace), "wordnext", {0, 0}},
    {"joinLines after a space", "word \n    next", {0, 0}, none, 0, cmd(&CodeEditCore::joinLines), "word next", {0, 0}},
    {"joinLines counted", "a\nb\nc\nd\ne", {0, 0}, none, 3, cmd(&CodeEditCore::joinLines), "a b c d\ne", {0, 0}},
    {"joinLines on the last line", "a\nb", {1, 0}, none, 0, cmd(&CodeEditCore::joinLines), "a\nb", {1, 0}},
    {"joinLines over a selection", "0\n1\na\nb\nc\nd\n6", {2, 0}, {{2, 1}, {5, 1}}, 0, cmd(&CodeEditCore::joinLines), "0\n1\na b c d\n6", {2, 0}},
    {"duplicateLine", "0\n1\n2\n3\nfour and more\n5", {4, 7}, none, 0, cmd(&CodeEditCore::duplicateLine), "0\n1\n2\n3\nfour and more\nfour and more\n5", {5, 7}},
    {"deleteLine counted", "a\nb\nc\nd", {1, 0}, none, 2, cmd(&CodeEditCore::deleteLine), "a\nd", {1, 0}},
    {"deleteWord", "one two three", {0, 5}, none, 0, cmd(&CodeEditCore::deleteWord), "one  three", {0, 4}},
    {"deleteWordLeft", "one two", {0, 7}, none, 0, cmd(&CodeEditCore::deleteWordLeft), "one ", {0, 4}},
    {"deleteWordRight", "one two", {0, 0}, none, 0, cmd(&CodeEditCore::deleteWordRight), "two", {0, 0}},
    {"deleteStartOfLine", "abc def", {0, 4}, none, 0, cmd(&CodeEditCore::deleteStartOfLine), "def", {0, 0}},
    {"deleteEndOfLine", "abc def\nx", {0, 3}, none, 0, cmd(&CodeEditCore::deleteEndOfLine), "abc\nx", {0, 3}},
    {"deleteSentence from a blank line", "a\n\n\np1\np2\n\nz", {1, 0}, none, 0, cmd(&CodeEditCore::deleteSentence), "a\n\nz", {1, 0}},
    {"surround a selected word", "abc", {0, 3}, {{0, 0}, {0, 3}}, 0,
     [](CodeEditCore &e) { e.surround(QStringLiteral("("), QStringLiteral(")")); }, "(abc)", {0, 4}},
    {"surround at white space", "a  b", {0, 2}, none, 0,
     [](CodeEditCore &e) { e.surround(QStringLiteral("<"), QStringLiteral(">")); }, "a <> b", {0, 3}},
    {"cast a selection", "y = x;", {0, 5}, {{0, 4}, {0, 5}}, 0,
     [](CodeEditCore &e) { e.cast(QStringLiteral("int")); }, "y = (int)(x);", {0, 12}},
    {"cast without a selection", "y = x;", {0, 4}, none, 0,
     [](CodeEditCore &e) { e.cast(QStringLiteral("int")); }, "y = int x;", {0, 8}},
    {"insertFileText over a selection", "abcdef", {0, 4}, {{0, 1}, {0, 4}}, 0,
     [](CodeEditCore &e) { e.insertFileText(QStringLiteral("1\n2")); }, "a1\n2ef", {1, 1}},
    {"matchDelimiter forward", "f() {\n  a;\n  {b;}\n}\nz", {0, 4}, none, 0, cmd(&CodeEditCore::matchDelimiter), nullptr, {3, 1}},
    {"matchDelimiter back", "f() {\n  a;\n  {b;}\n}\nz", {3, 1}, none, 0, cmd(&CodeEditCore::matchDelimiter), nullptr, {0, 4}},
    {"matchDelimiter takes the nearer one before", "sum(n)", {0, 4}, none, 0, cmd(&CodeEditCore::matchDelimiter), nullptr, {0, 6}},
    {"matchDelimiter from before the closing one", "sum(n)", {0, 5}, none, 0, cmd(&CodeEditCore::matchDelimiter), nullptr, {0, 3}},
    {"matchDelimiter without a delimiter", "abc\n()", {0, 1}, none, 0, cmd(&CodeEditCore::matchDelimiter), nullptr, {0, 1}},
};

// Adds a count of beeps, which RecordingModel does not record, so that a failed delimiter match
// can be observed.
class ParsedModel : public RecordingModel
{
public:
    using RecordingModel::RecordingModel;
    // Not cleared by resetCounts(), which knows only the counters of the base class.
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

TEST(LineAndWordEditing, EveryCommandFromItsStartState)
{
    // Declared before the editors that receive its address, so it outlives each of them.
    BlockCommentParser parser;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParsedModel e{QString::fromUtf8(c.text)};
        e.buffer().setParser(&parser);
        e.setCaret(c.caret, false);
        // The two ends are set one by one, as the row gives them. For a row with `none` both are
        // invalid, and the command sees no selection.
        e.setAnchor(0, c.selection.first);
        e.setAnchor(1, c.selection.second);
        e.setArgument(c.repeat);
        c.command(e);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.expect ? c.expect : c.text));
        EXPECT_EQ(e.caret(), c.expectCaret);
        // Compares contents, not addresses, because one side is a std::string. Rows whose text
        // does not change are left out, having nothing to restore.
        if (c.expect && std::string(c.expect) != c.text) {
            // Undo restores the text.
            while (e.canUndo())
                e.undo();
            // Undoing goes on until nothing is left, as a counted command may record several
            // actions. Ending at the start text also shows that the constructor's setText() left
            // no action of its own to undo.
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
        }
    }
}

// A count of 2 makes deleteLine record two actions, not one. The list has the newest action first,
// which is why first() turns from "Delete" to "Transpose Lines" after the next command.
TEST(LineAndWordEditing, UndoStepsAndBeeps)
{
    RecordingModel e{QStringLiteral("a\nb\nc\nd")};
    e.setArgument(2);
    e.deleteLine();
    EXPECT_EQ(e.undoActions().size(), 2);
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Delete"));
    e.transposeLines();
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Transpose Lines"));
    BlockCommentParser parser;
    ParsedModel p{QStringLiteral("abc")};
    p.buffer().setParser(&parser);
    // "abc" holds no delimiter at any position, so the search fails and must beep exactly once.
    p.matchDelimiter();
    EXPECT_EQ(p.beeps, 1);
}

// Selections made by matching include both delimiters. In "x = (a + b);" the "(" is at column 4
// and the ")" at 10, so the selection ends at 11.
TEST(DelimiterMatching, ExtendAndSelectBlock)
{
    BlockCommentParser parser;
    RecordingModel e{QStringLiteral("x = (a + b);")};
    e.buffer().setParser(&parser);
    e.setCaret({0, 4}, false);
    e.matchDelimiterExtend();
    EXPECT_EQ(e.selection().start(), CodeBufferPosition(0, 4));
    EXPECT_EQ(e.selection().end(), CodeBufferPosition(0, 11));

    RecordingModel b{QStringLiteral("void f()\n{\n  if (x) {\n    y;\n  }\n}\nz")};
    b.buffer().setParser(&parser);
    b.setCaret({3, 4}, false);
    b.selectBlock();
    EXPECT_EQ(b.selection().start(), CodeBufferPosition(2, 9));
    EXPECT_EQ(b.selection().end(), CodeBufferPosition(4, 3));
    b.selectBlock();
    EXPECT_EQ(b.selection().start(), CodeBufferPosition(1, 0));
    EXPECT_EQ(b.selection().end(), CodeBufferPosition(5, 1));
    b.setCaret({6, 1}, false);
    b.deselect();
    b.selectBlock();
    EXPECT_EQ(b.selection(), CodeEditSelection({0, 0}, {0, 0}));
    EXPECT_EQ(b.caret(), CodeBufferPosition(0, 0));

    // A block that opens at {0, 0} is a real result, told from the failure above only by its end,
    // {2, 1}.
    RecordingModel s{QStringLiteral("{\n a\n}")};
    s.buffer().setParser(&parser);
    s.setCaret({1, 1}, false);
    s.selectBlock();
    EXPECT_EQ(s.selection().start(), CodeBufferPosition(0, 0));
    EXPECT_EQ(s.selection().end(), CodeBufferPosition(2, 1));
}

// With an indent of 4, braces both in column 4 get 0xF9CCA7, while columns 4 and 6, or 3 and 3,
// get 0xD62430. The pair in "f(x)" is off the grid too, but shares its line with text and so keeps
// 0xF9CCA7.
TEST(DelimiterMatching, MateHighlightColoursAndLimits)
{
    BlockCommentParser parser;
    const struct {
        const char *name;
        const char *text;
        CodeBufferPosition caret;
        bool shown;
        quint32 colour;
    } cases[] = {
        {"aligned braces", "    {\n    x;\n    }", {0, 4}, true, 0xF9CCA7},
        {"braces in different columns", "    {\n    x;\n      }", {0, 4}, true, 0xD62430},
        {"aligned, off the indent grid", "   {\n    x;\n   }", {0, 3}, true, 0xD62430},
        {"sharing a line with text", "f(x)", {0, 1}, true, 0xF9CCA7},
        {"too far away", "{\n\n\n\n\n\n\n\n\n}", {0, 0}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingModel e{QString::fromUtf8(c.text)};
        e.setWindowSize(5, 80);
        e.settings().indentSize = 4;
        e.settings().mateMatchingMode = 2;
        e.buffer().setParser(&parser);
        // Comes after the window size, settings and parser, because the mate is read straight
        // after it and depends on them.
        e.setCaret(c.caret, false);
        EXPECT_EQ(e.mate().shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(e.mate().colour, c.colour);
            EXPECT_EQ(e.mate().firstStart, c.caret);
        }
    }
    // The distance limit holds for the highlight only: over the same nine lines, in the same
    // window of five, the matchDelimiter command still reaches the closing brace.
    RecordingModel e{QStringLiteral("{\n\n\n\n\n\n\n\n\n}")};
    e.setWindowSize(5, 80);
    e.buffer().setParser(&parser);
    e.matchDelimiter();
    EXPECT_EQ(e.caret(), CodeBufferPosition(9, 1));

    // The pair is given by the caller, not searched for. It gets 0xD62430 although both ranges
    // start in column 0, and an empty list takes the mark away.
    e.tieBraces({CodeEditSelection({0, 0}, {0, 1}), CodeEditSelection({2, 0}, {2, 1})});
    EXPECT_TRUE(e.mate().shown);
    EXPECT_EQ(e.mate().colour, 0xD62430u);
    EXPECT_EQ(e.mate().secondStart, CodeBufferPosition(2, 0));
    e.tieBraces({});
    EXPECT_FALSE(e.mate().shown);
}

} // namespace

namespace {

// Later lines of an expansion are indented to the column where it starts, except empty ones. A tab
// before that column counts as one: after "\t" the second line gets a single space.
TEST(Templates, ExpansionIndentsAndPlacesTheCaret)
{
    const struct {
        const char *name;
        const char *text;
        CodeBufferPosition caret;
        // How many characters before the caret the expansion replaces. In "    abc" with the caret
        // at 7, a prefix of 3 removes "abc", so the expansion starts at column 4.
        int prefix;
        // The first bar gives the caret's place and all bars are dropped: "a|b|c" inserts "abc"
        // with the caret after "a". Without a bar the caret ends behind the inserted text.
        const char *expansion;
        const char *expect;
        CodeBufferPosition expectCaret;
    } cases[] = {
        {"lines with a mark", "    abc", {0, 7}, 3, "if (|)\n{\n}\n", "    if ()\n    {\n    }\n", {0, 8}},
        {"no mark", "x", {0, 1}, 0, "ab", "xab", {0, 3}},
        {"a mark at a line start", "  t", {0, 3}, 1, "a\n|b", "  a\n  b", {1, 2}},
        {"empty lines count", "", {0, 0}, 0, "a\n\n|b", "a\n\nb", {2, 0}},
        {"bars are never inserted", "", {0, 0}, 0, "a|b|c", "abc", {0, 1}},
        {"tabs before the start", "\tx", {0, 2}, 1, "p\nq", "\tp\n q", {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingModel e{QString::fromUtf8(c.text)};
        e.setCaret(c.caret, false);
        e.expandTemplate(CodeEditTemplate(QStringLiteral("k"), QStringLiteral("Name"), QString::fromUtf8(c.expansion)), c.prefix);
        EXPECT_EQ(e.text(), QString::fromUtf8(c.expect));
        EXPECT_EQ(e.caret(), c.expectCaret);
        EXPECT_EQ(e.messages.last(), QStringLiteral("Expanded template 'Name'"));
        // Removing the prefix and inserting the text form one action, so a single undo brings the
        // prefix back. ASSERT stops here on an empty list, before first() would read from it.
        ASSERT_EQ(e.undoActions().size(), 1);
        EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Template Expansion"));
        e.undo();
        EXPECT_EQ(e.text(), QString::fromUtf8(c.text));
    }
}

// Column 8 is the start of "baz" with a blank before it and yields no word, while column 0, with
// nothing before it, yields the word that follows. Column 11, just after "baz", yields "baz".
TEST(Templates, TheIdentifierAtTheCaret)
{
    RecordingModel e{QStringLiteral("foo_bar baz")};
    const struct {
        int column;
        const char *word;
        int start, end;
    } cases[] = {{5, "foo_bar", 0, 7}, {0, "foo_bar", 0, 7}, {8, nullptr, -1, -1}, {11, "baz", 8, 11}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        e.setCaret({0, c.column}, false);
        // Starts as a non-empty value, so that the row without a word shows the call clearing it.
        QString word = QStringLiteral("x");
        int start = -1, end = -1;
        e.getTemplateParameters(word, start, end);
        EXPECT_EQ(word, c.word ? QString::fromUtf8(c.word) : QString());
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    // Column 20 lies beyond the 11 characters of the line. The word must come back null, while
    // start keeps the caller's 3.
    e.settings().virtualSpace = true;
    e.setCaret({0, 20}, true);
    QString word = QStringLiteral("x");
    int start = 3, end = 4;
    e.getTemplateParameters(word, start, end);
    EXPECT_TRUE(word.isNull());
    EXPECT_EQ(start, 3);
}

} // namespace
