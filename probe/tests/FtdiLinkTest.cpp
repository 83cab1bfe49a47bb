// The FTDI link over the emulated libusb and an emulated FTDI chip: channel selection, status
// bytes stripped per packet (64 and 512 bytes), the read deadline, vendor requests and their
// failure texts, and the EEPROM image, checked against libftdi1's own image builder.
#include "probe/usb/Ftd2xxDataLink.h"

#include "foundation/HException.h"
#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <ftdi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Devices attached through this fixture point to its chip, and gtest builds a new fixture for each
// test, so no chip state carries over. Links are locals of the test bodies and are gone before
// TearDown counts the open handles.
struct FtdiLink : ::testing::Test {
    FtdiChip chip;
    void SetUp() override { FakeUsb::clear(); }
    void TearDown() override
    {
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
    // The argument maxPacket sets the size of the IN endpoints: -1 gives 64, a positive number
    // gives that size, and 0 removes the interfaces altogether. The OUT endpoints stay at 64
    // bytes. Callers may change the returned device before they build a link on it.
    FakeUsbDevice &attach(std::uint16_t bcd, std::string serial = "FT1", int maxPacket = -1)
    {
        FakeUsbDevice d;
        d.vendorId = 0x0403;
        d.productId = 0x6010;
        d.bcdDevice = bcd;
        d.serial = std::move(serial);
        d.function = &chip;
        d.interfaces.clear();
        // Interface i gets IN endpoint 0x81 + 2i and OUT endpoint 0x02 + 2i, so the fourth one has
        // 0x87 and 0x08.
        for (int i = 0; i < 4; ++i)
            d.interfaces.push_back({{std::uint8_t(0x81 + 2 * i), std::uint16_t(maxPacket > 0 ? maxPacket : 64)},
                                    {std::uint8_t(0x02 + 2 * i), 64}});
        if (maxPacket == 0)
            d.interfaces.clear(); // no endpoint sizes in the descriptor
        return FakeUsb::attach(d);
    }
    static USBDevice want(std::string serial = "FT1") { return {0x0403, 0x6010, std::move(serial), ""}; }
};

TEST_F(FtdiLink, ChannelTableAndSetUpRequests)
{
    struct Case {
        int channel, interface, index, out, in;
    };
    // The index in the vendor requests is the interface number plus one. Channels outside 0 to 3,
    // here -1 and 7, fall back to the first channel.
    const Case cases[] = {{1, 1, 2, 0x04, 0x83}, {2, 2, 3, 0x06, 0x85}, {3, 3, 4, 0x08, 0x87},
                          {0, 0, 1, 0x02, 0x81}, {-1, 0, 1, 0x02, 0x81}, {7, 0, 1, 0x02, 0x81}};
    for (const Case &c : cases) {
        FakeUsb::clear();
        FakeUsbDevice &d = attach(0x0500);
        {
            LibusbFtd2xxDataLink link(want(), c.channel);
            EXPECT_EQ(link.interfaceNumber(), c.interface) << c.channel;
            EXPECT_EQ(link.index(), c.index);
            EXPECT_EQ(link.outEndpoint(), c.out);
            EXPECT_EQ(link.inEndpoint(), c.in);
            EXPECT_EQ(d.claimed, std::vector<int>{c.interface});
            EXPECT_EQ(link.serial(), "FT1");
            // Latency 1 ms, then purge RX and TX, all on the channel's index.
            ASSERT_EQ(d.controlLog.size(), 3u);
            const int expected[3][4] = {{0x40, 0x09, 1, c.index}, {0x40, 0x00, 1, c.index},
                                        {0x40, 0x00, 2, c.index}};
            // The size was asserted just before, so a short log ends the test and this loop does
            // not run past its end.
            for (int i = 0; i < 3; ++i) {
                const auto &got = d.controlLog[size_t(i)];
                EXPECT_EQ((std::vector<int>{got.type, got.request, got.value, got.index}),
                          (std::vector<int>(expected[i], expected[i] + 4)));
            }
            // The mode goes into the high byte of the request's value and the line mask into the
            // low byte: mode 0x02 and mask 0x0B give 0x020B. The chip stores bit modes by request
            // index, but the bytes written by interface number.
            link.setBitMode(0x0B, 0x02);
            EXPECT_EQ(chip.m_bitMode[c.index], 0x020B);
            const unsigned char bytes[3] = {1, 2, 3};
            EXPECT_EQ(link.write(bytes, 3), 3);
            EXPECT_EQ(chip.m_written[c.interface].back(), (std::vector<std::uint8_t>{1, 2, 3}));
        }
        // Checked after the inner block has ended, because it is the link's destructor that gives
        // the interface back.
        EXPECT_EQ(d.released, std::vector<int>{c.interface});
    }
}

TEST_F(FtdiLink, ChipTypeFromTheReleaseNumber)
{
    struct Case {
        unsigned bcd, serialIndex;
        int type, packet;
    };
    // The Hi-Speed chips (0x0700, 0x0800, 0x0900) send 512-byte packets.
    const Case cases[] = {{0x0200, 0, 1, 64}, {0x0200, 3, 2, 64}, {0x0400, 0, 1, 64},
                          {0x0500, 3, 4, 64}, {0x0600, 3, 5, 64}, {0x0700, 3, 6, 512},
                          {0x0800, 3, 7, 512}, {0x0900, 3, 8, 512}, {0x1000, 3, 0, 64}};
    for (const Case &c : cases) {
        FakeUsb::clear();
        // The size 0 leaves the descriptor without endpoints, so the packet size has to come from
        // the release number.
        FakeUsbDevice &d = attach(std::uint16_t(c.bcd), "", 0);
        // Set before the link is built, as the row's type depends on it.
        d.serialIndex = std::uint8_t(c.serialIndex);
        LibusbFtd2xxDataLink link(want(""), 0);
        EXPECT_EQ(link.chipType(), c.type) << std::hex << c.bcd;
        EXPECT_EQ(link.packetSize(), c.packet) << std::hex << c.bcd;
    }
}

TEST_F(FtdiLink, StatusBytesAreStrippedPerPacket)
{
    // A full-speed chip answering 130 raw bytes: 62 + 62 payload bytes, none from the last 2.
    attach(0x0500);
    LibusbFtd2xxDataLink link(want(), 0);
    std::vector<std::uint8_t> raw;
    // Two full packets of 2 status and 62 data bytes and one with status bytes alone make 64 + 64
    // + 2 = 130. The data counts from 0 to 123, so a status byte left in or a data byte dropped
    // shifts what follows.
    for (int p = 0; p < 3; ++p) {
        raw.push_back(0x31);
        raw.push_back(0x60);
        for (int i = 0; i < (p < 2 ? 62 : 0); ++i)
            raw.push_back(std::uint8_t(p * 62 + i));
    }
    chip.m_rawReads.push_back(raw);
    unsigned char got[124];
    // A count of 100 stops inside the second packet, after 62 + 38 data bytes. Just one raw answer
    // was queued, so the other 24 bytes can only come from what the link kept.
    ASSERT_EQ(link.read(got, 100), 100);
    ASSERT_EQ(link.read(got + 100, 24), 24) << "the rest waits in the receive buffer";
    for (int i = 0; i < 124; ++i)
        ASSERT_EQ(got[i], i);
}

TEST_F(FtdiLink, HiSpeedReadsKeepEveryDataByte)
{
    // An FT232H-class chip (0x0900) sends 512-byte packets: stripping every 64 bytes would
    // delete 14 data bytes from a 600-byte read. The endpoint's packet size decides where the
    // descriptor gives one (a Hi-Speed chip on a full-speed port sends 64-byte packets), the
    // release number where it does not.
    struct Case {
        unsigned bcd;
        int maxPacket, chipPacket;
    };
    // The second row has no descriptor size and falls back to the release number. The third has a
    // Hi-Speed release with a 64-byte endpoint, and there the endpoint wins.
    const Case cases[] = {{0x0900, 512, 512}, {0x0900, 0, 512}, {0x0700, 64, 64}, {0x0500, 0, 64}};
    for (const Case &c : cases) {
        FakeUsb::clear();
        // The chip is replaced in place, so its address stays the same for the device attached
        // next. Its packet size has to agree with the one the link works out, or status bytes
        // would be looked for in the wrong places.
        chip = FtdiChip(c.chipPacket);
        attach(std::uint16_t(c.bcd), "FT1", c.maxPacket);
        LibusbFtd2xxDataLink link(want(), 0);
        EXPECT_EQ(link.packetSize(), c.chipPacket);
        std::vector<std::uint8_t> payload(600);
        // The bytes wrap after 255. With 512-byte packets the 600 bytes arrive as 510 + 90, and
        // with 64-byte packets as nine times 62 and then 42, so both sizes cross at least one
        // packet border.
        std::iota(payload.begin(), payload.end(), 0);
        chip.queue(0, payload);
        std::vector<unsigned char> got(600);
        ASSERT_EQ(link.read(got.data(), 600), 600);
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.end()), payload)
            << std::hex << c.bcd << " " << c.maxPacket;
    }
}

