// The loader channel for flash loaders that do not use the debug communications channel: the
// loader handles one request each time it is resumed and then halts at a breakpoint
// instruction. Requests and replies pass through a mailbox in target RAM between the loader's
// symbols __comm_buffer_start__ and __comm_buffer_end__, written and read through the target's
// own memory while the core is halted. The requests are those of the loader command protocol
// (LoaderCommand codes 0 to 5, 7 and 8). Works on a hardware target only: it waits for the
// loader through the target's debug interface.
#pragma once

#include "arm/target/ARMChannelMemoryInterface.h"

#include <vector>

class ARMHardwareTargetInterface;
class LoadFileInterface;

class ARMRAMChannelMemoryInterface : public ARMChannelMemoryInterface
{
public:
    static constexpr unsigned kTransferFragment = 5120;
    static constexpr unsigned kEraseFragment = 10240;
    static constexpr unsigned kVerifyFragment = 65536;
    static constexpr unsigned kSetParameterTimeout = 60000;
    static constexpr unsigned kStartTimeout = 1000;

    // HException "Cannot find <symbol> symbol in loader." when a mailbox symbol is missing;
    // "The loader's mailbox ... is too small" when it cannot hold a one-word write.
    ARMRAMChannelMemoryInterface(LoadFileInterface *loaderFile, ARMTargetInterface *target, unsigned loaderTimeout,
                                 unsigned eraseAllTimeout);
    ~ARMRAMChannelMemoryInterface() override;

    bool supportsDifferentialDownloading() const override { return true; }
    void eraseAll() override;
    unsigned optimumPokeBytesFragment() const override { return kTransferFragment; }
    unsigned optimumDownloadBytesFragment() const override { return kTransferFragment; }
    unsigned optimumUploadBytesFragment() const override { return kTransferFragment; }
    unsigned optimumPeekBytesFragment() const override { return kTransferFragment; }
    unsigned optimumMemsetBytesFragment() const override { return kTransferFragment; }
    unsigned optimumEraseBytesFragment() const override { return kEraseFragment; }
    unsigned optimumVerifyBytesFragment() const override { return kVerifyFragment; }

    void startServer(unsigned long entry, int hasParameter, unsigned long parameter, bool flag) override;
    void terminateServer() override;
    void eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    void pokeBytes2(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes2(unsigned address, unsigned length, unsigned char *data) override;
    void memsetBytes2(unsigned address, unsigned length, unsigned char value) override;
    bool verifyBytes2(unsigned address, unsigned length, const unsigned char *data) override;

    // Writes the first n mailbox words and resumes the loader; does not wait.
    virtual void sendCmd(unsigned n);
    void setParameter(unsigned index, unsigned value);

    unsigned mailboxAddress() const { return mailboxStart; }
    unsigned mailboxBytes() const { return mailboxSize; }
    unsigned resumeAt() const { return resumeAddress; }
    // Requests exchanged since construction.
    unsigned exchanges() const { return exchangeCount; }

private:
    ARMHardwareTargetInterface *hardware() const;
    // sendCmd(sent), wait up to timeout, read replyWords words into the mailbox image.
    void exchange(unsigned sent, unsigned timeout, unsigned replyWords, const char *timeoutMessage);

    unsigned resumeAddress = 0;
    unsigned mailboxStart = 0;
    unsigned mailboxSize = 0;
    std::vector<unsigned> mailboxWords;
    unsigned exchangeCount = 0;
};
