// The adapter boot loader's host side against the emulated adapter (application firmware and
// boot loader on the emulated libusb): the packets of program and verify, the firmware image
// files and their checks, and the whole download with an injected clock.
#include "probe/bootloader/DravoConnectBootloader.h"

#include "foundation/HException.h"
#include "foundation/Path.h"
#include "probe/usb/UsbDravoConnectDataLink.h"
#include "tests/common/TestUtil.h"
#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A firmware image: vector table, the USB device descriptor with the product id, the serial
// number's string descriptor behind its mark, and the maker's name in UTF-16LE.
QByteArray makeImage(int size, const std::string &serial = "00001234", std::uint16_t pid = 2,
                     int serialAt = 0x300, int pidAt = 0x280, int markerAt = 0x3A0)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 + 3);
    for (int i = 0; i < 0x80 && i < size; ++i)
        image[i] = char(0xA0 + (i & 0x1F));
    // bLength, bDescriptorType, bcdUSB, then class, subclass, protocol, packet size, vendor.
    const QByteArray descriptor("\x12\x01\x00\x02\x00\x00\x00\x40\x1B\x13", 10);
    image.replace(pidAt, descriptor.size(), descriptor);
    image[pidAt + 10] = char(pid & 0xFF);
    image[pidAt + 11] = char(pid >> 8);
    QByteArray string("\x28\x40\x29\x23", 4);
    string += char(2 * serial.size() + 2);
    string += char(3);
    for (char c : serial) {
        string += c;
        string += '\0';
    }
    image.replace(serialAt, string.size(), string);
    QByteArray marker;
    for (const char *c = DravoConnectApplicationFile::marker; *c; ++c) {
        marker += *c;
        marker += '\0';
    }
    image.replace(markerAt, marker.size(), marker);
    image.truncate(size);
    return image;
}

struct Adapter : ::testing::Test {
    DravoConnect2Firmware firmware;
    FakeUsbDevice *device = nullptr;
    DravoConnectBootloader loader;
    std::vector<std::string> progress;
    int sleeps = 0;

    void SetUp() override
    {
        FakeUsb::clear();
        device = &attachAdapter(firmware, "00009876");
        QObject::connect(&loader, &DravoConnectBootloader::progress,
                         [this](int done, int total, const char *title, const char *unit) {
                             std::string s = std::to_string(done) + "/" + std::to_string(total);
                             if (title)
                                 s += std::string(" ") + title;
                             if (unit)
                                 s += std::string(" ") + unit;
                             progress.push_back(s);
                         });
        loader.setSleep([this](unsigned ms) {
            EXPECT_EQ(ms, 1000u);
            ++sleeps;
        });
    }
    void TearDown() override
    {
        EXPECT_EQ(FakeUsb::openHandles(), 0);
        FakeUsb::clear();
    }
    static FakeUsbDevice &attachAdapter(DravoConnect2Firmware &fw, const std::string &serial)
    {
        FakeUsbDevice d;
        d.vendorId = 0x131E;
        d.productId = 2;
        d.serial = serial;
        d.function = &fw;
        FakeUsbDevice &attached = FakeUsb::attach(d);
        fw.m_device = &attached;
        return attached;
    }
    std::unique_ptr<UsbDravoConnectDataLink> bootLink()
    {
        firmware.m_mode = DravoConnect2Firmware::Bootloader;
        device->productId = 0xFF;
        return std::unique_ptr<UsbDravoConnectDataLink>(loader.connectToBootloader());
    }
};

TEST_F(Adapter, ProgramSendsChunksOf32BytesWithProgress)
{
    auto link = bootLink();
    std::vector<unsigned char> data(70);
    for (int i = 0; i < 70; ++i)
        data[size_t(i)] = std::uint8_t(i + 1);
    firmware.m_packets.clear();
    loader.flash(*link, 0x0200, 70, data.data());
    ASSERT_EQ(firmware.m_packets.size(), 3u);
    const int expected[3][3] = {{0x02, 0x00, 32}, {0x02, 0x20, 32}, {0x02, 0x40, 6}};
    for (int i = 0; i < 3; ++i) {
        const auto &p = firmware.m_packets[size_t(i)];
        EXPECT_EQ(p[0], 0x81);
        EXPECT_EQ((std::vector<int>{p[3], p[4], p[5]}), (std::vector<int>(expected[i], expected[i] + 3)));
    }
    EXPECT_EQ(progress, (std::vector<std::string>{"0/70 Programming Bytes", "32/-1", "64/-1", "70/-1"}));
    for (int i = 0; i < 70; ++i)
        ASSERT_EQ(firmware.m_flash[size_t(0x200 + i)], i + 1);

    progress.clear();
    EXPECT_TRUE(loader.verify(*link, 0x200, 70, data.data()));
    EXPECT_EQ(progress.front(), "0/70 Verifying Bytes");
    data[40] ^= 1; // in the second chunk
    firmware.m_packets.clear();
    EXPECT_FALSE(loader.verify(*link, 0x200, 70, data.data()));
    EXPECT_EQ(firmware.m_packets.size(), 2u) << "stops at the first mismatch";
    EXPECT_FALSE(loader.verifyErase(*link, 0x200, 64));
    EXPECT_TRUE(loader.verifyErase(*link, 0x1000, 64));
}