TEST_F(FtdiLink, LoopbackFedWholeAndByteByByteGivesTheSameBytes)
{
    attach(0x0500);
    LibusbFtd2xxDataLink link(want(), 0);
    chip.m_loopback = true;
    std::vector<unsigned char> data(300);
    std::iota(data.begin(), data.end(), 7);
    link.write(data.data(), 300);
    std::vector<unsigned char> whole(300);
    ASSERT_EQ(link.read(whole.data(), 300), 300);
    // The first read took all 300 bytes, so they are sent again. This time 300 single-byte reads
    // must step over the packet borders without losing or repeating a byte.
    link.write(data.data(), 300);
    std::vector<unsigned char> single(300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(link.read(&single[size_t(i)], 1), 1);
    EXPECT_EQ(whole, data);
    EXPECT_EQ(single, data);
}

TEST_F(FtdiLink, ReadOfOnlyStatusBytesEndsAtTheDeadline)
{
    attach(0x0500);
    LibusbFtd2xxDataLink link(want(), 0);
    // Short time-outs keep the test quick, since the read below waits its time out in full.
    link.setTimeouts(30, 30);
    chip.queue(0, {0xAB, 0xCD});
    unsigned char got[10];
    EXPECT_EQ(link.read(got, 10), 2) << "the bytes that came, after the time-out";
    EXPECT_EQ(got[0], 0xAB);
    EXPECT_GT(chip.m_emptyReads, 1) << "it kept polling until the deadline";
    // No data is a count of 0 and not an error: a chip that still sends status bytes is alive. A
    // chip that sends nothing at all gives -110 in the lost-chip test.
    EXPECT_EQ(link.read(got, 10), 0);
}

// The chip leaves the bus (unplugged): the link's transfers answer -ENODEV, the link knows its
// probe is gone and says so in the user's words in the vendor requests' failures, and it does
// not reach the bus again. A chip that lets a whole read time-out pass has stopped answering.
TEST_F(FtdiLink, AChipThatLeavesTheBusOrFallsSilentIsLost)
{
    unsigned char got[4];
    {
        FakeUsbDevice &d = attach(0x0500);
        bool unplugged = false;
        // The lambda refers to the local flag, so the test can unplug and replug the device while
        // the link is open.
        d.offBus = [&] { return unplugged; };
        LibusbFtd2xxDataLink link(want(), 0);
        link.setPeerName(QStringLiteral("Generic FT2232"));
        const unsigned char command[] = {0x80, 0, 0};
        EXPECT_EQ(link.write(command, 3), 3);
        EXPECT_EQ(link.peer(), HDataLink::Peer::Present);
        unplugged = true;
        EXPECT_EQ(link.read(got, 4), -19);
        EXPECT_EQ(link.peer(), HDataLink::Peer::Gone);
        // The counters are taken after the loss. They must not move during the write and the
        // latency request below, although the device is back on the bus by then.
        const int writes = d.bulkWrites, controls = d.controls;
        unplugged = false; // plugged in again: a new device to the host, the old handle stays dead
        EXPECT_EQ(link.write(command, 3), -19);
        try {
            link.setLatencyTimer(2);
            // Reached only when the call did not throw; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE();
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "The probe Generic FT2232 was disconnected");
        }
        EXPECT_EQ(d.bulkWrites, writes);
        EXPECT_EQ(d.controls, controls);
    }

    // Silent: the chip's bulk IN lets the time-out pass (-ETIMEDOUT).
    FakeUsb::clear();
    // Only bulk reads fail, at once and without waiting. The other requests keep the base class's
    // behaviour, so the link can still be opened and set up.
    struct Mute : FtdiChip {
        int bulkIn(int, unsigned char *, int, int) override { return -110; }
    } mute;
    // The lambda is called on the spot to build the device. It does not use the fixture's attach
    // because the function behind the device has to be mute and not chip.
    FakeUsb::attach([&] {
        FakeUsbDevice e;
        e.vendorId = 0x0403;
        e.productId = 0x6010;
        e.bcdDevice = 0x0500;
        e.serial = "FT1";
        e.function = &mute;
        return e;
    }());
    LibusbFtd2xxDataLink silent(want(), 0);
    silent.setPeerName(QStringLiteral("Generic FT2232"));
    // One read that times out completely is enough to mark the peer as silent, and the next vendor
    // request then fails with the matching text.
    EXPECT_EQ(silent.read(got, 4), -110);
    EXPECT_EQ(silent.peer(), HDataLink::Peer::Silent);
    try {
        silent.purge();
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "The probe Generic FT2232 stopped answering");
    }
}

