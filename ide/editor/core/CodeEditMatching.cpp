// Delimiter pairs: the mate of the delimiter next to the caret, found by a plain text scan
// (delimiters in strings and comments count like any other), shown, jumped to or selected.
#include "ide/editor/core/CodeEditCore.h"
#include "ide/editor/core/CodeEditParser.h"

#include <algorithm>
#include <climits>

namespace {

constexpr quint32 mateColour = 0xF9CCA7;     // RGB(249, 204, 167)
constexpr quint32 misalignedColour = 0xD62430; // RGB(214, 36, 48)

// These values are also the keys under which playCommand finds the two operations.
enum : int { MatchDelimiterCommand = 101, MatchDelimiterExtendCommand = 102 };

// highlightMate uses a count of 1 to recognise a line on which the delimiter stands alone.
int nonSpaceCount(const QString &text)
{
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); }));
}

} // namespace

// Returns the pairs without escapes, so "\{\}\(\)" becomes "{}()". Openers sit at even indexes
// with their closers right after, which findDelimiter depends on. Without a parser the result is
// empty and matching is off.
QString CodeEditCore::delimiterPairs() const
{
    if (!m_buffer.parser())
        return QString();
    // A parser may write its pairs as the body of a character class ("\{\}\(\)").
    QString pairs = m_buffer.parser()->delimiters();
    QString out;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (pairs.at(i) == QLatin1Char('\\') && i + 1 < pairs.size())
            ++i;
        out += pairs.at(i);
    }
    // A character without a partner is dropped to keep the length even.
    if (out.size() % 2)
        out.chop(1);
    return out;
}

// Looks for the nearest of the given characters, starting with the one at column itself. On
// success column and line hold its place; on failure they are left wherever the scan stopped.
// maxLines counts the starting line.
bool CodeEditCore::findExpr(const QString &characters, bool forward, int &column, int &line, int maxLines) const
{
    for (int tried = 0; tried < maxLines; ++tried) {
        if (line < 0 || line > lineCount())
            return false;
        const QString text = m_buffer.text(line);
        // A backward caller that steps left from column 0 arrives with -1, which means this line
        // is done and the scan goes on to the one above.
        if (column >= 0) {
            if (forward) {
                for (int i = column; i < text.size(); ++i)
                    if (characters.contains(text.at(i))) {
                        column = i;
                        return true;
                    }
            } else {
                // The column can equal the line's length, as it does after moving up a line, so it
                // is brought back to the last character.
                for (int i = std::min(column, int(text.size()) - 1); i >= 0; --i)
                    if (characters.contains(text.at(i))) {
                        column = i;
                        return true;
                    }
            }
        }
        if (forward) {
            ++line;
            column = 0;
        } else {
            --line;
            column = lineLength(line);
        }
    }
    return false;
}

// Takes the delimiter nearest the caret on its line and finds its mate. Both positions are outer
// edges, so the range between them includes both delimiters: for "(a)" they are columns 0 and 3,
// in either order.
bool CodeEditCore::findDelimiter(CodeBufferPosition &from, CodeBufferPosition &to, bool limited, bool &found) const
{
    from = to = {0, 0};
    found = false;
    const QString set = delimiterPairs();
    if (set.isEmpty())
        return false;
    const int line = m_caret.line;
    const QString text = m_buffer.text(line);
    // A caret beyond the end of the text is treated as standing at the end.
    const int col = std::min(m_caret.column, int(text.size()));
    int f = -1, b = -1;
    for (int i = col; i < text.size(); ++i)
        if (set.contains(text.at(i))) {
            f = i;
            break;
        }
    for (int i = std::min(col, int(text.size()) - 1); i >= 0; --i)
        if (set.contains(text.at(i))) {
            b = i;
            break;
        }
    if (f < 0 && b < 0)
        return false;
    // On equal distance the left one wins: in "(a)" with the caret at column 1, both are one away
    // and the opener is taken.
    const int near = b < 0 ? f : f < 0 ? b : (f - col < col - b ? f : b);
    const int index = int(set.indexOf(text.at(near)));
    const bool opens = (index & 1) == 0;
    const int direction = opens ? 1 : -1;
    // Clearing the lowest bit gives the start of the pair, so a closer at index 3 and its opener
    // at 2 both yield the pair at 2.
    const QString pair = set.mid(index & ~1, 2);
    from = {line, near + (opens ? 0 : 1)};
    // The limit applies to each findExpr call; highlightMate checks separately that both ends are
    // on the page.
    const int maxLines = limited ? m_linesInWindow + 1 : INT_MAX;
    // Only this pair is counted, and other delimiters are ignored. From the first character of
    // "(a(b)c)" the depth goes 1, 2, 1, 0 and stops at column 6. Backwards it starts at -1 and
    // rises to 0.
    int depth = direction;
    int l = line, c = near;
    while (depth != 0) {
        // findExpr tests its starting column, so without this step it would find the same
        // delimiter again.
        c += direction;
        if (!findExpr(pair, opens, c, l, maxLines))
            return false;
        depth += m_buffer.text(l).at(c) == pair.at(0) ? 1 : -1;
    }
    to = {l, c + (opens ? 1 : 0)};
    found = true;
    return true;
}

