// Binary messages with a cursor, and interned strings.
#include "expr/links/HMessage.h"
#include "expr/links/HString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>

namespace {

// dump() writes each byte as two upper-case digits with one blank between neighbours and none at
// the end, so n bytes give 3n - 1 characters and an empty message gives an empty text.
std::string hexOf(const HMessage &m)
{
    std::string text;
    m.dump(text);
    return text;
}

TEST(Message, SequentialPackingAdvancesTheCursor)
{
    HMessage m(5);
    // The 0xEE fill makes a byte that a pack call misses show up in the dump.
    std::memset(m.data(), 0xEE, 5);
    EXPECT_EQ(m.packUINT32(0x0102, HMessage::Big), 4);
    EXPECT_EQ(m.packUINT8(7), 1);
    EXPECT_EQ(hexOf(m), "00 00 01 02 07");
    EXPECT_EQ(m.offset(), 5);
    // Nothing fits any more: untouched, cursor kept.
    EXPECT_EQ(m.packUINT16(0xFFFF, HMessage::Little), 0);
    EXPECT_EQ(m.offset(), 5);

    HMessage n(8);
    n.packINT16(-2, HMessage::Little);
    // An argument before the byte order is an explicit offset: the four bytes go to 2..5, right
    // behind the INT16 that the cursor form put at 0..1.
    n.packINT32(-3, 2, HMessage::Big);
    n.packINT8(-4, 6);
    // The seven packed bytes take 7 * 3 - 1 = 20 characters; the eighth was not packed, so the
    // comparison leaves it out.
    EXPECT_EQ(hexOf(n).substr(0, 20), "FE FF FF FF FF FD FC");
    int16_t s16 = 0;
    int32_t s32 = 0;
    int8_t s8 = 0;
    n.setOffset(0);
    EXPECT_EQ(n.unpackINT16(&s16, HMessage::Little), 2);
    EXPECT_EQ(n.unpackINT32(&s32, HMessage::Big), 4);
    EXPECT_EQ(n.unpackINT8(&s8), 1);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(s32, -3);
    EXPECT_EQ(s8, -4);
    EXPECT_EQ(n.offset(), 7);
    uint32_t u32 = 42;
    // Four bytes from offset 5 would end at 9 in a buffer of 8, so the call returns 0 and the
    // variable keeps its 42.
    EXPECT_EQ(n.unpackUINT32(&u32, 5, HMessage::Little), 0) << "past the end";
    EXPECT_EQ(u32, 42u);
}

TEST(Message, HeaderAndTrailerLimits)
{
    struct Case {
        int trailer;
        bool ok;
    };
    // With the cursor at 3, two bytes end at 5. A trailer of 5 leaves the bytes up to 10 - 5 = 5
    // usable, which just fits; a trailer of 6 ends the usable part at 4.
    for (const Case c : {Case{5, true}, Case{6, false}}) {
        HMessage m(10);
        m.setHeaderLength(3);
        m.setTrailerLength(c.trailer);
        // An offset of -1 means the first byte after the header, so the header length has to be
        // set before this call.
        m.setOffset(-1);
        EXPECT_EQ(m.offset(), 3);
        EXPECT_EQ(m.lengthOk(2), c.ok) << c.trailer;
    }
    HMessage m(10);
    m.setHeaderLength(3);
    m.setOffset(2);
    EXPECT_FALSE(m.lengthOk(1)) << "cursor inside the header";
    // With an explicit offset the cursor does not count, although it still lies inside the header:
    // 4 + 6 = 10 reaches the end exactly, 5 + 6 = 11 passes it.
    EXPECT_TRUE(m.lengthOk(6, 4));
    EXPECT_FALSE(m.lengthOk(6, 5));
}

TEST(Message, StringsDataAndLeb128)
{
    HMessage m(12);
    EXPECT_EQ(m.packString("abc"), 4);
    EXPECT_EQ(m.packData(reinterpret_cast<const unsigned char *>("xyz"), 3), 3);
    // Seven of the twelve bytes are used. The text needs six with its closing zero and only five
    // are left.
    EXPECT_EQ(m.packString("long!"), 0) << "does not fit: nothing written";
    m.setOffset(0);
    char text[8];
    std::memset(text, 'q', sizeof text);
    // The limit of 2 cuts what is copied, not what is consumed: the cursor passes "abc" and its
    // zero, so the data behind it can be read next.
    EXPECT_EQ(m.unpackString(text, 2), 4) << "steps over the whole string";
    EXPECT_EQ(std::string(text, 2), "ab");
    EXPECT_EQ(m.offset(), 4);
    unsigned char data[3];
    EXPECT_EQ(m.unpackData(data, 3), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), 3), "xyz");

    // A text without a zero byte ends at the buffer's end, never beyond.
    HMessage raw("414243");
    std::memset(text, 'q', sizeof text);
    // From offset 1 only B and C remain, and the result 3 counts the closing zero as well. The 'q'
    // fill shows that this zero in the text comes from the call.
    EXPECT_EQ(raw.unpackString(text, 8, 1), 3);
    EXPECT_STREQ(text, "BC");

    struct Case {
        const char *hex;
        bool isSigned;
        int64_t value;
        int consumed;
    };
    // Each byte carries seven bits, lowest group first, and its top bit announces another byte: 81
    // 01 is 1 + (1 << 7) = 129. In the signed form bit 6 of the last byte is the sign, so 80 7f
    // gives -128. If the fourth byte still announces more, the result is the type's largest value
    // with four bytes consumed.
    const Case cases[] = {
        {"8101", false, 129, 2},          {"80808080", false, 0xFFFFFFFF, 4},
        {"7f", false, 127, 1},            {"ffffff7f", false, 0x0FFFFFFF, 4},
        {"7f", true, -1, 1},              {"807f", true, -128, 2},
        {"3f", true, 63, 1},              {"80808080", true, 0x7FFFFFFF, 4},
        {"81", false, 0, 0},  // runs off the end of the buffer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        HMessage leb(c.hex);
        if (c.isSigned) {
            int32_t v = 0;
            EXPECT_EQ(leb.unpackLEB128(&v), c.consumed);
            EXPECT_EQ(v, c.value);
        } else {
            uint32_t v = 0;
            EXPECT_EQ(leb.unpackULEB128(&v), c.consumed);
            EXPECT_EQ(v, uint64_t(c.value));
        }
        EXPECT_EQ(leb.offset(), c.consumed);
    }
    HMessage leb(4);
    std::memset(leb.data(), 0, 4);
    EXPECT_EQ(leb.packULEB128(300), 0);
    EXPECT_EQ(leb.packLEB128(-5, 1), 0);
    EXPECT_EQ(leb.offset(), 0);
    EXPECT_EQ(hexOf(leb), "00 00 00 00");
}

