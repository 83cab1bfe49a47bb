#include "arm/target/BrevaneARMv7ARDebugInterface.h"

#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/BrevaneARMTargetInterface.h"
#include "foundation/HException.h"
#include "probe/armd/armd_shiftinout_remote.h"
#include "script/ESContext.h"
#include "script/ESHostCall.h"

#include <exception>
#include <vector>

namespace {

constexpr u32 kDpSelect = 0x8, kApTar = 0x4, kApBd0 = 0x10;
constexpr u32 kWindowOffset = 0x80;
constexpr u32 kBank1 = 0x10;
constexpr unsigned kDefaultTimeoutMs = 1000;
constexpr unsigned kDsb = 0xF57FF04Fu;
constexpr unsigned kMcrToDtr = 0xEE000E15u;    // MCR p14, 0, rn, c0, c5, 0
constexpr unsigned kMrcFromDtr = 0xEE100E15u;  // MRC p14, 0, rn, c0, c5, 0
constexpr unsigned kStc = 0xECA05E00u;          // STC p14, c5, [r0], #0
constexpr unsigned kStcIncrement = 0xECA05E01u; // STC p14, c5, [r0], #4
constexpr unsigned kLdc = 0xECB05E00u;          // LDC p14, c5, [r0], #0
constexpr unsigned kLdcIncrement = 0xECB05E01u; // LDC p14, c5, [r0], #4
constexpr unsigned kDscrModeMask = 0x300000u;
constexpr unsigned kHaltedDebugModes = 0x102000u; // ITRen and stall mode
constexpr unsigned kRestartRequest = 2, kClearStickyExceptions = 4;

u32 bankRegister(unsigned r) { return kApBd0 + 4 * (r - BrevaneARMv7ARDebugInterface::DBGDTRRX); }

} // namespace

BrevaneARMv7ARDebugInterface::BrevaneARMv7ARDebugInterface(ARMHardwareTargetInterface *target, _armd_t &agent)
    : ARMv7ARDebugInterface(target), BrevaneADIv5DebugInterface(agent)
{
    apbApNo = 0;
    maxApNum = 10;
    csysPwrUp = true;
}

int BrevaneARMv7ARDebugInterface::timeoutMs() const
{
    if (auto *agentTarget = dynamic_cast<BrevaneARMTargetInterface *>(ARMDebugInterface::target))
        return agentTarget->memoryAccessTimeoutProperty()->toInt();
    return int(kDefaultTimeoutMs);
}

bool BrevaneARMv7ARDebugInterface::bigEndian() const
{
    return ARMDebugInterface::target && ARMDebugInterface::target->endian() == Endian::Big;
}

void BrevaneARMv7ARDebugInterface::connect(unsigned long *code)
{
    connectADIv5(code);
    ARMv7ARDebugInterface::connect(code);
}

void BrevaneARMv7ARDebugInterface::resetDebugInterface2()
{
    armd->trst(armd);
    armd->runTestIdle(armd);
    // The TAP reset leaves IDCODE in the instruction register but keeps the DP's registers;
    // the agent's transfers take the access port instruction they selected last as loaded, so
    // it is loaded again (over JTAG; SWD has no instruction register).
    armd->ADIv5_setAPnotDP(armd, (armd->state & ARMD_STATE_AP_SELECTED) ? 1 : 0);
}

unsigned BrevaneARMv7ARDebugInterface::getROMBaseAddress()
{
    unsigned long base = 0;
    return BrevaneADIv5DebugInterface::getDebugRegister2((apbApNo << 24) | 0xF8, base) ? unsigned(base) : 0u;
}

// ---- the transfer window -------------------------------------------------------------------------

void BrevaneARMv7ARDebugInterface::setBank1DebugRegisterAccess()
{
    savedCSW = ARMD_shiftInOutRemote_csw(0);
    armd->ADIv5_setAPnotDP(armd, 0);
    armd->ADIv5_setRegister(armd, kDpSelect, apbApNo << 24);
    armd->ADIv5_setAPnotDP(armd, 1);
    armd->ADIv5_setRegister(armd, kApTar, debugBase + kWindowOffset);
    armd->ADIv5_setAPnotDP(armd, 0);
    armd->ADIv5_setRegister(armd, kDpSelect, (apbApNo << 24) | kBank1);
    armd->ADIv5_setAPnotDP(armd, 1);
}

