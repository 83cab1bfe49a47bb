/*
 * Stores an editor's text as a list of lines and brings two things up to date on demand: each
 * line's highlighting start state and a plain copy of the text. Edits change the lines at once and
 * only widen line ranges, m_unparsed for the parser and m_edited for the copy; syncHighlighting
 * and syncTextCopy later work through these and reset them. The ranges hold line numbers, so an
 * edit that inserts or removes lines has to shift them too. syntaxLine syncs first, then parses
 * one line into a buffer that all stores share.
 */
#include "ide/editor/core/CodeBuffer.h"
#include "foundation/Seams.h"

#include "ide/editor/core/CodeEditParser.h"

#include <QtDebug>

#include <algorithm>

MySpell *mySpell = nullptr;

DRAVO_SEAM_OPTIONAL("mySpell", "language support",
                    "made when a dictionary is found (without one, no word is marked as misspelt)",
                    [] { return mySpell != nullptr; });


namespace {

// The parse output buffer shared by all line stores: room for 1024 code units at start, grown
// to exactly 4 x L + 10 before a line of L characters is parsed by a sync; never shrunk.
std::vector<ushort> &parseBuffer()
{
    static std::vector<ushort> buffer(1024);
    return buffer;
}

void growParseBuffer(int length)
{
    // Widened before the multiplication so that a very long line cannot overflow int. A line of
    // 253 characters needs 1022 units and fits the initial buffer, one of 300 needs 1210 and makes
    // it grow. Growing may move the buffer, which invalidates a pointer returned earlier by
    // syntaxLine.
    const size_t needed = size_t(length) * 4 + 10;
    if (parseBuffer().size() < needed)
        parseBuffer().resize(needed);
}

// The text handed to a parser: zero-terminated UTF-16 (QString's data is terminated).
const ushort *utf16(const QString &text)
{
    return reinterpret_cast<const ushort *>(text.utf16());
}

} // namespace

int QCodeBuffer::parseBufferSize()
{
    return int(parseBuffer().size());
}

QString QCodeBuffer::text(int line) const
{
    // A line outside the store reads as empty; before, after and deleteText rely on this instead
    // of checking the line themselves.
    if (line < 0 || line >= count())
        return QString();
    return m_lines.at(line).text;
}

quint32 QCodeBuffer::data(int line) const
{
    if (line < 0 || line >= count())
        return 0;
    return m_lines.at(line).mark;
}

const QCodeLine *QCodeBuffer::line(int line) const
{
    if (line < 0 || line >= count())
        return nullptr;
    return &m_lines.at(line);
}

// A text change made through this pointer enters neither range, so neither the highlighting nor
// the text copy would follow it; setText records both.
QCodeLine *QCodeBuffer::line(int line)
{
    if (line < 0 || line >= count())
        return nullptr;
    return &m_lines[line];
}

// The end column is exclusive and lines are joined by line feeds: with the lines abc, de and fgh,
// the range (0,1) to (2,2) gives bc, de and fg.
QString QCodeBuffer::text(CodeBufferPosition begin, CodeBufferPosition end) const
{
    if (end < begin) {
        qWarning("QCodeBuffer::text: begin <= end");
        std::swap(begin, end);
    }
    if (begin == end)
        return QString();
    if (begin.line == end.line)
        return text(begin.line).mid(begin.column, end.column - begin.column);
    QString out = text(begin.line).mid(begin.column);
    for (int l = begin.line + 1; l < end.line; ++l) {
        out += QLatin1Char('\n');
        out += text(l);
    }
    out += QLatin1Char('\n');
    out += text(end.line).left(end.column);
    return out;
}

QString QCodeBuffer::text(const CodeEditSelection &selection) const
{
    return text(selection.start(), selection.end());
}

// Without wrap the column is simply reduced and can become -1. With wrap, column 0 steps to the
// end of the line above, and the very start of the text stays where it is.
CodeBufferPosition QCodeBuffer::before(CodeBufferPosition p, bool wrap) const
{
    if (!wrap)
        return {p.line, p.column - 1};
    if (p.column == 0 && p.line > 0)
        return {p.line - 1, int(text(p.line - 1).size())};
    if (p.column > 0)
        return {p.line, p.column - 1};
    return p;
}

CodeBufferPosition QCodeBuffer::after(CodeBufferPosition p, bool wrap) const
{
    CodeBufferPosition r{p.line, p.column + 1};
    // The column just behind the last character is still on the line: in ab, column 1 goes to 2,
    // and only column 2 wraps to the next line.
    if (wrap && r.column > text(p.line).size())
        return {p.line + 1, 0};
    return r;
}

