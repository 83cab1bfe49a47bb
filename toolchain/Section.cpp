/*
 * Gives linker script sections their names and links each to the one before it.
 */
#include "toolchain/Section.h"

#include "project/MemoryMap.h"

QString getMemoryMapElementName(const MemoryMapElement *element)
{
    // A null element or a null name gives an empty string.
    const char *name = element ? element->name() : nullptr;
    return QString::fromLatin1(name ? name : "").replace(QLatin1Char(' '), QLatin1Char('_'));
}

Section::Section(Section *parent, const MemoryMapElement *section, const MemoryMapElement *segment)
    : parent(parent)
    , section(section)
    , segment(segment)
    , scriptName(getMemoryMapElementName(section))
{
    // Only the newest section of a chain keeps lastInSegment set.
    if (parent)
        parent->lastInSegment = false;
}

QString Section::name(bool stripDot) const
{
    if (stripDot && scriptName.startsWith(QLatin1Char('.')))
        return scriptName.mid(1);
    return scriptName;
}
