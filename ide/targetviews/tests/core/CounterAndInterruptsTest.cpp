// The cycle counter and the interrupt sources over a recording host: what a connect, a debug
// start and the release show for targets of each capability, the stopwatch over the Cortex-M3
// simulator's instructions stepped, and a source raised there reaching the program's handler
// (its count read at the address arm-none-eabi-nm gives).
#include "ide/targetviews/core/CounterAndInterrupts.h"

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "foundation/ServiceScope.h"
#include "target/TargetInterface.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ide::targetviews::CounterAndInterrupts;
using ide::targetviews::CounterAndInterruptsHost;
using ide::targetviews::InterruptSource;

// Records what the window would be told, as one line each.
struct RecordingHost : CounterAndInterruptsHost
{
    TargetInterface *target() const override { return current; }
    bool targetBusy() const override { return busy; }
    void showCount(const QString &text) override { said << QStringLiteral("count") + text; }
    void hideCount() override { said << QStringLiteral("hidden"); }
    void enableCounterCommands(bool reset, bool pause, bool start) override
    {
        said << QStringLiteral("commands %1%2%3").arg(reset ? 'R' : '-').arg(pause ? 'P' : '-').arg(start ? 'S' : '-');
    }
    void showInterruptSources(const QList<InterruptSource> &list) override
    {
        QStringList names;
        for (const InterruptSource &s : list)
            names << QStringLiteral("%1 %2").arg(s.number).arg(s.name);
        said << QStringLiteral("sources [") + names.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    void showSelectedInterrupt(int index, const QString &text) override
    {
        said << QStringLiteral("selected %1 %2").arg(index).arg(text);
    }
    QStringList take()
    {
        QStringList out = said;
        said.clear();
        return out;
    }
    TargetInterface *current = nullptr;
    bool busy = false;
    QStringList said;
};

class FakeTarget : public TargetInterface
{
public:
    explicit FakeTarget(int capabilities) : TargetInterface(capabilities, "fake", nullptr) {}
    bool connect(const QString &, bool) override { return true; }
    void disconnect() override {}
    bool isConnected() const override { return true; }
    bool isStopped() override { return true; }
    void reset(bool, bool) override {}
    void go() override {}
    void start(bool, unsigned) override {}
    void step() override {}
    void stop() override {}
    void clear() override {}
    TargetMemoryInterface *codeMemory() override { return nullptr; }
    TargetMemoryInterface *dataMemory() override { return nullptr; }
    unsigned cycleCount() const override { return count; }
    int getNumInterrupts() override { return 2; }
    void getInterruptInformation(unsigned index, unsigned &number, QString &name, QString &description) override
    {
        number = index ? 17 : 3;
        name = index ? QStringLiteral("UART0") : QStringLiteral("SysTick");
        description = name + QStringLiteral(" source");
    }
    void raiseInterrupt(int number) override { raised << number; }
    unsigned count = 0;
    QList<int> raised;
};

class CounterAndInterruptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ide::targetviews::setCounterAndInterruptsHost(&host);
        scope.atEnd([] { ide::targetviews::setCounterAndInterruptsHost(nullptr); });
    }
    RecordingHost host;
    ServiceScope scope;
};

