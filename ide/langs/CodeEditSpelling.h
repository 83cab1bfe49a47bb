// The spelling check of words in comments and documentation text.
#pragma once

#include <QStringList>
#include <QtGlobal>

struct CodeEditWriter;

// Words that documentation text marks with its "ignore" command; the spelling check skips them
// for the rest of the run.
extern QStringList g_ignores;

namespace CodeEditSpelling {

// Whether words are checked now: the "Text Editor/Spell Checking" setting is on and the
// editor's spell checker exists (the line store clears it while it only brings states up to
// date).
bool active();

// Whether the unit starts a word: a letter.
bool startsWord(ushort u);

// Copies the word at `in` (a letter, then letters and apostrophes) and advances `in` past it.
// Apostrophes at its end are copied but not checked.
// When `check` is set and the word is longer than one letter, not all capitals, not ignored
// and rejected by the spell checker, it is bracketed with the misspelt flag codes (0x110 before, 0x111 after).
void copyWord(const ushort *&in, CodeEditWriter &out, bool check);

} // namespace CodeEditSpelling
