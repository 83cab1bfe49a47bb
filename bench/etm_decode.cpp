// Decoding a full ETB capture, as the trace window does after a stop: 16 K words (64 KiB of
// formatter frames) of ETMv3 trace of a Thumb-2 program recorded by the emulated ETM on the
// Cortex-M3 simulator, about 100 k instructions, decoded by the hardware target's decoder beside
// the CoreSight trace decode library on the same stream and image. The counters give the
// instructions decoded and the host's instruction look-ups, which the decoder keeps once
// fetched. Needs arm-none-eabi-gcc and libopencsd.
#include "arm/target/MyARMETMDecoder.h"
#include "arm/target/tests/oracle/OpenCsd.h"
#include "bench/QuietTargetHost.h"
#include "bench/ScratchDirectory.h"
#include "tests/emulated/EmulatedEtm.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint32_t kBase = 0x100;
constexpr unsigned kTraceId = 0x10;
constexpr unsigned kEtbWords = 16384;

// Instructions from the image; every call is one host look-up.
class ImageHost : public QuietTargetHost
{
public:
    bool getInstruction(unsigned address, bool thumb, unsigned &instruction) override
    {
        ++lookups;
        const qint64 offset = qint64(address) - kBase;
        const int size = thumb ? 2 : 4;
        if (offset < 0 || offset + size > image.size())
            return false;
        instruction = 0;
        for (int k = size - 1; k >= 0; --k)
            instruction = (instruction << 8) | static_cast<unsigned char>(image[int(offset) + k]);
        return true;
    }

    QByteArray image;
    std::uint64_t lookups = 0;
};

struct Capture
{
    QByteArray image;
    QByteArray frames; // the ETB's 16 K words
    std::size_t instructions = 0;
    bool ok = false;
};

const Capture &capture()
{
    static const Capture c = [] {
        Capture out;
        const std::string dir = bench::scratchDirectory("etm_decode");
        const std::string source = DRAVO_SOURCE_DIR "/arm/target/tests/data/etm/trace.c";
        // Fixed paths only: nothing from outside reaches the shell.
        const std::string build = "arm-none-eabi-gcc -mcpu=cortex-m3 -mthumb -O2 -ffreestanding -nostdlib "
                                  "-fno-inline-functions -DITERATIONS=10000 -Wl,-N -Wl,-Ttext=0x100 -Wl,-e,_start '" +
                                  source + "' -o '" + dir + "/trace.elf'";
        if (std::system((build + " 2>/dev/null").c_str()) != 0
            || std::system(("arm-none-eabi-objcopy -O binary '" + dir + "/trace.elf' '" + dir + "/trace.bin'").c_str())
                   != 0
            || std::system(("arm-none-eabi-nm '" + dir + "/trace.elf' > '" + dir + "/trace.nm'").c_str()) != 0)
            return out;
        std::uint32_t start = 0;
        QFile symbols(QString::fromStdString(dir + "/trace.nm"));
        if (symbols.open(QIODevice::ReadOnly))
            for (const QByteArray &line : symbols.readAll().split('\n'))
                if (line.endsWith(" _start"))
                    start = line.split(' ')[0].toUInt(nullptr, 16);
        QFile file(QString::fromStdString(dir + "/trace.bin"));
        if (!start || !file.open(QIODevice::ReadOnly))
            return out;
        out.image = file.readAll();
        // Record until the frames fill the ETB; the periodic synchronisation every 1000
        // instructions is what a real ETM gives, so a wrapped buffer can be decoded too.
        const RecordedTrace run =
            recordCortexMTrace(out.image, kBase, start, 0x20001000, start + 4, 2000000, false, 1000);
        const QByteArray frames = formatterFrames({{kTraceId, run.packets}});
        if (frames.size() < int(kEtbWords * 4))
            return out;
        out.frames = frames.left(int(kEtbWords * 4));
        out.ok = true;
        return out;
    }();
    return c;
}

void OurDecoder(benchmark::State &state)
{
    const Capture &c = capture();
    if (!c.ok) {
        state.SkipWithError("cannot build or record the trace program (arm-none-eabi-gcc)");
        return;
    }
    ImageHost host;
    host.image = c.image;
    std::size_t instructions = 0;
    for (auto _ : state) {
        std::vector<unsigned> out;
        out.reserve(200000);
        MyARMETMDecoder decoder(ARM::v7M, ARM::CortexM3, out, &host);
        decoder.setStream(reinterpret_cast<const unsigned char *>(c.frames.constData()), unsigned(c.frames.size()),
                          true, kTraceId);
        decoder.decodeV3Trace();
        instructions = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["instructions"] = double(instructions);
    state.counters["host_lookups_per_decode"] = double(host.lookups) / double(state.iterations());
    state.counters["instructions_per_s"] =
        benchmark::Counter(double(instructions) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void OpenCsd(benchmark::State &state)
{
    const Capture &c = capture();
    if (!c.ok) {
        state.SkipWithError("cannot build or record the trace program (arm-none-eabi-gcc)");
        return;
    }
    OpenCsdInput in;
    in.trace = c.frames;
    in.framing = OpenCsdInput::ETBFrames;
    in.traceId = kTraceId;
    in.imageBase = kBase;
    in.image = c.image;
    in.listPackets = false; // the addresses alone, as our decoder gives them
    std::size_t instructions = 0;
    for (auto _ : state) {
        const OpenCsdResult r = decodeWithOpenCsd(in);
        if (!r.available) {
            state.SkipWithError("libopencsd is not installed");
            return;
        }
        instructions = r.addresses.size();
    }
    state.counters["instructions"] = double(instructions);
    state.counters["instructions_per_s"] =
        benchmark::Counter(double(instructions) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(OurDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCsd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
