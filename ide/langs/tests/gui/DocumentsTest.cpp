// What tools read of a source: the line iterator over files on disk compared with sed and wc
// (LF, CRLF, no final line end, empty, missing), and over an open editor with unsaved changes;
// the editor's numbered backups on save, listed with ls and compared with cmp; the save question.
#include "ide/editor/CodeEdit.h"
#include "ide/langs/CodeEditLineIterator.h"
#include "ide/langs/gui/CodeEditOpenDocuments.h"
#include "ide/langs/gui/EditSaveCheck.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using dravo::test::runTool;

namespace {

QStringList readAll(const Path &file)
{
    CodeEditLineIterator it(file);
    QStringList lines;
    QString line;
    while (it.getLine(line))
        lines << line;
    EXPECT_TRUE(line.isNull());
    EXPECT_FALSE(it.getLine(line)); // stays exhausted
    EXPECT_FALSE(it.getLine(line));
    return lines;
}

} // namespace

TEST(LineIterator, DiskLinesEqualSedAndWc)
{
    QTemporaryDir dir;
    struct Row
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"lf.c", "int a;\nint b;\n\nint c;\n"},
        {"crlf.c", "int a;\r\nint b;\r\n\r\nint c;\r\n"},
        {"no-final-end.c", "first\nsecond\nlast without end"},
        {"empty.c", ""},
        {"one-blank.c", "\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString file = dir.filePath(QString::fromLatin1(r.name));
        dravo::test::writeFile(file, r.bytes);
        const QStringList ours = readAll(Path(file));
        // wc counts line ends; a last line without one is a line all the same.
        const auto wc = runTool(QStringLiteral("wc"), {QStringLiteral("-l"), file});
        ASSERT_EQ(wc.exitCode, 0);
        const int ends = wc.out.simplified().split(' ').value(0).toInt();
        const int expected = ends + (!r.bytes.isEmpty() && !r.bytes.endsWith('\n') ? 1 : 0);
        ASSERT_EQ(ours.size(), expected);
        for (int n = 1; n <= expected; ++n) {
            const auto sed = runTool(QStringLiteral("sed"), {QStringLiteral("-n"), QStringLiteral("%1p").arg(n), file});
            QByteArray want = sed.out;
            if (want.endsWith('\n'))
                want.chop(1);
            if (want.endsWith('\r'))
                want.chop(1); // the text mode converts CRLF line ends
            EXPECT_EQ(ours[n - 1].toUtf8(), want) << "line " << n;
        }
    }
    EXPECT_TRUE(readAll(Path(dir.filePath(QStringLiteral("missing.c")))).isEmpty());
}

TEST(LineIterator, OpenEditorGivesItsUnsavedText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("open.c"));
    const QString other = dir.filePath(QStringLiteral("closed.c"));
    dravo::test::writeFile(file, "saved line\n");
    dravo::test::writeFile(other, "on disk\n");
    CodeEdit edit(nullptr, Path(file));
    ASSERT_TRUE(edit.load(Path(file)));
    edit.setText(QStringList{QStringLiteral("unsaved one"), QStringLiteral("unsaved two")});
    installOpenDocumentLines([&](const Path &p) { return p == Path(file) ? &edit : nullptr; });
    EXPECT_EQ(readAll(Path(file)), (QStringList{QStringLiteral("unsaved one"), QStringLiteral("unsaved two")}));
    EXPECT_EQ(readAll(Path(other)), QStringList{QStringLiteral("on disk")});
    installOpenDocumentLines({});
    EXPECT_EQ(readAll(Path(file)), QStringList{QStringLiteral("saved line")});
}

// Saving over a file three times at depth 2 keeps the two previous versions as <file>.~1~ and
// <file>.~2~; depth 0 makes none.
TEST(Backups, SavesRotateNumberedCopies)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("board.txt"));
    dravo::test::writeFile(file, "version 0\n");
    CodeEdit edit(nullptr, Path(file));
    ASSERT_TRUE(edit.load(Path(file)));
    CodeEdit::setBackupDepth(2);
    QStringList kept; // each saved text, oldest first
    kept << QStringLiteral("version 0\n");
    for (int v = 1; v <= 3; ++v) {
        edit.setText(QStringList{QStringLiteral("version %1").arg(v)});
        ASSERT_TRUE(edit.save());
        kept << QStringLiteral("version %1").arg(v); // one line, written without a line end
    }
    const auto ls = runTool(QStringLiteral("ls"), {QStringLiteral("-1"), dir.path()});
    EXPECT_EQ(QString::fromUtf8(ls.out).split('\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("board.txt"), QStringLiteral("board.txt.~1~"), QStringLiteral("board.txt.~2~")}));
    // ~1~ holds the version before the last save, ~2~ the one before that.
    const QString v2 = dir.filePath(QStringLiteral("v2")), v1 = dir.filePath(QStringLiteral("v1"));
    dravo::test::writeFile(v2, kept[2].toUtf8());
    dravo::test::writeFile(v1, kept[1].toUtf8());
    EXPECT_EQ(runTool(QStringLiteral("cmp"), {file + QStringLiteral(".~1~"), v2}).exitCode, 0);
    EXPECT_EQ(runTool(QStringLiteral("cmp"), {file + QStringLiteral(".~2~"), v1}).exitCode, 0);

    CodeEdit::setBackupDepth(0);
    edit.setText(QStringList{QStringLiteral("version 4")});
    ASSERT_TRUE(edit.save());
    EXPECT_EQ(runTool(QStringLiteral("cmp"), {file + QStringLiteral(".~1~"), v2}).exitCode, 0); // untouched
    CodeEdit::setBackupDepth(1);
}

// The save question: none without changes; No goes on unsaved; Yes saves, and a failing save
// stops the caller; Cancel stops.
TEST(SaveCheck, AnswersAndFailedSave)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("board.c"));
    dravo::test::writeFile(file, "int a;\n");
    CodeEdit::setBackupDepth(0);
    CodeEdit edit(nullptr, Path(file));
    ASSERT_TRUE(edit.load(Path(file)));
    QStringList asked;
    int answer = OmbrelDialog::No;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.text + QLatin1Char('|') + r.informativeText;
        return r.text.startsWith(QLatin1String("File ")) ? answer : int(OmbrelDialog::Ok);
    });
    EXPECT_EQ(checkSaved(&edit), 1);
    EXPECT_TRUE(asked.isEmpty());

    edit.insertText({0, 0}, QStringLiteral("/* b */ "), true); // a user's edit
    ASSERT_TRUE(edit.modified());
    EXPECT_EQ(checkSaved(&edit), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("File board.c is modified|Do you want to save the changes made to %1?").arg(file));
    EXPECT_EQ(dravo::test::readFile(file), QByteArray("int a;\n"));

    answer = OmbrelDialog::Cancel;
    EXPECT_EQ(checkSaved(&edit), -1);
    answer = OmbrelDialog::Yes;
    EXPECT_EQ(checkSaved(&edit), 1);
    EXPECT_EQ(dravo::test::readFile(file), QByteArray("/* b */ int a;\n"));

    // A save that cannot be written (the directory gone) stops the caller.
    edit.insertText({0, 0}, QStringLiteral("/* c */ "), true);
    edit.setFilename(Path(dir.filePath(QStringLiteral("gone/board.c"))));
    EXPECT_EQ(checkSaved(&edit), -1);
    EXPECT_TRUE(edit.modified());
    OmbrelMessageBox::setHandler({});
    CodeEdit::setBackupDepth(1);
}
