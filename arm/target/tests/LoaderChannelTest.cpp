// The loader channel base (cached region, rates, NVPROG texts, unsupported locks) and the DCC
// channel's requests word by word, on a target whose debug channel records what the host
// writes and answers from a queue.
#include "ARMTargetTestSupport.h"

#include "arm/target/ARMCommsChannelMemoryInterface.h"
#include "expr/loadfile/Crc32.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

std::int64_t fakeNow = 0;
std::int64_t fakeClock()
{
    return fakeNow;
}

class ChannelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ARMChannelMemoryInterface::setClock(fakeClock);
        fakeNow = 1000;
        for (int i = 0; i < target.memory.size(); ++i)
            target.memory[i] = char(i * 3);
    }
    void TearDown() override { ARMChannelMemoryInterface::setClock(nullptr); }
    std::vector<unsigned long> words() const { return target.written; }
    // Queues status 1 for each of n requests.
    void ok(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            target.replies.push_back(1);
    }

    RecordingHost host;
    TestARMTarget target{&host, 0, 0x1000};
    ARMCommsChannelMemoryInterface channel{&target, false, 2000, 20000};
};

std::vector<unsigned char> bytes(unsigned n, unsigned char first = 1)
{
    std::vector<unsigned char> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

} // namespace

TEST_F(ChannelFixture, WritesAroundTheCachedRegion)
{
    channel.setCachedRegion(0x200, 0x5FF);
    EXPECT_TRUE(words().empty()) << "the region is read through the target's own memory";
    const std::vector<unsigned char> data = bytes(16);

    struct Case {
        unsigned address;
        unsigned length;
        std::vector<unsigned long> sent; // the request words, data words included
        unsigned cachedOffset;           // where the cached bytes start in the host copy
        unsigned cachedBytes;
    };
    const Case cases[] = {
        // 8 bytes below the region go to the loader, 8 into the host copy.
        {0x1F8, 16, {0x80, 0x1F8, 0x04030201, 0x08070605}, 0, 8},
        // The region's last byte is cached, the rest goes to the loader above it.
        {0x5FF, 16, {0xF0, 0x600, 0x05040302, 0x09080706, 0x0D0C0B0A, 0x100F0E}, 0x3FF, 1},
        // Above the region: the loader whole.
        {0x600, 5, {0x50, 0x600, 0x04030201, 0x05}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        target.written.clear();
        ok();
        channel.pokeBytes(c.address, c.length, data.data());
        EXPECT_EQ(words(), c.sent);
        EXPECT_TRUE(target.replies.empty());
        if (c.cachedBytes) {
            unsigned char back[16] = {};
            target.written.clear();
            channel.peekBytes(0x200 + c.cachedOffset, c.cachedBytes, back);
            EXPECT_TRUE(words().empty()) << "read from the host copy";
            const unsigned skip = c.address < 0x200 ? 0x200 - c.address : 0;
            EXPECT_EQ(std::vector<unsigned char>(back, back + c.cachedBytes),
                      std::vector<unsigned char>(data.begin() + skip, data.begin() + skip + c.cachedBytes));
        }
    }
    EXPECT_TRUE(channel.cacheIsDirty());
    EXPECT_NE(target.memory.mid(0x200, 8), QByteArray(reinterpret_cast<const char *>(data.data()) + 8, 8))
        << "target RAM of the region is untouched while the loader runs";

    // Flushing writes the whole region once, then nothing while it stays clean.
    target.recordPokes = true;
    channel.flushCachedRegion();
    EXPECT_EQ(target.events.filter("poke"), QStringList{"poke 200 1024"});
    EXPECT_EQ(target.memory.mid(0x200, 8), QByteArray(reinterpret_cast<const char *>(data.data()) + 8, 8));
    channel.flushCachedRegion();
    EXPECT_EQ(target.events.filter("poke").size(), 1);
}

TEST_F(ChannelFixture, CachedRegionVerifyFillAndReplacement)
{
    channel.setCachedRegion(0x200, 0x5FF);
    // A verify inside the region answers from the host copy, without loader traffic.
    const QByteArray current = target.memory.mid(0x300, 32);
    EXPECT_TRUE(channel.verifyBytes(0x300, 32, reinterpret_cast<const unsigned char *>(current.constData())));
    QByteArray changed = current;
    changed[5] = char(changed[5] ^ 1);
    EXPECT_FALSE(channel.verifyBytes(0x300, 32, reinterpret_cast<const unsigned char *>(changed.constData())));
    EXPECT_TRUE(words().empty());
    EXPECT_TRUE(channel.verifyBytes(0x300, 0, nullptr));

    // A verify reaching below the region sends a CRC request for that part only.
    const QByteArray span = target.memory.mid(0x1F0, 0x20);
    target.replies.push_back(calc_crc32(span.constData(), 0x10));
    EXPECT_TRUE(channel.verifyBytes(0x1F0, 0x20, reinterpret_cast<const unsigned char *>(span.constData())));
    EXPECT_EQ(words(), (std::vector<unsigned long>{0x108, 0x1F0}));

    // A clean copy is not written back; a fill makes it dirty, and a second region first writes
    // the dirty old one back.
    target.recordPokes = true;
    channel.flushCachedRegion();
    EXPECT_TRUE(target.events.filter("poke").isEmpty());
    channel.memsetBytes(0x400, 4, 0xAB);
    channel.setCachedRegion(0x800, 0x80F);
    EXPECT_EQ(target.events.filter("poke"), QStringList{"poke 200 1024"});
    EXPECT_EQ(target.memory.mid(0x400, 4), QByteArray(4, '\xab'));
    EXPECT_FALSE(channel.cacheIsDirty());
}

TEST_F(ChannelFixture, RatesFromTheMillisecondClock)
{
    const std::vector<unsigned char> data = bytes(4096);
    // The write takes 250 ms on the channel: 4096 bytes in 250 ms is 16384 bytes a second.
    target.onWrite = [&](unsigned long word) {
        if (word == 4096u << 4)
            fakeNow += 250;
    };
    ok();
    channel.pokeBytes(0x100, 4096, data.data());
    EXPECT_EQ(channel.pokeRate(), 16384u);
    // A call shorter than a millisecond leaves the rate.
    target.onWrite = nullptr;
    ok();
    channel.pokeBytes(0x100, 4096, data.data());
    EXPECT_EQ(channel.pokeRate(), 16384u);
    // 1000 bytes in the 2 ms of one request (a millisecond per word written).
    target.onWrite = [&](unsigned long) { fakeNow += 1; };
    target.replies.push_back(calc_crc32(data.data(), 1000));
    EXPECT_TRUE(channel.verifyBytes(0x100, 1000, data.data()));
    EXPECT_EQ(channel.verifyRate(), 1000u * 1000 / 2 & ~3u) << "the clock starts just before the loader's part";
    EXPECT_EQ(channel.optimumVerifyBytesFragment(), channel.verifyRate());
    EXPECT_EQ(channel.optimumEraseBytesFragment(), 10240u) << "no erase rate measured yet";
}

TEST_F(ChannelFixture, NvprogTextsAndUnsupportedLocks)
{
    struct Case {
        int status;
        const char *text;
    };
    const Case cases[] = {
        {-1, "Memory write operation failed: operation timed out"},
        {-2, "Memory write operation failed: memory is locked"},
        {-3, "Memory write operation failed: operation has not been implemented"},
        {-4, "Memory write operation failed: not enough memory to store geometry region information"},
        {-5, "Memory write operation failed: no driver installed for memory range"},
        {-6, "Memory write operation failed: error reading CFI information"},
        {-7, "Memory write operation failed: invalid address range"},
        {-8, "Memory write operation failed: invalid parameter"},
        {-9, "Memory write operation failed: invalid device width"},
        {-10, "Memory write operation failed: invalid or unsupported device"},
        {0, "Memory write operation failed"},
        {-11, "Memory write operation failed"},
    };
    for (const Case &c : cases) {
        try {
            channel.throwNvprogException(c.status, QStringLiteral("Memory write operation failed"));
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), c.text);
            EXPECT_EQ(channel.status(), c.status);
        }
    }
    const std::function<void()> locks[] = {
        [&] { channel.lockAll(); }, [&] { channel.lockBytes(0, 4); },
        [&] { channel.unlockAll(); }, [&] { channel.unlockBytes(0, 4); }};
    const char *lockTexts[] = {"lock not supported with current loader type", "lock not supported with current loader type",
                               "unlock not supported with current loader type",
                               "unlock not supported with current loader type"};
    for (int i = 0; i < 4; ++i) {
        try {
            locks[i]();
            ADD_FAILURE() << i;
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), lockTexts[i]);
        }
    }
    EXPECT_TRUE(words().empty());
}

