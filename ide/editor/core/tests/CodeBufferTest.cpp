// The line store: insertion, deletion, ranges, neighbours, the walk and the lazy colouring sync.
#include "ide/editor/core/CodeBuffer.h"
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Fills the buffer through append alone, which leaves changeCount at 0 and gives the lines no
// colouring state. The tests below therefore start from the state of a freshly loaded text, with
// the first sync still to come.
QCodeBuffer bufferOf(const QStringList &lines)
{
    QCodeBuffer b;
    for (const QString &l : lines)
        b.append(l);
    return b;
}

// Reads the text straight from the stored lines, without a sync. That makes it the reference the
// kept copy is compared with in the tests at the end.
QStringList linesOf(const QCodeBuffer &b)
{
    QStringList out;
    for (const QCodeLine &l : b.lines())
        out.append(l.text);
    return out;
}

// One row runs insertText(at, text) on a buffer made of the lines in before. The row's name
// reaches the failure message through SCOPED_TRACE.
struct InsertCase {
    const char *name;
    QStringList before;
    CodeBufferPosition at;
    QString text;
    QStringList after;
    // What insertText must return: the position just after the last inserted character, where a
    // caret would go next.
    CodeBufferPosition result;
};

TEST(CodeBuffer, InsertTextSplitsAtLineFeedsAndReturnsThePositionAfter)
{
    const InsertCase cases[] = {
        {"one char", {"abcd"}, {0, 2}, "X", {"abXcd"}, {0, 3}},
        {"beyond the end goes after the last char", {"abcd"}, {0, 10}, "X", {"abcdX"}, {0, 11}},
        {"line feed splits", {"a", "b", "abcdef"}, {2, 3}, "\n", {"a", "b", "abc", "def"}, {3, 0}},
        {"middle pieces", {"xy"}, {0, 1}, "1\n2\n3", {"x1", "2", "3y"}, {2, 1}},
        {"trailing line feed gives an empty last piece", {"xy"}, {0, 2}, "z\n", {"xyz", ""}, {1, 0}},
        {"carriage return is a character", {"xy"}, {0, 1}, "\r", {"x\ry"}, {0, 2}},
        {"at count appends", {"a"}, {1, 0}, "b\nc", {"a", "b", "c"}, {2, 1}},
        {"one piece at count appends a line", {"a"}, {1, 0}, "b", {"a", "b"}, {1, 1}},
        {"empty text", {"ab"}, {0, 1}, "", {"ab"}, {0, 1}},
    };
    for (const InsertCase &c : cases) {
        SCOPED_TRACE(c.name);
        QCodeBuffer b = bufferOf(c.before);
        EXPECT_EQ(b.insertText(c.at, c.text), c.result);
        EXPECT_EQ(linesOf(b), c.after);
        EXPECT_TRUE(b.needsSync());
    }
}

// The data word belongs to a line, not to an index. The line feed turns five lines into six: "abc"
// stays at 2 with its data, "def" is new at 3 with none, and "l3" moves to 4 together with its
// bookmark.
TEST(CodeBuffer, MarksStayOnTheirLinesAcrossSplitsAndJoins)
{
    QCodeBuffer b = bufferOf({"l0", "l1", "abcdef", "l3", "l4"});
    // Bits above the bookmark are set as well, so that a split which kept only the bookmark flag
    // would show.
    b.setData(2, QCodeLine::Bookmark | 0x50000);
    b.setData(3, QCodeLine::Bookmark);
    b.insertText({2, 3}, QStringLiteral("\n"));
    EXPECT_EQ(b.data(2), QCodeLine::Bookmark | 0x50000u);
    EXPECT_EQ(b.data(3), 0u);
    EXPECT_EQ(b.data(4), quint32(QCodeLine::Bookmark));
    // Deleting from (1, 2) to (4, 1) joins line 1 with line 4 and drops the marks of 2..4.
    b.deleteText({1, 2}, {4, 1});
    EXPECT_EQ(linesOf(b), QStringList({"l0", "l13", "l4"}));
    EXPECT_EQ(b.data(1), 0u);
    EXPECT_EQ(b.data(2), 0u);
    // An index past the last line reads as 0, and writing there has to be harmless: nothing is
    // expected of the call below except that it returns.
    EXPECT_EQ(b.data(99), 0u);
    b.setData(99, 1);
}

