// The line difference engine: its documented results, and against GNU diff on a table of file
// pairs (the number of unchanged lines equals diff --minimal's, in each whitespace mode, and the
// entries applied as an edit script to the left file give the right file).
#include "ide/toolwindows/core/Diff.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

using dravo::test::runTool;

namespace {

// Decodes each literal as UTF-8, so the three bytes "\xe2\x82\xac" become one character above
// 0xFF, which the wide character cases need.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

// The entries applied to the left lines from the last to the first, as ed applies a script.
QStringList applyEntries(const QStringList &left, const QStringList &right, QList<DiffEntry> entries)
{
    // Working from the highest left line down keeps the line numbers of the entries still to come
    // valid, since each edit shifts only the lines after it.
    std::sort(entries.begin(), entries.end(),
              [](const DiffEntry &a, const DiffEntry &b) { return a.leftStart > b.leftStart; });
    QStringList out = left;
    for (const DiffEntry &e : entries) {
        // A deletion's rightStart names the right line before the gap, so taking mid() there would
        // add a line that is already in place. For the other kinds the range is inclusive and
        // 1-based: 4 to 5 becomes mid(3, 2).
        const QStringList added = e.kind == DiffEntry::Deleted
            ? QStringList() : right.mid(e.rightStart - 1, e.rightEnd - e.rightStart + 1);
        if (e.kind == DiffEntry::Inserted) {
            // leftStart is the 1-based line to insert after, which is also the 0-based index of
            // the new line: 3 inserts at index 3, and 0 at the front.
            for (int i = 0; i < added.size(); ++i)
                out.insert(e.leftStart + i, added[i]);
        } else {
            out.remove(e.leftStart - 1, e.leftEnd - e.leftStart + 1);
            for (int i = 0; i < added.size(); ++i)
                out.insert(e.leftStart - 1 + i, added[i]);
        }
    }
    return out;
}

// The number of left lines the engine matched, which is the length of its common subsequence.
// Insertions are skipped because their leftStart = leftEnd would otherwise count as one removed
// line.
int unchangedLines(int leftCount, const QList<DiffEntry> &entries)
{
    int removed = 0;
    for (const DiffEntry &e : entries)
        if (e.kind != DiffEntry::Inserted)
            removed += e.leftEnd - e.leftStart + 1;
    return leftCount - removed;
}

// Unchanged lines by GNU diff's normal output: the left count less every line its d and c
// commands name.
int gnuUnchangedLines(const QStringList &left, const QStringList &right, const QStringList &options)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    const QString b = dir.filePath(QStringLiteral("b.txt"));
    auto text = [](const QStringList &lines) {
        // Every line gets its newline, the last one too, because diff takes a last line without
        // one as different from the same text with one. An empty list must give an empty file, as
        // a lone newline would be one empty line.
        return lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    };
    dravo::test::writeFile(a, text(left));
    dravo::test::writeFile(b, text(right));
    // Without --minimal diff may settle for a larger set of changes than necessary, and its count
    // would then be no measure of the longest common subsequence.
    const auto result = runTool(QStringLiteral("diff"), QStringList(options) << QStringLiteral("--minimal") << a << b);
    // diff exits with 0 for equal files and 1 for different ones; higher codes mean trouble.
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << "diff is missing or failed: " << result.err.constData();
    // Matches command lines such as "5,7d4", "2c2,3" or "3a4". The anchors keep file text out:
    // diff starts those lines with "<" or ">", and its separator is "---".
    static const QRegularExpression command(QStringLiteral("^(\\d+)(?:,(\\d+))?([acd])(\\d+)(?:,(\\d+))?$"));
    int removed = 0;
    for (const QByteArray &line : result.out.split('\n')) {
        const auto m = command.match(QString::fromUtf8(line));
        // An "a" command names the left line it appends after, which stays unchanged.
        if (!m.hasMatch() || m.captured(3) == QLatin1String("a"))
            continue;
        // A single line is written without a comma, so "2c2,3" counts one left line and "5,7d4"
        // counts three.
        const int from = m.captured(1).toInt();
        const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
        removed += to - from + 1;
    }
    return int(left.size()) - removed;
}

struct Pair
{
    const char *name;
    QStringList left;
    QStringList right;
};

