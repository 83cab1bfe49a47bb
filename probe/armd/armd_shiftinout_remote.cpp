#include "probe/armd/armd_shiftinout_remote.h"

#include "probe/armd/armd_private.h"

#include <algorithm>

int armd_adiv5_fast_delay_cycles = 16;

namespace {

enum : u32 {
    DP_ABORT = 0x0, DP_CTRL_STAT = 0x4, AP_CSW = 0x0,
    CTRL_ORUNDETECT = 0x1, CTRL_STICKYORUN = 0x2, CTRL_STICKYERR = 0x20,
    ABORT_DAPABORT = 0x1, ABORT_ORUNERRCLR = 0x10, ABORT_ALL_CLEAR = 0x1E,
    JTAG_ABORT = 0x8, JTAG_APACC = 0xB,
    DHCSR = 0xE000EDF0u, DCRSR = 0xE000EDF4u, DCRDR = 0xE000EDF8u,
    CSW_MODE_MASK = 0x37,
};
constexpr u32 kPassBits = ARMD_STATE_COLLECT_PASS | ARMD_STATE_QUEUE_PASS;
constexpr int kTries = 100;

int g_maxFragment = 128;
u32 g_cachedCSW = 0;
// The defaults of the ARM7/ARM9 and ADIv5 layers, called directly so that the entries here
// never call themselves.
_armd_t g_defaults;

bool fast(const _armd_t *a) { return a->state & ARMD_STATE_FAST_ADIV5; }
// Whether a transfer goes without acknowledge check. Outside the two passes, debug-port
// transfers of a fast block stay acknowledged: a dropped CTRL/STAT write would turn a pushed
// verify into memory writes, and a dropped read-back of STICKYCMP would report a miscompare
// as equal after the block has already switched overrun detection off. Inside the passes
// every transfer is fast, as the passes need.
bool fastTransfer(const _armd_t *a)
{
    return fast(a) && (a->state & (ARMD_STATE_AP_SELECTED | kPassBits));
}
bool swd(const _armd_t *a) { return a->params.flags & ARMD_FLAG_SWD; }
bool fastMemory(const _armd_t *a) { return a->params.flags & ARMD_FLAG_FAST_MEMORY; }

// Sets state bits for its lifetime and clears the ones it set on the way out, exceptions
// included.
class StateBits
{
public:
    StateBits(_armd_t *a, u32 set, u32 clear = 0) : m_a(a), m_set(set & ~a->state)
    {
        a->state = (a->state & ~clear) | set;
    }
    ~StateBits() { m_a->state &= ~m_set; }
    StateBits(const StateBits &) = delete;
    StateBits &operator=(const StateBits &) = delete;

private:
    _armd_t *m_a;
    u32 m_set;
};

// The same call as a queue pass, then as a collect pass; the collect pass's result.
template <typename Call>
auto twoPasses(_armd_t *a, Call call)
{
    {
        StateBits queue(a, ARMD_STATE_QUEUE_PASS, ARMD_STATE_COLLECT_PASS);
        call();
    }
    StateBits collect(a, ARMD_STATE_COLLECT_PASS, ARMD_STATE_QUEUE_PASS);
    return call();
}

// One JTAG-DP transfer scan: RnW at 0, A[3:2] at 1-2, the value at 3-34.
u32 transferScan(_armd_t *a, bool read, u32 r, u32 v, u8 *out)
{
    u8 in[5] = {};
    ARMD_packScanChain(in, read ? 1 : 0, 0, 0);
    ARMD_packScanChain(in, r >> 2, 1, 2);
    ARMD_packScanChain(in, v, 3, 34);
    a->shiftInOut(a, 35, 1, in, out, 0);
    return out ? ARMD_unpackScanChain(out, 0, 2) : 2;
}

int acknowledgedWrite(_armd_t *a, u32 r, u32 v);

// After 100 WAIT answers: abort the stalled access port transfer (the debug port needs none).
int gaveUp(_armd_t *a)
{
    if (a->state & ARMD_STATE_AP_SELECTED) {
        a->state &= ~u32(ARMD_STATE_AP_SELECTED);
        a->shiftInIR(a, JTAG_ABORT);
        acknowledgedWrite(a, DP_ABORT, ABORT_DAPABORT);
        a->shiftInIR(a, JTAG_APACC);
        a->state |= ARMD_STATE_AP_SELECTED;
    }
    return 0;
}

int acknowledgedWrite(_armd_t *a, u32 r, u32 v)
{
    for (int tries = 0; tries < kTries; ++tries) {
        u8 out[5] = {};
        const u32 ack = transferScan(a, false, r, v, out);
        if (ack == 2) {
            a->runTestIdle(a);
            return 1;
        }
        if (ack != 1)
            return 0;
    }
    return gaveUp(a);
}

int setRegister(_armd_t *a, u32 r, u32 v)
{
    if (fastTransfer(a)) {
        transferScan(a, false, r, v, nullptr);
        a->multiRunTestIdle(a, armd_adiv5_fast_delay_cycles);
        return 1;
    }
    return acknowledgedWrite(a, r, v);
}

int getRegister(_armd_t *a, u32 r, u32 mode, u32 *value)
{
    for (;;) {
        u8 out[5] = {};
        if (fastTransfer(a)) {
            transferScan(a, true, r, 0, out);
            a->multiRunTestIdle(a, armd_adiv5_fast_delay_cycles);
        } else {
            int tries = 0;
            for (; tries < kTries; ++tries) {
                const u32 ack = transferScan(a, true, r, 0, out);
                a->runTestIdle(a);
                if (ack == 2)
                    break;
                if (ack != 1)
                    return 0;
            }
            if (tries == kTries)
                return gaveUp(a);
        }
        if (mode & 1) {
            mode &= ~1u; // the value of this read comes with the next transfer
            continue;
        }
        if (!(mode & 2) && value)
            *value = ARMD_unpackScanChain(out, 3, 34);
        return 1;
    }
}

int setMemoryAccessMode(_armd_t *a, u8 mode)
{
    u32 old = g_cachedCSW;
    if (!fast(a) && !a->ADIv5_getRegister(a, AP_CSW, 1, &old))
        return 0;
    const u32 wanted = (old & ~u32(CSW_MODE_MASK)) | mode;
    g_cachedCSW = wanted;
    if (wanted == old)
        return 1;
    return a->ADIv5_setRegister(a, AP_CSW, wanted) ? 1 : 0;
}

// As the default, except that over SWD the flags are cleared with ABORT 0x1E.
int checkStickyError(_armd_t *a)
{
    if (fast(a))
        return 0;
    if (!swd(a))
        return g_defaults.ADIv5_checkStickyError(a);
    a->ADIv5_setAPnotDP(a, 0);
    u32 status = 0;
    int found = 0;
    if (a->ADIv5_getRegister(a, DP_CTRL_STAT, 1, &status) && (status & CTRL_STICKYERR)) {
        a->ADIv5_setRegister(a, DP_ABORT, ABORT_ALL_CLEAR);
        found = 1;
    }
    a->ADIv5_setAPnotDP(a, 1);
    return found;
}

// The overrun guard: detection on before a fast block, checked and switched off after it.
void guardOn(_armd_t *a)
{
    a->ADIv5_setAPnotDP(a, 0);
    u32 w = 0;
    a->ADIv5_getRegister(a, DP_CTRL_STAT, 1, &w);
    a->ADIv5_setRegister(a, DP_CTRL_STAT, w | CTRL_ORUNDETECT);
    a->ADIv5_setAPnotDP(a, 1);
}

// True when the block overran; stickyError (when given) tells whether an access of the block
// took a bus error. Over JTAG-DP the write-back of CTRL/STAT clears STICKYORUN and STICKYERR.
bool overran(_armd_t *a, bool *stickyError = nullptr)
{
    const u32 saved = a->state & (kPassBits | ARMD_STATE_FAST_ADIV5);
    a->state &= ~saved;
    a->ADIv5_setAPnotDP(a, 0);
    u32 w = 0;
    a->ADIv5_getRegister(a, DP_CTRL_STAT, 1, &w);
    a->ADIv5_setRegister(a, DP_CTRL_STAT, w & ~u32(CTRL_ORUNDETECT));
    const bool overrun = w & CTRL_STICKYORUN;
    if (stickyError)
        *stickyError = w & CTRL_STICKYERR;
    if (swd(a) && (overrun || (stickyError && *stickyError)))
        a->ADIv5_setRegister(a, DP_ABORT, stickyError && *stickyError ? ABORT_ALL_CLEAR : ABORT_ORUNERRCLR);
    a->ADIv5_setAPnotDP(a, 1);
    a->state |= saved;
    return overrun;
}

bool takesFastPath(const _armd_t *a, int count) { return fastMemory(a) && !fast(a) && count > 4; }
int adiPiece() { return std::max(g_maxFragment / 4, 1); }

template <typename T>
using PokeEntry = int (*)(_armd_t *, u32, int, const T *);
template <typename T>
using PeekEntry = int (*)(_armd_t *, u32, int, T *);

template <typename T>
int fastPoke(_armd_t *a, u32 address, int count, const T *data, PokeEntry<T> byDefault)
{
    if (!takesFastPath(a, count))
        return byDefault(a, address, count, data);
    guardOn(a);
    int result;
    {
        StateBits fastBits(a, ARMD_STATE_FAST_ADIV5);
        result = byDefault(a, address, count, data);
    }
    // The block's sticky error is its failure (the unacknowledged accesses could not say so).
    bool stickyError = false;
    const bool overrun = overran(a, &stickyError);
    if (stickyError)
        return -1;
    if (overrun)
        result = byDefault(a, address, count, data);
    return result;
}

template <typename T>
int fastPeek(_armd_t *a, u32 address, int count, T *data, PeekEntry<T> byDefault)
{
    if (!takesFastPath(a, count))
        return byDefault(a, address, count, data);
    guardOn(a);
    {
        StateBits fastBits(a, ARMD_STATE_FAST_ADIV5);
        a->flush(a);
        for (int done = 0; done < count;) {
            const int piece = std::min(count - done, adiPiece());
            const u32 at = address + u32(done) * u32(sizeof(T));
            twoPasses(a, [&] { return byDefault(a, at, piece, data + done); });
            done += piece;
        }
    }
    bool stickyError = false;
    const bool overrun = overran(a, &stickyError);
    if (stickyError)
        return -1;
    if (overrun)
        return byDefault(a, address, count, data);
    return count;
}

int adiPokeBytes(_armd_t *a, u32 address, int n, const u8 *d) { return fastPoke<u8>(a, address, n, d, g_defaults.ADIv5_pokeBytes); }
int adiPokeHalfWords(_armd_t *a, u32 address, int n, const u16 *d) { return fastPoke<u16>(a, address, n, d, g_defaults.ADIv5_pokeHalfWords); }
int adiPokeWords(_armd_t *a, u32 address, int n, const u32 *d) { return fastPoke<u32>(a, address, n, d, g_defaults.ADIv5_pokeWords); }
int adiPeekBytes(_armd_t *a, u32 address, int n, u8 *d) { return fastPeek<u8>(a, address, n, d, g_defaults.ADIv5_peekBytes); }
int adiPeekHalfWords(_armd_t *a, u32 address, int n, u16 *d) { return fastPeek<u16>(a, address, n, d, g_defaults.ADIv5_peekHalfWords); }
int adiPeekWords(_armd_t *a, u32 address, int n, u32 *d) { return fastPeek<u32>(a, address, n, d, g_defaults.ADIv5_peekWords); }

// A verify with unacknowledged transfers would report "equal" for words a WAIT dropped, so the
// fast verify runs inside the overrun guard too and is made again acknowledged after an overrun.
int adiVerifyWords(_armd_t *a, u32 address, int count, const u32 *expected)
{
    return fastPoke<u32>(a, address, count, expected, g_defaults.ADIv5_verifyWords);
}

int adiGetRegister2(_armd_t *a, u32 r, int count, u32 *out)
{
    if (!takesFastPath(a, count))
        return g_defaults.ADIv5_getRegister2(a, r, count, out);
    guardOn(a);
    {
        StateBits fastBits(a, ARMD_STATE_FAST_ADIV5);
        a->flush(a);
        for (int done = 0; done < count;) {
            const int piece = std::min(count - done, adiPiece());
            twoPasses(a, [&] { return g_defaults.ADIv5_getRegister2(a, r, piece, out + done); });
            done += piece;
        }
    }
    return overran(a) ? 0 : count;
}

int adiSetRegister2(_armd_t *a, u32 r, int count, const u32 *values)
{
    if (!takesFastPath(a, count))
        return g_defaults.ADIv5_setRegister2(a, r, count, values);
    guardOn(a);
    {
        StateBits fastBits(a, ARMD_STATE_FAST_ADIV5);
        for (int k = 0; k < count; ++k)
            a->ADIv5_setRegister(a, r, values[k]);
    }
    return overran(a) ? 0 : count;
}

int pokeWord(_armd_t *a, u32 address, u32 v) { return g_defaults.ADIv5_pokeWords(a, address, 1, &v); }

// The 20 registers through DCRSR/DCRDR with no S_REGRDY polling, as two passes.
int adiEnterDebugState(_armd_t *a, u32 *regs)
{
    if (!fastMemory(a))
        return g_defaults.ADIv5_enterDebugState(a, regs);
    guardOn(a);
    int result = 1;
    {
        StateBits fastBits(a, ARMD_STATE_FAST_ADIV5);
        auto pass = [&] {
            for (u32 i = 0; i < ARMD_CM_REGISTER_ARRAY_WORDS; ++i) {
                if (pokeWord(a, DCRSR, i < 19 ? i : 20) != 1)
                    return 0;
                const int r = g_defaults.ADIv5_peekWords(a, DCRDR, 1, &regs[i]);
                if (r != 1)
                    return r;
            }
            return 1;
        };
        result = twoPasses(a, pass);
    }
    if (overran(a))
        return g_defaults.ADIv5_enterDebugState(a, regs);
    return result;
}

int adiExitDebugState(_armd_t *a, u32 *regs, int step)
{
    if (!fastMemory(a))
        return g_defaults.ADIv5_exitDebugState(a, regs, step);
    guardOn(a);
    int result = 1;
    {
        StateBits fastBits(a, ARMD_STATE_FAST_ADIV5);
        for (u32 n = 0; n <= 16 && result == 1; ++n) {
            result = pokeWord(a, DCRDR, regs[n]);
            if (result == 1)
                result = pokeWord(a, DCRSR, 0x10000 | n);
        }
        if (result == 1)
            result = pokeWord(a, DHCSR, step ? 0xA05F0005u : 0xA05F0001u);
    }
    if (overran(a))
        return g_defaults.ADIv5_exitDebugState(a, regs, step);
    return result;
}

// ARM7/ARM9 reads in pieces of the fragment, each as two passes (fast memory only: the
// defaults then make no system-speed wait, so both passes make the same reads).
template <typename T, typename Entry>
void pieces(_armd_t *a, u32 address, int count, T *data, int perPiece, Entry entry)
{
    if (count < 2) {
        entry(a, address, count, data);
        return;
    }
    a->flush(a);
    perPiece = std::max(perPiece, 1);
    for (int done = 0; done < count;) {
        const int piece = std::min(count - done, perPiece);
        const u32 at = address + u32(done) * u32(sizeof(T));
        twoPasses(a, [&] {
            entry(a, at, piece, data + done);
            return 0;
        });
        done += piece;
    }
}
void peekBytes(_armd_t *a, u32 address, int n, u8 *d) { pieces(a, address, n, d, g_maxFragment, g_defaults.peekBytes); }
void peekHalfWords(_armd_t *a, u32 address, int n, u16 *d) { pieces(a, address, n, d, g_maxFragment / 2, g_defaults.peekHalfWords); }
void peekWords(_armd_t *a, u32 address, int n, u32 *d) { pieces(a, address, n, d, g_maxFragment / 4, g_defaults.peekWords); }
void wordAlignedPeekBytes(_armd_t *a, u32 address, int n, u8 *d, int bigEndian)
{
    pieces(a, address, n, d, g_maxFragment, [bigEndian](_armd_t *h, u32 at, int count, u8 *p) {
        g_defaults.wordAlignedPeekBytes(h, at, count, p, bigEndian);
    });
}

int enterDebugState(_armd_t *a, u32 *regs, armd_debug_state_hint_t hint)
{
    if (hint == ARMD_DEBUG_STATE_FIND_OUT)
        return g_defaults.enterDebugState(a, regs, hint);
    return twoPasses(a, [&] { return g_defaults.enterDebugState(a, regs, hint); });
}

} // namespace

