/*
 * Performs target memory accesses as MEM-AP transfers on the emulated DAP and builds core-register
 * access on top of them through the debug registers of the Cortex-M system. Each memory access
 * sets CSW and TAR anew, then moves the data through DRW and lets transferOk() decide the result.
 * BulkReplyPipe is independent of this: a byte queue that answers bulk IN reads.
 */
#include "tests/emulated/CortexMDapAccess.h"

#include <cstring>

namespace {
constexpr unsigned CSW = 0x00, TAR = 0x04, DRW = 0x0C;
}

CortexMDapAccess::CortexMDapAccess(ARMSimulatorRAM *ram)
    : m_ram(ram), m_system(ram), m_dap(&m_system)
{
    // Requests debug and system power; bank 0 is then selected, where CSW, TAR and DRW lie.
    std::uint32_t power = 0x50000000u;
    m_dap.transfer(false, false, 0x4, power);
    std::uint32_t select = 0;
    m_dap.transfer(false, false, 0x8, select);
}

bool CortexMDapAccess::transferOk()
{
    if (m_dap.ctrlStat() & 0x20) { // STICKYERR
        // The sticky flag must go before returning, or it would make the following accesses fail
        // as well.
        m_dap.abort(0x1E);
        std::uint32_t clear = m_dap.ctrlStat() | 0x32;
        m_dap.transfer(false, false, 0x4, clear);
        return false;
    }
    return true;
}

bool CortexMDapAccess::read(std::uint32_t address, unsigned size, std::uint32_t &value)
{
    std::uint32_t csw = size == 1 ? 0 : size == 2 ? 1 : 2, tar = address, v = 0;
    m_dap.transfer(true, false, CSW, csw);
    m_dap.transfer(true, false, TAR, tar);
    m_dap.transfer(true, true, DRW, v);
    if (!transferOk())
        return false;
    // Narrow data travels on the byte lane of its address: a halfword at an address ending in 2
    // sits in bits 31:16, so v is shifted by 16. On failure value stays untouched.
    value = size == 4 ? v : (v >> (8 * (address & 3))) & (size == 1 ? 0xFFu : 0xFFFFu);
    return true;
}

bool CortexMDapAccess::write(std::uint32_t address, unsigned size, std::uint32_t value)
{
    std::uint32_t csw = size == 1 ? 0 : size == 2 ? 1 : 2, tar = address;
    std::uint32_t v = size == 4 ? value : value << (8 * (address & 3));
    m_dap.transfer(true, false, CSW, csw);
    m_dap.transfer(true, false, TAR, tar);
    m_dap.transfer(true, false, DRW, v);
    return transferOk();
}

bool CortexMDapAccess::readCore(unsigned n, std::uint32_t &value)
{
    // Bit 16 clear asks for a read. DCRDR is valid only once DHCSR bit 16 (S_REGRDY) is set, so
    // that is polled up to 100 times before giving up.
    if (!write(CortexMSystem::DCRSR, 4, n & 0x7F))
        return false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t dhcsr = 0;
        if (!read(CortexMSystem::DHCSR, 4, dhcsr))
            return false;
        if (dhcsr & 0x10000)
            return read(CortexMSystem::DCRDR, 4, value);
    }
    return false;
}

bool CortexMDapAccess::writeCore(unsigned n, std::uint32_t value)
{
    // The value must be in DCRDR first, since the DCRSR write starts the transfer.
    return write(CortexMSystem::DCRDR, 4, value) && write(CortexMSystem::DCRSR, 4, 0x10000u | (n & 0x7F));
}

void CortexMDapAccess::run(unsigned clocks)
{
    for (unsigned i = 0; i < clocks; ++i)
        m_system.tick();
}

int BulkReplyPipe::bulkIn(int endpoint, unsigned char *buffer, int max, int)
{
    // Logged before the queue is looked at, so idle reads count too.
    readSizes.push_back(max);
    endpoints.insert(endpoint);
    if (m_pending.empty())
        return zeroLengthWhenIdle ? 0 : -110;
    int n = 0;
    while (n < max && !m_pending.empty()) {
        buffer[n++] = m_pending.front();
        m_pending.pop_front();
    }
    return n;
}

void BulkReplyPipe::queue(const std::vector<unsigned char> &bytes)
{
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
}

void BulkReplyPipe::queue(const char *text)
{
    m_pending.insert(m_pending.end(), text, text + std::strlen(text));
}
