// Helpers shared by the simulator target tests: the cores the tests run (with their compiler
// options, memory simulation parameter and qemu machine), test programs built from
// tests/data/sim with arm-none-eabi-gcc, and a connected simulator target over the memory
// plug-in with the project that configures it.
#pragma once

#include "ARMTargetTestSupport.h"

#include "arm/isa/sim/CM3Simulator.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "foundation/HException.h"

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

// The memory plug-in as the build makes it.
QString armSimMemoryPlugin();

struct SimCore
{
    const char *name;          // for test names
    const char *architecture;  // the project's arm_architecture
    const char *coreType;      // arm_core_type
    const char *cpu;           // -mcpu
    bool cortexM;
    const char *qemuMachine;
    const char *qemuCpu;       // -cpu, or null for the machine's own
};

// Cortex-M3, Cortex-M4, ARM7TDMI, ARM926EJ-S, ARM1136J-S.
const std::vector<SimCore> &simCores();
const SimCore &simCore(const char *name);

// The memory simulation parameter for a core's programs: flash at 0 and RAM at 0x20000000 for
// the Cortex-M programs, 1 MiB of RAM at 0 for the classic ones.
QString simMemoryParameter(const SimCore &core);

struct SimProgram
{
    bool ok = false;
    QString error;
    QString elf;
    QByteArray image; // objcopy -O binary, loaded at 0
    std::map<QByteArray, unsigned> symbols;
    unsigned symbol(const char *name) const;
};

// Builds the start-up code of the core's kind (unless the sources bring their own) with the
// given files of tests/data/sim (or absolute paths) into dir.
SimProgram buildSimProgram(const QTemporaryDir &dir, const SimCore &core, const QStringList &sources,
                           const QString &stem = QStringLiteral("p"), bool ownStartup = false);

// Runs the program under qemu-system-arm (by instruction count) with gdb-multiarch executing
// the script's commands after connecting; gdb's standard output, or an empty text with the
// error set.
QByteArray runUnderQemu(const SimCore &core, const SimProgram &program, const QStringList &gdbCommands,
                        QString &error);

// The message of the HException that call raises, or an empty text.
template <class Call> QString errorOf(Call &&call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

// A host whose updateUI runs a hook.
class UIHost : public RecordingHost
{
public:
    void updateUI() override
    {
        ++updates;
        if (onUpdateUI)
            onUpdateUI();
    }
    unsigned updateUICallsToSkip() override { return skipCalls; }
    std::function<void()> onUpdateUI;
    int updates = 0;
    unsigned skipCalls = 0; // the answer of updateUICallsToSkip
};

// A simulator target configured by an ARM project for a core.
class SimSession
{
public:
    explicit SimSession(const SimCore &core, const QString &parameter = QString(),
                        const QString &plugin = armSimMemoryPlugin());
    ~SimSession();

    // syncSettingsWithProject, then connect.
    void connect();
    // Builds the program for the session's core in dir, connects and downloads it.
    SimProgram start(const QTemporaryDir &dir, const QStringList &sources);
    // Writes the program's image at 0 through the debugger path and resets the core.
    void download(const SimProgram &program);
    // Runs to the program's exit trap "finished" (an execution breakpoint there); false when
    // maxKiloInstructions x 1000 instructions did not get there.
    bool runToFinished(const SimProgram &program, unsigned maxKiloInstructions = 20000);

    ARMRegisters &registers() { return *target->registers2(); }
    unsigned word(unsigned address) { return unsigned(target->peekWord(address)); }

    const SimCore &core;
    ARMProject project;
    UIHost host;
    std::unique_ptr<ARMSimulatorTargetInterface> target;
};
