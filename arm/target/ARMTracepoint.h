// A breakpoint that controls tracing instead of stopping the target: an address range (or a data
// access) programmed into the ETM's comparators. It records the first comparator it uses; it is
// never planted, never hit and never stepped over.
#pragma once

#include "arm/isa/ARMBreakpoints.h"

class ARMTracepoint : public ARMRangedBreakpoint
{
public:
    ARMTracepoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask, int count, unsigned flags)
        : ARMRangedBreakpoint(address, size, dataValue, dataMask, count, flags)
    {
    }

    void clear() override {}
    void set() override {}
    bool hasHit(unsigned, bool &) override { return false; }
    bool requireSingleStep(unsigned) override { return false; }
    bool isInRange(unsigned) override { return false; }

    unsigned comparatorIndex = 0;
};
