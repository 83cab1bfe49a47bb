// The targets window's memory commands on the real simulator target and on flash targets with
// capability masks: program actions, range commands, uploads in the load-file formats (compared
// with objcopy and srec_cat), the verify dump lines (compared with od), the JTAG explorer's rows
// (compared with python) and the remembered dialog values.
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include "debugger/elf/ElfDwarfLoadFileFactory.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "ide/targetviews/core/JTAGExploreRows.h"
#include "ide/targetviews/core/TargetCommandRules.h"
#include "ide/targetviews/core/TargetMemoryCommands.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "ide/targetviews/core/VerifyDiffFormat.h"
#include "target/SimulatedJTAGTarget.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace TargetMemoryCommands;

namespace {

struct RecordingFeedback : ProgrammingFeedback
{
    void verifyComplete() override { events << "complete"; }
    bool compareDifferences() override
    {
        events << "compare?";
        return compare;
    }
    void showDifferences(const QString &fileTitle, const LoadFileSectionList &file, const QString &targetTitle,
                         const LoadFileSectionList &target, unsigned digits) override
    {
        events << "differences " + fileTitle + " | " + targetTitle + QStringLiteral(" | %1").arg(digits);
        VerifyDiffFormat::formatLoadFileSections(file, 16, digits, leftLines);
        VerifyDiffFormat::formatLoadFileSections(target, 16, digits, rightLines);
        for (const LoadFileSectionInterface *s : file)
            fileSections << qMakePair(s->address(), s->length());
    }
    bool compare = true;
    QStringList events, leftLines, rightLines;
    QList<QPair<unsigned, unsigned>> fileSections;
};

QString errorOfCall(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

// The data lines of a dump without their colours, as "ADDR: XX XX ..." in lower case.
QStringList dataLines(const QStringList &lines)
{
    static const QRegularExpression sgr(QStringLiteral("\x1b\\[[0-9;]*m"));
    QStringList out;
    for (QString line : lines) {
        line.remove(sgr);
        if (line.contains(QLatin1Char(':')))
            out << line.toLower();
    }
    return out;
}

// od's dump of LEN bytes at OFF of a file, in the same form (offsets shifted by base).
QStringList odLines(const QString &file, unsigned offset, unsigned length, unsigned base, int digits)
{
    const QByteArray out = runChecked("od", {"-A", "x", "-t", "x1", "-v", "-w16", "-j", QString::number(offset), "-N",
                                             QString::number(length), file});
    QStringList lines;
    for (const QByteArray &raw : out.split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const unsigned address = fields[0].toUInt(nullptr, 16) - offset + base;
        QString line = QStringLiteral("%1:").arg(address, digits, 16, QLatin1Char('0'));
        for (int i = 1; i < fields.size(); ++i)
            line += QLatin1Char(' ') + QString::fromLatin1(fields[i]);
        lines << line;
    }
    return lines;
}

class SimulatorCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { installElfDwarfLoadFileFactory(); }
    void SetUp() override
    {
        program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
        session.connect();
        image = dir.filePath("image.bin");
        writeFile(image, program.image);
    }

    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    SimProgram program;
    QString image;
    StandaloneTargetWindowHost host;
    RecordingFeedback feedback;
};

// Programming an ELF file and uploading the memory gives objcopy's image of the same file; the
// Intel hex, S-record and TI-TXT uploads hold the same bytes (srec_cat and objcopy read them).
TEST_F(SimulatorCommands, ProgramThenUploadEqualsObjcopyImage)
{
    TargetInterface *target = session.target.get();
    doProgrammingAction(host, target, QString(), program.elf, "elf", QString(), QString(), "Program Only", feedback);
    EXPECT_EQ(host.memoryInvalidations, 1);
    EXPECT_EQ(target->loadNestingLevel(), 0);

    const QString size = QStringLiteral("0x%1").arg(program.image.size(), 0, 16);
    const QString bin = dir.filePath("up.bin");
    upload(host, target, QString(), bin, "Binary", "0", size);
    EXPECT_EQ(readFile(bin), program.image);

    struct Format
    {
        const char *type;
        const char *file;
        QStringList convert; // %in and %out replaced
    };
    const Format formats[] = {
        {"Motorola S-Record", "up.srec", {"srec_cat", "%in", "-o", "%out", "-binary"}},
        {"Intel Hex", "up.hex", {"arm-none-eabi-objcopy", "-I", "ihex", "-O", "binary", "%in", "%out"}},
        {"TI Hex", "up.txt", {"srec_cat", "%in", "-Texas_Instruments_TeXT", "-o", "%out", "-binary"}},
    };
    for (const Format &f : formats) {
        const QString in = dir.filePath(f.file);
        const QString out = in + ".bin";
        upload(host, target, QString(), in, f.type, "0", size);
        QStringList args = f.convert.mid(1);
        args.replaceInStrings("%in", in);
        args.replaceInStrings("%out", out);
        runChecked(f.convert[0], args);
        EXPECT_EQ(readFile(out), program.image) << f.type;
    }
    // The other formats start at the given address: srec_cat places the bytes there.
    const QString shifted = dir.filePath("shifted.srec");
    upload(host, target, QString(), shifted, "Motorola S-Record", "0x100", "0x40");
    runChecked("srec_cat", {shifted, "-offset", "-0x100", "-o", shifted + ".bin", "-binary"});
    EXPECT_EQ(readFile(shifted + ".bin"), program.image.mid(0x100, 0x40));

    doProgrammingAction(host, target, QString(), program.elf, "elf", QString(), QString(), "Verify Only", feedback);
    EXPECT_EQ(feedback.events, QStringList{"complete"});
}

// The same ELF file programmed into flash targets of different capabilities, with the first
// action each offers that programs, reads back as objcopy's image.
TEST_F(SimulatorCommands, FlashTargetsOfEveryCapabilityHoldObjcopysImage)
{
    const struct
    {
        unsigned mask;
        const char *action;
    } cases[] = {{63, "Erase, Program and Verify"}, {2, "Erase All, Program and Verify"}, {0, "Program Only"}};
    for (const auto &c : cases) {
        RecordingHost recorder;
        FlashTarget flash(&recorder, 0x9FFFF, c.mask);
        flash.connect(QString(), false);
        const QStringList offered =
            TargetCommands::programActions(TargetCommands::MemoryCapabilities::of(&flash.flash));
        ASSERT_TRUE(offered.contains(c.action)) << c.mask;
        doProgrammingAction(host, &flash, "Flash", program.elf, "elf", QString(), QString(), c.action, feedback);
        const QString out = dir.filePath(QStringLiteral("flash%1.bin").arg(c.mask));
        upload(host, &flash, "Flash", out, "Binary", "0", QString::number(program.image.size()));
        EXPECT_EQ(readFile(out), program.image) << c.action;
    }
    EXPECT_TRUE(feedback.events.isEmpty()) << feedback.events.join(';').toStdString();
}

// A failed verify offers the differences; the dump lines of both sides are od's lines of the
// file's and the target's bytes.
TEST_F(SimulatorCommands, FailedVerifyShowsBothDumps)
{
    TargetInterface *target = session.target.get();
    doProgrammingAction(host, target, QString(), program.elf, "elf", QString(), QString(), "Program Only", feedback);
    const unsigned changed = 0x123;
    session.target->pokeByte(changed, session.target->peekByte(changed) ^ 0x5A);
    target->setDeviceId("CM3");
    doProgrammingAction(host, target, QString(), program.elf, "elf", QString(), QString(), "Verify Only", feedback);
    ASSERT_EQ(feedback.events.size(), 2) << feedback.events.join(';').toStdString();
    EXPECT_EQ(feedback.events[0], "compare?");
    EXPECT_EQ(feedback.events[1], "differences p.elf | CM3 - " + target->targetName() + " | 8");

    QByteArray actual = program.image;
    actual[changed] = char(actual[changed] ^ 0x5A);
    const QString targetImage = dir.filePath("target.bin");
    writeFile(targetImage, actual);
    QStringList left, right;
    for (const auto &[address, length] : std::as_const(feedback.fileSections)) {
        left << odLines(image, address, length, address, 8);
        right << odLines(targetImage, address, length, address, 8);
    }
    EXPECT_EQ(dataLines(feedback.leftLines), left);
    EXPECT_EQ(dataLines(feedback.rightLines), right);
    EXPECT_NE(left, right);

    // Answered No: no dumps, the action ends normally.
    feedback.compare = false;
    feedback.events.clear();
    const int before = host.memoryInvalidations;
    doProgrammingAction(host, target, QString(), program.elf, "elf", QString(), QString(),
                        "Erase, Program and Verify", feedback);
    EXPECT_TRUE(feedback.events.isEmpty()) << feedback.events.join(';').toStdString(); // programmed again: it matches
    EXPECT_EQ(host.memoryInvalidations, before + 1);
}

// ---- flash targets with capability masks --------------------------------------------------------

class FlashCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        target.connect(QString(), false);
        file = dir.filePath("data.bin");
        for (int i = 0; i < 3000; ++i)
            bytes.append(char((i * 7 + 3) & 0xFF));
        writeFile(file, bytes);
    }
    void run(const QString &action, const QString &address = QString(), const QString &size = QString(),
             const QString &memory = QStringLiteral("Flash"))
    {
        doProgrammingAction(host, &target, memory, file, "bin", address, size, action, feedback);
    }

    QTemporaryDir dir;
    RecordingHost recorder;
    FlashTarget target{&recorder};
    StandaloneTargetWindowHost host;
    RecordingFeedback feedback;
    QString file;
    QByteArray bytes;
};

