/*
 * Drives ARM cores through a plug-in debug adapter, with one class for cores debugged through the
 * ARMDIDebugInterface base and one for ARMv7-M cores. Both turn target calls into plug-in calls,
 * and most failures become an HException carrying the plug-in's last error text, while the
 * coprocessor calls report theirs as false. The ARMv7-M class does much of the work itself by
 * reading and writing the core's debug registers as memory: halting, reset, stop causes and
 * comparators. Its stoppedState flag follows enterDebugState and exitDebugState, which also carry
 * the registers between the core and the target's register file, so a run must begin with the exit
 * and a stop must end with the entry.
 */
#include "arm/target/GenericARMDebugInterfaces.h"

#include "arm/isa/ARMBreakpoints.h"
#include "arm/isa/ARMRegisters.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "foundation/HException.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace GenericAdapter {

// Maps the program's core types to the plug-in's own codes; a core without a case here is
// presented to the plug-in as ARM7TDMIS.
ARMGenericDebugInterface::CoreType coreCode(ARM::ARMCoreType core)
{
    using G = ARMGenericDebugInterface;
    switch (core) {
    case ARM::ARM7TDMI: return G::ARM7TDMI;
    case ARM::ARM7TDMI_S: return G::ARM7TDMIS;
    case ARM::ARM720T: return G::ARM720T;
    case ARM::ARM920T: return G::ARM920T;
    case ARM::ARM946E_S: return G::ARM946ES;
    case ARM::ARM966E_S: return G::ARM966ES;
    case ARM::ARM968E_S: return G::ARM968ES;
    case ARM::ARM926EJ_S: return G::ARM926EJS;
    case ARM::CortexR4: return G::CortexR4;
    case ARM::CortexA8: return G::CortexA8;
    case ARM::CortexA9: return G::CortexA9;
    case ARM::CortexM0: return G::CortexM0;
    case ARM::CortexM1: return G::CortexM1;
    case ARM::CortexM3: return G::CortexM3;
    case ARM::CortexM4: return G::CortexM4;
    default: return G::ARM7TDMIS;
    }
}

// Does not return: it always throws, so callers need no return after it. A null or empty error
// text is replaced by a general message.
void fail(ARMGenericDebugInterface *plugin)
{
    const char *text = plugin->getLastError();
    throw HException(text && *text ? QString::fromLatin1(text) : QStringLiteral("The debug adapter failed."));
}

// Tells the plug-in the core type, the byte order and the padding of the other devices in the JTAG
// chain, and returns the identification that both connect methods store. The padding goes in the
// order post-IR, pre-IR, post-DR, pre-DR, and swapping two of these would address the wrong place
// in the chain.
unsigned selectDevice(ARMGenericDebugInterface *plugin, ARMHardwareTargetInterface *target)
{
    return plugin->selectDevice(coreCode(target->coreType()), target->endian() == Endian::Little,
                                target->jtagPadPostIR(), target->jtagPadPreIR(), target->jtagPadPostDR(),
                                target->jtagPadPreDR());
}

// Clocks the TAP controller with TDI low. The buffers hold one byte each, so count must not exceed
// 8.
void cycleTMS(ARMGenericDebugInterface *plugin, unsigned tmsBits, unsigned count)
{
    const unsigned char tdi[1] = {0};
    const unsigned char tms[1] = {static_cast<unsigned char>(tmsBits)};
    unsigned char tdo[1] = {0};
    if (!plugin->cycleJTAG(tdi, tms, tdo, count))
        fail(plugin);
}

} // namespace GenericAdapter