// What a connect shows, by the target's capabilities; the release takes it all away.
TEST_F(CounterAndInterruptsTest, AConnectShowsWhatTheTargetCanAndTheReleaseTakesItAway)
{
    const QString sources = QStringLiteral("sources [3 SysTick]");
    const QString both = QStringLiteral("sources [3 SysTick, 17 UART0]");
    const QString first = QStringLiteral("selected 0 Raise SysTick Interrupt");
    struct Case
    {
        unsigned capabilities;
        QStringList shown; // after the connect, at a count of 1234567
        bool counting;
    };
    const Case cases[] = {
        {0x200, {"commands RP-", "count 1,234,567 Cycles "}, true},
        {0x1000, {"commands RP-", "count 1,234,567 Instructions "}, true},
        {0x1200, {"commands RP-", "count 1,234,567 Cycles "}, true},
        {0x80, {"commands ---", "hidden", sources, first, both, first}, false},
        {0x1080, {"commands RP-", "count 1,234,567 Instructions ", sources, first, both, first}, true},
        {0x0, {"commands ---", "hidden"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capabilities);
        FakeTarget target(int(c.capabilities));
        target.count = 1234567;
        host.current = &target;
        CounterAndInterrupts counter;
        counter.targetChanged(&target);
        EXPECT_EQ(host.take(), c.shown);
        EXPECT_EQ(counter.counting(), c.counting);
        EXPECT_EQ(counter.tick().isActive(), c.counting);
        EXPECT_EQ(counter.tick().interval(), 333);
        EXPECT_EQ(counter.sources().size(), c.capabilities & 0x80 ? 2 : 0);
        // The tick reads the count again while counting, and says nothing otherwise.
        target.count += 5;
        counter.update();
        EXPECT_EQ(host.take().size(), c.counting ? 1 : 0);
        // The same target connected again drops its sources before it lists them again.
        counter.targetChanged(&target);
        const QStringList again = host.take();
        EXPECT_EQ(again.isEmpty() ? QString() : again.first(),
                  c.capabilities & 0x80 ? QStringLiteral("sources []") : c.shown.first());
        // Released: the sources go, the commands are disabled and the indicator hidden.
        host.current = nullptr;
        counter.targetReleased();
        QStringList released = {QStringLiteral("commands ---"), QStringLiteral("hidden")};
        if (c.capabilities & 0x80)
            released.prepend(QStringLiteral("sources []"));
        EXPECT_EQ(host.take(), released);
        EXPECT_FALSE(counter.tick().isActive());
        EXPECT_TRUE(counter.sources().isEmpty());
        EXPECT_EQ(counter.selected(), -1);
        // Nothing is read or raised without a target.
        counter.reset();
        counter.raise();
        counter.update();
        EXPECT_TRUE(host.take().isEmpty());
        EXPECT_TRUE(target.raised.isEmpty());
    }
}

// The stopwatch over a counting target: pause, start, reset and a debug start; nothing is read
// while the worker has the target; a source chosen is the one raised.
TEST_F(CounterAndInterruptsTest, TheStopwatchAndTheSourceRaised)
{
    FakeTarget target(0x200 | 0x80);
    host.current = &target;
    CounterAndInterrupts counter;
    target.count = 0xFFFFFF00u;
    counter.targetChanged(&target);
    counter.reset();
    target.count += 300; // wraps
    counter.update();
    EXPECT_EQ(host.said.last(), QStringLiteral("count 300 Cycles "));
    host.take();
    counter.pause();
    EXPECT_EQ(host.take(), (QStringList{"commands R-S", "count 300 Cycles "}));
    target.count += 1000;
    counter.update();
    EXPECT_EQ(host.take(), QStringList{"count 300 Cycles "});
    counter.pause(); // paused already: nothing
    EXPECT_TRUE(host.take().isEmpty());
    counter.start();
    target.count += 33;
    counter.update();
    EXPECT_EQ(host.take(), (QStringList{"commands RP-", "count 300 Cycles ", "count 333 Cycles "}));
    // The worker has the target: its count is not read, and the commands wait.
    host.busy = true;
    target.count += 7;
    counter.update();
    counter.pause();
    counter.reset();
    counter.raise();
    EXPECT_TRUE(host.take().isEmpty());
    EXPECT_TRUE(target.raised.isEmpty());
    host.busy = false;
    counter.update();
    EXPECT_EQ(host.take(), QStringList{"count 340 Cycles "});
    // A debug start counts from the target's absolute count again, counting.
    counter.pause();
    host.take();
    counter.debugStarted();
    // 0xFFFFFF00 + 1340, past the wrap.
    EXPECT_EQ(host.take(), (QStringList{"commands RP-", "count 1,084 Cycles "}));
    EXPECT_EQ(counter.displayed(), target.count);
    EXPECT_TRUE(counter.running());

    // The first source is raised until another is chosen; a choice out of range changes nothing.
    counter.raise();
    counter.select(1);
    EXPECT_EQ(host.take(), QStringList{"selected 1 Raise UART0 Interrupt"});
    counter.select(2);
    counter.select(-1);
    EXPECT_TRUE(host.take().isEmpty());
    counter.raise();
    EXPECT_EQ(target.raised, (QList<int>{3, 17}));
    counter.clearSources();
    counter.raise();
    EXPECT_EQ(target.raised, (QList<int>{3, 17}));
}

// Over the Cortex-M3 simulator: the count shown is the instructions stepped since the reset,
// less those stepped while paused; its interrupt sources are listed and SysTick raised enters
// the program's handler.
TEST_F(CounterAndInterruptsTest, OverTheSimulatorTheCountIsTheInstructionsSteppedAndSysTickIsTaken)
{
    QTemporaryDir dir;
    SimSession session(simCore("CortexM3"));
    const QString source = dir.filePath(QStringLiteral("ticks.c"));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("volatile unsigned ticks;\n"
                   "void SysTick_Handler(void) { ++ticks; }\n"
                   "int main(void) { for (;;) { } }\n");
    }
    const SimProgram program = session.start(dir, {source});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    TargetInterface *target = session.target.get();
    host.current = target;
    CounterAndInterrupts counter;
    counter.targetChanged(target);
    ASSERT_TRUE(counter.counting());
    // The simulator's sources: PendSV, SysTick, then its external interrupts.
    ASSERT_EQ(counter.sources().size(), target->getNumInterrupts());
    EXPECT_EQ(counter.sources()[0], (InterruptSource{14, QStringLiteral("PendSV"), QStringLiteral("PendSV")}));
    EXPECT_EQ(counter.sources()[1], (InterruptSource{15, QStringLiteral("SysTick"), QStringLiteral("SysTick")}));
    EXPECT_EQ(counter.sources()[2].name, QStringLiteral("External Interrupt(0)"));
    EXPECT_EQ(counter.selected(), 0);

    counter.reset();
    for (int i = 0; i < 40; ++i)
        target->step();
    counter.update();
    EXPECT_EQ(host.said.last(), QStringLiteral("count 40 Instructions "));
    counter.pause();
    for (int i = 0; i < 25; ++i)
        target->step();
    counter.update();
    EXPECT_EQ(host.said.last(), QStringLiteral("count 40 Instructions "));
    counter.start();
    for (int i = 0; i < 2; ++i)
        target->step();
    counter.update();
    EXPECT_EQ(host.said.last(), QStringLiteral("count 42 Instructions "));

    // SysTick chosen and raised: the handler counts once.
    const unsigned ticks = program.symbol("ticks");
    ASSERT_NE(ticks, 0u);
    EXPECT_EQ(session.word(ticks), 0u);
    counter.select(1);
    counter.raise();
    for (int i = 0; i < 40; ++i)
        target->step();
    EXPECT_EQ(session.word(ticks), 1u);
}

} // namespace
