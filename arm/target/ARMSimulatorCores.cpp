/*
 * Connects the classic ARM cores and the CM3 cores to a plug-in memory object, adding data
 * breakpoints, alignment rules and debugger access. A program access goes from the execute
 * functions, through address translation on the classic cores, to the BaseSimulator accessors,
 * which touch the memory and then test breakpoints. Debugger accesses take separate paths without
 * that test. Plain memory lent by the plug-in is also mapped by pages into a view for direct
 * access; pages with watched data are held back from it, and the classic cores give up the whole
 * view while translation is on.
 */
#include "arm/target/ARMSimulatorCores.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "foundation/HException.h"

#include <cstring>

// ---- BaseSimulator: debugger accesses ----------------------------------------------------------

BaseSimulator::BaseSimulator(ARMSimulatorTargetInterface *owner, ARMSimulatorMemoryInterface *memoryObject,
                             bool big)
    : target(owner), memory(memoryObject), bigEndian(big)
{
}

// A debugger read does not report failure: when the memory refuses it, the whole buffer is filled
// with 0xCD and the result is still true. The short and word reads below do the same with their
// value.
bool BaseSimulator::debugPeekBytes(unsigned address, unsigned length, unsigned char *bytes)
{
    if (!memory->peekBytes(address, length, bytes))
        std::memset(bytes, 0xCD, length);
    return true;
}

// The interrupt forecast is dropped before the memory is touched, and the range goes to
// noteWritten before a failure is thrown, so a write refused part way is still accounted for.
bool BaseSimulator::debugPokeBytes(unsigned address, unsigned length, const unsigned char *bytes)
{
    forgetInterruptForecast();
    const bool ok = memory->pokeBytes(address, length, bytes);
    noteWritten(address, length);
    if (!ok)
        throw HException(QString::asprintf("Simulator memory write 0x%08x-0x%08x failed", address,
                                           unsigned(address + length - 1)));
    return true;
}

bool BaseSimulator::debugPeekShort(unsigned address, std::uint16_t &value)
{
    if (!memory->peekShort(address, &value))
        value = 0xCDCD;
    return true;
}

bool BaseSimulator::debugPokeShort(unsigned address, std::uint16_t value)
{
    forgetInterruptForecast();
    const bool ok = memory->pokeShort(address, value);
    noteWritten(address, 2);
    if (!ok)
        throw HException(QString::asprintf("Simulator memory write short 0x%08x failed", address));
    return true;
}

bool BaseSimulator::debugPeekWord(unsigned address, std::uint32_t &value)
{
    if (!memory->peekWord(address, &value))
        value = 0xCDCDCDCDu;
    return true;
}

bool BaseSimulator::debugPokeWord(unsigned address, std::uint32_t value)
{
    forgetInterruptForecast();
    const bool ok = memory->pokeWord(address, value);
    noteWritten(address, 4);
    if (!ok)
        throw HException(QString::asprintf("Simulator memory write word 0x%08x failed", address));
    return true;
}

// ---- BaseSimulator: execution accesses -----------------------------------------------------

void BaseSimulator::match(unsigned address, unsigned value, unsigned size, bool read)
{
    // quiet silences matching for accesses that are not the program's own. Asking first whether
    // data breakpoints exist spares the comparison when there are none.
    if (!quiet && target->hasDataBreakpoints() && target->matchDataBreakpoints(address, value, size, read))
        dataBreakpointMatched();
}

bool BaseSimulator::peekByte(unsigned address, std::uint8_t &value)
{
    if (!memory->peekByte(address, &value))
        return false;
    // Matching needs the value, so it follows the read; a refused access returns earlier and
    // matches nothing.
    match(address, value, 1, true);
    return true;
}

bool BaseSimulator::pokeByte(unsigned address, unsigned value)
{
    forgetInterruptForecast();
    if (!memory->pokeByte(address, std::uint8_t(value)))
        return false;
    // Unlike the debugger's writes, a refused write by the program is not reported to noteWritten.
    noteWritten(address, 1);
    // Just the stored bits are compared: a byte store of 0x1234 matches as 0x34.
    match(address, value & 0xFF, 1, false);
    return true;
}

bool BaseSimulator::alignedPeekWord(unsigned address, std::uint32_t &value)
{
    if (!memory->peekWord(address, &value))
        return false;
    match(address, value, 4, true);
    return true;
}

bool BaseSimulator::unalignedPeekWord(unsigned address, std::uint32_t &value)
{
    std::uint8_t b[4];
    if (!memory->peekBytes(address, 4, b))
        return false;
    // Bytes 11 22 33 44 in rising addresses read as 0x44332211 on a little-endian core and
    // 0x11223344 on a big-endian one.
    value = bigEndian ? std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]
                      : std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
    match(address, value, 4, true);
    return true;
}

