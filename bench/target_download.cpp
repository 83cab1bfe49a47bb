// Download and verify of a 1 MiB image into the simulated flash in 1,024-byte fragments through
// a target's load-file operations, beside a memcpy of the same 1 MiB. The host refreshes its
// display from the progress call-backs at most 30 times a second, as the IDE does.
#include "bench/BenchMain.h"
#include "bench/QuietTargetHost.h"
#include "expr/loadfile/LoadFile.h"
#include "target/SimulatedFlashMemory.h"
#include "target/TargetInterface.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstring>
#include <vector>

namespace {

constexpr unsigned kImageSize = 1u << 20;
constexpr unsigned kBase = 0x08000000;

class ThrottledHost : public QuietTargetHost
{
public:
    ThrottledHost() { clock.start(); }
    void progress(int, int, const char *, const char *, bool) override
    {
        ++calls;
        if (clock.elapsed() >= 33) {
            clock.restart();
            updateUI();
        }
    }
    void updateUI() override
    {
        ++refreshes;
        QCoreApplication::processEvents();
    }

    QElapsedTimer clock;
    long calls = 0;
    long refreshes = 0;
};

// Plain memory that copies: what the target layer itself costs, without the flash model.
class RamMemory : public TargetMemoryInterface
{
public:
    RamMemory() : bytes(kImageSize) {}
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        std::memcpy(bytes.data() + (address - kBase), data, length);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        std::memcpy(data, bytes.data() + (address - kBase), length);
    }
    bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        return std::memcmp(bytes.data() + (address - kBase), data, length) == 0;
    }
    unsigned optimumDownloadBytesFragment() const override { return 1024; }
    unsigned optimumVerifyBytesFragment() const override { return 1024; }
    std::vector<uint8_t> bytes;
};

class FlashTarget : public TargetInterface
{
public:
    FlashTarget(TargetMemoryInterface *flash, ThrottledHost *host) : TargetInterface(0x14F, "Bench", host), flash(flash) {}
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
    TargetMemoryInterface *codeMemory() override { return flash; }
    TargetMemoryInterface *dataMemory() override { return flash; }
    TargetMemoryInterface *flash;
};

class ImageFile : public StandardLoadFile
{
public:
    ImageFile() : bytes(kImageSize)
    {
        QRandomGenerator rng(11);
        rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), kImageSize / 4);
    }
    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool createLoadFileSections() override
    {
        m_sections.add(new StandardLoadFileSection(".image", kBase, kImageSize, bytes.data()));
        return true;
    }
    std::vector<uint8_t> bytes;
};

void BM_DownloadAndVerify1MiB(benchmark::State &state)
{
    ImageFile file;
    SimulatedFlashMemory flash(kBase, kImageSize, 4096);
    flash.downloadFragment = 1024;
    flash.verifyFragment = 1024;
    ThrottledHost host;
    FlashTarget target(&flash, &host);
    for (auto _ : state) {
        state.PauseTiming();
        flash.eraseAll();
        state.ResumeTiming();
        target.downloadLoadFile(&file, "image.bin", false, false);
        if (!target.verifyLoadFile(&file, "image.bin", false, false))
            state.SkipWithError("verify failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
    state.counters["progress_calls_per_run"] = double(host.calls) / double(state.iterations());
    state.counters["ui_refreshes_per_run"] = double(host.refreshes) / double(state.iterations());
}
BENCHMARK(BM_DownloadAndVerify1MiB)->Unit(benchmark::kMicrosecond);

void BM_DownloadAndVerify1MiBIntoPlainMemory(benchmark::State &state)
{
    ImageFile file;
    RamMemory memory;
    ThrottledHost host;
    FlashTarget target(&memory, &host);
    for (auto _ : state) {
        target.downloadLoadFile(&file, "image.bin", false, false);
        if (!target.verifyLoadFile(&file, "image.bin", false, false))
            state.SkipWithError("verify failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
    state.counters["progress_calls_per_run"] = double(host.calls) / double(state.iterations());
}
BENCHMARK(BM_DownloadAndVerify1MiBIntoPlainMemory)->Unit(benchmark::kMicrosecond);

void BM_Memcpy1MiB(benchmark::State &state)
{
    std::vector<uint8_t> from(kImageSize, 0x5A), to(kImageSize);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kImageSize);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}
BENCHMARK(BM_Memcpy1MiB)->Unit(benchmark::kMicrosecond);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
