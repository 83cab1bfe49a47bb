/*
 * Builds the simulated targets of the window tests and gives them out through a factory, with
 * small helpers for running tools and handling files. Defining TargetInterfaceFactory::instance()
 * here makes the test factory the program's own. The factory and the recording host are function
 * statics, so their state carries over from one test to the next in a process.
 */
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "tests/common/TestUtil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

// The base is constructed before the members, so it is handed the address of flash before flash
// itself exists.
FlashTarget::FlashTarget(TargetInterfaceHelperFunctions *host, unsigned capabilities, unsigned memoryMask)
    : MemoryTarget(&flash, &flash, nullptr, int(capabilities)),
      flash(0, 0x10000, 0x400, memoryMask), boot(0x10000000, 0x2000, 0x400, memoryMask)
{
    // Any call-backs, not only a recording host.
    hostCallbacks = host;
    setTargetName(QStringLiteral("Flash Test Target"));
}

RecordingHost &testHost()
{
    static RecordingHost host;
    return host;
}

TestTargetFactory::TestTargetFactory()
{
    infos = {
        {"ARMSimulatorTargetInterface", "sim", "ARM Simulator", true},
        {"FlashTargetInterface", "flash", "Flash Test Target", false},
        {"JTAGFlashTargetInterface", "jtag", "JTAG Flash Test Target", false},
        {"ARMUSBDravoConnectTargetInterface", "usb", "USB DravoConnect for ARM", true},
    };
}

// Names must match those listed in the constructor exactly; a listed name without a branch here
// gives null, like an unknown one.
TargetInterface *TestTargetFactory::create(const char *classname)
{
    if (!classname)
        return nullptr;
    // Read at each call, so changing callbacks affects only targets made afterwards.
    TargetInterfaceHelperFunctions *host = callbacks ? callbacks : &testHost();
    if (std::strcmp(classname, "ARMSimulatorTargetInterface") == 0)
        return new ARMSimulatorTargetInterface(host);
    if (std::strcmp(classname, "FlashTargetInterface") == 0)
        return new FlashTarget(host);
    if (std::strcmp(classname, "JTAGFlashTargetInterface") == 0)
        return new JTAGFlashTarget(host, testChain());
    return nullptr;
}

QList<SimulatedJTAGTarget::Device> testChain()
{
    QList<SimulatedJTAGTarget::Device> chain(2);
    chain[0].idcode = 0x4BA00477;
    chain[0].irLength = 4;
    chain[1].idcode = 0x06413041;
    // With the first device's 4 bits, the chain's instruction registers total 9 bits.
    chain[1].irLength = 5;
    chain[1].irCapture = 0x11;
    chain[1].idcodeInstruction = 0x1;
    return chain;
}

JTAGFlashTarget::JTAGFlashTarget(TargetInterfaceHelperFunctions *host, const QList<SimulatedJTAGTarget::Device> &devices)
    : FlashTarget(host), chain(devices)
{
    // Replaces the name that the FlashTarget constructor has just set.
    setTargetName(QStringLiteral("JTAG Flash Test Target"));
}

TargetInterfaceFactory *TargetInterfaceFactory::instance()
{
    static TestTargetFactory factory;
    return &factory;
}

QByteArray runChecked(const QString &program, const QStringList &arguments)
{
    const dravo::test::ToolResult r = dravo::test::runTool(program, arguments);
    // A non-fatal check, since a fatal one cannot be used in a function returning a value; the
    // output is returned even after a failure.
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                             << r.err.toStdString();
    return r.out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failure leaves only this function; the calling test goes on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
