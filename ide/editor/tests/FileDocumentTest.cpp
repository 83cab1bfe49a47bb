// Loading and saving through the editor widget: the questions and messages of each case
// (answered by a stand-in for the message box), the bytes written (compared with cmp), the
// backups, and a failed save that keeps the document modified.
#include "ide/editor/CodeEdit.h"
#include "foundation/CheckedFile.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using dravo::test::readFile;
using dravo::test::writeFile;

namespace {

struct Boxes {
    QList<OmbrelMessageBox::Request> asked;
    int answer = 0; // 0: the default button
    Boxes()
    {
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked.append(r);
            if (answer)
                return answer;
            for (int b : r.buttons)
                if (b & OmbrelDialog::Default)
                    return b & OmbrelDialog::ButtonMask;
            return r.buttons[0] & OmbrelDialog::ButtonMask;
        });
    }
    ~Boxes() { OmbrelMessageBox::setHandler(nullptr); }
    QStringList headings() const
    {
        QStringList h;
        for (const auto &r : asked)
            h.append(r.text);
        return h;
    }
};

struct EditorFixture : testing::Test {
    QTemporaryDir dir;
    Boxes boxes;
    QString file(const char *name) { return dir.filePath(QString::fromLatin1(name)); }
    void TearDown() override
    {
        CodeEdit::setBackupDepth(0);
        CodeEdit::setDefaultCodec(QStringLiteral("Default"));
        CodeEdit::setFileDialogs(nullptr, nullptr);
    }
};

TEST_F(EditorFixture, AnUnreadableFileChangesNothing)
{
    CodeEdit e;
    e.setText(QStringLiteral("kept"));
    QSignalSpy messages(&e, &CodeEdit::message);
    const QString missing = file("missing.c");
    EXPECT_FALSE(e.load(Path(missing)));
    EXPECT_EQ(e.text(), QStringLiteral("kept"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), QStringLiteral("Can't open %1 for reading").arg(missing));
    EXPECT_EQ(boxes.headings(), QStringList{"Can't read file"});
    EXPECT_FALSE(e.named());
}

// Files just above the limit and of exactly 1 GiB (made sparse: no disk space taken) are
// refused with the editor's own message, and the document is left as it was.
TEST_F(EditorFixture, AFileAboveTheSizeLimitIsRefused)
{
    struct Case
    {
        const char *name;
        qint64 size;
    };
    const Case cases[] = {
        {"one byte over the limit", CodeEdit::maxFileSize + 1},
        {"exactly 1 GiB", qint64(1) << 30},
        {"1 GiB and a byte", (qint64(1) << 30) + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("huge.log");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        boxes.asked.clear();
        CodeEdit e;
        e.setText(QStringLiteral("kept"));
        QSignalSpy messages(&e, &CodeEdit::message);
        EXPECT_FALSE(e.load(Path(path)));
        EXPECT_EQ(e.text(), QStringLiteral("kept"));
        const QString expected = QStringLiteral("'%1': the file is too large to edit (%2 bytes; the limit is %3)")
                                     .arg(path)
                                     .arg(c.size)
                                     .arg(qint64(256) << 20);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.at(0).at(0).toString(), expected);
        ASSERT_EQ(boxes.asked.size(), 1);
        EXPECT_EQ(boxes.asked.at(0).informativeText, expected);
        EXPECT_FALSE(e.named());
    }
}

