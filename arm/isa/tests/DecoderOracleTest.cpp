// Cross-checks which opcodes the decoder calls undefined against arm-none-eabi-objdump and
// Capstone: all 16-bit Thumb halfwords below 0xE800, and per encoding row a sample of ARM words
// and Thumb-2 pairs plus uniformly random ones; where both decode, objdump's mnemonic must fit
// the class. Which architecture has which instruction is checked against arm-none-eabi-as.
// Every disagreement must be listed, with its reason, in tests/data/decoder-known-differences.txt;
// a listed one that no longer occurs fails too. Opcodes the tools mark UNPREDICTABLE agree with
// either answer.
//
// DRAVO_PRINT_DIFFERENCES=1 prints the observed disagreements in the file's format.
#include "arm/isa/ARMEncodingTable.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <random>
#include <set>

using namespace ARM;
using dravo::test::runTool;

namespace {

// The set decides how a 32-bit opcode value is read: an ARM word, a halfword in the low 16 bits,
// or a Thumb-2 pair with the first halfword in the high 16 bits.
enum class Set { ARM, Thumb16, Thumb32 };

// These names are the second field of the difference keys and the first of the mnemonic keys, so
// they must match the spelling in both data files.
const char *setName(Set s)
{
    return s == Set::ARM ? "arm" : s == Set::Thumb16 ? "thumb16" : "thumb32";
}

// The opcodes of one set laid out in a binary, with the offset of each opcode under test.
struct Input {
    // Raw little-endian image that the disassemblers read. It may hold filler instructions that
    // are not under test.
    QByteArray bytes;
    // The offset is the join key between an opcode here and the line a tool prints for it.
    std::vector<std::pair<unsigned, std::uint32_t>> opcodes; // offset, opcode (hw1 << 16 | hw2)
};

// Writes the low byte first, since the tools read the image as little-endian code: 0x46C0 is
// stored as C0 46.
void append16(QByteArray &b, unsigned h)
{
    b.append(char(h & 0xFF));
    b.append(char(h >> 8));
}

// Draws a random opcode that belongs to the row: bits outside the pattern mask are random, bits
// inside take the pattern's value, and the caller can force further bits. After 64 misses it sets
// ok to false and returns 0, so callers must test ok and not the value.
std::uint32_t sampleRow(const EncodingRow &r, std::mt19937 &random, std::uint32_t fixedMask,
                        std::uint32_t fixedValue, bool *ok)
{
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t x = (random() & ~r.pattern.mask) | r.pattern.value;
        // The forced bits go in last and can overwrite pattern bits, so the result may no longer
        // fit the row. The matches() call below decides that.
        x = (x & ~fixedMask) | fixedValue;
        if (r.matches(x)) {
            *ok = true;
            return x;
        }
    }
    *ok = false;
    return 0;
}

// Built once and shared by all ARM runs, so each architecture is judged on the same words. The
// fixed seed repeats the same draws on each run, which keeps the observed differences comparable
// with the listed ones. Adding or reordering rows shifts the later draws.
const Input &armInput()
{
    static const Input input = [] {
        Input in;
        std::mt19937 random(2024);
        std::vector<std::uint32_t> words;
        for (const EncodingRow &r : encodingRows(EncodingTable::ARMConditional))
            for (int n = 0; n < 64; ++n) {
                bool ok = false;
                std::uint32_t w = sampleRow(r, random, 0, 0, &ok);
                // Condition 15 selects the unconditional space, which the next loop samples from
                // its own table. Such a word gets a random condition from 0 to 14 instead: with a
                // draw of 3, 0xF1A00000 becomes 0x31A00000.
                if (ok && (w >> 28) == 15)
                    w = (w & 0x0FFFFFFF) | (random() % 15) << 28;
                if (ok)
                    words.push_back(w);
            }
        for (const EncodingRow &r : encodingRows(EncodingTable::ARMUnconditional))
            for (int n = 0; n < 64; ++n) {
                bool ok = false;
                // Forces the top four bits to 15, so a row whose pattern leaves them open still
                // yields words from the unconditional space.
                const std::uint32_t w = sampleRow(r, random, 0xF0000000, 0xF0000000, &ok);
                if (ok)
                    words.push_back(w);
            }
        // Uniform words also reach opcodes that no table row covers, which sampling by row cannot
        // do.
        for (int n = 0; n < 6000; ++n)
            words.push_back(random());
        for (std::uint32_t w : words) {
            in.opcodes.emplace_back(in.bytes.size(), w);
            // Low halfword first gives a little-endian word: 0xE1A00000 is stored as 00 00 A0 E1.
            append16(in.bytes, w & 0xFFFF);
            append16(in.bytes, w >> 16);
        }
        return in;
    }();
    return input;
}

const Input &thumb16Input()
{
    static const Input input = [] {
        Input in;
        // Halfwords from 0xE800 up begin 32-bit instructions (or are BL halves); they are
        // covered by the 32-bit set and the unit tests.
        for (unsigned h = 0; h < 0xE800; ++h) {
            // The offset has to be taken before the append. It cannot be computed from h, because
            // of the filler below: 0xBF01 sits at 0x17E02, but 0xBF02 sits at 0x17E0C rather than
            // 0x17E04.
            in.opcodes.emplace_back(in.bytes.size(), h);
            append16(in.bytes, h);
            // 0xBFxx with a non-zero low nibble is IT, which makes up to four following
            // instructions conditional. Four fillers use up the longest block, so the next
            // halfword under test is not printed with a condition. The fillers are not entered in
            // opcodes and so are not compared.
            if ((h & 0xFF00) == 0xBF00 && (h & 0xF) != 0)
                for (int i = 0; i < 4; ++i)
                    append16(in.bytes, 0x46C0); // an IT block of plain moves
        }
        return in;
    }();
    return input;
}

