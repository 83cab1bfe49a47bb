// The rules by which the main window turns locations into editor positions: the header/source
// counterparts of a file, the identifier a compiler message quotes, the text of the IDE-wide
// search box and which favourites are news feeds.
#pragma once

#include "foundation/FindParameters.h"

#include <QString>
#include <QStringList>

namespace navigation {

// The paths to try, in order, for the counterpart of a header or source file: the file's own
// directory, its base name (everything before the last dot) and each candidate suffix of its
// last extension, compared in lower case:
//   "h", "hpp", "i", "inc"  ->  ".c", ".cpp", ".s", ".asm"
//   "c", "cpp", "s", "asm"  ->  ".h", ".hpp"
// Any other extension (or none) gives no candidates.
QStringList headerCounterparts(const QString &filePath);

// The identifier a diagnostic's text quotes: the first quoted text after " before " (as in
// "expected ';' before 'return'"), else the first quoted text; empty when nothing is quoted.
// Quotes are apostrophes or the typographic ones GCC writes in a UTF-8 locale.
QString quotedIdentifier(const QString &title);

// The search box's text with white space simplified (trimmed, inner runs made one space).
QString searchText(const QString &typed);

} // namespace navigation

namespace navigation {

// The search of the find-at-caret commands: the text at the caret, matching case, whole words
// when the editor found a whole word there, over the scope (0 the document, 2 the active
// project, 3 the solution); the project and solution searches take every file name ("*.*")
// and search dependencies when that setting is on.
FindParameters findAtCaret(const QString &text, bool wholeWord, int scope, bool searchDependencies);

} // namespace navigation
