/*
 * Exercises load files, their sections and lists of files on small contents held in memory.
 * FakeLoadFile builds its sections from vectors when loadFileSections first needs them, and its
 * counter shows when they are kept and when they are created again. Patches lie over a section's
 * bytes without changing them, and comparing or joining sections uses the unpatched bytes. Several
 * cases sit at the top of the 32-bit address space, where address plus length wraps to 0.
 */
#include "expr/loadfile/AddressRanges.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A load file whose sections are given by the test; counts how often they are created.
class FakeLoadFile : public StandardLoadFile
{
public:
    struct SectionBytes { uint32_t address; std::vector<uint8_t> bytes; };

    explicit FakeLoadFile(std::vector<SectionBytes> sections, bool *destroyed = nullptr)
        : m_contents(std::move(sections)), m_destroyed(destroyed) {}
    ~FakeLoadFile() override
    {
        // The flag outlives the object, so a test can tell whether a list deleted the file or left
        // it alone.
        if (m_destroyed)
            *m_destroyed = true;
    }

    bool hasLoadAddress() const override { return true; }
    void setLoadAddress(uint32_t) override {}
    bool createLoadFileSections() override
    {
        // Counted before the failure check, so a failed attempt counts as well.
        ++creations;
        if (failCreation)
            return false;
        // A section points at the bytes it is given and does not copy them, as the patch test
        // shows by comparing pointers, so m_contents must stay unchanged while the sections exist.
        for (const SectionBytes &s : m_contents)
            m_sections.add(new StandardLoadFileSection("s", s.address, uint32_t(s.bytes.size()), s.bytes.data()));
        return true;
    }

    int creations = 0;
    bool failCreation = false;

private:
    std::vector<SectionBytes> m_contents;
    bool *m_destroyed;
};

std::vector<uint8_t> bytes(size_t n, uint8_t first)
{
    std::vector<uint8_t> v(n);
    // The cast keeps the low eight bits; bytes(0x10, 0x80) gives 0x80 to 0x8F.
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(first + i);
    return v;
}

TEST(LoadFileModel, FindMatchesWholeRangesWithoutWrapping)
{
    LoadFileSections sections;
    std::vector<uint8_t> a = bytes(0x10, 0), b = bytes(0x10, 0), top = bytes(0x10, 0);
    auto *sa = new StandardLoadFileSection("a", 0x100, 0x10, a.data());
    auto *sb = new StandardLoadFileSection("b", 0x110, 0x10, b.data());
    auto *stop = new StandardLoadFileSection("top", 0xFFFFFFF0, 0x10, top.data());
    // Section 0 of length 16 would be hit by a 32-bit sum that wraps round to 0x10.
    auto *szero = new StandardLoadFileSection("zero", 0, 0x10, a.data());
    // The order of adding matters, because find returns the first section that fits: 0x110 with
    // length 0 is both the end of sa and the start of sb, and sa was added first.
    sections.add(szero);
    sections.add(sa);
    sections.add(sb);
    sections.add(stop);

    struct Case { uint32_t address, length; LoadFileSectionInterface *expected; };
    const Case cases[] = {
        {0x100, 0, sa},  {0x10F, 1, sa},  {0x110, 0, sa}, // end address matches the first section
        {0x111, 0, sb},  {0x108, 0x10, nullptr},         // straddles two adjacent sections
        {0xFFFFFFF0, 0x10, stop}, {0xFFFFFFF0, 0x20, nullptr}, {0xFFFFFFFF, 2, nullptr},
        {0x120, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << "+" << c.length);
        EXPECT_EQ(sections.find(c.address, c.length), c.expected);
    }
    EXPECT_EQ(sections.firstSectionStartAddress(), 0u);
    // This is the sum of the four section lengths, 4 * 0x10, and not the span from the lowest to
    // the highest address.
    EXPECT_EQ(sections.length(), 0x40u);
    sections.sort();
    EXPECT_EQ(sections.sections().first(), szero);
    EXPECT_EQ(sections.sections().last(), stop);
}

