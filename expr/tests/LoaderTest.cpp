// The loader protocol against an emulated target-resident loader on the far end of a
// pseudo-terminal pair.
#include "expr/links/HDataLinkLoader.h"

#include "SerialLinkSupport.h"

#include "expr/links/HSerialLink.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <unistd.h>

using linktest::nowMs;
using linktest::PtyPair;

namespace {

// CRC-32/BZIP2 bit by bit: the loader's own computation, independent of the host's table.
uint32_t loaderCrc(const unsigned char *p, size_t n)
{
    // The register starts as all ones and is fed high bit first, with no bit reversal, and is
    // inverted at the end. An aligned word is not needed: any byte count works.
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        reg ^= uint32_t(p[i]) << 24;
        for (int b = 0; b < 8; ++b)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
    }
    // An empty range gives 0, the same as inverting the untouched all-ones register, so
    // zero-length checks agree on a fixed value.
    return n ? ~reg : 0;
}

// Reads four bytes, low byte first, so pos + 3 must lie inside the array: 00 04 00 00 gives 0x400.
// The cast to uint8_t comes before the widening because a plain char of 0x80 or more could
// otherwise be sign-extended and spoil the upper bytes.
uint32_t le32(const QByteArray &b, int pos)
{
    return uint32_t(uint8_t(b[pos])) | uint32_t(uint8_t(b[pos + 1])) << 8
        | uint32_t(uint8_t(b[pos + 2])) << 16 | uint32_t(uint8_t(b[pos + 3])) << 24;
}

