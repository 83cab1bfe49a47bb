// The abstract base of every target the system talks to (the simulator, the probe targets, the
// plug-in target, the boot-loader targets): connection, run control, its code and data memory,
// the capability set, its own properties, the project binding, the nested load bracket, the
// target scripts, the script object and the load-file operations (download, verify, erase,
// lock, unlock, blank check, upload, fit check).
//
// Target-layer operations report failure by throwing HException with a message; feature
// queries, isConnected and script results are plain return values.
#pragma once

#include "expr/loadfile/AddressRanges.h"
#include "properties/PropertyValue.h"
#include "script/ESClass.h"
#include "target/TargetInterfaceHelperFunctions.h"
#include "target/TargetReadCache.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

struct ESHostCall;
class LoadFileInterface;
class LoadFileSectionInterface;
class LoadFileSections;
class MemoryMap;
class ProjectElement;
class QDomElement;
class TargetInterface;
class TargetMemoryInterface;
class TargetRegisterInterface;

using LoadFileSectionList = QList<LoadFileSectionInterface *>;

// A property value held inside a target: every own property of a target uses it, so a value
// set by the user, a script or loadProperties lives as long as the target object.
class TargetInterfacePropertyValue : public PropertyValue
{
public:
    // The target is not kept.
    TargetInterfacePropertyValue(TargetInterface *target, PropertyClass *propertyClass);

    void setPropertyValue(const QString &text) override { value = text; }
    // The stored text when it is not empty, else the class default.
    QString propertyValue() const override;

private:
    QString value;
};

class TargetInterface : public ESClass
{
public:
    // The capability set returned by capabilities(): each bit enables one group of commands.
    // Stored in nothing and sent to nobody, but the bit values are shared with the hosts.
    enum Capability : unsigned {
        CapabilityMemoryAccess = 0x3, // either bit counts
        CapabilityLoad = 0x4,
        CapabilityVerify = 0x8,
        CapabilityReset = 0x10,
        CapabilityDebug = 0x20,
        CapabilityExecute = 0x40,
        CapabilityInterrupts = 0x80,
        CapabilityEraseRange = 0x100,
        CapabilityCycleCount = 0x200,
        CapabilityAttach = 0x400,
        CapabilityEraseAll = 0x800,
        CapabilityInstructionCount = 0x1000,
        CapabilityLockRange = 0x2000,
        CapabilityLockAll = 0x4000,
        CapabilityUnlockRange = 0x8000,
        CapabilityUnlockAll = 0x10000,
        CapabilityVerifyOnlyWithDownload = 0x20000,
        CapabilityDownloadOnlyAfterErase = 0x40000,
        CapabilityBlankCheckAll = 0x80000,
    };

    // Dispatch ids of the script object's methods.
    enum ScriptMethod : int {
        ScriptReset = 10, ScriptIsStopped, ScriptGo, ScriptStop, ScriptPeekByte, ScriptPokeByte,
        ScriptPeekWord, ScriptPokeWord, ScriptPeekUint16, ScriptPokeUint16, ScriptPokeUint32,
        ScriptPeekUint32, ScriptPeekBytes, ScriptPokeBytes, ScriptPeekMultUint16,
        ScriptPokeMultUint16, ScriptPeekMultUint32, ScriptPokeMultUint32, ScriptEraseBytes,
        ScriptDelay, ScriptMessage, ScriptError, ScriptReadBinary, ScriptWriteBinary,
        ScriptSetDeviceTypeProperty, ScriptGetProjectProperty, ScriptPeekBinary, ScriptPokeBinary,
        ScriptGetTargetProperty, ScriptSetTargetProperty,
    };

    TargetInterface(int capabilities, const char *name, TargetInterfaceHelperFunctions *hostCallbacks);
    ~TargetInterface() override;

