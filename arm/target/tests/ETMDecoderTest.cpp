// The ETM decoder's own rules, with hand-made fixtures: the ETMv1 pipeline-status decoder (which
// no outside decoder reads), the ETMv3 cases that name one rule each, and the formatter's
// framing as the hardware target's decoder removes it.
#include "arm/target/tests/TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray words(std::initializer_list<unsigned> list)
{
    QByteArray out;
    for (unsigned w : list)
        for (int k = 0; k < 4; ++k)
            out.append(char(w >> (8 * k)));
    return out;
}

QByteArray halfwords(std::initializer_list<unsigned> list)
{
    QByteArray out;
    for (unsigned h : list) {
        out.append(char(h));
        out.append(char(h >> 8));
    }
    return out;
}

QByteArray bytes(std::initializer_list<unsigned> list)
{
    QByteArray out;
    for (unsigned b : list)
        out.append(char(b));
    return out;
}

QString hexList(const std::vector<unsigned> &v)
{
    QStringList out;
    for (unsigned a : v)
        out << QString::number(a, 16);
    return out.join(' ');
}

// ---- ETMv1 -------------------------------------------------------------------------------------

struct Cycle
{
    unsigned status, sync, packet;
};

// ARM code at 0x100: mov r0, r0; b 0x100 (back to itself); and at 0x200 two more.
const QByteArray kArmImage = words({0xE1A00000, 0xEAFFFFFD}) + QByteArray(0xF8, '\0')
                             + words({0xE1A00000, 0xE1A00000});

std::vector<unsigned> decodeV1(ETMV1PortSize port, const std::vector<Cycle> &cycles, const QByteArray &image,
                               unsigned base = 0x100)
{
    ImageHost host(base, image);
    std::vector<unsigned> out;
    MyARMETMDecoder decoder(ARM::v4T, ARM::ARM7TDMI, out, &host);
    std::vector<ARMETMTraceEntry> entries;
    for (const Cycle &c : cycles)
        entries.push_back({std::uint8_t(c.status), std::uint8_t(c.sync), std::uint16_t(c.packet)});
    decoder.decodeV1Trace(port, entries.data(), unsigned(entries.size()));
    return out;
}

// The cycles that carry one address byte after another, from the first one on: 8-bit one a
// cycle, 4-bit a nibble a cycle, 16-bit two a cycle; the first carries trace sync.
std::vector<Cycle> addressCycles(ETMV1PortSize port, std::initializer_list<unsigned> address)
{
    std::vector<Cycle> out;
    std::vector<unsigned> b(address);
    if (port == ETMV1Port8Bit)
        for (unsigned v : b)
            out.push_back({3, 0, v});
    else if (port == ETMV1Port4Bit)
        for (unsigned v : b) {
            out.push_back({3, 0, v & 0xF});
            out.push_back({3, 0, v >> 4});
        }
    else
        for (std::size_t k = 0; k < b.size(); k += 2)
            out.push_back({3, 0, b[k] | (k + 1 < b.size() ? b[k + 1] << 8 : 0)});
    out.front().sync = 1;
    return out;
}

// A BE whose two following cycles have the statuses 1 and 0 (address packet offset 1): the
// address starts at the second cycle with trace sync counted from the BE cycle. The first
// such cycle (the one after the BE) carries no address.
TEST(ETMv1Decoder, BranchAddressAfterTheOffsetCountedSyncCycles)
{
    for (ETMV1PortSize port : {ETMV1Port4Bit, ETMV1Port8Bit, ETMV1Port16Bit}) {
        SCOPED_TRACE(int(port));
        std::vector<Cycle> cycles = {{4, 0, 0}, {1, 1, 0x55}, {0, 0, 0}};
        // 0x100 in two bytes: 0x80 | 0x00, then 0x02.
        for (const Cycle &c : addressCycles(port, {0x80, 0x02}))
            cycles.push_back(c);
        cycles.push_back({0, 0, 0});
        cycles.push_back({0, 0, 0});
        EXPECT_EQ(hexList(decodeV1(port, cycles, kArmImage)), "100 104");
    }
}

