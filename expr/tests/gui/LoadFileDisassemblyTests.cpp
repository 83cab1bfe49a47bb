/*
 * Opens load files through the window's file types and checks the resulting disassembly views. A
 * fixture supplies a temporary directory, a main window with a predictable fake disassembler, and
 * a handler that collects message boxes instead of showing them. Data runs from a file on disk
 * through the view's reader into the fake, which fills the lines and the line-to-address mappings
 * that the tests query. The last test calls the real ARM window directly.
 */
#include "expr/gui/LoadFileDisassembly.h"

#include "expr/FileMappings.h"
#include "foundation/Release.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ui/docking/OmbrelMessageBox.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// A main window whose disassembler lists each section as one header line plus one line per
// 4 bytes, so the tests see which sections arrived, in which order, with which bytes.
class FakeDisassemblerWindow : public ARMDravoOmbrelWindow
{
public:
    // Stands in for real disassembly; the view passes one section per call, and the call list
    // later shows whether the disassembler ran at all.
    void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, QStringList &lines,
                     FileMappings *mappings) override
    {
        calls.append({address, length});
        lines.append(QStringLiteral("section %1 length %2").arg(address, 0, 16).arg(length));
        // Whole words only: a tail shorter than 4 bytes gets no line, so a length of 6 would list
        // one word.
        for (uint32_t i = 0; i + 4 <= length; i += 4) {
            lines.append(QStringLiteral("%1: %2").arg(address + i, 0, 16)
                             .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes + i), 4).toHex())));
            mappings->add(int(lines.size()), address + i, 4);
        }
    }
    QList<QPair<uint32_t, uint32_t>> calls;
};

class LoadFileDisassembly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The handler captures this fixture, records the request and answers 1 at once.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            popups.append(r);
            return 1;
        });
    }
    // Must run before the fixture is destroyed, since the installed handler still points at it.
    void TearDown() override { OmbrelMessageBox::setHandler({}); }

    // Takes the route by file name: look up the type, disassemble, then find the open window of
    // disassembly kind. The result is null when the type is missing or the window is absent or of
    // another class, so callers assert on it. The checks here are EXPECT because gtest's ASSERT
    // macros need a function returning void.
    LoadFileDisassemblyCodeEdit *openView(const QString &path)
    {
        FileType *type = window.fileTypes().getFileType(Path(path));
        EXPECT_NE(type, nullptr);
        if (!type)
            return nullptr;
        EXPECT_TRUE(type->disassemble(Path(path), nullptr));
        return qobject_cast<LoadFileDisassemblyCodeEdit *>(window.findOpenFile(Path(path), CodeEdit::DisassemblyKind));
    }

    // Intel hex with two separate sections, made by srec_cat from two binaries.
    QString twoSectionHex()
    {
        const QString a = dir.filePath(QStringLiteral("a.bin")), b = dir.filePath(QStringLiteral("b.bin"));
        dravo::test::writeFile(a, QByteArray::fromHex("0000a0e30110a0e3"));
        dravo::test::writeFile(b, QByteArray::fromHex("1eff2fe1"));
        const QString hex = dir.filePath(QStringLiteral("prog.hex"));
        // The section for 0x8000 is named first on purpose of the command line, yet the listing is
        // expected to begin with 0x1000.
        const auto r = dravo::test::runTool(QStringLiteral("srec_cat"),
                                            {b, QStringLiteral("-binary"), QStringLiteral("-offset"), QStringLiteral("0x8000"),
                                             a, QStringLiteral("-binary"), QStringLiteral("-offset"), QStringLiteral("0x1000"),
                                             QStringLiteral("-o"), hex, QStringLiteral("-intel")});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return hex;
    }

    // Members are destroyed in reverse order, so the window goes before the directory holding its
    // files.
    QTemporaryDir dir;
    FakeDisassemblerWindow window;
    QList<OmbrelMessageBox::Request> popups;
};

