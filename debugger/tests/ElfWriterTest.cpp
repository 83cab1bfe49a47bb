// ElfFile::save writes the image back byte for byte with patches made through getDataEx, and
// the text dumps print what the model holds in their fixed formats.
#include "debugger/elf/Elf.h"
#include "debugger/tests/FixtureSupport.h"
#include "foundation/HException.h"
#include "foundation/Path.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>

using namespace fixtures;

namespace {

// Looks a fixture up by exact name in the list from elfFixtures(). A name that is not in the list
// throws, so a misspelt or removed fixture fails the test instead of quietly skipping it.
const Fixture &fixture(const char *name)
{
    for (const Fixture &f : elfFixtures())
        if (f.name == QLatin1String(name))
            return f;
    throw std::runtime_error("no fixture");
}

// Headers, sections, segments, symbols and relocations as readelf prints them, unwrapped because
// of -W. It gives an independent reading of a file to set against the model's own.
QByteArray readelfAll(const QString &file)
{
    return output("arm-none-eabi-readelf", {"-h", "-S", "-l", "-s", "-r", "-W", file});
}

// What a dump function prints, captured through a memory stream.
template <typename F>
QByteArray printed(F &&f)
{
    // open_memstream sets the buffer and size reliably only once the stream is flushed or closed,
    // so fclose has to come before the text is taken. QByteArray copies the bytes, which leaves
    // the malloc'd buffer to be freed here.
    char *buffer = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buffer, &size);
    f(out);
    fclose(out);
    QByteArray text(buffer, qsizetype(size));
    free(buffer);
    return text;
}

TEST(ElfWriterTest, SaveAfterLoadIsByteIdenticalInBothByteOrders)
{
    QTemporaryDir dir;
    // The set mixes linked programs with relocatable objects and includes a big-endian file, so on
    // any host at least one fixture has a byte order different from the machine's.
    for (const char *name : {"cortex-m3-O2", "arm7tdmi-arm-O0", "bigendian-object", "relocatable", "cxx-cortex-m3"}) {
        SCOPED_TRACE(name);
        const QString file = build(fixture(name));
        ASSERT_FALSE(file.isEmpty());
        ElfFile elf(true, true);
        elf.load(Path(file));
        // Taken before the first save, so that the comparison afterwards would show a header that
        // save had left in the file's byte order.
        const uint32_t entry = elf.header->e_entry;
        const QString copy = dir.filePath(QString::fromLatin1(name) + ".elf");
        elf.save(Path(copy));
        EXPECT_EQ(run("cmp", {file, copy}).exitCode, 0);
        // The two runs are given different paths, so any mention of the original path in the
        // expected text is replaced by the copy's before comparing.
        EXPECT_EQ(readelfAll(copy), readelfAll(file).replace(file.toLatin1(), copy.toLatin1()));
        // The model is in host order again: a second save gives the same file, values unchanged.
        EXPECT_EQ(elf.header->e_entry, entry);
        const QString again = copy + ".2";
        elf.save(Path(again));
        EXPECT_EQ(readAll(again), readAll(file));
        ElfFile reread(true, true);
        reread.load(Path(copy));
        ASSERT_EQ(reread.symbolsByAddress.size(), elf.symbolsByAddress.size());
        // Compared position by position, so a reload that ordered the names differently would show
        // up as differing values.
        for (size_t i = 0; i < elf.symbolsByName.size(); ++i)
            EXPECT_EQ(reread.symbolsByName[i]->value(), elf.symbolsByName[i]->value());
    }
}

TEST(ElfWriterTest, PatchThroughGetDataExLandsAtItsFileOffset)
{
    const QString file = build(fixture("cortex-m3-O0"));
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    ElfSymbol *table = elf.findSymbol("table");
    ASSERT_NE(table, nullptr);
    // With a null buffer the result points into the loaded image rather than at a copy. That is
    // why subtracting elf.image gives the file offset, and why writing through p changes what save
    // puts out.
    unsigned char *p = elf.getDataEx(table->value(), 4, true, nullptr, 0);
    ASSERT_NE(p, nullptr);
    const qsizetype offset = p - elf.image;
    p[0] = 0xA5;
    p[3] = 0x5A;
    QTemporaryDir dir;
    const QString copy = dir.filePath("patched.elf");
    elf.save(Path(copy));
    // The expected file is the original with just the two bytes replaced. Comparing whole files
    // therefore also proves that the two bytes between them, and everything outside the word, are
    // untouched.
    QByteArray expected = readAll(file);
    expected[offset] = char(0xA5);
    expected[offset + 3] = char(0x5A);
    EXPECT_EQ(readAll(copy), expected);
    // objdump reads the patched word at the symbol's address.
    const QByteArray dump = output("arm-none-eabi-objdump",
                                   {"-s", "--start-address=" + QString::number(table->value()),
                                    "--stop-address=" + QString::number(table->value() + 4), copy});
    EXPECT_TRUE(dump.contains(" a50000 5a ") || dump.contains(" a500005a ")) << dump.toStdString();
}

