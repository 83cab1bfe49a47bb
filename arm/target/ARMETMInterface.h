// The Embedded Trace Macrocell of a hardware target (ETM architecture v1.0 to v3.4): its
// identification and resources read at power-up, a write-back cache of register values that the
// ETM window and the tracepoints edit and that startETM writes into the ETM, and tracepoints
// turned into address-comparator and trace-control settings.
//
// Registers are numbered by their address divided by four (0 to 1023). The ETM is reached only
// through accessETMRegister; its failures pass to the caller unchanged. A tracepoint that finds no
// free comparator is DebuggerBreakpointFailure; a programming bit that never comes is HException
// "ETM programming bit timeout".
#pragma once

#include "arm/target/ARMTracepoint.h"

#include <QList>

#include <array>
#include <bitset>

class ARMETMInterface
{
public:
    enum Register : unsigned {
        Control = 0, ConfigurationCode = 1, TriggerEvent = 2, Status = 4, SystemConfiguration = 5,
        TraceStartStop = 6, TraceEnableControl2 = 7, TraceEnableEvent = 8, TraceEnableControl1 = 9,
        FIFOFULLRegion = 10, ViewDataControl1 = 13, ViewDataControl3 = 15, AddressComparatorValue = 16,
        AddressAccessType = 32, DataComparatorValue = 48, DataComparatorMask = 64,
        SynchronizationFrequency = 120, ETMID = 121, ConfigurationCodeExtension = 122, CoreSightTraceID = 128,
        LockAccess = 1004,
    };
    static constexpr unsigned kRegisterCount = 1024;
    // Tracepoint flag bits read here (beside the breakpoint bits 0x4, 0x8, 0x10 and 0x20).
    enum TracepointFlags : unsigned {
        TraceInstruction = 0x4, TraceDataRead = 0x8, TraceDataWrite = 0x10, TraceARMInstruction = 0x20,
        TraceStartPoint = 0x10000, TraceStopPoint = 0x20000, TraceEnableInclude = 0x40000,
        ViewDataInclude = 0x100000, ViewDataExclude = 0x200000, FIFOFULLInclude = 0x400000,
    };
    // Status reads that startETM and stopETM spend waiting for the programming bit.
    static constexpr int kProgrammingBitPolls = 100;

    // ---- slot operations ----------------------------------------------------------------
    // 3 for each comparator pair (an int, as the target layer counts tracepoints).
    virtual int getNumTracepoints();
    // In one static buffer that the next call (or getRegisterName of an integration register)
    // overwrites.
    virtual const char *getTracepointName(unsigned n);
    // The new tracepoint, owned by this object; DebuggerBreakpointFailure when no comparator is
    // free (nothing is then cached or allocated).
    virtual ARMTracepoint *addTracepoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                         int count, unsigned flags);
    virtual void removeTracepoint(ARMTracepoint *tracepoint);
    virtual void clearTrace();
    virtual void accessETMRegister(bool read, unsigned reg, unsigned &value) = 0;

    // Powers the ETM up (identifying it) or down; the cache is emptied either way.
    void powerETM(bool on);
    // Writes the cache into the ETM and lets it trace.
    void startETM();
    // Leaves the ETM in programming mode, in which it does not trace.
    void stopETM();

    // The cached value when written, else the ETM's when readable; false leaves value untouched.
    bool readETMRegister(unsigned reg, unsigned &value);
    void writeETMRegister(unsigned reg, unsigned value);
    void setETMRegisterBit(unsigned reg, unsigned bit);
    void clearETMRegisterBit(unsigned reg, unsigned bit);
    bool hasWrittenETMRegister(unsigned reg) const { return reg < kRegisterCount && registerWritten[reg]; }
    void clearWrittenETMRegister(unsigned reg);
    bool canReadRegister(unsigned reg) const;

    unsigned getSingleAddressComparator();
    unsigned getAddressRangeComparator();

    const char *getETMVersionString() const;
    static const char *getRegisterName(unsigned reg);

    unsigned numAddressComparatorPairs() const;
    unsigned numDataValueComparators() const;
    unsigned numMemoryMapDecoders() const;
    unsigned numCounters() const;
    bool sequencerPresent() const;
    unsigned numExternalInputs() const;
    unsigned numExternalOutputs() const;
    bool FIFOFULLLogicPresent() const;
    unsigned numContextIDComparators() const;
    bool traceStartStopBlockPresent() const;
    bool coprocessorAndMemoryMappedAccessSupported() const;
    unsigned numInstrumentationResources() const;
    unsigned numEmbeddedICEModuleWatchpointComparators() const;
    unsigned numExternalInputSelectors() const;
    bool halfRateClockingSupported() const;
    bool embeddedICEBehaviourControlRegisterImplemented() const;
    // The trace port width in bits, 0 when unknown.
    unsigned getMaximumPortSize() const;

    // ---- as identified ------------------------------------------------------------------
    bool etmIsV3() const { return isETMv3; }
    bool etmAllRegistersReadable() const { return allRegistersReadable; }
    bool etmDataTraceSupported() const { return dataTraceSupported; }
    bool etmSyncFrequencyFixed() const { return syncFrequencyFixed; }
    int etmVersionIndex() const { return etmVersion; }
    unsigned etmConfigurationCode() const { return configurationCode; }
    unsigned etmConfigurationCodeExtension() const { return configurationCodeExtension; }
    unsigned etmSystemConfiguration() const { return systemConfiguration; }
    unsigned allocatedComparatorMask() const { return allocatedComparators; }
    const QList<ARMTracepoint *> &tracepointList() const { return tracepoints; }

    // Version indexes of etmVersion.
    enum Version : int { V1_0, V1_1, V1_2, V1_3, V2_0, V2_1, V3_0, V3_1, V3_2, V3_3, V3_4 };

protected:
    ARMETMInterface();
    // Deletes the tracepoints it still holds.
    ~ARMETMInterface();
    ARMETMInterface(const ARMETMInterface &) = delete;
    ARMETMInterface &operator=(const ARMETMInterface &) = delete;

private:
    unsigned readFromETM(unsigned reg);
    void writeToETM(unsigned reg, unsigned value);
    // Sets bit 10 (programming) of the control register and waits for status bit 1.
    void enterProgrammingMode();
    // The register and bit of a tracepoint's event (step 3 of addTracepoint), or false for none.
    static bool eventBit(unsigned flags, bool range, unsigned i, unsigned &reg, unsigned &bit);
    static bool isRange(unsigned size, unsigned flags);

    QList<ARMTracepoint *> tracepoints;
    unsigned allocatedComparators = 0;
    std::bitset<kRegisterCount> registerWritten;
    std::array<unsigned, kRegisterCount> registerValue{};
    unsigned addressComparatorPairs = 0;
    unsigned dataComparatorCount = 0;
    bool isETMv3 = false;
    bool allRegistersReadable = false;
    bool dataTraceSupported = false;
    bool syncFrequencyFixed = false;
    int etmVersion = 0;
    unsigned configurationCode = 0;
    unsigned configurationCodeExtension = 0;
    unsigned systemConfiguration = 0;
};
