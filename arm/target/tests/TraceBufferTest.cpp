// The embedded trace buffer: arming, read-out oldest word first, and the conversion into ETMv1
// cycles and the ETMv3 byte stream, over the emulated ETB.
#include "arm/target/ARMETBInterface.h"
#include "tests/emulated/EmulatedEtm.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Stands between the interface and the emulated buffer and writes each register access into log as
// r<reg> or w<reg>=<value>, in call order. Block reads through readETBData go past the log, so the
// tests see the register protocol without the trace words.
class TestETB : public ARMETBInterface
{
public:
    explicit TestETB(unsigned depth) : etb(depth) {}
    unsigned readETBRegister(unsigned reg) override
    {
        log << QStringLiteral("r%1").arg(reg);
        return etb.readRegister(reg);
    }
    void writeETBRegister(unsigned reg, unsigned value) override
    {
        log << QStringLiteral("w%1=%2").arg(reg).arg(value);
        etb.writeRegister(reg, value);
    }
    void readETBData(unsigned count, unsigned *words) override { etb.readData(count, words); }
    EmulatedEtb etb;
    QStringList log;
};

// Consecutive word values, each split into four bytes with the low byte first, the order in which
// capture takes them. A count of zero gives an empty array.
QByteArray wordsOf(unsigned first, unsigned count)
{
    QByteArray out;
    for (unsigned w = first; w < first + count; ++w)
        for (int k = 0; k < 4; ++k)
            out.append(char(w >> (8 * k)));
    return out;
}

TEST(TraceBuffer, ArmingAndStopping)
{
    TestETB t(2048);
    t.startETB(50);
    // The order is the point: capture is off before anything is set up and is switched on last.
    // 1024 is 50 percent of the depth of 2048.
    EXPECT_EQ(t.log.join(' '), "w8=0 r1 w7=1024 w5=0 w6=0 w8=1");
    t.log.clear();
    t.stopETB();
    EXPECT_EQ(t.log.join(' '), "w8=0");
}