    // ---- Script host class ----------------------------------------------------------------
    // The global object "TargetInterface" with the methods of installScriptObjectMethods.
    ESObject *installScriptObject(ESContext *context) override;
    // Ids 10 to 39; any other id does nothing. Memory errors (HException) pass out unchanged.
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    virtual void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object);

    // A row of a target class's script methods: the function's name is prefix + ".prototype." +
    // name; run carries a call out, its result in call.result().
    template <class Target>
    struct ScriptMethodRow
    {
        int id;
        const char *name;
        int argumentCount;
        const char *help;
        void (Target::*run)(const ESHostCall &call);
    };
    template <class Target, std::size_t N>
    static void installScriptMethods(ESContext *context, ESClass *hostClass, ESObject *object, const char *prefix,
                                     const ScriptMethodRow<Target> (&rows)[N])
    {
        for (const ScriptMethodRow<Target> &row : rows)
            installScriptMethod(context, hostClass, object, prefix, row.id, row.name, row.argumentCount, row.help);
    }
    // Runs the row of the id on target; false when no row has the id.
    template <class Target, std::size_t N>
    static bool callScriptMethod(Target &target, const ScriptMethodRow<Target> (&rows)[N], int id,
                                 const ESHostCall &call)
    {
        for (const ScriptMethodRow<Target> &row : rows)
            if (row.id == id) {
                (target.*row.run)(call);
                return true;
            }
        return false;
    }
    static void installScriptMethod(ESContext *context, ESClass *hostClass, ESObject *object, const char *prefix,
                                    int id, const char *name, int argumentCount, const char *help);

    // ---- Properties -----------------------------------------------------------------------
    // Sets, on the element, the attribute of every listed value that is not read-only and
    // differs from its class default; nothing else is written.
    virtual void saveProperties(QDomElement &element);
    // Sets every value that getProperties lists and whose save name is an attribute of the
    // element; always true.
    virtual bool loadProperties(QDomElement &element);
    virtual void getProperties(PropertyValueList &list);
    virtual void getPropertiesToSave(PropertyValueList &list) { getProperties(list); }
    virtual QStringList operations(PropertyValue *) const { return {}; }
    virtual void doOperation(PropertyValue *, const QString &) {}

    // ---- Connection -----------------------------------------------------------------------
    virtual bool canListAndSelectConnections() { return false; }
    virtual const char *connectionHelpDescription() { return "The connection to use."; }
    virtual QStringList listConnections() { return {}; }
    virtual void selectConnection(const QString &connection);
    // Null unless the target lists connections; the stored one when listed, else the first.
    virtual QString getSelectedConnection();
    virtual bool connect(const QString &connection, bool flag) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    virtual bool isPresent() const { return false; }
    virtual bool canBeExternallyDisconnected() const { return false; }
    virtual bool hasBeenExternallyDisconnected() { return false; }
    // Once hasBeenExternallyDisconnected has answered true: what happened, in the user's words
    // ("The probe Generic FT2232 was disconnected"); empty when the target cannot tell.
    virtual QString externalDisconnectionReason() { return QString(); }
    // Makes the probe transfers of an operation running on another thread fail at once, for a
    // disconnect that does not wait for it; safe from any thread. Nothing by default (a
    // target without a probe link has no transfer that waits).
    virtual void cancelTransfers() {}
    // A transfer of the operation on another thread that waits for a probe that stopped
    // answering gives up at once (the user's Break behind it); one that the probe answers goes
    // on. Safe from any thread; nothing by default.
    virtual void abandonSilentWaits() {}
    virtual void setConnected(bool) {}
    // What the window's thread reads of the target while a worker owns its connection: the
    // worker's reads made for it (a target whose memory waits on a probe serves its reads
    // from here off the worker's thread; others ignore it).
    TargetReadCache &windowReads() { return m_windowReads; }
    // Makes one read the window wanted (on the worker's thread) and keeps its bytes or its
    // failure in windowReads().
    void readForWindow(const TargetReadCache::Read &read);
    // Makes a write kept from the window's thread (on the worker's thread); its failure passes on.
    void writeForWindow(const TargetReadCache::Write &write);
    // disconnect() and connect(getSelectedConnection(), true) when connected; false otherwise.
    bool reconnect();

    // ---- Run control ----------------------------------------------------------------------
    virtual bool isStopped() = 0;
    virtual bool debugBegin();
    virtual void debugEnd();
    virtual void reset(bool forDownload, bool flag) = 0;
    virtual void go() = 0;
    virtual void start(bool flag, unsigned address) = 0;
    virtual bool attach() { return executeAttachScript(); }
    virtual void step() = 0;
    virtual void stop() = 0;
    virtual void clear() = 0;
    virtual unsigned cycleCount() const { return 0; }
    virtual int getNumInterrupts() { return 0; }
    virtual void getInterruptInformation(unsigned, unsigned &, QString &, QString &) {}
    virtual void raiseInterrupt(int) {}

    // ---- Memories and registers -----------------------------------------------------------
    virtual TargetMemoryInterface *codeMemory() = 0;
    virtual TargetMemoryInterface *dataMemory() = 0;
    virtual TargetMemoryInterface *eeMemory() { return nullptr; }
    virtual QStringList allMemoryInterfaces() { return {}; }
    virtual void selectMemoryInterface(const QString &) {}
    virtual TargetMemoryInterface *getSelectedMemoryInterface() { return codeMemory(); }
    virtual void flushMemoryInterfaces() {}
    virtual TargetRegisterInterface *registers() { return nullptr; }

    // ---- Capabilities and identity ---------------------------------------------------------
    virtual bool isCompatibleWith(const QString &) const { return true; }
    virtual unsigned capabilities() const { return capabilityBits; }
    virtual void setCapability(unsigned bits, bool on);
    virtual bool loaderEraseAll() const;
    // The name of the built-in image that shows the target: "GenericChipSelected" while
    // connected, "GenericChip" otherwise (the views turn it into a pixmap).
    virtual QString getObjectPixmap(bool) const;
    virtual bool getObjectBold() const { return isConnected(); }
    virtual std::uint64_t serialNumber() const { return 0; }
    // "%08x" of the address.
    virtual QString addressString(unsigned address);
    virtual void syncSettingsWithProject(ProjectElement *element, const QString &configuration);

    // ---- Load bracket ---------------------------------------------------------------------
    virtual void loadBeginInitial() {}
    virtual void loadEndFinal() {}
    // Nested; the outermost loadBegin clears the erased-range sets and calls loadBeginInitial,
    // the outermost loadEnd calls loadEndFinal (the count stays right when that throws).
    void loadBegin();
    void loadEnd();

    // ---- Load-file operations -------------------------------------------------------------
    // Whole-file operations open one load-bracket level and one log group; a cancel becomes
    // HException with the operation's cancel text ("Download cancelled", ...), any other
    // failure is reported ("Download failed", ...) and passed on.
    virtual void downloadLoadFile(LoadFileInterface *loadFile, const char *fileName, bool patched,
                                  bool differential);
    virtual bool verifyLoadFile(LoadFileInterface *loadFile, const char *fileName, bool patched,
                                bool differential);
    virtual void eraseLoadFile(LoadFileInterface *loadFile, const char *fileName, bool patched,
                               bool differential);
    // Appends the new sections to uploaded as they are read (those read before a failure
    // stay): code sections with add, which uploaded owns, EEPROM sections with addee, which the
    // load-file model leaves to the caller to free.
    virtual void uploadLoadFile(LoadFileInterface *loadFile, const char *fileName, LoadFileSections &uploaded);
    // Throws HException "The 0x%08X - 0x%08X load section does not fit the target
    // description." for the first section that no single memory range holds.
    virtual void checkLoadFileFits(LoadFileInterface *loadFile);
    virtual void patchLoadFile(LoadFileInterface *) {}

    // Section-level workers; a null memory does nothing. Exceptions pass on.
    void downloadSections(TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                          const LoadFileSectionList &sections, unsigned long total, bool patched,
                          bool differential);
    bool verifySections(TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                        const LoadFileSectionList &sections, unsigned long total, bool patched,
                        bool differential);
    void eraseSections(TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                       const LoadFileSectionList &sections, unsigned long total, bool patched,
                       bool differential, bool forDownload);
    void lockSections(TargetMemoryInterface *memory, const LoadFileSectionList &sections, unsigned long total);
    void unlockSections(TargetMemoryInterface *memory, const LoadFileSectionList &sections, unsigned long total);
    // Appends one new section (owning its bytes) per section to uploaded.
    void uploadSections(TargetMemoryInterface *memory, const LoadFileSectionList &sections,
                        unsigned long total, LoadFileSectionList &uploaded);
    void checkSectionsFit(TargetMemoryInterface *memory, const LoadFileSectionList &sections);

    // Range, one-memory and all-memories operations.
    virtual void eraseBytes(TargetMemoryInterface *memory, AddressRanges *erasedRanges, unsigned address,
                            unsigned length);
    virtual void lockBytes(TargetMemoryInterface *memory, unsigned address, unsigned length);
    virtual void unlockBytes(TargetMemoryInterface *memory, unsigned address, unsigned length);
    virtual void eraseAll(TargetMemoryInterface *memory, const QString &memoryName);
    virtual void lockAll(TargetMemoryInterface *memory, const QString &memoryName);
    virtual void unlockAll(TargetMemoryInterface *memory, const QString &memoryName);
    virtual void eraseAll();
    virtual void lockAll();
    virtual void unlockAll();
    // Throws HException "Blank check not possible on this target interface" here.
    virtual bool blankCheckAll();

    // ---- Target scripts and menu entries --------------------------------------------------
    // Each runs the target script file followed by the event's project snippet; true when
    // there is no snippet or it ran without error.
    virtual bool executeResetScript(bool forDownload);
    virtual bool executeDebugInterfaceResetScript();
    virtual bool executeAttachScript();
    virtual bool executeRunScript();
    virtual bool executeStopScript();
    virtual bool executeDebugBeginScript();
    virtual bool executeDebugEndScript();
    virtual bool executeConnectScript();
    virtual bool executeDisconnectScript();
    virtual QStringList getMenuEntries();
    virtual void executeMenuEntry(const QString &label);
    // The text of the project's target script file, or null. Throws HException "Cannot open
    // <path>" when the file cannot be read.
    QString targetScript();

    // ---- Project binding ------------------------------------------------------------------
    // Null without a bound project or configuration; expanded: with the build macros.
    QString propertyValue(const PropertyClass *property, bool expanded) const;
    // The project's "Target" property in "Common"; null without a project.
    QString targetPropertyValue() const;
    QString memoryMapFile();
    std::shared_ptr<MemoryMap> memoryMap(QString &fileName);
    // Adds one range per memory segment of the map that has a start and a non-zero size, in the
    // map's order, so that a memory described by the map can be fit-checked against it.
    static void addMemoryMapSegments(const MemoryMap &map, AddressRanges &ranges);

    // ---- Small accessors ------------------------------------------------------------------
    void progressing() const { progressingCallback(); }
    void setProgressing(void (*callback)()) { progressingCallback = callback ? callback : noProgress; }
    void setDeviceId(const QString &id) { deviceIdValue->setValue(id); }
    QString deviceId() const { return deviceIdValue->toString(); }
    void setLoaderEraseAll(bool on) { loaderEraseAllValue->setValue(on ? QStringLiteral("Yes") : QStringLiteral("No")); }
    const QString &targetName() const { return name; }
    void setTargetName(const QString &text) { name = text; }
    int loadNestingLevel() const { return loadNesting; }
    bool isDebugging() const { return debugging; }
    ProjectElement *boundProjectElement() const { return projectElement; }
    const QString &boundConfiguration() const { return configuration; }
    AddressRanges &erasedCodeRangeSet() { return erasedCodeRanges; }
    AddressRanges &erasedEERangeSet() { return erasedEERanges; }
    TargetInterfaceHelperFunctions *callbacks() const { return hostCallbacks; }

