// The simulated Cortex-M core (v6-M, v7-M, v7E-M): reset from the vector table, exception entry
// with an eight-word frame and EXC_RETURN in LR, exception return through a PC write, the two
// stack pointers, PRIMASK/FAULTMASK/BASEPRI/CONTROL, faults with escalation to HardFault, and
// PendSV/SysTick pended in ICSR, external interrupts through the NVIC, and the SysTick timer.
// The registers of the system control space with behaviour of their own (ICSR, CFSR, HFSR,
// SysTick, the NVIC's enable, pending and active sets, STIR, AIRCR's key and CCR.STKALIGN) are
// modelled by the core, whatever memory layer lies underneath; the others (VTOR, SHPRn, SHCSR,
// the priority bytes, ...) are words of that memory layer. A derived class supplies memory,
// prefetch reads and the interrupt poll.
#pragma once

#include "arm/isa/sim/ARMDecodeCacheConfirm.h"
#include "arm/isa/sim/ARMInstructionBlocks.h"
#include "arm/isa/sim/ARMInstructionSetSimulatorWithRegisters.h"
#include "arm/isa/sim/ARMPrefetchSimulator.h"
#include "arm/isa/sim/VFPSimulator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CM3Simulator : public ARMInstructionSetSimulatorWithRegisters,
                     public ARMPrefetchSimulator,
                     public VFPSimulator
{
public:
    // System control registers (words in simulated memory).
    static constexpr std::uint32_t ICSR = 0xE000ED04u;  // 28 PENDSVSET, 26 PENDSTSET
    static constexpr std::uint32_t VTOR = 0xE000ED08u;
    static constexpr std::uint32_t CCR = 0xE000ED14u;   // 3 UNALIGN_TRP, 4 DIV_0_TRP
    static constexpr std::uint32_t SHPR1 = 0xE000ED18u; // priorities of 4..7
    static constexpr std::uint32_t SHPR2 = 0xE000ED1Cu; // 8..11
    static constexpr std::uint32_t SHPR3 = 0xE000ED20u; // 12..15
    static constexpr std::uint32_t SHCSR = 0xE000ED24u;
    static constexpr std::uint32_t CFSR = 0xE000ED28u;
    static constexpr std::uint32_t HFSR = 0xE000ED2Cu;  // 30 FORCED, 1 VECTTBL
    static constexpr std::uint32_t BFAR = 0xE000ED38u;
    static constexpr std::uint32_t AIRCR = 0xE000ED0Cu; // 10:8 PRIGROUP
    static constexpr std::uint32_t NVIC_IPR = 0xE000E400u; // a byte per external interrupt
    static constexpr std::uint32_t NVIC_ISER = 0xE000E100u, NVIC_ICER = 0xE000E180u,
                                   NVIC_ISPR = 0xE000E200u, NVIC_ICPR = 0xE000E280u,
                                   NVIC_IABR = 0xE000E300u, STIR = 0xE000EF00u;
    static constexpr std::uint32_t SYST_CSR = 0xE000E010u, SYST_RVR = 0xE000E014u,
                                   SYST_CVR = 0xE000E018u;
    // External interrupts the NVIC model holds (numbers 16 to 16 + this - 1).
    static constexpr unsigned kExternalInterrupts = 496;

    // Vector-catch bits (also the stop reason as 1 << bit).
    enum CatchBit : unsigned {
        CatchOther = 0,
        CatchMemManage = 4,
        CatchUsageFault = 6,
        CatchBusFault = 8,
        CatchHardFault = 10,
    };

    // The register file is not owned. Call reset before the first step.
    CM3Simulator(ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                 ARM::ARMCoreType coreType, bool bigEndian);
    ~CM3Simulator() override;

    // Runs on another register file from the next instruction on (not owned).
    void useRegisterFile(ARMRegisters *registers);

    // The instruction at address (the PC now) takes INVSTATE before it executes: the Thumb
    // bit is clear, as a vector with bit 0 clear leaves it.
    void invalidStateAt(unsigned address);

    // VTOR's reset value: reset reads the initial SP and the reset vector there (0 by default;
    // a target that loads the program at an offset moves it there).
    std::uint32_t m_resetVectorTable = 0;

    // Enters exception number; 1 resets the core instead. A fault while stacking is a derived
    // BusFault (CFSR.STKERR) with escalation; a fault that cannot be taken locks the core up
    // (m_lockup says why, and the run stops).
    void executeException(unsigned number);
    // The return through an EXC_RETURN value; an unknown low nibble stops the run.
    void returnFromException(unsigned excReturn);
    // CFSR |= 1 << bit, then the UsageFault entry.
    void executeUsageFault(unsigned cfsrBit);
    // Asked by the memory layer before an unaligned halfword or word access on v7-M/v7E-M:
    // true refuses the access (the UsageFault has then been entered and the layer ends the
    // instruction by throwing ExceptionRaised).
    bool trapOnUnaligned();

    // A memory layer that refuses a data access records it before it throws MemoryError:
    // CFSR's PRECISERR and BFARVALID, and the address in BFAR, as the bus reports it.
    void recordPreciseBusFault(unsigned address)
    {
        m_cfsr |= (1u << 9) | (1u << 15);
        m_bfar = address;
    }

    // For an interrupt source, while it answers executePollForInterrupt: its answer stays 0
    // until the instruction count reaches count (less than 2^31 ahead). The core then asks
    // again only when the count is reached or requestInterruptPoll is called. A source that
    // never says so is asked before every instruction.
    void pollAgainAt(unsigned count)
    {
        m_nextPoll = count;
        m_pollDeferred = true;
    }
    // Brings the next poll forward to the next instruction (a line raised out of turn).
    void requestInterruptPoll()
    {
        m_pollDeferred = false;
        m_maybePending = true; // ends a run of confirmed entries after this instruction
    }

    // The SHCSR active bit of an exception number (0 for those without one). Entry sets it,
    // the return clears it.
    static unsigned activeBit(unsigned number);

    // The system control space as the program (and a debugger on the same bus) sees it: the
    // modelled registers with their write-one-to-set/clear rules, every other word from the
    // memory layer. Sizes 1, 2 and 4.
    unsigned systemSpaceRead(unsigned address, unsigned size) override;
    void systemSpaceWrite(unsigned address, unsigned value, unsigned size) override;
    // Word access to the same view, for targets, debuggers and tests.
    unsigned readSystemWord(unsigned address) { return systemSpaceRead(address, 4); }
    void writeSystemWord(unsigned address, unsigned value) { systemSpaceWrite(address, value, 4); }

    // The core's own reads and writes of the system registers it keeps in the memory layer
    // (SHCSR, VTOR, CCR, AIRCR, the priorities) and of the reset vectors; a memory layer that
    // tells the program's accesses from the core's overrides them.
    virtual unsigned readSystemRegister(unsigned address) { return executePeekWord(address); }
    virtual void writeSystemRegister(unsigned address, unsigned value) { executePokeWord(address, value); }

    unsigned getCFBPByte(unsigned shift);
    void setCFBPByte(unsigned value, unsigned shift);

    // The priority of an exception number as the system handler and NVIC priority registers
    // give it (reset -3, NMI -2, HardFault -1), and the current execution priority from the
    // active exceptions, BASEPRI, PRIMASK and FAULTMASK (256 when nothing raises it).
    int exceptionPriority(unsigned number);
    int executionPriority();

    // ---- Register interface ----
    void setRegister(unsigned number, unsigned value, bool currentMode) override;
    void setCPSRfromSPSR() override {}
    void alignPC() override {}
    unsigned getTflag() override { return 1; }
    void setTflag(unsigned) override {}

    // ---- Hooks ----
    void beforeFullAccess(const ARMPredecodedInstruction &entry) override;
    void afterFullAccess(const ARMPredecodedInstruction &entry) override;
    void flushPipeline() override { ARMPrefetchSimulator::clear(); }
    void divideByZero() override;
    void reset() override;
    void step() override;
    void stepWholeInstruction() override;
    unsigned runSteps(unsigned maxSteps) override;
    // Whether some block is made without its side exits for now, waiting for them to be given
    // back (forgetSideExits).
    bool waitsForSideExits() const { return m_sideExitsWaiting; }
    static constexpr unsigned kPSRMask = 0xFF0FFDFFu;
    unsigned PSRmask() override { return kPSRMask; }
    // SysTick keeps counting from where it was.
    void instructionCountCleared(std::uint32_t countBefore) override;

    // ---- Decoder callbacks ----
    void ThumbChangeProcessorState(bool disable, bool A, bool I, bool F) override;
    void Thumb2MoveToStatusFromRegister(bool R, unsigned Rn, unsigned mask, unsigned SYSm) override;
    void Thumb2MoveToRegisterFromStatus(bool R, unsigned Rd, unsigned SYSm) override;

    // ---- Exceptions ----
    void executeBkpt() override { m_running = false; }
    void executeUndef() override;
    void executeSWI() override { executeException(11); }

    // ---- Coprocessors: 10 and 11 reach the VFP unit on cores that have one ----
    void executeCDP(unsigned opc1, unsigned CRn, unsigned CRd, unsigned coproc, unsigned opc2,
                    unsigned CRm) override;
    void executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc, unsigned opc2,
                    unsigned CRm) override;
    void executeMRC(unsigned opc1, unsigned CRn, unsigned *value, unsigned coproc,
                    unsigned opc2, unsigned CRm) override;
    void executeMCRR(unsigned first, unsigned second, unsigned coproc, unsigned opc,
                     unsigned CRm) override;
    void executeMRRC(unsigned *first, unsigned *second, unsigned coproc, unsigned opc,
                     unsigned CRm) override;
    bool startLoadStore(bool P, bool U, bool N, bool W, bool L, unsigned CRd, unsigned coproc,
                        unsigned offset) override;
    bool executeLoadStore(unsigned *word) override { return VFPSimulator::executeLoadStore(word); }

    std::uint32_t m_pendingException;
    std::uint32_t m_handlerMode;
    std::uint32_t m_activeExceptions;
    std::uint32_t m_exceptionDepth;

