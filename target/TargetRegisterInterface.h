// The register set of a target as the debugger, the views and the simulators see it.
#pragma once

#include <QString>

// Registers are numbered 0 .. numRegisters() - 1 by the implementing target; values are 32 bits.
class TargetRegisterInterface
{
public:
    virtual ~TargetRegisterInterface() = default;

    virtual int numRegisters() = 0;
    virtual QString numberToName(unsigned number) = 0;
    // The number of the register with this name; an unknown name gives a number outside the set.
    virtual unsigned nameToNumber(const QString &name) = 0;
    virtual unsigned sizeInBytes(unsigned number) = 0;
    virtual unsigned getValue(unsigned number) = 0;
    virtual void setValue(unsigned number, unsigned value) = 0;
    virtual unsigned pcIndex() = 0;
    virtual unsigned getPC() = 0;
    virtual unsigned getSP() = 0;
    virtual void setPC(unsigned value) = 0;
};
