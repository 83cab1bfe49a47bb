#include "arm/isa/sim/ARMProgramSimulator.h"

ARMProgramSimulator::ARMProgramSimulator(ARM::ARMInstructionSetArchitecture architecture,
                                         ARM::ARMCoreType coreType, ARMSimulatorRAM *memory)
    : ARMInstructionSetSimulatorWithRegisters(architecture, coreType, &m_file),
      m_memory(memory),
      m_psrMask(psrMaskOf(architecture)),
      m_thumb2(ARM::hasThumb2(architecture))
{
    ARMRegisters::m_ARMnotCM3 = ARM::isARMnotCM(architecture);
    m_file.reset();
    bindRegisterFileSlots();
    enableDirectRegisterAccess(m_file.slotArray(), m_psrMask, &m_thisInstructionAddress,
                               &m_nextAddress);
    enableDirectMemoryAccess(m_memory, nullptr);
}

unsigned ARMProgramSimulator::psrMaskOf(ARM::ARMInstructionSetArchitecture architecture)
{
    switch (architecture) {
    case ARM::v4T: return 0xF00000FFu;
    case ARM::v5TE: return 0xF80000FFu;
    case ARM::v6: return 0xF80F03FFu;
    case ARM::v6M: return 0xF10001FFu;
    case ARM::v7M: return 0xFF00FDFFu;
    case ARM::v7EM: return 0xFF0FFDFFu;
    default: return 0xFE0FFFFFu; // v6T2, v7-R, v7-A and unknown
    }
}

void ARMProgramSimulator::start(std::uint32_t entry, std::uint32_t sp)
{
    ARMRegisters::m_ARMnotCM3 = ARM::isARMnotCM(m_architecture);
    m_file.reset();
    ARMInstructionSetSimulatorWithRegisters::clear();
    ARMPrefetchSimulator::clear();
    m_stopReason = NotStopped;
    const bool thumb = (entry & 1) || !ARMRegisters::m_ARMnotCM3;
    m_file.setThumbState(thumb);
    m_file.setCurrentModeRegister(ARMRegisters::CurrentSP, sp);
    m_file.setRegister(ARMRegisters::r15, entry & ~1u);
    m_running = true;
}

void ARMProgramSimulator::stop(StopReason reason)
{
    m_running = false;
    m_stopReason = reason;
}

// The same, counted and traced.
[[gnu::always_inline]] inline void
ARMProgramSimulator::executeUnderIT(const Thumb2Loop &loop, const ARMPredecodedInstruction &entry)
{
    executeIfITPasses(loop, entry);
    ++m_cycleCount;
    if (m_traceEnabled || m_countEnabled)
        addTrace(true, true);
}

// executeOne for an instruction in Thumb state on a Thumb-2 architecture, with both halfwords
// of a 32-bit instruction and the unit after it read at once (no instruction executes between
// those reads, so this is what the prefetch buffer reads).
[[gnu::always_inline]] inline void ARMProgramSimulator::executeThumb2(const Thumb2Loop &loop)
{
    unsigned *slot = m_file.slotArray();
    const unsigned address = slot[ARMRegisters::r15] & ~1u;
    m_thisInstructionAddress = address;
    const unsigned first = address == m_nextAddress
                               ? m_nextUnit
                               : ARMSimulatorRAM::readAlignedHalfword(loop.pages, address);
    ARMPredecodedInstruction *entry = loop.cache + ((address >> 1) & loop.cacheMask);
    if (first >= 0xE800) { // 11101, 11110, 11111: a 32-bit instruction
        const std::uint32_t following = m_memory->read(address + 2, 4);
        slot[ARMRegisters::r15] = address + 4;
        m_nextAddress = address + 4;
        m_nextUnit = following >> 16;
        m_thumb32FirstHalfword = first;
        m_instruction = first << 16 | (following & 0xFFFF);
        if (!entry->holds(address, m_instruction, ARMPredecodedInstruction::Thumb32)) [[unlikely]]
            fill(*entry, ARMPredecodedInstruction::Thumb32, m_instruction);
    } else {
        slot[ARMRegisters::r15] = address + 2;
        m_nextAddress = address + 2;
        m_nextUnit = ARMSimulatorRAM::readAlignedHalfword(loop.pages, address + 2);
        m_instruction = first;
        if (!entry->holds(address, first, ARMPredecodedInstruction::Thumb16)) [[unlikely]]
            fill(*entry, ARMPredecodedInstruction::Thumb16, first);
    }
    if (entry->generation != std::uint32_t(*loop.generation)) [[unlikely]]
        confirm(loop, *entry);
    executeUnderIT(loop, *entry);
}

