#include "TargetProgramSupport.h"

#include "expr/Endian.h"
#include "tests/common/TestUtil.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

const char linkerScript[] = R"(
MEMORY
{
  FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 64K
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K
}
ENTRY(reset_handler)
SECTIONS
{
  .vectors : { KEEP(*(.vectors)) } > FLASH
  .text : { *(.text*) } > FLASH
  .rodata : ALIGN(16) { *(.rodata*) } > FLASH
  .data : ALIGN(8) { *(.data*) } > RAM AT > FLASH
  .bss : { *(.bss*) *(COMMON) } > RAM
}
)";

// The program: a vector table, code that copies and sums its data, a constant table of
// blobSize bytes and initialised data, so that the image holds sections in flash with gaps of
// alignment between them.
QByteArray programSource(unsigned blobSize)
{
    QByteArray blob;
    for (unsigned i = 0; i < blobSize; ++i) {
        if (i % 24 == 0)
            blob += "\n  ";
        blob += QByteArray::number((i * 131 + (i >> 7) * 17 + 5) & 0xFF) + ",";
    }
    return "extern const unsigned char blob[];\n"
           "const unsigned char blob[" + QByteArray::number(blobSize) + "] = {" + blob + "\n};\n"
           "int counter = 0x12345678;\n"
           "char greeting[] = \"hello, flash\";\n"
           "unsigned sum;\n"
           "void reset_handler(void)\n"
           "{\n"
           "  for (unsigned i = 0; i < sizeof blob; ++i) sum += blob[i] ^ greeting[i % 12];\n"
           "  counter += sum;\n"
           "  for (;;) {}\n"
           "}\n"
           "__attribute__((section(\".vectors\"), used)) void (*const vectors[2])(void) =\n"
           "  { (void (*)(void))0x20004000, reset_handler };\n";
}

bool run(const QString &program, const QStringList &args)
{
    const ToolResult r = runTool(program, args);
    if (r.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << " failed (" << r.exitCode << "): " << r.err.toStdString();
    return r.exitCode == 0;
}

} // namespace

TestProgram::TestProgram(unsigned blobSize)
{
    writeFile(path("prog.c"), programSource(blobSize));
    writeFile(path("prog.ld"), linkerScript);
    m_ok = run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-T", path("prog.ld"),
                                     "-o", elf(), path("prog.c")})
        && run("arm-none-eabi-objcopy", {"-O", "ihex", elf(), hex()})
        && run("arm-none-eabi-objcopy", {"-O", "srec", elf(), srec()})
        && run("arm-none-eabi-objcopy", {"-O", "binary", "--gap-fill", "0xff", elf(), path("prog.bin")});
}

QByteArray TestProgram::binary() const
{
    return readFile(path("prog.bin"));
}

bool TestElfLoadFile::createLoadFileSections()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_bytes = file.readAll();
    const auto *b = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    const quint64 size = quint64(m_bytes.size());
    const auto has = [&](quint64 offset, quint64 length) { return offset <= size && length <= size - offset; };
    const auto u16 = [&](quint64 o) { return Endian::unpackUINT16(b, int(o), Endian::Little); };
    const auto u32 = [&](quint64 o) { return Endian::unpackUINT32(b, int(o), Endian::Little); };
    if (!has(0, 52) || std::memcmp(b, "\x7f" "ELF\x01\x01", 6) != 0)
        return false;
    const quint64 phoff = u32(28), shoff = u32(32);
    const unsigned phentsize = u16(42), phnum = u16(44), shentsize = u16(46), shnum = u16(48), shstrndx = u16(50);
    if (phentsize < 32 || shentsize < 40 || !has(phoff, quint64(phnum) * phentsize)
        || !has(shoff, quint64(shnum) * shentsize) || shstrndx >= shnum)
        return false;
    const quint64 strings = u32(shoff + quint64(shstrndx) * shentsize + 16);
    const quint64 stringsSize = u32(shoff + quint64(shstrndx) * shentsize + 20);
    if (!has(strings, stringsSize))
        return false;
    for (unsigned i = 0; i < shnum; ++i) {
        const quint64 sh = shoff + quint64(i) * shentsize;
        const unsigned type = u32(sh + 4), flags = u32(sh + 8), addr = u32(sh + 12);
        const quint64 offset = u32(sh + 16), length = u32(sh + 20), nameOffset = u32(sh);
        const unsigned SHF_ALLOC = 2, SHT_NOBITS = 8;
        if (!(flags & SHF_ALLOC) || type == SHT_NOBITS || length == 0)
            continue;
        if (!has(offset, length) || nameOffset >= stringsSize)
            return false;
        // The load address: through the loadable segment whose file image holds the section.
        unsigned lma = addr;
        for (unsigned p = 0; p < phnum; ++p) {
            const quint64 ph = phoff + quint64(p) * phentsize;
            const quint64 pOffset = u32(ph + 4), pFilesz = u32(ph + 16);
            if (u32(ph) == 1 && offset >= pOffset && offset + length <= pOffset + pFilesz) {
                lma = unsigned(u32(ph + 12) + (offset - pOffset));
                break;
            }
        }
        const char *name = reinterpret_cast<const char *>(b + strings + nameOffset);
        if (!memchr(name, 0, stringsSize - nameOffset))
            return false;
        m_sections.add(new StandardLoadFileSection(name, lma, unsigned(length), b + offset));
    }
    return true;
}

void TestLoadFile::addSection(const char *name, uint32_t address, const QByteArray &data, bool withBytes)
{
    m_store.push_back(std::make_unique<QByteArray>(data));
    const auto *bytes = withBytes ? reinterpret_cast<const uint8_t *>(m_store.back()->constData()) : nullptr;
    m_sections.add(new StandardLoadFileSection(name, address, uint32_t(data.size()), bytes));
}

void TestLoadFile::addEESection(const char *name, uint32_t address, const QByteArray &data)
{
    m_store.push_back(std::make_unique<QByteArray>(data));
    m_ee.push_back(new StandardLoadFileSection(name, address, uint32_t(data.size()),
                                               reinterpret_cast<const uint8_t *>(m_store.back()->constData())));
    m_sections.addee(m_ee.back());
}

TestLoadFile::~TestLoadFile()
{
    for (LoadFileSectionInterface *s : m_ee)
        delete s;
}
