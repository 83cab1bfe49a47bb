/*
 * Controls an ARM11 core through JTAG scans shifted by the agent. Work on the core selects a scan
 * chain, loads INTEST to read or EXTEST to write, then shifts data; instructions are fed to the
 * halted core through the ITR and exchange values with the host through the DTR. selectedChain
 * remembers the chain, and tdi and tdo are shared scan buffers that the next scan overwrites.
 * enterDebugState must succeed before instructions can run, and exitDebugState writes registers
 * back before restarting the core. Memory transfers use r0 as a moving pointer.
 */
#include "arm/target/BrevaneARM11DebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "foundation/HException.h"

#include <QElapsedTimer>

#include <algorithm>
#include <exception>

namespace {

// Chain 5 carries both the ITR and the DTR; ARM11_ITRsel selects the ITR for the next scans, while
// INTEST or EXTEST returns to the DTR.
constexpr unsigned kDataChain = 5, kEtmChain = 6, kRegisterChain = 7;
// Scan lengths in bits: 32 data bits plus two flags, 32 instruction bits plus one flag, and 32
// data bits plus a 7-bit register number and one control bit.
constexpr unsigned kDataScan = 34, kItrScan = 33, kWideScan = 40;
// Both flags lie above the 32 data bits, so converting a captured scan to unsigned strips them.
constexpr unsigned long long kReady = 1ull << 32, kHandshake = 1ull << 33;
constexpr unsigned kStcPostIncrement = 0xECA05E01u; // STC p14, c5, [r0], #4
constexpr unsigned kLdcPostIncrement = 0xECB05E01u; // LDC p14, c5, [r0], #4
// The register number is added at bits 15:12: r3 makes this 0xEE003E15.
constexpr unsigned kMcrToDtr = 0xEE000E15u;         // MCR p14, 0, rn, c0, c5, 0
constexpr unsigned kMrcFromDtr = 0xEE100E15u;       // MRC p14, 0, rn, c0, c5, 0
constexpr int kIdcodeAttempts = 10;

// Writes value, lowest bit first, at bit position first. Position 0 is the top bit of byte 0, so
// position 33 is mask 0x40 of byte 4. Zero bits are cleared as well, so a field can be
// overwritten. The buffer must already hold first + length bits.
void pack(std::vector<unsigned char> &buffer, unsigned long long value, unsigned first, unsigned length)
{
    for (unsigned i = 0; i < length; ++i) {
        const unsigned p = first + i;
        const unsigned char mask = static_cast<unsigned char>(0x80u >> (p % 8));
        if ((value >> i) & 1)
            buffer[p / 8] |= mask;
        else
            buffer[p / 8] &= static_cast<unsigned char>(~mask);
    }
}

// The inverse of pack, with the same bit numbering; length may be at most 64.
unsigned long long unpack(const std::vector<unsigned char> &buffer, unsigned first, unsigned length)
{
    unsigned long long v = 0;
    for (unsigned i = 0; i < length; ++i) {
        const unsigned p = first + i;
        if (buffer[p / 8] & (0x80u >> (p % 8)))
            v |= 1ull << i;
    }
    return v;
}

[[noreturn]] void instructionTimeout() { throw HException("Timeout waiting for ARM11 instruction to complete"); }

// A bracket that is closed however its scope is left.
template <class Close>
struct Closing {
    Close close;
    ~Closing() noexcept(false)
    {
        // On a normal exit a failure in close reaches the caller, which is why the destructor is
        // noexcept(false). While another exception is unwinding, a second one escaping would
        // terminate the program, so it is swallowed and the first is kept.
        if (std::uncaught_exceptions() == 0)
            close();
        else
            try {
                close();
            } catch (...) {
            }
    }
};
template <class Close>
Closing(Close) -> Closing<Close>;

} // namespace

BrevaneARM11DebugInterface::BrevaneARM11DebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent)
    : ARMv6DebugInterface(target), BrevaneARMDebugInterface(agent)
{
}

