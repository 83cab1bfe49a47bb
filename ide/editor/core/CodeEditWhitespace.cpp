// Indentation in display columns (a tab reaches the next multiple of the tab size), written
// with tabs or spaces as the settings say: Tab and Backtab, indent and outdent, tabify and
// untabify, whitespace deletion, the line-breaking commands and the smart indenter.
#include "ide/editor/core/CodeEditCore.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// Recorded command values of this file's commands.
enum : int { LineIndentCommand = 64, LineOutdentCommand = 65, InsertLineAboveCommand = 92, InsertLineBelowCommand = 93 };

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

// Display width of the whitespace that begins text, when text starts at display column start. With
// tab size 8 and start 3, a blank and a tab give 1 + 4 = 5, which reaches column 8. The tab size
// is raised to at least 1 so that the remainder can't divide by zero.
int CodeEditCore::whitespaceLength(const QString &text, int start) const
{
    const int t = std::max(1, tabSize());
    int width = 0;
    for (QChar c : text) {
        if (!c.isSpace())
            break;
        width += c == QLatin1Char('\t') ? t - ((start + width) % t) : 1;
    }
    return width;
}

// Counts characters, not display columns. A result equal to the text's length means an empty or
// blank line, which lineIndent leaves alone.
int CodeEditCore::countLeadingWhitespace(const QString &text)
{
    int n = 0;
    while (n < text.size() && text.at(n).isSpace())
        ++n;
    return n;
}

// Display columns of leading blanks and tabs: with tab size 8, two blanks and a tab give 8. A
// negative line gives 0, which checkIndent needs when it has found no reference line.
int CodeEditCore::indentLength(int line) const
{
    if (line < 0)
        return 0;
    const QString text = m_buffer.text(line);
    const int t = std::max(1, tabSize());
    int width = 0;
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            ++width;
        else if (c == QLatin1Char('\t'))
            width = t * (width / t + 1);
        else
            break;
    }
    return width;
}

// Builds whitespace that covers width columns from display column start. With tab size 8, start 3
// and width 10, the first tab covers 5 columns to reach 8, and the other 5 become blanks. A width
// that stops short of the next tab stop yields blanks only.
QString CodeEditCore::getWhitespaceString(bool useTabs, int tabSizeIn, int width, int start) const
{
    if (width <= 0)
        return QString();
    if (!useTabs)
        return QString(width, QLatin1Char(' '));
    const int t = std::max(1, tabSizeIn);
    const int editorTab = std::max(1, tabSize());
    QString out;
    const int r = std::max(0, start) % editorTab;
    if (width >= editorTab - r) {
        out += QLatin1Char('\t');
        width -= editorTab - r;
    }
    out += QString(width / t, QLatin1Char('\t'));
    out += QString(width % t, QLatin1Char(' '));
    return out;
}

// Widens the whitespace at a position by width columns. Blanks and tabs already on either side are
// removed and written anew with the addition, so that one consistent run results: with tabs of
// size 8, 6 blanks at the line's start plus 2 columns become one tab.
void CodeEditCore::insertWhitespace(bool useTabs, const CodeBufferPosition &positionIn, int width, bool record)
{
    // A copy, because tab and enter pass m_caret itself, which the edits may move.
    const CodeBufferPosition p = positionIn;
    const QString text = m_buffer.text(p.line);
    const int column = std::max(0, p.column);
    int s = column, e = column;
    while (s > 0 && s - 1 < text.size() && isSpaceOrTab(text.at(s - 1)))
        --s;
    while (e < text.size() && isSpaceOrTab(text.at(e)))
        ++e;
    if (s == e) {
        const QString ws = getWhitespaceString(useTabs, tabSize(), width, screenPositionOf(p).column);
        if (!ws.isEmpty())
            insertText(p, ws, record);
        return;
    }
    // Both ends are measured before the deletion, while the old run still gives their display
    // columns.
    const int cs = screenPositionOf({p.line, s}).column;
    const int ce = screenPositionOf({p.line, e}).column;
    beginUpdate();
    deleteText({p.line, s}, {p.line, e}, record);
    const QString ws = getWhitespaceString(useTabs, tabSize(), width + ce - cs, cs);
    if (!ws.isEmpty())
        insertText({p.line, s}, ws, record);
    else
        setCaret({p.line, s}, false);
    endUpdate();
}

