/*
 * Serves memory requests by dividing them between a host copy of the loader's area and the loader
 * running on the target. setCachedRegion fills that copy, split directs reads, writes, fills and
 * compares to it or to the loader hooks, and flushCachedRegion writes it back when it has changed.
 * The poke, verify and erase paths are timed to keep transfer rates up to date. Erases bypass the
 * copy, and eraseInRequests cuts long ones into pieces the loader accepts. Capability questions go
 * to the target interface.
 */
#include "arm/target/ARMChannelMemoryInterface.h"

#include "arm/target/ARMTargetInterface.h"
#include "foundation/HException.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace {

// The largest loader area held on the host: far above any loader, far below what a wrong pair
// of section symbols could ask for.
constexpr std::uint64_t kMaxCachedRegion = 64u << 20;

std::int64_t steadyMilliseconds()
{
    // Started on the first call, so only differences between readings mean anything.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// One clock for the whole process: setClock changes it for every interface object.
ARMChannelMemoryInterface::Clock clockFunction = steadyMilliseconds;

} // namespace

ARMChannelMemoryInterface::ARMChannelMemoryInterface(ARMTargetInterface *owner, unsigned loaderTimeout,
                                                     unsigned eraseAllTimeout)
    : TargetMemoryInterface(owner->endian(), 4, true)
    , target(owner)
    , m_loaderTimeout(loaderTimeout)
    , m_eraseAllTimeout(eraseAllTimeout)
{
}

// Does not write back a changed host copy; flushCachedRegion has to run earlier if the changes are
// to reach the target.
ARMChannelMemoryInterface::~ARMChannelMemoryInterface() = default;

void ARMChannelMemoryInterface::setClock(Clock clock)
{
    // A null clock restores the default.
    clockFunction = clock ? clock : steadyMilliseconds;
}

std::int64_t ARMChannelMemoryInterface::now()
{
    return clockFunction();
}

void ARMChannelMemoryInterface::updateRate(unsigned &rate, std::uint64_t bytes, std::int64_t ms)
{
    // Too short to measure: the previous rate stays, and the division below never sees zero.
    if (ms < 1)
        return;
    // The product needs 64 bits, since bytes * 1000 passes 32 bits from about 4.3 MB. For example
    // 1000000 bytes in 300 ms give 3333333, rounded down to the multiple of four 3333332.
    const std::uint64_t perSecond = bytes * 1000 / std::uint64_t(ms);
    rate = unsigned(std::min<std::uint64_t>(perSecond, 0xFFFFFFFCu)) & ~3u;
}

void ARMChannelMemoryInterface::startServer(unsigned long, int, unsigned long, bool)
{
    m_status = 1;
}

// ---- Cached region ---------------------------------------------------------------------------

void ARMChannelMemoryInterface::setCachedRegion(unsigned first, unsigned last)
{
    // Changes to the old area go out before it is dropped. If the flush throws, the old copy stays
    // in place; if a later step throws, there is no cached region.
    if (cacheBuffer) {
        flushCachedRegion();
        cacheBuffer.reset();
    }
    // The size is computed in 64 bits: a region of the whole address space is not a wrap to 0.
    const std::uint64_t size = std::uint64_t(last) - first + 1;
    // last is inclusive, so first == last is a valid region of one byte.
    if (last < first || size > kMaxCachedRegion)
        throw HException(QStringLiteral("invalid loader region 0x%1-0x%2")
                             .arg(first, 8, 16, QLatin1Char('0'))
                             .arg(last, 8, 16, QLatin1Char('0')));
    // The upload goes to a local buffer, so the members never describe an area that was only
    // partly read.
    auto buffer = std::make_unique<unsigned char[]>(size_t(size));
    target->uploadBytes(first, unsigned(size), buffer.get());
    cacheBuffer = std::move(buffer);
    cacheSize = unsigned(size);
    cacheStart = first;
    cacheEnd = last;
    cacheDirty = false;
}

void ARMChannelMemoryInterface::flushCachedRegion()
{
    if (!cacheBuffer || !cacheDirty)
        return;
    // The whole area is written, not just the changed bytes. The flag is cleared afterwards, so a
    // download that throws leaves the copy marked for another try.
    target->downloadBytes(cacheStart, cacheSize, cacheBuffer.get());
    cacheDirty = false;
}

