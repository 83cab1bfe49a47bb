// A program run without the debugger over a probe: the generic FT2232 target on the emulated
// libusb and MPSSE engine, over JTAG to an emulated ARM7TDMI (whose memory is read in debug
// state) and over SWD to an emulated Cortex-M3 (whose memory is read while it runs). The program,
// built by arm-none-eabi-gcc, is downloaded through the probe and started; the run is watched
// as the target worker watches it: its memory-poll channel served (console output, a line it
// waits for, its exit status), a Stop while it waits, a probe that stops answering, and a
// Cortex-M core that halts by itself at a semihosting exit.
//
// The emulated cores run only while the probe clocks them, so a run goes as far as the looks
// take it whatever the machine's speed: the looks have no pause between them here.
#include "ide/targetviews/core/ProgramRun.h"

#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/target/FT2232AdapterTargets.h"
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "foundation/HException.h"
#include "expr/links/HDataLink.h"
#include "target/TargetWorker.h"
#include "target/debugio/TargetIOServer.h"
#include "target/tests/TargetTestSupport.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/JtagTap.h"
#include "tests/emulated/MpsseEngine.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using ide::targetviews::ProgramChannel;
using ide::targetviews::ProgramEnd;
using ide::targetviews::ProgramRun;
using ide::targetviews::programChannel;

// The channel as the target runtime libraries make it (the argument word, then the request word
// with the alignment flag, a wait until the host clears it; a request answered -2, no input yet,
// made again). The program prints, reads a line, prints it back and exits with its length.
const char *const servedProgram = R"c(
volatile unsigned dbgCommWord, dbgCntrlWord_mempoll;
volatile int __dbgEnabled;
static int request(int op, unsigned word)
{
    int r;
    do {
        dbgCommWord = word;
        dbgCntrlWord_mempoll = (unsigned)op | 0x80;
        while (dbgCntrlWord_mempoll)
            ;
        r = (int)dbgCommWord;
    } while (r == -2);
    return r;
}
static char line[64];
int main(void)
{
    request(24, (unsigned)"hello over the probe");
    request(22, (unsigned)line);
    request(24, (unsigned)line);
    int length = 0;
    while (line[length])
        ++length;
    request(46, (unsigned)length);
    for (;;)
        ;
}
)c";

// The same channel, and a semihosting exit after the first line (a breakpoint instruction,
// which halts a Cortex-M core under a debugger).
const char *const semihostingExitProgram = R"c(
volatile unsigned dbgCommWord, dbgCntrlWord_mempoll;
volatile int __dbgEnabled;
static void request(int op, unsigned word)
{
    dbgCommWord = word;
    dbgCntrlWord_mempoll = (unsigned)op | 0x80;
    while (dbgCntrlWord_mempoll)
        ;
}
int main(void)
{
    request(24, (unsigned)"before the exit");
    __asm volatile("movs r0, #0x18\n ldr r1, =0x20026\n bkpt 0xab\n .ltorg");
    for (;;)
        ;
}
)c";

// The same channel on a classic core, the program's own SWI handler in the vector (its SWI
// returns to it), then the semihosting exit by a SWI 0x123456 (SYS_EXIT_EXTENDED, status 3).
const char *const swiExitProgram = R"c(
volatile unsigned dbgCommWord, dbgCntrlWord_mempoll;
volatile int __dbgEnabled;
static void request(int op, unsigned word)
{
    dbgCommWord = word;
    dbgCntrlWord_mempoll = (unsigned)op | 0x80;
    while (dbgCntrlWord_mempoll)
        ;
}
extern void own_swi(void);
__asm__(".arm\n.global own_swi\nown_swi:\n movs pc, lr\n");
static const unsigned exitBlock[2] = {0x20026, 3};
int main(void)
{
    request(24, (unsigned)"before its own SWI");
    *(volatile unsigned *)8 = 0xEA000000u | ((((unsigned)own_swi - 16) >> 2) & 0xFFFFFFu);
    __asm volatile("swi 0x10" ::: "memory");
    request(24, (unsigned)"after its own SWI");
    register unsigned r0 __asm__("r0") = 0x20;
    register const unsigned *r1 __asm__("r1") = exitBlock;
    __asm volatile("swi 0x123456" : : "r"(r0), "r"(r1) : "memory");
    for (;;)
        ;
}
)c";

