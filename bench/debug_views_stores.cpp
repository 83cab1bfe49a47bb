// The symbols window's rows and the breakpoint store's polling:
// - filling the rows of an ELF program of 50,000 symbols (generated C built with the GNU ARM
//   toolchain) grouped by section, and refilling them for each of five keystrokes of a filter,
//   as the window does on every change of the search box, anchored by the wall time of
//   "arm-none-eabi-nm t.elf | wc -l" (the target is under 200 ms a keystroke);
// - the store's check() with 300 breakpoints when nothing changed, not debugging and while
//   debugging on the simulator target (the main window calls it while polling every 1 ms; the
//   target is 10 us a call).
#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/SymbolRows.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"

#include "bench/BenchMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Two benchmarks fill a symbols model from one generated ELF file, a third times nm on that file,
// and two more time a breakpoint store's check() over 300 rows. The symbol benchmarks get the
// program's path from bigElf(), which builds it through run() when it is not on disk yet; an empty
// path means the build failed, and the benchmark is skipped. The store benchmarks share
// fillStore() and differ in the host behind the store: a bare one, or that of a session stopped on
// the target.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The exit status is tested before the exit code because the code means nothing after a crash.
    // A program that can't be started, or runs past ten minutes, also gives false.
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 40 files, each of 1,000 variables and 250 functions: 50,000 symbols.
QString bigElf()
{
    // Only a successful build is remembered, so after a failure the next caller tries again.
    static QString made;
    if (!made.isEmpty())
        return made;
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/bench/symbols50k");
    const QString elf = dir + QStringLiteral("/t.elf");
    // A file left by an earlier run is taken as it is. After a change to the generated C, the
    // linker script or the compiler flags, delete t.elf to have it rebuilt.
    if (QFile::exists(elf))
        return made = elf;
    QDir().mkpath(dir);
    QStringList objects;
    for (int f = 0; f < 40; ++f) {
        QString text;
        for (int v = 0; v < 1000; ++v)
            text += QStringLiteral("int v%1_%2 = %2;\n").arg(f).arg(v);
        // Function fn reads variable fn * 4 of its own unit. The last one, 249, reads v_996 of the
        // 1,000, so each reference resolves within the unit.
        for (int fn = 0; fn < 250; ++fn)
            text += QStringLiteral("int f%1_%2(int x) { return x + v%1_%3; }\n").arg(f).arg(fn).arg(fn * 4);
        const QString c = QStringLiteral("%1/unit%2.c").arg(dir).arg(f);
        QFile out(c);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(text.toUtf8());
        out.close();
        const QString o = c + QStringLiteral(".o");
        if (!run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-c", c, "-o", o}))
            return {};
        objects << o;
    }
    const QString ld = dir + QStringLiteral("/t.ld");
    QFile script(ld);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    // Initialised data runs in RAM but is loaded from FLASH. The link has no startup code, so
    // ENTRY names a generated function.
    script.write("MEMORY { FLASH (rx) : ORIGIN = 0, LENGTH = 4M\n RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 4M }\n"
                 "SECTIONS { .text : { *(.text*) } > FLASH\n .data : { *(.data*) } > RAM AT > FLASH\n"
                 " .bss : { *(.bss*) } > RAM }\nENTRY(f0_0)\n");
    script.close();
    if (!run("arm-none-eabi-gcc", QStringList{"-nostdlib", "-T", ld, "-o", elf} + objects))
        return {};
    return made = elf;
}

void BM_SymbolsFillGroupedBySection(benchmark::State &state)
{
    const QString elf = bigElf();
    if (elf.isEmpty()) {
        state.SkipWithError("the 50,000-symbol program did not build");
        return;
    }
    // The file object is made before the loop, so only the model's fill is timed.
    ElfDwarfObjectFileInterface file{Path(elf), false};
    SymbolsModel model;
    for (auto _ : state) {
        model.fill(&file, SymbolRows::BySection, QString());
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["symbols"] = model.rows().rowCount();
}

void BM_SymbolsFilterKeystrokes(benchmark::State &state)
{
    const QString elf = bigElf();
    if (elf.isEmpty()) {
        state.SkipWithError("the 50,000-symbol program did not build");
        return;
    }
    ElfDwarfObjectFileInterface file{Path(elf), false};
    SymbolsModel model;
    const QString typed = QStringLiteral("v12_3");
    for (auto _ : state)
        for (int n = 1; n <= typed.size(); ++n) {
            // One iteration is five fills, with the filters v, v1, v12, v12_ and v12_3.
            model.fill(&file, SymbolRows::BySourceFile, typed.left(n));
            benchmark::DoNotOptimize(model.rowCount());
        }
    // The rate is keystrokes / 1000 per second, and inverting it gives milliseconds per keystroke.
    // Ten iterations in 2 s: 10 * 5 / 1000 = 0.05, over 2 s is 0.025, inverted 40 ms.
    state.counters["per_keystroke_ms"] =
        benchmark::Counter(double(state.iterations()) * typed.size() / 1000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NmAnchor(benchmark::State &state)
{
    const QString elf = bigElf();
    if (elf.isEmpty()) {
        state.SkipWithError("the 50,000-symbol program did not build");
        return;
    }
    // The pipe needs a shell, whose start is part of the measured time.
    for (auto _ : state)
        if (!run("sh", {"-c", QStringLiteral("arm-none-eabi-nm '%1' | wc -l > /dev/null").arg(elf)}))
            state.SkipWithError("arm-none-eabi-nm failed");
}

void fillStore(BreakpointStore &store, const QString &file, const QList<int> &lines)
{
    for (int i = 0; i < 300; ++i) {
        BreakpointListItem *r = store.appendRow(store.activeGroup());
        r->filename = Path(file);
        // The rows take the lines in turn, so several share one line: five lines give 60 rows
        // each, two give 150. The list must not be empty, or the remainder divides by zero.
        r->line = lines[i % lines.size()];
        r->useHW = i % 3 == 0;
        r->action = QStringLiteral("Stop");
        // Rows 0, 7, 14 and so on up to 294 are disabled, 43 of the 300.
        store.rowSetState(r, i % 7 == 0 ? BreakpointDisabled : BreakpointEnabled);
    }
}

void BM_BreakpointCheckIdle(benchmark::State &state)
{
    DebugViewsHost host;
    BreakpointStore store(&host);
    fillStore(store, QStringLiteral("/src/main.c"), {10, 11, 12, 20, 30});
    for (auto _ : state)
        benchmark::DoNotOptimize(store.check());
}

void BM_BreakpointCheckDebugging(benchmark::State &state)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    if (!s.stopped) {
        state.SkipWithError("no stopped session");
        return;
    }
    BreakpointStore store(&s.host);
    const QString source = views::source(QStringLiteral("c"));
    QList<int> lines;
    for (const char *marker : {"inspect-body", "recurse-base"})
        lines << views::lineOf(QStringLiteral("c"), QString::fromLatin1(marker));
    fillStore(store, source, lines);
    // The first call after the rows are added is made outside the timing, so the loop measures the
    // later, unchanged state.
    store.check();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.check());
}

} // namespace

BENCHMARK(BM_SymbolsFillGroupedBySection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SymbolsFilterKeystrokes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NmAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakpointCheckIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakpointCheckDebugging)->Unit(benchmark::kMicrosecond);
DRAVO_BENCHMARK_QT_MAIN()
