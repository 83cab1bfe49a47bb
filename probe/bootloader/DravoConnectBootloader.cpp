#include "probe/bootloader/DravoConnectBootloader.h"

#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "probe/usb/UsbDravoConnectDataLink.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace {

const unsigned char serialMark[] = {0x28, 0x40, 0x29, 0x23};
const unsigned char pidMark[] = {0x00, 0x00, 0x00, 0x40, 0x1B, 0x13};

USBDeviceList getUSBDevices()
{
    const USBDeviceList all = USBDeviceList::enumerateDevices();
    USBDeviceList found = all.findById(DravoConnectBootloader::VendorId,
                                       DravoConnectBootloader::ApplicationPid);
    found += all.findById(DravoConnectBootloader::VendorId, DravoConnectBootloader::BootloaderPid);
    return found;
}

USBDevice singleDevice()
{
    const USBDeviceList devices = getUSBDevices();
    if (devices.empty())
        throw HException("No devices connected");
    if (devices.size() > 1)
        throw HException("Multiple devices connected");
    return devices.front();
}

} // namespace

const char DravoConnectApplicationFile::marker[] = "Dravo";

DravoConnectBinaryFile::DravoConnectBinaryFile(const Path &path)
{
    QFile file(path.osPathQString());
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("Cannot open ") + path.osPathQString());
    m_image = file.readAll();
    locate();
}

DravoConnectBinaryFile::DravoConnectBinaryFile(const QByteArray &image) : m_image(image)
{
    locate();
}

void DravoConnectBinaryFile::locate()
{
    findSerialNumber(m_serialOffset, m_serialLength);
    findPID(m_pidOffset);
}

int DravoConnectBinaryFile::findMem(const unsigned char *pattern, int length) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_image.constData());
    for (qsizetype at = m_image.size() - length; at >= 0; --at)
        if (std::memcmp(bytes + at, pattern, size_t(length)) == 0)
            return int(at);
    return -1;
}

void DravoConnectBinaryFile::findSerialNumber(unsigned &offset, unsigned &length)
{
    const int at = findMem(serialMark, int(sizeof serialMark));
    if (at < 0)
        throw HException("Cannot find serial number");
    // The descriptor's length byte and type byte follow the mark; a length that is negative
    // or runs past the end of the image is no firmware file.
    if (qsizetype(at) + 6 > m_image.size())
        throw HException("Bad firmware file");
    const int characters = int(static_cast<signed char>(m_image[at + 4])) / 2 - 1;
    if (characters < 0 || qsizetype(at) + 6 + 2 * qsizetype(characters) > m_image.size())
        throw HException("Bad firmware file");
    offset = unsigned(at + 6);
    length = unsigned(characters);
}

void DravoConnectBinaryFile::findPID(unsigned &offset)
{
    const int at = findMem(pidMark, int(sizeof pidMark));
    if (at < 0)
        throw HException("Cannot find PID");
    if (qsizetype(at) + 8 > m_image.size())
        throw HException("Bad firmware file");
    offset = unsigned(at + 6);
}

QString DravoConnectBinaryFile::getSerialNumber() const
{
    QString s;
    for (unsigned i = 0; i < m_serialLength; ++i)
        s += QChar(uchar(m_image[qsizetype(m_serialOffset + 2 * i)]));
    return s;
}

void DravoConnectBinaryFile::setSerialNumber(const QString &serial)
{
    if (unsigned(serial.size()) != m_serialLength)
        throw HException(QStringLiteral("Cannot set serial number, incorrect size (") + serial
                         + QStringLiteral(")"));
    for (unsigned i = 0; i < m_serialLength; ++i) {
        m_image[qsizetype(m_serialOffset + 2 * i)] = char(serial[qsizetype(i)].unicode() & 0xFF);
        m_image[qsizetype(m_serialOffset + 2 * i + 1)] = 0;
    }
}

unsigned short DravoConnectBinaryFile::getPID() const
{
    return static_cast<unsigned short>(uchar(m_image[qsizetype(m_pidOffset)])
                                       | uchar(m_image[qsizetype(m_pidOffset + 1)]) << 8);
}

void DravoConnectBinaryFile::setPID(unsigned short pid)
{
    m_image[qsizetype(m_pidOffset)] = char(pid & 0xFF);
    m_image[qsizetype(m_pidOffset + 1)] = char(pid >> 8);
}

DravoConnectApplicationFile::DravoConnectApplicationFile(const Path &path, const QString &serial)
    : DravoConnectBinaryFile(path)
{
    check(serial);
}

DravoConnectApplicationFile::DravoConnectApplicationFile(const QByteArray &image,
                                                         const QString &serial)
    : DravoConnectBinaryFile(image)
{
    check(serial);
}

void DravoConnectApplicationFile::check(const QString &serial)
{
    QByteArray wide;
    for (const char *c = marker; *c; ++c) {
        wide += *c;
        wide += '\0';
    }
    if (findMem(reinterpret_cast<const unsigned char *>(wide.constData()), int(wide.size())) < 0)
        throw HException("Bad firmware file");
    // The vector table is copied to the start of the application area; an image too short
    // to hold that area is no application image.
    if (m_image.size() < 0x280)
        throw HException("Bad firmware file");
    std::memmove(m_image.data() + 0x200, m_image.constData(), 0x80);
    if (!serial.isEmpty())
        setSerialNumber(serial);
}