TEST_F(FtdiLink, VendorRequestFailuresHaveTheirTexts)
{
    // Purge and reset share request 0x00, so the text has to come from the operation that was
    // called and not from the request number.
    struct Case {
        int request;
        std::function<void(Ftd2xxDataLink &)> call;
        const char *text;
    };
    const Case cases[] = {
        {0x0B, [](Ftd2xxDataLink &l) { l.setBitMode(1, 2); }, "cannot set bit mode"},
        {0x09, [](Ftd2xxDataLink &l) { l.setLatencyTimer(4); }, "Cannot set latency timer"},
        {0x00, [](Ftd2xxDataLink &l) { l.purge(); }, "cannot purge RX"},
        {0x00, [](Ftd2xxDataLink &l) { l.resetDevice(); }, "cannot reset FT2232 device"},
        {0x92, [](Ftd2xxDataLink &l) { l.eraseEEPROM(); }, "Cannot erase EEPROM"},
    };
    for (const Case &c : cases) {
        FakeUsb::clear();
        chip = FtdiChip();
        attach(0x0500);
        LibusbFtd2xxDataLink link(want(), 1);
        // Set after the link is open. Opening sends requests 0x09 and 0x00 itself, so an earlier
        // setting would make the constructor throw outside the try block.
        chip.m_failRequest = c.request;
        try {
            c.call(link);
            ADD_FAILURE() << c.text;
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    FakeUsb::clear();
    chip = FtdiChip();
    FakeUsbDevice &d = attach(0x0500);
    LibusbFtd2xxDataLink link(want(), 2);
    // Drops the requests made while opening, so that the list holds those of the reset alone.
    d.controlLog.clear();
    link.resetDevice();
    std::vector<int> values;
    for (const auto &c : d.controlLog)
        values.push_back(c.value);
    // The device reset is value 0, followed by one TX purge (2) and six RX purges (1).
    EXPECT_EQ(values, (std::vector<int>{0, 2, 1, 1, 1, 1, 1, 1}));
}

TEST_F(FtdiLink, OpenFailuresNameTheDevice)
{
    attach(0x0500, "FT1");
    try {
        // The attached chip has the same ids but another serial number, so the search must not
        // settle for it. The text gives the ids as four hex digits and the channel in decimal.
        LibusbFtd2xxDataLink link(want("FT9"), 3);
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "cannot find LibUSB driver for USB device (vid=0x0403, "
                               "pid=0x6010, serial=FT9, channel=3)");
    }
    // An empty requested serial number takes the first chip with those ids.
    { LibusbFtd2xxDataLink any(want(""), 0); }
    FakeUsb::clear();
    // The device is found and opened, and then the claim fails. A constructor that throws gets no
    // destructor call, so TearDown's handle count shows whether the handle was closed on the way
    // out.
    attach(0x0500).claimBusy = true;
    try {
        LibusbFtd2xxDataLink link(want(), 0);
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "cannot claim USB interface - check you have permission to access "
                               "the USB device and that the device is not in use");
    }
}

