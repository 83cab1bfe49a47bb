#include "arm/target/ARMv7MDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/ARMSoftwareBreakpoint.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "expr/loadfile/AddressRanges.h"
#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "target/TargetInterfaceHelperFunctions.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr unsigned kSHalt = 1u << 17;
constexpr unsigned kHaltRequest = 0xA05F0003u; // DBGKEY, C_HALT, C_DEBUGEN
constexpr unsigned kDebugEnable = 0xA05F0001u; // DBGKEY, C_DEBUGEN
constexpr unsigned kTrcena = 1u << 24;
// TRCENA and every vector catch (HARDERR, INTERR, BUSERR, STATERR, CHKERR, NOCPERR, MMERR,
// CORERESET).
constexpr unsigned kAllVectorCatches = 0x010007F1u;
constexpr unsigned kVcCoreReset = 1u;
constexpr unsigned kDataValueMatch = 1u << 8;
constexpr unsigned kMatched = 1u << 24;
constexpr unsigned kCodeRegionEnd = 0x1FFFFFFFu;

// DFSR bits.
constexpr unsigned kHalted = 1u << 0, kBkpt = 1u << 1, kDwtTrap = 1u << 2, kVCatch = 1u << 3;

// FP_COMP for a breakpoint at address: the word address, which halfword to replace, enable.
unsigned fpCompValue(unsigned address)
{
    return (address & 0x1FFFFFFCu) | ((address & 2) ? 0x80000001u : 0x40000001u);
}

unsigned dwtFunctionOf(unsigned flags)
{
    const bool read = flags & 0x8, write = flags & 0x10;
    if (read && write)
        return 7;
    if (read)
        return 5;
    if (write)
        return 6;
    return (flags & 0x4) ? 4 : 0;
}

// A group of progress messages, closed however its scope is left.
struct Group {
    TargetInterfaceHelperFunctions *host;
    Group(TargetInterfaceHelperFunctions *h, const char *title) : host(h)
    {
        if (host)
            host->beginGroup(QString::fromLatin1(title), 0);
    }
    ~Group()
    {
        if (host)
            host->endGroup(QString());
    }
};

} // namespace

// ---- breakpoints ---------------------------------------------------------------------------------

ARMv7MInstructionBreakpoint::ARMv7MInstructionBreakpoint(int index, ARMv7MDebugInterface *debugInterface,
                                                         unsigned address, int count, unsigned flags)
    : ARMv7MBreakpoint(index, debugInterface, address, count, flags)
{
    debugInterface->usedInstructionComparators |= 1u << index;
}

ARMv7MInstructionBreakpoint::~ARMv7MInstructionBreakpoint()
{
    debugInterface->usedInstructionComparators &= ~(1u << index);
}

void ARMv7MInstructionBreakpoint::set()
{
    debugInterface->pokeUint32(ARMv7MDebugInterface::fpComp(unsigned(index)), fpCompValue(m_address));
}

void ARMv7MInstructionBreakpoint::clear()
{
    debugInterface->pokeUint32(ARMv7MDebugInterface::fpComp(unsigned(index)), 0);
}

ARMv7MDataBreakpoint::ARMv7MDataBreakpoint(int index, unsigned sizeLog2, ARMv7MDebugInterface *debugInterface,
                                           unsigned address, int, int dataValue, int dataMask, int count,
                                           unsigned flags)
    : ARMv7MBreakpoint(index, debugInterface, address, count, flags), sizeCode(sizeLog2),
      function(dwtFunctionOf(flags)), dataMaskValue(unsigned(dataMask)), dataValueValue(unsigned(dataValue))
{
    m_size = 1u << sizeLog2;
    m_dataValue = dataValueValue;
    m_dataMask = dataMaskValue;
    debugInterface->usedDataComparators |= 1u << index;
    if (valueMatch())
        debugInterface->usedDataComparators |= 1u << 1;
}

ARMv7MDataBreakpoint::~ARMv7MDataBreakpoint()
{
    debugInterface->usedDataComparators &= ~(1u << index);
    if (valueMatch())
        debugInterface->usedDataComparators &= ~(1u << 1);
}

