// The memory summary of a built program: one bar per memory segment, made of the program's
// sections placed in it, green up to the segment's size and red beyond it.
#pragma once

#include <Qt>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace memorysummary {

struct Segment
{
    QString name;
    QString addressSpace;
    uint32_t start = 0;
    uint32_t size = 0; // the segment's size
    uint32_t used = 0; // the bytes its used-end symbol says are taken
};

struct Section
{
    QString name;
    QString addressSpace;
    uint32_t start = 0;
    uint32_t size = 0;
};

struct Range
{
    uint32_t start = 0; // from the segment's start
    uint32_t size = 0;
    Qt::GlobalColor color = Qt::green;
};

struct Region
{
    QString name;
    uint32_t size = 0; // the larger of the segment's size and its used bytes
    uint32_t used = 0; // the sum of the sizes of its sections
    QList<Range> ranges;
};

// The part of [start, start + size) below limit as one green range, the rest as one red range.
void addRange(Region &region, uint64_t start, uint64_t size, uint64_t limit);

// The regions of the segments in address order: each takes the sections of its address space
// that start inside it (up to the larger of its size and its used bytes), in address order; a
// segment without sections shows its used bytes. Regions without a range are left out. Each
// section goes to the first segment that takes it.
QList<Region> regions(std::vector<Segment> segments, std::vector<Section> sections);

} // namespace memorysummary
