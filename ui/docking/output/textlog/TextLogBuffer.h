// The text log's model without a display: the line store with the display attributes in force
// at the start of each line, the in-band ECMA-48 select-graphic-rendition parser, column
// measures (tabs and hidden escape sequences), the selection anchors and caret, text extraction,
// regular-expression find and the line limit. TextLogWidget draws it and adds scrolling.
//
// Text is handled as 8-bit characters (the log is meant for ASCII tool output); a column counts
// stored characters, escape sequences included; a screen column counts what is shown.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>

// One byte: bits 0-2 foreground index, bits 3-5 background index, bit 6 bold, bit 7 underline.
// The reset value 7 is foreground 7 on background 0, neither bold nor underlined.
struct TextLogDisplayAttributes
{
    static constexpr quint8 resetValue = 7;
    quint8 bits = resetValue;

    int foreground() const { return bits & 7; }
    int background() const { return (bits >> 3) & 7; }
    bool bold() const { return bits & 0x40; }
    bool underline() const { return bits & 0x80; }
    void setForeground(int index) { bits = quint8((bits & ~7) | (index & 7)); }
    void setBackground(int index) { bits = quint8((bits & ~0x38) | ((index & 7) << 3)); }
    void setBold(bool on) { bits = quint8(on ? bits | 0x40 : bits & ~0x40); }
    void setUnderline(bool on) { bits = quint8(on ? bits | 0x80 : bits & ~0x80); }
    bool operator==(const TextLogDisplayAttributes &) const = default;
};

struct TextLogLine
{
    QString text; // without its line break
    TextLogDisplayAttributes attributes; // in force at the start of the line
    int columns = 0; // screen columns of the text, kept with it
};

struct TextLogPosition
{
    int line = 0;
    int column = 0; // stored characters, escape sequences included
    auto operator<=>(const TextLogPosition &) const = default;
};

struct TextLogScreenPosition
{
    int line = 0;
    int column = 0; // screen columns: tabs expanded, escape sequences taking none
    auto operator<=>(const TextLogScreenPosition &) const = default;
};

// The escape-sequence grammar (ESC is character 27):
//   sequence  := ESC '[' { digit | ';' } final      final: any one character
// Only the final 'm' (select graphic rendition) changes attributes; every sequence is hidden.
// An ESC not followed by '[' is an ordinary character.
namespace TextLogEscapes {

constexpr QChar escape = QChar(27);
constexpr int tabWidth = 8;

// Change-mask bits of processAttribute.
enum Change { ForegroundChanged = 1, BackgroundChanged = 2, FontChanged = 4 };

// Length of the sequence that starts at `at` (an ESC followed by '['), final character included
// unless the text ends first; 0 when no sequence starts there.
int sequenceLength(QStringView text, qsizetype at);
// Applies one parameter of an m sequence; an empty or non-numeric parameter counts as 0.
// Returns the change mask (0 reset: 5, 1 and 22: 5, 4 and 24: 4, 30-37: 1, 40-47: 2, other: 0).
int processAttribute(TextLogDisplayAttributes &attributes, QStringView parameter);
// Applies every parameter of the sequence at `at` when it is an m sequence; returns the
// combined change mask.
int processSequence(TextLogDisplayAttributes &attributes, QStringView text, qsizetype at);
// Applies every m sequence of the text in order.
void parseAttributesInLine(QStringView text, TextLogDisplayAttributes &attributes);
// The index just after the last ESC[2J of the text, or -1 when it holds none.
qsizetype afterLastEraseDisplay(QStringView text);
// The text without its escape sequences.
QString stripped(QStringView text);

// Screen column after the first n characters (0 for n <= 0; positions past the end count one
// column each).
int screenX(QStringView text, int n);
// Characters walked until the screen column is no longer below `column` (0 for column <= 0):
// a column inside a tab's span maps to just after the tab, a sequence at the boundary to after it.
int bufferX(QStringView text, int column);
inline int screenColumns(QStringView text) { return screenX(text, int(text.size())); }

} // namespace TextLogEscapes

class TextLogBuffer
{
public:
    TextLogBuffer();

