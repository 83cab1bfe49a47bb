// Loading the symbols and the line map of generated programs of 500, 1,000 and 2,000 C files of
// 20 functions each (about a million line rows at 2,000), beside gdb-multiarch answering
// 'info line main' and readelf decoding the line tables of the 2,000-file program. The
// programs are built once with the GNU ARM toolchain (6 compilers at a time).
#include "bench/BenchMain.h"
#include "debugger/dwarf/Dwarf.h"
#include "debugger/elf/Elf.h"
#include "foundation/Path.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <list>
#include <map>
#include <memory>

namespace {

// Three programs of growing size are linked from one set of generated C units, and loading their
// symbols and line tables in process is timed beside gdb and readelf run as child processes. All
// generating, compiling and linking happens in the Programs constructor, which runs when the first
// benchmark calls programs(). A benchmark's argument is the number of units and selects the
// program; if the build failed, the benchmark is skipped.
constexpr int functionsPerFile = 20;
const int sizes[] = {500, 1000, 2000};

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    p.start(program, args);
    // The wait has no time limit. A crash counts as failure whatever the exit code says.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Programs {
    QTemporaryDir dir;
    // The key is the number of units linked. Benchmark arguments must be among sizes, because
    // looking up another number would insert an empty path.
    std::map<int, QString> byFiles;
    // Stays false on each early return of the constructor and is set only after the last link.
    bool ok = false;

    Programs()
    {
        const int files = 2000;
        QStringList objects;
        std::list<std::unique_ptr<QProcess>> running;
        bool failed = false;
        // Waits for the oldest compilers until at most keep are left. One that finishes out of
        // turn stays in the list until it reaches the front. A failure is remembered and examined
        // once all are done.
        auto reap = [&](size_t keep) {
            while (running.size() > keep) {
                running.front()->waitForFinished(-1);
                failed = failed || running.front()->exitCode() != 0;
                running.pop_front();
            }
        };
        for (int f = 0; f < files; ++f) {
            // The variable carries the unit's number because all units are linked together and
            // equal names would clash.
            QByteArray c = "volatile int sink" + QByteArray::number(f) + ";\n";
            for (int fn = 0; fn < functionsPerFile; ++fn) {
                c += "int f" + QByteArray::number(f) + "_" + QByteArray::number(fn) + "(int a)\n{\n    int s = a;\n";
                for (int line = 0; line < 9; ++line)
                    c += "    s = s * " + QByteArray::number(line + 3) + " + sink" + QByteArray::number(f) + ";\n";
                c += "    return s;\n}\n";
            }
            // Unit 0 is part of all three programs, so each has exactly one main, which the linker
            // needs and gdb is asked about.
            if (f == 0)
                c += "int main(void)\n{\n    return f0_0(1);\n}\n";
            const QString source = dir.filePath(QString("unit%1.c").arg(f));
            QFile out(source);
            if (!out.open(QIODevice::WriteOnly) || out.write(c) != c.size())
                return;
            out.close();
            const QString object = dir.filePath(QString("unit%1.o").arg(f));
            objects << object;
            // Leaving five before the next start gives at most six at a time.
            reap(5);
            auto p = std::make_unique<QProcess>();
            p->start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O0", "-g", "-c", source, "-o", object});
            running.push_back(std::move(p));
        }
        // All objects must be complete before linking starts.
        reap(0);
        if (failed)
            return;
        // The smaller programs take the first n of the same objects, so no unit is compiled twice.
        for (int n : sizes) {
            const QString program = dir.filePath(QString("program%1.elf").arg(n));
            if (!run("arm-none-eabi-gcc", QStringList{"-mcpu=cortex-m3", "-mthumb", "--specs=nosys.specs", "-o", program}
                                              + objects.mid(0, n)))
                return;
            byFiles[n] = program;
        }
        ok = true;
    }
};

Programs &programs()
{
    static Programs p;
    return p;
}

void BM_LoadSymbolsAndLineMap(benchmark::State &state)
{
    if (!programs().ok) {
        state.SkipWithError("program generation failed");
        return;
    }
    const QString file = programs().byFiles[int(state.range(0))];
    size_t rows = 0;
    for (auto _ : state) {
        ElfFile elf(true, true);
        elf.load(Path(file));
        // The byte order comes from the ELF file, so that has to be loaded first. Both objects are
        // new in each iteration, and destroying them is timed too.
        DwarfFile dwarf(elf.endian());
        dwarf.loadDebugInformation(&elf, 0);
        rows = dwarf.sourceAddressMap.rows().size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LoadSymbolsAndLineMap)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GdbInfoLineMain(benchmark::State &state)
{
    if (!programs().ok) {
        state.SkipWithError("program generation failed");
        return;
    }
    const QString file = programs().byFiles[int(state.range(0))];
    for (auto _ : state)
        if (!run("gdb-multiarch", {"-nx", "-batch", "-ex", "info line main", file}))
            state.SkipWithError("gdb failed");
}
// Each iteration starts a new gdb, so its start-up is part of the figure.
BENCHMARK(BM_GdbInfoLineMain)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadelfDecodedLine(benchmark::State &state)
{
    if (!programs().ok) {
        state.SkipWithError("program generation failed");
        return;
    }
    const QString file = programs().byFiles[int(state.range(0))];
    for (auto _ : state)
        if (!run("arm-none-eabi-readelf", {"--debug-dump=decodedline", file}))
            state.SkipWithError("readelf failed");
}
BENCHMARK(BM_ReadelfDecodedLine)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
