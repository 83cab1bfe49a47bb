// Flash programming through the RAM mailbox and NVPROG RPC loader channels beside a direct
// write of the same bytes into target RAM: the loaders of the ARM target tests (built here with
// arm-none-eabi-gcc) run on the emulated Cortex-M3 behind the emulated ST-LINK, reached through
// the generic plug-in target and the ST-LINK plug-in. Prints bytes per second and USB bulk
// transfers per KiB; the time is the host's cost of the channel, the plug-in, the emulated bus
// and the emulated core.
#include "QuietTargetHost.h"
#include "arm/target/ARMGenericTargetInterface.h"
#include "arm/target/ARMRAMChannelMemoryInterface.h"
#include "arm/target/ARM_NVPROG_RPC_MemoryInterface.h"
#include "arm/target/LoaderProgramFiles.h"
#include "foundation/HException.h"
#include "target/TargetInterfaceHelperFunctions.h"
#include "tests/emulated/CortexMDapAccess.h"
#include "tests/emulated/StLinkFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The trailing slash matters, because file names are appended directly, as in kData + "flash.c".
const QString kData = QStringLiteral(DRAVO_SOURCE_DIR "/arm/target/tests/data/cmloader/");

// Runs a tool to its end, waiting at most 60 seconds. A tool that cannot be started, does not
// finish in time or exits with a code other than 0 gives false, and then out is left untouched.
bool run(const QString &tool, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// One loader: its image, entry and symbols, read with the binutils.
struct Loader
{
    QByteArray image;
    // Addresses by symbol name, with bit 0 already set for code symbols.
    std::map<QByteArray, unsigned> symbols;
    unsigned entry = 0;
    bool ok = false;
    // The four tools run in a chain that stops at the first failure, so ok becomes true only if
    // each one succeeded. After a failure the remaining text buffers are empty and the parsing
    // loops below find nothing.
    Loader(QTemporaryDir &dir, const char *stem)
    {
        const QString elf = dir.filePath(QLatin1String(stem) + ".elf"), bin = dir.filePath(QLatin1String(stem) + ".bin");
        QByteArray nm, header;
        // With -nostdlib there is no memcpy or memset to link against, and the
        // -fno-tree-loop-distribute-patterns flag keeps gcc from turning plain copy and fill loops
        // into calls to them.
        ok = run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-ffreestanding", "-O2",
                                       "-fno-tree-loop-distribute-patterns", "-T",
                                       kData + "loader.ld", kData + "flash.c", kData + stem + ".s",
                                       kData + stem + ".c", "-o", elf})
             && run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}) && run("arm-none-eabi-nm", {elf}, &nm)
             && run("arm-none-eabi-readelf", {"-h", elf}, &header);
        // A defined symbol is printed as address, type and name, which makes exactly three fields.
        // Undefined symbols have padding in place of the address, split into more fields and are
        // skipped.
        for (const QByteArray &line : nm.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            // Code symbols get bit 0 set, the Thumb state bit a Cortex-M needs in a branch target:
            // a T symbol at 20000100 is stored as 0x20000101, while a data symbol keeps its plain
            // address.
            if (f.size() == 3)
                symbols[f[2]] = f[0].toUInt(nullptr, 16) | (f[1] == "T" || f[1] == "t" ? 1u : 0u);
        }
        // The text after the last colon is the address with its 0x prefix, which toUInt accepts in
        // base 16. Unlike the symbols, the entry is used as readelf prints it, with no bit added.
        for (const QByteArray &line : header.split('\n'))
            if (line.contains("Entry point address"))
                entry = line.split(':').last().trimmed().toUInt(nullptr, 16);
        QFile f(bin);
        ok = ok && f.open(QIODevice::ReadOnly);
        image = f.readAll();
    }
};

// Symbols of the loader being bound (the channels ask by name only).
class BenchLoaderFiles final : public LoaderProgramFiles
{
public:
    // No load file object is needed: findSymbol ignores the file it is given and looks in the
    // bound loader.
    LoadFileInterface *get(const QString &) override { return nullptr; }
    void release(LoadFileInterface *) override {}
    std::optional<unsigned> findSymbol(LoadFileInterface *, const QByteArray &name) override
    {
        auto it = loader->symbols.find(name);
        // An unknown name gives nullopt, so it cannot be confused with a symbol at address 0.
        if (it == loader->symbols.end())
            return std::nullopt;
        return it->second;
    }
    // Borrowed, and dereferenced without a check, so it must be set before a channel asks for its
    // first symbol.
    const Loader *loader = nullptr;
};

using QuietHost = QuietTargetHost;

// The generic target as a Cortex-M3 over ADIv5 (no project in a benchmark).
class CortexMTarget final : public ARMGenericTargetInterface
{
public:
    explicit CortexMTarget(TargetInterfaceHelperFunctions *host) : ARMGenericTargetInterface(host)
    {
        m_coreType = ARM::CortexM3;
        m_architecture = ARM::v7M;
        ARMRegisters::m_ARMnotCM3 = false;
        setDebugInterfaceType(ADIv5);
    }
};

