#include "LockStepSupport.h"

#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "arm/isa/sim/ARMProgramSimulator.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace locktest {

namespace {

constexpr std::uint32_t kCodeBase = 0x00010000;
constexpr std::uint32_t kSandbox = 0x00080000; // 64 KiB of data the random registers point at
constexpr std::uint32_t kStackTop = 0x20100000;

std::string hex8(std::uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

struct Unicorn {
    uc_engine *uc = nullptr;
    bool mProfile = false;
    std::vector<ARMProgramSimulator::MemoryWrite> writes;
    uc_hook hook{};

    static void onWrite(uc_engine *, uc_mem_type, std::uint64_t address, int size,
                        std::int64_t value, void *self)
    {
        const std::uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
        static_cast<Unicorn *>(self)->writes.push_back(
            {std::uint32_t(address), std::uint32_t(value) & mask, unsigned(size)});
    }

    explicit Unicorn(const Core &core) : mProfile(core.mProfile)
    {
        uc_mode mode = uc_mode(core.mProfile ? (UC_MODE_THUMB | UC_MODE_MCLASS) : UC_MODE_ARM);
        if (uc_open(UC_ARCH_ARM, mode, &uc) != UC_ERR_OK)
            throw std::runtime_error("uc_open failed");
        uc_ctl_set_cpu_model(uc, core.unicornModel);
        uc_mem_map(uc, 0, 0x00200000, UC_PROT_ALL);
        uc_mem_map(uc, 0x20000000, 0x00100000, UC_PROT_ALL);
        uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE, reinterpret_cast<void *>(&onWrite), this, 1, 0);
    }
    ~Unicorn() { uc_close(uc); }

    std::uint32_t reg(int id)
    {
        std::uint32_t v = 0;
        uc_reg_read(uc, id, &v);
        return v;
    }
    void setReg(int id, std::uint32_t v) { uc_reg_write(uc, id, &v); }
    std::uint32_t psr() { return reg(mProfile ? UC_ARM_REG_XPSR : UC_ARM_REG_CPSR); }
    void setPsr(std::uint32_t v) { setReg(mProfile ? UC_ARM_REG_XPSR : UC_ARM_REG_CPSR, v); }
    // One instruction at pc; returns the Unicorn error.
    uc_err step(std::uint32_t pc, bool thumb)
    {
        writes.clear();
        return uc_emu_start(uc, thumb ? (pc | 1) : pc, 0xFFFFFFFFu, 0, 1);
    }
};

int ucR(unsigned n) { return n == 13 ? UC_ARM_REG_SP : n == 14 ? UC_ARM_REG_LR : n == 15 ? UC_ARM_REG_PC : UC_ARM_REG_R0 + int(n); }

// Status bits compared: N Z C V Q, GE, and the execution state (T; IT on Thumb-2 cores).
std::uint32_t comparedPsrBits(const Core &core)
{
    const std::uint32_t t = core.mProfile ? 0x01000000u : 0x20u;
    std::uint32_t bits = 0xF0000000u | t;
    if (core.architecture != ARM::v4T && core.architecture != ARM::v6M)
        bits |= 0x08000000u;
    if (core.architecture != ARM::v4T && core.architecture != ARM::v5TE && core.architecture != ARM::v6M
        && core.architecture != ARM::v7M)
        bits |= 0x000F0000u;
    if (ARM::hasThumb2(core.architecture) && core.architecture != ARM::v6M)
        bits |= 0x0600FC00u;
    return bits;
}

std::string registerFiles(ARMProgramSimulator &sim, Unicorn &u)
{
    std::ostringstream s;
    for (unsigned n = 0; n < 16; ++n) {
        const std::uint32_t ours = sim.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n));
        const std::uint32_t theirs = u.reg(ucR(n));
        s << "  r" << n << (n < 10 ? " " : "") << " ours " << hex8(ours) << " unicorn " << hex8(theirs)
          << (ours != theirs ? "  <--" : "") << "\n";
    }
    s << "  psr ours " << hex8(sim.registers().getRegister(ARMRegisters::cpsr)) << " unicorn "
      << hex8(u.psr()) << "\n";
    return s.str();
}