// The inverse of le32: 0x12345678 becomes 78 56 34 12.
QByteArray le32Bytes(uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

// How the loader answers the next request of one command (used once, then forgotten).
struct Answer {
    // Counted down in handle, which keeps the answer stored until the count is 0 and then uses it
    // once more. With 2, the first two opens get 0xFF and the third gets an ordinary ready reply.
    int notReady = 0;                  // open: answer 0xFF this many times first
    // Tag and status are replaced after the command has run, so a write or erase answered with a
    // failure has still changed the memory.
    std::optional<unsigned char> tag;  // replaces the reply tag
    std::optional<unsigned char> status;
    // Negative means the reply is not cut. The cut is made before the trailer is added, so it
    // counts bytes of the reply alone.
    int cut = -1;                      // send only the first bytes of the reply
    bool silent = false;               // send nothing
    QByteArray trailer;                // sent after the reply

    Answer &withNotReady(int n) { notReady = n; return *this; }
    Answer &withTag(unsigned char t) { tag = t; return *this; }
    Answer &withStatus(unsigned char s) { status = s; return *this; }
    Answer &withCut(int n) { cut = n; return *this; }
    Answer &withSilence() { silent = true; return *this; }
    Answer &withTrailer(const QByteArray &t) { trailer = t; return *this; }
};

// A loader with 64 KiB of memory at address 0. Requests are assembled byte by byte as they
// arrive, in whatever pieces the line delivers them.
class EmulatedLoader
{
public:
    // The thread starts in the body, not in the initializer list: m_thread is declared before the
    // stop flag, the mutex and the containers, and run would otherwise use them before they are
    // constructed.
    explicit EmulatedLoader(int fd) : m_fd(fd), m_memory(0x10000, char(0xFF))
    {
        m_thread = std::thread([this] { run(); });
    }
    // The thread uses the other members, so it must have ended before they are destroyed. An idle
    // loader sees the flag within about 10 ms, the time limit of its poll.
    ~EmulatedLoader()
    {
        m_stop = true;
        m_thread.join();
    }

    // Must be called before the request it is meant for is sent. It replaces an answer still
    // stored for the same code, including one with not-ready replies left over.
    void answer(unsigned char code, const Answer &a)
    {
        std::lock_guard lock(m_mutex);
        m_answers[code] = a;
    }
    // Returns a copy made under the lock. A request is recorded before its reply goes out, so once
    // a host call has received its reply, its request is in the list.
    std::vector<QByteArray> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    void clearRequests()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }
    QByteArray memory(int address, int length)
    {
        std::lock_guard lock(m_mutex);
        return m_memory.mid(address, length);
    }
    // Takes the whole reply to command 8, tag included, since that reply has no status byte. It
    // has to be set before such a request arrives, because handle indexes the first two bytes of
    // the reply.
    void setInfo(const QByteArray &reply)
    {
        std::lock_guard lock(m_mutex);
        m_info = reply;
    }

    // Both switches are atomic because the test thread sets them while the loader thread reads
    // them without the lock.
    std::atomic<bool> dribble{false};  // replies one byte at a time, 1 ms apart
    std::atomic<bool> deaf{false};     // stops reading the line

private:
    // Runs on the loader thread. One read may return part of a request or several at once, so the
    // bytes go to feed singly and feed finds the boundaries. A closed line or a read error ends
    // the thread.
    void run()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (deaf || ::poll(&p, 1, 10) <= 0) {
                // Poll is skipped when deaf, so this sleep is what keeps the loop from spinning;
                // otherwise the poll time limit paces it.
                if (deaf)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            char chunk[4096];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
                feed(static_cast<unsigned char>(chunk[i]));
        }
    }

    // A request is a code byte and four guard bytes, 5 in total. Codes 3, 4, 5 and 7 add a 4-byte
    // address and a 4-byte length, making 13. The guard is stored but not checked here; the tests
    // compare it in the recorded requests.
    void feed(unsigned char byte)
    {
        m_pending.append(char(byte));
        const unsigned char code = uint8_t(m_pending[0]);
        const bool ranged = code == 3 || code == 4 || code == 5 || code == 7;
        int need = ranged ? 13 : 5;
        // The length sits at offset 9 and can be read only once the 13-byte head is complete. A
        // write of 4 bytes then needs 17 in total.
        if (code == 3 && m_pending.size() >= 13)
            need = 13 + int(le32(m_pending, 9));
        if (m_pending.size() < need)
            return;
        // Bytes are added one at a time and the size is tested after each, so the buffer holds
        // exactly one request here and the next byte starts a new one.
        const QByteArray request = m_pending;
        m_pending.clear();
        handle(request);
    }

    // Builds the reply in a fixed order: run the command, override tag and status, add read data
    // if the result still counts as success, cut, then add the trailer. The tests depend on this
    // order to forge failures around genuine data.
    void handle(const QByteArray &request)
    {
        QByteArray reply;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            const unsigned char code = uint8_t(request[0]);
            Answer a;
            // The copy is taken before the count goes down, so the reply to this request uses the
            // count as it stood on arrival.
            if (auto it = m_answers.find(code); it != m_answers.end()) {
                a = it->second;
                if (code == 1 && it->second.notReady > 0)
                    --it->second.notReady;
                else
                    m_answers.erase(it);
            }
            // The request has been recorded and the answer used up, but the command does not run,
            // so memory is unchanged.
            if (a.silent)
                return;
            const uint32_t address = request.size() >= 13 ? le32(request, 5) : 0;
            const uint32_t length = request.size() >= 13 ? le32(request, 9) : 0;
            // The sum is made in 64 bits because it could wrap in 32: address 0xFFFFFFF0 with
            // length 0x20 would come to 0x10 and pass as in range.
            const bool inRange = uint64_t(address) + length <= uint64_t(m_memory.size());
            // The reply tag is the complement of the command code: 0xFE for 1, 0xF7 for 8.
            reply.append(char(~code));
            reply.append(char(inRange ? 1 : 0));
            QByteArray data;
            switch (code) {
            case 1: if (a.notReady > 0) reply[1] = char(0xFF); break;
            case 3: if (inRange) m_memory.replace(int(address), int(length), request.mid(13)); break;
            // The data is held back until the overrides are applied, because a failed read sends
            // just its two-byte head.
            case 4: if (inRange) data = m_memory.mid(int(address), int(length)); break;
            case 5: if (inRange) m_memory.replace(int(address), int(length), QByteArray(int(length), char(0xFF))); break;
            // This reply is four bytes long, two more than a plain acknowledgement, and the host
            // has to read them too.
            case 6: m_memory.fill(char(0xFF)); reply.append("\x12\x34", 2); break;
            case 7:
                // The checksum follows even a failure status, so the reply is six bytes long
                // either way and a forged failure still carries the right checksum.
                reply.append(le32Bytes(inRange ? loaderCrc(reinterpret_cast<const unsigned char *>(
                                                               m_memory.constData()) + address, length)
                                               : 0));
                break;
            case 8: reply = m_info; break;
            default: break;
            }
            if (a.tag)
                reply[0] = char(*a.tag);
            if (a.status)
                reply[1] = char(*a.status);
            // Any status but 0 counts as success, 0xFF included, so a read answered with 0xFF
            // still sends its data.
            const bool success = uint8_t(reply[0]) == uint8_t(~code) && reply[1] != 0;
            if (success)
                reply += data;
            if (a.cut >= 0)
                reply.truncate(a.cut);
            reply += a.trailer;
        }
        // Sent after the lock is released, so a slow or blocked line does not hold up the test
        // thread in the accessors.
        send(reply);
    }

    void send(const QByteArray &bytes)
    {
        // A write may accept fewer bytes than offered, so the loop continues from where it
        // stopped. On an error the rest is dropped and the host sees a short reply.
        for (qsizetype done = 0; done < bytes.size();) {
            const size_t piece = dribble ? 1 : size_t(bytes.size() - done);
            const ssize_t n = ::write(m_fd, bytes.constData() + done, piece);
            if (n <= 0)
                return;
            done += n;
            if (dribble)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_fd;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    // Guards the memory, the information reply, the answers and the recorded requests. The pending
    // bytes need no lock, as the loader thread alone touches them.
    std::mutex m_mutex;
    QByteArray m_pending;
    QByteArray m_memory;
    QByteArray m_info;
    std::map<unsigned char, Answer> m_answers;
    std::vector<QByteArray> m_requests;
};

std::vector<unsigned> pauses;
// Notes the pause without sleeping, so the case with nine pauses of a second each finishes at
// once.
void recordPause(unsigned ms)
{
    pauses.push_back(ms);
}

class Loader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        link = std::make_unique<HSerialLink>(pty.slaveName().constData(), 115200, 8, HSerialLink::NoParity,
                                             HSerialLink::OneStopBit, HSerialLink::NoFlowControl);
        // Long enough for the emulated loader on a loaded machine: every reply that must come
        // comes well within it, and the cases that wait for a time-out set a short one.
        link->setTimeout(linktest::kLongMs);
        // The list is global and outlives each fixture, so it is emptied here.
        pauses.clear();
    }

    // Returns a fixed text when nothing is thrown, so one comparison covers both success and
    // failure. Exceptions of other types pass through and fail the test.
    QString failure(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const HException &e) {
            return e.message();
        }
        return QStringLiteral("(no exception)");
    }

    // What is left on the link, read without waiting.
    QByteArray leftover()
    {
        // The long time-out is put back afterwards, whatever was set before, so a test using a
        // short one must set it again. At most 64 bytes are returned.
        link->setTimeouts(0, linktest::kLongMs);
        unsigned char buffer[64];
        const int n = link->read(buffer, sizeof buffer);
        link->setTimeout(linktest::kLongMs);
        return QByteArray(reinterpret_cast<const char *>(buffer), n);
    }

    // The order of these members matters. The loader needs the master end on construction; on
    // destruction the link goes first, then the loader thread is joined, and the pair goes last,
    // while nothing uses its descriptors.
    PtyPair pty;
    EmulatedLoader loader{pty.master()};
    std::unique_ptr<HSerialLink> link;
};