TEST(ETMv1Decoder, Rules)
{
    const ETMV1PortSize p8 = ETMV1Port8Bit;
    // A branch to 0x100: BE, offset 0 (statuses 0, 0), the address from the BE cycle's own
    // sync on.
    auto branchTo = [](std::initializer_list<unsigned> address) {
        std::vector<Cycle> c = {{4, 1, 0}, {0, 0, 0}, {0, 0, 0}};
        std::vector<Cycle> a = addressCycles(ETMV1Port8Bit, address);
        // The address bytes sit in the packets of the BE cycle and the ones after it.
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (k < c.size()) {
                c[k].packet = a[k].packet;
            } else {
                a[k].status = 3;
                c.push_back(a[k]);
            }
        }
        return c;
    };
    auto join = [](std::initializer_list<std::vector<Cycle>> parts) {
        std::vector<Cycle> out;
        for (const auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<Cycle> ie = {{0, 0, 0}};
    const std::vector<Cycle> in = {{2, 0, 0}};
    struct Case
    {
        const char *name;
        std::vector<Cycle> cycles;
        const char *expected;
    };
    const Case cases[] = {
        {"no address yet: nothing", join({ie, ie}), ""},
        {"a branch, then the code there; b loops back", join({branchTo({0x80, 0x02}), ie, ie, ie}), "100 104 100"},
        {"an instruction not executed still advances", join({branchTo({0x80, 0x02}), in, ie}), "104"},
        // A second branch from 0x104 with five bytes, reason code 3 (exit from debug state):
        // the branch itself is not listed; with reason 0 it is.
        {"reason 3 leaves the branch out",
         join({branchTo({0x80, 0x02}), ie, branchTo({0x80, 0x84, 0x80, 0x80, 0x30}), ie}), "100 200"},
        {"reason 0 lists it", join({branchTo({0x80, 0x02}), ie, branchTo({0x80, 0x84, 0x80, 0x80, 0x00}), ie}),
         "100 104 200"},
        {"a BE in the last two cycles ends the decoding", join({branchTo({0x80, 0x02}), ie, {{4, 1, 0}, {0, 0, 0}}}),
         "100"},
        {"a BE followed by a BE drops the first", join({branchTo({0x80, 0x02}), ie, {{4, 0, 0}}, branchTo({0x00}), ie}),
         "100 104 100"},
        {"trigger cycles carry the real status", join({branchTo({0x80, 0x02}), {{6, 0, 0}}, ie}), "100 104"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexList(decodeV1(p8, c.cycles, kArmImage)), c.expected);
    }
}

TEST(ETMv1Decoder, ThumbBranchesAndTheTrigger)
{
    // Thumb at 0x100: beq +4 (to 0x106), nop, nop, b -4 (to 0x102), bl 0x120 (pair), nop...
    const QByteArray image = halfwords({0xD001, 0xBF00, 0xBF00, 0xE7FC, 0xF000, 0xF80E}) + QByteArray(0x20, '\0');
    ImageHost host(0x100, image);
    std::vector<unsigned> out;
    MyARMETMDecoder decoder(ARM::v4T, ARM::ARM7TDMI, out, &host);
    std::vector<ARMETMTraceEntry> entries = {
        {4, 1, 0x81}, {0, 0, 0x02}, {0, 0, 0}, // branch to 0x101 (Thumb)
        {0, 0, 0},                             // beq at 0x100 -> 0x106
        {6, 0, 0},                             // trigger; b at 0x106 -> 0x102
        {0, 0, 0},                             // nop at 0x102
        {0, 0, 0},                             // nop at 0x104
        {0, 0, 0},                             // b at 0x106 -> 0x102
    };
    unsigned n = 0;
    ARMETMDecoder::DecodedARMETMTraceEntry *trigger = nullptr;
    std::unique_ptr<ARMETMDecoder::DecodedARMETMTraceEntry[]> decoded(
        decoder.decode(ETMV1Port8Bit, entries.data(), unsigned(entries.size()), n, trigger));
    ASSERT_EQ(n, 6u);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger - decoded.get(), 2) << "the entry after the trigger cycle";
    QStringList addresses;
    for (unsigned k = 0; k < n; ++k)
        addresses << QString::number(decoded[k].address, 16) + (decoded[k].addressValid ? "" : "?");
    EXPECT_EQ(addresses.join(' '), "0? 101 107 103 105 107");
}

