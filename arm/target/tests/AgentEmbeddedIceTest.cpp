// The EmbeddedICE layer's transport over the debug agent, with agent entries watched or
// answered by the tests around the emulated core: how byte transfers split into bytes and
// aligned words, verification, the ETB's TAP selected around each access with the chain
// parameters restored, ADIv5 SELECT access, the CP15 register tables, the identification tries
// at connect and the debug channel's time-outs.
#include "EmbeddedIceSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The calls of the watched entries, as text.
QStringList g_calls;
// Copy of the agent's entries as they were before the watchers went in. The watchers capture
// nothing, so what they record and forward to has to live at namespace scope.
_armd_t g_original;

// Replaces the five memory entries with ones that note the call and pass it on. Call it once per
// agent: a second call would copy the watchers into g_original, and each would then forward to
// itself without end.
void watchMemory(_armd_t &a)
{
    g_original = a;
    g_calls.clear();
    a.pokeBytes = [](_armd_t *h, u32 address, int n, const u8 *d) {
        g_calls << QStringLiteral("pokeBytes %1 %2").arg(address, 0, 16).arg(n);
        g_original.pokeBytes(h, address, n, d);
    };
    a.peekBytes = [](_armd_t *h, u32 address, int n, u8 *d) {
        g_calls << QStringLiteral("peekBytes %1 %2").arg(address, 0, 16).arg(n);
        g_original.peekBytes(h, address, n, d);
    };
    // The byte order flag is the last number of the text, so a wrong endian setting shows up as a
    // different call.
    a.wordAlignedPokeBytes = [](_armd_t *h, u32 address, int n, const u8 *d, int big) {
        g_calls << QStringLiteral("wordAlignedPokeBytes %1 %2 %3").arg(address, 0, 16).arg(n).arg(big);
        g_original.wordAlignedPokeBytes(h, address, n, d, big);
    };
    a.wordAlignedPeekBytes = [](_armd_t *h, u32 address, int n, u8 *d, int big) {
        g_calls << QStringLiteral("wordAlignedPeekBytes %1 %2 %3").arg(address, 0, 16).arg(n).arg(big);
        g_original.wordAlignedPeekBytes(h, address, n, d, big);
    };
    // The result has to be passed back as well. The handle passed on is still the watched agent,
    // so if the original verification reads through that handle's entries, those reads land in
    // g_calls too.
    a.wordAlignedVerifyBytes = [](_armd_t *h, u32 address, int n, const u8 *d, int big) {
        g_calls << QStringLiteral("wordAlignedVerifyBytes %1 %2 %3").arg(address, 0, 16).arg(n).arg(big);
        return g_original.wordAlignedVerifyBytes(h, address, n, d, big);
    };
}

// Dereferences ice() unchecked; the tests below call it only after session.connect().
BrevaneARMDIDebugInterface &transport(EmbeddedIceSession &s) { return *s.target->ice(); }

// Gives the two overrides empty bodies, so a port can be built on an agent record alone, with no
// target or chain behind it.
class ADIv5Probe final : public BrevaneADIv5DebugInterface
{
public:
    using BrevaneADIv5DebugInterface::BrevaneADIv5DebugInterface;
    void resetDebugInterface() override {}
    void message(const char *) override {}
};

} // namespace

