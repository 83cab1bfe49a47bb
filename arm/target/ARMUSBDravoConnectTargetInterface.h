// The target of the maker's own USB JTAG adapters, the DravoConnect family. Four generations
// enumerate under one vendor id and are told apart by product id; each has its own agent
// driver. The target finds the adapters on the bus (listed and chosen by serial number),
// installs the generation's driver into the agent handle, opens it, checks the adapter's
// firmware against the project's settings (core families, adaptive clocking, clock division,
// daisy chains), decides adaptive clocking (No, Yes, or Auto by probing RTCK) and shows the
// adapter's serial number, model, connection information and target voltage as read-only
// properties. Everything about debugging is the agent-driven base's.
//
// Failures are HException with fixed texts; after the adapter has been opened, a failed check
// closes it again before the error passes on.
#pragma once

#include "arm/target/BrevaneARMTargetInterface.h"

#include <QStringList>

class PropertyClass;
class TargetInterfacePropertyValue;
struct USBDevice;

class ARMUSBDravoConnectTargetInterface : public BrevaneARMTargetInterface
{
public:
    // The one USB vendor id of every adapter generation.
    static constexpr unsigned short adapterVendorId = 0x131E;
    // Product ids of the generations.
    enum ProductId : unsigned short { Ancient = 0x0002, Classic = 0x0003, Lite = 0x0004, Pro = 0x0010 };

    explicit ARMUSBDravoConnectTargetInterface(TargetInterfaceHelperFunctions *callbacks);
    // Deletes the five properties; does not close the agent (disconnect does).
    ~ARMUSBDravoConnectTargetInterface() override;

    // ---- target layer ----------------------------------------------------------------------
    bool canListAndSelectConnections() override { return true; }
    const char *connectionHelpDescription() override { return "The USB serial number of the DravoConnect to use."; }
    // The serial numbers of the attached adapters, in bus order.
    QStringList listConnections() override;
    bool canBeExternallyDisconnected() const override { return true; }
    bool hasBeenExternallyDisconnected() override;
    QString getObjectPixmap(bool) const override;
    void getProperties(PropertyValueList &list) override;
    // "connectedSerialNumber" read as a hexadecimal unsigned 32-bit number; 0 when empty or not one.
    std::uint64_t serialNumber() const override;

    // ---- hardware target -------------------------------------------------------------------
    void disconnectDebugInterface() override;
    // Finds, opens and checks the adapter named by connection (empty: the first that opens),
    // then makes the base's debug interface.
    ARMDebugInterface *createDebugInterface(const QString &connection, DebugInterfaceType type,
                                            ARM::ARMCoreType coreType) override;
    bool hasTIF() override { return true; }
    unsigned optimumPokeBytesFragment() const override { return 8192; }
    // The base's record, plus adaptive clocking for "Yes", or for "Auto" on a core that
    // supports it once RTCK has been seen.
    void getArmdParams(_armd_params_t *params) override;

    // The code debugInterfaceSupported is asked for a debug-interface type.
    static int debugInterfaceCode(DebugInterfaceType type);
    // The information text of the first generation's capability bits.
    static QString ancientInformation(unsigned capabilities);
    // "3.300 V" for 3300 mV, "Not Available" for a negative value.
    static QString voltageText(int millivolts);

    PropertyValue *connectedSerialNumberProperty() const;
    PropertyValue *adaptiveClockingProperty() const;
    PropertyValue *targetVoltageProperty() const;
    PropertyValue *interfaceInformationProperty() const;
    PropertyValue *modelInformationProperty() const;
    bool rtckSeen() const { return hasRTCK; }
    bool adapterIsOpen() const { return adapterOpen; }

private:
    QString adaptiveClocking() const;
    // Opens one adapter: false when its open answered 0 (the next one is tried); after a
    // successful open the checks run and a failure closes the adapter and throws.
    // An open that throws is passed over too, its message kept in firstFailure (the first one).
    bool openAdapter(const USBDevice &device, _armd_params_t &params, QString &information, QString &firstFailure);
    void ancientChecks(const unsigned char *record, const _armd_params_t &params, QString &information);
    void commonChecks(bool pro);
    void closeAdapter();
    [[noreturn]] void throwRtckError();

    PropertyClass *connectedSerialNumberClass;
    TargetInterfacePropertyValue *connectedSerialNumberValue;
    PropertyClass *adaptiveClockingClass;
    TargetInterfacePropertyValue *adaptiveClockingValue;
    PropertyClass *targetVoltageClass;
    TargetInterfacePropertyValue *targetVoltageValue;
    bool hasRTCK = false;
    PropertyClass *interfaceInformationClass;
    TargetInterfacePropertyValue *interfaceInformationValue;
    PropertyClass *modelInformationClass;
    TargetInterfacePropertyValue *modelInformationValue;
    bool adapterOpen = false;
};
