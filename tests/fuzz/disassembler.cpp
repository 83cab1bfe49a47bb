// The ARM, Thumb and Thumb-2 disassembler on every architecture and core, into the full line
// buffer and into a small one: the small text stays inside its buffer, is terminated, and is
// the start of the full text. Input: architecture, core, mode (bit 0 Thumb, bit 1 pre-UAL),
// small buffer size, then the code (little-endian).
#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 4)
        return 0;
    const auto arch = ARM::ARMInstructionSetArchitecture(data[0] % (ARM::v7A + 1));
    const auto core = ARM::ARMCoreType(data[1] % (ARM::XScale + 1));
    const bool thumb = data[2] & 1;
    const bool ual = !(data[2] & 2);
    const std::size_t smallSize = 1 + data[3] % 64;
    data += 4;
    size -= 4;

    ARMDisassembler full(arch, core);
    ARMDisassembler small(arch, core);
    full.m_ual = small.m_ual = ual;
    char line[ARMInstructionSetDisassembler::kLineSize];
    // Its own allocation of exactly that size, so that a write past it is reported.
    std::unique_ptr<char[]> cut(new char[smallSize]);

    auto one = [&](bool arm, unsigned address, unsigned opcode) {
        bool fullSecond = false, smallSecond = false;
        full.disassemble(arm, address, opcode, line, sizeof line, fullSecond);
        small.disassemble(arm, address, opcode, cut.get(), smallSize, smallSecond);
        fuzz::check(std::memchr(line, 0, sizeof line) != nullptr, "the line is not terminated");
        fuzz::check(std::memchr(cut.get(), 0, smallSize) != nullptr, "the cut line is not terminated");
        fuzz::check(fullSecond == smallSecond, "the buffer size changes the decoding");
        fuzz::check(std::strncmp(line, cut.get(), std::strlen(cut.get())) == 0,
                    "the cut line is not the start of the line", QByteArray(line) + " / " + cut.get());
        return fullSecond;
    };

    std::size_t at = 0;
    const unsigned base = 0x8000;
    while (at + (thumb ? 2 : 4) <= size) {
        const unsigned address = base + unsigned(at);
        if (!thumb) {
            const unsigned word = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | unsigned(data[at + 3]) << 24;
            one(true, address, word);
            at += 4;
            continue;
        }
        full.m_thumb32Pending = small.m_thumb32Pending = false;
        const bool second = one(false, address, data[at] | data[at + 1] << 8);
        at += 2;
        if (second && at + 2 <= size) {
            one(false, address + 2, data[at] | data[at + 1] << 8);
            at += 2;
        }
    }
    return 0;
}