TEST(LoadFileModel, PatchesOverlayButNeverChangeTheBytes)
{
    std::vector<uint8_t> store = bytes(8, 1);
    StandardLoadFileSection s("s", 0x1000, 8, store.data());
    std::vector<uint8_t> copy = store;
    StandardLoadFileSection same("t", 0x1000, 8, copy.data());
    EXPECT_EQ(s.data(true), store.data()); // no patch yet

    uint8_t *patch = s.createPatch();
    // A second call has to return the existing patch, or edits already made would be lost.
    EXPECT_EQ(s.createPatch(), patch);
    patch[2] = 0xBE;
    EXPECT_EQ(s.data(true)[2], 0xBE);
    // The bytes count up from 1, so index 2 still holds 3 beneath the patch.
    EXPECT_EQ(s.data(false)[2], 3);
    // The names "s" and "t" differ too, so the name plays no part in equality.
    EXPECT_TRUE(s == same); // unpatched bytes are compared
    copy[7] = 0;
    EXPECT_FALSE(s == same);
    s.clearPatch();
    EXPECT_EQ(s.data(true), store.data());

    StandardLoadFileSection noBytes("n", 0x1000, 8, nullptr);
    StandardLoadFileSection otherNoBytes("m", 0x1000, 8, nullptr);
    // Without bytes, equal address and length are enough; a section with bytes and one without are
    // never treated as equal here, even over the same range.
    EXPECT_TRUE(noBytes == otherNoBytes);
    EXPECT_FALSE(noBytes == s);
    EXPECT_FALSE(StandardLoadFileSection("x", 0x1001, 8, store.data()) == s);
}

TEST(LoadFileModel, MakeContiguousFillsGapsFromUnpatchedBytes)
{
    std::vector<uint8_t> lo = bytes(0x10, 0x10), hi = bytes(0x10, 0x80), over = {0xAA, 0xBB};
    // The third section covers 0x10E and 0x10F, the last two bytes of the first. The joined range
    // runs from 0x100 up to 0x210, which gives the length 0x110 expected below.
    FakeLoadFile file({{0x100, lo}, {0x200, hi}, {0x10E, over}});
    file.loadFileSections().sections()[0]->createPatch()[0] = 0x55;
    file.makeContiguous(0xFF);

    const auto &list = file.loadFileSections().sections();
    ASSERT_EQ(list.size(), 1);
    EXPECT_STREQ(list[0]->name(), "Contiguous section");
    EXPECT_EQ(list[0]->address(), 0x100u);
    ASSERT_EQ(list[0]->length(), 0x110u);
    const uint8_t *d = list[0]->data(false);
    EXPECT_EQ(d[0], 0x10);   // the patch is ignored
    EXPECT_EQ(d[0xD], 0x1D);
    EXPECT_EQ(d[0xE], 0xAA); // the later section wins where sections overlap
    EXPECT_EQ(d[0xF], 0xBB);
    for (uint32_t i = 0x10; i < 0x100; ++i)
        ASSERT_EQ(d[i], 0xFF) << i;
    // Offset 0x10F is address 0x20F, the last byte of the second section: 0x80 + 0x0F.
    EXPECT_EQ(d[0x10F], 0x8F);
    // Joining replaces the sections in place and must not make the file create them again.
    EXPECT_EQ(file.creations, 1);

    FakeLoadFile empty({});
    empty.makeContiguous(0);
    EXPECT_TRUE(empty.loadFileSections().sections().isEmpty());
}

TEST(LoadFileModel, MakeContiguousAtTheTopOfTheAddressSpaceAndItsLimit)
{
    // The last section ends exactly at 4 GiB: a 32-bit end of 0 would leave the file as it is.
    std::vector<uint8_t> a = bytes(0x10, 0), b = bytes(0x10, 0x40);
    FakeLoadFile top({{0xFFFFFF00, a}, {0xFFFFFFF0, b}});
    top.makeContiguous(0xEE);
    const auto &list = top.loadFileSections().sections();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->address(), 0xFFFFFF00u);
    ASSERT_EQ(list[0]->length(), 0x100u);
    // Offsets 0x10 to 0xEF lie between the two sections and hold the fill byte.
    EXPECT_EQ(list[0]->data(false)[0x20], 0xEE);
    EXPECT_EQ(list[0]->data(false)[0xFF], 0x4F);

    // Flash and RAM of a microcontroller are 384 MiB apart: refuse instead of allocating.
    FakeLoadFile far({{0x08000000, a}, {0x20000000, b}});
    try {
        far.makeContiguous(0);
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_TRUE(e.message().startsWith("cannot make a contiguous image")) << e.what();
    }
    EXPECT_EQ(far.loadFileSections().sections().size(), 2); // unchanged
}