TEST_F(FlashCommands, EraseProgramVerifyAndLockOnTheChosenMemory)
{
    run("Erase, Program and Verify", "0x400");
    EXPECT_EQ(target.flash.contents(0x400, bytes.size()), bytes);
    EXPECT_TRUE(feedback.events.isEmpty());
    EXPECT_EQ(target.selections, (QStringList{"Flash", "<null>"}));

    run("Lock", "0x400");
    EXPECT_TRUE(target.flash.locked(1));
    EXPECT_TRUE(target.flash.locked(3));
    EXPECT_FALSE(target.flash.locked(4));
    // Programming a locked sector fails; the bracket and the selection are put back, the memory
    // windows are not told.
    const int before = host.memoryInvalidations;
    EXPECT_EQ(errorOfCall([&] { run("Erase Only", "0x400"); }), "flash sector at 0x00000400 is locked");
    EXPECT_EQ(target.loadNestingLevel(), 0);
    EXPECT_EQ(target.selections.last(), "<null>");
    EXPECT_EQ(host.memoryInvalidations, before);
    EXPECT_TRUE(recorder.lines.last().startsWith("end")) << recorder.lines.last().toStdString();

    run("Unlock All", "junk", "junk"); // whole-memory actions ignore the fields
    EXPECT_FALSE(target.flash.locked(1));
    run("Erase Range", "0x400", "4 * 0x100");
    EXPECT_EQ(target.flash.contents(0x400, 0x400), QByteArray(0x400, '\xff'));
    EXPECT_EQ(target.flash.contents(0x800, 4), bytes.mid(0x400, 4));

    // The boot memory is another memory interface.
    run("Program Only", "0x10000100", QString(), "Boot Flash");
    EXPECT_EQ(target.boot.contents(0x10000100, 16), bytes.left(16));
    EXPECT_EQ(target.selections.mid(target.selections.size() - 2), (QStringList{"Boot Flash", "<null>"}));
}

