/*
 * Controls Cortex-A and Cortex-R cores through the debug registers of a CoreSight component.
 * connect() has to come first: it finds the component, from script-supplied bases or the ROM
 * table, then reads the pair counts, opens the register lock and enables halting debug. Breakpoint
 * objects claim a pair when built, program it in set() and release it when destroyed. Stop, reset
 * and run-to-address all end in waitForDebugState(), and stoppedState records the outcome for
 * later calls. Control words and the halt loop come from DebugPairs.
 */
#include "arm/target/ARMv7ARDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"
#include "target/TargetInterfaceHelperFunctions.h"

#include <QString>

#include <cstdio>

namespace {

constexpr unsigned kFlagExecute = 0x4, kFlagARM = 0x20;
constexpr unsigned kNoDataMask = 0xFFFFFFFFu;

// Ties the message group to a scope, so it is closed even when connect() throws for a missing or
// unsuitable core.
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

// Fits reportDIDR()'s plain function pointer, which cannot capture the interface; the context must
// not be null.
void toMessage(void *context, const char *text) { static_cast<CoreSightDebugInterface *>(context)->message(text); }

const char *coreText(int kind)
{
    switch (kind) {
    case CoreSightDebugInterface::CortexA9: return "A9";
    case CoreSightDebugInterface::CortexA8: return "A8";
    case CoreSightDebugInterface::CortexA5: return "A5";
    case CoreSightDebugInterface::CortexR4: return "R4";
    default: return "?";
    }
}

} // namespace

// ---- breakpoints ---------------------------------------------------------------------------------

ARMv7ARInstructionBreakpoint::ARMv7ARInstructionBreakpoint(int i, ARMv7ARDebugInterface *d, unsigned address,
                                                           unsigned c, int count, unsigned flags)
    : ARMv7ARBreakpoint(i, d, address, c, count, flags)
{
    // The index has to be free already; createBreakpoint() checks the mask before it builds the
    // object.
    debugInterface->usedBRPs |= 1u << index;
}

ARMv7ARInstructionBreakpoint::~ARMv7ARInstructionBreakpoint() { debugInterface->usedBRPs &= ~(1u << index); }

void ARMv7ARInstructionBreakpoint::set()
{
    debugInterface->pokeDebugRegister(ARMv7ARDebugInterface::BVR0 + unsigned(index), m_address);
    debugInterface->pokeDebugRegister(ARMv7ARDebugInterface::BCR0 + unsigned(index), control);
}

void ARMv7ARInstructionBreakpoint::clear()
{
    // Zero removes the enable bit while the value register keeps its address; set() writes both
    // again.
    debugInterface->pokeDebugRegister(ARMv7ARDebugInterface::BCR0 + unsigned(index), 0);
}

bool ARMv7ARInstructionBreakpoint::requireSingleStep(unsigned pc)
{
    return DebugPairs::instructionWouldFire(m_address, control, m_flags, pc);
}

ARMv7ARDataBreakpoint::ARMv7ARDataBreakpoint(int i, ARMv7ARDebugInterface *d, unsigned address, unsigned c,
                                             int count, unsigned flags)
    : ARMv7ARBreakpoint(i, d, address, c, count, flags)
{
    debugInterface->usedWRPs |= 1u << index;
}

ARMv7ARDataBreakpoint::~ARMv7ARDataBreakpoint() { debugInterface->usedWRPs &= ~(1u << index); }

void ARMv7ARDataBreakpoint::set()
{
    debugInterface->pokeDebugRegister(ARMv7ARDebugInterface::WVR0 + unsigned(index), m_address);
    debugInterface->pokeDebugRegister(ARMv7ARDebugInterface::WCR0 + unsigned(index), control);
}

void ARMv7ARDataBreakpoint::clear()
{
    debugInterface->pokeDebugRegister(ARMv7ARDebugInterface::WCR0 + unsigned(index), 0);
}

bool ARMv7ARDataBreakpoint::hasHit(unsigned, bool &counted)
{
    const int moe = debugInterface->MOE();
    // Asynchronous and synchronous watchpoints report different entry codes, and either counts as
    // a hit.
    return doCount(moe == ARMv7ARDebugInterface::MOEAsyncWatchpoint || moe == ARMv7ARDebugInterface::MOESyncWatchpoint,
                   counted);
}

bool ARMv7ARDataBreakpoint::requireSingleStep(unsigned)
{
    // A synchronous watchpoint stops the core before the access completes, so resuming would
    // trigger it again; the instruction has to be stepped first. The code is then cleared so that
    // one stop asks for one step, which means hasHit(), reading the same code, has to be asked
    // earlier.
    if (debugInterface->MOE() != ARMv7ARDebugInterface::MOESyncWatchpoint)
        return false;
    debugInterface->clearMOE();
    return true;
}

// ---- the interface -------------------------------------------------------------------------------