protected:
    // step's body with the poll called on self: a final derived class passes itself, so that
    // the call is direct.
    template <class Self> void stepAs(Self &self);
    // stepWholeInstruction's body: a 32-bit instruction's two halves in one pass, with what the
    // two steps would do between them (nothing but the second fetch).
    template <class Self> void stepWholeAs(Self &self);
    // runSteps's body, with continueAfterStep called on self.
    template <class Self> unsigned runStepsAs(Self &self, unsigned maxSteps);
    // A run of confirmed entries (and a block inside it) ends after the instruction under way,
    // for an owner that has to look at something after it (a data breakpoint matched).
    void endRunAfterInstruction() { m_maybePending = true; }
    // For an owner with its own continueAfterStep, in a final class: whether that test would
    // answer m_running after each instruction whose next pc lies in [first, last], so that a
    // block over those addresses may run whole. None by default.
    virtual bool continuesThroughBlock(unsigned first, unsigned last)
    {
        (void)first;
        (void)last;
        return false;
    }
    // For such an owner, as a run starts: whether what continuesThroughBlock answered in the
    // runs before still holds (nothing it looks at has changed since), so that the blocks it
    // let run whole then need no new look. By default every run asks anew.
    virtual bool blockTestsStillHold() { return false; }
    // Whether the interrupt poll is to be asked before the next instruction.
    bool pollDue() const
    {
        return !m_pollDeferred || std::int32_t(m_cycleCount - m_nextPoll) >= 0;
    }