// The range runs from its start up to but not including its end. What is left of the start is
// joined to what is right of the end, so a range from column 0 to column 0 of the next line takes
// a whole line without leaving an empty one behind.
TEST(CodeBuffer, DeleteTextJoinsLinesAndStopsAtTheLastLine)
{
    struct Case {
        const char *name;
        QStringList before;
        CodeBufferPosition from, to;
        // Columns are limited to the line they fall on: from (0, 9) to (1, 1) in "ab", "cd" starts
        // at column 2, removes the break and "c", and leaves "abd". An end line past the text cuts
        // to the end of the last line, so (0, 1) to (5, 0) leaves only "a".
        QStringList after;
    } cases[] = {
        {"one line", {"abcdef"}, {0, 1}, {0, 4}, {"aef"}},
        {"join", {"ab", "cd", "ef", "gh"}, {1, 2}, {3, 1}, {"ab", "cdh"}},
        {"whole line with its break", {"ab", "cd", "ef"}, {1, 0}, {2, 0}, {"ab", "ef"}},
        {"end past the last line", {"ab", "cd"}, {0, 1}, {5, 0}, {"a"}},
        {"columns beyond the end", {"ab", "cd"}, {0, 9}, {1, 1}, {"abd"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QCodeBuffer b = bufferOf(c.before);
        b.deleteText(c.from, c.to);
        EXPECT_EQ(linesOf(b), c.after);
    }
}

TEST(CodeBuffer, RangesAndNeighbours)
{
    QCodeBuffer b = bufferOf({"abc", "de", "fgh", "1234567"});
    // An empty range gives a null string. isNull is the stricter check here, since a string can be
    // empty without being null.
    EXPECT_TRUE(b.text(CodeBufferPosition(1, 1), CodeBufferPosition(1, 1)).isNull());
    EXPECT_EQ(b.text(CodeBufferPosition(0, 2), CodeBufferPosition(2, 1)), QStringLiteral("c\nde\nf"));
    EXPECT_EQ(b.text(CodeBufferPosition(0, 1), CodeBufferPosition(0, 9)), QStringLiteral("bc"));
    // A selection may run backwards. The same text comes out as for the ordered pair above, so
    // callers need not sort its ends first.
    EXPECT_EQ(b.text(CodeEditSelection({2, 1}, {0, 2})), QStringLiteral("c\nde\nf"));
    // Indexes outside the text are answered with null values, a null string from text and a null
    // pointer from line.
    EXPECT_TRUE(b.text(7).isNull());
    EXPECT_EQ(b.line(-1), nullptr);

    b = bufferOf({"l0", "l1", "1234567", "x", "abcd"});
    // The flag decides whether a step may cross a line break. With true, stepping back from column
    // 0 lands behind the last character of the line before, column 7 of "1234567". With false the
    // column is simply counted on, even to -1.
    EXPECT_EQ(b.before({3, 0}, true), CodeBufferPosition(2, 7));
    EXPECT_EQ(b.before({0, 0}, true), CodeBufferPosition(0, 0));
    EXPECT_EQ(b.before({0, 0}, false), CodeBufferPosition(0, -1));
    EXPECT_EQ(b.before({2, 3}, true), CodeBufferPosition(2, 2));
    EXPECT_EQ(b.after({4, 4}, true), CodeBufferPosition(5, 0));
    EXPECT_EQ(b.after({4, 4}, false), CodeBufferPosition(4, 5));
    EXPECT_EQ(b.after({4, 2}, true), CodeBufferPosition(4, 3));
}

// Appending is loading and is not counted, while setText, insertText and deleteText each add one,
// whatever the number of lines they touch.
TEST(CodeBuffer, SetTextAppendsAtCountAndCountsChanges)
{
    QCodeBuffer b;
    EXPECT_EQ(b.changeCount(), 0);
    b.append(QStringLiteral("a"));
    EXPECT_EQ(b.changeCount(), 0);
    // An appended line (a load) has no colouring state yet: the next paint parses it, not the
    // first edit after it.
    EXPECT_TRUE(b.needsSync());
    // Setting the line whose index equals the count appends it, and unlike append this counts as a
    // change.
    b.setText(1, QStringLiteral("b"));
    b.insertText({0, 1}, QStringLiteral("x\ny"));
    b.deleteText({0, 0}, {0, 1});
    // The text goes from "a", "b" to "ax", "y", "b" and then to "x", "y", "b": three edits, count
    // 3.
    EXPECT_EQ(b.changeCount(), 3);
    EXPECT_EQ(linesOf(b), QStringList({"x", "y", "b"}));
    // The list taken here must keep its old text when the buffer is edited afterwards, so a holder
    // of it sees a fixed state.
    const QList<QCodeLine> copy = b.lines();
    b.setText(0, QStringLiteral("changed"));
    EXPECT_EQ(copy.first().text, QStringLiteral("x"));
    // A text loaded anew (cleared, then appended) is a change, even to the same line count.
    const int before = b.changeCount();
    b.clear();
    for (const QString &line : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("b")})
        b.append(line);
    // One for clear and the three appends together. Code that compares counts to notice a new text
    // relies on this, because here both the lines and their number may look the same as before.
    EXPECT_EQ(b.changeCount(), before + 1);
}

// The buffer keeps the place of the walk between calls, so the expectations depend on each other
// and their order matters.
TEST(CodeBuffer, SequentialWalk)
{
    QCodeBuffer empty;
    EXPECT_EQ(empty.getFirstLine(), nullptr);
    EXPECT_EQ(empty.getNextLine(), nullptr);
    QCodeBuffer b = bufferOf({"a", "b", "c"});
    EXPECT_EQ(b.getFirstLine()->text, QStringLiteral("a"));
    // Going back from the first line gives null but leaves the walk on it, so the next step
    // forward gives "b" and not "a" again.
    EXPECT_EQ(b.getPrevLine(), nullptr);
    EXPECT_EQ(b.getNextLine()->text, QStringLiteral("b"));
    EXPECT_EQ(b.getNextLine()->text, QStringLiteral("c"));
    // At the end the walk does step once past the last line and then stays there however often it
    // is asked, which is why the step back gives "c" and not "b".
    EXPECT_EQ(b.getNextLine(), nullptr);
    EXPECT_EQ(b.getNextLine(), nullptr);
    EXPECT_EQ(b.getPrevLine()->text, QStringLiteral("c"));
    EXPECT_EQ(b.getLine(-1), nullptr);
    EXPECT_EQ(b.getNextLine()->text, QStringLiteral("b"));
}

// The state kept with a line is the one it starts in, so parsing line n yields the state of line n
// + 1. The sync may stop as soon as the yielded state equals the stored one, and the parse counts
// below show that it does.
TEST(CodeBuffer, SyncParsesOnlyChangedLinesUntilTheStatesAgree)
{
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines.append(QStringLiteral("int v%1;").arg(i));
    QCodeBuffer b = bufferOf(lines);
    BlockCommentParser parser;
    b.setParser(&parser);
    b.syncHighlighting();
    EXPECT_EQ(parser.parses, 1000);
    EXPECT_EQ(b.line(999)->state, 0);

    // A change that does not spread: line 4 once for line 5's start state, line 5, stop.
    parser.parses = 0;
    b.setText(5, QStringLiteral("int changed;"));
    b.syncHighlighting();
    EXPECT_EQ(parser.parses, 2);
    // With no edit in between, a second sync must not parse at all; the count stays at 2.
    b.syncHighlighting();
    EXPECT_EQ(parser.parses, 2);

    // Opening a block comment re-colours every following line; closing it later stops there.
    parser.parses = 0;
    b.setText(5, QStringLiteral("int a; /* open"));
    b.setText(700, QStringLiteral("*/ int v;"));
    b.syncHighlighting();
    EXPECT_EQ(parser.parses, 1 + (700 - 5 + 1));
    EXPECT_EQ(b.line(6)->state, 1);
    EXPECT_EQ(b.line(700)->state, 1);
    EXPECT_EQ(b.line(701)->state, 0);

    // Two separate changed regions are both found.
    parser.parses = 0;
    b.setText(100, QStringLiteral("x"));
    b.setText(900, QStringLiteral("y"));
    b.syncHighlighting();
    EXPECT_EQ(parser.parses, 4);
}

// Edits of every kind (typing, line feeds, joins across lines, whole-line replacements, an
// opened and a closed comment), a few at a time with syncs between some of them: after each
// round the incremental sync must leave the states a full parse of the same text from scratch
// gives, and every line whose text is unchanged but whose start state changed (so its colours)
// must lie in the restated range the view repaints. Lines are told apart by a tag in their
// address field, which edits keep with the line.
TEST(CodeBuffer, IncrementalSyncAgreesWithAFullParseAndReportsEveryRestatedLine)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines.append(i % 37 == 5 ? QStringLiteral("x /* open") : i % 37 == 20 ? QStringLiteral("close */ y") : QStringLiteral("int v%1;").arg(i));
    QCodeBuffer b = bufferOf(lines);
    BlockCommentParser parser;
    b.setParser(&parser);
    b.syncHighlighting();
    // The first sync has given states to the whole text. Its range is taken and dropped, so that
    // round 0 is judged by its own edits.
    b.takeRestatedLines();
    const QString pieces[] = {"a", "/*", "*/", "\n", "q\nr", "/* x\n y */", "\n/*\n"};
    quint32 seed = 12345;
    auto next = [&seed](int n) {
        // Unsigned arithmetic wraps by definition, so a fixed seed gives the same edits on each
        // run. The low 8 bits are shifted away because in a generator of this kind they repeat
        // after short periods.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        QStringList textBefore;
        QList<int> stateBefore;
        for (int i = 0; i < b.count(); ++i) {
            // The tag is the line's index at the start of the round, and it is also the index into
            // the two lists filled here.
            b.line(i)->address = i;
            textBefore.append(b.text(i));
            stateBefore.append(b.line(i)->state);
        }
        for (int edits = 1 + next(3); edits > 0; --edits) {
            const int line = next(b.count());
            const int column = next(int(b.text(line).size()) + 1);
            switch (next(4)) {
            case 0:
                b.insertText({line, column}, pieces[next(7)]);
                break;
            case 1: {
                const int toLine = std::min(b.count() - 1, line + next(3));
                // On one line the end is the start plus 0 to 3, so it never lies before the start
                // but may lie past the line's end. On a later line it can be at any column, the
                // end included.
                const int toColumn = toLine == line ? column + next(4) : next(int(b.text(toLine).size()) + 1);
                b.deleteText({line, column}, {toLine, toColumn});
                break;
            }
            case 2:
                b.setText(line, next(2) ? QStringLiteral("/* set") : QStringLiteral("set */"));
                break;
            default:
                b.setText(line, QStringLiteral("plain"));
                break;
            }
            // A sync between edits (a paint, a measurement) whose restated lines the later
            // edits move.
            if (next(2))
                b.syncHighlighting();
        }
        // This sync is not left to chance, since the states are only comparable once the last edit
        // has been worked in. The range taken next has to cover the syncs between the edits too,
        // in the line numbers of the final text.
        b.syncHighlighting();
        const std::pair<int, int> restated = b.takeRestatedLines();

        QStringList text;
        for (const QCodeLine &l : b.lines())
            text.append(l.text);
        QCodeBuffer fresh = bufferOf(text);
        BlockCommentParser freshParser;
        fresh.setParser(&freshParser);
        fresh.syncHighlighting();
        for (int i = 0; i < b.count(); ++i) {
            ASSERT_EQ(b.line(i)->state, fresh.line(i)->state) << "line " << i;
            const int tag = b.line(i)->address;
            // Lines with a negative tag have no entry in the lists, and lines whose text was
            // edited are not asked for here. What remains are lines that change colour only
            // because of something above them, which nothing else would tell the view to repaint.
            if (tag >= 0 && textBefore.at(tag) == b.text(i) && stateBefore.at(tag) != b.line(i)->state) {
                EXPECT_LE(restated.first, i) << "line " << i;
                EXPECT_GE(restated.second, i) << "line " << i;
            }
        }
    }
}

