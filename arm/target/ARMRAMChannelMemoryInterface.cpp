/*
 * Drives a flash loader running on the target: it leaves one request at a time in a mailbox in
 * target RAM, resumes the core, and waits for it to halt again with the reply in the same place.
 * startServer has to come first, since it finds the address at which later requests resume. Except
 * for verification, requests pass through exchange, which uses mailboxWords for both directions,
 * so the reply overwrites the front of the request. Long transfers are split into requests that
 * fit the mailbox or the protocol limit, and a failed request ends the transfer with an exception.
 */
#include "arm/target/ARMRAMChannelMemoryInterface.h"

#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/LoaderProgramFiles.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"

#include <algorithm>

namespace {

// The connected target's debug interface; HException "No ARM debug interface" without one.
ARMDebugInterface &requireDebugInterface(ARMHardwareTargetInterface *target)
{
    if (!target->getDebugInterface())
        throw HException("No ARM debug interface");
    return *target->getDebugInterface();
}

unsigned symbol(LoadFileInterface *file, const char *name)
{
    const std::optional<unsigned> value = loaderProgramFiles().findSymbol(file, name);
    if (!value)
        throw HException(QStringLiteral("Cannot find ") + QLatin1String(name) + QStringLiteral(" symbol in loader."));
    return *value;
}

// The code occupies the low four bits and the byte count the bits above, so a count has to stay
// below 2^28. A count of 256 gives 0x1000 | code.
unsigned command(LoaderCommand code, unsigned count) { return count << 4 | unsigned(code); }

// Rounds up to whole words: 5 bytes take 2 words, 0 bytes take none.
unsigned wordsFor(unsigned bytes) { return (bytes + 3) / 4; }

} // namespace

ARMRAMChannelMemoryInterface::ARMRAMChannelMemoryInterface(LoadFileInterface *loaderFile, ARMTargetInterface *owner,
                                                           unsigned loaderTimeout, unsigned eraseAllTimeout)
    : ARMChannelMemoryInterface(owner, loaderTimeout, eraseAllTimeout)
{
    mailboxStart = symbol(loaderFile, "__comm_buffer_start__");
    // The end symbol is exclusive: 0x20000000 and 0x2000000C give 12 bytes, the smallest mailbox
    // accepted, and a three-word image.
    const unsigned end = symbol(loaderFile, "__comm_buffer_end__");
    // A mailbox of fewer than three words carries no write request.
    if (end < mailboxStart || end - mailboxStart < 12)
        throw HException(QStringLiteral("The loader's mailbox 0x%1-0x%2 is too small: it needs at least 12 bytes.")
                             .arg(mailboxStart, 0, 16).arg(end, 0, 16));
    mailboxSize = end - mailboxStart;
    mailboxWords.assign(mailboxSize / 4, 0);
}

ARMRAMChannelMemoryInterface::~ARMRAMChannelMemoryInterface() = default;

// The inherited target is only known by its general interface, so a target that is not hardware is
// refused here, on first use, and not in the constructor.
ARMHardwareTargetInterface *ARMRAMChannelMemoryInterface::hardware() const
{
    auto *h = dynamic_cast<ARMHardwareTargetInterface *>(target);
    if (!h)
        throw HException("The RAM loader needs a hardware target.");
    return h;
}

void ARMRAMChannelMemoryInterface::sendCmd(unsigned n)
{
    ARMHardwareTargetInterface *h = hardware();
    ARMDebugInterface &di = requireDebugInterface(h);
    const auto type = h->debugInterfaceType();
    if (type == ARMHardwareTargetInterface::ARM7DI || type == ARMHardwareTargetInterface::ARM7TDI) {
        if (auto *ice = dynamic_cast<ARMDIDebugInterface *>(&di))
            ice->setBreakpoint2(0, {0, 0xFFFFFFFFu, 0xDFFFDFFFu, 0, 0x100, 0xFFFFFFF7u}, false);
    }
    // The mailbox is written before start, while the core is still halted. With n of 0, as on the
    // first start, target RAM is left untouched.
    if (n > 0)
        target->pokeMultUint32(mailboxStart, std::min<unsigned>(n, unsigned(mailboxWords.size())),
                                                   mailboxWords.data());
    target->start(true, resumeAddress);
}