// A file another program changed after the editor read it is never written over without a
// question, at every save (not only when the window is activated): the answer decides what
// lands on disk and what the editor holds.
TEST_F(EditorFixture, ASaveOverAnOutsideChangeAsksFirst)
{
    struct Case
    {
        const char *name;
        QByteArray outside;  // what the other program writes
        bool sameTime;       // the file's time set back to the one read
        int answer;          // 0: the default
        QByteArray onDisk;   // afterwards
        QString inEditor;    // afterwards
        bool saved;
    };
    const Case cases[] = {
        {"cancel keeps the outside change", "outside change\n", false, 0, "outside change\n",
         QStringLiteral("mine\nfirst\n"), false},
        {"overwrite writes the edits", "outside change\n", false, OmbrelDialog::Overwrite, "mine\nfirst\n",
         QStringLiteral("mine\nfirst\n"), true},
        {"re-load takes the outside change", "outside change\n", false, OmbrelDialog::Yes, "outside change\n",
         QStringLiteral("outside change\n"), false},
        {"a change of size alone is seen", "longer outside change\n", true, 0, "longer outside change\n",
         QStringLiteral("mine\nfirst\n"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file("main.c");
        writeFile(path, "first\n");
        const QDateTime readTime = QFileInfo(path).lastModified();
        CodeEdit e;
        ASSERT_TRUE(e.load(Path(path), QString()));
        e.insertText(QStringLiteral("mine\n"));
        ASSERT_TRUE(e.modified());
        // The other program's file: a new one renamed over the old, with a later time.
        writeFile(path + QStringLiteral(".tmp"), c.outside);
        QFile replaced(path + QStringLiteral(".tmp"));
        ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
        ASSERT_TRUE(replaced.setFileTime(c.sameTime ? readTime : readTime.addSecs(10),
                                         QFileDevice::FileModificationTime));
        replaced.close();
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::rename(path + QStringLiteral(".tmp"), path));
        boxes.asked.clear();
        boxes.answer = c.answer;
        QSignalSpy saved(&e, &CodeEdit::saved);
        EXPECT_EQ(e.save(), c.saved);
        boxes.answer = 0;
        EXPECT_EQ(boxes.headings(), QStringList{"File modified externally"});
        EXPECT_EQ(readFile(path), c.onDisk);
        EXPECT_EQ(e.text(), c.inEditor);
        EXPECT_EQ(saved.size(), c.saved ? 1 : 0);
        EXPECT_EQ(e.modified(), c.answer == 0);
        // What was saved or re-loaded is the new reference: the next save asks nothing.
        if (c.answer != 0) {
            boxes.asked.clear();
            e.insertText(QStringLiteral("again\n"));
            EXPECT_TRUE(e.save());
            EXPECT_TRUE(boxes.asked.isEmpty()) << boxes.headings().join(u',').toStdString();
        }
    }
}

TEST_F(EditorFixture, MixedLineEndingsAreReportedAndSavedWithLineFeeds)
{
    const QString path = file("mixed.c");
    writeFile(path, "a\nb\r\nc");
    CodeEdit e;
    QSignalSpy finished(&e, &CodeEdit::finished);
    ASSERT_TRUE(e.load(Path(path), QString()));
    EXPECT_EQ(boxes.headings(), QStringList{"Inconsistent line endings"});
    EXPECT_EQ(boxes.asked.at(0).informativeText,
              QStringLiteral("This file %1 has inconsistent line endings; all line endings have been changed to native line endings").arg(path));
    EXPECT_FALSE(e.modified());
    EXPECT_TRUE(e.named());
    EXPECT_EQ(e.windowTitle(), QStringLiteral("mixed.c"));
    EXPECT_GE(finished.size(), 1);
    EXPECT_EQ(e.sizeInBytes(), 6);
    QSignalSpy saved(&e, &CodeEdit::saved);
    ASSERT_TRUE(e.save());
    EXPECT_EQ(readFile(path), QByteArray("a\nb\nc"));
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(EditorFixture, CRLFFilesStayCRLFAndBackupsRotate)
{
    DRAVO_REQUIRE_TOOL("cmp");
    const QString path = file("crlf.c");
    writeFile(path, "int a;\r\nint b;\r\n");
    const QString original = file("original.c");
    writeFile(original, "int a;\r\nint b;\r\n");
    CodeEdit::setBackupDepth(2);
    CodeEdit e;
    ASSERT_TRUE(e.load(Path(path)));
    EXPECT_EQ(e.lineEnding(), 0);
    ASSERT_TRUE(e.save());
    EXPECT_EQ(dravo::test::runTool(QStringLiteral("cmp"), {path, original}).exitCode, 0);
    e.insertText({2, 0}, QStringLiteral("int c;"), true);
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(e.save());
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(readFile(path), QByteArray("int a;\r\nint b;\r\nint c;"));
    EXPECT_EQ(readFile(path + QStringLiteral(".~1~")), QByteArray("int a;\r\nint b;\r\n"));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".~2~")));
}

