/*
 * Stands in for a USB adapter: pin and shift calls reach the emulated target's pins at once, while
 * counters track the USB transfers they would have cost. In a queue pass shiftInOut stores its
 * answers in m_answers, and the collect pass must then ask for them in the same order, because
 * they are matched by position alone. m_pending marks commands not yet written, and m_fetched the
 * answers one read has already brought in.
 */
#include "tests/emulated/QueuedShiftProbe.h"

#include "probe/armd/armd_shiftinout_remote.h"

#include <algorithm>

struct QueuedShiftEntries {
    static QueuedShiftProbe *probe(_armd_t *a) { return static_cast<QueuedShiftProbe *>(a->link); }
    static bool collecting(_armd_t *a) { return a->state & ARMD_STATE_COLLECT_PASS; }
    static bool queueing(_armd_t *a) { return a->state & ARMD_STATE_QUEUE_PASS; }

    static void setTDI(_armd_t *a, int level)
    {
        // The queue pass has already driven the pins; doing it again here would clock the target
        // twice.
        if (collecting(a) && !probe(a)->m_inShift)
            return;
        probe(a)->command();
        probe(a)->m_peer->setTDI(level ? 1 : 0);
    }
    static void setTMS(_armd_t *a, int level)
    {
        if (collecting(a) && !probe(a)->m_inShift)
            return;
        probe(a)->command();
        probe(a)->m_peer->setTMS(level ? 1 : 0);
    }
    static void cycleTCK(_armd_t *a)
    {
        if (collecting(a) && !probe(a)->m_inShift)
            return;
        probe(a)->command();
        ++probe(a)->m_clocks;
        probe(a)->m_peer->clock();
    }
    static int getTDO(_armd_t *a) { return probe(a)->m_peer->tdo() ? 1 : 0; }
    static void flush(_armd_t *a)
    {
        QueuedShiftProbe *p = probe(a);
        if (p->m_pending) {
            ++p->m_usbWrites;
            p->m_pending = false;
        }
    }
    static void shiftInOut(_armd_t *a, int bits, int count, const u8 *in, u8 *out, int ir)
    {
        QueuedShiftProbe *p = probe(a);
        // Recorded before any early return, so scans without output in a collect pass show up too.
        p->m_scans.push_back({bits, count, ir != 0, in != nullptr, out != nullptr,
                              a->state & (ARMD_STATE_COLLECT_PASS | ARMD_STATE_QUEUE_PASS)});
        // Rounded up to whole bytes: 3 scans of 5 bits are 15 bits and take 2 bytes.
        const std::size_t bytes = std::size_t((std::max(bits, 0) * std::max(count, 0) + 7) / 8);
        if (collecting(a)) {
            if (!out)
                return;
            // The first answer wanted costs one read that brings in every kept answer. With three
            // kept, m_fetched goes 3, 2, 1, 0 and the read is counted once.
            if (p->m_fetched == 0)
                p->usbRead(true);
            if (p->m_answers.empty()) {
                ++p->m_missingAnswers;
                std::fill(out, out + bytes, 0);
                return;
            }
            const std::vector<u8> answer = p->m_answers.front();
            p->m_answers.pop_front();
            if (p->m_fetched > 0)
                --p->m_fetched;
            std::copy(answer.begin(), answer.begin() + std::min(answer.size(), bytes), out);
            return;
        }
        std::vector<u8> kept(bytes + 1, 0);
        p->m_inShift = true;
        ARMD_shiftInOut(a, bits, count, in, out ? kept.data() : nullptr, ir);
        p->m_inShift = false;
        p->command();
        if (!out)
            return;
        if (queueing(a)) {
            p->m_answers.push_back(kept);
            return;
        }
        // Outside the passes the answer is needed now, so this read serves this scan alone;
        // m_fetched returns to 0 and a later collect pass pays for its own read.
        p->usbRead();
        p->m_fetched = 0;
        std::copy(kept.begin(), kept.begin() + std::ptrdiff_t(bytes), out);
    }
};

void QueuedShiftProbe::usbRead(bool collect)
{
    if (collect)
        ++m_collectUsbReads;
    // Answers depend on the commands still buffered, so those go out first, as a write of their
    // own.
    if (m_pending) {
        ++m_usbWrites;
        m_pending = false;
    }
    ++m_usbReads;
    m_fetched = m_answers.size();
}

void QueuedShiftProbe::install(_armd_t *a, const _armd_params_t &params)
{
    _armd_params_t p = params;
    // The layer's entries come first and this probe's replace some of them; in the other order the
    // initialisation could overwrite these.
    ARMD_initShiftInOutRemoteDriver(a, &p);
    a->params = params;
    a->state = 0;
    a->link = this;
    a->setTDI = QueuedShiftEntries::setTDI;
    a->setTMS = QueuedShiftEntries::setTMS;
    a->cycleTCK = QueuedShiftEntries::cycleTCK;
    a->getTDO = QueuedShiftEntries::getTDO;
    a->flush = QueuedShiftEntries::flush;
    a->shiftInOut = QueuedShiftEntries::shiftInOut;
}

// Kept answers and a pending write survive, so counts can be cleared between a queue and a collect
// pass.
void QueuedShiftProbe::clearCounts()
{
    m_scans.clear();
    m_usbWrites = m_usbReads = m_clocks = m_collectUsbReads = 0;
    m_missingAnswers = 0;
}
