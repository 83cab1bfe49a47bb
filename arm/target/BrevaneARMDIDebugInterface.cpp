/*
 * Implements the ARM7/ARM9 side of the debug interface on top of the agent in armd: target-level
 * requests become agent calls, widened or split where the agent's types or its word-only paths
 * require it. Memory operations run inside an Access object, whose destructor turns an agent error
 * into an HException. Communications channel transfers share one retry loop with a time-out. Debug
 * entry and exit carry the register file to and from the agent in a flat array. CP15 access
 * chooses by core type between scan chain 15 and instructions run on the core, and
 * pokeInstruction2 combines it with memory writes to keep the caches coherent.
 */
#include "arm/target/BrevaneARMDIDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "foundation/HException.h"

#include <QElapsedTimer>

#include <cstring>
#include <exception>
#include <vector>

namespace {

// The INTEST instruction of the TAP, which lets scans drive the selected chain into the core.
constexpr unsigned kIntest = 12;

// EmbeddedICE: the debug status register and its DBGACK and nMREQ bits.
constexpr int kDebugStatus = 1;
constexpr u32 kSystemSpeedDone = 0x1 | 0x8;

// One memory access of the agent's: the target's debug access bracket, and the agent's error
// (a system-speed access that did not finish) as the access's failure, with the agent's text.
struct Access {
    ARMHardwareTargetInterface *target;
    _armd_t *agent;
    Access(ARMHardwareTargetInterface *t, _armd_t *a) : target(t), agent(a)
    {
        // An error left by an earlier operation is dropped, so that what the destructor finds
        // belongs to this access alone.
        agent->errorText = nullptr;
        target->beginDebugAccess();
    }
    // Destructors are noexcept by default, so noexcept(false) is what lets the failure reach the
    // caller instead of ending the program. The status read and the throw are both skipped while
    // another exception unwinds, because a second exception escaping then would call
    // std::terminate. In that case the error text stays set until the next Access clears it.
    ~Access() noexcept(false)
    {
        // Every operation ends with one read of the debug status, which must show the core
        // back in debug state with no memory request outstanding. The agent's own wait after
        // each access is not always there to catch a stuck bus: with fast memory accesses the
        // agent does not wait, and an agent in the adapter's firmware (the remote protocol)
        // waits there, keeps its error there, and its memory requests carry no status back.
        if (!agent->errorText && std::uncaught_exceptions() == 0) {
            const u32 status = agent->getICEBreakerRegister(agent, kDebugStatus);
            // Both bits must be set. A status of 0x8, for example, gives 0x8 under the mask 0x9
            // and counts as a time-out.
            if ((status & kSystemSpeedDone) != kSystemSpeedDone)
                agent->errorText = ARMD_TEXT_SYSTEM_SPEED_TIMEOUT;
            agent->scan(agent, 1);
            agent->shiftInIR(agent, u8(kIntest));
        }
        // The bracket is closed before the throw, so the target's begin and end calls stay paired
        // on failure too.
        target->endDebugAccess(0);
        if (agent->errorText && std::uncaught_exceptions() == 0) {
            // The text is copied before the agent's pointer is cleared, since the exception needs
            // it afterwards.
            const QString text = QString::fromLocal8Bit(agent->errorText);
            agent->errorText = nullptr;
            throw HException(text);
        }
    }
};

// Builds an MCR, or an MRC when read is set, for coprocessor 15 with r0 as the transfer register;
// condition AL. For crn 7, crm 5, op1 0, op2 1 the write form is 0xEE070F35. Callers must
// therefore place the value in r0 first or fetch it from there afterwards.
unsigned mcr(unsigned crn, unsigned crm, unsigned op1, unsigned op2, bool read)
{
    return (read ? 0xEE100010u : 0xEE000010u) | op1 << 21 | crn << 16 | 0xF00u | op2 << 5 | crm;
}

// Calls step (which returns the words it moved) until all n have moved; timeoutMs without
// progress throws message.
template <class Step>
void transferWithTimeout(unsigned n, unsigned timeoutMs, const char *message, ARMHardwareTargetInterface *target,
                         Step step)
{
    // With n = 10 and a first step that moves 4 words, the next call is step(4, 6). If n is 0,
    // step is not called at all.
    unsigned done = 0;
    QElapsedTimer idle;
    bool idleRunning = false;
    while (done < n) {
        const int moved = step(done, n - done);
        if (moved > 0) {
            done += unsigned(moved);
            idleRunning = false;
            continue;
        }
        // 0xFFFFFFFF means wait without limit; this path retries at once and also skips
        // progressing().
        if (timeoutMs == 0xFFFFFFFFu)
            continue;
        // The timer measures only the current stretch without progress, since a successful step
        // stops it. With timeoutMs 0 the first empty step starts it and a second one in a row
        // throws.
        if (!idleRunning) {
            idle.start();
            idleRunning = true;
        } else if (idle.elapsed() >= qint64(timeoutMs)) {
            throw HException(message);
        }
        target->progressing();
    }
}

} // namespace