// Row samples come first and random pairs fill the rest. As with the ARM input, the fixed seed
// makes the opcodes repeat from run to run.
const Input &thumb32Input()
{
    static const Input input = [] {
        Input in;
        std::mt19937 random(2025);
        std::vector<std::uint32_t> pairs;
        for (const EncodingRow &r : encodingRows(EncodingTable::Thumb32))
            for (int n = 0; n < 64; ++n) {
                bool ok = false;
                const std::uint32_t x = sampleRow(r, random, 0, 0, &ok);
                if (ok)
                    pairs.push_back(x);
            }
        // 16000 is the total including the row samples, so the more rows the table has, the fewer
        // random pairs are added.
        while (pairs.size() < 16000) {
            const std::uint32_t x = random();
            // The top five bits must be 11101, 11110 or 11111, which means a first halfword of
            // 0xE800 or more (0xE800 >> 11 is 0x1D). A smaller value would be read as a 16-bit
            // instruction and shift the disassembly that follows.
            if ((x >> 27) >= 0x1D)
                pairs.push_back(x);
        }
        for (std::uint32_t x : pairs) {
            in.opcodes.emplace_back(in.bytes.size(), x);
            // The high half goes first here, unlike in the ARM input: a Thumb-2 instruction is
            // stored as two little-endian halfwords in program order, so F000 8001 becomes 00 F0
            // 01 80.
            append16(in.bytes, x >> 16);
            append16(in.bytes, x & 0xFFFF);
        }
        return in;
    }();
    return input;
}

const Input &inputOf(Set s)
{
    return s == Set::ARM ? armInput() : s == Set::Thumb16 ? thumb16Input() : thumb32Input();
}

// Asks the decoder under test for its class, splitting a Thumb-2 value back into the two halfwords
// the classifier takes.
Encoding ours(Set s, ARMInstructionSetArchitecture arch, std::uint32_t opcode)
{
    switch (s) {
    case Set::ARM: return classifyARM(arch, opcode);
    case Set::Thumb16: return classifyThumb16(arch, opcode);
    case Set::Thumb32: break;
    }
    return classifyThumb32(arch, opcode >> 16, opcode & 0xFFFF);
}

// The decoder has a separate undefined class per instruction set. NoCallback counts as undefined
// too, since such an opcode reaches no instruction class.
bool isUndefined(Encoding e)
{
    return e == Encoding::ARMUndefinedInstruction || e == Encoding::ThumbUndefinedInstruction
           || e == Encoding::Thumb2UndefinedInstruction || e == Encoding::NoCallback;
}

// Unpredictable is set only from objdump text; the Capstone reader yields just the other two.
enum class Verdict { Undefined, Unpredictable, Decoded };

struct Theirs {
    Verdict verdict = Verdict::Undefined;
    // Filled in only for Decoded, and may still carry a condition suffix, which observe() strips
    // because that needs the opcode.
    QString mnemonic; // lower case, no size suffix
    // The tool's own wording, kept for the samples in failure messages.
    QString text;
};

// Lower case, without a size suffix (".w", ".f32").
QString baseMnemonic(QString m)
{
    m = m.toLower();
    const int dot = m.indexOf(u'.');
    // Cuts at the first dot, so "vcvt.f32.s32" becomes "vcvt". A name without a dot (-1) or with a
    // leading one (0) is left whole.
    if (dot > 0)
        m.truncate(dot);
    return m;
}

// The condition an opcode is printed with, or -1 for none (AL, or an unconditional encoding).
int printedCondition(Set s, std::uint32_t opcode)
{
    // Conditions 0 to 13 print a suffix; 14 is AL and 15 marks the unconditional space.
    switch (s) {
    case Set::ARM: return (opcode >> 28) < 14 ? int(opcode >> 28) : -1;
    // 0xDExx and 0xDFxx are not branches and give 14 and 15 here, which withoutCondition()
    // ignores.
    case Set::Thumb16: return (opcode & 0xF000) == 0xD000 ? int((opcode >> 8) & 15) : -1;
    case Set::Thumb32: break;
    }
    // Matches the conditional branch form: first halfword 11110..., second with bit 15 set and
    // bits 14 and 12 clear. The condition is in bits 25 to 22, so F040 8000 gives 1, "ne". Field
    // values 14 and 15 belong to other instructions and are filtered out later.
    const bool conditionalBranch = (opcode & 0xF800D000) == 0xF0008000;
    return conditionalBranch ? int((opcode >> 22) & 15) : -1;
}

