// The ELF reader over any bytes: an image it accepts is queried everywhere (sections, symbols
// by name and address, data by address, the dumps) and saved; the saved file loads again to
// the same bytes. What it refuses must be refused with an exception, never a bad read.
#include "debugger/elf/Elf.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size > (1u << 20))
        return 0;
    const bool arm = size && (data[size - 1] & 1);
    auto *image = new unsigned char[size ? size : 1];
    std::memcpy(image, data, size);
    ElfFile elf(arm, true);
    try {
        elf.load(image, int(size), QStringLiteral("input"));
    } catch (const HException &) {
        return 0;
    }
    for (int i = 0; i < elf.sectionCount(); ++i) {
        ElfSection *s = elf.getSection(i);
        (void)s->name();
        (void)s->type();
        (void)s->flags();
    }
    for (ElfSymbol *s : elf.symbolsByName)
        fuzz::check(elf.findSymbol(s->name.toLatin1().constData()) != nullptr || s->name.toLatin1().contains('\0'),
                    "a named symbol is not found by its name");
    for (ElfSymbol *s : elf.symbolsByAddress)
        fuzz::check(elf.findSymbol(s->value()) != nullptr, "a symbol's address finds nothing");
    unsigned char buffer[64];
    for (ElfProgram *p : elf.programs) {
        elf.getDataEx(p->header->p_vaddr - 8, int(sizeof buffer), true, buffer, 0xEE);
        elf.getDataEx(p->header->p_paddr, 16, false, nullptr, 0);
        (void)elf.findProgram(p->header->p_vaddr);
    }
    FILE *null = std::fopen("/dev/null", "w");
    elf.dump(null);
    std::fclose(null);

    const QString copy = fuzz::scratchPath("copy.elf");
    elf.save(Path(copy));
    QFile f(copy);
    fuzz::check(f.open(QIODevice::ReadOnly), "the saved file cannot be opened");
    const QByteArray saved = f.readAll();
    fuzz::check(saved == QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                "save after load is not byte-identical");
    return 0;
}