// Without a target the answer is little-endian.
bool BrevaneARM11DebugInterface::bigEndian() const
{
    return ARMDebugInterface::target && ARMDebugInterface::target->endian() == Endian::Big;
}

// ---- the TAP -------------------------------------------------------------------------------------

unsigned long long BrevaneARM11DebugInterface::scan(unsigned long long value, unsigned length, bool runTestIdle)
{
    // Rounds up to whole bytes: 33, 34 and 40 bits each need 5. The captured bits come back as the
    // result, so callers need not touch tdo, but data packed in tdi earlier is lost.
    const size_t bytes = (length + 7) / 8;
    tdi.assign(bytes, 0);
    tdo.assign(bytes, 0);
    pack(tdi, value, 0, length);
    // Passing through Run-Test/Idle makes the core issue the instruction held in the ITR, so
    // runTestIdle decides whether a scan also executes something.
    armd->shiftInOut2(armd, int(length), 1, tdi.data(), tdo.data(), runTestIdle ? 4u : 0u);
    return unpack(tdo, 0, length);
}

void BrevaneARM11DebugInterface::scanIR(unsigned instruction)
{
    // The instruction register is 5 bits long. This reuses tdi, so select chains and instructions
    // before packing data for a longer scan.
    tdi.assign(1, 0);
    pack(tdi, instruction, 0, 5);
    armd->shiftInOut2(armd, 5, 1, tdi.data(), nullptr, 1);
}

void BrevaneARM11DebugInterface::scanDR(unsigned value, unsigned length, bool runTestIdle)
{
    tdi.assign((length + 7) / 8, 0);
    // value supplies at most 32 bits; the rest of a longer scan goes out as zeros, as for the two
    // flag positions of a 34-bit DTR write.
    pack(tdi, value, 0, std::min(length, 32u));
    armd->shiftInOut2(armd, int(length), 1, tdi.data(), nullptr, runTestIdle ? 4u : 0u);
}

// Leaves SCAN_N in the instruction register, so INTEST, EXTEST or ARM11_ITRsel has to follow
// before data is scanned.
void BrevaneARM11DebugInterface::ARM11_SCAN_N(unsigned chain)
{
    scanIR(SCAN_N);
    scanDR(chain, 5, false);
    selectedChain = int(chain);
}

// Saves two scans when chain 5 is already selected. This relies on selectedChain being set to -1
// whenever the TAP is reset.
void BrevaneARM11DebugInterface::selectDataChain()
{
    if (selectedChain != int(kDataChain))
        ARM11_SCAN_N(kDataChain);
}

// Polls until the previous instruction has finished and returns the DTR data captured by the same
// scan. The scans avoid Run-Test/Idle, so waiting does not issue the instruction again.
unsigned BrevaneARM11DebugInterface::waitForReady()
{
    for (unsigned i = 0; i < kMaxPolls; ++i) {
        const unsigned long long captured = scan(0, kDataScan, false);
        if (captured & kReady)
            return unsigned(captured);
    }
    instructionTimeout();
}

// How many 34-bit scans fit in one agent call: a limit of 4096 bits gives 120. With no limit
// function, or an answer of zero or less, the result is 1, so the batch loops still advance.
unsigned BrevaneARM11DebugInterface::batchWords()
{
    const int bits = armd->maxShiftInOutBits ? armd->maxShiftInOutBits(armd) : 0;
    return std::max(1u, unsigned(bits > 0 ? bits : 0) / kDataScan);
}

unsigned long BrevaneARM11DebugInterface::idcode()
{
    scanIR(IDCODE);
    return unsigned(scan(0, 32, false));
}