namespace {

// The register file as the plug-in's word block, indexed by register number.
struct RegisterBlock
{
    // Takes a snapshot of the whole register file, so the block starts with the target's present
    // values and not with zeros.
    explicit RegisterBlock(ARMRegisters *file) : file(file)
    {
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            words[i] = file->getRegister(ARMRegisters::Register(i));
    }
    // Writes the words back to the register file. It is called only after the plug-in has
    // succeeded, so a failed call leaves the file as it was.
    void store()
    {
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            file->setRegister(ARMRegisters::Register(i), words[i]);
    }
    ARMRegisters *file;
    std::uint32_t words[ARMRegisters::numberOfRegisterSlots] = {};
};

// One plug-in memory call inside the target's debug-access bracket. The bracket is ended on
// the error path too, so that a failed access leaves neither a halted core nor an unbalanced
// count behind.
class DebugAccess
{
public:
    explicit DebugAccess(ARMHardwareTargetInterface *target) : target(target) { target->beginDebugAccess(); }
    ~DebugAccess() { target->endDebugAccess(0); }
    DebugAccess(const DebugAccess &) = delete;
    DebugAccess &operator=(const DebugAccess &) = delete;

private:
    ARMHardwareTargetInterface *target;
};

} // namespace

using GenericAdapter::fail;

// ---- GenericARMDIDebugInterface -------------------------------------------------------------

GenericARMDIDebugInterface::GenericARMDIDebugInterface(ARMHardwareTargetInterface *target,
                                                       ARMGenericDebugInterface *plugin)
    : ARMDIDebugInterface(target), plugin(plugin)
{
}

// A null idcode skips the device selection and leaves the stored identification unchanged; the
// base class connects in both cases.
void GenericARMDIDebugInterface::connect(unsigned long *idcode)
{
    if (idcode) {
        identification = GenericAdapter::selectDevice(plugin, target);
        *idcode = identification;
    }
    ARMDIDebugInterface::connect(idcode);
}

void GenericARMDIDebugInterface::setNSRST(bool level)
{
    if (!plugin->setNSRST(level))
        fail(plugin);
}

void GenericARMDIDebugInterface::runTestIdle() { GenericAdapter::cycleTMS(plugin, 0x00, 1); }
// Five ones and a zero, read from the low bit: five clocks with TMS high bring a JTAG TAP to
// Test-Logic-Reset from any state, and the zero moves it on to Run-Test/Idle.
void GenericARMDIDebugInterface::resetDebugInterface2() { GenericAdapter::cycleTMS(plugin, 0x1F, 6); }
// Resets the TAP through TMS, with six ones and a zero, and does not drive the nTRST line.
void GenericARMDIDebugInterface::trst() { GenericAdapter::cycleTMS(plugin, 0x3F, 7); }

// Copies the words into 32-bit storage first, because unsigned long may be 64 bits wide while the
// plug-in takes 32-bit values. The last argument is ignored.
void GenericARMDIDebugInterface::commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool)
{
    std::vector<std::uint32_t> values(words, words + n);
    unsigned status = 0;
    if (!plugin->writeDebugRegister(CommsData, n, values.data(), timeoutMs, &status))
        fail(plugin);
}

bool GenericARMDIDebugInterface::commReadReady()
{
    std::uint32_t value = 0;
    unsigned status = 0;
    if (!plugin->readDebugRegister(CommsControl, 1, &value, 0, &status))
        fail(plugin);
    // Bit 1 of the comms control register says that the core has left a word to read: a value of
    // 0x3 gives true, 0x1 gives false.
    return (value & 0x2) != 0;
}

// Reads into a temporary block and copies it out only on success, so the caller's words stay
// untouched when the plug-in fails.
void GenericARMDIDebugInterface::commReadWords2(unsigned n, unsigned long *words, unsigned timeoutMs)
{
    std::vector<std::uint32_t> values(n);
    unsigned status = 0;
    if (!plugin->readDebugRegister(CommsData, n, values.data(), timeoutMs, &status))
        fail(plugin);
    std::copy(values.begin(), values.end(), words);
}

void GenericARMDIDebugInterface::getETBData(unsigned n, unsigned *words)
{
    std::vector<std::uint32_t> values(n);
    unsigned status = 0;
    if (!plugin->readDebugRegister(0x2004, n, values.data(), 0, &status))
        fail(plugin);
    // Reached only after a successful read; until then the caller's buffer is unchanged.
    std::copy(values.begin(), values.end(), words);
}

void GenericARMDIDebugInterface::setDebugRegister(DebugRegisters reg, unsigned long value)
{
    const std::uint32_t v = std::uint32_t(value);
    unsigned status = 0;
    if (!plugin->writeDebugRegister(unsigned(reg), 1, &v, 0, &status))
        fail(plugin);
}

