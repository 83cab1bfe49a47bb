// Disassembling the Thumb code of newlib's libc.a for v7-M (every member's .text, data left out
// by the mapping symbols) with one disassembler object, line by line as a listing does, against
// arm-none-eabi-objdump -D on the same bytes. Goal: at least as fast as objdump.
#include "bench/BenchMain.h"
#include "arm/isa/ARMInstructionSetDisassembler.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A disassembler decoding Thumb code in memory is timed against objdump reading the same bytes
// from a file. The corpus is built once, on first use: gcc names its libc.a, and a Python script
// writes the code taken from it to a file. The path is kept for objdump and the content for the
// in-process loop. If the script or the reading fails, error holds a message, and both benchmarks
// skip with it.
struct Corpus {
    QTemporaryDir dir;
    QString bin;
    QByteArray code;
    QString error;

    Corpus()
    {
        QProcess gcc;
        // The architecture flags matter even though nothing is compiled, since gcc picks the
        // library variant by them. The printed path ends in a newline, hence the trimming.
        gcc.start("arm-none-eabi-gcc", {"-mthumb", "-march=armv7-m", "-mfloat-abi=soft",
                                        "-print-file-name=libc.a"});
        gcc.waitForFinished();
        const QString library = QString::fromLocal8Bit(gcc.readAllStandardOutput()).trimmed();
        bin = dir.filePath("libc-v7m-thumb.bin");
        QProcess py;
        // The corpus builder of the oracle tests, found beside this source file.
        const QString script = QFileInfo(QString::fromLocal8Bit(__FILE__))
                                   .dir()
                                   .filePath("../arm/isa/tests/data/disasm_oracle.py");
        py.start("/usr/bin/python3", {script, "corpus", library, bin, "thumb"});
        py.waitForFinished(120000);
        QFile f(bin);
        if (py.exitCode() != 0 || !f.open(QIODevice::ReadOnly))
            error = QStringLiteral("cannot build the corpus from %1: %2")
                        .arg(library, QString::fromLocal8Bit(py.readAllStandardError()));
        else
            code = f.readAll();
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

void BM_DisassembleThumb(benchmark::State &state)
{
    Corpus &c = corpus();
    if (!c.error.isEmpty()) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(c.code.constData());
    const std::size_t size = static_cast<std::size_t>(c.code.size());
    std::size_t instructions = 0, characters = 0;
    for (auto _ : state) {
        ARMDisassembler d(ARM::v7M, ARM::CortexM3);
        char line[ARMInstructionSetDisassembler::kLineSize];
        bool second = false;
        // The totals restart with each pass, so the counter shows one pass over the corpus, not
        // the sum of all.
        instructions = characters = 0;
        for (std::size_t at = 0; at + 2 <= size;) {
            // The base address equals objdump's --adjust-vma, so both sides work with the same
            // addresses.
            const unsigned address = 0x8000 + static_cast<unsigned>(at);
            // Each line starts with no first half pending, whatever the previous one left behind.
            d.m_thumb32Pending = false;
            // Halfwords are little-endian: the bytes 70 47 give 0x4770.
            d.disassemble(false, address, bytes[at] | bytes[at + 1] << 8, line, second);
            at += 2;
            // When the first call sets second, the next halfword goes in at address + 2 with the
            // same line buffer, and the pair counts as one instruction. The bound keeps a first
            // half at the very end from reading past the code.
            if (second && at + 2 <= size) {
                d.disassemble(false, address + 2, bytes[at] | bytes[at + 1] << 8, line, second);
                at += 2;
            }
            characters += std::char_traits<char>::length(line);
            ++instructions;
        }
        benchmark::DoNotOptimize(characters);
    }
    state.counters["instructions"] = static_cast<double>(instructions);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * instructions));
}

void BM_ObjdumpThumb(benchmark::State &state)
{
    Corpus &c = corpus();
    if (!c.error.isEmpty()) {
        state.SkipWithError(qPrintable(c.error));
        return;
    }
    const QString objdump = QStandardPaths::findExecutable("arm-none-eabi-objdump");
    if (objdump.isEmpty()) {
        state.SkipWithError("arm-none-eabi-objdump is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(objdump, {"-D", "-b", "binary", "-m", "armv7", "-M", "force-thumb",
                          "--adjust-vma=0x8000", c.bin});
        p.waitForFinished(120000);
    }
}

BENCHMARK(BM_DisassembleThumb)->Unit(benchmark::kMillisecond)->UseRealTime();
// Wall time is needed here because objdump works in a child process, whose CPU time is not charged
// to this thread.
BENCHMARK(BM_ObjdumpThumb)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
