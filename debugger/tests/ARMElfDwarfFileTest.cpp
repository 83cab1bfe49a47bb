// The ARM load file with a load offset: a program linked once and relocated by the offset is
// the program linked again for flash moved by the offset (checked with cmp); broken relocations
// are refused.
#include "debugger/arm/ARMElfDwarfFile.h"
#include "debugger/tests/ElfLoadFileSupport.h"
#include "expr/Endian.h"
#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

using namespace fixtures;

namespace {

constexpr uint32_t moved = 0x10000;
constexpr uint32_t ramLimit = 0x20000000;

std::unique_ptr<ARMElfDwarfFile> open(const QString &path, uint32_t offset, uint32_t limit)
{
    auto file = std::make_unique<ARMElfDwarfFile>(Path(path));
    file->loadOffset = offset;
    file->loadOffsetSymbolLimit = limit;
    file->init(false, offset);
    return file;
}

// Thumb or ARM code, the offset (0x10000 as a project would move a program to another flash
// bank, 0xFF00 so that low halves carry into their MOVT), and little-endian or BE8.
class Relink : public ::testing::TestWithParam<std::tuple<bool, uint32_t, bool>> {};

TEST_P(Relink, RelocatedImageEqualsTheRelinkedOne)
{
    const auto [thumb, offset, bigEndian] = GetParam();
    const QString linked = buildRelocationProgram(thumb, 0, bigEndian);
    const QString relinked = buildRelocationProgram(thumb, offset, bigEndian);
    ASSERT_FALSE(linked.isEmpty());
    ASSERT_FALSE(relinked.isEmpty());

    // The program holds every kind of relocation the offset patches.
    const QByteArray relocations = output("arm-none-eabi-readelf", {"-r", "-W", linked});
    for (const char *type : {"R_ARM_ABS32", "R_ARM_MOVW_ABS_NC", "R_ARM_MOVT_ABS", "R_ARM_THM_MOVW_ABS_NC",
                             "R_ARM_THM_MOVT_ABS"})
        EXPECT_TRUE(relocations.contains(type)) << type;

    auto relocated = open(linked, offset, ramLimit);
    auto expected = open(relinked, 0, 0);
    const auto &got = relocated->loadFileSections().sections();
    const auto &want = expected->loadFileSections().sections();
    ASSERT_EQ(got.size(), want.size());
    QTemporaryDir tmp;
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_STREQ(got[i]->name(), "");
        EXPECT_EQ(got[i]->address(), want[i]->address()) << i;
        ASSERT_EQ(got[i]->length(), want[i]->length()) << i;
        const QString a = tmp.filePath(QStringLiteral("relocated%1.bin").arg(i));
        const QString b = tmp.filePath(QStringLiteral("relinked%1.bin").arg(i));
        dravo::test::writeFile(a, QByteArray(reinterpret_cast<const char *>(got[i]->data(false)), got[i]->length()));
        dravo::test::writeFile(b, QByteArray(reinterpret_cast<const char *>(want[i]->data(false)), want[i]->length()));
        const auto cmp = dravo::test::runTool("cmp", {"-l", a, b});
        EXPECT_EQ(cmp.exitCode, 0) << "segment " << i << " differs (offset, relocated, relinked in octal):\n"
                                   << cmp.out.left(2000).constData();
    }
    EXPECT_EQ(relocated->entryPoint(), expected->entryPoint());
    // Symbols move with the offset, except those at or above the limit.
    for (const char *name : {"main", "Reset_Handler", "greeting", "arm_pairs", "thumb_pairs", "counter", "scratch"}) {
        const ElfSymbol *a = relocated->elfFile->findSymbol(name);
        const ElfSymbol *b = expected->elfFile->findSymbol(name);
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->value(), b->value()) << name;
    }
    // The patches go to copies: the segments in the file's image keep the linked bytes.
    const QByteArray fileBytes = readAll(linked);
    for (const ElfProgram *p : relocated->elfFile->programs)
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(p->data), p->header->p_filesz),
                  fileBytes.mid(p->header->p_offset, p->header->p_filesz));
}

INSTANTIATE_TEST_SUITE_P(Code, Relink,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(moved, 0xFF00u), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) ? "Thumb" : "ARM") + "_"
                                    + QByteArray::number(std::get<1>(info.param), 16).toStdString()
                                    + (std::get<2>(info.param) ? "_BE8" : "");
                         });

TEST(ARMElfFile, AddLoadAddress)
{
    const struct {
        uint32_t offset, limit, address, expected;
    } cases[] = {
        {0x1000, 0x20000000, 0x100, 0x1100},
        {0x1000, 0x20000000, 0x1FFFFFFF, 0x20000FFF},
        {0x1000, 0x20000000, 0x20000000, 0x20000000},
        {0x1000, 0x20000000, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x1000, 0, 0x20000000, 0x20001000},
        {0x1000, 0, 0xFFFFF800, 0x800}, // modulo 2^32
        {0, 0, 0x8000, 0x8000},
    };
    for (const auto &c : cases) {
        ARMElfFile f(true, true);
        f.loadOffset = c.offset;
        f.loadOffsetSymbolLimit = c.limit;
        EXPECT_EQ(f.addLoadAddress(c.address), c.expected) << std::hex << c.offset << ' ' << c.limit << ' ' << c.address;
    }
}

