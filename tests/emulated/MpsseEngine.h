// An FT2232 channel in MPSSE mode (test-only), on the emulated FTDI chip: it interprets the
// MPSSE command bytes the host writes (0x11 0x13 0x19 0x1B 0x26 0x28 0x2A 0x2C 0x39 0x3B 0x4B
// 0x6B 0x80 0x81 0x82 0x86 0x8A 0x96), keeps the 16 line levels and directions, drives an
// emulated target at pin level (line 0 TCK, 1 TDI or SWDIO out, 2 TDO or SWDIO in, 3 TMS) and
// queues the captured bytes for the host behind the chip's status bytes. Input is a byte
// stream: a command split over two writes gives the same result.
#pragma once

#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/PinPeer.h"

#include <cstdint>
#include <vector>

class MpsseEngine : public FtdiChip
{
public:
    MpsseEngine(PinPeer *target, int packetSize) : FtdiChip(packetSize), m_target(target) {}

    int bulkOut(int endpoint, const unsigned char *data, int count) override;
    // A command the host had not finished sending is dropped.
    void purgeTransmit(int) override { m_pending.clear(); }

    std::uint16_t m_levels = 0, m_directions = 0;
    int m_divisor = -1;
    bool m_adaptive = false, m_divideBy5Off = false;
    unsigned long long m_clocks = 0;
    std::vector<int> m_unknown;            // command bytes the engine does not know
    std::vector<std::uint16_t> m_levelLog; // the levels after every 0x80/0x82
    std::vector<std::uint8_t> m_commands;  // every command byte, in order

private:
    int commandLength(const std::vector<std::uint8_t> &c) const;
    void run(const std::vector<std::uint8_t> &c);
    int clock(int tdi, int tms); // one TCK period; returns TDO after it
    void setLow(std::uint8_t value, std::uint8_t direction);

    PinPeer *m_target;
    std::vector<std::uint8_t> m_pending;
    std::vector<std::uint8_t> m_reply;
};
