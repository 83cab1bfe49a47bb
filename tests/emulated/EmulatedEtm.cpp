#include "tests/emulated/EmulatedEtm.h"

#include "arm/isa/sim/SimulatorOverRAM.h"
#include "arm/isa/ARMRegisters.h"

namespace {

void put(QByteArray &out, unsigned byte)
{
    out.append(char(byte & 0xFF));
}

} // namespace

// ---- ETMv3 packets -------------------------------------------------------------------------------

void Etmv3Encoder::async()
{
    flush();
    bytes.append(QByteArray(5, '\0'));
    put(bytes, 0x80);
}

void Etmv3Encoder::isync(std::uint32_t address, std::uint8_t information)
{
    flush();
    put(bytes, 0x08);
    put(bytes, information);
    for (unsigned k = 0; k < 4; ++k)
        put(bytes, address >> (8 * k));
    m_lastAddress = address;
}

void Etmv3Encoder::flush()
{
    if (m_atoms.empty())
        return;
    // Format 1 is 1NEEEE00: up to 15 E atoms and an optional N last. One E and an N also fits
    // format 2 (1000AB10, bit clear for E), used for it so both formats appear.
    const bool lastN = !m_atoms.back();
    const unsigned e = unsigned(m_atoms.size()) - (lastN ? 1 : 0);
    if (e == 1 && lastN)
        put(bytes, 0x82 | 0x4);
    else
        put(bytes, 0x80 | (lastN ? 0x40 : 0) | (e << 2));
    m_atoms.clear();
}

void Etmv3Encoder::branch(std::uint32_t target, bool withException, unsigned number)
{
    flush();
    // Thumb state, original encoding: bits [6:1] in the header, then 7 bits a byte while more
    // follow, 6 bits (bit 6 the exception flag) in a last byte 2 to 4, or a fifth byte
    // 0 E 0 1 A31..A28. Bits that equal the last address output are left out.
    const std::uint32_t diff = target ^ m_lastAddress;
    unsigned n = 5;
    if (!withException && (diff >> 7) == 0)
        n = 1;
    else if ((diff >> 13) == 0)
        n = 2;
    else if ((diff >> 20) == 0)
        n = 3;
    else if ((diff >> 27) == 0)
        n = 4;
    put(bytes, ((target & 0x7E) | 1) | (n > 1 ? 0x80 : 0));
    for (unsigned k = 2; k <= n; ++k) {
        const unsigned low = 7 * (k - 1);
        if (k == 5)
            put(bytes, 0x10 | ((target >> 28) & 0xF) | (withException ? 0x40 : 0));
        else if (k < n)
            put(bytes, 0x80 | ((target >> low) & 0x7F));
        else
            put(bytes, ((target >> low) & 0x3F) | (withException ? 0x40 : 0));
    }
    if (withException) {
        // Bits [4:1] the exception number's low bits, a second byte for bits [8:4].
        const bool more = number > 0xF;
        put(bytes, ((number & 0xF) << 1) | (more ? 0x80 : 0));
        if (more)
            put(bytes, (number >> 4) & 0x1F);
    }
    m_lastAddress = target;
}

void Etmv3Encoder::instruction(std::uint32_t address, unsigned length, bool executed, std::uint32_t next,
                               bool direct)
{
    m_atoms.push_back(executed);
    if (!executed || m_atoms.size() == 15)
        flush();
    // The branch packet follows the P-header that holds the branch's atom.
    if (executed && next != ((address + length) | 1) && (!direct || m_branchOutput))
        branch(next, false, 0);
}

void Etmv3Encoder::exception(std::uint32_t target, unsigned number)
{
    branch(target, true, number);
}

// ---- the formatter -------------------------------------------------------------------------------

