// Our disassembly of real code (the .text of newlib and libgcc multilibs, split into ARM and
// Thumb by their mapping symbols) against arm-none-eabi-objdump and Capstone on the same bytes,
// and our UAL (and, for the older code, pre-UAL) lines assembled again with arm-none-eabi-as. Texts are normalised
// (tests/data/disasm_normalise.py); every difference must be listed in
// tests/data/disassembler-known-differences.txt with its reason, and every listed one must occur.
#include "arm/isa/ARMEncodingTable.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace dravo::test;

namespace {

const QString kArmdis = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/armdis/armdis");
const QString kPython = QStringLiteral("/usr/bin/python3");

struct Corpus {
    const char *name;
    const char *library;    // file name, found through the compiler's multilib selection
    QStringList gccFlags;   // selects the multilib
    bool thumb;
    const char *arch;       // armdis --arch
    const char *machine;    // objdump -m
    const char *capstone;   // Capstone mode: arm, thumb or mclass
    const char *assembler;  // the .arch of the round trip through arm-none-eabi-as
};

// Sizes are capped so that each run stays within seconds.
constexpr int kMaxBytes = 400000;

const Corpus kCorpora[] = {
    {"arm-v4t", "libc.a", {}, false, "v4T", "armv4t", "arm", "armv4t"},
    {"arm-v5te-vfp", "libm.a", {"-marm", "-march=armv5te+fp", "-mfloat-abi=hard"}, false, "v5TE",
     "armv5te", "arm", "armv5te"},
    {"libgcc-arm", "libgcc.a", {}, false, "v4T", "armv4t", "arm", "armv4t"},
    {"libgcc-v5te", "libgcc.a", {"-marm", "-march=armv5te+fp", "-mfloat-abi=hard"}, false,
     "v5TE", "armv5te", "arm", "armv5te"},
    {"thumb-v4t", "libc.a", {"-mthumb", "-mfloat-abi=soft"}, true, "v4T", "armv4t", "thumb", "armv4t"},
    {"thumb-v6m", "libc.a", {"-mthumb", "-march=armv6s-m", "-mfloat-abi=soft"}, true, "v6M",
     "armv6s-m", "mclass", "armv6s-m"},
    {"thumb-v7m", "libc.a", {"-mthumb", "-march=armv7-m", "-mfloat-abi=soft"}, true, "v7M",
     "armv7", "mclass", "armv7-m"},
    {"thumb-v7em-dp", "libm.a", {"-mthumb", "-march=armv7e-m+fp.dp", "-mfloat-abi=hard"}, true,
     "v7EM", "armv7e-m", "mclass", "armv7e-m"},
    {"thumb-v7a-simd", "libm.a", {"-mthumb", "-march=armv7-a+simd", "-mfloat-abi=hard"}, true,
     "v7A", "armv7", "thumb", "armv7-a"},
    {"thumb-v7em-libc", "libc.a", {"-mthumb", "-march=armv7e-m", "-mfloat-abi=soft"}, true,
     "v7EM", "armv7e-m", "mclass", "armv7e-m"},
    {"arm-v5te-libc", "libc.a", {"-marm", "-march=armv5te+fp", "-mfloat-abi=softfp"}, false,
     "v5TE", "armv5te", "arm", "armv5te"},
    {"thumb-v7r-fp", "libm.a", {"-mthumb", "-march=armv7-r+fp.sp", "-mfloat-abi=hard"}, true,
     "v7R", "armv7", "thumb", "armv7-r"},
    {"thumb-v7a-libc", "libc.a", {"-mthumb", "-march=armv7-a", "-mfloat-abi=soft"}, true, "v7A",
     "armv7", "thumb", "armv7-a"},
    {"arm-v4t-libm", "libm.a", {}, false, "v4T", "armv4t", "arm", "armv4t"},
    {"thumb-v7-fp", "libm.a", {"-mthumb", "-march=armv7+fp", "-mfloat-abi=hard"}, true, "v7A",
     "armv7", "thumb", "armv7-a"},
    {"libgcc-v7a-simd", "libgcc.a", {"-mthumb", "-march=armv7-a+simd", "-mfloat-abi=hard"}, true,
     "v7A", "armv7", "thumb", "armv7-a"},
};

void PrintTo(const Corpus &c, std::ostream *os)
{
    *os << c.name;
}

class DisassemblerOracle : public ::testing::TestWithParam<Corpus>
{
};

// Runs a program and fails the test (with its output) unless it exits with 0.
ToolResult runOk(const QString &program, const QStringList &args)
{
    ToolResult r = runTool(program, args);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(program) << " " << qPrintable(args.join(' ')) << "\n"
                             << r.out.left(20000).constData() << r.err.constData();
    return r;
}

TEST_P(DisassemblerOracle, MatchesObjdumpAndCapstone)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objdump");
    ASSERT_TRUE(QFile::exists(kPython)) << "Debian's python3 with python3-capstone is needed";
    ASSERT_TRUE(QFile::exists(kArmdis)) << qPrintable(kArmdis);
    const Corpus &c = GetParam();
    const QString script = dataPath("disasm_oracle.py");
    const QString known = dataPath("disassembler-known-differences.txt");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList gccArgs = c.gccFlags;
    gccArgs << QStringLiteral("-print-file-name=%1").arg(c.library);
    const ToolResult lib = runOk(findTool("arm-none-eabi-gcc"), gccArgs);
    const QString library = QString::fromLocal8Bit(lib.out).trimmed();
    ASSERT_TRUE(QFile::exists(library)) << qPrintable(library);