BrevaneARMDIDebugInterface::BrevaneARMDIDebugInterface(ARMHardwareTargetInterface *owner, _armd_t &agent)
    : ARMDIDebugInterface(owner), BrevaneARMDebugInterface(agent)
{
}

BrevaneARMDIDebugInterface::~BrevaneARMDIDebugInterface() = default;

bool BrevaneARMDIDebugInterface::bigEndian() const { return target->endian() == Endian::Big; }

// With a null code the TAP is reset and the base class connects without an identification.
// Otherwise the ID is read up to ten times, and the base class is called only once a plausible
// value arrives; after ten bad reads the last one remains in *code and the base connect has not
// run.
void BrevaneARMDIDebugInterface::connect(unsigned long *code)
{
    armd->setNSRST(armd, 1);
    armd->setNTRST(armd, 1);
    if (!code) {
        armd->trst(armd);
        armd->runTestIdle(armd);
        ARMDIDebugInterface::connect(nullptr);
        return;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        resetDebugInterface();
        *code = idcode();
        // All zeros or all ones is what a data line stuck at one level reads as, so neither is
        // accepted as an ID. The cast compares 32 bits even where unsigned long has 64.
        if (unsigned(*code) != 0 && unsigned(*code) != 0xFFFFFFFFu) {
            ARMDIDebugInterface::connect(code);
            return;
        }
    }
}

void BrevaneARMDIDebugInterface::commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs,
                                                bool noSync)
{
    // The agent takes 32-bit words while unsigned long may be 64 bits wide, hence the copy. The
    // lambda resumes at the word offset already reached.
    std::vector<u32> w(words, words + n);
    transferWithTimeout(n, timeoutMs, "Write to ARM debug comm port timed out", target, [&](unsigned at, unsigned left) {
        return noSync ? armd->commWriteWordsNoSync(armd, int(left), w.data() + at)
                      : armd->commWriteWords(armd, int(left), w.data() + at);
    });
}

void BrevaneARMDIDebugInterface::commReadWords2(unsigned n, unsigned long *words, unsigned timeoutMs)
{
    // Words collect in a local buffer and are copied out only when all n have arrived, so a
    // time-out leaves the caller's array untouched.
    std::vector<u32> w(n);
    transferWithTimeout(n, timeoutMs, "Read from ARM debug comm port timed out", target,
                        [&](unsigned at, unsigned left) { return armd->commReadWords(armd, int(left), w.data() + at); });
    for (unsigned i = 0; i < n; ++i)
        words[i] = w[i];
}

unsigned BrevaneARMDIDebugInterface::getETMRegister(unsigned n)
{
    u32 word = 0;
    // The ETM is reached through scan chain 6 with a 7-bit register address, one word at a time.
    armd->getARMDIDebugRegister(armd, n, 7, 6, &word, 1);
    return word;
}

