// One program section placed in a memory segment of a generated linker script, chained to the
// section placed before it in the same segment.
#pragma once

#include <QString>

class MemoryMapElement;

// The element's name with every blank replaced by "_", as the linker script spells it.
QString getMemoryMapElementName(const MemoryMapElement *element);

struct Section
{
    // Clears the parent's lastInSegment: the new record follows it.
    Section(Section *parent, const MemoryMapElement *section, const MemoryMapElement *segment);

    // The script name, without its leading "." when stripDot is set.
    QString name(bool stripDot) const;

    Section *parent;                   // placed just before this one in the segment; null for the first
    const MemoryMapElement *section;   // the program-section element (memory map or placement file)
    const MemoryMapElement *segment;   // the memory segment of the memory map it is placed in
    QString scriptName;
    bool laidOut = false;              // written to the script
    bool layingOut = false;            // being written: meeting it again is a cycle
    bool lastInSegment = true;
};
