// The line diff (its hunks against GNU diff's shortest edit scripts on generated texts) and a
// reload of the editor model through it: marks of kept lines and the caret stay on their lines.
#include "ide/editor/core/LineDiff.h"
#include "ide/editor/core/tests/ModelSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using linediff::Hunk;

QStringList lines(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The new text made from the old one by the hunks: what holds between them is kept.
QStringList apply(const QStringList &before, const QStringList &after, const std::vector<Hunk> &hunks)
{
    QStringList out;
    int at = 0;
    for (const Hunk &h : hunks) {
        out += before.mid(at, h.oldStart - at);
        out += after.mid(h.newStart, h.newCount);
        at = h.oldStart + h.oldCount;
    }
    out += before.mid(at);
    return out;
}

TEST(LineDiff, HunksOfSmallChanges)
{
    struct Case {
        const char *before, *after;
        std::vector<Hunk> hunks;
    } cases[] = {
        {"a,b,c", "a,b,c", {}},
        {"a,b,c", "a,b,c,d", {{3, 0, 3, 1}}},
        {"a,b,c", "x,a,b,c", {{0, 0, 0, 1}}},
        {"a,b,c", "a,c", {{1, 1, 1, 0}}},
        {"a,b,c", "a,B,c", {{1, 1, 1, 1}}},
        {"a,b,c,d,e", "a,x,c,d,e,f", {{1, 1, 1, 1}, {5, 0, 5, 1}}},
        {"", "a,b", {{0, 0, 0, 2}}},
        {"a,b", "", {{0, 2, 0, 0}}},
        {"a,b,c", "x,y", {{0, 3, 0, 2}}},
        // A repeated line: the shortest script keeps both blocks around the inserted one.
        {"a,b,a,b", "a,b,x,a,b", {{2, 0, 2, 1}}},
    };
    for (const Case &c : cases) {
        const QStringList before = lines(c.before), after = lines(c.after);
        EXPECT_EQ(linediff::diff(before, after), c.hunks) << c.before << " -> " << c.after;
    }
}

TEST(LineDiff, MapsLinesThroughHunks)
{
    // a b c d e -> a x c d e f: b edited, f appended.
    const std::vector<Hunk> hunks{{1, 1, 1, 1}, {5, 0, 5, 1}};
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(linediff::mapLine(hunks, line), line);
    // Two lines in the middle deleted: the lines after move up; a deleted line goes to the
    // line after the hunk.
    const std::vector<Hunk> deleted{{2, 2, 2, 0}};
    EXPECT_EQ(linediff::mapLine(deleted, 1), 1);
    EXPECT_EQ(linediff::mapLine(deleted, 2), 2);
    EXPECT_EQ(linediff::mapLine(deleted, 3), 2);
    EXPECT_EQ(linediff::mapLine(deleted, 6), 4);
    // Three lines at the top inserted: every line moves down by three.
    const std::vector<Hunk> inserted{{0, 0, 0, 3}};
    EXPECT_EQ(linediff::mapLine(inserted, 0), 3);
    EXPECT_EQ(linediff::mapLine(inserted, 9), 12);
}

// GNU diff's count of deleted and inserted lines of a shortest edit script.
int gnuDiffCost(const QStringList &before, const QStringList &after, QTemporaryDir &dir)
{
    const auto write = [&](const char *name, const QStringList &text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        for (const QString &l : text)
            f.write(l.toUtf8() + '\n');
        return f.fileName();
    };
    const QString a = write("a", before), b = write("b", after);
    QProcess p;
    p.start(QStringLiteral("diff"), {QStringLiteral("--minimal"), a, b});
    if (!p.waitForFinished(60000))
        return -1;
    int cost = 0;
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("< ")) || l.startsWith(QLatin1String("> ")))
            ++cost;
    return cost;
}

