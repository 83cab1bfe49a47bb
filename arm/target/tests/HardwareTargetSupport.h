// A probe target and a debug interface without a wire, for the hardware target's tests: the
// debug interface records what it is asked to do, answers the identification code it is given,
// and reaches an emulated ETM and ETB for the trace registers.
#pragma once

#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "tests/emulated/EmulatedEtm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class FakeProbeTarget;

// What the next debug interface the target makes is like.
struct FakeDebugInterfacePlan
{
    // With false, createDebugInterface returns null and a connect is expected to fail with "No ARM
    // debug interface".
    bool make = true;                // false: the family has no interface for the type and core
    // The default is the code that the tests' device list names; 0 and 0xFFFFFFFF are the values
    // an identifying connect must refuse.
    unsigned long idcode = 0x3F0F0F0F;
    // Null means that the interface offers no name, which leaves the naming to the device list or,
    // failing that, to the bare code.
    const char *deviceName = nullptr;
    QString connectThrows;           // a text: connect throws HException with it
    // As with connectThrows, an empty text means no exception; otherwise reset throws after its
    // event has been noted.
    QString resetThrows;
    bool canAttach = true;
    bool canCycleCount = false;
};

// Calls whose order or presence matters to a test leave an event; the remaining ones are silent so
// that exact comparisons of the list stay short. Making one raises the probe's liveInterfaces and
// deleting it lowers the count again.
class FakeARMDebugInterface final : public ARMDebugInterface
{
public:
    FakeARMDebugInterface(FakeProbeTarget *target, const FakeDebugInterfacePlan &plan);
    ~FakeARMDebugInterface() override;

    void connect(unsigned long *idcode) override;
    // Only records the call. Deletion is a separate event, so a test can tell that the target does
    // both, and in which order.
    void disconnect() override { note("disconnect"); }
    const char *deviceName() override { return plan.deviceName; }
    unsigned long idcode() override { return plan.idcode; }
    void setNSRST(bool level) override { note(QStringLiteral("nSRST %1").arg(int(level))); }
    void runTestIdle() override { note("runTestIdle"); }
    void reset() override;
    void reset2() override { note("reset2"); }
    void go() override { note("go"); }
    void step() override { note("step"); }
    void stop() override { note("stop"); }
    bool goBreakAt(unsigned, unsigned) override { return true; }
    void attach() override { note("attach"); }
    // Leaves both references as the caller set them, so a caller has to initialise them before
    // polling.
    void poll(bool &, bool &) override {}
    // Null stands for "no breakpoint available"; nothing is allocated, so
    // resetAllocatedBreakpoints has nothing to release.
    ARMRangedBreakpoint *createBreakpoint(unsigned, unsigned, unsigned, unsigned, int, unsigned) override
    {
        return nullptr;
    }
    void resetAllocatedBreakpoints() override {}
    void commWriteWords(unsigned, const unsigned long *, unsigned, bool) override {}
    void commReadWords(unsigned, unsigned long *, unsigned) override {}
    bool commReadReady() override { return false; }
    bool hasVectorCatch() override { return false; }
    void setVectorCatch(unsigned) override {}
    unsigned getVectorCaught() override { return 0; }
    bool hasInterruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    void debugBegin() override { note("debugBegin"); }
    void debugEnd() override { note("debugEnd"); }
    void pokeBytes(unsigned, unsigned, const unsigned char *) override {}
    // Writes are dropped and reads give zeros, so a value poked earlier does not come back.
    // Filling the buffer keeps callers from reading uninitialised bytes.
    void peekBytes(unsigned, unsigned n, unsigned char *data) override { std::fill(data, data + n, 0); }
    void downloadBytes(unsigned, unsigned, const unsigned char *) override {}
    void uploadBytes(unsigned, unsigned n, unsigned char *data) override { std::fill(data, data + n, 0); }
    void pokeMultUint16(unsigned, unsigned, const unsigned short *) override {}
    // Here n counts halfwords, and in peekMultUint32 words. The fill advances by element, so n
    // must not be turned into a byte count.
    void peekMultUint16(unsigned, unsigned n, unsigned short *v) override { std::fill(v, v + n, 0); }
    void pokeMultUint32(unsigned, unsigned, const unsigned int *) override {}
    void peekMultUint32(unsigned, unsigned n, unsigned int *v) override { std::fill(v, v + n, 0); }
    void pokeWord(unsigned, unsigned long long) override {}
    unsigned long long peekWord(unsigned) override { return 0; }
    bool canAttach() const override { return plan.canAttach; }
    bool canCycleCount() const override { return plan.canCycleCount; }
    // Answers the same count even when the plan says that cycles cannot be counted; canCycleCount
    // is the place to ask first.
    unsigned cycleCount() override { return 1234; }
    // Reports the debug state at once whatever the argument, so a test never waits for a timeout.
    bool waitForDebugState(int) override { return true; }
    void resetDebugInterface2() override { note("resetDebugInterface2"); }
    void preGetRegister(unsigned reg) override { note(QStringLiteral("preGetRegister %1").arg(reg)); }
    unsigned getETMRegister(unsigned reg) override;
    void setETMRegister(unsigned reg, unsigned value) override;
    unsigned getETBRegister(unsigned reg) override;
    void setETBRegister(unsigned reg, unsigned value) override;
    void getETBData(unsigned count, unsigned *words) override;
    bool executeMCR(unsigned cp, unsigned op1, unsigned crn, unsigned crm, unsigned op2, unsigned long value) override;
    bool executeMRC(unsigned cp, unsigned op1, unsigned crn, unsigned crm, unsigned op2, unsigned long &value) override;

