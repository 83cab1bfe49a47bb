// The MMU walk over hand-built translation tables: sections, coarse and fine tables with
// large, small and tiny pages, faults, and block accesses split at page ends.
#include "arm/isa/ARMVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Physical memory as a sparse word map; records every physical call.
class FakeMemory : public ARM::VirtualMemory
{
public:
    unsigned control = 0;
    unsigned tableBase = 0x4000;
    unsigned faultStatus = 0xDEAD;
    unsigned faultAddress = 0xDEAD;
    std::map<unsigned, std::uint32_t> words;  // physical word address -> value
    std::vector<unsigned> failingAddresses;    // physical reads that fail
    std::vector<std::string> log;              // physical data accesses: "w 0x1000 2"

    unsigned getCP15Register(unsigned reg, unsigned) override
    {
        return reg == 1 ? control : reg == 2 ? tableBase : 0;
    }
    void setCP15Register(unsigned reg, unsigned, unsigned value) override
    {
        if (reg == 5)
            faultStatus = value;
        if (reg == 6)
            faultAddress = value;
    }
    bool fetchPhysicalShort(unsigned address, std::uint16_t *value) override
    {
        log.push_back("fetch16 " + hex(address));
        *value = 0x4770;
        return true;
    }
    bool fetchPhysicalWord(unsigned address, std::uint32_t *value) override
    {
        log.push_back("fetch32 " + hex(address));
        *value = 0xE1A00000;
        return true;
    }
    bool accessPhysicalBytes(bool write, unsigned address, unsigned count,
                             std::uint8_t *) override
    {
        log.push_back(std::string(write ? "w8 " : "r8 ") + hex(address) + " " +
                      std::to_string(count));
        return true;
    }
    bool accessPhysicalShorts(bool write, unsigned address, unsigned count,
                              std::uint16_t *) override
    {
        log.push_back(std::string(write ? "w16 " : "r16 ") + hex(address) + " " +
                      std::to_string(count));
        return true;
    }
    bool accessPhysicalWords(bool write, unsigned address, unsigned count,
                             std::uint32_t *buffer) override
    {
        for (unsigned f : failingAddresses)
            if (f == address)
                return false;
        if (!write && count == 1 && words.count(address)) {
            *buffer = words[address]; // a descriptor read
            return true;
        }
        if (!write && count == 1 && address >= tableBase && address < tableBase + 0x4000) {
            *buffer = 0; // unmapped first-level entry
            return true;
        }
        log.push_back(std::string(write ? "w32 " : "r32 ") + hex(address) + " " +
                      std::to_string(count));
        return true;
    }

    static std::string hex(unsigned v)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%X", v);
        return buf;
    }
    // The first-level entry for a virtual address.
    void firstLevel(unsigned virtualAddress, std::uint32_t descriptor)
    {
        words[tableBase + 4 * (virtualAddress >> 20)] = descriptor;
    }
};

TEST(VirtualMemory, MmuOffIsOnePhysicalCall)
{
    FakeMemory m;
    std::vector<std::uint32_t> buffer(1000000);
    EXPECT_TRUE(m.accessVirtualWords(false, 0x1234, 1000000, buffer.data()));
    EXPECT_EQ(m.log, std::vector<std::string>{"r32 0x1234 1000000"});
    unsigned physical = 0, left = 0;
    EXPECT_TRUE(m.translateAddress(4, 0x87654321, &physical, &left));
    EXPECT_EQ(physical, 0x87654321u);
    EXPECT_EQ(left, 0xFFFFFFFFu);
}

TEST(VirtualMemory, TranslatesEachDescriptorKind)
{
    FakeMemory m;
    m.control = 1;
    m.firstLevel(0x00100000, 0x80000C02);             // section
    m.firstLevel(0x00200000, 0x00008001 | (3 << 5));  // coarse table at 0x8000, domain 3
    m.firstLevel(0x00300000, 0x0000A003 | (5 << 5));  // fine table at 0xA000, domain 5
    // Coarse entries: index VA[19:12].
    for (unsigned i = 0; i < 16; ++i) // a large page fills 16 entries
        m.words[0x8000 + 4 * i] = 0x12340001; // 64 KB at 0x12340000
    m.words[0x8000 + 4 * 0x45] = 0x55555002; // small page at 0x55555000
    // Fine entries: index VA[19:10].
    m.words[0xA000 + 4 * 0x012] = 0x66666C03; // tiny page 1 KB at 0x66666C00
    m.words[0xA000 + 4 * 0x3FF] = 0x77777002; // small page in a fine table

    struct Case {
        unsigned virtualAddress, physical, left;
    };
    const Case cases[] = {
        {0x00112345, 0x80012345, 0xEDCBB},
        {0x00100000, 0x80000000, 0x100000},
        {0x00201234, 0x12341234, 0x10000 - 0x1234},
        {0x00245678, 0x55555678, 0x1000 - 0x678},
        {0x00304A10, 0x66666E10, 0x400 - 0x210},
        {0x003FFFFC, 0x77777FFC, 4},
    };
    for (const Case &c : cases) {
        unsigned physical = 0, left = 0;
        ASSERT_TRUE(m.translateAddress(1, c.virtualAddress, &physical, &left))
            << std::hex << c.virtualAddress;
        EXPECT_EQ(physical, c.physical) << std::hex << c.virtualAddress;
        EXPECT_EQ(left, c.left) << std::hex << c.virtualAddress;
    }
}

