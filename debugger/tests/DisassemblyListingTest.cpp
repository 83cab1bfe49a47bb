// The debugger's disassembly listing: its line layout and bookkeeping on small byte blocks,
// and the listing of the session programs' code (Cortex-M3 Thumb-2, ARM7TDMI ARM and Thumb)
// read from the simulator target against arm-none-eabi-objdump -d -l: every instruction at
// the same address with the same code and size, every branch to the same target and label, and
// each source group at a line-table row objdump reports for that file and line, and every
// literal-pool word as objdump lists it (.word and the value).
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/SessionSupport.h"
#include "expr/FileMappings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

using namespace session;

namespace {

// Shows everything and lists `after` bytes from the located address; source text from the files.
class ListingHelper : public RecordingDebuggerHelper
{
public:
    bool debuggerDisassemblyShowAddresses() override { return addresses; }
    bool debuggerDisassemblyShowLabels() override { return labels; }
    bool debuggerDisassemblyShowSource() override { return source; }
    int debuggerGetNumDisassemblyBytesBefore() override { return before; }
    int debuggerGetNumDisassemblyBytesAfter() override { return after; }
    // Reads a file at its first request and keeps its lines; line counts from 1 and a number
    // outside the file gives an empty text. MatchesObjdump later looks into the same cache to
    // check the source lines the listing shows.
    QString getDebugSourceText(const Path &file, int line) override
    {
        QStringList &text = files[file.osPathQString()];
        if (text.isEmpty()) {
            QFile f(file.osPathQString());
            if (f.open(QIODevice::ReadOnly))
                text = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
        }
        return line >= 1 && line <= text.size() ? text.at(line - 1) : QString();
    }
    bool addresses = true, labels = true, source = true;
    int before = 256, after = 256;
    std::map<QString, QStringList> files;
};

TEST(DisassemblyListing, ModesAndRanges)
{
    ListingHelper helper;
    ARMDebugger debugger(&helper);
    EXPECT_EQ(debugger.getDisassemblyModes(), QStringList({"ARM", "Thumb"}));
    // The name is compared with its case: "arm" is not "ARM" and so selects Thumb.
    const std::pair<const char *, const char *> modes[] = {{"ARM", "ARM"}, {"Thumb", "Thumb"}, {"arm", "Thumb"}};
    for (const auto &[name, mode] : modes) {
        debugger.setDisassemblyMode(name);
        EXPECT_EQ(debugger.getDisassemblyMode(), QString(mode)) << name;
    }
    struct Case {
        unsigned address;
        int before, after;
        unsigned start, end;
    };
    // The end is inclusive, address + after - 1: 0x1000 + 256 - 1 is 0x10FF. In the first case
    // 0x80 - 256 would fall below zero, so the start is held at 0. With both counts at 0 the range
    // is the single address 0x400.
    const Case cases[] = {
        {0x80, 256, 256, 0, 0x17F},
        {0x1000, 256, 256, 0xF00, 0x10FF},
        {0xFFFFFF80, 16, 256, 0xFFFFFF70, 0xFFFFFFFF}, // the end wraps: the range's end
        {0x400, 0, 0, 0x400, 0x400},
    };
    for (const Case &c : cases) {
        helper.before = c.before;
        helper.after = c.after;
        debugger.locateDisassembly(c.address);
        EXPECT_EQ(debugger.disassemblyStart(), c.start) << std::hex << c.address;
        EXPECT_EQ(debugger.disassemblyEnd(), c.end) << std::hex << c.address;
    }
    // Locating 0x80 gives 0 to 0x17F again. Extending upwards returns the start, which is already
    // 0; extending downwards returns the new end, 0x17F + 0x100 = 0x27F. Adding 0x7FFFFFFF gives
    // 0x8000027E, and adding it once more would pass 32 bits.
    helper.before = helper.after = 0x100;
    debugger.locateDisassembly(0x80);
    EXPECT_EQ(debugger.moreDisassemblyText(true), 0u);
    EXPECT_EQ(debugger.moreDisassemblyText(false), 0x27Fu);
    helper.after = 0x7FFFFFFF;
    EXPECT_EQ(debugger.moreDisassemblyText(false), 0x8000027Eu);
    EXPECT_EQ(debugger.moreDisassemblyText(false), 0xFFFFFFFFu); // saturates
    // The list starts with an entry to show that the call replaces what the caller passes in:
    // without a target it holds 200 empty lines and "old" is gone.
    QStringList lines{"old"};
    debugger.getDisassemblyText(lines);
    EXPECT_EQ(lines, QStringList(200, QString())); // no target
}

TEST(DisassemblyListing, LineLayoutAndMappings)
{
    ListingHelper helper;
    ARMDebugger debugger(&helper);
    // mov r0, #1; add r0, r0, #2; bx lr; nop (mov r0, r0), little-endian.
    const unsigned char arm[] = {0x01, 0x00, 0xA0, 0xE3, 0x02, 0x00, 0x80, 0xE2,
                                 0x1E, 0xFF, 0x2F, 0xE1, 0x00, 0x00, 0xA0, 0xE1, 0, 0, 0};
    QStringList lines;
    FileMappings mappings;
    debugger.disassemble(nullptr, nullptr, 0x100, 0x10F, arm, 1, Endian::Little, "disassembly", lines, &mappings,
                         false, false, false);
    ASSERT_EQ(lines.size(), 4);
    // With addresses switched off a row starts with four spaces, then eight upper-case code
    // digits, four spaces and the instruction; hence the mid(4, 8) below.
    static const QRegularExpression armLine(R"(^ {4}[0-9A-F]{8} {4}\S.*$)");
    const char *words[] = {"E3A00001", "E2800002", "E12FFF1E", "E1A00000"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(armLine.match(lines[i]).hasMatch()) << lines[i].toStdString();
        // The digits are the value of the word, not its bytes in memory order: 01 00 A0 E3 is
        // listed as E3A00001.
        EXPECT_EQ(lines[i].mid(4, 8), QString(words[i]));
    }
    EXPECT_TRUE(lines[2].contains("bx lr")) << lines[2].toStdString();

    // bl (32-bit) then movs r0, #0 (16-bit), Thumb, little- and big-endian.
    struct ThumbCase {
        Endian::EndianType order;
        unsigned char bytes[9];
        const char *wide;
    };
    // Both entries hold the same two instructions and must decode alike, with the same branch
    // target and sizes. Just the code column of the 32-bit instruction differs: F000F802 for
    // little-endian, F802F000 for big-endian.
    const ThumbCase thumbCases[] = {
        {Endian::Little, {0x00, 0xF0, 0x02, 0xF8, 0x00, 0x20, 0, 0, 0}, "F000F802"},
        {Endian::Big, {0xF0, 0x00, 0xF8, 0x02, 0x20, 0x00, 0, 0, 0}, "F802F000"},
    };
    for (const ThumbCase &c : thumbCases) {
        lines.clear();
        FileMappings map;
        debugger.disassemble(nullptr, nullptr, 0x200, 0x205, c.bytes, 2, c.order, "disassembly", lines, &map, false,
                             true, false);
        // The mappings are filled while disassembling, so create() comes after that and before the
        // first lookup.
        map.create();
        ASSERT_EQ(lines.size(), 2);
        // 23 characters are eight address digits, seven spaces and eight code digits. The 16-bit
        // row below has four code digits and eight spaces, 27 in all, so the instruction text
        // starts in the same column for both sizes.
        EXPECT_EQ(lines[0].left(23), QStringLiteral("00000200       ") + c.wide) << lines[0].toStdString();
        // A Thumb branch counts from its own address plus 4: 0x200 + 4, plus the offset of 2
        // halfwords from F802, is 0x208.
        EXPECT_TRUE(lines[0].contains("bl 0x00000208")) << lines[0].toStdString();
        EXPECT_EQ(lines[1].left(27), QStringLiteral("00000204       2000        ")) << lines[1].toStdString();
        unsigned address = 0, size = 0;
        ASSERT_TRUE(map.lineNumberToPC(1, address, size));
        EXPECT_EQ(address, 0x200u);
        EXPECT_EQ(size, 4u);
        ASSERT_TRUE(map.lineNumberToPC(2, address, size));
        EXPECT_EQ(address, 0x204u);
        EXPECT_EQ(size, 2u);
        unsigned line = 0;
        EXPECT_TRUE(map.PCToLineNumber(0x204, line));
        EXPECT_EQ(line, 2u);
        // 0x202 is the second halfword of the bl. No row starts there, so the lookup must fail
        // instead of giving the row that covers it.
        EXPECT_FALSE(map.PCToLineNumber(0x202, line));
    }
}

TEST(DisassemblyListing, TargetRangesAreCachedAndBounded)
{
    ScriptedARMTarget target;
    // bl to 0x10A across the range's end: its second halfword lies past the listed bytes.
    const unsigned char code[] = {0x00, 0x20, 0x00, 0xF0, 0x02, 0xF8};
    target.pokeBytes(0x100, sizeof code, code);
    ListingHelper helper;
    helper.source = false;
    helper.before = 0;
    // Gives the range 0x100 to 0x103. The bl at 0x102 also needs the halfword at 0x104, so the
    // listing has to read past its own end to decode it as one 32-bit instruction.
    helper.after = 4;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(&target);
    debugger.setDisassemblyMode("Thumb");
    debugger.locateDisassembly(0x100);
    QStringList lines;
    debugger.getDisassemblyText(lines);
    ASSERT_EQ(lines.size(), 2);
    // The target is 0x102 + 4 + 2 * 2 = 0x10A; a bl cut off at the range's end could not show it.
    EXPECT_TRUE(lines[1].startsWith("00000102       F000F802    bl 0x0000010A")) << lines[1].toStdString();
    EXPECT_EQ(debugger.getDisassemblyLineNumber(0x102), 2);
    EXPECT_EQ(debugger.getDisassemblyLineAddress(2), 0x102u);
    // The listing has two lines, and a line number past them gives 0xFFFFFFFF as the sign for no
    // address.
    EXPECT_EQ(debugger.getDisassemblyLineAddress(3), 0xFFFFFFFFu);
    // The record is reused until cleared.
    target.pokeBytes(0x100, 2, code + 2);
    QStringList again;
    // The first halfword in memory is now F000 in place of 2000. The text still equals the first
    // listing, which shows that memory was not read again; after the clear it has to differ.
    debugger.getDisassemblyText(again);
    EXPECT_EQ(again, lines);
    debugger.clearDisassemblyText();
    debugger.getDisassemblyText(again);
    EXPECT_NE(again, lines);

    // The whole address space lists its first MiB, not four gigabytes.
    helper.after = 0x7FFFFFFF;
    debugger.setDisassemblyMode("ARM");
    debugger.locateDisassembly(0);
    // Locating 0 with these counts ends the range at 0x7FFFFFFE. One extension gives 0x7FFFFFFE +
    // 0x7FFFFFFF = 0xFFFFFFFD, and the next one stops at the top of the address space.
    EXPECT_EQ(debugger.moreDisassemblyText(false), 0xFFFFFFFDu);
    EXPECT_EQ(debugger.moreDisassemblyText(false), 0xFFFFFFFFu);
    debugger.getDisassemblyText(lines);
    // One MiB of 4-byte ARM instructions is 262144 lines, the last at 0xFFFFC. No symbols are
    // loaded and source is off, so no label or source lines add to the count. The new mode and
    // range are enough to replace the cached listing; no clear is needed.
    EXPECT_EQ(lines.size(), (1 << 20) / 4);
    EXPECT_EQ(debugger.getDisassemblyLineAddress(unsigned(lines.size())), (1u << 20) - 4);
}

// objdump's rows of one program.
struct TheirRow {
    QString code; // hexadecimal digits, halfwords joined
    unsigned size = 0;
    bool data = false; // a literal or padding word
    QString text;
    QString source;         // "file:line" of the row: the last objdump printed at or before it
    bool newSource = false; // objdump printed it right before this row
};

// Turns objdump's text into rows keyed by address. A "file:line" line is held in pending until the
// next instruction row takes it, and current carries the place on to the rows that follow without
// one. Other lines, such as function names, match neither pattern and are skipped.
std::map<unsigned, TheirRow> objdumpRows(const QString &elf)
{
    std::map<unsigned, TheirRow> rows;
    static const QRegularExpression row(R"(^\s*([0-9a-f]+):\t([0-9a-f]{8}|[0-9a-f]{4} [0-9a-f]{4}|[0-9a-f]{4})\s*\t(.*)$)");
    // Accepts absolute paths and drops the discriminator, so "/src/a.c:12 (discriminator 2)"
    // becomes "a.c:12". The directory goes too, because the listing's headers are compared by file
    // name.
    static const QRegularExpression place(R"(^(/\S+):(\d+)(?: \(discriminator \d+\))?$)");
    QString pending, current;
    for (const QString &line : QString::fromLatin1(fixtures::output("arm-none-eabi-objdump", {"-d", "-l", elf})).split('\n')) {
        QRegularExpressionMatch m = place.match(line);
        if (m.hasMatch()) {
            // When several places follow one another the last one wins, as it is the one that
            // stands right before the row.
            pending = QFileInfo(m.captured(1)).fileName() + ':' + m.captured(2);
            continue;
        }
        m = row.match(line);
        if (!m.hasMatch())
            continue;
        TheirRow r;
        QString code = m.captured(2);
        // Four digits are one halfword. Eight digits, or nine characters such as "f000 f802" with
        // its space, are four bytes.
        r.size = code.size() == 4 ? 2 : 4;
        r.code = code.remove(' ').toUpper();
        r.text = m.captured(3).trimmed().replace('\t', ' ');
        // Directives such as .word and .short begin with a dot, which instruction names do not.
        r.data = r.text.startsWith('.');
        r.newSource = !pending.isEmpty();
        if (r.newSource)
            current = pending;
        r.source = current;
        pending.clear();
        rows[m.captured(1).toUInt(nullptr, 16)] = r;
    }
    return rows;
}

struct ListingCase {
    const char *program;
    const char *core;
};

// GoogleTest finds this by the argument's type and prints it for the test's parameter, in place of
// a dump of the struct's bytes.
void PrintTo(const ListingCase &c, std::ostream *os)
{
    *os << c.program << " on " << c.core;
}

class DisassemblyFixtureTest : public ::testing::TestWithParam<ListingCase>
{
};

// Lists the whole program once and splits the listing into maps keyed by address, then walks
// objdump's rows and looks each one up there. The code bytes come from the simulator's memory,
// labels and lines from the symbols loaded from the same ELF file. A second listing without source
// checks the labels, and a third checks the lookups between lines and addresses.
TEST_P(DisassemblyFixtureTest, MatchesObjdump)
{
    const QString elf = program(GetParam().program);
    ASSERT_FALSE(elf.isEmpty());
    const std::map<unsigned, TheirRow> theirs = objdumpRows(elf);
    ASSERT_FALSE(theirs.empty());
    // The map is ordered by address, so its ends are the first and the last row. last is the
    // address of the final byte, not one past it, to agree with disassemblyEnd().
    const unsigned first = theirs.begin()->first;
    const unsigned last = theirs.rbegin()->first + theirs.rbegin()->second.size - 1;

    SimSession sim(simCore(GetParam().core));
    sim.connect();
    download(*sim.target, elf);
    ListingHelper helper;
    helper.before = 0;
    // The number of bytes with both ends included; with before at 0 the range becomes exactly
    // first to last, which the assertion below confirms.
    helper.after = int(last - first + 1);
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    debugger.locateDisassembly(first);
    ASSERT_EQ(debugger.disassemblyEnd(), last);
    QStringList lines;
    debugger.getDisassemblyText(lines);
    ASSERT_FALSE(lines.isEmpty());

    // The two alternatives are the 32-bit and the 16-bit code columns. Either the second or the
    // third capture is empty, and the reading below uses the one that is filled.
    static const QRegularExpression ours(R"(^([0-9A-F]{8}) {7}(?:([0-9A-F]{8}) {4}|([0-9A-F]{4}) {8})(\S.*)$)");
    static const QRegularExpression header(R"(^--- (\S+) -- (\d+) -+$)");
    static const QRegularExpression label(R"(^<(\S+)>$)");
    // Takes just branches with a printed target and label; a register branch such as "bx lr" has
    // none and does not match.
    static const QRegularExpression theirTarget(R"(^(b\w*|cbn?z)\s.*\b([0-9a-f]+) <([^>]+)>$)");
    static const QRegularExpression ourTarget(R"(0x([0-9A-F]{8}) <([^>]+)>)");
    std::map<unsigned, QString> groupAt;   // address -> "file:last line" of the group before it
    std::map<unsigned, QString> labelsAt;  // address -> the label lines before it
    std::map<unsigned, std::pair<QString, unsigned>> listed; // address -> code, size
    std::map<unsigned, QString> textAt;
    // Hold the source group and labels seen since the last instruction row; the next instruction
    // row takes them and empties them.
    QString group, labels;
    int headerLines = 0, branches = 0, sourceGroups = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        QRegularExpressionMatch m = header.match(line);
        // Headers are at most 60 characters wide, and one filled up to that width may lack the
        // closing dashes the pattern wants. The prefix test still recognises it.
        if (m.hasMatch() || line.startsWith("--- ")) {
            ++headerLines;
            EXPECT_LE(line.size(), 60) << line.toStdString();
            EXPECT_TRUE(line.size() == 60 || m.hasMatch()) << line.toStdString();
            // After the leading dashes the header reads "file -- line", so the space-separated
            // sections 0 and 2 are the file and the line.
            const QString file = line.mid(4).section(' ', 0, 0);
            const int n = line.mid(4).section(' ', 2, 2).toInt();
            // The group's source lines, then its last line is the row's.
            int j = i + 1;
            for (; j < lines.size() && !ours.match(lines[j]).hasMatch() && !lines[j].startsWith("--- "); ++j)
                ;
            // The lines shown run from n with empty ones left out; the last is the row's line.
            int lastLine = n;
            QStringList text;
            // The listing has already asked the helper for this file's text, so its cache holds
            // it; a header for a file that was never read fails the assertion below.
            for (const auto &[path, content] : helper.files)
                if (QFileInfo(path).fileName() == file)
                    text = content;
            ASSERT_FALSE(text.isEmpty()) << file.toStdString();
            int shown = i + 1;
            for (int k = n; k <= text.size() && shown < j; ++k) {
                const QString s = text.at(k - 1).simplified();
                if (s.isEmpty())
                    continue;
                EXPECT_EQ(lines[shown], s) << file.toStdString() << ":" << k;
                ++shown;
                lastLine = k;
            }
            group = file + ':' + QString::number(lastLine);
            // The loop's own increment then lands on j, the instruction or header that ended the
            // group.
            i = j - 1;
            continue;
        }
        m = label.match(line);
        if (m.hasMatch()) {
            labels += m.captured(1) + ' ';
            continue;
        }
        m = ours.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const unsigned address = m.captured(1).toUInt(nullptr, 16);
        const QString code = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        const unsigned size = code.size() == 4 ? 2 : 4;
        listed[address] = {code, size};
        textAt[address] = m.captured(4);
        // The group belongs to the first instruction after it; the rows that follow get no entry,
        // which the comparison with objdump relies on.
        if (!group.isEmpty()) {
            groupAt[address] = group;
            ++sourceGroups;
        }
        if (!labels.isEmpty())
            labelsAt[address] = labels.trimmed();
        group.clear();
        labels.clear();
    }
    EXPECT_GT(headerLines, 0);

