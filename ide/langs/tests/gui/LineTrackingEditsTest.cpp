// Diagnostics following real edits: a code editor's line-count reports relayed to the line
// tracker as the main window does, for whole-line insertions and removals made through the
// editor, compared with GNU diff's mapping of the text before and after.
#include "ide/editor/CodeEdit.h"
#include "ide/langs/LineTracker.h"
#include "tests/common/TestUtil.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dravo::test::runTool;

// Checks that line numbers held by the tracker stay right while text is edited through a real
// editor. Each round fills an editor with numbered statements, tracks all of them, makes five
// random whole-line edits and then asks diff where the surviving statements are now. The seed is
// fixed, so a failing round comes out the same on the next run.
TEST(LineTrackingEdits, EditorReportsKeepDiagnosticsOnTheirLines)
{
    QTemporaryDir dir;
    QRandomGenerator rng(1994);
    const Path path(dir.filePath(QStringLiteral("t.c")));
    for (int round = 0; round < 15; ++round) {
        QStringList old;
        const int n = 20 + int(rng.bounded(30));
        for (int i = 0; i < n; ++i)
            old << QStringLiteral("statement_%1();").arg(i + 1);
        CodeEdit edit(nullptr, path);
        edit.setText(old);
        FileLineTracker tracker(false);
        // Connected after setText, so the reports of the first fill do not reach the tracker; from
        // here on it hears just the edits.
        QObject::connect(&edit, &CodeEdit::numberOfLinesChanged, &tracker,
                         [&](int line, int delta) { tracker.changed(path, line, delta); });
        for (int i = 1; i <= n; ++i)
            tracker.track(path, i);
        int fresh = 0;
        for (int e = 0; e < 5; ++e) {
            const int lines = edit.buffer().count();
            if (rng.bounded(2) == 0 || lines < 5) {
                const int at = int(rng.bounded(lines)); // before the line at index at
                const int count = 1 + int(rng.bounded(3));
                QString text;
                for (int k = 0; k < count; ++k)
                    text += QStringLiteral("inserted_%1();\n").arg(++fresh);
                edit.insertText({at, 0}, text, true);
            } else {
                const int at = int(rng.bounded(lines - 2));
                // The end position has to be on an existing line, so the last line is not removed.
                // With 20 lines and at = 17, count is 1 or 2 and the end index is at most 19.
                const int count = 1 + int(rng.bounded(qMin(3, lines - 1 - at)));
                edit.deleteText({at, 0}, {at + count, 0}, true);
            }
        }
        const QStringList now = edit.lines();
        dravo::test::writeFile(dir.filePath(QStringLiteral("old")), (old.join('\n') + '\n').toUtf8());
        dravo::test::writeFile(dir.filePath(QStringLiteral("new")), (now.join('\n') + '\n').toUtf8());
        const auto r = runTool(QStringLiteral("diff"),
                               {QStringLiteral("--unchanged-group-format=%df %dl %dF %dL\n"),
                                QStringLiteral("--old-group-format="), QStringLiteral("--new-group-format="),
                                QStringLiteral("--changed-group-format="), dir.filePath(QStringLiteral("old")),
                                dir.filePath(QStringLiteral("new"))});
        // diff exits with 0 for equal files and 1 for different ones; a higher code means that
        // diff itself failed.
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err.constData();
        // Lines count from 1, so index 0 is unused. A removed line keeps -1, which is also what
        // the tracker must answer for it.
        std::vector<int> expected(size_t(n) + 1, -1);
        for (const QByteArray &row : r.out.split('\n')) {
            const QList<QByteArray> v = row.simplified().split(' ');
            if (v.size() == 4)
                for (int k = v[0].toInt(); k <= v[1].toInt(); ++k)
                    expected[size_t(k)] = v[2].toInt() + (k - v[0].toInt());
        }
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(tracker.getLineNumber(path, i), expected[size_t(i)]) << "round " << round << " line " << i;
    }
}