// The entry holds what memory holds at its address, and no write has reached its bytes or the
// halfword after them since it was confirmed in this code generation: executeThumb2 would read
// its opcode, and as the next unit its nextUnit, so they need not be read.
[[gnu::always_inline]] inline void
ARMProgramSimulator::executeCached(const Thumb2Loop &loop, const ARMPredecodedInstruction &entry)
{
    unsigned *slot = m_file.slotArray();
    const unsigned address = entry.address;
    m_thisInstructionAddress = address;
    const unsigned next = address + (entry.kind == ARMPredecodedInstruction::Thumb32 ? 4 : 2);
    slot[ARMRegisters::r15] = next;
    m_nextAddress = next;
    m_nextUnit = entry.nextUnit;
    m_instruction = entry.opcode;
    if (entry.kind == ARMPredecodedInstruction::Thumb32)
        m_thumb32FirstHalfword = entry.opcode >> 16;
    executeUnderIT(loop, entry);
}

[[gnu::always_inline]] inline void ARMProgramSimulator::executeThumb2OrCached(const Thumb2Loop &loop)
{
    const unsigned address = m_file.slotArray()[ARMRegisters::r15] & ~1u;
    const ARMPredecodedInstruction &entry = loop.cache[(address >> 1) & loop.cacheMask];
    if (entry.address == address && entry.generation == std::uint32_t(*loop.generation)) [[likely]]
        executeCached(loop, entry);
    else
        executeThumb2(loop);
}

// Marks the entry as holding what memory holds in this code generation, with its bytes and the
// halfword after them watched (see ARMDecodeCacheConfirmations); the program simulator has no
// unit its step must see, so it refuses none.
void ARMProgramSimulator::confirm(const Thumb2Loop &loop, ARMPredecodedInstruction &entry)
{
    m_confirmations.confirm(*m_memory, loop.cache, loop.cacheMask, entry,
                            [](std::uint32_t) { return false; });
}

ARMBlockContext ARMProgramSimulator::blockContext(unsigned mode) const
{
    return ARMBlockContextFor(mode, ARMRegisters::m_ARMnotCM3, m_psrMask);
}

ARMProgramSimulator::Thumb2Loop ARMProgramSimulator::thumb2Loop()
{
    allocateDecodeCache();
    return {decodeCache(), m_decodeMask, m_memory->pageTable(), m_psrMask & kITBits,
            m_memory->codeGenerationPointer()};
}

// One instruction; the caller has set up the data memory path and catches MemoryError.
[[gnu::always_inline]] inline void ARMProgramSimulator::executeOne()
{
    unsigned *slot = m_file.slotArray();
    const unsigned pc = slot[ARMRegisters::r15];
    if (!(slot[ARMRegisters::cpsr] & tBit())) {
        const unsigned address = pc & ~3u;
        m_thisInstructionAddress = address;
        slot[ARMRegisters::r15] = address + 4;
        m_instruction = fetchUnit(true, address);
        executeARMInstruction(m_instruction);
        return;
    }
    if (m_thumb2) {
        executeThumb2OrCached(thumb2Loop());
        return;
    }
    // Every halfword is a 16-bit instruction; a BL/BLX prefix leaves m_thumb32Pending set.
    const unsigned address = pc & ~1u;
    m_thisInstructionAddress = address;
    slot[ARMRegisters::r15] = address + 2;
    const unsigned halfword = fetchUnit(false, address);
    m_instruction = halfword;
    executeTHUMBInstruction(halfword);
    if (m_thumb32Pending) {
        m_thisInstructionAddress = address + 2;
        slot[ARMRegisters::r15] = address + 4;
        const unsigned second = fetchUnit(false, address + 2);
        m_instruction = halfword << 16 | second;
        executeTHUMBInstruction(second);
        // A BL prefix followed by anything but a suffix stays pending.
        m_thumb32Pending = false;
    }
}