// Handles a request in up to three parts: below the region through the loader, inside it on the
// host copy, and the rest through the loader. With a region of 0x1000-0x1FFF, a request at 0x0F00
// for 0x1200 bytes splits into 0x100, 0x1000 and 0x100. The result is false only when a verify
// finds a difference, and the remaining parts are then skipped.
bool ARMChannelMemoryInterface::split(Access access, unsigned address, unsigned length, const unsigned char *in,
                                      unsigned char *out, unsigned char value, std::uint64_t &loaderBytes,
                                      std::int64_t *verifyStart)
{
    loaderBytes = 0;
    if (length == 0)
        return true;
    // a is a target address and offset the matching position in the caller's buffer; they advance
    // together.
    const auto toLoader = [&](unsigned a, unsigned n, unsigned offset) {
        switch (access) {
        case Access::Poke: pokeBytes2(a, n, in + offset); return true;
        case Access::Peek: peekBytes2(a, n, out + offset); return true;
        case Access::Memset: memsetBytes2(a, n, value); return true;
        case Access::Verify: return verifyBytes2(a, n, in + offset);
        }
        return true;
    };
    unsigned offset = 0;
    // In 64 bits a request reaching the top of the address space does not wrap: 0xFFFFFF00 plus
    // 0x100 is 0x100000000.
    std::uint64_t a = address;
    std::uint64_t n = length;
    if (cacheBuffer) {
        // Below the region and reaching into it: the part below first, through the loader.
        if (a < cacheStart && cacheStart < a + n) {
            const unsigned below = unsigned(cacheStart - a);
            if (!toLoader(unsigned(a), below, 0))
                return false;
            offset += below;
            a += below;
            n -= below;
        }
        if (n > 0 && a >= cacheStart && a <= cacheEnd) {
            // Limited by the end of the region: with 0x1000 bytes cached from 0x1000, a request at
            // 0x1F00 for 0x300 bytes gets 0x100 here.
            const unsigned inside = unsigned(std::min<std::uint64_t>(cacheSize - (a - cacheStart), n));
            unsigned char *host = cacheBuffer.get() + (a - cacheStart);
            switch (access) {
            case Access::Poke:
                std::memcpy(host, in + offset, inside);
                cacheDirty = true;
                break;
            case Access::Peek: std::memcpy(out + offset, host, inside); break;
            case Access::Memset:
                std::memset(host, value, inside);
                cacheDirty = true;
                break;
            // Compares with the host copy, so changes not yet flushed count as the memory's
            // content.
            case Access::Verify:
                if (std::memcmp(host, in + offset, inside) != 0)
                    return false;
                break;
            }
            offset += inside;
            a += inside;
            n -= inside;
        }
    }
    if (n == 0)
        return true;
    // Counts the bytes of this last transfer only, and stays 0 when the request ended earlier.
    // Resetting the start time keeps the host compare out of the verify rate.
    loaderBytes = n;
    if (verifyStart)
        *verifyStart = now();
    return toLoader(unsigned(a), unsigned(n), offset);
}

// ---- Memory operations -----------------------------------------------------------------------

void ARMChannelMemoryInterface::pokeBytes(unsigned address, unsigned length, const unsigned char *data)
{
    const std::int64_t start = now();
    std::uint64_t bytes = 0;
    split(Access::Poke, address, length, data, nullptr, 0, bytes, nullptr);
    updateRate(m_pokeRate, bytes, now() - start);
}

void ARMChannelMemoryInterface::peekBytes(unsigned address, unsigned length, unsigned char *data)
{
    std::uint64_t bytes = 0;
    split(Access::Peek, address, length, nullptr, data, 0, bytes, nullptr);
}

void ARMChannelMemoryInterface::memsetBytes(unsigned address, unsigned length, unsigned char value)
{
    std::uint64_t bytes = 0;
    split(Access::Memset, address, length, nullptr, nullptr, value, bytes, nullptr);
}

bool ARMChannelMemoryInterface::verifyBytes(unsigned address, unsigned length, const unsigned char *data)
{
    // Not const: split moves it forward to the start of the final loader transfer.
    std::int64_t start = now();
    std::uint64_t bytes = 0;
    const bool same = split(Access::Verify, address, length, data, nullptr, 0, bytes, &start);
    updateRate(m_verifyRate, bytes, now() - start);
    return same;
}

