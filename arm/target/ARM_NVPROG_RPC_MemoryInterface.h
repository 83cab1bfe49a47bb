// The loader channel for loaders built on the NVPROG flash programming library: the host finds
// the library's entry points by name in the loader's ELF file and calls them by remote
// procedure call (arguments in r0-r3, result in r0), moving data through a communication buffer
// in target RAM that the loader announces when it starts. Two variants, told apart by the start
// function the loader links: nvprog_rpc_loader_start (the loader halts after initialising; each
// call is the target's executeFunction on the loader's stack) and nvprog_dcc_rpc_loader_start
// (the loader serves execute-function, write and read requests over the DCC).
//
// The start and exit records are four words: word 0 buffer start / exit code, word 1 buffer end
// (inclusive) / error text address, word 2 the tag (0 started, 1 exited), word 3 kSignature.
#pragma once

#include "arm/target/ARMChannelMemoryInterface.h"

#include <memory>

class ARMCommsChannelMemoryInterface;
class LoadFileInterface;

class ARM_NVPROG_RPC_MemoryInterface : public ARMChannelMemoryInterface
{
public:
    // The guard word of the start and exit records; the board support's loaders carry it too.
    static constexpr unsigned kSignature = 0x4E565250; // "NVRP"
    static constexpr unsigned kStartTimeout = 5000;

    // HException "Loader does not have a nvprog_rpc_loader_start or nvprog_dcc_rpc_loader_start
    // function" when the loader links neither start function.
    ARM_NVPROG_RPC_MemoryInterface(LoadFileInterface *loaderFile, ARMTargetInterface *target, unsigned loaderTimeout,
                                   unsigned eraseAllTimeout);
    ~ARM_NVPROG_RPC_MemoryInterface() override;

    bool supportsDifferentialDownloading() const override { return crc32Address != 0; }
    void eraseAll() override;
    void lockBytes(unsigned address, unsigned length) override;
    void lockAll() override;
    void unlockBytes(unsigned address, unsigned length) override;
    void unlockAll() override;
    void flush() override;
    unsigned optimumPokeBytesFragment() const override { return 5120; }
    unsigned optimumDownloadBytesFragment() const override { return m_pokeRate ? m_pokeRate : 4096; }
    unsigned optimumUploadBytesFragment() const override { return 5120; }
    unsigned optimumPeekBytesFragment() const override { return 5120; }
    unsigned optimumMemsetBytesFragment() const override { return 5120; }
    unsigned optimumEraseBytesFragment() const override { return m_eraseRate ? m_eraseRate : 20480; }
    unsigned optimumVerifyBytesFragment() const override { return m_verifyRate ? m_verifyRate : 65536; }

    void startServer(unsigned long entry, int hasParameter, unsigned long parameter, bool flag) override;
    void terminateServer() override;
    void eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart, unsigned *erasedLength) override;
    void pokeBytes2(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes2(unsigned address, unsigned length, unsigned char *data) override;
    void memsetBytes2(unsigned address, unsigned length, unsigned char value) override;
    bool verifyBytes2(unsigned address, unsigned length, const unsigned char *data) override;

    bool providesEraseInfo() const override { return sectorSizeAddress != 0; }
    void getEraseInfo(unsigned address, unsigned length, unsigned &start, unsigned &size) override;
    bool communicationBuffer(unsigned &address, unsigned &size) const override;
    // Never below 8 bytes.
    void setCommunicationBufferSize(unsigned size) override;

    unsigned executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3, unsigned sp,
                             unsigned timeout, unsigned *r1Out = nullptr);
    void handleExit(unsigned code, unsigned textAddress);

    bool dccVariant() const { return bool(dccChannel); }
    bool serverIsRunning() const { return serverRunning; }
    unsigned functionCalls() const { return calls; }
    unsigned bufferAddress() const { return bufferStart; }
    unsigned bufferBytes() const { return bufferSize; }

private:
    unsigned call(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3, unsigned timeout);
    void require(unsigned address, const char *name) const;
    // Runs the loader until it halts again (RPC variant); false on a time-out.
    bool runLoader(unsigned timeout);

    std::unique_ptr<ARMCommsChannelMemoryInterface> dccChannel;
    TargetMemoryInterface *transferMemory;
    bool serverRunning = false;
    unsigned crc32Address = 0, eraseAddress = 0, eraseAllAddress = 0, writeAddress = 0, readAddress = 0,
             fillAddress = 0, lockAddress = 0, lockAllAddress = 0, unlockAddress = 0, unlockAllAddress = 0,
             flushAddress = 0, sectorSizeAddress = 0;
    unsigned exitAddress = 0;
    unsigned bufferStart = 0, bufferSize = 0;
    unsigned serverStackPointer = 0, serverReturnAddress = 0;
    unsigned calls = 0;
};