// ---- ETMv3 rules ----------------------------------------------------------------------------------

// Thumb-2 at 0x100: cbz r0 (to 0x106); nop; nop; beq (to 0x100); b.w (to 0x10c); nop; nop.
const QByteArray kThumbImage = halfwords({0xB108, 0xBF00, 0xBF00, 0xD0FB, 0xF000, 0xB800, 0xBF00, 0xBF00});

std::vector<unsigned> decodeRaw(const QByteArray &stream, QStringList *packets = nullptr,
                                QStringList *messages = nullptr)
{
    return decodeETMv3(stream, true, false, 0x10, 0x100, kThumbImage, packets, messages);
}

const QByteArray kIsync100 = bytes({0x08, 0x20, 0x01, 0x01, 0x00, 0x00});

TEST(ETMv3Decoder, Rules)
{
    struct Case
    {
        const char *name;
        QByteArray stream;
        const char *addresses;
        const char *packets;
    };
    const Case cases[] = {
        {"an I-sync and one E atom: the byte after the address is the next header", kIsync100 + bytes({0x84}), "101",
         "I-sync 0x00000100 | P-header E"},
        {"an alignment, then atoms before any I-sync", bytes({0, 0, 0, 0, 0, 0x80, 0x84, 0x88}), "",
         "A-sync | P-header E | P-header EE"},
        {"no atoms; one N", kIsync100 + bytes({0x80, 0xC0}), "101", "I-sync 0x00000100 | P-header  | P-header N"},
        // CBZ with an N atom: the comparison failed, the next halfword follows.
        {"CBZ not taken", kIsync100 + bytes({0xC0, 0x84}), "101 103", "I-sync 0x00000100 | P-header N | P-header E"},
        {"CBZ taken", kIsync100 + bytes({0x88}), "101 107", "I-sync 0x00000100 | P-header EE"},
        {"a conditional branch taken, then not taken",
         kIsync100 + bytes({0x8C, 0xC0, 0x8C}), "101 107 101 107 109 10d 10f",
         "I-sync 0x00000100 | P-header EEE | P-header N | P-header EEE"},
        {"a one-byte branch packet replaces bits 6 to 1 of the last packet's address",
         kIsync100 + bytes({0x84, 0x21}), "101", "I-sync 0x00000100 | P-header E | branch 0x00000120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList packets;
        EXPECT_EQ(hexList(decodeRaw(c.stream, &packets)), c.addresses);
        EXPECT_EQ(packets.join(" | "), c.packets);
    }
}

TEST(ETMv3Decoder, UnknownHeadersAreReportedAndSkipped)
{
    QStringList messages;
    EXPECT_EQ(hexList(decodeRaw(kIsync100 + bytes({0x04, 0x84}), nullptr, &messages)), "101");
    EXPECT_EQ(messages, QStringList{"message unknown packet 0x04\n"});
}

TEST(ETMv3Decoder, AFetchOutsideTheImageLeavesABreakUntilTheNextBranch)
{
    // 0x110 is past the image: the atom there leaves a break; the branch packet back to 0x100
    // lets the decoder follow again.
    const QByteArray stream = bytes({0x08, 0x20, 0x11, 0x01, 0, 0, 0x84, 0x84, 0x01, 0x84});
    EXPECT_EQ(hexList(decodeRaw(stream)), "ffffffff 101");
}

// A stream from a buffer that wrapped: an I-sync-like byte sequence before the first alignment
// is no packet; five zeros with 0x80 after them are one, four zeros among other bytes are not.
TEST(ETMv3Decoder, AWrappedStreamStartsAtTheFirstAlignment)
{
    const QByteArray stream = kIsync100 + bytes({0x84, 0, 0, 0x84, 0, 0, 0x80, 0x88}) +
                              bytes({0, 0, 0, 0, 0, 0x80}) + kIsync100 + bytes({0x88});
    QStringList packets;
    const std::vector<unsigned> out =
        decodeETMv3(stream, true, false, 0x10, 0x100, kThumbImage, &packets, nullptr, true);
    EXPECT_EQ(hexList(out), "101 107");
    EXPECT_EQ(packets.join(" | "), "A-sync | I-sync 0x00000100 | P-header EE");
    // Read from its start, the same bytes give the first I-sync too.
    EXPECT_EQ(hexList(decodeRaw(stream)).left(3), "101");
}

// ---- the formatter's frames --------------------------------------------------------------------

// A frame: an ID change to source id, then 14 data bytes (bit 0 of those at even places in the
// auxiliary byte), filled up with empty P-headers (0x80), which change nothing.
QByteArray frame(unsigned id, const QByteArray &data)
{
    QByteArray f(16, '\0');
    f[0] = char((id << 1) | 1);
    unsigned aux = 0;
    for (int k = 0; k < 14; ++k) {
        const unsigned b = k < data.size() ? static_cast<unsigned char>(data[k]) : 0x80;
        const int place = k + 1;
        if (place % 2 == 0) {
            f[place] = char(b & 0xFE);
            aux |= (b & 1) << (place / 2);
        } else {
            f[place] = char(b);
        }
    }
    f[15] = char(aux);
    return f;
}

std::vector<unsigned> decodeFrames(const QByteArray &stream, bool fromETB, QStringList *messages = nullptr)
{
    return decodeETMv3(stream, false, fromETB, 0x10, 0x100, kThumbImage, nullptr, messages);
}

TEST(ETMv3Formatter, Framing)
{
    // I-sync at 0x100 and three E atoms, in one frame of source 0x10.
    const QByteArray one = frame(0x10, kIsync100 + bytes({0x84, 0x84, 0x84}));
    struct Case
    {
        const char *name;
        QByteArray stream;
        bool fromETB;
        const char *addresses;
    };
    const Case cases[] = {
        {"a frame from the ETB", one, true, "101 107 101"},
        {"not from the ETB: nothing before a full synchronisation", one, false, ""},
        {"the first synchronisation at byte 5 drops bytes 0 to 4", bytes({1, 2, 3, 4, 5, 0xFF, 0xFF, 0xFF, 0x7F}) + one,
         false, "101 107 101"},
        {"two frames", frame(0x10, kIsync100 + bytes({0x84})) + frame(0x10, bytes({0x84, 0x84})), true,
         "101 107 101"},
        {"a half-word synchronisation between frames", frame(0x10, kIsync100) + bytes({0xFF, 0x7F}) +
         frame(0x10, bytes({0x84})), true, "101"},
        {"a stream shorter than a frame", one.left(15), true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexList(decodeFrames(c.stream, c.fromETB)), c.addresses);
    }
}

TEST(ETMv3Formatter, OtherSourcesAndDelayedIdChanges)
{
    // Places: 0 ID 0x10; 1 to 5 and 7 the I-sync (place 4's bit 0 from the auxiliary byte); 6
    // ID 0x10 again; 8 ID 0x7D (reserved: its byte at 9 is dropped silently); 10 ID 0x22 with
    // its auxiliary bit set, so the byte at 11 is still 0x7D's; 12 ID 0x10; 13, 14 two E atoms.
    QByteArray f(16, '\0');
    const unsigned char layout[15] = {0x21, 0x08, 0x20, 0x01, 0x00, 0x00, 0x21, 0x00, 0xFB, 0x77, 0x45, 0x66,
                                      0x21, 0x84, 0x84};
    for (int k = 0; k < 15; ++k)
        f[k] = char(layout[k]);
    f[15] = char((1 << 2) | (1 << 5));
    QStringList messages;
    EXPECT_EQ(hexList(decodeFrames(f, true, &messages)), "101 107");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();

    // The same with the change to 0x22 not delayed: the byte at 11 is 0x22's, and reported.
    f[15] = char(1 << 2);
    messages.clear();
    EXPECT_EQ(hexList(decodeFrames(f, true, &messages)), "101 107");
    EXPECT_EQ(messages, QStringList{"message unexpected source id\n"});
}

} // namespace