DravoConnectBootloader::DravoConnectBootloader(QObject *parent)
    : QObject(parent), m_sleep([](unsigned ms) { OS_sleep(ms); })
{
}

void DravoConnectBootloader::send(UsbDravoConnectDataLink &link, unsigned char code,
                                  unsigned short address, int count, const unsigned char *data)
{
    unsigned char packet[64] = {};
    packet[0] = code;
    packet[3] = static_cast<unsigned char>(address >> 8);
    packet[4] = static_cast<unsigned char>(address);
    packet[5] = static_cast<unsigned char>(count);
    if (count > 0)
        std::memcpy(packet + 6, data, size_t(count));
    link.write(packet, 64);
}

void DravoConnectBootloader::erase(UsbDravoConnectDataLink &link) { send(link, Erase); }
void DravoConnectBootloader::install(UsbDravoConnectDataLink &link) { send(link, Install); }
void DravoConnectBootloader::restore(UsbDravoConnectDataLink &link) { send(link, Restore); }

void DravoConnectBootloader::getInfo(UsbDravoConnectDataLink &link, Info &info)
{
    send(link, Information);
    unsigned char reply[64] = {};
    // A short reply would leave stale bytes in the record: it is a failed read.
    if (link.read(reply, 64) < 8)
        throw HException("read operation failed");
    for (int i = 0; i < 4; ++i)
        info.value[i] = static_cast<unsigned short>(reply[2 * i] << 8 | reply[2 * i + 1]);
}

bool DravoConnectBootloader::transfer(UsbDravoConnectDataLink &link, unsigned char code,
                                      unsigned short address, unsigned short length,
                                      const unsigned char *data, const char *title)
{
    emit progress(0, length, title, "Bytes");
    int done = 0;
    while (done < length) {
        const int chunk = std::min(32, length - done);
        send(link, code, static_cast<unsigned short>(address + done), chunk, data + done);
        done += chunk;
        if (code == Verify) {
            unsigned char reply[64] = {};
            if (link.read(reply, 64) < 1)
                throw HException("read operation failed");
            if (reply[0] != 0)
                return false;
        }
        emit progress(done, -1, nullptr, nullptr);
    }
    return true;
}

void DravoConnectBootloader::flash(UsbDravoConnectDataLink &link, unsigned short address,
                                   unsigned short length, const unsigned char *data)
{
    transfer(link, Program, address, length, data, "Programming");
}

bool DravoConnectBootloader::verify(UsbDravoConnectDataLink &link, unsigned short address,
                                    unsigned short length, const unsigned char *data)
{
    return transfer(link, Verify, address, length, data, "Verifying");
}

bool DravoConnectBootloader::verifyErase(UsbDravoConnectDataLink &link, unsigned short address,
                                         unsigned short length)
{
    const QByteArray erased(length, char(0xFF));
    return verify(link, address, length, reinterpret_cast<const unsigned char *>(erased.constData()));
}

UsbDravoConnectDataLink *DravoConnectBootloader::connectToBootloader()
{
    const USBDevice device = singleDevice();
    std::unique_ptr<UsbDravoConnectDataLink> link(
        UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(device, false, false));
    Info info{};
    getInfo(*link, info);
    if (info.value[0] != 0xFF)
        throw HException("Bootloader not running");
    return link.release();
}

void DravoConnectBootloader::downloadApplication(const DravoConnectApplicationFile &file,
                                                 bool keepSerialNumber)
{
    // An image that cannot fit is refused before the adapter is sent into its boot loader.
    if (file.image().size() >= 0x3400)
        throw HException("Application to large to fit in appication zone");
    const USBDevice device = singleDevice();
    {
        std::unique_ptr<UsbDravoConnectDataLink> link(
            UsbDravoConnectDataLink::mkUsbDravoConnectDataLink(device, false, false));
        restore(*link);
    }
    emit progress(0, 60, "Waiting for bootloader to start", nullptr);
    std::unique_ptr<UsbDravoConnectDataLink> link;
    for (int attempt = 1; attempt <= 60 && !link; ++attempt) {
        m_sleep(1000);
        try {
            link.reset(connectToBootloader());
        } catch (const HException &) {
        }
        emit progress(attempt, -1, nullptr, nullptr);
    }
    if (!link)
        throw HException("Bootloader restore failed");
    emit progress(60, -1, nullptr, nullptr);

    DravoConnectApplicationFile image = file;
    if (keepSerialNumber)
        image.setSerialNumber(QString::fromStdString(device.serialNumber));
    erase(*link);
    const auto *bytes = reinterpret_cast<const unsigned char *>(image.image().constData());
    const auto length = static_cast<unsigned short>(image.image().size() - 0x200);
    flash(*link, 0x200, length, bytes + 0x200);
    if (!verify(*link, 0x200, length, bytes + 0x200))
        throw HException("Application download verify failed");
    install(*link);
}