void BrevaneARMDIDebugInterface::setETMRegister(unsigned n, unsigned value)
{
    const u32 word = value;
    armd->setARMDIDebugRegister(armd, n, 7, 6, &word, 1);
}

void BrevaneARMDIDebugInterface::setDebugRegister(DebugRegisters reg, unsigned long value)
{
    // The enumerator's value is passed on unchanged as the EmbeddedICE register number, so the two
    // numberings must agree.
    armd->setICEBreakerRegister(armd, int(reg), u32(value));
}

unsigned long BrevaneARMDIDebugInterface::getDebugRegister(DebugRegisters reg)
{
    return armd->getICEBreakerRegister(armd, int(reg));
}

void BrevaneARMDIDebugInterface::setStoppedState(bool stopped)
{
    // The base class records the state first, then the agent is told the same: 1 for stopped, 0
    // for running.
    ARMDIDebugInterface::setStoppedState(stopped);
    armd->setTargetState(armd, stopped ? 1 : 0);
}

void BrevaneARMDIDebugInterface::trst()
{
    armd->trst(armd);
    armd->runTestIdle(armd);
}

// Hands the agent the register file as an array, lets it stop the core, and stores back as much of
// the array as the hint makes valid. If the agent fails, the throw comes before the register file
// has been changed.
void BrevaneARMDIDebugInterface::enterDebugState2(DebugStateHint hint)
{
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ARMRegisters *file = target->registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        regs[i] = file->getRegister(ARMRegisters::Register(i));
    if (!armd->enterDebugState(armd, regs, armd_debug_state_hint_t(hint)))
        throw HException("Cannot enter debug state");
    // When the agent had to find out the state itself, the whole array is valid and each slot is
    // taken over.
    if (hint == HintFindOut) {
        for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
            file->setRegister(ARMRegisters::Register(i), regs[i]);
        return;
    }
    // With the state known the agent reads only r0-r7, the PC and the CPSR; the other words of
    // the array are its scratch and must not reach the register file.
    file->setRegister(ARMRegisters::cpsr, regs[ARMD_REG_CPSR]);
    // r0-r7 are common to all ARM modes. r8-r14 are not written here, so the file keeps its
    // earlier values for them.
    for (unsigned i = 0; i <= 7; ++i)
        file->setCurrentModeRegister(ARMRegisters::CurrentModeRegister(i), regs[i]);
    file->setPC(regs[ARMD_REG_PC]);
}

// The counterpart of enterDebugState2: the array is filled from the register file and the agent
// restores the core from it. The file itself is only read.
void BrevaneARMDIDebugInterface::exitDebugState2(DebugStateHint hint)
{
    u32 regs[ARMD_REGISTER_ARRAY_WORDS] = {};
    ARMRegisters *file = target->registers2();
    for (unsigned i = 0; i < ARMRegisters::numberOfRegisterSlots; ++i)
        regs[i] = file->getRegister(ARMRegisters::Register(i));
    // With a known state, words 0 to 15 must hold the registers as the current mode sees them. A
    // core in IRQ mode, for instance, has its own r13 and r14, which replace the values copied
    // from the plain slots.
    if (hint != HintFindOut)
        for (unsigned i = 0; i <= 15; ++i)
            regs[i] = file->getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i));
    if (!armd->exitDebugState(armd, regs, armd_debug_state_hint_t(hint)))
        throw HException("Cannot leave debug state");
}

// ---- memory -----------------------------------------------------------------------------------

void BrevaneARMDIDebugInterface::pokeBytesDirect(unsigned address, unsigned n, const unsigned char *data)
{
    // The Access object lives to the end of the function, so its status check and any throw come
    // after the transfer. The other direct accessors rely on the same scope.
    Access access(target, armd);
    armd->pokeBytes(armd, address, int(n), data);
}

void BrevaneARMDIDebugInterface::peekBytesDirect(unsigned address, unsigned n, unsigned char *data)
{
    Access access(target, armd);
    armd->peekBytes(armd, address, int(n), data);
}

