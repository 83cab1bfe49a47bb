// The file types of the target side: memory maps by their document type, the load-file formats
// and STAPL programs, with their operations; and what opening each does (a load file written by
// arm-none-eabi-objcopy opens as text or bytes by its format, a memory map as a datasheet).
#include "expr/gui/LoadFileDisassembly.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/TargetFileTypes.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DatasheetView.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QFile>

#include <typeinfo>

namespace {

class TargetFileTypes : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            asked << r.text;
            return 2;
        });
    }
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        MainWindowFixture::TearDown();
    }
    FileType *typeOf(const QString &path) { return window->fileTypes().getFileType(Path(path)); }
    QStringList asked;
};

TEST_F(TargetFileTypes, RegisteredWithTheirOperations)
{
    using F = FileType;
    struct Row {
        const char *file; // a path, or a memory map written first
        const char *kind;
        const char *description;
        bool binary;
        int operations, defaultOperation;
        bool history;
    };
    const QString map = dir.filePath(QStringLiteral("board.xml"));
    dravo::test::writeFile(map, "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"B\"/>\n");
    const Row rows[] = {
        {"map", "memory map", "", false, F::Edit, F::Edit, true},
        {"/x/a.bin", "load file", "Binary load file", true, F::Disassemble | F::Edit | F::Load, F::Edit, false},
        {"/x/a.rom", "load file", "Binary load file", true, F::Disassemble | F::Edit | F::Load, F::Edit, false},
        {"/x/a.hex", "load file", "Intel Hex load file", false, F::Disassemble | F::Edit | F::Load, F::Edit, false},
        {"/x/a.lst", "load file", "Hex load file", false, F::Disassemble | F::Edit | F::Load, F::Edit, false},
        {"/x/a.txt", "load file", "TI Hex load file", false, F::Disassemble | F::Edit | F::Load, F::Edit, false},
        {"/x/a.s19", "load file", "Motorola S-Record load file", false, F::Disassemble | F::Edit | F::Load, F::Edit,
         false},
        {"/x/a.srec", "load file", "Motorola S-Record load file", false, F::Disassemble | F::Edit | F::Load, F::Edit,
         false},
        {"/x/a.stp", "STAPL", "JavaScript File", false, F::Edit | F::Run, F::Edit, true},
        {"/x/a.stapl", "STAPL", "JavaScript File", false, F::Edit | F::Run, F::Edit, true},
        {"/x/a.jam", "STAPL", "JavaScript File", false, F::Edit | F::Run, F::Edit, true},
    };
    QSet<FileType *> objects;
    for (const Row &r : rows) {
        const QString path = QLatin1String(r.file) == QLatin1String("map") ? map : QString::fromLatin1(r.file);
        FileType *type = typeOf(path);
        ASSERT_TRUE(type) << r.file;
        const QString kind = QLatin1String(r.kind);
        if (kind == QLatin1String("memory map"))
            EXPECT_TRUE(dynamic_cast<MemoryMapFileType *>(type)) << r.file;
        else if (kind == QLatin1String("load file"))
            EXPECT_TRUE(dynamic_cast<LoadFileFileType *>(type)) << r.file;
        else
            EXPECT_TRUE(dynamic_cast<STAPLScriptFileType *>(type)) << r.file;
        EXPECT_EQ(type->description(), QLatin1String(r.description)) << r.file;
        EXPECT_EQ(type->binary(), r.binary) << r.file;
        EXPECT_EQ(type->operations(), r.operations) << r.file;
        EXPECT_EQ(type->defaultOperation(), r.defaultOperation) << r.file;
        EXPECT_EQ(type->history(), r.history) << r.file;
        EXPECT_EQ(type->handler(), static_cast<FileTypeHandler *>(window.get())) << r.file;
        objects.insert(type);
    }
    EXPECT_EQ(objects.size(), int(std::size(rows))) << "each key has a type object of its own";
}

// Opening: the Intel hex and S-record files objcopy writes open as text showing the file's lines,
// the binary image in the hex editor with its bytes, the memory map as a datasheet; a STAPL
// program opens as text. Loading a load file is not the window's to do.
TEST_F(TargetFileTypes, OpeningFollowsTheFormat)
{
    const QString bin = dir.filePath(QStringLiteral("image.bin"));
    const QByteArray bytes = QByteArray::fromHex("00100020090000000000a0e31eff2fe1");
    dravo::test::writeFile(bin, bytes);
    const QString hex = dir.filePath(QStringLiteral("image.hex")), srec = dir.filePath(QStringLiteral("image.srec"));
    for (const auto &[format, out] : {std::pair{"ihex", hex}, std::pair{"srec", srec}}) {
        const auto r = dravo::test::runTool(QStringLiteral("arm-none-eabi-objcopy"),
                                            {"-I", "binary", "-O", format, bin, out});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    }
    for (const QString &text : {hex, srec}) {
        FileType *type = typeOf(text);
        ASSERT_TRUE(type);
        ASSERT_TRUE(type->open(Path(text), nullptr)) << text.toStdString();
        CodeEdit *editor = window->findOpenFile(Path(text), CodeEdit::TextKind);
        ASSERT_TRUE(editor) << text.toStdString();
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        QStringList shown = editor->lines();
        for (QString &l : shown)
            l = l.trimmed();
        shown.removeAll(QString());
        for (QString &l : lines)
            l = l.trimmed();
        EXPECT_EQ(shown, lines) << text.toStdString();
        EXPECT_FALSE(type->load(Path(text), nullptr));
    }
    ASSERT_TRUE(typeOf(bin)->open(Path(bin), nullptr));
    EXPECT_TRUE(dynamic_cast<BinaryEdit *>(window->findEdit(Path(bin)))) << "a binary image opens in the hex editor";

    const QString map = dir.filePath(QStringLiteral("board.xml"));
    dravo::test::writeFile(map, "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"B\">\n"
                                "<MemorySegment name=\"SRAM\" start=\"0x20000000\" size=\"0x5000\"/></Root>\n");
    ASSERT_TRUE(typeOf(map)->open(Path(map), nullptr));
    EXPECT_EQ(window->findChildren<DatasheetView *>().size(), 1);

    const QString stapl = dir.filePath(QStringLiteral("erase.jam"));
    dravo::test::writeFile(stapl, "NOTE \"CREATOR\" \"test\";\nACTION ERASE = DO_ERASE;\n");
    ASSERT_TRUE(typeOf(stapl)->open(Path(stapl), nullptr));
    EXPECT_TRUE(window->findOpenFile(Path(stapl), CodeEdit::TextKind));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(',').toStdString();
}

} // namespace
