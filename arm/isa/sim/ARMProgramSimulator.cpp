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

// The fetched or cached instruction under the IT state.
[[gnu::always_inline]] inline void
ARMProgramSimulator::executeIfITPasses(const Thumb2Loop &loop,
                                       const ARMPredecodedInstruction &entry)
{
    executeUnderITBits(m_file.slotArray()[ARMRegisters::cpsr] & loop.itMask, entry);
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

template <bool Trace, bool Count>
[[gnu::always_inline]] inline void
ARMProgramSimulator::runCached(const Thumb2Loop &loop, std::uint64_t &done,
                               std::uint64_t maxInstructions)
{
    unsigned *slot = m_file.slotArray();
    const unsigned thumb = tBit();
    // The status bits a block is made for: the state, the IT bits and (classic cores) the mode,
    // which selects the registers the entries reach.
    const unsigned modeBits = ARMRegisters::m_ARMnotCM3 ? 0x1Fu : 0u;
    const unsigned stateMask = thumb | loop.itMask | modeBits;
    const std::uint32_t traceDepth = m_traceDepth;
    const ARMPredecodedInstruction *last = nullptr;
    std::uint32_t cycles = m_cycleCount;
    // On the way out, normal or by MemoryError: what executeCached would have left.
    struct Finish {
        ARMProgramSimulator &self;
        const ARMPredecodedInstruction *&last;
        std::uint32_t &cycles;
        ~Finish()
        {
            self.m_cycleCount = cycles;
            if (!last)
                return;
            self.m_nextUnit = last->nextUnit;
            self.m_instruction = last->opcode;
            if (last->kind == ARMPredecodedInstruction::Thumb32)
                self.m_thumb32FirstHalfword = last->opcode >> 16;
        }
    } finish{*this, last, cycles};
    // What executeCached does around an entry's handler, for the block runner and the single
    // instructions between blocks alike.
    struct Host {
        ARMProgramSimulator &self;
        const Thumb2Loop &loop;
        unsigned *slot;
        const ARMPredecodedInstruction *&last;
        std::uint64_t &done;
        std::uint32_t &cycles;
        std::uint32_t traceDepth;
        [[gnu::always_inline]] void enter(const ARMPredecodedInstruction &entry)
        {
            const unsigned address = entry.address;
            self.m_thisInstructionAddress = address;
            static_assert(ARMPredecodedInstruction::Thumb16 == 2
                          && ARMPredecodedInstruction::Thumb32 == 3);
            const unsigned next = address + 2 + ((entry.kind & 1) << 1); // + 2, or + 4 for Thumb32
            slot[ARMRegisters::r15] = next;
            self.m_nextAddress = next;
        }
        // The block being run, whose completed entries ran records (null between blocks).
        ARMInstructionBlock *block = nullptr;
        [[gnu::always_inline]] void ran(unsigned count, unsigned completed,
                                        const ARMPredecodedInstruction &entry)
        {
            done += count;
            cycles += completed;
            last = &entry;
            if constexpr (Trace || Count) {
                // What record after each completed entry records, at once: the trace appended
                // in one pass; counts for a whole run of the block kept as one more run of it
                // (added to every entry's count when the run loop ends), else per entry.
                if (!block)
                    return;
                const ARMPredecodedInstruction *const first = block->entries;
                if constexpr (Trace)
                    self.traceBlockRun(block->address, completed, traceDepth);
                if constexpr (Count) {
                    if (completed == block->length) [[likely]]
                        self.m_blockRuns.ran(*block);
                    else
                        for (unsigned i = 0; i < completed; ++i)
                            self.m_counts.increment(first[i].address + 1);
                }
            }
        }
        [[gnu::always_inline]] void leaveIT()
        {
            self.m_inITBlock = false;
            self.m_condition = 14;
        }
        [[gnu::always_inline]] void execute(const ARMPredecodedInstruction &entry)
        {
            entry.handler(self, entry);
        }
        // nextConditionFromIT, with what it reads and leaves known.
        [[gnu::always_inline]] void executeUnderIT(const ARMPredecodedInstruction &entry,
                                                   unsigned condition, std::uint32_t itBits)
        {
            self.executeUnderKnownIT(slot, self.m_psrMask, entry, condition, itBits);
        }
        [[gnu::always_inline]] void record(const ARMPredecodedInstruction &entry)
        {
            // addTrace, with the switches known.
            if constexpr (Trace)
                self.m_trace.record(entry.address + 1, traceDepth);
            if constexpr (Count)
                self.m_counts.increment(entry.address + 1);
        }
        [[gnu::always_inline]] const std::uint64_t *generationPointer() const { return loop.generation; }
        // The block to run after previous, where one is made for the state previous left and
        // fits the budget, and the run goes on; else null, and the loop below decides.
        // previous ran to its end, so the code generation is still the one it was made in.
        std::uint32_t stateMask;
        std::uint64_t maxInstructions;
        [[gnu::always_inline]] ARMInstructionBlock *next(const ARMInstructionBlock &previous)
        {
            if (!self.m_running) [[unlikely]]
                return block = nullptr;
            ARMInstructionBlock *found =
                self.m_blocks.find(slot[ARMRegisters::r15] & ~1u, slot[ARMRegisters::cpsr] & stateMask,
                                   previous.generation);
            if (!found || found->length > maxInstructions - done) [[unlikely]]
                return block = nullptr;
            return block = found;
        }
    } host{*this, loop, slot, last, done, cycles, traceDepth, nullptr, stateMask, maxInstructions};
    while (done < maxInstructions) {
        const unsigned address = slot[ARMRegisters::r15] & ~1u;
        const unsigned state = slot[ARMRegisters::cpsr] & stateMask;
        const std::uint64_t generation = *loop.generation;
        ARMInstructionBlock *block = m_blocks.find(address, state, generation);
        if (!block) [[unlikely]] {
            if ((state & ~modeBits) == thumb) { // Thumb state outside IT
                if constexpr (Count)
                    m_blockRuns.flush(m_counts, m_blocks.at(address)); // before it is made anew
                const ARMBlockContext context = blockContext(state & modeBits);
                block = m_blocks.make(address, state, generation, loop.cache, loop.cacheMask,
                                      loop.itMask == kITBits, [&](ARMPredecodedInstruction &copy, bool outsideIT) {
                                          return ARMSpecialiseForBlock(copy, context, outsideIT);
                                      });
                if (block) {
                    std::uint32_t *keys = m_blockKeys[ARMInstructionBlocks::slotOf(address)];
                    for (unsigned i = 0; i < block->length; ++i)
                        keys[i] = block->entries[i].address + 1;
                }
            }
        }
        if (block && block->length <= maxInstructions - done) [[likely]] {
            host.block = block;
            runARMInstructionBlockChain<false>(host, block);
            host.block = nullptr;
            if (!m_running) [[unlikely]]
                return;
            continue;
        }
        // One instruction from the cache, where its entry is confirmed.
        const ARMPredecodedInstruction &entry = loop.cache[(address >> 1) & loop.cacheMask];
        if (entry.address != address || entry.generation != std::uint32_t(generation)
            || !(slot[ARMRegisters::cpsr] & thumb)) [[unlikely]]
            return;
        host.enter(entry);
        host.ran(1, 0, entry);
        executeIfITPasses(loop, entry);
        ++cycles;
        host.record(entry);
        if (!m_running) [[unlikely]]
            return;
    }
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
