/*
 * Controls an ARM11 core through numbered debug registers that a derived transport reads and
 * writes. connect() learns the pair counts from DIDR and turns on halting debug, and
 * createBreakpoint() needs those counts to hand out pairs. The breakpoint objects keep usedBRPs
 * and usedWRPs up to date and write their own pair when set or cleared. Stopping, resetting and
 * timed runs meet in waitForDebugState(), which consults stoppedState before it looks at the core.
 * The DebugPairs functions hold no state, so the ARMv7 layer shares them.
 */
#include "arm/target/ARMv6DebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "target/TargetInterfaceHelperFunctions.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

constexpr unsigned kEnableBothModes = 7; // enable, privileged and user
constexpr unsigned kMatchLoads = 0x8, kMatchStores = 0x10;
// Bits of createBreakpoint()'s flags argument, not of a control register, although loads and
// stores happen to have the same values in both.
constexpr unsigned kFlagExecute = 0x4, kFlagLoad = 0x8, kFlagStore = 0x10, kFlagARM = 0x20;
constexpr unsigned kNoDataMask = 0xFFFFFFFFu;

// A group of messages, closed however its scope is left.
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

void toHost(void *context, const char *text)
{
    if (auto *host = static_cast<TargetInterfaceHelperFunctions *>(context))
        host->message(QString::fromUtf8(text));
}

} // namespace

// ---- pair programming ---------------------------------------------------------------------------

bool DebugPairs::waitForHalt(ARMHardwareTargetInterface *target, int timeoutMs, const std::function<bool()> &halted,
                             const std::function<bool()> &enter)
{
    QElapsedTimer timer;
    timer.start();
    // The body runs before the clock is checked, so even a timeout of 0 gets one look at the core.
    // If enter() fails, the loop keeps trying until the time is up.
    do {
        if (target)
            target->progressing();
        if (halted() && enter())
            return true;
    } while (timer.elapsed() <= timeoutMs);
    return false;
}

// The callbacks hide how each layer reaches its registers. go() has to leave stoppedState false,
// because the layers' wait returns true at once while it is set.
bool DebugPairs::runToAddress(unsigned address, const std::function<void(unsigned, unsigned)> &writePair0,
                              const std::function<void()> &go, const std::function<bool()> &wait)
{
    // Bit 0 of the address selects Thumb. For example, 0x8003 writes value 0x8000 and control
    // 0x187 (lanes 2 and 3, enabled in both modes), while 0x8000 is taken as ARM and gets control
    // 0x1E7.
    writePair0(address & ~3u, instructionControl(address, (address & 1) ? 0 : kFlagARM));
    go();
    const bool reached = wait();
    // Runs after a timeout too; a core that is still running would otherwise halt here later, when
    // nobody expects it.
    writePair0(0, 0);
    return reached;
}

unsigned DebugPairs::instructionControl(unsigned address, unsigned flags)
{
    // The value register holds a word address, so the byte lanes pick the instruction inside the
    // word: all four for ARM, lanes 0-1 or 2-3 for Thumb, depending on address bit 1.
    const unsigned bas = (flags & kFlagARM) ? 0xFu : 3u << (address & 2);
    return bas << 5 | kEnableBothModes;
}

// Lanes count from the start of the word that holds the address, and their field begins at bit 5.
// One byte at 0x2003 selects lane 3 (0x100); watched for loads, the result is 0x10F.
unsigned DebugPairs::dataControl(unsigned address, unsigned length, unsigned flags)
{
    unsigned bas = 0;
    switch (length) {
    case 1: bas = 1u << (address & 3); break;
    case 2:
        if (address & 1)
            throw DebuggerBreakpointFailure("Data breakpoint on an unaligned halfword not supported");
        bas = 3u << (address & 2);
        break;
    case 4:
        if (address & 3)
            throw DebuggerBreakpointFailure("Data breakpoint on an unaligned word not supported");
        bas = 0xF;
        break;
    default: throw DebuggerBreakpointFailure("Data breakpoint size not supported");
    }
    unsigned access = kEnableBothModes;
    if (flags & kFlagLoad)
        access |= kMatchLoads;
    if (flags & kFlagStore)
        access |= kMatchStores;
    return bas << 5 | access;
}