void ARMv7ARDebugInterface::connect(unsigned long *idcode)
{
    stoppedState = false;
    if (!idcode)
        return;
    {
        Group group(target ? target->callbacks() : nullptr, "Identifying");
        if (componentBases.empty()) {
            // The low two bits of the ROM base register are flags, not address bits, so they are
            // masked off before the walk.
            displayROMTable(getROMBaseAddress() & ~3u);
        } else {
            // Forgets the kind found by an earlier connect; otherwise the check below would pass
            // on a stale value when none of the listed bases is a core.
            coreKind = NoCore;
            for (unsigned base : componentBases)
                displayCoreSightComponent(base);
        }
        if (coreKind == NoCore)
            throw HException("Cannot find debug component in ROM Table");
        // Microcontroller cores have a different debug register set, so connecting stops before
        // any register here is read or written.
        if (coreKind == CortexM0 || coreKind == CortexM3 || coreKind == CortexM4)
            throw HException("Detected core type doesn't agree with debug interface type project property");
        unsigned didr = 0;
        peekDebugRegister(DIDR, &didr);
        std::snprintf(deviceNameText, sizeof deviceNameText, "Cortex-%s r%up%u", coreText(coreKind), (didr >> 4) & 0xF,
                      didr & 0xF);
        message(deviceNameText);
        // The fields hold the count minus one: a top byte of 0x35 means 6 breakpoint pairs and 4
        // watchpoint pairs.
        numBRPs = ((didr >> 24) & 0xF) + 1;
        numWRPs = (didr >> 28) + 1;
        pcSamplingImplemented = (didr >> 13) & 1;
        DebugPairs::reportDIDR(toMessage, this, didr);
    }
    unsigned lsr = 0;
    // 3 means that a lock exists (bit 0) and is closed (bit 1). It has to be opened before the
    // writes below, because a locked component ignores them; a value of 1 needs no key.
    if (peekDebugRegister(LSR, &lsr) && lsr == 3)
        pokeDebugRegister(LAR, kLockAccessKey);
    unsigned prsr = 0;
    // PRSR bit 0 reports a powered-up core, so PRCR is written only when the read succeeds and
    // that bit is clear.
    if (peekDebugRegister(PRSR, &prsr) && !(prsr & 1))
        pokeDebugRegister(PRCR, 1);
    unsigned dscr = 0;
    peekDebugRegister(DSCR, &dscr);
    pokeDebugRegister(DSCR, dscr | DSCR_HALTING_DEBUG);
}

bool ARMv7ARDebugInterface::waitForDebugState(int timeoutMs)
{
    if (stoppedState)
        return true;
    return DebugPairs::waitForHalt(
        target, timeoutMs,
        [&] {
            unsigned dscr = 0;
            // A failed read counts as a running core, so the loop simply looks again.
            return peekDebugRegister(DSCR, &dscr) && (dscr & DSCR_HALTED);
        },
        [&] { return enterDebugState(); });
}

void ARMv7ARDebugInterface::stop()
{
    if (stoppedState)
        return;
    // Bit 0 of DRCR is the halt request; it does not wait, hence the wait that follows.
    pokeDebugRegister(DRCR, 1);
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Cannot stop processor");
}

bool ARMv7ARDebugInterface::resetAndStopCore(unsigned delayMs)
{
    // The reset vector catch halts the core as it leaves reset; a core whose reset the pin does
    // not reach runs on and is halted by a request.
    setVectorCatch(1);
    pulseNSRST(delayMs);
    resetDebugInterface();
    // Without this, a core that was halted before the reset would make the wait return true at
    // once.
    stoppedState = false;
    // The vector catch gets ten times the reset pulse to take effect, 500 ms for a 50 ms pulse,
    // before a halt is requested.
    if (!waitForDebugState(int(10 * delayMs))) {
        pokeDebugRegister(DRCR, 1);
        if (!waitForDebugState(target->stopTimeout()))
            throw HException("Cannot halt target after reset");
    }
    setVectorCatch(0);
    return true;
}

void ARMv7ARDebugInterface::step()
{
    if (!waitForDebugState(target->stopTimeout()))
        throw HException("Cannot single step");
}

void ARMv7ARDebugInterface::poll(bool &stopped, bool &commDataReady)
{
    if (stoppedState || enterDebugState()) {
        stopped = true;
        return;
    }
    commDataReady = commReadReady();
}

bool ARMv7ARDebugInterface::goBreakAt(unsigned address, unsigned timeoutMs)
{
    // False means the core did not halt in time and may still be running, with pair 0 disabled
    // again.
    return DebugPairs::runToAddress(
        address,
        [&](unsigned value, unsigned control) {
            pokeDebugRegister(BVR0, value);
            pokeDebugRegister(BCR0, control);
        },
        [&] { go(); }, [&] { return waitForDebugState(int(timeoutMs)); });
}