// These bytes follow the code in each request. Expected requests are written without them and get
// them inserted at index 1.
const QByteArray guard = QByteArray::fromHex("5aa5c33c");

TEST_F(Loader, EveryCommandSendsItsExactRequestAndReadsItsReply)
{
    // Each exchange once with replies in one piece and once byte by byte.
    for (bool dribble : {false, true}) {
        SCOPED_TRACE(dribble ? "byte by byte" : "whole");
        loader.dribble = dribble;
        loader.clearRequests();
        const unsigned char data[4] = {0x11, 0x22, 0x33, 0x44};
        unsigned char readBack[0x100] = {};

        EXPECT_TRUE(HDataLinkLoader::open(link.get(), recordPause));
        HDataLinkLoader::eraseAll(link.get());
        HDataLinkLoader::pokeBytes(link.get(), 0x400, 4, data);
        HDataLinkLoader::peekBytes(link.get(), 0x400, 0x100, readBack);
        const uint32_t crc = HDataLinkLoader::crc32(link.get(), 0x400, 0x100);
        // Verification sends command 7, as crc32 does, so it compares checksums and does not read
        // the memory back. That is why the expected list holds the same request twice.
        EXPECT_TRUE(HDataLinkLoader::verifyBytes(link.get(), 0x400, 0x100, readBack));
        HDataLinkLoader::eraseBytes(link.get(), 0x400, 0x100);
        HDataLinkLoader::close(link.get());

        // The four written bytes are followed by 0xFF, which shows that the full erase ran before
        // the write.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(readBack), 6).toHex(), "11223344ffff");
        EXPECT_EQ(crc, calc_crc32(readBack, 0x100));
        EXPECT_EQ(loader.memory(0x400, 4), QByteArray(4, char(0xFF)));
        EXPECT_TRUE(pauses.empty());

        // Addresses and lengths are low byte first: 00040000 is 0x400 and 00010000 is 0x100.
        const char *expected[] = {
            "01", "06", "03 00040000 04000000 11223344", "04 00040000 00010000",
            "07 00040000 00010000", "07 00040000 00010000", "05 00040000 00010000", "02",
        };
        const std::vector<QByteArray> sent = loader.requests();
        // Stops the test on a mismatch, since the loop below indexes the expected list by the
        // number of requests sent.
        ASSERT_EQ(sent.size(), std::size(expected));
        for (size_t i = 0; i < sent.size(); ++i) {
            QByteArray want = QByteArray::fromHex(QByteArray(expected[i]).replace(' ', ""));
            want.insert(1, guard);
            EXPECT_EQ(sent[i].toHex(' '), want.toHex(' ')) << "request " << i;
        }
    }
}