// Splits the range into an unaligned head, a body of whole words for the agent's word path, and a
// tail of up to three bytes. For address 0x1003 and n = 10 that is 1 byte at 0x1003, 8 bytes at
// 0x1004 and 1 byte at 0x100C.
void BrevaneARMDIDebugInterface::downloadBytesDirect(unsigned address, unsigned n, const unsigned char *data)
{
    Access access(target, armd);
    if (address & 3) {
        // The minimum with n keeps a short block from running past its end: 2 bytes at 0x1001 give
        // a head of 2, and nothing remains for body or tail.
        const unsigned head = std::min(4 - (address & 3), n);
        armd->pokeBytes(armd, address, int(head), data);
        address += head;
        data += head;
        n -= head;
    }
    const unsigned body = n & ~3u;
    // The word path is told the target's byte order, because it moves bytes packed into words; the
    // byte calls for head and tail take no such flag.
    if (body)
        armd->wordAlignedPokeBytes(armd, address, int(body), data, bigEndian() ? 1 : 0);
    if (n > body)
        armd->pokeBytes(armd, address + body, int(n - body), data + body);
}

// Uses the same head, body and tail split as downloadBytesDirect, reading each part straight into
// its place in data.
void BrevaneARMDIDebugInterface::uploadBytesDirect(unsigned address, unsigned n, unsigned char *data)
{
    Access access(target, armd);
    if (address & 3) {
        const unsigned head = std::min(4 - (address & 3), n);
        armd->peekBytes(armd, address, int(head), data);
        address += head;
        data += head;
        n -= head;
    }
    const unsigned body = n & ~3u;
    if (body)
        armd->wordAlignedPeekBytes(armd, address, int(body), data, bigEndian() ? 1 : 0);
    if (n > body)
        armd->peekBytes(armd, address + body, int(n - body), data + body);
}

// Compares target memory with data and stops at the first part that differs. The Access destructor
// runs on the early returns as well, so a failed access throws rather than being reported as a
// mismatch.
bool BrevaneARMDIDebugInterface::verifyBytesDirect(unsigned address, unsigned n, const unsigned char *data)
{
    Access access(target, armd);
    // Head and tail are at most three bytes each, so four bytes are enough for either.
    unsigned char piece[4];
    if (address & 3) {
        const unsigned head = std::min(4 - (address & 3), n);
        armd->peekBytes(armd, address, int(head), piece);
        if (std::memcmp(piece, data, head) != 0)
            return false;
        address += head;
        data += head;
        n -= head;
    }
    const unsigned body = n & ~3u;
    // The agent compares the body itself and returns 0 for a difference, so the words need not be
    // buffered here.
    if (body && armd->wordAlignedVerifyBytes(armd, address, int(body), data, bigEndian() ? 1 : 0) == 0)
        return false;
    if (n > body) {
        armd->peekBytes(armd, address + body, int(n - body), piece);
        if (std::memcmp(piece, data + body, n - body) != 0)
            return false;
    }
    return true;
}

void BrevaneARMDIDebugInterface::pokeMultUint16Direct(unsigned address, unsigned n, const unsigned short *values)
{
    Access access(target, armd);
    armd->pokeHalfWords(armd, address, int(n), values);
}

void BrevaneARMDIDebugInterface::peekMultUint16Direct(unsigned address, unsigned n, unsigned short *values)
{
    Access access(target, armd);
    armd->peekHalfWords(armd, address, int(n), values);
}

void BrevaneARMDIDebugInterface::pokeMultUint32Direct(unsigned address, unsigned n, const unsigned int *values)
{
    Access access(target, armd);
    armd->pokeWords(armd, address, int(n), values);
}

void BrevaneARMDIDebugInterface::peekMultUint32Direct(unsigned address, unsigned n, unsigned int *values)
{
    Access access(target, armd);
    armd->peekWords(armd, address, int(n), values);
}

