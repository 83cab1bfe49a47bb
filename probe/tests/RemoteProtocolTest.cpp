// The remote driver's frames on the wire, against golden frames written out by hand from the
// protocol's request table (a scripted link, no emulated firmware): every request code, the
// two-writes-or-one-frame rule, the reply shapes, the firmware version rules and fallbacks,
// and the failure texts.
#include "probe/armd/armd_remote.h"

#include "expr/links/HDataLink.h"
#include "foundation/HException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// "2b 00100000 03" -> bytes; spaces are for the reader.
Bytes hex(const std::string &text)
{
    Bytes b;
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        b.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return b;
}

// Records every write; answers the loader protocol's information request with its version and
// every other read from the queued reply bytes, then with zeros.
class ScriptedLink : public HDataLink
{
public:
    ScriptedLink(unsigned major, unsigned minor) : m_major(major), m_minor(minor) {}
    ~ScriptedLink() override { ++s_deleted; }

    int write(const unsigned char *b, int n) override
    {
        if (m_throwOnWrite)
            throw HException("link gone");
        if (n == 5 && b[0] == 8 && b[1] == 0x5A && b[2] == 0xA5 && b[3] == 0xC3 && b[4] == 0x3C) {
            ++m_infoRequests;
            Bytes info(77, 0);
            info[0] = 0xF7;
            info[33] = std::uint8_t(m_major);
            info[37] = std::uint8_t(m_minor);
            std::memcpy(&info[41], "Remote adapter", 14);
            m_info.insert(m_info.end(), info.begin(), info.end());
            return n;
        }
        m_writes.emplace_back(b, b + n);
        return m_writeTakes >= 0 && m_writeTakes < n ? m_writeTakes : n;
    }
    int read(unsigned char *b, int n) override
    {
        int i = 0;
        for (; i < n && !m_info.empty(); ++i) {
            b[i] = m_info.front();
            m_info.pop_front();
        }
        if (i > 0)
            return i;
        for (; i < n && (!m_replies.empty() || !m_shortReplies); ++i) {
            if (m_replies.empty()) {
                b[i] = 0;
                continue;
            }
            b[i] = m_replies.front();
            m_replies.pop_front();
        }
        m_readSizes.push_back(n);
        return i;
    }
    void reply(const Bytes &bytes) { m_replies.insert(m_replies.end(), bytes.begin(), bytes.end()); }

    unsigned m_major, m_minor;
    std::vector<Bytes> m_writes;
    std::vector<int> m_readSizes;
    std::deque<std::uint8_t> m_replies, m_info;
    int m_infoRequests = 0;
    int m_writeTakes = -1;
    bool m_throwOnWrite = false;
    bool m_shortReplies = false; // no zeros once the queued replies are used up
    static inline int s_deleted = 0;
};

struct Remote {
    _armd_t a;
    ScriptedLink *link;
    Remote(unsigned major, unsigned minor, bool multiconn = false)
    {
        std::memset(&a, 0, sizeof a);
        if (multiconn)
            ARMD_initRemoteMulticonnDriver(&a);
        else
            ARMD_initRemoteDriver(&a);
        link = new ScriptedLink(major, minor);
        a.link = link;
    }
    ~Remote()
    {
        delete static_cast<HDataLink *>(a.link);
    }
};

struct Case {
    const char *name;
    unsigned major, minor;
    std::string reply;                    // queued reply bytes (hex)
    std::function<void(_armd_t &)> call;
    std::vector<std::string> writes;      // each link write (hex)
    std::function<void(_armd_t &)> check = {}; // optional
};

u8 g_bytes[128];
u16 g_halves[8];
u32 g_words[64];
const u32 kRegisters37[ARMD_REGISTER_ARRAY_WORDS] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x100, 0xD3, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

std::string words37()
{
    std::string s;
    for (u32 w : kRegisters37) {
        char b[16];
        std::snprintf(b, sizeof b, "%02x%02x%02x%02x", w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF, w >> 24);
        s += b;
    }
    return s;
}
const std::string kWords37 = words37();
const std::string k16x20 = std::string("01000000") + std::string(80 * 2, '0');

