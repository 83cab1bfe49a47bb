// An emulated ST-LINK/V2 adapter (test-only): 16-byte command blocks on the bulk OUT pipe, an
// optional data phase, replies on the bulk IN pipe; the SWD side runs over an emulated DAP and
// Cortex-M3. Firmware version, mode, voltage, status answers and short replies are settable.
#pragma once

#include "tests/emulated/CortexMDapAccess.h"

#include <map>
#include <vector>

class StLinkFirmware : public BulkReplyPipe
{
public:
    explicit StLinkFirmware(DebugTargetSide *target) : m_target(target) {}

    int bulkOut(int endpoint, const unsigned char *data, int count) override;

    // The identity the version command reports.
    unsigned stlinkVersion = 2, jtagVersion = 17, swimVersion = 4;
    unsigned vendorId = 0x0483, productId = 0x3748;
    // The mode command's answer (0 DFU, 1 mass storage, 2 debug, 3 SWIM); DFU exit makes it 1.
    int mode = 1;
    // The voltage command's two words (2 × w1 × 1.2 / w0 volts).
    std::uint32_t voltageW0 = 1580, voltageW1 = 2150;
    // A status answered in place of the real one, by the command's second byte (F2 xx) or,
    // for single-byte commands, by the first.
    std::map<int, unsigned> statusOverride;
    // The reply of this command (same keys) comes this many bytes short, once.
    std::map<int, int> shortReply;

    // What the host asked for: every command block's first three bytes, in order.
    std::vector<std::vector<unsigned char>> commands;
    bool swd = false, inDebugMode = false;
    int nrstLevel = 1;
    unsigned resets = 0;

private:
    void command(const unsigned char *block);
    void reply(int key, std::vector<unsigned char> bytes);
    std::vector<unsigned char> status(int key, unsigned value);
    void finishWrite();

    DebugTargetSide *m_target;
    // A memory write waiting for its data phase.
    int m_writeOp = 0;
    std::uint32_t m_writeAddress = 0;
    unsigned m_writeLength = 0, m_phaseLength = 0;
    std::vector<unsigned char> m_phase;
    unsigned m_lastReadWriteStatus = 0x80;
};