bool DebugPairs::instructionWouldFire(unsigned address, unsigned control, unsigned flags, unsigned pc)
{
    if (flags & kFlagARM)
        return pc == address;
    // A pc in the upper half of the word (bit 1 set) also needs lanes 2 and 3, which are control
    // bits 7 and 8.
    return (pc & ~3u) == address && (!(pc & 2) || (control & (3u << 7)));
}

void DebugPairs::reportDIDR(void (*say)(void *, const char *), void *context, unsigned didr)
{
    // The UTF-8 buffer is a temporary that dies after say() returns, so a callback has to copy any
    // text it wants to keep.
    const auto line = [&](const QString &text) { say(context, text.toUtf8().constData()); };
    // Raw fields, one less than the number of pairs; connect() adds the one. A top byte of 0x15
    // prints WRPs 1 and BRPs 5 for a core with 2 and 6.
    line(QString::asprintf("WRPs %u BRPs %u CTX_CMPs %u", didr >> 28, (didr >> 24) & 0xF, (didr >> 20) & 0xF));
    switch ((didr >> 16) & 0xF) {
    case 1: line(QStringLiteral("ARMv6, v6 Debug architecture")); break;
    case 2: line(QStringLiteral("ARMv6, v6.1 Debug architecture")); break;
    case 3: line(QStringLiteral("ARMv7 Debug architecture - Extended CP14 interface")); break;
    case 4: line(QStringLiteral("ARMv7 Debug architecture - No Extended CP14 interface")); break;
    default: line(QString::asprintf("Unknown debug architecture version %u", (didr >> 16) & 0xF)); break;
    }
    line(QString::asprintf("DEVID_imp %u nSUSHD_imp %u, PCSR_imp %u, SE_imp %u", (didr >> 15) & 1, (didr >> 14) & 1,
                           (didr >> 13) & 1, (didr >> 12) & 1));
}

// ---- breakpoints ---------------------------------------------------------------------------------

ARMv6InstructionBreakpoint::ARMv6InstructionBreakpoint(int i, ARMv6DebugInterface *d, unsigned address,
                                                       unsigned c, int count, unsigned flags)
    : ARMv6Breakpoint(i, d, address, c, count, flags)
{
    debugInterface->usedBRPs |= 1u << index;
}

// Gives the pair back for reuse without writing to the core; disabling the match is left to
// clear().
ARMv6InstructionBreakpoint::~ARMv6InstructionBreakpoint() { debugInterface->usedBRPs &= ~(1u << index); }

void ARMv6InstructionBreakpoint::set()
{
    // Address first: the control word carries the enable bit, so matching starts with the new
    // address already in place.
    debugInterface->setDebugRegister(ARMv6DebugInterface::BVR0 + unsigned(index), m_address);
    debugInterface->setDebugRegister(ARMv6DebugInterface::BCR0 + unsigned(index), control);
}

void ARMv6InstructionBreakpoint::clear() { debugInterface->setDebugRegister(ARMv6DebugInterface::BCR0 + unsigned(index), 0); }

bool ARMv6InstructionBreakpoint::requireSingleStep(unsigned pc)
{
    // m_address has lost its low two bits, so the control word is needed to tell the two Thumb
    // halfwords apart.
    return DebugPairs::instructionWouldFire(m_address, control, m_flags, pc);
}

ARMv6DataBreakpoint::ARMv6DataBreakpoint(int i, ARMv6DebugInterface *d, unsigned address, unsigned c, int count,
                                         unsigned flags)
    : ARMv6Breakpoint(i, d, address, c, count, flags)
{
    debugInterface->usedWRPs |= 1u << index;
}

ARMv6DataBreakpoint::~ARMv6DataBreakpoint() { debugInterface->usedWRPs &= ~(1u << index); }

