/*
 * Gives the main window tests a working session and reads a program's state in two ways that can
 * be compared. Session's constructor publishes its objects through the application's global
 * pointers, and its destructor takes them down again, window first. In a test, build() puts a
 * program where the debug start looks for it, connect() hands the simulator target to the window
 * and waitStopped() runs events until a stop. stopNow() then reads registers and frames from the
 * simulator and the ARM debugger, while gdbStop() fills the same structure by parsing gdb's
 * output.
 */
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/elf/ElfDwarfLoadFileFactory.h"
#include "foundation/ServiceScope.h"
#include "foundation/UserData.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/mainwindow/tests/WindowHostsEnvironment.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowGroup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Every test here finds the lower layers' hosts over the main window.
[[maybe_unused]] ::testing::Environment *const windowHosts =
    ::testing::AddGlobalTestEnvironment(new WindowHostsEnvironment);

} // namespace

namespace targettest {

namespace {

// Spelled as gdb prints them: gdbStop() keeps only these names from its output and stopNow() reads
// the same 17, so both fill the same map keys.
const QStringList registerNames = {"r0", "r1", "r2",  "r3",  "r4", "r5", "r6", "r7", "r8",
                                   "r9", "r10", "r11", "r12", "sp", "lr", "pc", "xpsr"};

// Cuts the return type and pointer stars off the debugger's function text, to leave a plain name
// as gdb prints it: 'char *name' gives '*name' after the last space, then 'name'.
QString bareName(const QString &function)
{
    const qsizetype space = function.lastIndexOf(QLatin1Char(' '));
    QString name = space < 0 ? function : function.mid(space + 1);
    while (name.startsWith(QLatin1Char('*')))
        name.remove(0, 1);
    return name;
}

} // namespace

SimCore an385Core()
{
    SimCore core = simCore("CortexM3");
    core.qemuMachine = "mps2-an385";
    core.qemuCpu = "cortex-m3";
    return core;
}

Stop gdbStop(const SimProgram &program, const QStringList &commands)
{
    Stop stop;
    QStringList script = commands;
    // These run last, so they show the state after the caller's commands; a register value that a
    // command printed earlier is overwritten in the map.
    script << QStringLiteral("info registers") << QStringLiteral("bt");
    QString error;
    const QByteArray out = runUnderQemu(an385Core(), program, script, error);
    if (!error.isEmpty()) {
        ADD_FAILURE() << error.toStdString();
        return stop;
    }
    // 'r1 0x1f 31' gives r1 and 1f, stored as 31; the column after the hexadecimal value is
    // ignored.
    static const QRegularExpression reg(QStringLiteral("^(\\w+)\\s+0x([0-9a-f]+)"));
    // '#1 0x000001a2 in main () at src/squares.c:18' gives main, src/squares.c and 18. The address
    // part may be missing, and a frame without a source position does not match and is left out.
    static const QRegularExpression frame(
        QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\S+) \\(.*\\) at (\\S+):(\\d+)"));
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        const QRegularExpressionMatch r = reg.match(line);
        if (r.hasMatch() && registerNames.contains(r.captured(1)))
            stop.registers[r.captured(1)] = r.captured(2).toUInt(nullptr, 16);
        const QRegularExpressionMatch f = frame.match(line);
        if (f.hasMatch())
            stop.frames.push_back({f.captured(1), QFileInfo(f.captured(2)).fileName(), f.captured(3).toInt()});
    }
    // The map holds a name once, so its size equals the list's only when each wanted register was
    // seen. The incomplete stop is still returned.
    if (stop.registers.size() != size_t(registerNames.size()))
        ADD_FAILURE() << "gdb printed no full register set:\n" << out.toStdString();
    return stop;
}