const Case kCases[] = {
    // Connection.
    {"open", 2, 14, "ef 56 31 2e 30 00", [](_armd_t &a) {
         _armd_params_t p{0x11223344, 1, 2, 3, 4};
         char text[64];
         a.state = 7;
         EXPECT_EQ(a.open(&a, nullptr, &p, text), 1);
         EXPECT_STREQ(text, "V1.0");
     }, {"10 44332211 01000000 02000000 03000000 04000000"}, [](_armd_t &a) {
         EXPECT_EQ(a.state, 0u);
         EXPECT_EQ(a.params.drBitsBefore, 4u);
     }},
    {"setParams after 2.1", 2, 2, "", [](_armd_t &a) {
         _armd_params_t p{0x4000, 5, 6, 7, 8};
         EXPECT_EQ(a.setParams(&a, &p), 1);
     }, {"50 00400000 05000000 06000000 07000000 08000000"}, [](_armd_t &a) { EXPECT_EQ(a.params.irBitsAfter, 5u); }},
    {"setParams up to 2.1 changes nothing", 2, 1, "", [](_armd_t &a) {
         _armd_params_t p{0x4000, 5, 6, 7, 8};
         EXPECT_EQ(a.setParams(&a, &p), 0);
     }, {}, [](_armd_t &a) { EXPECT_EQ(a.params.irBitsAfter, 0u); }},
    {"getConnectionState", 2, 14, "fe ff ff ff", [](_armd_t &a) { EXPECT_EQ(a.getConnectionState(&a), -2); }, {"41"}},
    {"debugInterfaceSupported from 2.0", 2, 0, "01000000", [](_armd_t &a) {
         EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_ADIV5), 1);
     }, {"4d 06000000"}},
    {"debugInterfaceSupported before 2.0", 1, 9, "", [](_armd_t &a) {
         EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_ARM7DI), 1);
         EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_XSCALE_7BIT_IR), 1);
         EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_ADIV5), 0);
         EXPECT_EQ(a.debugInterfaceSupported(&a, ARMD_DEBUG_INTERFACE_FEROCEON), 0);
     }, {}},
    {"setMaximumJTAGFrequency", 2, 14, "", [](_armd_t &a) {
         EXPECT_EQ(ARMD_REMOTE_setMaximumJTAGFrequency(&a, 12000000), 1);
     }, {"55 001bb700"}},
    // Pins.
    {"pins", 2, 14, "01 00", [](_armd_t &a) {
         a.setTDI(&a, 1);
         a.setTMS(&a, 0);
         a.setTCK(&a, 5);
         a.cycleTCK(&a);
         a.multiCycleTCK(&a, 300);
         EXPECT_EQ(a.getTDO(&a), 1);
         EXPECT_EQ(a.getRTCK(&a), 0);
         a.setNSRST(&a, 0);
         a.setNTRST(&a, 1);
         a.runTestIdle(&a);
     }, {"13 01", "14 00", "15 01", "16", "17 2c010000", "18", "19", "1a 00", "5e 01", "52"}},
    {"setNTRST and runTestIdle on 2.4", 2, 4, "", [](_armd_t &a) {
         a.setNTRST(&a, 0);
         a.runTestIdle(&a);
     }, {"14 00", "16"}},
    {"trst and multiRunTestIdle keep their pin defaults", 2, 14, "", [](_armd_t &a) {
         a.trst(&a);
         a.multiRunTestIdle(&a, 2);
     }, {"14 01", "17 06000000", "14 00", "16", "14 00", "16"}},
    // JTAG scans.
    {"shiftInIR and scan", 2, 14, "", [](_armd_t &a) {
         a.shiftInIR(&a, 0xC);
         a.scan(&a, 2);
         a.XScale_shiftInIR(&a, 9);
     }, {"1c 0c", "1d 02", "38 09"}},
    {"shiftInOut2 after 2.9 is request 88", 2, 10, "", [](_armd_t &a) {
         const u8 in[2] = {0xAB, 0x80};
         u8 out[2];
         a.shiftInOut2(&a, 9, 1, in, out, 6);
     }, {"58 06 0900 0100 0200 0200 ab80"}},
    {"shiftInOut of 600 bits on 2.10", 2, 10, "", [](_armd_t &a) {
         u8 in[75] = {};
         in[0] = 0x5A;
         a.shiftInOut(&a, 600, 1, in, nullptr, 1);
     }, {"58 01 5802 0100 4b00 0000 5a" + std::string(148, '0')}},
    {"shiftInOut from 2.2 is request 81", 2, 5, "c3 01", [](_armd_t &a) {
         const u8 in[3] = {1, 2, 0x30};
         u8 out[3] = {0xFF, 0xFF, 0xFF};
         a.shiftInOut(&a, 10, 2, in, out, 0);
         EXPECT_EQ(out[0], 0xC3);
         EXPECT_EQ(out[1], 0x01);
     }, {"51 00 0a00 0200 03 03 010230"}},
    {"shiftInOut2 on 2.5 hands the instruction flag to request 81", 2, 5, "", [](_armd_t &a) {
         const u8 in[1] = {0xF0};
         a.shiftInOut2(&a, 4, 1, in, nullptr, 5);
     }, {"51 01 0400 0100 01 00 f0"}},
    {"shiftInOutDR up to 2.1 is request 64", 2, 1, "", [](_armd_t &a) {
         const u8 in[2] = {0xAB, 0x80};
         u8 out[2];
         a.shiftInOutDR(&a, 9, 1, in, out);
     }, {"40 0900 0100 02 02 ab80"}},
    {"shiftOutDR32", 2, 14, "80000001", [](_armd_t &a) { EXPECT_EQ(a.shiftOutDR32(&a), 0x80000001u); },
     {"58 00 2000 0100 0000 0400"}},
    {"shiftOutDR32 on 2.1", 2, 1, "00000001", [](_armd_t &a) { EXPECT_EQ(a.shiftOutDR32(&a), 0x80000000u); },
     {"40 2000 0100 00 04"}},
    // EmbeddedICE.
    {"execute", 2, 14, "78563412", [](_armd_t &a) {
         a.executeInstructionIn(&a, 0xE1A00000, 1);
         a.executeDataIn(&a, 0x12345678);
         EXPECT_EQ(a.executeDataOut(&a), 0x12345678u);
         a.executeFullSpeedInstruction(&a, 0xE8BD0001, 1);
     }, {"1f 01 0000a0e1", "20 78563412", "21", "22 01 0100bde8"}},
    {"Thumb data on 2.7", 2, 7, "", [](_armd_t &a) {
         a.executeDataInThumb(&a, 0x46C046C0);
         a.executeDataOutThumb(&a);
     }, {"20 c046c046", "21"}},
    {"Thumb data on 2.8", 2, 8, "", [](_armd_t &a) {
         a.executeDataInThumb(&a, 0x46C046C0);
         a.executeDataOutThumb(&a);
     }, {"56 c046c046", "57"}},
    {"EmbeddedICE registers", 2, 14, "01000000 02000000 fdffffff", [](_armd_t &a) {
         a.setICEBreakerRegister(&a, 8, 0xA1B2C3D4);
         EXPECT_EQ(a.getICEBreakerRegister(&a, 1), 1u);
         EXPECT_EQ(a.commReadReady(&a), 2);
         EXPECT_EQ(a.commReadReady(&a), 0);
     }, {"23 08 d4c3b2a1", "24 01", "24 04", "24 04"}},
    {"core registers", 2, 14, "efbeadde 01000000 02000000 03000000", [](_armd_t &a) {
         a.setRegister(&a, 3, 0xCAFEBABE);
         EXPECT_EQ(a.getRegister(&a, 15), 0xDEADBEEFu);
         const u32 v[3] = {0x01020304, 0x05060708, 0x090A0B0C};
         a.setRegisterWords(&a, 0, 0x0007, 3, v);
         u32 got[3] = {};
         a.getRegisterWords(&a, 1, 0x000E, 3, got);
         EXPECT_EQ(got[2], 3u);
     }, {"25 03 bebafeca", "26 0f", "27 00 03 0700 04030201 08070605 0c0b0a09", "28 01 03 0e00"}},
    {"debug state", 2, 14, kWords37, [](_armd_t &a) {
         u32 r[ARMD_REGISTER_ARRAY_WORDS] = {};
         EXPECT_EQ(a.enterDebugState(&a, r, ARMD_DEBUG_STATE_ARM), 1);
         EXPECT_EQ(std::memcmp(r, kRegisters37, sizeof r), 0);
         EXPECT_EQ(a.exitDebugState(&a, r, ARMD_DEBUG_STATE_THUMB), 1);
     }, {"29", "2a" + kWords37}},
    {"ARMDI debug registers after 2.1", 2, 2, "44332211 88776655", [](_armd_t &a) {
         const u32 v[2] = {0xA, 0xB};
         a.setARMDIDebugRegister(&a, 0x10, 5, 2, v, 2);
         u32 got[2] = {};
         a.getARMDIDebugRegister(&a, 0x11, 5, 2, got, 2);
         EXPECT_EQ(got[1], 0x55667788u);
     }, {"4e 10000000 05 02 02000000 0a000000 0b000000", "4f 11000000 05 02 02000000"}},
    {"ARMDI debug registers up to 2.1 scan through request 64", 2, 1, "00000000 00 000010 a5c3", [](_armd_t &a) {
         const u32 v = 0x12345678;
         a.setARMDIDebugRegister(&a, 0x0B, 5, 2, &v, 1);
         u32 got = 0;
         a.getARMDIDebugRegister(&a, 0x0B, 5, 2, &got, 1);
         // Output positions 38 to 69 of the two 38-bit scans: 59, 64, 66 and 69 are set.
         EXPECT_EQ(got, (1u << 21) | (1u << 26) | (1u << 28) | (1u << 31));
     }, {"1d 02", "1c 0c",
         // 0x12345678 at 0-31, 0x0B at 32-36, 1 at 37: 38 bits in five bytes.
         "40 2600 0100 05 00 1e6a2c48 d4",
         "1d 02", "1c 0c",
         // The address and a 0 in the first scan, nothing in the second.
         "40 2600 0200 0a 0a 00000000 d0 00000000 00"}},
    // Memory.
    {"memory", 2, 14, "aabbcc 3412cdab", [](_armd_t &a) {
         const u8 b[3] = {1, 2, 3};
         a.pokeBytes(&a, 0x1000, 3, b);
         a.peekBytes(&a, 0x1000, 3, g_bytes);
         EXPECT_EQ(g_bytes[2], 0xCC);
         const u16 h[2] = {0x1234, 0xABCD};
         a.pokeHalfWords(&a, 0x2000, 2, h);
         a.peekHalfWords(&a, 0x2000, 2, g_halves);
         EXPECT_EQ(g_halves[1], 0xABCD);
         const u32 w = 0x11223344;
         a.pokeWords(&a, 0x3000, 1, &w);
         a.peekWords(&a, 0x3000, 1, g_words);
     }, {"2b 00100000 03000000", "010203", "2c 00100000 03000000", "2d 00200000 02000000", "3412cdab",
         "2e 00200000 02000000", "2f 00300000 01000000", "44332211", "30 00300000 01000000"}},
    {"zero-length poke sends its fixed part only", 2, 14, "", [](_armd_t &a) {
         a.pokeBytes(&a, 0x1000, 0, g_bytes);
         a.pokeWords(&a, 0x1000, -1, g_words);
     }, {"2b 00100000 00000000"}},
    {"word-aligned little-endian", 2, 14, "01000000", [](_armd_t &a) {
         const u8 b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
         a.wordAlignedPokeBytes(&a, 0x4000, 8, b, 0);
         EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x4000, 8, b, 0), 1);
     }, {"31 00400000 08000000", "0102030405060708", "33 00400000 08000000", "0102030405060708"}},
    {"word-aligned big-endian reverses each word", 2, 14, "0102030405060708 00000000", [](_armd_t &a) {
         const u8 b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
         a.wordAlignedPokeBytes(&a, 0x4000, 8, b, 1);
         u8 got[8];
         a.wordAlignedPeekBytes(&a, 0x4000, 8, got, 1);
         EXPECT_EQ(Bytes(got, got + 8), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
         EXPECT_EQ(a.wordAlignedVerifyBytes(&a, 0x4000, 8, b, 1), 0);
     }, {"31 00400000 08000000", "0403020108070605", "32 00400000 08000000", "33 00400000 08000000",
         "0403020108070605"}},
    // Debug communications channel.
    {"comm", 2, 14, "01000000 02000000 11000000 22000000", [](_armd_t &a) {
         const u32 w[2] = {1, 2};
         EXPECT_EQ(a.commWriteWords(&a, 2, w), 1);
         EXPECT_EQ(a.commWriteWordsNoSync(&a, 2, w), 2);
         u32 got[3] = {};
         EXPECT_EQ(a.commReadWords(&a, 3, got), 2);
         EXPECT_EQ(got[1], 0x22u);
     }, {"34 02000000", "0100000002000000", "35 02000000", "0100000002000000", "36 03000000"}},
    // XScale.
    {"XScale", 2, 14, "01000000 99000000 01000000", [](_armd_t &a) {
         a.XScale_setSELSCSR(&a, 1, 1, 0xC0DEC0DE);
         a.XScale_setSELSCSR(&a, 0, 1, 0);
         u32 line[8];
         for (u32 i = 0; i < 8; ++i)
             line[i] = i;
         a.XScale_loadMiniICache(&a, 0x1000, line, 1);
         a.XScale_invalidateMiniICacheLines(&a, 0x2000, 4);
         u32 got[2] = {};
         EXPECT_EQ(a.XScale_commReadWords(&a, 2, got), 1);
         EXPECT_EQ(got[0], 0x99u);
         const u32 w = 5;
         EXPECT_EQ(a.XScale_commWriteWords(&a, 1, &w), 1);
         a.XScale_commWriteWordsHighSpeed(&a, 1, &w);
     }, {"39 03 dec0dec0", "39 02 00000000", "3a 00100000 01000000",
         "00000000 01000000 02000000 03000000 04000000 05000000 06000000 07000000",
         "3b 00200000 04000000", "3c 02000000", "3d 01000000", "05000000", "3e 01000000", "05000000"}},
    // ADIv5.
    {"ADIv5 registers after 2.13", 2, 14, "01000000 01000000 78563412 01000000", [](_armd_t &a) {
         EXPECT_EQ(a.ADIv5_setRegister(&a, 4, 0x50000000), 1);
         u32 v = 7;
         EXPECT_EQ(a.ADIv5_getRegister(&a, 0xC, 1, &v), 1);
         EXPECT_EQ(v, 0x12345678u);
         v = 7;
         EXPECT_EQ(a.ADIv5_getRegister(&a, 0xC, 3, &v), 1);
         EXPECT_EQ(v, 7u) << "mode bit 1: no value in the reply";
     }, {"42 04000000 00000050", "43 0c000000 01000000", "43 0c000000 03000000"}, [](_armd_t &a) {
         auto *l = static_cast<ScriptedLink *>(a.link);
         EXPECT_EQ(l->m_readSizes, (std::vector<int>{4, 4, 4, 4}));
     }},
    {"ADIv5_getRegister up to 2.13 sends mode bit 0 and reads 8 bytes", 2, 13, "01000000 efbeadde", [](_armd_t &a) {
         u32 v = 0;
         EXPECT_EQ(a.ADIv5_getRegister(&a, 0xC, 3, &v), 1);
         EXPECT_EQ(v, 0xDEADBEEFu);
     }, {"43 0c000000 01000000"}},
    {"ADIv5 memory", 2, 14, "01000000 02000000 aabb 01000000 02000000 3412cdab 01000000 01000000 44332211", [](_armd_t &a) {
         const u8 b[2] = {1, 2};
         EXPECT_EQ(a.ADIv5_pokeBytes(&a, 0x20000000, 2, b), 1);
         EXPECT_EQ(a.ADIv5_peekBytes(&a, 0x20000000, 2, g_bytes), 2);
         EXPECT_EQ(g_bytes[1], 0xBB);
         const u16 h[2] = {0x1234, 0xABCD};
         EXPECT_EQ(a.ADIv5_pokeHalfWords(&a, 0x20000000, 2, h), 1);
         EXPECT_EQ(a.ADIv5_peekHalfWords(&a, 0x20000000, 2, g_halves), 2);
         EXPECT_EQ(g_halves[1], 0xABCD);
         const u32 w = 0x11223344;
         EXPECT_EQ(a.ADIv5_pokeWords(&a, 0x20000000, 1, &w), 1);
         EXPECT_EQ(a.ADIv5_peekWords(&a, 0x20000000, 1, g_words), 1);
         EXPECT_EQ(g_words[0], 0x11223344u);
     }, {"45 00000020 02000000", "0102", "46 00000020 02000000", "47 00000020 02000000", "3412cdab",
         "48 00000020 02000000", "49 00000020 01000000", "44332211", "4a 00000020 01000000"}},
    {"ADIv5_peekWords passes a failure count on and reads no words", 2, 14, "ffffffff", [](_armd_t &a) {
         EXPECT_EQ(a.ADIv5_peekWords(&a, 0x20000000, 4, g_words), -1);
     }, {"4a 00000020 04000000"}, [](_armd_t &a) {
         EXPECT_EQ(static_cast<ScriptedLink *>(a.link)->m_readSizes, (std::vector<int>{4}));
     }},
    {"ADIv5_verifyWords after 2.12 is request 93", 2, 13, "01000000", [](_armd_t &a) {
         const u32 w[2] = {1, 2};
         EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x100, 2, w), 1);
     }, {"5d 00010000 02000000", "0100000002000000"}},
    {"ADIv5_verifyWords up to 2.12 reads back", 2, 12, "02000000 01000000 02000000 02000000 01000000 03000000", [](_armd_t &a) {
         const u32 w[2] = {1, 2};
         EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x100, 2, w), 1);
         EXPECT_EQ(a.ADIv5_verifyWords(&a, 0x100, 2, w), 0);
     }, {"4a 00010000 02000000", "4a 00010000 02000000"}},
    {"ADIv5 debug state", 2, 14, k16x20 + "01000000", [](_armd_t &a) {
         u32 r[ARMD_CM_REGISTER_ARRAY_WORDS];
         for (u32 i = 0; i < ARMD_CM_REGISTER_ARRAY_WORDS; ++i)
             r[i] = 0xEEEEEEEE;
         EXPECT_EQ(a.ADIv5_enterDebugState(&a, r), 1);
         EXPECT_EQ(r[19], 0u);
         EXPECT_EQ(a.ADIv5_exitDebugState(&a, r, 1), 1);
     }, {"4b", "4c 01" + std::string(160, '0')}},
    {"ADIv5 SWD and ports after 2.12", 2, 13, "01000000", [](_armd_t &a) {
         EXPECT_EQ(a.ADIv5_enableSWD(&a, 1), 1);
         a.ADIv5_resetDP(&a);
         a.ADIv5_setAPnotDP(&a, 1);
     }, {"5a 01000000", "5b", "5c 01000000"}},
    {"ADIv5 SWD and ports up to 2.12", 2, 12, "", [](_armd_t &a) {
         try {
             a.ADIv5_enableSWD(&a, 1);
             ADD_FAILURE() << "no exception";
         } catch (const HException &e) {
             EXPECT_STREQ(e.what(), "SWD not supported");
         }
         EXPECT_EQ(a.ADIv5_enableSWD(&a, 0), 1);
         a.ADIv5_resetDP(&a);
         a.ADIv5_setAPnotDP(&a, 1);
         a.ADIv5_setAPnotDP(&a, 0);
     }, {"14 01", "17 06000000", "52", "1c 0b", "1c 0a"}},
    {"ADIv5 core registers after 2.13", 2, 14, "78563412 01000000 01000000 11000000 22000000 01000000 01000000", [](_armd_t &a) {
         u32 v = 0;
         EXPECT_EQ(a.ADIv5_getCoreRegister(&a, 15, &v), 1);
         EXPECT_EQ(v, 0x12345678u);
         EXPECT_EQ(a.ADIv5_setCoreRegister(&a, 15, 0x101), 1);
         u32 two[2] = {};
         EXPECT_EQ(a.ADIv5_getRegister2(&a, 0xC, 2, two), 1);
         EXPECT_EQ(two[1], 0x22u);
         EXPECT_EQ(a.ADIv5_setRegister2(&a, 0xC, 2, two), 1);
     }, {"5f 0f000000", "60 0f000000 01010000", "61 0c000000 02000000", "62 0c000000 02000000",
         "1100000022000000"}},
    {"ADIv5_setRegister2 up to 2.13 is the default over request 66", 2, 13, "01000000 01000000", [](_armd_t &a) {
         const u32 two[2] = {5, 6};
         EXPECT_EQ(a.ADIv5_setRegister2(&a, 0xC, 2, two), 2);
     }, {"42 0c000000 05000000", "42 0c000000 06000000"}},
    // Multi-connection driver.
    {"claim and release", 2, 14, "", [](_armd_t &a) {
         ARMD_initRemoteMulticonnDriver(&a);
         a.claimInterface(&a);
         a.releaseInterface(&a);
     }, {"53", "54"}},
};