QByteArray formatterFrames(const QList<QPair<unsigned, QByteArray>> &chunks)
{
    // The stream of data bytes and ID changes; the end is a change to source 0, whose data (the
    // zero padding of the last frame) nobody reads.
    struct Item
    {
        bool id;
        unsigned value;
    };
    std::vector<Item> stream;
    unsigned current = ~0u;
    for (const auto &chunk : chunks) {
        if (chunk.second.isEmpty())
            continue;
        if (chunk.first != current) {
            stream.push_back({true, chunk.first});
            current = chunk.first;
        }
        for (char c : chunk.second)
            stream.push_back({false, unsigned(static_cast<unsigned char>(c))});
    }
    stream.push_back({true, 0});

    QByteArray out;
    std::size_t i = 0;
    while (i < stream.size()) {
        unsigned char frame[16] = {};
        unsigned aux = 0;
        for (unsigned place = 0; place < 15; ++place) {
            if (i >= stream.size())
                break; // zeros of source 0
            const Item &item = stream[i];
            if (place & 1) {
                // Only data sits at an odd place; an ID change after the byte at the even place
                // before was written there with the delayed form.
                frame[place] = static_cast<unsigned char>(item.value);
                ++i;
                continue;
            }
            if (item.id) {
                frame[place] = static_cast<unsigned char>((item.value << 1) | 1);
                ++i;
            } else if (i + 1 < stream.size() && stream[i + 1].id && place < 14) {
                // The delayed form: the new ID here, auxiliary bit set, and the byte of the old
                // source after it.
                frame[place] = static_cast<unsigned char>((stream[i + 1].value << 1) | 1);
                aux |= 1u << (place / 2);
                frame[place + 1] = static_cast<unsigned char>(item.value);
                i += 2;
                ++place;
            } else if (i + 1 < stream.size() && stream[i + 1].id) {
                // Place 14 has no odd place after it: the byte goes here, the change to the next
                // frame.
                frame[place] = static_cast<unsigned char>(item.value & 0xFE);
                aux |= (item.value & 1) << (place / 2);
                ++i;
            } else {
                frame[place] = static_cast<unsigned char>(item.value & 0xFE);
                aux |= (item.value & 1) << (place / 2);
                ++i;
            }
        }
        frame[15] = static_cast<unsigned char>(aux);
        out.append(reinterpret_cast<const char *>(frame), 16);
    }
    return out;
}

// ---- the ETB -----------------------------------------------------------------------------------

void EmulatedEtb::capture(const QByteArray &bytes)
{
    for (int k = 0; k + 4 <= bytes.size(); k += 4) {
        const unsigned word = static_cast<unsigned char>(bytes[k]) | (static_cast<unsigned char>(bytes[k + 1]) << 8)
                              | (static_cast<unsigned char>(bytes[k + 2]) << 16)
                              | (unsigned(static_cast<unsigned char>(bytes[k + 3])) << 24);
        m_ram[m_writePointer] = word;
        if (++m_writePointer == m_ram.size()) {
            m_writePointer = 0;
            m_full = true;
        }
    }
}

unsigned EmulatedEtb::readRegister(unsigned reg)
{
    switch (reg) {
    case 1: return unsigned(m_ram.size());
    case 2: return 32;
    case 3:
        ++m_statusReads;
        return (m_full ? 1u : 0u) | (m_statusReads > m_drainReads ? 8u : 0u);
    case 5: return m_readPointer;
    case 6: return m_writePointer;
    case 7: return m_trigger;
    case 8: return m_control;
    default: return 0;
    }
}

void EmulatedEtb::writeRegister(unsigned reg, unsigned value)
{
    switch (reg) {
    case 5: m_readPointer = value % m_ram.size(); break;
    case 6:
        m_writePointer = value % m_ram.size();
        m_full = false;
        break;
    case 7: m_trigger = value; break;
    case 8: m_control = value; break;
    default: break;
    }
}

void EmulatedEtb::readData(unsigned count, unsigned *words)
{
    for (unsigned k = 0; k < count; ++k) {
        words[k] = m_ram[m_readPointer];
        m_readPointer = (m_readPointer + 1) % m_ram.size();
    }
}

// ---- ETM registers --------------------------------------------------------------------------------

unsigned EmulatedEtmRegisters::read(unsigned reg)
{
    ++reads;
    const auto it = values.find(reg);
    unsigned value = it == values.end() ? 0 : it->second;
    if (reg == 4 && !dead) {
        // Status: the programming bit follows control bit 10.
        value = (value & ~2u) | ((read(0) & 0x400) ? 2u : 0u);
        --reads;
    }
    return value;
}

