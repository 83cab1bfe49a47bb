// What the debug interfaces that run over the debug agent share, whatever the architecture:
// the agent's driver table, the reset and test-reset lines, Run-Test/Idle and the JTAG
// identification code; for ARM7/ARM9 and ARM11, the Embedded Trace Buffer as a TAP next to the
// core; for ADIv5, debug-port register access through SELECT. The combining classes (an
// architecture layer and one of these) forward their operations of the same names here.
#pragma once

#include "probe/armd/armd.h"

class BrevaneDebugInterface
{
public:
    // The agent is not owned: its target keeps it.
    explicit BrevaneDebugInterface(_armd_t &agent) : armd(&agent) {}

    void setNSRST(bool level) { armd->setNSRST(armd, level ? 1 : 0); }
    void setNTRST(bool level) { armd->setNTRST(armd, level ? 1 : 0); }
    void runTestIdle() { armd->runTestIdle(armd); }
    // IDCODE (0xE) into the instruction register, then the 32-bit data register.
    unsigned long idcode();
    _armd_t &agent() const { return *armd; }

protected:
    ~BrevaneDebugInterface() = default;
    _armd_t *armd;
};

class BrevaneARMDebugInterface : public BrevaneDebugInterface
{
public:
    using BrevaneDebugInterface::BrevaneDebugInterface;
    virtual ~BrevaneARMDebugInterface() = default;

    // The instruction-register length of the core's TAP.
    virtual unsigned getIRLength() = 0;

    // The ETB's 4-bit TAP, which lies before the core in the chain, becomes the addressed
    // device (and back): every ETB access is bracketed by the two.
    void selectETB();
    void deSelectETB();
    void setETBRegister(unsigned n, unsigned value);
    unsigned getETBRegister(unsigned n);
    // count words of the RAM read data register (4).
    void getETBData(unsigned count, unsigned *words);
};

class BrevaneADIv5DebugInterface : public BrevaneDebugInterface
{
public:
    using BrevaneDebugInterface::BrevaneDebugInterface;
    virtual ~BrevaneADIv5DebugInterface() = default;

    virtual void resetDebugInterface() = 0;
    virtual void message(const char *text) = 0;

    // A register of an access port: SELECT = address (APSEL in bits 27:24, the register in
    // 7:0), the access, then SELECT back to 0; true when that last write succeeded.
    bool getDebugRegister2(unsigned address, unsigned long &value);
    bool setDebugRegister2(unsigned address, unsigned long value);

    // Over SWD (the agent's parameter record has the SWD flag) or JTAG: identification, the
    // debug port's power-up and the access-port listing. HException "SWD adapter not
    // detected"; without a valid JTAG code in 10 attempts it returns without power-up.
    void connectADIv5(unsigned long *idcode);
    // HException "Cannot power up debug port" when not acknowledged within 1000 ms.
    void initialiseDP();
    // One message line per access port, up to maxApNum; sets apbApNo.
    void displayAccessPoints();
    // Checked register access on the port selected: HException "Cannot get debug register" /
    // "Cannot set debug register".
    unsigned long getDebugRegister(unsigned long address, bool complete);
    void setDebugRegister(unsigned long address, unsigned long value);
    // The bracket of an access through the APB-AP (nothing when apbApNo is 0).
    void setAPBapno();
    void clearAPBapno();
    bool peekDebugWordsADIv5(unsigned address, unsigned n, unsigned *words);
    bool pokeDebugWordsADIv5(unsigned address, unsigned n, unsigned *words);

    // Memory through AP 0. Reads that meet an agent error fill the rest with 0xFE; writes that
    // meet one throw HException "Memory write operation failed"; a transfer not complete
    // after timeoutMs throws "Memory read operation timed out" / "Memory write operation
    // timed out". bigEndian: the bytes of each word (halfword) are reversed.
    void peekMultUint32(unsigned address, unsigned n, unsigned *words, int timeoutMs, bool bigEndian);
    void pokeMultUint32(unsigned address, unsigned n, const unsigned *words, int timeoutMs, bool bigEndian);
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values, int timeoutMs, bool bigEndian);
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values, int timeoutMs, bool bigEndian);
    void peekBytes(unsigned address, unsigned n, unsigned char *bytes, int timeoutMs);
    void pokeBytes(unsigned address, unsigned n, const unsigned char *bytes, int timeoutMs);
    // Any alignment: head and tail by whole-word read(-modify-write), the body by words.
    void uploadBytes(unsigned address, unsigned n, unsigned char *bytes, int timeoutMs, bool bigEndian);
    void downloadBytes(unsigned address, unsigned n, const unsigned char *bytes, int timeoutMs, bool bigEndian);
    bool verifyBytes(unsigned address, unsigned n, const unsigned char *bytes, int, bool bigEndian);
    // At most the rest of one word.
    void pokeBytesUsingPokeWord(unsigned address, unsigned n, const unsigned char *bytes, bool bigEndian);
    void peekBytesUsingPeekWord(unsigned address, unsigned n, unsigned char *bytes, bool bigEndian);

    unsigned apbApNo = 0;
    unsigned maxApNum = 10;
    bool csysPwrUp = true;
    unsigned savedCSW = 0;

protected:
    bool usingSWD() const;
};