// Rewrites every whitespace run in the line, inside string literals too, keeping display columns.
// With tab size 8, "ab", a tab and "c" turn into "ab", 6 blanks and "c", and back. A line that
// comes out the same isn't edited, so it adds nothing to undo.
void CodeEditCore::replaceWhitespace(int line, bool useTabs)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    static const QRegularExpression nonSpace(QStringLiteral("\\S"));
    const QString original = m_buffer.text(line);
    QString copy = original;
    const int t = std::max(1, tabSize());
    qsizetype index = 0;
    for (;;) {
        const qsizetype start = copy.indexOf(space, index);
        if (start < 0)
            break;
        qsizetype end = copy.indexOf(nonSpace, start);
        const bool last = end < 0;
        if (last)
            end = copy.size();
        int column = 0;
        for (qsizetype i = 0; i < start; ++i)
            column = copy.at(i) == QLatin1Char('\t') ? t * (column / t + 1) : column + 1;
        int width = 0;
        for (qsizetype i = start; i < end; ++i)
            width += copy.at(i) == QLatin1Char('\t') ? t - ((column + width) % t) : 1;
        const QString ws = getWhitespaceString(useTabs, t, width, column);
        copy.replace(start, end - start, ws);
        if (last)
            break;
        // The search goes on after the new run, which is whitespace itself and would otherwise be
        // found again without end.
        index = start + ws.size();
    }
    if (copy != original && okToModify()) {
        beginUpdate();
        deleteText({line, 0}, {line, int(original.size())}, true);
        insertText({line, 0}, copy, true);
        endUpdate();
    }
}

void CodeEditCore::lineIndent(int line)
{
    beginUpdate(Deselect);
    const QString text = m_buffer.text(line);
    if (countLeadingWhitespace(text) < text.size())
        insertWhitespace(m_settings.useTabs, {line, 0}, m_settings.indentSize, true);
    endUpdate();
}

void CodeEditCore::lineOutdent(int line)
{
    if (!okToModify())
        return;
    beginUpdate(Deselect);
    const CodeBufferPosition target{m_caret.line, m_caret.column - m_settings.indentSize};
    // The whole indentation is removed and what remains is written anew in the settings' style.
    // With indentSize 2, 5 columns become 3, and 1 becomes 0 since d is capped at n.
    const int n = indentLength(line);
    const int d = std::min(m_settings.indentSize, n);
    if (okToModify())
        deleteText({line, 0}, bufferPositionOf({line, n}), true);
    insertWhitespace(m_settings.useTabs, {line, 0}, n - d, true);
    if (line == m_caret.line)
        setCaret(target, false);
    endUpdate();
}

void CodeEditCore::lineIndent()
{
    recordCommand(LineIndentCommand);
    if (!okToModify())
        return;
    beginUpdate(Deselect, IconIndent);
    const CodeBufferPosition target{m_caret.line, m_caret.column + m_settings.indentSize};
    lineIndent(m_caret.line);
    setCaret(target, false);
    endUpdate();
}

void CodeEditCore::lineOutdent()
{
    recordCommand(LineOutdentCommand);
    if (!okToModify())
        return;
    beginUpdate(Deselect, IconIndent);
    lineOutdent(m_caret.line);
    endUpdate();
}

void CodeEditCore::tabify(int first, int last)
{
    // The caret is kept as a display position, because its character column changes with the
    // conversion: after 8 blanks that become one tab it goes from column 8 to 1.
    const CodeEditScreenPosition at = screenPositionOf(m_caret);
    beginUpdate(0, IconTabify);
    for (int l = first; l <= last && l < lineCount(); ++l)
        replaceWhitespace(l, true);
    setCaret(bufferPositionOf(at), false);
    endUpdate(Deselect | RepaintAll);
}

void CodeEditCore::untabify(int first, int last)
{
    const CodeEditScreenPosition at = screenPositionOf(m_caret);
    beginUpdate(0, IconUntabify);
    for (int l = first; l <= last && l < lineCount(); ++l)
        replaceWhitespace(l, false);
    setCaret(bufferPositionOf(at), false);
    endUpdate(Deselect | RepaintAll);
}

void CodeEditCore::tabify()
{
    if (selecting())
        tabify(selection().start().line, selection().end().line);
    else
        tabify(m_caret.line, m_caret.line);
}

void CodeEditCore::untabify()
{
    if (selecting())
        untabify(selection().start().line, selection().end().line);
    else
        untabify(m_caret.line, m_caret.line);
}

void CodeEditCore::tab()
{
    recordCommand(Edit::Tab);
    if (!okToModify())
        return;
    if (selecting()) {
        const CodeEditSelection whole = wholeLineSelection();
        beginUpdate(0, IconIndent);
        // Lines that begin with "#", such as preprocessor directives, keep their place.
        for (int l = whole.first.line; l < whole.second.line; ++l)
            if (!m_buffer.text(l).startsWith(QLatin1Char('#')))
                lineIndent(l);
        beginUpdate();
        m_anchor[0] = whole.first;
        m_anchor[1] = whole.second;
        setCaret(whole.end(), false);
        setCaret({m_caret.line, 0}, false);
        endUpdate(RepaintAll);
        endUpdate();
        return;
    }
    const int x = screenPositionOf(m_caret).column;
    const int indent = std::max(1, m_settings.indentSize);
    beginUpdate(0, IconTyping);
    fillVirtualSpace(m_caret);
    // Goes to the next multiple of indentSize: with size 4, column 5 adds 3 and column 4 adds a
    // full 4, never 0.
    insertWhitespace(m_settings.useTabs, m_caret, indent - x % indent, true);
    endUpdate();
}

