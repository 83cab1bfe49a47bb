#include "HaltingDebugSupport.h"

std::ostream &operator<<(std::ostream &os, const Stop &s)
{
    return os << QStringLiteral("pc=%1 r0=%2 r1=%3 lr=%4").arg(s.pc, 8, 16, QLatin1Char('0')).arg(s.r0, 8, 16, QLatin1Char('0'))
                     .arg(s.r1, 8, 16, QLatin1Char('0')).arg(s.lr, 8, 16, QLatin1Char('0')).toStdString();
}

Stop stopOf(ARMRegisters &r)
{
    using C = ARMRegisters::CurrentModeRegister;
    return {r.getPC(), r.getCurrentModeRegister(C(0)), r.getCurrentModeRegister(C(1)),
            r.getCurrentModeRegister(ARMRegisters::CurrentLR)};
}

std::vector<unsigned> currentRegisters(ARMRegisters &r)
{
    std::vector<unsigned> v;
    for (unsigned i = 0; i <= 16; ++i)
        v.push_back(r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i)));
    return v;
}