TEST(Message, ConstructionCopiesAndJoins)
{
    EXPECT_EQ(hexOf(HMessage("0102ABC")), "01 02 AB 0C");
    // The length counts hex digits, not bytes: four digits make two bytes.
    EXPECT_EQ(hexOf(HMessage("0102ABC", 4)), "01 02");
    EXPECT_EQ(hexOf(HMessage(std::string("01 02 ff"))), "01 02 FF");
    EXPECT_TRUE(HMessage(static_cast<const unsigned char *>(nullptr), 4).isEmpty());
    EXPECT_EQ(hexOf(HMessage(4)).size(), 11u);
    EXPECT_EQ(hexOf(HMessage(0)), "");

    // A borrowed buffer is shared by copies; an owned one is copied.
    unsigned char borrowed[2] = {1, 2};
    // The last argument decides ownership: false keeps the caller's pointer, so the array must
    // outlive the view and its copies, while true makes the message copy the bytes.
    HMessage view(borrowed, 2, false, false);
    HMessage viewCopy(view);
    EXPECT_EQ(viewCopy.data(), borrowed);
    HMessage owned(borrowed, 2, false, true);
    EXPECT_NE(owned.data(), borrowed);
    owned.setHeaderLength(1);
    owned.setOffset(-1);
    HMessage ownedCopy(owned);
    EXPECT_NE(ownedCopy.data(), owned.data());
    EXPECT_EQ(ownedCopy.offset(), 1);
    ownedCopy[0] = 9;
    EXPECT_EQ(owned[0], 1);

    HMessage assigned(3);
    assigned = owned;
    EXPECT_EQ(hexOf(assigned), "01 02");
    const HMessage &itself = assigned; // self-assignment, without the compiler's warning
    // An assignment that released the old buffer before copying would lose the bytes here, as
    // source and target are the same object.
    assigned = itself;
    EXPECT_EQ(hexOf(assigned), "01 02");

    // Both operands are temporaries that die at the end of this statement, so the result needs
    // bytes of its own.
    const HMessage joined = HMessage("0102") + HMessage("03");
    EXPECT_EQ(hexOf(joined), "01 02 03");
    EXPECT_EQ(joined.offset(), 0);
}

