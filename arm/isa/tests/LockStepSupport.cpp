/*
 * Checks an ARM program simulator against the Unicorn engine by giving both the same code and the
 * same starting state. One path steps a whole program in lock step, comparing registers, status
 * bits and memory writes after each round, and stops at the first difference. The other makes a
 * seeded stream of random opcodes of one encoding class, runs it in Unicorn under a code hook that
 * records the state around each instruction, then replays the instructions one by one in the
 * simulator. Further helpers build test images with the GNU ARM tools, read a list of accepted
 * differences, and single-step Unicorn alone for an observer. The engine must be given its CPU
 * model, memory and write hook before any code runs, which the wrapper's constructor does.
 */
#include "LockStepSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/TestUtil.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "arm/isa/ARMInstructionSetDisassembler.h"
#include "arm/isa/sim/ARMProgramSimulator.h"
#include "arm/isa/tests/BlockStepSupport.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace locktest {

namespace {

// These addresses have to lie inside the two regions that the Unicorn constructor maps: code,
// sandbox and memory window below 0x02000000, the stack between 0x20000000 and 0x20100000. The
// stack base leaves 0x10000 mapped bytes above it.
constexpr std::uint32_t kCodeBase = 0x00010000;
constexpr std::uint32_t kSandbox = 0x00180000; // 64 KiB of data the random registers point at
constexpr std::uint32_t kStreamStack = 0x200F0000; // SP of random streams, room above
constexpr std::uint32_t kMemoryBase = 0x00400000; // all registers of the memory classes

std::string hex8(std::uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// Owns one engine and collects its stores. The write hook keeps a pointer to this object, so the
// object must stay at one address for as long as the engine runs.
struct Unicorn {
    uc_engine *uc = nullptr;
    bool mProfile = false;
    std::vector<ARMProgramSimulator::MemoryWrite> writes;
    uc_hook hook{};

    static void onWrite(uc_engine *, uc_mem_type, std::uint64_t address, int size,
                        std::int64_t value, void *self)
    {
        // Keeps the bytes really stored, so that the value compares equal with the simulator's
        // log: a halfword gives (1 << 16) - 1 = 0xFFFF. A word is handled apart because shifting a
        // 32-bit value by 32 is undefined.
        const std::uint32_t mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
        static_cast<Unicorn *>(self)->writes.push_back(
            {std::uint32_t(address), std::uint32_t(value) & mask, unsigned(size)});
    }

    explicit Unicorn(const Core &core) : mProfile(core.mProfile)
    {
        uc_mode mode = uc_mode(core.mProfile ? (UC_MODE_THUMB | UC_MODE_MCLASS) : UC_MODE_ARM);
        // If opening fails, the exception leaves the constructor, so the destructor does not run
        // and no engine is closed.
        if (uc_open(UC_ARCH_ARM, mode, &uc) != UC_ERR_OK)
            throw std::runtime_error("uc_open failed");
        // The model has to be chosen right after opening, since Unicorn sets up its CPU on the
        // first other use of the engine.
        uc_ctl_set_cpu_model(uc, core.unicornModel);
        // 32 MiB from address 0 and 1 MiB from 0x20000000. Any access outside them ends the run
        // with an unmapped-memory error, which runProgram reports and runRandomClass skips.
        uc_mem_map(uc, 0, 0x02000000, UC_PROT_ALL);
        uc_mem_map(uc, 0x20000000, 0x00100000, UC_PROT_ALL);
        // A begin address above the end address (1, 0) makes Unicorn call the hook for every
        // address.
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
    // The M profile keeps its status in xPSR, the other cores in CPSR; bit positions differ
    // between the two, T above all, as comparedPsrBits shows.
    std::uint32_t psr() { return reg(mProfile ? UC_ARM_REG_XPSR : UC_ARM_REG_CPSR); }
    void setPsr(std::uint32_t v) { setReg(mProfile ? UC_ARM_REG_XPSR : UC_ARM_REG_CPSR, v); }
    // N Z C V Q and GE only (the whole-register write of the M profile drops GE).
    void setFlags(std::uint32_t v) { setReg(mProfile ? UC_ARM_REG_APSR_NZCVQG : UC_ARM_REG_APSR, v); }
    // One instruction at pc; returns the Unicorn error.
    uc_err step(std::uint32_t pc, bool thumb)
    {
        // Emptied first, so that afterwards the list holds the stores of this step alone. The run
        // ends through the instruction count of 1, not through the end address; bit 0 of the start
        // address selects Thumb state.
        writes.clear();
        return uc_emu_start(uc, thumb ? (pc | 1) : pc, 0xFFFFFFFFu, 0, 1);
    }
};

// SP, LR and PC have identifiers of their own in Unicorn, while R0 to R12 are consecutive, so n
// can be added to R0 for them.
int ucR(unsigned n) { return n == 13 ? UC_ARM_REG_SP : n == 14 ? UC_ARM_REG_LR : n == 15 ? UC_ARM_REG_PC : UC_ARM_REG_R0 + int(n); }

// Status bits compared: N Z C V Q, GE, and the execution state (T; IT on Thumb-2 cores).
std::uint32_t comparedPsrBits(const Core &core)
{
    // The T bit is bit 24 in xPSR and bit 5 in CPSR. For v4T the final mask is 0xF0000020, for v7M
    // 0xFF00FC00 and for v7A 0xFE0FFC20. Mode and interrupt mask bits stay out of the comparison.
    const std::uint32_t t = core.mProfile ? 0x01000000u : 0x20u;
    std::uint32_t bits = 0xF0000000u | t;
    // ARMv4T and ARMv6-M have no Q flag.
    if (core.architecture != ARM::v4T && core.architecture != ARM::v6M)
        bits |= 0x08000000u;
    // The GE bits come with the parallel add and subtract instructions, which these four
    // architectures lack.
    if (core.architecture != ARM::v4T && core.architecture != ARM::v5TE && core.architecture != ARM::v6M
        && core.architecture != ARM::v7M)
        bits |= 0x000F0000u;
    // The IT state is split over bits 26:25 and 15:10. ARMv6-M has no IT instruction, so it is
    // left out whatever hasThumb2 answers.
    if (ARM::hasThumb2(core.architecture) && core.architecture != ARM::v6M)
        bits |= 0x0600FC00u;
    return bits;
}

// Text for a mismatch report, with an arrow at each differing register. The status words are
// printed whole, so they may also show differences in bits that compare masks out.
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
    // A wide Thumb instruction is passed as two calls on the same object, first halfword first and
    // the second at address + 2; the text is taken after the second call. Clearing the flag makes
    // the first call begin a new instruction.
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
    // Collects the names of all differing items instead of stopping at the first, since the report
    // prints them together.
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
    // Vector equality also demands the same number and order of stores, so two equal stores made
    // in the opposite order count as a difference.
    if (ourWrites != u.writes)
        why << "memory-writes ";
    return why.str();
}

// Copies our state into Unicorn.
void syncToUnicorn(const Core &core, ARMProgramSimulator &sim, Unicorn &u)
{
    ARMRegisters &r = sim.registers();
    // The status register goes first: on the cores with banked registers its mode field decides
    // which SP and LR the writes below reach. The PC is not copied, as the start address given to
    // the engine sets it.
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
    // The Unicorn model is not always the core that the simulator is told to be: v4T runs against
    // the TI925T model and v7R against Cortex-R5. An architecture without a case of its own gets
    // the Cortex-A8 entry, whose architecture is v7A and not the value passed in.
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

// Loads the segments into both memories, copies the simulator's starting state into Unicorn once,
// and from then on lets each side carry its own registers. A wrong result is therefore not papered
// over by a later copy. The run ends at a breakpoint or undefined instruction, at the first
// difference, or at maxInstructions.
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
    // The start must precede syncToUnicorn, which takes the entry stack pointer and status from
    // the simulator's registers.
    sim.start(entry, sp);
    sim.m_countEnabled = false;
    syncToUnicorn(core, sim, u);
    while (result.instructions < maxInstructions) {
        ARMRegisters &r = sim.registers();
        // Taken before the simulator steps, because that step changes both; Unicorn must execute
        // the instruction at the old address in the old state.
        const std::uint32_t pc = r.getRegister(ARMRegisters::r15);
        const bool thumb = r.inThumbState();
        ourWrites.clear();
        blockstep::stepAsBlock(sim, ram);
        // Tested before Unicorn moves, so the stopping instruction is neither run there nor
        // counted. An undefined instruction sets the same result flag as a breakpoint.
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
            // Suppose an IT NE at 0x100 meets a set Z flag and a 16-bit instruction follows. The
            // simulator is then at 0x102 inside the block and Unicorn already at 0x104; one extra
            // step brings the simulator to 0x104 with the IT state clear, and the loop ends. Four
            // extra steps suffice, as an IT block holds at most four instructions.
            const std::uint32_t psr = r.getRegister(ARMRegisters::cpsr);
            const bool inBlock = (psr & 0x0600FC00u) != 0;
            if (!inBlock || r.getRegister(ARMRegisters::r15) == u.reg(UC_ARM_REG_PC))
                break;
            blockstep::stepAsBlock(sim, ram);
            ++result.instructions;
        }
        std::string why = compare(core, sim, u, ourWrites);
        // An engine error is a difference even when all registers agree, and so is a simulator
        // that has stopped for a reason other than the two tested above.
        if (err != UC_ERR_OK)
            why += std::string("unicorn:") + uc_strerror(err) + " ";
        if (!sim.m_running)
            why += "stopped ";
        if (!why.empty()) {
            // The first halfword of a 32-bit Thumb instruction is never zero, so a nonzero upper
            // half tells a wide instruction from a narrow one.
            const bool wide = thumb && (sim.m_instruction >> 16) != 0;
            std::ostringstream rep;
            rep << core.name << " at " << hex8(sim.m_thisInstructionAddress) << " opcode "
                << hex8(sim.m_instruction) << " '"
                << disassembly(core, thumb, sim.m_thisInstructionAddress, sim.m_instruction, wide)
                << "' differs in: " << why << "\n"
                << registerFiles(sim, u) << "  writes ours" << writesText(ourWrites)
                << "\n  writes unicorn" << writesText(u.writes) << "\n  last trace:";
            // The last 16 trace entries; the maximum with 0 keeps the start index valid when the
            // trace is shorter.
            for (auto a : sim.m_trace.mid(std::max<qsizetype>(0, sim.m_trace.size() - 16)))
                rep << " " << hex8(a);
            // Stops here because after one difference the two sides work on different data, and
            // later reports would only echo the first.
            result.mismatches.push_back({"program", rep.str()});
            return result;
        }
    }
    return result;
}

namespace {

// Whether a register field that the row leaves free names r13..r15; fields the row fixes (r15
// as "no accumulator" and the like) are the instruction's own.
bool freeRegisterIsHigh(std::uint32_t op, std::uint32_t mask, std::initializer_list<int> lows)
{
    // A field counts as fixed when all four of its mask bits are set; a partly fixed field is
    // still tested. With bits 15:12 free, an opcode holding 13 there gives true.
    for (int low : lows) {
        const std::uint32_t f = 15u << low;
        if ((mask & f) != f && ((op >> low) & 15) >= 13)
            return true;
    }
    return false;
}

// Decides which starting registers runRandomClass uses. A load or store class that is missing here
// would get arbitrary words as base addresses, and most of its accesses would fall outside the
// mapped memory.
bool isMemoryClass(ARM::Encoding e)
{
    using E = ARM::Encoding;
    switch (e) {
    case E::ARMLoadStoreImmediateOffset: case E::ARMLoadStoreRegisterOffset:
    case E::ARMLoadStoreExtras: case E::ARMLoadStoreMultipleInstruction:
    case E::ARMSwapWordSwapByte: case E::ARMLoadStoreRegisterExclusive:
    case E::ThumbLoadFromLiteralPool: case E::ThumbLoadStoreRegisterOffset:
    case E::ThumbLoadStoreWordByteImmediateOffset: case E::ThumbLoadStoreHalfWordImmediateOffset:
    case E::ThumbLoadStoreToFromStack: case E::ThumbPushPopRegisterList:
    case E::ThumbLoadStoreMultiple: case E::Thumb2LoadStoreFormat1: case E::Thumb2LoadStoreFormat2:
    case E::Thumb2LoadStoreFormat3: case E::Thumb2LoadStoreFormat4: case E::Thumb2LoadStoreFormat5:
    case E::Thumb2LoadStoreFormat6: case E::Thumb2LoadStoreFormat7: case E::Thumb2LoadStoreDouble:
    case E::Thumb2LoadStoreMultiple: case E::Thumb2LoadStoreExclusive:
        return true;
    default: return false;
    }
}

// Sets the fields that the architecture wants at fixed values (should-be-zero/one bits, field
// orders) where the class's table row leaves them free: Unicorn, like the architecture, treats
// other values as undefined or unpredictable, while the decoder accepts them by design.
std::uint32_t canonical(InstructionSet set, ARM::Encoding e, std::uint32_t op)
{
    using E = ARM::Encoding;
    // Replaces width bits of op from bit low upwards: setField(16, 4, 15) writes ones to bits
    // 19:16. The value is not masked, so it must fit the width or it would spill into the next
    // field.
    auto setField = [&](int low, unsigned width, unsigned value) {
        const std::uint32_t m = ((1u << width) - 1) << low;
        op = (op & ~m) | (value << low);
    };
    if (set == InstructionSet::ARM) {
        switch (e) {
        case E::ARMDataProcessingImmediate:
        case E::ARMDataProcessingImmediateShift:
        case E::ARMDataProcessingRegisterShift: {
            // Opcodes 8 to 11 (TST, TEQ, CMP, CMN) have no destination, and 13 and 15 (MOV, MVN)
            // no first operand, so the unused field must be zero.
            const unsigned opcode = (op >> 21) & 15;
            if (opcode >= 8 && opcode <= 11)
                setField(12, 4, 0);
            if (opcode == 13 || opcode == 15)
                setField(16, 4, 0);
            break;
        }
        case E::ARM_MUL: case E::ARM_SMULWx: case E::ARM_SMULxy: setField(12, 4, 0); break;
        case E::ARMCountLeadingZeros:
            setField(16, 4, 15);
            setField(8, 4, 15);
            break;
        // Bits 22 and 7 are not touched, as they tell REV, REV16 and REVSH apart.
        case E::ARMReverseByteOrder:
            setField(16, 4, 15);
            setField(8, 4, 15);
            setField(20, 2, 3);
            setField(4, 3, 3);
            break;
        case E::ARMReverseBitOrder:
            setField(16, 4, 15);
            setField(8, 4, 15);
            setField(20, 3, 7);
            setField(4, 4, 3);
            break;
        case E::QAddSub: setField(8, 4, 0); break;
        case E::ARM_SMLAD: case E::ARM_SMLSD: case E::ARM_SMLALD: case E::ARM_SMLSLD:
        case E::ARM_SMUAD: case E::ARM_SMUSD: setField(7, 1, 0); break;
        case E::parallelAddSub: case E::ARMParallelHalfwordSaturate: case E::ARMSelectBytes:
            setField(8, 4, 15);
            break;
        case E::signZeroExtend: setField(8, 2, 0); break;
        case E::ARMLoadStoreRegisterOffset: setField(5, 7, 0); break; // LSL #0: stay in the sandbox
        case E::ARMLoadStoreRegisterExclusive:
            // Bit 20 marks the load. A store keeps its data register in bits 3:0, so just bits
            // 11:4 are set there, while the load has no such register and gets all twelve low bits
            // fixed.
            if ((op >> 20) & 1)
                setField(0, 12, 0xF9F);
            else
                setField(4, 8, 0xF9);
            break;
        case E::ARMSwapWordSwapByte: setField(8, 4, 0); break;
        case E::ARMLoadStoreExtras:
            if (!((op >> 22) & 1))
                setField(8, 4, 0); // the register forms have no high offset nibble
            break;
        case E::ARMLoadStoreMultipleInstruction:
            setField(22, 1, 0);  // no user-bank forms
            setField(13, 3, 0);  // neither SP, LR nor PC in the list
            // An empty register list is unpredictable, and clearing the upper bits above may have
            // emptied it, so r0 is put in.
            if ((op & 0xFFFF) == 0)
                setField(0, 1, 1);
            break;
        case E::ARMBitFieldClearInsert: {
            // The last bit must not lie below the first. With lsb 28 and a random field of 10 the
            // result is 28 + 10 % 4 = 30, so bits 28 to 30 are affected.
            const unsigned lsb = (op >> 7) & 31;
            setField(16, 5, lsb + ((op >> 16) & 31) % (32 - lsb));
            break;
        }
        case E::ARMBitFieldExtract: {
            // This field holds the width minus one, and the bit field must end at bit 31 or below.
            // With lsb 28 and a random 10 it becomes 10 % 4 = 2: three bits, 28 to 30.
            const unsigned lsb = (op >> 7) & 31;
            setField(16, 5, ((op >> 16) & 31) % (32 - lsb));
            break;
        }
        default: break;
        }
        return op;
    }
    if (set == InstructionSet::Thumb16) {
        if (e == E::ThumbReverseBytes && ((op >> 6) & 3) == 2)
            setField(6, 2, 0);
        if (e == E::ThumbPushPopRegisterList && ((op >> 11) & 1))
            setField(8, 1, 0); // no POP {pc}
        // Looks at the low registers alone, so PUSH {lr} also gains r0.
        if ((e == E::ThumbPushPopRegisterList || e == E::ThumbLoadStoreMultiple) && (op & 0xFF) == 0)
            setField(0, 1, 1);
        return op;
    }
    // From here on op is a wide Thumb opcode with its first halfword in the upper half, so a
    // position written as 16 + n means bit n of the first halfword.
    const unsigned hw1 = op >> 16;
    switch (e) {
    case E::Thumb2AddSubtractPlain12BitImmediate:
        // ADDW (hw1[7] 0, op 0) or SUBW (hw1[7] 1, op 2).
        op = (op & ~(0x00B0u << 16)) | ((op & (0x80u << 16)) ? (0xA0u << 16) : 0);
        break;
    case E::Thumb2DataProcessingPlain16BitImmediate: setField(16 + 4, 2, 0); break;
    case E::Thumb2BitFieldExtractSaturationWithShift: {
        const unsigned kind = (hw1 >> 5) & 7;
        // The shift amount is split: bits 14:12 give its upper three bits and bits 7:6 its lower
        // two. Fields 7 and 1 make 0x1C | 1 = 29. For the insert form a random 10 then ends the
        // field at 29 + 10 % 3 = 30.
        const unsigned lsb = ((op >> 10) & 0x1C) | ((op >> 6) & 3);
        if (kind == 3)
            setField(0, 5, lsb + (op & 31) % (32 - lsb));
        else if (kind == 2 || kind == 6)
            setField(0, 5, (op & 31) % (32 - lsb));
        // The bits cleared from here on must be zero. They are cleared after kind and lsb were
        // read, and they belong to neither.
        setField(16 + 10, 1, 0);
        setField(15, 1, 0);
        if ((kind == 1 || kind == 5) && lsb == 0)
            setField(4, 2, 0); // SSAT16/USAT16: a 4-bit saturation field
        setField(5, 1, 0);
        setField(16 + 4, 1, 0);
        break;
    }
    case E::Thumb2DataProcessingWithConstantShift: {
        setField(15, 1, 0);
        unsigned opField = (hw1 >> 5) & 15;
        // Each of these values has a valid operation just below it, so subtracting one is enough:
        // 5 becomes 4 and 15 becomes 14.
        if (opField == 5 || opField == 7 || opField == 9 || opField == 12 || opField == 15)
            setField(16 + 5, 4, opField - 1); // no such operation
        // Reads the field from op again instead of using opField, because the step above may have
        // turned 7 into 6, which is PKH.
        if (((op >> 21) & 15) == 6)
            setField(16 + 4, 1, 0); // PKH has no flag-setting form
        break;
    }
    case E::Thumb2RegisterControlledShift: setField(4, 4, 0); break;
    case E::Thumb2LoadStoreFormat1: case E::Thumb2LoadStoreFormat2: case E::Thumb2LoadStoreFormat3:
    case E::Thumb2LoadStoreFormat4: case E::Thumb2LoadStoreFormat5: case E::Thumb2LoadStoreFormat6:
    case E::Thumb2LoadStoreFormat7: {
        const bool load = (hw1 >> 4) & 1;
        unsigned size = (hw1 >> 5) & 3;
        // The assignment inside the call also updates size, so that the next test sees a former 3
        // as a word and clears the sign bit.
        if (size == 3)
            setField(16 + 5, 2, size = 2);
        if (!load || size == 2)
            setField(16 + 8, 1, 0); // no signed stores or signed words
        if (e == E::Thumb2LoadStoreFormat1)
            setField(16 + 4, 1, 1); // PC-relative loads only: stores would hit the code
        if (e == E::Thumb2LoadStoreFormat7) {
            setField(6, 6, 0);
            setField(5, 1, 0); // LSL #0 or #1 keeps the address in the sandbox
        }
        // Bits 11:8 choose among the forms with an 8-bit offset: 0xC is the negative offset
        // without write-back, 0xE the unprivileged access.
        if (e == E::Thumb2LoadStoreFormat3)
            setField(8, 4, 0xC);
        if (e == E::Thumb2LoadStoreFormat4)
            setField(8, 4, 0xE);
        // Post-indexed form: bit 10 clear and bit 8 set mean that the base is used first and
        // written back afterwards. Bit 9, add or subtract, stays random.
        if (e == E::Thumb2LoadStoreFormat5) {
            setField(11, 1, 1);
            setField(10, 1, 0);
            setField(8, 1, 1);
        }

        break;
    }
    case E::Thumb2LoadStoreExclusive:
        if ((hw1 >> 4) & 1)
            setField(8, 4, 0xF);
        break;
    case E::Thumb2LoadStoreMultiple:
        setField(13, 3, 0); // neither SP, LR nor PC in the list
        // Done before the test for an empty list, since removing the base can empty it: base r3
        // with the list {r3} ends up with the list {r0}.
        if ((hw1 >> 5) & 1)
            op &= ~(1u << (hw1 & 15)); // a written-back base is not in the list
        if ((op & 0x1FFF) == 0)
            setField(0, 1, 1);
        break;
    case E::Thumb2Divide: setField(12, 4, 15); setField(4, 4, 15); break;
    case E::ARM_MUL: case E::ARM_MLA: case E::ARM_MLS: setField(7, 1, 0); break;
    case E::ARM_SMLAD: case E::ARM_SMUAD: case E::ARM_SMLSD: case E::ARM_SMUSD:
    case E::ARM_SMLAxy: case E::ARM_SMULxy: setField(6, 2, 0); break;
    case E::ARM_SMULWx: case E::ARM_SMLAWx: case E::ARM_SMMUL: case E::ARM_SMMLA:
    case E::ARM_SMMLS: setField(5, 3, 0); break;
    case E::ARM_USAD8: case E::ARM_USADA8: setField(4, 4, 0); break;
    // Bit 7 set and bit 6 clear are fixed parts of the extend instructions; the rotation in bits
    // 5:4 stays random.
    case E::signZeroExtend: setField(6, 2, 2); break;
    default: break;
    }
    return op;
}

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
    // A class without a row in the chosen table cannot be made; the caller reports this just like
    // a run of 1000 attempts without a match.
    if (rows.empty())
        return false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The row is drawn anew on each attempt, so all rows of a class get their share and one
        // that is always refused does not block the others.
        const auto *row = rows[rng() % rows.size()];
        // Register fields that the row or the canonical form fixes are not filtered.
        const std::uint32_t zeros = canonical(set, encoding, row->pattern.value);
        // The canonical form is taken once with all free bits 0 and once with all free bits 1; a
        // bit equal in both counts as fixed. For the ARM count-leading-zeros class bits 19:16 are
        // 15 both times, so they are not refused as register r15.
        const std::uint32_t ones = canonical(set, encoding, ~row->pattern.mask | row->pattern.value);
        const std::uint32_t fixedMask = row->pattern.mask | ~(zeros ^ ones);
        std::uint32_t op = canonical(set, encoding, (rng() & ~row->pattern.mask) | row->pattern.value);
        switch (set) {
        case InstructionSet::ARM: {
            // The remainder gives conditions 0 to 14. The value 15 is no condition but selects
            // another part of the ARM instruction set. Classification comes after this and after
            // canonical, as both change the opcode.
            op = (op & 0x0FFFFFFFu) | (rng() % 15) << 28;
            if (ARM::classifyARM(core.architecture, op) != encoding)
                continue;
            if (freeRegisterIsHigh(op, fixedMask, {16, 12, 8, 0}))
                continue;
            break;
        }
        case InstructionSet::Thumb16: {
            // The random word has 32 bits, so whatever the row leaves free above the halfword must
            // be cut off.
            op &= 0xFFFF;
            if (ARM::classifyThumb16(core.architecture, op) != encoding)
                continue;
            break;
        }
        case InstructionSet::Thumb32: {
            if (encoding == ARM::Encoding::ARMReverseBitOrder
                || encoding == ARM::Encoding::ThumbReverseBytes
                || encoding == ARM::Encoding::ARMCountLeadingZeros)
                op = (op & ~15u) | ((op >> 16) & 15); // Rm is given twice; others unpredictable
            if (ARM::classifyThumb32(core.architecture, op >> 16, op & 0xFFFF) != encoding)
                continue;
            if (freeRegisterIsHigh(op, fixedMask, {16, 8, 12, 0}))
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

namespace {

// State before and after one instruction of a random stream.
struct State {
    // Serves both as the starting state given to an instruction and as the state Unicorn left
    // behind it.
    std::uint32_t r[16];
    std::uint32_t psr;
};

// Runs the whole stream in Unicorn in one go: a code hook before each instruction records the
// state left by the one before and loads the next one's starting state.
struct StreamRecorder {
    // The starting states, the results and the write lists share one index: the position of the
    // instruction in the stream. The pointers refer to objects of runRandomClass, which must
    // outlive the run.
    Unicorn *u;
    std::uint32_t base;
    unsigned size;
    const std::vector<State> *initial;
    std::vector<State> after;
    std::vector<std::vector<ARMProgramSimulator::MemoryWrite>> writes;
    // Index of the instruction whose result has not been stored yet; -1 when there is none, as at
    // the start of a run.
    long current = -1;

    // Must be called before the next starting state is loaded, which would overwrite the result.
    void capture(long index)
    {
        State &s = after[std::size_t(index)];
        for (unsigned n = 0; n < 16; ++n)
            s.r[n] = u->reg(ucR(n));
        s.psr = u->psr();
        writes[std::size_t(index)] = u->writes;
        u->writes.clear();
    }
    static void onCode(uc_engine *, std::uint64_t address, std::uint32_t, void *self)
    {
        auto *rec = static_cast<StreamRecorder *>(self);
        // With 4-byte instructions from 0x00010000, address 0x00010008 gives index 2: the result
        // of instruction 1 is stored, then the start of 2 is loaded. The last instruction has no
        // successor to trigger this, so runRandomClass captures it itself.
        const long index = long((std::uint32_t(address) - rec->base) / rec->size);
        if (rec->current >= 0)
            rec->capture(rec->current);
        rec->current = index;
        const State &s = (*rec->initial)[std::size_t(index)];
        // Sets the flags alone, leaving the mode and the Thumb state of the running engine as they
        // are.
        rec->u->setFlags(s.psr);
        // Loads r0 to r12 and SP. The PC must stay untouched, because writing it from a hook would
        // redirect the run.
        for (unsigned n = 0; n < 14; ++n)
            rec->u->setReg(ucR(n), s.r[n]);
        // Drops stores left by an instruction that failed midway; its state was never captured, so
        // nothing else would clear them before the next one.
        rec->u->writes.clear();
    }
};

// The forms in which the simulator differs on purpose, as a suffix of the mismatch key, so
// that the exclusion list can name them without excusing the rest of the class.
std::string deliberateForm(InstructionSet set, ARM::Encoding e, std::uint32_t op)
{
    using E = ARM::Encoding;
    if (set == InstructionSet::ARM) {
        const unsigned rn = (op >> 16) & 15, rd = (op >> 12) & 15;
        // An access writes its base back when it is post-indexed (bit 24 clear) or when bit 21
        // asks for it. LDR r1, [r1], #4 has bit 24 clear and equal registers, so it gets the first
        // suffix. The rd + 1 test covers the second register of a doubleword transfer.
        const bool writeBack = !((op >> 24) & 1) || ((op >> 21) & 1);
        if ((e == E::ARMLoadStoreImmediateOffset || e == E::ARMLoadStoreRegisterOffset
             || e == E::ARMLoadStoreExtras)
            && writeBack && (rn == rd || (e == E::ARMLoadStoreExtras && rn == rd + 1)))
            return ":writeback-base-is-transferred";
        // LDRD/STRD whose offset register is also transferred.
        if (e == E::ARMLoadStoreExtras && !((op >> 22) & 1) && writeBack
            && ((op & 15) == rd || (op & 15) == rd + 1))
            return ":offset-register-is-transferred";
        if (e == E::ARMLoadStoreRegisterExclusive && !((op >> 20) & 1))
            return ":store-exclusive";
        return "";
    }
    if (set == InstructionSet::Thumb32) {
        const unsigned rn = (op >> 16) & 15, rt = (op >> 12) & 15, rt2 = (op >> 8) & 15;
        // Unlike the doubleword class below, these two formats are matched without testing a
        // write-back bit.
        if ((e == E::Thumb2LoadStoreFormat5 || e == E::Thumb2LoadStoreFormat6) && rn == rt)
            return ":writeback-base-is-transferred";
        if (e == E::Thumb2LoadStoreDouble) {
            const bool writeBack = !((op >> 24) & 1) || ((op >> 21) & 1);
            if (writeBack && (rn == rt || rn == rt2))
                return ":writeback-base-is-transferred";
            if (((op >> 20) & 1) && rt == rt2)
                return ":load-pair-into-one-register";
        }
        if (e == E::Thumb2LoadStoreExclusive && !((op >> 20) & 1))
            return ":store-exclusive";
    }
    // With no suffix the key is that of the bare class, so an exclusion of it covers the ordinary
    // forms.
    return "";
}

} // namespace

// Generates the stream, runs all of it in Unicorn, then replays each accepted instruction in the
// simulator from the same starting state. Instructions do not inherit registers from each other,
// so one difference does not cause more; memory does carry over. The same seed and arguments give
// the same opcodes and states.
Result runRandomClass(const Core &core, InstructionSet set, ARM::Encoding encoding, unsigned count,
                      std::uint32_t seed)
{
    Result result;
    std::mt19937 rng(seed);
    const bool thumb = set != InstructionSet::ARM || core.mProfile;
    const unsigned size = set == InstructionSet::Thumb16 ? 2 : 4;
    // For a count of 1000 the stream has 1250 opcodes. The replay stops at count, or earlier if
    // more than the reserve was rejected.
    const unsigned total = count + count / 4; // room for encodings Unicorn rejects
    std::vector<std::uint8_t> code(std::size_t(total) * size);
    std::vector<std::uint32_t> opcodes(total);
    for (unsigned i = 0; i < total; ++i) {
        std::uint32_t op = 0;
        if (!generate(core, set, encoding, rng, op)) {
            result.mismatches.push_back({"generator", "no opcode of this class could be made"});
            return result;
        }
        opcodes[i] = op;
        std::uint8_t *p = code.data() + std::size_t(i) * size;
        // A wide Thumb opcode is stored with its first halfword first, each half little-endian:
        // 0xF3DE8F04 becomes DE F3 04 8F. Storing it as one little-endian word would swap the
        // halves.
        if (set == InstructionSet::Thumb32) {
            const std::uint32_t hw1 = op >> 16, hw2 = op & 0xFFFF;
            p[0] = std::uint8_t(hw1); p[1] = std::uint8_t(hw1 >> 8);
            p[2] = std::uint8_t(hw2); p[3] = std::uint8_t(hw2 >> 8);
        } else {
            for (unsigned b = 0; b < size; ++b)
                p[b] = std::uint8_t(op >> (8 * b));
        }
    }

    // Starting states: a quarter of the registers small, sandbox or edge values, the rest
    // anything; random N Z C V Q and GE.
    ARMSimulatorRAM ram;
    ram.load(kCodeBase, code.data(), code.size());
    ARMProgramSimulator sim(core.architecture, core.coreType, &ram);
    sim.start(kCodeBase | (thumb ? 1 : 0), kStreamStack);
    const std::uint32_t basePsr = sim.registers().getRegister(ARMRegisters::cpsr);
    // Limits the random bits to flags and GE, cutting T and the IT state out of the compared bits;
    // a random T bit would change the instruction set. For v4T this leaves 0xF0000000.
    const std::uint32_t randomBits = comparedPsrBits(core) & 0xF80F0000u;
    std::vector<State> initial(total);
    const bool memory = isMemoryClass(encoding);
    for (State &st : initial) {
        for (unsigned n = 0; n < 13; ++n) {
            std::uint32_t v = rng();
            // Registers lie between 0x00400000 and 0x00403FFC, so a base plus an unshifted index
            // reaches at most 0x00807FF8, and plus an index shifted by one 0x00C0BFF4. Both are in
            // the first mapped region.
            if (memory) {
                // Bases and offsets alike stay in a small window, word-aligned.
                st.r[n] = kMemoryBase + (v & 0x3FFC);
                continue;
            }
            // Cases 0 to 2 give shift-sized numbers, sandbox addresses and the two values at the
            // signed limit, which provoke overflow and saturation. The other five keep the random
            // word.
            switch (rng() % 8) {
            case 0: v &= 0x1F; break;
            case 1: v = kSandbox + (v & 0xFFFC); break;
            case 2: v = (rng() & 1) ? 0x80000000u : 0x7FFFFFFFu; break;
            default: break;
            }
            st.r[n] = v;
        }
        st.r[13] = kStreamStack;
        // LR and PC are not loaded from here on either side; these zeros appear just in the
        // "before" column of a report.
        st.r[14] = 0;
        st.r[15] = 0;
        st.psr = (basePsr & ~randomBits) | (rng() & randomBits);
    }

    Unicorn u(core);
    uc_mem_write(u.uc, kCodeBase, code.data(), code.size());
    // Gives the engine the simulator's mode and Thumb state, which the code hook does not set
    // later.
    syncToUnicorn(core, sim, u);
    StreamRecorder rec{&u, kCodeBase, size, &initial, std::vector<State>(total),
                       std::vector<std::vector<ARMProgramSimulator::MemoryWrite>>(total)};
    uc_hook codeHook{};
    // The range covers the stream's own bytes, with an inclusive end, so an index computed in the
    // hook stays within the vectors.
    uc_hook_add(u.uc, &codeHook, UC_HOOK_CODE, reinterpret_cast<void *>(&StreamRecorder::onCode),
                &rec, kCodeBase, kCodeBase + code.size() - 1);
    // Encodings that Unicorn rejects as undefined (unpredictable forms the generator did not
    // rule out) are skipped: the stream resumes after them.
    const std::uint32_t end = kCodeBase + std::uint32_t(code.size());
    std::vector<bool> rejected(total, false);
    unsigned resumeAt = 0;
    while (resumeAt < total) {
        // Nothing is pending after a restart: the previous result has been captured or belongs to
        // a rejected instruction.
        rec.current = -1;
        const uc_err err = uc_emu_start(u.uc, (kCodeBase + resumeAt * size) | (thumb ? 1 : 0),
                                        end, 0, 0);
        if (err == UC_ERR_OK) {
            // Stores the result of the final instruction, after which no hook call follows.
            if (rec.current >= 0)
                rec.capture(rec.current);
            break;
        }
        const std::uint32_t pc = u.reg(UC_ARM_REG_PC) & ~1u;
        const long k = long((pc - kCodeBase) / size);
        // Also alignment faults of the forms that must be aligned (the simulator leaves
        // alignment to its memory): skipped like undefined encodings.
        const bool skippable = err == UC_ERR_INSN_INVALID || err == UC_ERR_READ_UNALIGNED
                               || err == UC_ERR_WRITE_UNALIGNED || err == UC_ERR_EXCEPTION
                               || err == UC_ERR_READ_UNMAPPED || err == UC_ERR_WRITE_UNMAPPED;
        // Requiring k to be at least resumeAt guarantees progress, since each restart begins
        // beyond the last failure. The test of pc also covers an address below the stream, where
        // the unsigned subtraction would wrap.
        if (!skippable || pc < kCodeBase || k < long(resumeAt) || k >= long(total)) {
            std::ostringstream rep;
            rep << "unicorn stopped at " << hex8(pc) << ": " << uc_strerror(err) << "\n";
            result.mismatches.push_back({std::string(core.name) + ":" + ARM::encodingName(encoding)
                                             + ":unicorn",
                                         rep.str()});
            return result;
        }
        // If the hook did not run for the failing instruction k, current is still the one before
        // it, which completed and needs storing. If the hook did run, current equals k and the
        // state is no valid result.
        if (rec.current >= 0 && rec.current != k)
            rec.capture(rec.current);
        rejected[std::size_t(k)] = true;
        // Counts every rejection but describes the first four alone, to keep the text short.
        if (result.rejected++ < 4)
            result.rejectedSamples += std::string(" ") + uc_strerror(err) + " " + hex8(opcodes[std::size_t(k)]) + " '"
                                      + disassembly(core, thumb, pc, opcodes[std::size_t(k)],
                                                    set == InstructionSet::Thumb32)
                                      + "'";
        resumeAt = unsigned(k) + 1;
    }

    std::vector<ARMProgramSimulator::MemoryWrite> ourWrites;
    sim.m_writeLog = &ourWrites;
    sim.m_countEnabled = false;
    std::map<std::string, int> reported;
    const std::uint32_t bits = comparedPsrBits(core);
    for (unsigned i = 0; i < total && result.instructions < count; ++i) {
        if (rejected[i])
            continue;
        const std::uint32_t address = kCodeBase + i * size;
        // A fresh start for each instruction sets the address, SP and Thumb state; the registers
        // and flags are loaded after it because the start would otherwise replace them.
        sim.start(address | (thumb ? 1 : 0), kStreamStack);
        sim.m_traceEnabled = false;
        ARMRegisters &r = sim.registers();
        for (unsigned n = 0; n < 13; ++n)
            r.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), initial[i].r[n]);
        r.setRegister(ARMRegisters::cpsr, initial[i].psr);
        ourWrites.clear();
        blockstep::stepAsBlock(sim, ram);
        ++result.instructions;
        const State &theirs = rec.after[i];
        // Memory follows Unicorn, so that a listed difference in a store does not spread to
        // the loads after it.
        for (const auto &w : rec.writes[i])
            ram.write(w.address, w.value, w.size);
        std::ostringstream why;
        for (unsigned n = 0; n < 16; ++n)
            if (r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n)) != theirs.r[n])
                why << "r" << n << " ";
        if ((r.getRegister(ARMRegisters::cpsr) & bits) != (theirs.psr & bits))
            why << "psr ";
        if (ourWrites != rec.writes[i])
            why << "memory-writes ";
        if (!sim.m_running)
            why << "stopped ";
        if (why.str().empty())
            continue;
        const std::string key = std::string(core.name) + ":" + ARM::encodingName(encoding)
                                + deliberateForm(set, encoding, opcodes[i]);
        // The first three differences of a key get a full report. Later ones are still added with
        // an empty text, so that the number of mismatches stays right.
        if (reported[key]++ >= 3) {
            result.mismatches.push_back({key, ""});
            continue;
        }
        std::ostringstream rep;
        rep << core.name << " at " << hex8(address) << " opcode " << hex8(opcodes[i]) << " '"
            << disassembly(core, thumb, address, opcodes[i], set == InstructionSet::Thumb32)
            << "' differs in: " << why.str() << "\n";
        for (unsigned n = 0; n < 16; ++n) {
            const std::uint32_t ours = r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(n));
            rep << "  r" << n << (n < 10 ? " " : "") << " before " << hex8(initial[i].r[n])
                << " ours " << hex8(ours) << " unicorn " << hex8(theirs.r[n])
                << (ours != theirs.r[n] ? "  <--" : "") << "\n";
        }
        rep << "  psr before " << hex8(initial[i].psr) << " ours "
            << hex8(r.getRegister(ARMRegisters::cpsr)) << " unicorn " << hex8(theirs.psr) << "\n"
            << "  writes ours" << writesText(ourWrites) << "\n  writes unicorn"
            << writesText(rec.writes[i]) << "\n";
        result.mismatches.push_back({key, rep.str()});
    }
    return result;
}