bool ARMProgramSimulator::stepInstruction()
{
    if (!m_running)
        return false;
    // Data writes reach the RAM inline unless they are being logged; outside a step they always
    // go through executePoke*, which logs.
    enableDirectMemoryAccess(m_memory, m_writeLog ? nullptr : m_memory);
    allocateDecodeCache();
    try {
        executeOne();
    } catch (const MemoryError &) {
        stop(StoppedAtMemoryError);
    }
    enableDirectMemoryAccess(m_memory, nullptr);
    return m_running;
}

std::uint64_t ARMProgramSimulator::run(std::uint64_t maxInstructions)
{
    // Whole runs of blocks are counted as they end, however the run ends.
    struct FlushCounts {
        ARMProgramSimulator &self;
        ~FlushCounts() { self.m_blockRuns.flush(self.m_counts); }
    } flushCounts{*this};
    std::uint64_t done = 0;
    enableDirectMemoryAccess(m_memory, m_writeLog ? nullptr : m_memory);
    const Thumb2Loop loop = thumb2Loop();
    const unsigned *slot = m_file.slotArray();
    const unsigned thumb2T = m_thumb2 ? tBit() : 0; // the T bit when Thumb state is Thumb-2
    // Neither switch changes while instructions run.
    const unsigned bookkeeping = (m_traceEnabled ? 2 : 0) | (m_countEnabled ? 1 : 0);
    try {
        while (done < maxInstructions && m_running) {
            if (slot[ARMRegisters::cpsr] & thumb2T) {
                switch (bookkeeping) {
                case 0: runCached<false, false>(loop, done, maxInstructions); break;
                case 1: runCached<false, true>(loop, done, maxInstructions); break;
                case 2: runCached<true, false>(loop, done, maxInstructions); break;
                default: runCached<true, true>(loop, done, maxInstructions); break;
                }
                if (done >= maxInstructions || !m_running)
                    break;
                ++done;
                executeThumb2OrCached(loop);
            } else {
                ++done;
                executeOne();
            }
        }
    } catch (const MemoryError &) {
        stop(StoppedAtMemoryError);
    }
    enableDirectMemoryAccess(m_memory, nullptr);
    if (m_running && done >= maxInstructions)
        m_stopReason = StoppedAtLimit;
    return done;
}

// Out of line: inlined where the compiler can bound completed, the copy becomes a string
// instruction whose start-up costs more than the call.
void ARMProgramSimulator::traceBlockRun(std::uint32_t address, unsigned completed,
                                        std::uint32_t depth)
{
    m_trace.recordRun(m_blockKeys[ARMInstructionBlocks::slotOf(address)], completed, depth);
}

void ARMProgramSimulator::logWrite(unsigned address, unsigned value, unsigned size)
{
    if (m_writeLog)
        m_writeLog->push_back({address, value, size});
}

void ARMProgramSimulator::executePokeByte(unsigned address, unsigned value)
{
    value &= 0xFF;
    logWrite(address, value, 1);
    m_memory->write(address, value, 1);
}

void ARMProgramSimulator::executePokeShort(unsigned address, unsigned value)
{
    value &= 0xFFFF;
    logWrite(address, value, 2);
    m_memory->write(address, value, 2);
}

void ARMProgramSimulator::executePokeWord(unsigned address, unsigned value)
{
    logWrite(address, value, 4);
    m_memory->write(address, value, 4);
}

// No coprocessors: every coprocessor instruction is undefined.
void ARMProgramSimulator::executeCDP(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned)
{
    executeUndef();
}
void ARMProgramSimulator::executeMCR(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned)
{
    executeUndef();
}
void ARMProgramSimulator::executeMRC(unsigned, unsigned, unsigned *, unsigned, unsigned, unsigned)
{
    executeUndef();
}
void ARMProgramSimulator::executeMCRR(unsigned, unsigned, unsigned, unsigned, unsigned)
{
    executeUndef();
}
void ARMProgramSimulator::executeMRRC(unsigned *, unsigned *, unsigned, unsigned, unsigned)
{
    executeUndef();
}
bool ARMProgramSimulator::startLoadStore(bool, bool, bool, bool, bool, unsigned, unsigned,
                                         unsigned)
{
    executeUndef();
    return false;
}