// Only status 0xFF leads to another attempt. Ten attempts have nine pauses between them, with none
// after the last; a wrong tag, status 0 or a time-out ends the call after one request.
TEST_F(Loader, OpenAsksAgainOnlyWhileTheLoaderIsNotReady)
{
    struct Case {
        const char *name;
        Answer answer;
        QString error;
        size_t requests, pauses;
        unsigned long timeout;  // short only where the read must time out
    };
    const QString readTimeout = QStringLiteral("hardware error: target JTAG adapter data link read timed out");
    const Case cases[] = {
        {"ready on the third attempt", Answer().withNotReady(2), QString(), 3, 2, linktest::kLongMs},
        {"never ready", Answer().withNotReady(10), QStringLiteral("connect failed"), 10, 9, linktest::kLongMs},
        {"wrong tag", Answer().withTag(0x00), QStringLiteral("connect failed, unexpected tag returned"), 1, 0,
         linktest::kLongMs},
        {"status 0", Answer().withStatus(0x00), QStringLiteral("connect failed"), 1, 0, linktest::kLongMs},
        {"short reply", Answer().withCut(1), readTimeout, 1, 0, 100},
        {"no reply", Answer().withSilence(), readTimeout, 1, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link->setTimeout(c.timeout);
        loader.clearRequests();
        pauses.clear();
        // This also replaces the used-up entry that the never-ready case leaves: its ten requests
        // bring the count to 0, but an eleventh would be needed to remove it.
        loader.answer(1, c.answer);
        if (c.error.isEmpty())
            EXPECT_TRUE(HDataLinkLoader::open(link.get(), recordPause));
        else
            EXPECT_EQ(failure([&] { HDataLinkLoader::open(link.get(), recordPause); }), c.error);
        EXPECT_EQ(loader.requests().size(), c.requests);
        EXPECT_EQ(pauses, std::vector<unsigned>(c.pauses, 1000u));
    }
}

TEST_F(Loader, OpenDiscardsStaleInputAndPausesOneSecondByDefault)
{
    // A wrong-tag reply left over from an interrupted exchange is not taken for the answer.
    pty.send(QByteArray::fromHex("0000"));
    // Waits until the stale bytes have reached the slave end; otherwise they could arrive after
    // open has discarded its input and be read as the reply.
    ASSERT_TRUE(pty.waitSlaveReadable(linktest::kLongMs));
    loader.answer(1, Answer().withNotReady(1));
    const long long start = nowMs();
    EXPECT_TRUE(HDataLinkLoader::open(link.get()));
    // One not-ready reply means one pause, so two requests must take at least a second, less the
    // allowance for clock differences.
    EXPECT_GE(nowMs() - start, 1000 - linktest::kClockSlackMs);
    EXPECT_EQ(loader.requests().size(), 2u);
}

TEST_F(Loader, FailedRepliesThrowTheOperationsTexts)
{
    struct Case {
        unsigned char code;
        const char *operation;
        std::function<void(HDataLink *)> call;
    };
    unsigned char buffer[16] = {};
    _loader_info_t info;
    const Case cases[] = {
        {2, "disconnect", [](HDataLink *l) { HDataLinkLoader::close(l); }},
        {3, "memory write", [&](HDataLink *l) { HDataLinkLoader::pokeBytes(l, 0x10, 16, buffer); }},
        {4, "memory read", [&](HDataLink *l) { HDataLinkLoader::peekBytes(l, 0x10, 16, buffer); }},
        {5, "memory erase", [](HDataLink *l) { HDataLinkLoader::eraseBytes(l, 0x10, 16); }},
        {6, "memory erase all", [](HDataLink *l) { HDataLinkLoader::eraseAll(l); }},
        {7, "memory crc", [](HDataLink *l) { HDataLinkLoader::crc32(l, 0x10, 16); }},
        {8, "get loader info", [&](HDataLink *l) { HDataLinkLoader::getLoaderInfo(l, &info); }},
    };
    // The information reply is 77 bytes: tag 1, two words 4, seven parameters 28, two versions 8
    // and name 36.
    QByteArray infoReply(77, 'n');
    infoReply[0] = char(0xF7);
    loader.setInfo(infoReply);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        const QString op = QLatin1String(c.operation);
        // Flips just the top bit of the right tag, for example 0xFD to 0x7D for code 2, so a
        // comparison of part of the byte could miss it.
        loader.answer(c.code, Answer().withTag(uint8_t(~c.code ^ 0x80)));
        EXPECT_EQ(failure([&] { c.call(link.get()); }), op + QStringLiteral(" failed, unexpected tag returned"));
        // The information reply has no status: its byte 1 is data.
        loader.answer(c.code, Answer().withStatus(0));
        EXPECT_EQ(failure([&] { c.call(link.get()); }),
                  c.code == 8 ? QStringLiteral("(no exception)") : op + QStringLiteral(" failed"));
        // 0xFF means "not ready" only in reply to open.
        loader.answer(c.code, Answer().withStatus(0xFF));
        EXPECT_EQ(failure([&] { c.call(link.get()); }), QStringLiteral("(no exception)"));
        // Nothing may remain after a successful call: a byte left unread could be taken for the
        // start of the next reply.
        EXPECT_EQ(leftover(), QByteArray());
    }
}

