// Line tracking through edits: the rule's cases, the per-file routing, and real edits whose line
// mapping GNU diff computes from the old and new text.
#include "ide/langs/LineTracker.h"
#include "tests/common/TestUtil.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dravo::test::runTool;

namespace {

// One call on the tracker. Track uses only the line, Change the line and the delta, and Clear
// neither, so the tables fill the unused numbers with 0.
struct Step
{
    enum Op { Track, Change, Clear } op;
    int line;
    int delta;
};

// The steps run in order on a tracker of their own, and only then is each recorded line of expect
// looked up. The answer is -1 when the line was removed, or when it was not tracked and the
// tracker keeps no history.
struct Case
{
    const char *name;
    bool history;
    std::vector<Step> steps;
    std::vector<std::pair<int, int>> expect; // recorded line -> current
};

} // namespace

TEST(LineTracker, RuleCases)
{
    const Case cases[] = {
        {"insert above then remove it then insert", false,
         {{Step::Track, 10, 0}, {Step::Change, 3, 2}}, {{10, 12}}},
        {"removed block", false,
         {{Step::Track, 10, 0}, {Step::Change, 3, 2}, {Step::Change, 11, -3}, {Step::Change, 1, 5}}, {{10, -1}}},
        {"insert at the line moves it", false, {{Step::Track, 10, 0}, {Step::Change, 10, 1}}, {{10, 11}}},
        {"insert below leaves it", false, {{Step::Track, 10, 0}, {Step::Change, 11, 1}}, {{10, 10}}},
        {"block over 5 and 6", false,
         {{Step::Track, 6, 0}, {Step::Track, 7, 0}, {Step::Change, 5, -2}}, {{6, -1}, {7, 5}}},
        {"zero delta", false, {{Step::Track, 4, 0}, {Step::Change, 1, 0}}, {{4, 4}}},
        {"untracked without history", false, {{Step::Track, 4, 0}, {Step::Change, 1, 3}}, {{9, -1}}},
        {"untracked with history", true,
         {{Step::Track, 4, 0}, {Step::Change, 1, 3}, {Step::Change, 20, -2}}, {{9, 12}, {16, 19}, {18, -1}, {22, 23}}},
        {"track again resets", false,
         {{Step::Track, 10, 0}, {Step::Change, 1, 4}, {Step::Track, 10, 0}}, {{10, 10}}},
        {"clear forgets", true, {{Step::Track, 10, 0}, {Step::Change, 1, 4}, {Step::Clear, 0, 0}}, {{10, 10}}},
        {"clear forgets without history", false,
         {{Step::Track, 10, 0}, {Step::Change, 1, 4}, {Step::Clear, 0, 0}}, {{10, -1}}},
    };
    for (const Case &c : cases) {
        LineTracker t(Path(QStringLiteral("/tmp/a.c")), c.history);
        for (const Step &s : c.steps) {
            if (s.op == Step::Track)
                t.track(s.line);
            else if (s.op == Step::Change)
                t.changed(s.line, s.delta);
            else
                t.clear();
        }
        for (auto [line, now] : c.expect)
            EXPECT_EQ(t.getLineNumber(line), now) << c.name << " line " << line;
    }
    // Extreme values neither overflow nor wrap.
    EXPECT_EQ(LineTracker::computeLine(INT_MAX - 1, {INT_MAX - 2, INT_MIN}), -1);
    EXPECT_EQ(LineTracker::computeLine(5, {1, INT_MIN}), -1);
}

TEST(LineTracker, FilesAreKeptApartAndSorted)
{
    FileLineTracker f(false);
    const Path a(QStringLiteral("/src/a.c")), b(QStringLiteral("/src/b.c")), c(QStringLiteral("/src/c.c"));
    f.changed(a, 1, 5); // no tracker yet: recorded nowhere
    f.track(c, 3);
    f.track(a, 3);
    f.track(b, 3);
    f.changed(b, 1, 2);
    // Still 3 and not 8: the change came before this file was tracked, and it is not applied
    // afterwards.
    EXPECT_EQ(f.getLineNumber(a, 3), 3);
    EXPECT_EQ(f.getLineNumber(b, 3), 5);
    EXPECT_EQ(f.getLineNumber(c, 3), 3);
    EXPECT_EQ(f.getLineNumber(Path(QStringLiteral("/src/d.c")), 3), -1);
    const auto kids = f.findChildren<LineTracker *>(QStringLiteral("line-tracker"));
    EXPECT_EQ(kids.size(), 3);
    f.clear();
    EXPECT_EQ(f.getLineNumber(a, 3), -1);
    // The trackers must be gone as soon as clear() returns; no event loop runs here, so objects
    // left to deleteLater() would still be found.
    EXPECT_TRUE(f.findChildren<LineTracker *>().isEmpty());
}

