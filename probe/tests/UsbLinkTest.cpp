// The USB device list and the adapters' bulk links over the emulated libusb: one record per
// device, the filters, the serial-number match when opening, endpoint discovery, the failure
// texts, the pseudo zero-length packet and write batching.
#include "probe/usb/USBDevice.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

#include "foundation/HException.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records every transfer; answers reads from a queue.
class Recorder : public UsbFunction
{
public:
    // Holds one entry per successful write. A failed write adds nothing here, though its endpoint
    // is still recorded.
    std::vector<std::vector<unsigned char>> out;
    std::vector<unsigned char> in;
    int failure = 0; // every transfer answers this libusb result while it is not 0
    int bulkOut(int endpoint, const unsigned char *data, int count) override
    {
        // Recorded before the failure check, so that a failing transfer counts too. The failure
        // test compares the size of this list to see whether a link touched the bus at all.
        endpoints.push_back(endpoint);
        if (failure)
            return failure;
        out.emplace_back(data, data + count);
        return count;
    }
    int bulkIn(int endpoint, unsigned char *buffer, int max, int) override
    {
        endpoints.push_back(endpoint);
        if (failure)
            return failure;
        // An empty queue stands for an adapter that does not answer: -110 is Linux's -ETIMEDOUT,
        // returned at once without waiting.
        if (in.empty())
            return -110;
        // At most max bytes leave the queue and the rest wait for the next read. With 3 bytes
        // queued and a max of 64 the caller gets 3, a short read.
        const int n = std::min<int>(max, int(in.size()));
        std::copy(in.begin(), in.begin() + n, buffer);
        in.erase(in.begin(), in.begin() + n);
        return n;
    }
    std::vector<int> endpoints;
};

struct UsbLinks : ::testing::Test {
    void SetUp() override { FakeUsb::clear(); }
    void TearDown() override
    {
        EXPECT_EQ(FakeUsb::openHandles(), 0) << "a handle was left open";
        FakeUsb::clear();
    }
    static FakeUsbDevice device(int bus, std::uint16_t vid, std::uint16_t pid, std::string serial)
    {
        FakeUsbDevice d;
        d.bus = bus;
        d.vendorId = vid;
        d.productId = pid;
        d.serial = std::move(serial);
        return d;
    }
};

std::vector<std::string> serials(const USBDeviceList &list)
{
    std::vector<std::string> s;
    for (const USBDevice &d : list)
        s.push_back(d.serialNumber);
    return s;
}

