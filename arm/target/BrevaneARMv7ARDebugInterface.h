// The Cortex-A/R layer over the debug agent through an ADIv5 debug port. Single debug
// registers and blocks go through the APB access port; the four registers of the instruction and
// data transfer path (DTRRX, ITR, DSCR, DTRTX) go through a window: the access port's TAR points
// at the component's offset 0x80 and the banked data registers BD0-BD3 of bank 1 then reach
// them directly, so that word streams need no address writes. On that path the halted core
// executes instructions (debug entry and exit, memory through the core, coprocessors and the
// communications channel). Memory goes through the system AHB access port unless the script
// property "use_adiv5_AHB" is false.
//
// The window is closed after every use with SELECT back to bank 0 of access port 0, so the AHB
// memory accesses that follow address TAR and DRW.
#pragma once

#include "arm/target/ARMv7ARDebugInterface.h"
#include "arm/target/BrevaneARMv6DebugInterface.h"
#include "arm/target/BrevaneDebugInterface.h"

class BrevaneARMv7ARDebugInterface : public ARMv7ARDebugInterface,
                                     public BrevaneADIv5DebugInterface,
                                     private BrevaneARMv6DebugInterface
{
public:
    // The registers of the transfer window, by debug register index.
    enum Bank1DebugRegister : unsigned { DBGDTRRX = 0x20, DBGITR = 0x21, DBGDSCR = 0x22, DBGDTRTX = 0x23 };
    enum : unsigned {
        DSCR_STICKY_PRECISE_ABORT = 1u << 6, DSCR_STICKY_IMPRECISE_ABORT = 1u << 7, DSCR_ITR_ENABLE = 1u << 13,
        DSCR_INSTR_COMPL = 1u << 24, DSCR_TX_FULL = 1u << 26, DSCR_RX_FULL = 1u << 27,
    };
    enum : unsigned { DCCNonBlocking = 0, DCCStall = 1, DCCFast = 2 };
    static constexpr unsigned kMaxDSCRReads = 100;

    BrevaneARMv7ARDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent);

    void connect(unsigned long *idcode) override;
    void resetDebugInterface() override { ARMDebugInterface::resetDebugInterface(); }
    unsigned long idcode() override { return BrevaneDebugInterface::idcode(); }
    void setNSRST(bool level) override { BrevaneDebugInterface::setNSRST(level); }
    void setNTRST(bool level) override { BrevaneDebugInterface::setNTRST(level); }
    void runTestIdle() override { BrevaneDebugInterface::runTestIdle(); }
    bool commReadReady() override;
    void commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs) override;
    void commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool noSync) override;
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned n, unsigned char *data) override;
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32(unsigned address, unsigned n, unsigned int *values) override;
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override;
    bool verifyBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    bool executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long value) override;
    bool executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long &value) override;
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *r0,
                            unsigned long *r1) override;
    void preGetRegister(unsigned r) override;
    void postSetRegister(unsigned r) override;
    void resetDebugInterface2() override;
    bool peekDebugWords(unsigned address, unsigned n, unsigned *words) override
    {
        return peekDebugWordsADIv5(address, n, words);
    }
    bool pokeDebugWords(unsigned address, unsigned n, unsigned *words) override
    {
        return pokeDebugWordsADIv5(address, n, words);
    }
    // BASE of the APB access port; 0 when it cannot be read.
    unsigned getROMBaseAddress() override;
    int MOE() override { return int(methodOfEntry); }
    void clearMOE() override { methodOfEntry = 0; }
    bool enterDebugState() override;
    void exitDebugState() override;
    bool getDebugRegister2(unsigned address, unsigned long &value) override
    {
        return BrevaneADIv5DebugInterface::getDebugRegister2(address, value);
    }
    bool setDebugRegister2(unsigned address, unsigned long value) override
    {
        return BrevaneADIv5DebugInterface::setDebugRegister2(address, value);
    }
    void message(const char *text) override { CoreSightDebugInterface::message(text); }

    void setBank1DebugRegisterAccess();
    void clearBank1DebugRegisterAccess();
    // HException "Failed to setDebugRegister" / "Failed to getDebugRegister".
    void writeDebugRegister(Bank1DebugRegister r, unsigned value);
    unsigned readDebugRegister(Bank1DebugRegister r);
    void setDTRMode(unsigned mode);
    // Reads DSCR until the bit is set (with wait false: once); HException "Timeout waiting for
    // DSCR status" after kMaxDSCRReads reads.
    unsigned waitForDSCRBit(unsigned bit, bool wait);

    unsigned methodOfEntry = 0;
    bool commWordPending = false;
    unsigned pendingCommWord = 0;
    bool useAHB = true;

private:
    bool ISBRequiredAfterCPSRWrite() override { return true; }
    void executeARMInstruction(unsigned instruction) override;
    unsigned readARMRegister(int n) override;
    void writeARMRegister(int n, unsigned value) override;
    void preMemoryOperation() override;
    void postMemoryOperation() override;
    void pokeWords(unsigned address, unsigned n, const unsigned *words) override;
    void peekWords(unsigned address, unsigned n, unsigned *words) override;

    int timeoutMs() const;
    bool bigEndian() const;
    unsigned dscr();
    // The window around a call, closed however it is left.
    template <class Body>
    auto inWindow(Body body);
};