unsigned long GenericARMDIDebugInterface::getDebugRegister(DebugRegisters reg)
{
    std::uint32_t v = 0;
    unsigned status = 0;
    if (!plugin->readDebugRegister(unsigned(reg), 1, &v, 0, &status))
        fail(plugin);
    return v;
}

// Prefers the plug-in's own reset. Without one the base class does the whole job, including the
// stop, which is why that path returns early.
void GenericARMDIDebugInterface::resetAndStop(unsigned delayMs)
{
    if (!plugin->canResetTarget()) {
        ARMDIDebugInterface::resetAndStop(delayMs);
        return;
    }
    if (!plugin->resetTarget(int(delayMs)))
        fail(plugin);
    // The plug-in's reset does not update the target's registers, so debug state is entered
    // explicitly afterwards.
    enterDebugState(false);
}

// Hands the plug-in the block to fill and stores it, so the register file shows the stopped core's
// values.
void GenericARMDIDebugInterface::enterDebugState2(DebugStateHint)
{
    RegisterBlock block(target->registers2());
    if (!plugin->enterDebugState(block.words))
        fail(plugin);
    block.store();
}

// Passes the register file to the plug-in so that edits made while stopped reach the core. Nothing
// is stored back, and the false asks for a normal run, not a single step.
void GenericARMDIDebugInterface::exitDebugState2(DebugStateHint)
{
    RegisterBlock block(target->registers2());
    if (!plugin->exitDebugState(block.words, false))
        fail(plugin);
}

void GenericARMDIDebugInterface::pokeBytesDirect(unsigned address, unsigned n, const unsigned char *data)
{
    // Must stay a named local: its destructor ends the access at the end of the method and also
    // when fail throws.
    DebugAccess access(target);
    if (!plugin->writeBytes(address, n, data, true))
        fail(plugin);
}

void GenericARMDIDebugInterface::peekBytesDirect(unsigned address, unsigned n, unsigned char *data)
{
    DebugAccess access(target);
    if (!plugin->readBytes(address, n, data, true))
        fail(plugin);
}

// Differs from pokeBytesDirect only in the plug-in's last argument: false for download and upload,
// true for poke and peek.
void GenericARMDIDebugInterface::downloadBytesDirect(unsigned address, unsigned n, const unsigned char *data)
{
    DebugAccess access(target);
    if (!plugin->writeBytes(address, n, data, false))
        fail(plugin);
}

void GenericARMDIDebugInterface::uploadBytesDirect(unsigned address, unsigned n, unsigned char *data)
{
    DebugAccess access(target);
    if (!plugin->readBytes(address, n, data, false))
        fail(plugin);
}

void GenericARMDIDebugInterface::pokeMultUint16Direct(unsigned address, unsigned n, const unsigned short *values)
{
    DebugAccess access(target);
    if (!plugin->writeHalfWords(address, n, values))
        fail(plugin);
}

void GenericARMDIDebugInterface::peekMultUint16Direct(unsigned address, unsigned n, unsigned short *values)
{
    DebugAccess access(target);
    if (!plugin->readHalfWords(address, n, values))
        fail(plugin);
}

void GenericARMDIDebugInterface::pokeMultUint32Direct(unsigned address, unsigned n, const unsigned int *values)
{
    DebugAccess access(target);
    if (!plugin->writeWords(address, n, values))
        fail(plugin);
}

// Here n counts 32-bit words, not bytes, as it does in pokeMultUint32Direct.
void GenericARMDIDebugInterface::peekMultUint32Direct(unsigned address, unsigned n, unsigned int *values)
{
    DebugAccess access(target);
    if (!plugin->readWords(address, n, values))
        fail(plugin);
}

// Reports a failure as false instead of throwing. The value pointer may be null, and when it is
// not, it is written even after a failure, so check the result first.
bool GenericARMDIDebugInterface::peekCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2,
                                          unsigned long *value)
{
    std::uint32_t v = 0;
    const bool ok = plugin->readCPRegister(15, crn, crm, op1, op2, &v);
    if (value)
        *value = v;
    return ok;
}