void ARMProgramSimulator::ThumbChangeProcessorState(bool im, bool A, bool I, bool F)
{
    if (ARMRegisters::m_ARMnotCM3) {
        ARMChangeProcessorState(im ? 3 : 2, false, A, I, F, 0);
        return;
    }
    // PRIMASK is bits 7:0, FAULTMASK bits 23:16 of the combined special register.
    unsigned cfbp = m_file.getRegister(ARMRegisters::cfbp);
    if (I)
        cfbp = im ? cfbp | 1u : cfbp & ~0xFFu;
    if (F)
        cfbp = im ? cfbp | 0x10000u : cfbp & ~0xFF0000u;
    m_file.setRegister(ARMRegisters::cfbp, cfbp);
}

void ARMProgramSimulator::Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask,
                                                         unsigned SYSm)
{
    const unsigned value = reg(Rn);
    if (ARMRegisters::m_ARMnotCM3) {
        msr(value, mask, R);
        return;
    }
    unsigned cfbp = m_file.getRegister(ARMRegisters::cfbp);
    switch (SYSm) {
    case 0: case 1: case 2: case 3: {
        unsigned bits = 0;
        if (mask & 8)
            bits |= 0xF8000000u;
        if ((mask & 4) && m_architecture == ARM::v7EM)
            bits |= 0x000F0000u;
        setCPSR((getCPSR() & ~bits) | (value & bits));
        return;
    }
    case 8: m_file.setRegister(ARMRegisters::sp_main, value); break;
    case 9: m_file.setRegister(ARMRegisters::sp_process, value); break;
    case 16: cfbp = (cfbp & ~0xFFu) | (value & 1); break;
    case 17: cfbp = (cfbp & ~0xFF00u) | (value & 0xFF) << 8; break;
    case 18: {
        // BASEPRI_MAX only raises the priority (a non-zero value below BASEPRI, or BASEPRI 0).
        const unsigned now = (cfbp >> 8) & 0xFF, next = value & 0xFF;
        if (next != 0 && (now == 0 || next < now))
            cfbp = (cfbp & ~0xFF00u) | next << 8;
        break;
    }
    case 19: cfbp = (cfbp & ~0xFF0000u) | (value & 1) << 16; break;
    case 20: cfbp = (cfbp & ~0xFF000000u) | (value & 3) << 24; break;
    default: return;
    }
    m_file.setRegister(ARMRegisters::cfbp, cfbp);
    if (SYSm == 8 || SYSm == 9 || SYSm == 20) {
        const bool process = (cfbp >> 25) & 1;
        m_file.setRegister(ARMRegisters::r13,
                           m_file.getRegister(process ? ARMRegisters::sp_process
                                                      : ARMRegisters::sp_main));
    }
}

void ARMProgramSimulator::Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm)
{
    if (ARMRegisters::m_ARMnotCM3) {
        ARMMoveStatusRegisterToRegister(R, Rd);
        return;
    }
    const unsigned psr = getCPSR();
    const unsigned cfbp = m_file.getRegister(ARMRegisters::cfbp);
    unsigned value = 0;
    if (SYSm < 8) {
        if (!(SYSm & 4))
            value |= psr & (m_architecture == ARM::v7EM ? 0xF80F0000u : 0xF8000000u); // APSR
        if (SYSm & 1)
            value |= psr & 0x1FFu; // IPSR; the execution state reads as 0
    } else {
        switch (SYSm) {
        case 8: value = m_file.getRegister(ARMRegisters::sp_main); break;
        case 9: value = m_file.getRegister(ARMRegisters::sp_process); break;
        case 16: value = cfbp & 1; break;
        case 17: case 18: value = (cfbp >> 8) & 0xFF; break;
        case 19: value = (cfbp >> 16) & 1; break;
        case 20: value = (cfbp >> 24) & 3; break;
        default: break;
        }
    }
    setReg(Rd, value);
}