TEST_F(Adapter, ConnectingNeedsExactlyOneAdapterInItsBootLoader)
{
    EXPECT_THROW(
        {
            try {
                delete loader.connectToBootloader();
            } catch (const HException &e) {
                EXPECT_STREQ(e.what(), "Bootloader not running");
                throw;
            }
        },
        HException);
    EXPECT_EQ(FakeUsb::openHandles(), 0) << "the link is closed again";

    const int writesBefore = device->bulkWrites;
    DravoConnect2Firmware other;
    FakeUsbDevice &second = attachAdapter(other, "00000001");
    second.productId = 0xFF;
    const QByteArray image = makeImage(0x1000);
    const DravoConnectApplicationFile file(image, QString());
    for (const std::function<void()> &call : std::vector<std::function<void()>>{
             [&] { delete loader.connectToBootloader(); },
             [&] { loader.downloadApplication(file, true); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "Multiple devices connected");
        }
    }
    EXPECT_EQ(device->bulkWrites - writesBefore + second.bulkWrites, 0) << "no command before the check";

    FakeUsb::clear();
    try {
        delete loader.connectToBootloader();
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "No devices connected");
    }
}

TEST_F(Adapter, DownloadRestoresProgramsVerifiesAndInstalls)
{
    firmware.m_restartEnumerations = 5;
    const QByteArray image = makeImage(0x2345, "00001234");
    const DravoConnectApplicationFile file(image, QString());
    loader.downloadApplication(file, true);

    EXPECT_EQ(device->productId, 2) << "the new application runs";
    EXPECT_EQ(firmware.m_mode, DravoConnect2Firmware::Application);
    // The adapter was away for some enumerations; each miss cost one (injected) second.
    EXPECT_GE(sleeps, 2);
    EXPECT_LT(sleeps, 60);
    // The flash holds the image from 0x200 on, with its vector table copied to 0x200 and the
    // adapter's own serial number kept.
    QByteArray expected = image;
    expected.replace(0x200, 0x80, image.left(0x80));
    const std::string keep = "00009876";
    for (size_t i = 0; i < keep.size(); ++i)
        expected[0x306 + int(2 * i)] = keep[i];
    for (int a = 0x200; a < image.size(); ++a)
        ASSERT_EQ(firmware.m_flash[size_t(a)], std::uint8_t(expected[a])) << std::hex << a;
    EXPECT_EQ(firmware.m_flash[size_t(image.size())], 0xFF) << "erased behind the image";
    EXPECT_EQ(progress.front(), "0/60 Waiting for bootloader to start");
    EXPECT_EQ(progress[size_t(sleeps) + 1], "60/-1");
    EXPECT_EQ(progress[size_t(sleeps) + 2], "0/" + std::to_string(image.size() - 0x200) + " Programming Bytes");
    EXPECT_TRUE(firmware.m_unknown.empty());
}