    int compared = 0, data = 0;
    for (const auto &[address, row] : theirs) {
        if (row.data) {
            // Literal pools ($d) are listed as objdump lists them: .word / .short and the value.
            const auto it = textAt.find(address);
            ASSERT_NE(it, textAt.end()) << std::hex << address << " " << row.text.toStdString();
            // objdumpRows turned tabs into spaces, so the same is done here before the texts are
            // compared.
            EXPECT_EQ(QString(it->second).replace('\t', ' '), row.text) << std::hex << address;
            ++data;
            continue;
        }
        // Instructions are compared by address, code and size, not by their text, as the two
        // disassemblers may spell an instruction differently.
        const auto it = listed.find(address);
        ASSERT_NE(it, listed.end()) << std::hex << address << " " << row.text.toStdString();
        EXPECT_EQ(it->second.first, row.code) << std::hex << address << " " << row.text.toStdString();
        EXPECT_EQ(it->second.second, row.size) << std::hex << address << " " << row.text.toStdString();
        ++compared;
        const QRegularExpressionMatch t = theirTarget.match(row.text);
        if (t.hasMatch()) {
            const QRegularExpressionMatch o = ourTarget.match(textAt[address]);
            ASSERT_TRUE(o.hasMatch()) << std::hex << address << " " << textAt[address].toStdString();
            // Compared as numbers, since the listing pads the target to eight upper-case digits
            // and objdump does not.
            EXPECT_EQ(o.captured(1).toUInt(nullptr, 16), t.captured(2).toUInt(nullptr, 16))
                << std::hex << address << " " << textAt[address].toStdString() << " / " << row.text.toStdString();
            EXPECT_EQ(o.captured(2).toLower(), t.captured(3).toLower())
                << std::hex << address << " " << textAt[address].toStdString() << " / " << row.text.toStdString();
            ++branches;
        }
        // A source group stands where objdump reports a new file or line, and names the
        // row's file and line.
        const auto g = groupAt.find(address);
        // Checked both ways: a group must name objdump's place for the row, and a row without a
        // group must not be one where objdump printed a new place.
        if (g != groupAt.end()) {
            EXPECT_EQ(g->second, row.source) << std::hex << address;
        } else {
            EXPECT_FALSE(row.newSource) << std::hex << address << " " << row.source.toStdString();
        }
    }
    // These lower bounds keep the test from passing on nothing, for example if a pattern stopped
    // matching and the comparisons above were skipped.
    EXPECT_GT(compared, 50);
    EXPECT_GT(data, 0);
    EXPECT_GT(branches, 5);
    EXPECT_GT(sourceGroups, 10);
    // Labels stand only where no source group does.
    for (const auto &[address, names] : labelsAt)
        EXPECT_EQ(groupAt.count(address), 0u) << std::hex << address;

