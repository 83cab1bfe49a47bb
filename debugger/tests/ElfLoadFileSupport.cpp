/*
 * Builds the relocation program and turns load files and Intel hex text into byte maps that tests
 * can compare directly. The linker script template is filled with the flash origin, written once
 * per distinct content, and handed to the fixture build as a link option. Both map builders key
 * bytes by absolute address, so the order of records or sections does not affect a comparison.
 * Problems are reported as non-fatal test failures, so callers still have to check what comes
 * back.
 */
#include "debugger/tests/ElfLoadFileSupport.h"

#include "expr/loadfile/LoadFile.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace fixtures {

namespace {

// The %1 is filled with the flash origin. Initialised data runs in RAM but is stored in flash, so
// _sidata gives the load address and _sdata/_edata the run-time range.
const char *const linkerScript = R"(MEMORY { FLASH (rx) : ORIGIN = %1, LENGTH = 256K
         RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 64K }
_estack = ORIGIN(RAM) + LENGTH(RAM);
ENTRY(Reset_Handler)
SECTIONS {
  .isr_vector : { KEEP(*(.isr_vector)) } > FLASH
  .text : { *(.text*) *(.rodata*) . = ALIGN(4); } > FLASH
  .ARM.exidx : { *(.ARM.exidx*) } > FLASH
  _sidata = LOADADDR(.data);
  .data : { _sdata = .; *(.data*) . = ALIGN(4); _edata = .; } > RAM AT > FLASH
  .bss (NOLOAD) : { _sbss = .; *(.bss*) *(COMMON) . = ALIGN(4); _ebss = .; } > RAM
}
)";

} // namespace

QString buildRelocationProgram(bool thumb, uint32_t flashOrigin, bool bigEndian)
{
    // Padded to eight hex digits: 0xFF00 is inserted as 0x0000ff00.
    const QByteArray script = QString::fromLatin1(linkerScript)
                                  .arg(QStringLiteral("0x%1").arg(flashOrigin, 8, 16, QLatin1Char('0')))
                                  .toLatin1();
    // Named by its contents, so that the fixture cache sees a changed script as a new option.
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/debugger/fixtures");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/relocs-")
                         + QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex().left(10))
                         + QStringLiteral(".ld");
    if (!QFile::exists(path)) {
        // The script appears under its final name only on commit, so a failed write leaves no
        // partial file for the exists check to accept.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size() || !f.commit()) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return {};
        }
    }
    // The name carries each variant, for example relocs-thumb-ff00 or relocs-arm-be8-0.
    Fixture fx{QStringLiteral("relocs-%1%2-%3").arg(thumb ? "thumb" : "arm", bigEndian ? "-be8" : "").arg(flashOrigin, 0, 16),
               {"relocs/startup.c", "relocs/main.c", "relocs/pairs.S"},
               {"-mcpu=cortex-a8", thumb ? "-mthumb" : "-marm", "-O2", "-g"}};
    fx.linkFlags = {"-nostartfiles", "-T", path, "-Wl,--emit-relocs"};
    if (bigEndian) {
        fx.littleEndian = false;
        // No big-endian C library: the start-up's copy loops stay loops.
        fx.flags << "-mbig-endian" << "-fno-tree-loop-distribute-patterns";
        fx.linkFlags << "-nostdlib";
    }
    return build(fx);
}

std::vector<Fixture> programFixtures()
{
    // Copies, ELF fixtures first; a program in both sets would appear twice.
    std::vector<Fixture> list;
    for (const auto *set : {&elfFixtures(), &dwarfFixtures()})
        for (const Fixture &f : *set)
            if (f.kind == Kind::Program)
                list.push_back(f);
    return list;
}

ByteMap parseIntelHex(const QByteArray &text)
{
    ByteMap bytes;
    uint32_t base = 0;
    int lineNumber = 0;
    for (QByteArray line : text.split('\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QByteArray record = QByteArray::fromHex(line.mid(1));
        // Five bytes surround the data: count, two address bytes, type and checksum. ":00000001FF"
        // has count 0 and exactly five bytes, so it passes. The size test comes first, so
        // record[0] is not read from an empty record.
        if (line[0] != ':' || record.size() < 5 || record.size() != 5 + uint8_t(record[0])) {
            ADD_FAILURE() << "hex line " << lineNumber << " malformed: " << line.constData();
            return bytes;
        }
        const int count = uint8_t(record[0]);
        const uint32_t offset = (uint32_t(uint8_t(record[1])) << 8) | uint8_t(record[2]);
        const int type = uint8_t(record[3]);
        const auto word = [&] { return (uint32_t(uint8_t(record[4])) << 8) | uint8_t(record[5]); };
        if (type == 0) {
            for (int i = 0; i < count; ++i)
                if (!bytes.emplace(base + offset + uint32_t(i), uint8_t(record[4 + i])).second)
                    ADD_FAILURE() << "hex line " << lineNumber << " places a byte twice";
        } else if (type == 2) {
            // The base holds until the next type 2 or 4 record replaces it: a word of 0x1000 gives
            // 0x10000 here, while 0x2000 gives 0x20000000 under type 4.
            base = word() << 4;
        } else if (type == 4) {
            base = word() << 16;
        }
    }
    return bytes;
}

ByteMap downloadImage(LoadFileInterface &file)
{
    ByteMap bytes;
    for (const LoadFileSectionInterface *s : file.loadFileSections().sections()) {
        const uint8_t *data = s->data(false);
        // emplace keeps the first byte on a clash; the map built so far is returned.
        for (uint32_t i = 0; i < s->length(); ++i)
            if (!bytes.emplace(s->address() + i, data[i]).second) {
                ADD_FAILURE() << "two sections place address 0x" << std::hex << s->address() + i;
                return bytes;
            }
    }
    return bytes;
}

} // namespace fixtures
