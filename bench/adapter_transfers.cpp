// USB bulk transfers per 4 KiB memory read and write through each
// debug-adapter plug-in, loaded from the build tree through its exports, against its emulated
// adapter over the emulated Cortex-M3. Prints counters; the time is the host's cost of the
// plug-in, the emulated bus and the emulated target.
#include "probe/adapters/ARMGenericDebugInterface.h"

#include "tests/emulated/IcdiFirmware.h"
#include "tests/emulated/OsjtagFirmware.h"
#include "tests/emulated/StLinkFirmware.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Runs the same 1024-word transfer through one plug-in at a time and divides the USB traffic it
// caused by the number of passes. Rig builds the chain from emulated memory up to a connected
// plug-in: the firmware picked by name is attached to the fake USB bus before the library is
// loaded and connected. The timed function checks plugin first, as null there means that loading
// or connecting failed.
struct Rig {
    ARMSimulatorRAM ram;
    // The emulators are given pointers to members declared above them; as members are destroyed in
    // reverse order, each goes before what it points to.
    CortexMDapAccess target{&ram};
    StLinkFirmware stlink{&target};
    OsjtagFirmware osjtag{&target};
    CortexMRspBackend backend{&target};
    IcdiFirmware icdi{&backend, &target};
    FakeUsbDevice *device = nullptr;
    void *library = nullptr;
    ARMGenericDebugInterface *plugin = nullptr;
    ReleaseARMGenericDebugInterfaceFunction release = nullptr;

    explicit Rig(const std::string &name)
    {
        FakeUsb::clear();
        FakeUsbDevice d;
        d.serial = "B1";
        if (name == "dravostlink") {
            d.vendorId = 0x0483, d.productId = 0x3748, d.function = &stlink;
        } else if (name == "dravoosjtag") {
            d.vendorId = 0x15A2, d.productId = 0x0058, d.function = &osjtag;
        } else {
            d.vendorId = 0x1CBE, d.productId = 0x00FD, d.function = &icdi;
        }
        device = &FakeUsb::attach(d);
        library = dlopen((std::string(DRAVO_PLUGIN_DIR "/lib") + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        auto allocate = reinterpret_cast<AllocateARMGenericDebugInterfaceFunction>(
            dlsym(library, DRAVO_ADAPTER_ALLOCATE_EXPORT));
        release = reinterpret_cast<ReleaseARMGenericDebugInterfaceFunction>(dlsym(library, DRAVO_ADAPTER_RELEASE_EXPORT));
        plugin = allocate();
        plugin->init(nullptr);
        // After a failed connect the object is released at once and plugin set to null, so the
        // destructor neither disconnects nor releases it again.
        if (!plugin->connect(nullptr, ARMGenericDebugInterface::SWD)) {
            release(plugin);
            plugin = nullptr;
        }
    }
    ~Rig()
    {
        if (plugin) {
            plugin->disconnect();
            // The plug-in's code lives in the library, so the object must be released before
            // dlclose.
            release(plugin);
        }
        if (library)
            dlclose(library);
        // The attached device points to a firmware member of this Rig, so the bus is emptied
        // before the members are destroyed.
        FakeUsb::clear();
    }
};

void memory(benchmark::State &state, const char *name, bool write)
{
    Rig rig(name);
    if (!rig.plugin) {
        state.SkipWithError("the plug-in did not load or connect");
        return;
    }
    std::vector<std::uint32_t> words(1024, 0x7D235A24u);
    // Taken after connecting, so the transfers of the set-up are left out.
    const unsigned long long transfersBefore = rig.device->bulkTransfers();
    std::int64_t runs = 0;
    for (auto _ : state) {
        const bool ok = write ? rig.plugin->writeWords(0x20000000u, 1024, words.data())
                              : rig.plugin->readWords(0x20000000u, 1024, words.data());
        if (!ok) {
            state.SkipWithError(rig.plugin->getLastError());
            return;
        }
        ++runs;
        rig.device->writes.clear();
    }
    // For example, 30 more transfers over 10 passes give 3.
    state.counters["bulk transfers per 4 KiB"] =
        benchmark::Counter(double(rig.device->bulkTransfers() - transfersBefore) / double(runs));
    state.SetBytesProcessed(runs * 4096);
}

} // namespace

BENCHMARK_CAPTURE(memory, stlink_read, "dravostlink", false);
BENCHMARK_CAPTURE(memory, stlink_write, "dravostlink", true);
BENCHMARK_CAPTURE(memory, osjtag_read, "dravoosjtag", false);
BENCHMARK_CAPTURE(memory, osjtag_write, "dravoosjtag", true);
BENCHMARK_CAPTURE(memory, icdi_read, "dravoicdi", false);
BENCHMARK_CAPTURE(memory, icdi_write, "dravoicdi", true);

BENCHMARK_MAIN();