TEST(LoadFileModel, SectionsAreCreatedOnceAndAgainAfterInvalidation)
{
    std::vector<uint8_t> a = bytes(4, 0);
    FakeLoadFile file({{0x10, a}});
    file.failCreation = true;
    try {
        file.loadFileSections();
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "cannot read sections from load file");
    }
    // A failed creation must not count as loaded, otherwise the next call would hand out an empty
    // list instead of trying again.
    EXPECT_FALSE(file.isLoaded());
    file.failCreation = false;
    file.loadFileSections();
    file.sortLoadFileSections();
    // One failed and one successful creation; sorting works on the sections already there.
    EXPECT_EQ(file.creations, 2);
    file.loadFileSections().sections()[0]->createPatch();
    file.clearPatches();
    const LoadFileSectionInterface *s = file.loadFileSections().sections()[0];
    // These are pointers: with no patch left, both calls return the same address.
    EXPECT_EQ(s->data(true), s->data(false));
    // The section behind s may be gone after this, so it must not be used any more.
    file.invalidateLoadFileSections();
    EXPECT_FALSE(file.isLoaded());
    // One section and not two shows that the old ones were removed before the new ones were added.
    EXPECT_EQ(file.loadFileSections().sections().size(), 1);
    EXPECT_EQ(file.creations, 3);
}

TEST(LoadFileModel, ExpandingSectionGrowsAtItsEnd)
{
    ExpandingLoadFileSection s("", 0x2000);
    EXPECT_EQ(s.length(), 0u);
    // expand(n) lengthens the section by n and returns the start of the new bytes, which are
    // filled at once before the section grows again.
    for (int i = 0; i < 1000; ++i)
        *s.expand(1) = uint8_t(i);
    std::memcpy(s.expand(3), "xyz", 3);
    ASSERT_EQ(s.length(), 1003u);
    // 999 does not fit in a byte; both sides hold 231.
    EXPECT_EQ(s.data(false)[999], uint8_t(999));
    EXPECT_EQ(std::memcmp(s.data(false) + 1000, "xyz", 3), 0);
}

TEST(LoadFileModel, ListSortsByFirstSectionAndFindsOverlapsBetweenFiles)
{
    std::vector<uint8_t> b16 = bytes(16, 0);
    bool destroyedOwned = false, destroyedBorrowed = false;
    auto *high = new FakeLoadFile({{0x2000, b16}, {0x1800, b16}}, &destroyedOwned);
    // This file lives on the stack and is added below with false, so the list must not delete it.
    FakeLoadFile low({{0x1000, b16}, {0x1008, b16}}, &destroyedBorrowed); // overlaps itself only
    {
        LoadFileList list;
        list.add(high, "high.hex", true);
        list.add(&low, "low.hex", false);
        EXPECT_FALSE(list.overlap());
        list.sort();
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.items()[0].loadFile, &low);
        EXPECT_EQ(list.items()[1].name, "high.hex");
        EXPECT_EQ(high->loadFileSections().firstSectionStartAddress(), 0x1800u); // sorted
    }
    EXPECT_TRUE(destroyedOwned);
    EXPECT_FALSE(destroyedBorrowed);
    EXPECT_EQ(low.loadFileSections().sections().size(), 2); // still usable

    // Ranges exclude their end: 16 bytes at 0x100 stop before 0x110, so a file at 0x10F shares one
    // byte and one at 0x110 merely touches. In the fourth case 0x0F8 to 0x107 reaches back into
    // the first file, so comparing neighbours in the list would not be enough.
    struct Case { const char *name; std::vector<std::vector<FakeLoadFile::SectionBytes>> files; bool overlap; };
    const Case cases[] = {
        {"one file overlapping itself", {{{0x100, b16}, {0x108, b16}}}, false},
        {"one shared byte", {{{0x100, b16}}, {{0x10F, b16}}}, true},
        {"touching", {{{0x100, b16}}, {{0x110, b16}}}, false},
        {"third hits first", {{{0x100, b16}}, {{0x200, b16}}, {{0x0F8, b16}}}, true},
        {"empty section at a used address", {{{0x100, b16}}, {{0x108, {}}}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadFileList list;
        // Files are passed with true, so the list deletes them at the end of the iteration.
        for (const auto &f : c.files)
            list.add(new FakeLoadFile(f), "f", true);
        EXPECT_EQ(list.overlap(), c.overlap);
    }
}

} // namespace