// The mnemonic without the opcode's own condition suffix.
QString withoutCondition(QString m, int condition)
{
    // Two spellings per condition, because tools may print carry set as "cs" or "hs" and carry
    // clear as "cc" or "lo". The other rows repeat one name to keep the table regular.
    static const char *const kNames[14][2] = {
        {"eq", "eq"}, {"ne", "ne"}, {"cs", "hs"}, {"cc", "lo"}, {"mi", "mi"}, {"pl", "pl"},
        {"vs", "vs"}, {"vc", "vc"}, {"hi", "hi"}, {"ls", "ls"}, {"ge", "ge"}, {"lt", "lt"},
        {"gt", "gt"}, {"le", "le"}};
    // Without a real condition the ending is part of the name: an unconditional "teq" or "mls"
    // must not lose its last two letters.
    if (condition < 0 || condition > 13)
        return m;
    for (const char *name : kNames[condition])
        if (m.size() > 2 && m.endsWith(QLatin1String(name))) {
            m.chop(2);
            // Stops after one suffix. Most rows hold the same name twice, so without the break
            // "teqeq" would be cut to "teq" and then to "t".
            break;
        }
    return m;
}

// Turns the text after the opcode bytes into a verdict. The undefined marks are tested before the
// unpredictable one, so a line carrying both counts as undefined.
Theirs theirsFromObjdumpText(const QString &text)
{
    Theirs t;
    t.text = text.trimmed();
    qsizetype end = 0;
    while (end < t.text.size() && !t.text[end].isSpace())
        ++end;
    const QString first = t.text.left(end);
    // objdump marks what it cannot decode in several ways: an "<UNDEFINED>" comment, an
    // "undefined" mnemonic, "<illegal ...>" or "<undefined>" operands and "??" size suffixes.
    if (t.text.contains(QLatin1String("<UNDEFINED>")) || t.text.contains(QLatin1String("<illegal"))
        || t.text.contains(QLatin1String("<undefined>")) || first.contains(QLatin1String("??"))
        || first == QLatin1String("udf") || first == QLatin1String("undefined")
        || t.text.startsWith(QLatin1Char('.'))) {
        // A leading dot also ends up here: it is a data directive, printed in place of an
        // instruction.
        t.verdict = Verdict::Undefined;
    } else if (t.text.contains(QLatin1String("<UNPREDICTABLE>"))) {
        t.verdict = Verdict::Unpredictable;
    } else {
        t.verdict = Verdict::Decoded;
        t.mnemonic = baseMnemonic(first);
    }
    return t;
}

// One run of a tool. arch configures our decoder and machine configures theirs, so the two must
// describe the same architecture or the comparison means nothing.
struct Tool {
    // First field of the difference keys, and the word that selects this tool's lines in the
    // known-differences file.
    const char *name;
    ARMInstructionSetArchitecture arch;
    Set set;
    const char *machine; // objdump -m value, or the Capstone mode
};

// The entries of one table must share a name, because compareWithTool() takes the name from the
// first. A pair of arch and set must not repeat either, or the later run would overwrite the
// earlier one's observations.
constexpr Tool kObjdumpRuns[] = {
    {"objdump", v4T, Set::ARM, "armv4t"},          {"objdump", v5TE, Set::ARM, "armv5te"},
    {"objdump", v6, Set::ARM, "armv6"},            {"objdump", v6T2, Set::ARM, "armv6t2"},
    {"objdump", v7A, Set::ARM, "armv7"},           {"objdump", v4T, Set::Thumb16, "armv4t"},
    {"objdump", v5TE, Set::Thumb16, "armv5te"},    {"objdump", v6, Set::Thumb16, "armv6"},
    {"objdump", v6T2, Set::Thumb16, "armv6t2"},    {"objdump", v6M, Set::Thumb16, "armv6-m"},
    {"objdump", v7A, Set::Thumb16, "armv7"},       {"objdump", v7EM, Set::Thumb16, "armv7e-m"},
    {"objdump", v6T2, Set::Thumb32, "armv6t2"},    {"objdump", v6M, Set::Thumb32, "armv6-m"},
    {"objdump", v7A, Set::Thumb32, "armv7"},       {"objdump", v7EM, Set::Thumb32, "armv7e-m"},
};

constexpr Tool kCapstoneRuns[] = {
    {"capstone", v7A, Set::ARM, "arm"},
    {"capstone", v7A, Set::Thumb16, "thumb"},
    {"capstone", v7A, Set::Thumb32, "thumb"},
    {"capstone", v7M, Set::Thumb16, "thumb-m"},
    {"capstone", v7M, Set::Thumb32, "thumb-m"},
};

// offset -> their verdict, from one run of the tool over the set's binary.
std::map<unsigned, Theirs> runObjdump(const Tool &tool, const QString &file)
{
    // A raw binary has no sections marked as code and no header naming the machine, hence -D and
    // an explicit -m.
    QStringList args = {QStringLiteral("-D"), QStringLiteral("-b"), QStringLiteral("binary"),
                        QStringLiteral("-m"), QLatin1String(tool.machine)};
    // There are no symbols in a raw binary to mark Thumb code, so objdump has to be told.
    if (tool.set != Set::ARM)
        args << QStringLiteral("-M") << QStringLiteral("force-thumb");
    args << file;
    const auto result = runTool(QStringLiteral("arm-none-eabi-objdump"), args);
    // A failed run does not stop the test here; observe() then also reports the offsets that are
    // missing.
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    std::map<unsigned, Theirs> out;
    // Captures the hex offset and the text after the opcode column: "  1c:", tab, "e1a00000 ",
    // tab, "nop" gives offset 0x1c and "nop". Headers and blank lines do not match.
    static const QRegularExpression line(
        QStringLiteral("^\\s*([0-9a-f]+):\\t[0-9a-f ]+\\t(.*)$"));
    for (const QByteArray &raw : result.out.split('\n')) {
        const auto m = line.match(QString::fromLatin1(raw));
        if (m.hasMatch())
            out[m.captured(1).toUInt(nullptr, 16)] = theirsFromObjdumpText(m.captured(2));
    }
    return out;
}

