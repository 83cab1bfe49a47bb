// The host side of the adapters' resident boot loader: its command packets, the firmware image
// files with their embedded serial number and product id, and the download of a new
// application image with progress.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class Path;
class UsbDravoConnectDataLink;

class DravoConnectBinaryFile
{
public:
    explicit DravoConnectBinaryFile(const Path &path);
    // An image already in memory (the same checks as a file).
    explicit DravoConnectBinaryFile(const QByteArray &image);
    virtual ~DravoConnectBinaryFile() = default;

    void findSerialNumber(unsigned &offset, unsigned &length);
    void findPID(unsigned &offset);
    int findMem(const unsigned char *pattern, int length) const;

    QString getSerialNumber() const;
    void setSerialNumber(const QString &serial);
    unsigned short getPID() const;
    void setPID(unsigned short pid);

    const QByteArray &image() const { return m_image; }

protected:
    void locate();

    unsigned m_serialOffset = 0;
    unsigned m_serialLength = 0;
    unsigned m_pidOffset = 0;
    QByteArray m_image;
};

class DravoConnectApplicationFile : public DravoConnectBinaryFile
{
public:
    // The marker every genuine application image carries, in UTF-16LE.
    static const char marker[];

    DravoConnectApplicationFile(const Path &path, const QString &serial);
    DravoConnectApplicationFile(const QByteArray &image, const QString &serial);

private:
    void check(const QString &serial);
};

class DravoConnectBootloader : public QObject
{
    Q_OBJECT
public:
    enum : unsigned short { VendorId = 0x131E, ApplicationPid = 2, BootloaderPid = 0xFF };
    enum Command : unsigned char {
        Erase = 0x80,
        Program = 0x81,
        Install = 0x82,
        Restore = 0x83,
        Information = 0x84,
        Verify = 0x85,
    };
    struct Info {
        unsigned short value[4];
    };

    explicit DravoConnectBootloader(QObject *parent = nullptr);

    void erase(UsbDravoConnectDataLink &link);
    void install(UsbDravoConnectDataLink &link);
    void restore(UsbDravoConnectDataLink &link);
    void getInfo(UsbDravoConnectDataLink &link, Info &info);
    void flash(UsbDravoConnectDataLink &link, unsigned short address, unsigned short length,
               const unsigned char *data);
    bool verify(UsbDravoConnectDataLink &link, unsigned short address, unsigned short length,
                const unsigned char *data);
    bool verifyErase(UsbDravoConnectDataLink &link, unsigned short address,
                     unsigned short length);
    UsbDravoConnectDataLink *connectToBootloader();
    void downloadApplication(const DravoConnectApplicationFile &file, bool keepSerialNumber);

    // The wait between attempts to reach the restarted boot loader (OS_sleep unless a test
    // supplies its own clock).
    void setSleep(std::function<void(unsigned)> sleep) { m_sleep = std::move(sleep); }

signals:
    void progress(int done, int total, const char *title, const char *unit);

private:
    void send(UsbDravoConnectDataLink &link, unsigned char code, unsigned short address = 0,
              int count = 0, const unsigned char *data = nullptr);
    bool transfer(UsbDravoConnectDataLink &link, unsigned char code, unsigned short address,
                  unsigned short length, const unsigned char *data, const char *title);
    std::function<void(unsigned)> m_sleep;
};