TEST_F(ChannelFixture, RequestsAndRepliesOfTheDccChannel)
{
    // A write of 5 bytes: command and address, two data words (the fifth byte alone, zeros
    // above), one status word; request words within 1000 ms, data with the loader time-out.
    const std::vector<unsigned char> five = bytes(5);
    ok();
    channel.pokeBytes2(0x100, 5, five.data());
    EXPECT_EQ(words(), (std::vector<unsigned long>{0x50, 0x100, 0x04030201, 0x05}));
    EXPECT_EQ(target.events, (QStringList{"commWriteWords 2 1000 0", "commWriteWords 2 2000 0", "commReadWords 1 2000"}));

    // The fast channel sends the data words without waiting for each.
    ARMCommsChannelMemoryInterface fast(&target, true, 2000, 20000);
    target.events.clear();
    ok();
    fast.pokeBytes2(0x100, 5, five.data());
    EXPECT_EQ(target.events[1], "commWriteWords 2 2000 1");

    // Erase range: reply 2 with status 1, first 0 and length 0x10000 ends the request after
    // one exchange; the request word goes within 5000 ms.
    target.written.clear();
    target.events.clear();
    target.replies = {2, 1, 0x0, 0x10000};
    unsigned first = 1, length = 1;
    channel.eraseBytes2(0x8000, 0x100, &first, &length);
    EXPECT_EQ(words(), (std::vector<unsigned long>{0x1003, 0x8000}));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(length, 0x10000u);
    EXPECT_EQ(target.events.first(), "commWriteWords 2 5000 0");
    // Reply 1: the whole request erased; reply 0: failure; a bad status: the NVPROG text.
    target.replies = {1};
    channel.eraseBytes2(0x8000, 0x100, &first, &length);
    EXPECT_EQ(first, 0x8000u);
    EXPECT_EQ(length, 0x100u);
    const struct {
        std::deque<unsigned long> replies;
        const char *text;
        std::function<void()> call;
    } failures[] = {
        {{0}, "Memory erase operation failed", [&] { channel.eraseBytes2(0, 4, &first, &length); }},
        {{2, 0xFFFFFFFEul, 0, 0}, "Memory erase operation failed: memory is locked",
         [&] { channel.eraseBytes2(0, 4, &first, &length); }},
        {{0xFFFFFFFEul}, "Memory erase all operation failed: memory is locked", [&] { channel.eraseAll(); }},
        {{0xFFFFFFF9ul}, "Memory set operation failed: invalid address range", [&] { channel.memsetBytes2(0, 4, 1); }},
        {{0, 0}, "Memory read operation failed",
         [&] {
             unsigned char b[4];
             channel.peekBytes2(0, 4, b);
         }},
        {{0}, "Server terminate operation failed", [&] { channel.terminateServer(); }},
        {{0}, "Set parameter operation failed", [&] { channel.setParameter(1, 2); }},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.text);
        target.replies = f.replies;
        try {
            f.call();
            ADD_FAILURE() << "no failure";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), f.text);
        }
    }
    // Erase all waits with the erase-all time-out.
    target.events.clear();
    ok();
    channel.eraseAll();
    EXPECT_EQ(target.events.last(), "commReadWords 1 20000");

    // Verify of nothing sends nothing; execute function sends six words and answers the reply
    // as it is, or refuses an r1 result before sending anything.
    target.written.clear();
    EXPECT_TRUE(channel.verifyBytes2(0, 0, nullptr));
    unsigned r1 = 0;
    try {
        channel.executeFunction(0x1000, 1, 2, 3, 4, 0xFFFFFFFF, 100, &r1);
        ADD_FAILURE();
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "executeFunction r1 result not implemented");
    }
    EXPECT_TRUE(words().empty());
    target.replies = {0x77};
    EXPECT_EQ(channel.executeFunction(0x1000, 1, 2, 3, 4, 0x2000, 100), 0x77u);
    EXPECT_EQ(words(), (std::vector<unsigned long>{9, 0x1000, 1, 2, 3, 4}));
    EXPECT_EQ(target.events.last(), "commReadWords 1 100");
    target.written.clear();
    channel.terminateServerNoResponse();
    EXPECT_EQ(words(), std::vector<unsigned long>{10});
}

