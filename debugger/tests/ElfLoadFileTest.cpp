// ELF programs as load files: the download image against arm-none-eabi-objcopy, the factory
// entry "elf", the lftool test tool, and the open-file cache over files that change on disk.
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/elf/ElfDwarfLoadFileFactory.h"
#include "debugger/tests/ElfLoadFileSupport.h"
#include "foundation/HException.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using namespace fixtures;

namespace {

struct ImageCase {
    QString name;
    QString path;
};

void PrintTo(const ImageCase &c, std::ostream *os)
{
    *os << c.name.toStdString();
}

std::vector<ImageCase> imageCases()
{
    std::vector<ImageCase> cases;
    for (const Fixture &f : programFixtures())
        cases.push_back({f.name, QString()});
    cases.push_back({QStringLiteral("relocs-thumb"), QStringLiteral("thumb")});
    cases.push_back({QStringLiteral("relocs-arm"), QStringLiteral("arm")});
    // Flash off a page boundary: the linker starts the code segment at the page below, over
    // the ELF headers.
    cases.push_back({QStringLiteral("relocs-thumb-ff00"), QStringLiteral("ff00")});
    cases.push_back({QStringLiteral("relocs-arm-be8"), QStringLiteral("be8")});
    return cases;
}

QString buildCase(const ImageCase &c)
{
    if (c.path == QLatin1String("thumb") || c.path == QLatin1String("arm"))
        return buildRelocationProgram(c.path == QLatin1String("thumb"), 0);
    if (c.path == QLatin1String("ff00"))
        return buildRelocationProgram(true, 0xFF00);
    if (c.path == QLatin1String("be8"))
        return buildRelocationProgram(false, 0, true);
    for (const Fixture &f : programFixtures())
        if (f.name == c.name)
            return build(f);
    return {};
}

class DownloadImage : public ::testing::TestWithParam<ImageCase> {};

// The sections of the load file are the bytes objcopy writes: the same bytes at the same
// addresses in Intel hex, and the same flat image from the lowest to the highest address with
// the gaps filled with 0xff.
TEST_P(DownloadImage, EqualsObjcopy)
{
    const QString elf = buildCase(GetParam());
    ASSERT_FALSE(elf.isEmpty());
    QTemporaryDir tmp;
    const QString hex = tmp.filePath("image.hex");
    const QString bin = tmp.filePath("image.bin");
    output("arm-none-eabi-objcopy", {"-O", "ihex", elf, hex});
    output("arm-none-eabi-objcopy", {"-O", "binary", "--gap-fill=0xff", elf, bin});

    ElfDwarfLoadFileFactory factory(ElfDwarfLoadFileFactory::defaultFilePatterns);
    ASSERT_STREQ(factory.detect(elf), "elf");
    LoadFileInterface *file = factory.create(elf, "elf");
    ASSERT_NE(file, nullptr);
    const ByteMap image = downloadImage(*file);
    const ByteMap expected = parseIntelHex(readAll(hex));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(image.size(), expected.size());
    for (const auto &[address, byte] : expected) {
        const auto found = image.find(address);
        if (found == image.end() || found->second != byte) {
            ADD_FAILURE() << "first difference at 0x" << std::hex << address;
            break;
        }
    }

    file->makeContiguous(0xFF);
    ASSERT_EQ(file->loadFileSections().sections().size(), 1);
    const LoadFileSectionInterface *flat = file->loadFileSections().sections().first();
    EXPECT_EQ(flat->address(), expected.begin()->first);
    const QByteArray flatBytes(reinterpret_cast<const char *>(flat->data(false)), qsizetype(flat->length()));
    // objcopy runs on to zero-sized sections past the last bytes (".persistent" of the newlib
    // scripts), with fill only.
    const QByteArray binary = readAll(bin);
    EXPECT_TRUE(flatBytes == binary.left(flatBytes.size())) << "flat image differs from objcopy -O binary --gap-fill=0xff";
    EXPECT_EQ(binary.mid(flatBytes.size()), QByteArray(qMax<qsizetype>(0, binary.size() - flatBytes.size()), '\xff'));
    factory.destroy(file);
}

INSTANTIATE_TEST_SUITE_P(Programs, DownloadImage, ::testing::ValuesIn(imageCases()),
                         [](const auto &info) {
                             QString n = info.param.name;
                             return n.replace(QRegularExpression("[^A-Za-z0-9]"), "_").toStdString();
                         });

// A newlib program has a PT_ARM_EXIDX segment inside its first PT_LOAD: only the PT_LOAD
// segments with file bytes become sections, so no byte is placed twice.
TEST(ElfLoadFile, OnlyLoadSegmentsBecomeSections)
{
    const Fixture *printer = nullptr;
    for (const Fixture &f : dwarfFixtures())
        if (f.name.startsWith("printf"))
            printer = &f;
    ASSERT_NE(printer, nullptr);
    const QString elf = build(*printer);
    ASSERT_FALSE(elf.isEmpty());
    int others = 0;
    for (const ProgramRow &p : readelfPrograms(elf))
        if (p.type != 1 && p.filesz)
            ++others;
    ASSERT_GT(others, 0) << "the fixture no longer has a non-load segment with file bytes";
    ElfDwarfFile *file = elfDwarfFiles.get(Path(elf), false, 0);
    const ByteMap image = downloadImage(*file); // fails on a byte placed twice
    QTemporaryDir tmp;
    output("arm-none-eabi-objcopy", {"-O", "ihex", elf, tmp.filePath("image.hex")});
    EXPECT_EQ(image, parseIntelHex(readAll(tmp.filePath("image.hex"))));
    elfDwarfFiles.release(file);
}

// The entry "elf" comes first; detection reads the file's first bytes, not its name.
TEST(ElfLoadFileFactory, DetectsByContentsAndComesFirst)
{
    const QString elf = build(elfFixtures().front());
    ASSERT_FALSE(elf.isEmpty());
    QTemporaryDir tmp;
    const QString elfNamedHex = tmp.filePath("program.hex");
    ASSERT_TRUE(QFile::copy(elf, elfNamedHex));
    const QString textNamedHex = tmp.filePath("text.hex");
    dravo::test::writeFile(textNamedHex, ":00000001FF\n");
    const QString shortElf = tmp.filePath("short.bin");
    dravo::test::writeFile(shortElf, QByteArray("\x7f" "ELF", 4));

    ElfDwarfLoadFileFactory factory("*.elf *.axf");
    ASSERT_EQ(factory.types().size(), LoadFileFactory().types().size() + 1);
    EXPECT_STREQ(factory.types().first().type, "elf");
    EXPECT_STREQ(factory.types().first().patterns, "*.elf *.axf");
    EXPECT_STREQ(factory.types().first().description, "Elf");

    const struct {
        QString file;
        const char *type;
    } cases[] = {
        {elf, "elf"}, {elfNamedHex, "elf"}, {textNamedHex, "ihex"}, {shortElf, "bin"}, {tmp.filePath("none.srec"), "srec"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(factory.detect(c.file), c.type) << c.file.toStdString();

    // create shares the cached file with its DWARF information; destroy releases it.
    LoadFileInterface *a = factory.create(elf, "elf");
    LoadFileInterface *b = factory.create(elf, "elf");
    EXPECT_EQ(a, b);
    ElfDwarfFile *shared = elfDwarfFiles.get(Path(elf), false, 0);
    EXPECT_EQ(static_cast<LoadFileInterface *>(shared), a);
    EXPECT_EQ(a->entryPoint(), readelfHeader(elf).fields["Entry point address"].toUInt(nullptr, 16));
    EXPECT_EQ(a->getLoadAddress(), 0u);
    factory.destroy(a);
    factory.destroy(b);
    EXPECT_EQ(elfDwarfFiles.getPath(shared), Path(elf)); // our own reference is left
    elfDwarfFiles.release(shared);
    EXPECT_TRUE(elfDwarfFiles.getPath(shared).isEmpty());

    // The plain formats still go through the base factory.
    LoadFileInterface *text = factory.create(textNamedHex, "ihex");
    ASSERT_NE(text, nullptr);
    factory.destroy(text);
    EXPECT_THROW(factory.create(textNamedHex, "elf"), HException);
}

// The test tool that reads load files reads an ELF program like any other load file: one line
// per section and the section's bytes, then the entry point.
TEST(ElfLoadFile, LftoolReadsElfPrograms)
{
    const QString lftool = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/lftool/lftool");
    ASSERT_TRUE(QFile::exists(lftool)) << lftool.toStdString();
    const QString elf = buildRelocationProgram(true, 0);
    ASSERT_FALSE(elf.isEmpty());
    QTemporaryDir tmp;
    const auto r = dravo::test::runTool(lftool, {"dump", elf}, {}, 120000, tmp.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // Its sections, read back from the lines and files it wrote, hold objcopy's bytes.
    ByteMap image;
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
        const QList<QByteArray> words = lines[n].split(' ');
        ASSERT_EQ(words.size(), 2) << lines[n].constData();
        const uint32_t address = words[0].toUInt(nullptr, 16);
        const QByteArray bytes = readAll(tmp.filePath(QStringLiteral("sec%1.bin").arg(n)));
        ASSERT_EQ(uint32_t(bytes.size()), words[1].toUInt(nullptr, 16));
        for (qsizetype i = 0; i < bytes.size(); ++i)
            image[address + uint32_t(i)] = uint8_t(bytes[i]);
    }
    output("arm-none-eabi-objcopy", {"-O", "ihex", elf, tmp.filePath("image.hex")});
    EXPECT_EQ(image, parseIntelHex(readAll(tmp.filePath("image.hex"))));
    EXPECT_EQ(lines.last(), "entry " + readelfHeader(elf).fields["Entry point address"].mid(2).toLatin1().rightJustified(8, '0').toUpper());
}

// One object per path, modification time and load address; a file rewritten on disk is opened
// afresh while the holders of the old object keep using it (run under AddressSanitizer, a use
// of a freed image fails).
TEST(ElfDwarfFiles, SharesUntilTheFileChanges)
{
    const QString first = buildRelocationProgram(true, 0);
    const QString second = buildRelocationProgram(false, 0);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    QTemporaryDir tmp;
    const QString path = tmp.filePath("program.elf");
    ASSERT_TRUE(QFile::copy(first, path));

    ElfDwarfFile *a = elfDwarfFiles.get(Path(path), true, 0);
    ElfDwarfFile *b = elfDwarfFiles.get(Path(path), false, 0);
    ElfDwarfFile *moved = elfDwarfFiles.get(Path(path), false, 0x8000);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, moved);
    EXPECT_EQ(elfDwarfFiles.cached(Path(path), 0), a);
    const ByteMap oldImage = downloadImage(*a);

    // A new file under the same name, with a later modification time.
    const QDateTime stamp = QFileInfo(path).lastModified();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(second, path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp.addSecs(5), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(elfDwarfFiles.cached(Path(path), 0), nullptr);
    ElfDwarfFile *fresh = elfDwarfFiles.get(Path(path), true, 0);
    EXPECT_NE(fresh, a);
    EXPECT_NE(downloadImage(*fresh), oldImage);

    // The old object is still whole for its two holders, and then goes.
    elfDwarfFiles.release(a);
    EXPECT_EQ(downloadImage(*b), oldImage);
    EXPECT_NE(b->elfFile->findSymbol("main"), nullptr);
    EXPECT_EQ(elfDwarfFiles.getPath(b), Path(path));
    elfDwarfFiles.release(b);
    EXPECT_TRUE(elfDwarfFiles.getPath(b).isEmpty());
    EXPECT_EQ(elfDwarfFiles.getPath(fresh), Path(path));
    elfDwarfFiles.release(fresh);
    elfDwarfFiles.release(moved);

    // A file that cannot be read leaves no entry behind.
    EXPECT_THROW(elfDwarfFiles.get(Path(tmp.filePath("missing.elf")), true, 0), HException);
    EXPECT_EQ(elfDwarfFiles.cached(Path(tmp.filePath("missing.elf")), 0), nullptr);
}

} // namespace
