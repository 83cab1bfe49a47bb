// armdis [--thumb] [--arch ARCH] [--core CORE] [--pre-ual] [--big] ADDRESS FILE
//   Disassembles the whole of FILE as code placed at ADDRESS (ARM words, or Thumb halfwords with
//   --thumb; little-endian unless --big) and prints one line per instruction:
//   "ADDRESS<TAB>OPCODE<TAB>TEXT", the address as 8 hexadecimal digits, the opcode as 8 digits
//   (ARM, 32-bit Thumb as first halfword then second) or 4 digits (16-bit Thumb). ARCH and CORE
//   are the architecture and core-type texts ("v7A", "Cortex-M3"); by default every encoding is
//   accepted. A trailing odd byte or incomplete instruction is left out.
#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/armdis/Usage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int dravoProgramBody(int argc, char **argv)
{
    bool thumb = false, ual = true, big = false;
    ARM::ARMInstructionSetArchitecture arch = ARM::unknownArchitecture;
    ARM::ARMCoreType core = ARM::unknownCoreType;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        const char *o = argv[i];
        if (!std::strcmp(o, "--thumb")) {
            thumb = true;
        } else if (!std::strcmp(o, "--pre-ual")) {
            ual = false;
        } else if (!std::strcmp(o, "--big")) {
            big = true;
        } else if (!std::strcmp(o, "--arch") && i + 1 < argc) {
            arch = ARM::stringToArch(QString::fromLatin1(argv[++i]));
            if (arch == ARM::unknownArchitecture) {
                std::fprintf(stderr, "armdis: unknown architecture '%s'\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(o, "--core") && i + 1 < argc) {
            core = ARM::stringToCoreType(QString::fromLatin1(argv[++i]));
            if (core == ARM::unknownCoreType) {
                std::fprintf(stderr, "armdis: unknown core type '%s'\n", argv[i]);
                return 2;
            }
        } else {
            return usage();
        }
    }
    if (argc - i != 2)
        return usage();
    char *end = nullptr;
    const unsigned long base = std::strtoul(argv[i], &end, 0);
    if (!end || *end) {
        std::fprintf(stderr, "armdis: bad address '%s'\n", argv[i]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[i + 1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "armdis: cannot read '%s': %s\n", argv[i + 1],
                     qPrintable(file.errorString()));
        return 1;
    }
    const QByteArray data = file.readAll();
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const std::size_t size = static_cast<std::size_t>(data.size());
    auto half = [&](std::size_t at) -> unsigned {
        return big ? (bytes[at] << 8 | bytes[at + 1]) : (bytes[at + 1] << 8 | bytes[at]);
    };

    ARMDisassembler d(arch, core);
    d.m_ual = ual;
    char line[ARMInstructionSetDisassembler::kLineSize];
    bool second = false;
    std::size_t at = 0;
    while (at + (thumb ? 2 : 4) <= size) {
        const auto address = static_cast<unsigned>(base + at);
        if (!thumb) {
            const unsigned word = big ? (half(at) << 16 | half(at + 2))
                                      : (half(at + 2) << 16 | half(at));
            d.disassemble(true, address, word, line, second);
            std::printf("%08X\t%08X\t%s\n", address, word, line);
            at += 4;
            continue;
        }
        const unsigned first = half(at);
        d.m_thumb32Pending = false;
        d.disassemble(false, address, first, line, second);
        if (!second) {
            std::printf("%08X\t%04X\t%s\n", address, first, line);
            at += 2;
            continue;
        }
        if (at + 4 > size)
            break;
        const unsigned next = half(at + 2);
        d.disassemble(false, address + 2, next, line, second);
        std::printf("%08X\t%04X%04X\t%s\n", address, first, next, line);
        at += 4;
    }
    return 0;
}
