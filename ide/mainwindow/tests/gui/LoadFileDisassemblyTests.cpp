/*
 * Opens binary, Intel hex and S-record files as disassembly views and checks the listing, the line
 * mappings and the error messages. A view is reached through the window: the file type is looked
 * up by extension, its disassemble() has the file read, and the sections go to the window's
 * disassemble(), which appends lines and address mappings. One group of tests replaces that last
 * step with a plain dump of the bytes, so that reading and listing are tested apart from
 * instruction decoding. The others use the real ARM window, compare its output with the GNU tools
 * and check how ARM or Thumb code is chosen. Message boxes are caught by a global handler, which
 * must be removed before the object it refers to is gone.
 */
#include "expr/gui/LoadFileDisassembly.h"

#include "expr/FileMappings.h"
#include "foundation/Release.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "expr/loadfile/LoadFile.h"
#include "project/ProjectElement.h"
#include "project/ProjectBuildServices.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QHash>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <tuple>

namespace {

// A main window whose disassembler lists each section as one header line plus one line per
// 4 bytes, so the tests see which sections arrived, in which order, with which bytes.
class FakeDisassemblerWindow : public ARMDravoOmbrelWindow
{
public:
    void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, bool, QStringList &lines,
                     FileMappings *mappings) override
    {
        calls.append({address, length});
        lines.append(QStringLiteral("section %1 length %2").arg(address, 0, 16).arg(length));
        for (uint32_t i = 0; i + 4 <= length; i += 4) {
            lines.append(QStringLiteral("%1: %2").arg(address + i, 0, 16)
                             .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes + i), 4).toHex())));
            mappings->add(int(lines.size()), address + i, 4);
        }
    }
    // The list grows over the window's whole life, so it also reveals a file that was disassembled
    // a second time.
    QList<QPair<uint32_t, uint32_t>> calls;
};

