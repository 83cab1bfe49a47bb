// The core simulators bound to a memory-simulation plug-in's memory object: BaseSimulator holds
// what both kinds share (alignment rules, byte order, the fill of refused debugger reads, the
// texts of refused debugger writes, data-breakpoint matching), ARMBaseSimulator adds the classic
// core's virtual-memory layer and CP15, CM3BaseSimulator serves the Cortex-M core.
//
// Execution accesses of the running program are tested against the target's data breakpoints
// after they succeed; instruction fetches and debugger accesses never are. The Cortex-M core
// reaches the plug-in's plain memory inline (mapPlainMemory) only on pages that no data
// breakpoint of the access's kind touches, so that every access a breakpoint could match is
// still tested.
#pragma once

#include "arm/isa/ARMVirtualMemory.h"
#include "arm/isa/sim/ARMSimulator.h"
#include "arm/isa/sim/CM3Simulator.h"
#include "arm/target/ARMSimulatorMemoryInterface.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class ARMSimulatorTargetInterface;

// A data breakpoint's range, for a core that reaches plain memory inline: accesses to the pages
// it touches take the path that matches again.
struct SimulatorDataRange
{
    std::uint32_t address;
    std::uint32_t size;
};

// The plug-in's plain memory as a watched RAM of its own, and the page tables through which a
// core reaches it inline: the view's pages less those of read breakpoints (none while every
// read must be matched), the view's write grains (none where the plug-in lends the bytes for
// reading only or every write must be matched).
class PlainMemoryView
{
public:
    // Maps every whole page of the regions the plug-in lends out but keptOut (a page index, or
    // kKeepNone); false, and no view, where it lends no other.
    static constexpr unsigned kKeepNone = ~0u;
    bool map(PlainARMSimulatorMemoryFunction lookup, ARMSimulatorMemoryInterface *memory, bool writable,
             unsigned keptOut = kKeepNone);
    ARMSimulatorRAM *ram() const { return m_view.get(); }
    // Keeps the pages of the ranges (of every read or write, where the flags say so) off the
    // inline path; false without a view.
    bool keepDataPagesIndirect(const std::vector<SimulatorDataRange> &reads, bool allReads,
                               const std::vector<SimulatorDataRange> &writes, bool allWrites);
    ARMSimulatorRAM::PageTable readTable() const { return m_allReadsIndirect ? nullptr : m_readPages.data(); }
    ARMSimulatorRAM::WriteTable writeTable() const
    {
        return m_writable && !m_allWritesIndirect ? m_view->writeTable() : nullptr;
    }
    // The view whose write table writeTable is (null where it gives none).
    ARMSimulatorRAM *writeRAM() const { return writeTable() ? m_view.get() : nullptr; }

private:
    std::unique_ptr<ARMSimulatorRAM> m_view;
    std::vector<std::uint8_t *> m_readPages; // the view's pages less those of read breakpoints
    std::vector<unsigned> m_blockedReads, m_blockedWrites;
    bool m_writable = false;
    bool m_allReadsIndirect = false, m_allWritesIndirect = false;
};

class BaseSimulator
{
public:
    BaseSimulator(ARMSimulatorTargetInterface *target, ARMSimulatorMemoryInterface *memory, bool bigEndian);
    virtual ~BaseSimulator() = default;

    // Debugger accesses. Refused reads fill with 0xCD and raise nothing; refused writes raise
    // HException "Simulator memory write ..." with the address(es). The answer is false when
    // the classic core's memory-management unit does not translate the address.
    virtual bool debugPeekBytes(unsigned address, unsigned length, unsigned char *bytes);
    virtual bool debugPokeBytes(unsigned address, unsigned length, const unsigned char *bytes);
    virtual bool debugPeekShort(unsigned address, std::uint16_t &value);
    virtual bool debugPokeShort(unsigned address, std::uint16_t value);
    virtual bool debugPeekWord(unsigned address, std::uint32_t &value);
    virtual bool debugPokeWord(unsigned address, std::uint32_t value);
    // Whether the current unaligned access must trap (no access is made then), and whether
    // the architecture reads and writes unaligned halfwords and words as bytes.
    virtual bool trapOnUnaligned() = 0;
    virtual bool hasUnalignedAccess() = 0;

    // Execution accesses: the plug-in's answer; a success is matched against the data
    // breakpoints.
    bool peekByte(unsigned address, std::uint8_t &value);
    bool pokeByte(unsigned address, unsigned value);
    bool peekShort(unsigned address, std::uint16_t &value);
    bool pokeShort(unsigned address, unsigned value);
    bool peekWord(unsigned address, std::uint32_t &value);
    bool pokeWord(unsigned address, unsigned value);
    // Instruction fetches, straight from the plug-in.
    bool fetchWord(unsigned address, std::uint32_t &value) { return memory->peekWord(address, &value); }
    bool fetchShort(unsigned address, std::uint16_t &value) { return memory->peekShort(address, &value); }

