// The emulated firmware of the maker's first USB adapter (test-only), on the emulated libusb:
// the application's 64-byte command packets, executed through an agent that drives an
// emulated target at pin level, and the resident boot loader (erase, program, verify,
// install, restore, information) with its flash. Restore and install re-enumerate the device.
//
// Input is a byte-stream state machine (a packet, then its data phase), so it gives the same
// result whether a transfer arrives whole or a byte at a time.
#pragma once

#include "tests/emulated/fakeusb/FakeUsb.h"

#include "probe/armd/armd.h"

#include <cstdint>
#include <deque>
#include <vector>

class DravoConnect2Firmware : public UsbFunction
{
public:
    enum Mode { Application, Bootloader };

    // The agent runs the commands (null: they are only recorded); the device is the one this
    // firmware answers for (set after attaching).
    explicit DravoConnect2Firmware(_armd_t *agent = nullptr) : m_agent(agent) {}

    int bulkOut(int endpoint, const unsigned char *data, int count) override;
    int bulkIn(int endpoint, unsigned char *buffer, int max, int timeout) override;
    void reset() override;

    // Feeds command bytes as they arrive.
    void feed(const unsigned char *data, int count);

    FakeUsbDevice *m_device = nullptr;
    Mode m_mode = Application;
    std::uint16_t m_applicationInfo[4] = {0x0002, 1, 7, 0};
    std::uint16_t m_bootloaderInfo[4] = {0x00FF, 1, 0, 0};
    std::vector<std::uint8_t> m_flash = std::vector<std::uint8_t>(0x3400, 0xFF);
    // Enumerations the adapter stays away after restore (a huge value: it never comes back).
    int m_restartEnumerations = 2;
    // A programmed byte at this address is stored wrong (verify must then fail); -1: none.
    int m_corruptAddress = -1;
    std::uint16_t m_levels[3] = {0x1234, 0x0F0F, 0x00A5};
    // Reply only this many bytes of the next reply, the rest never comes (a short reply).
    int m_truncateNextReply = -1;

    // What the host sent: every packet and every data phase, in order; unknown commands.
    std::vector<std::vector<std::uint8_t>> m_packets;
    std::vector<std::vector<std::uint8_t>> m_dataPhases;
    std::vector<int> m_unknown;
    std::vector<int> m_targetState; // byte 3 and byte 4 of each command 0, packed as b3*2+b4
    std::uint32_t m_flags = 0;
    int m_pseudoZLPs = 0;

private:
    int dataLength(const std::vector<std::uint8_t> &packet) const;
    void execute();
    void executeApplication(const std::uint8_t *p, const std::uint8_t *data);
    void executeBootloader(const std::uint8_t *p);
    void reply(const std::uint8_t *bytes, int count, int padTo = 64);
    void reply32(std::uint32_t value);
    void restartAs(Mode mode);

    _armd_t *m_agent;
    std::vector<std::uint8_t> m_packet, m_data;
    int m_dataWanted = 0;
    std::deque<std::uint8_t> m_out;
};

// An FTDI chip on the emulated libusb (test-only): every packet it sends begins with two
// status bytes; vendor requests (reset and purge, latency, bit mode, EEPROM erase, word write
// and read) are recorded and the EEPROM words kept.
class FtdiChip : public UsbFunction
{
public:
    explicit FtdiChip(int packetSize = 64) : m_packetSize(packetSize) { init(); }

    int bulkOut(int endpoint, const unsigned char *data, int count) override;
    int bulkIn(int endpoint, unsigned char *buffer, int max, int timeout) override;
    int control(int type, int request, int value, int index, char *bytes, int size) override;

    // Payload the chip has for the host, by channel (0 to 3).
    void queue(int channel, const std::vector<std::uint8_t> &bytes);
    // A raw read answered exactly so (status bytes included), before any payload.
    std::deque<std::vector<std::uint8_t>> m_rawReads;

    int m_packetSize;
    bool m_loopback = false;   // bytes written come back as payload on the same channel
    int m_failRequest = -1;    // a vendor request with this code fails
    int m_failAfterWords = -1; // EEPROM word writes fail from this word on
    std::uint16_t m_eeprom[64];
    std::vector<std::vector<std::uint8_t>> m_written[4];
    int m_latency[5] = {}, m_bitMode[5] = {};
    int m_emptyReads = 0;

    // SIO reset and purges (request 0): what the chip holds for the host (purge RX, value 1) and
    // what the host sent that has not been carried out yet (purge TX, value 2; a reset, value 0,
    // both), per channel (index 1 to 4).
    virtual void purgeTransmit(int) {}

    FtdiChip &init()
    {
        for (auto &w : m_eeprom)
            w = 0xFFFF;
        return *this;
    }

private:
    std::deque<std::uint8_t> m_pending[4];
};