// Draws with repetition, so a small pool gives many duplicate lines and therefore many possible
// matches. The pool must not be empty.
QStringList randomLines(QRandomGenerator &random, int count, const QStringList &pool)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pool[int(random.bounded(quint32(pool.size())))];
    return out;
}

QStringList edited(QRandomGenerator &random, QStringList lines, const QStringList &pool, int edits)
{
    for (int e = 0; e < edits; ++e) {
        // The position may be one past the end, where an insertion appends and the other two edits
        // do nothing. A replacement may also draw the text already there, so `edits` is an upper
        // limit on the changes, not their number.
        const int at = int(random.bounded(quint32(lines.size() + 1)));
        switch (random.bounded(3)) {
        case 0: lines.insert(at, pool[int(random.bounded(quint32(pool.size())))]); break;
        case 1: if (at < lines.size()) lines.removeAt(at); break;
        default: if (at < lines.size()) lines[at] = pool[int(random.bounded(quint32(pool.size())))]; break;
        }
    }
    return lines;
}

// Eight fixed edge cases followed by 40 random pairs. The same seed and pool give the same pairs
// on each run, so a failure can be repeated.
std::vector<Pair> filePairs(const QStringList &pool, quint32 seed)
{
    std::vector<Pair> pairs = {
        {"empty against lines", {}, L({"a", "b", "c"})},
        {"lines against empty", L({"a", "b", "c"}), {}},
        {"insert at top", L({"c", "d"}), L({"a", "b", "c", "d"})},
        {"delete at end", L({"a", "b", "c", "d"}), L({"a", "b"})},
        {"reversed", L({"a", "b", "c", "d", "e"}), L({"e", "d", "c", "b", "a"})},
        {"interleaved", L({"a", "x", "b", "x", "c", "x"}), L({"x", "a", "x", "b", "x", "c"})},
        {"all equal lines of different counts", L({"q", "q", "q", "q"}), L({"q", "q", "q", "q", "q", "q", "q"})},
        {"empty lines", L({"", "a", "", "", "b"}), L({"", "", "a", "b", ""})},
    };
    QRandomGenerator random(seed);
    for (int i = 0; i < 40; ++i) {
        // The upper bound is exclusive: 1 to 159 lines here, and 1 to 19 edits below.
        const int n = int(random.bounded(1, 160));
        const QStringList left = randomLines(random, n, pool);
        pairs.push_back({"random", left, edited(random, left, pool, int(random.bounded(1, 20)))});
    }
    return pairs;
}

} // namespace