TEST_F(UsbLinks, EnumerationListsEveryDeviceInBusOrder)
{
    // Bus 2 is attached first on purpose: the list must come out by bus number, and within one bus
    // in the order of attachment.
    FakeUsb::attach(device(2, 0x131E, 2, "B2"));
    FakeUsb::attach(device(1, 0x131E, 0xFF, "A1"));
    // A device that cannot be opened must still be listed with its ids, only its serial number
    // stays empty.
    FakeUsbDevice closed = device(1, 0x0403, 0x6010, "unreadable");
    closed.openFails = true;
    FakeUsb::attach(closed);
    FakeUsbDevice noSerial = device(1, 0x131E, 0, "ignored");
    noSerial.serialIndex = 0;
    FakeUsb::attach(noSerial);
    FakeUsbDevice failing = device(2, 0x1234, 0, "ignored");
    failing.stringFails = true;
    FakeUsb::attach(failing);

    const USBDeviceList all = USBDeviceList::enumerateDevices();
    ASSERT_EQ(all.size(), 5u);
    // The three blanks have different causes: the open that fails, a serial index of 0, and a
    // string request that fails.
    EXPECT_EQ(serials(all), (std::vector<std::string>{"A1", "", "", "B2", ""}));
    EXPECT_EQ(all[1].vendorId, 0x0403);
    EXPECT_EQ(all[1].productId, 0x6010);
    for (const USBDevice &d : all)
        EXPECT_TRUE(d.secondText.empty());

    struct Case {
        int vid, pid;
        std::vector<std::string> expected;
    };
    // -1 matches any id, while 0 is an ordinary product id: {-1, 0} finds just the two devices
    // whose product id is 0, from different vendors.
    const Case cases[] = {
        {-1, -1, {"A1", "", "", "B2", ""}},
        {0x131E, -1, {"A1", "", "B2"}},
        {-1, 0, {"", ""}},
        {0x131E, 2, {"B2"}},
        {0x9999, -1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serials(all.findById(c.vid, c.pid)), c.expected) << c.vid << " " << c.pid;
    EXPECT_EQ(all.findBySerial("").size(), 3u) << "unopened and serial-less devices";
    EXPECT_EQ(all.findBySerial("a1").size(), 0u) << "no case folding";
    EXPECT_EQ(all.findBySerial("A1 ").size(), 0u) << "no trimming";

    // Appending keeps duplicates: B2 fits both filters and appears twice, giving 3 + 1 = 4
    // records. Appending the list to itself then doubles it to 8, so += must cope with a source
    // that grows while it is copied.
    USBDeviceList both = all.findById(0x131E, -1);
    both += all.findById(-1, 2);
    EXPECT_EQ(serials(both), (std::vector<std::string>{"A1", "", "B2", "B2"}));
    both += both;
    EXPECT_EQ(both.size(), 8u);
}

TEST_F(UsbLinks, OpensTheAdapterWhoseSerialMatchesAndFindsItsEndpoints)
{
    Recorder first, second, bare;
    FakeUsbDevice a = device(1, 0x131E, 2, "1001");
    a.function = &first;
    // Bit 7 of an endpoint address marks the IN direction. The first endpoint listed for each
    // direction is expected, not the lowest: 0x86 wins over 0x81, and 0x02 comes before 0x05.
    a.interfaces = {{{0x02, 64}, {0x86, 64}, {0x81, 64}, {0x05, 64}}};
    FakeUsbDevice b = device(1, 0x131E, 2, "1002");
    b.function = &second;
    b.interfaces = {{{0x83, 64}}}; // no OUT endpoint: the default stays
    FakeUsbDevice c = device(2, 0x131E, 2, "");
    c.function = &bare;
    // With no interface to search, both defaults stay: 0x81 for IN and 0x02 for OUT.
    c.noInterfaces = true;
    // Claims and releases are checked through the returned references, not through the locals a, b
    // and c. They are used after further attach() calls, so the fake must keep its devices at
    // fixed addresses.
    FakeUsbDevice &da = FakeUsb::attach(a);
    FakeUsbDevice &db = FakeUsb::attach(b);
    FakeUsbDevice &dc = FakeUsb::attach(c);

    struct Case {
        std::string serial;
        FakeUsbDevice *device;
        int in, out;
    };
    // 1002 comes first because 1001 stands before it on the bus: the search has to pass over a
    // device with the same ids. The empty serial must select the device that has none.
    const Case cases[] = {{"1002", &db, 0x83, 0x02}, {"1001", &da, 0x86, 0x02}, {"", &dc, 0x81, 0x02}};
    for (const Case &k : cases) {
        USBDevice want;
        want.vendorId = 0x131E;
        want.productId = 2;
        want.serialNumber = k.serial;
        // The cast is unchecked. It holds only while two false arguments make the factory return
        // the libusb link itself and not a wrapper around it.
        auto *link = static_cast<UsbDravoConnectLibusbDataLink *>(
            UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(want, false, false));
        EXPECT_EQ(link->inEndpoint(), k.in) << k.serial;
        EXPECT_EQ(link->outEndpoint(), k.out) << k.serial;
        EXPECT_EQ(link->getReadTimeout(), 10000u);
        EXPECT_EQ(FakeUsb::openHandles(), 1) << "devices that did not match are closed";
        EXPECT_EQ(k.device->claimed, std::vector<int>{0});
        EXPECT_EQ(k.device->configuration, 1);
        delete link;
        EXPECT_EQ(k.device->released, std::vector<int>{0});
        k.device->claimed.clear();
        k.device->released.clear();
    }
}

TEST_F(UsbLinks, FailuresCloseTheDeviceAndNameTheCause)
{
    // Each row spoils one property of a device that otherwise matches, so the text can be traced
    // to that single cause.
    struct Case {
        std::function<void(FakeUsbDevice &)> spoil;
        const char *text;
    };
    const Case cases[] = {
        {[](FakeUsbDevice &d) { d.serial = "other"; }, "cannot find USB device"},
        {[](FakeUsbDevice &d) { d.openFails = true; }, "cannot find USB device"},
        {[](FakeUsbDevice &d) { d.noConfig = true; }, "cannot get USB descriptors"},
        {[](FakeUsbDevice &d) { d.setConfigurationFails = true; }, "cannot set USB configuration"},
        {[](FakeUsbDevice &d) { d.claimBusy = true; }, "cannot claim USB interface"},
    };
    for (const Case &c : cases) {
        // The devices of all rows share their ids, and most share the serial 77. One left over
        // from an earlier row could be opened in place of the spoiled one.
        FakeUsb::clear();
        FakeUsbDevice d = device(1, 0x131E, 2, "77");
        c.spoil(d);
        FakeUsb::attach(d);
        USBDevice want{0x131E, 2, "77", ""};
        try {
            delete UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(want, false, false);
            ADD_FAILURE() << "opened despite: " << c.text;
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // When the factory throws, the caller has no link to delete, so the factory itself must
        // have closed whatever it opened.
        EXPECT_EQ(FakeUsb::openHandles(), 0) << c.text;
    }
}

// A failed transfer says what it found. A read whose time-out passes (-ETIMEDOUT) is the
// adapter that stopped answering, one whose adapter left the bus (-ENODEV, as after a reset or
// an unplug) the adapter disconnected, in the user's words and with the name the target gave
// the link; such a link does not reach the bus again. Any other failure keeps the transfer's
// own text, and the no-throw forms only give libusb's result.
TEST_F(UsbLinks, TransfersReportFailuresByTextOrResult)
{
    Recorder r;
    FakeUsbDevice d = device(1, 0x131E, 2, "5");
    d.function = &r;
    FakeUsb::attach(d);
    UsbDravoConnectDataLink *link =
        UsbDravoConnectDataLink::mkUsbDravoConnectDataLink({0x131E, 2, "5", ""}, false, false);
    unsigned char buffer[64];
    // The first read takes all three bytes. The next one finds the queue empty and gets -110,
    // which the no-throw form hands back unchanged.
    r.in = {1, 2, 3};
    EXPECT_EQ(link->read(buffer, 64), 3) << "a short read is no failure";
    EXPECT_EQ(link->readNoThrow(buffer, 64), -110);
    EXPECT_EQ(link->peer(), HDataLink::Peer::Present) << "the caller of the no-throw form decides";
    EXPECT_EQ(link->write(buffer, 10), 10);
    // A stall keeps the transfer's own texts, and the link goes on.
    r.failure = -32;
    for (bool reading : {true, false}) {
        try {
            if (reading)
                link->read(buffer, 64);
            else
                link->write(buffer, 10);
            ADD_FAILURE();
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), reading ? "read operation failed" : "write operation failed");
        }
    }
    EXPECT_EQ(link->peer(), HDataLink::Peer::Present);
    r.failure = 0;
    // The read time-out: the adapter stopped answering, and is not asked again.
    link->setPeerName(QStringLiteral("DravoConnect Pro"));
    // The first pass reads from the empty queue and times out, which adds one endpoint entry. The
    // second pass writes: the recorder would accept it, as failure is 0 again, so the exception
    // and the unchanged count show that the link itself refuses.
    for (int i = 0; i < 2; ++i) {
        const std::size_t asked = r.endpoints.size();
        try {
            if (i == 0)
                link->read(buffer, 64);
            else
                link->write(buffer, 10);
            ADD_FAILURE();
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "The probe DravoConnect Pro stopped answering");
        }
        EXPECT_EQ(r.endpoints.size(), asked + (i == 0 ? 1 : 0)) << "a silent adapter is not asked again";
    }
    EXPECT_EQ(link->peer(), HDataLink::Peer::Silent);
    delete link;

    // The adapter leaves the bus: the link's writes and reads say it was disconnected.
    link = UsbDravoConnectDataLink::mkUsbDravoConnectDataLink({0x131E, 2, "5", ""}, false, false);
    // The same device opens again although the previous link ended as Silent: that state belongs
    // to a link, not to the device. No peer name is set this time, and the expected text carries
    // none.
    EXPECT_EQ(link->reenumerateMe(), 0);
    EXPECT_EQ(link->writeNoThrow(buffer, 10), -19) << "the reset device is gone";
    for (bool reading : {false, true}) {
        try {
            if (reading)
                link->read(buffer, 64);
            else
                link->write(buffer, 10);
            ADD_FAILURE();
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "The probe was disconnected");
        }
    }
    EXPECT_EQ(link->peer(), HDataLink::Peer::Gone);
    delete link;
}

