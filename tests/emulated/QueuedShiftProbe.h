// A concrete driver under the shift-in/out remote layer (test-only). It shifts through an
// emulated target's pins and counts what a USB adapter would: commands collect in the adapter's
// write buffer and go out in one USB write on flush or when a read needs their answers; the
// answers come back in one USB read. It obeys the handle's passes: in a queue pass (state
// 0x4) it sends every command and keeps the answers instead of reading them; in a collect
// pass (state 0x2) it sends nothing and hands out the kept answers in order.
#pragma once

#include "tests/emulated/PinPeer.h"

#include "probe/armd/armd.h"

#include <deque>
#include <vector>

class QueuedShiftProbe
{
public:
    explicit QueuedShiftProbe(PinPeer *peer) : m_peer(peer) {}

    // ARMD_initShiftInOutRemoteDriver with the parameters (stored, as an open would), then
    // this probe's pin, shiftInOut and flush entries.
    void install(_armd_t *a, const _armd_params_t &params);

    struct Scan {
        int bits, count;
        bool ir, in, out;
        u32 state; // the pass bits when the layer asked
    };
    std::vector<Scan> m_scans;
    unsigned long long m_usbWrites = 0, m_usbReads = 0, m_clocks = 0;
    unsigned long long m_collectUsbReads = 0; // the USB reads made in collect passes
    // A collect pass asked for an answer that the queue pass did not keep.
    unsigned m_missingAnswers = 0;
    void clearCounts();

private:
    friend struct QueuedShiftEntries;
    void command() { m_pending = true; }
    void usbRead(bool collect = false);
    PinPeer *m_peer;
    bool m_pending = false;
    bool m_inShift = false;
    std::deque<std::vector<u8>> m_answers;
    std::size_t m_fetched = 0; // answers already brought in by the last USB read
};