TEST_F(FlashCommands, FieldErrorsNameTheirField)
{
    const struct
    {
        const char *action, *address, *size, *message;
    } cases[] = {
        {"Erase Range", "", "0x10", "invalid start address"},
        {"Lock Range", "0x400", "", "invalid size"},
        {"Unlock Range", "0x400", "nonsense(", "invalid size"},
        {"Program Only", "bad address", "", "invalid load address"},
        {"Format Disk", "", "", "unknown action Format Disk"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorOfCall([&] { run(c.action, c.address, c.size); }), c.message) << c.action;
        EXPECT_EQ(target.loadNestingLevel(), 0) << c.action;
    }
    EXPECT_EQ(errorOfCall([&] {
                  doProgrammingAction(host, &target, "Flash", dir.filePath("missing.bin"), "bin", "0", "", "Program Only",
                                      feedback);
              }),
              "missing.bin does not exist.");
    // A file that does not fit the memory is refused before anything is written.
    EXPECT_NE(errorOfCall([&] { run("Program Only", "0xFFFF0"); }), QString());
    EXPECT_EQ(host.memoryInvalidations, 0);
}

TEST_F(FlashCommands, RangeCommandsWorkOnTheCodeMemory)
{
    rangeCommand(host, &target, RangeCommand::Lock, 0x800, 0x10);
    EXPECT_TRUE(target.flash.locked(2));
    EXPECT_EQ(host.memoryInvalidations, 1);
    EXPECT_THROW(rangeCommand(host, &target, RangeCommand::Erase, 0x800, 0x10), HException);
    EXPECT_EQ(target.loadNestingLevel(), 0);
    EXPECT_EQ(host.memoryInvalidations, 1);
    rangeCommand(host, &target, RangeCommand::Unlock, 0x800, 0x10);
    EXPECT_FALSE(target.flash.locked(2));
    EXPECT_STREQ(rangeTitle(RangeCommand::Unlock), "UnLock");
}

