// The memory of an ARM target while its flash loader runs: writes, reads, fills, erases and
// verifies become requests to the loader. The base holds what every loader channel shares: the
// owning target and the loader time-outs, the cached region (writes that would land on the
// running loader's own RAM are kept on the host until it has stopped), the measured transfer
// rates, the status of the last NVPROG operation and the NVPROG error texts. The loader command
// protocol that the DCC and RAM loaders speak is described with LoaderCommand.
#pragma once

#include "target/TargetMemoryInterface.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ARMTargetInterface;

// The loader command protocol. A request is a sequence of 32-bit words; the command word holds
// the code in bits 0-3 and, for the codes that carry one, the byte count in bits 4-31 (at most
// kMaxLoaderRequestBytes; longer transfers are split in address order). Data bytes travel four
// to a word, the lowest address in bits 0-7, the last word zero-padded.
//
//   code  request              words after the command      reply
//   0     write                address, then the data       status
//   1     read                 address                      the data, then status
//   2     fill                 address, byte value          status
//   3     erase range          address                      reply; > 1: status, first, length
//   4     erase all            -                            status
//   5     terminate            -                            1 when the server loop ends
//   7     set parameter        index, value                 1 when accepted
//   8     CRC                  address                      CRC-32/BZIP2 of the bytes
//   9     execute function     address, r0, r1, r2, r3      the function's r0 (DCC only)
//   10    terminate, no reply  -                            none (DCC only)
//
// A status of 1 is success; any other is an NVPROG status code.
enum LoaderCommand : unsigned {
    LoaderWrite = 0, LoaderRead = 1, LoaderFill = 2, LoaderEraseRange = 3, LoaderEraseAll = 4,
    LoaderTerminate = 5, LoaderSetParameter = 7, LoaderCrc = 8, LoaderExecuteFunction = 9,
    LoaderTerminateNoReply = 10,
};
constexpr unsigned kMaxLoaderRequestBytes = 0xFFFFFF;

class ARMChannelMemoryInterface : public TargetMemoryInterface
{
public:
    // The byte order is the target's own memory's; erasable; no cached region, rates 0.
    ARMChannelMemoryInterface(ARMTargetInterface *target, unsigned loaderTimeout, unsigned eraseAllTimeout);
    // Frees the host copy of the cached region without writing it.
    ~ARMChannelMemoryInterface() override;

    // ---- The loader's server ----------------------------------------------------------------
    // The base sets the status to 1.
    virtual void startServer(unsigned long entry, int hasParameter, unsigned long parameter, bool flag);
    virtual void terminateServer() = 0;
    virtual void eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) = 0;
    virtual void pokeBytes2(unsigned address, unsigned length, const unsigned char *data) = 0;
    virtual void peekBytes2(unsigned address, unsigned length, unsigned char *data) = 0;
    virtual void memsetBytes2(unsigned address, unsigned length, unsigned char value) = 0;
    virtual bool verifyBytes2(unsigned address, unsigned length, const unsigned char *data) = 0;

    // ---- Flash breakpoints --------------------------------------------------------------------
    // Whether the loader reports the erase unit (sector) that holds an address; loaders that
    // cannot are refused for breakpoints in flash.
    virtual bool providesEraseInfo() const { return false; }
    // The sector holding address .. address + size - 1: its start and length.
    virtual void getEraseInfo(unsigned address, unsigned size, unsigned &start, unsigned &length)
    {
        start = address;
        length = size;
    }
    // The loader's RAM buffer for transfers, when it has one, and a smaller size for it.
    virtual bool communicationBuffer(unsigned &address, unsigned &size) const
    {
        (void)address;
        (void)size;
        return false;
    }
    virtual void setCommunicationBufferSize(unsigned size) { (void)size; }

    // ---- The cached region ------------------------------------------------------------------
    // Makes first..last (inclusive) the cached region, read from target RAM through the
    // target's own memory; a dirty earlier region is written back first. Errors of the target's
    // memory pass on; a region above 64 MiB or with last below first is HException
    // "invalid loader region 0x<first>-0x<last>".
    void setCachedRegion(unsigned first, unsigned last);
    // Writes a dirty host copy to target RAM through the target's own memory.
    void flushCachedRegion();
    bool hasCachedRegion() const { return bool(cacheBuffer); }
    bool cacheIsDirty() const { return cacheDirty; }

    // Sets the status and throws HException: the message followed by the code's text.
    [[noreturn]] void throwNvprogException(int status, const QString &message);
    // ": memory is locked" and the other texts of the NVPROG codes -1 to -10; empty otherwise.
    static const char *nvprogStatusText(int status);

    // ---- TargetMemoryInterface ----------------------------------------------------------
    // The target's capability answers.
    bool eraseAllSupported() const override;
    bool eraseRangeSupported() const override;
    bool eraseRequiredForDownload() const override;
    bool lockAllSupported() const override;
    bool lockRangeSupported() const override;
    bool unlockAllSupported() const override;
    bool unlockRangeSupported() const override;
    bool verifySupported() const override;
    // Through the cached region to the loader, timed.
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;
    void memsetBytes(unsigned address, unsigned length, unsigned char value) override;
    bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void eraseBytes(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    // HException "lock not supported with current loader type" / "unlock not supported with
    // current loader type".
    void lockBytes(unsigned address, unsigned length) override;
    void lockAll() override;
    void unlockBytes(unsigned address, unsigned length) override;
    void unlockAll() override;
    AddressRanges *addressRanges() override;

    ARMTargetInterface *owner() const { return target; }
    unsigned pokeRate() const { return m_pokeRate; }
    unsigned eraseRate() const { return m_eraseRate; }
    unsigned verifyRate() const { return m_verifyRate; }
    int status() const { return m_status; }

    // The millisecond clock of the rates; tests install their own.
    using Clock = std::int64_t (*)();
    static void setClock(Clock clock);

protected:
    // What a loader answered to one erase request: the request erased as asked, or the whole
    // sectors it erased, which cover the request's address.
    struct ErasedSectors
    {
        bool asAsked = true;
        std::uint64_t first = 0;
        std::uint64_t length = 0;
    };
    // Erases [address, address + length) in requests of at most kMaxLoaderRequestBytes, each
    // sent by eraseRequest (which throws when the loader fails), and adds up what was erased.
    static void eraseInRequests(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength,
                                const std::function<ErasedSectors(unsigned address, unsigned count)> &eraseRequest);

    // The largest multiple of 4 not above bytes * 1000 / ms, or rate unchanged below 1 ms.
    static void updateRate(unsigned &rate, std::uint64_t bytes, std::int64_t ms);
    static std::int64_t now();

    ARMTargetInterface *target;
    unsigned m_loaderTimeout;
    unsigned m_eraseAllTimeout;
    std::unique_ptr<unsigned char[]> cacheBuffer;
    unsigned cacheStart = 0;
    unsigned cacheEnd = 0;
    unsigned cacheSize = 0;
    bool cacheDirty = false;
    unsigned m_pokeRate = 0;
    unsigned m_eraseRate = 0;
    unsigned m_verifyRate = 0;
    int m_status = 1;

private:
    enum class Access { Poke, Peek, Memset, Verify };
    // Splits an access at the cached region (below it, inside it, above it); returns the
    // verify's answer and stores the bytes handed to the loader in the last part.
    bool split(Access access, unsigned address, unsigned length, const unsigned char *in, unsigned char *out,
               unsigned char value, std::uint64_t &loaderBytes, std::int64_t *verifyStart);
};
