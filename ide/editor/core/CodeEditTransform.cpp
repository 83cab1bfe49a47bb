// Commands that rewrite text in place: case conversion, line comments, sorting, alignment,
// centring and columns. Each is one undo step of its own kind.
#include "ide/editor/core/CodeEditCore.h"

#include <algorithm>

namespace {

// Recorded command values of this file's commands.
enum : int {
    CommentCommand = 67, UncommentCommand = 68, SortAscendingCommand = 69, SortDescendingCommand = 70,
    UppercaseCommand = 86, LowercaseCommand = 87, SwitchcaseCommand = 88, AlignLeftCommand = 89,
    AlignRightCommand = 90, CenterCommand = 91,
};

QChar toUpper(QChar c) { return c.toUpper(); }
QChar toLower(QChar c) { return c.toLower(); }
// A character equal to its uppercase form is lowered, which leaves digits and punctuation as they
// are; others are raised.
QChar toSwitched(QChar c) { return c == c.toUpper() ? c.toLower() : c.toUpper(); }

const QString commentMarker = QStringLiteral("//");

} // namespace

// Converts the selection one UTF-16 unit at a time. A QChar converts to exactly one QChar, so the
// length stays the same and the old anchors and end position still fit the new text; a conversion
// that could change the length would break this.
void CodeEditCore::caseSelection(CodeEditIcon icon, QChar (*convert)(QChar))
{
    if (!selecting() || !okToModify())
        return;
    beginUpdate(0, icon);
    const CodeEditSelection s = selection();
    QString text = getSelectedText();
    for (QChar &c : text)
        c = convert(c);
    deleteText(s.start(), s.end(), true);
    insertText(s.start(), text, true);
    m_anchor[0] = s.first;
    m_anchor[1] = s.second;
    setCaret(s.end(), false);
    endUpdate(RepaintAll);
}

// Converts the character at the caret; when charAtCaret gives QChar(0), the caret steps right
// instead.
void CodeEditCore::caseChar(CodeEditIcon icon, QChar (*convert)(QChar))
{
    if (!okToModify())
        return;
    beginUpdate(0, icon);
    const QChar c = charAtCaret();
    if (c != QChar(0))
        replaceCharAtCaret(convert(c));
    else
        charRight(0);
    endUpdate();
}

void CodeEditCore::uppercaseSelection() { caseSelection(IconUppercase, toUpper); }
void CodeEditCore::lowercaseSelection() { caseSelection(IconLowercase, toLower); }
void CodeEditCore::switchcaseSelection() { caseSelection(IconSwitchCase, toSwitched); }
void CodeEditCore::uppercaseChar() { caseChar(IconUppercase, toUpper); }
void CodeEditCore::lowercaseChar() { caseChar(IconLowercase, toLower); }
void CodeEditCore::switchcaseChar() { caseChar(IconSwitchCase, toSwitched); }

// The word becomes the selection, and caseSelection returns without a change if selectWord
// selected nothing.
void CodeEditCore::uppercaseWord()
{
    selectWord();
    uppercaseSelection();
}

void CodeEditCore::lowercaseWord()
{
    selectWord();
    lowercaseSelection();
}

void CodeEditCore::switchcaseWord()
{
    selectWord();
    switchcaseSelection();
}

// The command is recorded even when the text can't be modified. A selection takes precedence over
// the word at the caret, and the member pointers let the three public commands share this choice.
void CodeEditCore::caseCommand(int value, void (CodeEditCore::*onSelection)(), void (CodeEditCore::*onWord)())
{
    recordCommand(value);
    if (!okToModify())
        return;
    if (selecting())
        (this->*onSelection)();
    else
        (this->*onWord)();
}

void CodeEditCore::uppercase() { caseCommand(UppercaseCommand, &CodeEditCore::uppercaseSelection, &CodeEditCore::uppercaseWord); }
void CodeEditCore::lowercase() { caseCommand(LowercaseCommand, &CodeEditCore::lowercaseSelection, &CodeEditCore::lowercaseWord); }
void CodeEditCore::switchcase() { caseCommand(SwitchcaseCommand, &CodeEditCore::switchcaseSelection, &CodeEditCore::switchcaseWord); }

void CodeEditCore::camelcase()
{
    if (!selecting())
        selectWord();
    camelcaseSelection();
}

void CodeEditCore::splitcase()
{
    if (!selecting())
        selectWord();
    splitcaseSelection();
}