TEST(RemoteProtocol, FramesOnTheWireEqualTheGoldenFrames)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Remote r(c.major, c.minor);
        r.link->reply(hex(c.reply));
        c.call(r.a);
        std::vector<Bytes> expected;
        for (const std::string &w : c.writes)
            expected.push_back(hex(w));
        EXPECT_EQ(r.link->m_writes, expected);
        if (c.check)
            c.check(r.a);
        EXPECT_TRUE(r.link->m_replies.empty()) << "reply bytes left unread";
        EXPECT_LE(r.link->m_infoRequests, 1);
    }
}

TEST(RemoteProtocol, BitStreamLimitsAndUnsupportedRequests)
{
    struct Limit {
        const char *name;
        unsigned major, minor;
        std::function<void(_armd_t &)> call;
        const char *message;
    };
    static u8 big[1100];
    const Limit limits[] = {
        {"600 bits on 2.5", 2, 5, [](_armd_t &a) { a.shiftInOut(&a, 600, 1, big, nullptr, 0); }, "ARMD_shiftInOut scan too long"},
        {"513 bits on 2.9", 2, 9, [](_armd_t &a) { a.shiftInOut(&a, 171, 3, big, big, 0); }, "ARMD_shiftInOut scan too long"},
        {"8193 bits on 2.10", 2, 10, [](_armd_t &a) { a.shiftInOut2(&a, 8193, 1, big, nullptr, 0); }, "ARMD_shiftInOut scan too long"},
        {"shiftInOut before 2.2", 2, 1, [](_armd_t &a) { a.shiftInOut(&a, 8, 1, big, nullptr, 0); }, "ARMD_shiftInOut function not supported"},
        {"Pause flag up to 2.9", 2, 9, [](_armd_t &a) { a.shiftInOut2(&a, 8, 1, big, nullptr, 2); }, "ARMD_shiftInOut2 function not supported"},
        {"request 64 beyond one frame", 2, 1, [](_armd_t &a) { a.shiftInOutDR(&a, 505, 1, big, nullptr); }, "ARMD_shiftInOut scan too long"},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.name);
        Remote r(l.major, l.minor);
        try {
            l.call(r.a);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), l.message);
        }
        EXPECT_TRUE(r.link->m_writes.empty());
    }
    {
        Remote r(2, 10);
        EXPECT_EQ(r.a.maxShiftInOutBits(&r.a), 8192);
        // 8192 bits on 2.10 is one request with 1024 data bytes.
        r.a.shiftInOut2(&r.a, 1024, 8, big, nullptr, 0);
        ASSERT_EQ(r.link->m_writes.size(), 1u);
        EXPECT_EQ(r.link->m_writes[0].size(), 10u + 1024u);
    }
    // (The version is one per process: each handle here starts with a fresh initialisation.)
    Remote old(2, 9);
    EXPECT_EQ(old.a.maxShiftInOutBits(&old.a), 512);
}