    ARMSimulatorMemoryInterface *memoryObject() const { return memory; }
    // The plug-in's optional look-up of its plain memory (null: none).
    void setPlainMemoryLookup(PlainARMSimulatorMemoryFunction lookup) { plainLookup = lookup; }
    // The plug-in's optional forecast of its next interrupt request (null: none, every
    // instruction polls).
    void setInterruptForecast(NextARMSimulatorInterruptFunction forecast)
    {
        interruptForecast = forecast;
        pollFrom = 0;
    }
    // After anything that may change the plug-in's requests (a write, reset, erase): the next
    // instruction polls again, also when the core was told to defer its polls.
    void forgetInterruptForecast()
    {
        pollFrom = 0;
        if (interruptForecast)
            interruptPollRequested();
    }
    // The plug-in's poll, made only from the cycle count its forecast gave on.
    [[gnu::always_inline]] std::uint32_t pollInterrupt(std::uint32_t cycleCount)
    {
        if (cycleCount < pollFrom) [[likely]]
            return 0;
        const std::uint32_t request = memory->pollForInterrupt(cycleCount);
        if (interruptForecast)
            pollFrom = interruptForecast(memory, cycleCount);
        return request;
    }
    // The same for a core that can defer its polls: with the forecast, deferTo(count) tells it
    // to make no poll before count (the polls it leaves out are those pollInterrupt would answer
    // 0 without asking the plug-in), so that its run loop runs to that count.
    template <class DeferTo>
    [[gnu::always_inline]] std::uint32_t pollInterrupt(std::uint32_t cycleCount, DeferTo deferTo)
    {
        const std::uint32_t request = pollInterrupt(cycleCount);
        if (pollFrom > cycleCount)
            deferTo(cycleCount + std::min(pollFrom - cycleCount, 0x7FFFFFFFu));
        return request;
    }

    // A write reached the plug-in's memory past the core (erase, eraseAll, reset): the watched
    // view of its plain memory, when there is one, learns of it.
    void noteWritten(std::uint32_t address, std::uint32_t length)
    {
        if (view)
            view->noteWritten(address, length);
    }
    void forgetWatches()
    {
        if (view)
            view->forgetWatches();
    }

protected:
    // forgetInterruptForecast's word to a core that defers its polls.
    virtual void interruptPollRequested() {}
    // An execution access has matched a data breakpoint: the run stops after the instruction.
    virtual void dataBreakpointMatched() {}
    void match(unsigned address, unsigned value, unsigned size, bool read);
    bool alignedPeekWord(unsigned address, std::uint32_t &value);
    bool unalignedPeekWord(unsigned address, std::uint32_t &value);
    bool alignedPeekShort(unsigned address, std::uint16_t &value);
    bool unalignedPeekShort(unsigned address, std::uint16_t &value);
    bool alignedPokeWord(unsigned address, unsigned value);
    bool unalignedPokeWord(unsigned address, unsigned value);
    bool alignedPokeShort(unsigned address, unsigned value);
    bool unalignedPokeShort(unsigned address, unsigned value);

    ARMSimulatorTargetInterface *target;
    ARMSimulatorMemoryInterface *memory;
    bool bigEndian;
    // Set while the core's own bookkeeping reaches memory: such accesses match nothing.
    bool quiet = false;
    PlainARMSimulatorMemoryFunction plainLookup = nullptr;
    NextARMSimulatorInterruptFunction interruptForecast = nullptr;
    std::uint32_t pollFrom = 0; // polls below this count answer 0
    // The plug-in's plain memory as a watched view (null: none), told of every write.
    ARMSimulatorRAM *view = nullptr;
};

// The classic cores (ARMv4T to ARMv7-A/R).
class ARMBaseSimulator final : public BaseSimulator, public ARMSimulator, public ARM::VirtualMemory
{
public:
    ARMBaseSimulator(ARMSimulatorTargetInterface *target, ARMSimulatorMemoryInterface *memory,
                     ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                     ARM::ARMCoreType coreType, bool bigEndian);

    bool debugPeekBytes(unsigned address, unsigned length, unsigned char *bytes) override;
    bool debugPokeBytes(unsigned address, unsigned length, const unsigned char *bytes) override;
    bool debugPeekShort(unsigned address, std::uint16_t &value) override;
    bool debugPeekWord(unsigned address, std::uint32_t &value) override;
    bool trapOnUnaligned() override { return false; }
    bool hasUnalignedAccess() override;
    bool rotatesUnalignedWordLoads() override { return !hasUnalignedAccess(); }