int ARMv7ARDebugInterface::getStoppedReason()
{
    switch (MOE()) {
    case MOEVectorCatch: return StoppedVectorCatch;
    case MOEAsyncWatchpoint:
    case MOESyncWatchpoint: return StoppedWatchpoint;
    default: return StoppedOther;
    }
}

unsigned ARMv7ARDebugInterface::vectorCatchRegister(unsigned mask, ARM::ARMCoreType core)
{
    // These cores keep the reset catch in bit 0 but have the other catches 24 bits higher, so mask
    // bits 1-7 land in bits 25-31. A mask of 0x3 becomes 0x02000001. Bits 8 and up are shifted
    // out.
    if (core == ARM::CortexA8 || core == ARM::CortexA9)
        return (mask & 1) | ((mask >> 1) << 25);
    return mask;
}

void ARMv7ARDebugInterface::setVectorCatch(unsigned mask)
{
    // With no target the core type is unknown and the mask is written unchanged. Reset is bit 0 in
    // both layouts, so resetAndStopCore() can pass 1 for any core.
    pokeDebugRegister(VCR, vectorCatchRegister(mask, target ? target->coreType() : ARM::unknownCoreType));
}

void ARMv7ARDebugInterface::pokeWord(unsigned address, unsigned long long value)
{
    // Only the low 32 bits reach the target.
    const unsigned word = unsigned(value);
    pokeMultUint32(address, 1, &word);
}

unsigned long long ARMv7ARDebugInterface::peekWord(unsigned address)
{
    unsigned word = 0;
    peekMultUint32(address, 1, &word);
    return word;
}

ARMRangedBreakpoint *ARMv7ARDebugInterface::createBreakpoint(unsigned address, unsigned length, unsigned,
                                                             unsigned dataMask, int count, unsigned flags)
{
    if (flags & kFlagExecute) {
        // The limit of 32 keeps the shift within the mask. The full address goes to
        // instructionControl(), since bit 1 picks the Thumb halfword that the masked address no
        // longer shows.
        for (unsigned i = 0; i < numBRPs && i < 32; ++i)
            if (!(usedBRPs & (1u << i)))
                return new ARMv7ARInstructionBreakpoint(int(i), this, address & ~3u,
                                                        DebugPairs::instructionControl(address, flags), count, flags);
        throw DebuggerBreakpointFailure("Not enough hardware instruction breakpoints");
    }
    if (dataMask != kNoDataMask)
        throw DebuggerBreakpointFailure("Data valued breakpoints not supported");
    // A halfword load watch at 0x2002 gives control 0x18F here and is stored with the word address
    // 0x2000.
    const unsigned control = DebugPairs::dataControl(address, length, flags);
    for (unsigned i = 0; i < numWRPs && i < 32; ++i)
        if (!(usedWRPs & (1u << i)))
            return new ARMv7ARDataBreakpoint(int(i), this, address & ~3u, control, count, flags);
    throw DebuggerBreakpointFailure("Not enough hardware data breakpoints");
}

void ARMv7ARDebugInterface::installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object)
{
    using H = ARMHardwareTargetInterface;
    for (int id : {int(H::ScriptGetDebugRegister), int(H::ScriptSetDebugRegister), int(H::ScriptSetICEBreakerRegister),
                   int(H::ScriptGetICEBreakerRegister)})
        H::installScriptObjectMethod(context, hostClass, object, id);
    CoreSightDebugInterface::installScriptObjectMethods(context, hostClass, object);
}

void ARMv7ARDebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    using H = ARMHardwareTargetInterface;
    const ESHostCall c{context, argc, args};
    const auto arg = [&](int i) { return c.has(i) ? c.u32(i) : 0u; };
    switch (function->builtinId) {
    // The ICEBreaker calls use the same register access as run control, while the DebugRegister
    // calls below go through getDebugRegister2() and setDebugRegister2().
    case H::ScriptSetICEBreakerRegister: {
        const ESValue value = c.has(1) ? args[1] : ESValue();
        c.result() = pokeDebugRegister(arg(0), arg(1)) ? value : ESValue();
        return;
    }
    case H::ScriptGetICEBreakerRegister: {
        unsigned value = 0;
        c.result() = peekDebugRegister(arg(0), &value) ? ESValue::fromNumber(double(value)) : ESValue();
        return;
    }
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
    case H::ScriptSetDebugInterfaceProperty:
        // Each call adds one more base, and a list that is not empty makes connect() skip the ROM
        // table, so scripts have to set it before connecting. Other property names fall through to
        // the base class.
        if (c.has(0) && c.text(0) == QLatin1String("component_base")) {
            componentBases.push_back(arg(1));
            c.result() = ESValue();
            return;
        }
        break;
    default:
        break;
    }
    CoreSightDebugInterface::call(context, function, thisObject, argc, args);
}
