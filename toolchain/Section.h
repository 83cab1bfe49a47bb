// One program section placed in a memory segment of a generated linker script, linked to the
// section placed before it in the same segment.
#pragma once

#include <QString>

class MemoryMapElement;

// The element's name with every blank replaced by "_", as the script's symbols use it.
QString getMemoryMapElementName(const MemoryMapElement *element);

class Section
{
public:
    // Clears the parent's lastInSegment: this section now follows it.
    Section(Section *parent, const MemoryMapElement *section, const MemoryMapElement *segment);

    // The script name, without its leading dot when stripDot is set.
    QString name(bool stripDot) const;

    Section *parent;
    const MemoryMapElement *section;
    const MemoryMapElement *segment;
    QString scriptName;
    bool laidOut = false;
    bool layingOut = false;
    bool lastInSegment = true;
};