// Backups that cannot be kept (the newest backup's name taken by a folder, which cannot move
// onto the older backup; a full disk in the writers' fault test) stop the save: the user is
// told which backup and why, the file and its backups stay as they were (the copy made for the
// new backup removed) and the edits stay unsaved.
TEST_F(EditorFixture, BackupsThatCannotBeKeptStopTheSave)
{
    const QString path = file("kept.c");
    writeFile(path, "int kept = 1;\n");
    writeFile(path + QStringLiteral(".~2~"), "int kept = 0;\n");
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".~1~")));
    writeFile(path + QStringLiteral(".~1~/in the way"), "x");
    CodeEdit::setBackupDepth(2);
    CodeEdit e;
    ASSERT_TRUE(e.load(Path(path)));
    e.insertText({1, 0}, QStringLiteral("int more;"), true);
    EXPECT_FALSE(e.save());
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked[0].text, QStringLiteral("Can't write file"));
    EXPECT_EQ(boxes.asked[0].informativeText.toStdString(),
              "Can't keep a backup of " + path.toStdString() + "\n\n'" + path.toStdString()
                  + ".~2~': Not a directory\n\nThe file was not saved. Free some space, or set \"Backup File Depth\" "
                    "to 0 to save without backups.");
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(readFile(path), QByteArray("int kept = 1;\n"));
    EXPECT_EQ(readFile(path + QStringLiteral(".~2~")), QByteArray("int kept = 0;\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"kept.c", "kept.c.~1~", "kept.c.~2~"}));
}

TEST_F(EditorFixture, AnUnencodableCharacterAsksAndCancelWritesNothing)
{
    const QString path = file("latin1.txt");
    writeFile(path, "caf\xE9\n");
    CodeEdit::setDefaultCodec(QStringLiteral("ISO-8859-1"));
    CodeEdit e;
    ASSERT_TRUE(e.load(Path(path)));
    EXPECT_EQ(e.codecName(), QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(e.text(), QStringLiteral("caf\u00E9\n"));
    e.insertText({1, 0}, QStringLiteral("\u20AC"), true);
    EXPECT_FALSE(e.save()); // Cancel is the default answer
    EXPECT_EQ(boxes.headings(), QStringList{"Possible loss when encoding document"});
    EXPECT_EQ(readFile(path), QByteArray("caf\xE9\n"));
    EXPECT_TRUE(e.modified());
}

TEST_F(EditorFixture, AWriteProtectedFileAsks)
{
    const QString path = file("locked.c");
    writeFile(path, "x");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    CodeEdit e;
    ASSERT_TRUE(e.load(Path(path)));
    EXPECT_EQ(e.modState(), Edit::ReadOnlyFile);
    e.insertText({0, 1}, QStringLiteral("y"), true);
    boxes.answer = OmbrelDialog::Cancel;
    EXPECT_FALSE(e.save());
    EXPECT_EQ(boxes.headings(), QStringList{"File is write protected"});
    EXPECT_EQ(readFile(path), QByteArray("x"));
    boxes.answer = OmbrelDialog::Overwrite;
    EXPECT_TRUE(e.save());
    EXPECT_EQ(readFile(path), QByteArray("xy"));
    EXPECT_EQ(e.modState(), Edit::Writable);
}

TEST_F(EditorFixture, AFailedSaveKeepsTheDocumentModifiedAndNamed)
{
    const QString path = file("doc.c");
    writeFile(path, "x");
    CodeEdit e;
    ASSERT_TRUE(e.load(Path(path)));
    e.insertText({0, 1}, QStringLiteral("y"), true);
    // A path below a regular file cannot be written.
    const QString bad = path + QStringLiteral("/below.c");
    QSignalSpy messages(&e, &CodeEdit::message);
    QTx::QCheckedFile::critical = [](QWidget *, const QString &, const QString &, const QString &, int, int, int) { return 0; };
    EXPECT_FALSE(e.saveAs(Path(bad)));
    QTx::QCheckedFile::critical = nullptr;
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.filePath().osPathQString(), path);
    EXPECT_EQ(readFile(path), QByteArray("x"));
}

TEST_F(EditorFixture, SaveCopyAsKeepsNameAndModifiedAndSaveAsRenames)
{
    const QString path = file("a.c");
    writeFile(path, "a");
    CodeEdit e;
    ASSERT_TRUE(e.load(Path(path)));
    e.insertText({0, 1}, QStringLiteral("b"), true);
    QSignalSpy renamed(&e, &CodeEdit::renamed);
    ASSERT_TRUE(e.saveCopyAs(Path(file("copy.c"))));
    EXPECT_EQ(readFile(file("copy.c")), QByteArray("ab"));
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.windowTitle(), QStringLiteral("a.c"));
    EXPECT_EQ(renamed.size(), 1);

    CodeEdit::setFileDialogs([&](QWidget *, const QString &start) {
        EXPECT_EQ(start, path);
        return file("b.c");
    }, nullptr);
    ASSERT_TRUE(e.saveAs());
    EXPECT_FALSE(e.modified());
    EXPECT_EQ(e.windowTitle(), QStringLiteral("b.c"));
    EXPECT_EQ(readFile(file("b.c")), QByteArray("ab"));
    EXPECT_EQ(readFile(path), QByteArray("a"));
}