// The range is a single span, so adding 2..3 and then 8..8 covers 2..8; users of it must expect
// untouched lines in between.
void QCodeBuffer::LineRange::add(int from, int to)
{
    first = std::min(first, from);
    last = std::max(last, to);
}

void QCodeBuffer::LineRange::shift(int at, int delta)
{
    if (first > last || delta == 0)
        return;
    auto move = [at, delta](int index) {
        if (index < at)
            return index;
        if (delta > 0)
            return index + delta;
        // Removed lines map to the line before them, which the removal joined.
        return index >= at - delta ? index + delta : std::max(0, at - 1);
    };
    first = move(first);
    last = move(last);
}

void QCodeBuffer::markChanged(int first, int last)
{
    m_unparsed.add(first, last);
    m_needsSync = true;
}

void QCodeBuffer::linesMoved(int at, int delta)
{
    m_unparsed.shift(at, delta);
    m_restated.shift(at, delta);
    if (delta > 0) {
        textLinesInserted(at, delta);
    } else if (delta < 0) {
        // The line the removal joined is in the range, so that the lines after the range all
        // moved by the same number of lines.
        m_edited.shift(at, delta);
        m_edited.add(std::max(0, at - 1), std::max(0, at - 1));
        m_editedDelta += delta;
    }
}

// m_edited is kept in the store's present numbering, and m_editedDelta is the net number of lines
// gained since the last copy. Together they tell syncTextCopy how many old lines the range stands
// for.
void QCodeBuffer::textLinesInserted(int at, int n)
{
    m_edited.shift(at, n);
    m_edited.add(at, at + n - 1);
    m_editedDelta += n;
}

void QCodeBuffer::syncTextCopy(QStringList &copy)
{
    const int n = count();
    const int first = m_edited.first;
    const int last = m_edited.last;
    const qsizetype replaced = qsizetype(last) - first + 1 - m_editedDelta;
    // The recorded edits are used only if they fit the copy's size; otherwise the copy is rebuilt
    // from all lines.
    const bool whole = m_editedWhole || copy.size() + m_editedDelta != n
        || (first <= last && (last >= n || replaced < 0 || first + replaced > copy.size()));
    if (whole) {
        copy = QStringList();
        copy.reserve(n);
        for (const QCodeLine &l : m_lines)
            copy.append(l.text);
    } else if (first <= last) {
        // The copy's lines first .. first + replaced - 1 become the store's first .. last.
        const qsizetype taken = qsizetype(last) - first + 1;
        const qsizetype both = std::min(taken, replaced);
        for (qsizetype i = 0; i < both; ++i)
            copy[first + i] = m_lines.at(first + i).text;
        if (taken > both) {
            // Room for a few more lines, not the doubling an insert into a full list makes.
            const qsizetype size = copy.size() + taken - both;
            if (copy.capacity() < size)
                copy.reserve(size + 1024);
            copy.insert(first + both, taken - both, QString());
            for (qsizetype i = both; i < taken; ++i)
                copy[first + i] = m_lines.at(first + i).text;
        } else if (replaced > both) {
            copy.remove(first + both, replaced - both);
        }
    }
    // Resetting the record means it can serve one copy only: a second list of the same size would
    // miss the edits already handed out here.
    m_edited = LineRange();
    m_editedDelta = 0;
    m_editedWhole = false;
}

void QCodeBuffer::setParser(CodeEditParser *parser)
{
    // Start states of another parser mean nothing to this one: every line is parsed again.
    if (parser != m_parser) {
        for (QCodeLine &l : m_lines)
            l.state = -1;
        if (!m_lines.isEmpty())
            markChanged(0, count() - 1);
    }
    m_parser = parser;
    m_needsSync = true;
}

void QCodeBuffer::clear()
{
    m_lines.clear();
    m_cursor = 0;
    m_unparsed = LineRange();
    m_restated = LineRange();
    m_edited = LineRange();
    m_editedDelta = 0;
    // With the ranges emptied, nothing tells the copy which lines to drop, so the next
    // syncTextCopy has to rebuild it whole.
    m_editedWhole = true;
    ++m_changeCount;
}

// Leaves m_changeCount alone; insertText raises it once for a whole batch of appended lines.
// Nothing follows the new line, so the other ranges need no shift.
void QCodeBuffer::append(const QString &text)
{
    m_lines.append(QCodeLine(text));
    markChanged(count() - 1, count() - 1);
    textLinesInserted(count() - 1, 1);
}