// The probe's pipes, which stop answering (every read times out at once) once muted. Held at
// its gate the probe is silent as a real one is: a read waits its whole time-out, then fails,
// unless the gate opens meanwhile (its answer then comes).
class MutableProbe : public UsbFunction
{
public:
    explicit MutableProbe(UsbFunction *inner) : m_inner(inner) {}
    int bulkOut(int ep, const unsigned char *b, int n) override { return m_inner->bulkOut(ep, b, n); }
    int bulkIn(int ep, unsigned char *b, int max, int timeout) override
    {
        if (muted)
            return -110;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            if (m_closed) {
                ++m_waits;
                m_changed.notify_all();
                const auto open = [this] { return !m_closed; };
                if (timeout <= 0)
                    m_changed.wait(hold, open);
                else if (!m_changed.wait_for(hold, std::chrono::milliseconds(timeout), open))
                    return -110;
            }
        }
        return m_inner->bulkIn(ep, b, max, timeout);
    }
    int control(int t, int r, int v, int i, char *b, int n) override { return m_inner->control(t, r, v, i, b, n); }
    void reset() override { m_inner->reset(); }
    bool muted = false;

    void closeGate()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closed = true;
    }
    void openGate()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    bool gateClosed()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_closed;
    }
    // Reads that have waited at the closed gate.
    int waits()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_waits;
    }

private:
    UsbFunction *m_inner;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_closed = false;
    int m_waits = 0;
};

FakeUsbDevice ft2232(UsbFunction *function)
{
    FakeUsbDevice d;
    d.vendorId = 0x0403;
    d.productId = 0x6010;
    d.bcdDevice = 0x0700;
    d.serial = "FT-RUN";
    d.interfaces = {{{0x81, 512}, {0x02, 512}}, {{0x83, 512}, {0x04, 512}}};
    d.function = function;
    return d;
}

// One board behind the generic FT2232: its memory, the probe and the target over it, with the
// program downloaded through the probe and the core stopped at its start.
struct Board {
    virtual ~Board() = default;
    virtual const char *core() const = 0;
    virtual MutableProbe &probe() = 0;
    virtual void configure(ARMProject &project) = 0;
};

