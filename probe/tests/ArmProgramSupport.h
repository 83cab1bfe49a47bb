// The test program of the emulated cores (data/program.c), built with arm-none-eabi-gcc for a
// core: its .text image (loaded at 0) and its symbols.
#pragma once

#include "probe/armd/armd.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <vector>

struct BuiltArmProgram {
    QByteArray image;
    std::map<QByteArray, u32> symbols;
};

// Builds the program with the core's options (e.g. -mcpu=arm7tdmi -marm); failures are test
// failures and give an empty image.
BuiltArmProgram buildArmProgram(const QStringList &cpuOptions);
// The result array the program computes: Fibonacci numbers 10 to 17.
std::vector<u32> expectedProgramResult();
