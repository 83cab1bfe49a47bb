// The editor's side of searching: the find primitive with wrap-around and its reports, the
// find commands over the stored find settings, replace next and replace all, mark all, the
// match count of the incremental bar, and placing the caret on a line or a text.
#include "ide/editor/core/CodeEditCore.h"

#include <algorithm>
#include <vector>

// Each search walks the buffer one line at a time with an expression built from FindParameters,
// then reports its result by moving the caret and selection, by messages or as a count. The find
// settings and the highlight expression are static, so a search or a jump in one editor changes
// them for all. find() leaves its hit selected and its captures in m_lastMatch, and replaceNext()
// relies on both. Replace all and mark all take their bounds from findRange() instead and do not
// go through find(). Changes to the caret or text are bracketed by beginUpdate() and endUpdate().
FindParameters CodeEditCore::s_findSettings;
// Set together with the expression by find(). The jumps to a text replace only the expression, so
// these options stay those of the last find().
FindParameters CodeEditCore::s_highlightFindOptions;
QRegularExpression CodeEditCore::s_highlightFindRegexp;

namespace {

QRegularExpression literal(const QString &text)
{
    return QTx::constructSearchRegularExpression(text, false, true);
}

} // namespace

// Tries the start line from the start column, then whole lines in the search direction, until a
// line matches or the walk has come round. On success the match lies between the two anchors with
// the caret at its end. On failure caret and selection stay as they were, but the highlight
// already holds the new expression.
bool CodeEditCore::find(CodeBufferPosition start, const QString &findString, const FindParameters &options)
{
    // The highlight expression is replaced below even when nothing is found, so an update that is
    // already open has to repaint everything.
    if (m_depth > 0)
        m_batchFlags |= RepaintAll;
    const bool backward = options.has(FindParameters::Backward);
    const bool report = options.has(FindParameters::Report);
    const bool wrap = options.has(FindParameters::Wrap);
    int column = start.column;
    // A selection is normally the previous match: starting one column off its start steps past it
    // yet still finds overlapping matches. With a match selected at column 4, forward starts at 5
    // and backward at 3. Backward from column 0 gives -1, which skips this line and goes on to the
    // one above.
    if (!options.has(FindParameters::KeepStart) && selecting())
        column = selection().start().column + (backward ? -1 : 1);
    const int count = lineCount();
    // The clamp allows count itself, a position just past the last line. The line < count test
    // below then skips the search there, and a forward walk moves straight on to the wrap.
    const int startLine = std::clamp(start.line, 0, count);
    if (report)
        notifyMessage(QStringLiteral("Ready"));
    m_findExpression = QTx::constructSearchRegularExpression(findString, options);
    s_highlightFindOptions = options;
    s_highlightFindRegexp = m_findExpression;

    int line = startLine;
    bool wrapped = false;
    // A start line one past the last is never met again after wrapping: the visits bound the walk.
    for (int visits = 0;; ++visits) {
        if (column >= 0 && line < count) {
            QString matched;
            QRegularExpressionMatch match;
            const int pos = QTx::search(m_findExpression, m_buffer.text(line), column, options, matched, &match);
            if (pos >= 0) {
                // Kept for replaceNext(), which fills the groups of a regular expression's
                // replacement from it.
                m_lastMatch = match;
                beginUpdate();
                m_anchor[0] = {line, pos};
                m_anchor[1] = {line, pos + int(matched.size())};
                setCaret(m_anchor[1], false);
                endUpdate(RepaintAll);
                testCaretVisible(m_caret, true, false);
                beginUpdate();
                endUpdate();
                return true;
            }
        }
        // Tested after the search, so the start line is searched a second time once wrapped, now
        // in full: that finds a match on the other side of the start column. With 3 lines and a
        // start line of 3, line never equals startLine again, and the walk stops when visits
        // reaches 5.
        if ((wrapped && line == startLine) || visits > count + 1) {
            if (report)
                notifyError(QStringLiteral("Can't find '%1'").arg(findString));
            return false;
        }
        if (!backward) {
            ++line;
            column = 0;
            if (line >= count) {
                // Without Wrap the search ends at the edge of the file with no message, even under
                // Report. The "Can't find" error belongs to a completed round.
                if (!wrap)
                    return false;
                wrapped = true;
                line = 0;
                if (report)
                    notifyNote(QStringLiteral("Passed the end of file"));
            }
        } else if (line <= 0) {
            if (!wrap)
                return false;
            wrapped = true;
            line = std::max(0, count - 1);
            // A backward search enters each further line at its end, so the last match on the line
            // is met first.
            column = lineLength(line);
            if (report)
                notifyNote(QStringLiteral("Passed the start of file"));
        } else {
            --line;
            column = lineLength(line);
        }
    }
}

