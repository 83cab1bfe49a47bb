// An XScale debug TAP as far as the agent's XScale entries reach it: a 5- or 7-bit IR with
// SELDCSR 0x09 (36 bits), LDIC 0x07 (33 bits), DBGTX 0x10 (36 bits) and DBGRX 0x02 (35 bits).
// It records every Update-DR with its instruction and bits, serves words to DBGTX from a
// queue and takes DBGRX words unless told the handler is busy.
#pragma once

#include "tests/emulated/JtagTap.h"

#include <cstdint>
#include <deque>
#include <vector>

class XScaleTap : public TapDevice
{
public:
    explicit XScaleTap(int irLength) : TapDevice(irLength) {}

    struct Update {
        std::uint32_t ir;
        std::vector<std::uint8_t> bits;
        std::uint32_t field(int first, int count) const
        {
            std::uint32_t v = 0;
            for (int i = 0; i < count; ++i)
                v |= std::uint32_t(bits[std::size_t(first + i)]) << i;
            return v;
        }
    };
    std::vector<Update> m_updates;
    std::deque<std::uint32_t> m_toHost;   // words the handler has for DBGTX
    std::vector<std::uint32_t> m_fromHost; // words taken from DBGRX
    std::vector<int> m_moreFlags;         // DBGRX high-speed flags, per word taken
    bool m_busy = false;                  // the handler has not taken the previous word
    std::uint32_t m_dcsr = 0;

protected:
    int drLength(std::uint32_t ir) override
    {
        switch (ir) {
        case 0x09: return 36;
        case 0x07: return 33;
        case 0x10: return 36;
        case 0x02: return 35;
        default: return 1;
        }
    }
    void captureDR(std::uint32_t ir, std::vector<std::uint8_t> &bits) override
    {
        if (ir == 0x10 && !m_toHost.empty()) {
            bits[0] = 1; // valid
            const std::uint32_t w = m_toHost.front();
            m_toHost.pop_front();
            for (int i = 0; i < 32; ++i)
                bits[std::size_t(3 + i)] = std::uint8_t((w >> i) & 1);
        } else if (ir == 0x02) {
            bits[0] = m_busy ? 1 : 0;
        } else if (ir == 0x09) {
            for (int i = 0; i < 32; ++i)
                bits[std::size_t(3 + i)] = std::uint8_t((m_dcsr >> i) & 1);
        }
    }
    void updateDR(std::uint32_t ir, const std::vector<std::uint8_t> &bits) override
    {
        m_updates.push_back({ir, bits});
        Update &u = m_updates.back();
        if (ir == 0x02 && bits[34] && !m_busy) {
            m_fromHost.push_back(u.field(2, 32));
            m_moreFlags.push_back(bits[1]);
        } else if (ir == 0x09) {
            m_dcsr = u.field(3, 32);
        }
    }
    std::uint32_t resetInstruction() const override { return 0x1E & ((1u << irLength()) - 1); }
};