// A scripted inner link that logs what the wrappers pass on.
class LogLink : public UsbDravoConnectDataLink
{
public:
    // Not owned: the log belongs to the test and must outlive the link, since it is also read
    // after a wrapper is destroyed.
    std::vector<std::string> *log;
    explicit LogLink(std::vector<std::string> *l) : log(l) {}
    int read(unsigned char *, int n) override { log->push_back("read " + std::to_string(n)); return n; }
    int write(const unsigned char *d, int n) override
    {
        // A single 0xFF byte is the pseudo zero-length packet. Other one-byte writes are logged as
        // "write 1", and d[0] is looked at only when n is 1.
        log->push_back(n == 1 && d[0] == 0xFF ? "zlp" : "write " + std::to_string(n));
        return n;
    }
    int readNoThrow(unsigned char *, int n) override { log->push_back("readNT " + std::to_string(n)); return n; }
    int writeNoThrow(const unsigned char *d, int n) override
    {
        log->push_back(n == 1 && d[0] == 0xFF ? "zlpNT" : "writeNT " + std::to_string(n));
        return n;
    }
    int reenumerateMe() override { log->push_back("reenumerate"); return 0; }
};

TEST_F(UsbLinks, PseudoZeroLengthPacketFollowsWholePacketWrites)
{
    using Log = std::vector<std::string>;
    Log log;
    ConnectDataLinkWithPseudoZLP link(new LogLink(&log));
    EXPECT_EQ(link.getReadTimeout(), 1000u);
    unsigned char b[128] = {};
    link.read(b, 4); // a new wrapper sends nothing first
    // 64 bytes fill a packet exactly, so no short packet marks the end of the transfer. The extra
    // byte does, and it goes out once: the second read sends nothing before it.
    link.write(b, 64);
    link.read(b, 4);
    link.read(b, 4);
    // 65 bytes are one full packet and one of a single byte. That short packet already ends the
    // transfer, so no extra byte follows.
    link.write(b, 65);
    link.read(b, 4);
    link.write(b, 128);
    // Called after the write and still in time, which shows that the extra byte is sent by the
    // next read and not by the write. It does not switch the feature off for good: the 64-byte
    // write below is followed by one again.
    link.disableZLP();
    link.read(b, 4);
    link.writeNoThrow(b, 64);
    // The no-throw read also sends the pending byte through writeNoThrow, so a failure there
    // cannot throw out of a no-throw call.
    link.readNoThrow(b, 4);
    link.reenumerateMe();
    EXPECT_EQ(log, (Log{"read 4", "write 64", "zlp", "read 4", "read 4", "write 65", "read 4",
                        "write 128", "read 4", "writeNT 64", "zlpNT", "readNT 4", "reenumerate"}));
}