void CodeEditCore::findNext()
{
    FindParameters p = s_findSettings;
    // Works on a copy, so the stored settings keep their own direction and flags. KeepStart is
    // cleared because find() would otherwise start at the caret instead of stepping off the
    // selected match.
    p.flags = (p.flags | FindParameters::Report | FindParameters::Wrap) & ~quint32(FindParameters::KeepStart | FindParameters::Backward);
    beginUpdate(Centre);
    find(m_caret, p.findText, p);
    endUpdate();
}

void CodeEditCore::findPrev()
{
    FindParameters p = s_findSettings;
    p.flags = (p.flags | FindParameters::Report | FindParameters::Wrap | FindParameters::Backward)
        & ~quint32(FindParameters::KeepStart);
    beginUpdate(Centre);
    find(m_caret, p.findText, p);
    endUpdate();
}

void CodeEditCore::findNextSelected()
{
    if (!selecting())
        selectWord();
    if (!selecting())
        return;
    const QString text = getSelectedText();
    FindParameters p;
    // These flags replace the stored ones: the selected text is searched for by exact case and not
    // as a regular expression.
    p.flags = FindParameters::MatchCase | FindParameters::Report | FindParameters::Wrap;
    beginUpdate(Centre);
    find(m_caret, text, p);
    endUpdate();
    s_findSettings.findText = text;
    addToFindHistory(text);
}

void CodeEditCore::findPrevSelected()
{
    if (!selecting())
        selectWord();
    if (!selecting())
        return;
    const QString text = getSelectedText();
    FindParameters p;
    p.flags = FindParameters::MatchCase | FindParameters::Report | FindParameters::Wrap | FindParameters::Backward;
    beginUpdate(Centre);
    find(m_caret, text, p);
    endUpdate();
    // Only the text enters the stored settings. A later findNext() or findPrev() looks for it
    // under the flags stored there, not under the ones used here.
    s_findSettings.findText = text;
    addToFindHistory(text);
}

int CodeEditCore::countMatches(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    int n = 0;
    for (const QCodeLine &l : m_buffer.lines())
        n += int(l.text.count(text, Qt::CaseInsensitive));
    return n;
}

// The one-based number of the match at the selection's start, or at the caret without a selection:
// matches before that point, plus one. With two on earlier lines and one to the left on this line
// the result is 4. Empty text gives 0.
int CodeEditCore::matchNumber(const QString &text) const
{
    if (text.isEmpty())
        return 0;
    int n = 0;
    const QList<QCodeLine> &lines = m_buffer.lines();
    for (int i = 0; i < m_caret.line && i < lines.size(); ++i)
        n += int(lines.at(i).text.count(text, Qt::CaseInsensitive));
    const CodeBufferPosition s = selecting() ? selection().start() : m_caret;
    n += int(m_buffer.text(m_caret.line).left(s.column).count(text, Qt::CaseInsensitive));
    return n + 1;
}

namespace {

// The matches of the expression that start in text before the end column (-1: anywhere).
int matchesIn(const QRegularExpression &expression, const QString &text, const FindParameters &options, int end)
{
    FindParameters forward = options;
    // The walk runs left to right whatever the direction of the user's search; the count must not
    // depend on it.
    forward.flags &= ~quint32(FindParameters::Backward);
    int n = 0;
    QString matched;
    for (int column = 0; column <= text.size();) {
        const int pos = QTx::search(expression, text, column, forward, matched);
        if (pos < 0 || (end >= 0 && pos >= end))
            break;
        ++n;
        column = pos + 1;
    }
    return n;
}

} // namespace

int CodeEditCore::countMatches(const QString &text, const FindParameters &options) const
{
    const QRegularExpression expression = QTx::constructSearchRegularExpression(text, options);
    if (text.isEmpty() || !expression.isValid())
        return 0;
    int n = 0;
    for (const QCodeLine &l : m_buffer.lines())
        n += matchesIn(expression, l.text, options, -1);
    return n;
}

int CodeEditCore::matchNumber(const QString &text, const FindParameters &options) const
{
    const QRegularExpression expression = QTx::constructSearchRegularExpression(text, options);
    if (text.isEmpty() || !expression.isValid())
        return 0;
    int n = 0;
    const QList<QCodeLine> &lines = m_buffer.lines();
    for (int i = 0; i < m_caret.line && i < lines.size(); ++i)
        n += matchesIn(expression, lines.at(i).text, options, -1);
    const CodeBufferPosition s = selecting() ? selection().start() : m_caret;
    // The end column is exclusive, so a selected match, which starts right at it, is not counted
    // here but by the one added below.
    n += matchesIn(expression, m_buffer.text(m_caret.line), options, s.column);
    return n + 1;
}