private:
    // whole: a 32-bit instruction's second half is taken in the same pass, and the pass
    // dispatches both sizes itself (a plain register file on a Thumb-2 architecture).
    template <bool whole, class Self> void stepBody(Self &self);
    static constexpr unsigned kNoHalfword = 0xFFFFFFFFu; // the pass has executed its instruction
    // The end of a step after its instruction: a deferred exception return, SysTick reaching 0,
    // a pending exception taken.
    [[gnu::always_inline]] void endStep();
    // The steps of runSteps from confirmed entries (in the block run loop's file). Blocks:
    // whole blocks may stand for the steps between two calls of the owner's continueAfterStep;
    // OwnTest: the owner has its own, asked after each step or block, with
    // continuesThroughBlock telling for a block's addresses whether it may run whole.
    template <int Bookkeeping, bool Blocks, bool OwnTest>
    unsigned runConfirmed(CM3Simulator *owner, unsigned budget, bool &go);

    bool hasFPU() const { return m_architecture == ARM::v7EM; }
    // The NOCP usage fault; ends the instruction.
    [[noreturn]] void noCoprocessor();
    unsigned cfbp() { return m_registers->getRegister(ARMRegisters::cfbp); }
    void setCfbp(unsigned v) { m_registers->setRegister(ARMRegisters::cfbp, v); }
    bool processStackSelected() { return (cfbp() >> 25) & 1; }
    // Takes the pending exception of highest priority (NMI, PendSV, SysTick, enabled external
    // interrupts) when its group priority is above the execution priority.
    void takePendingException();
    int groupPriority(int priority);
    unsigned modelledRead(unsigned word, bool &modelled);
    void modelledWrite(unsigned word, unsigned value, unsigned mask, bool &modelled);
    bool externalBit(const std::uint32_t *set, unsigned number) const
    {
        return (set[(number - 16) >> 5] >> ((number - 16) & 31)) & 1;
    }
    void setExternalBit(std::uint32_t *set, unsigned number, bool on)
    {
        const std::uint32_t bit = 1u << ((number - 16) & 31);
        if (on)
            set[(number - 16) >> 5] |= bit;
        else
            set[(number - 16) >> 5] &= ~bit;
    }

    // SysTick is clocked once per executed instruction while enabled: the counter counts down,
    // reloads from SYST_RVR the instruction after reaching 0, and reaching 0 sets COUNTFLAG and,
    // with TICKINT, pends SysTick. It is kept as its value at an instruction count and the
    // count at which it next reaches 0, so that no instruction has to clock it: the step only
    // compares the count with that deadline.
    // m_systCvr as of the instruction count now (no zero lies between: each is met at its count).
    void syncSysTick();
    // After a change of the counter's state (synced): the count at which it next reaches 0.
    void armSysTick();
    // The step whose count met the deadline: the counter has reached 0.
    [[gnu::noinline]] void sysTickReachedZero();

    // The modelled part of the system control space.
    bool m_pendSV = false, m_pendSysTick = false, m_pendNMI = false;
    std::uint32_t m_cfsr = 0, m_hfsr = 0, m_bfar = 0;
    std::uint32_t m_systCsr = 0, m_systRvr = 0, m_systCvr = 0;
    std::uint32_t m_systSync = 0;     // the instruction count m_systCvr is the value at
    std::uint32_t m_sysTickAt = 0;    // the count at which the counter next reaches 0
    bool m_sysTickArmed = false;      // enabled, and a zero lies ahead
    bool m_stkAlign = true;
    // The pending "exception" of a handler or reset entered through a vector with bit 0 clear:
    // its first instruction (at m_invalidStateAt) takes the INVSTATE UsageFault.
    static constexpr unsigned kInvalidStateEntry = 0xFFFF0006u;
    std::uint32_t m_invalidStateAt = 0;
    bool m_enteringRaised = false; // the entry under way was raised from outside
    void lockUp(unsigned address, int priority);
    static constexpr unsigned kNvicWords = kExternalInterrupts / 32;
    std::uint32_t m_nvicEnabled[kNvicWords] = {};
    std::uint32_t m_nvicPending[kNvicWords] = {};
    std::uint32_t m_nvicActive[kNvicWords] = {};
    // Bit w: word w of the pending (active) set holds a bit, so that the scans of a set look at
    // those words alone. Kept by nvicSetsChanged after every change of either set.
    static_assert(kNvicWords <= 32);
    std::uint32_t m_nvicPendingWords = 0, m_nvicActiveWords = 0;
    void nvicSetsChanged();
    // Set whenever something may be pending, and when a run of confirmed entries is to end
    // after its instruction (a new SysTick deadline, a poll brought forward); cleared when a
    // look finds nothing.
    bool m_maybePending = false;
    // The interrupt poll's deadline (pollAgainAt).
    std::uint32_t m_nextPoll = 0;
    bool m_pollDeferred = false;
    // An EXC_RETURN written to the PC by the instruction under way, performed once it is done.
    bool m_inInstruction = false;
    std::uint32_t m_pendingReturn = 0;
    unsigned peekOrZero(unsigned address);
    // step's entry of a polled or pending exception.
    [[gnu::noinline]] void enterPendingException(int polled);
    void saveInstructionStart();
    void restoreInstructionStart();
    // What the per-instruction loop ends the run for after an instruction that cannot write
    // r15 (no exception return is left pending by one).
    bool endsRunAfterStore() const { return m_pendingException != 0 || m_maybePending || !m_running; }
    // A slot of the register file, reached directly where its accesses are the plain ones.
    unsigned fileRegister(ARMRegisters::Register r) const
    {
        return m_plainSlots ? m_plainSlots[r] : m_registers->getRegister(r);
    }
    void setFileRegister(ARMRegisters::Register r, unsigned value)
    {
        if (m_plainSlots)
            m_plainSlots[r] = value;
        else
            m_registers->setRegister(r, value);
    }
    [[gnu::always_inline]] static constexpr bool mayAccessData(unsigned halfword);
    // Whether a Thumb entry may read or write memory (every entry the decoder has no callback
    // for included).
    static bool mayReachMemory(const ARMPredecodedInstruction &entry);
    // Makes the block of confirmed entries at address (outside IT) in generation; null where the
    // entry at address is not confirmed.
    [[gnu::noinline]] ARMInstructionBlock *makeBlock(unsigned address, std::uint64_t generation);
    // Sets the block's fast, lead and fallThrough for the fast chain, fusing its last two
    // entries where they can run as one.
    static void markFast(ARMInstructionBlock &block);
    // A block's steps, fast form and trace keys, after it is made (makeBlock).
    // fold: the block's IT blocks may run folded into its fast chain (foldIT).
    void finishBlock(ARMInstructionBlock &block, const ARMPredecodedInstruction *cache, bool fold);
    // The block forgotten, to be made again without side exits, as every block of its slot for
    // a while from the instruction count now (one taken often costs more than the block's end
    // it saves): until retrySideExits gives them back to the slot, after a wait that doubles
    // each time the slot's block with them is given up before it ran long (up to
    // kSideExitsLongestWait), and is the shortest again after one that ran long.
    void forgetSideExits(ARMInstructionBlock &block, std::uint32_t now);
    // Side exits given back to the slots whose wait is over at the instruction count now (the
    // block of each forgotten, to be made again with them), also where the count went back
    // (a reset); the next look at them set.
    [[gnu::noinline]] void retrySideExits(std::uint32_t now);
    static constexpr std::uint32_t kSideExitsWait = 1u << 14, kSideExitsLongestWait = 1u << 22;
    // A block with side exits that was left this many times by one after some turns of its own
    // (a loop's way out) before they were given up ran long: the slot's next wait is the
    // shortest.
    static constexpr std::uint8_t kSideExitsRanLong = 8;
    // The block no longer found (a generation the memory never has).
    static void forget(ARMInstructionBlock &block);
    // Where the IT blocks of a block just made lie whole before its tail, with only entries on
    // a block's handler under them: each such IT does nothing and the entries under it run
    // their operation where their condition passes (ARMBlockHandlers::underCondition), with
    // no IT state, so that the block can be fast (markFast). Sets block.folded. specialised:
    // the entries on a block's handler (bit n for entry n).
    static void foldIT(ARMInstructionBlock &block, std::uint32_t specialised);
    // The block forgotten, to be made again without its IT blocks folded, as every block of its
    // slot from then on: an entry under one of them left plain memory and ended the block, and
    // is to be checked (only the general chain checks entries, and it runs the IT state).
    void forgetFoldedIT(ARMInstructionBlock &block);
    // The whole pass of a confirmed Thumb entry without fetching it, leaving the prefetch
    // buffer as the fetches would.
    [[gnu::always_inline]] void runConfirmedEntry(const ARMPredecodedInstruction &entry);
    // Confirms an entry that ran from memory against the watched RAM model.
    void confirmEntry(ARMPredecodedInstruction &entry);
    ARMDecodeCacheConfirmations m_confirmations;
    ARMInstructionBlocks m_blocks;              // runs of confirmed entries, made as runs reach them
    const ARMSimulatorRAM *m_blockMemory = nullptr; // the memory they were made over
    bool m_noSideExits[ARMInstructionBlocks::kBlocks] = {}; // by slot (forgetSideExits)
    // By slot: the instruction count where its side exits were given up, the wait before they
    // are given back (kSideExitsWait << the slot's shift), the times its block made last was
    // left by a side exit after some turns of its own (up to kSideExitsRanLong).
    std::uint32_t m_sideExitsGivenUpAt[ARMInstructionBlocks::kBlocks] = {};
    std::uint8_t m_sideExitsWaitShift[ARMInstructionBlocks::kBlocks] = {};
    std::uint8_t m_sideExitsAfterTurns[ARMInstructionBlocks::kBlocks] = {};
    // Whether a slot waits for its side exits, and the next look at them: from the count
    // m_sideExitsLookedAt, after m_sideExitsWaitLeft instructions.
    bool m_sideExitsWaiting = false;
    std::uint32_t m_sideExitsLookedAt = 0, m_sideExitsWaitLeft = 0;
    bool m_noFoldedIT[ARMInstructionBlocks::kBlocks] = {};  // by slot (forgetFoldedIT)
    // The steps' own bits of a block's entries (makeBlock): the entry keeps its general
    // handler, which may read the instruction count and the registers a fault restores; it
    // saves those registers at its start (mayAccessData, but for single loads and stores on a
    // block's handler, which write their registers after their one access).
    static constexpr std::uint8_t kGeneralStep = ARMInstructionBlock::Own0;
    static constexpr std::uint8_t kSavesStep = ARMInstructionBlock::Own1;
    // Whole block runs with counts on, added to the counts when they are read (their Deferred)
    // or before a block is remade.
    ARMBlockRunCounts m_blockRuns;
    // The trace keys (address + 1) of each block slot's entries, written as the block is made,
    // so that a run of a block reaches the trace ring by reference (the ring's log of runs is
    // settled before a block's keys are written again).
    std::uint32_t m_blockKeys[ARMInstructionBlocks::kBlocks][ARMInstructionBlock::kMaxLength];
    [[gnu::always_inline]] void traceBlockRun(const ARMInstructionBlock &block, unsigned completed,
                                              std::uint32_t depth, std::uint32_t repeats = 1)
    {
        if (completed != 0) [[likely]]
            m_trace.recordRunLater(m_blockKeys[ARMInstructionBlocks::slotOf(block.address)],
                                   completed, depth, repeats);
    }
    // Raised at the start of a run of confirmed entries with an owner's own test, unless the
    // owner's answers still hold (blockTestsStillHold): a block whose through equals it was
    // found to run whole by continuesThroughBlock in this run or one before it with the same
    // answers (nothing changes the owner's breakpoints inside a run; a data breakpoint that
    // matches ends it).
    std::uint64_t m_throughSerial = 0;
    // m_block, the block under way, is for its loads and stores that leave plain memory too:
    // they write the step state there (beforeFullAccess) instead of before every run of the
    // entry.
    std::uint32_t m_blockBase = 0; // the instruction count at its start (of the chain's blocks,
                                   // the one under way)
    bool m_fullAccess = false;     // such an access has happened in the entry under way

    bool m_thumb2; // the architecture has 32-bit Thumb instructions
    unsigned *m_plainSlots = nullptr;
    std::uint32_t m_unusedInvalidation = 0; // where the semantics' direct PC write invalidates
    unsigned m_startRegisters[16] = {};
    bool m_startSaved = false; // m_startRegisters hold the instruction under way's start
};