// Each line holds a mismatch key, a tab and a text. Blank lines and lines starting with # are
// skipped, a line without a tab gets an empty text, and of two equal keys the later wins. A file
// that cannot be opened gives an empty map, so nothing is excluded.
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

// Links the test program at 0x1000 and returns it as a flat image, which the caller must load at
// that address. entry is written only when the symbol is found, so the caller passes it as 0 for
// the final check to work.
bool buildProgram(const QStringList &flags, const QString &dir, std::vector<std::uint8_t> &image,
                  std::uint32_t &entry, std::string &error)
{
    const QString elf = dir + "/p.elf", bin = dir + "/p.bin";
    QStringList args = flags;
    // The compiler's support library comes after the source file, because the linker resolves
    // references from left to right.
    args << "-nostdlib" << "-ffreestanding" << "-fno-builtin" << "-Wl,-Ttext=0x1000"
         << "-Wl,-e,start" << "-o" << elf << QString(DRAVO_TEST_DATA "/lockstep/program.c")
         << "-lgcc";
    auto run = [&](const QString &tool, const QStringList &a, QByteArray *out) {
        QProcess p;
        p.start(tool, a);
        p.waitForFinished(60000);
        if (out)
            *out = p.readAllStandardOutput();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            error = (tool + " " + a.join(' ') + ": " + p.readAllStandardError()).toStdString();
            return false;
        }
        return true;
    };
    if (!run("arm-none-eabi-gcc", args, nullptr))
        return false;
    if (!run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}, nullptr))
        return false;
    QByteArray nm;
    if (!run("arm-none-eabi-nm", {elf}, &nm))
        return false;
    // A matching line reads like "00001000 T start"; its first eight characters are the address in
    // hexadecimal.
    for (const QByteArray &line : nm.split('\n'))
        if (line.endsWith(" T start"))
            entry = line.left(8).toUInt(nullptr, 16);
    std::ifstream in(bin.toStdString(), std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
    return entry != 0 && !image.empty();
}