std::string disassembly(const Core &core, bool thumb, std::uint32_t address, std::uint32_t opcode,
                        bool wide)
{
    ARMDisassembler d(core.architecture, core.coreType);
    char text[128] = {};
    bool more = false;
    d.m_thumb32Pending = false;
    if (!thumb) {
        d.disassemble(true, address, opcode, text, more);
    } else if (wide) {
        d.disassemble(false, address, opcode >> 16, text, more);
        d.disassemble(false, address + 2, opcode & 0xFFFF, text, more);
    } else {
        d.disassemble(false, address, opcode, text, more);
    }
    return text;
}

// Compares after one instruction; an empty string means equal.
std::string compare(const Core &core, ARMProgramSimulator &sim, Unicorn &u,
                    const std::vector<ARMProgramSimulator::MemoryWrite> &ourWrites)
{
    std::ostringstream why;
    for (unsigned n = 0; n < 16; ++n) {
        std::uint32_t ours = sim.registers().getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n));
        std::uint32_t theirs = u.reg(ucR(n));
        if (ours != theirs)
            why << "r" << n << " ";
    }
    const std::uint32_t bits = comparedPsrBits(core);
    if ((sim.registers().getRegister(ARMRegisters::cpsr) & bits) != (u.psr() & bits))
        why << "psr ";
    if (ourWrites != u.writes)
        why << "memory-writes ";
    return why.str();
}

// Copies our state into Unicorn.
void syncToUnicorn(const Core &core, ARMProgramSimulator &sim, Unicorn &u)
{
    ARMRegisters &r = sim.registers();
    u.setPsr(r.getRegister(ARMRegisters::cpsr));
    for (unsigned n = 0; n < 15; ++n)
        u.setReg(ucR(n), r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n)));
    (void)core;
}

std::string writesText(const std::vector<ARMProgramSimulator::MemoryWrite> &w)
{
    std::ostringstream s;
    for (const auto &x : w)
        s << " [" << hex8(x.address) << "]=" << hex8(x.value) << "/" << x.size;
    return s.str();
}

} // namespace

Core coreFor(ARM::ARMInstructionSetArchitecture a)
{
    switch (a) {
    case ARM::v4T: return {"ARM7TDMI", a, ARM::ARM7TDMI, UC_CPU_ARM_TI925T, false};
    case ARM::v5TE: return {"ARM926EJ-S", a, ARM::ARM926EJ_S, UC_CPU_ARM_926, false};
    case ARM::v6: return {"ARM1136J-S", a, ARM::ARM1136J_S, UC_CPU_ARM_1136, false};
    case ARM::v7R: return {"Cortex-R4", a, ARM::CortexR4, UC_CPU_ARM_CORTEX_R5, false};
    case ARM::v6M: return {"Cortex-M0", a, ARM::CortexM0, UC_CPU_ARM_CORTEX_M0, true};
    case ARM::v7M: return {"Cortex-M3", a, ARM::CortexM3, UC_CPU_ARM_CORTEX_M3, true};
    case ARM::v7EM: return {"Cortex-M4", a, ARM::CortexM4, UC_CPU_ARM_CORTEX_M4, true};
    default: return {"Cortex-A8", ARM::v7A, ARM::CortexA8, UC_CPU_ARM_CORTEX_A8, false};
    }
}