TEST(DiffEngine, DocumentedResults)
{
    struct Case
    {
        const char *name;
        QStringList left;
        QStringList right;
        QList<DiffEntry> expected;
    };
    const QStringList ten = L({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    QStringList deleted5to7 = ten;
    deleted5to7.remove(4, 3);
    QStringList insertedAfter3 = ten;
    insertedAfter3.insert(3, QStringLiteral("new"));
    // Expected entries read leftStart, leftEnd, rightStart, rightEnd, kind. In the wide character
    // case the literals are split because a hex escape takes in every hex digit that follows, and
    // "a" and "b" are hex digits.
    const std::vector<Case> cases = {
        {"equal lists", ten, ten, {}},
        {"two empty lists", {}, {}, {}},
        {"empty left", {}, L({"a", "b", "c"}), {{0, 0, 1, 3, 0}}},
        {"empty right", L({"a", "b"}), {}, {{1, 2, 0, 0, 1}}},
        {"insert after line 3", ten, insertedAfter3, {{3, 3, 4, 4, 0}}},
        {"insert before the first line", L({"b"}), L({"a", "b"}), {{0, 0, 1, 1, 0}}},
        {"delete 5..7", ten, deleted5to7, {{5, 7, 4, 4, 1}}},
        {"change", L({"a", "b", "c"}), L({"a", "x", "y", "c"}), {{2, 2, 2, 3, 2}}},
        {"last line changed", L({"a", "b"}), L({"a", "c"}), {{2, 2, 2, 2, 2}}},
        {"wide characters differ", L({"\xe2\x82\xac" "a"}), L({"\xe2\x82\xac" "b"}), {{1, 1, 1, 1, 2}}},
    };
    Diff engine;
    for (const Case &c : cases)
        EXPECT_EQ(engine.diff(c.left, c.right), c.expected) << c.name;
}

TEST(DiffEngine, DescendingOrderIsTheReverse)
{
    Diff ascending;
    Diff descending;
    descending.outputOrder = 'e';
    const QStringList left = L({"a", "b", "c", "d", "e", "f"});
    const QStringList right = L({"x", "b", "c", "e", "f", "g"});
    QList<DiffEntry> up = ascending.diff(left, right);
    QList<DiffEntry> down = descending.diff(left, right);
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(up, down);
    EXPECT_EQ(up.size(), 3);
}

TEST(DiffEngine, EqualHashesAreVerifiedAgainstTheText)
{
    Diff engine;
    // 'A' + ('B' << 7) == 0xC1 + ('A' << 7): the folded sums agree.
    const QString a = QStringLiteral("AB");
    const QString b = QString(QChar(0xC1)) + QLatin1Char('A');
    // Both sums are 0x2141 (0x41 + 0x2100 and 0xC1 + 0x2080). Should the hash change so that the
    // two no longer collide, the test stops here instead of passing without testing anything.
    ASSERT_EQ(engine.hashOf(a), engine.hashOf(b));
    ASSERT_NE(a, b);
    const struct
    {
        const char *name;
        QStringList left, right;
    } cases[] = {
        {"only line", {a}, {b}},
        {"middle line", {QStringLiteral("x"), a, QStringLiteral("y")}, {QStringLiteral("x"), b, QStringLiteral("y")}},
        {"last line", {QStringLiteral("x"), QStringLiteral("y"), a}, {QStringLiteral("x"), QStringLiteral("z"), b}},
        {"among equal lines", {a, QStringLiteral("m"), a}, {QStringLiteral("m"), b, QStringLiteral("m")}},
    };
    for (const auto &c : cases) {
        const QList<DiffEntry> entries = engine.diff(c.left, c.right);
        // The lists differ in every case, so an empty result would mean that a collision had
        // passed for a match.
        EXPECT_FALSE(entries.isEmpty()) << c.name;
        EXPECT_EQ(applyEntries(c.left, c.right, entries), c.right) << c.name;
    }
}

TEST(DiffEngineOracle, LinesWithEqualHashesNeverHideAMatch)
{
    // a and b fold to one 16-bit hash: had they shared a class, the chain would take a for b
    // (later dropped by the verification) in place of the real match c, as in the second case.
    Diff engine;
    const QString a = QStringLiteral("AB");
    const QString b = QString(QChar(0xC1)) + QLatin1Char('A');
    ASSERT_EQ(engine.hashOf(a), engine.hashOf(b));
    const QString c = QStringLiteral("c");
    // In the first two cases "c" is the only real match, so one line must stay unchanged; a chain
    // built on a and b would leave none. The third has two real matches among alternating
    // collisions.
    const struct
    {
        const char *name;
        QStringList left, right;
    } cases[] = {
        {"match first", {a, c}, {c, b}},
        {"match last", {c, a}, {b, c}},
        {"runs", {c, a, c, a, c}, {b, c, b, c, b}},
    };
    for (const auto &k : cases) {
        const QList<DiffEntry> entries = engine.diff(k.left, k.right);
        EXPECT_EQ(unchangedLines(int(k.left.size()), entries), gnuUnchangedLines(k.left, k.right, {})) << k.name;
        EXPECT_EQ(applyEntries(k.left, k.right, entries), k.right) << k.name;
    }
}

TEST(DiffEngine, WhitespaceModes)
{
    struct Case
    {
        int mode;
        const char *left, *right;
        bool equal;
    };
    // Mode 1 shortens leading whitespace to one blank but does not drop it: " a" differs from "a",
    // yet "\t a" equals " a".
    const Case cases[] = {
        {1, "a  b", "a b", true},
        {1, "a b  \t", "a b", true},
        {1, " a", "a", false},
        {1, "\t a", " a", true},
        {1, "ab", "a b", false},
        {2, "a b", "ab", true},
        {2, " a\tb ", "ab", true},
        {2, "ab", "ac", false},
        {0, "a b", "a  b", false},
        // Above 0xFF nothing is whitespace to the verification, so the letters count in full.
        {2, "\xe2\x82\xac" "a", "\xe2\x82\xac" "b", false},
    };
    for (const Case &c : cases) {
        Diff engine;
        engine.whitespaceMode = uchar(c.mode);
        const QStringList left{QString::fromUtf8(c.left)};
        const QStringList right{QString::fromUtf8(c.right)};
        // Each list holds a single line, so an empty result says exactly that the two lines count
        // as equal.
        EXPECT_EQ(engine.diff(left, right).isEmpty(), c.equal) << c.mode << " '" << c.left << "' '" << c.right << "'";
    }
}

TEST(DiffEngine, ReusedObjectGivesIndependentResults)
{
    Diff engine;
    EXPECT_EQ(engine.diff(L({"a"}), L({"b"})).size(), 1);
    EXPECT_EQ(engine.diff(L({"a", "b"}), L({"a", "b", "c"})), (QList<DiffEntry>{{2, 2, 3, 3, 0}}));
    EXPECT_TRUE(engine.diff(L({"a"}), L({"a"})).isEmpty());
}

TEST(DiffEngineOracle, LongestCommonSubsequenceAndEditScriptAgreeWithGnuDiff)
{
    const QStringList pool = L({"int a;", "int b;", "}", "{", "", "return 0;", "x++;", "// note"});
    Diff engine;
    for (const Pair &p : filePairs(pool, 117)) {
        const QList<DiffEntry> entries = engine.diff(p.left, p.right);
        // The entries themselves are not compared with diff's, since several longest subsequences
        // can exist. The count shows that the result is minimal, and the script below that it is
        // correct; replacing the whole file would pass the second check alone.
        EXPECT_EQ(unchangedLines(int(p.left.size()), entries), gnuUnchangedLines(p.left, p.right, {}))
            << p.name << " " << p.left.join(QLatin1Char('|')).toStdString() << " / "
            << p.right.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(applyEntries(p.left, p.right, entries), p.right) << p.name;
    }
}

TEST(DiffEngineOracle, WhitespaceModesAgreeWithGnuDiff)
{
    // Lines that differ in the amount of inner and trailing whitespace (diff -b, mode 1) and in
    // whitespace anywhere (diff -w, mode 2).
    const QStringList pool = L({"int a;", "int  a;", "int\ta; ", "inta;", "x = 1;", "x=1;", "x = 1;\t", "}", "} "});
    const struct
    {
        int mode;
        const char *option;
    } modes[] = {{1, "-b"}, {2, "-w"}};
    for (const auto &m : modes) {
        Diff engine;
        engine.whitespaceMode = uchar(m.mode);
        // The seeds are 8 for mode 1 and 9 for mode 2, so each mode gets its own random pairs.
        for (const Pair &p : filePairs(pool, 7 + m.mode)) {
            const QList<DiffEntry> entries = engine.diff(p.left, p.right);
            // Only the count is compared. Lines that match in these modes may differ in their
            // whitespace, so applying the entries would keep the left spelling and need not give
            // the right list exactly.
            EXPECT_EQ(unchangedLines(int(p.left.size()), entries),
                      gnuUnchangedLines(p.left, p.right, {QString::fromLatin1(m.option)}))
                << m.option << " " << p.left.join(QLatin1Char('|')).toStdString() << " / "
                << p.right.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST(DiffEngine, EqualLinesInBulkStayFast)
{
    // Thousands of equal lines between two changes: every pair of them is a match.
    QStringList left(20000, QStringLiteral("same"));
    QStringList right = left;
    // "head" at the start of one list and "tail" at the end of the other leave no common prefix or
    // suffix to trim, so the full matching has to deal with some 400 million equal pairs.
    left.prepend(QStringLiteral("head"));
    right.append(QStringLiteral("tail"));
    right.removeAt(100);
    Diff engine;
    const QList<DiffEntry> entries = engine.diff(left, right);
    EXPECT_EQ(applyEntries(left, right, entries), right);
    // The right list keeps 19999 of the equal lines after the removal, and each of them can be
    // matched; on the left only "head" and one "same" are left over.
    EXPECT_EQ(unchangedLines(int(left.size()), entries), 19999);
}