// r0..r12, SP and both stack pointers (slots 0..13, 17, 18) as the instruction found them.
inline void CM3Simulator::saveInstructionStart()
{
    m_startSaved = true;
    if (m_plainSlots) [[likely]] {
        std::memcpy(m_startRegisters, m_plainSlots, 14 * sizeof(unsigned));
        m_startRegisters[14] = m_plainSlots[ARMRegisters::sp_main];
        m_startRegisters[15] = m_plainSlots[ARMRegisters::sp_process];
        return;
    }
    for (unsigned r = 0; r < 14; ++r)
        m_startRegisters[r] = m_registers->getRegister(ARMRegisters::Register(r));
    m_startRegisters[14] = m_registers->getRegister(ARMRegisters::sp_main);
    m_startRegisters[15] = m_registers->getRegister(ARMRegisters::sp_process);
}

// Whether the instruction whose first halfword this is may write a register before a data
// access that can fault: the 16-bit PUSH/POP and LDM/STM (and their neighbours in the same
// opcode rows), the 32-bit load/store multiple, dual, exclusive and table branch rows, both
// coprocessor rows and the single load/store rows. The 16-bit single loads and stores write
// their one register after the access, so a fault finds every register as it was.
constexpr bool CM3Simulator::mayAccessData(unsigned halfword)
{
    if (halfword >= 0xE800)
        return (0xD0Du >> ((halfword >> 9) - 0x74)) & 1;
    return (0x1800u >> (halfword >> 12)) & 1;
}

