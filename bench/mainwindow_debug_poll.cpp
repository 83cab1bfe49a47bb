// What the main window's polling costs while the simulator runs a long loop: the program is
// started with "run to main" through the window, then runs about 40 million instructions to a
// breakpoint at "finished", once through the window's Go (the simulator calls the window's
// updateUI, which runs the event loop, where the 1 ms debug timer polls the debugger) and once
// with the simulator alone (the debugger's go on a target whose host does nothing). The figure to watch is
// poll_overhead_pct: the thread CPU time beyond the simulator's own, as a share of one core over
// the run's wall time (the target is under 5).
#include "bench/BenchGuiMain.h"
#include "bench/QuietTargetHost.h"
#include "debugger/ExpressionContext.h"
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include <QElapsedTimer>

#include <ctime>

namespace {

constexpr unsigned kRounds = 5000000;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A session stopped at main with the loop's round count set and a breakpoint at its end.
// quiet: the target reports to a host that does nothing, so a run is the simulator's own loop
// with no event processing at all.
std::unique_ptr<targettest::Session> sessionAtMain(bool quiet)
{
    static QuietTargetHost quietHost;
    auto s = std::make_unique<targettest::Session>();
    if (quiet)
        s->sim->target = std::make_unique<ARMSimulatorTargetInterface>(&quietHost);
    if (!s->build())
        return nullptr;
    s->connect();
    s->window->startDebugging(s->sim->project.project(), QStringLiteral("Debug"), 11);
    if (!s->waitStopped())
        return nullptr;
    const unsigned rounds = s->program.symbol("spin_rounds");
    const unsigned char bytes[4] = {kRounds & 0xFF, (kRounds >> 8) & 0xFF, (kRounds >> 16) & 0xFF, kRounds >> 24};
    s->sim->target->pokeBytes(rounds, 4, bytes);
    debugger->setBreakpoint(ExpressionContext{}, QStringLiteral("finished"), QString(), 0, false, false,
                            QStringLiteral("Stop"), QString());
    return s;
}

void BM_WindowPollWhileRunning(benchmark::State &state)
{
    double overhead = 0, windowCpu = 0, aloneCpu = 0, wall = 0;
    int runs = 0;
    for (auto _ : state) {
        // One session at a time: each one installs the program's globals.
        double c = 0, w = 0, a = 0;
        {
            state.PauseTiming();
            auto viaWindow = sessionAtMain(false);
            state.ResumeTiming();
            if (!viaWindow) {
                state.SkipWithError("the program could not be started");
                return;
            }
            QElapsedTimer clock;
            clock.start();
            const double c0 = threadSeconds();
            viaWindow->window->debugGo();
            viaWindow->waitStopped(600000);
            c = threadSeconds() - c0;
            w = double(clock.nsecsElapsed()) * 1e-9;
            state.PauseTiming();
        }
        {
            auto alone = sessionAtMain(true);
            if (!alone) {
                state.SkipWithError("the program could not be started");
                return;
            }
            const double a0 = threadSeconds();
            debugger->go();
            a = threadSeconds() - a0;
        }
        state.ResumeTiming();
        windowCpu += c;
        aloneCpu += a;
        wall += w;
        overhead += (c - a) / w * 100.0;
        ++runs;
    }
    if (runs) {
        state.counters["poll_overhead_pct"] = overhead / runs;
        state.counters["window_run_s"] = windowCpu / runs;
        state.counters["simulator_alone_s"] = aloneCpu / runs;
        state.counters["wall_s"] = wall / runs;
    }
}
BENCHMARK(BM_WindowPollWhileRunning)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