void BrevaneARMDIDebugInterface::getARMDIDebugRegister(unsigned long address, unsigned char addressBits,
                                                       unsigned char chain, unsigned long *words, int count)
{
    // A negative count gives an empty buffer instead of a huge size after conversion, and the copy
    // loop then does nothing.
    std::vector<u32> w(std::size_t(count > 0 ? count : 0));
    armd->getARMDIDebugRegister(armd, u32(address), addressBits, chain, w.data(), count);
    for (int i = 0; i < count; ++i)
        words[i] = w[std::size_t(i)];
}

void BrevaneARMDIDebugInterface::setARMDIDebugRegister(unsigned long address, unsigned char addressBits,
                                                       unsigned char chain, const unsigned long *words, int count)
{
    std::vector<u32> w(words, words + (count > 0 ? count : 0));
    armd->setARMDIDebugRegister(armd, u32(address), addressBits, chain, w.data(), count);
}

// ---- CP15 ---------------------------------------------------------------------------------------------

bool BrevaneARMDIDebugInterface::ARM920T_getCP15Address(unsigned crn, unsigned, unsigned op1, unsigned op2,
                                                         unsigned long *address)
{
    if (op1 & 1)
        return false;
    // The chain 15 address is crn with the low bit of op2 below it: crn 1, op2 0 gives 0x02 and
    // crn 13, op2 0 gives 0x1A. Only the listed results are accepted; for others the function
    // returns false, leaves *address alone, and the callers fall back to an interpreted access.
    const unsigned a = crn << 1 | (op2 & 1);
    switch (a) {
    case 0x00: case 0x01: case 0x02: case 0x12: case 0x13: case 0x1A:
        *address = a;
        return true;
    default:
        return false;
    }
}

// Maps a CP15 register to its chain 15 address, or returns false with *address unchanged when
// there is none. The result is gathered in a and stored only once a case has accepted the
// operands.
bool BrevaneARMDIDebugInterface::ARM946ES_getCP15Address(unsigned crn, unsigned crm, unsigned op1, unsigned op2,
                                                          unsigned long *address)
{
    unsigned long a = 0;
    bool ok = false;
    const bool cacheLine = crn == 7 && (crm == 5 || crm == 6);
    // A non-zero op1 is accepted only for crn 7 with crm 5, 6 or 10.
    if (op1 != 0 && !cacheLine && !(crn == 7 && crm == 10))
        return false;
    switch (crn) {
    case 0:
        if (op2 <= 1) { a = op2; ok = true; }
        else if (op2 == 2) { a = 0x08; ok = true; }
        break;
    case 1: if (op2 == 0) { a = 0x02; ok = true; } break;
    case 2: if (op2 <= 1) { a = 0x04 + op2; ok = true; } break;
    case 3: if (op2 == 0) { a = 0x06; ok = true; } break;
    case 5: if (op2 == 2 || op2 == 3) { a = 0x08 + op2; ok = true; } break;
    // The region number in crm moves up one bit: crm 3 gives 0x26.
    case 6: if (op2 == 0) { a = 0x20 | ((crm << 1) & 0x1F); ok = true; } break;
    case 7:
        if (crm == 5 && op2 == 0) { a = 0x0F; ok = true; }
        else if (crm == 5 && op2 == 1) { a = 0x1D; ok = true; }
        else if (crm == 6 && op2 == 0) { a = 0x0F; ok = true; }
        else if (crm == 6) { a = 0x1C | (op2 & 1); ok = true; }
        else if (crm == 10 && op2 == 1) { a = 0x35; ok = true; }
        // For these operations the low bit of op1 becomes address bit 5, so crm 5, op2 0 gives
        // 0x0F with op1 0 and 0x2F with op1 1.
        if (ok && cacheLine)
            a |= (op1 & 1) << 5;
        break;
    case 9:
        if (crm == 0 && op2 <= 1) { a = 0x12 + op2; ok = true; }
        else if (crm == 1 && op2 == 0) { a = 0x31; ok = true; }
        else if (crm == 1 && op2 == 1) { a = 0x33; ok = true; }
        break;
    case 13: if (op2 == 1) { a = 0x1B; ok = true; } break;
    default: break;
    }
    if (ok)
        *address = a;
    return ok;
}

