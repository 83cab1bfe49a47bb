// The memory usage window's content without its widgets: one gauge per memory segment of the
// built program, and under it one per program section placed in the segment, with the usage
// texts and the coloured ranges of each gauge.
#pragma once

#include "foundation/TextUtils.h"

#include <QString>

#include <vector>

class ObjectFileInterface;
class SectionInformation;
class SegmentInformation;

struct MeterRange
{
    unsigned start = 0;  // offset in bytes on the gauge's scale
    unsigned length = 0; // bytes
    enum Colour { Green, Red } colour = Green; // within the segment's size, beyond it
    bool operator==(const MeterRange &o) const = default;
};

struct MeterItem
{
    QString name;
    QString addressText; // "0x" and the start as "%08x"
    QString usageText;
    unsigned long total = 0; // the gauge's full scale in bytes
    std::vector<MeterRange> ranges;
    std::vector<MeterItem> sections; // segment items only
};

namespace MemoryUsage {

// The part of [start, start + length) below limit as a green range, the part at or beyond it
// as a red one; empty parts are left out.
void addRange(std::vector<MeterRange> &ranges, unsigned start, unsigned length, unsigned limit);

// The segment items, by ascending start, from the segments and sections (not owned). A section
// belongs to the first segment of its address space whose span holds its start.
std::vector<MeterItem> build(const std::vector<SegmentInformation *> &segments,
                             const std::vector<SectionInformation *> &sections, SizeUnitFormat units);

// The same from a program's object-file interface (null: no items). The records it hands out
// are freed here.
std::vector<MeterItem> build(ObjectFileInterface *file, SizeUnitFormat units);

} // namespace MemoryUsage