Result runProgram(const Core &core, const std::vector<Segment> &segments, std::uint32_t entry,
                  std::uint32_t sp, std::uint64_t maxInstructions)
{
    Result result;
    ARMSimulatorRAM ram;
    Unicorn u(core);
    for (const auto &s : segments) {
        ram.load(s.address, s.bytes.data(), s.bytes.size());
        uc_mem_write(u.uc, s.address, s.bytes.data(), s.bytes.size());
    }
    ARMProgramSimulator sim(core.architecture, core.coreType, &ram);
    std::vector<ARMProgramSimulator::MemoryWrite> ourWrites;
    sim.m_writeLog = &ourWrites;
    sim.start(entry, sp);
    sim.m_countEnabled = false;
    syncToUnicorn(core, sim, u);
    while (result.instructions < maxInstructions) {
        ARMRegisters &r = sim.registers();
        const std::uint32_t pc = r.getRegister(ARMRegisters::r15);
        const bool thumb = r.inThumbState();
        ourWrites.clear();
        sim.stepInstruction();
        if (sim.m_stopReason == ARMProgramSimulator::StoppedAtBreakpoint
            || sim.m_stopReason == ARMProgramSimulator::StoppedAtUndefined) {
            result.stoppedAtBreakpoint = true;
            return result;
        }
        const uc_err err = u.step(pc, thumb);
        ++result.instructions;
        // Unicorn executes an IT instruction together with the instructions of its block whose
        // condition fails: catch up while inside the block.
        for (int extra = 0; extra < 4 && sim.m_running; ++extra) {
            const std::uint32_t psr = r.getRegister(ARMRegisters::cpsr);
            const bool inBlock = (psr & 0x0600FC00u) != 0;
            if (!inBlock || r.getRegister(ARMRegisters::r15) == u.reg(UC_ARM_REG_PC))
                break;
            sim.stepInstruction();
            ++result.instructions;
        }
        std::string why = compare(core, sim, u, ourWrites);
        if (err != UC_ERR_OK)
            why += std::string("unicorn:") + uc_strerror(err) + " ";
        if (!sim.m_running)
            why += "stopped ";
        if (!why.empty()) {
            const bool wide = thumb && (sim.m_instruction >> 16) != 0;
            std::ostringstream rep;
            rep << core.name << " at " << hex8(sim.m_thisInstructionAddress) << " opcode "
                << hex8(sim.m_instruction) << " '"
                << disassembly(core, thumb, sim.m_thisInstructionAddress, sim.m_instruction, wide)
                << "' differs in: " << why << "\n"
                << registerFiles(sim, u) << "  writes ours" << writesText(ourWrites)
                << "\n  writes unicorn" << writesText(u.writes) << "\n  last trace:";
            for (auto a : sim.m_trace.mid(std::max<qsizetype>(0, sim.m_trace.size() - 16)))
                rep << " " << hex8(a);
            result.mismatches.push_back({"program", rep.str()});
            return result;
        }
    }
    return result;
}

namespace {

// A random opcode of the class: random bits under the row's free positions, accepted when the
// architecture classifies it to the class and no register field names r13..r15 (which the
// architecture makes unpredictable in most of these classes).
bool generate(const Core &core, InstructionSet set, ARM::Encoding encoding, std::mt19937 &rng,
              std::uint32_t &opcode)
{
    const auto table = set == InstructionSet::ARM ? ARM::EncodingTable::ARMConditional
                       : set == InstructionSet::Thumb16 ? ARM::EncodingTable::Thumb16
                                                         : ARM::EncodingTable::Thumb32;
    std::vector<const ARM::EncodingRow *> rows;
    for (const auto &row : ARM::encodingRows(table))
        if (row.encoding == encoding)
            rows.push_back(&row);
    if (rows.empty())
        return false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto *row = rows[rng() % rows.size()];
        std::uint32_t op = (rng() & ~row->pattern.mask) | row->pattern.value;
        switch (set) {
        case InstructionSet::ARM: {
            op = (op & 0x0FFFFFFFu) | (rng() % 15) << 28;
            if (ARM::classifyARM(core.architecture, op) != encoding)
                continue;
            const unsigned f[4] = {(op >> 16) & 15, (op >> 12) & 15, (op >> 8) & 15, op & 15};
            bool bad = false;
            for (unsigned x : f)
                bad |= x >= 13;
            if (bad)
                continue;
            break;
        }
        case InstructionSet::Thumb16: {
            op &= 0xFFFF;
            if (ARM::classifyThumb16(core.architecture, op) != encoding)
                continue;
            break;
        }
        case InstructionSet::Thumb32: {
            if (ARM::classifyThumb32(core.architecture, op >> 16, op & 0xFFFF) != encoding)
                continue;
            const unsigned f[4] = {(op >> 16) & 15, (op >> 8) & 15, (op >> 12) & 15, op & 15};
            bool bad = false;
            for (unsigned x : f)
                bad |= x >= 13;
            if (bad)
                continue;
            break;
        }
        }
        opcode = op;
        return true;
    }
    return false;
}

} // namespace