bool BaseSimulator::alignedPeekShort(unsigned address, std::uint16_t &value)
{
    if (!memory->peekShort(address, &value))
        return false;
    match(address, value, 2, true);
    return true;
}

bool BaseSimulator::unalignedPeekShort(unsigned address, std::uint16_t &value)
{
    std::uint8_t b[2];
    if (!memory->peekBytes(address, 2, b))
        return false;
    value = bigEndian ? std::uint16_t(b[0] << 8 | b[1]) : std::uint16_t(b[1] << 8 | b[0]);
    match(address, value, 2, true);
    return true;
}

bool BaseSimulator::alignedPokeWord(unsigned address, unsigned value)
{
    forgetInterruptForecast();
    if (!memory->pokeWord(address, value))
        return false;
    noteWritten(address, 4);
    match(address, value, 4, false);
    return true;
}

bool BaseSimulator::unalignedPokeWord(unsigned address, unsigned value)
{
    std::uint8_t b[4];
    // The reverse of unalignedPeekWord: 0x11223344 is laid out as 44 33 22 11, or as 11 22 33 44
    // when big-endian.
    for (unsigned i = 0; i < 4; ++i)
        b[bigEndian ? 3 - i : i] = std::uint8_t(value >> (8 * i));
    forgetInterruptForecast();
    if (!memory->pokeBytes(address, 4, b))
        return false;
    noteWritten(address, 4);
    match(address, value, 4, false);
    return true;
}

bool BaseSimulator::alignedPokeShort(unsigned address, unsigned value)
{
    forgetInterruptForecast();
    if (!memory->pokeShort(address, std::uint16_t(value)))
        return false;
    noteWritten(address, 2);
    match(address, value & 0xFFFF, 2, false);
    return true;
}

bool BaseSimulator::unalignedPokeShort(unsigned address, unsigned value)
{
    std::uint8_t b[2];
    b[bigEndian ? 1 : 0] = std::uint8_t(value);
    b[bigEndian ? 0 : 1] = std::uint8_t(value >> 8);
    forgetInterruptForecast();
    if (!memory->pokeBytes(address, 2, b))
        return false;
    noteWritten(address, 2);
    match(address, value & 0xFFFF, 2, false);
    return true;
}

// An unaligned access traps (no access), goes byte-wise where the architecture allows it, or
// else reaches the aligned unit: any rotation of the value is the core's.
bool BaseSimulator::peekWord(unsigned address, std::uint32_t &value)
{
    if (!(address & 3))
        return alignedPeekWord(address, value);
    // The trap is asked for before the byte-wise access, because a core can support unaligned
    // accesses and still be set to trap them.
    if (trapOnUnaligned())
        return false;
    if (hasUnalignedAccess())
        return unalignedPeekWord(address, value);
    // A read at 0x1002 becomes a read at 0x1000, and data breakpoints are given that aligned
    // address as well.
    return alignedPeekWord(address & ~3u, value);
}

bool BaseSimulator::pokeWord(unsigned address, unsigned value)
{
    if (!(address & 3))
        return alignedPokeWord(address, value);
    if (trapOnUnaligned())
        return false;
    if (hasUnalignedAccess())
        return unalignedPokeWord(address, value);
    return alignedPokeWord(address & ~3u, value);
}

bool BaseSimulator::peekShort(unsigned address, std::uint16_t &value)
{
    if (!(address & 1))
        return alignedPeekShort(address, value);
    if (trapOnUnaligned())
        return false;
    if (hasUnalignedAccess())
        return unalignedPeekShort(address, value);
    return alignedPeekShort(address & ~1u, value);
}

bool BaseSimulator::pokeShort(unsigned address, unsigned value)
{
    if (!(address & 1))
        return alignedPokeShort(address, value);
    if (trapOnUnaligned())
        return false;
    if (hasUnalignedAccess())
        return unalignedPokeShort(address, value);
    return alignedPokeShort(address & ~1u, value);
}

// ---- ARMBaseSimulator ------------------------------------------------------------------------

ARMBaseSimulator::ARMBaseSimulator(ARMSimulatorTargetInterface *owner, ARMSimulatorMemoryInterface *memoryObject,
                                   ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                                   ARM::ARMCoreType coreType, bool big)
    : BaseSimulator(owner, memoryObject, big), ARMSimulator(registers, architecture, coreType, big)
{
}

bool ARMBaseSimulator::executionBreakpointAt(unsigned address) const
{
    return target && target->hasExecutionBreakpointAt(address);
}

