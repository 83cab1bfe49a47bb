/*
 * Stores a log as a list of lines whose text keeps its escape sequences in place, and converts
 * between stored positions and screen columns. Each line also holds the attributes in force at its
 * start, so a new line takes over the state its predecessor ends with. Plain text enters through
 * append() and appendText(), terminal output through appendTerminalText(), and both end in
 * appendToLastLine(), which measures the line. Appending only raises the widest-line value, and
 * deleting characters or lines leaves it alone, so recomputeWidestLine() has to run before it can
 * shrink.
 */
#include "ui/docking/output/textlog/TextLogBuffer.h"

#include "foundation/FindParameters.h"

#include <algorithm>

namespace TextLogEscapes {

// Gives 0 when no ESC[ stands at the index, and 7 for ESC[1;31m. A sequence cut off by the end of
// the text counts up to that end, so ESC[3 gives 3 and takes no column while its rest has yet to
// arrive.
int sequenceLength(QStringView text, qsizetype at)
{
    if (at < 0 || at + 1 >= text.size() || text[at] != escape || text[at + 1] != QLatin1Char('['))
        return 0;
    qsizetype i = at + 2;
    while (i < text.size() && (text[i].isDigit() || text[i] == QLatin1Char(';')))
        ++i;
    if (i < text.size())
        ++i; // the final character
    return int(i - at);
}

// Returns a mask of what the parameter touches, whether or not the value differs from before; an
// unsupported number changes nothing and gives 0.
int processAttribute(TextLogDisplayAttributes &attributes, QStringView parameter)
{
    bool ok = false;
    int value = parameter.toInt(&ok);
    // An empty parameter does not parse and counts as 0, so ESC[m resets just as ESC[0m does.
    if (!ok)
        value = 0;
    switch (value) {
    case 0:
        attributes.bits = TextLogDisplayAttributes::resetValue;
        return ForegroundChanged | FontChanged;
    case 1:
        attributes.setBold(true);
        return ForegroundChanged | FontChanged;
    case 22:
        attributes.setBold(false);
        return ForegroundChanged | FontChanged;
    case 4:
        attributes.setUnderline(true);
        return FontChanged;
    case 24:
        attributes.setUnderline(false);
        return FontChanged;
    default:
        // The last digit is the palette index: 33 sets foreground 3, 44 sets background 4.
        if (value >= 30 && value <= 37) {
            attributes.setForeground(value - 30);
            return ForegroundChanged;
        }
        if (value >= 40 && value <= 47) {
            attributes.setBackground(value - 40);
            return BackgroundChanged;
        }
        return 0;
    }
}

// Parameters apply from left to right, so in ESC[0;1;31m the reset comes before bold and
// foreground 1. A sequence that does not end in 'm', a cut-off one included, changes nothing and
// gives 0.
int processSequence(TextLogDisplayAttributes &attributes, QStringView text, qsizetype at)
{
    const int length = sequenceLength(text, at);
    if (length < 3 || text[at + length - 1] != QLatin1Char('m'))
        return 0;
    // The parameters lie between the '[' and the final 'm'.
    const QStringView parameters = text.mid(at + 2, length - 3);
    int mask = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype semicolon = parameters.indexOf(QLatin1Char(';'), start);
        // A length of -1 takes the rest of the parameters. After a trailing semicolon that rest is
        // empty and reads as 0.
        mask |= processAttribute(attributes, parameters.mid(start, semicolon < 0 ? -1 : semicolon - start));
        if (semicolon < 0)
            return mask;
        start = semicolon + 1;
    }
}

// Takes the attributes in force at the start of the text and leaves those in force at its end.
void parseAttributesInLine(QStringView text, TextLogDisplayAttributes &attributes)
{
    for (qsizetype i = text.indexOf(escape); i >= 0 && i < text.size(); i = text.indexOf(escape, i)) {
        const int length = sequenceLength(text, i);
        if (length == 0) {
            // Step over an ESC that starts no sequence, or indexOf would find the same one again
            // without end.
            ++i;
            continue;
        }
        processSequence(attributes, text, i);
        i += length;
    }
}

// Index just past the last ESC[2J, or -1 without one. Only this exact spelling counts; ESC[02J
// does not.
qsizetype afterLastEraseDisplay(QStringView text)
{
    qsizetype after = -1;
    for (qsizetype i = text.indexOf(escape); i >= 0; i = text.indexOf(escape, i)) {
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            if (i + 3 < text.size() && text[i + 2] == QLatin1Char('2') && text[i + 3] == QLatin1Char('J')) {
                after = i + 4;
                i += 4;
            } else {
                i += 2;
            }
        } else {
            ++i;
        }
    }
    return after;
}