TEST_F(UsbLinks, BufferedLinkBatchesWrites)
{
    using Log = std::vector<std::string>;
    Log log;
    {
        BufferedUsbDravoConnectDataLink link(new LogLink(&log));
        std::vector<unsigned char> b(9000);
        EXPECT_EQ(link.write(b.data(), 100), 100);
        // 100 + 8100 = 8200 bytes do not fit together, so the older 100 go out first and the 8100
        // take their place in the buffer. Order on the bus stays that of the calls.
        EXPECT_EQ(link.write(b.data(), 8100), 8100);
        EXPECT_EQ(log, (Log{"write 100"}));
        EXPECT_EQ(link.buffered(), 8100);
        unsigned char r[8];
        // A read must first send what is buffered, otherwise the adapter would be asked for the
        // answer to a command it never received.
        link.read(r, 8);
        EXPECT_EQ(log, (Log{"write 100", "write 8100", "read 8"}));
        EXPECT_EQ(link.write(b.data(), 9000), 9000);
        EXPECT_EQ(link.buffered(), 0) << "a large write goes straight through";
        link.write(b.data(), 10);
        // The first flush sends the 10 bytes. The second finds the buffer empty and must not pass
        // on a write of length 0.
        link.batchWriteFlush();
        link.batchWriteFlush();
        // Neither a flush nor a read follows, so these 5 bytes never reach the log. A caller that
        // needs its last writes sent has to flush before destroying the link.
        link.write(b.data(), 5);
    }
    EXPECT_EQ(log, (Log{"write 100", "write 8100", "read 8", "write 9000", "write 10"}))
        << "bytes still buffered at destruction are dropped";
}

} // namespace