// Has the script classify the same image. Its output is read as one "offset mnemonic" pair per
// line, with the offset in hex, so "1a add" is the verdict for byte 26.
std::map<unsigned, Theirs> runCapstone(const Tool &tool, const QString &file)
{
    const QString script = QStringLiteral(DRAVO_TEST_DATA "/capstone_classify.py");
    // Size in bytes of one opcode in the image: 2 for 16-bit Thumb, 4 for ARM words and Thumb-2
    // pairs.
    const QString unit = tool.set == Set::Thumb16 ? QStringLiteral("2") : QStringLiteral("4");
    const auto result = runTool(QStringLiteral("/usr/bin/python3"),
                                {script, file, QLatin1String(tool.machine), unit});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    std::map<unsigned, Theirs> out;
    for (const QByteArray &raw : result.out.split('\n')) {
        const QList<QByteArray> parts = raw.split(' ');
        // Also skips the empty piece that split() leaves after the final newline.
        if (parts.size() != 2)
            continue;
        Theirs t;
        t.text = QString::fromLatin1(parts[1]);
        if (parts[1] == "UNDEFINED" || parts[1] == "udf" || parts[1] == "trap") { // trap: UDF #254
            t.verdict = Verdict::Undefined;
        } else {
            t.verdict = Verdict::Decoded;
            t.mnemonic = baseMnemonic(t.text);
        }
        out[parts[0].toUInt(nullptr, 16)] = t;
    }
    return out;
}

// count covers all opcodes that fell under a key, while observe() keeps just the first three as
// samples so that messages stay readable.
struct Observation {
    int count = 0;
    std::vector<std::string> samples;
};

// "tool set arch ours theirs"
using Key = std::string;

// Formats an opcode at the width of its set: "46C0", "E1A00000" or "F000 8000". The longest form
// is nine characters, well within the buffer.
std::string hexOf(std::uint32_t v, Set s)
{
    char buf[16];
    if (s == Set::Thumb32)
        std::snprintf(buf, sizeof buf, "%04X %04X", v >> 16, v & 0xFFFF);
    else
        std::snprintf(buf, sizeof buf, s == Set::Thumb16 ? "%04X" : "%08X", v);
    return buf;
}

// Also collects, when mnemonics is given, "set class mnemonic" of every opcode both decode.
std::map<Key, Observation> observe(const Tool &tool, bool objdump,
                                   std::map<Key, Observation> *mnemonics = nullptr)
{
    // Owns the image file and deletes it on return, so it must stay alive until the tool has run.
    QTemporaryDir dir;
    const Input &input = inputOf(tool.set);
    const QString file = dir.filePath(QStringLiteral("opcodes.bin"));
    dravo::test::writeFile(file, input.bytes);
    const auto theirs = objdump ? runObjdump(tool, file) : runCapstone(tool, file);
    std::map<Key, Observation> found;
    for (const auto &[offset, opcode] : input.opcodes) {
        // Looks up only the offsets of opcodes under test; lines the tool printed for filler
        // instructions are ignored.
        const auto it = theirs.find(offset);
        // Silence from the tool is a failure of its own and not a difference, so it cannot be
        // excused in the known-differences file.
        if (it == theirs.end()) {
            ADD_FAILURE() << tool.name << " printed nothing at offset " << offset;
            continue;
        }
        const Theirs &t = it->second;
        const Encoding e = ours(tool.set, tool.arch, opcode);
        const std::string mnemonic =
            withoutCondition(t.mnemonic, printedCondition(tool.set, opcode)).toStdString();
        // objdump reads v4T's condition-15 space as Advanced SIMD; the decoder as conditional.
        const bool v4tNever = tool.set == Set::ARM && tool.arch == v4T && (opcode >> 28) == 15;
        if (mnemonics && t.verdict == Verdict::Decoded && !isUndefined(e) && !v4tNever) {
            // This key has no architecture, so counts from all objdump runs add up under one class
            // and mnemonic. The architecture goes into the sample text instead.
            Observation &o = (*mnemonics)[std::string(setName(tool.set)) + ' ' + encodingName(e)
                                          + ' ' + mnemonic];
            ++o.count;
            if (o.samples.size() < 3)
                o.samples.push_back(archToString(tool.arch).toStdString() + ' '
                                    + hexOf(opcode, tool.set) + " \"" + t.text.toStdString()
                                    + "\"");
        }
        // Agreement means both sides say undefined or both decode. Which instruction they decode
        // is not compared here; checkMnemonics() does that.
        if (t.verdict == Verdict::Unpredictable
            || isUndefined(e) == (t.verdict == Verdict::Undefined))
            continue;
        // The last field is what the tool said: "UNDEFINED" when our side decodes, or its mnemonic
        // when our side calls the opcode undefined.
        const std::string key = std::string(tool.name) + ' ' + setName(tool.set) + ' '
                                + archToString(tool.arch).toStdString() + ' ' + encodingName(e)
                                + ' '
                                + (t.verdict == Verdict::Undefined ? std::string("UNDEFINED")
                                                                   : mnemonic);
        Observation &o = found[key];
        ++o.count;
        if (o.samples.size() < 3)
            o.samples.push_back(hexOf(opcode, tool.set) + " \"" + t.text.toStdString() + "\"");
    }
    return found;
}

