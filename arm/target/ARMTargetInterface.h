// The abstract base of every ARM target (the simulator, the probe targets, the plug-in target):
// a target that is its own main memory, with the project's architecture, core and byte order,
// three register files of which one is current, the breakpoint set, the memory map's access
// ranges, the byte-wise debug communications channel, code run on the target from the host,
// part identification by target scripts, nine script methods, and the on-target flash loader
// chosen by the project (its channel becomes the code memory while it runs).
//
// Failures are HException with fixed texts; queries answer plain values.
#pragma once

#include "arm/architecture/ARMArchitecture.h"
#include "arm/isa/ARMBreakpoints.h"
#include "arm/isa/ARMRegisters.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <utility>
#include <vector>

class ARMChannelMemoryInterface;
class ARMTargetInterface;
class LoadFileInterface;

// A register file that reports every read and write to its target, so that a target which
// reads registers from the core lazily (and writes back changed ones) can do it in the hooks.
class ARMTargetInterfaceRegisters : public ARMRegisters
{
public:
    ARMTargetInterfaceRegisters() = default;
    void bind(ARMTargetInterface *owner) { target = owner; }

    // The target's preGetRegister first, then the stored value.
    unsigned getRegister(Register number) const override;
    // The stored value first, then the target's postSetRegister.
    void setRegister(Register number, unsigned value) override;
    // Without a target the file is a plain one.
    bool plainStorage() const override { return target == nullptr; }

private:
    ARMTargetInterface *target = nullptr;
};

class ARMTargetInterface : public TargetInterface, public TargetMemoryInterface
{
public:
    // Script dispatch ids of the ARM base.
    enum ARMScriptMethod : int {
        ScriptCommReadWord = 40, ScriptCommWriteWord, ScriptExecuteFunction, ScriptSetRegister,
        ScriptGetRegister, ScriptRunToAddress, ScriptRunFromAddress, ScriptImplementation, ScriptType,
    };

    // Breakpoint flag bits shared by every ARM target and debug interface.
    enum BreakpointFlags : unsigned {
        BreakInverted = 0x1, BreakTemporary = 0x2, BreakExecution = 0x4, BreakDataRead = 0x8,
        BreakDataWrite = 0x10, BreakARMInstruction = 0x20, BreakPermanent = 0x40,
        BreakChainSecond = 0x80, BreakChainFirst = 0x100,
    };

    // The two leading texts are not used. The memory is little-endian with 4-byte words.
    ARMTargetInterface(const char *, const char *, int capabilities, const char *name,
                       TargetInterfaceHelperFunctions *callbacks);
    // Releases the target's own data; the owner disconnects a connected target first.
    ~ARMTargetInterface() override;

    // ---- Both bases' names, made unambiguous ----------------------------------------------
    using TargetInterface::eraseAll;
    using TargetInterface::lockAll;
    using TargetInterface::unlockAll;
    using TargetInterface::blankCheckAll;
    using TargetInterface::eraseBytes;
    using TargetInterface::lockBytes;
    using TargetInterface::unlockBytes;
    using TargetMemoryInterface::eraseAll;
    using TargetMemoryInterface::lockAll;
    using TargetMemoryInterface::unlockAll;
    using TargetMemoryInterface::blankCheckAll;
    using TargetMemoryInterface::eraseBytes;
    using TargetMemoryInterface::lockBytes;
    using TargetMemoryInterface::unlockBytes;

    // ---- TargetInterface ------------------------------------------------------------------
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    void getProperties(PropertyValueList &list) override;
    bool isConnected() const override { return connected; }
    void setConnected(bool on) override { connected = on; }
    virtual bool stopping() const { return false; }
    ARMRegisters *registers() override { return currentRegisters; }
    ARMRegisters *registers2() { return currentRegisters; }
    ARMRegisters *registerSet(int index) { return &registerSets[index]; }
    bool isCompatibleWith(const QString &targetName) const override;
    void clear() override;

