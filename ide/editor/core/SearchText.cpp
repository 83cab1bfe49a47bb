/*
 * Tries sources in order, the selection before the text around the caret, and returns at the first
 * that fits.
 */
#include "ide/editor/core/SearchText.h"

#include "ide/editor/core/CodeEditCore.h"

#include <algorithm>
#include <climits>

namespace editorsearch {

QString searchText(const CodeEditCore &editor)
{
    // An empty or multi-line selection falls through to the caret's line.
    const CodeEditSelection s = editor.selection();
    if (editor.selecting() && s.first.line == s.second.line && s.first != s.second)
        return editor.getSelectedText();
    const int line = editor.caret().line;
    const QString t = editor.getText({line, 0}, {line, INT_MAX});
    const int size = int(t.size());
    const auto wordAt = [&](int i) {
        int start = i, end = i;
        while (start > 0 && CodeEditCore::isWordChar(t.at(start - 1)))
            --start;
        while (end < size && CodeEditCore::isWordChar(t.at(end)))
            ++end;
        return t.mid(start, end - start);
    };
    // The clamp keeps the indexing below in range when the caret stands past the line's end.
    const int column = std::clamp(editor.caret().column, 0, size);
    if (column < size && CodeEditCore::isWordChar(t.at(column)))
        return wordAt(column);
    if (column > 0 && CodeEditCore::isWordChar(t.at(column - 1)))
        return wordAt(column - 1);
    // From column 0 of "->x" this stops at 2 and gives "x"; in "- x" the space ends it, giving
    // nothing.
    int i = column;
    while (i < size && !CodeEditCore::isWordChar(t.at(i)) && !t.at(i).isSpace())
        ++i;
    return i > column && i < size && CodeEditCore::isWordChar(t.at(i)) ? wordAt(i) : QString();
}

} // namespace editorsearch