Session::Session()
{
    // Set before the settings are created, so that the user data root already lies in this
    // session's temporary directory.
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    builder = std::make_unique<GUIBuilder>();
    if (!builder->load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")))
        ADD_FAILURE() << builder->errorText().toStdString();
    // This global and the ones set below are plain pointers to objects the session owns, so the
    // destructor has to clear them.
    guiBuilder = builder.get();
    settings = std::make_unique<DravoOmbrelEnvironmentSettings>();
    environment = settings.get();
    dravoOmbrelEnvironmentSettings = settings.get();
    settings->setSaveSettings(false);
    settings->createEntries();
    installElfDwarfLoadFileFactory();

    sim = std::make_unique<SimSession>(simCore("CortexM3"));
    armDebugger = std::make_unique<ARMDebugger>(&callbacks);
    debugger = armDebugger.get();
    // The fixture builds the session's program itself; a debug start takes it as built.
    struct PrebuiltWindow : ARMDravoOmbrelWindow
    {
        // The call-back is not used: the true result alone tells the start that the program is
        // there.
        bool buildForDebug(ProjectElement *, const QString &, std::function<void(bool)>) override { return true; }
    };
    window = std::make_unique<PrebuiltWindow>();
    window->makeConnections();
    window->setDisplayEnabled(true);
    // The target reports to the window through the IDE's call-backs, as the IDE's target
    // factory makes it.
    sim->target = std::make_unique<ARMSimulatorTargetInterface>(ide::targetviews::targetCallbacks());
    // The debug start builds nothing here: the program is built by the test.
    settings->writeSetting(settings->buildBuildBeforeDebug, QStringLiteral("Yes"));
}

Session::~Session()
{
    // The window goes first, while the target it was given as a plain pointer and the objects
    // behind the globals still exist.
    window.reset();
    debugger = nullptr;
    armDebugger.reset();
    sim.reset();
    ::actions = nullptr;
    WindowGroup::forgetSettings();
    dravoOmbrelEnvironmentSettings = nullptr;
    environment = nullptr;
    settings.reset();
    guiBuilder = nullptr;
    builder.reset();
    // Members are destroyed after this body, so the root stops pointing into dir before dir is
    // removed.
    setRootUserDataDir(QString());
}

// Compiles the sources with the simulator's start-up code, reads the symbols and copies the ELF
// file to the project's Debug output path. A failing tool or an empty output path is recorded as a
// test failure and gives false; a failed copy only gives false.
bool Session::build(const QStringList &sources)
{
    // A debug build (-O0), as the project's Debug configuration makes it: gdb then plants a
    // function breakpoint past the prologue too (for optimised code it breaks at the entry).
    program = SimProgram();
    program.elf = dir.filePath(QStringLiteral("squares.elf"));
    QStringList args = {"-mcpu=cortex-m3", "-mthumb", "-O0", "-g", "-specs=nano.specs", "-specs=nosys.specs",
                        "-nostartfiles", "-T", QStringLiteral(DRAVO_SOURCE_DIR "/arm/isa/tests/data/cortexm/link.ld"),
                        "-o", program.elf, QStringLiteral(DRAVO_SOURCE_DIR "/arm/target/tests/data/sim/cm_startup.c")};
    for (const QString &s : sources)
        args << QStringLiteral(DRAVO_SOURCE_DIR "/ide/mainwindow/tests/target/data/") + s;
    const dravo::test::ToolResult gcc = dravo::test::runTool(QStringLiteral("arm-none-eabi-gcc"), args);
    if (gcc.exitCode != 0) {
        ADD_FAILURE() << "arm-none-eabi-gcc: " << gcc.err.toStdString();
        return false;
    }
    const dravo::test::ToolResult nm = dravo::test::runTool(QStringLiteral("arm-none-eabi-nm"), {program.elf});
    if (nm.exitCode != 0) {
        ADD_FAILURE() << "arm-none-eabi-nm: " << nm.err.toStdString();
        return false;
    }
    // '00000140 T main' splits into three fields and stores main as 0x140. The line of an
    // undefined symbol starts with blanks, which split into extra empty fields, so it is passed
    // over.
    for (const QByteArray &line : nm.out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            program.symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    program.ok = true;
    output = buildSystem->output(sim->project.project(), QStringLiteral("Debug"), true);
    if (output.isEmpty()) {
        ADD_FAILURE() << "the project has no output";
        return false;
    }
    QDir().mkpath(QFileInfo(output).absolutePath());
    // QFile::copy() does not overwrite, so a file left by an earlier build would make it fail.
    QFile::remove(output);
    return QFile::copy(program.elf, output);
}

void Session::connect()
{
    window->connectTargetInterface(sim->target.get(), false, sim->project.project(), QStringLiteral("Debug"));
}

// A window that is already Stopped gives true at once, with no event handled, so a stop from
// before a resume counts too. The state is read again after the loop, so a stop reached right at
// the time-out still gives true.
bool Session::waitStopped(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (window->state() != Stopped && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return window->state() == Stopped;
}

Stop Session::stopNow()
{
    Stop stop;
    ARMRegisters &r = sim->registers();
    for (const QString &name : registerNames) {
        // The simulator's registers have the status register under the identifier cpsr, while the
        // map uses gdb's name for it.
        const unsigned id = name == QLatin1String("xpsr") ? unsigned(ARMRegisters::cpsr)
                                                           : ARMRegisters::getRegisterIdentifier(name.toLatin1().constData());
        stop.registers[name] = r.getValue(id);
    }
    debugger->locate();
    for (int i = 0; i < debugger->numcalls(); ++i) {
        QString executable, function;
        Path file;
        int line = 0;
        unsigned address = 0;
        // Frames the debugger cannot place are left out, so an index into frames can differ from
        // the debugger's own frame number.
        if (!debugger->locate(debugger->getFrame(i), executable, file, function, line, address))
            continue;
        stop.frames.push_back({bareName(function), QFileInfo(file.osPathQString()).fileName(), line});
    }
    return stop;
}

// Values are hexadecimal without a prefix and registers come in the map's text order (r1, r10,
// r11, r12, r2), followed by frames such as '[main squares.c:18]'.
QString describe(const Stop &stop)
{
    QStringList parts;
    for (const auto &[name, value] : stop.registers)
        parts << QStringLiteral("%1=%2").arg(name).arg(value, 0, 16);
    for (const FrameRow &f : stop.frames)
        parts << QStringLiteral("[%1 %2:%3]").arg(f.function, f.file).arg(f.line);
    return parts.join(QLatin1Char(' '));
}

} // namespace targettest