void CodeEditCore::backtab()
{
    recordCommand(Edit::Backtab);
    if (!okToModify())
        return;
    if (selecting()) {
        const CodeEditSelection whole = wholeLineSelection();
        beginUpdate(0, IconOutdent);
        for (int l = whole.first.line; l < whole.second.line; ++l)
            lineOutdent(l);
        beginUpdate();
        m_anchor[0] = whole.first;
        m_anchor[1] = whole.second;
        setCaret(whole.end(), false);
        endUpdate(RepaintAll);
        endUpdate();
        return;
    }
    const CodeEditScreenPosition s = screenPositionOf(m_caret);
    const int indent = std::max(1, m_settings.indentSize);
    // Without a selection no text changes: the caret goes to the previous multiple of the size.
    // With size 4, column 6 gives 6 - 1 - 1 = 4 and column 4 gives 4 - 3 - 1 = 0.
    if (s.column > 0) {
        beginUpdate();
        setCaret(bufferPositionOf({s.line, s.column - ((s.column - 1) % indent) - 1}), false);
        endUpdate();
    }
}

void CodeEditCore::deleteTrailingWhitespace(int line)
{
    beginUpdate();
    const QString text = m_buffer.text(line);
    // On a line of only whitespace k ends at -1, so the deletion starts at column 0.
    int k = int(text.size()) - 1;
    while (k >= 0 && text.at(k).isSpace())
        --k;
    if (okToModify())
        deleteText({line, k + 1}, {line, int(text.size())}, true);
    endUpdate();
}

void CodeEditCore::deleteTrailingWhitespace()
{
    if (!okToModify())
        return;
    const CodeEditScreenPosition at = screenPositionOf(m_caret);
    beginUpdate(0, IconDelete);
    if (selecting()) {
        const CodeEditSelection s = selection();
        for (int l = s.start().line; l <= s.end().line && l < lineCount(); ++l)
            deleteTrailingWhitespace(l);
    } else {
        for (int l = 0; l < lineCount(); ++l)
            deleteTrailingWhitespace(l);
    }
    endUpdate(Deselect);
    setCaret(bufferPositionOf(at), false);
}

// Deletes by selecting the range, so the caller's selection is lost; align saves its own first.
void CodeEditCore::deleteLeadingWhitespace(int line)
{
    beginUpdate();
    const int n = countLeadingWhitespace(m_buffer.text(line));
    beginUpdate();
    m_anchor[0] = {line, 0};
    m_anchor[1] = {line, n};
    setCaret({line, n}, false);
    endUpdate(RepaintAll);
    deleteSelectedText();
    endUpdate();
}

void CodeEditCore::enter()
{
    recordCommand(Edit::Enter);
    if (!okToModify())
        return;
    beginUpdate(0, IconTyping);
    if (selecting())
        deleteSelectedText();
    const int L = m_caret.line;
    int n = indentLength(L);
    const int x = screenPositionOf(m_caret).column;
    // Overwrite mode inserts no break: the caret only goes to the next line, under the indentation
    // in mode 1.
    if (s_overwrite) {
        if (m_settings.indentMode == 1)
            setCaret(bufferPositionOf({L + 1, n}), true);
        else
            setCaret({L + 1, 0}, true);
    } else {
        // An empty line has no indentation to copy, so the caret's own column, possibly past the
        // line's end, is carried over.
        if (lineLength(L) == 0)
            n = m_caret.column;
        if (m_caret.column > lineLength(L))
            setCaret({L, lineLength(L)}, false);
        if (okToModify()) {
            beginUpdate();
            insertText(m_caret, QStringLiteral("\n"), true);
            endUpdate();
        }
        if (m_settings.indentMode == 1) {
            // The smaller of x and n keeps text in place when the break falls inside the
            // indentation: with 8 blanks and the caret at 4, the new line has 4 left and gains 4.
            // An empty new line gets no whitespace; only the caret moves to column n.
            if (lineLength(m_caret.line) > 0)
                insertWhitespace(m_settings.useTabs, m_caret, std::min(x, n), true);
            else
                setCaret({m_caret.line, n}, true);
        }
    }
    checkIndent(true);
    endUpdate();
}