TEST(RemoteProtocol, OpenAndCloseFreeTheLink)
{
    {
        // An adapter that answers 0x00 first.
        Remote r(2, 14);
        const int before = ScriptedLink::s_deleted;
        r.link->reply(Bytes(64, 0));
        _armd_params_t p{};
        try {
            r.a.open(&r.a, nullptr, &p, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "unexpected response from open command");
        }
        EXPECT_EQ(r.a.link, nullptr);
        EXPECT_EQ(ScriptedLink::s_deleted, before + 1);
    }
    {
        // A short reply to open.
        Remote r(2, 14);
        r.link->m_shortReplies = true;
        r.link->reply(Bytes{0xEF});
        _armd_params_t p{};
        try {
            r.a.open(&r.a, nullptr, &p, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "hardware error: target JTAG adapter data link read timed out");
        }
        EXPECT_EQ(r.a.link, nullptr);
    }
    {
        Remote r(2, 14);
        const int before = ScriptedLink::s_deleted;
        EXPECT_EQ(r.a.close(&r.a), 1);
        EXPECT_EQ(r.a.link, nullptr);
        EXPECT_EQ(ScriptedLink::s_deleted, before + 1);
        EXPECT_EQ(r.a.close(&r.a), 0) << "no link";
    }
    {
        // A failing close still frees the link and reports 0 without throwing.
        Remote r(2, 14);
        r.link->m_throwOnWrite = true;
        EXPECT_EQ(r.a.close(&r.a), 0);
        EXPECT_EQ(r.a.link, nullptr);
    }
}

