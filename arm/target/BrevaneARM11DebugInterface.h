// The ARM11 layer over the debug agent: the ARM11 TAP is driven scan by scan through the
// agent's shiftInOut2 entry. Debug registers are reached through the scan chains SCAN_N
// selects; the halted core executes ARM instructions loaded into the instruction transfer
// register (ITR) and moves data through the data transfer register (DTR, scan chain 5). On those
// primitives run debug entry and exit with the register file, memory and coprocessor access,
// the communications channel and ETM/ETB register access.
//
// Every wait for the core (an instruction completing, a data transfer, the restart) gives up
// after kMaxPolls scans with HException; the channel's handshakes wait for the caller's time-out.
#pragma once

#include "arm/target/ARMv6DebugInterface.h"
#include "arm/target/BrevaneARMv6DebugInterface.h"
#include "arm/target/BrevaneDebugInterface.h"

#include <vector>

class BrevaneARM11DebugInterface : public ARMv6DebugInterface,
                                   public BrevaneARMDebugInterface,
                                   private BrevaneARMv6DebugInterface
{
public:
    // TAP instructions (5-bit instruction register).
    enum : unsigned { EXTEST = 0x00, SCAN_N = 0x02, RESTART = 0x04, HALT = 0x08, INTEST = 0x0C, ITRSEL = 0x1D, IDCODE = 0x1E };
    enum : unsigned { DSCR_ITR_ENABLE = 1u << 13, DSCR_WDTR_FULL = 1u << 29, DSCR_RDTR_FULL = 1u << 30 };
    // Scans of a wait before it gives up.
    static constexpr unsigned kMaxPolls = 100;

    BrevaneARM11DebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent);

    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    unsigned long idcode() override;
    void setNSRST(bool level) override { BrevaneDebugInterface::setNSRST(level); }
    void setNTRST(bool level) override { BrevaneDebugInterface::setNTRST(level); }
    void runTestIdle() override { BrevaneDebugInterface::runTestIdle(); }
    void commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool noSync) override;
    void commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs) override;
    bool commReadReady() override;
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override;
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32(unsigned address, unsigned n, unsigned int *values) override;
    bool executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long value) override;
    bool executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long &value) override;
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *r0,
                            unsigned long *r1) override;
    unsigned getETMRegister(unsigned n) override;
    void setETMRegister(unsigned n, unsigned value) override;
    unsigned getETBRegister(unsigned n) override { return BrevaneARMDebugInterface::getETBRegister(n); }
    void getETBData(unsigned count, unsigned *words) override { BrevaneARMDebugInterface::getETBData(count, words); }
    void setETBRegister(unsigned n, unsigned value) override { BrevaneARMDebugInterface::setETBRegister(n, value); }
    void preGetRegister(unsigned r) override;
    void postSetRegister(unsigned r) override;
    void resetDebugInterface2() override;

    int MOE() override { return int(methodOfEntry); }
    void clearMOE() override { methodOfEntry = 0; }
    bool getDebugRegister(unsigned reg, unsigned long &value) override;
    bool setDebugRegister(unsigned reg, unsigned long value) override;
    void requestStop() override;
    bool enterDebugState() override;
    void exitDebugState() override;

    unsigned getIRLength() override { return 5; }

    unsigned methodOfEntry = 0;
    unsigned pendingCommWordCount = 0;
    unsigned pendingCommWords[2] = {};

    // TAP operations.
    void scanIR(unsigned instruction);
    void ARM11_ITRsel() { scanIR(ITRSEL); }
    void ARM11_EXTEST() { scanIR(EXTEST); }
    void ARM11_INTEST() { scanIR(INTEST); }
    void ARM11_SCAN_N(unsigned chain);
    void scanDR(unsigned value, unsigned length, bool runTestIdle);

private:
    void preMemoryOperation() override;
    void postMemoryOperation() override;
    void pokeWords(unsigned address, unsigned n, const unsigned *words) override;
    void peekWords(unsigned address, unsigned n, unsigned *words) override;
    bool ISBRequiredAfterCPSRWrite() override { return false; }
    void executeARMInstruction(unsigned instruction) override;
    unsigned readARMRegister(int n) override;
    void writeARMRegister(int n, unsigned value) override;

    // One scan of length bits (at most 64) of value, with Run-Test/Idle when asked; returns
    // the captured bits.
    unsigned long long scan(unsigned long long value, unsigned length, bool runTestIdle);
    // Chain 5 selected (SCAN_N only when another chain is).
    void selectDataChain();
    // Capture scans of the data chain (without Run-Test/Idle) until bit 32 is set.
    unsigned waitForReady();
    // Words per agent call of the fast paths.
    unsigned batchWords();
    bool bigEndian() const;
    // The chain SCAN_N last selected; -1 after a TAP reset.
    int selectedChain = -1;
    std::vector<unsigned char> tdi, tdo;
};