bool ARMBaseSimulator::hasUnalignedAccess()
{
    // Bit 22 of CP15 register 1 is the ARMv6 U bit. The program can change it while it runs, so it
    // is looked up afresh here and not remembered.
    return m_architecture == ARM::v6 && (m_cp15[1][0] & (1u << 22));
}

namespace {
// Sets a flag for the length of one debugger access.
struct DebugAccess
{
    // The destructor clears the flag and does not restore an earlier value, so these guards must
    // not be nested. It also clears it when a debugger write throws.
    explicit DebugAccess(bool &flag) : flag(flag) { flag = true; }
    ~DebugAccess() { flag = false; }
    bool &flag;
};
} // namespace

// The debugger gives virtual addresses, so its accesses go through the same translation layer as
// the program's. inDebugAccess tells the accessPhysical functions at the far end to use the
// debugger's accessors, which neither match breakpoints nor record an abort.
bool ARMBaseSimulator::debugPeekBytes(unsigned address, unsigned length, unsigned char *bytes)
{
    DebugAccess access(inDebugAccess);
    return accessVirtualBytes(false, address, length, bytes);
}

bool ARMBaseSimulator::debugPokeBytes(unsigned address, unsigned length, const unsigned char *bytes)
{
    DebugAccess access(inDebugAccess);
    // The layer takes one buffer for both directions; a write only reads it.
    return accessVirtualBytes(true, address, length, const_cast<unsigned char *>(bytes));
}

bool ARMBaseSimulator::debugPeekShort(unsigned address, std::uint16_t &value)
{
    DebugAccess access(inDebugAccess);
    return accessVirtualShorts(false, address, 1, &value);
}

bool ARMBaseSimulator::debugPeekWord(unsigned address, std::uint32_t &value)
{
    DebugAccess access(inDebugAccess);
    return accessVirtualWords(false, address, 1, &value);
}

// The result is false on purpose: callers write "ok || refused(address)", which records the abort
// and passes the failure up in one expression.
bool ARMBaseSimulator::refused(unsigned address)
{
    // The plug-in refused the physical access: an external abort (status 8), unless the
    // translation already recorded its own fault.
    setFaultRegisters(0, 0x8, address);
    return false;
}

// A failed access leaves the instruction by MemoryError, here and in the other execute functions.
// The value is first narrowed into a local, because the layer works on a buffer of the access
// size.
void ARMBaseSimulator::executePokeByte(unsigned address, unsigned value)
{
    std::uint8_t b = std::uint8_t(value);
    if (!accessVirtualBytes(true, address, 1, &b))
        throw MemoryError();
}

void ARMBaseSimulator::executePokeShort(unsigned address, unsigned value)
{
    std::uint16_t h = std::uint16_t(value);
    if (!accessVirtualShorts(true, address, 1, &h))
        throw MemoryError();
}

void ARMBaseSimulator::executePokeWord(unsigned address, unsigned value)
{
    std::uint32_t w = value;
    if (!accessVirtualWords(true, address, 1, &w))
        throw MemoryError();
}

unsigned ARMBaseSimulator::executePeekByte(unsigned address)
{
    std::uint8_t b = 0;
    if (!accessVirtualBytes(false, address, 1, &b))
        throw MemoryError();
    return b;
}

unsigned ARMBaseSimulator::executePeekShort(unsigned address)
{
    std::uint16_t h = 0;
    if (!accessVirtualShorts(false, address, 1, &h))
        throw MemoryError();
    return h;
}

unsigned ARMBaseSimulator::executePeekWord(unsigned address)
{
    std::uint32_t w = 0;
    if (!accessVirtualWords(false, address, 1, &w))
        throw MemoryError();
    return w;
}

[[gnu::always_inline]] inline bool ARMBaseSimulator::continueAfterStep()
{
    // After every instruction of a run: the PC straight from a plain file, the test inline.
    const unsigned *file = plainSlots();
    // Slot r15 can be read directly only while the registers are in a plain file; otherwise
    // storedPC supplies the PC.
    const unsigned pc = file ? file[ARMRegisters::r15] : storedPC();
    if (!target->mayStopAfterStepAt(pc)) [[likely]]
        return m_running;
    // mayStopAfterStepAt is just a filter. When it says a stop is possible, the full check decides
    // whether the run goes on.
    return target->checkBreakpointsAfterStep();
}
unsigned ARMBaseSimulator::runSteps(unsigned maxSteps) { return runStepsAs(*this, maxSteps); }

// A block may skip the test after each instruction only if the target cannot stop at an address
// from first to last.
bool ARMBaseSimulator::continuesThroughARMBlock(unsigned first, unsigned last)
{
    return !target->mayStopAfterStepIn(first, last);
}
// The answer for a block stays good until the target's stop tests change; testedListsSerial marks
// the state in which they were asked.
bool ARMBaseSimulator::armBlockTestsStillHold() { return target->stopTestsHoldSince(testedListsSerial); }