// With a null code the TAP is reset and the base class connects without an identification check.
// Otherwise the idcode must look plausible first.
void BrevaneARM11DebugInterface::connect(unsigned long *code)
{
    armd->setNSRST(armd, 1);
    armd->setNTRST(armd, 1);
    // The TAP's state is unknown at this point, so the remembered chain must not be believed.
    selectedChain = -1;
    if (!code) {
        armd->trst(armd);
        armd->runTestIdle(armd);
        ARMv6DebugInterface::connect(code);
        return;
    }
    bool valid = false;
    for (int attempt = 0; attempt < kIdcodeAttempts && !valid; ++attempt) {
        resetDebugInterface();
        *code = idcode();
        valid = *code != 0 && *code != 0xFFFFFFFFu;
    }
    // Returns without an exception and without the base class's connect; *code keeps the last
    // value read, all zeros or all ones, for the caller to test.
    if (!valid)
        return;
    ARMv6DebugInterface::connect(code);
}

void BrevaneARM11DebugInterface::resetDebugInterface2()
{
    armd->trst(armd);
    armd->runTestIdle(armd);
    // Words rescued from the channel before the reset are dropped, and the chain selection is
    // forgotten because the TAP has lost it too.
    pendingCommWordCount = 0;
    selectedChain = -1;
}

// ---- debug registers -----------------------------------------------------------------------------

bool BrevaneARM11DebugInterface::getDebugRegister(unsigned reg, unsigned long &value)
{
    // DSCR, DTR and DIDR have chains of their own; other numbers go through the register chain.
    // The chain selected here stays selected afterwards.
    switch (reg) {
    case DSCR:
        ARM11_SCAN_N(1);
        ARM11_INTEST();
        value = unsigned(scan(0, 32, false));
        return true;
    case DTR:
        ARM11_SCAN_N(kDataChain);
        ARM11_INTEST();
        value = unsigned(scan(0, kDataScan, false));
        return true;
    case DIDR:
        ARM11_SCAN_N(0);
        ARM11_INTEST();
        value = unsigned(scan(0, kWideScan, false));
        return true;
    default: {
        ARM11_SCAN_N(kRegisterChain);
        // EXTEST is needed even for a read, because the request itself has to be written into the
        // chain.
        ARM11_EXTEST();
        const size_t bytes = 2 * kWideScan / 8;
        // Two 40-bit passes go out in one agent call: the first sends the request, the second
        // captures the answer. In a pass, bit 0 is the read/write flag, bits 1 to 32 the data and
        // bits 33 to 39 the register number.
        tdi.assign(bytes, 0);
        tdo.assign(bytes, 0);
        pack(tdi, 0, 0, 1);
        pack(tdi, reg & 0x7F, 33, 7);
        armd->shiftInOut2(armd, int(kWideScan), 2, tdi.data(), tdo.data(), 0);
        // Skips the 40 bits of the first pass and the flag bit of the second, so the data starts
        // at bit 41.
        value = unsigned(unpack(tdo, kWideScan + 1, 32));
        return true;
    }
    }
}

bool BrevaneARM11DebugInterface::setDebugRegister(unsigned reg, unsigned long value)
{
    switch (reg) {
    case DSCR:
        ARM11_SCAN_N(1);
        ARM11_EXTEST();
        scanDR(unsigned(value), 32, false);
        return true;
    case DTR:
        ARM11_SCAN_N(kDataChain);
        ARM11_EXTEST();
        scanDR(unsigned(value), kDataScan, false);
        return true;
    default: {
        ARM11_SCAN_N(kRegisterChain);
        ARM11_EXTEST();
        const size_t bytes = 2 * kWideScan / 8;
        tdi.assign(bytes, 0);
        // A 1 in the first bit makes the request a write. The second pass has just its own first
        // bit set, with register number and data zero.
        pack(tdi, 1, 0, 1);
        pack(tdi, unsigned(value), 1, 32);
        pack(tdi, reg & 0x7F, 33, 7);
        pack(tdi, 1, kWideScan, 1);
        armd->shiftInOut2(armd, int(kWideScan), 2, tdi.data(), nullptr, 0);
        return true;
    }
    }
}

// HALT takes effect in Run-Test/Idle. This merely asks for the stop; enterDebugState finds out
// from DSCR whether the core has halted.
void BrevaneARM11DebugInterface::requestStop()
{
    scanIR(HALT);
    armd->runTestIdle(armd);
}

