// The open documents of a window, over a plain widget with no main window around it: which
// editors are documents and in what order, finding one by file, caption and kind, a closed one
// no longer found before it is deleted, and Save All's two forms.
#include "ide/toolwindows/OpenDocuments.h"

#include "foundation/Path.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

using dravo::test::readFile;
using dravo::test::writeFile;

OmbrelCodeEdit *sourceEditor(QWidget *parent, const QString &caption,
                             OmbrelCodeEdit::EditType type = OmbrelCodeEdit::Text)
{
    auto *editor = new OmbrelCodeEdit(parent, nullptr, Qt::Window, type);
    editor->setWindowTitle(caption);
    return editor;
}

TEST(OpenDocuments, TheWindowsEditorsInOrderFoundByFileCaptionAndKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mainC = dir.filePath(QStringLiteral("main.c"));
    const QString boardH = dir.filePath(QStringLiteral("board.h"));
    writeFile(mainC, "int main(void) { return 0; }\n");
    writeFile(boardH, "#define LED 5\n");
    writeFile(dir.filePath(QStringLiteral("image.bin")), QByteArray("\x01\x02\x03", 3));

    QWidget window;
    OpenDocuments documents(&window);
    auto *binary = new BinaryEdit(&window, nullptr, Qt::Window, Path());
    ASSERT_TRUE(binary->load(Path(dir.filePath(QStringLiteral("image.bin")))));
    binary->setWindowTitle(QStringLiteral("image.bin"));
    OmbrelCodeEdit *main = sourceEditor(&window, QStringLiteral("main.c"));
    ASSERT_TRUE(main->load(Path(mainC)));
    // An editor inside another window has no caption: no document, unless added as one.
    OmbrelCodeEdit *embedded = sourceEditor(&window, QString());
    OmbrelCodeEdit *added = sourceEditor(&window, QString());
    ASSERT_TRUE(added->load(Path(boardH)));
    EXPECT_TRUE(documents.add(added));
    EXPECT_FALSE(documents.add(added));
    OmbrelCodeEdit *disassembly = sourceEditor(&window, QStringLiteral("Disassembly"), OmbrelCodeEdit::Disassembly);

    // Source editors first, then hex editors; the disassembly view is none.
    EXPECT_EQ(documents.editors(), (QList<Edit *>{main, added, binary}));
    EXPECT_EQ(documents.codeEditors(), (QList<OmbrelCodeEdit *>{main, embedded, added}));
    EXPECT_EQ(documents.windows(), QList<QWidget *>{added});
    EXPECT_TRUE(documents.hasDocuments(main));
    EXPECT_EQ(documents.find(Path(mainC)), main);
    EXPECT_EQ(documents.find(Path(dir.filePath(QStringLiteral("image.bin")))), binary);
    EXPECT_EQ(documents.find(Path(dir.filePath(QStringLiteral("other.c")))), nullptr);
    EXPECT_EQ(documents.findOpenFile(Path(boardH), OmbrelCodeEdit::Text), added);
    EXPECT_EQ(documents.findOpenFile(Path(boardH), OmbrelCodeEdit::Disassembly), nullptr);
    EXPECT_EQ(documents.findOpenFile(Path(mainC), CodeEdit::TextKind), main);
    EXPECT_EQ(documents.findRelativeOpenFile(Path(QStringLiteral("board.h")), OmbrelCodeEdit::Text), added);
    EXPECT_EQ(documents.findOpenFileWithTab(QStringLiteral("main.c"), OmbrelCodeEdit::Text), main);
    EXPECT_EQ(documents.findOpenFileWithTab(QStringLiteral("Disassembly"), OmbrelCodeEdit::Text), nullptr);
    EXPECT_EQ(documents.findOpenFileWithExtension(QStringLiteral(".h")), added);
    EXPECT_EQ(OpenDocuments::pathOf(binary), Path(dir.filePath(QStringLiteral("image.bin"))));
    EXPECT_EQ(OpenDocuments::widgetOf(binary), binary);
    EXPECT_EQ(OpenDocuments::asDocument(disassembly), disassembly);

    // Closed and deleted on close: no search finds it, though it is a child until its deletion.
    main->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(OpenDocuments::closeDocument(main));
    EXPECT_TRUE(OpenDocuments::isClosed(main));
    EXPECT_EQ(documents.find(Path(mainC)), nullptr);
    EXPECT_EQ(documents.editors(), (QList<Edit *>{added, binary}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(documents.codeEditors(), (QList<OmbrelCodeEdit *>{embedded, added}));
}

// Save All saves every modified document; the form a build uses leaves the untitled ones.
TEST(OpenDocuments, SaveAllAndTheFilesOnlyFormLeaveUntitledDocuments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mainC = dir.filePath(QStringLiteral("main.c"));
    writeFile(mainC, "int a;\n");
    QWidget window;
    OpenDocuments documents(&window);
    OmbrelCodeEdit *main = sourceEditor(&window, QStringLiteral("main.c"));
    ASSERT_TRUE(main->load(Path(mainC)));
    main->CodeEditCore::paste(Edit::Paste, QStringLiteral("int b;\n"));
    ASSERT_TRUE(main->modified());
    OmbrelCodeEdit *untitled = sourceEditor(&window, QStringLiteral("File1.txt"));
    untitled->setFilename(Path(QStringLiteral("File1.txt")), false);
    untitled->CodeEditCore::paste(Edit::Paste, QStringLiteral("notes"));
    ASSERT_TRUE(untitled->modified());

    EXPECT_TRUE(documents.save(true));
    EXPECT_EQ(readFile(mainC), QByteArray("int b;\nint a;\n"));
    EXPECT_FALSE(main->modified());
    EXPECT_TRUE(untitled->modified());
    // Nothing was asked and nothing written for the untitled one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("File1.txt"))));
}

} // namespace
