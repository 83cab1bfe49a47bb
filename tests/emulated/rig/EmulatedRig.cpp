// A test-only preload library: the emulated libusb of tests/emulated with one emulated probe
// and target attached, for the real programs (dravoload, dravoombrel) started with
//   LD_PRELOAD=<build>/tests/emulated/libdravo_emulated_rig.so DRAVO_EMULATED_RIG=<rig>[:knob,...]
// The library defines libusb 0.1's functions; the loader resolves the programs' calls to them
// ahead of the system's library. Nothing else of it is visible outside (see rig.map), so the
// program's own copies of the project's code are not disturbed. It is never installed.
//
// Rigs:
//   ft2232-arm7    generic FT2232 (0x0403:0x6010) over JTAG to an ARM7TDMI
//   ft2232-arm9    generic FT2232 over JTAG to an ARM9TDMI
//   pro-arm7       DravoConnect Pro (remote protocol firmware) to an ARM7TDMI
//   ft2232-cm3     generic FT2232 over SWD or JTAG to a Cortex-M3 (SWJ-DP)
//   ft2232-arm11   generic FT2232 over JTAG to an ARM1136 (the ARM11 debug TAP)
//   ft2232-a8      generic FT2232 over JTAG to a Cortex-A8 (SWJ-DP, its debug registers
//                  behind the MEM-AP)
// Knobs:
//   unplugged      no device on the bus
//   mute=N         after N bulk reads every read times out
//   mute-on=PATH   while the file PATH exists the probe stops answering: every bulk read waits
//                  its whole time-out, as a real chip's does, and fails with -ETIMEDOUT (a test
//                  makes the file where the probe goes silent)
//   unplug-on=PATH the probe is off the bus while the file PATH exists: open handles answer
//                  -ENODEV from then on, enumerations do not list it until the file goes (a
//                  test makes the file where a user pulls the cable, removes it to plug the
//                  probe in again)
//   window-log=PATH while the file PATH exists, every bulk transfer the program makes on its
//                  main thread (the window's) appends a line to it (a test makes the file where
//                  the window's thread must leave the probe to the target's worker)
//   etm            the core has an ETMv3.4 behind scan chain 6, with one pair of address
//                  comparators and the FIFOFULL logic (ARM7/ARM9)
//   stuck          a system-speed access never completes (ARM7/ARM9)
//   idcode=V       the core's TAP answers IDCODE V (ARM7/ARM9)
// The core runs a branch-to-self at 0 until a debugger stops it. An unknown rig or knob is
// reported on stderr and leaves the bus empty.
#include "arm/target/tests/UsbAdapterRig.h"
#include "tests/emulated/AdiDap.h"
#include "tests/emulated/Arm11Tap.h"
#include "tests/emulated/CortexARSystem.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/EmulatedEtm.h"
#include "tests/emulated/JtagTap.h"
#include "tests/emulated/MpsseEngine.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

struct Knobs {
    bool unplugged = false, stuck = false, etm = false;
    long mute = -1;
    std::string unplugOn, muteOn, windowLog;
    bool hasIdcode = false;
    std::uint32_t idcode = 0;
};

// A device function whose bulk reads time out once the count of reads passes a limit.
class Muting : public UsbFunction
{
public:
    Muting(UsbFunction *inner, long after) : m_inner(inner), m_after(after) {}
    int bulkOut(int ep, const unsigned char *b, int n) override { return m_inner->bulkOut(ep, b, n); }
    int bulkIn(int ep, unsigned char *b, int max, int timeout) override
    {
        if (m_reads++ >= m_after)
            return -110;
        return m_inner->bulkIn(ep, b, max, timeout);
    }
    int control(int t, int r, int v, int i, char *b, int n) override { return m_inner->control(t, r, v, i, b, n); }
    void reset() override { m_inner->reset(); }

private:
    UsbFunction *m_inner;
    long m_after, m_reads = 0;
};

// A device function that stops answering while a file exists: its bulk reads take their whole
// time-out and fail.
class Silencing : public UsbFunction
{
public:
    Silencing(UsbFunction *inner, std::string path) : m_inner(inner), m_path(std::move(path)) {}
    int bulkOut(int ep, const unsigned char *b, int n) override { return m_inner->bulkOut(ep, b, n); }
    int bulkIn(int ep, unsigned char *b, int max, int timeout) override
    {
        if (::access(m_path.c_str(), F_OK) == 0) {
            ::usleep(useconds_t(timeout > 0 ? timeout : 1) * 1000u);
            return -110;
        }
        return m_inner->bulkIn(ep, b, max, timeout);
    }
    int control(int t, int r, int v, int i, char *b, int n) override { return m_inner->control(t, r, v, i, b, n); }
    void reset() override { m_inner->reset(); }

private:
    UsbFunction *m_inner;
    std::string m_path;
};