TEST(TraceBuffer, ReadOutOldestFirst)
{
    // Wrapped: depth 1024, the write pointer at 100 after 1124 words.
    TestETB wrapped(1024);
    wrapped.etb.capture(wordsOf(0, 1124));
    ASSERT_TRUE(wrapped.etb.m_full);
    unsigned count = 0;
    // The array belongs to the caller, so each non-null result goes into a unique_ptr. Words 0 to
    // 99 were overwritten by the last 100 of the 1124, which makes 100 the oldest.
    std::unique_ptr<unsigned[]> w(wrapped.extractETBData(count));
    ASSERT_EQ(count, 1024u);
    EXPECT_EQ(w[0], 100u);
    EXPECT_EQ(w[1023], 1123u);

    // Not wrapped, write pointer 5: words 0 to 4.
    TestETB five(64);
    five.etb.capture(wordsOf(7, 5));
    std::unique_ptr<unsigned[]> v(five.extractETBData(count));
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(v[0], 7u);
    EXPECT_EQ(v[4], 11u);

    // Empty.
    TestETB empty(64);
    // count still holds 5 from the read-out above, so the zero shows that an empty buffer writes
    // it too.
    EXPECT_EQ(empty.extractETBData(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(empty.getETMv3Trace(count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(TraceBuffer, ReadOutKeepsCapturingAndGoesOnWithoutTheFormatter)
{
    TestETB t(64);
    t.etb.capture(wordsOf(1, 3));
    // Capture is running when the read-out begins, so it has to be noted, stopped for the reading
    // and restored as the last step.
    t.etb.m_control = 1;
    t.etb.m_drainReads = 5000; // never empty within the reads
    unsigned count = 0;
    std::unique_ptr<unsigned[]> w(t.extractETBData(count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(t.log.first(), "r8");
    EXPECT_EQ(t.log[1], "w8=0");
    // The wait is bounded: a formatter that stays busy costs a fixed number of status reads, and
    // the three words still come out.
    EXPECT_EQ(t.log.count("r3"), ARMETBInterface::kFormatterDrainReads + 1);
    EXPECT_EQ(t.log.last(), "w8=1") << "capturing again afterwards";
}

TEST(TraceBuffer, CyclesFromWords)
{
    struct Case
    {
        const char *name;
        ETMV1PortSize port;
        // A cycle is, from bit 0 up, three status bits, the packet and one sync bit. With the
        // 4-bit port that is a byte: 0xA9 is 1 0101 001, so status 1, packet 5, sync 1. The top
        // byte 0xFF gives no cycle, because a word holds three.
        unsigned word;
        std::vector<std::array<unsigned, 3>> cycles; // status, packet, sync
    };
    const Case cases[] = {
        {"4-bit", ETMV1Port4Bit, 0xFFC5D3A9, {{1, 5, 1}, {3, 10, 1}, {5, 8, 1}}},
        {"8-bit", ETMV1Port8Bit, (0xABCu << 12) | 0x9F2, {{2, 0x3E, 1}, {4, 0x57, 1}}},
        {"16-bit", ETMV1Port16Bit, 0xFFFFF, {{7, 0xFFFF, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestETB t(16);
        t.etb.capture(wordsOf(0, 0) + QByteArray(reinterpret_cast<const char *>(&c.word), 4));
        unsigned count = 0;
        std::unique_ptr<ARMETMTraceEntry[]> e(t.getTrace(c.port, count));
        ASSERT_EQ(count, c.cycles.size());
        for (unsigned k = 0; k < count; ++k) {
            EXPECT_EQ(e[k].pipelineStatus, c.cycles[k][0]) << k;
            EXPECT_EQ(e[k].tracePacket, c.cycles[k][1]) << k;
            EXPECT_EQ(e[k].traceSync, c.cycles[k][2]) << k;
        }
    }
    // Five words: 15, 10 and 5 entries.
    for (auto [port, entries] : {std::pair{ETMV1Port4Bit, 15u}, {ETMV1Port8Bit, 10u}, {ETMV1Port16Bit, 5u}}) {
        TestETB t(16);
        t.etb.capture(wordsOf(1, 5));
        unsigned count = 0;
        std::unique_ptr<ARMETMTraceEntry[]> e(t.getTrace(port, count));
        EXPECT_EQ(count, entries);
    }
    TestETB t(16);
    t.etb.capture(wordsOf(1, 5));
    unsigned count = 0;
    // A port size the conversion does not take gives null and a zero count, although the buffer
    // holds five words.
    EXPECT_EQ(t.getTrace(ETMV1PortSize(3), count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST(TraceBuffer, CyclesFromAByteStream)
{
    unsigned count = 0;
    // 16-bit port, five bytes: one group of three, the last two ignored.
    std::unique_ptr<ARMETMTraceEntry[]> a(
        ARMETBInterface::getTrace(ETMV1Port16Bit, 5, new unsigned char[5]{0xFF, 0xFF, 0x0F, 1, 2}, count));
    // FF FF 0F read low byte first is 0x0FFFFF: status 7, packet 0xFFFF and sync 1 in 20 bits.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(a[0].pipelineStatus, 7);
    EXPECT_EQ(a[0].tracePacket, 0xFFFF);
    EXPECT_EQ(a[0].traceSync, 1);
    // 8-bit: two cycles a group; 4-bit: one a byte.
    std::unique_ptr<ARMETMTraceEntry[]> b(
        ARMETBInterface::getTrace(ETMV1Port8Bit, 3, new unsigned char[3]{0xF2, 0xC9, 0xAB}, count));
    // F2 C9 AB is 0xABC9F2, which splits into the cycles 0x9F2 and 0xABC, the pair of the 8-bit
    // word case above.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(b[1].pipelineStatus, 4);
    EXPECT_EQ(b[1].tracePacket, 0x57);
    std::unique_ptr<ARMETMTraceEntry[]> c(
        ARMETBInterface::getTrace(ETMV1Port4Bit, 2, new unsigned char[2]{0xA9, 0x00}, count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(c[0].tracePacket, 5);
}

TEST(TraceBuffer, ETMv3BytesAreTheWordsLowByteFirst)
{
    TestETB t(16);
    t.etb.capture(wordsOf(0x04030201, 2));
    unsigned count = 0;
    std::unique_ptr<unsigned char[]> b(t.getETMv3Trace(count));
    // The second word is 0x04030202, hence the second 02 at offset 5.
    ASSERT_EQ(count, 8u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(b.get()), 8), QByteArray("\x01\x02\x03\x04\x02\x02\x03\x04", 8));
}

} // namespace