// On return the reply stands at the front of mailboxWords. An expired wait throws before the
// mailbox is read back, with exchangeCount already raised.
void ARMRAMChannelMemoryInterface::exchange(unsigned sent, unsigned timeout, unsigned replyWords,
                                            const char *timeoutMessage)
{
    ++exchangeCount;
    sendCmd(sent);
    if (!requireDebugInterface(hardware()).waitForDebugState(int(timeout)))
        throw HException(timeoutMessage);
    // The core has halted at the loader's breakpoint: the target learns its registers.
    target->stop();
    target->peekMultUint32(mailboxStart, replyWords, mailboxWords.data());
}

void ARMRAMChannelMemoryInterface::startServer(unsigned long entry, int hasParameter, unsigned long parameter,
                                               bool flag)
{
    ARMChannelMemoryInterface::startServer(entry, hasParameter, parameter, flag);
    // The first start runs from the entry point and carries no request; the halt that follows
    // shows that the loader has initialized.
    resumeAddress = unsigned(entry);
    sendCmd(0);
    if (!requireDebugInterface(hardware()).waitForDebugState(int(kStartTimeout)))
        throw HException("Loader has not initialized correctly.");
    target->stop();
    // The core stands on the loader's breakpoint instruction, and resuming there would halt it
    // again at once. Requests therefore resume 4 bytes further: a halt at 0x20000100 gives
    // 0x20000104. The address is not read again after later requests, so the loader must come back
    // to this same point each time.
    resumeAddress = target->registers2()->getCurrentModeRegister(ARMRegisters::CurrentPC) + 4;
    if (hasParameter)
        setParameter(0, unsigned(parameter));
}

void ARMRAMChannelMemoryInterface::setParameter(unsigned index, unsigned value)
{
    mailboxWords[0] = LoaderSetParameter;
    mailboxWords[1] = index;
    mailboxWords[2] = value;
    exchange(3, kSetParameterTimeout, 1, "Set parameter operation timed out");
    // Word 0 held the command and now holds the loader's status, where 1 means success.
    if (mailboxWords[0] != 1)
        throw HException("Set parameter operation failed");
}

// The loader has to halt once more with a status even for this request; if it just runs on, the
// wait ends in the timeout exception.
void ARMRAMChannelMemoryInterface::terminateServer()
{
    mailboxWords[0] = LoaderTerminate;
    exchange(1, m_loaderTimeout, 1, "Server terminate operation timed out");
    if (mailboxWords[0] != 1)
        throw HException("Server terminate operation failed");
}

void ARMRAMChannelMemoryInterface::eraseAll()
{
    mailboxWords[0] = LoaderEraseAll;
    exchange(1, m_eraseAllTimeout, 1, "Erase all memory operation timed out");
    if (mailboxWords[0] != 1)
        throwNvprogException(int(mailboxWords[0]), QStringLiteral("Memory erase all operation failed"));
}

void ARMRAMChannelMemoryInterface::pokeBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    // Two words go to the command and the address, the rest to data. A 12-byte mailbox leaves 4
    // data bytes, so 10 bytes go out as 4, 4 and 2.
    const unsigned most = std::min<unsigned>(4 * (unsigned(mailboxWords.size()) - 2), kMaxLoaderRequestBytes);
    for (unsigned done = 0; done < length;) {
        const unsigned m = std::min(most, length - done);
        mailboxWords[0] = command(LoaderWrite, m);
        mailboxWords[1] = address + done;
        // The bytes are ORed in below, so what the last exchange left must be cleared first. Bytes
        // 11 22 33 44 become 0x44332211, and the unfilled end of a last word stays 0.
        std::fill(mailboxWords.begin() + 2, mailboxWords.begin() + 2 + wordsFor(m), 0u);
        for (unsigned i = 0; i < m; ++i)
            mailboxWords[2 + i / 4] |= unsigned(data[done + i]) << (8 * (i % 4));
        exchange(wordsFor(m) + 2, m_loaderTimeout, 1, "Memory write operation timed out");
        if (mailboxWords[0] != 1)
            throwNvprogException(int(mailboxWords[0]), QStringLiteral("Memory write operation failed"));
        done += m;
    }
}