QString stripped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int length = sequenceLength(text, i);
        if (length > 0) {
            i += length;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

namespace {

// One step of the column walk over the unit at i: a tab to the next tab stop, an escape
// sequence without a column, any other character one column.
void step(QStringView text, int &i, int &column)
{
    const QChar c = text[i];
    if (c == QLatin1Char('\t')) {
        // The division rounds down to the current stop, so a tab moves at least one column: from 0
        // to tabWidth, and from tabWidth to twice that.
        column = tabWidth * (column / tabWidth + 1);
        ++i;
    } else if (const int length = c == escape ? sequenceLength(text, i) : 0) {
        i += length;
    } else {
        ++column;
        ++i;
    }
}

} // namespace

// Past the end of the text each index counts as one column: "ab" with n = 5 gives 2 + 3 = 5.
int screenX(QStringView text, int n)
{
    int column = 0;
    int i = 0;
    const int size = int(text.size());
    while (i < n) {
        if (i >= size)
            return column + (n - i);
        step(text, i, column);
    }
    return column;
}

// The inverse of screenX(), also past the end of the text. A column inside a tab gives the index
// after the tab, because the walk stops once it has reached or passed the wanted column.
int bufferX(QStringView text, int wanted)
{
    if (wanted <= 0)
        return 0;
    int column = 0;
    int i = 0;
    const int size = int(text.size());
    while (column < wanted) {
        if (i >= size)
            return i + (wanted - column);
        step(text, i, column);
    }
    // Move past sequences at this spot, so that the index names the character shown there and not
    // a sequence in front of it.
    while (i < size && text[i] == escape)
        if (const int length = sequenceLength(text, i))
            i += length;
        else
            break;
    return i;
}

} // namespace TextLogEscapes

using namespace TextLogEscapes;

// Starts with one empty line, because find() and deleteChars() need a line to work on.
TextLogBuffer::TextLogBuffer()
{
    m_lines.append(TextLogLine());
}

// A line out of range reads as empty, so the position conversions below accept any line number.
QString TextLogBuffer::text(int line) const
{
    return line >= 0 && line < lineCount() ? m_lines.at(line).text : QString();
}

// Expects from not to come after to. The character at to is left out, and escape sequences are
// returned as stored.
QString TextLogBuffer::text(const TextLogPosition &from, const TextLogPosition &to) const
{
    if (from == to)
        return QString();
    if (from.line == to.line)
        return text(from.line).mid(from.column, to.column - from.column);
    QString out = text(from.line).mid(from.column);
    for (int line = from.line + 1; line < to.line; ++line) {
        out += QLatin1Char('\n');
        out += text(line);
    }
    out += QLatin1Char('\n');
    out += text(to.line).left(to.column);
    return out;
}

QString TextLogBuffer::text() const
{
    QString out;
    for (int line = 0; line < lineCount(); ++line) {
        if (line)
            out += QLatin1Char('\n');
        out += m_lines.at(line).text;
    }
    return out;
}

TextLogDisplayAttributes TextLogBuffer::attributesAtEnd() const
{
    if (m_lines.isEmpty())
        return TextLogDisplayAttributes();
    TextLogDisplayAttributes attributes = m_lines.constLast().attributes;
    parseAttributesInLine(m_lines.constLast().text, attributes);
    return attributes;
}

// "a\nb\n" adds "a" to the last line, starts a line with "b" and leaves an empty last line for the
// next append.
void TextLogBuffer::append(QStringView text)
{
    if (text.isEmpty())
        return;
    qsizetype start = 0;
    for (qsizetype feed = text.indexOf(QLatin1Char('\n')); feed >= 0; feed = text.indexOf(QLatin1Char('\n'), start)) {
        appendText(text.mid(start, feed - start));
        startLine();
        start = feed + 1;
    }
    appendText(text.mid(start));
}

// Returns whether the widest-line value grew. Everything before the last ESC[2J is dropped, since
// the erase would remove it anyway.
bool TextLogBuffer::appendText(QStringView text)
{
    const qsizetype after = afterLastEraseDisplay(text);
    if (after >= 0) {
        // Saved before the erase, because the line that holds these attributes goes away with it.
        const TextLogDisplayAttributes saved = m_lines.isEmpty() ? TextLogDisplayAttributes() : lastLine().attributes;
        if (m_eraseHandler) {
            m_eraseHandler();
        } else {
            removeAll();
            startLine();
        }
        // The handler may leave the buffer without a line, and the attributes need one to go on.
        if (m_lines.isEmpty())
            startLine();
        setLastLineAttributes(saved);
        text = text.mid(after);
    }
    return appendToLastLine(text);
}