protected:
    // The one script operation of the table behind executeResetScript and the others.
    bool runTargetScript(const PropertyClass *property, const char *startMessage, const char *groupTitle);
    // Runs script source in a log group of its own (title, then the start message) and closes
    // the group, as failed with the script's message when the script fails; the failure passes
    // on (the host's HException, or false).
    bool runGroupedScript(const QString &title, const QString &startMessage, const QString &source);
    // The property class of a target-script snippet by save name, from the build properties.
    static const PropertyClass *scriptProperty(const char *saveName);
    // Whole-file and range operations share this frame: one bracket level and one group
    // around work; a cancel becomes HException(cancelText) after the report.
    template <typename Work>
    void guarded(const QString &title, const char *cancelText, const char *failureText, Work work);
    // The per-section report of download, verify, erase, lock and unlock.
    void sectionReport(const char *unnamed, const char *named, const char *sectionName,
                       unsigned address, unsigned length);
    bool excluded(const char *sectionName) const;

public:
    // The texts and memory calls of erase, lock or unlock (TargetLoadFileOperations.cpp).
    struct MemoryOperation;

protected:
    // The four levels of erase, lock and unlock, each one loop over an operation's row.
    void operateOnSections(const MemoryOperation &op, TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                           const LoadFileSectionList &sections, unsigned long total, bool patched, bool differential,
                           bool forDownload);
    void operateOnRange(const MemoryOperation &op, TargetMemoryInterface *memory, AddressRanges *erasedRanges,
                        unsigned address, unsigned length);
    void operateOnMemory(const MemoryOperation &op, TargetMemoryInterface *memory, const QString &memoryName);
    void operateOnAllMemories(const MemoryOperation &op);
    // One erase fragment at address: skipped inside a span erased in this bracket, skipped when a
    // differential compare finds the bytes already there, else erased and recorded. Its length.
    unsigned eraseFragment(TargetMemoryInterface *memory, AddressRanges *erasedRanges, unsigned address,
                           unsigned remaining, const unsigned char *data, bool differential, bool forDownload);

    static void noProgress() {}

    QString name;
    unsigned capabilityBits;
    PropertyClass *deviceIdClass;
    PropertyValue *deviceIdValue;
    PropertyClass *loaderEraseAllClass;
    PropertyValue *loaderEraseAllValue;
    PropertyClass *noLoadSectionsClass;
    PropertyValue *noLoadSectionsValue;
    PropertyClass *connectionClass;
    PropertyValue *connectionValue;
    ProjectElement *projectElement = nullptr;
    QString configuration;
    TargetInterfaceHelperFunctions *hostCallbacks;
    int loadNesting = 0;
    AddressRanges erasedCodeRanges;
    AddressRanges erasedEERanges;
    bool debugging = false;
    QStringList menuEntries;
    void (*progressingCallback)() = noProgress;
    TargetReadCache m_windowReads;