    const QString bin = dir.filePath("code.bin");
    runOk(kPython, {script, "corpus", library, bin, c.thumb ? "thumb" : "arm",
                    QString::number(kMaxBytes)});
    ASSERT_GT(QFile(bin).size(), 1000) << "too little code in " << qPrintable(library);

    QStringList ours = {"--arch", c.arch};
    if (c.thumb)
        ours << "--thumb";
    ours << "0x8000" << bin;
    const ToolResult armdis = runOk(kArmdis, ours);
    const QString oursFile = dir.filePath("ours.txt");
    writeFile(oursFile, armdis.out);

    QStringList od = {"-D", "-b", "binary", "-m", c.machine, "-M", "reg-names-std",
                      "--adjust-vma=0x8000"};
    if (c.thumb)
        od << "-M" << "force-thumb";
    od << bin;
    const ToolResult objdump = runOk(findTool("arm-none-eabi-objdump"), od);
    const QString odFile = dir.filePath("objdump.txt");
    writeFile(odFile, objdump.out);

    const QString state = c.thumb ? "thumb" : "arm";
    const ToolResult vsObjdump =
        runTool(kPython, {script, "compare", c.name, state, oursFile, odFile, known});
    EXPECT_EQ(vsObjdump.exitCode, 0) << vsObjdump.out.constData() << vsObjdump.err.constData();

    const ToolResult vsCapstone = runTool(
        kPython, {script, "compare", QStringLiteral("capstone-") + c.name, state, oursFile,
                  QStringLiteral("capstone:%1:%2:0x8000").arg(c.capstone, bin), known});
    EXPECT_EQ(vsCapstone.exitCode, 0) << vsCapstone.out.constData() << vsCapstone.err.constData();

    // Our UAL lines assembled again give back the bytes.
    DRAVO_REQUIRE_TOOL("arm-none-eabi-as");
    const ToolResult roundTrip =
        runTool(kPython, {script, "roundtrip", QStringLiteral("roundtrip-") + c.name, state,
                          c.assembler, oursFile, bin, known, dir.path()});
    EXPECT_EQ(roundTrip.exitCode, 0) << roundTrip.out.constData() << roundTrip.err.constData();

