#include "ide/targetviews/core/MemoryUsageModel.h"

#include "debugger/ObjectFileInterface.h"
#include "expr/loadfile/AddressRanges.h"

#include <algorithm>
#include <memory>

namespace MemoryUsage {

void addRange(std::vector<MeterRange> &ranges, unsigned start, unsigned length, unsigned limit)
{
    const quint64 end = quint64(start) + length;
    const quint64 below = std::min<quint64>(end, limit);
    if (below > start)
        ranges.push_back({start, unsigned(below - start), MeterRange::Green});
    const quint64 from = std::max<quint64>(start, limit);
    if (end > from)
        ranges.push_back({unsigned(from), unsigned(end - from), MeterRange::Red});
}

namespace {

QString addressText(unsigned address)
{
    return QStringLiteral("0x") + QString::asprintf("%08x", address);
}

} // namespace

std::vector<MeterItem> build(const std::vector<SegmentInformation *> &segmentList,
                             const std::vector<SectionInformation *> &sectionList, SizeUnitFormat units)
{
    std::vector<SegmentInformation *> segments = segmentList;
    std::stable_sort(segments.begin(), segments.end(),
                     [](const SegmentInformation *a, const SegmentInformation *b) { return a->start() < b->start(); });
    std::vector<SectionInformation *> pending = sectionList;
    std::vector<MeterItem> items;
    for (const SegmentInformation *segment : segments) {
        const unsigned full = std::max(segment->size(), segment->used());
        const quint64 begin = segment->start();
        const quint64 end = begin + full;
        std::vector<SectionInformation *> mine;
        for (auto it = pending.begin(); it != pending.end();) {
            if ((*it)->addressSpace() == segment->addressSpace() && (*it)->start() >= begin && (*it)->start() < end) {
                mine.push_back(*it);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        std::stable_sort(mine.begin(), mine.end(),
                         [](const SectionInformation *a, const SectionInformation *b) { return a->start() < b->start(); });
        unsigned measure = segment->used();
        if (!mine.empty()) {
            AddressRanges covered;
            for (const SectionInformation *s : mine)
                if (s->size() != 0) // an empty section covers nothing
                    covered.add(s->start(), s->start() + s->size() - 1, true);
            measure = covered.length(false);
        }
        MeterItem item;
        item.name = segment->name();
        item.addressText = addressText(segment->start());
        const unsigned size = segment->size();
        if (measure > size)
            item.usageText = bSize(measure - size, units, true) + QStringLiteral(" over ") + bSize(size, units, true);
        else
            item.usageText = bSize(size - measure, units, true) + QStringLiteral(" free of ") + bSize(size, units, true);
        item.total = full;
        if (mine.empty()) {
            addRange(item.ranges, 0, segment->used(), size);
        } else {
            for (const SectionInformation *s : mine) {
                const unsigned offset = s->start() - segment->start();
                addRange(item.ranges, offset, s->size(), size);
                MeterItem child;
                child.name = s->name();
                child.addressText = addressText(s->start());
                child.usageText = bSize(s->size(), units, true) + QStringLiteral(" used");
                child.total = full;
                addRange(child.ranges, offset, s->size(), size);
                item.sections.push_back(std::move(child));
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<MeterItem> build(ObjectFileInterface *file, SizeUnitFormat units)
{
    if (!file)
        return {};
    std::vector<SegmentInformation *> segments;
    std::vector<SectionInformation *> sections;
    struct Free
    {
        std::vector<SegmentInformation *> &a;
        std::vector<SectionInformation *> &b;
        ~Free()
        {
            for (auto *p : a)
                delete p;
            for (auto *p : b)
                delete p;
        }
    } free{segments, sections};
    file->getSegments(segments);
    file->getSections(sections);
    return build(segments, sections, units);
}

} // namespace MemoryUsage