TEST_F(EditorFixture, CloseAsksOnlyForAModifiedDocument)
{
    CodeEdit e;
    e.show();
    EXPECT_TRUE(e.close(false));
    EXPECT_TRUE(boxes.asked.isEmpty());
    e.show();
    e.insertText({0, 0}, QStringLiteral("x"), true);
    boxes.answer = OmbrelDialog::Cancel;
    EXPECT_FALSE(e.close(false));
    EXPECT_TRUE(e.isVisible());
    ASSERT_EQ(boxes.asked.size(), 1);
    boxes.answer = OmbrelDialog::No;
    EXPECT_TRUE(e.close(false));
}

TEST_F(EditorFixture, InsertFileReadsTheLines)
{
    const QString path = file("insert.txt");
    writeFile(path, "one\r\ntwo\n");
    CodeEdit e;
    e.setText(QStringLiteral("[]"));
    e.setCaret({0, 1}, false);
    CodeEdit::setFileDialogs(nullptr, [&](QWidget *, const QString &) { return path; });
    QSignalSpy messages(&e, &CodeEdit::message);
    e.insertFile();
    EXPECT_EQ(e.text(), QStringLiteral("[one\ntwo]"));
    EXPECT_EQ(messages.last().at(0).toString(), QStringLiteral("Inserted from file '%1'").arg(path));
    CodeEdit::setFileDialogs(nullptr, [&](QWidget *, const QString &) { return file("none.txt"); });
    e.insertFile();
    EXPECT_EQ(boxes.headings(), QStringList{"Can't read file"});
    EXPECT_EQ(e.text(), QStringLiteral("[one\ntwo]"));
}

} // namespace

// The search box over the open editors: only the file name counts (not its directory), both
// sides lower-cased; a match is reported as a visit of the file on the "Open Editors" channel.
TEST_F(EditorFixture, SpotlightReportsEditorsWhoseFileNameHoldsTheText)
{
    QDir(dir.path()).mkpath(QStringLiteral("Drivers"));
    struct Case {
        const char *file;
        const char *text;
        bool found;
    } const cases[] = {
        {"Main.C", "main", true},
        {"startup_stm32f4.s", "STM32", true},
        {"startup_stm32f4.s", "", true},
        {"Drivers/uart.c", "driv", false},
        {"Drivers/uart.c", "UART.C", true},
        {"uart.c", "uart.h", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.text);
        CodeEdit e(nullptr, Path(file(c.file)));
        QList<Bookmark> visits;
        e.spotlightFind(QString::fromUtf8(c.text), [&](const Bookmark &b) { visits.append(b); });
        ASSERT_EQ(visits.size(), c.found ? 1 : 0);
        if (!c.found)
            continue;
        const Bookmark &b = visits.first();
        const QString canonical = Path(file(c.file)).canonicalPathQString();
        EXPECT_EQ(b.url(), canonical);
        EXPECT_EQ(b.title(), canonical);
        EXPECT_EQ(b.line(), -1);
        EXPECT_EQ(b.column(), -1);
        EXPECT_EQ(b.level(), Bookmark::Find);
        EXPECT_EQ(b.rating(), 0);
        EXPECT_EQ(b.channel(), QStringLiteral("Open Editors"));
    }

    // An editor without a file reports nothing, even for the empty text; without a history
    // (an empty callback) nothing happens.
    CodeEdit untitled;
    int calls = 0;
    untitled.spotlightFind(QString(), [&](const Bookmark &) { ++calls; });
    EXPECT_EQ(calls, 0);
    CodeEdit named(nullptr, Path(file("main.c")));
    named.spotlightFind(QStringLiteral("main"), SpotlightVisited());
}