// A device function that writes down, while a file exists, each bulk transfer made on the
// program's main thread.
class WindowThreadLog : public UsbFunction
{
public:
    WindowThreadLog(UsbFunction *inner, std::string path) : m_inner(inner), m_path(std::move(path)) {}
    int bulkOut(int ep, const unsigned char *b, int n) override
    {
        note("bulk out");
        return m_inner->bulkOut(ep, b, n);
    }
    int bulkIn(int ep, unsigned char *b, int max, int timeout) override
    {
        note("bulk in");
        return m_inner->bulkIn(ep, b, max, timeout);
    }
    int control(int t, int r, int v, int i, char *b, int n) override { return m_inner->control(t, r, v, i, b, n); }
    void reset() override { m_inner->reset(); }

private:
    void note(const char *what)
    {
        if (::gettid() != ::getpid() || ::access(m_path.c_str(), F_OK) != 0)
            return;
        if (std::FILE *f = std::fopen(m_path.c_str(), "a")) {
            std::fprintf(f, "%s\n", what);
            std::fclose(f);
        }
    }
    UsbFunction *m_inner;
    std::string m_path;
};

UsbFunction *wrap(UsbFunction *f, const Knobs &k)
{
    if (!k.muteOn.empty())
        f = new Silencing(f, k.muteOn);
    if (k.mute >= 0)
        f = new Muting(f, k.mute);
    // Outermost: a transfer that waits on a silent probe is written down too.
    return k.windowLog.empty() ? f : new WindowThreadLog(f, k.windowLog);
}

// Attaches the device; with unplug-on it is off the bus while the file exists.
void attach(FakeUsbDevice d, const Knobs &k)
{
    if (!k.unplugOn.empty())
        d.offBus = [path = k.unplugOn] { return ::access(path.c_str(), F_OK) == 0; };
    FakeUsb::attach(d);
}

void startLooping(EmbeddedIceTarget &core, ARMSimulatorRAM &ram, const Knobs &k)
{
    const u32 loop = 0xEAFFFFFE; // b .
    ram.load(0, &loop, 4);
    core.m_instructionsPerClock = 20;
    core.m_stuckSystemSpeed = k.stuck;
    if (k.hasIdcode)
        core.m_idcode = k.idcode;
    core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    core.registers().setRegister(ARMRegisters::r15, 0);
    core.resume();
}

FakeUsbDevice ft2232Device(UsbFunction *f)
{
    FakeUsbDevice d;
    d.vendorId = 0x0403;
    d.productId = 0x6010;
    d.bcdDevice = 0x0700;
    d.serial = "EMU2232";
    d.product = "Dual RS232-HS";
    d.interfaces = {{{0x81, 512}, {0x02, 512}}, {{0x83, 512}, {0x04, 512}}};
    d.function = f;
    return d;
}

void attachFt2232Classic(EmbeddedIceTarget::Kind kind, const Knobs &k)
{
    // Owned for the life of the process: the programs may call libusb until their very end.
    auto *ram = new ARMSimulatorRAM;
    auto *core = new EmbeddedIceTarget(kind, ram);
    if (k.etm) {
        auto *etm = new EmulatedEtmRegisters;
        etm->values[1] = 0x80000000u | (1u << 23) | 1; // ETMID present, FIFOFULL logic, one pair
        etm->values[5] = 0x100;                         // FIFOFULL supported
        etm->values[121] = 0x4114F240;                  // ETMv3.4
        core->m_etm = etm;
    }
    auto *chain = new JtagChain({core});
    auto *chip = new MpsseEngine(chain, 512);
    startLooping(*core, *ram, k);
    attach(ft2232Device(wrap(chip, k)), k);
}

void attachFt2232CortexM(const Knobs &k)
{
    auto *ram = new ARMSimulatorRAM;
    ram->write(0x0, 0x20001000, 4);
    ram->write(0x4, 0x101, 4);
    const u16 loop[] = {0x2000, 0x3001, 0x3001, 0xE7FC}; // movs r0,#0; adds; adds; b .-4
    ram->load(0x100, loop, sizeof loop);
    auto *system = new CortexMSystem(ram);
    auto *swj = new SwjDpTarget(system);
    auto *chip = new MpsseEngine(swj, 512);
    system->resetAndRun();
    attach(ft2232Device(wrap(chip, k)), k);
}