TEST(LineDiff, AsShortAsGnuDiffOnGeneratedTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator random(161);
    for (int round = 0; round < 60; ++round) {
        // Few distinct lines make many equal lines, where a poor script shows.
        const int alphabet = 2 + int(random.bounded(6));
        QStringList before;
        for (int i = int(random.bounded(80)); i > 0; --i)
            before << QStringLiteral("line %1").arg(random.bounded(alphabet));
        QStringList after = before;
        for (int edits = int(random.bounded(12)); edits > 0; --edits) {
            const int at = after.isEmpty() ? 0 : int(random.bounded(int(after.size()) + 1));
            switch (random.bounded(3)) {
            case 0: after.insert(at, QStringLiteral("line %1").arg(random.bounded(alphabet + 2))); break;
            case 1:
                if (at < after.size())
                    after.removeAt(at);
                break;
            default:
                if (at < after.size())
                    after[at] = QStringLiteral("edited %1").arg(random.bounded(3));
            }
        }
        const std::vector<Hunk> hunks = linediff::diff(before, after);
        ASSERT_EQ(apply(before, after, hunks), after) << round;
        int cost = 0;
        for (size_t i = 0; i < hunks.size(); ++i) {
            cost += hunks[i].oldCount + hunks[i].newCount;
            if (i > 0)
                EXPECT_GT(hunks[i].oldStart, hunks[i - 1].oldStart + hunks[i - 1].oldCount - 1) << round;
            EXPECT_GT(hunks[i].oldCount + hunks[i].newCount, 0) << round;
        }
        const int theirs = gnuDiffCost(before, after, dir);
        ASSERT_GE(theirs, 0) << "diff did not run";
        EXPECT_EQ(cost, theirs) << "round " << round;
    }
}

TEST(LineDiff, PastTheEditBoundTheMiddleIsOneHunk)
{
    QStringList before, after;
    for (int i = 0; i < 50; ++i) {
        before << QStringLiteral("a%1").arg(i);
        after << QStringLiteral("b%1").arg(i);
    }
    before.prepend(QStringLiteral("head"));
    after.prepend(QStringLiteral("head"));
    const std::vector<Hunk> hunks = linediff::diff(before, after, 10);
    ASSERT_EQ(hunks.size(), 1u);
    EXPECT_EQ(hunks[0], (Hunk{1, 50, 1, 50}));
    EXPECT_EQ(apply(before, after, hunks), after);
}

// The marks the model's notifications move, as the bookmark list moves them: an insertion of
// n at L moves the marks from L on; a deletion of n at L drops those of [L, L + n) and moves
// the later ones up.
std::set<int> follow(std::set<int> marks, const std::vector<std::pair<int, int>> &changes)
{
    for (const auto &[line, delta] : changes) {
        std::set<int> moved;
        for (int m : marks) {
            if (m < line)
                moved.insert(m);
            else if (delta > 0)
                moved.insert(m + delta);
            else if (m >= line - delta)
                moved.insert(m + delta);
        }
        marks = moved;
    }
    return marks;
}

TEST(LineDiff, ReloadKeepsMarksAndCaretOnTheirLines)
{
    struct Case {
        const char *name;
        const char *after; // the file's new text; the model shows l0..l9
        std::set<int> marks;
        int caret;
    } cases[] = {
        // One line appended at the end: nothing moves (a shift by the count moved every mark).
        {"appended", "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nnew\n", {2, 4, 5, 8}, 6},
        {"last deleted", "l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\n", {2, 4, 5, 8}, 6},
        {"two inserted after l3", "l0\nl1\nl2\nl3\nx\ny\nl4\nl5\nl6\nl7\nl8\nl9\n", {2, 6, 7, 10}, 8},
        {"l1 deleted", "l0\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n", {1, 3, 4, 7}, 5},
        {"l4 edited", "l0\nl1\nl2\nl3\nL4\nl5\nl6\nl7\nl8\nl9\n", {2, 4, 5, 8}, 6},
    };
    for (const Case &c : cases) {
        RecordingModel model;
        ASSERT_TRUE(model.loadBytes("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\n", QStringLiteral("Default")));
        model.setCaret({6, 1}, false);
        model.resetCounts();
        ASSERT_TRUE(model.reloadBytes(c.after, QStringLiteral("Default"))) << c.name;
        EXPECT_EQ(model.fileBytes(), QByteArray(c.after)) << c.name;
        EXPECT_EQ(follow({2, 4, 5, 8}, model.linesChanged), c.marks) << c.name;
        EXPECT_EQ(model.caret().line, c.caret) << c.name;
        EXPECT_FALSE(model.modified()) << c.name;
    }
}

} // namespace
