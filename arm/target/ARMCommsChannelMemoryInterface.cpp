/*
 * Carries loader requests and answers over the target's debug communications channel, as one
 * strict exchange after another. startServer sets the loader running; the memory methods then send
 * a command word with its arguments, move the data and read the answer before the next request
 * goes out. Long transfers are cut up by eachRequest, erases by the base's eraseInRequests. An
 * answer left unread would be taken for the answer to the following request, so the words read
 * have to match the protocol exactly.
 */
#include "arm/target/ARMCommsChannelMemoryInterface.h"

#include "arm/target/ARMTargetInterface.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"

#include <algorithm>
#include <vector>

namespace {

// The command word of a request of count bytes.
unsigned command(LoaderCommand code, unsigned count)
{
    // The count sits above the four code bits, and the largest count, 0xFFFFFF, still fits after
    // the shift. A CRC request over 256 bytes becomes 0x1008.
    return (count << 4) | code;
}

// Calls work(address, offset, count) for each request of at most kMaxLoaderRequestBytes, in
// address order; stops when work answers false and answers that.
template <typename Work>
bool eachRequest(unsigned address, unsigned length, Work work)
{
    // Length 0 sends nothing and answers true. A length of 0x1000000 gives two requests: 0xFFFFFF
    // bytes at address, then 1 byte at address + 0xFFFFFF.
    unsigned offset = 0;
    while (offset < length) {
        const unsigned count = std::min(length - offset, kMaxLoaderRequestBytes);
        if (!work(address + offset, offset, count))
            return false;
        offset += count;
    }
    return true;
}

} // namespace

ARMCommsChannelMemoryInterface::ARMCommsChannelMemoryInterface(ARMTargetInterface *owner, bool fast,
                                                               unsigned loaderTimeout, unsigned eraseAllTimeout)
    : ARMChannelMemoryInterface(owner, loaderTimeout, eraseAllTimeout)
    , m_fast(fast)
{
}

void ARMCommsChannelMemoryInterface::send(std::initializer_list<unsigned> words, unsigned timeout)
{
    std::vector<unsigned long> buffer(words.begin(), words.end());
    target->commWriteWords(unsigned(buffer.size()), buffer.data(), timeout, false);
}

unsigned ARMCommsChannelMemoryInterface::receive(unsigned timeout)
{
    unsigned long word = 0;
    target->commReadWords(1, &word, timeout);
    return unsigned(word);
}

void ARMCommsChannelMemoryInterface::startServer(unsigned long entry, int hasParameter, unsigned long parameter,
                                                 bool flag)
{
    ARMChannelMemoryInterface::startServer(entry, hasParameter, parameter, flag);
    // The loader has to be running before parameter 0 goes out, because setParameter waits for its
    // answer.
    target->start(true, unsigned(entry));
    if (hasParameter)
        setParameter(0, unsigned(parameter));
}

void ARMCommsChannelMemoryInterface::setParameter(unsigned index, unsigned value)
{
    send({LoaderSetParameter, index, value});
    if (receive(m_loaderTimeout) != 1)
        throw HException("Set parameter operation failed");
}

void ARMCommsChannelMemoryInterface::terminateServer()
{
    send({LoaderTerminate});
    if (receive(m_loaderTimeout) != 1)
        throw HException("Server terminate operation failed");
}

void ARMCommsChannelMemoryInterface::terminateServerNoResponse()
{
    send({LoaderTerminateNoReply});
}

unsigned ARMCommsChannelMemoryInterface::executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2,
                                                         unsigned r3, unsigned, int timeout, unsigned *r1Out)
{
    // Refused before a word is sent, so no answer is left behind in the channel.
    if (r1Out)
        throw HException("executeFunction r1 result not implemented");
    send({LoaderExecuteFunction, address, r0, r1, r2, r3});
    return receive(unsigned(timeout));
}

void ARMCommsChannelMemoryInterface::eraseAll()
{
    send({LoaderEraseAll});
    // The answer comes once the whole erase is done, hence the separate time-out. The cast to int
    // turns a word such as 0xFFFFFFFF into the NVPROG code -1.
    const int status = int(receive(m_eraseAllTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory erase all operation failed"));
}

void ARMCommsChannelMemoryInterface::pokeBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    // The work answers true throughout, and a failure leaves by exception. Requests completed
    // before the failing one stay written.
    eachRequest(address, length, [&](unsigned a, unsigned offset, unsigned count) {
        send({command(LoaderWrite, count), a});
        target->commWriteBytes(count, data + offset, m_loaderTimeout, m_fast);
        const int status = int(receive(m_loaderTimeout));
        if (status != 1)
            throwNvprogException(status, QStringLiteral("Memory write operation failed"));
        return true;
    });
}

void ARMCommsChannelMemoryInterface::peekBytes2(unsigned address, unsigned length, unsigned char *data)
{
    eachRequest(address, length, [&](unsigned a, unsigned offset, unsigned count) {
        send({command(LoaderRead, count), a});
        target->commReadBytes(count, data + offset, m_loaderTimeout);
        // The status follows the data, so the caller's buffer has already been filled when this
        // throws.
        if (receive(m_loaderTimeout) != 1)
            throw HException("Memory read operation failed");
        return true;
    });
}

void ARMCommsChannelMemoryInterface::memsetBytes2(unsigned address, unsigned length, unsigned char value)
{
    eachRequest(address, length, [&](unsigned a, unsigned, unsigned count) {
        send({command(LoaderFill, count), a, value});
        const int status = int(receive(m_loaderTimeout));
        if (status != 1)
            throwNvprogException(status, QStringLiteral("Memory set operation failed"));
        return true;
    });
}

void ARMCommsChannelMemoryInterface::eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart,
                                                 unsigned *erasedLength)
{
    eraseInRequests(address, length, erasedStart, erasedLength, [this](unsigned a, unsigned count) {
        send({command(LoaderEraseRange, count), a}, kEraseRequestTimeout);
        // This first word selects the form of the answer: 0 is a failure, 1 means erased as asked,
        // and a larger value announces three more words.
        const unsigned reply = receive(m_loaderTimeout);
        if (reply == 0)
            throw HException("Memory erase operation failed");
        if (reply == 1)
            return ErasedSectors();
        // Status, first address and length are read together before the status is checked, which
        // leaves the channel empty even when the erase failed.
        unsigned long words[3] = {};
        target->commReadWords(3, words, m_loaderTimeout);
        const int status = int(words[0]);
        if (status != 1)
            throwNvprogException(status, QStringLiteral("Memory erase operation failed"));
        return ErasedSectors{false, unsigned(words[1]), unsigned(words[2])};
    });
}

bool ARMCommsChannelMemoryInterface::verifyBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    return eachRequest(address, length, [&](unsigned a, unsigned offset, unsigned count) {
        send({command(LoaderCrc, count), a});
        // There is no status word here; whatever the loader answers is compared as a CRC, so a
        // loader error shows up as a mismatch.
        return receive(m_loaderTimeout) == calc_crc32(data + offset, int32_t(count));
    });
}
