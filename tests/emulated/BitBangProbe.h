// The bit-bang test driver: fills the pin entries of an agent handle so that they drive an
// emulated target's pins, and records every clock (TMS and TDI as the clock saw them) and
// every TDO read, so that tests compare the agent's pin sequences with golden traces.
#pragma once

#include "tests/emulated/PinPeer.h"

#include "probe/armd/armd.h"

#include <string>
#include <vector>

class BitBangProbe
{
public:
    explicit BitBangProbe(PinPeer *peer) : m_peer(peer) {}

    // ARMD_init, then the pin entries (the handle's link points to this probe).
    void install(_armd_t *a);
    // ARMD_initShiftInOutDriver, then the pin entries; shiftInOut is the pin-level default,
    // and each of its calls is counted.
    void installShiftInOut(_armd_t *a);

    struct ShiftCall {
        int bits, count, ir;
    };
    bool m_recording = false;
    std::string m_tms, m_tdi; // one character per clock
    std::string m_reads;      // the TDO levels read, in order
    std::vector<int> m_readAt; // the clock count at each read
    std::vector<ShiftCall> m_shifts;
    std::vector<int> m_ntrst;
    unsigned long long m_clocks = 0;
    void clearTrace();

    PinPeer *peer() { return m_peer; }

private:
    static void installPins(_armd_t *a);
    PinPeer *m_peer;
    int m_tmsLevel = 0, m_tdiLevel = 0;
    friend struct BitBangEntries;
};