// ---- executed instructions ----------------------------------------------------------------------

void BrevaneARM11DebugInterface::executeARMInstruction(unsigned instruction)
{
    selectDataChain();
    ARM11_ITRsel();
    // The first scan loads the instruction and issues it by passing through Run-Test/Idle. The
    // polls then shift the same instruction without that pass, so the ITR keeps its contents and
    // nothing runs twice.
    scan(instruction, kItrScan, true);
    for (unsigned i = 0; i < kMaxPolls; ++i)
        if (scan(instruction, kItrScan, false) & kReady)
            return;
    instructionTimeout();
}

// The core moves the register into the DTR, and INTEST turns the scans back to it. The value is
// taken from the very scan that shows Ready.
unsigned BrevaneARM11DebugInterface::readARMRegister(int n)
{
    selectDataChain();
    ARM11_ITRsel();
    scan(kMcrToDtr | unsigned(n) << 12, kItrScan, true);
    ARM11_INTEST();
    return waitForReady();
}

void BrevaneARM11DebugInterface::writeARMRegister(int n, unsigned value)
{
    selectDataChain();
    ARM11_ITRsel();
    // Loaded but not yet issued: the MRC must run after the DTR holds the new value. The data scan
    // below passes through Run-Test/Idle and so starts it.
    scan(kMrcFromDtr | unsigned(n) << 12, kItrScan, false);
    ARM11_EXTEST();
    scan(value, kDataScan, true);
    waitForReady();
}

void BrevaneARM11DebugInterface::preMemoryOperation()
{
    // The target must not be null here, unlike in bigEndian. The chain is selected after
    // beginDebugAccess, so it holds whatever that call selected.
    ARMDebugInterface::target->beginDebugAccess();
    ARM11_SCAN_N(kDataChain);
}

void BrevaneARM11DebugInterface::postMemoryOperation() { ARMDebugInterface::target->endDebugAccess(0); }

void BrevaneARM11DebugInterface::pokeWords(unsigned address, unsigned n, const unsigned *words)
{
    preMemoryOperation();
    // Closes the debug access on a timeout exception as well as on the normal way out.
    Closing done{[this] { postMemoryOperation(); }};
    // r0 becomes the write pointer, so its previous content in the core is lost. The low two
    // address bits are dropped: 0x2003 writes from 0x2000.
    writeARMRegister(0, address & ~3u);
    ARM11_ITRsel();
    // The STC waits in the ITR without being issued, as there is no data yet. Every data scan that
    // passes through Run-Test/Idle then stores one word and moves r0 on by 4.
    scan(kStcPostIncrement, kItrScan, false);
    ARM11_EXTEST();
    if (!ARMDebugInterface::target->fastMemoryAccessesEnabled()) {
        for (unsigned i = 0; i < n; ++i) {
            unsigned polls = 0;
            // Ready clear in the captured bits means the word was not taken, so the same word is
            // shifted again, up to kMaxPolls times.
            while (!(scan(words[i], kDataScan, true) & kReady))
                if (++polls >= kMaxPolls)
                    instructionTimeout();
        }
    } else {
        // Fast access sends words without looking at Ready in between, so it depends on the core
        // finishing a store within one scan.
        const unsigned batch = batchWords();
        for (unsigned done = 0; done < n;) {
            const unsigned count = std::min(batch, n - done);
            // Word k starts at bit 34 * k and its two flag bits stay zero. Three words take 102
            // bits, hence 13 bytes.
            tdi.assign((count * kDataScan + 7) / 8, 0);
            for (unsigned k = 0; k < count; ++k)
                pack(tdi, words[done + k], k * kDataScan, 32);
            armd->shiftInOut2(armd, int(kDataScan), int(count), tdi.data(), nullptr, 4);
            done += count;
        }
    }
    // The last store may still be running; it has to finish before the debug access is closed.
    waitForReady();
}

