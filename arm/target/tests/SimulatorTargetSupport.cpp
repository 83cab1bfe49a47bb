/*
 * Builds small test programs with the ARM cross toolchain and runs them either in a simulator
 * session or under qemu driven by gdb. One row of the core table supplies the compiler flag, the
 * project settings, the memory map and the qemu machine, so both ways of running simulate matching
 * cores. A built program carries its flat image and a symbol map, through which tests find the
 * variables and the stop address. A session has to be connected before an image is downloaded, and
 * the image downloaded before it is run.
 */
#include "SimulatorTargetSupport.h"

#include "tests/common/TestUtil.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dravo::test;

QString armSimMemoryPlugin()
{
    return QStringLiteral(DRAVO_BINARY_DIR "/plugins/libarmsimmemory.so");
}

const std::vector<SimCore> &simCores()
{
    // Static, so the references that simCore hands out stay valid for the whole test run. A null
    // last field leaves out qemu's -cpu option, and the machine's default CPU is used.
    static const std::vector<SimCore> cores = {
        {"CortexM3", "v7M", "Cortex-M3", "cortex-m3", true, "lm3s6965evb", nullptr},
        {"CortexM4", "v7EM", "Cortex-M4", "cortex-m4", true, "lm3s6965evb", "cortex-m4"},
        // qemu has no ARM7TDMI: its ARMv4T code runs on the ARM926.
        {"ARM7TDMI", "v4T", "ARM7TDMI", "arm7tdmi", false, "versatilepb", "arm926"},
        {"ARM926EJS", "v5TE", "ARM926EJ-S", "arm926ej-s", false, "versatilepb", "arm926"},
        {"ARM1136JS", "v6", "ARM1136J-S", "arm1136j-s", false, "versatilepb", "arm1136"},
    };
    return cores;
}

const SimCore &simCore(const char *name)
{
    for (const SimCore &core : simCores())
        if (qstrcmp(core.name, name) == 0)
            return core;
    throw std::runtime_error(std::string("no such test core: ") + name);
}

QString simMemoryParameter(const SimCore &core)
{
    return core.cortexM ? QStringLiteral("ROM 0x00000000 0x40000;RAM 0x20000000 0x10000")
                        : QStringLiteral("RAM 0 0x100000");
}

unsigned SimProgram::symbol(const char *name) const
{
    // An unknown name throws instead of yielding 0, which could pass for a real address.
    const auto it = symbols.find(QByteArray(name));
    if (it == symbols.end())
        throw std::runtime_error(std::string("no symbol ") + name);
    return it->second;
}

SimProgram buildSimProgram(const QTemporaryDir &dir, const SimCore &core, const QStringList &sources,
                           const QString &stem, bool ownStartup)
{
    SimProgram program;
    const QString data = dataPath("sim/");
    program.elf = dir.filePath(stem + ".elf");
    const QString bin = dir.filePath(stem + ".bin");
    QStringList args = {QStringLiteral("-mcpu=") + core.cpu, "-O1", "-g", "-specs=nano.specs", "-specs=nosys.specs",
                        "-nostartfiles", "-o", program.elf};
    if (core.cortexM)
        args << "-mthumb" << "-T" << QStringLiteral(DRAVO_SOURCE_DIR "/arm/isa/tests/data/cortexm/link.ld");
    else
        args << "-marm" << "-T" << data + "classic.ld";
    // -nostartfiles drops the toolchain's own startup, so with ownStartup set the caller's sources
    // must bring the entry code.
    if (!ownStartup)
        args << data + (core.cortexM ? "cm_startup.c" : "classic_startup.S");
    for (const QString &source : sources)
        args << (source.startsWith('/') ? source : data + source);
    const auto step = [&](const QString &tool, const QStringList &a, QByteArray *out = nullptr) {
        const ToolResult r = runTool(tool, a);
        if (r.exitCode != 0) {
            program.error = tool + " " + a.join(' ') + ": " + QString::fromLocal8Bit(r.err);
            return false;
        }
        if (out)
            *out = r.out;
        return true;
    };
    QByteArray nm;
    // The order matters: objcopy and nm read the ELF that gcc writes. The first failure returns
    // with ok still false and error holding the command and its stderr.
    if (!step("arm-none-eabi-gcc", args) || !step("arm-none-eabi-objcopy", {"-O", "binary", program.elf, bin})
        || !step("arm-none-eabi-nm", {program.elf}, &nm))
        return program;
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // A line such as "00000100 T main" has three fields and stores 0x100 under main. Undefined
        // symbols are padded with blanks, split into more fields and are skipped. Of duplicate
        // names the last one wins.
        if (f.size() == 3)
            program.symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    QFile f(bin);
    if (!f.open(QIODevice::ReadOnly)) {
        program.error = "cannot read " + bin;
        return program;
    }
    program.image = f.readAll();
    program.ok = true;
    return program;
}

