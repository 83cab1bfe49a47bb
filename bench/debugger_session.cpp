// The symbolic debugger on the simulator target beside gdb-multiarch on qemu-system-arm: run to
// a breakpoint about ten million instructions away, then 10,000 single steps, each reported
// stopped before the next. The gdb figures are taken inside gdb (Python's clock around
// "continue" and around the steps), so qemu's start-up is not counted.
// Where the run's time goes: nearly all of it in the core's loop. The debugger's start, the
// target's UI call every 300 instructions and the stop's symbol work and backtrace are under
// 0.1% of it; the trace and execution counts, on after a reset, are about a third (the run
// without them is the anchor below).
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kSteps = 10000;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString benchProgram()
{
    static QString elf;
    if (!elf.isEmpty())
        return elf;
    const QString out = workDir().filePath("loop.elf");
    QProcess gcc;
    gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-nostartfiles", "--specs=nosys.specs",
                                    "-T", DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.ld",
                                    DRAVO_SOURCE_DIR "/bench/data/debugger_loop.c", "-o", out});
    if (!gcc.waitForFinished(60000) || gcc.exitCode() != 0) {
        std::fprintf(stderr, "arm-none-eabi-gcc failed: %s\n", gcc.readAllStandardError().constData());
        return QString();
    }
    return elf = out;
}

class DebuggerSession
{
public:
    explicit DebuggerSession(const QString &elf) : sim(simCore("CortexM3")), debugger(&helper)
    {
        sim.connect();
        ScriptedARMTarget image;
        session::loadImage(image, elf);
        for (const auto &[address, byte] : image.memory)
            sim.target->pokeByte(address, byte);
        sim.target->reset(true, false);
        debugger.setTargetInterface(sim.target.get());
        debugger.loadSymbols(Path(elf), 0);
    }
    void waitStopped(bool stopped)
    {
        while (!stopped)
            stopped = debugger.isStopped();
    }

    RegisterModel model{false};
    SimSession sim;
    RecordingDebuggerHelper helper;
    ARMDebugger debugger;
};

void BM_SimulatorRunToBreakpoint(benchmark::State &state)
{
    const QString elf = benchProgram();
    if (elf.isEmpty())
        return state.SkipWithError("no program");
    for (auto _ : state) {
        state.PauseTiming();
        DebuggerSession s(elf);
        s.debugger.setBreakpoint(ExpressionContext{}, "reached", QString(), 0, false, false, "Stop", QString());
        state.ResumeTiming();
        s.waitStopped(s.debugger.start(QString(), false));
    }
}
BENCHMARK(BM_SimulatorRunToBreakpoint)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same run with the target's trace and execution counts off (both are on after a reset):
// the anchor for what the run costs beyond the core's own speed.
void BM_SimulatorRunToBreakpointNoTraceOrCounts(benchmark::State &state)
{
    const QString elf = benchProgram();
    if (elf.isEmpty())
        return state.SkipWithError("no program");
    for (auto _ : state) {
        state.PauseTiming();
        DebuggerSession s(elf);
        s.debugger.setBreakpoint(ExpressionContext{}, "reached", QString(), 0, false, false, "Stop", QString());
        s.debugger.setTraceEnabled(false);
        s.sim.target->simulator()->m_countEnabled = false;
        state.ResumeTiming();
        s.waitStopped(s.debugger.start(QString(), false));
    }
}
BENCHMARK(BM_SimulatorRunToBreakpointNoTraceOrCounts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SimulatorSingleSteps(benchmark::State &state)
{
    const QString elf = benchProgram();
    if (elf.isEmpty())
        return state.SkipWithError("no program");
    DebuggerSession s(elf);
    DebuggerBreakpoint *b =
        s.debugger.setBreakpoint(ExpressionContext{}, "reached", QString(), 0, false, false, "Stop", QString());
    s.waitStopped(s.debugger.start(QString(), false));
    s.debugger.clearBreakpoint(b);
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            s.debugger.stepinto(true);
            s.waitStopped(false);
        }
    }
}
BENCHMARK(BM_SimulatorSingleSteps)->Unit(benchmark::kMillisecond)->Iterations(5);

// gdb's two figures in seconds, from one run of gdb on qemu.
bool gdbFigures(double &run, double &steps)
{
    const QString elf = benchProgram();
    if (elf.isEmpty())
        return false;
    const QString script = workDir().filePath("time.py");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write("import time\nimport gdb\n"
            "gdb.execute('break reached', to_string=True)\n"
            "t = time.perf_counter()\ngdb.execute('continue', to_string=True)\n"
            "run = time.perf_counter() - t\n"
            "t = time.perf_counter()\n"
            "for i in range(10000):\n    gdb.execute('stepi', to_string=True)\n"
            "print('FIGURES %f %f' % (run, time.perf_counter() - t))\n");
    f.close();
    QProcess gdb;
    gdb.start("gdb-multiarch",
              {"-q", "-batch", "-nx", "-ex",
               "target remote | exec qemu-system-arm -M lm3s6965evb -kernel " + elf +
                   " -S -gdb stdio -nographic -monitor none -serial none",
               "-x", script, elf});
    if (!gdb.waitForFinished(600000))
        return false;
    for (const QByteArray &line : gdb.readAllStandardOutput().split('\n'))
        if (line.startsWith("FIGURES"))
            return std::sscanf(line.constData(), "FIGURES %lf %lf", &run, &steps) == 2;
    return false;
}

void BM_GdbQemuRunToBreakpoint(benchmark::State &state)
{
    for (auto _ : state) {
        double run = 0, steps = 0;
        if (!gdbFigures(run, steps))
            return state.SkipWithError("gdb-multiarch or qemu-system-arm failed");
        state.SetIterationTime(run);
    }
}
BENCHMARK(BM_GdbQemuRunToBreakpoint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_GdbQemuSingleSteps(benchmark::State &state)
{
    for (auto _ : state) {
        double run = 0, steps = 0;
        if (!gdbFigures(run, steps))
            return state.SkipWithError("gdb-multiarch or qemu-system-arm failed");
        state.SetIterationTime(steps);
    }
}
BENCHMARK(BM_GdbQemuSingleSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
