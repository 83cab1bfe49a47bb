// What the firmware of a debug adapter does on the target side: memory accesses of every size
// through the MEM-AP of an emulated ADIv5 DAP, and core-register transfers through DCRSR and
// DCRDR, over the emulated Cortex-M3 system. Also the byte stream that the adapter firmwares
// of tests/emulated feed to the emulated libusb's bulk IN pipe.
#pragma once

#include "tests/emulated/AdiDap.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

// The target side of an emulated adapter: memory and core registers of a Cortex-M core.
class DebugTargetSide
{
public:
    virtual ~DebugTargetSide() = default;
    // size 1, 2 or 4; false for a bus error.
    virtual bool read(std::uint32_t address, unsigned size, std::uint32_t &value) = 0;
    virtual bool write(std::uint32_t address, unsigned size, std::uint32_t value) = 0;
    // Core register n as DCRSR numbers it (0-15, 16 xPSR, 17 MSP, 18 PSP, 20 special word).
    virtual bool readCore(unsigned n, std::uint32_t &value) = 0;
    virtual bool writeCore(unsigned n, std::uint32_t value) = 0;
    // Lets the core run for this many clocks (nothing happens while it is halted).
    virtual void run(unsigned) {}
    // The debug port's identification code.
    virtual std::uint32_t idcode() { return 0x2BA01477u; }
};

class CortexMDapAccess : public DebugTargetSide
{
public:
    explicit CortexMDapAccess(ARMSimulatorRAM *ram);

    CortexMSystem &system() { return m_system; }
    AdiDap &dap() { return m_dap; }

    // A bus error clears the sticky error again.
    bool read(std::uint32_t address, unsigned size, std::uint32_t &value) override;
    bool write(std::uint32_t address, unsigned size, std::uint32_t value) override;
    bool readCore(unsigned n, std::uint32_t &value) override;
    bool writeCore(unsigned n, std::uint32_t value) override;
    void run(unsigned clocks) override;
    std::uint32_t idcode() override { return m_dap.m_idcode; }

private:
    bool transferOk();
    ARMSimulatorRAM *m_ram;
    CortexMSystem m_system;
    AdiDap m_dap;
};

// A bulk IN pipe fed with reply bytes: each read takes what is queued, up to its size. With
// nothing queued a read times out, or delivers nothing when zeroLengthWhenIdle is set.
class BulkReplyPipe : public UsbFunction
{
public:
    int bulkIn(int endpoint, unsigned char *buffer, int max, int timeout) override;
    void queue(const std::vector<unsigned char> &bytes);
    void queue(const char *text);
    std::size_t pending() const { return m_pending.size(); }
    void drop() { m_pending.clear(); }

    bool zeroLengthWhenIdle = false;
    std::vector<int> readSizes; // the size of every bulk IN request, in order
    std::set<int> endpoints;    // every endpoint a transfer used (subclasses add the OUT ones)
    unsigned clocksPerTransfer = 40;

protected:
    std::deque<unsigned char> m_pending;
};