void ARMv7MDataBreakpoint::set()
{
    const unsigned n = unsigned(index);
    const unsigned words[3] = {m_address, sizeCode, function};
    debugInterface->pokeMultUint32(ARMv7MDebugInterface::dwtComp(n), 3, words);
    if (valueMatch()) {
        const unsigned value[3] = {dataValueValue, sizeCode,
                                   (n << 16) | (n << 12) | (sizeCode << 10) | kDataValueMatch | function};
        debugInterface->pokeMultUint32(ARMv7MDebugInterface::dwtComp(1), 3, value);
    }
}

void ARMv7MDataBreakpoint::clear()
{
    debugInterface->pokeUint32(ARMv7MDebugInterface::dwtFunction(unsigned(index)), 0);
    if (valueMatch())
        debugInterface->pokeUint32(ARMv7MDebugInterface::dwtFunction(1), 0);
}

bool ARMv7MDataBreakpoint::hasHit(unsigned, bool &counted)
{
    const unsigned reg = ARMv7MDebugInterface::dwtFunction(valueMatch() ? 1u : unsigned(index));
    return doCount((debugInterface->peekUint32(reg) & kMatched) != 0, counted);
}

// ---- the interface -------------------------------------------------------------------------------

ARMv7MDebugInterface::ARMv7MDebugInterface(ARMHardwareTargetInterface *target) : CoreSightDebugInterface(target) {}

unsigned ARMv7MDebugInterface::readWord(unsigned address)
{
    unsigned value = 0;
    peekMultUint32(address, 1, &value);
    return value;
}

void ARMv7MDebugInterface::writeWord(unsigned address, unsigned value) { pokeMultUint32(address, 1, &value); }

void ARMv7MDebugInterface::pokeWord(unsigned address, unsigned long long value)
{
    const unsigned word = unsigned(value);
    pokeMultUint32(address, 1, &word);
}

unsigned long long ARMv7MDebugInterface::peekWord(unsigned address) { return readWord(address); }

bool ARMv7MDebugInterface::hasBeenExternallyDisconnected()
{
    try {
        cycleCountValue = readWord(DWT_CYCCNT);
    } catch (const HException &) {
        return true;
    }
    return false;
}

void ARMv7MDebugInterface::connect(unsigned long *idcode)
{
    stoppedState = false;
    if (!idcode) {
        numInstructionComparators = numDataComparators = 0;
        cycleCounterPresent = false;
        return;
    }
    writeWord(DHCSR, (readWord(DHCSR) & 0xFFFF) | kDebugEnable);
    writeWord(FP_CTRL, 3);
    writeWord(DEMCR, kTrcena);
    {
        Group group(target ? target->callbacks() : nullptr, "Identifying");
        displayROMTable(getROMBaseAddress() & ~3u);
        if (coreKind == NoCore)
            throw HException("Cannot find debug component from ROM Table");
        if (coreKind >= CortexA9)
            throw HException("Detected core type doesn't agree with debug interface type project property");
        unsigned cpuid = 0;
        peekDebugWords(CPUID, 1, &cpuid);
        if (((cpuid >> 8) & 0xFF) == 0xC2)
            std::snprintf(deviceNameText, sizeof deviceNameText, "Cortex-M%u r%up%u", (cpuid >> 4) & 0xF,
                          (cpuid >> 20) & 0xF, cpuid & 0xF);
        else
            std::snprintf(deviceNameText, sizeof deviceNameText, "CPUID 0x%08x", cpuid);
        message(deviceNameText);
        numInstructionComparators = (readWord(FP_CTRL) >> 4) & 0xF;
        const unsigned dwtCtrl = readWord(DWT_CTRL);
        numDataComparators = dwtCtrl >> 28;
        message(QString::asprintf("Num Breakpoints %u", numInstructionComparators).toUtf8().constData());
        message(QString::asprintf("Num Watchpoints %u", numDataComparators).toUtf8().constData());
        cycleCounterPresent = !(dwtCtrl & (1u << 25));
    }
    verifyByUpload = target && target->usingSWD() && (*idcode & 0x10000);
}

void ARMv7MDebugInterface::dataValueMatchProbe()
{
    if (numDataComparators < 2)
        return;
    const unsigned before = readWord(dwtFunction(1));
    writeWord(dwtFunction(1), before | kDataValueMatch);
    if (readWord(dwtFunction(1)) & kDataValueMatch) {
        dataMatchSupported = true;
        writeWord(dwtFunction(1), before);
    }
}