    // A copy taken at construction. Changing the probe's plan later has no effect on this
    // interface; the target has to disconnect and connect to get one with the new plan.
    FakeDebugInterfacePlan plan;

private:
    // Puts "debug " before the text, which separates these entries from those the probe target
    // writes itself.
    void note(const QString &event);
    // Not owned, and used up to the last line of the destructor, so the probe must outlive the
    // interface.
    FakeProbeTarget *probe;
};

// A probe family whose debug interfaces are FakeARMDebugInterface objects. Everything the
// hardware target leaves to its families answers plainly and is recorded in events.
class FakeProbeTarget : public ARMHardwareTargetInterface
{
public:
    explicit FakeProbeTarget(TargetInterfaceHelperFunctions *host);
    ~FakeProbeTarget() override;

    // Records the type asked for and the event even when the plan makes it return null. The new
    // object is handed over as a raw pointer, for the hardware target to delete.
    ARMDebugInterface *createDebugInterface(const QString &connection, DebugInterfaceType type,
                                            ARM::ARMCoreType coreType) override;
    // Read at each call, so a test can switch the property on between two getProperties calls on
    // the same target.
    bool hasTIF() override { return tif; }

    // ---- what the families supply: plain answers ------------------------------------------
    void go() override { events << "target go"; }
    void start(bool, unsigned) override {}
    void step() override {}
    void stop() override {}
    void pokeBytes(unsigned, unsigned, const unsigned char *) override {}
    // Zeros for any address, with the pokes above dropped: the target has no memory behind it.
    void peekBytes(unsigned, unsigned n, unsigned char *data) override { std::fill(data, data + n, 0); }
    void enableSoftwareBreakpoints(bool) override {}
    ARMBreakpoint *addBreakpoint(unsigned, unsigned, unsigned, unsigned, int, unsigned, bool) override
    {
        return nullptr;
    }
    void removeBreakpoint(ARMBreakpoint *) override {}
    void commWriteWords(unsigned, const unsigned long *, unsigned, bool) override {}
    void commReadWords(unsigned, unsigned long *, unsigned) override {}
    bool commReadReady() override { return false; }
    void poll(bool &, bool &) override {}
    bool gowait(unsigned) override { return true; }
    bool hasInterruptsEnabled() override { return false; }
    bool interruptsEnabled() override { return true; }
    void setInterruptsEnabled(bool) override {}
    bool hasVectorCatch() override { return false; }
    unsigned getVectorCatch() override { return 0; }
    void setVectorCatch(unsigned) override {}
    unsigned getVectorCaught() override { return 0; }
    QString targetInterfaceImplementation() override { return QStringLiteral("fake probe"); }
    // Recorded without nesting or state of its own: a begin and its ends appear in the list just
    // as they were called.
    void beginDebugAccess() override { events << "beginDebugAccess"; }
    void endDebugAccess(int alwaysRun) override { events << QStringLiteral("endDebugAccess %1").arg(alwaysRun); }
    bool getCPRegister(unsigned cp, unsigned op1, unsigned op2, unsigned crn, unsigned crm, unsigned &value) override;
    bool setCPRegister(unsigned cp, unsigned op1, unsigned op2, unsigned crn, unsigned crm, unsigned value) override;
    void setMaximumJTAGFrequency(unsigned hz) override;

    // ---- the JTAG primitives: recorded ---------------------------------------------------
    void selectDevice(unsigned a, unsigned b, unsigned c, unsigned d) override
    {
        events << QStringLiteral("selectDevice %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d);
    }
    void packScanChain(unsigned, unsigned, unsigned) override {}
    unsigned unpackScanChain(unsigned, unsigned) override { return 0; }
    void fillScanChain(bool, unsigned, unsigned) override {}
    void scanIR(unsigned, unsigned) override {}
    void scanDR(unsigned, unsigned) override {}
    void setTMS(unsigned) override {}
    void setTDI(unsigned) override {}
    unsigned getTDO() override { return 0; }
    void cycleTCK() override {}
    using TargetJTAGInterface::cycleTCK;
    void trst() override { events << "trst"; }
    void runTestIdle() override { events << "runTestIdle"; }

    // Set this before connect, since createDebugInterface hands it on and the interface keeps its
    // own copy.
    FakeDebugInterfacePlan plan;
    bool tif = false;
    // True makes setMaximumJTAGFrequency record the frequency as a family with its own override
    // would; false lets the base class's behaviour through.
    bool overridesFrequency = false;
    // Shared by the target and its debug interfaces, so the order between their calls can be
    // compared. Tests clear it just before the step they look at.
    QStringList events;
    // The ETM and ETB that the debug interfaces reach.
    EmulatedEtmRegisters etm;
    // Belongs to the probe, so a test can fill or replace it while connected; the interface
    // reaches the current contents at each access.
    EmulatedEtb etb{256};
    // Must be back at 0 after a failed connect; anything else means that the target kept or leaked
    // an interface.
    int liveInterfaces = 0;
    // Starts as ARM7TDI, so this value alone does not prove that an interface was asked for; the
    // createDebugInterface event does.
    DebugInterfaceType madeForType = ARM7TDI;
};
