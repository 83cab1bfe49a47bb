#include "ide/targetviews/core/ProgramRun.h"

#include "arm/isa/StepSimulator.h"
#include "arm/target/ARMTargetInterface.h"
#include "debugger/arm/SemihostingExit.h"
#include "debugger/elf/Elf.h"
#include "expr/loadfile/LoadFile.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"
#include "target/debugio/TargetIOServer.h"

namespace ide::targetviews {

namespace {

// The request codes that end a burst: a break and the exit.
constexpr unsigned kBreakRequest = 42;
constexpr unsigned kExitRequest = 46;
// A burst (a line printed piece by piece) is served in one look, at most this many requests.
constexpr int kRequestsPerLook = 32;
// A request for console input that found none is looked at again after this many polls (a
// poll comes every few hundred simulated instructions).
constexpr unsigned kInputWaitPolls = 64;

} // namespace

QString programSymbolsFile(const LoadFileList &list, const QString &externalFile)
{
    bool first = true;
    for (const LoadFileListItem &item : list) {
        if (item.loadFile->hasSymbols())
            return QString::fromLocal8Bit(item.name);
        if (first && !externalFile.isEmpty())
            return externalFile;
        first = false;
    }
    return QString();
}

ProgramChannel programChannel(const QString &elfPath)
{
    ProgramChannel channel;
    if (elfPath.isEmpty() || !ElfFile::isElfFile(Path(elfPath)))
        return channel;
    try {
        ElfFile elf(false, false);
        elf.load(Path(elfPath));
        const auto at = [&](const char *name) {
            const ElfSymbol *s = elf.findSymbol(name);
            return s ? s->value() : 0u;
        };
        channel.control = at("dbgCntrlWord_mempoll");
        channel.comm = at("dbgCommWord");
        channel.enabledFlag = at("__dbgEnabled");
    } catch (const HException &) {
        return ProgramChannel{};
    }
    if (!channel.present())
        return ProgramChannel{};
    return channel;
}

ProgramRun::ProgramRun(TargetInterface *target, const ProgramChannel &channel) : m_target(target), m_channel(channel)
{
}

void ProgramRun::begin()
{
    m_exit.reset();
    m_waitPolls = 0;
    if (!m_channel.present())
        return;
    // The memory keeps the request word of the last run across the reset (its exit, which the
    // program left posted) until the new run's start-up clears it: that one is not this run's.
    TargetMemoryInterface *data = m_target->dataMemory();
    data->pokeUint32(m_channel.control, 0);
    if (m_channel.enabledFlag)
        data->pokeUint32(m_channel.enabledFlag, 1);
}

void ProgramRun::catchSemihostingExit()
{
    m_swiCatch = nullptr;
    auto *arm = dynamic_cast<ARMTargetInterface *>(m_target);
    if (!arm || !semihosting::classicCore(m_target))
        return;
    // A hardware unit: nothing else of the run needs one, and the vector may lie in flash.
    const unsigned flags = ARMTargetInterface::BreakExecution | ARMTargetInterface::BreakARMInstruction;
    ARMBreakpoint *made = nullptr;
    try {
        made = arm->addBreakpoint(semihosting::kSWIVector, 1, 0, 0xFFFFFFFF, 0, flags, true);
    } catch (const HException &) {
        return;
    }
    if (!made)
        return;
    made->visible = false;
    // Outside a debug session the target plants no breakpoint by itself when the core starts.
    made->set();
    m_swiCatch = made;
}

bool ProgramRun::passOwnSWI(ARMTargetInterface *arm)
{
    if (!m_swiCatch || arm->registers2()->getPC() != semihosting::kSWIVector)
        return false;
    if (semihosting::callAtStop(nullptr, m_target, true))
        return false;
    // The vector's instruction (a branch to the handler, as a rule) runs on the host, so that
    // the core goes on past the breakpoint.
    StepSimulator simulator(arm, arm->registers2(), arm->architecture(), arm->coreType());
    if (!simulator.executeInstruction()) {
        // Without a way past the vector the catch goes: the program's SWIs reach their handler.
        arm->removeBreakpoint(m_swiCatch);
        m_swiCatch = nullptr;
    }
    arm->go();
    return true;
}

void ProgramRun::serve()
{
    if (!m_channel.present() || m_exit)
        return;
    if (m_waitPolls) {
        --m_waitPolls;
        return;
    }
    TargetMemoryInterface *data = m_target->dataMemory();
    TargetMemoryInterface *program = m_target->codeMemory();
    for (int n = 0; n < kRequestsPerLook; ++n) {
        unsigned argument = 0;
        bool argumentRead = false;
        const unsigned request =
            TargetIOServer::readMemoryPollRequest(data, m_channel.control, m_channel.comm, argument, argumentRead);
        if (!request)
            return;
        if (!argumentRead)
            argument = data->peekUint32(m_channel.comm);
        const unsigned code = request & ~0x80u;
        if (code == kExitRequest) {
            // The program stays in its exit loop: the run ends here.
            TargetIOServer::handleOperation(data, program, code, m_channel.comm, request & 0x80, &argument);
            m_exit = int(argument);
            m_target->stop();
            return;
        }
        TargetIOServer::handleOperation(data, program, code, m_channel.comm, request & 0x80, &argument);
        data->pokeUint32(m_channel.control, 0);
        if (TargetIOServer::awaitingInput()) {
            m_waitPolls = kInputWaitPolls;
            return;
        }
        if (code == kBreakRequest)
            return;
    }
}

void ProgramRun::watch(const std::function<bool()> &stopAsked, const std::function<void()> &pause)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(m_target);
    for (;;) {
        if (stopAsked())
            throw OmbrelCancelException();
        // The look reads the channel's words through the target as a debug session's poll
        // does. Where the core's memory can be read while it runs (a Cortex-M's, through the
        // access port) the program runs on meanwhile. Where it can only be read in debug state
        // (an ARM7's or ARM9's over JTAG, whose memory the debugger reaches by instructions the
        // core executes) the target halts the core for each transfer and lets it go after it,
        // as it does for a debug session's looks: the halt and the restart keep the core's
        // state, so the program loses only time (nor are they its stop and run: the target's
        // stop and run scripts are not run for them), and a core that had stopped by itself is
        // left stopped (the look after it sees the stop).
        serve();
        if (m_exit)
            return;
        bool stopped = false;
        if (arm) {
            bool commData = false;
            arm->poll(stopped, commData);
        } else {
            stopped = m_target->isStopped();
        }
        if (stopped && !(arm && passOwnSWI(arm)))
            return;
        pause();
    }
}

ProgramEnd ProgramRun::end() const
{
    ProgramEnd end;
    end.started = true;
    const auto exited = [&](int status) {
        end.exited = true;
        end.status = status;
        end.text = QStringLiteral("Program exited with status %1").arg(status);
        return end;
    };
    if (m_exit)
        return exited(*m_exit);
    if (const auto call = semihosting::callAtStop(nullptr, m_target, m_swiCatch != nullptr)) {
        if (call->isExit())
            return exited(int(call->argument));
        end.text = QStringLiteral("The program stopped at semihosting call 0x%1, which is served only while "
                                  "debugging")
                       .arg(call->operation, 0, 16);
        return end;
    }
    unsigned pc = 0;
    if (auto *arm = dynamic_cast<ARMTargetInterface *>(m_target))
        pc = arm->registers2()->getPC();
    end.text = QString::asprintf("The program stopped at 0x%08X", pc);
    return end;
}

} // namespace ide::targetviews