void ARMRAMChannelMemoryInterface::peekBytes2(unsigned address, unsigned length, unsigned char *data)
{
    // A read reply needs just one word besides the data, so a 12-byte mailbox returns up to 8
    // bytes.
    const unsigned most = std::min<unsigned>(4 * (unsigned(mailboxWords.size()) - 1), kMaxLoaderRequestBytes);
    for (unsigned done = 0; done < length;) {
        const unsigned m = std::min(most, length - done);
        mailboxWords[0] = command(LoaderRead, m);
        mailboxWords[1] = address + done;
        exchange(2, m_loaderTimeout, wordsFor(m) + 1, "Memory read operation timed out");
        for (unsigned i = 0; i < m; ++i)
            data[done + i] = static_cast<unsigned char>(mailboxWords[i / 4] >> (8 * (i % 4)));
        // The status follows the data: for 5 bytes the data takes words 0 and 1 and the status is
        // word 2.
        if (mailboxWords[wordsFor(m)] != 1)
            throw HException("Memory read operation failed");
        done += m;
    }
}

void ARMRAMChannelMemoryInterface::memsetBytes2(unsigned address, unsigned length, unsigned char value)
{
    for (unsigned done = 0; done < length;) {
        // The fill value travels once, whatever the count, so the protocol limit alone bounds a
        // request and not the mailbox size.
        const unsigned m = std::min(kMaxLoaderRequestBytes, length - done);
        mailboxWords[0] = command(LoaderFill, m);
        mailboxWords[1] = address + done;
        mailboxWords[2] = value;
        exchange(3, m_loaderTimeout, 1, "Memory set operation timed out");
        if (mailboxWords[0] != 1)
            throwNvprogException(int(mailboxWords[0]), QStringLiteral("Memory set operation failed"));
        done += m;
    }
}

void ARMRAMChannelMemoryInterface::eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart,
                                               unsigned *erasedLength)
{
    // eraseInRequests supplies the address and count of one request. Reply word 0 selects the form
    // of the answer: 0 is a failure, 1 a success without sector details, and with another value
    // word 1 is the status and words 2 and 3 are the details handed back.
    eraseInRequests(address, length, erasedStart, erasedLength, [this](unsigned a, unsigned count) {
        mailboxWords[0] = command(LoaderEraseRange, count);
        mailboxWords[1] = a;
        exchange(2, m_loaderTimeout, 4, "Memory erase operation timed out");
        const unsigned reply = mailboxWords[0];
        if (reply == 0)
            throw HException("Memory erase operation failed");
        if (reply == 1)
            return ErasedSectors();
        if (mailboxWords[1] != 1)
            throwNvprogException(int(mailboxWords[1]), QStringLiteral("Memory erase operation failed"));
        return ErasedSectors{false, mailboxWords[2], mailboxWords[3]};
    });
}

bool ARMRAMChannelMemoryInterface::verifyBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    for (unsigned done = 0; done < length;) {
        const unsigned m = std::min(kMaxLoaderRequestBytes, length - done);
        mailboxWords[0] = command(LoaderCrc, m);
        mailboxWords[1] = address + done;
        sendCmd(2);
        ++exchangeCount;
        // The host's CRC while the loader computes its own.
        const std::uint32_t expected = calc_crc32(data + done, int32_t(m));
        if (!requireDebugInterface(hardware()).waitForDebugState(int(m_loaderTimeout)))
            throw HException("Memory verify operation timed out");
        target->stop();
        target->peekMultUint32(mailboxStart, 1, mailboxWords.data());
        // The reply is the CRC itself, so there is no status to test. The first block that differs
        // ends the check, and a length of 0 sends nothing and counts as equal.
        if (mailboxWords[0] != expected)
            return false;
        done += m;
    }
    return true;
}