TEST(ElfWriterTest, GetDataExFillsAroundTheProgramsFileBytes)
{
    const QString file = build(fixture("cortex-m0-O2"));
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    // The first loadable segment in program table order; the !first test keeps later ones from
    // replacing it.
    ElfProgram *first = nullptr;
    for (ElfProgram *p : elf.programs)
        if (!first && p->header->p_type == Elf::PT_LOAD)
            first = p;
    ASSERT_NE(first, nullptr);
    const uint32_t base = first->header->p_vaddr;
    const uint32_t filesz = first->header->p_filesz;
    // Keeps base - 16 from wrapping below zero in unsigned arithmetic, and above address 0.
    ASSERT_GT(base, 16u);
    // Room for 16 bytes before the segment, its file bytes, and 16 bytes after them. Index 0
    // stands for address base - 16, so the file bytes begin at index 16.
    std::vector<unsigned char> buffer(filesz + 32);
    ASSERT_EQ(elf.getDataEx(base - 16, int(buffer.size()), true, buffer.data(), 0xCC), buffer.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buffer[size_t(i)], 0xCC);
    EXPECT_EQ(std::memcmp(buffer.data() + 16, first->data, filesz), 0);
    // The same range without a buffer: the 16 bytes before the segment have no file bytes to point
    // at, so there is no pointer to give and the result is null. A range lying wholly within the
    // file bytes, as in the next check, yields the segment's own data.
    EXPECT_EQ(elf.getDataEx(base - 16, int(buffer.size()), true, nullptr, 0), nullptr);
    EXPECT_EQ(elf.getDataEx(base, int(filesz), true, nullptr, 0), first->data);
    EXPECT_EQ(elf.findProgram(base), first);
}

TEST(ElfWriterTest, SaveIntoMissingDirectoryIsCannotOpen)
{
    const QString file = build(fixture("cortex-m3-O2"));
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    QTemporaryDir dir;
    // The subdirectory is never created, so opening the target fails, and the exception must carry
    // both the path and the system's reason.
    const QString target = dir.filePath("missing/out.elf");
    try {
        elf.save(Path(target));
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "cannot open " + target + ": No such file or directory");
    }
    // After the failed save the model must still hold usable values: its section count has to
    // agree with what readelf reads from the file.
    EXPECT_EQ(elf.header->e_shnum, readelfSections(file).size());
}

TEST(ElfWriterTest, HeaderDumpFollowsTheFormatAndNamesValidity)
{
    const QString file = build(fixture("bigendian-object"));
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));
    const Elf32_Ehdr &h = *elf.header;
    QByteArray expected = "\nelf header\ne_ident    : ";
    // Each identification byte becomes two uppercase hex digits and a space, so 0x7F gives "7F "
    // and 1 gives "01 ". The last one leaves a space before the newline.
    for (int i = 0; i < 16; ++i)
        expected += QByteArray::number(h.e_ident[i], 16).rightJustified(2, '0').toUpper() + ' ';
    expected += "\n"
                "             EI_MAG0   : 0x7F\n"
                "             EI_MAG1   : E\n"
                "             EI_MAG2   : L\n"
                "             EI_MAG3   : F\n"
                "             EI_CLASS  : ELFCLASS32\n"
                "             EI_DATA   : ELFDATA2MSB\n"
                "             EI_VERSION: 0x01\n"
                "e_type      : 0x1\n"
                "e_machine   : 0x28\n"
                "e_version   : 0x1\n"
                "e_entry     : 0x0\n";
    // A relocatable object has no program table, so its offset, entry size and count are all zero.
    // The values that depend on the toolchain's output are taken from the header instead of being
    // fixed here.
    expected += "e_phoff     : 0x0\n";
    expected += "e_shoff     : 0x" + QByteArray::number(h.e_shoff, 16) + "\n";
    expected += "e_flags     : 0x" + QByteArray::number(h.e_flags, 16) + "\n";
    expected += "e_ehsize    : 0x34\n"
                "e_phentsize : 0x0\n"
                "e_phnum     : 0x0\n"
                "e_shentsize : 0x28\n";
    expected += "e_shnum     : 0x" + QByteArray::number(h.e_shnum, 16) + "\n";
    expected += "e_shstrndx  : 0x" + QByteArray::number(h.e_shstrndx, 16) + "\n";
    expected += "\nHeader ok.\n";
    EXPECT_EQ(printed([&](FILE *out) { elf.dumpElfHeader(out); }), expected);
    // Clearing the first magic byte in the image is enough to change the verdict, which shows that
    // the dump judges the image's current bytes and not a result kept from load. Only the ending
    // is compared, since the e_ident lines change too.
    elf.image[0] = 0;
    EXPECT_TRUE(printed([&](FILE *out) { elf.dumpElfHeader(out); }).endsWith("\nHeader invalid.\n"));
}