// A memory that answers every address with the low byte of the address.
class EverywhereMemory : public TargetMemoryInterface
{
public:
    void pokeBytes(unsigned, unsigned, const unsigned char *) override {}
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        for (unsigned i = 0; i < length; ++i)
            data[i] = (unsigned char)(address + i);
        requested += length;
    }
    unsigned long long requested = 0;
};

// The user's size is not allocated: a near-4 GiB upload reads piece by piece, reports progress
// and stops at a cancel, leaving an existing file as it was; a range past the end of the address
// space is refused before anything is read.
TEST_F(FlashCommands, HugeUploadsAreStreamedAndCancellable)
{
    EverywhereMemory everywhere;
    MemoryTarget big(&everywhere, &everywhere, &recorder);
    big.connect(QString(), false);
    const QString out = dir.filePath("big.bin");
    writeFile(out, "old");
    recorder.cancelAfter = 2;
    EXPECT_EQ(errorOfCall([&] { upload(host, &big, QString(), out, "Binary", "0", "0xF0000000"); }), "Upload cancelled");
    EXPECT_LE(everywhere.requested, 3u * 64 * 1024);
    EXPECT_EQ(readFile(out), "old");
    EXPECT_EQ(big.loadNestingLevel(), 0);
    EXPECT_EQ(recorder.linesStartingWith("progress 0 ").size(), 1);

    const unsigned long long before = everywhere.requested;
    EXPECT_EQ(errorOfCall([&] { upload(host, &big, QString(), out, "Binary", "0x10", "0xFFFFFFFF"); }), "invalid length");
    EXPECT_EQ(errorOfCall([&] { upload(host, &big, QString(), out, "Binary", "", "1"); }), "invalid start address");
    EXPECT_EQ(errorOfCall([&] { upload(host, &big, QString(), out, "Binary", "0", "x"); }), "invalid length");
    EXPECT_EQ(everywhere.requested, before);

    // A small one writes the bytes.
    recorder.cancelAfter = -1;
    upload(host, &big, QString(), out, "Binary", "0x41", "3");
    EXPECT_EQ(readFile(out), "ABC");
}

// ---- dump lines, explorer rows, remembered values ---------------------------------------------