void BrevaneARM11DebugInterface::peekWords(unsigned address, unsigned n, unsigned *words)
{
    preMemoryOperation();
    Closing done{[this] { postMemoryOperation(); }};
    writeARMRegister(0, address & ~3u);
    ARM11_ITRsel();
    // Unlike the STC in pokeWords, the LDC is issued at once, so the first word is already on its
    // way when the reading starts.
    scan(kLdcPostIncrement, kItrScan, true);
    ARM11_INTEST();
    // The first load has been issued even for n = 0, so it is waited for, and the return keeps
    // words[n - 1] from being reached.
    if (n == 0) {
        waitForReady();
        return;
    }
    if (!ARMDebugInterface::target->fastMemoryAccessesEnabled()) {
        // Each accepted scan also starts the next load, so the loop stops one word early: for n =
        // 4 it reads three.
        for (unsigned i = 0; i + 1 < n; ++i) {
            unsigned polls = 0;
            unsigned long long captured = 0;
            while (!((captured = scan(0, kDataScan, true)) & kReady))
                if (++polls >= kMaxPolls)
                    instructionTimeout();
            words[i] = unsigned(captured);
        }
    } else {
        const unsigned batch = batchWords();
        for (unsigned done = 0; done + 1 < n;) {
            // Leaves out the last word: with n = 100 and a batch of 30 the counts are 30, 30, 30
            // and 9.
            const unsigned count = std::min(batch, n - 1 - done);
            tdi.assign((count * kDataScan + 7) / 8, 0);
            tdo.assign(tdi.size(), 0);
            armd->shiftInOut2(armd, int(kDataScan), int(count), tdi.data(), tdo.data(), 4);
            for (unsigned k = 0; k < count; ++k)
                words[done + k] = unsigned(unpack(tdo, k * kDataScan, 32));
            done += count;
        }
    }
    // The last word is fetched without Run-Test/Idle, so no load is issued beyond the requested
    // range, where an access could fault.
    words[n - 1] = waitForReady();
}

// ---- debug state ---------------------------------------------------------------------------------

bool BrevaneARM11DebugInterface::enterDebugState()
{
    unsigned long dscr = 0;
    getDebugRegister(DSCR, dscr);
    // Saving registers passes values through the same DTR, so a word the target has sent is
    // rescued first, even if the core turns out to be running. The count limit keeps the index at
    // 0 or 1.
    if ((dscr & DSCR_WDTR_FULL) && pendingCommWordCount < 2) {
        unsigned long word = 0;
        getDebugRegister(DTR, word);
        pendingCommWords[pendingCommWordCount++] = unsigned(word);
    }
    if (!(dscr & DSCR_HALTED))
        return false;
    // Bits 5:2 of DSCR tell why the core stopped; a DSCR ending in 0x0D gives 3.
    methodOfEntry = unsigned(dscr >> 2) & 0xF;
    // The core accepts instructions from the ITR once this bit is set, so it must come before the
    // registers are saved.
    setDebugRegister(DSCR, dscr | DSCR_ITR_ENABLE);
    ARM11_SCAN_N(kDataChain);
    saveCurrentModeRegisters(*ARMDebugInterface::target->registers2());
    // Set last, so an exception while saving registers does not leave the core marked as stopped.
    stoppedState = true;
    return true;
}

void BrevaneARM11DebugInterface::exitDebugState()
{
    ARM11_SCAN_N(kDataChain);
    // Writing registers back needs instruction execution, so it comes before the ITR is disabled.
    restoreModifiedRegisters(*ARMDebugInterface::target->registers2());
    unsigned long dscr = 0;
    // DSCR is read afresh, so the write below changes the enable bit without bringing back flags
    // from the time of entry.
    getDebugRegister(DSCR, dscr);
    setDebugRegister(DSCR, dscr & ~DSCR_ITR_ENABLE);
    scanIR(RESTART);
    armd->runTestIdle(armd);
    // Waits for the core to confirm the restart. On a timeout stoppedState stays true.
    for (unsigned i = 0;; ++i) {
        if (i >= kMaxPolls)
            throw HException("Timeout waiting for DSCR status");
        getDebugRegister(DSCR, dscr);
        if (dscr & DSCR_RESTARTED)
            break;
    }
    stoppedState = false;
}