// The emulated chain from memory to probe, with a connected target on top. The member order is
// part of the design: dap takes the address of ram and firmware that of dap, so each must be
// constructed after the one it refers to and destroyed before it.
struct Rig
{
    ARMSimulatorRAM ram;
    CortexMDapAccess dap{&ram};
    StLinkFirmware firmware{&dap};
    FakeUsbDevice *device = nullptr;
    QuietHost host;
    std::unique_ptr<CortexMTarget> target;
    Rig()
    {
        // Starts from an empty fake bus, so the device attached below is the only one on it.
        FakeUsb::clear();
        FakeUsbDevice d;
        d.vendorId = 0x0483;
        d.productId = 0x3748;
        d.serial = "B1";
        d.function = &firmware;
        // Keeps the reference that attach returns and not the local d, because the transfer
        // counter is read from the attached device.
        device = &FakeUsb::attach(d);
        dap.system().resetAndRun();
        target = std::make_unique<CortexMTarget>(&host);
        target->dllFileValue()->setValue(QStringLiteral(DRAVO_PLUGIN_DIR "/libdravostlink.so"));
        PropertyValueList list;
        target->getProperties(list);
        // The interface property is found by its save name in the list the target fills in, and it
        // has to be set before connect.
        for (PropertyValue *v : list)
            if (v->propertyClass()->saveName() == "tif")
                v->setValue(QStringLiteral("SWD"));
        target->connect(QString(), false);
        // The core was set running above; it is stopped here so that the benchmarks download into
        // a halted target.
        target->stop();
    }
    ~Rig()
    {
        // The target goes first, while the USB device it was connected through still exists.
        target.reset();
        FakeUsb::clear();
    }
};

// A repeatable byte sequence: 7, 20, 33 and so on, modulo 256. As 13 is odd, each run of 256 bytes
// holds every value once, so the data is never one constant fill.
QByteArray pattern(int n)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 13 + 7);
    return b;
}

// The programmed range is 32 KiB, from 0x4000 up to and including 0xBFFF.
constexpr unsigned kFlash = 0x4000, kBytes = 0x8000;

// Turns the totals into rates. The caller reads transfersBefore just before its timing loop, so
// transfers spent on setup are excluded. With 2 iterations the divisor is 64 KiB, so 640 transfers
// would be reported as 10 per KiB.
void report(benchmark::State &state, Rig &rig, unsigned long long transfersBefore)
{
    const double kib = double(kBytes) / 1024.0 * double(state.iterations());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes);
    state.counters["usb_transfers_per_KiB"] = double(rig.device->bulkTransfers() - transfersBefore) / kib;
}

void DirectWrite(benchmark::State &state)
{
    Rig rig;
    const QByteArray data = pattern(int(kBytes));
    const unsigned long long before = rig.device->bulkTransfers();
    for (auto _ : state)
        rig.target->downloadBytes(0x20004000, kBytes, reinterpret_cast<const unsigned char *>(data.constData()));
    report(state, rig, before);
}

// Builds the loader, puts it into target RAM, starts it and then times an erase plus a write for
// each iteration. Channel is the memory interface under test; stem selects both the loader's
// sources and the names of its output files.
template <class Channel>
void ThroughLoader(benchmark::State &state, const char *stem)
{
    QTemporaryDir dir;
    Loader loader(dir, stem);
    if (!loader.ok) {
        state.SkipWithError("arm-none-eabi-gcc could not build the loader");
        return;
    }
    BenchLoaderFiles files;
    files.loader = &loader;
    // The registration is global and points to a local object, so it has to be taken back at the
    // end of this function, also after an exception.
    setLoaderProgramFiles(&files);
    Rig rig;
    try {
        // The image must be in RAM before startServer is given its entry point.
        rig.target->downloadBytes(0x20000000, unsigned(loader.image.size()),
                                  reinterpret_cast<const unsigned char *>(loader.image.constData()));
        Channel channel(nullptr, rig.target.get(), 10000, 60000);
        channel.startServer(loader.entry, 0, 0, false);
        const QByteArray data = pattern(int(kBytes));
        // Read after the download and the server start, so that only erasing and programming count
        // as transfers.
        const unsigned long long before = rig.device->bulkTransfers();
        for (auto _ : state) {
            unsigned first = 0, length = 0;
            // The erase belongs to the measured work; the range it reports back is not used.
            channel.eraseBytes2(kFlash, kBytes, &first, &length);
            channel.pokeBytes2(kFlash, kBytes, reinterpret_cast<const unsigned char *>(data.constData()));
        }
        // Comes before terminateServer, whose own transfers would otherwise be counted.
        report(state, rig, before);
        channel.terminateServer();
    } catch (const HException &e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    setLoaderProgramFiles(nullptr);
}

void RamMailboxLoader(benchmark::State &state) { ThroughLoader<ARMRAMChannelMemoryInterface>(state, "ramloader"); }
void NvprogRpcLoader(benchmark::State &state) { ThroughLoader<ARM_NVPROG_RPC_MemoryInterface>(state, "rpcloader"); }

} // namespace

BENCHMARK(DirectWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(RamMailboxLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(NvprogRpcLoader)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
