// The loader channel over the core's debug communications channel: the loader runs freely,
// reads the host's requests from its DCC receive register and answers through its transmit
// register (the loader command protocol of ARMChannelMemoryInterface.h). The debugger uses one
// for the duration of a target program's DCC I/O request as well.
#pragma once

#include "arm/target/ARMChannelMemoryInterface.h"

class ARMCommsChannelMemoryInterface : public ARMChannelMemoryInterface
{
public:
    // fast: the data words of a write go without waiting for the loader to take each word.
    ARMCommsChannelMemoryInterface(ARMTargetInterface *target, bool fast, unsigned loaderTimeout,
                                   unsigned eraseAllTimeout);

    bool supportsDifferentialDownloading() const override { return true; }
    // HException "Memory erase all operation failed" with the status's text.
    void eraseAll() override;
    unsigned optimumPokeBytesFragment() const override { return kTransferFragment; }
    unsigned optimumDownloadBytesFragment() const override { return kTransferFragment; }
    unsigned optimumUploadBytesFragment() const override { return kTransferFragment; }
    unsigned optimumPeekBytesFragment() const override { return kTransferFragment; }
    unsigned optimumMemsetBytesFragment() const override { return kTransferFragment; }
    // The measured rates, so that one fragment takes about a second.
    unsigned optimumEraseBytesFragment() const override { return m_eraseRate ? m_eraseRate : kTransferFragment; }
    unsigned optimumVerifyBytesFragment() const override { return m_verifyRate ? m_verifyRate : 65536; }

    // Starts the target at the loader's entry and, with a parameter, sends it as parameter 0.
    void startServer(unsigned long entry, int hasParameter, unsigned long parameter, bool flag) override;
    // HException "Server terminate operation failed" unless the loader answers 1.
    void terminateServer() override;
    void eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    void pokeBytes2(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes2(unsigned address, unsigned length, unsigned char *data) override;
    void memsetBytes2(unsigned address, unsigned length, unsigned char value) override;
    // One CRC request per 0xFFFFFF bytes; false at the first CRC that differs from the host's.
    bool verifyBytes2(unsigned address, unsigned length, const unsigned char *data) override;

    // HException "Set parameter operation failed" unless the loader answers 1.
    void setParameter(unsigned index, unsigned value);
    // The loader calls the function on its own stack (sp is not sent) and answers its r0.
    // HException "executeFunction r1 result not implemented" when r1Out is given.
    unsigned executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3, unsigned sp,
                             int timeout, unsigned *r1Out = nullptr);
    void terminateServerNoResponse();

    bool fast() const { return m_fast; }

    static constexpr unsigned kTransferFragment = 10240;
    // Request words go within 1000 ms, the erase-range request within 5000 ms.
    static constexpr unsigned kRequestTimeout = 1000;
    static constexpr unsigned kEraseRequestTimeout = 5000;

private:
    void send(std::initializer_list<unsigned> words, unsigned timeout = kRequestTimeout);
    unsigned receive(unsigned timeout);

    bool m_fast;
};