struct Arm7Board : Board {
    ARMSimulatorRAM ram;
    EmbeddedIceTarget cpu{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&cpu}};
    MpsseEngine chip{&chain, 512};
    MutableProbe pipes{&chip};
    Arm7Board()
    {
        const u32 loop = 0xEAFFFFFE; // b .
        ram.load(0, &loop, 4);
        cpu.m_instructionsPerClock = 20;
        cpu.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        cpu.registers().setRegister(ARMRegisters::r15, 0);
        cpu.resume();
        FakeUsb::attach(ft2232(&pipes));
    }
    const char *core() const override { return "ARM7TDMI"; }
    MutableProbe &probe() override { return pipes; }
    void configure(ARMProject &project) override
    {
        project.set("arm_architecture", QStringLiteral("v4T"));
        project.set("arm_core_type", QStringLiteral("ARM7TDMI"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ARM7TDI"));
        project.set("arm_target_interface_type", QStringLiteral("JTAG"));
    }
};

struct CortexM3Board : Board {
    ARMSimulatorRAM ram;
    CortexMSystem system{&ram};
    SwjDpTarget swj{&system};
    MpsseEngine chip{&swj, 512};
    MutableProbe pipes{&chip};
    CortexM3Board()
    {
        ram.write(0x0, 0x20001000, 4);
        ram.write(0x4, 0x101, 4);
        const u16 loop[] = {0xE7FE}; // b .
        ram.load(0x100, loop, sizeof loop);
        system.m_instructionsPerClock = 4;
        system.resetAndRun();
        FakeUsb::attach(ft2232(&pipes));
    }
    const char *core() const override { return "CortexM3"; }
    MutableProbe &probe() override { return pipes; }
    void configure(ARMProject &project) override
    {
        project.set("arm_architecture", QStringLiteral("v7M"));
        project.set("arm_core_type", QStringLiteral("Cortex-M3"));
        project.set("arm_target_debug_interface_type", QStringLiteral("ADIv5"));
        project.set("arm_target_interface_type", QStringLiteral("SWD"));
    }
};

std::unique_ptr<Board> makeBoard(bool cortexM)
{
    if (cortexM)
        return std::make_unique<CortexM3Board>();
    return std::make_unique<Arm7Board>();
}

class ProgramRunProbeTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        FakeUsb::clear();
        board = makeBoard(GetParam());
        const QString path = dir.filePath(QStringLiteral("served.c"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(programText());
        f.close();
        program = buildSimProgram(dir, simCore(board->core()), {path});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
        channel = programChannel(program.elf);
        ASSERT_TRUE(channel.present());
        board->configure(project);
        target = std::make_unique<GenericFT2232TargetInterface>(&host);
        target->syncSettingsWithProject(project.project(), "Debug");
        ASSERT_TRUE(target->connect(QString(), true)) << host.lines.join('\n').toStdString();
    }
    virtual const char *programText() const { return servedProgram; }
    void TearDown() override
    {
        if (target && target->isConnected())
            target->disconnect();
        target.reset();
        board.reset();
        FakeUsb::clear();
    }

    // Downloads the program through the probe and starts it at its entry, as a run does.
    void startProgram(ProgramRun &run, bool catchExit = false)
    {
        target->stop();
        target->pokeBytes(0, unsigned(program.image.size()),
                          reinterpret_cast<const unsigned char *>(program.image.constData()));
        run.begin();
        if (catchExit)
            run.catchSemihostingExit();
        if (GetParam()) {
            unsigned vectors[2] = {0, 0};
            target->peekMultUint32(0, 2, vectors);
            target->registers2()->setRegister(ARMRegisters::r13, vectors[0]);
            target->start(true, vectors[1] & ~1u);
        } else {
            target->registers2()->setRegister(ARMRegisters::cpsr, 0xD3);
            target->start(true, 0);
        }
    }

    // The run watched until it ends; each look first gives what look() does (input, a Stop).
    // A run that is not over after far more looks than it needs is stopped (a failure, told
    // by the looks counted), so that a channel nobody serves cannot hang the test.
    void watch(ProgramRun &run, const std::function<bool()> &look)
    {
        looks = 0;
        run.watch(
            [&] {
                if (++looks > kLookBudget) {
                    ADD_FAILURE() << "the run was not over after " << kLookBudget << " looks";
                    return true;
                }
                return look();
            },
            [] {});
    }
    static constexpr int kLookBudget = 5000;
    int looks = 0;

    QTemporaryDir dir;
    std::unique_ptr<Board> board;
    SimProgram program;
    ProgramChannel channel;
    ARMProject project;
    RecordingHost host;
    std::unique_ptr<GenericFT2232TargetInterface> target;
    RecordingConsole console;
};

TEST_P(ProgramRunProbeTest, TheChannelIsServedWhileTheBoardRunsUntilTheProgramsExit)
{
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    ProgramRun run(target.get(), channel);
    startProgram(run);
    // The line is typed only once the program has asked for it twice: it waited meanwhile.
    bool given = false;
    watch(run, [&] {
        if (console.inputRequests >= 2 && !given) {
            console.input << QStringLiteral("typed over the probe");
            given = true;
        }
        return false;
    });
    EXPECT_TRUE(run.exitedByChannel());
    EXPECT_EQ(console.output, QStringLiteral("hello over the probe\ntyped over the probe\n"));
    EXPECT_GE(console.inputRequests, 2);
    const ProgramEnd end = run.end();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 20);
    EXPECT_EQ(end.text, QStringLiteral("Program exited with status 20"));
    // The core is left stopped in the program's exit request, which stays posted.
    bool stopped = false, comm = false;
    target->poll(stopped, comm);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(unsigned(target->peekWord(channel.control)), 46u | 0x80u);
}

