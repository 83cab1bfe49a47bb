// An emulated Stellaris ICDI adapter (test-only): a GDB remote-protocol server on the bulk
// pipes that acknowledges each well-formed packet with '+' and answers qSupported, m, X, p and
// P through a back end: the emulated Cortex-M3 behind a DAP, or another remote-protocol server
// (such as an emulator's gdbstub) that the packets are forwarded to. Replies can be made
// erroneous, cut before their '#', or replaced by raw bytes.
#pragma once

#include "tests/emulated/CortexMDapAccess.h"

#include <set>
#include <string>
#include <vector>

// Answers one packet payload with a reply payload.
class RspBackend
{
public:
    virtual ~RspBackend() = default;
    virtual std::string handle(const std::string &payload) = 0;
};

// The remote protocol over the emulated core: probe register numbers are DCRSR numbers.
class CortexMRspBackend : public RspBackend
{
public:
    explicit CortexMRspBackend(DebugTargetSide *target) : m_target(target) {}
    std::string handle(const std::string &payload) override;
    std::string packetSizeReply = "PacketSize=400;qXfer:memory-map:read+";

private:
    DebugTargetSide *m_target;
};

class IcdiFirmware : public BulkReplyPipe
{
public:
    explicit IcdiFirmware(RspBackend *backend, DebugTargetSide *clock = nullptr)
        : m_backend(backend), m_clock(clock)
    {
    }

    int bulkOut(int endpoint, const unsigned char *data, int count) override;

    // Packets whose first letter is listed are answered "E01".
    std::set<char> errorReplies;
    // Replies end before their '#' (and nothing follows).
    bool repliesWithoutHash = false;
    // The next reply (acknowledgement included) is these bytes instead.
    std::string rawReplyOnce;

    // Every packet's payload as received (escapes kept), and the checksums that did not match.
    std::vector<std::string> payloads;
    unsigned badChecksums = 0, acknowledgements = 0;

    static std::string frame(const std::string &payload);

private:
    void packet(const std::string &payload);

    RspBackend *m_backend;
    DebugTargetSide *m_clock;
    enum { Idle, Payload, Checksum1, Checksum2 } m_state = Idle;
    std::string m_payload;
    unsigned m_sum = 0, m_checksum = 0;
};

// Undoes the X packet's escapes ('}' and the byte XOR 0x20).
std::vector<unsigned char> rspUnescape(const std::string &data);