TEST_F(FtdiLink, EepromImageLayoutAndLimits)
{
    unsigned char image[128];
    ftdiConfigureEEPROM(image, 0x0403, 0x6010, 0x32, "XYZ", "ABCDE", "FGHIJ");
    // Each string has a pointer byte, which is 0x80 plus its offset, and a length byte, which is 2
    // plus two bytes per character. The manufacturer starts at 20 (0x94) and takes 12 bytes, the
    // product follows at 32 (0xA0) with 12, and the serial number at 44 (0xAC) with 8. The
    // arguments are passed in another order: serial number first, then manufacturer and product.
    EXPECT_EQ(image[14], 0x94);
    EXPECT_EQ(image[15], 12);
    EXPECT_EQ(image[16], 0xA0);
    EXPECT_EQ(image[17], 12);
    EXPECT_EQ(image[18], 0xAC);
    EXPECT_EQ(image[19], 8);
    // Bytes 6 and 7 hold the release number 0x0400, low byte first.
    EXPECT_EQ(image[6], 0x00);
    EXPECT_EQ(image[7], 0x04);
    EXPECT_EQ(image[9], 0x32);
    EXPECT_EQ(image[10], 0x18);
    // The checksum is the last word of the image, low byte first. The shift binds tighter than the
    // OR, so no parentheses are needed.
    EXPECT_EQ(image[126] | image[127] << 8, ftdiCalculateEEPROMChecksum(image));

    unsigned char zero[128] = {};
    // Over zero words only the rotation acts: the start value 0xAAAA, rotated left by one bit for
    // each of the 63 words before the checksum, ends as 0x5555 because 63 is odd.
    EXPECT_EQ(ftdiCalculateEEPROMChecksum(zero), 0x5555);

    // These lengths straddle the limit. The strings start at byte 20 and must end before the
    // checksum at 126. Three of 17 characters need 3 * 36 = 108 bytes and would end at 128; with
    // one of 16 they need 106 and end exactly at 126.
    const std::string s16(16, 'a'), s17(17, 'b');
    // A known fill shows whether the refused call touched the buffer.
    std::memset(image, 0xEE, sizeof image);
    try {
        ftdiConfigureEEPROM(image, 1, 2, 3, s17, s17, s17);
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "EEPROM strings too long");
    }
    EXPECT_EQ(image[0], 0xEE) << "nothing written";
    ftdiConfigureEEPROM(image, 1, 2, 3, s16, s17, s17);
    EXPECT_EQ(image[126] | image[127] << 8, ftdiCalculateEEPROMChecksum(image));
}

