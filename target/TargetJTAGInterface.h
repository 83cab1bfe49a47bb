// The JTAG side of a hardware target: the pin and scan primitives a probe class supplies, the
// chain operations built on them once for every probe (TAP reset, chain length, chain probe),
// device identification from the installation's device list, and the script methods.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class ESClass;
class ESContext;
class ESObject;
struct ESValue;

// A mix-in beside the target's own base class: no base, no data, no virtual destructor (the
// target that derives from it is deleted through its own base).
class TargetJTAGInterface
{
public:
    // The family of a JTAG device as the device list names it. Append only.
    enum DeviceType {
        AVR = 0,
        AVRX = 1,
        ARM7 = 2,
        ARM9 = 3,
        ARM10 = 4,
        ARM11 = 5,
        ADIv5 = 6,
        XSCALE = 7,
        XSCALE2 = 8,
        Feroceon = 9,
        Unrecognised = 10
    };

    // One device found on the chain; device 0 is the one nearest TDO.
    struct DeviceData
    {
        QString name;
        QString manufacturer;
        std::uint32_t idcode = 0;
        DeviceType type = Unrecognised;
        int irBitsBefore = 0;
        int irBitsAfter = 0;
        int irLength = 0;
        bool irLengthInferred = false;
        std::uint32_t irCapture = 0;
        int drBitsBefore = 0;
        int drBitsAfter = 0;
    };

    // The family of a device-list type text (exact, case included); Unrecognised for others.
    static DeviceType deviceTypeFromText(const QString &text);
    // The instruction-register length that comes with a family, or -1.
    static int familyIRLength(DeviceType type);

    // ---- slot operations ----------------------------------------------------------------
    virtual bool canJTAG();
    virtual void resetTAP();
    // Bits of the other devices before (TDI side) and after (TDO side) the selected one, which
    // the probe adds around later scans.
    virtual void selectDevice(unsigned irPre, unsigned irPost, unsigned drPre, unsigned drPost) = 0;
    virtual unsigned getTargetInterfaceMaxScanChainBits();
    // Bit 0 of data at buffer bit lsb, upwards to msb (downwards when msb < lsb).
    virtual void packScanChain(unsigned data, unsigned lsb, unsigned msb) = 0;
    virtual unsigned unpackScanChain(unsigned lsb, unsigned msb) = 0;
    virtual void fillScanChain(bool value, unsigned lsb, unsigned msb) = 0;
    // Start with the TAP in Run-Test/Idle and leave it in Update-IR or Update-DR.
    virtual void scanIR(unsigned length, unsigned count) = 0;
    virtual void scanDR(unsigned length, unsigned count) = 0;
    virtual void setTMS(unsigned v) = 0;
    virtual void setTDI(unsigned v) = 0;
    virtual unsigned getTDO() = 0;
    virtual void cycleTCK() = 0;
    virtual void cycleTCK(int n);
    virtual void trst();
    virtual void runTestIdle();
    virtual void claimTAP();
    virtual void releaseTAP();
    virtual bool supportsDeviceType(DeviceType type) = 0;

    // ---- built on the primitives --------------------------------------------------------
    // Bits in the instruction-register (ir) or data-register path of the whole chain; 0 when no
    // one bit comes out within half the scan buffer.
    unsigned detectScanChainLength(bool ir);
    // True when the device list has a matching device. type, name and irLength are set from it
    // (Unrecognised, untouched, -1 otherwise); manufacturer from the list's manufacturer entry
    // or the JEDEC code as "0x%03x". A missing or broken list identifies nothing, silently.
    bool identifyDevice(unsigned idcode, DeviceType &type, QString &name, QString &manufacturer,
                        int &irLength);
    // Whether the device list gives the device of idcode the family expectedType; on false,
    // message holds the reason.
    bool checkDevice(unsigned idcode, const QString &expectedType, QString &message);
    // The number of devices on the chain (at most 256); fills devices and totalIRLength.
    unsigned probeJTAGDevices(QList<DeviceData> &devices, unsigned &totalIRLength);

    // The ten JTAG script methods (dispatch ids 0 to 9) on the target's script object.
    static void installScriptObjectMethods(ESContext *context, ESClass *esClass, ESObject *object);
    // Dispatches ids 0 to 9 and ignores every other id.
    void call(ESContext *context, ESObject *thisObject, ESObject *function, int argc, ESValue *args);

    // The device list under the installation directory.
    static QString deviceListPath();
};