// With a selection, replaces it and moves to the next match; without one, only finds. The first
// call therefore usually selects a match and the second replaces it. The selection is taken to be
// the match that find() left.
void CodeEditCore::replaceNext()
{
    FindParameters p = s_findSettings;
    p.flags |= FindParameters::Report | FindParameters::Wrap;
    if (selecting()) {
        QString replacement = p.replaceText;
        if (p.has(FindParameters::RegularExpression))
            QTx::expandSearchResults(m_lastMatch, replacement);
        const CodeEditSelection s = selection();
        const QString old = getSelectedText();
        beginUpdate(0, IconMacro);
        // A line break on either side changes the number of lines, so the edit is made as a
        // deletion and an insertion instead of a replacement within one line.
        if (old.contains(QLatin1Char('\n')) || replacement.contains(QLatin1Char('\n'))) {
            deleteText(s.start(), s.end(), true);
            insertText(s.start(), replacement, true);
        } else {
            replaceText(s.start(), old, replacement, true);
        }
        // With the selection gone, the find() below starts at the caret and not one column off the
        // old selection's start.
        dropSelection();
        endUpdate(RepaintAll);
    }
    beginUpdate();
    find(m_caret, p.findText, p);
    endUpdate(RepaintAll);
}

// The range for replaceAll() and markAll(): the selection if replacing is limited to it and there
// is one, else the whole buffer. whole must not be null.
CodeEditSelection CodeEditCore::findRange(bool *whole) const
{
    *whole = !(replaceInSelection() && selecting());
    if (*whole)
        return {{0, 0}, fileEndPos()};
    return {selection().start(), selection().end()};
}

void CodeEditCore::replaceAll()
{
    const FindParameters p = s_findSettings;
    const QRegularExpression expression = QTx::constructSearchRegularExpression(p);
    if (expression.pattern().isEmpty() || !okToModify())
        return;
    bool whole = false;
    const CodeEditSelection range = findRange(&whole);
    // Not const, unlike the end column: replacements that contain line breaks push the end of the
    // range down.
    int lastLine = range.second.line;
    const int endColumn = range.second.column;
    const bool regular = p.has(FindParameters::RegularExpression);
    const bool wholeWord = p.has(FindParameters::WholeWord);
    int replaced = 0;
    beginUpdate(0, IconMacro);
    for (int line = range.first.line; line <= lastLine && line < lineCount(); ++line) {
        // The matches are found in the line as it was, as a stream editor finds them: an
        // anchor or a look-behind never sees a replacement made before it.
        struct Hit {
            int position;
            QString matched, replacement;
        };
        std::vector<Hit> hits;
        const QString text = m_buffer.text(line);
        for (int column = line == range.first.line ? range.first.column : 0;;) {
            QString matched;
            QRegularExpressionMatch match;
            const int pos = QTx::search(expression, text, column, true, wholeWord, matched, &match);
            // On the range's last line a match must also end inside the range: with an end column
            // of 10, a match at 8 of length 3 would end at 11 and is left out. The column stays
            // valid because the line has not been edited yet.
            if (pos < 0 || (line == lastLine && pos + matched.size() > endColumn))
                break;
            QString replacement = p.replaceText;
            if (regular)
                QTx::expandSearchResults(match, replacement);
            hits.push_back({pos, matched, replacement});
            column = pos + int(matched.size());
        }
        // From the right, so that the positions of the matches to the left stay valid.
        int breaks = 0;
        for (auto h = hits.rbegin(); h != hits.rend(); ++h) {
            const int added = int(h->replacement.count(QLatin1Char('\n')));
            if (added == 0) {
                replaceText({line, h->position}, h->matched, h->replacement, true);
            } else {
                deleteText({line, h->position}, {line, h->position + int(h->matched.size())}, true);
                insertText({line, h->position}, h->replacement, true);
            }
            breaks += added;
            ++replaced;
        }
        line += breaks;
        lastLine += breaks;
    }
    // A replacement within the selection does not ask for Deselect, as its range came from the
    // user's selection.
    endUpdate(RepaintAll | (whole ? Deselect : 0));
    sendMessage(replaced == 1 ? QStringLiteral("1 occurrence has been replaced.")
                              : QStringLiteral("%1 occurrences have been replaced.").arg(replaced));
}

void CodeEditCore::markLine(int line)
{
    setBookmark(line, s_defaultBookmarkFill);
}