TEST_F(Adapter, DownloadFailures)
{
    struct Case {
        std::function<void(DravoConnect2Firmware &)> spoil;
        int size;
        const char *text;
        int sleeps;
    };
    const Case cases[] = {
        {[](DravoConnect2Firmware &f) { f.m_restartEnumerations = 1000; }, 0x1000,
         "Bootloader restore failed", 60},
        {[](DravoConnect2Firmware &f) { f.m_corruptAddress = 0x0377; }, 0x1000,
         "Application download verify failed", -1},
        {[](DravoConnect2Firmware &) {}, 0x3400, "Application to large to fit in appication zone", 0},
    };
    for (const Case &c : cases) {
        DravoConnect2Firmware fw;
        FakeUsb::clear();
        FakeUsbDevice &d = attachAdapter(fw, "00009876");
        c.spoil(fw);
        sleeps = 0;
        const DravoConnectApplicationFile file(makeImage(c.size), QString());
        try {
            loader.downloadApplication(file, false);
            ADD_FAILURE() << c.text;
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        if (c.sleeps >= 0) {
            EXPECT_EQ(sleeps, c.sleeps) << c.text;
        }
        if (c.sleeps == 0) {
            EXPECT_EQ(d.bulkWrites, 0) << "refused before anything was sent";
            EXPECT_EQ(fw.m_flash[0x200], 0xFF);
        }
    }
    // The largest image that fits is accepted.
    DravoConnect2Firmware fw;
    FakeUsb::clear();
    attachAdapter(fw, "00009876");
    loader.downloadApplication(DravoConnectApplicationFile(makeImage(0x33FF), QString()), false);
    EXPECT_EQ(fw.m_flash[0x33FE], std::uint8_t(makeImage(0x33FF)[0x33FE]));
}

TEST(FirmwareFile, SerialNumberAndProductId)
{
    QByteArray image = makeImage(0x1000, "ABCDEFGH", 0x0002, 0x300);
    // A second mark earlier in the image: the later one is the serial number.
    image.replace(0x100, 6, QByteArray("\x28\x40\x29\x23\x06\x03", 6));
    DravoConnectBinaryFile file(image);
    EXPECT_EQ(file.getSerialNumber(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(file.getPID(), 2);
    file.setPID(0x1234);
    EXPECT_EQ(file.getPID(), 0x1234);
    EXPECT_EQ(uchar(file.image()[0x28A]), 0x34);
    file.setSerialNumber(QStringLiteral("12345678"));
    EXPECT_EQ(file.getSerialNumber(), QStringLiteral("12345678"));
    const QByteArray before = file.image();
    try {
        file.setSerialNumber(QStringLiteral("1234567"));
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_STREQ(e.what(), "Cannot set serial number, incorrect size (1234567)");
    }
    EXPECT_EQ(file.image(), before);

    const DravoConnectApplicationFile app(makeImage(0x1000, "ABCDEFGH"), QStringLiteral("87654321"));
    EXPECT_EQ(app.getSerialNumber(), QStringLiteral("87654321"));
    EXPECT_EQ(app.image().mid(0x200, 0x80), app.image().left(0x80));
}

TEST(FirmwareFile, MalformedImagesAreRefused)
{
    auto withByte = [](QByteArray image, int at, char value) {
        image[at] = value;
        return image;
    };
    QByteArray noMarker = makeImage(0x1000);
    noMarker.replace(0x3A0, 2, "\0\0", 2);
    QByteArray noPid = makeImage(0x1000);
    noPid[0x287] = 0x41;
    // A serial-number descriptor at the very end that claims 15 characters.
    QByteArray serialPastEnd = makeImage(0x1000);
    serialPastEnd += QByteArray("\x28\x40\x29\x23\x20\x03" "A\0B\0", 10);
    QByteArray noSerial = makeImage(0x1000);
    noSerial[0x300] = 0;
    // The PID descriptor right at the end: its two bytes would lie past it.
    QByteArray pidAtEnd = makeImage(0x1000);
    pidAtEnd.replace(0x1000 - 6, 6, QByteArray("\x00\x00\x00\x40\x1B\x13", 6));
    struct Case {
        const char *name;
        QByteArray image;
        const char *text;
    };
    const Case cases[] = {
        {"no marker", noMarker, "Bad firmware file"},
        {"no product id", noPid, "Cannot find PID"},
        {"no serial mark", noSerial, "Cannot find serial number"},
        {"negative serial length", withByte(makeImage(0x1000), 0x304, char(0x90)), "Bad firmware file"},
        {"serial past the end", serialPastEnd, "Bad firmware file"},
        {"product id past the end", pidAtEnd, "Bad firmware file"},
        {"shorter than the vector copy", makeImage(0x27F, "12", 2, 0x100, 0x140, 0x160),
         "Bad firmware file"},
    };
    for (const Case &c : cases) {
        try {
            DravoConnectApplicationFile file(c.image, QString());
            ADD_FAILURE() << c.name;
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
}

TEST(FirmwareFile, ReadsAFileAndNamesOneThatCannotBeOpened)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("firmware.bin");
    dravo::test::writeFile(path, makeImage(0x800, "SN000001"));
    const DravoConnectApplicationFile file{Path(path), QString()};
    EXPECT_EQ(file.getSerialNumber(), QStringLiteral("SN000001"));
    const QString missing = dir.filePath("missing.bin");
    try {
        DravoConnectBinaryFile none{Path(missing)};
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open ") + Path(missing).osPathQString());
    }
}

TEST_F(Adapter, BootLoaderInputFedWholeOrByteByByteGivesTheSameResult)
{
    auto link = bootLink();
    std::vector<unsigned char> data(100);
    for (int i = 0; i < 100; ++i)
        data[size_t(i)] = std::uint8_t(255 - i);
    loader.erase(*link);
    loader.flash(*link, 0x400, 100, data.data());
    DravoConnect2Firmware replay;
    replay.m_mode = DravoConnect2Firmware::Bootloader;
    for (const auto &w : device->writes)
        for (unsigned char b : w)
            replay.feed(&b, 1);
    EXPECT_EQ(replay.m_packets, firmware.m_packets);
    EXPECT_EQ(replay.m_flash, firmware.m_flash);
}

} // namespace
