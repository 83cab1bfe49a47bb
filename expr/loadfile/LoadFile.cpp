/*
 * Keeps program images as sections of target bytes and provides what a download needs from them:
 * lookup, address ranges, sorting, joining and an overlap test. Sections are reached through
 * loadFileSections(), which creates them on first use and hands out the same object until
 * invalidateLoadFileSections() drops them. Sorting, joining and the overlap test go through it, so
 * each may create sections and throw HException. Patches lie beside the original bytes; comparing
 * and joining ask for data(false) and so ignore them.
 */
#include "expr/loadfile/LoadFile.h"

#include "expr/loadfile/AddressRanges.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"

#include <algorithm>
#include <cstring>

bool LoadFileSectionInterface::operator==(const LoadFileSectionInterface &other) const
{
    if (address() != other.address() || length() != other.length())
        return false;
    const uint8_t *a = data(false);
    const uint8_t *b = other.data(false);
    // Two sections without bytes are equal, one with and one without are not. Past this test both
    // pointers are valid for memcmp.
    if (!a || !b)
        return !a && !b;
    return length() == 0 || std::memcmp(a, b, length()) == 0;
}

StandardLoadFileSection::StandardLoadFileSection(const char *name, uint32_t address, uint32_t length,
                                                 const uint8_t *data)
    : m_name(name ? name : "")
    , m_address(address)
    , m_length(length)
    , m_data(data)
{
}

StandardLoadFileSection::~StandardLoadFileSection() = default;

const uint8_t *StandardLoadFileSection::data(bool patched) const
{
    return patched && m_patch ? m_patch.get() : m_data;
}

uint8_t *StandardLoadFileSection::createPatch()
{
    // An existing patch is returned as it is, so changes already written to it survive a second
    // call.
    if (!m_patch) {
        // Allocate first: on an exhausted heap the section stays unchanged.
        std::unique_ptr<uint8_t[]> patch(new uint8_t[m_length ? m_length : 1]);
        if (m_data && m_length)
            std::memcpy(patch.get(), m_data, m_length);
        m_patch = std::move(patch);
    }
    return m_patch.get();
}

void StandardLoadFileSection::clearPatch()
{
    m_patch.reset();
}

ExpandingLoadFileSection::ExpandingLoadFileSection(const char *name, uint32_t address)
    : StandardLoadFileSection(name, address, 0, nullptr)
{
}

uint8_t *ExpandingLoadFileSection::expand(uint32_t n)
{
    // The vector grows geometrically, so a section built record by record is copied only
    // a logarithmic number of times.
    m_store.resize(m_store.size() + n);
    m_patch.reset();
    m_length += n;
    // resize() may have moved the bytes, so the base class pointer is taken anew after every
    // growth.
    m_data = m_store.data();
    // m_length already includes n here: growing 16 bytes by 4 makes it 20, and the new bytes start
    // at offset 16.
    return m_store.data() + (m_length - n);
}

void ExpandingLoadFileSection::trim()
{
    // Only when most of it is unused: the copy then costs less than the room it frees.
    if (m_store.capacity() / 2 > m_store.size()) {
        m_store.shrink_to_fit();
        // Shrinking may move the bytes too. With room for 100, a section of 40 bytes gets here (50
        // > 40), one of 50 does not.
        m_data = m_store.data();
    }
}

LoadFileSections::~LoadFileSections()
{
    qDeleteAll(m_sections);
}

LoadFileSectionInterface *LoadFileSections::find(uint32_t address, uint32_t length) const
{
    // 64-bit ends: a section or a query that reaches the top of the address space must not
    // wrap around to 0.
    const uint64_t end = uint64_t(address) + length;
    for (LoadFileSectionInterface *s : m_sections) {
        // One section must hold the whole query. With 16 bytes at 0x1000, a query for 4 bytes at
        // 0x100C ends at 0x1010 and matches; 5 bytes do not, even if another section follows on
        // directly.
        if (s->address() <= address && end <= uint64_t(s->address()) + s->length())
            return s;
    }
    return nullptr;
}

uint32_t LoadFileSections::firstSectionStartAddress() const
{
    // The first in list order, which is the lowest address only after sort().
    return m_sections.isEmpty() ? 0 : m_sections.first()->address();
}

uint32_t LoadFileSections::length() const
{
    // Gaps between sections do not count, and bytes that two sections both cover count twice.
    uint32_t sum = 0;
    for (const LoadFileSectionInterface *s : m_sections)
        sum += s->length();
    return sum;
}

uint32_t LoadFileSections::eelength() const
{
    uint32_t sum = 0;
    for (const LoadFileSectionInterface *s : m_eeSections)
        sum += s->length();
    return sum;
}

void LoadFileSections::getSectionAddressRanges(AddressRanges &ranges) const
{
    for (const LoadFileSectionInterface *s : m_sections) {
        // Also keeps length() - 1 below from wrapping to 0xFFFFFFFF.
        if (s->length() == 0)
            continue;
        // A section running past 0xFFFFFFFF puts its remaining bytes at the bottom of the
        // address space: one range for each part, never one reversed range over the rest.
        const uint64_t last = uint64_t(s->address()) + (s->length() - 1);
        // For 0x20 bytes at 0xFFFFFFF0, last is 0x10000000F: the ranges are 0xFFFFFFF0 to
        // 0xFFFFFFFF and 0 to 0xF.
        if (last > 0xFFFFFFFFu) {
            ranges.add(s->address(), 0xFFFFFFFFu, false);
            ranges.add(0, uint32_t(last), false);
        } else {
            ranges.add(s->address(), uint32_t(last), false);
        }
    }
}

