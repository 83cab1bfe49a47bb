// Commands that move, join, duplicate and delete lines and words, wrap text in a cast, and
// insert text read from a file.
#include "ide/editor/core/CodeEditCore.h"

#include <algorithm>

namespace {

// Recorded command values of this file's commands.
enum : int {
    // The same numbers key the table in playCommand, so changing a value here alone would make a
    // recorded macro play another operation or none.
    DeleteWordLeftCommand = 9, DeleteWordRightCommand = 10, DeleteLineCommand = 103, DeleteWordCommand = 104,
    DeleteStartOfLineCommand = 105, DeleteEndOfLineCommand = 106, DeleteSentenceCommand = 107,
    TransposeLinesCommand = 109, TransposeWordsCommand = 110,
};

// A line holding only spaces or tabs counts as blank, so it ends a run of text for deleteSentence
// just as an empty line does.
bool isBlankLine(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Cuts the caret's line and puts it back before the line above, so A, B, C with the caret on B
// becomes B, A, C. The first line has nothing above it and goes down instead.
void CodeEditCore::transposeLines()
{
    recordCommand(TransposeLinesCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconTransposeLines);
    selectLine();
    // Read before the deletion, because both the test for the last line and the choice of branch
    // below need the line number and count as they were.
    const CodeEditSelection s = selection();
    // The last line has no line end of its own: it is moved with the one before it.
    const bool lastLine = s.first.line + 1 >= lineCount();
    QString text = getSelectedText();
    deleteSelectedText();
    // The last-line branch adds a line end of its own, so one already in the text would give an
    // extra empty line.
    if (lastLine && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (lastLine && s.first.line > 0) {
        // Take the break before the line instead, so the buffer keeps its line count.
        const int l = s.first.line - 1;
        // With A and B, and the caret on B, the deletion has left A and an empty line. Removing
        // the break leaves A alone, and inserting B with a line end at the top gives B, A.
        deleteText({l, lineLength(l)}, {l + 1, 0}, true);
        setCaret({l, 0}, false);
        insertText({l, 0}, text + QLatin1Char('\n'), true);
        setCaret({l + 1, 0}, false);
    } else if (m_caret.line > 0) {
        lineUp();
        setCaret({m_caret.line, 0}, false);
        insertText(m_caret, text, true);
    } else {
        lineDown();
        setCaret({m_caret.line, 0}, false);
        insertText(m_caret, text, true);
        lineUp();
    }
    endUpdate(RepaintAll);
}

// Swaps the word at or before the caret with the word preceding it. Both words are cut first and
// then inserted crosswise, the earlier place first.
void CodeEditCore::transposeWords()
{
    recordCommand(TransposeWordsCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconTransposeWords);
    const CodeBufferPosition starting = m_caret;
    // From between two words the caret goes back to the nearer word on the left. The second loop
    // then takes it to that word's first character, where the forward search starts.
    while (!isWordChar(charAtCaret()) && !caretAtFileStart())
        charLeft(Wrap);
    limitCursor();
    while (!caretAtFileStart() && isWordChar(charBeforeCaret()))
        charLeft(Wrap);
    CodeBufferPosition wordStart = m_caret;
    FindParameters options;
    options.flags = FindParameters::RegularExpression | FindParameters::WholeWord | FindParameters::KeepStart;
    // Searches are minimal: the boundaries make a match the whole word.
    const QString word = QStringLiteral("\\b[\\w_]+\\b");
    dropSelection();
    // A successful find leaves its match selected, which is why the range and the text are read
    // from the selection afterwards. On failure the loops have already moved the caret, so it is
    // put back.
    if (!find(m_caret, word, options)) {
        setCaret(starting, false);
        endUpdate();
        return;
    }
    const CodeEditSelection a = selection();
    const QString wordA = getSelectedText();
    deleteSelectedText();
    options.flags |= FindParameters::Backward;
    CodeBufferPosition from = a.start();
    from.column -= 1;
    // There is no earlier word to swap with, but the first one is already cut, so it has to be
    // inserted again before leaving.
    if (!find(from, word, options)) {
        insertText(a.start(), wordA, true);
        setCaret(starting, false);
        endUpdate(Deselect);
        return;
    }
    const CodeEditSelection b = selection();
    const QString wordB = getSelectedText();
    deleteSelectedText();
    insertText(b.start(), wordA, true);
    CodeBufferPosition aStart = a.start();
    // On a shared line the first insertion shifts the second place by the difference in length. In
    // "one three" the later word starts at column 4, so "one" goes in at 4 + 5 - 3 = 6, giving
    // "three one".
    if (aStart.line == b.start().line)
        aStart.column += int(wordA.size() - wordB.size());
    insertText(aStart, wordB, true);
    wordStart = b.start();
    setCaret(wordStart, false);
    endUpdate(RepaintAll | Deselect);
}

// Joins following lines onto line n, which keeps its number while its text grows. The count is the
// repeat argument, unless a selection replaces it. No update is opened here, so the callers do
// that.
void CodeEditCore::joinLines(bool withoutSpace)
{
    int count = argument();
    if (!okToModify())
        return;
    int n = m_caret.line;
    if (selecting()) {
        const CodeEditSelection s = selection();
        count = s.end().line - s.start().line - (s.end().column == 0 ? 1 : 0);
        // A selection within one line still joins it with the next.
        count = std::max(1, count);
        n = s.start().line;
        dropSelection();
    }
    // Joining changes nothing before the old end of line n, so a caret on that line can keep its
    // column. A caret on another line goes to the start of line n.
    const CodeBufferPosition remembered = n == m_caret.line ? m_caret : CodeBufferPosition(n, 0);
    for (int i = 0; i < count; ++i) {
        if (n + 1 >= lineCount())
            break;
        const QString text = m_buffer.text(n);
        // An empty line, or one already ending in white space, gets no extra space. The next
        // line's indentation is removed with the break, so "a" and "   b" become "a b".
        const bool space = !text.isEmpty() && !withoutSpace && !text.back().isSpace();
        const QString next = m_buffer.text(n + 1);
        const int end = int(text.size());
        deleteText({n, end}, {n + 1, countLeadingWhitespace(next)}, true);
        if (space)
            insertText({n, end}, QStringLiteral(" "), true);
        setCaret(remembered, false);
    }
}

void CodeEditCore::joinLines()
{
    beginUpdate(0, IconMacro);
    joinLines(false);
    endUpdate(RepaintAll);
}

void CodeEditCore::joinLinesWithoutSpace()
{
    beginUpdate(0, IconMacro);
    joinLines(true);
    endUpdate(RepaintAll);
}

// The copy goes in above the line, so the last line needs no special case for its missing line
// end. The caret is then restored and moved down, which keeps it on the lower of the two.
void CodeEditCore::duplicateLine()
{
    if (!okToModify())
        return;
    beginUpdate(Deselect, IconMacro);
    const CodeBufferPosition at = m_caret;
    const QString text = m_buffer.text(at.line);
    setCaret({at.line, 0}, false);
    insertText({at.line, 0}, text + QLatin1Char('\n'), true);
    setCaret(at, false);
    lineDown();
    endUpdate(RepaintAll);
}

// Each repetition makes its own record and its own update, so a repeat count of 3 adds three
// entries to a macro being recorded.
void CodeEditCore::deleteLine()
{
    const int n = argument();
    for (int i = 0; i < n; ++i) {
        recordCommand(DeleteLineCommand);
        if (!okToModify())
            return;
        beginUpdate(0, IconDelete);
        selectLine();
        deleteSelectedText();
        endUpdate();
    }
}

void CodeEditCore::deleteWord()
{
    recordCommand(DeleteWordCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconDelete);
    selectWord(true);
    if (selecting())
        deleteSelectedText();
    endUpdate();
}

void CodeEditCore::deleteWordLeft()
{
    // These checks come before recording, so a call at the start of the file adds nothing to a
    // macro.
    if (!okToModify() || caretAtFileStart())
        return;
    recordCommand(DeleteWordLeftCommand);
    beginUpdate(0, IconDelete);
    if (selecting())
        deleteSelectedText();
    // An empty selection at the caret is what wordLeft extends. It is set after the deletion
    // above, since that can move the caret.
    m_anchor[0] = m_caret;
    m_anchor[1] = m_caret;
    wordLeft(Extend);
    deleteSelectedText();
    endUpdate(Deselect);
}

void CodeEditCore::deleteWordRight()
{
    if (!okToModify() || m_caret >= fileEndPos())
        return;
    recordCommand(DeleteWordRightCommand);
    beginUpdate(0, IconDelete);
    if (selecting())
        deleteSelectedText();
    m_anchor[0] = m_caret;
    m_anchor[1] = m_caret;
    wordRight(Extend);
    deleteSelectedText();
    endUpdate(Deselect);
}

void CodeEditCore::deleteStartOfLine()
{
    recordCommand(DeleteStartOfLineCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconDelete);
    m_anchor[0] = {m_caret.line, 0};
    m_anchor[1] = m_caret;
    deleteSelectedText();
    endUpdate();
}

void CodeEditCore::deleteEndOfLine()
{
    recordCommand(DeleteEndOfLineCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconDelete);
    m_anchor[0] = m_caret;
    // The caret may stand beyond the end of the text. With 5 characters and the caret at column 9
    // the range is 9 to 9, which is empty, rather than running backwards to 5.
    m_anchor[1] = {m_caret.line, std::max(m_caret.column, lineLength(m_caret.line))};
    deleteSelectedText();
    endUpdate();
}

void CodeEditCore::deleteSentence()
{
    recordCommand(DeleteSentenceCommand);
    if (!okToModify())
        return;
    int l = m_caret.line;
    while (l < lineCount() && isBlankLine(m_buffer.text(l)))
        ++l;
    while (l < lineCount() && !isBlankLine(m_buffer.text(l)))
        ++l;
    beginUpdate(0, IconDelete);
    m_anchor[0] = m_caret;
    m_anchor[1] = {l, 0};
    deleteSelectedText();
    endUpdate();
}

void CodeEditCore::surround(const QString &left, const QString &right)
{
    if (recordingMacro() || !okToModify())
        return;
    beginUpdate(0, IconMacro);
    const CodeBufferPosition remembered = m_caret;
    if (!selecting())
        selectWord(false);
    if (selecting()) {
        const CodeEditSelection s = selection();
        CodeBufferPosition start = s.start(), end = s.end();
        insertText(start, left, true);
        // The left text pushes the end along only when both ends share a line. The size is added
        // to a column, so left must not contain a line break.
        if (end.line == start.line)
            end.column += int(left.size());
        insertText(end, right, true);
        CodeBufferPosition back = remembered;
        if (back.line == start.line)
            back.column += int(right.size());
        setCaret(back, false);
    } else {
        // With no selection and no word at the caret, both texts go in at the caret, which ends up
        // between them.
        insertText(m_caret, left, true);
        const CodeBufferPosition between = m_caret;
        insertText(m_caret, right, true);
        setCaret(between, false);
    }
    dropSelection();
    endUpdate(RepaintAll);
}

void CodeEditCore::cast(const QString &type)
{
    if (recordingMacro() || !okToModify())
        return;
    beginUpdate(0, IconMacro);
    if (selecting()) {
        const CodeEditSelection s = selection();
        CodeBufferPosition start = s.start(), end = s.end();
        insertText(start, QLatin1Char('(') + type + QStringLiteral(")("), true);
        // The three extra characters are "(" and ")(". For int the inserted text is "(int)(", 6
        // characters, so x+1 becomes (int)(x+1).
        if (end.line == start.line)
            end.column += int(type.size()) + 3;
        insertText(end, QStringLiteral(")"), true);
    } else {
        insertText(m_caret, type + QLatin1Char(' '), true);
    }
    dropSelection();
    endUpdate(RepaintAll);
}

// An empty text still deletes the selection.
void CodeEditCore::insertFileText(const QString &text)
{
    if (!okToModify())
        return;
    beginUpdate(0, IconPaste);
    if (selecting())
        deleteSelectedText();
    if (!text.isEmpty() && okToModify())
        insertText(m_caret, text, true);
    endUpdate(RepaintAll);
}