void ARMBaseSimulator::executeMCR(unsigned opc1, unsigned CRn, unsigned value, unsigned coproc,
                                  unsigned opc2, unsigned CRm)
{
    ARMSimulator::executeMCR(opc1, CRn, value, coproc, opc2, CRm);
    // CP15 register 1 holds the enable bit of the translation unit, so a write to it may turn the
    // direct pages on or off. That must happen before the next data access, which could otherwise
    // use a virtual address in the view.
    if (coproc == 15 && CRn == 1)
        useViewForTranslation();
}

void ARMBaseSimulator::reset()
{
    ARMSimulator::reset();
    useViewForTranslation(); // the unit is off after a reset
}

// ---- The watched view of the plain memory, and the classic core's use of it ------------------

namespace {
// The 64 KiB pages of a range (the two ends included, wrapping at 4 GiB).
template <class Visit> void forEachViewPage(const SimulatorDataRange &range, Visit visit)
{
    if (range.size == 0)
        return;
    // The sum is kept in 64 bits so that a range over the top is still walked upwards. Address
    // 0xFFFFFFFE with size 4 ends at 0x100000001, which gives pages 0xFFFF and 0x10000, and the
    // mask turns the latter into page 0. An empty range has returned above, since its last byte
    // would lie before its first.
    const std::uint64_t last = std::uint64_t(range.address) + range.size - 1;
    for (std::uint64_t page = range.address >> ARMSimulatorRAM::kPageBits; page <= last >> ARMSimulatorRAM::kPageBits;
         ++page)
        visit(unsigned(page & ((1u << (32 - ARMSimulatorRAM::kPageBits)) - 1)));
}

} // namespace

// Builds a fresh view from the regions the lookup reports and returns false if no whole page was
// found. The new view replaces the old one only at the end, so a failed call leaves the earlier
// view in place.
bool PlainMemoryView::map(PlainARMSimulatorMemoryFunction lookup, ARMSimulatorMemoryInterface *memory, bool writable,
                          unsigned keptOut)
{
    auto mapped = std::make_unique<ARMSimulatorRAM>();
    constexpr std::uint64_t kPage = ARMSimulatorRAM::kPageSize;
    bool any = false;
    // Every region holding a whole page holds that page's first address: probing the first
    // address of each page not yet covered finds them all.
    for (std::uint64_t at = 0; at < 0x100000000ull;) {
        std::uint32_t start = 0, size = 0;
        const std::uint8_t *bytes = nullptr;
        // Besides a refusal, this rejects a region that does not contain the probed address or
        // that runs past 4 GiB. A start above at makes the unsigned difference huge, so the one
        // comparison covers both sides.
        if (!lookup(memory, std::uint32_t(at), &start, &size, &bytes) || !bytes || size == 0
            || at - start >= size || std::uint64_t(start) + size > 0x100000000ull) {
            at += kPage;
            continue;
        }
        const std::uint64_t end = std::uint64_t(start) + size;
        // Only pages lying wholly in the region are mapped. With 64 KiB pages, a region at
        // 0x20000000 of size 0x18000 gives page 0x2000; the half page behind it stays with the
        // memory layer.
        for (std::uint64_t page = at; page + kPage <= end; page += kPage) {
            if ((page >> ARMSimulatorRAM::kPageBits) == keptOut)
                continue;
            // The plug-in lets the target store into these bytes itself only when writable.
            mapped->mapExternalPage(unsigned(page >> ARMSimulatorRAM::kPageBits),
                                    const_cast<std::uint8_t *>(bytes + (page - start)));
            any = true;
        }
        // Goes on at the next page boundary, 0x20020000 for a region ending at 0x20018000. The
        // region contains at, so end lies beyond it and the loop advances.
        at = (end + kPage - 1) & ~(kPage - 1);
    }
    if (!any)
        return false;
    m_view = std::move(mapped);
    m_writable = writable;
    const ARMSimulatorRAM::PageTable pages = m_view->pageTable();
    // Reads use a copy of the page table. An entry can then be cleared to block a page while the
    // view's own table keeps the pointer needed to restore it.
    m_readPages.assign(pages, pages + (std::size_t(1) << (32 - ARMSimulatorRAM::kPageBits)));
    // The lists name pages blocked in the previous view, and the new tables start with nothing
    // blocked.
    m_blockedReads.clear();
    m_blockedWrites.clear();
    return true;
}