void ARMD_initShiftInOutRemoteDriver(_armd_t *a, _armd_params_t *params)
{
    ARMD_init(&g_defaults);
    ARMD_initShiftInOutDriver(a);
    if (params && (params->flags & ARMD_FLAG_FAST_MEMORY)) {
        a->peekBytes = peekBytes;
        a->peekHalfWords = peekHalfWords;
        a->peekWords = peekWords;
        a->wordAlignedPeekBytes = wordAlignedPeekBytes;
    }
    a->enterDebugState = enterDebugState;
    a->ADIv5_setRegister = setRegister;
    a->ADIv5_getRegister = getRegister;
    a->ADIv5_setMemoryAccessMode = setMemoryAccessMode;
    a->ADIv5_checkStickyError = checkStickyError;
    a->ADIv5_enterDebugState = adiEnterDebugState;
    a->ADIv5_exitDebugState = adiExitDebugState;
    a->ADIv5_pokeBytes = adiPokeBytes;
    a->ADIv5_peekBytes = adiPeekBytes;
    a->ADIv5_pokeHalfWords = adiPokeHalfWords;
    a->ADIv5_peekHalfWords = adiPeekHalfWords;
    a->ADIv5_pokeWords = adiPokeWords;
    a->ADIv5_peekWords = adiPeekWords;
    a->ADIv5_verifyWords = adiVerifyWords;
    a->ADIv5_setRegister2 = adiSetRegister2;
    a->ADIv5_getRegister2 = adiGetRegister2;
    armd_adiv5_fast_delay_cycles = 16;
    g_maxFragment = 128;
}

void ARMD_shiftInOutRemote_setMaxFrag(_armd_t *, int bytes) { g_maxFragment = std::max(bytes, 4); }
int ARMD_shiftInOutRemote_maxFrag() { return g_maxFragment; }
void ARMD_shiftInOutRemote_setADIv5FastDelayCycles(_armd_t *, int cycles) { armd_adiv5_fast_delay_cycles = cycles; }

u32 ARMD_shiftInOutRemote_csw(u32 value)
{
    const u32 old = g_cachedCSW;
    g_cachedCSW = value;
    return old;
}
