// Shared pieces of the ARM target tests: a hardware-style test target that records what it is
// asked to do and answers the debug channel from a queue, an ARM7TDMI board on the instruction-set simulator
// (RAM, flash behind a controller, the DCC on CP14) behind the same target base, the loader and
// program built from source with arm-none-eabi-gcc, and an ARM project of the project model.
#pragma once

#include "arm/isa/sim/ARMSimulator.h"
#include "arm/target/ARMDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "target/SimulatedFlashMemory.h"
#include "target/tests/TargetTestSupport.h"
#include "toolchain/tests/ARMRulesSupport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <vector>

// A hardware-style ARM target over a byte memory: run control and breakpoints are recorded in
// events ("reset 1 0", "start 40000000", "stop", "addBreakpoint 0 4 hw", "gowait 100", ...), the
// debug channel records the words written and answers reads from replies.
class TestARMTarget : public ARMHardwareTargetInterface
{
public:
    explicit TestARMTarget(TargetInterfaceHelperFunctions *host, unsigned memoryBase = 0,
                           unsigned memorySize = 0x1000, int capabilities = 0xA97F);
    ~TestARMTarget() override;

    bool connect(const QString &, bool) override;
    void disconnect() override { setConnected(false); }
    bool isStopped() override { return stopped; }
    void reset(bool forLoader, bool runScript) override;
    void go() override;
    void start(bool setPC, unsigned address) override;
    void step() override {}
    void stop() override;

    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;
    // The rest of the memory is built on the two above, as for any byte memory (the probe
    // targets' forms need a debug interface, which this target has none of).
    void downloadBytes(unsigned a, unsigned n, const unsigned char *d) override { TargetMemoryInterface::downloadBytes(a, n, d); }
    void uploadBytes(unsigned a, unsigned n, unsigned char *d) override { TargetMemoryInterface::uploadBytes(a, n, d); }
    bool verifyBytes(unsigned a, unsigned n, const unsigned char *d) override { return TargetMemoryInterface::verifyBytes(a, n, d); }
    void pokeMultUint16(unsigned a, unsigned n, const unsigned short *v) override { TargetMemoryInterface::pokeMultUint16(a, n, v); }
    void peekMultUint16(unsigned a, unsigned n, unsigned short *v) override { TargetMemoryInterface::peekMultUint16(a, n, v); }
    void pokeMultUint32(unsigned a, unsigned n, const unsigned *v) override { TargetMemoryInterface::pokeMultUint32(a, n, v); }
    void peekMultUint32(unsigned a, unsigned n, unsigned *v) override { TargetMemoryInterface::peekMultUint32(a, n, v); }
    void pokeWord(unsigned a, unsigned long long v) override { TargetMemoryInterface::pokeWord(a, v); }
    unsigned long long peekWord(unsigned a) override { return TargetMemoryInterface::peekWord(a); }
    unsigned executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3, unsigned sp,
                             int timeout, unsigned *r1Out = nullptr) override
    {
        return ARMTargetInterface::executeFunction(address, r0, r1, r2, r3, sp, timeout, r1Out);
    }
    void clear() override { ARMTargetInterface::clear(); }
    void applyBreakpoints() override {}
    void startupComplete() override {}
    bool getCPRegister(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned &) override { return false; }
    bool setCPRegister(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned) override { return false; }
    bool getCPRegister(unsigned, unsigned, unsigned, unsigned long long &) override { return false; }
    bool setCPRegister(unsigned, unsigned, unsigned, unsigned long long) override { return false; }
    bool hasChainedBreakPointPair() override { return false; }

    void dump() override {}
    void enableSoftwareBreakpoints(bool) override {}
    ARMBreakpoint *addBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                                 int ignoreCount, unsigned flags, bool hardware) override;
    void removeBreakpoint(ARMBreakpoint *breakpoint) override;
    void commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool noSync) override;
    void commReadWords(unsigned count, unsigned long *words, unsigned timeout) override;
    bool commReadReady() override { return !replies.empty(); }
    void poll(bool &stopped, bool &commDataReady) override;
    bool gowait(unsigned timeout) override;
    bool hasInterruptsEnabled() override { return false; }
    bool interruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    unsigned getVectorCatchSupport() override { return 0; }
    bool hasVectorCatch() override { return false; }
    unsigned getVectorCatch() override { return 0; }
    void setVectorCatch(unsigned) override {}
    unsigned getVectorCaught() override { return 0; }
    QString targetInterfaceImplementation() override { return QStringLiteral("test implementation"); }
    QString targetInterfaceType() override { return QStringLiteral("test type"); }
    ExecutionCounts getCounts() override { return {}; }
    std::vector<unsigned> getTrace() override { return {}; }
    void beginDebugAccess() override;
    void endDebugAccess(int alwaysRun) override;
    int loaderTimeout() override { return 2000; }
    int loaderEraseAllTimeout() override { return 20000; }

    // No probe: no debug interface to make and no JTAG chain.
    ARMDebugInterface *createDebugInterface(const QString &, DebugInterfaceType, ARM::ARMCoreType) override
    {
        return nullptr;
    }
    void selectDevice(unsigned, unsigned, unsigned, unsigned) override {}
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

    // Hardware script methods: with a debug interface, its rows and its call; without one the
    // whole table, each call recorded as "script <id> <argument count>" and answering the id.
    void installScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    unsigned base;
    QByteArray memory;
    QStringList events;
    bool stopped = true;
    int debugAccessDepth = 0;
    // What gowait answers; what it does to the current register file before it answers.
    bool gowaitResult = true;
    std::function<void(ARMRegisters &)> onGowait;
    // The channel: words the host wrote, replies it reads (an empty queue throws HException
    // "no reply"), and a hook run on every word written.
    std::vector<unsigned long> written;
    std::deque<unsigned long> replies;
    std::function<void(unsigned long)> onWrite;
    ARMDebugInterface *debugInterface = nullptr;
    // Memory writes are recorded as "poke <address hex> <length>"; dropWrites loses them.
    bool recordPokes = false;
    bool dropWrites = false;
};