inline void CM3Simulator::runConfirmedEntry(const ARMPredecodedInstruction &entry)
{
    const bool wide = entry.kind == ARMPredecodedInstruction::Thumb32;
    unsigned *const slot = m_plainSlots;
    const unsigned next = entry.address + (wide ? 4 : 2);
    slot[ARMRegisters::r15] = next;
    m_nextAddress = next;
    m_fetched[m_index] = entry.nextUnit;
    m_fetchOk[m_index] = true;
    const unsigned first = wide ? entry.opcode >> 16 : entry.opcode;
    if (mayAccessData(first))
        saveInstructionStart();
    m_instruction = entry.opcode;
    if (wide) {
        // As in the pass from memory: the first half opened the instruction.
        m_thumb32FirstHalfword = first;
        m_thumb32Pending = true;
    }
    executeOutsideOrInIT(entry);
    m_thumb32Pending = false;
}

template <class Self> inline void CM3Simulator::stepAs(Self &self)
{
    stepBody<false>(self);
}

template <class Self> [[gnu::always_inline]] inline void CM3Simulator::stepWholeAs(Self &self)
{
    if (m_thumb32Pending || !m_plainSlots || !m_thumb2) [[unlikely]] {
        do
            stepBody<false>(self);
        while (m_thumb32Pending && m_running);
        return;
    }
    allocateDecodeCache();
    m_confirmations.useMemory(m_watchedFetch, decodeCache(), m_decodeMask);
    stepBody<true>(self);
}