bool GenericARMDIDebugInterface::pokeCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long value)
{
    return plugin->writeCPRegister(15, crn, crm, op1, op2, std::uint32_t(value));
}

// ---- GenericARMv7MDebugInterface ------------------------------------------------------------

// An FPB or DWT comparator: set() writes it, clear() disables it, deleting it frees it.
class GenericARMv7MDebugInterface::Comparator final : public ARMRangedBreakpoint
{
public:
    // Only records the register writes. The comparator is already reserved by createBreakpoint,
    // but the hardware stays unchanged until set() runs.
    Comparator(GenericARMv7MDebugInterface *owner, bool code, unsigned unit, std::vector<std::pair<std::uint32_t, std::uint32_t>> writes,
               unsigned address, unsigned length, unsigned dataValue, unsigned dataMask, int count, unsigned flags)
        : ARMRangedBreakpoint(address, length, dataValue, dataMask, count, flags), owner(owner), code(code),
          unit(unit), writes(std::move(writes))
    {
    }
    // Gives the unit back through the owner, so a comparator must be deleted before the debug
    // interface it came from.
    ~Comparator() override { owner->releaseUnit(code, unit); }
    void set() override
    {
        // The order is significant: for a watchpoint the address and mask go first and the
        // function last, so the unit does not start matching with a half-written setup.
        for (const auto &[address, value] : writes)
            owner->write32(address, value);
    }
    // Turns the unit off but keeps it reserved, so set() can enable the same breakpoint again.
    void clear() override { owner->disableUnit(code, unit); }
    bool requireSingleStep(unsigned address) override
    {
        // Compares the addresses without bit 0, so 0x101 and 0x100 count as the same instruction.
        // Data watchpoints answer false.
        return code && ((address ^ m_address) & ~1u) == 0;
    }

private:
    GenericARMv7MDebugInterface *owner;
    bool code;
    unsigned unit;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
};

GenericARMv7MDebugInterface::GenericARMv7MDebugInterface(ARMHardwareTargetInterface *target,
                                                         ARMGenericDebugInterface *plugin)
    : ARMDebugInterface(target), plugin(plugin)
{
}

GenericARMv7MDebugInterface::~GenericARMv7MDebugInterface() = default;

std::uint32_t GenericARMv7MDebugInterface::read32(std::uint32_t address)
{
    std::uint32_t v = 0;
    if (!plugin->readWords(address, 1, &v))
        fail(plugin);
    return v;
}

void GenericARMv7MDebugInterface::write32(std::uint32_t address, std::uint32_t value)
{
    if (!plugin->writeWords(address, 1, &value))
        fail(plugin);
}

// Counts the comparators, forgets earlier reservations and disables every unit, so nothing left in
// the hardware can stop the core unexpectedly.
void GenericARMv7MDebugInterface::discoverUnits()
{
    const std::uint32_t fp = read32(FP_CTRL);
    // The number of code comparators is split over bits 4-7 and 12-14. With FP_CTRL at 0x260 the
    // first part gives 6 and the second 0, so there are six. The limit of 32 matches the bits in
    // usedCode.
    codeUnits = std::min(((fp >> 4) & 0xF) | ((fp >> 8) & 0x70), 32u);
    // The top four bits hold the count: 0x40000000 gives 4 data comparators.
    dataUnits = std::min(read32(DWT_CTRL) >> 28, 16u);
    usedCode = usedData = 0;
    write32(FP_CTRL, 0x3); // KEY | ENABLE
    for (unsigned i = 0; i < codeUnits; ++i)
        write32(FP_COMP0 + 4 * i, 0);
    // Each data unit takes 16 bytes with its function register at offset 8, and a zero there
    // disables it.
    for (unsigned i = 0; i < dataUnits; ++i)
        write32(DWT_COMP0 + 16 * i + 8, 0);
}

