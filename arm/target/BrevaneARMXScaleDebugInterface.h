// The XScale architecture layer over the debug agent. The agent's XScale entries reach the
// SELDCSR scan (halt mode, vector traps, hold-reset, external break), the mini instruction cache
// loader and the two JTAG debug communication registers. At every reset a debug handler (a small
// ARM program read from a file) is loaded into the mini instruction cache together with the two
// exception-vector lines; the core enters it whenever it enters debug state, and the host and
// the handler then speak a word protocol over the communication registers:
//
//   code  host sends                              handler answers
//   0     0, address, count                       count words
//   1     1, address, count                       (count + 1) / 2 words, lower address in 15:0
//   2     2, address, count                       (count + 3) / 4 words, bytes from 7:0 up
//   3     3, address; the words (high speed)      address + 4 * count
//   4     4, address, count; packed (high speed)  address + 2 * count
//   5     5, address, count; packed (high speed)  address + count
//   6     6, address, count, 0xFFFFFFFF, poly     CRC-32 of the bytes
//   7+r   7 + r, value (debug register r, 0..5)   nothing
//   13    13                                      one word, sent back once a vector line is reloaded
//   14    14, registers 36 down to 0              nothing: the core resumes
//   15    15                                      the CP15 control register
//
// On entering debug state the handler sends the 37 registers of the register file unasked,
// register 0 first. Every failure is HException with the operation's own text.
#pragma once

#include "arm/target/ARMXScaleDebugInterface.h"
#include "arm/target/BrevaneDebugInterface.h"

#include <QByteArray>

#include <cstdint>

class BrevaneARMXScaleDebugInterface : public ARMXScaleDebugInterface, public BrevaneDebugInterface
{
public:
    BrevaneARMXScaleDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent);
    ~BrevaneARMXScaleDebugInterface() override;

    // Handler codes: the handler file knows them by these numbers (append only).
    enum Command : std::uint32_t {
        ReadWords = 0, ReadHalfwords = 1, ReadBytes = 2, WriteWords = 3, WriteHalfwords = 4, WriteBytes = 5,
        Crc = 6, WriteDebugRegister = 7, SynchroniseForDownload = 13, RestoreAndResume = 14,
        ReadControlRegister = 15,
    };
    // DCSR values: halt mode and trap reset; halt mode and every vector trap (while stepping).
    static constexpr std::uint32_t kHaltModeTrapReset = 0x40010000u;
    static constexpr std::uint32_t kStepTraps = 0x40DF0000u;
    static constexpr std::uint32_t kDefaultLoadAddress = 0xFEFFFC20u;
    static constexpr unsigned kMaxHandlerBytes = 2048;

    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    unsigned long idcode() override;
    void setNSRST(bool level) override { BrevaneDebugInterface::setNSRST(level); }
    void setNTRST(bool level) override { BrevaneDebugInterface::setNTRST(level); }
    void runTestIdle() override { BrevaneDebugInterface::runTestIdle(); }
    // Loads the handler and both vector lines and leaves the core halted in the handler.
    void reset() override;
    void go() override;
    void step() override;
    void stop() override;
    void attach() override {}
    void poll(bool &stopped, bool &commDataReady) override;
    int getStoppedReason() override;
    void commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool noSync) override;
    void commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs) override;
    bool commReadReady() override { return false; }
    bool hasVectorCatch() override { return true; }
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override { return vectorCaughtMask; }
    bool hasInterruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override { pokeBytes(address, n, data); }
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override { peekBytes(address, n, data); }
    // The CRC of the range computed by the handler against the host's.
    bool verifyBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32(unsigned address, unsigned n, unsigned int *values) override;
    void pokeWord(unsigned address, unsigned long long value) override;
    unsigned long long peekWord(unsigned address) override;
    bool waitForDebugState(int timeoutMs) override;
    void resetDebugInterface2() override;
    // A register above DCSR is ignored.
    void setDebugRegister(DebugRegisters reg, unsigned long value) override;
    // The value last written: the target is not read.
    unsigned long getDebugRegister(DebugRegisters reg) override;

    // One word waiting from the handler starts the register file: false (nothing changed) when
    // none is waiting, the core still running.
    bool enterDebugState();
    void exitDebugState();
    // With sync_exception_vectors and a handler that knows command 13, brings the cached vector
    // line up to date with memory (not while a program is being loaded).
    void synchronizeExceptions();
    // The CP15 control register through the handler (handler version 2 and above).
    unsigned long getControlRegister();

    // What a handler file gives: the vector-line template, the code lines, the version and
    // whether a high vector line is loaded. HException "XScale debug handler too small" for a
    // file of fewer than three lines.
    struct HandlerImage {
        std::uint32_t words[kMaxHandlerBytes / 4] = {};
        unsigned lines = 0;
        std::uint32_t version = 0;
        bool highVectors = false;
    };
    static HandlerImage parseHandler(const QByteArray &bytes);
    // The load address for the target's setting text (empty: the default).
    static std::uint32_t handlerLoadAddress(const QString &setting);
    // The branch from a vector line at vectorAddress to loadAddress; false when out of range.
    static bool branchWord(std::uint32_t vectorAddress, std::uint32_t loadAddress, std::uint32_t &word);

    std::uint32_t lowVectorLine[8] = {};
    std::uint32_t highVectorLine[8] = {};
    std::uint32_t debugRegisterCopy[6] = {};
    std::uint32_t vectorCaughtMask = 0;
    std::uint32_t handlerVersion = 0;

private:
    // The transfer rules: Send gives up when a call moves nothing and more than timeoutMs
    // (0xFFFFFFFF: never) have passed since it began; Receive restarts its limit after every
    // call that delivered words.
    bool send(unsigned n, const std::uint32_t *words, unsigned timeoutMs = 1000);
    bool receive(unsigned n, std::uint32_t *words, unsigned timeoutMs = 1000);
    void wait(unsigned ms);
    std::uint32_t vectorCatchDCSR() const;
    void readMemory(Command code, unsigned address, unsigned n, std::uint32_t *words, unsigned answerWords);
    void writeMemory(Command code, unsigned address, unsigned n, const std::uint32_t *words, unsigned dataWords,
                     unsigned endAddress);
};