void BrevaneARMv7ARDebugInterface::clearBank1DebugRegisterAccess()
{
    // Also with the window on access port 0: its bank 1 must not stay selected, or the next
    // memory access's TAR and DRW writes land in BD1 and BD3.
    armd->ADIv5_setAPnotDP(armd, 0);
    armd->ADIv5_setRegister(armd, kDpSelect, 0);
    armd->ADIv5_setAPnotDP(armd, 1);
    ARMD_shiftInOutRemote_csw(savedCSW);
}

template <class Body>
auto BrevaneARMv7ARDebugInterface::inWindow(Body body)
{
    setBank1DebugRegisterAccess();
    struct Close {
        BrevaneARMv7ARDebugInterface *self;
        ~Close() noexcept(false)
        {
            if (std::uncaught_exceptions() == 0) {
                self->clearBank1DebugRegisterAccess();
                return;
            }
            try {
                self->clearBank1DebugRegisterAccess();
            } catch (...) {
            }
        }
    } close{this};
    return body();
}

void BrevaneARMv7ARDebugInterface::writeDebugRegister(Bank1DebugRegister r, unsigned value)
{
    if (armd->ADIv5_setRegister(armd, bankRegister(r), value) == 0)
        throw HException("Failed to setDebugRegister");
}

unsigned BrevaneARMv7ARDebugInterface::readDebugRegister(Bank1DebugRegister r)
{
    u32 value = 0;
    if (armd->ADIv5_getRegister2(armd, bankRegister(r), 1, &value) <= 0)
        throw HException("Failed to getDebugRegister");
    return value;
}

void BrevaneARMv7ARDebugInterface::setDTRMode(unsigned mode)
{
    writeDebugRegister(DBGDSCR, (readDebugRegister(DBGDSCR) & ~kDscrModeMask) | mode << 20);
}

unsigned BrevaneARMv7ARDebugInterface::waitForDSCRBit(unsigned bit, bool wait)
{
    for (unsigned i = 0; i < kMaxDSCRReads; ++i) {
        const unsigned value = readDebugRegister(DBGDSCR);
        if ((value & (1u << bit)) || !wait)
            return value;
    }
    throw HException("Timeout waiting for DSCR status");
}

unsigned BrevaneARMv7ARDebugInterface::dscr()
{
    unsigned value = 0;
    peekDebugRegister(DSCR, &value);
    return value;
}

// ---- executed instructions -----------------------------------------------------------------------

void BrevaneARMv7ARDebugInterface::executeARMInstruction(unsigned instruction) { writeDebugRegister(DBGITR, instruction); }

void BrevaneARMv7ARDebugInterface::writeARMRegister(int n, unsigned value)
{
    writeDebugRegister(DBGDTRRX, value);
    executeARMInstruction(kMrcFromDtr | unsigned(n) << 12);
}

unsigned BrevaneARMv7ARDebugInterface::readARMRegister(int n)
{
    executeARMInstruction(kMcrToDtr | unsigned(n) << 12);
    return readDebugRegister(DBGDTRTX);
}

void BrevaneARMv7ARDebugInterface::preMemoryOperation()
{
    ARMDebugInterface::target->beginDebugAccess();
    setBank1DebugRegisterAccess();
}

void BrevaneARMv7ARDebugInterface::postMemoryOperation()
{
    clearBank1DebugRegisterAccess();
    if (dscr() & (DSCR_STICKY_PRECISE_ABORT | DSCR_STICKY_IMPRECISE_ABORT))
        pokeDebugRegister(DRCR, kClearStickyExceptions);
    ARMDebugInterface::target->endDebugAccess(0);
}

void BrevaneARMv7ARDebugInterface::pokeWords(unsigned address, unsigned n, const unsigned *words)
{
    preMemoryOperation();
    try {
        if (n == 1) {
            writeARMRegister(0, address);
            writeDebugRegister(DBGDTRRX, words[0]);
            writeDebugRegister(DBGITR, kStc);
        } else if (n > 1) {
            setDTRMode(DCCFast);
            writeDebugRegister(DBGITR, kMrcFromDtr);
            writeDebugRegister(DBGDTRRX, address);
            writeDebugRegister(DBGITR, kStcIncrement);
            const int put = armd->ADIv5_setRegister2(armd, bankRegister(DBGDTRRX), int(n), words);
            setDTRMode(DCCStall);
            if (put != int(n))
                throw HException("Failed to setDebugRegister on PokeWords");
        }
    } catch (...) {
        try {
            postMemoryOperation();
        } catch (...) {
        }
        throw;
    }
    postMemoryOperation();
}