TEST(AgentEmbeddedIce, ByteTransfersSplitIntoBytesAndAlignedWords)
{
    struct Case
    {
        unsigned address, count;
        bool big;
        // The expected calls in their reading form; the writing form is derived from it in the
        // loop.
        QStringList calls;
    };
    // Bytes up to the next word boundary, then whole words, then the rest: 10 bytes at 0x1001 are
    // 3 up to 0x1004, 4 as one word, and 3 from 0x1008. A piece of length zero makes no call, and
    // 3 bytes at 0x1000 hold no whole word, so they go as bytes.
    const std::vector<Case> cases = {
        {0x1001, 10, false, {"peekBytes 1001 3", "wordAlignedPeekBytes 1004 4 0", "peekBytes 1008 3"}},
        {0x1000, 3, false, {"peekBytes 1000 3"}},
        {0x1000, 16, false, {"wordAlignedPeekBytes 1000 16 0"}},
        {0x1002, 1, false, {"peekBytes 1002 1"}},
        {0x1003, 9, true, {"peekBytes 1003 1", "wordAlignedPeekBytes 1004 8 1"}},
    };
    EmbeddedIceSession session;
    session.connect();
    // Each byte tells its own address, 0x30 plus the offset from 0x1000. The fill goes straight
    // into the RAM and not through the agent.
    for (unsigned i = 0; i < 64; ++i)
        session.rig.ram.write(0x1000 + i, 0x30 + i, 1);
    watchMemory(session.rig.agent);
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 bytes at %2").arg(c.count).arg(c.address, 0, 16).toStdString());
        session.target->setEndianProperty(c.big ? 1 : 0);
        g_calls.clear();
        std::vector<unsigned char> read(c.count);
        transport(session).uploadBytesDirect(c.address, c.count, read.data());
        EXPECT_EQ(g_calls, c.calls);
        // In the big-endian case only the calls are compared, not the values.
        if (!c.big)
            for (unsigned k = 0; k < c.count; ++k)
                EXPECT_EQ(read[k], 0x30 + (c.address - 0x1000) + k);
        // The same split writes.
        g_calls.clear();
        // The bytes just read go back to where they came from, so the pattern in RAM stays as it
        // was; the verification after the loop depends on it.
        transport(session).downloadBytesDirect(c.address, c.count, read.data());
        QStringList writes = c.calls;
        // Both replacements are needed because matching is case-sensitive: "peekBytes" has a small
        // p, "wordAlignedPeekBytes" a capital one.
        writes.replaceInStrings("peek", "poke").replaceInStrings("Peek", "Poke");
        EXPECT_EQ(g_calls, writes);
        EXPECT_EQ(session.target->debugAccessNesting(), 0);
    }
    // The last case left the target big-endian; the verify call expected below ends in 0.
    session.target->setEndianProperty(0);
    // Verification: the same pieces, false at the first difference.
    std::vector<unsigned char> expected(10);
    // Address 0x1001 is one byte into the pattern, so the ten bytes run from 0x31 to 0x3A.
    for (unsigned k = 0; k < 10; ++k)
        expected[k] = static_cast<unsigned char>(0x31 + k);
    g_calls.clear();
    EXPECT_TRUE(transport(session).verifyBytesDirect(0x1001, 10, expected.data()));
    // (The agent's own verification may read through its entries in between.)
    ASSERT_GE(g_calls.size(), 3);
    // Only the first, second and last calls are pinned down, since the number of reads between
    // them is the agent's own affair. The unaligned ends are verified by reading them back; the
    // words in the middle use the verify entry.
    EXPECT_EQ(g_calls.front(), QStringLiteral("peekBytes 1001 3"));
    EXPECT_EQ(g_calls[1], QStringLiteral("wordAlignedVerifyBytes 1004 4 0"));
    EXPECT_EQ(g_calls.back(), QStringLiteral("peekBytes 1008 3"));
    // Index 9 is address 0x100A, in the trailing bytes. Index 4, changed further down, is 0x1005,
    // in the aligned word. Each path must therefore report its own difference, and the second XOR
    // restores the byte in between.
    expected[9] ^= 1;
    EXPECT_FALSE(transport(session).verifyBytesDirect(0x1001, 10, expected.data()));
    expected[9] ^= 1;
    expected[4] ^= 1;
    EXPECT_FALSE(transport(session).verifyBytesDirect(0x1001, 10, expected.data()));
    // The count must be back at zero after a failed verification too, not just after a full one.
    EXPECT_EQ(session.target->debugAccessNesting(), 0);
}

TEST(AgentEmbeddedIce, TheEtbIsSelectedAroundEachAccessAndTheChainRestored)
{
    EmbeddedIceSession session;
    _armd_t &a = session.rig.agent;
    // Pads of 4 instruction bits and 1 data bit after the core describe one more TAP on the chain,
    // which contributes a single bit while in bypass.
    _armd_params_t p = a.params;
    p.irBitsAfter = 4;
    p.drBitsAfter = 1;
    a.setParams(&a, &p);
    // The parameters have to be copied while the access is under way: by the time getETBRegister
    // returns they have been put back, and a.params would no longer show the selection.
    static _armd_params_t seen;
    static u32 seenAddress;
    static int seenChain, seenBits;
    a.getARMDIDebugRegister = [](_armd_t *h, u32 address, u8 bits, u8 chain, u32 *values, int count) {
        seen = h->params;
        seenAddress = address;
        seenChain = chain;
        seenBits = bits;
        for (int i = 0; i < count; ++i)
            values[i] = 0x1000 + u32(i);
    };
    // Built directly over the agent, so the access can be tried without connecting the session.
    BrevaneARMDIDebugInterface di(session.target.get(), a);
    EXPECT_EQ(di.getETBRegister(3), 0x1000u);
    EXPECT_EQ(seenAddress, 3u);
    EXPECT_EQ(seenChain, 0);
    EXPECT_EQ(seenBits, 7);
    EXPECT_EQ(seen.irBitsAfter, 0u);
    EXPECT_EQ(seen.irBitsBefore, 4u) << "the core's 4 bits move before the ETB";
    EXPECT_EQ(seen.drBitsAfter, 0u);
    EXPECT_EQ(seen.drBitsBefore, 1u);
    // All four pads are compared, since the selection changes the two before the core as well as
    // the two after it.
    const _armd_params_t after = a.params;
    EXPECT_EQ(after.irBitsAfter, 4u);
    EXPECT_EQ(after.irBitsBefore, 0u);
    EXPECT_EQ(after.drBitsAfter, 1u);
    EXPECT_EQ(after.drBitsBefore, 0u);
    unsigned words[3] = {};
    // The three words must come from one agent call with a count of 3: the values count up within
    // a call, so single reads would each give 0x1000 and words[2] would not be 0x1002.
    di.getETBData(3, words);
    EXPECT_EQ(seenAddress, 4u);
    EXPECT_EQ(words[2], 0x1002u);
    EXPECT_EQ(a.params.irBitsAfter, 4u);
}