private:
    // The script methods, one function a row of scriptMethods (ids 10 to 39).
    static const ScriptMethodRow<TargetInterface> scriptMethods[];
    void scriptReset(const ESHostCall &call);
    void scriptIsStopped(const ESHostCall &call);
    void scriptStop(const ESHostCall &call);
    void scriptGo(const ESHostCall &call);
    void scriptPeekByte(const ESHostCall &call);
    void scriptPokeByte(const ESHostCall &call);
    void scriptPeekWord(const ESHostCall &call);
    void scriptPokeWord(const ESHostCall &call);
    void scriptPeekUint16(const ESHostCall &call);
    void scriptPokeUint16(const ESHostCall &call);
    void scriptPokeUint32(const ESHostCall &call);
    void scriptPeekUint32(const ESHostCall &call);
    void scriptPeekBytes(const ESHostCall &call);
    void scriptPokeBytes(const ESHostCall &call);
    void scriptPeekMultUint16(const ESHostCall &call);
    void scriptPokeMultUint16(const ESHostCall &call);
    void scriptPeekMultUint32(const ESHostCall &call);
    void scriptPokeMultUint32(const ESHostCall &call);
    void scriptEraseBytes(const ESHostCall &call);
    void scriptDelay(const ESHostCall &call);
    void scriptMessage(const ESHostCall &call);
    void scriptError(const ESHostCall &call);
    void scriptReadBinary(const ESHostCall &call);
    void scriptWriteBinary(const ESHostCall &call);
    void scriptSetDeviceTypeProperty(const ESHostCall &call);
    void scriptGetProjectProperty(const ESHostCall &call);
    void scriptPeekBinary(const ESHostCall &call);
    void scriptPokeBinary(const ESHostCall &call);
    void scriptGetTargetProperty(const ESHostCall &call);
    void scriptSetTargetProperty(const ESHostCall &call);
    // The data memory the memory methods use; HException when the target has none.
    TargetMemoryInterface &scriptMemory();
    // The listed property value of the save name, or null.
    PropertyValue *listedProperty(const QString &saveName);
};