void BrevaneARMv7ARDebugInterface::peekWords(unsigned address, unsigned n, unsigned *words)
{
    preMemoryOperation();
    try {
        if (n == 1) {
            writeARMRegister(0, address);
            writeDebugRegister(DBGITR, kLdc);
            words[0] = readDebugRegister(DBGDTRTX);
        } else if (n > 1) {
            writeARMRegister(0, address);
            writeDebugRegister(DBGITR, kLdcIncrement);
            setDTRMode(DCCFast);
            const int got = armd->ADIv5_getRegister2(armd, bankRegister(DBGDTRTX), int(n - 1), words);
            if (got != int(n - 1)) {
                setDTRMode(DCCStall);
                throw HException("Failed to getDebugRegister on PeekWords");
            }
            setDTRMode(DCCNonBlocking);
            const unsigned status = waitForDSCRBit(24, true);
            if (!(status & (DSCR_STICKY_PRECISE_ABORT | DSCR_STICKY_IMPRECISE_ABORT)))
                words[n - 1] = readDebugRegister(DBGDTRTX);
            setDTRMode(DCCStall);
        }
    } catch (...) {
        try {
            postMemoryOperation();
        } catch (...) {
        }
        throw;
    }
    postMemoryOperation();
}

// ---- debug state ---------------------------------------------------------------------------------

bool BrevaneARMv7ARDebugInterface::enterDebugState()
{
    const unsigned status = dscr();
    if (status & DSCR_TX_FULL) {
        unsigned word = 0;
        peekDebugRegister(DTRTX, &word);
        commWordPending = true;
        pendingCommWord = word;
    }
    if (!(status & DSCR_HALTED))
        return false;
    methodOfEntry = (status >> 2) & 0xF;
    inWindow([&] {
        writeDebugRegister(DBGDSCR, status | kHaltedDebugModes);
        executeARMInstruction(kDsb);
        saveCurrentModeRegisters(*ARMDebugInterface::target->registers2());
    });
    stoppedState = true;
    return true;
}

void BrevaneARMv7ARDebugInterface::exitDebugState()
{
    inWindow([&] {
        restoreModifiedRegisters(*ARMDebugInterface::target->registers2());
        writeDebugRegister(DBGDSCR, readDebugRegister(DBGDSCR) & ~kHaltedDebugModes);
    });
    pokeDebugRegister(DRCR, kRestartRequest);
    for (unsigned i = 0;; ++i) {
        if (i >= kMaxDSCRReads)
            throw HException("Timeout waiting for DSCR status");
        if (dscr() & DSCR_RESTARTED)
            break;
    }
    stoppedState = false;
}

void BrevaneARMv7ARDebugInterface::preGetRegister(unsigned r)
{
    if (r < kNumRegisters && !registerSaved[r] && stoppedState)
        inWindow([&] { saveOtherModeRegisters(*ARMDebugInterface::target->registers2()); });
}

void BrevaneARMv7ARDebugInterface::postSetRegister(unsigned r)
{
    if (r < kNumRegisters)
        registerModified[r] = true;
}

bool BrevaneARMv7ARDebugInterface::executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                              unsigned op2, unsigned long value)
{
    return inWindow([&] { return BrevaneARMv6DebugInterface::executeMCR(coprocessor, op1, crn, crm, op2, value); });
}

bool BrevaneARMv7ARDebugInterface::executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                              unsigned op2, unsigned long &value)
{
    return inWindow([&] { return BrevaneARMv6DebugInterface::executeMRC(coprocessor, op1, crn, crm, op2, value); });
}

bool BrevaneARMv7ARDebugInterface::executeInstruction(unsigned long instruction, int inputs, int outputs,
                                                      unsigned long *r0, unsigned long *r1)
{
    return inWindow(
        [&] { return BrevaneARMv6DebugInterface::executeInstruction(instruction, inputs, outputs, r0, r1); });
}

// ---- memory --------------------------------------------------------------------------------------

void BrevaneARMv7ARDebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *data)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::peekBytes(address, n, data, timeoutMs());
    else
        BrevaneARMv6DebugInterface::peekBytes(address, n, data);
}

void BrevaneARMv7ARDebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::pokeBytes(address, n, data, timeoutMs());
    else
        BrevaneARMv6DebugInterface::pokeBytes(address, n, data);
}