bool TextLogBuffer::appendToLastLine(QStringView text)
{
    if (m_lines.isEmpty())
        startLine();
    TextLogLine &line = m_lines.last();
    line.text += text;
    // Measured over the whole line, not just the added text: a tab's width depends on its column,
    // and a sequence may have begun in an earlier append.
    line.columns = screenColumns(line.text);
    const int columns = line.columns;
    if (m_widest < columns + 1) {
        // The value is one more than the column count, so a line of 80 columns gives 81.
        m_widest = columns + 1;
        return true;
    }
    return false;
}

// Text is collected in runs between control characters. A carriage return or backspace only moves
// m_writeAt, so later text overwrites: "abc\rX" leaves "Xbc", with the next write at index 1.
bool TextLogBuffer::appendTerminalText(QStringView text)
{
    bool grew = false;
    // An erase of the display goes as in plain appends; what follows it is written afresh.
    if (const qsizetype after = afterLastEraseDisplay(text); after >= 0) {
        grew = appendText(text.left(after));
        m_writeAt = -1;
        text = text.mid(after);
    }
    qsizetype start = 0;
    // Writes the run up to end, then skips the control character standing there.
    const auto flush = [&](qsizetype end) {
        if (end > start)
            grew |= writeToLastLine(text.mid(start, end - start));
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            flush(i);
            startLine();
        } else if (c == QLatin1Char('\r')) {
            flush(i);
            m_writeAt = 0;
        } else if (c == QLatin1Char('\b')) {
            flush(i);
            // Back over one character, and over the escape sequences before it.
            const QString &line = lastLine().text;
            const qsizetype at = m_writeAt < 0 ? line.size() : m_writeAt;
            // The walk runs from the start of the line because a sequence can only be recognised
            // from its ESC. With no character before the write position, previous stays -1 and the
            // position does not move.
            qsizetype previous = -1;
            for (qsizetype j = 0; j < at;)
                if (const int length = line[j] == escape ? sequenceLength(line, j) : 0) {
                    j += length;
                } else {
                    previous = j;
                    ++j;
                }
            if (previous >= 0)
                m_writeAt = previous;
        } else if (c == QChar(7)) {
            flush(i);
        }
    }
    flush(text.size());
    return grew;
}

// A negative m_writeAt means writing at the end of the line. Otherwise characters replace those in
// place and any surplus is appended: "XYZ" at index 1 of "abc" gives "aXYZ".
bool TextLogBuffer::writeToLastLine(QStringView text)
{
    if (m_lines.isEmpty())
        startLine();
    if (m_writeAt < 0)
        return appendToLastLine(text);
    QString &line = m_lines.last().text;
    for (qsizetype i = 0; i < text.size();) {
        if (const int length = text[i] == escape ? sequenceLength(text, i) : 0) {
            // Sequences take no column, so they are inserted instead of replacing a character.
            line.insert(m_writeAt, text.mid(i, length));
            m_writeAt += length;
            i += length;
            continue;
        }
        // Attributes set where the character stands stay in force.
        while (m_writeAt < line.size() && line[m_writeAt] == escape)
            if (const int length = sequenceLength(line, m_writeAt))
                m_writeAt += length;
            else
                break;
        if (m_writeAt >= line.size()) {
            m_writeAt = -1;
            return appendToLastLine(text.mid(i));
        }
        line[m_writeAt++] = text[i++];
    }
    if (m_writeAt >= line.size())
        m_writeAt = -1;
    // Appending nothing remeasures the line, whose width may have changed through an overwritten
    // tab.
    return appendToLastLine(QStringView());
}

// The attributes are worked out before the new line is added, while the old last line is still the
// last.
void TextLogBuffer::startLine()
{
    m_writeAt = -1;
    m_lines.append(TextLogLine{QString(), attributesAtEnd()});
}

// Leaves no line at all, so a caller that goes on writing starts one, as appendText() does.
void TextLogBuffer::removeAll()
{
    m_lines.clear();
    m_writeAt = -1;
    m_caret = TextLogPosition();
    m_widest = 0;
}