    // ---- Project settings and the loader --------------------------------------------------
    // Re-reads architecture, core, byte order, the scripts and the loader from the project.
    // Throws HException "this can't occur" without the ARM build rules; ELF cache errors pass on.
    void syncSettingsWithProject(ProjectElement *element, const QString &configuration) override;
    // The applicable loaders whose configuration names a loader file.
    QStringList allMemoryInterfaces() override;
    // Makes the name's loader properties apply (empty: the default loader) at once.
    void selectMemoryInterface(const QString &name) override;
    // The running loader's channel, else the target itself.
    TargetMemoryInterface *codeMemory() override;
    TargetMemoryInterface *dataMemory() override { return this; }
    void flushMemoryInterfaces() override;
    // Downloads, verifies ("Loader verify failed") and starts the loader; without one opens a
    // debug access.
    void loadBeginInitial() override;
    // Stops the loader, resets or stops the target and writes back the cached loader area.
    void loadEndFinal() override;
    bool executeResetScript(bool forLoader) override;
    // The value of the loader's section-boundary symbol "__<section>_<suffix>__" or
    // "__<section>_section_<suffix>__"; HException "Cannot find <first name> symbol in loader."
    unsigned getLoaderSectionSymbolAddress(LoadFileInterface *file, const QString &section, const char *suffix);

    // ---- TargetMemoryInterface ------------------------------------------------------------
    // The memory map's segments, loaded once after each clear; empty without a map file.
    AddressRanges *addressRanges() override;
    bool eraseAllSupported() const override { return capabilities() & CapabilityEraseAll; }
    bool eraseRangeSupported() const override { return capabilities() & CapabilityEraseRange; }
    bool eraseRequiredForDownload() const override { return capabilities() & CapabilityDownloadOnlyAfterErase; }
    bool lockAllSupported() const override { return capabilities() & CapabilityLockAll; }
    bool lockRangeSupported() const override { return capabilities() & CapabilityLockRange; }
    bool unlockAllSupported() const override { return capabilities() & CapabilityUnlockAll; }
    bool unlockRangeSupported() const override { return capabilities() & CapabilityUnlockRange; }
    bool verifySupported() const override { return !(capabilities() & CapabilityVerifyOnlyWithDownload); }

    // Fills the ranges from the map file; HException "cannot load memory map file: <path>".
    void loadAddressRangesFromMemoryMapFile(const QString &path);
    // True when the access must be refused: "restrictMemoryAccesses" is on and no single
    // acceptable segment holds the span (a span past 0xFFFFFFFF is checked as two).
    bool restrictedMemoryRange(unsigned address, unsigned length, bool read);
    // True when the first range holding the whole span is read-only.
    bool inReadOnlyMemoryRange(unsigned address, unsigned length);

