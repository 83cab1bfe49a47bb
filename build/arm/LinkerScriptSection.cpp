/*
 * Turns memory map element names into linker script names and links each section record to the one
 * placed before it.
 */
#include "build/arm/LinkerScriptSection.h"

#include "project/MemoryMap.h"

QString getMemoryMapElementName(const MemoryMapElement *element)
{
    QString name = QString::fromUtf8(element->name());
    // Only the blank character is replaced: "my data" becomes "my_data".
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

Section::Section(Section *parent, const MemoryMapElement *section, const MemoryMapElement *segment)
    : parent(parent), section(section), segment(segment), scriptName(getMemoryMapElementName(section))
{
    if (parent)
        parent->lastInSegment = false;
}

QString Section::name(bool stripDot) const
{
    // One dot at most is dropped: ".text" gives "text".
    if (stripDot && scriptName.startsWith(QLatin1Char('.')))
        return scriptName.mid(1);
    return scriptName;
}
