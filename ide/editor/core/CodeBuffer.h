// The line store of one editor: lines with mark bits and the colouring parser's state at the
// start of each line, and the position and selection types of the whole code editor.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <climits>
#include <utility>
#include <vector>

class CodeEditParser;

// A place in the text: 0-based line and character column. The column may lie beyond the end of
// its line (virtual space). -1 in a field means "no position".
struct CodeBufferPosition
{
    int line = 0;
    int column = 0;

    constexpr CodeBufferPosition() = default;
    constexpr CodeBufferPosition(int l, int c) : line(l), column(c) {}

    friend constexpr bool operator==(const CodeBufferPosition &, const CodeBufferPosition &) = default;
    friend constexpr auto operator<=>(const CodeBufferPosition &a, const CodeBufferPosition &b)
    {
        if (auto c = a.line <=> b.line; c != 0)
            return c;
        return a.column <=> b.column;
    }
};

// The same two fields, the column counting display cells after tab expansion.
struct CodeEditScreenPosition
{
    int line = 0;
    int column = 0;

    constexpr CodeEditScreenPosition() = default;
    constexpr CodeEditScreenPosition(int l, int c) : line(l), column(c) {}
    friend constexpr bool operator==(const CodeEditScreenPosition &, const CodeEditScreenPosition &) = default;
};

// Two ends in no particular order; users order them. Present only when all four numbers are
// 0 or more.
struct CodeEditSelection
{
    CodeBufferPosition first{-1, -1};
    CodeBufferPosition second{-1, -1};

    constexpr CodeEditSelection() = default;
    constexpr CodeEditSelection(CodeBufferPosition a, CodeBufferPosition b) : first(a), second(b) {}

    bool isValid() const { return first.line >= 0 && first.column >= 0 && second.line >= 0 && second.column >= 0; }
    CodeBufferPosition start() const { return std::min(first, second); }
    CodeBufferPosition end() const { return std::max(first, second); }
    friend bool operator==(const CodeEditSelection &, const CodeEditSelection &) = default;
};

// One line of text (no terminator) with its mark word, the parser state at its start (-1: to be
// parsed again) and the address shown in the address line-number mode (-1: not looked up).
struct QCodeLine
{
    // Mark bits; each operation changes only its own.
    enum Mark : quint32 {
        Bookmark = 0x1,
        BuildError = 0x2,
        BuildWarning = 0x4,
        BreakpointCacheValid = 0x80,
        BreakpointCacheMask = 0x700,
        BreakpointCacheShift = 8,
        BookmarkFillMask = 0x1F0000,
        BookmarkFillShift = 16,
        // The digit (1 to 9) of a numbered bookmark, drawn on its mark; 0: a plain bookmark.
        BookmarkDigitMask = 0xF000000,
        BookmarkDigitShift = 24,
    };

    QString text;
    quint32 mark = 0;
    int state = -1;
    int address = -1;

    QCodeLine() = default;
    explicit QCodeLine(const QString &t) : text(t) {}
};

// The line store. Colouring is lazy: changes only mark lines (state -1); syncHighlighting
// re-parses from each changed line until the computed start state of a line equals the one it
// has stored. The marked lines lie in one range the store keeps, so a sync after a key reads
// the lines around the change, never the whole text; the lines a sync gave a new start state
// (whose colours may have changed without their text) are kept until a view takes them. The
// parser is not owned. GUI thread only; no locks.
class QCodeBuffer
{
public:
    QCodeBuffer() = default;

    // Queries; out-of-range indices give a null string, 0 or null.
    int count() const { return int(m_lines.size()); }
    QString text(int line) const;
    quint32 data(int line) const;
    const QCodeLine *line(int line) const;
    QCodeLine *line(int line);
    // The characters from begin up to, not including, end; lines joined with line feeds; columns
    // beyond a line's end give nothing. Equal positions give a null string. begin must not lie
    // after end (warned as "begin <= end", then the ends are swapped).
    QString text(CodeBufferPosition begin, CodeBufferPosition end) const;
    QString text(const CodeEditSelection &selection) const;
    CodeBufferPosition before(CodeBufferPosition position, bool wrap) const;
    CodeBufferPosition after(CodeBufferPosition position, bool wrap) const;
    // The colouring stream of a line (see CodeEditParser.h): zero-terminated, valid until the next
    // parse by any store, or while the line is unchanged when there is no parser. Null when out
    // of range.
    const ushort *syntaxLine(int line);

    // Changes. setText, insertText and deleteText take line indices 0 to count().
    void setParser(CodeEditParser *parser);
    CodeEditParser *parser() const { return m_parser; }
    // Counts as one change: the lines appended after it (a load, a whole new text) are a text
    // the code-completion parse has not seen.
    void clear();
    void append(const QString &text);
    void setText(int line, const QString &text);
    void setData(int line, quint32 mark);
    // Inserts text that may hold line feeds; returns the position just after it.
    CodeBufferPosition insertText(CodeBufferPosition position, const QString &text);
    void deleteText(CodeBufferPosition begin, CodeBufferPosition end);
    void deleteText(const CodeEditSelection &selection);
    void syncHighlighting();
    // The lines whose start state the syncs set since the last call (first > last: none); lines
    // inserted or removed meanwhile move the range with the text.
    std::pair<int, int> takeRestatedLines();

    // Sequential walk; each returns the line reached or null.
    QCodeLine *getFirstLine();
    QCodeLine *getNextLine();
    QCodeLine *getPrevLine();
    QCodeLine *getLine(int line);

    bool needsSync() const { return m_needsSync; }
    int changeCount() const { return m_changeCount; }
    // The lines themselves (implicitly shared; a copy is not affected by later changes).
    const QList<QCodeLine> &lines() const { return m_lines; }
    // Brings a copy of the lines' text, made by an earlier call, up to date: only the lines
    // changed, inserted or removed since then are taken again (the first call, one after
    // clear() and one given a list of another length than the store last left take them all).
    // Each call takes the changes: one copy per store. Text changes only through the functions
    // above, never through the lines that line() and the walk give.
    void syncTextCopy(QStringList &copy);

    // How many lines the syncs have parsed since the store was made (for tests and benchmarks).
    quint64 parsedLineCount() const { return m_parsedLines; }

    // The process-wide parse output buffer, in code units (never shrinks).
    static int parseBufferSize();

private:
    // Inclusive line indices; first > last when empty.
    struct LineRange
    {
        int first = INT_MAX;
        int last = -1;
        void add(int from, int to);
        // Lines from index at on moved by delta (delta < 0: lines at .. at - delta - 1 removed).
        void shift(int at, int delta);
    };

    void parseInto(int line, bool grow);
    void markChanged(int first, int last);
    void linesMoved(int at, int delta);
    void textLinesInserted(int at, int n);

    CodeEditParser *m_parser = nullptr;
    QList<QCodeLine> m_lines;
    int m_cursor = 0;
    bool m_needsSync = false;
    LineRange m_unparsed;
    LineRange m_restated;
    int m_changeCount = 0;
    quint64 m_parsedLines = 0;
    // The text changes the copy has not taken: the lines in m_edited (today's indices) are new
    // or changed, those before it are the copy's own and those after it are the copy's moved by
    // m_editedDelta lines. m_editedWhole: the copy is taken again whole.
    LineRange m_edited;
    int m_editedDelta = 0;
    bool m_editedWhole = true;
};
