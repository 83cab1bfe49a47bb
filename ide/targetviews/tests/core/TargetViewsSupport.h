// Shared pieces of the targets window tests: a flash target whose capability set and memory
// capabilities are chosen per test, the factory the window uses (the real simulator target, the
// flash target, and a listed kind it cannot make), and programs built with arm-none-eabi-gcc.
#pragma once

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "target/SimulatedFlashMemory.h"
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
    explicit FlashTarget(TargetInterfaceHelperFunctions *host, unsigned capabilities = 0xFFFFF, unsigned memoryMask = 63);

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
    void eraseAll() override { flash.eraseAll(); }
    void lockAll() override { flash.lockAll(); }
    void unlockAll() override { flash.unlockAll(); }
    bool blankCheckAll() override { return flash.blankCheckAll(); }

    MaskedFlash flash;
    MaskedFlash boot;
    QStringList interfaces{QStringLiteral("Flash"), QStringLiteral("Boot Flash")};
    QString selected;
    QStringList selections;
};

// The recording host every test target reports to.
RecordingHost &testHost();

// The program's target factory: "ARMSimulatorTargetInterface" (the real simulator),
// "FlashTargetInterface", and "ARMUSBDravoConnectTargetInterface", which is listed but cannot be
// made here.
class TestTargetFactory : public TargetInterfaceFactory
{
public:
    TestTargetFactory();
    TargetInterface *create(const char *classname) override;
};

// Runs a program and returns its standard output (the test fails on a non-zero exit).
QByteArray runChecked(const QString &program, const QStringList &arguments);
QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);