void BrevaneARMv7ARDebugInterface::peekMultUint16(unsigned address, unsigned n, unsigned short *values)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::peekMultUint16(address, n, values, timeoutMs(), false);
    else
        peekShorts(address, n, values);
}

void BrevaneARMv7ARDebugInterface::pokeMultUint16(unsigned address, unsigned n, const unsigned short *values)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::pokeMultUint16(address, n, values, timeoutMs(), false);
    else
        pokeShorts(address, n, values);
}

void BrevaneARMv7ARDebugInterface::peekMultUint32(unsigned address, unsigned n, unsigned *values)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::peekMultUint32(address, n, values, timeoutMs(), false);
    else
        peekWords(address, n, values);
}

void BrevaneARMv7ARDebugInterface::pokeMultUint32(unsigned address, unsigned n, const unsigned *values)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::pokeMultUint32(address, n, values, timeoutMs(), false);
    else
        pokeWords(address, n, values);
}

void BrevaneARMv7ARDebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *data)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::uploadBytes(address, n, data, timeoutMs(), bigEndian());
    else
        BrevaneARMv6DebugInterface::uploadBytes(address, n, data, bigEndian());
}

void BrevaneARMv7ARDebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (useAHB)
        BrevaneADIv5DebugInterface::downloadBytes(address, n, data, timeoutMs(), bigEndian());
    else
        BrevaneARMv6DebugInterface::downloadBytes(address, n, data, bigEndian());
}

bool BrevaneARMv7ARDebugInterface::verifyBytes(unsigned address, unsigned n, const unsigned char *data)
{
    if (useAHB)
        return BrevaneADIv5DebugInterface::verifyBytes(address, n, data, timeoutMs(), bigEndian());
    return ARMDebugInterface::verifyBytes(address, n, data);
}

// ---- the communications channel ------------------------------------------------------------------

bool BrevaneARMv7ARDebugInterface::commReadReady() { return commWordPending || (dscr() & DSCR_TX_FULL); }

void BrevaneARMv7ARDebugInterface::commReadWords(unsigned n, unsigned long *words, unsigned)
{
    unsigned got = 0;
    if (n && commWordPending) {
        words[got++] = pendingCommWord;
        commWordPending = false;
    }
    if (got == n)
        return;
    inWindow([&] {
        if (ARMDebugInterface::target->fastMemoryAccessesEnabled()) {
            std::vector<u32> buffer(n - got);
            const int read = armd->ADIv5_getRegister2(armd, bankRegister(DBGDTRTX), int(n - got), buffer.data());
            if (read != int(n - got))
                throw HException("Failed to getDebugRegister on commReadWords");
            for (u32 w : buffer)
                words[got++] = w;
            return;
        }
        while (got < n) {
            waitForDSCRBit(26, true);
            words[got++] = readDebugRegister(DBGDTRTX);
        }
    });
}

void BrevaneARMv7ARDebugInterface::commWriteWords(unsigned n, const unsigned long *words, unsigned, bool)
{
    inWindow([&] {
        if (ARMDebugInterface::target->fastMemoryAccessesEnabled()) {
            std::vector<u32> buffer(words, words + n);
            if (armd->ADIv5_setRegister2(armd, bankRegister(DBGDTRRX), int(n), buffer.data()) != int(n))
                throw HException("Failed to setDebugRegister on commWriteWords");
            return;
        }
        for (unsigned i = 0; i < n; ++i) {
            readDebugRegister(DBGDSCR);
            writeDebugRegister(DBGDTRRX, unsigned(words[i]));
        }
    });
}

// ---- script methods ------------------------------------------------------------------------------

void BrevaneARMv7ARDebugInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                        ESValue *args)
{
    if (function->builtinId == ARMHardwareTargetInterface::ScriptSetDebugInterfaceProperty) {
        const ESHostCall c{context, argc, args};
        const QString name = c.has(0) ? c.text(0) : QString();
        if (name == QLatin1String("use_adiv5_AHB")) {
            useAHB = c.has(1) && c.boolean(1);
            c.result() = ESValue();
            return;
        }
        if (name == QLatin1String("set_adiv5_CSYSPWRUP")) {
            csysPwrUp = c.has(1) && c.boolean(1);
            c.result() = ESValue();
            return;
        }
        if (name == QLatin1String("max_ap_num")) {
            maxApNum = c.has(1) ? c.u32(1) : 0u;
            c.result() = ESValue();
            return;
        }
    }
    ARMv7ARDebugInterface::call(context, function, thisObject, argc, args);
}