    // Without source, every symbol objdump heads a block with labels its first instruction.
    helper.source = false;
    // Changing the helper does not refresh the cached listing; without the clear the source lines
    // would still be there.
    debugger.clearDisassemblyText();
    QStringList plain;
    debugger.getDisassemblyText(plain);
    std::map<unsigned, QStringList> plainLabels;
    QStringList pendingLabels;
    for (const QString &line : plain) {
        const QRegularExpressionMatch m = label.match(line);
        ASSERT_FALSE(line.startsWith("--- ")) << line.toStdString();
        if (m.hasMatch()) {
            pendingLabels << m.captured(1);
        } else if (const QRegularExpressionMatch o = ours.match(line); o.hasMatch()) {
            // Stored even when empty; the labels then start afresh, so a label counts just for the
            // row right below it.
            plainLabels[o.captured(1).toUInt(nullptr, 16)] = pendingLabels;
            pendingLabels.clear();
        }
    }
    static const QRegularExpression block(R"(^([0-9a-f]{8}) <(.+)>:$)");
    int blocks = 0;
    for (const QString &line : QString::fromLatin1(fixtures::output("arm-none-eabi-objdump", {"-d", elf})).split('\n')) {
        const QRegularExpressionMatch m = block.match(line);
        if (!m.hasMatch())
            continue;
        const unsigned at = m.captured(1).toUInt(nullptr, 16);
        if (!listed.count(at))
            continue; // a table before the first code
        // Several symbols can share an address, so objdump's name has to be among the labels
        // rather than be the single one.
        EXPECT_TRUE(plainLabels[at].contains(m.captured(2)))
            << line.toStdString() << " / " << plainLabels[at].join(' ').toStdString() << " / "
            << plain.mid(qMax(0, debugger.getDisassemblyLineNumber(at) - 3), 4).join('\n').toStdString();
        ++blocks;
    }
    EXPECT_GT(blocks, 3);
    debugger.clearDisassemblyText();
    debugger.getDisassemblyText(plain);
    helper.source = true;
    // The lookups below answer for the latest listing. It is built again with source so that its
    // line numbers fit lines, which was taken with source on.
    debugger.clearDisassemblyText();
    debugger.getDisassemblyText(plain);