TEST(AgentEmbeddedIce, AccessPortRegistersGoThroughSelect)
{
    _armd_t a;
    // Entries not filled in below stay null, so the port has to manage with these three.
    std::memset(&a, 0, sizeof a);
    a.ADIv5_setAPnotDP = [](_armd_t *, int ap) { g_calls << QStringLiteral("ap %1").arg(ap); };
    a.ADIv5_setRegister = [](_armd_t *, u32 reg, u32 value) {
        g_calls << QStringLiteral("set %1 %2").arg(reg, 0, 16).arg(value, 0, 16);
        return 1;
    };
    a.ADIv5_getRegister = [](_armd_t *, u32 reg, u32 mode, u32 *value) {
        g_calls << QStringLiteral("get %1 %2").arg(reg, 0, 16).arg(mode);
        *value = 0x24770011;
        return 1;
    };
    ADIv5Probe port(a);
    // Cleared after the port is built, so calls made by its construction do not count.
    g_calls.clear();
    unsigned long value = 0;
    // The whole address goes into SELECT, debug port register 8, before the access port is read.
    // Afterwards SELECT is set back to 0 and the agent is left on the access port, which is the
    // state the next access starts from.
    EXPECT_TRUE(port.getDebugRegister2(0x01000004, value));
    EXPECT_EQ(value, 0x24770011ul);
    EXPECT_EQ(g_calls, (QStringList{"ap 0", "set 8 1000004", "ap 1", "get 1000004 1", "ap 0", "set 8 0", "ap 1"}));
    g_calls.clear();
    // In ADIv5 terms 0x010000F8 is access port 1, bank 0xF, register 8. A write is wrapped in the
    // same SELECT sequence as a read.
    EXPECT_TRUE(port.setDebugRegister2(0x010000F8, 5));
    EXPECT_EQ(g_calls, (QStringList{"ap 0", "set 8 10000f8", "ap 1", "set 10000f8 5", "ap 0", "set 8 0", "ap 1"}));
}

TEST(AgentEmbeddedIce, Cp15RegisterAddresses)
{
    using B = BrevaneARMDIDebugInterface;
    struct Case
    {
        // Plain function pointers: the tables are looked up without an interface object or a
        // connected target.
        bool (*table)(unsigned, unsigned, unsigned, unsigned, unsigned long *);
        const char *core;
        unsigned crn, crm, op1, op2;
        long address; // -1: not accessible
    };
    // In the 920T rows the address is twice CRn plus op2: c9 with op2 1 gives 0x13, c13 with op2 0
    // gives 0x1A. The refused rows matter as much, such as c1 with op1 1, which differs from an
    // accepted row in op1 alone.
    const Case cases[] = {
        {B::ARM920T_getCP15Address, "920T", 1, 0, 0, 0, 0x02},
        {B::ARM920T_getCP15Address, "920T", 9, 1, 0, 1, 0x13},
        {B::ARM920T_getCP15Address, "920T", 13, 0, 0, 0, 0x1A},
        {B::ARM920T_getCP15Address, "920T", 2, 0, 0, 0, -1},
        {B::ARM920T_getCP15Address, "920T", 1, 0, 1, 0, -1},
        {B::ARM946ES_getCP15Address, "946E-S", 0, 0, 0, 2, 0x08},
        {B::ARM946ES_getCP15Address, "946E-S", 2, 0, 0, 1, 0x05},
        {B::ARM946ES_getCP15Address, "946E-S", 5, 0, 0, 3, 0x0B},
        {B::ARM946ES_getCP15Address, "946E-S", 6, 5, 0, 0, 0x2A},
        {B::ARM946ES_getCP15Address, "946E-S", 7, 5, 1, 1, 0x3D},
        {B::ARM946ES_getCP15Address, "946E-S", 7, 6, 0, 3, 0x1D},
        {B::ARM946ES_getCP15Address, "946E-S", 7, 10, 3, 1, 0x35},
        {B::ARM946ES_getCP15Address, "946E-S", 9, 1, 0, 1, 0x33},
        {B::ARM946ES_getCP15Address, "946E-S", 13, 0, 0, 1, 0x1B},
        {B::ARM946ES_getCP15Address, "946E-S", 1, 0, 1, 0, -1},
        {B::ARM946ES_getCP15Address, "946E-S", 4, 0, 0, 0, -1},
        {B::ARM966ES_getCP15Address, "966E-S", 1, 0, 0, 1, 0x03},
        {B::ARM966ES_getCP15Address, "966E-S", 0, 0, 0, 0, 0x00},
        {B::ARM966ES_getCP15Address, "966E-S", 7, 10, 0, 1, -1},
    };
    for (const Case &c : cases) {
        // A value that no row expects, so a table that answers true without storing an address is
        // caught.
        unsigned long address = 0xDEAD;
        const bool ok = c.table(c.crn, c.crm, c.op1, c.op2, &address);
        EXPECT_EQ(ok, c.address >= 0) << c.core << " c" << c.crn << " c" << c.crm << " " << c.op1 << " " << c.op2;
        if (ok)
            EXPECT_EQ(long(address), c.address) << c.core << " c" << c.crn << " c" << c.crm << " " << c.op1 << " " << c.op2;
    }
    // A core without CP15 access over the chain answers false.
    EmbeddedIceSession session;
    session.connect();
    unsigned long value = 0;
    EXPECT_FALSE(transport(session).peekCP15(1, 0, 0, 0, &value));
    EXPECT_FALSE(transport(session).pokeCP15(7, 10, 0, 1, 0x1000));
}