// The halting-debug cores start in a branch-to-self at 0, running.
void loopAtZero(ARMSimulatorRAM &ram, HaltingDebugCore &core)
{
    const u32 loop = 0xEAFFFFFE; // b .
    ram.load(0, &loop, 4);
    core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
    core.registers().setRegister(ARMRegisters::r15, 0);
    core.simulator().m_running = true;
}

void attachFt2232Arm11(const Knobs &k)
{
    auto *ram = new ARMSimulatorRAM;
    auto *tap = new Arm11Tap(ram);
    loopAtZero(*ram, tap->core());
    auto *chain = new JtagChain({tap});
    auto *chip = new MpsseEngine(chain, 512);
    attach(ft2232Device(wrap(chip, k)), k);
}

void attachFt2232CortexA8(const Knobs &k)
{
    auto *ram = new ARMSimulatorRAM;
    auto *system = new CortexARSystem(ram);
    loopAtZero(*ram, system->core());
    auto *swj = new SwjDpTarget(system);
    swj->dap().m_apIdr = 0x24770001u; // an AHB-AP
    swj->dap().m_tarPage = 0x400u;     // a CoreSight DAP's, whose auto-increment wraps at 1 KiB
    auto *chip = new MpsseEngine(swj, 512);
    attach(ft2232Device(wrap(chip, k)), k);
}

void attachPro(const Knobs &k)
{
    auto *adapter = new usbrig::Adapter(ARMUSBDravoConnectTargetInterface::Pro, "EMUPRO");
    usbrig::g_tckChain = &adapter->chain;
    startLooping(adapter->core, adapter->ram, k);
    adapter->device->function = wrap(adapter->device->function, k);
    if (!k.unplugOn.empty())
        adapter->device->offBus = [path = k.unplugOn] { return ::access(path.c_str(), F_OK) == 0; };
}

bool parseKnob(const std::string &knob, Knobs &k)
{
    const size_t eq = knob.find('=');
    const std::string name = knob.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : knob.substr(eq + 1);
    char *end = nullptr;
    if (name == "unplugged" && value.empty())
        k.unplugged = true;
    else if (name == "stuck" && value.empty())
        k.stuck = true;
    else if (name == "etm" && value.empty())
        k.etm = true;
    else if (name == "unplug-on" && !value.empty())
        k.unplugOn = value;
    else if (name == "mute-on" && !value.empty())
        k.muteOn = value;
    else if (name == "window-log" && !value.empty())
        k.windowLog = value;
    else if (name == "mute" && !value.empty()) {
        k.mute = std::strtol(value.c_str(), &end, 0);
        return *end == 0 && k.mute >= 0;
    } else if (name == "idcode" && !value.empty()) {
        k.idcode = std::uint32_t(std::strtoul(value.c_str(), &end, 0));
        k.hasIdcode = true;
        return *end == 0;
    } else
        return false;
    return true;
}

__attribute__((constructor)) void attachRig()
{
    const char *setting = std::getenv("DRAVO_EMULATED_RIG");
    if (!setting || !*setting)
        return;
    std::string text(setting);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ':' || text[i] == ',') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    Knobs k;
    for (size_t i = 1; i < parts.size(); ++i)
        if (!parseKnob(parts[i], k)) {
            std::fprintf(stderr, "emulated rig: unknown knob '%s'\n", parts[i].c_str());
            return;
        }
    if (k.unplugged)
        return;
    const std::string &rig = parts[0];
    if (rig == "ft2232-arm7")
        attachFt2232Classic(EmbeddedIceTarget::ARM7, k);
    else if (rig == "ft2232-arm9")
        attachFt2232Classic(EmbeddedIceTarget::ARM9, k);
    else if (rig == "ft2232-cm3")
        attachFt2232CortexM(k);
    else if (rig == "ft2232-arm11")
        attachFt2232Arm11(k);
    else if (rig == "ft2232-a8")
        attachFt2232CortexA8(k);
    else if (rig == "pro-arm7")
        attachPro(k);
    else
        std::fprintf(stderr, "emulated rig: unknown rig '%s'\n", rig.c_str());
}

} // namespace
