/*
 * Gives the targets window tests one shared recording host, a factory that builds targets on it,
 * and small process and file helpers. Code that calls TargetInterfaceFactory::instance() gets the
 * test factory, since this file defines that function.
 */
#include "TargetViewsSupport.h"

#include "arm/target/ARMSimulatorTargetInterface.h"
#include "tests/common/TestUtil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

// The host must really be a RecordingHost, as the downcast is unchecked. The one memoryMask
// applies to both memories: 0x10000 / 0x400 gives flash 64 sectors, and boot has 8.
FlashTarget::FlashTarget(TargetInterfaceHelperFunctions *host, unsigned capabilities, unsigned memoryMask)
    : MemoryTarget(&flash, &flash, static_cast<RecordingHost *>(host), int(capabilities)),
      flash(0, 0x10000, 0x400, memoryMask), boot(0x10000000, 0x2000, 0x400, memoryMask)
{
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
        {"ARMUSBDravoConnectTargetInterface", "usb", "USB DravoConnect for ARM", true},
    };
}

TargetInterface *TestTargetFactory::create(const char *classname)
{
    if (!classname)
        return nullptr;
    if (std::strcmp(classname, "ARMSimulatorTargetInterface") == 0)
        return new ARMSimulatorTargetInterface(&testHost());
    if (std::strcmp(classname, "FlashTargetInterface") == 0)
        return new FlashTarget(&testHost());
    // A listed kind without a branch above, such as the USB one, ends here as null.
    return nullptr;
}

TargetInterfaceFactory *TargetInterfaceFactory::instance()
{
    static TestTargetFactory factory;
    return &factory;
}

QByteArray runChecked(const QString &program, const QStringList &arguments)
{
    const dravo::test::ToolResult r = dravo::test::runTool(program, arguments);
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result; the
    // output is still returned after a failure.
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                             << r.err.toStdString();
    return r.out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one look the same to the caller.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}