void TextLogBuffer::deleteChars(int count, bool countLineBreaks)
{
    if (count < 1)
        return;
    // A line goes only when count exceeds its length, and the first line stays. With "abc", "de"
    // and count 3, counting line breaks uses up 2 + 1 and leaves "abc"; not counting them leaves
    // "ab".
    while (m_lines.size() > 1 && m_lines.constLast().text.size() < count) {
        count -= int(m_lines.constLast().text.size()) + (countLineBreaks ? 1 : 0);
        m_lines.removeLast();
        m_writeAt = -1;
    }
    if (count > 0) {
        TextLogLine &line = m_lines.last();
        line.text.chop(std::min<qsizetype>(count, line.text.size()));
        line.columns = screenColumns(line.text);
    }
    if (m_writeAt > m_lines.constLast().text.size())
        m_writeAt = -1;
}

// A fresh empty line follows what is kept: deleting 3 of 10 lines leaves 7 + 1 = 8.
void TextLogBuffer::deleteLines(int count)
{
    if (count < 1)
        return;
    m_lines.remove(std::max<qsizetype>(0, m_lines.size() - count), std::min<qsizetype>(count, m_lines.size()));
    startLine();
}

void TextLogBuffer::recomputeWidestLine()
{
    int widest = 0;
    for (const TextLogLine &line : std::as_const(m_lines))
        widest = std::max(widest, line.columns + 1);
    m_widest = widest;
}

// Removes lines from the top and returns how many; a maximum of 0 or less means no limit. The
// caret is not shifted here.
int TextLogBuffer::trimTo(int maximum, bool &widestRemoved)
{
    widestRemoved = false;
    if (maximum <= 0 || lineCount() <= maximum)
        return 0;
    const int excess = lineCount() - maximum;
    for (TextLogPosition &anchor : m_anchor) {
        anchor.line -= excess;
        if (anchor.line < 0)
            anchor = TextLogPosition();
    }
    // Must run before the removal. If a line as wide as m_widest goes, that value may no longer
    // hold.
    for (int line = 0; line < excess && !widestRemoved; ++line)
        widestRemoved = m_lines.at(line).columns + 1 == m_widest;
    m_lines.remove(0, excess);
    return excess;
}

// Clamps the position to stored text, so an anchor never points past the end of its line.
void TextLogBuffer::setAnchor(int which, TextLogPosition position)
{
    if (position.line < 0)
        position = TextLogPosition();
    else if (position.line >= lineCount())
        position = endPosition();
    position.column = std::clamp(position.column, 0, int(text(position.line).size()));
    m_anchor[which & 1] = position;
}

void TextLogBuffer::setSelection(const TextLogPosition &a, const TextLogPosition &b)
{
    clearSelection();
    setAnchor(0, a);
    setAnchor(1, b);
}

// The end is exclusive: the position at selectionEnd() is not selected.
bool TextLogBuffer::isInSelection(const TextLogPosition &position) const
{
    return hasSelection() && selectionStart() <= position && position < selectionEnd();
}

TextLogScreenPosition TextLogBuffer::screenPositionOf(const TextLogPosition &position) const
{
    return {position.line, screenX(text(position.line), position.column)};
}

TextLogPosition TextLogBuffer::bufferPositionOf(const TextLogScreenPosition &position) const
{
    return {position.line, bufferX(text(position.line), position.column)};
}

// Searches from the selection or the caret and wraps around the log; match and length are set only
// on success.
bool TextLogBuffer::find(const QRegularExpression &expression, bool backwards, bool wholeWord,
                         TextLogPosition &match, int &length) const
{
    TextLogPosition start = m_caret;
    if (hasSelection()) {
        start = selectionStart();
        // One character off the selection start, so that repeating a search moves on from the
        // match now selected.
        start.column += backwards ? -1 : 1;
    }
    int line = std::clamp(start.line, 0, lineCount() - 1);
    // start takes the clamped line too, because the loop ends by coming back to start.line.
    if (line != start.line)
        start = {line, backwards ? int(text(line).size()) : 0};
    int column = start.column;
    bool wrapped = false;
    for (;;) {
        QString matched;
        const int at = QTx::search(expression, text(line), column, !backwards, wholeWord, matched);
        if (at >= 0) {
            match = {line, at};
            length = int(matched.size());
            return true;
        }
        if (wrapped && line == start.line)
            return false;
        if (backwards) {
            if (--line < 0)
                line = lineCount() - 1;
            column = int(text(line).size());
        } else {
            if (++line >= lineCount())
                line = 0;
            column = 0;
        }
        // Back at the start line: it is searched once more in full, then the search ends.
        if (line == start.line)
            wrapped = true;
    }
}