class LoadFileDisassembly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The handler answers every message at once, so no test waits for a user, and keeps the
        // request for inspection. It holds a pointer to the fixture, which is why TearDown()
        // removes it.
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            popups.append(r);
            return 1;
        });
    }
    void TearDown() override { OmbrelMessageBox::setHandler({}); }

    // Follows the way a user opens a file and returns the view found under its path and kind, or
    // null if there is none or it has another class. Failures are noted with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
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
        // The section for 0x8000 is named first on the command line, yet the listing test expects
        // 0x1000 first: the order comes from the hex file, not from the arguments.
        const auto r = dravo::test::runTool(QStringLiteral("srec_cat"),
                                            {b, QStringLiteral("-binary"), QStringLiteral("-offset"), QStringLiteral("0x8000"),
                                             a, QStringLiteral("-binary"), QStringLiteral("-offset"), QStringLiteral("0x1000"),
                                             QStringLiteral("-o"), hex, QStringLiteral("-intel")});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return hex;
    }

    // Members are destroyed in reverse order, so the window and its views are gone before the
    // folder with their files is removed.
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
    // The fake prints bytes in memory order, so these lines match the bytes written to the two
    // binary files without any swapping into words.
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
    // Grey values run from 0 to 255 and those below 80 count as text. Asking for more than 100
    // such pixels keeps a few stray dark ones from passing for a listing.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 80;
    EXPECT_GT(dark, 100);

    // Opening the same file again focuses the window instead of making a second one.
    EXPECT_EQ(openView(hex), view);
    EXPECT_EQ(window.documentWindows().size(), 1);
    // The two calls are the two sections of the first opening; focusing the existing view read and
    // disassembled nothing again.
    EXPECT_EQ(window.calls.size(), 2);

    // After a build the file is read again.
    dravo::test::writeFile(hex, ":0400000001020304F2\n:00000001FF\n");
    // The new file has one section at address 0, with the bytes 01020304. The exact comparison
    // shows that the old sections are replaced and not added to.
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
    // A failed read still leaves an open view; it has no lines and no mappings, so callers have to
    // expect a null mapping pointer.
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(popups.size(), 1);
    // The reference points into the list and stays valid because no further message is added in
    // this test.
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
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(LoadFileDisassembly, RegenerationAfterBuildIsSilent)
{
    // An S-record checksum is the complement of the low byte of the sum: 07 + 00 + 00 + 01 + 02 +
    // 03 + 04 is 11, which gives EE. Both versions of the file used here are valid, so any failure
    // comes from its absence.
    const QString srec = dir.filePath(QStringLiteral("app.s19"));
    dravo::test::writeFile(srec, "S107000001020304EE\nS9030000FC\n");
    LoadFileDisassemblyCodeEdit *view = openView(srec);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lines().size(), 2);

    // The file disappears (being rewritten): the view empties without a message.
    ASSERT_TRUE(QFile::remove(srec));
    // A build may delete the file for a while, so this call must neither show a message nor keep
    // lines from the former contents.
    view->updateAfterBuild();
    EXPECT_TRUE(view->lines().isEmpty());
    EXPECT_EQ(view->lineMappings(), nullptr);
    dravo::test::writeFile(srec, "S1070000DEADBEEFC0\nS9030000FC\n");
    // The same view recovers once the file is back; the earlier failure leaves no lasting state
    // behind.
    view->updateAfterBuild();
    // value(1) yields an empty string if the line is missing, so a short list fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(view->lines().value(1), QStringLiteral("0: deadbeef"));
    EXPECT_TRUE(popups.isEmpty());

    // Asked directly with error reports on, a missing file is reported.
    ASSERT_TRUE(QFile::remove(srec));
    // The argument turns error messages on, the one difference from the silent run after a build.
    // The popup list was empty up to here, so its single entry comes from this call.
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
        bool binary; // edited as bytes; the text formats open as text
    };
    const Row rows[] = {
        {"bin", "Binary load file", "bin", true},       {"rom", "Binary load file", "bin", true},
        {"hex", "Intel Hex load file", "ihex", false},  {"lst", "Hex load file", "hex", false},
        {"txt", "TI Hex load file", "tihex", false},    {"s19", "Motorola S-Record load file", "srec", false},
        {"srec", "Motorola S-Record load file", "srec", false},
    };
    for (const Row &r : rows) {
        // No such file exists; the type is found from the name alone. The cast gives null for a
        // type of another class, which would also mean that the extension is not registered as a
        // load file.
        auto *type = dynamic_cast<LoadFileFileType *>(
            window.fileTypes().getFileType(Path(QStringLiteral("/x/f.") + QLatin1String(r.extension))));
        ASSERT_NE(type, nullptr) << r.extension;
        EXPECT_EQ(type->description(), QLatin1String(r.description));
        EXPECT_STREQ(type->loadFileType(), r.type);
        EXPECT_EQ(type->binary(), r.binary) << r.extension;
        // The comparison is exact, so an extra operation fails the test as well as a missing one.
        EXPECT_EQ(type->operations(), FileType::Disassemble | FileType::Edit | FileType::Load) << r.extension;
        // Editing is the default although disassembly is offered, so a listing has to be asked for
        // explicitly.
        EXPECT_EQ(type->defaultOperation(), int(FileType::Edit)) << r.extension;
        EXPECT_FALSE(type->history()) << r.extension;
        // The cast to the base class gives both sides the same pointer type, and it adjusts the
        // address if that base is not the first one of the window.
        EXPECT_EQ(type->handler(), static_cast<FileTypeHandler *>(&window)) << r.extension;
    }
}

// The ARM main window lists each word with its address and instruction text.
TEST_F(LoadFileDisassembly, MainWindowListsInstructionsWithTheirAddresses)
{
    ARMDravoOmbrelWindow arm;
    QStringList lines;
    FileMappings m;
    // Instruction words are little-endian: 00 00 A0 E3 is read as E3A00000. The last two bytes do
    // not fill a word, so they are listed in memory order and without a mnemonic.
    const uint8_t bytes[] = {0x00, 0x00, 0xa0, 0xe3, 0x1e, 0xff};
    arm.disassemble(0x20000000, sizeof bytes, bytes, false, lines, &m);
    // The mappings are completed with create() after the last entry was added and before the first
    // lookup.
    m.create();
    EXPECT_EQ(lines, QStringList({QStringLiteral("20000000  E3A00000  mov r0, #0"), QStringLiteral("20000004  1E FF")}));
    unsigned line = 0;
    EXPECT_TRUE(m.PCToLineNumber(0x20000004, line));
    EXPECT_EQ(line, 2u);
}