// Random edits applied to a text: each reported as the editor does (first line affected,
// 1-based; signed count), then the mapping of every old line is compared with GNU diff's
// unchanged groups (lines outside them map to -1). Edits that insert or remove whole lines keep
// every other line's identity, so diff's answer is the exact one when lines are unique.
TEST(LineTracker, FollowsRealEditsAsDiffSees)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(94);
    for (int round = 0; round < 20; ++round) {
        QStringList text;
        const int n = 30 + int(rng.bounded(40));
        for (int i = 0; i < n; ++i)
            text << QStringLiteral("line %1 of the original").arg(i + 1);
        const QStringList old = text;
        FileLineTracker f(false);
        const Path p(dir.filePath(QStringLiteral("t.c")));
        // Without history only tracked lines are followed, so every line is tracked before the
        // first edit.
        for (int i = 1; i <= n; ++i)
            f.track(p, i);
        int fresh = 0;
        const int edits = 1 + int(rng.bounded(6));
        for (int e = 0; e < edits; ++e) {
            if (rng.bounded(2) == 0 || text.size() < 4) {
                const int at = int(rng.bounded(text.size() + 1)); // insert before 0-based at
                const int count = 1 + int(rng.bounded(4));
                for (int k = 0; k < count; ++k)
                    text.insert(at, QStringLiteral("inserted %1").arg(++fresh));
                f.changed(p, at + 1, count);
            } else {
                const int at = int(rng.bounded(text.size()));
                // Cut to the lines left from the chosen one on: with 10 lines and at = 8 the count
                // is 1 or 2. Six edits of at most four lines leave at least 6 of the 30 or more
                // lines, so the text never becomes empty.
                const int count = 1 + int(rng.bounded(qMin(4, int(text.size()) - at)));
                text.remove(at, count);
                f.changed(p, at + 1, -count);
            }
        }
        dravo::test::writeFile(dir.filePath(QStringLiteral("old")), (old.join('\n') + '\n').toUtf8());
        dravo::test::writeFile(dir.filePath(QStringLiteral("new")), (text.join('\n') + '\n').toUtf8());
        // diff prints a row only for the groups both files share: first and last line in the old
        // file (lower-case letters), then in the new one (upper-case). The empty formats silence
        // the other groups.
        const auto r = runTool(QStringLiteral("diff"),
                               {QStringLiteral("--unchanged-group-format=%df %dl %dF %dL\n"),
                                QStringLiteral("--old-group-format="), QStringLiteral("--new-group-format="),
                                QStringLiteral("--changed-group-format="), dir.filePath(QStringLiteral("old")),
                                dir.filePath(QStringLiteral("new"))});
        // diff exits with 1 when the files differ and with 0 when they are equal, as when a
        // removal undoes an insertion; 2 means trouble.
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err.constData();
        std::vector<int> expected(size_t(n) + 1, -1);
        for (const QByteArray &row : r.out.split('\n')) {
            const QList<QByteArray> v = row.simplified().split(' ');
            if (v.size() != 4)
                continue;
            // A row "5 9 7 11" maps 5 to 7 and 9 to 11. The fourth number is not needed, as an
            // unchanged group is equally long on both sides.
            const int of = v[0].toInt(), ol = v[1].toInt(), nf = v[2].toInt();
            for (int k = of; k <= ol; ++k)
                expected[size_t(k)] = nf + (k - of);
        }
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(f.getLineNumber(p, i), expected[size_t(i)]) << "round " << round << " line " << i;
    }
}