void ARMChannelMemoryInterface::eraseBytes(unsigned address, unsigned length, unsigned *erasedStart,
                                           unsigned *erasedLength)
{
    const std::int64_t start = now();
    eraseBytes2(address, length, erasedStart, erasedLength);
    updateRate(m_eraseRate, length, now() - start);
}

void ARMChannelMemoryInterface::lockBytes(unsigned, unsigned)
{
    throw HException("lock not supported with current loader type");
}

void ARMChannelMemoryInterface::lockAll()
{
    throw HException("lock not supported with current loader type");
}

void ARMChannelMemoryInterface::unlockBytes(unsigned, unsigned)
{
    throw HException("unlock not supported with current loader type");
}

void ARMChannelMemoryInterface::unlockAll()
{
    throw HException("unlock not supported with current loader type");
}

AddressRanges *ARMChannelMemoryInterface::addressRanges()
{
    return target->addressRanges();
}

// These answers come from the target on each call and are not stored here.
bool ARMChannelMemoryInterface::eraseAllSupported() const { return target->eraseAllSupported(); }
bool ARMChannelMemoryInterface::eraseRangeSupported() const { return target->eraseRangeSupported(); }
bool ARMChannelMemoryInterface::eraseRequiredForDownload() const { return target->eraseRequiredForDownload(); }
bool ARMChannelMemoryInterface::lockAllSupported() const { return target->lockAllSupported(); }
bool ARMChannelMemoryInterface::lockRangeSupported() const { return target->lockRangeSupported(); }
bool ARMChannelMemoryInterface::unlockAllSupported() const { return target->unlockAllSupported(); }
bool ARMChannelMemoryInterface::unlockRangeSupported() const { return target->unlockRangeSupported(); }
bool ARMChannelMemoryInterface::verifySupported() const { return target->verifySupported(); }

// ---- NVPROG status ---------------------------------------------------------------------------

const char *ARMChannelMemoryInterface::nvprogStatusText(int status)
{
    // Other values yield an empty string, so the caller's message then stands alone.
    switch (status) {
    case -1: return ": operation timed out";
    case -2: return ": memory is locked";
    case -3: return ": operation has not been implemented";
    case -4: return ": not enough memory to store geometry region information";
    case -5: return ": no driver installed for memory range";
    case -6: return ": error reading CFI information";
    case -7: return ": invalid address range";
    case -8: return ": invalid parameter";
    case -9: return ": invalid device width";
    case -10: return ": invalid or unsupported device";
    default: return "";
    }
}

void ARMChannelMemoryInterface::throwNvprogException(int status, const QString &message)
{
    // Stored before the throw, so the code can still be read after the exception is caught.
    m_status = status;
    throw HException(message + QLatin1String(nvprogStatusText(status)));
}

// Erases the range piece by piece and reports what was really erased, which can be wider than
// asked because flash is erased in whole sectors. For 0x200 bytes at 0x1100, a reply of 0x1000
// bytes from 0x1000 ends the loop after one request and reports start 0x1000 and length 0x1000.
void ARMChannelMemoryInterface::eraseInRequests(unsigned address, unsigned length, unsigned *erasedStart,
                                                unsigned *erasedLength,
                                                const std::function<ErasedSectors(unsigned, unsigned)> &eraseRequest)
{
    unsigned first = address;
    unsigned total = 0;
    bool firstKnown = false;
    std::uint64_t a = address;
    const std::uint64_t end = std::uint64_t(address) + length;
    while (a < end) {
        const unsigned count = unsigned(std::min<std::uint64_t>(end - a, kMaxLoaderRequestBytes));
        const ErasedSectors erased = eraseRequest(unsigned(a), count);
        // The reply names no sectors of its own, so the request itself is what gets counted.
        if (erased.asAsked) {
            total += count;
            a += count;
            continue;
        }
        // Only the first reply that names sectors sets the reported start; without one it stays
        // the requested address.
        if (!firstKnown) {
            first = unsigned(erased.first);
            firstKnown = true;
        }
        total += unsigned(erased.length);
        // A reply whose sectors end at or below the request's address would never advance:
        // the request then counts as erased.
        const std::uint64_t next = erased.first + erased.length;
        // Continues after the last erased sector, so a sector reaching into the next piece is not
        // requested again; the cap at end stops the loop when it reaches past the range.
        a = next > a ? std::min(next, end) : a + count;
    }
    // Either output pointer may be null when the caller does not need that value.
    if (erasedStart)
        *erasedStart = first;
    if (erasedLength)
        *erasedLength = total;
}