// Without an offset the sections are the plain load file's, over the image's own bytes; the
// entry point moves by the offset whatever the limit.
TEST(ARMElfDwarfFile, OffsetZeroIsThePlainLoadFile)
{
    const QString linked = buildRelocationProgram(true, 0);
    ASSERT_FALSE(linked.isEmpty());
    auto arm = open(linked, 0, 0);
    ElfDwarfFile plain{Path(linked)};
    plain.init(false, 0);
    EXPECT_EQ(downloadImage(*arm), downloadImage(plain));
    EXPECT_EQ(arm->getLoadAddress(), 0u);
    const uint32_t entry = plain.entryPoint();
    auto limited = open(linked, 0x1000, 1);
    EXPECT_EQ(limited->entryPoint(), entry + 0x1000);
    EXPECT_EQ(limited->getLoadAddress(), 0x1000u);
    // Invalidated sections are made again with the offset in force then.
    limited->loadFileSections();
    limited->loadOffset = 0;
    limited->invalidateLoadFileSections();
    EXPECT_EQ(downloadImage(*limited), downloadImage(plain));
}

// The cache makes ARM load files; one opened at a load address takes the symbol limit of the
// same path's entry at address 0.
TEST(ARMElfDwarfFile, CacheCopiesTheLimitOfTheUnrelocatedFile)
{
    const QString linked = buildRelocationProgram(true, 0);
    ASSERT_FALSE(linked.isEmpty());
    auto *atZero = dynamic_cast<ARMElfDwarfFile *>(elfDwarfFiles.get(Path(linked), false, 0));
    ASSERT_NE(atZero, nullptr);
    EXPECT_EQ(atZero->loadOffset, 0u);
    atZero->loadOffsetSymbolLimit = ramLimit;
    auto *relocated = dynamic_cast<ARMElfDwarfFile *>(elfDwarfFiles.get(Path(linked), false, moved));
    ASSERT_NE(relocated, nullptr);
    EXPECT_EQ(relocated->loadOffset, moved);
    EXPECT_EQ(relocated->loadOffsetSymbolLimit, ramLimit);
    EXPECT_EQ(relocated->elfFile->findSymbol("main")->value(), atZero->elfFile->findSymbol("main")->value() + moved);
    EXPECT_EQ(relocated->elfFile->findSymbol("counter")->value(), atZero->elfFile->findSymbol("counter")->value());
    elfDwarfFiles.release(relocated);
    elfDwarfFiles.release(atZero);

    // Without an entry at 0 there is no limit.
    auto *alone = dynamic_cast<ARMElfDwarfFile *>(elfDwarfFiles.get(Path(linked), false, moved));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->loadOffsetSymbolLimit, 0u);
    elfDwarfFiles.release(alone);
}

// Relocation entries rewritten in a copy of the program: one whose patch runs past its
// segment's file bytes or names a symbol past ".symtab" makes the file invalid; one outside
// every segment is skipped.
TEST(ARMElfDwarfFile, BrokenRelocations)
{
    const QString linked = buildRelocationProgram(true, 0);
    ASSERT_FALSE(linked.isEmpty());
    const QByteArray original = readAll(linked);
    uint32_t relText = 0;
    for (const SectionRow &s : readelfSections(linked))
        if (s.name == QLatin1String(".rel.text"))
            relText = s.offset;
    ASSERT_NE(relText, 0u);
    const ProgramRow code = readelfPrograms(linked).front();
    ASSERT_EQ(code.type, 1u);
    const uint32_t end = code.vaddr + code.filesz;
    const uint32_t symbols = uint32_t(readelfSymbols(linked).size());

    struct Case {
        const char *name;
        uint32_t r_offset;
        uint32_t r_info;
        bool valid;
    };
    const Case cases[] = {
        {"word past the segment", end - 2, (1u << 8) | 2, false},
        {"word at the segment's end", end - 4, (1u << 8) | 2, true},
        {"Thumb MOVW past the segment", end - 2, (1u << 8) | 47, false},
        {"ARM MOVT past the segment", end - 3, (1u << 8) | 44, false},
        {"symbol past the table", code.vaddr, (symbols << 8) | 2, false},
        {"huge symbol index", code.vaddr, 0xFFFFFF00u | 2, false},
        {"last symbol", code.vaddr, ((symbols - 1) << 8) | 2, true},
        {"outside every segment", 0x30000000, (1u << 8) | 2, true},
        {"unknown type with a bad symbol", end - 2, 0xFFFFFF00u | 10, true},
    };
    QTemporaryDir tmp;
    for (const Case &c : cases) {
        QByteArray bytes = original;
        Endian::packUINT32(reinterpret_cast<unsigned char *>(bytes.data()), int(relText), c.r_offset, Endian::Little);
        Endian::packUINT32(reinterpret_cast<unsigned char *>(bytes.data()), int(relText + 4), c.r_info, Endian::Little);
        const QString path = tmp.filePath(QStringLiteral("broken.elf"));
        dravo::test::writeFile(path, bytes);
        auto file = open(path, moved, 0);
        if (c.valid) {
            EXPECT_NO_THROW(file->loadFileSections()) << c.name;
            continue;
        }
        try {
            file->loadFileSections();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const HException &e) {
            EXPECT_EQ(QString::fromLocal8Bit(e.what()), QStringLiteral("invalid ELF file: ") + path) << c.name;
        }
        EXPECT_FALSE(file->isLoaded()) << c.name;
    }
}

} // namespace