TEST(CodeBuffer, SyntaxLineGivesTheStreamFromTheStoredState)
{
    QCodeBuffer b = bufferOf({"int a; /* x", "still */ int b"});
    EXPECT_EQ(CodeEditStream::plainText(b.syntaxLine(0)), QStringLiteral("int a; /* x"));
    EXPECT_EQ(b.syntaxLine(2), nullptr);
    BlockCommentParser parser;
    b.setParser(&parser);
    const std::vector<CodeEditRun> runs = CodeEditStream::runs(b.syntaxLine(1));
    const std::vector<CodeEditRun> expected = {
        {0, 8, CodeEditParser::Comment, 0},
        {8, 1, CodeEditParser::Text, 0},
        {9, 3, CodeEditParser::Keyword, 0},
        {12, 2, CodeEditParser::Text, 0},
    };
    EXPECT_EQ(runs, expected);
    EXPECT_GE(QCodeBuffer::parseBufferSize(), 1024);

    // A long line grows the shared buffer to 4 x L + 10 before the sync parses it.
    b.setText(0, QString(5000, QLatin1Char('a')));
    b.syncHighlighting();
    EXPECT_EQ(QCodeBuffer::parseBufferSize(), 4 * 5000 + 10);
}

TEST(CodeEditStream, SwitchesAndAttributes)
{
    // Each 0xFDD0 and the word after it form a switch and are not text, so run positions count
    // only the five letters. As the expected runs show, the attribute 0x400 holds from the first
    // switch on, 0x200 joins it for "d" alone, and the pair with 0x77 changes neither token nor
    // attributes. The closing 0 ends the stream.
    const ushort s[] = {0xFDD0, 0x0410, 'a', 0xFDD0, 3, 'b', 'c', 0xFDD0, 0x0210, 'd', 0xFDD0, 0x0211,
                        0xFDD0, 0x77, 'e', 0};
    EXPECT_TRUE(CodeEditStream::highlightsLine(s));
    const std::vector<CodeEditRun> expected = {
        {0, 1, 0, 0x400},
        {1, 2, 3, 0x400},
        {3, 1, 3, 0x600},
        {4, 1, 3, 0x400},
    };
    EXPECT_EQ(CodeEditStream::runs(s), expected);
    EXPECT_EQ(CodeEditStream::plainText(s), QStringLiteral("abcde"));
}

} // namespace