void ARMv7MDebugInterface::reset2()
{
    if (target)
        target->registers2()->setRegister(ARMRegisters::r13, readWord(0));
    writeWord(FP_CTRL, 3);
    writeWord(DEMCR, kAllVectorCatches);
    writeWord(DWT_CTRL, 1);
    writeWord(DWT_CYCCNT, 0);
    writeWord(DFSR, kVCatch);
    dataValueMatchProbe();
}

void ARMv7MDebugInterface::attach()
{
    resetDebugInterface();
    writeWord(FP_CTRL, 3);
    writeWord(DEMCR, kAllVectorCatches);
    dataValueMatchProbe();
}

void ARMv7MDebugInterface::step()
{
    exitDebugState(true);
    if (!waitForDebugState(target ? target->stopTimeout() : 500))
        throw HException("Cannot single step");
}

void ARMv7MDebugInterface::stop()
{
    writeWord(DHCSR, kHaltRequest);
    if (!waitForDebugState(target ? target->stopTimeout() : 500))
        throw HException("Cannot stop processor");
}

bool ARMv7MDebugInterface::goBreakAt(unsigned address, unsigned timeoutMs)
{
    const unsigned saved = readWord(fpComp(0));
    writeWord(fpComp(0), fpCompValue(address));
    go();
    const bool stopped = waitForDebugState(int(timeoutMs));
    writeWord(fpComp(0), saved);
    return stopped;
}

void ARMv7MDebugInterface::poll(bool &stopped, bool &commDataReady)
{
    commDataReady = false;
    if (stoppedState) {
        stopped = true;
        return;
    }
    if (readWord(DHCSR) & kSHalt) {
        enterDebugState();
        stopped = true;
    }
}

int ARMv7MDebugInterface::stoppedReasonOf(unsigned dfsr, unsigned cfsr, unsigned &caught, unsigned &clearBits)
{
    caught = 0;
    clearBits = 0;
    if (dfsr & kVCatch) {
        clearBits = kHalted;
        if (cfsr & 0xFFu)
            caught |= 0x10; // VC_MMERR
        if (cfsr & 0xFF00u)
            caught |= 0x100; // VC_BUSERR
        if (cfsr & ((1u << 25) | (1u << 24)))
            caught |= 0x40; // VC_CHKERR
        if (cfsr & (1u << 19))
            caught |= 0x20; // VC_NOCPERR
        if (cfsr & ((1u << 18) | (1u << 17) | (1u << 16)))
            caught |= 0x80; // VC_STATERR
        return StoppedVectorCatch;
    }
    if (dfsr & kDwtTrap) {
        // Write-one-to-clear, as for the other reasons: left set, every later stop would be
        // reported as a watchpoint.
        clearBits = kDwtTrap;
        return StoppedWatchpoint;
    }
    if (dfsr & kBkpt) {
        clearBits = kBkpt;
        return StoppedOther;
    }
    if (dfsr & kHalted)
        clearBits = kHalted;
    return StoppedOther;
}

int ARMv7MDebugInterface::getStoppedReason()
{
    vectorCaughtMask = 0;
    const unsigned dfsr = readWord(DFSR);
    const unsigned cfsr = (dfsr & kVCatch) ? readWord(CFSR) : 0;
    unsigned clearBits = 0;
    const int reason = stoppedReasonOf(dfsr, cfsr, vectorCaughtMask, clearBits);
    if (clearBits)
        writeWord(DFSR, clearBits);
    return reason;
}

void ARMv7MDebugInterface::resetAndStop(unsigned delayMs)
{
    setNSRST(false);
    OS_sleep(delayMs);
    setNSRST(true);
    OS_sleep(delayMs);
    resetDebugInterface();
    writeWord(DHCSR, kHaltRequest);
    if (!waitForDebugState(1000))
        throw HException("Cannot halt target after reset");
    writeWord(DEMCR, kVcCoreReset);
    writeWord(AIRCR, 0x05FA0001u);
    if (!waitForDebugState(1000))
        throw HException("Cannot halt target after software reset");
}

void ARMv7MDebugInterface::stopAndReset(unsigned delayMs)
{
    writeWord(DEMCR, kVcCoreReset);
    resetAndStop(delayMs);
}