TEST_P(ProgramRunProbeTest, AStopWhileTheProgramWaitsForItsLineEndsTheWatch)
{
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    ProgramRun run(target.get(), channel);
    startProgram(run);
    int looksAfterAsking = 0;
    EXPECT_THROW(watch(run, [&] { return console.inputRequests >= 3 && ++looksAfterAsking > 1; }),
                 OmbrelCancelException);
    target->stop();
    EXPECT_FALSE(run.exitedByChannel());
    EXPECT_EQ(console.output, QStringLiteral("hello over the probe\n"));
    // The program was still asking for its line: its request for it is the one posted.
    EXPECT_EQ(unsigned(target->peekWord(channel.control)) & ~0x80u, 22u);
}

TEST_P(ProgramRunProbeTest, AProbeThatStopsAnsweringEndsTheWatchWithItsFailure)
{
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    ProgramRun run(target.get(), channel);
    startProgram(run);
    // Muted once the program's first line is out, while it waits for its input.
    QString failure;
    try {
        watch(run, [&] {
            if (console.output.contains(QLatin1Char('\n')))
                board->probe().muted = true;
            return false;
        });
    } catch (const HException &e) {
        failure = e.message();
    }
    EXPECT_FALSE(failure.isEmpty()) << "the watch ended without a failure";
    EXPECT_FALSE(run.exitedByChannel());
    EXPECT_EQ(console.output, QStringLiteral("hello over the probe\n"));
    EXPECT_TRUE(target->hasBeenExternallyDisconnected()) << failure.toStdString();
}

TEST_P(ProgramRunProbeTest, TheStopAndRunScriptsRunWhereTheProgramStopsNotAtEachLookAtIt)
{
    // Each look at an ARM7's memory halts the core for its transfers and lets it go after them:
    // a pause of the program, which neither stops nor runs it.
    project.set("target_stop_script", QStringLiteral("stopScript()"));
    project.set("target_go_script", QStringLiteral("runScript()"));
    target->syncSettingsWithProject(project.project(), "Debug");
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    ProgramRun run(target.get(), channel);
    startProgram(run);
    EXPECT_EQ(host.linesStartingWith(QStringLiteral("message Executing run script")).size(), 1);
    host.lines.clear();
    bool given = false;
    watch(run, [&] {
        if (console.inputRequests >= 2 && !given) {
            console.input << QStringLiteral("typed over the probe");
            given = true;
        }
        return false;
    });
    ASSERT_TRUE(run.exitedByChannel());
    ASSERT_GT(looks, 2) << "the run ended before the watch looked at it again";
    // The one stop is the exit's; nothing ran the program again.
    EXPECT_EQ(host.linesStartingWith(QStringLiteral("message Executing stop script")),
              QStringList{QStringLiteral("message Executing stop script stopScript()")});
    EXPECT_TRUE(host.linesStartingWith(QStringLiteral("message Executing run script")).isEmpty());
}

// What the user does while the watch waits on the silent probe, from the window's thread: the
// Stop (the worker's operation asked to end), the Disconnect (the probe's transfers cancelled
// and the operation dropped) and a Break queued behind it (the silent wait abandoned).
struct WhileSilent {
    const char *name;
    void (*act)(TargetWorker &, TargetInterface &);
};
const WhileSilent whileSilent[] = {
    {"Stop", [](TargetWorker &worker, TargetInterface &) { worker.askToStop(); }},
    {"Disconnect",
     [](TargetWorker &worker, TargetInterface &target) {
         target.cancelTransfers();
         worker.cancel();
     }},
    {"Break", [](TargetWorker &, TargetInterface &target) { target.abandonSilentWaits(); }},
};