template <class Self> inline unsigned CM3Simulator::runStepsAs(Self &self, unsigned maxSteps)
{
    if (!m_plainSlots || !m_thumb2) [[unlikely]]
        return runStepsLoop(self, maxSteps, [&]() __attribute__((always_inline)) { stepWholeAs(self); });
    // The register file and the architecture do not change during a run: only a pending first
    // half (left by a single step) leaves the whole-instruction pass.
    allocateDecodeCache();
    m_confirmations.useMemory(m_watchedFetch, decodeCache(), m_decodeMask);
    if (m_blockMemory != m_watchedFetch) [[unlikely]] {
        m_blocks.clear();
        std::fill(std::begin(m_noSideExits), std::end(m_noSideExits), false);
        std::fill(std::begin(m_sideExitsWaitShift), std::end(m_sideExitsWaitShift), std::uint8_t(0));
        m_sideExitsWaiting = false;
        std::fill(std::begin(m_noFoldedIT), std::end(m_noFoldedIT), false);
        m_blockMemory = m_watchedFetch;
    }
    // Blocks stand for the steps between two calls of continueAfterStep where it is the default
    // one, or where a final owner with its own tells which blocks may run whole.
    using BaseContinue = bool (ARMInstructionSetSimulatorWithRegisters::*)();
    using BaseThrough = bool (CM3Simulator::*)(unsigned, unsigned);
    constexpr bool kOwnTest = !std::is_same_v<decltype(&Self::continueAfterStep), BaseContinue>;
    constexpr bool kBlocks =
        std::is_final_v<Self>
        && (!kOwnTest || !std::is_same_v<decltype(&Self::continuesThroughBlock), BaseThrough>);
    ARMPredecodedInstruction *const cache = decodeCache();
    unsigned done = 0;
    while (done < maxSteps && m_running) {
        if (m_thumb32Pending) [[unlikely]] {
            do
                stepBody<false>(self);
            while (m_thumb32Pending && m_running);
        } else {
            // Nothing is to happen before the instruction (no poll due, nothing pending) and
            // its entry is confirmed, with no failed read in the buffer: the steps run from
            // confirmed entries until something needs this loop again.
            const unsigned address = m_plainSlots[ARMRegisters::r15] & ~1u;
            const ARMPredecodedInstruction &entry = cache[(address >> 1) & m_decodeMask];
            if (m_watchedFetch && !pollDue() && (m_pendingException | m_maybePending) == 0
                && entry.address == address
                && entry.generation == std::uint32_t(m_watchedFetch->codeGeneration())
                && (m_nextAddress == 0xFFFFFFFFu || m_fetchOk[m_index])) [[likely]] {
                // Until the deadlines that the step would meet: the poll's, SysTick's.
                unsigned budget = maxSteps - done;
                if (m_pollDeferred)
                    budget = std::min(budget, m_nextPoll - m_cycleCount);
                if (m_sysTickArmed && m_sysTickAt != m_cycleCount)
                    budget = std::min(budget, m_sysTickAt - m_cycleCount);
                // Side exits given up a while ago tried again when their wait is over, not
                // later (they are given up where they are taken often: an inner loop's exit
                // taken after few turns while its outer loop's count is low, which lasts a
                // short while), so the runs end there too.
                if (m_sideExitsWaiting) [[unlikely]] {
                    if (m_cycleCount - m_sideExitsLookedAt >= m_sideExitsWaitLeft)
                        retrySideExits(m_cycleCount); // which looks from now
                    const std::uint32_t since = m_cycleCount - m_sideExitsLookedAt;
                    if (m_sideExitsWaiting)
                        budget = std::min(budget, m_sideExitsWaitLeft - since);
                }
                bool go = true;
                switch ((m_traceEnabled ? 2 : 0) | (m_countEnabled ? 1 : 0)) {
                case 0: done += runConfirmed<0, kBlocks, kOwnTest>(&self, budget, go); break;
                case 1: done += runConfirmed<1, kBlocks, kOwnTest>(&self, budget, go); break;
                case 2: done += runConfirmed<2, kBlocks, kOwnTest>(&self, budget, go); break;
                default: done += runConfirmed<3, kBlocks, kOwnTest>(&self, budget, go); break;
                }
                if (!go)
                    break;
                continue;
            }
            stepBody<true>(self);
        }
        ++done;
        if (!self.continueAfterStep())
            break;
    }
    return done;
}

