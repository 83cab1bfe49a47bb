// The drivers of the later adapters (DravoConnect 3 behind an FTDI chip, DravoConnect 4 and Pro
// on the adapters' own USB link) over the emulated libusb and the emulated remote firmware: the
// links the initialisers make, the Pro's open preamble and voltage, the clock rules of each
// model by firmware version (the dividers also against the formulas evaluated by Python), the
// refused 0 Hz, the driver table, and a halted ARM7TDMI reached through each model.
#include "probe/drivers/armd_dravoconnect3_usb.h"
#include "probe/drivers/armd_dravoconnect4_usb.h"
#include "probe/drivers/armd_dravoconnect_drivers.h"
#include "probe/drivers/armd_dravoconnectpro_usb.h"

#include "expr/links/HDataLink.h"
#include "foundation/HException.h"
#include "probe/armd/armd_remote.h"
#include "probe/usb/USBDevice.h"
#include "tests/emulated/BitBangProbe.h"
#include "tests/emulated/EmbeddedIceTarget.h"
#include "tests/emulated/RemoteFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum Model { DC3, DC4, Pro };
// The strings have to equal the names in the driver table, because Adapter::init() compares them
// with driver->name.
const char *modelName(Model m) { return m == DC3 ? "DravoConnect 3" : m == DC4 ? "DravoConnect 4" : "DravoConnect Pro"; }

// One emulated adapter of a model on the emulated bus, with an ARM7TDMI behind its firmware.
struct Adapter {
    // The declaration order matters: the core points at ram, the chain at core, the probe at chain
    // and the firmware at inner, so a member comes after what it refers to and is destroyed before
    // it.
    ARMSimulatorRAM ram;
    EmbeddedIceTarget core{EmbeddedIceTarget::ARM7, &ram};
    JtagChain chain{{&core}};
    BitBangProbe probe{&chain};
    // There are two handles. inner drives the emulated pins on the adapter's side, behind the
    // firmware; a, further down, is the host's handle under test, whose calls reach inner only
    // through the emulated USB link and the firmware.
    _armd_t inner;
    RemoteFirmware firmware{&inner};
    // Owned here, while the bus gets only the raw pointer, so the bus has to be cleared before
    // this member goes.
    std::unique_ptr<UsbFunction> function;
    FakeUsbDevice *device = nullptr;
    USBDevice usb;
    _armd_t a;
    Model model;