// Enables debugging without halting the core; the halt request bit, 0x2, is carried over, so a
// core already held stays held.
void GenericARMv7MDebugInterface::connect(unsigned long *idcode)
{
    if (idcode) {
        identification = GenericAdapter::selectDevice(plugin, target);
        *idcode = identification;
    }
    // Debug on; the core keeps running. DWT needs TRCENA.
    write32(DHCSR, 0xA05F0001u | (read32(DHCSR) & 0x2));
    // Removes the vector catches, which go() sets again from the chosen mask, and sets bit 24
    // before discoverUnits touches the DWT registers.
    write32(DEMCR, (read32(DEMCR) & ~0x7F1u) | (1u << 24));
    discoverUnits();
    // Takes the state from the core itself, since it may have been halted before the connect.
    stoppedState = (read32(DHCSR) & DHCSR_S_HALT) != 0;
}

void GenericARMv7MDebugInterface::setNSRST(bool level)
{
    if (!plugin->setNSRST(level))
        fail(plugin);
}

void GenericARMv7MDebugInterface::runTestIdle() { GenericAdapter::cycleTMS(plugin, 0x00, 1); }
void GenericARMv7MDebugInterface::resetDebugInterface2() { GenericAdapter::cycleTMS(plugin, 0x1F, 6); }

// Fetches the registers of a halted core. stoppedState becomes true only after the plug-in has
// succeeded.
void GenericARMv7MDebugInterface::enterDebugState()
{
    RegisterBlock block(target->registers2());
    if (!plugin->enterDebugState(block.words))
        fail(plugin);
    block.store();
    stoppedState = true;
}

// Sends the register file to the core and lets it run, or execute one instruction when step is
// true. After this stoppedState is false, even for a step, until enterDebugState is called.
void GenericARMv7MDebugInterface::exitDebugState(bool step)
{
    RegisterBlock block(target->registers2());
    if (!plugin->exitDebugState(block.words, step))
        fail(plugin);
    stoppedState = false;
}

// Polls the halt bit and tests it before the clock, so a core that is already halted succeeds even
// with a timeout of 0. It leaves stoppedState and the registers alone; callers enter debug state
// themselves.
bool GenericARMv7MDebugInterface::waitForDebugState(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (read32(DHCSR) & DHCSR_S_HALT)
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        target->progressing();
    }
}

void GenericARMv7MDebugInterface::resetAndStop(unsigned delayMs)
{
    if (plugin->canResetTarget()) {
        if (!plugin->resetTarget(int(delayMs)))
            fail(plugin);
        enterDebugState();
        return;
    }
    // Reset with the reset vector caught: the core stops before its first instruction.
    const std::uint32_t demcr = read32(DEMCR);
    // The upper half, 0xA05F, is the key without which the core ignores writes to DHCSR; the low
    // bits enable debugging and request a halt.
    write32(DHCSR, 0xA05F0003u);
    // The catch must be armed before the reset request on the next line, otherwise the core could
    // already be running code when it stops.
    write32(DEMCR, demcr | DEMCR_VC_CORERESET);
    write32(AIRCR, 0x05FA0004u);
    // Waits at least 100 ms: a delay of 20 becomes 100, while 250 stays 250.
    const bool halted = waitForDebugState(int(std::max(delayMs, 100u)));
    // Puts the earlier value back before the failure is reported, so the reset catch does not stay
    // armed on either path.
    write32(DEMCR, demcr);
    if (!halted)
        throw HException(QStringLiteral("The core did not stop after the reset."));
    enterDebugState();
    // The counting starts afresh after the reset, which also drops the reservations of existing
    // breakpoints.
    discoverUnits();
}

void GenericARMv7MDebugInterface::reset()
{
    // Uses the target's stop timeout as the delay, or 500 when it is zero or negative.
    resetAndStop(target->stopTimeout() > 0 ? unsigned(target->stopTimeout()) : 500u);
}

void GenericARMv7MDebugInterface::go()
{
    read32(DFSR);
    // These bits clear when ones are written to them. Left set, an old cause would be read by
    // poll() as the reason for the next stop.
    write32(DFSR, 0x1F); // clear the sticky stop causes
    // Rebuilds the vector catches from vectorCatchMask, limited to the bits in 0x7F1 so that a
    // stray bit in the mask cannot change other fields, and keeps bit 24 set for the DWT.
    write32(DEMCR, (read32(DEMCR) & ~0x7F1u) | (vectorCatchMask & 0x7F1u) | (1u << 24));
    vectorCaught = 0;
    exitDebugState(false);
}