TEST_F(LoadFileDisassembly, ListsEverySectionInFileOrderAndMapsLines)
{
    DRAVO_REQUIRE_TOOL("srec_cat");
    const QString hex = twoSectionHex();
    LoadFileDisassemblyCodeEdit *view = openView(hex);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(popups.isEmpty());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("prog.hex"));
    EXPECT_EQ(view->flags(), 0x10000u);
    EXPECT_EQ(view->parent() != nullptr, true);
    EXPECT_EQ(QString::fromLatin1(view->loadFileType()), QStringLiteral("ihex"));
    const QStringList expected = {
        QStringLiteral("section 1000 length 8"), QStringLiteral("1000: 0000a0e3"), QStringLiteral("1004: 0110a0e3"),
        QStringLiteral("section 8000 length 4"), QStringLiteral("8000: 1eff2fe1"),
    };
    EXPECT_EQ(view->lines(), expected);
    ASSERT_NE(view->lineMappings(), nullptr);
    unsigned line = 0, address = 0, length = 0;
    EXPECT_TRUE(view->lineMappings()->PCToLineNumber(0x8000, line));
    EXPECT_EQ(line, 5u);
    EXPECT_TRUE(view->lineMappings()->lineNumberToPC(3, address, length));
    EXPECT_EQ(address, 0x1004u);
    EXPECT_FALSE(view->lineMappings()->lineNumberToPC(4, address, length)); // a header line

    // The listing is painted: the window's picture holds text-coloured pixels.
    window.resize(480, 200);
    window.show();
    const QImage shot = window.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("DRAVO_GRAB_DIR"))
        shot.save(qEnvironmentVariable("DRAVO_GRAB_DIR") + QStringLiteral("/load-file-disassembly.png"));
    // Grey levels run from 0 to 255; each pixel below 80 adds one.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 100);

    // Opening the same file again focuses the window instead of making a second one.
    EXPECT_EQ(openView(hex), view);
    EXPECT_EQ(window.documentWindows().size(), 1);
    // One call for each section of the first opening; reopening did not disassemble again.
    EXPECT_EQ(window.calls.size(), 2);

    // After a build the file is read again.
    dravo::test::writeFile(hex, ":0400000001020304F2\n:00000001FF\n");
    // The new record carries four bytes at address 0, so the five old lines must give way to a
    // header and one word.
    view->updateAfterBuild();
    EXPECT_EQ(view->lines(), QStringList({QStringLiteral("section 0 length 4"), QStringLiteral("0: 01020304")}));
    EXPECT_TRUE(popups.isEmpty());
}