// Replaces the set of pages whose accesses must take the memory layer, where breakpoints are
// matched. Whole pages are blocked: a watched word at 0x20001000 takes all of page 0x2000 off the
// direct path. After a true result the core has to be given the tables again, as both callers do
// through enableViewPages.
bool PlainMemoryView::keepDataPagesIndirect(const std::vector<SimulatorDataRange> &reads, bool allReads,
                                            const std::vector<SimulatorDataRange> &writes, bool allWrites)
{
    if (!m_view)
        return false;
    const ARMSimulatorRAM::PageTable pages = m_view->pageTable();
    // The previous set is undone first, so that a page no longer watched becomes direct again and
    // the new set starts from the full tables.
    for (const unsigned page : m_blockedReads)
        m_readPages[page] = pages[page];
    for (const unsigned page : m_blockedWrites)
        m_view->blockDirectWrites(page, false);
    m_blockedReads.clear();
    m_blockedWrites.clear();
    for (const SimulatorDataRange &r : reads)
        forEachViewPage(r, [&](unsigned page) {
            // A page that is not mapped, or that an earlier range has already cleared, is null
            // here, so m_blockedReads lists a page once even if several ranges share it.
            if (m_readPages[page]) {
                m_readPages[page] = nullptr;
                m_blockedReads.push_back(page);
            }
        });
    for (const SimulatorDataRange &r : writes)
        forEachViewPage(r, [&](unsigned page) {
            m_view->blockDirectWrites(page, true);
            m_blockedWrites.push_back(page);
        });
    m_allReadsIndirect = allReads;
    m_allWritesIndirect = allWrites;
    return true;
}

void ARMBaseSimulator::mapPlainMemory(bool writable)
{
    // Only the ARM-state run of a core without Thumb-2 runs confirmed entries with the target's
    // test after each step.
    if (!plainLookup || bigEndian || ARM::hasThumb2(m_architecture))
        return;
    // If nothing can be mapped, the core goes on using the memory layer for its data.
    if (!m_plain.map(plainLookup, memory, writable))
        return;
    view = m_plain.ram();
    useViewForTranslation();
}

// Called wherever bit 0 of CP15 register 1, the enable bit of the translation unit, may have
// changed, and once after mapping. Without a view, or with the unit on, it passes null to
// watchCodeIn and takes the direct pages away.
void ARMBaseSimulator::useViewForTranslation()
{
    // With the unit on, a virtual address is not the view's: every access takes the layer.
    ARMSimulatorRAM *const use = !(m_cp15[1][0] & 1) ? m_plain.ram() : nullptr;
    watchCodeIn(use);
    if (use)
        enableViewPages();
    else
        enableDirectPages(nullptr, nullptr);
}

void ARMBaseSimulator::enableViewPages()
{
    // The enable bit is tested here too, because keepDataPagesIndirect can come at any time: a
    // breakpoint changed while translation is on must not bring the direct pages back.
    if (!m_plain.ram() || (m_cp15[1][0] & 1))
        return;
    enableDirectPages(m_plain.readTable(), m_plain.writeTable(), m_plain.writeRAM());
}

void ARMBaseSimulator::keepDataPagesIndirect(const std::vector<SimulatorDataRange> &reads, bool allReads,
                                             const std::vector<SimulatorDataRange> &writes, bool allWrites)
{
    if (m_plain.keepDataPagesIndirect(reads, allReads, writes, allWrites))
        enableViewPages();
}

bool ARMBaseSimulator::executeFetchWord(unsigned address, std::uint32_t &word)
{
    return fetchVirtualWord(address, &word);
}

bool ARMBaseSimulator::executeFetchShort(unsigned address, std::uint16_t &halfword)
{
    return fetchVirtualShort(address, &halfword);
}

unsigned ARMBaseSimulator::getCP15Register(unsigned reg, unsigned opcode2)
{
    // The masks keep the indexes inside the register array, so register 17 reads as register 1.
    return m_cp15[reg & 15][opcode2 & 3];
}

void ARMBaseSimulator::setCP15Register(unsigned reg, unsigned opcode2, unsigned value)
{
    m_cp15[reg & 15][opcode2 & 3] = value;
    // Setting the register from outside has to switch the view just as the program's MCR does. The
    // masked number is compared, since that is the register written.
    if ((reg & 15) == 1)
        useViewForTranslation();
}

// Instruction fetches go straight to the memory object and so do not trip data breakpoints.
bool ARMBaseSimulator::fetchPhysicalShort(unsigned address, std::uint16_t *value)
{
    return memory->peekShort(address, value);
}

bool ARMBaseSimulator::fetchPhysicalWord(unsigned address, std::uint32_t *value)
{
    return memory->peekWord(address, value);
}