// Runs one instruction, waits for the halt and reads the registers back, so the register file is
// up to date when it returns.
void GenericARMv7MDebugInterface::step()
{
    exitDebugState(true);
    if (!waitForDebugState(target->stopTimeout()))
        throw HException(QStringLiteral("The core did not stop after a single step."));
    enterDebugState();
}

void GenericARMv7MDebugInterface::stop()
{
    // With the core already in debug state, another entry would read the registers from the core
    // over any edits not yet sent to it.
    if (stoppedState)
        return;
    write32(DHCSR, 0xA05F0003u);
    if (!waitForDebugState(target->stopTimeout()))
        throw HException(QStringLiteral("The core did not stop."));
    enterDebugState();
}

// Does more than report: on finding a halt it records the reason and enters debug state, so the
// next call returns early with stopped set. commDataReady stays false because these cores have no
// such channel.
void GenericARMv7MDebugInterface::poll(bool &stopped, bool &commDataReady)
{
    commDataReady = false;
    if (stoppedState) {
        stopped = true;
        return;
    }
    stopped = (read32(DHCSR) & DHCSR_S_HALT) != 0;
    if (!stopped)
        return;
    const std::uint32_t dfsr = read32(DFSR);
    // Vector catch wins over watchpoint: 0xC has both bits and gives StoppedVectorCatch, 0x4 gives
    // StoppedWatchpoint, and 0x2, a breakpoint, gives StoppedOther.
    lastStopReason = (dfsr & 0x8) ? StoppedVectorCatch : (dfsr & 0x4) ? StoppedWatchpoint : StoppedOther;
    // Records the whole mask of enabled catches, not the single vector that fired.
    if (lastStopReason == StoppedVectorCatch)
        vectorCaught = vectorCatchMask;
    enterDebugState();
}

int GenericARMv7MDebugInterface::getStoppedReason() { return lastStopReason; }

// Runs to an address with a temporary breakpoint. The result is false when no comparator can be
// had, in which case the core is not started, and also when the time runs out.
bool GenericARMv7MDebugInterface::goBreakAt(unsigned address, unsigned timeoutMs)
{
    ARMRangedBreakpoint *b = createBreakpoint(address, 2, 0, 0xFFFFFFFFu, 0, ARMTargetInterface::BreakExecution);
    if (!b)
        return false;
    b->set();
    go();
    const bool hit = waitForDebugState(int(timeoutMs));
    // On a timeout the core is halted by request, so the method ends with a stopped core whether
    // or not the breakpoint was reached.
    if (!hit)
        write32(DHCSR, 0xA05F0003u);
    // Returns at once after a hit, as the core is already halted; after a timeout it gives the
    // halt request time to act.
    waitForDebugState(int(timeoutMs));
    enterDebugState();
    // Deleting the breakpoint disables its comparator and frees it for others.
    delete b;
    return hit;
}

// Counts the clear bits below codeUnits: with six units and usedCode at 0x5, units 0 and 2 are
// taken and the result is 4.
unsigned GenericARMv7MDebugInterface::freeCodeComparators() const
{
    unsigned n = 0;
    for (unsigned i = 0; i < codeUnits; ++i)
        n += !(usedCode & (1u << i));
    return n;
}

