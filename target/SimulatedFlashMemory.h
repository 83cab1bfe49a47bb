// A flash memory held in host memory, for tests, benchmarks and loader emulations: sectors of
// one size, erased bytes 0xFF, programming only into erased bytes, per-sector lock bits, and an
// erase that widens the request to whole sectors and reports the span it erased. It counts
// what it does so callers can see which sectors a download touched.
#pragma once

#include "target/TargetMemoryInterface.h"

#include <QByteArray>

#include <cstdint>
#include <set>
#include <vector>

class SimulatedFlashMemory : public TargetMemoryInterface
{
public:
    static constexpr unsigned char erasedValue = 0xFF;

    // size must be a whole number of sectors; the memory starts erased and unlocked.
    SimulatedFlashMemory(unsigned base, unsigned size, unsigned sectorSize,
                         Endian::EndianType order = Endian::Little);

    // Failures throw HException: "address 0x%08x is outside the flash" for bytes outside the
    // memory, "flash sector at 0x%08x is locked" for writing or erasing a locked sector, and
    // "flash at 0x%08x is not erased" for programming a byte that is not erased (writing 0xFF
    // programs nothing and is always allowed). Nothing is changed by a failed request.
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;
    bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override;
    // Erases every sector the range touches and reports their span.
    void eraseBytes(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    // Throws the locked-sector error when any sector is locked, erasing nothing.
    void eraseAll() override;
    bool blankCheckAll() override;
    void lockBytes(unsigned address, unsigned length) override;
    void lockAll() override;
    void unlockBytes(unsigned address, unsigned length) override;
    void unlockAll() override;

    bool supportsDifferentialDownloading() const override { return differential; }
    bool eraseRequiredForDownload() const override { return eraseRequired; }
    unsigned optimumDownloadBytesFragment() const override { return downloadFragment; }
    unsigned optimumUploadBytesFragment() const override { return downloadFragment; }
    unsigned optimumPeekBytesFragment() const override { return downloadFragment; }
    unsigned optimumMemsetBytesFragment() const override { return downloadFragment; }
    unsigned optimumEraseBytesFragment() const override { return eraseFragment; }
    unsigned optimumVerifyBytesFragment() const override { return verifyFragment; }
    unsigned optimumLockBytesFragment() const override { return sectorSize; }
    unsigned optimumUnlockBytesFragment() const override { return sectorSize; }

    unsigned base() const { return m_base; }
    unsigned size() const { return unsigned(m_bytes.size()); }
    const std::vector<unsigned char> &bytes() const { return m_bytes; }
    // The flash bytes address .. address + length - 1 (throws outside the flash).
    QByteArray contents(unsigned address, unsigned length) const;
    unsigned sectorOf(unsigned address) const { return (address - m_base) / sectorSize; }
    unsigned sectorCount() const { return unsigned(m_locked.size()); }
    bool locked(unsigned sector) const { return m_locked.at(sector); }
    // Resets the counters below.
    void resetCounters();

    const unsigned sectorSize;
    unsigned downloadFragment = 1024;
    unsigned eraseFragment = 1024;
    unsigned verifyFragment = 1024;
    bool differential = true;
    bool eraseRequired = true;

    // Counters: erase requests, sectors erased (each time), and the sectors that received
    // programmed bytes.
    unsigned eraseRequests = 0;
    unsigned sectorsErased = 0;
    std::set<unsigned> programmedSectors;

private:
    void check(unsigned address, unsigned length) const;
    void checkUnlocked(unsigned first, unsigned last) const;
    // The sectors holding address .. address + length - 1 (length > 0).
    std::pair<unsigned, unsigned> sectors(unsigned address, unsigned length) const;

    unsigned m_base;
    std::vector<unsigned char> m_bytes;
    std::vector<bool> m_locked;
};