TEST_F(ChannelFixture, StartServerSendsTheParameterOnly)
{
    channel.startServer(0x40000000, 0, 0x2A, false);
    EXPECT_TRUE(words().empty());
    EXPECT_EQ(target.events, QStringList{"start 40000000"});
    EXPECT_EQ(channel.status(), 1);
    ok();
    channel.startServer(0x40000000, 1, 0x2A, false);
    EXPECT_EQ(words(), (std::vector<unsigned long>{7, 0, 0x2A}));
}

TEST_F(ChannelFixture, LongTransfersAreSplitIntoRequestsOf0xFFFFFFBytes)
{
    const unsigned total = 16777216;
    std::vector<unsigned char> buffer(total);
    // The first request's data words, its status, the second's one word and status.
    target.replies.assign((0xFFFFFFu + 3) / 4, 0x01010101);
    target.replies.push_back(1);
    target.replies.push_back(0x02);
    target.replies.push_back(1);
    channel.peekBytes2(0x10000000, total, buffer.data());
    EXPECT_EQ(words(), (std::vector<unsigned long>{(0xFFFFFFul << 4) | 1, 0x10000000, (1ul << 4) | 1, 0x10FFFFFF}));
    EXPECT_EQ(buffer[0xFFFFFE], 1);
    EXPECT_EQ(buffer[0xFFFFFF], 2);
    EXPECT_TRUE(target.replies.empty());
}