bool ARMv7MDebugInterface::waitForDebugState(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (target)
            target->progressing();
        if (readWord(DHCSR) & kSHalt) {
            enterDebugState();
            return true;
        }
    } while (timer.elapsed() <= timeoutMs);
    return false;
}

void ARMv7MDebugInterface::setVectorCatch(unsigned mask) { writeWord(DEMCR, mask | kTrcena); }

void ARMv7MDebugInterface::resetAllocatedBreakpoints()
{
    usedInstructionComparators = 0;
    usedDataComparators = 0;
}

void ARMv7MDebugInterface::getETBData(unsigned count, unsigned *words)
{
    for (unsigned i = 0; i < count; ++i)
        words[i] = unsigned(peekWord(etbBase + 0x10));
}

ARMRangedBreakpoint *ARMv7MDebugInterface::createBreakpoint(unsigned address, unsigned length, unsigned dataValue,
                                                            unsigned dataMask, int count, unsigned flags)
{
    if (flags & 0x4) {
        if (address <= kCodeRegionEnd) {
            for (unsigned i = 0; i < numInstructionComparators && i < 32; ++i)
                if (!(usedInstructionComparators & (1u << i)))
                    return new ARMv7MInstructionBreakpoint(int(i), this, address, count, flags);
            throw DebuggerBreakpointFailure("Not enough hardware instruction breakpoints");
        }
        const AddressRanges *ranges = target ? target->addressRanges() : nullptr;
        const AddressRange *range = ranges ? ranges->find(address) : nullptr;
        if (range && range->type() == AddressRange::readwrite)
            return new ARMArch5SoftwareBreakpoint(this, address, length, dataValue, dataMask, count, flags);
        // Outside read-write memory: a DWT comparator on the instruction address.
        dataValue = 0;
        dataMask = 0xFFFFFFFFu;
    }
    if (length == 0 || (length & (length - 1)) != 0)
        throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint length");
    unsigned sizeCode = 0;
    while (!((length >> sizeCode) & 1))
        ++sizeCode;
    if (address & (length - 1))
        throw DebuggerBreakpointFailure("Invalid ranged hardware breakpoint address");
    const bool valueMatch = dataMask != 0xFFFFFFFFu;
    if (valueMatch) {
        if (dataMask != 0)
            throw DebuggerBreakpointFailure("Masked data values not supported");
        if (!dataMatchSupported)
            throw DebuggerBreakpointFailure("Data value match breakpoints not supported");
        if (usedDataComparators & (1u << 1))
            throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
    }
    for (int n = int(std::min(numDataComparators, 32u)) - 1; n >= 0; --n) {
        if ((valueMatch && n == 1) || (usedDataComparators & (1u << n)))
            continue;
        return new ARMv7MDataBreakpoint(n, sizeCode, this, address, 0, int(dataValue), int(dataMask), count, flags);
    }
    throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
}

// ---- script methods ------------------------------------------------------------------------------

void ARMv7MDebugInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    using H = ARMHardwareTargetInterface;
    for (int id : {int(H::ScriptStopAndReset), int(H::ScriptResetAndStopAtZero), int(H::ScriptResetAndStop),
                   int(H::ScriptGetDebugRegister), int(H::ScriptSetDebugRegister)})
        H::installScriptObjectMethod(context, hostClass, object, id);
    ARMDebugInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMv7MDebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    using H = ARMHardwareTargetInterface;
    const ESHostCall c{context, argc, args};
    const auto arg = [&](int i) { return c.has(i) ? c.u32(i) : 0u; };
    switch (function->builtinId) {
    case H::ScriptStopAndReset:
    case H::ScriptResetAndStopAtZero:
        stopAndReset(arg(0));
        c.result() = ESValue();
        return;
    case H::ScriptResetAndStop:
        resetAndStop(arg(0));
        c.result() = ESValue();
        return;
    case H::ScriptGetDebugRegister: {
        unsigned long value = 0;
        c.result() = getDebugRegister2(arg(0), value) ? ESValue::fromNumber(double(unsigned(value))) : ESValue();
        return;
    }
    case H::ScriptSetDebugRegister: {
        const ESValue value = c.has(1) ? args[1] : ESValue();
        c.result() = setDebugRegister2(arg(0), arg(1)) ? value : ESValue();
        return;
    }
    default:
        ARMDebugInterface::call(context, function, thisObject, argc, args);
    }
}