    // The line of an address and the address of a line agree with the listing.
    for (const auto &[address, codeSize] : listed) {
        // Line numbers start at 1, with 0 or less meaning not found, hence line - 1 as the index.
        // The address must also lead back to the same line.
        const int line = debugger.getDisassemblyLineNumber(address);
        ASSERT_GT(line, 0) << std::hex << address;
        EXPECT_TRUE(lines[line - 1].startsWith(QString::asprintf("%08X", address)))
            << std::hex << address << " " << lines[line - 1].toStdString() << " " << plain[line - 1].toStdString();
        EXPECT_EQ(debugger.getDisassemblyLineAddress(unsigned(line)), address);
    }
}

// Labels without a type (the linker script's _code_start, the start-up file's local
// start_of_code) at the address of a function (construct, reset_handler): the listing's label
// and the operand annotations name the function, as gdb's x/i does ("0x42 <construct+2>: ldr
// r3, [pc, #4] @ (0x48 <construct+8>)").
TEST(DisassemblyListing, LabelsNameFunctionsBeforeUntypedSymbols)
{
    const QString elf = fixtures::build({QStringLiteral("hellovalues-O2"),
                                         {"hellovalues/main.c", "hellovalues/startup.s"},
                                         {"-mcpu=cortex-m3", "-mthumb", "-O2", "-gdwarf-4", "-nostartfiles",
                                          "-ffunction-sections", "-fdata-sections"},
                                         fixtures::Kind::Program, true, QStringLiteral("arm-none-eabi-gcc"),
                                         {"-T", QStringLiteral(DRAVO_TEST_DATA "/hellovalues/hellovalues.ld")}});
    ASSERT_FALSE(elf.isEmpty());
    SimSession sim(simCore("CortexM3"));
    sim.connect();
    download(*sim.target, elf);
    ListingHelper helper;
    helper.source = false;
    helper.before = 0;
    // gdb is asked for three instructions, at most 12 bytes, so 16 bytes cover all the rows it
    // prints.
    helper.after = 16;
    ARMDebugger debugger(&helper);
    debugger.setTargetInterface(sim.target.get());
    debugger.loadSymbols(Path(elf), 0);
    for (const char *function : {"construct", "reset_handler"}) {
        SCOPED_TRACE(function);
        // gdb reads the ELF file itself, without a running program. Width 0 stops it from wrapping
        // long lines, which the pattern matches one at a time.
        const QString gdb = QString::fromLatin1(fixtures::output(
            "gdb-multiarch", {"-batch", "-nx", "-ex", "set width 0", "-ex", QStringLiteral("x/3i %1").arg(function), elf}));
        // "   0x42 <construct+2>:\tldr\tr3, [pc, #4]\t@ (0x48 <construct+8>)"
        static const QRegularExpression gdbRow(
            QStringLiteral("0x([0-9a-f]+) <(\\w+)(?:\\+\\d+)?>:[^@]*(?:@ \\(0x([0-9a-f]+) <(\\w+)\\+(\\d+)>\\))?"));
        // The sample row above is stored as 0x42 -> ("construct", "construct+8"); a row without an
        // annotated operand gets an empty second text.
        std::map<unsigned, std::pair<QString, QString>> theirs; // address -> (function, operand's "name+offset")
        for (const QString &line : gdb.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = gdbRow.match(line);
            if (m.hasMatch())
                theirs[m.captured(1).toUInt(nullptr, 16)] = {
                    m.captured(2), m.captured(4).isEmpty() ? QString() : m.captured(4) + QLatin1Char('+') + m.captured(5)};
        }
        ASSERT_GE(theirs.size(), 2u) << gdb.toStdString();
        // The lowest address must carry the function's own name, or the start taken from it would
        // not be the function's.
        ASSERT_EQ(theirs.begin()->second.first, QString::fromLatin1(function)) << gdb.toStdString();
        const unsigned start = theirs.begin()->first;
        debugger.locateDisassembly(start);
        QStringList lines;
        debugger.getDisassemblyText(lines);
        const std::string all = lines.join('\n').toStdString();
        // Gives the index of the row at an address, or -1. The address is formatted as the listing
        // prints it, so 0x42 is looked up as "00000042 "; the space after it ends the address
        // column.
        auto rowOf = [&lines](unsigned address) {
            for (int i = 0; i < lines.size(); ++i)
                if (lines[i].startsWith(QStringLiteral("%1 ").arg(address, 8, 16, QLatin1Char('0')).toUpper()))
                    return i;
            return -1;
        };
        const int at = rowOf(start);
        // Index 0 is refused as well: at least one line, the label, has to stand before the row.
        ASSERT_GT(at, 0) << all;
        // The first label line before the function's first row is the function's.
        int label = at - 1;
        // Goes back over all adjoining label lines, so label ends at the topmost of them. An
        // untyped symbol listed ahead of the function would be found here and fail the test.
        while (label > 0 && lines[label - 1].startsWith(QLatin1Char('<')))
            --label;
        EXPECT_EQ(lines[label], QStringLiteral("<%1>").arg(QString::fromLatin1(function))) << all;
        for (const auto &[address, row] : theirs) {
            // gdb annotated no address in this row, so there is no operand to compare.
            if (row.second.isEmpty())
                continue;
            // gdb's decimal offset, ours in hexadecimal.
            const QString ours = QStringLiteral("<%1+0x%2>")
                                     .arg(row.second.section(QLatin1Char('+'), 0, 0))
                                     .arg(row.second.section(QLatin1Char('+'), 1).toUInt(), 0, 16);
            // gdb's "name+16" is looked for as "<name+0x10>" in the row of the same address,
            // without regard to the case of the hexadecimal digits.
            const int line = rowOf(address);
            ASSERT_GE(line, 0) << std::hex << address << "\n" << all;
            EXPECT_TRUE(lines[line].contains(ours, Qt::CaseInsensitive)) << ours.toStdString() << "\n" << all;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, DisassemblyFixtureTest,
                         ::testing::Values(ListingCase{"cm3", "CortexM3"}, ListingCase{"arm7", "ARM7TDMI"},
                                           ListingCase{"stepping-cm3", "CortexM3"},
                                           ListingCase{"stepping-arm7", "ARM7TDMI"}),
                         [](const auto &info) {
                             // GoogleTest does not accept a dash in a test name, so "stepping-cm3"
                             // becomes "stepping_cm3". The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string s = info.param.program;
                             for (char &c : s)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return s;
                         });

} // namespace