    void step() override { stepAs(*this); }
    // The target's execution breakpoints, for the step that takes an IRQ or FIQ.
    bool executionBreakpointAt(unsigned address) const;
    void stepWholeInstruction() override { stepWholeAs(*this); }
    // Steps as the target's run loop does: its breakpoint test after each instruction.
    unsigned runSteps(unsigned maxSteps) override;
    bool continueAfterStep() override;
    // For the core's ARM-state blocks: continueAfterStep would answer m_running after each
    // instruction whose next pc lies in [first, last] (no breakpoint matched, none to test there).
    static constexpr bool kRunsARMBlocksWithItsTest = true;
    bool continuesThroughARMBlock(unsigned first, unsigned last) override;
    // While no breakpoint is matched and the target's breakpoint lists are those of the last
    // run, which is all continuesThroughARMBlock looks at.
    bool armBlockTestsStillHold() override;
    // CP15 c1 switches the memory-management unit, and with it the watched view below (so do a
    // reset and the debugger's write of c1).
    void reset() override;
    void executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc, unsigned opc2,
                    unsigned CRm) override;

    // With a little-endian plug-in that exports its plain memory, on a core without Thumb-2:
    // the 64 KiB pages wholly inside its plain regions become a watched view while the
    // memory-management unit is off (CP15 c1 bit 0 clear: addresses are physical), so that the
    // core runs confirmed decode-cache entries and ARM-state blocks from them and reads them
    // inline (and, with writable, writes them inline where no code is watched). Every other
    // access still reaches the plug-in, and with the unit on every access does.
    void mapPlainMemory(bool writable);
    // The data breakpoints' ranges: accesses to pages they touch take the plug-in's path again,
    // where they are matched (everywhere: all of that kind do).
    void keepDataPagesIndirect(const std::vector<SimulatorDataRange> &reads, bool allReads,
                               const std::vector<SimulatorDataRange> &writes, bool allWrites);
    // A refused load or store (or one the memory-management unit does not translate) throws
    // MemoryError, which the core turns into a data abort with the fault status and address
    // in CP15 c5 and c6.
    void executePokeByte(unsigned address, unsigned value) override;
    void executePokeShort(unsigned address, unsigned value) override;
    void executePokeWord(unsigned address, unsigned value) override;
    unsigned executePeekByte(unsigned address) override;
    unsigned executePeekShort(unsigned address) override;
    unsigned executePeekWord(unsigned address) override;
    // The plug-in's poll, deferred by its forecast while the mode and mask bits stay (a change
    // of the masks polls at once, so that a line latched or raised while masked is taken where
    // it was before).
    int executePollForInterrupt(unsigned cycleCount) override
    {
        return int(pollInterrupt(cycleCount, [this](std::uint32_t at) { pollAgainAt(at); }));
    }
    bool executeFetchWord(unsigned address, std::uint32_t &word) override;
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override;

    unsigned getCP15Register(unsigned reg, unsigned opcode2) override;
    void setCP15Register(unsigned reg, unsigned opcode2, unsigned value) override;
    bool fetchPhysicalShort(unsigned address, std::uint16_t *value) override;
    bool fetchPhysicalWord(unsigned address, std::uint32_t *value) override;
    bool accessPhysicalBytes(bool write, unsigned address, unsigned count, std::uint8_t *buffer) override;
    bool accessPhysicalShorts(bool write, unsigned address, unsigned count, std::uint16_t *buffer) override;
    bool accessPhysicalWords(bool write, unsigned address, unsigned count, std::uint32_t *buffer) override;

protected:
    void interruptPollRequested() override { requestInterruptPoll(); }
    // The run goes on to the test after the step: an ARM-state block ends after the access
    // (it looks at the poll's state after each access that leaves plain memory).
    void dataBreakpointMatched() override { requestInterruptPoll(); }

private:
    // The plug-in refused a physical execution access: an external abort at address.
    bool refused(unsigned address);
    // The view in use where it is mapped and the memory-management unit is off; else none.
    void useViewForTranslation();
    void enableViewPages();

    bool inDebugAccess = false;
    PlainMemoryView m_plain;
    // The serial of the target's breakpoint lists that armBlockTestsStillHold last saw (0: none).
    std::uint64_t testedListsSerial = 0;
};

// The Cortex-M cores (ARMv6-M, ARMv7-M, ARMv7E-M). A refused load or store throws MemoryError,
// which the core turns into a BusFault. The system control space (0xE000E000 to 0xE000EFFF) is
// the core's own: the words the core does not model itself (VTOR, SHCSR, the priorities, ...)
// are kept here, not in the plug-in, and the debugger sees the space as the program does.
class CM3BaseSimulator final : public BaseSimulator, public CM3Simulator
{
public:
    CM3BaseSimulator(ARMSimulatorTargetInterface *target, ARMSimulatorMemoryInterface *memory,
                     ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                     ARM::ARMCoreType coreType, bool bigEndian);

