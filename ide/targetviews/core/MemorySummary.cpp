#include "ide/targetviews/core/MemorySummary.h"

#include <algorithm>

namespace memorysummary {

void addRange(Region &region, uint64_t start, uint64_t size, uint64_t limit)
{
    if (start < limit) {
        const uint64_t d = start + size <= limit ? size : limit - start;
        if (d != 0) {
            region.ranges.append({uint32_t(start), uint32_t(d), Qt::green});
            start += d;
            size -= d;
        }
    }
    if (size != 0)
        region.ranges.append({uint32_t(start), uint32_t(size), Qt::red});
}

QList<Region> regions(std::vector<Segment> segments, std::vector<Section> sections)
{
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment &a, const Segment &b) { return a.start < b.start; });
    QList<Region> out;
    for (const Segment &segment : segments) {
        const uint64_t extent = std::max(segment.used, segment.size);
        const uint64_t begin = segment.start;
        std::vector<Section> taken;
        for (auto it = sections.begin(); it != sections.end();) {
            if (it->addressSpace == segment.addressSpace && begin <= it->start && it->start < begin + extent) {
                taken.push_back(*it);
                it = sections.erase(it);
            } else {
                ++it;
            }
        }
        Region region;
        region.name = segment.name;
        region.size = uint32_t(extent);
        if (taken.empty()) {
            addRange(region, 0, segment.used, segment.size);
        } else {
            std::stable_sort(taken.begin(), taken.end(),
                             [](const Section &a, const Section &b) { return a.start < b.start; });
            uint64_t used = 0;
            for (const Section &s : taken)
                used += s.size;
            region.used = uint32_t(std::min<uint64_t>(used, UINT32_MAX));
            for (const Section &s : taken)
                addRange(region, s.start - segment.start, s.size, segment.size);
        }
        if (!region.ranges.isEmpty())
            out.append(region);
    }
    return out;
}

} // namespace memorysummary