TEST_F(LoadFileDisassembly, ReadErrorIsShownOnceAndLeavesAnEmptyView)
{
    const QString hex = dir.filePath(QStringLiteral("bad.hex"));
    // Line 3 has a wrong checksum (0x00 instead of 0xEE).
    dravo::test::writeFile(hex, ":0400000001020304F2\n"
                                ":0400040005060708DE\n"
                                ":0400080009101112\x30\x30\n"
                                ":00000001FF\n");
    LoadFileDisassemblyCodeEdit *view = openView(hex);
    ASSERT_NE(view, nullptr);
    // Stops here on a wrong count, because first() on an empty list is invalid.
    ASSERT_EQ(popups.size(), 1);
    const OmbrelMessageBox::Request &p = popups.first();
    EXPECT_EQ(p.icon, OmbrelMessageBox::Critical);
    EXPECT_EQ(int(p.icon), 3);
    EXPECT_EQ(p.parent, nullptr);
    EXPECT_EQ(p.caption, QString::fromUtf8(Get_OMBREL_BRANDING()));
    EXPECT_EQ(p.text, QStringLiteral("Disassembly failure"));
    EXPECT_EQ(p.informativeText, QStringLiteral("Disassembler returned status: invalid checksum : line 3"));
    EXPECT_EQ(p.buttons[0], 1);
    EXPECT_EQ(p.buttons[1], 0);
    EXPECT_EQ(p.buttons[2], 0);
    EXPECT_EQ(p.setting, nullptr);
    EXPECT_TRUE(view->lines().isEmpty());
    EXPECT_EQ(view->lineMappings(), nullptr);
    // The first two records are good, yet no section reached the disassembler: a read error
    // anywhere discards the whole file.
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(LoadFileDisassembly, RegenerationAfterBuildIsSilent)
{
    const QString srec = dir.filePath(QStringLiteral("app.s19"));
    dravo::test::writeFile(srec, "S107000001020304EE\nS9030000FC\n");
    LoadFileDisassemblyCodeEdit *view = openView(srec);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lines().size(), 2);

    // The file disappears (being rewritten): the view empties without a message.
    ASSERT_TRUE(QFile::remove(srec));
    view->updateAfterBuild();
    EXPECT_TRUE(view->lines().isEmpty());
    // The mappings become null together with the lines, so a pointer fetched before an update must
    // not be kept.
    EXPECT_EQ(view->lineMappings(), nullptr);
    dravo::test::writeFile(srec, "S1070000DEADBEEFC0\nS9030000FC\n");
    view->updateAfterBuild();
    // value(1) gives an empty string when the line is missing, so a short listing fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(view->lines().value(1), QStringLiteral("0: deadbeef"));
    EXPECT_TRUE(popups.isEmpty());

    // Asked directly with error reports on, a missing file is reported.
    ASSERT_TRUE(QFile::remove(srec));
    // The same missing file was silent through updateAfterBuild; the true argument is what turns
    // the message on.
    view->generate(true);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups.first().text, QStringLiteral("Disassembly failure"));
    EXPECT_TRUE(popups.first().informativeText.startsWith(QStringLiteral("Disassembler returned status: ")));
}

TEST_F(LoadFileDisassembly, EveryLoadFileExtensionIsRegistered)
{
    struct Row {
        const char *extension;
        const char *description;
        const char *type;
    };
    // Extensions may share a type, as bin and rom do. Note that "hex" the extension maps to type
    // "ihex", while type "hex" belongs to lst.
    const Row rows[] = {
        {"bin", "Binary load file", "bin"},       {"rom", "Binary load file", "bin"},
        {"hex", "Intel Hex load file", "ihex"},   {"lst", "Hex load file", "hex"},
        {"txt", "TI Hex load file", "tihex"},     {"s19", "Motorola S-Record load file", "srec"},
        {"srec", "Motorola S-Record load file", "srec"},
    };
    for (const Row &r : rows) {
        // The lookup goes by name alone, with no file created at this path. The cast also gives
        // null for a type of another class.
        auto *type = dynamic_cast<LoadFileFileType *>(
            window.fileTypes().getFileType(Path(QStringLiteral("/x/f.") + QLatin1String(r.extension))));
        ASSERT_NE(type, nullptr) << r.extension;
        EXPECT_EQ(type->description(), QLatin1String(r.description));
        EXPECT_STREQ(type->loadFileType(), r.type);
        EXPECT_TRUE(type->binary());
        EXPECT_TRUE(type->operations() & FileType::Disassemble);
    }
}

// The ARM main window lists each word with its address and instruction text.
TEST_F(LoadFileDisassembly, MainWindowListsInstructionsWithTheirAddresses)
{
    ARMDravoOmbrelWindow arm;
    QStringList lines;
    FileMappings m;
    // Six bytes: the first four read little-endian as E3A00000, and the two left over are listed
    // as plain bytes.
    const uint8_t bytes[] = {0x00, 0x00, 0xa0, 0xe3, 0x1e, 0xff};
    arm.disassemble(0x20000000, sizeof bytes, bytes, lines, &m);
    // Comes after the last mapping is added and before the first lookup.
    m.create();
    EXPECT_EQ(lines, QStringList({QStringLiteral("20000000  E3A00000  mov r0, #0"), QStringLiteral("20000004  1E FF")}));
    unsigned line = 0;
    EXPECT_TRUE(m.PCToLineNumber(0x20000004, line));
    EXPECT_EQ(line, 2u);
}

} // namespace