// Holds each underscore back and raises the letter after it: "my_var_name" becomes "myVarName" and
// "_x" becomes "X". A second underscore in a row writes one out, so "a__b" gives "a_B", and a
// trailing one stays. The selection is dropped at the end, since the length can change.
void CodeEditCore::camelcaseSelection()
{
    if (!selecting() || !okToModify())
        return;
    const CodeEditSelection s = selection();
    const QString in = getSelectedText();
    QString out;
    bool pending = false;
    for (QChar c : in) {
        if (c == QLatin1Char('_')) {
            if (pending)
                out += c;
            pending = true;
        } else if (pending) {
            out += c.isLetter() ? c.toUpper() : c;
            pending = false;
        } else {
            out += c;
        }
    }
    if (pending)
        out += QLatin1Char('_');
    beginUpdate(0, IconMacro);
    deleteText(s.start(), s.end(), true);
    insertText(s.start(), out, true);
    endUpdate(Deselect);
}

// Puts an underscore before a capital that follows a lowercase letter and lowers that capital:
// "myVarName" becomes "my_var_name". Capitals after anything else stay, so "HTTPServer" and "a1B"
// don't change.
void CodeEditCore::splitcaseSelection()
{
    if (!selecting() || !okToModify())
        return;
    const CodeEditSelection s = selection();
    const QString in = getSelectedText();
    QString out;
    bool previousLower = false;
    for (QChar c : in) {
        if (c.category() == QChar::Letter_Lowercase) {
            out += c;
            previousLower = true;
        } else if (c.category() == QChar::Letter_Uppercase) {
            if (previousLower) {
                out += QLatin1Char('_');
                out += c.toLower();
            } else {
                out += c;
            }
            previousLower = false;
        } else {
            out += c;
            previousLower = false;
        }
    }
    beginUpdate(0, IconMacro);
    deleteText(s.start(), s.end(), true);
    insertText(s.start(), out, true);
    endUpdate(Deselect);
}

// Selects the given whole lines again after an edit that kept their number. The callers run it
// inside their own open update and take the value before their first edit, while the selection is
// still the user's.
void CodeEditCore::restoreWholeLineSelection(const CodeEditSelection &whole)
{
    beginUpdate();
    m_anchor[0] = whole.first;
    m_anchor[1] = whole.second;
    setCaret(whole.end(), false);
    endUpdate(RepaintAll);
}

void CodeEditCore::commentSelection()
{
    recordCommand(CommentCommand);
    if (!okToModify())
        return;
    if (selecting()) {
        const CodeEditSelection whole = wholeLineSelection();
        beginUpdate(0, IconComment);
        for (int l = whole.first.line; l < whole.second.line; ++l)
            insertText({l, 0}, commentMarker, true);
        restoreWholeLineSelection(whole);
        endUpdate();
        return;
    }
    beginUpdate(0, IconComment);
    const CodeBufferPosition at = m_caret;
    insertText({at.line, 0}, commentMarker, true);
    setCaret({at.line, at.column + 2}, false);
    endUpdate();
}

void CodeEditCore::uncommentSelection()
{
    recordCommand(UncommentCommand);
    if (!okToModify())
        return;
    if (selecting()) {
        const CodeEditSelection whole = wholeLineSelection();
        beginUpdate(0, IconUncomment);
        for (int l = whole.first.line; l < whole.second.line; ++l)
            if (m_buffer.text(l).startsWith(commentMarker))
                deleteText({l, 0}, {l, 2}, true);
        restoreWholeLineSelection(whole);
        endUpdate();
        return;
    }
    // Tested before the update opens, so a line without the marker at column 0 starts no undo
    // step.
    if (!m_buffer.text(m_caret.line).startsWith(commentMarker))
        return;
    beginUpdate(0, IconUncomment);
    const CodeBufferPosition at = m_caret;
    deleteText({at.line, 0}, {at.line, 2}, true);
    // The caret follows its text left by two columns but stops at 0 when it stood inside the
    // marker.
    setCaret({at.line, std::max(0, at.column - 2)}, false);
    endUpdate();
}

// Without a selection the caret line decides (the empty text of no selection would always
// comment, even a commented line).
void CodeEditCore::swapCommentSelection()
{
    const int line = selecting() ? wholeLineSelection().first.line : m_caret.line;
    if (m_buffer.text(line).trimmed().startsWith(commentMarker))
        uncommentSelection();
    else
        commentSelection();
}

// The deletion stops before the last line's break, and the joined text ends without one, so the
// line after stays separate. texts needs one entry for each replaced line if the selection
// restored by the callers is to fit.
void CodeEditCore::replaceSelectedLines(const CodeEditSelection &whole, const QStringList &texts)
{
    const int first = whole.first.line, last = whole.second.line - 1;
    if (last < first)
        return;
    deleteText({first, 0}, {last, lineLength(last)}, true);
    insertText({first, 0}, texts.join(QLatin1Char('\n')), true);
}

