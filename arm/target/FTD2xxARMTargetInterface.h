// The base of the targets for JTAG/SWD adapters built on FTDI's FT2232 chips in MPSSE mode:
// which USB device (vendor id, product ids, serial number, channel) and how the channel's
// sixteen lines are wired (initial values and directions, nTRST and nSRST with their
// inversions, the SWD switch lines, the "connected" and "running" LEDs), adaptive clocking and
// the open-drain choices of the reset lines, and the connect step that finds the device,
// installs the FT2232 driver into the agent handle and opens it. A concrete adapter passes its
// ids, texts and line defaults and may rewire the reset lines in preConnect.
//
// Failures are HException: no matching device, the data link's errors, "Cannot open target
// interface" with the agent's error text.
#pragma once

#include "arm/target/BrevaneARMTargetInterface.h"

#include <QStringList>

#include <vector>

class PropertyClass;
class TargetInterfacePropertyValue;

class FTD2xxARMTargetInterface : public BrevaneARMTargetInterface
{
public:
    // Option bits of the constructor: the properties that exist.
    enum Option : unsigned { SrstOpenDrainOption = 1, TrstOpenDrainOption = 2, ChannelOption = 4 };

    // The line defaults, in MPSSE numbering (bit 0 TCK, 1 TDI, 2 TDO, 3 TMS, 4-7 the low
    // general-purpose lines, 8-15 the high ones).
    struct LineDefaults {
        unsigned short outputValue, outputDirection, trstMask, trstXORMask, srstMask, srstXORMask;
        unsigned short swdEnableMask, swdEnableXORMask, swdDirectionMask, swdDirectionXORMask;
        unsigned short connectedLedMask, connectedLedXORMask, runningLedMask, runningLedXORMask;
    };

    FTD2xxARMTargetInterface(const char *vendorId, const char *productIds, const char *description,
                             const LineDefaults &lines, unsigned options, TargetInterfaceHelperFunctions *callbacks,
                             const char *name);
    // Deletes the properties; does not close the agent (disconnect does).
    ~FTD2xxARMTargetInterface() override;

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    bool canListAndSelectConnections() override { return false; }
    QString getObjectPixmap(bool) const override;
    void getProperties(PropertyValueList &list) override;
    // Finds the device, preConnect, installs and opens the FT2232 driver, then the hardware
    // target's connect of the debug interface.
    void connectDebugInterface(const QString &connection, bool identify) override;
    void disconnectDebugInterface() override;
    void flush() override;
    bool hasTIF() override { return true; }
    unsigned optimumPokeBytesFragment() const override { return 10240; }
    unsigned optimumDownloadBytesFragment() const override { return 102400; }
    unsigned optimumPeekBytesFragment() const override { return 10240; }
    unsigned optimumUploadBytesFragment() const override { return 10240; }
    unsigned optimumMemsetBytesFragment() const override { return 10240; }
    unsigned optimumEraseBytesFragment() const override { return 10240; }
    unsigned optimumVerifyBytesFragment() const override { return 102400; }
    // The base's record, plus adaptive clocking only for "Yes".
    void getArmdParams(_armd_params_t *params) override;
    // Lets an adapter adjust its line properties just before the driver is installed.
    virtual void preConnect() {}

    // The property of a save name (null when it does not exist on this adapter).
    PropertyValue *property(const char *saveName) const;
    const QString &deviceDescription() const { return description; }
    bool driverIsOpen() const { return driverOpen; }

protected:
    // The seventeen USB and line values, in listing order (the generic adapter shows them).
    QList<PropertyValue *> usbAndLineProperties() const;

private:
    struct Property {
        PropertyClass *propertyClass;
        TargetInterfacePropertyValue *value;
    };
    void add(PropertyClass *propertyClass);

    bool driverOpen = false;
    QString description;
    std::vector<Property> properties;
};