void CodeEditCore::setMate(CodeBufferPosition a, CodeBufferPosition b, quint32 colour)
{
    m_mate.shown = true;
    m_mate.colour = colour;
    m_mate.firstStart = a;
    m_mate.firstEnd = {a.line, a.column + 1};
    m_mate.secondStart = b;
    m_mate.secondEnd = {b.line, b.column + 1};
    m_matesHighlighted = true;
    damageMate();
}

void CodeEditCore::hideMate()
{
    if (!m_mate.shown)
        return;
    // The damaged area comes from the stored positions, so this must precede the reset.
    damageMate();
    m_mate = Mate();
}

// The character only decides whether to look at all; which delimiter is matched depends on the
// caret.
void CodeEditCore::highlightMate(QChar c)
{
    if (m_settings.mateMatchingMode == 0)
        return;
    const QString set = delimiterPairs();
    if (set.isEmpty() || !set.contains(c))
        return;
    CodeBufferPosition a, b;
    bool found = false;
    findDelimiter(a, b, true, found);
    if (!found) {
        hideMate();
        return;
    }
    if (b < a)
        std::swap(a, b);
    if (!isOnPage(a.line) || !isOnPage(b.line)) {
        hideMate();
        return;
    }
    // After the swap b is the edge behind the closer, so one column back is the closer itself.
    b.column -= 1;
    quint32 colour = mateColour;
    // Alignment is judged only when each delimiter is alone on its line. With an indent of 4, both
    // at column 4 is normal; 4 and 8, or both at 6, get the misaligned colour. Screen columns are
    // used so that tabs count by their width.
    if (nonSpaceCount(m_buffer.text(a.line)) == 1 && nonSpaceCount(m_buffer.text(b.line)) == 1) {
        const int ca = screenPositionOf(a).column, cb = screenPositionOf(b).column;
        const int indent = std::max(1, m_settings.indentSize);
        if (ca != cb || ca % indent != 0)
            colour = misalignedColour;
    }
    setMate(a, b, colour);
}

// Without extend the caret jumps to the mate's outer edge; in "(a)" that leads from column 0 to 3,
// and a second call leads back. With extend, the range between the two edges is selected.
void CodeEditCore::matchDelimiter(bool extend)
{
    CodeBufferPosition from, to;
    bool found = false;
    findDelimiter(from, to, false, found);
    if (!found) {
        beep();
        return;
    }
    if (!extend) {
        beginUpdate();
        setCaret(to, false);
        endUpdate(Deselect);
        return;
    }
    beginUpdate();
    m_anchor[0] = from;
    m_anchor[1] = to;
    setCaret(std::max(from, to), false);
    endUpdate(RepaintAll);
    setCaret(to, false);
}

void CodeEditCore::matchDelimiter()
{
    recordCommand(MatchDelimiterCommand);
    matchDelimiter(false);
}

void CodeEditCore::matchDelimiterExtend()
{
    recordCommand(MatchDelimiterExtendCommand);
    matchDelimiter(true);
}

// Selects the innermost brace block around the caret. An existing selection is left from its
// start, which for a selected block is just before its opening brace, so calling again selects the
// next block outwards.
void CodeEditCore::selectBlock()
{
    beginUpdate();
    if (selecting()) {
        setCaret(selection().start(), false);
        dropSelection();
        repaintAll();
    }
    int n = 0;
    bool enclosing = false;
    while (!caretAtFileStart()) {
        const CodeBufferPosition before = m_caret;
        charLeft(Wrap);
        // Ends the loop if the caret could not move, which would otherwise repeat forever.
        if (m_caret == before)
            break;
        const QChar c = charAtCaret();
        if (c == QLatin1Char('}')) {
            // Counts closed inner blocks to be skipped. Going back from the end of "{a{b}c", the
            // count goes to 1 at the closer, to 0 at the inner opener and to -1 at the outer one,
            // which is the enclosing brace.
            ++n;
        } else if (c == QLatin1Char('{') && --n < 0) {
            enclosing = true;
            break;
        }
    }
    CodeBufferPosition from, to;
    bool found = false;
    if (enclosing)
        findDelimiter(from, to, false, found);
    endUpdate();
    beginUpdate();
    if (found) {
        m_anchor[0] = to;
        m_anchor[1] = from;
        setCaret(std::max(from, to), false);
    } else {
        // With no enclosing block the selection is emptied and the caret goes to the start of the
        // file.
        m_anchor[0] = m_anchor[1] = {0, 0};
        setCaret({0, 0}, false);
    }
    endUpdate(RepaintAll);
}

// Shows one or two given ranges in place of a delimiter pair. An empty list, or more than two
// ranges, removes the marking.
void CodeEditCore::tieBraces(const QList<CodeEditSelection> &sourceRanges)
{
    if (sourceRanges.isEmpty() || sourceRanges.size() > 2) {
        m_mate = Mate();
        repaintAll();
        return;
    }
    m_mate.shown = true;
    m_mate.colour = misalignedColour;
    m_mate.firstStart = sourceRanges.at(0).start();
    m_mate.firstEnd = sourceRanges.at(0).end();
    if (sourceRanges.size() == 2) {
        m_mate.secondStart = sourceRanges.at(1).start();
        m_mate.secondEnd = sourceRanges.at(1).end();
    } else {
        // Line -1 stands for no second range.
        m_mate.secondStart = m_mate.secondEnd = {-1, -1};
    }
    m_matesHighlighted = true;
    repaintAll();
}