void CodeEditCore::markAll(const FindParameters &p)
{
    const QRegularExpression expression = QTx::constructSearchRegularExpression(p);
    if (expression.pattern().isEmpty())
        return;
    bool whole = false;
    const CodeEditSelection range = findRange(&whole);
    const bool wholeWord = p.has(FindParameters::WholeWord);
    int marked = 0;
    beginUpdate();
    for (int line = range.first.line; line <= range.second.line && line < lineCount(); ++line) {
        QString matched;
        const int column = line == range.first.line ? range.first.column : 0;
        const int pos = QTx::search(expression, m_buffer.text(line), column, true, wholeWord, matched);
        // Only the first match on a line is looked at, so a line is marked once and the total
        // counts lines. On the last line a match that runs past the range's end does not count.
        if (pos < 0 || (line == range.second.line && pos + matched.size() > range.second.column))
            continue;
        markLine(line);
        ++marked;
    }
    endUpdate(RepaintAll);
    sendMessage(marked == 1 ? QStringLiteral("1 occurrence has been marked.")
                            : QStringLiteral("%1 occurrences have been marked.").arg(marked));
}

void CodeEditCore::markAll()
{
    markAll(s_findSettings);
}

void CodeEditCore::markAllSelected()
{
    bool isWord = false;
    const QString text = getCurrentText(&isWord);
    if (text.isEmpty())
        return;
    FindParameters p;
    p.findText = text;
    // Whole words are required only if the current text is itself a word; a selected fragment also
    // matches inside longer words. The stored find settings are neither read nor changed.
    p.flags = FindParameters::MatchCase | (isWord ? quint32(FindParameters::WholeWord) : 0u);
    markAll(p);
}

// Line and column count from 1, while the buffer counts from 0. A negative column asks for the
// line's first non-space character; the caret has to be on the line before that call, which takes
// no line of its own.
void CodeEditCore::gotoLine(int line, int column)
{
    beginUpdate(Centre | Deselect);
    setCaret({line - 1, column - 1}, false);
    if (column < 0)
        lineStartFirstNonSpace();
    endUpdate();
}

void CodeEditCore::gotoLine(int line, const QString &text)
{
    if (text.isEmpty()) {
        gotoLine(line, -1);
        return;
    }
    for (int l = line - 1; l <= line; ++l) {
        const int at = int(m_buffer.text(l).indexOf(text, 0, Qt::CaseSensitive));
        if (l >= 0 && at >= 0) {
            beginUpdate(Centre | Deselect);
            setCaret({l, at}, false);
            s_highlightFindRegexp = literal(text);
            endUpdate();
            return;
        }
    }
    gotoLine(line, -1);
}

void CodeEditCore::gotoLine(int line, int column, const QString &text)
{
    if (text.isEmpty()) {
        gotoLine(line, column);
    } else if (column >= 0) {
        // A given column decides the place by itself: the text is not looked for and only becomes
        // the highlight.
        beginUpdate(Centre | Deselect);
        setCaret({line - 1, column}, false);
        s_highlightFindRegexp = literal(text);
        endUpdate();
    } else {
        gotoLine(line, text);
    }
}

// Looks on the same two lines as gotoLine() with a text, but selects what it finds with the caret
// at its end and leaves the highlight expression alone.
void CodeEditCore::gotoLineAndSelect(int line, const QString &text)
{
    if (!text.isEmpty()) {
        for (int l = line - 1; l <= line; ++l) {
            const int at = int(m_buffer.text(l).indexOf(text, 0, Qt::CaseSensitive));
            if (l >= 0 && at >= 0) {
                beginUpdate(Centre | Deselect);
                m_anchor[0] = {l, at};
                m_anchor[1] = {l, at + int(text.size())};
                setCaret(m_anchor[1], false);
                endUpdate(RepaintAll);
                return;
            }
        }
    }
    gotoLine(line, -1);
}

// Moves to the first occurrence on the caret's line, else on the line above. If neither has the
// text, nothing changes.
void CodeEditCore::putCursorOn(const QString &text)
{
    if (text.isEmpty())
        return;
    int line = m_caret.line;
    int at = int(m_buffer.text(line).indexOf(text, 0, Qt::CaseSensitive));
    if (at < 0 && line > 0) {
        --line;
        at = int(m_buffer.text(line).indexOf(text, 0, Qt::CaseSensitive));
    }
    if (at < 0)
        return;
    beginUpdate(Centre | Deselect);
    setCaret({line, at}, false);
    dropSelection();
    // A text that starts with a symbol, such as a bracket, leaves the previous highlight
    // expression in place.
    if (text.at(0).isLetterOrNumber())
        s_highlightFindRegexp = literal(text);
    endUpdate(RepaintAll);
}

void CodeEditCore::putCursorOn(int pos, int len)
{
    const QString piece = len < 0 ? QString() : m_buffer.text(m_caret.line).mid(pos, len);
    // A negative len, or a piece that comes out empty, resets the highlight to an empty expression
    // instead of keeping the old one. The piece is read before the caret moves, from the line the
    // caret stays on.
    s_highlightFindRegexp = piece.isEmpty() ? QRegularExpression() : literal(piece);
    beginUpdate(Centre | Deselect);
    setCaret({m_caret.line, pos}, false);
    dropSelection();
    endUpdate(RepaintAll);
}
