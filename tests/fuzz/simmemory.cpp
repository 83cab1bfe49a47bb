// The memory-simulation plug-in: a parameter text from a project (up to the first NUL byte,
// split at ';' as the target splits it), then accesses (7 bytes each: operation, address,
// value or length) on the memory it made. A word written where the region accepts it reads back
// the same, in either byte order; accesses outside every region are refused, never performed;
// no poll before the forecast of the next request answers one.
#include "arm/target/ARMSimulatorMemoryInterface.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <vector>

extern "C" ARMSimulatorMemoryInterface *AllocateARMSimulatorMemoryInterface();
extern "C" void ReleaseARMSimulatorMemoryInterface(ARMSimulatorMemoryInterface *memory);
extern "C" std::uint32_t NextARMSimulatorInterrupt(ARMSimulatorMemoryInterface *memory, std::uint32_t cycleCount);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QByteArray parameter = nul < 0 ? input : input.left(nul);
    const QByteArray operations = nul < 0 ? QByteArray() : input.mid(nul + 1);

    ARMSimulatorMemoryInterface *memory = AllocateARMSimulatorMemoryInterface();
    fuzz::check(memory != nullptr, "no memory object");
    const QList<QByteArray> items = parameter.split(';');
    std::vector<QByteArray> kept;
    std::vector<const char *> pointers;
    for (const QByteArray &item : items)
        if (!item.isEmpty())
            kept.push_back(item);
    for (const QByteArray &item : kept)
        pointers.push_back(item.constData());
    const bool little = operations.isEmpty() || !(operations[0] & 0x80);
    if (memory->initialise(little, int(pointers.size()), pointers.data())) {
        std::vector<std::uint8_t> buffer(4096);
        for (qsizetype at = 0; at + 7 <= operations.size() && at < 7 * 2000; at += 7) {
            const auto *op = reinterpret_cast<const std::uint8_t *>(operations.constData() + at);
            std::uint32_t address;
            std::memcpy(&address, op + 1, 4);
            const std::uint16_t extra = std::uint16_t(op[5] | op[6] << 8);
            switch (op[0] % 9) {
            case 0: {
                if (memory->pokeWord(address, 0xA5000000u | extra)) {
                    std::uint32_t back = 0;
                    fuzz::check(memory->peekWord(address, &back) && back == (0xA5000000u | extra),
                                "word read back differs");
                }
                break;
            }
            case 1: {
                std::uint16_t h = 0;
                if (memory->pokeShort(address, extra))
                    fuzz::check(memory->peekShort(address, &h) && h == extra, "halfword read back differs");
                break;
            }
            case 2: {
                std::uint8_t b = 0;
                if (memory->pokeByte(address, std::uint8_t(extra)))
                    fuzz::check(memory->peekByte(address, &b) && b == std::uint8_t(extra), "byte read back differs");
                break;
            }
            case 3: memory->peekBytes(address, extra % buffer.size(), buffer.data()); break;
            case 4: memory->pokeBytes(address, extra % buffer.size(), buffer.data()); break;
            case 5: memory->erase(address, std::uint32_t(extra) << 4); break;
            case 6: memory->eraseAll(); break;
            case 7: {
                // Between a poll and its forecast every poll answers 0.
                memory->pollForInterrupt(address);
                const std::uint32_t next = NextARMSimulatorInterrupt(memory, address);
                if (next > address && next - address > 1)
                    fuzz::check(memory->pollForInterrupt(address + 1 + extra % (next - address - 1)) == 0,
                                "a poll before the forecast answered a request");
                break;
            }
            default: memory->reset(); break;
            }
        }
    }
    ReleaseARMSimulatorMemoryInterface(memory);
    return 0;
}