// The known differences of one tool, expanded by architecture.
std::map<Key, std::string> knownDifferences(const char *tool)
{
    // Reads lines of the form "tool set archs ours theirs # reason", with the architectures
    // separated by commas. A line naming two architectures yields two keys, so it goes stale as
    // soon as one of them is no longer observed.
    QFile f(QStringLiteral(DRAVO_TEST_DATA "/decoder-known-differences.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "known-differences file missing";
    std::map<Key, std::string> known;
    int lineNumber = 0;
    while (!f.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int hash = line.indexOf(QLatin1Char('#'));
        const QString reason = hash < 0 ? QString() : line.mid(hash + 1).trimmed();
        // Without a '#', hash is -1 and left(-1) returns the whole line, so the fields are still
        // split and the missing reason is reported.
        const QStringList fields =
            line.left(hash).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Format and reason are checked before the tool filter, so a malformed line fails the
        // tests of the other tools as well.
        EXPECT_EQ(fields.size(), 5) << "line " << lineNumber << ": tool set archs ours theirs";
        EXPECT_FALSE(reason.isEmpty()) << "line " << lineNumber << " gives no reason";
        if (fields.size() != 5 || fields[0] != QLatin1String(tool))
            continue;
        for (const QString &arch : fields[2].split(QLatin1Char(','))) {
            EXPECT_NE(stringToArch(arch), unknownArchitecture)
                << "line " << lineNumber << ": architecture " << arch.toStdString();
            // The architecture is copied as written, so it must be spelled as archToString()
            // prints it or the key will not match an observation.
            known[(QStringList{fields[0], fields[1], arch, fields[3], fields[4]}.join(u' '))
                      .toStdString()] = reason.toStdString();
        }
    }
    return known;
}

// Where both decode an opcode, objdump's mnemonic must be one the class can stand for
// (tests/data/decoder-class-mnemonics.txt: "<set> <class> <mnemonic>...", "*" for any), so an
// opcode handed to the wrong callback shows up even though neither side calls it undefined.
void checkMnemonics(const std::map<Key, Observation> &observed)
{
    QFile f(QStringLiteral(DRAVO_TEST_DATA "/decoder-class-mnemonics.txt"));
    // ASSERT returns from this function only, so the caller still goes on to print and compare the
    // differences.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << "class-mnemonics file missing";
    std::set<std::string> allowed;
    while (!f.atEnd()) {
        // Keeps what precedes the first '#', so comments may follow the entries on a line.
        const QString line = QString::fromUtf8(f.readLine()).section(u'#', 0, 0).trimmed();
        const QStringList fields =
            line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Stores one "set class mnemonic" string per listed mnemonic. A blank or comment line has
        // no fields, so the loop does not run and fields[0] is not touched.
        for (qsizetype i = 2; i < fields.size(); ++i)
            allowed.insert((fields[0] + u' ' + fields[1] + u' ' + fields[i]).toStdString());
    }
    std::map<std::string, std::string> wanted; // "set class" -> mnemonics, for printing
    for (const auto &[key, o] : observed) {
        const QStringList f = QString::fromStdString(key).split(u' ');
        // Each mnemonic brings its own leading space, which is why the printf below has no
        // separator between its two strings.
        wanted[(f[0] + u' ' + f[1]).toStdString()] += ' ' + f[2].toStdString();
        if (allowed.count(key) || allowed.count((f[0] + u' ' + f[1] + QStringLiteral(" *")).toStdString()))
            continue;
        std::string samples;
        for (const std::string &s : o.samples)
            samples += "\n    " + s;
        ADD_FAILURE() << "class and objdump mnemonic do not fit: " << key << " (" << o.count
                      << " opcodes)" << samples;
    }
    // Printed even when checks above failed, since that is when the list is needed to update the
    // data file.
    if (qEnvironmentVariableIsSet("DRAVO_PRINT_DIFFERENCES"))
        for (const auto &[cls, list] : wanted)
            std::printf("MNEMONICS %s%s\n", cls.c_str(), list.c_str());
}

// Fails on every observed difference that the known-differences file does not list for the
// tool, and on every listed one that was not observed.
void reportAgainstKnown(const char *tool, const std::map<Key, Observation> &observed)
{
    const auto known = knownDifferences(tool);
    for (const auto &[key, o] : observed) {
        // Only the key is compared. A listed difference may cover more or fewer opcodes than
        // before without failing.
        if (known.count(key))
            continue;
        std::string samples;
        for (const std::string &s : o.samples)
            samples += "\n    " + s;
        ADD_FAILURE() << "new difference: " << key << " (" << o.count << " opcodes)" << samples;
    }
    // The reverse check keeps the list from excusing something that was since resolved and might
    // come back unnoticed.
    for (const auto &[key, reason] : known)
        if (!observed.count(key))
            ADD_FAILURE() << "listed difference no longer occurs: " << key << " (" << reason
                          << ")";
}

// Prints the observed differences with architectures merged, ready for the known-differences file
// apart from the "# reason" that knownDifferences() demands.
void printGrouped(const std::map<Key, Observation> &observed)
{
    if (!qEnvironmentVariableIsSet("DRAVO_PRINT_DIFFERENCES"))
        return;
    // Group the architectures of equal (tool, set, ours, theirs).
    std::map<std::string, std::vector<std::string>> grouped;
    for (const auto &[key, o] : observed) {
        const QStringList f = QString::fromStdString(key).split(u' ');
        // Puts "%1" where the architecture was, so keys differing only in that field meet in one
        // entry. The joined list, such as "a,b", is filled in when printing.
        grouped[(QStringList{f[0], f[1], QStringLiteral("%1"), f[3], f[4]}.join(u' '))
                    .toStdString()]
            .push_back(f[2].toStdString());
    }
    for (const auto &[pattern, archs] : grouped) {
        std::string joined;
        for (const std::string &a : archs)
            joined += (joined.empty() ? "" : ",") + a;
        std::printf("%s\n", QString::fromStdString(pattern)
                                .arg(QString::fromStdString(joined))
                                .toStdString()
                                .c_str());
    }
}

// Runs all entries of a table and judges the results together, because a listed difference can be
// called stale only once each architecture has been tried. runs must not be empty, as front() is
// used.
void compareWithTool(std::span<const Tool> runs, bool objdump)
{
    std::map<Key, Observation> observed;
    std::map<Key, Observation> mnemonics;
    // Differences are returned per run and carry the architecture in the key, whereas mnemonics is
    // one map that the runs keep adding to.
    for (const Tool &tool : runs)
        for (auto &[key, o] : observe(tool, objdump, objdump ? &mnemonics : nullptr))
            observed[key] = o;
    // The class list is written in objdump's mnemonics, so Capstone's names are not held against
    // it.
    if (objdump)
        checkMnemonics(mnemonics);
    printGrouped(observed);
    reportAgainstKnown(runs.front().name, observed);
}

TEST(DecoderOracle, UndefinedSetMatchesObjdump)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objdump");
    compareWithTool(kObjdumpRuns, true);
}

TEST(DecoderOracle, UndefinedSetMatchesCapstone)
{
    DRAVO_REQUIRE_TOOL("/usr/bin/python3");
    // The interpreter can exist without the module. Stopping here gives one clear message instead
    // of a failure for each opcode.
    const auto probe = runTool(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"), QStringLiteral("import capstone")});
    ASSERT_EQ(probe.exitCode, 0) << "python3-capstone is not installed";
    compareWithTool(kCapstoneRuns, false);
}

} // namespace

// ---- Gating against the GNU assembler ----------------------------------------------------
// objdump decodes Thumb code without regard to the architecture, so which architecture has an
// instruction is checked against arm-none-eabi-as instead: each instruction of the gated
// classes (and a few ungated ones) is assembled for every architecture, and "the assembler
// accepts it and gives the same bytes as for v7" must agree with "the decoder decodes those
// bytes for that architecture".

struct GateCase {
    Set set;
    // With two lines, only the first instruction is compared: for "it eq\nmoveq r0, r1" that is
    // the IT, and the move just completes the block.
    const char *text; // one instruction; lines separated by '\n'
};

// A case must assemble for armv7-a, which supplies the reference bytes, and must fit in kGateSlot
// bytes. Its index fixes its place in the image. Branch targets are written relative to the
// instruction (".+4"), so the encoding does not depend on that place.
constexpr GateCase kGateCases[] = {
    // ARM.
    {Set::ARM, "clz r0, r1"},           {Set::ARM, "blx r1"},
    {Set::ARM, "bkpt #0"},              {Set::ARM, "qadd r0, r1, r2"},
    {Set::ARM, "qdsub r0, r1, r2"},     {Set::ARM, "smlabb r0, r1, r2, r3"},
    {Set::ARM, "smulwb r0, r1, r2"},    {Set::ARM, "smlalbb r0, r1, r2, r3"},
    {Set::ARM, "ldrd r2, r3, [r0]"},    {Set::ARM, "strd r2, r3, [r0]"},
    {Set::ARM, "mcrr p15, 0, r0, r1, c2"}, {Set::ARM, "mrrc p15, 0, r0, r1, c2"},
    {Set::ARM, "sadd16 r0, r1, r2"},    {Set::ARM, "uhsub8 r0, r1, r2"},
    {Set::ARM, "pkhbt r0, r1, r2"},     {Set::ARM, "ssat r0, #1, r1"},
    {Set::ARM, "usat16 r0, #1, r1"},    {Set::ARM, "sel r0, r1, r2"},
    {Set::ARM, "sxtb r0, r1"},          {Set::ARM, "uxtab16 r0, r1, r2"},
    {Set::ARM, "rev r0, r1"},           {Set::ARM, "revsh r0, r1"},
    {Set::ARM, "rbit r0, r1"},          {Set::ARM, "bfc r0, #0, #1"},
    {Set::ARM, "bfi r0, r1, #0, #1"},   {Set::ARM, "ubfx r0, r1, #0, #1"},
    {Set::ARM, "usad8 r0, r1, r2"},     {Set::ARM, "smlad r0, r1, r2, r3"},
    {Set::ARM, "smmul r0, r1, r2"},     {Set::ARM, "smlald r0, r1, r2, r3"},
    {Set::ARM, "cpsid i"},              {Set::ARM, "setend be"},
    {Set::ARM, "srsdb sp!, #19"},       {Set::ARM, "rfeia r0"},
    {Set::ARM, "mcrr2 p15, 0, r0, r1, c2"}, {Set::ARM, "ldc2 p1, c0, [r0]"},
    {Set::ARM, "cdp2 p1, 0, c0, c0, c0, 0"}, {Set::ARM, "mcr2 p1, 0, r0, c0, c0, 0"},
    {Set::ARM, "clrex"},                {Set::ARM, "dsb sy"},
    {Set::ARM, "dmb sy"},               {Set::ARM, "isb sy"},
    {Set::ARM, "movw r0, #1"},          {Set::ARM, "movt r0, #1"},
    {Set::ARM, "mls r0, r1, r2, r3"},   {Set::ARM, "umaal r0, r1, r2, r3"},
    {Set::ARM, "pld [r0]"},             {Set::ARM, "pli [r0]"},
    {Set::ARM, "nop"},                  {Set::ARM, "yield"},
    {Set::ARM, "wfe"},                  {Set::ARM, "wfi"},
    {Set::ARM, "sev"},                  {Set::ARM, "dbg #0"},
    {Set::ARM, "ldrex r0, [r1]"},       {Set::ARM, "strexb r0, r1, [r2]"},
    {Set::ARM, "ldrexd r0, r1, [r2]"},  {Set::ARM, "bxj r0"},
    {Set::ARM, "swp r0, r1, [r2]"},     {Set::ARM, "mul r0, r1, r2"},
    {Set::ARM, "smull r0, r1, r2, r3"}, {Set::ARM, "mrs r0, cpsr"},
    {Set::ARM, "msr cpsr_c, r0"},       {Set::ARM, "bx r0"},
    {Set::ARM, "ldrh r0, [r1]"},        {Set::ARM, "svc #0"},
    // 16-bit Thumb.
    {Set::Thumb16, "bkpt #0"},          {Set::Thumb16, "blx r1"},
    {Set::Thumb16, "bx r1"},            {Set::Thumb16, "cbz r0, .+4"},
    {Set::Thumb16, "cbnz r0, .+4"},     {Set::Thumb16, "sxth r0, r1"},
    {Set::Thumb16, "uxtb r0, r1"},      {Set::Thumb16, "rev r0, r1"},
    {Set::Thumb16, "rev16 r0, r1"},     {Set::Thumb16, "revsh r0, r1"},
    {Set::Thumb16, "setend be"},        {Set::Thumb16, "cpsid i"},
    {Set::Thumb16, "cpsie if"},         {Set::Thumb16, "nop"},
    {Set::Thumb16, "yield"},            {Set::Thumb16, "wfe"},
    {Set::Thumb16, "wfi"},              {Set::Thumb16, "sev"},
    {Set::Thumb16, "it eq\nmoveq r0, r1"}, {Set::Thumb16, "adds r0, r1, r2"},
    {Set::Thumb16, "svc #0"},           {Set::Thumb16, "push {r4, lr}"},
    {Set::Thumb16, "ldr r0, [r1, #4]"}, {Set::Thumb16, "mov r8, r9"},
};

// arch is given to our decoder and march to the assembler; the two have to mean the same
// architecture.
struct GateRun {
    ARMInstructionSetArchitecture arch;
    Set set;
    const char *march;
};

// v6M is assembled as v6S-M: Cortex-M0 and M1 have SVC, which plain v6-M lacks in the assembler.
constexpr GateRun kGateRuns[] = {
    {v4T, Set::ARM, "armv4t"},      {v5TE, Set::ARM, "armv5te"},    {v6, Set::ARM, "armv6"},
    {v6T2, Set::ARM, "armv6t2"},    {v7R, Set::ARM, "armv7-r"},     {v7A, Set::ARM, "armv7-a"},
    {v4T, Set::Thumb16, "armv4t"},  {v5TE, Set::Thumb16, "armv5te"}, {v6, Set::Thumb16, "armv6"},
    {v6T2, Set::Thumb16, "armv6t2"}, {v6M, Set::Thumb16, "armv6s-m"}, {v7M, Set::Thumb16, "armv7-m"},
    {v7EM, Set::Thumb16, "armv7e-m"}, {v7A, Set::Thumb16, "armv7-a"},
};

// Fixed slots keep a case at the same offset whichever others are skipped: case 3 starts at byte
// 24 in all images. That is what lets images of different architectures be compared by index.
constexpr unsigned kGateSlot = 8; // bytes per instruction in the assembled image

// Assembles the cases of one set (those not in skip) for an architecture. Returns the indexes
// the assembler rejected; fills image (when given) with the bytes when nothing was rejected.
std::set<std::size_t> assembleCases(const QTemporaryDir &dir, Set set, const char *march,
                                    const std::set<std::size_t> &skip, QByteArray *image)
{
    QByteArray source = ".syntax unified\n";
    source += set == Set::ARM ? ".arm\n" : ".thumb\n";
    // Maps a line of the generated source to its case, so that an error message can be traced
    // back. Lines holding .org are not entered.
    std::map<int, std::size_t> lineToCase;
    int line = 3;
    for (std::size_t i = 0; i < std::size(kGateCases); ++i) {
        if (kGateCases[i].set != set || skip.count(i))
            continue;
        source += ".org " + QByteArray::number(unsigned(i * kGateSlot)) + "\n";
        ++line;
        for (const QByteArray &l : QByteArray(kGateCases[i].text).split('\n')) {
            source += l + "\n";
            // Both lines of a two-line case map to the same index, so an error in either rejects
            // the case.
            lineToCase[line++] = i;
        }
    }
    const QString s = dir.filePath(QStringLiteral("gate.s"));
    const QString o = dir.filePath(QStringLiteral("gate.o"));
    const QString bin = dir.filePath(QStringLiteral("gate.bin"));
    dravo::test::writeFile(s, source);
    // The directory is reused between calls, and an object left by an earlier architecture must
    // not be taken for this one's result.
    QFile::remove(o);
    const auto as = runTool(QStringLiteral("arm-none-eabi-as"),
                            {QStringLiteral("-march=") + QLatin1String(march), s,
                             QStringLiteral("-o"), o});
    std::set<std::size_t> rejected;
    // Picks the line number out of messages such as "gate.s:12: Error: ...". Warnings do not match
    // and reject nothing.
    static const QRegularExpression error(QStringLiteral(":(\\d+): Error:"));
    for (const QByteArray &l : as.err.split('\n')) {
        const auto m = error.match(QString::fromLatin1(l));
        if (m.hasMatch() && lineToCase.count(m.captured(1).toInt()))
            rejected.insert(lineToCase[m.captured(1).toInt()]);
    }
    // When something was rejected, image stays untouched and the caller has to call again with
    // those cases in skip.
    if (rejected.empty() && image) {
        // Catches failures that could not be traced to a case, such as an error on an .org line or
        // an unknown -march value.
        EXPECT_EQ(as.exitCode, 0) << march << ": " << as.err.constData();
        const auto copy = runTool(QStringLiteral("arm-none-eabi-objcopy"),
                                  {QStringLiteral("-O"), QStringLiteral("binary"), o, bin});
        EXPECT_EQ(copy.exitCode, 0) << copy.err.constData();
        *image = dravo::test::readFile(bin);
    }
    return rejected;
}

// Reads the first instruction of a slot back from the image. Bytes 1E FF 2F E1 give 0xE12FFF1E for
// ARM and 0xFF1E for 16-bit Thumb.
std::uint32_t opcodeAt(const QByteArray &image, std::size_t index, Set set)
{
    const auto byte = [&](std::size_t k) -> std::uint32_t {
        const std::size_t at = index * kGateSlot + k;
        // The image ends with the last assembled case, so the slots of cases skipped at the end
        // lie beyond it and read as zero.
        return at < std::size_t(image.size()) ? std::uint8_t(image[qsizetype(at)]) : 0;
    };
    const std::uint32_t low = byte(0) | byte(1) << 8;
    return set == Set::Thumb16 ? low : low | (byte(2) | byte(3) << 8) << 16;
}

TEST(DecoderOracle, GatingMatchesTheAssembler)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-as");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    QTemporaryDir dir;
    // The armv7-a bytes of both sets. Each case is decoded from these for all architectures, even
    // where the assembler rejects it.
    std::map<Set, QByteArray> reference;
    for (Set set : {Set::ARM, Set::Thumb16}) {
        const auto rejected = assembleCases(dir, set, "armv7-a", {}, &reference[set]);
        ASSERT_TRUE(rejected.empty()) << "a case does not assemble for v7-A";
    }
    std::map<Key, Observation> observed;
    for (const GateRun &run : kGateRuns) {
        // Two passes are needed, since one error keeps the assembler from writing an object: the
        // first finds the rejected cases, the second builds an image from the rest.
        const auto rejected = assembleCases(dir, run.set, run.march, {}, nullptr);
        QByteArray image;
        const auto again = assembleCases(dir, run.set, run.march, rejected, &image);
        ASSERT_TRUE(again.empty()) << run.march;
        for (std::size_t i = 0; i < std::size(kGateCases); ++i) {
            const GateCase &c = kGateCases[i];
            if (c.set != run.set)
                continue;
            const std::uint32_t opcode = opcodeAt(reference[c.set], i, c.set);
            // Accepted means the same encoding as on v7 (the assembler may substitute another
            // instruction, such as MOV r8, r8 for NOP before v6T2).
            const bool accepted = !rejected.count(i) && opcodeAt(image, i, c.set) == opcode;
            const Encoding e = ours(c.set, run.arch, opcode);
            // The two flags have opposite senses, so unequal means agreement: accepted and
            // decoded, or rejected and undefined.
            if (accepted != isUndefined(e))
                continue;
            // Takes the text up to the first space, so "it eq\nmoveq r0, r1" is filed under "it"
            // and "nop" stays whole.
            const std::string mnemonic = QByteArray(c.text).split(' ').front().toStdString();
            const std::string key = std::string("as ") + setName(c.set) + ' '
                                    + archToString(run.arch).toStdString() + ' ' + encodingName(e)
                                    + ' ' + (accepted ? mnemonic : std::string("UNDEFINED"));
            Observation &o = observed[key];
            ++o.count;
            o.samples.push_back(hexOf(opcode, c.set) + " \"" + c.text + "\"");
        }
    }
    printGrouped(observed);
    // The name must equal the first field of the keys built above, as it selects the lines of the
    // known-differences file to compare with.
    reportAgainstKnown("as", observed);
}