void QCodeBuffer::setText(int line, const QString &text)
{
    Q_ASSERT_X(line >= 0 && line <= count(), "QCodeBuffer::setText", "line index out of range");
    if (line == count()) {
        m_lines.append(QCodeLine());
        textLinesInserted(line, 1);
    }
    // Q_ASSERT_X expands to nothing in release builds, where this check turns a bad index into no
    // change.
    if (line < 0 || line >= count())
        return;
    QCodeLine &l = m_lines[line];
    l.text = text;
    l.state = -1;
    markChanged(line, line);
    m_edited.add(line, line);
    ++m_changeCount;
}

void QCodeBuffer::setData(int line, quint32 mark)
{
    if (line < 0 || line >= count())
        return;
    m_lines[line].mark = mark;
}

CodeBufferPosition QCodeBuffer::insertText(CodeBufferPosition position, const QString &text)
{
    m_needsSync = true;
    const QStringList pieces = text.split(QLatin1Char('\n'));
    if (pieces.size() == 1) {
        const QString old = this->text(position.line);
        setText(position.line, old.left(position.column) + text + old.mid(position.column));
        return {position.line, position.column + int(text.size())};
    }
    const int lastPiece = int(pieces.size()) - 1;
    if (position.line >= count()) {
        for (const QString &piece : pieces)
            append(piece);
        ++m_changeCount;
    } else {
        // Taken before setText cuts the line, because its tail is still needed for the last
        // inserted line.
        const QString old = m_lines.at(position.line).text;
        setText(position.line, old.left(position.column) + pieces.first());
        QList<QCodeLine> inserted;
        inserted.reserve(lastPiece);
        for (int i = 1; i < lastPiece; ++i)
            inserted.append(QCodeLine(pieces.at(i)));
        inserted.append(QCodeLine(pieces.at(lastPiece) + old.mid(position.column)));
        // Opens the whole gap in one step, so the lines below move once and not once for each
        // piece.
        m_lines.insert(position.line + 1, inserted.size(), QCodeLine());
        for (int i = 0; i < inserted.size(); ++i)
            m_lines[position.line + 1 + i] = std::move(inserted[i]);
        // The shift has to come before the marking: marked first, the new lines' own numbers would
        // be pushed down by the shift.
        linesMoved(position.line + 1, int(inserted.size()));
        markChanged(position.line + 1, position.line + int(inserted.size()));
    }
    return {position.line + lastPiece, int(pieces.at(lastPiece).size())};
}

void QCodeBuffer::deleteText(CodeBufferPosition begin, CodeBufferPosition end)
{
    if (end < begin) {
        qWarning("QCodeBuffer::deleteText: begin <= end");
        std::swap(begin, end);
    }
    const QString first = text(begin.line);
    if (begin.line == end.line) {
        if (begin.line < count())
            setText(begin.line, first.left(begin.column) + first.mid(end.column));
    } else {
        const QString rest = end.line < count() ? text(end.line).mid(end.column) : QString();
        if (begin.line < count())
            setText(begin.line, first.left(begin.column) + rest);
        const int from = begin.line + 1;
        const int to = std::min(end.line, count() - 1);
        if (to >= from) {
            m_lines.remove(from, to - from + 1);
            linesMoved(from, -(to - from + 1));
        }
    }
    m_needsSync = true;
}

void QCodeBuffer::deleteText(const CodeEditSelection &selection)
{
    deleteText(selection.start(), selection.end());
}

// The caller sets the parser's start state beforehand; afterwards the parser holds the line's end
// state, which syncHighlighting reads as the start state of the next line.
void QCodeBuffer::parseInto(int line, bool grow)
{
    const QCodeLine &l = m_lines.at(line);
    if (grow)
        growParseBuffer(int(l.text.size()));
    int nesting = 0;
    m_parser->parse(utf16(l.text), parseBuffer().data(), nesting);
}

void QCodeBuffer::syncHighlighting()
{
    if (!m_parser || !m_needsSync)
        return;
    // A sync keeps only the parser's states, since its output is overwritten line after line, so
    // it runs with the dictionary set aside. Every way out of the walk must put it back.
    MySpell *const savedSpell = mySpell;
    mySpell = nullptr;
    m_needsSync = false;
    const int n = count();
    // Only the marked range holds lines without a state; a line after it whose start state
    // changes is reached by the walk below.
    int i = std::max(0, m_unparsed.first);
    const int end = std::min(n, m_unparsed.last + 1);
    m_unparsed = LineRange();
    while (i < end) {
        // The range may span lines that were not changed; those still have a state and are
        // skipped.
        if (m_lines.at(i).state >= 0) {
            ++i;
            continue;
        }
        // The start state of line i: from the line before it, parsed again from its own stored
        // start state.
        int state = 0;
        if (i > 0) {
            m_parser->setState(std::max(0, m_lines.at(i - 1).state));
            parseInto(i - 1, true);
            ++m_parsedLines;
            state = m_parser->state();
        }
        const int restatedFrom = i;
        for (; i < n; ++i) {
            QCodeLine &l = m_lines[i];
            l.state = state;
            m_restated.add(restatedFrom, i);
            m_parser->setState(state);
            parseInto(i, true);
            ++m_parsedLines;
            state = m_parser->state();
            if (i + 1 < n && m_lines.at(i + 1).state == state) {
                ++i;
                break;
            }
        }
    }
    mySpell = savedSpell;
}