// Each cut stops short of the full reply. The read of 16 bytes has an 18-byte reply, so a cut at
// 10 delivers the head and half the data.
TEST_F(Loader, ShortRepliesAndAFullLineTimeOut)
{
    struct Case {
        const char *name;
        unsigned char code;
        int cut;
        std::function<void(HDataLink *)> call;
    };
    unsigned char buffer[16] = {};
    _loader_info_t info;
    const Case cases[] = {
        {"close", 2, 1, [](HDataLink *l) { HDataLinkLoader::close(l); }},
        {"erase all: 3 of 4", 6, 3, [](HDataLink *l) { HDataLinkLoader::eraseAll(l); }},
        {"peek: data cut", 4, 10, [&](HDataLink *l) { HDataLinkLoader::peekBytes(l, 0, 16, buffer); }},
        {"crc: 5 of 6", 7, 5, [](HDataLink *l) { HDataLinkLoader::crc32(l, 0, 16); }},
        {"verify: 5 of 6", 7, 5, [&](HDataLink *l) { HDataLinkLoader::verifyBytes(l, 0, 16, buffer); }},
        {"info: 76 of 77", 8, 76, [&](HDataLink *l) { HDataLinkLoader::getLoaderInfo(l, &info); }},
    };
    QByteArray infoReply(77, 0);
    infoReply[0] = char(0xF7);
    loader.setInfo(infoReply);
    link->setTimeout(100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loader.answer(c.code, Answer().withCut(c.cut));
        EXPECT_EQ(failure([&] { c.call(link.get()); }),
                  QStringLiteral("hardware error: target JTAG adapter data link read timed out"));
    }

    // A loader that stops reading: the line fills and the write gives up.
    loader.deaf = true;
    // Four megabytes are far more than the line can hold, even if the loader takes one last chunk
    // because it was already polling when it went deaf. The request never completes, so its size
    // beyond the emulated memory does not matter.
    const std::vector<unsigned char> big(4 << 20, 0x5A);
    EXPECT_EQ(failure([&] { HDataLinkLoader::pokeBytes(link.get(), 0, uint32_t(big.size()), big.data()); }),
              QStringLiteral("write timed out"));
}