// Ten identification codes of all ones: ten debug-logic resets, then the connect returns with
// the code for the caller, without touching the EmbeddedICE unit.
TEST(AgentEmbeddedIce, ConnectTriesTheIdentificationTenTimes)
{
    EmbeddedIceSession session(EmbeddedIceTarget::ARM7, "ARM7TDI", false);
    static int trsts;
    // Set here and not just at the definition, because a static keeps its count if the test runs
    // again in the same process.
    trsts = 0;
    session.rig.agent.trst = [](_armd_t *) { ++trsts; };
    session.rig.agent.shiftOutDR32 = [](_armd_t *) -> u32 { return 0xFFFFFFFF; };
    BrevaneARMDIDebugInterface di(session.target.get(), session.rig.agent);
    unsigned long code = 0;
    // At this level a failed identification is no exception: connect returns normally and the
    // caller has to look at the code.
    di.connect(&code);
    EXPECT_EQ(code, 0xFFFFFFFFul);
    EXPECT_EQ(trsts, 10);
    // The target turns that code into its message.
    session.target->syncSettingsWithProject(session.project.project(), "Debug");
    QString message;
    try {
        // If nothing is thrown the message stays empty and the comparison below fails.
        session.target->connect(QString(), true);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Cannot identify target, please check JTAG connections and target power"));
}

// The channel's time-out counts time without progress: words arriving every 30 ms never time
// out a 50 ms limit; a channel that stops delivering does, about 50 ms after the last word.
TEST(AgentEmbeddedIce, ChannelTimeOutsMeasureTimeWithoutProgress)
{
    EmbeddedIceSession session;
    session.connect();
    static QElapsedTimer clock;
    static qint64 last;
    static int delivered, limit;
    // The clock has to run before the first read, because the agent entry below measures its
    // pauses with it.
    clock.start();
    last = 0;
    delivered = 0;
    limit = 5;
    // Gives one word per call, however many are asked for, and 0 while the pause lasts or the
    // supply is used up. Zero is what the transport sees as no progress.
    session.rig.agent.commReadWords = [](_armd_t *, int n, u32 *words) {
        if (n <= 0 || delivered >= limit || clock.elapsed() - last < 30)
            return 0;
        last = clock.elapsed();
        words[0] = u32(0x100 + delivered++);
        return 1;
    };
    std::vector<unsigned long> words(5);
    // Five words with at least 30 ms before each take 150 ms or more, three times the limit, so a
    // limit on the whole transfer would fail here. The fifth word is 0x100 + 4.
    transport(session).commReadWords2(5, words.data(), 50);
    EXPECT_EQ(words[4], 0x104ul);
    // One more word is allowed while three are asked for: the read makes progress once, then
    // starves.
    limit = 6;
    QString message;
    QElapsedTimer took;
    took.start();
    try {
        transport(session).commReadWords2(3, words.data(), 50);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Read from ARM debug comm port timed out"));
    // Only the lower bound is checked, since a busy machine may take longer.
    EXPECT_GE(took.elapsed(), 50);
    // An agent that accepts no word at all makes the write run into its own limit of 20 ms.
    session.rig.agent.commWriteWords = [](_armd_t *, int, const u32 *) { return 0; };
    message.clear();
    const unsigned long one = 1;
    try {
        transport(session).commWriteWords(1, &one, 20, false);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("Write to ARM debug comm port timed out"));
}
