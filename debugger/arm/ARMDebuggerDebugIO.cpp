// The debugger's side of the target program's debug I/O: which transport the program uses, the
// enable flag, and serving one request.
#include "debugger/arm/ARMDebugger.h"

#include "arm/target/ARMCommsChannelMemoryInterface.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/elf/Elf.h"
#include "target/debugio/TargetIOServer.h"

#include <algorithm>
#include <cstdint>

namespace {

const ElfSymbol *symbol(ElfFile *file, const char *name)
{
    return file ? file->findSymbol(name) : nullptr;
}

} // namespace

void ARMDebugger::initDebugIO(ElfFile *file)
{
    const ElfSymbol *operation = symbol(file, "__do_debug_operation");
    if (!operation)
        return;
    const auto same = [&](const char *name) {
        const ElfSymbol *s = symbol(file, name);
        return s && s->value() == operation->value();
    };
    const ElfSymbol *control = symbol(file, "dbgCntrlWord_mempoll");
    const ElfSymbol *comm = symbol(file, "dbgCommWord");
    m_debugIOTransport = NoDebugIO;
    if (same("__do_debug_operation_dcc")) {
        m_debugIOTransport = DCCDebugIO;
    } else if (same("__do_debug_operation_bkpt")) {
        m_debugIOTransport = BreakpointDebugIO;
    } else if (same("__do_debug_operation_mempoll") && control && comm) {
        m_debugIOTransport = MemoryPollDebugIO;
        m_controlWordAddress = control->value();
        m_commWordAddress = comm->value();
    }
    if (m_debugIOTransport == NoDebugIO) {
        // Memory polling needs both words: without the communication word the request's
        // argument cannot be found, and the program's breakpoint instructions are served.
        if (control && comm) {
            m_debugIOTransport = MemoryPollDebugIO;
            m_controlWordAddress = control->value();
            m_commWordAddress = comm->value();
        } else if (control) {
            m_debugIOTransport = BreakpointDebugIO;
        } else if (symbol(file, "targetarm_run_dcc_port_server") || symbol(file, "__TARGETARM_runCommPortServer")) {
            m_debugIOTransport = DCCDebugIO;
        } else {
            m_debugIOTransport = BreakpointDebugIO;
        }
    }
    if (const ElfSymbol *enabled = symbol(file, "__dbgEnabled"))
        m_enabledFlagAddress = enabled->value();
    m_waitAddress = 0;
    const ElfSymbol *wait = symbol(file, "__do_debug_operation_mempoll_wait");
    const auto *poller = dynamic_cast<const ARMElfSymbol *>(symbol(file, "__do_debug_operation_mempoll"));
    if (m_debugIOTransport == MemoryPollDebugIO && wait && poller && poller->kind != ARMElfSymbol::Other) {
        m_waitAddress = wait->value() & ~1u;
        m_waitThumb = poller->kind == ARMElfSymbol::ThumbCode;
    }
}

namespace {
constexpr unsigned kExecutionBreakpoint = 0x4;
constexpr unsigned kARMInstruction = 0x20;
} // namespace

void ARMDebugger::plantDebugIOWaitBreakpoint(bool plant)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    // The breakpoint may have gone with the target's others (a clear of every breakpoint).
    const bool present = m_waitBreakpoint && target->allBreakpoints().count(m_waitBreakpoint);
    if (!present)
        m_waitBreakpoint = nullptr;
    if (!plant) {
        if (m_waitBreakpoint)
            target->removeBreakpoint(m_waitBreakpoint);
        m_waitBreakpoint = nullptr;
        return;
    }
    // A stop costs the simulator nothing; on a probe it would cost far more than the spin.
    if (m_waitBreakpoint || !m_waitAddress || !dynamic_cast<ARMSimulatorTargetInterface *>(target))
        return;
    m_waitBreakpoint = target->addBreakpoint(m_waitAddress, 1, 0, 0xFFFFFFFF, 0,
                                             kExecutionBreakpoint | (m_waitThumb ? 0 : kARMInstruction), true);
    // The debugger's own: no margin, list or F9 of the user's shows or removes it.
    if (m_waitBreakpoint)
        m_waitBreakpoint->visible = false;
}

bool ARMDebugger::isDebugIOWaitStop(unsigned pc)
{
    ARMTargetInterface *target = armTarget();
    if (!target || !m_waitBreakpoint || pc != m_waitAddress || m_stopRequested)
        return false;
    const ARMBreakpoints::Set &matched = target->matchedBreakpoints();
    return matched.size() == 1 && *matched.begin() == m_waitBreakpoint &&
           target->allBreakpoints().count(m_waitBreakpoint);
}

void ARMDebugger::enableDebugIO(bool enable)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    if (m_debugIOTransport == BreakpointDebugIO) {
        try {
            target->enableSoftwareBreakpoints(enable);
        } catch (const DebuggerBreakpointFailure &) {
            helperFunctions->displayError(QStringLiteral("Failed to set debugIO hardware breakpoint"));
        }
    }
    if (m_enabledFlagAddress)
        target->pokeWord(m_enabledFlagAddress, enable ? 1 : 0);
    m_pollsSinceRequest = ~0u;
    m_pollsLeftOut = 0;
    if (!enable)
        plantDebugIOWaitBreakpoint(false);
}

