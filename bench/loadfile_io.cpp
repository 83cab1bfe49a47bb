// Reading and writing a 16 MiB image as Intel hex, S-records and raw binary, against objcopy
// doing the same conversions on the same files; the raw binary also as whole processes (lftool
// beside objcopy); CRC-32 throughput over 16 MiB beside zlib's crc32.
#include "bench/BenchMain.h"
#include "expr/loadfile/CodeBuffer.h"
#include "expr/loadfile/Crc32.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <zlib.h>

namespace {

// 16,777,216 bytes: a multiple of 4, as the word-wise random fill needs, and small enough for the
// int32_t length in BM_Crc32.
constexpr uint32_t imageSize = 16u << 20;
// The command lines for objcopy and lftool below spell this address out as 0x08000000; change them
// together.
constexpr uint32_t imageAddress = 0x08000000;

// The input files shared by the benchmarks, all made from one payload, so that each format carries
// the same bytes. The temporary folder also takes the outputs and is removed with this object.
struct Files {
    QTemporaryDir dir;
    QByteArray payload;
    QString bin, hex, srec;

    Files()
    {
        payload.resize(imageSize);
        // The fixed seed gives the same image in every run, which keeps results comparable.
        QRandomGenerator rng(7);
        // The generator fills 32-bit words, so the count is 4,194,304 and not the number of bytes.
        rng.fillRange(reinterpret_cast<quint32 *>(payload.data()), imageSize / 4);
        bin = dir.filePath("image.bin");
        QFile f(bin);
        if (f.open(QIODevice::WriteOnly))
            f.write(payload);
        // Closing flushes the data before another reader or process opens the file.
        f.close();
        // The payload must be filled by now, because write takes its bytes from there.
        hex = write("hex", "image.hex");
        srec = write("srec", "image.srec");
    }