    Adapter(Model m, unsigned major, unsigned minor) : model(m)
    {
        // The bus is static state shared by the tests. Clearing it here also means that two
        // Adapters cannot be in use at once: making the second would detach the first one's
        // device.
        FakeUsb::clear();
        std::memset(&inner, 0, sizeof inner);
        probe.install(&inner);
        // 0xD3 is Supervisor mode (0x13) in ARM state with IRQ and FIQ disabled (0xC0). Both
        // registers are set before the halt, so the core stops at 0x400, the PC that
        // EachModelReachesAHaltedCore expects.
        core.registers().setRegister(ARMRegisters::cpsr, 0xD3);
        core.registers().setRegister(ARMRegisters::r15, 0x400);
        core.halt();
        // Resets the TAP and parks it in Run-Test/Idle, so the firmware starts from a known JTAG
        // state.
        inner.trst(&inner);
        inner.runTestIdle(&inner);
        // The version has to be in place before init() and open(), since the clock rules depend on
        // it.
        firmware.m_major = major;
        firmware.m_minor = minor;
        firmware.m_pro = m == Pro;
        FakeUsbDevice d;
        d.vendorId = ARMD_DRAVOCONNECT_VENDOR_ID;
        d.productId = m == DC3 ? 3 : m == DC4 ? 4 : 16;
        d.serial = "R-0001";
        if (m == DC3) {
            // FTDI chips are commonly told apart by bcdDevice, so the model behind such a chip
            // sets it and the other two leave the default.
            d.bcdDevice = 0x0500;
            function = std::make_unique<RemoteFirmwareFtdi>(&firmware);
        } else {
            function = std::make_unique<RemoteFirmwareUsb>(&firmware);
        }
        d.function = function.get();
        device = &FakeUsb::attach(d);
        usb = USBDevice{d.vendorId, d.productId, d.serial, ""};
        std::memset(&a, 0, sizeof a);
        init();
    }
    ~Adapter()
    {
        // A null link means that the test has closed the handle already or that open() failed and
        // freed it; closing again would then work on a link that is gone.
        if (a.link)
            a.close(&a);
        // Runs for every Adapter, so a leaked handle shows up even in a test that does not look
        // for one.
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
    void init()
    {
        // The checks are in a function of their own because ASSERT_ macros return from the
        // enclosing function and cannot be used in a constructor. If the lookup fails, a stays
        // zeroed and the destructor skips the close.
        const ARMDDravoConnectDriver *driver = ARMD_findDravoConnectDriver(usb.productId);
        ASSERT_NE(driver, nullptr);
        EXPECT_STREQ(driver->name, modelName(model));
        // These models receive their USB device in init(), so open() can pass null for it.
        EXPECT_FALSE(driver->openTakesDevice);
        driver->init(&a, usb);
    }
    void open(u32 flags = 0)
    {
        // The core is alone in the chain, so the four bit counts for devices before and after it
        // are zero.
        _armd_params_t p{flags, 0, 0, 0, 0};
        ASSERT_EQ(a.open(&a, nullptr, &p, nullptr), 1);
        // Drops what open() itself sent, so the requests a test finds afterwards come from its own
        // calls.
        firmware.clearRecord();
    }
};

TEST(DravoConnectRemote, InitialisersMakeTheModelsLinks)
{
    for (Model m : {DC3, DC4, Pro}) {
        SCOPED_TRACE(modelName(m));
        Adapter ad(m, 2, 14);
        ASSERT_NE(ad.a.link, nullptr);
        auto *link = static_cast<HDataLink *>(ad.a.link);
        EXPECT_EQ(link->getReadTimeout(), 10000u);
        EXPECT_EQ(link->getWriteTimeout(), 10000u);
        // Asked before open(): the Pro already answers in millivolts, while the other two report
        // -1 for no reading.
        EXPECT_EQ(ad.a.getOperatingVoltage(&ad.a), m == Pro ? 3300 : -1);
        ad.open();
        EXPECT_EQ(ad.firmware.m_params[0], 0u);
        EXPECT_EQ(ad.a.close(&ad.a), 1);
        EXPECT_EQ(ad.a.link, nullptr);
        EXPECT_EQ(FakeUsb::openHandles(), 0);
    }
    // No such device: the link's error passes on and nothing is left in the handle.
    for (Model m : {DC3, DC4, Pro}) {
        SCOPED_TRACE(modelName(m));
        FakeUsb::clear();
        _armd_t a;
        std::memset(&a, 0, sizeof a);
        a.link = reinterpret_cast<void *>(1); // stale: the initialiser clears it first
        const USBDevice missing{0x131E, u16(m == DC3 ? 3 : m == DC4 ? 4 : 16), "none", ""};
        EXPECT_THROW(ARMD_findDravoConnectDriver(missing.productId)->init(&a, missing), HException);
        EXPECT_EQ(a.link, nullptr);
        EXPECT_EQ(FakeUsb::openHandles(), 0);
    }
    // Product ID 5 has no entry and gives null rather than an exception. IDs 2, 3, 4 and 16
    // account for the four drivers.
    EXPECT_EQ(ARMD_findDravoConnectDriver(5), nullptr);
    EXPECT_EQ(ARMD_dravoConnectDrivers().size(), 4u);
    EXPECT_TRUE(ARMD_findDravoConnectDriver(2)->openTakesDevice);
}

TEST(DravoConnectRemote, ProOpenSendsItsPreambleInTransfersOfTheirOwn)
{
    Adapter ad(Pro, 2, 14);
    // Drops whatever the initialiser sent, so the five transfers counted below belong to open()
    // alone.
    ad.device->writes.clear();
    _armd_params_t p{0x4010, 1, 2, 3, 4};
    char text[64];
    ASSERT_EQ(ad.a.open(&ad.a, nullptr, &p, text), 1);
    EXPECT_STREQ(text, "emulated remote firmware");
    ASSERT_EQ(ad.device->writes.size(), 5u);
    EXPECT_EQ(ad.device->writes[0], Bytes{0xF8});
    EXPECT_EQ(ad.device->writes[1], Bytes{0xF8});
    EXPECT_EQ(ad.device->writes[2], Bytes{0xF9});
    EXPECT_EQ(ad.device->writes[3], Bytes{0xFA});
    // The request byte 0x10 comes first, then five little-endian words. The second 0x10 is already
    // the low byte of the flags: 0x4010 goes out as 10 40 00 00.
    EXPECT_EQ(ad.device->writes[4], (Bytes{0x10, 0x10, 0x40, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(ad.firmware.m_preamble, (std::vector<int>{0xF8, 0xF8, 0xF9, 0xFA}));

    // 0xE4 0x0C is 3,300 mV.
    ad.firmware.m_millivolts = 0x0CE4;
    ad.device->writes.clear();
    EXPECT_EQ(ad.a.getOperatingVoltage(&ad.a), 3300);
    EXPECT_EQ(ad.device->writes, std::vector<Bytes>{Bytes{0x59}});
    // Sign-extending this 16-bit answer would give -1, which is what the models without a voltage
    // reading return.
    ad.firmware.m_millivolts = 0xFFFF;
    EXPECT_EQ(ad.a.getOperatingVoltage(&ad.a), 65535) << "unsigned";

    // A wrong answer to open frees the link.
    ad.firmware.m_openAck = 0x00;
    try {
        ad.a.open(&ad.a, nullptr, &p, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "unexpected response from open command");
    }
    EXPECT_EQ(ad.a.link, nullptr);
    EXPECT_EQ(FakeUsb::openHandles(), 0);
}

// The dividers of the Part's examples and at each threshold.
TEST(DravoConnectRemote, ClockDividers)
{
    struct Row {
        int (*divider)(u32);
        u32 hz;
        int d;
    };
    // DravoConnect 3 at 1 MHz: (1 + 0.415) / 0.3999 is 3.54, rounded up to 4. The Pro divides
    // 15,000,000 by the frequency and rounds down: 58,824 Hz gives 254.998 and so 254, 10,000 Hz
    // gives 1500, capped at 255, and 20 MHz gives 0, raised to 1.
    const Row rows[] = {
        {ARMD_DravoConnect3Divider, 5000000, 2}, {ARMD_DravoConnect3Divider, 1000000, 4},
        {ARMD_DravoConnect3Divider, 6578950, 1}, {ARMD_DravoConnect3Divider, 6578949, 2},
        {ARMD_DravoConnect3Divider, 4545455, 2}, {ARMD_DravoConnect3Divider, 4545454, 3},
        {ARMD_DravoConnect3Divider, 1275510, 3}, {ARMD_DravoConnect3Divider, 1, 255},
        {ARMD_DravoConnect4Divider, 10000000, 3}, {ARMD_DravoConnect4Divider, 1000000, 5},
        {ARMD_DravoConnect4Divider, 20833350, 1}, {ARMD_DravoConnect4Divider, 20833349, 2},
        {ARMD_DravoConnect4Divider, 19230750, 2}, {ARMD_DravoConnect4Divider, 19230749, 3},
        {ARMD_DravoConnect4Divider, 10, 255},
        {ARMD_DravoConnectProDivider, 100000, 150}, {ARMD_DravoConnectProDivider, 10000, 255},
        {ARMD_DravoConnectProDivider, 20000000, 1}, {ARMD_DravoConnectProDivider, 15000000, 1},
        {ARMD_DravoConnectProDivider, 58824, 254},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.divider(r.hz), r.d) << r.hz << " Hz";
    for (auto divider : {ARMD_DravoConnect3Divider, ARMD_DravoConnect4Divider, ARMD_DravoConnectProDivider}) {
        try {
            divider(0);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "invalid JTAG clock frequency: 0 Hz");
        }
    }
}

// The fitted formulas as Python evaluates them in double precision, over a sweep.
TEST(DravoConnectRemote, ClockDividersAgreeWithPython)
{
    std::vector<u32> sweep;
    // Grows by about half each step: 1, 8, 19, 35 and so on. hz * 3 stays below 120,000,000, so it
    // cannot overflow 32 bits. The exact thresholds are left to the table in ClockDividers.
    for (u32 hz = 1; hz < 40000000; hz = hz * 3 / 2 + 7)
        sweep.push_back(hz);
    QString list;
    // The trailing comma is legal in a Python list.
    for (u32 hz : sweep)
        list += QString::number(hz) + ",";
    const QString script = QStringLiteral(
        "import math\n"
        "def fit(f, o, s): return min(255, math.ceil((1000000 / f + o) / s))\n"
        "def dc3(f): return 1 if f > 6578949 else 2 if f > 4545454 else 3 if f > 1275509 else fit(f, 0.415058857460529, 0.399927802876629)\n"
        "def dc4(f): return 1 if f > 20833349 else 2 if f > 19230749 else 3 if f > 1543209 else fit(f, 0.051567256599212, 0.233648806608683)\n"
        "def pro(f): d = 15000000 // f; return 255 if d > 255 else 1 if d == 0 else d\n"
        "for f in [%1]: print(dc3(f), dc4(f), pro(f))\n").arg(list);
    QProcess python;
    python.start("python3", {"-c", script});
    // Also false when python3 cannot be started, so a machine without it fails this test.
    ASSERT_TRUE(python.waitForFinished(30000)) << "python3 did not run";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Without trimmed() the final newline would yield an extra empty line and the count below
    // would not match.
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(size_t(lines.size()), sweep.size());
    for (size_t i = 0; i < sweep.size(); ++i) {
        const QList<QByteArray> d = lines[qsizetype(i)].split(' ');
        EXPECT_EQ(ARMD_DravoConnect3Divider(sweep[i]), d[0].toInt()) << sweep[i];
        EXPECT_EQ(ARMD_DravoConnect4Divider(sweep[i]), d[1].toInt()) << sweep[i];
        EXPECT_EQ(ARMD_DravoConnectProDivider(sweep[i]), d[2].toInt()) << sweep[i];
    }
}

// setMaximumJTAGFrequency of each model: the adapter's own clock (request 85), the host's
// divider (flags bits 8-15, then setParams: request 80 on firmware after 2.1), or nothing.
TEST(DravoConnectRemote, ClockRulesByModelAndFirmware)
{
    enum Outcome { Remote, Divider, Nothing };
    struct Row {
        const char *name;
        Model model;
        unsigned major, minor;
        bool adaptive;
        u32 hz;
        Outcome outcome;
        int divider;
    };
    // The rows on 3.0 show that major and minor are compared as a pair: by the minor alone, 0
    // would count as older than 5. The order of the tests differs by model: DravoConnect 3 looks
    // at the version before adaptive clocking, so 2.6 still asks the adapter, whereas the Pro on
    // 2.14 does nothing once clocking is adaptive.
    const Row rows[] = {
        {"DC3 5 MHz on 1.9", DC3, 1, 9, false, 5000000, Divider, 2},
        {"DC3 5 MHz on 2.5", DC3, 2, 5, false, 5000000, Divider, 2},
        {"DC3 5 MHz on 2.6", DC3, 2, 6, false, 5000000, Remote, 0},
        {"DC3 on 3.0 is after 2.5", DC3, 3, 0, false, 5000000, Remote, 0},
        {"DC3 1 MHz on 2.2", DC3, 2, 2, false, 1000000, Divider, 4},
        {"DC3 adaptive on 2.5", DC3, 2, 5, true, 5000000, Nothing, 0},
        {"DC3 adaptive on 2.6 still asks the adapter", DC3, 2, 6, true, 5000000, Remote, 0},
        {"DC4 10 MHz", DC4, 2, 14, false, 10000000, Divider, 3},
        {"DC4 1 MHz", DC4, 2, 14, false, 1000000, Divider, 5},
        {"DC4 adaptive", DC4, 2, 14, true, 1000000, Nothing, 0},
        {"Pro 100 kHz on 2.2", Pro, 2, 2, false, 100000, Divider, 150},
        {"Pro 10 kHz on 2.2", Pro, 2, 2, false, 10000, Divider, 255},
        {"Pro 20 MHz on 2.2", Pro, 2, 2, false, 20000000, Divider, 1},
        {"Pro on 2.3", Pro, 2, 3, false, 100000, Remote, 0},
        {"Pro on 3.0 is after 2.2", Pro, 3, 0, false, 100000, Remote, 0},
        {"Pro adaptive", Pro, 2, 14, true, 100000, Nothing, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Adapter ad(r.model, r.major, r.minor);
        // 0x0700 puts 7 in the divider byte, a value no row expects, so a divider merely ORed over
        // the old one would show.
        const u32 flags = (r.adaptive ? u32(ARMD_FLAG_ADAPTIVE_CLOCKING) : 0u) | 0x0700 | ARMD_FLAG_THUMB;
        ad.open(flags);
        ASSERT_EQ(ad.a.setMaximumJTAGFrequency(&ad.a, r.hz), 1);
        std::vector<int> sent;
        for (const RemoteFirmware::Request &q : ad.firmware.m_requests)
            if (q.code != 8)
                sent.push_back(q.code);
        switch (r.outcome) {
        case Remote:
            EXPECT_EQ(sent, std::vector<int>{85});
            EXPECT_EQ(ad.firmware.m_frequency, r.hz);
            // The adapter gets the frequency unrounded, and the host's divider byte keeps its 7.
            EXPECT_EQ(ad.a.params.flags, flags);
            break;
        case Divider:
            // Only bits 8-15 change: with divider 5, 0x0700 becomes 0x0500 and the other flags
            // stay.
            EXPECT_EQ(ad.a.params.flags, (flags & ~0xFF00u) | u32(r.divider) << 8);
            if (r.major > 2 || (r.major == 2 && r.minor > 1)) {
                EXPECT_EQ(sent, std::vector<int>{80});
                EXPECT_EQ(ad.firmware.m_params[0], ad.a.params.flags);
            } else {
                EXPECT_TRUE(sent.empty()) << "setParams up to 2.1 sends nothing";
            }
            break;
        case Nothing:
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(ad.a.params.flags, flags);
            break;
        }
        EXPECT_TRUE(ad.firmware.m_unknown.empty());
    }
}

TEST(DravoConnectRemote, ZeroHertzIsRefusedBeforeAnythingIsSent)
{
    for (Model m : {DC3, DC4, Pro}) {
        SCOPED_TRACE(modelName(m));
        Adapter ad(m, 2, 14);
        ad.open();
        try {
            ad.a.setMaximumJTAGFrequency(&ad.a, 0);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "invalid JTAG clock frequency: 0 Hz");
        }
        // On 2.14 DravoConnect 3 and the Pro would pass the frequency to the adapter without
        // computing a divider, so the refusal in the divider functions is not enough for them;
        // zero has to be caught before the choice is made.
        EXPECT_TRUE(ad.firmware.m_requests.empty());
    }
}

TEST(DravoConnectRemote, EachModelReachesAHaltedCore)
{
    for (Model m : {DC3, DC4, Pro}) {
        SCOPED_TRACE(modelName(m));
        Adapter ad(m, 2, 14);
        ad.open();
        _armd_t &a = ad.a;
        u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
        ASSERT_EQ(a.enterDebugState(&a, regs, ARMD_DEBUG_STATE_FIND_OUT), 1);
        EXPECT_EQ(regs[ARMD_REG_PC], 0x400u);
        std::vector<u8> block(4096);
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so swapped bytes
        // or shifted words show.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = u8(i * 7 + 3);
        a.wordAlignedPokeBytes(&a, 0x10000, 4096, block.data(), 0);
        EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x10000, 4096, block.data(), 0), 1);
        std::vector<u8> back(4096);
        a.wordAlignedPeekBytes(&a, 0x10000, 4096, back.data(), 0);
        EXPECT_EQ(back, block);
        // Reads the simulator's memory directly, since a poke and a peek that were wrong in the
        // same way would still agree with each other. 0x10FFF is the last of the 4096 bytes.
        EXPECT_EQ(ad.ram.readByte(0x10FFF), block[4095]);
        EXPECT_EQ(a.getConnectionState(&a), 1);
        EXPECT_TRUE(ad.firmware.m_unknown.empty());
        EXPECT_TRUE(ad.core.m_faults.empty());
    }
}

} // namespace