// Just crn 0 (address 0x00) and crn 1 with op2 0 or 1 (addresses 0x02 and 0x03) can be reached;
// crm is not examined.
bool BrevaneARMDIDebugInterface::ARM966ES_getCP15Address(unsigned crn, unsigned, unsigned op1, unsigned op2,
                                                          unsigned long *address)
{
    if (op1 != 0)
        return false;
    if (crn == 0 && op2 == 0) {
        *address = 0x00;
        return true;
    }
    if (crn == 1 && op2 <= 1) {
        *address = 0x02 + op2;
        return true;
    }
    return false;
}

// Writes a register in physical access mode with one 40-bit scan: bit 0 set selects the mode, bits
// 1-32 carry the value, bits 33-38 the address, and bit 39 marks a write. Chain 15 is left
// selected.
void BrevaneARMDIDebugInterface::ARM920T_writePhysical(unsigned address, unsigned value)
{
    setScanChain(15);
    shiftIR(kIntest);
    target->fillScanChain(false, 0, 39);
    target->packScanChain(1, 0, 0);
    target->packScanChain(value, 1, 32);
    target->packScanChain(address, 33, 38);
    target->packScanChain(1, 39, 39);
    target->scanDR(40, 1);
}

// A read takes two 40-bit scans, since the first only delivers the address and the second captures
// the value.
unsigned BrevaneARMDIDebugInterface::ARM920T_readPhysical(unsigned address)
{
    setScanChain(15);
    shiftIR(kIntest);
    target->fillScanChain(false, 0, 79);
    target->packScanChain(1, 0, 0);
    target->packScanChain(address, 33, 38);
    target->scanDR(40, 2);
    // The data field is bits 1-32 of a scan; in the second scan that lies 40 bits further on, at
    // 41-72.
    return target->unpackScanChain(41, 72);
}

// Reaches registers without a physical address: the MCR or MRC is placed in chain 15, and a load
// or store run on the core then carries the data. r0 is overwritten and not restored here.
unsigned BrevaneARMDIDebugInterface::ARM920T_InterpretedCP15Access(unsigned instruction, bool read, unsigned value)
{
    // Interpreted mode is on only between this write and the matching write of 0 at the end. Left
    // on, later loads and stores of the core would be taken as CP15 accesses.
    ARM920T_writePhysical(0x1E, 1);
    setScanChain(15);
    shiftIR(kIntest);
    target->fillScanChain(false, 0, 39);
    // Bit 0 stays 0 here, unlike in the physical accesses, so bits 1-32 are taken as an
    // instruction.
    target->packScanChain(instruction, 1, 32);
    target->scanDR(40, 1);
    // The core executes instructions through chain 1, so it must be selected again before r0 is
    // set.
    setScanChain(1);
    shiftIR(kIntest);
    unsigned result = 0;
    if (read) {
        armd->setRegister(armd, 0, 0);
        // This is LDR r0, [r0]; the CP15 value arrives in r0 in place of memory data. The write
        // case uses STR r0, [r0], with the value already in r0.
        ARMD_executeARMInstruction(armd, 0xE5900000);
        result = armd->getRegister(armd, 0);
    } else {
        armd->setRegister(armd, 0, value);
        ARMD_executeARMInstruction(armd, 0xE5800000);
    }
    ARM920T_writePhysical(0x1E, 0);
    return result;
}

// Chain 15 takes a 6-bit address on the cores that use this helper, which covers addresses up to
// 0x3F.
unsigned long BrevaneARMDIDebugInterface::readChain15(unsigned long address)
{
    u32 word = 0;
    armd->getARMDIDebugRegister(armd, u32(address), 6, 15, &word, 1);
    return word;
}