void CodeEditCore::sortLines(bool ascending)
{
    recordCommand(ascending ? SortAscendingCommand : SortDescendingCommand);
    if (!okToModify() || !selecting())
        return;
    const CodeEditSelection whole = wholeLineSelection();
    const int first = whole.first.line;
    const int last = std::min(whole.second.line, lineCount()) - 1;
    if (last < first)
        return;
    beginUpdate(0, ascending ? IconSortAscending : IconSortDescending);
    QStringList texts;
    for (int l = first; l <= last; ++l)
        texts.append(m_buffer.text(l));
    // Case-sensitive order puts "Zeta" before "alpha".
    texts.sort(Qt::CaseSensitive);
    if (!ascending)
        std::reverse(texts.begin(), texts.end());
    replaceSelectedLines({{first, 0}, {last + 1, 0}}, texts);
    restoreWholeLineSelection(whole);
    endUpdate(RepaintAll);
}

void CodeEditCore::sortAscending() { sortLines(true); }
void CodeEditCore::sortDescending() { sortLines(false); }

// 0 align left, 1 align right, 2 centre.
void CodeEditCore::align(int mode)
{
    recordCommand(mode == 0 ? AlignLeftCommand : mode == 1 ? AlignRightCommand : CenterCommand);
    if (!okToModify() || !selecting())
        return;
    const CodeEditSelection whole = wholeLineSelection();
    const int first = whole.first.line;
    const int last = std::min(whole.second.line, lineCount()) - 1;
    if (last < first)
        return;
    beginUpdate(0, IconAlign);
    if (mode != 0) {
        // Tabs become spaces first because the widths below subtract lineLength, a count of
        // characters that equals display columns only without tabs.
        for (int l = first; l <= last; ++l)
            replaceWhitespace(l, false);
    }
    // Both limits are taken over all the lines before the next loop moves any. An empty line
    // counts as indentation 0.
    int smallest = 9999, largestEnd = 0;
    for (int l = first; l <= last; ++l) {
        smallest = std::min(smallest, whitespaceLength(m_buffer.text(l), 0));
        largestEnd = std::max(largestEnd, screenPositionOf({l, lineLength(l)}).column);
    }
    for (int l = first; l <= last; ++l) {
        deleteLeadingWhitespace(l);
        const int remaining = lineLength(l);
        // With "  ab" and "    abcd", smallest is 2 and largestEnd 8: aligning right indents by 6
        // and 4, centring by (2 + 8 - 2) / 2 = 4 and (2 + 8 - 4) / 2 = 3.
        int width = smallest;
        if (mode == 1)
            width = largestEnd - remaining;
        else if (mode == 2)
            width = (smallest + largestEnd - remaining) / 2;
        insertWhitespace(m_settings.useTabs, {l, 0}, width, true);
    }
    // deleteLeadingWhitespace overwrites the anchors, so the selection is set again from the copy
    // taken at the start.
    beginUpdate();
    m_anchor[0] = whole.first;
    m_anchor[1] = whole.second;
    setCaret(whole.end(), false);
    setCaret({m_caret.line, 0}, false);
    endUpdate(RepaintAll);
    endUpdate();
}

void CodeEditCore::alignLeft() { align(0); }
void CodeEditCore::alignRight() { align(1); }
void CodeEditCore::center() { align(2); }

// Recorded as nothing and named "Align" in the undo menu: it lines text up like the align
// commands do.
void CodeEditCore::columnize()
{
    if (!okToModify() || !selecting())
        return;
    const CodeEditSelection whole = wholeLineSelection();
    const int first = whole.first.line;
    const int last = std::min(whole.second.line, lineCount()) - 1;
    if (last < first)
        return;
    beginUpdate(0, IconAlign);
    std::vector<QStringList> pieces;
    std::vector<qsizetype> widths;
    for (int l = first; l <= last; ++l) {
        // Only blanks separate pieces: a tab stays inside its piece, and leading blanks go with
        // the skipped empty parts.
        pieces.push_back(m_buffer.text(l).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        const QStringList &p = pieces.back();
        if (widths.size() < size_t(p.size()))
            widths.resize(size_t(p.size()), 0);
        for (qsizetype i = 0; i < p.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], p.at(i).size());
    }
    QStringList rebuilt;
    for (const QStringList &p : pieces) {
        QString line;
        // "a bbb c" above "aaaa b cc" has widths 4, 3 and 2. Each piece is padded to its width
        // plus one, so "c" and "cc" both start at column 9; the last piece gets trailing blanks
        // too.
        for (qsizetype i = 0; i < p.size(); ++i)
            line += p.at(i).leftJustified(widths[size_t(i)] + 1, QLatin1Char(' '));
        rebuilt.append(line);
    }
    replaceSelectedLines({{first, 0}, {last + 1, 0}}, rebuilt);
    restoreWholeLineSelection(whole);
    endUpdate(RepaintAll);
}