TEST(VirtualMemory, FaultsLeaveStatusAndAddress)
{
    struct Case {
        const char *name;
        unsigned control;
        unsigned accessSize;
        unsigned virtualAddress;
        unsigned status; // expected fault status register
    };
    const Case cases[] = {
        {"section translation fault", 1, 4, 0x00500000, 0x5},
        {"page translation fault with domain", 1, 4, 0x00201000, 0x37},
        {"first-level external abort", 1, 4, 0x00600000, 0xC},
        {"second-level external abort", 1, 4, 0x00700000, 0xE},
        {"alignment, halfword", 3, 2, 0x00100001, 0x1},
        {"alignment, word", 3, 4, 0x00100002, 0x1},
    };
    for (const Case &c : cases) {
        FakeMemory m;
        m.control = c.control;
        m.firstLevel(0x00100000, 0x00100002);
        m.firstLevel(0x00200000, 0x00008001 | (3 << 5));
        m.words[0x8000 + 4] = 0; // page 1 of the coarse table: fault
        m.failingAddresses.push_back(m.tableBase + 4 * 6);
        m.firstLevel(0x00700000, 0x00009001);
        m.failingAddresses.push_back(0x9000);
        unsigned physical = 0, left = 0;
        EXPECT_FALSE(m.translateAddress(c.accessSize, c.virtualAddress, &physical, &left))
            << c.name;
        EXPECT_EQ(m.faultStatus, c.status) << c.name;
        EXPECT_EQ(m.faultAddress, c.virtualAddress) << c.name;
    }
}

TEST(VirtualMemory, AlignmentIsCheckedForDataOnly)
{
    FakeMemory m;
    m.control = 3;
    m.firstLevel(0x00100000, 0x00100002);
    std::uint16_t h = 0;
    EXPECT_FALSE(m.accessVirtualShorts(false, 0x00100001, 1, &h));
    EXPECT_EQ(m.faultStatus, 1u);
    EXPECT_TRUE(m.fetchVirtualShort(0x00100001, &h));
    EXPECT_EQ(h, 0x4770);
    std::uint32_t w = 0;
    EXPECT_TRUE(m.fetchVirtualWord(0x00100002, &w));
    EXPECT_EQ(m.log, (std::vector<std::string>{"fetch16 0x100001", "fetch32 0x100002"}));
    m.control = 1; // checking off: unaligned data goes through
    EXPECT_TRUE(m.accessVirtualShorts(false, 0x00100001, 1, &h));
}

TEST(VirtualMemory, BlockAccessSplitsAtPageEnds)
{
    FakeMemory m;
    m.control = 1;
    m.firstLevel(0x00200000, 0x00008001);
    m.words[0x8000 + 4 * 0] = 0x10000002; // VA 0x200000 -> 0x10000000
    m.words[0x8000 + 4 * 1] = 0x30000002; // VA 0x201000 -> 0x30000000 (not contiguous)
    m.words[0x8000 + 4 * 2] = 0x20000002;

    std::uint32_t words[3] = {};
    EXPECT_TRUE(m.accessVirtualWords(true, 0x00200FFC, 3, words));
    EXPECT_EQ(m.log, (std::vector<std::string>{"w32 0x10000FFC 1", "w32 0x30000000 2"}));

    m.log.clear();
    std::uint8_t bytes[0x2001] = {};
    EXPECT_TRUE(m.accessVirtualBytes(false, 0x00200800, 0x2000, bytes));
    EXPECT_EQ(m.log, (std::vector<std::string>{"r8 0x10000800 2048", "r8 0x30000000 4096",
                                               "r8 0x20000000 2048"}));

    // A failure on a later page ends the transfer after the pages already done.
    m.log.clear();
    m.words[0x8000 + 4 * 1] = 0;
    std::uint16_t shorts[4] = {};
    EXPECT_FALSE(m.accessVirtualShorts(false, 0x00200FFC, 4, shorts));
    EXPECT_EQ(m.log, std::vector<std::string>{"r16 0x10000FFC 2"});
    EXPECT_EQ(m.faultStatus, 0x7u);
    EXPECT_EQ(m.faultAddress, 0x00201000u);

    m.log.clear();
    EXPECT_TRUE(m.accessVirtualWords(false, 0x00300000, 0, words)); // nothing to translate
    EXPECT_TRUE(m.log.empty());
}

TEST(VirtualMemory, FailedPhysicalTransferIsReportedAsFailure)
{
    // Within one page and across a page end: the physical access fails, so must the transfer.
    FakeMemory m;
    m.failingAddresses = {0x2000};
    std::uint32_t w[2] = {};
    EXPECT_FALSE(m.accessVirtualWords(false, 0x2000, 2, w));

    m.control = 1;
    m.firstLevel(0x00200000, 0x00008001);
    m.words[0x8000] = 0x10000002;
    m.words[0x8004] = 0x30000002;
    m.failingAddresses = {0x10000FFC};
    EXPECT_FALSE(m.accessVirtualWords(true, 0x00200FFC, 2, w));
    EXPECT_TRUE(m.log.empty()); // the second page is not reached after the failure
}

TEST(VirtualMemory, UnalignedUnitStraddlingAPageEndFailsInsteadOfLooping)
{
    FakeMemory m;
    m.control = 1; // alignment checking off
    m.firstLevel(0x00200000, 0x00008001);
    m.words[0x8000] = 0x10000002;
    m.words[0x8004] = 0x30000002;
    std::uint32_t w[2] = {};
    EXPECT_FALSE(m.accessVirtualWords(false, 0x00200FFE, 2, w));
    EXPECT_EQ(m.faultAddress, 0x00200FFEu);
}

TEST(VirtualMemory, SetFaultRegistersPacksDomainAndStatus)
{
    FakeMemory m;
    m.setFaultRegisters(0x1A, 0x17, 0x1234);
    EXPECT_EQ(m.faultStatus, 0xA7u);
    EXPECT_EQ(m.faultAddress, 0x1234u);
}

} // namespace