    // ---- Operations every ARM target has ---------------------------------------------------
    virtual void dump() = 0;
    virtual void enableSoftwareBreakpoints(bool on) = 0;
    virtual bool hasChainedBreakPointPair() { return false; }
    // A breakpoint owned by the target's set; hardware asks for a comparator.
    virtual ARMBreakpoint *addBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                         int ignoreCount, unsigned flags, bool hardware) = 0;
    virtual void removeBreakpoint(ARMBreakpoint *breakpoint) = 0;
    virtual void applyBreakpoints() {}
    // Takes every breakpoint out of the target (clear); the set keeps them for applyBreakpoints.
    virtual void removeBreakpoints();
    virtual void clearTemporaryBreakpoints() { breakpoints.clearAndRemoveBreakpoints(true); }
    virtual ARMBreakpoints::Set &matchedBreakpoints() { return breakpoints.matchedBreakpoints(); }
    virtual ARMBreakpoints::Set &allBreakpoints() { return breakpoints.breakpoints(); }
    virtual ARMBreakpoint *breakpointIsSet(unsigned address, bool includeTemporary)
    {
        return breakpoints.isSet(address, includeTemporary);
    }
    // True when a breakpoint at address needs a hardware comparator; permanent is set when a
    // software breakpoint is to be written at download.
    virtual bool hardwareBreakpointTypeRequired(unsigned address, bool softwareAllowed, bool &permanent);

    // The debug communications channel: words (each within timeout ms; noSync: do not wait for
    // the core to take each word), and bytes packed four to a word, lowest address in bits 0-7.
    virtual void commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool noSync) = 0;
    virtual void commReadWords(unsigned count, unsigned long *words, unsigned timeout) = 0;
    virtual void commWriteBytes(unsigned count, const unsigned char *bytes, unsigned timeout, bool noSync);
    virtual void commReadBytes(unsigned count, unsigned char *bytes, unsigned timeout);
    virtual bool commReadReady() = 0;

    // Calls the function at address (bit 0: Thumb) with r0-r3 and sp (0xFFFFFFFF: the current
    // one) in a pushed register file and returns its r0 (r1 to r1Out when given). HException
    // "execute function timed out" or "cannot execute function: <text>".
    virtual unsigned executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3,
                                     unsigned sp, int timeout, unsigned *r1Out = nullptr);
    // Runs to a hardware breakpoint at address; false on time-out. HException "cannot run to
    // address: <text>" for a text thrown on the way.
    virtual bool runToAddress(unsigned address, unsigned timeout);
    // Runs from address in register file 0; false on time-out (the target is stopped then).
    virtual bool runFromAddress(unsigned address, unsigned timeout);

    virtual void poll(bool &stopped, bool &commDataReady) = 0;
    // True when stopped by a breakpoint or a stop; false when timeout ms passed.
    virtual bool gowait(unsigned timeout) = 0;
    virtual bool hasInterruptsEnabled() = 0;
    virtual bool interruptsEnabled() = 0;
    virtual void setInterruptsEnabled(bool on) = 0;
    virtual unsigned getVectorCatchSupport() = 0;
    virtual bool hasVectorCatch() = 0;
    virtual unsigned getVectorCatch() = 0;
    virtual void setVectorCatch(unsigned mask) = 0;
    virtual unsigned getVectorCaught() = 0;

    // Makes register file index current (0 to 2; not checked further).
    virtual void setRegisterSet(int index);
    void pushRegisterSet();
    void popRegisterSet();
    int registerSetIndex() const { return m_registerSetIndex; }

    virtual bool getCPRegister(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned &) { return false; }
    virtual bool setCPRegister(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) { return false; }
    virtual bool getCPRegister(unsigned, unsigned, unsigned, unsigned long long &) { return false; }
    virtual bool setCPRegister(unsigned, unsigned, unsigned, unsigned long long) { return false; }
    // 0 software breakpoints disabled, 1 permanent (set at download), 2 dynamic.
    virtual int readOnlySoftwareBreakpointMode() { return 0; }
    virtual int readWriteSoftwareBreakpointMode() { return 2; }
    virtual void startupComplete() {}
    virtual QString targetInterfaceImplementation() = 0;
    virtual QString targetInterfaceType() = 0;
    // The execution counts as (address, count) pairs in address order, bit 0 of a Thumb
    // instruction's address set; empty when the target keeps none.
    using ExecutionCounts = std::vector<std::pair<unsigned, unsigned>>;
    virtual ExecutionCounts getCounts() = 0;
    virtual void resetTrace() {}
    virtual void setTraceEnabled(bool) {}
    virtual bool getTraceEnabled() { return false; }
    // The instruction trace, oldest first; 0xFFFFFFFF stands for an invalid program counter.
    virtual std::vector<unsigned> getTrace() = 0;
    virtual bool hasTracepoints() { return false; }
    virtual int getNumTracepoints() { return 0; }
    virtual const char *getTracepointName(int) { return nullptr; }
    virtual void preGetRegister(unsigned) {}
    virtual void postSetRegister(unsigned) {}
    // Nested bracket around accesses that may meet a running core.
    virtual void beginDebugAccess() = 0;
    virtual void endDebugAccess(int alwaysRun) = 0;
    virtual int loaderTimeout() = 0;
    virtual int loaderEraseAllTimeout() = 0;

    // Runs the get-part-name script (when there is one) and keeps its first result as the part
    // name and the device id. Called by concrete targets after connecting.
    void setPartName();
    const QString &partName() const { return m_partName; }
    // Prints words from address in lines of six; as instructions.
    void dumpMemory(unsigned address, unsigned count);
    void dumpDisassembly(unsigned address, unsigned count);

    // ---- Settings as read ----------------------------------------------------------------
    ARM::ARMInstructionSetArchitecture architecture() const { return m_architecture; }
    ARM::ARMCoreType coreType() const { return m_coreType; }
    // Why the project's core type and architecture are no pair (empty when they are).
    const QString &architectureConflict() const { return m_architectureConflict; }
    // Where a Cortex-M program's vector table lies: the project's load offset (0 without one).
    unsigned vectorTableAddress() const { return m_loadOffset; }
    // Throws "no usable vector table at ..." when the stack pointer word of the Cortex-M vector
    // table, or its reset vector unless the program starts at an address of its own, is erased
    // or empty: such a table cannot start a program.
    void requireUsableVectorTable(bool startsAtAddress);
    // A Cortex-M program entered where a reset vector with bit 0 (the Thumb bit) clear points:
    // its first instruction takes the INVSTATE UsageFault, as after a reset. A target that
    // cannot model it runs the program as it is.
    virtual void enterWithThumbBitClear(unsigned address) { (void)address; }
    const QString &loaderType() const { return m_loaderType; }
    bool loaderHasParameter() const { return m_loaderHasParameter; }
    unsigned loaderParameter() const { return m_loaderParameter; }
    const QString &loaderFilePath() const { return m_loaderFilePath; }
    const QString &loaderFirstSection() const { return m_loaderFirstSection; }
    const QString &loaderLastSection() const { return m_loaderLastSection; }
    bool resetAfterDownload() const { return m_resetAfterDownload; }
    LoadFileInterface *loaderFile() const { return m_loaderFile; }
    ARMChannelMemoryInterface *loaderMemory() const { return m_loaderMemory; }
    bool loaderRunning() const { return m_loaderRunning; }
    const QString &loaderConfiguration() const { return m_loaderConfiguration; }
    const QString &resetScript() const { return m_resetScript; }
    const QString &loaderResetScript() const { return m_loaderResetScript; }
    const QString &getPartNameScript() const { return m_getPartNameScript; }
    const QString &matchPartNameScript() const { return m_matchPartNameScript; }
    PropertyValue *restrictMemoryAccessesProperty() const { return restrictMemoryAccessesValue; }