void LoadFileSections::sort()
{
    auto byAddress = [](const LoadFileSectionInterface *a, const LoadFileSectionInterface *b) {
        return a->address() < b->address();
    };
    // std::sort is not stable, so sections with equal addresses may change places.
    std::sort(m_sections.begin(), m_sections.end(), byAddress);
    std::sort(m_eeSections.begin(), m_eeSections.end(), byAddress);
}

void LoadFileSections::clear()
{
    qDeleteAll(m_sections);
    // qDeleteAll leaves the dangling pointers in the list; without this the destructor would
    // delete them again.
    m_sections.clear();
}

LoadFileInterface::~LoadFileInterface() = default;

LoadFileSections &LoadFileInterface::loadFileSections()
{
    if (!m_loaded) {
        if (!createLoadFileSections())
            throw HException("cannot read sections from load file");
        // Set only after success, so a failed creation is tried again on the next call.
        m_loaded = true;
    }
    return m_sections;
}

void LoadFileInterface::sortLoadFileSections()
{
    loadFileSections().sort();
}

void LoadFileInterface::clearPatches()
{
    // Uses m_sections directly, so that clearing patches never causes sections to be created.
    for (LoadFileSectionInterface *s : m_sections.sections())
        s->clearPatch();
    for (LoadFileSectionInterface *s : m_sections.eeSections())
        s->clearPatch();
}

void LoadFileInterface::invalidateLoadFileSections()
{
    // Pointers to main sections obtained earlier dangle from here on; the EEPROM list stays as it
    // is.
    m_sections.clear();
    m_loaded = false;
}

void LoadFileInterface::makeContiguous(uint8_t fill)
{
    LoadFileSections &sections = loadFileSections();
    // 64-bit ends: a section that ends at 4 GiB must not make the end 0.
    uint64_t low = 0xFFFFFFFFu;
    uint64_t high = 0;
    for (const LoadFileSectionInterface *s : sections.sections()) {
        low = std::min<uint64_t>(low, s->address());
        high = std::max<uint64_t>(high, uint64_t(s->address()) + s->length());
    }
    // high equals low when there are only empty sections at one address; the list then stays
    // unchanged.
    if (sections.sections().isEmpty() || high == 0 || high <= low)
        return;
    const uint64_t size = high - low;
    // Checked before anything is changed, so the sections survive the exception. The limit also
    // makes the casts of size to 32 bits lossless.
    if (size > maxContiguousSpan) {
        throw HException(QStringLiteral("cannot make a contiguous image of 0x%1 bytes from 0x%2 to 0x%3: "
                                        "the sections are too far apart")
                             .arg(size, 0, 16)
                             .arg(low, 8, 16, QLatin1Char('0'))
                             .arg(high - 1, 8, 16, QLatin1Char('0')));
    }
    // The new section owns its bytes, so they live as long as the load file holds it.
    auto contiguous = std::make_unique<ExpandingLoadFileSection>("Contiguous section", uint32_t(low));
    uint8_t *bytes = contiguous->expand(uint32_t(size));
    // Filling everything first leaves fill in the gaps. Four bytes each at 0x1000 and 0x1008 give
    // a size of 12, the second section goes to offset 8, and offsets 4 to 7 keep fill.
    std::memset(bytes, fill, size_t(size));
    // Where sections overlap, the later one in the list wins.
    for (const LoadFileSectionInterface *s : sections.sections()) {
        if (const uint8_t *d = s->data(false); d && s->length())
            std::memcpy(bytes + (s->address() - low), d, s->length());
    }
    // Deletes the sources together with their patches, so it must come after the copying.
    sections.clear();
    sections.add(contiguous.release());
}

void StandardLoadFile::setEntryPoint(uint32_t address)
{
    m_entryPoint = address;
    // A separate flag, because 0 is a valid entry point.
    m_hasEntryPoint = true;
}

LoadFileListItem::LoadFileListItem(LoadFileInterface *loadFile, const char *name, bool owned)
    : loadFile(loadFile)
    , name(name ? name : "")
    , owned(owned)
{
}

LoadFileList::~LoadFileList()
{
    for (const LoadFileListItem &item : std::as_const(m_items)) {
        // Goes to the factory installed at this moment, which may be handed load files that an
        // earlier factory created. Files not owned are left to their owner.
        if (item.owned)
            LoadFileFactory::instance()->destroy(item.loadFile);
    }
}

void LoadFileList::add(LoadFileInterface *loadFile, const char *name, bool owned)
{
    m_items.append(LoadFileListItem(loadFile, name, owned));
}

void LoadFileList::sort()
{
    // Must come first: the comparison below reads the first section in list order. A file without
    // main sections counts as address 0.
    for (const LoadFileListItem &item : std::as_const(m_items))
        item.loadFile->sortLoadFileSections();
    std::sort(m_items.begin(), m_items.end(), [](const LoadFileListItem &a, const LoadFileListItem &b) {
        return a.loadFile->loadFileSections().firstSectionStartAddress()
             < b.loadFile->loadFileSections().firstSectionStartAddress();
    });
}

bool LoadFileList::overlap() const
{
    if (m_items.size() < 2)
        return false;
    AddressRanges accumulated;
    m_items.first().loadFile->loadFileSections().getSectionAddressRanges(accumulated);
    for (qsizetype i = 1; i < m_items.size(); ++i) {
        AddressRanges fresh;
        m_items[i].loadFile->loadFileSections().getSectionAddressRanges(fresh);
        // Each file is tested against all files before it and merged only afterwards, so
        // overlapping sections within one file are not reported.
        if (accumulated.isOccludedBy(fresh))
            return true;
        for (int r = 0; r < fresh.count(); ++r)
            accumulated.add(fresh.at(r).start(), fresh.at(r).end(), fresh.at(r).type(), false);
    }
    return false;
}
