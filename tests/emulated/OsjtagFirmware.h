// An emulated OSJTAG adapter (test-only): one command byte per packet, an 11-byte header for
// memory and core-register access with continuation packets, replies that echo the command;
// the target side runs over an emulated DAP and Cortex-M3. A wrong echo byte or a short reply
// can be injected for any command byte.
#pragma once

#include "tests/emulated/CortexMDapAccess.h"

#include <map>
#include <set>
#include <vector>

class OsjtagFirmware : public BulkReplyPipe
{
public:
    explicit OsjtagFirmware(DebugTargetSide *target) : m_target(target) {}

    int bulkOut(int endpoint, const unsigned char *data, int count) override;

    std::vector<unsigned char> versionReply = {0x50, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Injected faults, by command byte: the echo is wrong, or the reply is one byte short.
    std::set<int> wrongEcho, shortReply;
    // The probe's own registers 1000 and 1001.
    std::uint32_t register1000 = 0x1000AAAAu, register1001 = 0;
    std::vector<std::uint32_t> register1001Writes;
    bool started = false;

    // Every packet, as received.
    std::vector<std::vector<unsigned char>> packets;

private:
    void reply(unsigned char command, std::vector<unsigned char> bytes);
    bool readRegister(std::uint32_t n, std::uint32_t &value);
    bool writeRegister(std::uint32_t n, std::uint32_t value);
    bool readData(unsigned count, std::vector<unsigned char> &out);
    bool writeData(const unsigned char *data, unsigned count);

    DebugTargetSide *m_target;
    // Where continuation packets go on.
    std::uint32_t m_next = 0;
    unsigned m_width = 32;
};
