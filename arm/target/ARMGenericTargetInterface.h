// The ARM hardware target that reaches its probe through a debug-adapter plug-in: a shared
// library named by the target property "Generic DLL File" that exports
// AllocateARMGenericDebugInterface and ReleaseARMGenericDebugInterface and implements
// ARMGenericDebugInterface. The target loads the library, lets the plug-in declare its own
// properties through the call-backs it implements, and then connects, lists connections, sets
// the JTAG clock, drives raw JTAG and collects trace through the plug-in. Run control, memory,
// registers and breakpoints go through GenericARMDIDebugInterface or GenericARMv7MDebugInterface.
//
// Without an open plug-in the pass-throughs answer false, empty or null; a library whose
// allocate function makes no object is refused like one without the function.
#pragma once

#include "arm/target/ARMHardwareTargetInterface.h"

#include "probe/adapters/ARMGenericDebugInterface.h"

#include <QByteArray>
#include <QList>

class PropertyValue;
class ARMGenericTargetInterface;

// One property the plug-in declared: the plug-in keeps the pointer as an opaque handle.
struct ARMGenericDebugInterfaceProperty
{
    PropertyClass *propertyClass = nullptr;
    PropertyValue *propertyValue = nullptr;
    // The Latin-1 text last handed to the plug-in by getPropertyValue.
    QByteArray text;
};

// The library path as entered; setting it opens the library.
class ARMGenericTargetInterfaceDLLPropertyValue : public PropertyValue
{
public:
    ARMGenericTargetInterfaceDLLPropertyValue(ARMGenericTargetInterface *owner, PropertyClass *propertyClass);
    void setPropertyValue(const QString &text) override;
    QString propertyValue() const override { return text; }

private:
    QString text;
    ARMGenericTargetInterface *owner;
};

class ARMGenericTargetInterface : public ARMHardwareTargetInterface, private ARMGenericDebugInterfaceHelpers
{
public:
    // The scan buffers' size in bits.
    static constexpr unsigned kScanBits = 8192;

    explicit ARMGenericTargetInterface(TargetInterfaceHelperFunctions *callbacks);
    ~ARMGenericTargetInterface() override;

    bool loadProperties(QDomElement &element) override;
    void getProperties(PropertyValueList &list) override;
    void getPropertiesToSave(PropertyValueList &list) override;
    bool canListAndSelectConnections() override;
    const char *connectionHelpDescription() override;
    QStringList listConnections() override;
    // HException "Generic .dll is not open." without a plug-in; the plug-in's error text when
    // it cannot connect.
    bool connect(const QString &connection, bool flag) override;
    void disconnect() override;
    QString getObjectPixmap(bool selected) const override;
    QString targetInterfaceImplementation() override;
    ARMDebugInterface *createDebugInterface(const QString &connection, DebugInterfaceType type,
                                            ARM::ARMCoreType core) override;
    void setMaximumJTAGFrequency(unsigned hz) override;
    bool hasTIF() override;
    void startTrace2() override;
    void stopTrace2() override;
    ARMETMTraceEntry *getETMv1Trace(ETMV1PortSize portSize, unsigned &count) override;
    void releaseETMv1Trace(ARMETMTraceEntry *data) override;
    unsigned char *getETMv3Trace(unsigned &count) override;
    void releaseETMv3Trace(unsigned char *data) override;

    // ---- TargetJTAGInterface -----------------------------------------------------------------
    // Bit numbers and lengths are checked against the buffers: HException when outside.
    bool canJTAG() override;
    void trst() override;
    void selectDevice(unsigned irBitsAfter, unsigned irBitsBefore, unsigned drBitsAfter, unsigned drBitsBefore) override;
    unsigned getTargetInterfaceMaxScanChainBits() override { return kScanBits; }
    void packScanChain(unsigned data, unsigned lsb, unsigned msb) override;
    unsigned unpackScanChain(unsigned lsb, unsigned msb) override;
    void fillScanChain(bool value, unsigned lsb, unsigned msb) override;
    void scanIR(unsigned length, unsigned count) override;
    void scanDR(unsigned length, unsigned count) override;
    void setTMS(unsigned v) override { tmsLevel = v != 0; }
    void setTDI(unsigned v) override { tdiLevel = v != 0; }
    unsigned getTDO() override { return tdoLevel ? 1 : 0; }
    void cycleTCK() override;
    using ARMHardwareTargetInterface::cycleTCK;

