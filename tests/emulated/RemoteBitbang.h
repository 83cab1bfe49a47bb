// A TCP front end to an emulated target in the remote bit-bang protocol, so that an unrelated
// debugger (OpenOCD's remote_bitbang adapter) can check the emulators as an independent host.
// Commands, one byte each: '0'-'7' set TCK (bit 2), TMS (bit 1) and TDI (bit 0); 'R' reads TDO
// (answered '0' or '1'); 'r'-'u' set the resets (bit 1 TRST, bit 0 SRST asserted); 'B', 'b'
// the LED; 'Q' ends the session. Bytes are fed as they arrive; a TCK edge clocks the target.
#pragma once

#include "tests/emulated/PinPeer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class RemoteBitbangSession
{
public:
    explicit RemoteBitbangSession(PinPeer *peer) : m_peer(peer) {}
    // Feeds received bytes; returns the bytes to send back.
    std::string feed(const char *data, std::size_t size);
    bool quit() const { return m_quit; }
    unsigned long long unknownBytes() const { return m_unknown; }
    unsigned long long clocks() const { return m_clocks; }

private:
    PinPeer *m_peer;
    int m_tck = 0;
    bool m_quit = false;
    unsigned long long m_unknown = 0, m_clocks = 0;
};

// Serves one connection on 127.0.0.1 (a free port) from a thread, within limits of time and
// of bytes; stops by itself at 'Q', at a closed connection or at a limit.
class RemoteBitbangServer
{
public:
    RemoteBitbangServer(PinPeer *peer, int seconds, unsigned long long maxBytes);
    ~RemoteBitbangServer();
    int port() const { return m_port; }
    void stop();
    std::string error() const { return m_error; }
    unsigned long long bytes() const { return m_bytes; }

private:
    void serve();
    RemoteBitbangSession m_session;
    int m_listen = -1;
    int m_port = 0;
    int m_seconds;
    unsigned long long m_maxBytes;
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long long> m_bytes{0};
    std::string m_error;
    std::thread m_thread;
};
