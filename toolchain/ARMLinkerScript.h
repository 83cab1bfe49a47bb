// The output-section writer of generated linker scripts.
#pragma once

#include "toolchain/Section.h"

#include <QList>
#include <QTextStream>

class MemoryMap;

// Why a placement cannot be written as a linker script: the text the build log shows.
struct LinkerScriptError
{
    QString reason;
};

// Writes section s, after every section its statement refers to (its predecessor in the
// segment, its run-in sections, the predecessor of the section it runs in), each exactly once.
// all holds every section of the script in creation order. With checks, ASSERT statements make
// the link fail when a section overflows its segment or runs into an absolutely placed one.
// Throws LinkerScriptError when the placement cannot be written.
void layoutMemorySection(MemoryMap *map, QTextStream &out, QList<Section *> &all, Section *s, bool checks);
