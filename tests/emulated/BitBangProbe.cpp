/*
 * Drives a PinPeer from an agent handle: every entry finds its probe through the handle's link and
 * passes the level on. The TMS and TDI setters also remember their level, and cycleTCK appends
 * that pair to the trace before it clocks the peer, so the trace holds what the peer sees at that
 * clock. The trace grows only while m_recording is set; m_clocks counts regardless.
 */
#include "tests/emulated/BitBangProbe.h"

struct BitBangEntries {
    static BitBangProbe *probe(_armd_t *a) { return static_cast<BitBangProbe *>(a->link); }
    static void setTDI(_armd_t *a, int level)
    {
        BitBangProbe *p = probe(a);
        p->m_tdiLevel = level ? 1 : 0;
        p->m_peer->setTDI(p->m_tdiLevel);
    }
    static void setTMS(_armd_t *a, int level)
    {
        BitBangProbe *p = probe(a);
        p->m_tmsLevel = level ? 1 : 0;
        p->m_peer->setTMS(p->m_tmsLevel);
    }
    static void cycleTCK(_armd_t *a)
    {
        BitBangProbe *p = probe(a);
        ++p->m_clocks;
        if (p->m_recording) {
            p->m_tms += char('0' + p->m_tmsLevel);
            p->m_tdi += char('0' + p->m_tdiLevel);
        }
        p->m_peer->clock();
    }
    static int getTDO(_armd_t *a)
    {
        BitBangProbe *p = probe(a);
        const int level = p->m_peer->tdo() ? 1 : 0;
        if (p->m_recording) {
            p->m_reads += char('0' + level);
            // The position is the number of clocks recorded so far: a read after 5 of them stores
            // 5, between characters 4 and 5 of m_tms.
            p->m_readAt.push_back(int(p->m_tms.size()));
        }
        return level;
    }
    static int getRTCK(_armd_t *a) { return probe(a)->m_peer->rtck(); }
    static void setNTRST(_armd_t *a, int level)
    {
        BitBangProbe *p = probe(a);
        if (p->m_recording)
            p->m_ntrst.push_back(level);
        p->m_peer->setNTRST(level);
    }
    static void setNSRST(_armd_t *a, int level) { probe(a)->m_peer->setNSRST(level); }
    static int setParams(_armd_t *a, _armd_params_t *params)
    {
        a->params = *params;
        return 1;
    }
    static void shiftInOut(_armd_t *a, int bits, int count, const u8 *in, u8 *out, int ir)
    {
        BitBangProbe *p = probe(a);
        if (p->m_recording)
            p->m_shifts.push_back({bits, count, ir});
        ARMD_shiftInOut(a, bits, count, in, out, ir);
    }
};

void BitBangProbe::installPins(_armd_t *a)
{
    a->setTDI = BitBangEntries::setTDI;
    a->setTMS = BitBangEntries::setTMS;
    a->cycleTCK = BitBangEntries::cycleTCK;
    a->getTDO = BitBangEntries::getTDO;
    a->getRTCK = BitBangEntries::getRTCK;
    a->setNTRST = BitBangEntries::setNTRST;
    a->setNSRST = BitBangEntries::setNSRST;
}

void BitBangProbe::install(_armd_t *a)
{
    // Initialise first, so that the link and the pin entries set below are the ones that stay.
    ARMD_init(a);
    a->link = this;
    a->state = 0;
    installPins(a);
    a->setParams = BitBangEntries::setParams;
}

void BitBangProbe::installShiftInOut(_armd_t *a)
{
    ARMD_initShiftInOutDriver(a);
    a->link = this;
    a->state = 0;
    installPins(a);
    a->shiftInOut = BitBangEntries::shiftInOut;
}

void BitBangProbe::clearTrace()
{
    // m_clocks and the remembered pin levels survive, so a new trace starts from the levels last
    // set.
    m_tms.clear();
    m_tdi.clear();
    m_reads.clear();
    m_readAt.clear();
    m_shifts.clear();
    m_ntrst.clear();
}