Result runRandomClass(const Core &core, InstructionSet set, ARM::Encoding encoding, unsigned count,
                      std::uint32_t seed)
{
    Result result;
    std::mt19937 rng(seed);
    const bool thumb = set != InstructionSet::ARM || core.mProfile;
    const unsigned size = set == InstructionSet::Thumb16 ? 2 : 4;
    // The code: count instructions, each executed once from its own address.
    std::vector<std::uint8_t> code(std::size_t(count) * size);
    std::vector<std::uint32_t> opcodes(count);
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t op = 0;
        if (!generate(core, set, encoding, rng, op)) {
            result.mismatches.push_back({"generator", "no opcode of this class could be made"});
            return result;
        }
        opcodes[i] = op;
        std::uint8_t *p = code.data() + std::size_t(i) * size;
        if (set == InstructionSet::Thumb32) {
            const std::uint32_t hw1 = op >> 16, hw2 = op & 0xFFFF;
            p[0] = std::uint8_t(hw1); p[1] = std::uint8_t(hw1 >> 8);
            p[2] = std::uint8_t(hw2); p[3] = std::uint8_t(hw2 >> 8);
        } else {
            for (unsigned b = 0; b < size; ++b)
                p[b] = std::uint8_t(op >> (8 * b));
        }
    }
    ARMSimulatorRAM ram;
    Unicorn u(core);
    ram.load(kCodeBase, code.data(), code.size());
    // Code past 0x80000 would overlap the sandbox; callers keep counts below that.
    for (std::size_t off = 0; off < code.size(); off += 0x100000) {
        const std::size_t n = std::min<std::size_t>(0x100000, code.size() - off);
        uc_mem_write(u.uc, kCodeBase + off, code.data() + off, n);
    }
    ARMProgramSimulator sim(core.architecture, core.coreType, &ram);
    std::vector<ARMProgramSimulator::MemoryWrite> ourWrites;
    sim.m_writeLog = &ourWrites;
    sim.m_countEnabled = false;
    sim.m_traceEnabled = false;
    std::map<std::string, int> reported;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t address = kCodeBase + i * size;
        sim.start(address | (thumb ? 1 : 0), kStackTop);
        ARMRegisters &r = sim.registers();
        for (unsigned n = 0; n < 13; ++n) {
            // A quarter of the registers hold small or edge values, the rest anything.
            std::uint32_t v = rng();
            switch (rng() % 8) {
            case 0: v &= 0x1F; break;
            case 1: v = kSandbox + (v & 0xFFFC); break;
            case 2: v = (rng() & 1) ? 0x80000000u : 0x7FFFFFFFu; break;
            default: break;
            }
            r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), v);
        }
        std::uint32_t psr = r.getRegister(ARMRegisters::cpsr);
        const std::uint32_t bits = comparedPsrBits(core) & 0xF80F0000u;
        psr = (psr & ~bits) | (rng() & bits);
        r.setRegister(ARMRegisters::cpsr, psr);
        syncToUnicorn(core, sim, u);
        ourWrites.clear();
        sim.stepInstruction();
        const uc_err err = u.step(address, thumb);
        ++result.instructions;
        std::string why = compare(core, sim, u, ourWrites);
        if (err != UC_ERR_OK)
            why += std::string("unicorn:") + uc_strerror(err) + " ";
        if (!sim.m_running && sim.m_stopReason != ARMProgramSimulator::NotStopped)
            why += "stopped ";
        if (why.empty())
            continue;
        const std::string key = std::string(core.name) + ":" + ARM::encodingName(encoding);
        if (reported[key]++ >= 3) {
            result.mismatches.push_back({key, ""});
            continue;
        }
        std::ostringstream rep;
        rep << core.name << " at " << hex8(address) << " opcode " << hex8(opcodes[i]) << " '"
            << disassembly(core, thumb, address, opcodes[i], set == InstructionSet::Thumb32)
            << "' differs in: " << why << "\n"
            << registerFiles(sim, u) << "  writes ours" << writesText(ourWrites)
            << "\n  writes unicorn" << writesText(u.writes) << "\n";
        result.mismatches.push_back({key, rep.str()});
    }
    return result;
}

std::map<std::string, std::string> readExclusions(const std::string &path)
{
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find('\t');
        out[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return out;
}

} // namespace locktest
