// What a search started in an editor looks for.
#pragma once

#include <QString>

class CodeEditCore;

namespace editorsearch {

// The selection (within one line); else the word at the caret or just before it; else the word
// right after the punctuation the caret is on ("#include" gives "include", not "#"); empty on
// a blank.
QString searchText(const CodeEditCore &editor);

} // namespace editorsearch