    // The pre-UAL lines of ARM code and of Thumb code without Thumb-2 assemble back in the
    // older syntax.
    if (!c.thumb || QByteArray(c.arch) == "v4T" || QByteArray(c.arch) == "v6M") {
        ours.prepend("--pre-ual");
        const QString preUalFile = dir.filePath("preual.txt");
        writeFile(preUalFile, runOk(kArmdis, ours).out);
        const ToolResult preUal =
            runTool(kPython, {script, "roundtrip-preual", QStringLiteral("preual-") + c.name,
                              state, c.assembler, preUalFile, bin, known, dir.path()});
        EXPECT_EQ(preUal.exitCode, 0) << preUal.out.constData() << preUal.err.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, DisassemblerOracle, ::testing::ValuesIn(kCorpora),
                         [](const auto &info) {
                             QString n = QString::fromLatin1(info.param.name);
                             return n.replace('-', '_').toStdString();
                         });

// ---- Generated opcodes -------------------------------------------------------------------------
// Every 16-bit Thumb halfword (IT left out: an IT block would change the text of the halfwords
// after it), and random ARM and Thumb-2 words, up to kPerClass for each encoding class the
// decoder gives them. Unpredictable forms print differently in each tool, so these compare only
// where objdump (raising no flag) and Capstone agree with each other.

constexpr int kPerClass = 300;

QByteArray allThumbHalfwords()
{
    QByteArray out;
    for (unsigned h = 0; h < 0xE800; ++h) {
        if ((h & 0xFF00) == 0xBF00 && (h & 15) != 0)
            continue;
        out.append(static_cast<char>(h & 0xFF));
        out.append(static_cast<char>(h >> 8));
    }
    return out;
}

QByteArray randomWordsPerClass(bool thumb)
{
    std::mt19937 random(12345);
    std::map<ARM::Encoding, int> counts;
    QByteArray out;
    for (long i = 0; i < 20000000 && out.size() < 200 * kPerClass * 4; ++i) {
        std::uint32_t w = random();
        ARM::Encoding e;
        if (thumb) {
            if ((w >> 27) < 0x1D)
                w |= 0xE8000000u; // a 32-bit Thumb-2 first halfword
            e = ARM::classifyThumb32(ARM::v7A, w >> 16, w & 0xFFFF);
        } else {
            e = ARM::classifyARM(ARM::v7A, w);
        }
        if (e == ARM::Encoding::NoCallback || counts[e]++ >= kPerClass)
            continue;
        // A 16-bit nop before every other Thumb-2 word puts half of them at addresses 2
        // modulo 4, where Align(PC, 4) differs from the PC.
        if (thumb && (out.size() / 4) % 2) {
            out.append(static_cast<char>(0x00));
            out.append(static_cast<char>(0xBF));
        }
        const std::uint32_t stored = thumb ? ((w & 0xFFFF) << 16 | w >> 16) : w;
        for (int b = 0; b < 4; ++b)
            out.append(static_cast<char>(stored >> (8 * b)));
    }
    return out;
}

// Random words of the VFP and Advanced SIMD spaces, which the per-class sample reaches only
// thinly: data processing, element and structure loads and stores, VFP data processing,
// register transfers, and loads, stores and 64-bit transfers. Thumb-2 takes the same bodies in
// its own layout, half of them at addresses 2 modulo 4.
QByteArray randomVfpSimd(bool thumb)
{
    std::mt19937 random(7);
    auto bits = [&](int n) { return static_cast<std::uint32_t>(random()) & ((1u << n) - 1); };
    QByteArray out;
    int count = 0;
    auto put = [&](std::uint32_t w) {
        if (thumb) {
            if (count++ % 2) {
                out.append(static_cast<char>(0x00));
                out.append(static_cast<char>(0xBF));
            }
            w = (w & 0xFFFF) << 16 | w >> 16;
        }
        for (int b = 0; b < 4; ++b)
            out.append(static_cast<char>(w >> (8 * b)));
    };
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t U = bits(1), body = bits(24);
        put(thumb ? (0xEF000000 | U << 28 | body) : (0xF2000000 | U << 24 | body));
    }
    for (int i = 0; i < 6000; ++i) {
        const std::uint32_t body = bits(1) << 23 | bits(1) << 21 | (bits(22) & ~(1u << 20));
        put((thumb ? 0xF9000000 : 0xF4000000) | body);
    }
    for (int i = 0; i < 8000; ++i)
        put(0xEE000A00 | bits(4) << 20 | bits(8) << 12 | bits(1) << 8 | bits(3) << 5 | bits(4));
    for (int i = 0; i < 6000; ++i)
        put(0xEE000A10 | bits(4) << 20 | bits(8) << 12 | bits(1) << 8 | bits(3) << 5 | bits(4));
    for (int i = 0; i < 6000; ++i)
        put(0xEC000A00 | bits(1) << 24 | bits(4) << 20 | bits(8) << 12 | bits(1) << 8 | bits(8));
    return out;
}