TEST_F(FtdiLink, EepromIsWrittenWordByWordAndReadsBack)
{
    attach(0x0500);
    LibusbFtd2xxDataLink link(want(), 0);
    link.configureEEPROM(0x0403, 0x6010, 0x32, "XYZ", "ABCDE", "FGHIJ");
    unsigned char expected[128];
    ftdiConfigureEEPROM(expected, 0x0403, 0x6010, 0x32, "XYZ", "ABCDE", "FGHIJ");
    // All 64 words are compared, the checksum in the last one included. The chip stores 16-bit
    // words, and the even byte of the image is the low half.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(chip.m_eeprom[i], expected[2 * i] | expected[2 * i + 1] << 8) << i;

    // Texts that do not fit leave the chip's configuration as it was: nothing is erased.
    const std::string s17(17, 'x');
    EXPECT_THROW(link.configureEEPROM(1, 2, 3, s17, s17, s17), HException);
    // Word 1 is the vendor id. The refused call asked for id 1, so 0x0403 shows that the old
    // contents survived.
    EXPECT_EQ(chip.m_eeprom[1], 0x0403);

    // Set after the good write, so the failure comes in the middle of the next one and has to end
    // in an exception.
    chip.m_failAfterWords = 10;
    try {
        link.configureEEPROM(0x0403, 0x6011, 0x32, "XYZ", "ABCDE", "FGHIJ");
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "EEPROM write failed");
    }
}