TEST(VerifyDiffFormat, LinesHeadingsAndSeparators)
{
    QByteArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(char(i == 3 ? 0x0A : i == 4 ? 0xFF : i));
    const auto *data = reinterpret_cast<const uint8_t *>(twenty.constData());
    StandardLoadFileSection text1(".text", 0x100, 20, data);
    StandardLoadFileSection empty(".text", 0x200, 0, nullptr);
    StandardLoadFileSection dataSection(".data", 0xAB12, 2, data);
    StandardLoadFileSection text2(".text", 0x300, 1, data);
    StandardLoadFileSection unnamed(nullptr, 0x12345, 1, data);
    QStringList lines;
    VerifyDiffFormat::formatLoadFileSections(LoadFileSectionList{&text1, &empty, &dataSection, &text2, &unnamed}, 16, 4,
                                             lines);
    const QString esc = QStringLiteral("\x1b");
    EXPECT_EQ(lines, (QStringList{
                         esc + "[1;46;37m.text" + esc + "[22;30m",
                         esc + "[45m0100: 00 01 02 0A FF 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
                         esc + "[47m0110: 10 11 12 13",
                         esc + "[47m",
                         esc + "[47m",
                         esc + "[1;46;37m.data" + esc + "[22;30m",
                         esc + "[45mAB12: 00 01",
                         esc + "[47m",
                         esc + "[1;46;37m.text" + esc + "[22;30m",
                         esc + "[45m0300: 00",
                         esc + "[47m",
                         esc + "[45m12345: 00",
                         esc + "[47m",
                     }));

    // EEPROM sections follow the ordinary ones in the same list.
    LoadFileSections sections;
    sections.add(new StandardLoadFileSection(".text", 0, 1, data));
    StandardLoadFileSection ee(".eeprom", 0x8000, 1, data);
    sections.addee(&ee);
    QStringList both;
    VerifyDiffFormat::formatLoadFileSections(sections, 16, 8, both);
    ASSERT_EQ(both.size(), 6);
    EXPECT_EQ(both[4], esc + "[45m00008000: 00");
}

TEST(JTAGExploreRows, CellsOfAProbedChainMatchPython)
{
    QList<SimulatedJTAGTarget::Device> chain(2);
    chain[0].idcode = 0x4BA00477;
    chain[0].irLength = 4;
    chain[0].irCapture = 0x1;
    chain[1].idcode = 0x06413041;
    chain[1].irLength = 5;
    chain[1].irCapture = 0x11;
    chain[1].idcodeInstruction = 0x1;
    SimulatedJTAGTarget jtag(chain);
    jtag.selectDevice(0, 0, 0, 0);
    QList<TargetJTAGInterface::DeviceData> devices;
    unsigned total = 0;
    ASSERT_EQ(jtag.probeJTAGDevices(devices, total), 2u);
    EXPECT_EQ(total, 9u);
    for (int n = 0; n < devices.size(); ++n) {
        const QStringList cells = JTAGExploreRows::cells(n, devices[n]);
        const QString script = QStringLiteral("c=%1;print(f\"0x{c:08X}\",f\"0x{(c>>12)&0xffff:04x}\",c>>28)")
                                   .arg(devices[n].idcode);
        const QStringList python = QString::fromLatin1(runChecked("python3", {"-c", script})).trimmed().split(' ');
        EXPECT_EQ(cells[0], QStringLiteral("#%1").arg(n));
        EXPECT_EQ(cells[1], python[0]);
        EXPECT_EQ(cells[4], python[1]);
        EXPECT_EQ(cells[5], python[2]);
        EXPECT_EQ(cells[7], QString::number(devices[n].irLength));
    }
    EXPECT_EQ(JTAGExploreRows::cells(0, devices[0])[2], devices[0].name);
    EXPECT_EQ(JTAGExploreRows::cells(0, devices[0])[3], devices[0].manufacturer);
    EXPECT_EQ(JTAGExploreRows::cells(1, devices[1])[6], "DR=0/1   IR=0/4");
    EXPECT_EQ(JTAGExploreRows::cells(1, devices[1])[8], "0x" + QString::number(devices[1].irCapture, 16));
    EXPECT_EQ(JTAGExploreRows::columnTitles().size(), 9);
}

TEST(RememberedDialogValues, SessionAttributesRoundTripAndMissingOnesClear)
{
    RememberedDialogValues values;
    for (int i = 0; i < RememberedDialogValues::FieldCount; ++i)
        values.values[i] = QStringLiteral("v%1").arg(i);
    values[RememberedDialogValues::ProgramSize].clear();
    QDomDocument document;
    QDomElement element = document.createElement("TargetWindow");
    values.saveSession(element);
    EXPECT_EQ(element.attribute("programAction"), "v5");
    EXPECT_TRUE(element.hasAttribute("programSize"));
    EXPECT_EQ(element.attribute("uploadStartAddress"), "v9");
    RememberedDialogValues back;
    back.loadSession(element);
    EXPECT_EQ(back.values, values.values);
    back.loadSession(document.createElement("TargetWindow"));
    for (const QString &v : back.values)
        EXPECT_TRUE(v.isEmpty());
}

} // namespace