// A byte interface that hands out a fixed text, keeps what is written and counts its deaths.
class ScriptedIO : public HIOInterface
{
public:
    explicit ScriptedIO(int *deaths) : deaths(deaths) {}
    ~ScriptedIO() override { ++*deaths; }
    // Each call starts again at "abc" and gives at most three bytes, so a larger request sees a
    // short read. The count must not be negative, because it becomes a size_t.
    int read(unsigned char *buffer, int count) override
    {
        const int n = std::min(count, 3);
        std::memcpy(buffer, "abc", size_t(n));
        return n;
    }
    int write(const unsigned char *data, int count) override
    {
        written.append(reinterpret_cast<const char *>(data), size_t(count));
        return count;
    }
    std::string written;
    // Points to the test's counter, which must outlive this object because the destructor writes
    // to it.
    int *deaths;
};

class PassThrough : public HTransport
{
public:
    using HTransport::HTransport;
    int read(unsigned char *buffer, int count) override { return io->read(buffer, count); }
    int write(const unsigned char *data, int count) override { return io->write(data, count); }
};

TEST(Message, MovesWholeBuffersThroughTransports)
{
    int deaths = 0;
    // The transport below takes this object over, so the test must not delete it and may use the
    // pointer only inside the block.
    auto *io = new ScriptedIO(&deaths);
    {
        PassThrough owning(io, true);
        HMessage m(5);
        // The message has room for five bytes but the source gives three; the result is the number
        // received, and only those bytes are compared.
        EXPECT_EQ(m.read(&owning), 3);
        EXPECT_EQ(hexOf(m).substr(0, 8), "61 62 63");
        EXPECT_EQ(HMessage("0102").write(&owning), 2);
        EXPECT_EQ(io->written, "\x01\x02");
    }
    EXPECT_EQ(deaths, 1);
    // This one lives on the stack, so a transport that deleted it would be an error. It is
    // declared after the counter and therefore destroyed before it.
    ScriptedIO kept(&deaths);
    { PassThrough borrowing(&kept, false); }
    EXPECT_EQ(deaths, 1);
}

TEST(InternedString, EqualBytesGiveOneRecord)
{
    // Records are compared by pointer throughout this test, since equal bytes must lead to the
    // same record.
    HString *a = HString::intern("Alpha/Beta", HString::Verbatim);
    EXPECT_EQ(HString::intern("Alpha/Beta", HString::Verbatim), a);
    EXPECT_EQ(HString::intern(std::string("Alpha/Beta"), HString::Verbatim), a);
    EXPECT_STREQ(a->text(), "Alpha/Beta");
    EXPECT_EQ(a->length(), 10);

    // The case change comes before the lookup, so the record found is that of the converted text.
    HString *upper = HString::intern("alpha/beta", HString::Upper);
    EXPECT_EQ(HString::intern("ALPHA/BETA", HString::Verbatim), upper);
    EXPECT_EQ(HString::intern("ALPHA/BETA", HString::Lower), HString::intern("alpha/beta", HString::Verbatim));
    EXPECT_STREQ(HString::intern("a\\b/c", 0x0F | HString::ForwardSlashes)->text(), "a/b/c");
    EXPECT_STREQ(HString::intern("a\\b/c", 0x0F | HString::BackSlashes)->text(), "a\\b\\c");

    // Verbatim keeps zero bytes and the given length.
    HString *withZero = HString::intern("a\0b", 3, HString::Verbatim);
    EXPECT_EQ(withZero->length(), 3);
    // Without a length the text ends at its first zero byte, so this is the one-byte record and
    // not the three-byte one.
    EXPECT_NE(withZero, HString::intern("a", HString::Verbatim));

    HString *minus = HString::intern(-42L);
    EXPECT_STREQ(minus->text(), "-42");
    EXPECT_EQ(minus->length(), 3);
    // The magnitude of LONG_MIN does not fit in a long, so simply negating it would overflow. The
    // expected text assumes a long of eight bytes.
    EXPECT_STREQ(HString::intern(LONG_MIN)->text(), "-9223372036854775808");

    EXPECT_EQ(HString::dehex(HString::intern("414243", HString::Verbatim)), HString::intern("ABC", HString::Verbatim));
    std::ostringstream out;
    out << HString::intern("shown", HString::Verbatim);
    EXPECT_EQ(out.str(), "shown");

    // Texts longer than a pool block still intern and keep their bytes.
    const std::string big(10000, 'z');
    HString *bigRecord = HString::intern(big, HString::Verbatim);
    EXPECT_EQ(bigRecord->text(), big);
    EXPECT_EQ(HString::intern(big, HString::Verbatim), bigRecord);
    // The record from the start of the test must stay readable after the large one was added, as
    // callers keep the pointers.
    EXPECT_STREQ(a->text(), "Alpha/Beta");
}

} // namespace
