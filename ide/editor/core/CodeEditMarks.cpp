// Bookmarks in the lines' mark words and the commands that visit them.
#include "ide/editor/core/CodeEditCore.h"

#include <algorithm>

int CodeEditCore::s_defaultBookmarkFill = 1;

// Packs the bookmark flag, fill and digit into the line's mark word, leaving its other bits as
// they were. A fill of 0 or less removes the bookmark.
void CodeEditCore::setBookmarkIcon(int line, int fill, int digit)
{
    QCodeLine *l = m_buffer.getLine(line);
    if (!l)
        return;
    // All three fields are cleared first, because the new values are combined with OR and would
    // otherwise mix with the old ones.
    quint32 mark = l->mark & ~quint32(QCodeLine::Bookmark | QCodeLine::BookmarkFillMask | QCodeLine::BookmarkDigitMask);
    if (fill > 0) {
        // A fill above 31 is stored as 31.
        mark |= QCodeLine::Bookmark | (quint32(std::min(fill, 31)) << QCodeLine::BookmarkFillShift);
        if (digit >= 1 && digit <= 9)
            mark |= quint32(digit) << QCodeLine::BookmarkDigitShift;
    }
    l->mark = mark;
    repaintAll();
}

// A result of 0 means either no bookmark or one without a digit.
int CodeEditCore::bookmarkDigit(int line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    const quint32 mark = m_buffer.data(line);
    if (!(mark & QCodeLine::Bookmark))
        return 0;
    return int((mark & QCodeLine::BookmarkDigitMask) >> QCodeLine::BookmarkDigitShift);
}

void CodeEditCore::setBookmark(int line, int fill)
{
    setBookmarkIcon(line, fill);
}

void CodeEditCore::clearBookmark(int line)
{
    setBookmarkIcon(line, 0);
}

void CodeEditCore::bookmarkToggle(int fill)
{
    if (m_buffer.data(m_caret.line) & QCodeLine::Bookmark)
        clearBookmark(m_caret.line);
    else
        setBookmark(m_caret.line, fill);
}

// Tests the starting line too. A start outside the buffer gives -1, which bookmarkNext relies on
// when the caret is on the last line. The step must not be 0, or the loop would not move on.
int CodeEditCore::bookmarkFind(int line, int step) const
{
    for (int l = line; l >= 0 && l < lineCount(); l += step)
        if (m_buffer.data(l) & QCodeLine::Bookmark)
            return l;
    return -1;
}

void CodeEditCore::bookmarkNext()
{
    int found = bookmarkFind(m_caret.line + 1, 1);
    // Wraps round to the top. The second search covers the whole buffer, so a lone bookmark on the
    // caret's own line is found again.
    if (found < 0)
        found = bookmarkFind(0, 1);
    if (found < 0)
        return;
    beginUpdate();
    if (selecting()) {
        dropSelection();
        repaintAll();
    }
    setCaret({found, 0}, false);
    endUpdate();
}

void CodeEditCore::bookmarkPrev()
{
    int found = m_caret.line > 0 ? bookmarkFind(m_caret.line - 1, -1) : -1;
    if (found < 0)
        found = bookmarkFind(lineCount() - 1, -1);
    if (found < 0)
        return;
    beginUpdate();
    if (selecting()) {
        dropSelection();
        repaintAll();
    }
    setCaret({found, 0}, false);
    endUpdate();
}

void CodeEditCore::bookmarkFirst()
{
    const int found = bookmarkFind(0, 1);
    if (found >= 0)
        setCaret({found, 0}, false);
}

void CodeEditCore::bookmarkLast()
{
    const int found = bookmarkFind(lineCount() - 1, -1);
    if (found >= 0)
        setCaret({found, 0}, false);
}

void CodeEditCore::bookmarkClearAll()
{
    beginUpdate();
    for (int l = 0; l < lineCount(); ++l)
        if (QCodeLine *line = m_buffer.getLine(l))
            line->mark &= ~quint32(QCodeLine::Bookmark);
    endUpdate(RepaintAll);
}

// Separates a trailing category in brackets: "bad cast [x1]" gives "bad cast" and "x1". Without a
// closing bracket at the end, the whole title is the text.
void CodeEditCore::splitDiagnosticTitle(const QString &title, QString *text, QString *category)
{
    *text = title;
    category->clear();
    if (!title.endsWith(QLatin1Char(']')))
        return;
    // Searching from the end picks the last opening bracket. Index 0 is left out, so a title that
    // is only "[x1]" stays whole.
    for (qsizetype i = title.size() - 1; i >= 1; --i) {
        if (title.at(i) == QLatin1Char('[')) {
            *category = title.mid(i + 1, title.size() - i - 2);
            *text = title.left(std::max<qsizetype>(0, i - 1));
            return;
        }
    }
}