// The test board: an ARM7TDMI on the simulator with RAM at 0x40000000 (32 KiB), a simulated
// flash of 64 KiB at 0 in 4 KiB sectors read like memory and programmed only through the flash
// controller at 0xE0000000 (see tests/data/dccloader/board.h), and the DCC on CP14. The host's
// own writes to flash fail: only a loader can program it. The core runs while the host waits
// in gowait and on the debug channel.
class BoardCore;

class ARM7BoardTarget : public TestARMTarget
{
public:
    static constexpr unsigned kFlashBase = 0x00000000;
    static constexpr unsigned kFlashSize = 0x10000;
    static constexpr unsigned kSectorSize = 0x1000;
    static constexpr unsigned kRamBase = 0x40000000;
    static constexpr unsigned kRamSize = 0x8000;

    explicit ARM7BoardTarget(TargetInterfaceHelperFunctions *host);
    ~ARM7BoardTarget() override;

    void reset(bool forLoader, bool runScript) override;
    void go() override;
    void start(bool setPC, unsigned address) override;
    void stop() override;
    bool isStopped() override { return !running; }
    void setRegisterSet(int index) override;

    // RAM and flash; HException "cannot write flash at 0x%08x without a loader" for flash.
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;

    void commWriteWords(unsigned count, const unsigned long *words, unsigned timeout, bool noSync) override;
    void commReadWords(unsigned count, unsigned long *words, unsigned timeout) override;
    bool commReadReady() override;
    bool gowait(unsigned timeout) override;

    SimulatedFlashMemory flash;
    std::vector<unsigned char> ram;
    // DCC words each way, counted.
    unsigned wordsToTarget = 0;
    unsigned wordsFromTarget = 0;

private:
    friend class BoardCore;
    // Runs the core until done() or a breakpoint stops it, or timeout ms pass; true when done()
    // held.
    template <typename Done>
    bool runUntil(Done done, unsigned timeout);

    std::unique_ptr<BoardCore> core;
    bool running = false;
};

// The DCC loader and a program for the board, built from tests/data with arm-none-eabi-gcc,
// with the program's flash image and RAM block made by arm-none-eabi-objcopy.
class BoardPrograms
{
public:
    // blobSize: bytes of the program's constant table; ramBlock: give the program a block
    // loaded into RAM inside the loader's own area.
    explicit BoardPrograms(unsigned blobSize = 20000, bool ramBlock = false);

    bool ok() const { return m_ok; }
    QString loader() const { return m_dir.filePath("loader.elf"); }
    QString program() const { return m_dir.filePath("program.elf"); }
    // objcopy -O binary --gap-fill 0xff of the program's flash sections.
    QByteArray flashImage() const;
    // objcopy -O binary of the RAM block (empty without one).
    QByteArray ramBlock() const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// An ARM project of the project model with the ARM rules, configurations "Debug" (the target's)
// and more made on request, properties set per configuration.
class ARMProject
{
public:
    ARMProject();
    void set(const char *saveName, const QString &value, const char *configuration = "Common");
    ProjectElement *configuration(const char *name);

    ARMWorld world;
    ProjectElement *project() const { return world.project; }
};
