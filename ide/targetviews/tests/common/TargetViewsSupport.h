// Shared pieces of the targets window tests: a flash target whose capability set and memory
// capabilities are chosen per test, the factory the window uses (the real simulator target, the
// flash target, and a listed kind it cannot make), and programs built with arm-none-eabi-gcc.
#pragma once

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/symdbgif.h"
#include "target/SimulatedFlashMemory.h"
#include "target/SimulatedJTAGTarget.h"
#include "target/TargetInterfaceFactory.h"
#include "target/tests/TargetTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Flash whose range, whole-memory, lock and unlock support is a bit mask (bit 0 erase range,
// 1 erase all, 2 lock range, 3 lock all, 4 unlock range, 5 unlock all).
class MaskedFlash : public SimulatedFlashMemory
{
public:
    MaskedFlash(unsigned base, unsigned size, unsigned sector, unsigned mask)
        : SimulatedFlashMemory(base, size, sector), mask(mask)
    {
        addressRanges()->add(base, base + size - 1, true);
    }
    bool eraseRangeSupported() const override { return mask & 1; }
    bool eraseAllSupported() const override { return mask & 2; }
    bool lockRangeSupported() const override { return mask & 4; }
    bool lockAllSupported() const override { return mask & 8; }
    bool unlockRangeSupported() const override { return mask & 16; }
    bool unlockAllSupported() const override { return mask & 32; }
    unsigned mask;
};

// A target over 64 KiB of flash at 0 (1 KiB sectors) with the memory interfaces "Flash" and
// "Boot Flash" (the second one of 8 KiB at 0x10000000).
class FlashTarget : public MemoryTarget
{
public:
    // Every capability but verifying only while downloading and downloading only after an erase.
    explicit FlashTarget(TargetInterfaceHelperFunctions *host, unsigned capabilities = 0x9FFFF, unsigned memoryMask = 63);

    QStringList allMemoryInterfaces() override { return interfaces; }
    void selectMemoryInterface(const QString &name) override
    {
        selected = name;
        selections.append(name.isNull() ? QStringLiteral("<null>") : name);
    }
    TargetMemoryInterface *getSelectedMemoryInterface() override
    {
        return selected == QLatin1String("Boot Flash") ? &boot : &flash;
    }
    // Connections to choose from when the list is not empty.
    bool canListAndSelectConnections() override { return !connections.isEmpty(); }
    QStringList listConnections() override { return connections; }
    void eraseAll() override { flash.eraseAll(); }
    void lockAll() override { flash.lockAll(); }
    void unlockAll() override { flash.unlockAll(); }
    bool blankCheckAll() override { return flash.blankCheckAll(); }

    MaskedFlash flash;
    MaskedFlash boot;
    QStringList interfaces{QStringLiteral("Flash"), QStringLiteral("Boot Flash")};
    QString selected;
    QStringList selections;
    QStringList connections;
};

// A flash target that is also a JTAG target: its chain is a SimulatedJTAGTarget of the given
// devices, and it supports the ARM7 and ADIv5 device families.
class JTAGFlashTarget : public FlashTarget, public TargetJTAGInterface
{
public:
    JTAGFlashTarget(TargetInterfaceHelperFunctions *host, const QList<SimulatedJTAGTarget::Device> &devices);

    void selectDevice(unsigned a, unsigned b, unsigned c, unsigned d) override { chain.selectDevice(a, b, c, d); }
    unsigned getTargetInterfaceMaxScanChainBits() override { return chain.getTargetInterfaceMaxScanChainBits(); }
    void packScanChain(unsigned data, unsigned lsb, unsigned msb) override { chain.packScanChain(data, lsb, msb); }
    unsigned unpackScanChain(unsigned lsb, unsigned msb) override { return chain.unpackScanChain(lsb, msb); }
    void fillScanChain(bool value, unsigned lsb, unsigned msb) override { chain.fillScanChain(value, lsb, msb); }
    void scanIR(unsigned length, unsigned count) override { chain.scanIR(length, count); }
    void scanDR(unsigned length, unsigned count) override { chain.scanDR(length, count); }
    void setTMS(unsigned v) override { chain.setTMS(v); }
    void setTDI(unsigned v) override { chain.setTDI(v); }
    unsigned getTDO() override { return chain.getTDO(); }
    void cycleTCK() override { chain.cycleTCK(); }
    using TargetJTAGInterface::cycleTCK;
    void claimTAP() override { chain.claimTAP(); }
    void releaseTAP() override { chain.releaseTAP(); }
    bool supportsDeviceType(DeviceType type) override { return type == ARM7 || type == ADIv5; }

    SimulatedJTAGTarget chain;
};

// The recording host every test target reports to.
RecordingHost &testHost();

// The program's target factory: "ARMSimulatorTargetInterface" (the real simulator),
// "FlashTargetInterface", "JTAGFlashTargetInterface" (a chain of a Cortex-M4 SWJ-DP and a device
// of another family), and "ARMUSBDravoConnectTargetInterface", which is listed but cannot be made
// here. The targets report to testHost() unless callbacks is set.
class TestTargetFactory : public TargetInterfaceFactory
{
public:
    TestTargetFactory();
    TargetInterface *create(const char *classname) override;
    TargetInterfaceHelperFunctions *callbacks = nullptr;
};

// The chain of the JTAG test target.
QList<SimulatedJTAGTarget::Device> testChain();

// Runs a program and returns its standard output (the test fails on a non-zero exit).
QByteArray runChecked(const QString &program, const QStringList &arguments);
QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// The debugger's call-backs for tests: labels in disassembly, no source lines, no messages.
class QuietHelper : public DebuggerHelperFunctions
{
public:
    bool debuggerDisassemblyShowLabels() override { return true; }
    bool debuggerDisassemblyShowSource() override { return false; }
    void displayError(const QString &) override {}
    Path getDebugSourcePath(const Path &file) override { return file; }
    QString getDebugSourceText(const Path &, int) override { return QString(); }
    void debuggerMessageBox(int, const QString &, const QString &, const QString &) override {}
};
