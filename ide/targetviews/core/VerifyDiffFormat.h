// The hexadecimal dump lines that the verify-differences dialog compares: per section an
// optional heading, data lines of up to bytesPerLine bytes with alternating backgrounds, and a
// separator, coloured with ANSI select-graphic-rendition sequences:
//   heading    ESC "[1;46;37m" name ESC "[22;30m"      (bold white on cyan, then normal black)
//   data line  ESC "[45m" or ESC "[47m", the address in upper-case hexadecimal padded with '0'
//              to the digit count (wider addresses in full), ":", then " XX" per byte
//   separator  ESC "[47m" alone, after each section
// The first data line of a section is magenta ([45m), the next white ([47m), and so on.
#pragma once

#include "target/TargetInterface.h"

#include <QStringList>

class LoadFileSections;

namespace VerifyDiffFormat {

// Appends the lines of the sections. A section's heading appears when it has a name that differs
// from the previous heading's, so consecutive sections of one name share a heading.
void formatLoadFileSections(const LoadFileSectionList &sections, unsigned bytesPerLine, unsigned addressDigits,
                            QStringList &lines);
// The ordinary sections followed by the EEPROM sections, into one list.
void formatLoadFileSections(const LoadFileSections &sections, unsigned bytesPerLine, unsigned addressDigits,
                            QStringList &lines);

} // namespace VerifyDiffFormat