TEST_F(Loader, CloseDiscardsWhatFollowsTheReplyEvenWhenItFails)
{
    // The trailer is written together with the reply, so it is there to be discarded when close
    // finishes.
    loader.answer(2, Answer().withTrailer("junk"));
    HDataLinkLoader::close(link.get());
    EXPECT_EQ(leftover(), QByteArray());

    loader.answer(2, Answer().withTag(0x00).withTrailer("junk"));
    EXPECT_EQ(failure([&] { HDataLinkLoader::close(link.get()); }),
              QStringLiteral("disconnect failed, unexpected tag returned"));
    EXPECT_EQ(leftover(), QByteArray());
}

// With length 0 the null buffer is not written to. The extra byte must still be on the line
// afterwards, which proves that the call took exactly the two-byte head and, unlike close,
// discarded nothing.
TEST_F(Loader, PeekOfNothingReadsOnlyTheReply)
{
    loader.answer(4, Answer().withTrailer("S"));
    HDataLinkLoader::peekBytes(link.get(), 0x20, 0, nullptr);
    unsigned char sentinel = 0;
    EXPECT_EQ(link->read(&sentinel, 1), 1);
    EXPECT_EQ(sentinel, 'S');
}

TEST_F(Loader, CrcAgreesWithTheHostAndAFailedReplyIsNoMatch)
{
    const unsigned char check[] = "123456789";
    // The published check value for this CRC ties the emulator's computation to the standard, so
    // agreement with the host below cannot come from both being wrong alike.
    EXPECT_EQ(loaderCrc(check, 9), 0xFC891918u);
    std::vector<unsigned char> data(1000);
    // The step of 7 passes through all 256 byte values before repeating, so misplaced bytes are
    // likely to change the checksum.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    HDataLinkLoader::pokeBytes(link.get(), 0x100, uint32_t(data.size()), data.data());
    EXPECT_EQ(HDataLinkLoader::crc32(link.get(), 0x100, 1000), calc_crc32(data.data(), 1000));
    EXPECT_TRUE(HDataLinkLoader::verifyBytes(link.get(), 0x100, 1000, data.data()));
    // Covers the empty range, whose checksum is 0 at both ends, and lengths that are not multiples
    // of four.
    for (unsigned length : {0u, 1u, 3u, 999u})
        EXPECT_TRUE(HDataLinkLoader::verifyBytes(link.get(), 0x100, length, data.data())) << length;
    std::vector<unsigned char> changed = data;
    // One flipped bit in the host's copy is enough; the loader's memory keeps the original.
    changed[500] ^= 1;
    EXPECT_FALSE(HDataLinkLoader::verifyBytes(link.get(), 0x100, 1000, changed.data()));

    // Replies that carry the right CRC bytes but report failure are no match, and crc32 no
    // longer hands their bytes out as a checksum.
    for (Answer a : {Answer().withTag(0x00), Answer().withStatus(0)}) {
        loader.answer(7, a);
        EXPECT_FALSE(HDataLinkLoader::verifyBytes(link.get(), 0x100, 1000, data.data()));
    }
    // The same forged replies make crc32 throw where verifyBytes returns false. An answer serves
    // one request, so it is set again before each call.
    loader.answer(7, Answer().withTag(0x00));
    EXPECT_EQ(failure([&] { HDataLinkLoader::crc32(link.get(), 0x100, 1000); }),
              QStringLiteral("memory crc failed, unexpected tag returned"));
    loader.answer(7, Answer().withStatus(0));
    EXPECT_EQ(failure([&] { HDataLinkLoader::crc32(link.get(), 0x100, 1000); }), QStringLiteral("memory crc failed"));
}