// In a debugger access the whole count is transferred and the debugger's rules hold: filler for
// unreadable bytes, an exception for a refused write. Otherwise one byte is moved, matching the
// count of 1 that the execute functions pass, and a refusal is recorded as an abort.
bool ARMBaseSimulator::accessPhysicalBytes(bool write, unsigned address, unsigned count, std::uint8_t *buffer)
{
    if (inDebugAccess) {
        if (write)
            return BaseSimulator::debugPokeBytes(address, count, buffer);
        return BaseSimulator::debugPeekBytes(address, count, buffer);
    }
    const bool ok = write ? BaseSimulator::pokeByte(address, buffer[0]) : BaseSimulator::peekByte(address, buffer[0]);
    return ok || refused(address);
}

// The count is unused: both the debugger and the execute functions ask for a single halfword at a
// time.
bool ARMBaseSimulator::accessPhysicalShorts(bool write, unsigned address, unsigned, std::uint16_t *buffer)
{
    if (inDebugAccess) {
        if (write)
            return BaseSimulator::debugPokeShort(address, buffer[0]);
        return BaseSimulator::debugPeekShort(address, buffer[0]);
    }
    const bool ok = write ? BaseSimulator::pokeShort(address, buffer[0]) : BaseSimulator::peekShort(address, buffer[0]);
    return ok || refused(address);
}

bool ARMBaseSimulator::accessPhysicalWords(bool write, unsigned address, unsigned, std::uint32_t *buffer)
{
    if (inDebugAccess) {
        if (write)
            return BaseSimulator::debugPokeWord(address, buffer[0]);
        return BaseSimulator::debugPeekWord(address, buffer[0]);
    }
    const bool ok = write ? BaseSimulator::pokeWord(address, buffer[0]) : BaseSimulator::peekWord(address, buffer[0]);
    return ok || refused(address);
}

// ---- CM3BaseSimulator ------------------------------------------------------------------------

namespace {
struct Quiet
{
    // Saves the old state, so that a nested use does not switch matching back on before the
    // outermost one ends.
    explicit Quiet(bool &flag) : flag(flag), saved(flag) { flag = true; }
    ~Quiet() { flag = saved; }
    bool &flag;
    bool saved;
};
} // namespace


CM3BaseSimulator::CM3BaseSimulator(ARMSimulatorTargetInterface *owner, ARMSimulatorMemoryInterface *memoryObject,
                                   ARMRegisters *registers, ARM::ARMInstructionSetArchitecture architecture,
                                   ARM::ARMCoreType coreType, bool big)
    : BaseSimulator(owner, memoryObject, big), CM3Simulator(registers, architecture, coreType, big)
{
    m_directPagesOutsideSystemSpace = true; // mapPlainMemory keeps its page out of the view
}

bool CM3BaseSimulator::executionBreakpointAt(unsigned address) const
{
    return target && target->hasExecutionBreakpointAt(address);
}

// Throws where a trap is due and does not return true. With true, peekWord would return false and
// the execute function would take that for a refused access, recording a bus fault on top of the
// UsageFault already entered. Cores without unaligned access return false and use the aligned
// unit.
bool CM3BaseSimulator::trapOnUnaligned()
{
    if (!hasUnalignedAccess())
        return false;
    if (!CM3Simulator::trapOnUnaligned())
        return false;
    // The core has entered the UsageFault: the instruction ends there.
    throw ExceptionRaised();
}

bool CM3BaseSimulator::hasUnalignedAccess()
{
    return m_architecture == ARM::v7M || m_architecture == ARM::v7EM;
}

// Does not return: the fault is recorded first, then MemoryError ends the instruction. The peek
// functions below rely on this, as their local value is unset after a refused read.
void CM3BaseSimulator::refused(unsigned address)
{
    recordPreciseBusFault(address);
    throw MemoryError();
}

// Assembles the value with the lowest address in the lowest bits, whatever bigEndian says: bytes
// 34 12 read as 0x1234. The address must already be known to lie in the system space, since it
// becomes an index without a check.
unsigned CM3BaseSimulator::storedRead(unsigned address, unsigned size) const
{
    const unsigned offset = address - kSystemSpace;
    unsigned value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= unsigned(m_systemSpace[offset + i]) << (8 * i);
    return value;
}

void CM3BaseSimulator::storedWrite(unsigned address, unsigned value, unsigned size)
{
    const unsigned offset = address - kSystemSpace;
    for (unsigned i = 0; i < size; ++i)
        m_systemSpace[offset + i] = std::uint8_t(value >> (8 * i));
}

// Here and in the other execute functions, an address in the system space is served from the
// stored bytes and returns before the plug-in or breakpoint matching is reached.
void CM3BaseSimulator::executePokeByte(unsigned address, unsigned value)
{
    if (inSystemSpace(address, 1)) {
        storedWrite(address, value, 1);
        return;
    }
    if (!BaseSimulator::pokeByte(address, value))
        refused(address);
}