// The kept copy of the text: after each kind of edit, one alone or several between two syncs,
// the copy brought up to date equals the text taken whole, line for line.
TEST(CodeBuffer, TheKeptTextCopyEqualsTheWholeTextAfterEachKindOfEdit)
{
    using Edit = std::function<void(QCodeBuffer &)>;
    // The lambda copies the pointer and not the characters, which is fine for the string literals
    // passed below, as they live as long as the program.
    const auto insert = [](int line, int column, const char *text) {
        return Edit([=](QCodeBuffer &b) { b.insertText({line, column}, QString::fromLatin1(text)); });
    };
    const auto remove = [](int fromLine, int fromColumn, int toLine, int toColumn) {
        return Edit([=](QCodeBuffer &b) { b.deleteText({fromLine, fromColumn}, {toLine, toColumn}); });
    };
    // The list is captured by copy, because the temporary passed in the table is gone by the time
    // the edit runs.
    const auto reload = [](const QStringList &lines) {
        return Edit([=](QCodeBuffer &b) {
            b.clear();
            for (const QString &l : lines)
                b.append(l);
        });
    };
    // Several rows end with the line count they began with, so a copy that trusted the count would
    // miss them. Two lines added at 1 and two removed from 8 leave ten lines, but those between
    // have moved down by two.
    const struct {
        const char *name;
        std::vector<Edit> edits; // all made before one sync
    } cases[] = {
        {"a key in a line", {insert(3, 2, "x")}},
        {"a line feed", {insert(3, 2, "\n")}},
        {"a paste of many lines", {insert(4, 1, "p1\np2\np3\np4\np5\np6\np7\np8\np9")}},
        {"a paste at the start", {insert(0, 0, "s1\ns2\ns3\n")}},
        {"a paste at the end", {insert(9, 5, "\ne1\ne2")}},
        {"a paste beyond the last line", {insert(10, 0, "b1\nb2")}},
        {"a delete across lines", {remove(2, 1, 6, 2)}},
        {"a delete from the start", {remove(0, 0, 3, 0)}},
        {"a delete to the end", {remove(7, 0, 9, 99)}},
        {"a delete and its undo", {remove(2, 1, 6, 2), insert(2, 1, "2\n3\n4\n5\n6")}},
        {"a paste and its undo", {insert(4, 1, "p1\np2\np3"), remove(4, 1, 6, 2)}},
        {"edits far apart, lines added above and removed below", {insert(1, 0, "u\nv\n"), remove(8, 0, 10, 0)}},
        {"edits far apart, lines removed above and added below", {remove(0, 0, 2, 0), insert(7, 1, "w\nx\ny\n")}},
        {"lines removed below an edit above", {insert(1, 1, "k"), remove(6, 0, 8, 0)}},
        {"lines added below an edit above", {insert(1, 1, "k"), insert(8, 0, "m\nn\n")}},
        {"a line set past the end", {[](QCodeBuffer &b) { b.setText(b.count(), QStringLiteral("tail")); }}},
        {"a line set in place", {[](QCodeBuffer &b) { b.setText(5, QStringLiteral("five")); }}},
        {"a reload with fewer lines", {reload({"r0", "r1"})}},
        {"a reload with more lines", {reload({"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "ra", "rb"})}},
        {"everything removed", {remove(0, 0, 9, 99)}},
    };
    const QStringList start = {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QCodeBuffer b = bufferOf(start);
        QStringList copy;
        b.syncTextCopy(copy);
        // The copy has to be right before the edits start, since the next sync is given this same
        // list to bring up to date.
        ASSERT_EQ(copy, start);
        for (const Edit &e : c.edits)
            e(b);
        b.syncTextCopy(copy);
        EXPECT_EQ(copy, linesOf(b));
        // A later single edit still lands on the right line.
        b.insertText({0, 0}, QStringLiteral("z"));
        // After a change in the first line, this adds a line just before the last one, so the
        // changed span runs over nearly the whole text. It also shows that the span of the sync
        // before is not carried over.
        b.insertText({b.count() - 1, 0}, QStringLiteral("y\n"));
        b.syncTextCopy(copy);
        EXPECT_EQ(copy, linesOf(b));
    }
}

// A long run of edits of every kind, synced after a varying number of them (a fixed seed),
// keeps the copy equal to the whole text; a list that is not the kept copy is taken whole.
TEST(CodeBuffer, TheKeptTextCopyFollowsALongRunOfEdits)
{
    QCodeBuffer b;
    for (int i = 0; i < 40; ++i)
        b.append(QStringLiteral("line %1").arg(i));
    QStringList copy;
    b.syncTextCopy(copy);
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        // The lower limit of 1 keeps the remainder defined for an n of 0.
        return int((seed >> 8) % quint32(std::max(1, n)));
    };
    int syncs = 0;
    for (int step = 0; step < 3000; ++step) {
        const int n = b.count();
        // The line may equal the count, the place just past the text, and the column may lie past
        // the end of a short line, so the limits are exercised along with ordinary positions.
        const int line = next(n + 1);
        const int column = next(4);
        switch (next(5)) {
        case 0: b.insertText({line, column}, QStringLiteral("k")); break;
        // A prefix of 1 to 5 characters, from "a" to the whole piece, brings in zero, one or two
        // line feeds.
        case 1: b.insertText({line, column}, QStringLiteral("a\nb\nc").left(1 + next(5))); break;
        case 2: {
            const CodeBufferPosition end{std::min(n, line + next(4)), next(4)};
            // Both positions may fall on the same line in either order, so they are sorted before
            // the call.
            b.deleteText(std::min(end, CodeBufferPosition{line, column}), std::max(end, CodeBufferPosition{line, column}));
            break;
        }
        case 3: if (line < n) b.setText(line, QStringLiteral("set %1").arg(step)); break;
        case 4:
            if (b.count() > 200 || next(50) == 0) {
                b.clear();
                // The bound is drawn again on each pass, so reloads are mostly short; they hold at
                // most 29 lines and can be empty.
                for (int i = 0; i < next(30); ++i)
                    b.append(QStringLiteral("reload %1").arg(i));
            }
            break;
        }
        if (next(4) == 0) {
            b.syncTextCopy(copy);
            ++syncs;
            ASSERT_EQ(copy, linesOf(b)) << "step " << step;
        }
    }
    // A sync falls on about one step in four, some 750 of 3000. The limit makes sure the
    // comparison inside the loop really ran often.
    EXPECT_GT(syncs, 500);
    QStringList other = {"not", "the", "copy"};
    b.insertText({0, 0}, QStringLiteral("q"));
    // The foreign list is told apart by its length here, so the test makes sure the lengths
    // differ. It says nothing about a foreign list of equal length.
    ASSERT_NE(b.count(), int(other.size()));
    b.syncTextCopy(other);
    EXPECT_EQ(other, linesOf(b));
}