TEST(RemoteProtocol, TransportFailures)
{
    {
        Remote r(2, 14);
        r.link->m_writeTakes = 3;
        try {
            r.a.setICEBreakerRegister(&r.a, 8, 1);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "hardware error: target JTAG adapter data link write timed out");
        }
    }
    {
        Remote r(2, 14);
        r.link->m_shortReplies = true;
        r.link->reply(Bytes{1, 2});
        try {
            r.a.getICEBreakerRegister(&r.a, 1);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "hardware error: target JTAG adapter data link read timed out");
        }
    }
    {
        // A count beyond the request would overrun the caller's buffer.
        Remote r(2, 14);
        r.link->reply(hex("05000000"));
        u32 two[2];
        try {
            r.a.commReadWords(&r.a, 2, two);
            ADD_FAILURE() << "no exception";
        } catch (const HException &e) {
            EXPECT_STREQ(e.what(), "hardware error: target JTAG adapter sent more data than requested");
        }
    }
    {
        // getConnectionState: a failed write, a short reply, a throwing link: -2, no exception.
        Remote r(2, 14);
        r.link->m_writeTakes = 0;
        EXPECT_EQ(r.a.getConnectionState(&r.a), -2);
        r.link->m_writeTakes = -1;
        r.link->m_shortReplies = true;
        r.link->reply(Bytes{1});
        EXPECT_EQ(r.a.getConnectionState(&r.a), -2);
        r.link->m_throwOnWrite = true;
        EXPECT_EQ(r.a.getConnectionState(&r.a), -2);
    }
    {
        // A handle without a link reports it instead of crashing.
        Remote r(2, 14);
        delete r.link;
        r.a.link = nullptr;
        EXPECT_THROW(r.a.setTMS(&r.a, 1), HException);
        EXPECT_EQ(r.a.getConnectionState(&r.a), -2);
    }
}