void CM3BaseSimulator::executePokeShort(unsigned address, unsigned value)
{
    if (inSystemSpace(address, 2)) {
        storedWrite(address, value, 2);
        return;
    }
    if (!BaseSimulator::pokeShort(address, value))
        refused(address);
}

void CM3BaseSimulator::executePokeWord(unsigned address, unsigned value)
{
    if (inSystemSpace(address, 4)) {
        storedWrite(address, value, 4);
        return;
    }
    if (!BaseSimulator::pokeWord(address, value))
        refused(address);
}

unsigned CM3BaseSimulator::executePeekByte(unsigned address)
{
    if (inSystemSpace(address, 1))
        return storedRead(address, 1);
    std::uint8_t b;
    if (!BaseSimulator::peekByte(address, b))
        refused(address);
    return b;
}

unsigned CM3BaseSimulator::executePeekShort(unsigned address)
{
    if (inSystemSpace(address, 2))
        return storedRead(address, 2);
    std::uint16_t h;
    if (!BaseSimulator::peekShort(address, h))
        refused(address);
    return h;
}

unsigned CM3BaseSimulator::executePeekWord(unsigned address)
{
    if (inSystemSpace(address, 4))
        return storedRead(address, 4);
    std::uint32_t w;
    if (!BaseSimulator::peekWord(address, w))
        refused(address);
    return w;
}

[[gnu::always_inline]] inline bool CM3BaseSimulator::continueAfterStep()
{
    // After every instruction of a run: the PC straight from a plain file, the test inline.
    const unsigned *file = plainSlots();
    const unsigned pc = file ? file[ARMRegisters::r15] : storedPC();
    if (!target->mayStopAfterStepAt(pc)) [[likely]]
        return m_running;
    return target->checkBreakpointsAfterStep();
}
// Allows a block to run without the test after each instruction, on condition that the target has
// no possible stop from first to last.
[[gnu::always_inline]] inline bool CM3BaseSimulator::continuesThroughBlock(unsigned first, unsigned last)
{
    return !target->mayStopAfterStepIn(first, last);
}
bool CM3BaseSimulator::blockTestsStillHold() { return target->stopTestsHoldSince(testedListsSerial); }
unsigned CM3BaseSimulator::runSteps(unsigned maxSteps) { return runStepsAs(*this, maxSteps); }

bool CM3BaseSimulator::executeFetchWord(unsigned address, std::uint32_t &word)
{
    // The lookup prepares later fetches; this one still reads through the memory object, so its
    // result does not depend on whether a region was found.
    if (plainLookup && !plainFetchCovers(address)) [[unlikely]]
        lookUpPlainFetchRegion(address);
    return memory->peekWord(address, &word);
}

bool CM3BaseSimulator::executeFetchShort(unsigned address, std::uint16_t &halfword)
{
    if (plainLookup && !plainFetchCovers(address)) [[unlikely]]
        lookUpPlainFetchRegion(address);
    return memory->peekShort(address, &halfword);
}

// Asks the plug-in for the plain region around a fetch address and hands it to the core. One
// failed 64 KiB page is remembered: after a miss at 0x08001234, plainMissPage is 0x0800 and
// further fetches in that page do not ask again.
void CM3BaseSimulator::lookUpPlainFetchRegion(unsigned address)
{
    if (address >> 16 == plainMissPage)
        return;
    std::uint32_t start = 0, size = 0;
    const std::uint8_t *bytes = nullptr;
    // The region must contain the address and end by 4 GiB. A start above the address makes the
    // unsigned difference wrap to a large number, which fails the size test.
    if (plainLookup(memory, address, &start, &size, &bytes) && bytes && size != 0
        && address - start < size && std::uint64_t(start) + size <= 0x100000000ull) {
        enablePlainFetch(bytes, start, size, bigEndian);
        // No address shifted right by 16 can reach this value, so it stands for no remembered
        // miss.
        plainMissPage = 0xFFFFFFFFu;
    } else {
        plainMissPage = address >> 16;
    }
}

unsigned CM3BaseSimulator::viewRead(unsigned address, unsigned size)
{
    // Matching is off while the core's register model runs, so that accesses it makes on the way
    // are not reported. systemSpaceRead then matches the program's access itself, once and with
    // the final value.
    Quiet q(quiet);
    return CM3Simulator::systemSpaceRead(address, size);
}

void CM3BaseSimulator::viewWrite(unsigned address, unsigned value, unsigned size)
{
    Quiet q(quiet);
    CM3Simulator::systemSpaceWrite(address, value, size);
}

unsigned CM3BaseSimulator::systemSpaceRead(unsigned address, unsigned size)
{
    const unsigned value = viewRead(address, size);
    match(address, value, size, true);
    return value;
}