inline void CM3Simulator::endStep()
{
    m_inInstruction = false;
    if (m_pendingReturn) [[unlikely]] {
        const unsigned excReturn = m_pendingReturn;
        m_pendingReturn = 0;
        returnFromException(excReturn);
    }
    // SysTick counts executed instructions.
    if (m_sysTickArmed && m_cycleCount == m_sysTickAt) [[unlikely]]
        sysTickReachedZero();
    if (!m_thumb32Pending && m_maybePending)
        takePendingException();
}

template <bool whole, class Self>
[[gnu::always_inline]] inline void CM3Simulator::stepBody(Self &self)
{
    // whole: a plain register file, a Thumb-2 architecture and no first half pending.
    unsigned *const slot = m_plainSlots;
    if (whole || !m_thumb32Pending) [[likely]] {
        int n = 0;
        // A poll that its source deferred would answer 0.
        if (pollDue()) {
            m_pollDeferred = false;
            n = self.executePollForInterrupt(m_cycleCount);
        }
        if ((n | m_pendingException) != 0) [[unlikely]] {
            const bool wasRunning = m_running;
            enterPendingException(n);
            // When vector catch stopped the core on the entry, or an execution breakpoint holds
            // the handler's first instruction, the step ends before that instruction, as it
            // does after an entry at the end of a step.
            if ((wasRunning && !m_running) || self.executionBreakpointAt(storedPC()))
                return;
        }
        m_startSaved = false;
        if (!whole)
            saveInstructionStart();
    }
    m_inInstruction = true;
    m_pendingReturn = 0;
    try {
        if constexpr (whole) {
            const unsigned address = slot[ARMRegisters::r15] & ~1u;
            m_thisInstructionAddress = address;
            ARMPredecodedInstruction &entry = decodeCache()[(address >> 1) & m_decodeMask];
            if (m_watchedFetch && entry.address == address
                && entry.generation == std::uint32_t(m_watchedFetch->codeGeneration())
                && m_running && (m_nextAddress == 0xFFFFFFFFu || m_fetchOk[m_index])) [[likely]] {
                // The entry holds what memory holds and nothing has written its bytes or the
                // halfword after them since: the buffer would hand out its opcode (a unit it
                // holds for this address was read after the confirmation) and then hold
                // nextUnit. No buffered unit failed, so no hand-out would fault.
                runConfirmedEntry(entry);
            } else {
                const unsigned halfword = fetchShort(address);
                slot[ARMRegisters::r15] = address + 2;
                // Registers are kept for a fault's restore only where the instruction may fault
                // after writing some (an exception entry inside it keeps them itself).
                if (mayAccessData(halfword))
                    saveInstructionStart();
                if (halfword >= 0xE800) {
                    // Both halves of a 32-bit instruction in one pass, as two steps would take
                    // them: the first half only opens it, no poll comes between the halves.
                    m_instruction = halfword;
                    m_thumb32FirstHalfword = halfword;
                    m_thumb32Pending = true;
                    if (!m_running) [[unlikely]] {
                        m_inInstruction = false;
                        return;
                    }
                    m_thisInstructionAddress = address + 2;
                    const unsigned low = fetchShort(address + 2);
                    slot[ARMRegisters::r15] = address + 4;
                    // executeTHUMBInstruction's completion of a 32-bit instruction.
                    const std::uint32_t opcode = halfword << 16 | low;
                    m_instruction = opcode;
                    m_thisInstructionAddress = address;
                    executeOutsideOrInIT(
                        predecodedInAllocatedCache(ARMPredecodedInstruction::Thumb32, opcode));
                    m_thumb32Pending = false;
                } else {
                    // executeTHUMBInstruction's 16-bit instruction.
                    m_instruction = halfword;
                    executeOutsideOrInIT(
                        predecodedInAllocatedCache(ARMPredecodedInstruction::Thumb16, halfword));
                }
                // What ran from memory can run from its entry next time.
                if (m_watchedFetch && entry.address == address
                    && entry.generation != std::uint32_t(m_watchedFetch->codeGeneration()))
                    confirmEntry(entry);
            }
            ++m_cycleCount;
            if (m_traceEnabled || m_countEnabled)
                addTrace(true, true);
        } else {
            const unsigned address =
                (slot ? slot[ARMRegisters::r15] : m_registers->getRegister(ARMRegisters::r15)) & ~1u;
            m_thisInstructionAddress = address;
            unsigned halfword = fetchShort(address);
            if (slot) [[likely]] {
                slot[ARMRegisters::r15] = address + 2;
                if (halfword >= 0xE800 && !m_thumb32Pending && m_thumb2) {
                    // The first half of a 32-bit instruction only opens it: nothing executes,
                    // so nothing the rest of the step looks at can have changed.
                    m_instruction = halfword;
                    m_thumb32FirstHalfword = halfword;
                    m_thumb32Pending = true;
                    m_inInstruction = false;
                    return;
                }
            } else {
                m_registers->setRegister(ARMRegisters::r15, address + 2);
            }
            m_instruction = m_thumb32Pending
                                ? (m_thumb32FirstHalfword & 0xFFFF) << 16 | halfword
                                : halfword;
            executeTHUMBInstruction(halfword);
        }
    } catch (const MemoryError &) {
        m_inInstruction = false;
        m_pendingReturn = 0;
        restoreInstructionStart();
        executeException(5);
    } catch (const ExceptionRaised &) {
        m_pendingReturn = 0;
    }
    endStep();
}