void EmulatedEtmRegisters::write(unsigned reg, unsigned value)
{
    writes.emplace_back(reg, value);
    if (reg == 0)
        value &= ~controlReadAsZero;
    if (reg == 120 && fixedSyncFrequency)
        value = 0x400;
    values[reg] = value;
}

// ---- the recorder ---------------------------------------------------------------------------------

namespace {

bool conditionHolds(unsigned cond, unsigned psr)
{
    const bool n = psr >> 31 & 1, z = psr >> 30 & 1, c = psr >> 29 & 1, v = psr >> 28 & 1;
    bool r = false;
    switch (cond >> 1) {
    case 0: r = z; break;
    case 1: r = c; break;
    case 2: r = n; break;
    case 3: r = v; break;
    case 4: r = c && !z; break;
    case 5: r = n == v; break;
    case 6: r = !z && n == v; break;
    default: return true;
    }
    return (cond & 1) ? !r : r;
}

} // namespace

RecordedTrace recordCortexMTrace(const QByteArray &image, std::uint32_t base, std::uint32_t entry, std::uint32_t sp,
                                 std::uint32_t stopAt, unsigned count, bool branchOutput, unsigned syncEvery)
{
    ARMSimulatorRAM ram;
    for (int k = 0; k < image.size(); ++k)
        ram.writeByte(base + std::uint32_t(k), static_cast<std::uint8_t>(image[k]));
    // A vector table at 0 that the reset takes the stack and entry from.
    ram.write(0, sp, 4);
    ram.write(4, entry | 1, 4);
    SimulatorOverRAM<CM3Simulator> sim(&ram, ARM::v7M, ARM::CortexM3);
    sim.m_traceEnabled = false;
    sim.m_countEnabled = false;
    sim.reset();
    sim.m_running = true;
    ARMRegisters &r = sim.registers();

    RecordedTrace out;
    Etmv3Encoder encoder(branchOutput);
    // The IT block in effect: its condition base and remaining mask (ITSTATE[7:0]).
    unsigned itState = 0;
    for (unsigned n = 0; n < count; ++n) {
        const std::uint32_t pc = r.getRegister(ARMRegisters::Register(15)) & ~1u;
        if (pc == (stopAt & ~1u))
            break;
        if (syncEvery ? n % syncEvery == 0 : n == 0) {
            encoder.async();
            encoder.isync(pc | 1);
        }
        const unsigned hw1 = ram.read(pc, 2);
        const unsigned hw2 = ram.read(pc + 2, 2);
        const bool wide = (hw1 >> 11) >= 0x1D;
        const unsigned length = wide ? 4 : 2;
        const unsigned psr = r.getRegister(ARMRegisters::cpsr);

        // Whether it executes: in an IT block by its condition; a conditional branch or
        // CBZ/CBNZ by whether it branched (below).
        bool executed = true;
        const bool inIT = (itState & 0xF) != 0;
        if (inIT)
            executed = conditionHolds(itState >> 4, psr);
        const bool conditionalBranch16 = (hw1 & 0xF000) == 0xD000 && ((hw1 >> 8) & 0xF) < 14;
        const bool cbz = (hw1 & 0xF500) == 0xB100;
        const bool branch16 = (hw1 & 0xF800) == 0xE000;
        const bool branch32 = wide && (hw1 & 0xF800) == 0xF000 && (hw2 & 0x8000);
        const bool conditionalBranch32 = branch32 && (hw2 & 0x5000) == 0 && ((hw1 >> 6) & 0xF) < 14;
        const bool direct = conditionalBranch16 || cbz || branch16 || branch32;

        sim.stepWholeInstruction();
        const std::uint32_t next = r.getRegister(ARMRegisters::Register(15)) | 1;
        if (conditionalBranch16 || cbz || conditionalBranch32)
            executed = next != ((pc + length) | 1);

        out.addresses.push_back(pc | 1);
        encoder.instruction(pc | 1, length, executed, next, direct);

        // The IT state after this instruction.
        if (inIT) {
            itState = (itState & 0x7) == 0 ? 0 : (itState & 0xE0) | ((itState << 1) & 0x1F);
        } else if ((hw1 & 0xFF00) == 0xBF00 && (hw1 & 0xF) != 0) {
            itState = hw1 & 0xFF;
        }
    }
    encoder.flush();
    out.packets = encoder.bytes;
    return out;
}
