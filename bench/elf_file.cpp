// Opening an ELF program and indexing its 200,000 symbols (half of them C++ names that are
// demangled) beside arm-none-eabi-nm -n on the same file, and saving a 100 MB image beside cp.
// The files are generated once with the GNU ARM toolchain.
#include "bench/BenchMain.h"
#include "debugger/elf/Elf.h"
#include "foundation/Path.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// ElfFile is timed loading a program with many symbols and saving a 100 MB image, each beside a
// standard tool working on the same file. The fixture writes an assembly source, links it, and has
// objcopy add a large section to make the second file. It is built when files() is first called,
// and its temporary directory also receives the saved and copied outputs. If any step of the build
// fails, ok stays false and the benchmarks are skipped.
constexpr int symbolCount = 200000;

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setStandardOutputFile(out ? QString() : QStringLiteral("/dev/null"));
    p.start(program, args);
    // A process that never started would make waitForFinished() return false for ever, and the
    // loop below would not end.
    if (!p.waitForStarted(-1))
        return false;
    QByteArray text;
    while (!p.waitForFinished(50))
        text += p.readAllStandardOutput();
    // Picks up what arrived between the last timed-out wait and the exit.
    text += p.readAllStandardOutput();
    if (out)
        *out = text;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Files {
    QTemporaryDir dir;
    QString program, big;
    bool ok = false;

    Files()
    {
        // Thumb functions, every other one under a mangled C++ name.
        QByteArray s = ".syntax unified\n.thumb\n.text\n";
        for (int i = 0; i < symbolCount; ++i) {
            const QByteArray name = (i % 2) ? "_ZN5bench4unitIiE6method" + QByteArray::number(i) + "Eic"
                                            : "function_" + QByteArray::number(i);
            // Each function is a single two-byte bx lr, so the code is only 400,000 bytes and
            // symbols dominate the file. The .thumb_func line marks the symbol as Thumb code.
            s += ".globl " + name + "\n.type " + name + ", %function\n.thumb_func\n" + name + ":\n bx lr\n.size "
                 + name + ", .-" + name + "\n";
        }
        const QString source = dir.filePath("symbols.s");
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(s) != s.size())
            return;
        f.close();
        program = dir.filePath("symbols.elf");
        // Without the standard startup files there is no usual entry symbol, so the linker is
        // given the first function.
        if (!run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-Wl,-e,function_0",
                                       source, "-o", program}))
            return;
        // 100 MB: the same program with a large section added.
        const QString blob = dir.filePath("blob.bin");
        QFile b(blob);
        // Resizing gives the file its 100,000,000 bytes without holding them in memory.
        if (!b.open(QIODevice::WriteOnly) || !b.resize(100 * 1000 * 1000))
            return;
        b.close();
        big = dir.filePath("big.elf");
        ok = run("arm-none-eabi-objcopy", {"--add-section", ".blob=" + blob, program, big});
    }
};

Files &files()
{
    static Files f;
    return f;
}

void BM_LoadAndIndexSymbols(benchmark::State &state)
{
    if (!files().ok) {
        state.SkipWithError("fixture generation failed");
        return;
    }
    size_t symbols = 0;
    for (auto _ : state) {
        ElfFile elf(true, true);
        elf.load(Path(files().program));
        symbols = elf.symbolsByName.size();
        // One lookup by address is timed together with the load.
        benchmark::DoNotOptimize(elf.findSymbol(0x9000u));
    }
    state.counters["symbols"] = double(symbols);
}
BENCHMARK(BM_LoadAndIndexSymbols)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NmSortedByAddress(benchmark::State &state)
{
    if (!files().ok) {
        state.SkipWithError("fixture generation failed");
        return;
    }
    for (auto _ : state)
        if (!run("arm-none-eabi-nm", {"-n", files().program}))
            state.SkipWithError("nm failed");
}
BENCHMARK(BM_NmSortedByAddress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Save100MB(benchmark::State &state)
{
    if (!files().ok) {
        state.SkipWithError("fixture generation failed");
        return;
    }
    ElfFile elf(true, true);
    // Loaded once before the loop, so only the saving is timed. Each iteration writes to the same
    // path, so the outputs don't pile up.
    elf.load(Path(files().big));
    const QString out = files().dir.filePath("saved.elf");
    for (auto _ : state)
        elf.save(Path(out));
    // The cast comes first so that the product is formed in 64 bits: 22 iterations of 100 MB
    // already exceed the largest 32-bit int.
    state.SetBytesProcessed(int64_t(state.iterations()) * elf.imageSize);
}
BENCHMARK(BM_Save100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Cp100MB(benchmark::State &state)
{
    if (!files().ok) {
        state.SkipWithError("fixture generation failed");
        return;
    }
    const QString out = files().dir.filePath("copied.elf");
    for (auto _ : state)
        if (!run("cp", {files().big, out}))
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(files().big).size());
}
// The copying is done by a child process, so wall time is what makes it comparable with the save.
BENCHMARK(BM_Cp100MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