void CodeEditCore::breakLine()
{
    recordCommand(Edit::BreakLine);
    if (!okToModify())
        return;
    beginUpdate(0, IconTyping);
    if (selecting())
        deleteSelectedText();
    // enter moves the caret down, so the saved position brings it back to where the line was
    // broken.
    const CodeEditScreenPosition at = screenPositionOf(m_caret);
    enter();
    setCaret(bufferPositionOf(at), false);
    endUpdate();
}

void CodeEditCore::insertLineBelow()
{
    recordCommand(InsertLineBelowCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconTyping);
    if (selecting())
        deleteSelectedText();
    lineEnd();
    enter();
    endUpdate();
}

void CodeEditCore::insertLineAbove()
{
    recordCommand(InsertLineAboveCommand);
    if (!okToModify())
        return;
    beginUpdate(0, IconTyping);
    if (selecting())
        deleteSelectedText();
    // The break at the line's start pushes the line down, and lineUp returns to the empty line now
    // above it.
    lineStart();
    enter();
    lineUp();
    endUpdate();
}

// A line heuristic, not a parser: braces, semicolons and control words in strings and comments
// count like code.
void CodeEditCore::checkIndent(bool entered)
{
    if (m_settings.indentMode != 2)
        return;
    static const QRegularExpression control(QStringLiteral("if|else|while|do|for|switch"));
    static const QRegularExpression openAlone(QStringLiteral("^\\s*\\{\\s*$"));
    static const QRegularExpression closeAlone(QStringLiteral("^\\s*\\}\\s*$"));
    const int L = m_caret.line;
    // The settings record holds no line count for the context: the longest context is read.
    const int start = std::max(0, L - 100);
    // depth counts the indentation levels open at the line being read. A line without brace,
    // semicolon or control word becomes the reference: the final indentation is that line's real
    // one plus the levels gained or lost since.
    int depth = 0, referenceLine = -1, referenceDepth = 0;
    std::vector<bool> stack{true}; // true: a block entry, false: a statement entry
    auto topIsBlock = [&] { return !stack.empty() && stack.back(); };
    auto topIsStatement = [&] { return !stack.empty() && !stack.back(); };
    // The bottom block entry stays, so the stack doesn't run empty.
    auto pop = [&] {
        if (stack.size() > 1)
            stack.pop_back();
    };
    for (int i = start; i < L; ++i) {
        const QString t = m_buffer.text(i);
        if (t.contains(QLatin1Char('{'))) {
            // A brace after a control line takes over the level that line opened, so "if (a)" and
            // "{" together add one level, not two.
            if (topIsBlock())
                ++depth;
            else
                pop();
            stack.push_back(true);
        } else if (t.contains(QLatin1Char('}'))) {
            if (depth > 0) {
                --depth;
                pop();
            }
            // A closed block also ends the statements it was the body of: after "if", "for" and
            // "{", one "}" brings depth from 2 to 0.
            while (topIsStatement() && depth >= 1) {
                --depth;
                pop();
            }
        } else if (t.contains(QLatin1Char(';'))) {
            while (topIsStatement() && depth >= 1) {
                --depth;
                pop();
            }
        } else if (t.contains(control)) {
            ++depth;
            stack.push_back(false);
        } else {
            referenceLine = i;
            referenceDepth = depth;
        }
    }
    const QString text = m_buffer.text(L);
    bool trigger = entered;
    if (openAlone.match(text).hasMatch()) {
        // When entered is false, the line moves only if the caret stands just after the brace.
        trigger = entered || text.indexOf(QLatin1Char('{')) == m_caret.column - 1;
        // An unindented brace gives back the level its control line added, and so lines up with
        // that line.
        if (!m_settings.indentOpeningBrace && topIsStatement()) {
            --depth;
            pop();
        } else if (m_settings.indentOpeningBrace && topIsBlock()) {
            ++depth;
            stack.push_back(true);
        }
    } else if (closeAlone.match(text).hasMatch()) {
        trigger = entered || text.indexOf(QLatin1Char('}')) == m_caret.column - 1;
        if (!m_settings.indentClosingBrace && depth >= 1) {
            --depth;
            pop();
        }
    }
    if (!trigger)
        return;
    const int cur = indentLength(L);
    // A reference line indented by 4 at depth 1, with depth now 2 and indentSize 2, gives 6. With
    // no reference line, both reference values are 0.
    const int wanted = std::max(0, indentLength(referenceLine) + (depth - referenceDepth) * m_settings.indentSize);
    const CodeEditScreenPosition at = screenPositionOf(m_caret);
    if (!okToModify())
        return;
    beginUpdate();
    deleteText({L, 0}, bufferPositionOf({L, cur}), true);
    insertWhitespace(m_settings.useTabs, {L, 0}, wanted, true);
    setCaret(bufferPositionOf({at.line, std::max(0, at.column + wanted - cur)}), true);
    endUpdate();
}