void ARMv6DataBreakpoint::set()
{
    debugInterface->setDebugRegister(ARMv6DebugInterface::WVR0 + unsigned(index), m_address);
    debugInterface->setDebugRegister(ARMv6DebugInterface::WCR0 + unsigned(index), control);
}

void ARMv6DataBreakpoint::clear() { debugInterface->setDebugRegister(ARMv6DebugInterface::WCR0 + unsigned(index), 0); }

bool ARMv6DataBreakpoint::hasHit(unsigned, bool &counted)
{
    // The entry code says that a watchpoint fired, not which pair. MOE() answers 0 unless the
    // transport overrides it, and then no hit is seen here.
    return doCount(debugInterface->MOE() == ARMv6DebugInterface::MOEWatchpoint, counted);
}

// ---- the interface -------------------------------------------------------------------------------

void ARMv6DebugInterface::connect(unsigned long *idcode)
{
    stoppedState = false;
    if (!idcode)
        return;
    TargetInterfaceHelperFunctions *host = target ? target->callbacks() : nullptr;
    {
        Group group(host, "Identifying");
        unsigned long didr = 0;
        getDebugRegister(DIDR, didr);
        const unsigned d = unsigned(didr);
        // Both fields hold the count minus one, giving 1 to 16 pairs, which fits the 32-bit used
        // masks.
        numWRPs = (d >> 28) + 1;
        numBRPs = ((d >> 24) & 0xF) + 1;
        pcSamplingImplemented = (d >> 13) & 1;
        DebugPairs::reportDIDR(toHost, host, d);
        toHost(host, QString::asprintf("Variant %u, Revision %u", (d >> 4) & 0xF, d & 0xF).toUtf8().constData());
        // The ARM11 TAPs' part numbers (identification code bits 27:12).
        const char *core = "ARM11";
        // The mask drops the version in bits 31:28, so 0x07B36000 and 0x47B36000 both give 0x7B36.
        switch ((*idcode >> 12) & 0xFFFF) {
        case 0x7B36: core = "ARM1136"; break;
        case 0x7B56: core = "ARM1156"; break;
        case 0x7B76: core = "ARM1176"; break;
        default: break;
        }
        std::snprintf(deviceNameText, sizeof deviceNameText, "%s r%up%u", core, (d >> 4) & 0xF, d & 0xF);
    }
    unsigned long dscr = 0;
    getDebugRegister(DSCR, dscr);
    // The OR keeps the other DSCR bits. Without halting debug, breakpoints, watchpoints and vector
    // catches do not bring the core into debug state.
    setDebugRegister(DSCR, dscr | DSCR_HALTING_DEBUG);
    getDebugRegister(DSCR, dscr);
}

bool ARMv6DebugInterface::waitForDebugState(int timeoutMs)
{
    if (stoppedState)
        return true;
    // A DSCR that cannot be read counts as a running core.
    return DebugPairs::waitForHalt(
        target, timeoutMs,
        [&] {
            unsigned long dscr = 0;
            return getDebugRegister(DSCR, dscr) && (dscr & DSCR_HALTED);
        },
        [&] { return enterDebugState(); });
}

void ARMv6DebugInterface::stop()
{
    if (stoppedState)
        return;
    requestStop();
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Cannot stop processor");
}

bool ARMv6DebugInterface::resetAndStopCore(unsigned delayMs)
{
    // The reset vector catch halts the core as it leaves reset; a core whose reset the pin does
    // not reach runs on and is halted by a request.
    setVectorCatch(1);
    pulseNSRST(delayMs);
    resetDebugInterface();
    // The reset has made this flag stale; left true, it would make the wait below succeed without
    // looking at the core.
    stoppedState = false;
    if (!waitForDebugState(int(10 * delayMs))) {
        requestStop();
        if (!waitForDebugState(target->stopTimeout()))
            throw HException("Cannot halt target after reset");
    }
    // VCR is written whole, here and above, so catches for other vectors have to be set after this
    // call.
    setVectorCatch(0);
    return true;
}