// Differs from buildProgram in that the flags must bring everything but the support library and
// the output name, the link address included. An empty array means failure, with the reason in
// error.
QByteArray buildFlatImage(const QStringList &flags, const QStringList &sources, QString &error)
{
    auto run = [&error](const QString &tool, const QStringList &args) {
        const dravo::test::ToolResult r = dravo::test::runTool(tool, args);
        if (r.exitCode != 0)
            error = tool + " " + args.join(' ') + ": " + QString::fromLocal8Bit(r.err);
        return r.exitCode == 0;
    };
    // The directory is deleted when the function returns, so the image is read into memory before
    // that.
    QTemporaryDir dir;
    const QString elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    QStringList args = flags;
    for (const QString &source : sources)
        args << QStringLiteral(DRAVO_TEST_DATA "/") + source;
    args << "-lgcc" << "-o" << elf;
    if (!run("arm-none-eabi-gcc", args) || !run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}))
        return {};
    QFile f(bin);
    if (!f.open(QIODevice::ReadOnly)) {
        error = "cannot read " + bin;
        return {};
    }
    return f.readAll();
}

// Steps Unicorn alone and shows the observer the full state before each instruction and the new PC
// after it. The return value counts completed steps.
std::uint64_t runOnUnicorn(const Core &core, const std::vector<Segment> &segments,
                           std::uint32_t entry, std::uint32_t sp, std::uint64_t maxInstructions,
                           UnicornStepObserver &observer)
{
    Unicorn u(core);
    for (const auto &s : segments)
        uc_mem_write(u.uc, s.address, s.bytes.data(), s.bytes.size());
    // A static switch shared by all register files, set before this file is reset so that it
    // follows the right profile.
    ARMRegisters::m_ARMnotCM3 = !core.mProfile;
    ARMRegisters file;
    file.reset();
    std::uint32_t pc = entry & ~1u;
    // Bit 0 of the entry selects Thumb; M-profile cores have no other state.
    bool thumb = (entry & 1) || core.mProfile;
    if (!core.mProfile)
        u.setPsr(0x1F | (thumb ? 0x20u : 0)); // System mode
    u.setReg(UC_ARM_REG_SP, sp);
    const UnicornStepObserver::Reader read = [&](std::uint32_t address, void *data,
                                                 std::size_t size) {
        // Unreadable memory appears to the observer as zeros, not as an error.
        if (uc_mem_read(u.uc, address, data, size) != UC_ERR_OK)
            std::memset(data, 0, size);
    };
    std::uint64_t steps = 0;
    while (steps < maxInstructions) {
        const std::uint32_t psr = u.psr();
        // The T bit comes from the tracked state instead of the engine's status word, so the
        // observer sees the state in which the step below will run. The status goes in before the
        // registers, since its mode selects the bank that receives SP and LR.
        file.setRegister(ARMRegisters::cpsr, core.mProfile ? (psr | 0x01000000u)
                                                           : ((psr & ~0x20u) | (thumb ? 0x20u : 0)));
        for (unsigned n = 0; n < 15; ++n)
            file.setCurrentModeRegister(ARMRegisters::CurrentModeRegister(n), u.reg(ucR(n)));
        file.setRegister(ARMRegisters::r15, pc);
        // The saved status belongs to the current mode, which is known once the status above is
        // set. The M profile has no such register.
        if (!core.mProfile)
            file.setSPSR(ARMRegisters::OperatingMode(file.getCurrentMode()), u.reg(UC_ARM_REG_SPSR));
        observer.before(file, read);
        const uc_err err = u.step(pc, thumb);
        // The failing instruction is not counted, and its before call gets no matching after call.
        if (err != UC_ERR_OK)
            break;
        ++steps;
        pc = u.reg(UC_ARM_REG_PC);
        thumb = core.mProfile || (u.reg(UC_ARM_REG_CPSR) & 0x20);
        observer.after(pc, thumb);
    }
    return steps;
}

} // namespace locktest