    bool debugPeekBytes(unsigned address, unsigned length, unsigned char *bytes) override;
    bool debugPokeBytes(unsigned address, unsigned length, const unsigned char *bytes) override;
    bool debugPeekShort(unsigned address, std::uint16_t &value) override;
    bool debugPokeShort(unsigned address, std::uint16_t value) override;
    bool debugPeekWord(unsigned address, std::uint32_t &value) override;
    bool debugPokeWord(unsigned address, std::uint32_t value) override;
    bool trapOnUnaligned() override;
    bool hasUnalignedAccess() override;

    void step() override { stepAs(*this); }
    // The target's execution breakpoints, for the step that enters an exception.
    bool executionBreakpointAt(unsigned address) const;
    void stepWholeInstruction() override { stepWholeAs(*this); }
    // Steps as the target's run loop does: its breakpoint test after each instruction.
    unsigned runSteps(unsigned maxSteps) override;
    bool continueAfterStep() override;
    // For the core's blocks: continueAfterStep would answer m_running after each instruction
    // whose next pc lies in [first, last] (no breakpoint matched, none to test there).
    bool continuesThroughBlock(unsigned first, unsigned last) override;
    // While no breakpoint is matched and the target's breakpoint lists are those of the last
    // run, which is all continuesThroughBlock looks at.
    bool blockTestsStillHold() override;
    void executePokeByte(unsigned address, unsigned value) override;
    void executePokeShort(unsigned address, unsigned value) override;
    void executePokeWord(unsigned address, unsigned value) override;
    unsigned executePeekByte(unsigned address) override;
    unsigned executePeekShort(unsigned address) override;
    unsigned executePeekWord(unsigned address) override;
    // The plug-in's poll, deferred by its forecast.
    int executePollForInterrupt(unsigned cycleCount) override
    {
        return int(pollInterrupt(cycleCount, [this](std::uint32_t at) { pollAgainAt(at); }));
    }
    bool executeFetchWord(unsigned address, std::uint32_t &word) override;
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override;

    // The program's accesses to the system control space match data breakpoints once, with
    // the value the program saw or wrote; the core's own reads and writes of its system
    // registers (SHCSR, VTOR, CCR, AIRCR, the priorities, the reset vectors) match none.
    unsigned systemSpaceRead(unsigned address, unsigned size) override;
    void systemSpaceWrite(unsigned address, unsigned value, unsigned size) override;
    unsigned readSystemRegister(unsigned address) override;
    void writeSystemRegister(unsigned address, unsigned value) override;

    static constexpr std::uint32_t kSystemSpace = 0xE000E000u;
    static constexpr std::uint32_t kSystemSpaceSize = 0x1000u;

    // With a little-endian plug-in that exports its plain memory: the 64 KiB pages wholly inside
    // its plain regions become a watched view, so that the core runs confirmed decode-cache
    // entries from them and reads them inline (and, with writable, writes them inline where no
    // code is watched). Every other access still reaches the plug-in.
    void mapPlainMemory(bool writable);
    // The data breakpoints' ranges: accesses to pages they touch take the plug-in's path again,
    // where they are matched (everywhere: all of that kind do).
    using DataRange = SimulatorDataRange;
    void keepDataPagesIndirect(const std::vector<DataRange> &reads, bool allReads,
                               const std::vector<DataRange> &writes, bool allWrites);

protected:
    void interruptPollRequested() override { requestInterruptPoll(); }
    void dataBreakpointMatched() override { endRunAfterInstruction(); }

private:
    // A fetch outside the plain region in use: asks the plug-in for the plain region holding
    // address, once per 64 KiB page without one, and reads the next fetches there.
    void lookUpPlainFetchRegion(unsigned address);
    std::uint32_t plainMissPage = 0xFFFFFFFFu;
    // The serial of the target's breakpoint lists that blockTestsStillHold last saw (0: none).
    std::uint64_t testedListsSerial = 0;

    static bool inSystemSpace(unsigned address, unsigned length)
    {
        return address - kSystemSpace < kSystemSpaceSize && length <= kSystemSpaceSize - (address - kSystemSpace);
    }
    // A refused load or store: the bus fault's record, then MemoryError.
    [[noreturn]] void refused(unsigned address);
    // The words of the space that the core keeps in memory, little-endian.
    unsigned storedRead(unsigned address, unsigned size) const;
    void storedWrite(unsigned address, unsigned value, unsigned size);
    // The program's view of the space, without matching.
    unsigned viewRead(unsigned address, unsigned size);
    void viewWrite(unsigned address, unsigned value, unsigned size);

    std::uint8_t m_systemSpace[kSystemSpaceSize] = {};

    void enableViewPages();

    PlainMemoryView m_plain;
};
