// The start of the tests that run crc32.c, built with arm-none-eabi-gcc, on the Cortex-M3
// simulator with the ARM debugger on its session: the program built, the session and debugger
// made but not connected.
#pragma once

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

class Crc32Session : public ::testing::Test
{
protected:
    // A fixture's own SetUp calls this first and returns on HasFatalFailure().
    void SetUp() override
    {
        program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
    }

    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    SimProgram program;
    QuietHelper helper;
    ARMDebugger debugger{&helper};
};