void ARMv6DebugInterface::step()
{
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Cannot single step");
}

void ARMv6DebugInterface::poll(bool &stopped, bool &commDataReady)
{
    // stopped is only ever set to true, and commDataReady is left alone when the core is halted,
    // so the caller has to initialise both.
    if (stoppedState || enterDebugState()) {
        stopped = true;
        return;
    }
    commDataReady = commReadReady();
}

bool ARMv6DebugInterface::goBreakAt(unsigned address, unsigned timeoutMs)
{
    return DebugPairs::runToAddress(
        address,
        [&](unsigned value, unsigned control) {
            setDebugRegister(BVR0, value);
            setDebugRegister(BCR0, control);
        },
        [&] { go(); }, [&] { return waitForDebugState(int(timeoutMs)); });
}

int ARMv6DebugInterface::getStoppedReason()
{
    switch (MOE()) {
    case MOEWatchpoint: return StoppedWatchpoint;
    case MOEVectorCatch: return StoppedVectorCatch;
    default: return StoppedOther;
    }
}

void ARMv6DebugInterface::pokeWord(unsigned address, unsigned long long value)
{
    const unsigned word = unsigned(value);
    pokeMultUint32(address, 1, &word);
}

unsigned long long ARMv6DebugInterface::peekWord(unsigned address)
{
    unsigned word = 0;
    peekMultUint32(address, 1, &word);
    return word;
}

ARMRangedBreakpoint *ARMv6DebugInterface::createBreakpoint(unsigned address, unsigned length, unsigned, unsigned dataMask,
                                                           int count, unsigned flags)
{
    if (flags & kFlagExecute) {
        // Length, data value and mask play no part for an execute breakpoint. The constructor
        // claims the pair, and the caller owns the returned object.
        for (unsigned i = 0; i < numBRPs && i < 32; ++i)
            if (!(usedBRPs & (1u << i)))
                return new ARMv6InstructionBreakpoint(int(i), this, address & ~3u,
                                                      DebugPairs::instructionControl(address, flags), count, flags);
        throw DebuggerBreakpointFailure("Not enough hardware instruction breakpoints");
    }
    if (dataMask != kNoDataMask)
        throw DebuggerBreakpointFailure("Data valued breakpoints not supported");
    // Worked out before the search, so a bad length or alignment throws before any pair is
    // claimed.
    const unsigned control = DebugPairs::dataControl(address, length, flags);
    for (unsigned i = 0; i < numWRPs && i < 32; ++i)
        if (!(usedWRPs & (1u << i)))
            return new ARMv6DataBreakpoint(int(i), this, address & ~3u, control, count, flags);
    throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
}

void ARMv6DebugInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    using H = ARMHardwareTargetInterface;
    // An id registered here needs its case in call(); ids without one are passed on to the base
    // class.
    H::installScriptObjectMethod(context, hostClass, object, H::ScriptSetICEBreakerRegister);
    H::installScriptObjectMethod(context, hostClass, object, H::ScriptGetICEBreakerRegister);
    ARMDebugInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMv6DebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    using H = ARMHardwareTargetInterface;
    const ESHostCall c{context, argc, args};
    const auto arg = [&](int i) { return c.has(i) ? c.u32(i) : 0u; };
    switch (function->builtinId) {
    case H::ScriptSetICEBreakerRegister: {
        const ESValue value = c.has(1) ? args[1] : ESValue();
        // Success echoes the script's own value; failure returns a default ESValue.
        c.result() = setDebugRegister(arg(0), arg(1)) ? value : ESValue();
        return;
    }
    case H::ScriptGetICEBreakerRegister: {
        unsigned long value = 0;
        c.result() = getDebugRegister(arg(0), value) ? ESValue::fromNumber(double(unsigned(value))) : ESValue();
        return;
    }
    default:
        ARMDebugInterface::call(context, function, thisObject, argc, args);
    }
}
