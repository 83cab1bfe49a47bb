// The base of the ARM hardware targets that reach the board through the debug agent: it owns
// the agent handle (a subclass installs a driver into it before first use) and two scan-chain
// buffers, adds the agent's target properties (JTAG clock divider, fast memory accesses, memory
// access time-out, interface version), turns its settings into the agent's parameter record,
// makes the debug interface for the identified core bound to the handle, does the JTAG
// operations of target scripts as single agent calls, sizes memory transfer fragments by the
// clock divider and reports agent failures with the agent's own error text.
#pragma once

#include "arm/target/ARMHardwareTargetInterface.h"
#include "probe/armd/armd.h"
#include "probe/drivers/armd_ftd2xx.h"

class HDataLink;

class BrevaneARMTargetInterface : public ARMHardwareTargetInterface
{
public:
    BrevaneARMTargetInterface(const char *name, TargetInterfaceHelperFunctions *callbacks);
    // Deletes the four properties; the agent is closed by the subclass's disconnect.
    ~BrevaneARMTargetInterface() override;

    // The hardware target's connect, then the agent's interface version as "a.b[ - text]".
    bool connect(const QString &connection, bool identify) override;
    void disconnect() override;
    void getProperties(PropertyValueList &list) override;
    // The agent's link tells when the probe left the bus or stopped answering: the target is
    // then disconnected from outside, for the reason the link saw; otherwise the hardware
    // target's answers.
    bool canBeExternallyDisconnected() const override { return true; }
    bool hasBeenExternallyDisconnected() override;
    QString externalDisconnectionReason() override;
    // The probe link's transfers fail at once from now on (until the link is made again).
    void cancelTransfers() override;
    void abandonSilentWaits() override;
    // The link of the probe's own driver while it is the agent's (null otherwise).
    HDataLink *probeLink() const;
    QString targetInterfaceImplementation() override { return QStringLiteral("dravoworks_hardware"); }
    bool fastMemoryAccessesEnabled() const override;
    // ARM7/ARM9 types: the EmbeddedICE layer over the agent; ADIv5 with a Cortex-M core: the
    // Cortex-M layer over the agent; XScale types: the XScale layer over the agent; none for the families this build has no agent transport for.
    ARMDebugInterface *createDebugInterface(const QString &connection, DebugInterfaceType type,
                                            ARM::ARMCoreType coreType) override;
    // HException "cannot set maximum JTAG frequency using this target interface" when the
    // agent refuses.
    void setMaximumJTAGFrequency(unsigned hz) override;

    unsigned optimumPokeBytesFragment() const override { return 64512 / divider(); }
    unsigned optimumDownloadBytesFragment() const override { return 64512 / divider(); }
    unsigned optimumPeekBytesFragment() const override { return 64512 / divider(); }
    unsigned optimumUploadBytesFragment() const override { return 64512 / divider(); }
    unsigned optimumMemsetBytesFragment() const override { return 65536 / divider(); }
    unsigned optimumEraseBytesFragment() const override { return 131072 / divider(); }
    unsigned optimumVerifyBytesFragment() const override { return 65536 / divider(); }

    void claimTAP() override { agent.claimInterface(&agent); }
    void releaseTAP() override { agent.releaseInterface(&agent); }
    unsigned getTargetInterfaceMaxScanChainBits() override { return unsigned(agent.maxShiftInOutBits(&agent)); }
    // Only what the agent uses: the stored pad counts stay the project's.
    void selectDevice(unsigned irBitsAfter, unsigned irBitsBefore, unsigned drBitsAfter, unsigned drBitsBefore) override;
    void packScanChain(unsigned value, unsigned first, unsigned last) override;
    unsigned unpackScanChain(unsigned first, unsigned last) override;
    void fillScanChain(bool bit, unsigned first, unsigned last) override;
    void scanIR(unsigned length, unsigned count) override;
    void scanDR(unsigned length, unsigned count) override;
    void setTMS(unsigned v) override { agent.setTMS(&agent, int(v)); }
    void setTDI(unsigned v) override { agent.setTDI(&agent, int(v)); }
    unsigned getTDO() override { return unsigned(agent.getTDO(&agent)); }
    void cycleTCK() override { agent.cycleTCK(&agent); }
    void cycleTCK(int count) override { agent.multiCycleTCK(&agent, count); }
    void trst() override { agent.trst(&agent); }

    // The pad counts, the option bits and the divider; subclasses add their own bits.
    virtual void getArmdParams(_armd_params_t *params);

    int jtagDivider() const;
    // Whether RTCK follows TCK within timeoutMs each way.
    bool targetHasRTCK(unsigned timeoutMs);
    // HException with message, and ": " and the agent's last error when it has one (cleared).
    [[noreturn]] void throwARMDError(const QString &message);
    _armd_t &agentHandle() { return agent; }
    PropertyValue *jtagDividerProperty() const;
    PropertyValue *fastMemoryAccessesProperty() const;
    PropertyValue *memoryAccessTimeoutProperty() const;
    PropertyValue *interfaceVersionProperty() const;

protected:
    bool probeLost() override;
    // The probe driver's link (the agent's, once the driver made it), by the name the user
    // knows the probe by; the link tells of the probe's loss.
    void nameProbeLink(HDataLink *link, const QString &name);
    // The handle, with room behind it for the fields of the drivers whose handle is larger
    // (the FT2232 driver's handle begins with this one).
    union {
        _armd_t agent;
        _armd_ftd2xx_t agentStorage;
    };

private:
    unsigned divider() const;

    HDataLink *probeLinkNamed = nullptr;

    PropertyClass *jtagDividerClass;
    TargetInterfacePropertyValue *jtagDividerValue;
    PropertyClass *fastMemoryClass;
    TargetInterfacePropertyValue *fastMemoryValue;
    PropertyClass *memoryTimeoutClass;
    TargetInterfacePropertyValue *memoryTimeoutValue;
    PropertyClass *interfaceVersionClass;
    TargetInterfacePropertyValue *interfaceVersionValue;
    u8 tdiBuffer[1024];
    u8 tdoBuffer[1024];
};