SimSession::SimSession(const SimCore &simulated, const QString &parameter, const QString &plugin)
    : core(simulated), target(std::make_unique<ARMSimulatorTargetInterface>(&host))
{
    project.set("arm_architecture", QLatin1String(core.architecture));
    project.set("arm_core_type", QLatin1String(core.coreType));
    project.set("arm_simulator_memory_simulation_filename", plugin);
    // Only a null parameter selects the default map; an empty but non-null string is passed on as
    // it is.
    project.set("arm_simulator_memory_simulation_parameter",
                parameter.isNull() ? simMemoryParameter(core) : parameter);
}

SimSession::~SimSession()
{
    if (target && target->isConnected())
        target->disconnect();
}

void SimSession::connect()
{
    // Settings reach the target here and not in the constructor, so a test may still change the
    // project between the two.
    target->syncSettingsWithProject(project.project(), "Debug");
    target->connect(QString(), false);
}

SimProgram SimSession::start(const QTemporaryDir &dir, const QStringList &sources)
{
    SimProgram program = buildSimProgram(dir, core, sources);
    if (program.ok) {
        connect();
        download(program);
    }
    return program;
}

void SimSession::download(const SimProgram &program)
{
    target->pokeBytes(0, unsigned(program.image.size()),
                      reinterpret_cast<const unsigned char *>(program.image.constData()));
    // Reset comes after the write because a Cortex-M core takes its initial SP and PC from the
    // vector table, which is part of the image.
    target->reset(true, false);
}

bool SimSession::runToFinished(const SimProgram &program, unsigned maxKiloInstructions)
{
    // Bit 0 marks Thumb code and is no part of the instruction's address, so it is cleared here
    // and in the PC compared below.
    const unsigned finished = program.symbol("finished") & ~1u;
    ARMBreakpoint *b = target->addBreakpoint(finished, core.cortexM ? 2 : 4, 0, 0xFFFFFFFFu, 0,
                                             ARMTargetInterface::BreakExecution, true);
    const bool stopped = target->gowait(maxKiloInstructions);
    target->removeBreakpoint(b);
    // False when the instruction budget runs out, and also when the run stopped anywhere other
    // than at finished, for example at another breakpoint.
    return stopped && (registers().getPC() & ~1u) == finished;
}

QByteArray runUnderQemu(const SimCore &core, const SimProgram &program, const QStringList &gdbCommands,
                        QString &error)
{
    QString options = QStringLiteral("-M ") + core.qemuMachine;
    if (core.qemuCpu)
        options += QStringLiteral(" -cpu ") + core.qemuCpu;
    // -icount: qemu's clock follows the instructions run, not the host's time.
    options += " -icount shift=0 -kernel " + program.elf + " -S -gdb stdio -nographic -monitor none -serial none";
    const QString qemu = dravo::test::qemuRemoteTarget(options);
    QStringList args = {"-q", "-batch", "-nx", "-ex", "set pagination off", "-ex", "set confirm off", "-ex",
                        "set remotetimeout 60", "-ex", qemu};
    for (const QString &command : gdbCommands)
        args << "-ex" << command;
    args << program.elf;
    const ToolResult r = runTool("gdb-multiarch", args, QByteArray(), 180000);
    if (r.exitCode != 0) {
        error = "gdb-multiarch: " + QString::fromLocal8Bit(r.err);
        return QByteArray();
    }
    return r.out;
}