TEST_P(ProgramRunProbeTest, AStopDisconnectOrBreakWhileTheProbeIsSilentEndsTheWatchWithoutWaitingForIt)
{
    for (const WhileSilent &action : whileSilent) {
        SCOPED_TRACE(action.name);
        if (!target->isConnected()) {
            target.reset();
            board.reset();
            FakeUsb::clear();
            board = makeBoard(GetParam());
            target = std::make_unique<GenericFT2232TargetInterface>(&host);
            target->syncSettingsWithProject(project.project(), "Debug");
            ASSERT_TRUE(target->connect(QString(), true)) << host.lines.join('\n').toStdString();
        }
        // Only an answer ends the silent probe's read before this time-out, far beyond any
        // test's run.
        HDataLink *link = target->probeLink();
        ASSERT_TRUE(link);
        link->setTimeouts(3600000, 3600000);
        TargetIOServer server(&console, &console);
        TargetIOServer::init({});
        console.output.clear();
        ProgramRun run(target.get(), channel);
        startProgram(run);
        QObject context;
        std::optional<TargetWorker::Outcome> outcome;
        bool endedWhileClosed = false;
        {
            TargetWorker worker;
            MutableProbe &probe = board->probe();
            worker.post(
                &context,
                [&] {
                    run.watch(
                        [&] {
                            // The probe goes silent once the program's first line is out.
                            if (console.output.contains(QLatin1Char('\n')) && !probe.gateClosed())
                                probe.closeGate();
                            return worker.stopAsked();
                        },
                        [] {});
                },
                [&](const TargetWorker::Outcome &o) {
                    endedWhileClosed = probe.gateClosed();
                    outcome = o;
                });
            QDeadlineTimer hang(120000);
            while (!probe.waits() && !hang.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_GT(probe.waits(), 0) << "the probe never went silent under the watch";
            action.act(worker, *target);
            while (!outcome && !hang.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // A watch still waiting gets its answer now, so that the test ends either way.
            probe.openGate();
            while (!outcome)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        EXPECT_TRUE(endedWhileClosed) << "the watch ended only once the probe answered again";
        EXPECT_FALSE(outcome->cancelled);
        EXPECT_TRUE(outcome->error.contains(QStringLiteral("stopped answering"))) << outcome->error.toStdString();
        EXPECT_TRUE(target->hasBeenExternallyDisconnected());
        EXPECT_EQ(console.output, QStringLiteral("hello over the probe\n"));
        target->disconnect();
    }
}

// A Cortex-M core that halts by itself: the watch ends with the stop, told as the exit it was.
class ProgramRunStopOverProbeTest : public ProgramRunProbeTest
{
protected:
    const char *programText() const override { return semihostingExitProgram; }
};

TEST_P(ProgramRunStopOverProbeTest, ACoreThatHaltsAtASemihostingExitEndsTheWatchAsTheProgramsExit)
{
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    ProgramRun run(target.get(), channel);
    startProgram(run);
    watch(run, [] { return false; });
    EXPECT_FALSE(run.exitedByChannel());
    EXPECT_EQ(console.output, QStringLiteral("before the exit\n"));
    const ProgramEnd end = run.end();
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.text, QStringLiteral("Program exited with status 0"));
}

INSTANTIATE_TEST_SUITE_P(CortexM3OverSwd, ProgramRunStopOverProbeTest, ::testing::Values(true));

// A classic core takes a semihosting SWI as an exception: the exit is caught at the SWI vector,
// and the program's own SWI before it goes on to its handler.
class ProgramRunSWIExitOverProbeTest : public ProgramRunProbeTest
{
protected:
    const char *programText() const override { return swiExitProgram; }
};

TEST_P(ProgramRunSWIExitOverProbeTest, ASemihostingSWIEndsTheWatchAsTheProgramsExitItsOwnSWIDoesNot)
{
    TargetIOServer server(&console, &console);
    TargetIOServer::init({});
    ProgramRun run(target.get(), channel);
    startProgram(run, true);
    watch(run, [] { return false; });
    EXPECT_FALSE(run.exitedByChannel());
    EXPECT_EQ(console.output, QStringLiteral("before its own SWI\nafter its own SWI\n"));
    const ProgramEnd end = run.end();
    EXPECT_TRUE(end.exited) << end.text.toStdString();
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.text, QStringLiteral("Program exited with status 3"));
}

INSTANTIATE_TEST_SUITE_P(Arm7OverJtag, ProgramRunSWIExitOverProbeTest, ::testing::Values(false));

INSTANTIATE_TEST_SUITE_P(Cores, ProgramRunProbeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "CortexM3OverSwd" : "Arm7OverJtag");
                         });

} // namespace