// A Cortex-M program (the bundled blinky, built with the GNU ARM tools) opened as an Intel hex
// load file lists its code as Thumb: the instructions of its reset handler are those
// arm-none-eabi-objdump reads from the ELF file, and the vector table's first word is no ARM
// instruction. An ARM program's load file stays ARM code.
TEST(LoadFileView, CortexMLoadFileOpensAsThumbCode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/examples/blinky/");
    const QString elf = dir.filePath("blinky.elf"), hex = dir.filePath("blinky.hex");
    // The program is built as Thumb code for a Cortex-M3 and converted to hex below. The hex file
    // carries no processor name, so the window has to tell from the contents.
    auto r = dravo::test::runTool("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-ffreestanding",
                                                        "-T", source + "blinky.ld", "-o", elf, source + "startup.c",
                                                        source + "main.c"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    r = dravo::test::runTool("arm-none-eabi-objcopy", {"-O", "ihex", elf, hex});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // Without the raw instruction bytes, the mnemonic follows directly after the address, which
    // the expression further down relies on.
    const auto dump = dravo::test::runTool("arm-none-eabi-objdump", {"-d", "--no-show-raw-insn", elf});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.constData();

    ARMDravoOmbrelWindow window;
    FileType *type = window.fileTypes().getFileType(Path(hex));
    ASSERT_TRUE(type);
    ASSERT_TRUE(type->disassemble(Path(hex), nullptr));
    auto *view = qobject_cast<LoadFileDisassemblyCodeEdit *>(window.findOpenFile(Path(hex), CodeEdit::DisassemblyKind));
    ASSERT_TRUE(view);
    QHash<uint32_t, QString> listed; // address -> mnemonic
    for (const QString &line : view->lines()) {
        // A listing line such as "20000000  E3A00000  mov r0, #0" splits into address, code and
        // mnemonic, so the fields 0 and 2 are kept. A lone trailing byte, as in "00000106  AA",
        // has two fields and is skipped.
        const QStringList f = line.simplified().split(u' ');
        if (f.size() >= 3)
            listed.insert(f[0].toUInt(nullptr, 16), f[2]);
    }
    ASSERT_FALSE(listed.isEmpty());
    // A stack pointer such as 0x20005000 decodes in ARM as an AND with the condition "carry set",
    // so that mnemonic at address 0 would betray the wrong instruction set.
    EXPECT_NE(listed.value(0), QStringLiteral("andcs")) << "the stack pointer word read as ARM";

    // objdump's reading of the reset handler: "     104:\tldr\tr0, [pc, #24]".
    const QString text = QString::fromUtf8(dump.out);
    const qsizetype start = text.indexOf(QStringLiteral("<Reset_Handler>:"));
    ASSERT_GE(start, 0) << dump.out.constData();
    // A row needs the colon right after the hexadecimal digits. The sample row gives 104 and ldr,
    // while a label line such as "00000120 <main>:" does not match.
    const QRegularExpression row(QStringLiteral("^\\s*([0-9a-f]+):\\s+(\\S+)"), QRegularExpression::MultilineOption);
    int compared = 0;
    for (auto it = row.globalMatch(text.mid(start)); it.hasNext() && compared < 6;) {
        const auto m = it.next();
        const uint32_t address = m.captured(1).toUInt(nullptr, 16);
        SCOPED_TRACE(m.captured(0).toStdString());
        ASSERT_TRUE(listed.contains(address)) << "an instruction starts there";
        QString mnemonic = m.captured(2);
        // The suffixes .n and .w name the width of an encoding, and the two disassemblers need not
        // agree on writing them. They are removed on both sides, so ldr.n and ldr compare equal.
        mnemonic.remove(QRegularExpression(QStringLiteral("\\.[nw]$")));
        EXPECT_EQ(listed.value(address).remove(QRegularExpression(QStringLiteral("\\.[nw]$"))), mnemonic);
        ++compared;
    }
    // The loop also ends when the rows run out, so the count proves that six instructions were
    // really compared.
    EXPECT_EQ(compared, 6);

    // ARM code without a vector table stays ARM: "mov r0, #0".
    const QString bin = dir.filePath("arm.bin");
    dravo::test::writeFile(bin, QByteArray::fromHex("0000a0e30110a0e3"));
    const QString armHex = dir.filePath("arm.hex");
    r = dravo::test::runTool("srec_cat", {bin, "-binary", "-offset", "0x8000", "-o", armHex, "-intel"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The file type belongs to the extension and not to one file, so the object found for the
    // first hex file also opens this one in the same window.
    ASSERT_TRUE(type->disassemble(Path(armHex), nullptr));
    auto *armView = qobject_cast<LoadFileDisassemblyCodeEdit *>(window.findOpenFile(Path(armHex), CodeEdit::DisassemblyKind));
    ASSERT_TRUE(armView);
    EXPECT_TRUE(armView->lines().contains(QStringLiteral("00008000  E3A00000  mov r0, #0")))
        << armView->lines().join(u'\n').toStdString();
}

// The active project's processor decides before the file's own cues: a classic core lists a
// file with a vector table as ARM code, a Cortex-M core a file without one as Thumb code.
TEST(LoadFileView, TheActiveProjectsProcessorDecidesTheInstructionSet)
{
    struct Architecture : ProjectBuildServices
    {
        QString arch;
        QString getArch(ProjectElement *, const QString &) override { return arch; }
    } services;
    setProjectBuildServices(&services);
    ProjectElement project(QStringLiteral("project"));
    // The first word is the stack pointer 0x20005000. The second is the reset address 9: its odd
    // value marks Thumb code, and the code itself starts at offset 8 with 2001 and 4770, movs r0,
    // #1 and bx lr.
    const uint8_t vectors[] = {0x00, 0x50, 0x00, 0x20, 0x09, 0x00, 0x00, 0x00, 0x01, 0x20, 0x70, 0x47};
    // These are the ARM words E3A00000 and E12FFF1E, mov r0, #0 and bx lr; read as a vector table
    // they would give no plausible stack pointer or reset address.
    const uint8_t arm[] = {0x00, 0x00, 0xa0, 0xe3, 0x1e, 0xff, 0x2f, 0xe1};
    LoadFileSections withTable, without;
    withTable.add(new StandardLoadFileSection("flash", 0, sizeof vectors, vectors));
    without.add(new StandardLoadFileSection("flash", 0x8000, sizeof arm, arm));
    ARMDravoOmbrelWindow window;
    EXPECT_TRUE(window.thumbCode(withTable)) << "no active project: the vector table tells";
    EXPECT_FALSE(window.thumbCode(without));
    window.setActiveProject(&project, QStringLiteral("Debug"));
    // The two flags are the expected answers for the file with a table and the one without. A
    // known architecture gives the same answer for both files; the empty one falls back to the
    // contents, as if no project were active.
    for (const auto &[arch, table, plain] : {std::tuple{"v4T", false, false}, std::tuple{"v7M", true, true},
                                              std::tuple{"v6M", true, true}, std::tuple{"v7A", false, false},
                                              std::tuple{"", true, false}}) {
        SCOPED_TRACE(arch);
        services.arch = QString::fromLatin1(arch);
        EXPECT_EQ(window.thumbCode(withTable), table);
        EXPECT_EQ(window.thumbCode(without), plain);
    }
    // The project and the services are local objects, so the window and the global pointer let go
    // of them before the function ends.
    window.setActiveProject(nullptr, QString());
    setProjectBuildServices(nullptr);
}

// Thumb listings: 16- and 32-bit instructions with their halfwords, a lone trailing byte.
TEST_F(LoadFileDisassembly, MainWindowListsThumbInstructions)
{
    ARMDravoOmbrelWindow arm;
    QStringList lines;
    FileMappings m;
    // movs r0, #1; bl (32-bit); trailing byte.
    const uint8_t bytes[] = {0x01, 0x20, 0x00, 0xf0, 0x02, 0xf8, 0xaa};
    arm.disassemble(0x100, sizeof bytes, bytes, true, lines, &m);
    m.create();
    ASSERT_EQ(lines.size(), 3);
    // The beginning of the line is compared, which leaves the operand text open; address, code and
    // mnemonic are fixed.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00000100  2001  movs"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("00000102  F000F802  bl"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("00000106  AA"));
    unsigned line = 0;
    EXPECT_TRUE(m.PCToLineNumber(0x102, line));
    EXPECT_EQ(line, 2u);
}

} // namespace