void CM3BaseSimulator::systemSpaceWrite(unsigned address, unsigned value, unsigned size)
{
    // The write takes effect before the match, as in the ordinary store functions, so a breakpoint
    // sees the register already written.
    viewWrite(address, value, size);
    match(address, value, size, false);
}

// The debugger sees the system control space as the program does (without matching); every
// other address is the plug-in's.
bool CM3BaseSimulator::debugPeekBytes(unsigned address, unsigned length, unsigned char *bytes)
{
    // The range is tested as a whole; one that does not pass goes to the plug-in in full and is
    // not split.
    if (!inSystemSpace(address, length))
        return BaseSimulator::debugPeekBytes(address, length, bytes);
    for (unsigned i = 0; i < length; ++i)
        bytes[i] = std::uint8_t(viewRead(address + i, 1));
    return true;
}

bool CM3BaseSimulator::debugPokeBytes(unsigned address, unsigned length, const unsigned char *bytes)
{
    if (!inSystemSpace(address, length))
        return BaseSimulator::debugPokeBytes(address, length, bytes);
    // Whole words where they are, so that a register written as four bytes is written once.
    for (unsigned i = 0; i < length;) {
        // Six bytes at 0xE000ED07 are written as a byte at ED07, a word at ED08 and a byte at
        // ED0C. The length test keeps the word from reading past the end of the buffer.
        if (!((address + i) & 3) && length - i >= 4) {
            viewWrite(address + i, unsigned(bytes[i]) | unsigned(bytes[i + 1]) << 8 | unsigned(bytes[i + 2]) << 16
                                       | unsigned(bytes[i + 3]) << 24, 4);
            i += 4;
        } else {
            viewWrite(address + i, bytes[i], 1);
            ++i;
        }
    }
    return true;
}

bool CM3BaseSimulator::debugPeekShort(unsigned address, std::uint16_t &value)
{
    if (!inSystemSpace(address, 2))
        return BaseSimulator::debugPeekShort(address, value);
    value = std::uint16_t(viewRead(address, 2));
    return true;
}

bool CM3BaseSimulator::debugPokeShort(unsigned address, std::uint16_t value)
{
    if (!inSystemSpace(address, 2))
        return BaseSimulator::debugPokeShort(address, value);
    viewWrite(address, value, 2);
    return true;
}

bool CM3BaseSimulator::debugPeekWord(unsigned address, std::uint32_t &value)
{
    if (!inSystemSpace(address, 4))
        return BaseSimulator::debugPeekWord(address, value);
    value = viewRead(address, 4);
    return true;
}

bool CM3BaseSimulator::debugPokeWord(unsigned address, std::uint32_t value)
{
    if (!inSystemSpace(address, 4))
        return BaseSimulator::debugPokeWord(address, value);
    viewWrite(address, value, 4);
    return true;
}

// Register accesses made on the core's behalf use the normal execute path but are kept from
// tripping data breakpoints. A refused address still records a bus fault and throws MemoryError,
// and the guard then restores quiet.
unsigned CM3BaseSimulator::readSystemRegister(unsigned address)
{
    Quiet q(quiet);
    return executePeekWord(address);
}

void CM3BaseSimulator::writeSystemRegister(unsigned address, unsigned value)
{
    Quiet q(quiet);
    executePokeWord(address, value);
}

// ---- CM3BaseSimulator: the watched view of the plain memory ------------------------------------

void CM3BaseSimulator::mapPlainMemory(bool writable)
{
    if (!plainLookup || bigEndian)
        return;
    // The page of the system control space stays out of the view, whatever the plug-in lends
    // there: the core's accesses to it take the memory layer (the core models its registers),
    // and so its inline accesses need no test for that space (m_directPagesOutsideSystemSpace).
    if (!m_plain.map(plainLookup, memory, writable, kSystemSpace >> ARMSimulatorRAM::kPageBits))
        return;
    view = m_plain.ram();
    enableWatchedFetch(view);
    enableViewPages();
}

// No translation test is needed here, unlike on the classic cores: this core has no such unit, so
// its addresses are those of the view.
void CM3BaseSimulator::enableViewPages()
{
    enableDirectPages(m_plain.readTable(), m_plain.writeTable(), m_plain.writeRAM());
}

void CM3BaseSimulator::keepDataPagesIndirect(const std::vector<DataRange> &reads, bool allReads,
                                             const std::vector<DataRange> &writes, bool allWrites)
{
    // Without a mapped view there is nothing to block and the result is false; accesses then go
    // through the memory layer anyway. Otherwise the core must receive the changed tables before
    // it runs on.
    if (m_plain.keepDataPagesIndirect(reads, allReads, writes, allWrites))
        enableViewPages();
}