void BrevaneARMDIDebugInterface::writeChain15(unsigned long address, unsigned long value)
{
    const u32 word = u32(value);
    armd->setARMDIDebugRegister(armd, u32(address), 6, 15, &word, 1);
}

// Starts one CP15 access with a 48-bit scan and then polls for completion. It returns false after
// 1000 polls without an answer, and value changes only on a successful read.
bool BrevaneARMDIDebugInterface::arm926Access(unsigned crn, unsigned crm, unsigned op1, unsigned op2, bool write,
                                              unsigned long &value)
{
    setScanChain(15);
    shiftIR(kIntest);
    // Packs the operands into 14 bits: crm at 0, crn at 4, op2 at 8, op1 at 12. For crn 7, crm 10,
    // op1 0, op2 1 the field is 0x17A.
    const unsigned field = (crm | crn << 4 | op2 << 8 | op1 << 12) & 0x3FFF;
    target->fillScanChain(false, 0, 47);
    target->packScanChain(write ? unsigned(value) : 0u, 0, 31);
    target->packScanChain(1, 32, 32);
    target->packScanChain(field, 33, 46);
    target->packScanChain(write ? 1 : 0, 47, 47);
    target->scanDR(48, 1);
    // Bit 32 requests the access on the way in and reports completion on the way out. It is
    // cleared so that the polling scans request nothing new.
    target->packScanChain(0, 32, 32);
    for (int poll = 0; poll < 1000; ++poll) {
        target->scanDR(48, 1);
        if (target->unpackScanChain(32, 32) == 1) {
            if (!write)
                value = target->unpackScanChain(0, 31);
            return true;
        }
    }
    return false;
}

// Writes a CP15 register by the route the core type offers. False means that the core or the
// register has no route here, or that an ARM926 access did not complete.
bool BrevaneARMDIDebugInterface::pokeCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long value)
{
    unsigned long address = 0;
    switch (target->coreType()) {
    case ARM::ARM920T:
        if (ARM920T_getCP15Address(crn, crm, op1, op2, &address))
            ARM920T_writePhysical(unsigned(address), unsigned(value));
        else
            ARM920T_InterpretedCP15Access(mcr(crn, crm, op1, op2, false), false, unsigned(value));
        return true;
    case ARM::ARM946E_S: {
        if (!ARM946ES_getCP15Address(crn, crm, op1, op2, &address))
            return false;
        // These operations act on a single cache line, and the line can sit in any of four
        // segments. The loop therefore looks for the segment holding the address and issues the
        // operation only there.
        if (address == 0x1C || address == 0x1D || address == 0x35) {
            const unsigned long tagRegister = address == 0x1D ? 0x17 : 0x16;
            for (unsigned long segment = 0; segment < 4; ++segment) {
                // The segment goes in bits 30-31 and address bits 5-12 choose the line within it.
                // For value 0x12340 the line part is 0x340.
                writeChain15(0x3A, segment << 30 | (value & 0x1FE0));
                const unsigned long tag = readChain15(tagRegister);
                // Bit 4 of the tag word marks a valid line. The low five bits are masked on the
                // tag side only, so value must be aligned to 32 bytes to match.
                if ((tag & 0x10) && (tag & ~0x1Ful) == value) {
                    writeChain15(address, value);
                    break;
                }
            }
            // Finding the address in no segment is also a success, because the cache then holds
            // nothing to act on.
            return true;
        }
        writeChain15(address, value);
        return true;
    }
    case ARM::ARM966E_S:
    case ARM::ARM968E_S:
        if (!ARM966ES_getCP15Address(crn, crm, op1, op2, &address))
            return false;
        writeChain15(address, value);
        return true;
    case ARM::ARM926EJ_S:
        // On this type the core executes the MCR itself, with the value passed in r0, whose
        // previous content is lost. Chain 1 and INTEST are then set up again, as at the end of an
        // Access.
        if (type() == ARMHardwareTargetInterface::Feroceon) {
            armd->setRegister(armd, 0, u32(value));
            armd->executeFullSpeedInstruction(armd, mcr(crn, crm, op1, op2, false), 0);
            armd->scan(armd, 1);
            armd->shiftInIR(armd, kIntest);
            return true;
        }
        return arm926Access(crn, crm, op1, op2, true, value);
    default:
        return false;
    }
}