TEST_F(Loader, LoaderInfoDecodesTheReplyAndEndsTheName)
{
    struct Case {
        const char *name;
        QByteArray nameBytes;
        const char *expected;
    };
    const Case cases[] = {
        {"36 characters fill the reply's field", QByteArray(36, 'N'), "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
        {"short name", QByteArray("serial loader") + QByteArray(23, '\0'), "serial loader"},
    };
    for (bool dribble : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            loader.dribble = dribble;
            // Byte 1 is 0: it is part of word0, not a status.
            QByteArray reply = QByteArray::fromHex("f7 0012 3456");
            // Each parameter repeats one byte, 01010101 up to 07070707, so a swapped or shifted
            // field shows at once. Byte order is checked by the words and versions instead.
            for (uint32_t p = 0; p < 7; ++p)
                reply += le32Bytes(0x01010101u * (p + 1));
            reply += le32Bytes(0x12345678) + le32Bytes(0x0000ABCD) + c.nameBytes;
            ASSERT_EQ(reply.size(), 77);
            loader.setInfo(reply);
            _loader_info_t info;
            // Filling with 0xFF makes a field that is not written, or a name without a terminator,
            // show up in the checks below.
            std::memset(static_cast<void *>(&info), 0xFF, sizeof info);  // stale bytes everywhere
            HDataLinkLoader::getLoaderInfo(link.get(), &info);
            // The words are low byte first: 00 12 gives 0x1200 and 34 56 gives 0x5634.
            EXPECT_EQ(info.word0, 0x1200);
            EXPECT_EQ(info.word1, 0x5634);
            const uint32_t params[] = {info.param0, info.param1, info.param2, info.param3,
                                       info.param4, info.param5, info.param6};
            for (uint32_t p = 0; p < 7; ++p)
                EXPECT_EQ(params[p], 0x01010101u * (p + 1)) << "param" << p;
            // The reply carries 32 bits for each version, but the low half is what is kept:
            // 0x12345678 becomes 0x5678.
            EXPECT_EQ(info.majorVersion, 0x5678);
            EXPECT_EQ(info.minorVersion, 0xABCD);
            EXPECT_STREQ(info.name, c.expected);
            // The reply holds at most 36 name characters, so the bytes after them must be zeroed
            // by the host; a full-length name has no terminator of its own.
            for (int i = 36; i < 40; ++i)
                EXPECT_EQ(info.name[i], 0) << i;
        }
}

} // namespace