TEST(RemoteProtocol, VersionIsAskedOncePerProcessUntilTheNextInitialisation)
{
    Remote r(2, 10);
    u32 major = 0, minor = 0;
    EXPECT_STREQ(r.a.getInterfaceVersion(&r.a, &major, &minor), "Remote adapter");
    EXPECT_EQ(major, 2u);
    EXPECT_EQ(minor, 10u);
    r.a.executeDataInThumb(&r.a, 0);
    EXPECT_EQ(r.link->m_infoRequests, 1);
    // A second handle of the same process shares the cache...
    _armd_t other;
    std::memset(&other, 0, sizeof other);
    ARMD_init(&other);
    std::memcpy(&other, &r.a, sizeof other);
    other.getInterfaceVersion(&other, nullptr, nullptr);
    EXPECT_EQ(r.link->m_infoRequests, 1);
    // ...until an initialisation clears it.
    ARMD_initRemoteDriver(&other);
    other.getInterfaceVersion(&other, nullptr, nullptr);
    EXPECT_EQ(r.link->m_infoRequests, 2);
    EXPECT_EQ(r.a.getOperatingVoltage(&r.a), -1);
}

TEST(RemoteProtocol, AfterAndUpTo)
{
    struct Row {
        u32 major, minor, m, n;
        bool after;
    };
    const Row rows[] = {
        {2, 6, 2, 5, true}, {2, 5, 2, 5, false}, {1, 9, 2, 5, false}, {3, 0, 2, 5, true},
        {2, 10, 2, 9, true}, {2, 13, 2, 13, false}, {2, 14, 2, 13, true}, {3, 0, 2, 13, true},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ARMD_REMOTE_versionAfter(r.major, r.minor, r.m, r.n), r.after)
            << r.major << "." << r.minor << " after " << r.m << "." << r.n;
}

} // namespace