// Reserves the first free unit and returns a breakpoint that the caller owns and must set(). Null
// means that the request does not fit the hardware or that no unit is free.
ARMRangedBreakpoint *GenericARMv7MDebugInterface::createBreakpoint(unsigned address, unsigned length,
                                                                   unsigned dataValue, unsigned dataMask, int count,
                                                                   unsigned flags)
{
    const bool execution = (flags & ARMTargetInterface::BreakExecution) != 0;
    if (execution) {
        // FPB revision 1 matches code addresses below 0x20000000 only.
        if (address >= 0x20000000u || (flags & 0x1) || length == 0 || length > 4)
            return nullptr;
        for (unsigned i = 0; i < codeUnits; ++i) {
            if (usedCode & (1u << i))
                continue;
            // The comparator holds a word address, and the top two bits choose the half-word in
            // it. For 0x08001236 bit 1 is set, so the upper half is chosen and the register value
            // is 0x88001235, with bit 0 enabling the unit.
            const std::uint32_t replace = (address & 2) ? 0x80000000u : 0x40000000u;
            usedCode |= 1u << i;
            return new Comparator(this, true, i, {{FP_COMP0 + 4 * i, (address & 0x1FFFFFFCu) | replace | 1u}},
                                  address, length, dataValue, dataMask, count, flags);
        }
        return nullptr;
    }
    // A data watchpoint: a naturally aligned power-of-two range, no data-value comparison.
    const bool reads = flags & 0x8, writes = flags & 0x10;
    // A mask of all ones means that the data value is ignored, the only form accepted here.
    if (!(reads || writes) || dataMask != 0xFFFFFFFFu || length == 0)
        return nullptr;
    // Finds the smallest power of two that covers the length: 6 bytes need 3 mask bits, hence a
    // range of 8, and 1 byte needs none.
    unsigned maskBits = 0;
    while ((1u << maskBits) < length)
        ++maskBits;
    // The range may span at most 32768 bytes and must start on a multiple of its size: with 3 mask
    // bits 0x20000008 is accepted and 0x20000004 is refused.
    if (maskBits > 15 || (address & ((1u << maskBits) - 1)))
        return nullptr;
    for (unsigned i = 0; i < dataUnits; ++i) {
        if (usedData & (1u << i))
            continue;
        const std::uint32_t base = DWT_COMP0 + 16 * i;
        usedData |= 1u << i;
        // The function code selects the access to watch: 5 for reads, 6 for writes and 7 for both.
        // It stands last in the list because it switches the unit on.
        return new Comparator(this, false, i,
                              {{base, address}, {base + 4, maskBits}, {base + 8, reads && writes ? 7u : writes ? 6u : 5u}},
                              address, length, dataValue, dataMask, count, flags);
    }
    return nullptr;
}

void GenericARMv7MDebugInterface::disableUnit(bool code, unsigned unit)
{
    // A code unit is enabled by a bit in its compare register, a data unit by its separate
    // function register, hence the two addresses.
    write32(code ? FP_COMP0 + 4 * unit : DWT_COMP0 + 16 * unit + 8, 0);
}

void GenericARMv7MDebugInterface::releaseUnit(bool code, unsigned unit)
{
    unsigned &used = code ? usedCode : usedData;
    // The reservation may already be gone after discoverUnits or resetAllocatedBreakpoints, and
    // then the hardware is left alone.
    if (!(used & (1u << unit)))
        return;
    // Freed before the register write, so a failing write cannot leave the unit reserved. The
    // exception is held back below because this runs from a destructor.
    used &= ~(1u << unit);
    try {
        disableUnit(code, unit);
    } catch (const HException &) {
        // The probe is gone: the comparator is free for the next connection anyway.
    }
}

// Clears the reservations only and writes nothing to the core, so comparators already set keep
// their contents.
void GenericARMv7MDebugInterface::resetAllocatedBreakpoints() { usedCode = usedData = 0; }

void GenericARMv7MDebugInterface::commWriteWords(unsigned, const unsigned long *, unsigned, bool)
{
    throw HException(QStringLiteral("This core has no debug communications channel."));
}

void GenericARMv7MDebugInterface::commReadWords(unsigned, unsigned long *, unsigned)
{
    throw HException(QStringLiteral("This core has no debug communications channel."));
}

// Only stores the mask; the core receives it at the next go().
void GenericARMv7MDebugInterface::setVectorCatch(unsigned mask) { vectorCatchMask = mask; }

// Unlike the other class, memory is reached without a DebugAccess bracket, since an ARMv7-M debug
// port can access memory while the core runs.
void GenericARMv7MDebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (!plugin->writeBytes(address, n, data, true))
        fail(plugin);
}

void GenericARMv7MDebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *data)
{
    if (!plugin->readBytes(address, n, data, true))
        fail(plugin);
}

void GenericARMv7MDebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (!plugin->writeBytes(address, n, data, false))
        fail(plugin);
}

void GenericARMv7MDebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *data)
{
    if (!plugin->readBytes(address, n, data, false))
        fail(plugin);
}