void BrevaneARM11DebugInterface::preGetRegister(unsigned r)
{
    // Registers of other modes are saved on first use rather than at each halt. Once the core runs
    // they cannot be fetched, hence the stoppedState test; larger register numbers are ignored.
    if (r < kNumRegisters && !registerSaved[r] && stoppedState) {
        ARM11_SCAN_N(kDataChain);
        saveOtherModeRegisters(*ARMDebugInterface::target->registers2());
    }
}

void BrevaneARM11DebugInterface::postSetRegister(unsigned r)
{
    if (r < kNumRegisters)
        registerModified[r] = true;
}

// ---- memory --------------------------------------------------------------------------------------

void BrevaneARM11DebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *data)
{
    BrevaneARMv6DebugInterface::pokeBytes(address, n, data);
}

void BrevaneARM11DebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *data)
{
    BrevaneARMv6DebugInterface::peekBytes(address, n, data);
}

void BrevaneARM11DebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *data)
{
    // The base class takes the byte order as an argument, so it is looked up at each call and
    // follows a change of the target's setting.
    BrevaneARMv6DebugInterface::downloadBytes(address, n, data, bigEndian());
}

void BrevaneARM11DebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *data)
{
    BrevaneARMv6DebugInterface::uploadBytes(address, n, data, bigEndian());
}

void BrevaneARM11DebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values)
{
    pokeShorts(address, n, values);
}

void BrevaneARM11DebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values)
{
    peekShorts(address, n, values);
}

void BrevaneARM11DebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned int *values)
{
    pokeWords(address, n, values);
}

void BrevaneARM11DebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned int *values)
{
    peekWords(address, n, values);
}

bool BrevaneARM11DebugInterface::executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                            unsigned op2, unsigned long value)
{
    // An earlier DSCR access leaves chain 1 selected, so the data chain is chosen again before the
    // base class runs its instructions.
    ARM11_SCAN_N(kDataChain);
    return BrevaneARMv6DebugInterface::executeMCR(coprocessor, op1, crn, crm, op2, value);
}

bool BrevaneARM11DebugInterface::executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                            unsigned op2, unsigned long &value)
{
    ARM11_SCAN_N(kDataChain);
    return BrevaneARMv6DebugInterface::executeMRC(coprocessor, op1, crn, crm, op2, value);
}

bool BrevaneARM11DebugInterface::executeInstruction(unsigned long instruction, int inputs, int outputs,
                                                    unsigned long *r0, unsigned long *r1)
{
    ARM11_SCAN_N(kDataChain);
    return BrevaneARMv6DebugInterface::executeInstruction(instruction, inputs, outputs, r0, r1);
}

// ---- the communications channel -----------------------------------------------------------------

bool BrevaneARM11DebugInterface::commReadReady()
{
    // A rescued word answers without any scan, whatever DSCR says now.
    if (pendingCommWordCount)
        return true;
    unsigned long dscr = 0;
    getDebugRegister(DSCR, dscr);
    return dscr & DSCR_WDTR_FULL;
}