TEST(ElfWriterTest, SectionProgramAndSymbolDumps)
{
    const QString file = build(fixture("cortex-m4f-O2"));
    ASSERT_FALSE(file.isEmpty());
    ElfFile elf(true, true);
    elf.load(Path(file));

    ElfSection *text = elf.getSection(".text");
    ASSERT_NE(text, nullptr);
    const Elf32_Shdr &t = *text->header;
    const QByteArray section = printed([&](FILE *out) { text->dump(out); });
    // Flags 0x6 are SHF_ALLOC (2) plus SHF_EXECINSTR (4), joined by a plus sign. Addresses, sizes
    // and alignment depend on the link, so they come from the section header.
    EXPECT_EQ(section, QString::asprintf("\nsection header\nsh_name     : 0x%X .text\nsh_type     : 0x1 SHT_PROGBITS\n"
                                         "sh_flags    : 0x6 SHF_ALLOC+SHF_EXECINSTR\nsh_addr     : 0x%X\n"
                                         "sh_offset   : 0x%X\nsh_size     : 0x%X\nsh_link     : 0x0\n"
                                         "sh_info     : 0x0\nsh_addralign: 0x%X\nsh_entsize  : 0x0\n",
                                         t.sh_name, t.sh_addr, t.sh_offset, t.sh_size, t.sh_addralign)
                           .toLatin1());
    // A section without any of the three named flags prints nothing after its number.
    ElfSection *symtab = elf.getSection(".symtab");
    EXPECT_TRUE(printed([&](FILE *out) { symtab->dump(out); }).contains("sh_flags    : 0x0 \n"));
    EXPECT_TRUE(printed([&](FILE *out) { symtab->dump(out); }).contains("sh_type     : 0x2 SHT_SYMTAB\n"));

    // The exception index table's program header has an unnamed type: its number is printed.
    bool sawExidx = false;
    for (ElfProgram *p : elf.programs) {
        const QByteArray d = printed([&](FILE *out) { p->dump(out); });
        if (p->header->p_type == 0x70000001) {
            sawExidx = true;
            EXPECT_TRUE(d.startsWith("\nprogram header\np_type      : 0x70000001\n")) << d.toStdString();
        } else if (p->header->p_type == 1) {
            EXPECT_TRUE(d.startsWith("\nprogram header\np_type      : PT_LOAD\n"));
        }
        EXPECT_TRUE(d.contains(QString::asprintf("p_filesz    : 0x%X\n", p->header->p_filesz).toLatin1()));
    }
    // Without this check, a build lacking that program header would pass without its branch ever
    // running.
    EXPECT_TRUE(sawExidx);

    // st_info 0x12 below is global binding (1) in the high four bits and function type (2) in the
    // low four.
    const QByteArray all = printed([&](FILE *out) { elf.dump(out); });
    ElfSymbol *main = elf.findSymbol("main");
    ASSERT_NE(main, nullptr);
    // Thumb bit cleared in both symbol listings.
    EXPECT_TRUE(all.contains(QString::asprintf("main:\n  st_value: 0x%x\n  st_size : 0x%x\n  st_info : 0x12\n",
                                               main->value(), main->entry->st_size).toLatin1()));
    EXPECT_TRUE(all.contains(QString::asprintf("0x%x : main\n", main->value()).toLatin1()));
    // Mapping symbols such as $t mark code and data ranges for tools and must not appear in the
    // listing.
    EXPECT_FALSE(all.contains("$t"));
    EXPECT_LT(all.indexOf("Sections\n--------\n"), all.indexOf("Programs\n--------\n"));
    EXPECT_LT(all.indexOf("Programs\n--------\n"), all.indexOf("Symbols by name\n---------------\n"));
    EXPECT_LT(all.indexOf("Symbols by name\n"), all.indexOf("Symbols by address\n------------------\n"));
}

} // namespace
