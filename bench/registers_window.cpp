// The registers window's update at a stop with 2,000 memory-mapped registers visible (20 groups
// of 100 words of RAM), 20 stops, on the debugger over the simulator with a counted delay per
// debugger access standing in for a probe's USB round trip; beside the anchor, one block read
// of the same 8,000 bytes per stop (what gdb's x/2000wx asks of a target in one request).
// The window reads every row on its own, so it pays the delay 2,000 times where the block read
// pays it once: coalescing adjacent reads in the debugger would close that gap.
#include "ide/targetviews/RegistersWindow.h"

#include "bench/BenchGuiMain.h"
#include "debugger/arm/ARMDebugger.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/tests/common/StoppedProgram.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "project/MemoryMap.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int groups = 20;
constexpr int perGroup = 100;
constexpr auto accessDelay = std::chrono::microseconds(20);

void roundTrip()
{
    const auto until = std::chrono::steady_clock::now() + accessDelay;
    while (std::chrono::steady_clock::now() < until) {
    }
}

// The debugger with the delay on every register and memory access, counted.
class DelayedDebugger : public ARMDebugger
{
public:
    using ARMDebugger::ARMDebugger;
    bool getRegisterValue(Frame *frame, unsigned id, unsigned size, bool isRegister, unsigned long long &value) override
    {
        ++accesses;
        roundTrip();
        return ARMDebugger::getRegisterValue(frame, id, size, isRegister, value);
    }
    int getMemory(const QString &space, unsigned address, unsigned length, unsigned char *bytes) override
    {
        ++accesses;
        roundTrip();
        return ARMDebugger::getMemory(space, address, length, bytes);
    }
    long accesses = 0;
};

struct Stopped
{
    Stopped()
    {
        program = buildSimProgram(dir, simCore("CortexM3"), {QStringLiteral("crc32.c")});
        stopInProgram(session, program, debugger, host);
        session.runToFinished(program);
        debugger.locate();
        host.setCall(0);
        QByteArray text = "<Root name=\"bench\"><MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x10000\">";
        for (int g = 0; g < groups; ++g) {
            text += "<RegisterGroup name=\"G" + QByteArray::number(g) + "\" start=\"0x"
                    + QByteArray::number(0x20000000 + g * perGroup * 4, 16) + "\" size=\"0x190\">";
            for (int r = 0; r < perGroup; ++r)
                text += "<Register name=\"R" + QByteArray::number(r) + "\" start=\"+0x" + QByteArray::number(r * 4, 16)
                        + "\" size=\"4\"/>";
            text += "</RegisterGroup>";
        }
        text += "</MemorySegment></Root>";
        auto map = std::make_shared<MemoryMap>();
        map->loadFromString(text.constData());
        RegistersWindow::GroupSources sources;
        sources.cpuRegistersPath = [] { return QString(); };
        sources.memoryMap = [map](ProjectElement *, const QString &) { return map; };
        RegistersWindow::setGroupSources(sources);
        window = std::make_unique<RegistersWindow>("Registers &1", QPixmap(), "Registers1Window", nullptr,
                                                   "$ide_register_window");
        for (int g = 0; g < groups; ++g)
            window->state().visibleGroups << QStringLiteral("G%1").arg(g);
        window->start(nullptr, QStringLiteral("Debug"));
    }
    QTemporaryDir dir;
    SimSession session{simCore("CortexM3")};
    SimProgram program;
    QuietHelper helper;
    DelayedDebugger debugger{&helper};
    DebugViewsHost host;
    std::unique_ptr<RegistersWindow> window;
};

Stopped &stopped()
{
    static Stopped s;
    return s;
}

void BM_RegistersWindow20Stops(benchmark::State &state)
{
    Stopped &s = stopped();
    long accesses = 0;
    for (auto _ : state) {
        s.debugger.accesses = 0;
        for (int stop = 0; stop < 20; ++stop)
            s.window->update();
        accesses = s.debugger.accesses;
    }
    state.counters["accesses_per_stop"] = double(accesses) / 20;
}
BENCHMARK(BM_RegistersWindow20Stops)->Unit(benchmark::kMillisecond);

void BM_BlockRead20StopsAnchor(benchmark::State &state)
{
    Stopped &s = stopped();
    std::vector<unsigned char> bytes(groups * perGroup * 4);
    long accesses = 0;
    for (auto _ : state) {
        s.debugger.accesses = 0;
        for (int stop = 0; stop < 20; ++stop)
            benchmark::DoNotOptimize(
                s.debugger.getMemory(QString(), 0x20000000, unsigned(bytes.size()), bytes.data()));
        accesses = s.debugger.accesses;
    }
    state.counters["accesses_per_stop"] = double(accesses) / 20;
}
BENCHMARK(BM_BlockRead20StopsAnchor)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