// libftdi1's image builder for the same fields. It refuses to fill strings without an open
// device, although it never touches the device while building; a placeholder handle satisfies
// that check.
std::vector<unsigned char> libftdiImage(ftdi_chip_type type, const char *manufacturer,
                                        const char *product, const char *serial)
{
    // The context never opens a device, so the chip type is set by hand. The strings go in as
    // manufacturer, product, serial, which is libftdi's order and not that of ftdiConfigureEEPROM.
    ftdi_context *f = ftdi_new();
    f->type = type;
    f->usb_dev = reinterpret_cast<libusb_device_handle *>(f);
    EXPECT_EQ(ftdi_eeprom_initdefaults(f, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ftdi_eeprom_set_strings(f, manufacturer, product, serial), 0);
    ftdi_set_eeprom_value(f, VENDOR_ID, 0x0403);
    ftdi_set_eeprom_value(f, PRODUCT_ID, 0x6010);
    ftdi_set_eeprom_value(f, MAX_POWER, 100); // 0x32 in units of 2 mA
    // A negative result means the build failed, for example because the strings did not fit.
    EXPECT_GT(ftdi_eeprom_build(f), 0) << ftdi_get_error_string(f);
    std::vector<unsigned char> buffer(256);
    ftdi_get_eeprom_buf(f, buffer.data(), int(buffer.size()));
    // The placeholder must be gone before ftdi_free, which closes a handle that is not null and
    // would pass this pointer to libusb.
    f->usb_dev = nullptr;
    ftdi_free(f);
    // Only the first 128 bytes are kept, the size of the images compared here.
    buffer.resize(128);
    return buffer;
}

TEST_F(FtdiLink, EepromMatchesLibftdi)
{
    struct Case {
        const char *serial, *manufacturer, *product;
    };
    const Case cases[] = {{"XYZ", "ABCDE", "FGHIJ"},
                          {"FT0001", "Maker", "JTAG adapter"},
                          {"", "M", "P"},
                          {"S", "", "Product name here"}};
    for (const Case &c : cases) {
        unsigned char ours[128];
        ftdiConfigureEEPROM(ours, 0x0403, 0x6010, 0x32, c.serial, c.manufacturer, c.product);
        // The BM image is the one compared field by field. Only the chosen ranges are compared,
        // since other header bytes differ.
        const std::vector<unsigned char> theirs =
            libftdiImage(TYPE_BM, c.manufacturer, c.product, c.serial);
        SCOPED_TRACE(c.product);
        // Ids, maximum power, the string pointers and the descriptors themselves.
        EXPECT_EQ(std::vector<unsigned char>(ours + 2, ours + 6),
                  std::vector<unsigned char>(theirs.begin() + 2, theirs.begin() + 6));
        EXPECT_EQ(ours[9], theirs[9]);
        EXPECT_EQ(std::vector<unsigned char>(ours + 14, ours + 20),
                  std::vector<unsigned char>(theirs.begin() + 14, theirs.begin() + 20));
        // The end follows from our own length bytes, which were compared with libftdi's just
        // above. For the first case it is 20 + 12 + 12 + 8 = 52, so bytes 20 to 51 are compared.
        const int end = 20 + ours[15] + ours[17] + ours[19];
        EXPECT_EQ(std::vector<unsigned char>(ours + 20, ours + end),
                  std::vector<unsigned char>(theirs.begin() + 20, theirs.begin() + end));
        // The checksum algorithm, over both libftdi's images (its header differs by design).
        for (ftdi_chip_type type : {TYPE_BM, TYPE_2232C}) {
            const std::vector<unsigned char> image =
                libftdiImage(type, c.manufacturer, c.product, c.serial);
            // Our function runs over an image that libftdi built and must arrive at the checksum
            // libftdi stored in it, so the two implementations check each other.
            EXPECT_EQ(ftdiCalculateEEPROMChecksum(image.data()), image[126] | image[127] << 8)
                << type;
        }
    }
}

} // namespace