void GenericARMv7MDebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values)
{
    if (!plugin->writeHalfWords(address, n, values))
        fail(plugin);
}

void GenericARMv7MDebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values)
{
    if (!plugin->readHalfWords(address, n, values))
        fail(plugin);
}

void GenericARMv7MDebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned int *values)
{
    if (!plugin->writeWords(address, n, values))
        fail(plugin);
}

void GenericARMv7MDebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned int *values)
{
    if (!plugin->readWords(address, n, values))
        fail(plugin);
}

void GenericARMv7MDebugInterface::pokeWord(unsigned address, unsigned long long value)
{
    // The low word goes to the lower address: 0x1122334455667788 is written as 0x55667788 followed
    // by 0x11223344. peekWord joins the two in the same order.
    const unsigned words[2] = {unsigned(value), unsigned(value >> 32)};
    pokeMultUint32(address, 2, words);
}

unsigned long long GenericARMv7MDebugInterface::peekWord(unsigned address)
{
    unsigned words[2] = {};
    peekMultUint32(address, 2, words);
    return words[0] | (static_cast<unsigned long long>(words[1]) << 32);
}

bool GenericARMv7MDebugInterface::executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                             unsigned op2, unsigned long value)
{
    // The plug-in takes crn and crm before op1 and op2, unlike this method's own order.
    return plugin->writeCPRegister(coprocessor, crn, crm, op1, op2, std::uint32_t(value));
}

bool GenericARMv7MDebugInterface::executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                             unsigned op2, unsigned long &value)
{
    std::uint32_t v = 0;
    const bool ok = plugin->readCPRegister(coprocessor, crn, crm, op1, op2, &v);
    // Written even when the read failed, so the caller must check the result before using the
    // value.
    value = v;
    return ok;
}

bool GenericARMv7MDebugInterface::executeInstruction(unsigned long instruction, int, int, unsigned long *first,
                                                     unsigned long *second)
{
    // VMOV between two core registers and a D register (coprocessor 11); 10 with op2 0 and 4
    // addresses the D register's low and high word.
    if ((instruction & 0xFFE00F00u) != 0xEC400B00u || !first || !second)
        return false;
    // The low four bits number the D register: 0xEC510B12 passes the test above and names D2, and
    // its bit 20 asks for a read.
    const unsigned m = unsigned(instruction & 0xF);
    // Bit 20 gives the direction: set, the D register is read into first and second; clear, they
    // are written to it.
    if (instruction & (1u << 20)) {
        std::uint32_t low = 0, high = 0;
        if (!plugin->readCPRegister(10, m, 0, 0, 0, &low))
            return false;
        *first = low;
        // If this second read fails, first has already been changed and second has not.
        if (!plugin->readCPRegister(10, m, 0, 0, 4, &high))
            return false;
        *second = high;
        return true;
    }
    // The high word is sent only after the low word has succeeded, so a failure in between leaves
    // the register half written.
    return plugin->writeCPRegister(10, m, 0, 0, 0, std::uint32_t(*first))
           && plugin->writeCPRegister(10, m, 0, 0, 4, std::uint32_t(*second));
}

unsigned GenericARMv7MDebugInterface::getROMBaseAddress()
{
    std::uint32_t v = 0;
    unsigned status = 0;
    // Zero stands for a failed read, so a caller cannot tell that apart from a register that holds
    // 0.
    return plugin->readDebugRegister(0xF8, 1, &v, 0, &status) ? v : 0;
}

bool GenericARMv7MDebugInterface::getDebugRegister2(unsigned reg, unsigned &value)
{
    std::uint32_t v = 0;
    unsigned status = 0;
    const bool ok = plugin->readDebugRegister(reg, 1, &v, 0, &status);
    // Assigned on failure too, so only the returned flag tells whether the value counts.
    value = v;
    return ok;
}

bool GenericARMv7MDebugInterface::setDebugRegister2(unsigned reg, unsigned value)
{
    const std::uint32_t v = value;
    unsigned status = 0;
    return plugin->writeDebugRegister(reg, 1, &v, 0, &status);
}
