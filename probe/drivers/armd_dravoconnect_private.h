// Helpers of the remote-protocol adapter drivers (not for other libraries).
#pragma once

#include "probe/armd/armd.h"

#include "expr/links/HDataLink.h"
#include "foundation/HException.h"

#include <cmath>

// Adapter links run with this time-out once set up (ms).
constexpr unsigned long kAdapterLinkTimeout = 10000;

// A clock of 0 Hz has no divider: refused before anything reaches the adapter.
inline void armdCheckFrequency(u32 frequency)
{
    if (frequency == 0)
        throw HException("invalid JTAG clock frequency: 0 Hz");
}

// d = ceil((1,000,000 / f + offset) / slope) in double precision, at most 255.
inline int armdFittedDivider(u32 frequency, double offset, double slope)
{
    const double d = std::ceil((1000000.0 / frequency + offset) / slope);
    return d > 255 ? 255 : int(d);
}

// The divider into bits 8 to 15 of flags, the parameters to the setParams entry; returns 1.
inline int armdApplyDivider(_armd_t *a, int divider)
{
    a->params.flags = (a->params.flags & ~u32(ARMD_FLAG_JTAG_DIVIDER_MASK)) | (u32(divider & 0xFF) << 8);
    a->setParams(a, &a->params);
    return 1;
}

// Clears link, stores the link make() creates and sets its time-out; on any failure frees what
// was stored, clears link and passes the exception on.
template <typename Make>
void armdInstallAdapterLink(_armd_t *a, Make make)
{
    a->link = nullptr;
    try {
        HDataLink *l = make();
        a->link = l;
        l->setTimeout(kAdapterLinkTimeout);
    } catch (...) {
        delete static_cast<HDataLink *>(a->link);
        a->link = nullptr;
        throw;
    }
}