    int lineCount() const { return int(m_lines.size()); }
    const TextLogLine &lineAt(int line) const { return m_lines.at(line); }
    const TextLogLine &lastLine() const { return m_lines.constLast(); }
    void setLastLineAttributes(TextLogDisplayAttributes attributes) { m_lines.last().attributes = attributes; }
    // The stored text of a line; empty for a line out of range.
    QString text(int line) const;
    // From `from` up to `to` excluded; null for equal positions. Lines are joined by line feeds.
    QString text(const TextLogPosition &from, const TextLogPosition &to) const;
    // All lines joined with line feeds, without a final one.
    QString text() const;

    // The attributes in force at the end of the last line.
    TextLogDisplayAttributes attributesAtEnd() const;
    // Splits the text at line feeds (keeping empty pieces): the first piece goes on the last
    // line, each further piece on a new line. An empty text adds nothing.
    void append(QStringView text);
    // Adds text to the end of the last line and widens the widest-line value; true when it grew.
    // An ESC[2J in the text erases the display first (the erase handler, else removeAll and a
    // new line), the new line keeps the attributes the old last line began with, and only the
    // text after the last ESC[2J is added.
    bool appendText(QStringView text);
    // Adds a terminal's output to the last line: a carriage return moves the writing position
    // to the line's start and a backspace one character back, so that what follows overwrites
    // the line from there; a bell is dropped; a line feed starts a new line. True when the
    // widest-line value grew. Plain appends always add at the end of the line.
    bool appendTerminalText(QStringView text);
    // Run in place of the plain reset when text erases the display (the widget's clear()).
    void setEraseHandler(std::function<void()> handler) { m_eraseHandler = std::move(handler); }
    // A new empty last line carrying the attributes in force at the end of the current one.
    void startLine();
    // Removes every line, leaving none: the caller adds the first line again.
    void removeAll();

    // Removes `count` characters from the end; a line break counts one when countLineBreaks.
    void deleteChars(int count, bool countLineBreaks);
    // Removes the last count lines (all when fewer), then starts an empty line.
    void deleteLines(int count);

    // The largest screen-column count of any line plus one (0 only while the store is empty).
    int widestLine() const { return m_widest; }
    void setWidestLine(int widest) { m_widest = widest; }
    void recomputeWidestLine();

    // Removes the first lines beyond `maximum` (nothing for maximum <= 0), moving the anchors up
    // (an anchor that falls above line 0 becomes (0,0)). Returns the number removed and sets
    // widestRemoved when a removed line was the widest.
    int trimTo(int maximum, bool &widestRemoved);

    TextLogPosition caret() const { return m_caret; }
    void setCaret(const TextLogPosition &caret) { m_caret = caret; }
    TextLogPosition endPosition() const { return {lineCount() - 1, int(lastLine().text.size())}; }

    TextLogPosition anchor(int which) const { return m_anchor[which & 1]; }
    // Clamped: a line below 0 gives (0,0), past the last the end of the last line; the column
    // into 0 .. the line's length.
    void setAnchor(int which, TextLogPosition position);
    void setSelection(const TextLogPosition &a, const TextLogPosition &b);
    void clearSelection() { m_anchor[0] = m_anchor[1] = TextLogPosition(); }
    bool hasSelection() const { return m_anchor[0] != m_anchor[1]; }
    TextLogPosition selectionStart() const { return std::min(m_anchor[0], m_anchor[1]); }
    TextLogPosition selectionEnd() const { return std::max(m_anchor[0], m_anchor[1]); }
    bool isInSelection(const TextLogPosition &position) const;
    QString selectedText() const { return text(selectionStart(), selectionEnd()); }

    TextLogScreenPosition screenPositionOf(const TextLogPosition &position) const;
    TextLogPosition bufferPositionOf(const TextLogScreenPosition &position) const;

    // Searches from the caret (empty selection) or one column past the start of the selection
    // (before it when backwards), line by line with wrap-around, the start line a second time in
    // full. On a match returns true and gives its start and length; the selection is not changed.
    bool find(const QRegularExpression &expression, bool backwards, bool wholeWord, TextLogPosition &match,
              int &length) const;

private:
    bool appendToLastLine(QStringView text);
    bool writeToLastLine(QStringView text);

    // Where terminal output goes on the last line: an index into its text, or -1 for its end.
    qsizetype m_writeAt = -1;

    QList<TextLogLine> m_lines;
    std::function<void()> m_eraseHandler;
    int m_widest = 1;
    TextLogPosition m_caret;
    TextLogPosition m_anchor[2];
};