    // Writes the payload through the buffer class chosen by type. It serves both to prepare the
    // input files and as the measured work of writeImage. The address is set before the bytes are
    // added, and an existing name is reused, so repeated calls do not pile up files.
    QString write(const char *type, const char *name) const
    {
        const QString path = dir.filePath(name);
        auto buffer = CodeBuffer::make(type, path);
        buffer->setAddress(imageAddress);
        buffer->addBytes(reinterpret_cast<const uint8_t *>(payload.constData()), size_t(payload.size()));
        buffer->endRecord(imageAddress + 1);
        return path;
    }
};

// Built on the first call. The read benchmarks pass a path from here as an argument, so the image
// is generated before their timing loop starts.
Files &files()
{
    static Files f;
    return f;
}

// Each iteration creates and destroys its own file object, so nothing read earlier is reused.
void readImage(benchmark::State &state, const QString &path, const char *type)
{
    for (auto _ : state) {
        std::unique_ptr<LoadFileInterface> file(LoadFileFactory::instance()->create(path, type));
        benchmark::DoNotOptimize(file->loadFileSections().length());
    }
    // Counts payload bytes and not the size of the text file. Hex and S-record files are more than
    // twice as large as the image, yet their rates can be compared with the binary ones.
    state.SetBytesProcessed(int64_t(state.iterations()) * imageSize);
}

void writeImage(benchmark::State &state, const char *type)
{
    for (auto _ : state)
        files().write(type, "out");
    state.SetBytesProcessed(int64_t(state.iterations()) * imageSize);
}

// The anchor for the conversions. Each iteration starts a new process, so the start of objcopy is
// part of the time. A missing tool, a failure or a run beyond 600 seconds marks the benchmark as
// skipped with an error.
void objcopy(benchmark::State &state, const QStringList &args)
{
    const QString tool = QStandardPaths::findExecutable("arm-none-eabi-objcopy");
    if (tool.isEmpty()) {
        state.SkipWithError("arm-none-eabi-objcopy is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(tool, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("objcopy failed");
            // Leaves the timing loop at once, so a failed run does not go on to report a
            // throughput.
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * imageSize);
}

// A whole process, as a user runs one, in the scratch folder (lftool's dump writes sec0.bin there).
void process(benchmark::State &state, const QString &program, const QStringList &args)
{
    // findExecutable gives an empty string for a program that is not installed. The lftool path is
    // never empty, so a missing lftool shows up as a failed run below.
    if (program.isEmpty()) {
        state.SkipWithError("the program is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setWorkingDirectory(files().dir.path());
        p.start(program, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("the program failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * imageSize);
}

QString lftool() { return QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/lftool/lftool"); }

void BM_ReadBinary(benchmark::State &state)
{
    for (auto _ : state) {
        std::unique_ptr<LoadFileInterface> file(LoadFileFactory::instance()->create(files().bin, "bin"));
        // Raw binary carries no addresses, so the load address is supplied before the sections are
        // requested. This extra step is why readImage is not used here.
        file->setLoadAddress(imageAddress);
        benchmark::DoNotOptimize(file->loadFileSections().length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * imageSize);
}
void BM_WriteBinary(benchmark::State &state) { writeImage(state, "bin"); }
void BM_ObjcopyBinary(benchmark::State &state)
{
    objcopy(state, {"-I", "binary", "-O", "binary", files().bin, files().dir.filePath("o.bin")});
}
// Whole processes: lftool reads the image and writes its one section; writes it through the
// binary writer; objcopy copies it binary to binary.
void BM_ProcessLftoolReadBinary(benchmark::State &state)
{
    process(state, lftool(), {"dump", files().bin, "bin", "0x08000000"});
}
void BM_ProcessLftoolWriteBinary(benchmark::State &state)
{
    // For write the arguments are the output type, the output file, the address and then the input
    // file; dump takes the input first.
    process(state, lftool(), {"write", "bin", files().dir.filePath("w.bin"), "0x08000000", files().bin});
}
void BM_ProcessObjcopyBinary(benchmark::State &state)
{
    process(state, QStandardPaths::findExecutable("arm-none-eabi-objcopy"),
            {"-I", "binary", "-O", "binary", files().bin, files().dir.filePath("p.bin")});
}

// The reader is asked for "ihex" while the writer above uses "hex" for the same format; S-records
// are "srec" on both sides.
void BM_ReadIntelHex(benchmark::State &state) { readImage(state, files().hex, "ihex"); }
void BM_ReadSRecord(benchmark::State &state) { readImage(state, files().srec, "srec"); }
void BM_WriteIntelHex(benchmark::State &state) { writeImage(state, "hex"); }
void BM_WriteSRecord(benchmark::State &state) { writeImage(state, "srec"); }

// Objcopy cannot only read, so this time also includes writing the raw binary to o.bin.
void BM_ObjcopyReadIntelHex(benchmark::State &state)
{
    objcopy(state, {"-I", "ihex", "-O", "binary", files().hex, files().dir.filePath("o.bin")});
}
void BM_ObjcopyReadSRecord(benchmark::State &state)
{
    objcopy(state, {"-I", "srec", "-O", "binary", files().srec, files().dir.filePath("o.bin")});
}
void BM_ObjcopyWriteIntelHex(benchmark::State &state)
{
    // Binary input starts at address 0; the shift gives the output the same addresses as the files
    // written by CodeBuffer.
    objcopy(state, {"-I", "binary", "-O", "ihex", "--change-addresses", "0x08000000", files().bin,
                    files().dir.filePath("o.hex")});
}
void BM_ObjcopyWriteSRecord(benchmark::State &state)
{
    // The shift matters for size too: 0x08000000 does not fit into 24 bits, so the data records
    // need four-byte addresses.
    objcopy(state, {"-I", "binary", "-O", "srec", "--change-addresses", "0x08000000", files().bin,
                    files().dir.filePath("o.srec")});
}

void BM_Crc32(benchmark::State &state)
{
    // A reference to the shared payload, fetched before the loop, so neither building it nor
    // copying it is timed.
    const QByteArray &data = files().payload;
    for (auto _ : state)
        benchmark::DoNotOptimize(calc_crc32(data.constData(), int32_t(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

// The table form alone (processors without carry-less multiplication) and zlib's crc32 (the
// reflected CRC-32, the anchor) over the same buffer.
void BM_Crc32Tables(benchmark::State &state)
{
    const QByteArray &data = files().payload;
    // The caller supplies the starting value of the CRC here, unlike in calc_crc32.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32UpdateByTables(0xFFFFFFFFu, data.constData(), uint64_t(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

void BM_ZlibCrc32(benchmark::State &state)
{
    const QByteArray &data = files().payload;
    // zlib takes 0 as the starting value. Only the speeds are compared, and the checksums are not
    // checked against each other.
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}

// Wall time is used throughout, because the work of a child process does not appear in this
// process's CPU time and the two sides could not be compared otherwise.
BENCHMARK(BM_ReadIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyReadIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyReadSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyWriteIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyWriteSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessLftoolReadBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessLftoolWriteBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcessObjcopyBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crc32Tables)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