// Mirrors pokeCP15 for reads, using the same routes and addresses. When it returns false, *value
// has not been written.
bool BrevaneARMDIDebugInterface::peekCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *value)
{
    unsigned long address = 0;
    switch (target->coreType()) {
    case ARM::ARM920T:
        if (ARM920T_getCP15Address(crn, crm, op1, op2, &address))
            *value = ARM920T_readPhysical(unsigned(address));
        else
            *value = ARM920T_InterpretedCP15Access(mcr(crn, crm, op1, op2, true), true, 0);
        return true;
    case ARM::ARM946E_S:
        if (!ARM946ES_getCP15Address(crn, crm, op1, op2, &address))
            return false;
        *value = readChain15(address);
        return true;
    case ARM::ARM966E_S:
    case ARM::ARM968E_S:
        if (!ARM966ES_getCP15Address(crn, crm, op1, op2, &address))
            return false;
        *value = readChain15(address);
        return true;
    case ARM::ARM926EJ_S: {
        if (type() == ARMHardwareTargetInterface::Feroceon) {
            // The MRC leaves its result in r0, which is fetched only after chain 1 and INTEST are
            // back in place.
            armd->executeFullSpeedInstruction(armd, mcr(crn, crm, op1, op2, true), 0);
            armd->scan(armd, 1);
            armd->shiftInIR(armd, kIntest);
            *value = armd->getRegister(armd, 0);
            return true;
        }
        unsigned long v = 0;
        if (!arm926Access(crn, crm, op1, op2, false, v))
            return false;
        *value = v;
        return true;
    }
    default:
        return false;
    }
}

// Writes one instruction, a word for ARM or a halfword for Thumb, and then brings the caches into
// line with memory so that the core fetches the new code.
void BrevaneARMDIDebugInterface::pokeInstruction2(unsigned address, unsigned instruction, bool arm)
{
    Access access(target, armd);
    // Zero stands for caches off. It remains when the core type is not listed or the control
    // register cannot be read, and the cache steps below are then skipped.
    unsigned long control = 0;
    switch (target->coreType()) {
    case ARM::ARM920T: case ARM::ARM946E_S: case ARM::ARM926EJ_S: case ARM::ARM1136J_S: case ARM::ARM1136JF_S:
    case ARM::CortexR4: case ARM::CortexR4F: case ARM::CortexA8: case ARM::CortexA9:
        if (!peekCP15(1, 0, 0, 0, &control))
            control = 0;
        break;
    default:
        break;
    }
    const bool arm920 = target->coreType() == ARM::ARM920T;
    // In the CP15 control register, bit 2 enables the data cache and bit 12 the instruction cache.
    const bool dataCache = control & 0x4, instructionCache = control & 0x1000;
    if (arm920 && dataCache)
        pokeCP15(15, 0, 0, 0, 0x20);
    if (arm)
        pokeUint32(address, instruction);
    else
        pokeUint16(address, static_cast<unsigned short>(instruction & 0xFFFF));
    // The data cache comes before the instruction cache: the new instruction must have reached
    // memory before the old copy is discarded, or a refetch could bring back the old one. The
    // address is rounded down to its 32-byte line, so 0x8034 becomes 0x8020.
    if (dataCache) {
        if (arm920)
            pokeCP15(15, 0, 0, 0, 0);
        else
            pokeCP15(7, 10, 0, 1, address & ~31u);
    }
    // The ARM920T has its whole instruction cache invalidated, the other cores only the line
    // holding the address.
    if (instructionCache) {
        if (arm920)
            pokeCP15(7, 5, 0, 0, 0);
        else
            pokeCP15(7, 5, 0, 1, address & ~31u);
    }
}