void ARMDebugger::handleDebugIO(unsigned long request, unsigned long argumentAddress, const unsigned *argumentWord)
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return;
    try {
        TargetIOServer::handleOperation(target, target, unsigned(request & ~0x80ul), unsigned(argumentAddress),
                                        request & 0x80, argumentWord);
    } catch (const HException &e) {
        helperFunctions->displayError(e.message());
    }
}

namespace {
// A program's requests come in bursts (a line printed character by character): one poll serves
// up to this many, each after a fresh read, instead of one per tick of the client's timer. A
// request answered "no input yet" ends the burst: the program repeats it until input comes.
constexpr int kRequestsPerPoll = 32;
// A request this few polls after the one before starts serving at the wait breakpoint; this
// many polls without one end it (a poll comes every few hundred simulated instructions).
constexpr unsigned kBurstPolls = 16;
constexpr unsigned kIdlePolls = 1000;
// The polls a simulator's run loop may leave out in a row while the channel has nothing to
// serve soon: a request posted then waits at most this many polls more (a few thousand
// simulated instructions, microseconds of host time) for its first look.
constexpr unsigned kQuietPolls = 7;
} // namespace

unsigned ARMDebugger::pollsToLeaveOut()
{
    if (!m_simulatorTarget)
        return 0;
    switch (m_debugIOTransport) {
    case DCCDebugIO:
        return 0;
    case MemoryPollDebugIO:
        // In a burst the next request is looked for at every poll until the wait breakpoint
        // (planted by the second request) stops the run at each one by itself.
        if (startupComplete && !m_waitBreakpoint && m_pollsSinceRequest <= kBurstPolls)
            return 0;
        // Counted as made, so that the idle test keeps its span of instructions.
        m_pollsLeftOut = kQuietPolls;
        return kQuietPolls;
    default:
        // The program's requests stop the run (breakpoint instructions), or there are none.
        return kQuietPolls;
    }
}

void ARMDebugger::pollMemoryDebugIO()
{
    if (m_pollsSinceRequest != ~0u) {
        const std::uint64_t polls = std::uint64_t(m_pollsSinceRequest) + 1 + m_pollsLeftOut;
        m_pollsSinceRequest = unsigned(std::min<std::uint64_t>(polls, ~0u - 1));
    }
    m_pollsLeftOut = 0;
    bool served = false;
    for (int n = 0; n < kRequestsPerPoll; ++n) {
        unsigned code = 0;
        const bool more = serveMemoryPollRequest(&code);
        served = served || code != 0;
        if (!more)
            break;
    }
    if (served) {
        if (m_pollsSinceRequest <= kBurstPolls)
            plantDebugIOWaitBreakpoint(true);
        m_pollsSinceRequest = 0;
    } else if (m_waitBreakpoint && m_pollsSinceRequest > kIdlePolls) {
        plantDebugIOWaitBreakpoint(false);
    }
}

void ARMDebugger::pollDCCDebugIO()
{
    ARMTargetInterface *target = armTarget();
    for (int n = 0; target && n < kRequestsPerPoll; ++n) {
        if (!targetCommRXReady())
            return;
        try {
            if (!target->commReadReady())
                return;
        } catch (const HException &) {
            return; // the next poll reports the target's state
        }
    }
}

bool ARMDebugger::serveMemoryPollRequest(unsigned *servedCode)
{
    if (servedCode)
        *servedCode = 0;
    ARMTargetInterface *target = armTarget();
    if (!target || !m_controlWordAddress)
        return false;
    try {
        // One transfer per poll: when the communication word lies next to the control word
        // (the target library keeps them so) both come together, and the server is handed the
        // argument word instead of reading it again.
        unsigned argument = 0;
        bool together = false;
        const unsigned request =
            TargetIOServer::readMemoryPollRequest(target, m_controlWordAddress, m_commWordAddress, argument, together);
        if (!request)
            return false;
        handleDebugIO(request, m_commWordAddress, together ? &argument : nullptr);
        const unsigned code = request & ~0x80u;
        if (servedCode)
            *servedCode = code;
        if (code == 42)
            m_stepMode = 0;
        // The program stays in its exit loop after an exit; anything else is released.
        if (code != 46)
            target->pokeUint32(m_controlWordAddress, 0);
        return code != 42 && code != 46 && !TargetIOServer::awaitingInput();
    } catch (const HException &e) {
        helperFunctions->displayError(e.message());
        return false;
    }
}

bool ARMDebugger::targetCommRXReady()
{
    ARMTargetInterface *target = armTarget();
    if (!target)
        return false;
    try {
        unsigned long words[2] = {0, 0};
        target->commReadWords(2, words, 1000);
        ARMCommsChannelMemoryInterface channel(target, false, 10000, 10000);
        TargetIOServer::handleOperation(&channel, &channel, unsigned(words[0] & ~0x80ul), unsigned(words[1]),
                                        words[0] & 0x80);
        switch (words[0] & ~0x80ul) {
        case 42:
            m_stepMode = 0;
            channel.terminateServerNoResponse();
            return false;
        case 46:
            return false;
        default:
            channel.terminateServer();
            return !TargetIOServer::awaitingInput();
        }
    } catch (const HException &e) {
        helperFunctions->displayError(e.message());
        return false;
    }
}