void BrevaneARM11DebugInterface::commReadWords(unsigned n, unsigned long *words, unsigned timeoutMs)
{
    unsigned got = 0;
    // Words rescued by enterDebugState are older than the one in the DTR, so they go out first;
    // the second slot moves down to keep their order.
    while (got < n && pendingCommWordCount) {
        words[got++] = pendingCommWords[0];
        pendingCommWords[0] = pendingCommWords[1];
        --pendingCommWordCount;
    }
    if (got == n)
        return;
    unsigned long dscr = 0;
    getDebugRegister(DSCR, dscr);
    // The first word taken from the DTR must already be there; waiting applies to the scans after
    // this test. Rescued words have by then been copied and removed.
    if (!(dscr & DSCR_WDTR_FULL))
        throw HException("comm read words called when !wDTRfull");
    ARM11_SCAN_N(kDataChain);
    ARM11_INTEST();
    if (!ARMDebugInterface::target->fastMemoryAccessesEnabled()) {
        QElapsedTimer timer;
        timer.start();
        while (got < n) {
            // A scan without the handshake flag carries no new word and is discarded. The timer
            // restarts with each word, so timeoutMs limits the gap between words; 0xFFFFFFFF waits
            // without limit.
            const unsigned long long captured = scan(0, kDataScan, false);
            if (captured & kHandshake) {
                words[got++] = unsigned(captured);
                timer.restart();
            } else if (timeoutMs != 0xFFFFFFFFu && timer.elapsed() > qint64(timeoutMs)) {
                throw HException("Timeout waiting for DCC handshake");
            } else {
                ARMDebugInterface::target->progressing();
            }
        }
        return;
    }
    // The batched path takes the data of each scan without testing the handshake flag, and
    // timeoutMs has no effect on it.
    const unsigned batch = batchWords();
    while (got < n) {
        const unsigned count = std::min(batch, n - got);
        tdi.assign((count * kDataScan + 7) / 8, 0);
        tdo.assign(tdi.size(), 0);
        armd->shiftInOut2(armd, int(kDataScan), int(count), tdi.data(), tdo.data(), 0);
        for (unsigned k = 0; k < count; ++k)
            words[got + k] = unsigned(unpack(tdo, k * kDataScan, 32));
        got += count;
    }
}

void BrevaneARM11DebugInterface::commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs,
                                                bool noSync)
{
    unsigned long dscr = 0;
    getDebugRegister(DSCR, dscr);
    // rDTR full means the target has not yet collected an earlier word, which a new one must not
    // replace.
    if (dscr & DSCR_RDTR_FULL)
        throw HException("comm write words called when rDTRfull");
    ARM11_SCAN_N(kDataChain);
    ARM11_EXTEST();
    if (!noSync) {
        for (unsigned i = 0; i < n; ++i) {
            QElapsedTimer timer;
            timer.start();
            // The same word is shifted until the handshake flag shows that it was accepted. Each
            // word has its own timer, and progressing runs between attempts.
            while (!(scan(unsigned(words[i]), kDataScan, false) & kHandshake)) {
                if (timeoutMs != 0xFFFFFFFFu && timer.elapsed() > qint64(timeoutMs))
                    throw HException("Timeout waiting for DCC handshake");
                ARMDebugInterface::target->progressing();
            }
        }
        return;
    }
    // With noSync the words go out in batches with no handshake test, so the target has to keep
    // up; timeoutMs is not used.
    const unsigned batch = batchWords();
    for (unsigned done = 0; done < n;) {
        const unsigned count = std::min(batch, n - done);
        tdi.assign((count * kDataScan + 7) / 8, 0);
        for (unsigned k = 0; k < count; ++k)
            pack(tdi, unsigned(words[done + k]), k * kDataScan, 32);
        armd->shiftInOut2(armd, int(kDataScan), int(count), tdi.data(), nullptr, 0);
        done += count;
    }
}

// ---- ETM -----------------------------------------------------------------------------------------

unsigned BrevaneARM11DebugInterface::getETMRegister(unsigned n)
{
    ARM11_SCAN_N(kEtmChain);
    ARM11_INTEST();
    // The first scan sends the register number in bits 38:32 with bit 39 clear, meaning a read;
    // the second captures the value. Register 0x10 is sent as 0x1000000000.
    scan((unsigned long long)(n & 0x7F) << 32, kWideScan, false);
    return unsigned(scan(0, kWideScan, false));
}

void BrevaneARM11DebugInterface::setETMRegister(unsigned n, unsigned value)
{
    ARM11_SCAN_N(kEtmChain);
    ARM11_EXTEST();
    // Bit 39 marks a write: value 1 for register 0x10 is sent as 0x9000000001. The cast to 64 bits
    // is needed because the number is shifted past bit 31.
    scan(value | (unsigned long long)(n & 0x7F) << 32 | 1ull << 39, kWideScan, false);
}