struct Generated {
    const char *name;
    bool thumb;
    QByteArray (*make)();
};

const Generated kGenerated[] = {
    {"all-thumb-halfwords", true, allThumbHalfwords},
    {"random-arm", false, [] { return randomWordsPerClass(false); }},
    {"random-thumb2", true, [] { return randomWordsPerClass(true); }},
    {"random-vfp-simd", false, [] { return randomVfpSimd(false); }},
    {"random-vfp-simd-thumb", true, [] { return randomVfpSimd(true); }},
};

void PrintTo(const Generated &g, std::ostream *os)
{
    *os << g.name;
}

class DisassemblerGeneratedOracle : public ::testing::TestWithParam<Generated>
{
};

TEST_P(DisassemblerGeneratedOracle, MatchesWhereObjdumpAndCapstoneAgree)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objdump");
    ASSERT_TRUE(QFile::exists(kPython)) << "Debian's python3 with python3-capstone is needed";
    ASSERT_TRUE(QFile::exists(kArmdis)) << qPrintable(kArmdis);
    const Generated &g = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath("code.bin");
    writeFile(bin, g.make());

    QStringList ours;
    if (g.thumb)
        ours << "--thumb";
    ours << "0x8000" << bin;
    const QString oursFile = dir.filePath("ours.txt");
    writeFile(oursFile, runOk(kArmdis, ours).out);

    QStringList od = {"-D", "-b", "binary", "-m", "armv7", "-M", "reg-names-std",
                      "--adjust-vma=0x8000"};
    if (g.thumb)
        od << "-M" << "force-thumb";
    od << bin;
    const QString odFile = dir.filePath("objdump.txt");
    writeFile(odFile, runOk(findTool("arm-none-eabi-objdump"), od).out);

    const ToolResult r = runTool(
        kPython, {dataPath("disasm_oracle.py"), "agree", g.name, g.thumb ? "thumb" : "arm",
                  oursFile, odFile,
                  QStringLiteral("capstone:%1:%2:0x8000").arg(g.thumb ? "thumb" : "arm", bin),
                  dataPath("disassembler-known-differences.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();

    // Every halfword's text assembles back to the halfword. (Random words are mostly
    // unpredictable register choices that the assembler refuses, so they are left out.)
    if (g.make == allThumbHalfwords) {
        DRAVO_REQUIRE_TOOL("arm-none-eabi-as");
        const ToolResult roundTrip = runTool(
            kPython, {dataPath("disasm_oracle.py"), "roundtrip",
                      QStringLiteral("roundtrip-") + g.name, "thumb", "armv7-a", oursFile, bin,
                      dataPath("disassembler-known-differences.txt"), dir.path()});
        EXPECT_EQ(roundTrip.exitCode, 0) << roundTrip.out.constData() << roundTrip.err.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Opcodes, DisassemblerGeneratedOracle, ::testing::ValuesIn(kGenerated),
                         [](const auto &info) {
                             QString n = QString::fromLatin1(info.param.name);
                             return n.replace('-', '_').toStdString();
                         });

} // namespace
