// The emulated firmware of the adapters that run the remote protocol (test-only): requests 16
// to 98, the loader protocol's information request (version and name), and the Pro's open
// preamble and voltage request. Requests run through the default entries of an agent that
// drives an emulated target at pin level (null: they are only recorded).
//
// A firmware knows the requests its version has: a code introduced by a later version is
// recorded in m_unknown and gets no answer, as on a real adapter. Input is a byte-stream state
// machine (a request is complete once its code, fields and data have arrived), so a frame
// gives the same result whole or a byte at a time.
//
// Three ways to reach it: an HDataLink in the same process (RemoteFirmwareLink), the adapters'
// own USB pipes (RemoteFirmwareUsb) and an FTDI chip in front of it (RemoteFirmwareFtdi).
#pragma once

#include "tests/emulated/DravoConnect2Firmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include "expr/links/HDataLink.h"
#include "probe/armd/armd.h"

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

class RemoteFirmware
{
public:
    explicit RemoteFirmware(_armd_t *agent = nullptr) : m_agent(agent) {}

    void feed(const std::uint8_t *data, int count);
    // Up to max reply bytes for the host.
    int take(std::uint8_t *buffer, int max);
    int pending() const { return int(m_out.size()); }

    // Whether this version has the request (the loader request 8 and the Pro's codes aside).
    bool knows(int code) const;
    bool after(unsigned m, unsigned n) const { return m_major > m || (m_major == m && m_minor > n); }

    // Identity.
    unsigned m_major = 2, m_minor = 14;
    std::string m_name = "DravoConnect emulated";
    std::string m_versionText = "emulated remote firmware";
    bool m_pro = false; // the preamble bytes 0xF8-0xFA and request 89
    std::uint8_t m_openAck = 0xEF;
    int m_millivolts = 3300;
    int m_connectionState = 1;
    std::set<int> m_debugInterfaces = {1, 2, 3, 4, 5, 6, 7};

    // What the host sent: every complete request (code, fields and data), in order.
    struct Request {
        int code;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Request> m_requests;
    std::vector<int> m_unknown;
    std::vector<int> m_preamble;
    std::uint32_t m_params[5] = {};
    std::uint32_t m_frequency = 0;
    int m_claims = 0, m_releases = 0;
    std::vector<int> codes() const;
    void clearRecord();

private:
    int wanted() const;
    void execute();
    void run(int code, const std::uint8_t *f, const std::uint8_t *data);
    void put8(unsigned v) { m_out.push_back(std::uint8_t(v)); }
    void put16(unsigned v);
    void put32(std::uint32_t v);
    void putBytes(const std::uint8_t *p, int n) { m_out.insert(m_out.end(), p, p + n); }

    _armd_t *m_agent;
    std::vector<std::uint8_t> m_frame;
    std::deque<std::uint8_t> m_out;
};

// The firmware as an in-process link (no USB). Each write and read is recorded; the failure
// knobs shorten the next transfers.
class RemoteFirmwareLink : public HDataLink
{
public:
    explicit RemoteFirmwareLink(RemoteFirmware *firmware) : m_firmware(firmware) {}
    ~RemoteFirmwareLink() override { ++s_deleted; }

    int read(unsigned char *buffer, int length) override;
    int write(const unsigned char *buffer, int length) override;

    std::vector<std::vector<std::uint8_t>> m_writes;
    std::vector<int> m_reads;
    int m_writeTakes = -1; // a write takes at most this many bytes (-1: all)
    bool m_throwOnWrite = false;
    static inline int s_deleted = 0; // links deleted so far

private:
    RemoteFirmware *m_firmware;
};

// The firmware behind the adapters' own bulk pipes.
class RemoteFirmwareUsb : public UsbFunction
{
public:
    explicit RemoteFirmwareUsb(RemoteFirmware *firmware) : m_firmware(firmware) {}
    int bulkOut(int endpoint, const unsigned char *data, int count) override;
    int bulkIn(int endpoint, unsigned char *buffer, int max, int timeout) override;

private:
    RemoteFirmware *m_firmware;
};

// The firmware behind an FTDI chip: the chip's vendor requests and status bytes around it.
class RemoteFirmwareFtdi : public FtdiChip
{
public:
    explicit RemoteFirmwareFtdi(RemoteFirmware *firmware) : m_firmware(firmware) {}
    int bulkOut(int endpoint, const unsigned char *data, int count) override;

private:
    RemoteFirmware *m_firmware;
};