// Reading empties the range, so a second caller gets nothing until the next sync restates lines.
std::pair<int, int> QCodeBuffer::takeRestatedLines()
{
    const std::pair<int, int> range(m_restated.first, m_restated.last);
    m_restated = LineRange();
    return range;
}

// With a parser the result lies in the shared buffer and lasts only until the next parse by any
// store; without one it points at the line's own text.
const ushort *QCodeBuffer::syntaxLine(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    if (!m_parser)
        return utf16(m_lines.at(index).text);
    syncHighlighting();
    // Needed after a sync as well, which leaves the parser in the end state of whichever line it
    // parsed last.
    m_parser->setState(std::max(0, m_lines.at(index).state));
    // Every line with a stored state was parsed by a sync since its last change, which sized the
    // buffer for it; a line without one (a parser installed after the sync) is sized here.
    parseInto(index, m_lines.at(index).state < 0);
    return parseBuffer().data();
}

// The four functions from here on share one cursor, so two walks over the same store at once would
// disturb each other.
QCodeLine *QCodeBuffer::getFirstLine()
{
    m_cursor = 0;
    return count() ? &m_lines[0] : nullptr;
}

QCodeLine *QCodeBuffer::getNextLine()
{
    if (m_cursor >= count())
        return nullptr;
    // The cursor may come to rest one past the last line; getPrevLine then returns the last line.
    ++m_cursor;
    return m_cursor < count() ? &m_lines[m_cursor] : nullptr;
}

QCodeLine *QCodeBuffer::getPrevLine()
{
    if (m_cursor <= 0)
        return nullptr;
    --m_cursor;
    return &m_lines[m_cursor];
}

QCodeLine *QCodeBuffer::getLine(int line)
{
    if (line < 0 || line >= count()) {
        m_cursor = 0;
        return nullptr;
    }
    m_cursor = line;
    return &m_lines[line];
}

namespace CodeEditStream {

std::vector<CodeEditRun> runs(const ushort *s)
{
    std::vector<CodeEditRun> out;
    int style = 0, attributes = 0, pos = 0;
    CodeEditRun current{0, 0, 0, 0};
    // Emits the run collected so far with the style it began with, then opens the next with the
    // current values. Empty runs are dropped, so several marks in a row yield no extra entries.
    // Two plain letters, a switch to style 3 and one letter give a run of length 2 at 0 and one of
    // length 1 at 2.
    auto flush = [&] {
        if (current.length > 0)
            out.push_back(current);
        current = CodeEditRun{pos, 0, style, attributes};
    };
    if (!s)
        return out;
    for (; *s; ++s) {
        if (*s == CodeEditParser::SwitchMark) {
            // The unit after the mark is always the code, 0 (style Text) included.
            const ushort code = *++s;
            if (code <= 14)
                style = code;
            else if ((code & 0xFF) == CodeEditParser::AttributesOn)
                attributes |= code & ~0xFF;
            else if ((code & 0xFF) == CodeEditParser::AttributesOff)
                attributes &= ~(code & ~0xFF);
            else
                continue;
            flush();
            continue;
        }
        ++current.length;
        ++pos;
    }
    flush();
    return out;
}

QString plainText(const ushort *s)
{
    QString out;
    if (!s)
        return out;
    for (; *s; ++s) {
        if (*s == CodeEditParser::SwitchMark) {
            // Steps over the code as well, which may be 0 and would otherwise be taken for the end
            // of the text.
            ++s;
            continue;
        }
        out += QChar(*s);
    }
    return out;
}

bool highlightsLine(const ushort *s)
{
    // Only a switch at the very start of the line counts. The second unit is read only after the
    // first proved to be a mark, so an empty line is not read past its terminator.
    return s && s[0] == CodeEditParser::SwitchMark && s[1] == 0x0410;
}

} // namespace CodeEditStream