    // ---- state ---------------------------------------------------------------------------------
    bool isOpen() const { return open_; }
    ARMGenericDebugInterface *plugin() const { return open_ ? m_plugin : nullptr; }
    PropertyClass *dllFileClass() const { return dllClass; }
    PropertyValue *dllFileValue() const;
    const QList<ARMGenericDebugInterfaceProperty *> &settingProperties() const { return settings; }
    const QList<ARMGenericDebugInterfaceProperty *> &statusProperties() const { return statuses; }
    // Whether a saved "host" list (names separated by ";") applies to the running host; an
    // empty list applies everywhere.
    static bool hostApplies(const QString &hosts);

private:
    friend class ARMGenericTargetInterfaceDLLPropertyValue;
    // Loads the library at path (macros expanded); every failure is a message, not an exception.
    void open(const QString &path);
    void close();
    void checkBits(unsigned lsb, unsigned msb) const;
    void checkScan(unsigned length, unsigned count) const;
    ARMGenericDebugInterfaceProperty *add(PropertyClass *propertyClass, bool status);

    // ARMGenericDebugInterfaceHelpers
    ARMGenericDebugInterfaceProperty *addEnumerationProperty(const char *name, const char *choices, const char *group,
                                                             const char *shortDescription, const char *longDescription,
                                                             const char *defaultValue) override;
    ARMGenericDebugInterfaceProperty *addFilenameProperty(const char *name, const char *group,
                                                          const char *shortDescription, const char *longDescription,
                                                          const char *defaultValue) override;
    ARMGenericDebugInterfaceProperty *addIntegerRangeProperty(const char *name, std::int32_t minimum,
                                                              std::int32_t maximum, const char *suffix,
                                                              const char *specialValueText, const char *group,
                                                              const char *shortDescription,
                                                              const char *longDescription,
                                                              std::int32_t defaultValue) override;
    ARMGenericDebugInterfaceProperty *addStatusProperty(const char *group, const char *shortDescription,
                                                        const char *longDescription) override;
    ARMGenericDebugInterfaceProperty *addIntegerStatusProperty(const char *suffix, const char *specialValueText,
                                                               const char *group, const char *shortDescription,
                                                               const char *longDescription) override;
    const char *getPropertyValue(ARMGenericDebugInterfaceProperty *property) override;
    std::int32_t getIntegerPropertyValue(ARMGenericDebugInterfaceProperty *property) override;
    void setPropertyValue(ARMGenericDebugInterfaceProperty *property, const char *value) override;
    void setIntegerPropertyValue(ARMGenericDebugInterfaceProperty *property, std::int32_t value) override;
    void outputMessage(const char *text) override;

    QList<ARMGenericDebugInterfaceProperty *> settings;
    QList<ARMGenericDebugInterfaceProperty *> statuses;
    PropertyClass *dllClass;
    ARMGenericTargetInterfaceDLLPropertyValue *dllValue;
    PropertyClass *hostClass;
    TargetInterfacePropertyValue *hostValue;
    bool open_ = false;
    void *library = nullptr;
    ARMGenericDebugInterface *m_plugin = nullptr;
    unsigned char scanIn[kScanBits / 8] = {};
    unsigned char scanOut[kScanBits / 8] = {};
    unsigned chain[4] = {};
    bool tmsLevel = false, tdiLevel = false, tdoLevel = false;
};
