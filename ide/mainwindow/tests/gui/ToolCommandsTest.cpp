// The tools' commands of the main window: a new file comparison document, and files opened in
// the hex editor (from File > Open As Binary, once per file, refused beside another editor).
#include "ide/dialogs/FileDialog.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QFile>
#include <QFileDialog>

namespace {

// Each test gets a fresh window and a small image.bin in the fixture's directory. Commands are
// started through the window or the global action table, and documents() then picks the window's
// documents of one type, so a test can count what was opened. The file dialog is replaced by a
// runner that all tests share, which is why tear-down resets it.
class ToolCommands : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        file = dir.filePath(QStringLiteral("image.bin"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the data begins with a zero byte: taken as a C string it
        // would be empty. The file is closed, and so flushed, when f goes out of scope.
        f.write(QByteArray("\x00\x01\x02\xff", 4));
    }
    void TearDown() override
    {
        // The runner captures the test object, so it must be gone before that object is destroyed.
        FileDialog::setRunner({});
        MainWindowFixture::TearDown();
    }
    template <class T> QList<T *> documents() const
    {
        QList<T *> out;
        for (QWidget *w : window->documentWindows())
            if (auto *t = qobject_cast<T *>(w))
                out << t;
        return out;
    }
    QString file;
};

TEST_F(ToolCommands, FileComparisonDocument)
{
    window->toolDiffClicked();
    const QList<DiffDocument *> diffs = documents<DiffDocument>();
    ASSERT_EQ(diffs.size(), 1);
    EXPECT_EQ(diffs[0]->windowTitle(), QStringLiteral("File Comparison"));
}

TEST_F(ToolCommands, OpenAsBinaryOncePerFile)
{
    FileDialog::setRunner([this](QFileDialog &) { return QStringList{file}; });
    ::actions->command(QStringLiteral("FileOpenAsBinary"))->activate();
    ::actions->command(QStringLiteral("FileOpenAsBinary"))->activate();
    const QList<BinaryEdit *> editors = documents<BinaryEdit>();
    ASSERT_EQ(editors.size(), 1) << "the second open focuses the first editor";
    EXPECT_EQ(editors[0]->windowTitle(), QStringLiteral("image.bin"));
    EXPECT_EQ(window->openBinaryFile(Path(file)), editors[0]);
    // The capture has to exist before the failing open, or the warning would be missed.
    dravo::test::WarningCapture warnings;
    EXPECT_EQ(window->openBinaryFile(Path(dir.filePath(QStringLiteral("missing.bin")))), nullptr);
    EXPECT_EQ(warnings.take().size(), 1) << "the editor says why";
}

} // namespace