protected:
    // Forgets the loader memory and gives the loader file back to the ELF cache.
    void dropLoader();

    // Set by the thread that connects (the target worker, over a probe) while the window's
    // thread shows it.
    std::atomic<bool> connected{false};
    ARM::ARMInstructionSetArchitecture m_architecture = ARM::v4T;
    ARM::ARMCoreType m_coreType = ARM::ARM7TDMI;
    QString m_architectureConflict;
    unsigned m_loadOffset = 0;
    QString m_loaderType;
    int m_loaderHasParameter = 0;
    unsigned m_loaderParameter = 0;
    QString m_loaderFilePath;
    QString m_loaderFirstSection;
    QString m_loaderLastSection;
    bool m_resetAfterDownload = false;
    LoadFileInterface *m_loaderFile = nullptr;
    ARMChannelMemoryInterface *m_loaderMemory = nullptr;
    bool m_loaderRunning = false;
    PropertyClass *restrictMemoryAccessesClass;
    TargetInterfacePropertyValue *restrictMemoryAccessesValue;
    QString m_loaderConfiguration;
    QString m_resetScript;
    QString m_loaderResetScript;
    QString m_partName;
    QString m_getPartNameScript;
    QString m_matchPartNameScript;
    ARMBreakpoints breakpoints;
    ARMTargetInterfaceRegisters registerSets[3];
    ARMTargetInterfaceRegisters *currentRegisters;
    int m_registerSetIndex = 0;

private:
    // The ARM base's script methods, one function a row of armScriptMethods.
    static const ScriptMethodRow<ARMTargetInterface> armScriptMethods[];
    void scriptCommReadWord(const ESHostCall &call);
    void scriptCommWriteWord(const ESHostCall &call);
    void scriptExecuteFunction(const ESHostCall &call);
    void scriptSetRegister(const ESHostCall &call);
    void scriptGetRegister(const ESHostCall &call);
    void scriptRunToAddress(const ESHostCall &call);
    void scriptRunFromAddress(const ESHostCall &call);
    void scriptImplementation(const ESHostCall &call);
    void scriptType(const ESHostCall &call);
    // The register named by argument i (any case), or numberOfRegisterSlots for no register.
    static unsigned scriptRegister(const ESHostCall &call, int i);
};
