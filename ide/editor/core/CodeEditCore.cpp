/*
 * Keeps the caret, selection, scroll position and undo history of one editor and changes its text
 * through the line store. An operation opens an update batch with beginUpdate, works through
 * insertText, deleteText, replaceText and setCaret, and closes it with endUpdate. Batches nest;
 * the outermost close scrolls, repaints, files the recorded undo step and notifies. okToModify
 * guards the edits, and sync first creates the place an edit names. Many commands record
 * themselves and then call a variant whose flags extend or drop the selection. Loading and
 * reloading replace the whole text and empty the undo history.
 */
#include "ide/editor/core/CodeEditCore.h"

#include "ide/editor/core/CodeEditFile.h"
#include "ide/editor/core/LineDiff.h"

#include <QtDebug>

#include <algorithm>

// Static, so the undo grouping, the overwrite mode and the margins hold for all editors at once.
CodeEditSettings::UndoMode CodeEditCore::s_undoMode = CodeEditSettings::IndividualWords;
bool CodeEditCore::s_overwrite = false;
bool CodeEditCore::s_marginsEnabled = false;
// Counted in lines: with s_marginsEnabled on, the caret is kept this far from the window's upper
// and lower edge.
int CodeEditCore::s_topMargin = 5;
int CodeEditCore::s_bottomMargin = 5;
int CodeEditCore::s_leftMargin = 10;
int CodeEditCore::s_rightMargin = 10;

namespace {

// An empty line counts as blank too, since all_of is true for an empty range.
bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Returns the length of the text when it holds nothing but white space, so the result may be one
// past the last character.
int firstNonSpace(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

} // namespace

CodeEditCore::CodeEditCore() = default;

CodeEditCore::~CodeEditCore()
{
    // The steps on both lists are owned here; a step is on one of the two lists at a time.
    qDeleteAll(m_undoList);
    qDeleteAll(m_redoList);
}

// ---------------------------------------------------------------------------------------------
// View state

void CodeEditCore::setWindowSize(int lines, int columns)
{
    m_linesInWindow = lines;
    m_columnsInWindow = columns;
}

// Indices outside the text are clamped, so scrollMiddle may pass a negative one and the last line
// can at most become the top one. When this batch is the outermost, KeepView stops its end from
// scrolling back to a caret left outside the view, and Silent holds back the finished
// notification. Inside another batch both flags are ignored.
void CodeEditCore::setTopLine(int n)
{
    if (n < 1)
        n = 0;
    if (n >= lineCount())
        n = std::max(0, lineCount() - 1);
    if (n == m_topLine)
        return;
    beginUpdate(KeepView | Silent);
    const int from = m_topLine;
    m_topLine = n;
    verticalScrolled();
    viewScrolled(from);
    endUpdate();
}

void CodeEditCore::setLeftColumn(int n)
{
    n = std::max(0, n);
    if (n == m_leftColumn)
        return;
    m_leftColumn = n;
    horizontalScrolled();
    repaintAll();
}

void CodeEditCore::scrollWindow(int n)
{
    // The outer batch lacks Silent, so this scroll does end in a finished notification, unlike a
    // bare setTopLine.
    beginUpdate(KeepView);
    setTopLine(m_topLine + n);
    endUpdate();
}

void CodeEditCore::scrollTop()
{
    setTopLine(m_caret.line);
}

void CodeEditCore::scrollMiddle()
{
    setTopLine(m_caret.line - m_linesInWindow / 2);
}

void CodeEditCore::scrollBottom()
{
    setTopLine(m_caret.line - m_linesInWindow + 1);
}

bool CodeEditCore::testCaretVisible(const CodeBufferPosition &position, bool centre, bool testOnly)
{
    const int L = position.line, T = m_topLine, V = m_linesInWindow;
    const bool far = centre || (m_depth > 0 && (m_batchFlags & Centre));
    // No window size yet: there is nothing to test against, so the line simply becomes the top
    // one.
    if (V <= 0) {
        setTopLine(s_marginsEnabled ? L - s_topMargin : L);
        return false;
    }
    const int top = s_marginsEnabled ? s_topMargin : 0;
    const int bottom = s_marginsEnabled ? s_bottomMargin : 0;
    if (L < T + top) {
        if (testOnly)
            return true;
        if (far && L < T - 5)
            scrollMiddle();
        else
            setTopLine(L - top);
        return true;
    }
    if (L >= T + V - bottom) {
        if (testOnly)
            return true;
        if (far && L >= T + V + 5)
            scrollMiddle();
        else
            setTopLine(L - V + bottom + 1);
        return true;
    }
    return false;
}

void CodeEditCore::ensureCaretVisible(bool centre)
{
    testCaretVisible(m_caret, centre, false);
    // An empty batch whose end does the horizontal scroll and the notification, which
    // testCaretVisible leaves out.
    beginUpdate();
    endUpdate();
}

// ---------------------------------------------------------------------------------------------
// Positions

CodeEditScreenPosition CodeEditCore::screenPositionOf(const CodeBufferPosition &p) const
{
    // A negative column means no position and stays one.
    if (p.column < 0)
        return {-1, -1};
    const QString t = m_buffer.text(p.line);
    const int tab = std::max(1, tabSize());
    int screen = 0;
    // A tab goes to the next multiple of the tab size; anything else, virtual space included,
    // takes one cell. With tab size 4 and the text a, tab, b, column 2 gives 1 after the a and 4 *
    // (1 / 4 + 1) = 4 after the tab. The lower limit of 1 on the size keeps the division defined.
    for (int i = 0; i < p.column; ++i) {
        if (i < t.size() && t.at(i) == QLatin1Char('\t'))
            screen = tab * (screen / tab + 1);
        else
            ++screen;
    }
    return {p.line, screen};
}

CodeBufferPosition CodeEditCore::bufferPositionOf(const CodeEditScreenPosition &p) const
{
    // A line outside the text reads as null and so has no tab; the position passes through
    // unchanged, and lineUp and lineDown leave it to setCaret to clamp the line.
    const QString t = m_buffer.text(p.line);
    if (!t.contains(QLatin1Char('\t')))
        return {p.line, p.column};
    const int tab = std::max(1, tabSize());
    int screen = 0, i = 0;
    // A cell inside a tab gives the column after that tab. With tab size 4 and the text a, tab, b,
    // cell 2 is passed by the tab's jump from 1 to 4, and the result is column 2.
    while (screen < p.column) {
        if (i < t.size() && t.at(i) == QLatin1Char('\t'))
            screen = tab * (screen / tab + 1);
        else
            ++screen;
        ++i;
    }
    return {p.line, i};
}

int CodeEditCore::caretPointX() const
{
    // Relative to the left edge of the text area, so it is negative when the caret is scrolled out
    // to the left.
    return (screenPositionOf(m_caret).column - m_leftColumn) * characterWidth();
}

// ---------------------------------------------------------------------------------------------
// Update batches

void CodeEditCore::beginUpdate(int flags, CodeEditIcon icon)
{
    // The flags and the icon count for the outermost batch alone; a nested call just raises the
    // depth. Flags that must act from inside a nested batch go to endUpdate.
    if (m_depth++ != 0)
        return;
    m_open = std::make_unique<CodeEditTransaction>(icon);
    m_open->setCaretBegin(m_caret);
    // Notes whether the caret already stood in the margin zone. endUpdate then leaves the top line
    // alone, so an operation that starts there does not make the view jump.
    const int d = m_caret.line - m_topLine;
    m_caretAtTopFence = d <= s_topMargin;
    m_caretAtBottomFence = d >= m_linesInWindow - s_bottomMargin;
    if ((flags & Deselect) && selecting()) {
        dropSelection();
        repaintAll();
    }
    // Without a selection the caret's present place becomes the fixed end. An existing selection
    // keeps its first anchor, and endUpdate moves the second one to the caret.
    if ((flags & Extend) && !selecting())
        m_anchor[0] = m_caret;
    m_batchFlags = flags;
    m_caretAtBatchStart = m_caret;
}

void CodeEditCore::damageLines(int first, int last)
{
    m_damageFirst = std::min(m_damageFirst, std::max(0, first));
    m_damageLast = std::max(m_damageLast, last);
    // Outside a batch nothing would ever repaint them.
    if (m_depth == 0) {
        // The range is cleared before repaintLines runs, so damage reported during the repaint
        // starts a new range.
        const int f = m_damageFirst, l = m_damageLast;
        m_damageFirst = INT_MAX;
        m_damageLast = -1;
        repaintLines(f, l);
    }
}

void CodeEditCore::damageMate()
{
    // The two delimiters and the bracket drawn between them, on the rows from one to the other.
    int first = INT_MAX, last = -1;
    for (const CodeBufferPosition &p : {m_mate.firstStart, m_mate.firstEnd, m_mate.secondStart, m_mate.secondEnd}) {
        if (p.line >= 0) {
            first = std::min(first, p.line);
            last = std::max(last, p.line);
        }
    }
    if (first <= last)
        damageLines(first, last);
}

void CodeEditCore::endUpdate(int flags)
{
    --m_depth;
    // Flags gather over all nested levels, so a RepaintAll given deep inside takes effect at the
    // outermost end.
    int mask = m_batchFlags | flags;
    if (m_depth > 0) {
        m_batchFlags = mask;
    } else {
        m_depth = 0;
        if (m_matesHighlighted) {
            // The old highlight goes with each finished batch. Its rows have to be damaged before
            // m_mate is reset, as damageMate reads them from there.
            m_matesHighlighted = false;
            damageMate();
            m_mate = Mate();
        }
        m_batchFlags = mask;
        if (!(mask & KeepView)) {
            // Horizontal: a caret left of the text area or right of it scrolls it into view with
            // 10 columns to spare.
            const int x = caretPointX();
            const int w = std::max(1, characterWidth());
            const int W = textAreaWidth();
            int left = m_leftColumn;
            bool changed = false;
            if (x < 0) {
                // With characters 8 wide, left column 40 and the caret at column 30, x is -80 and
                // the new left column is 40 - 10 - 10 = 20, ten columns left of the caret.
                left = std::max(0, left - (-x) / w - 10);
                changed = true;
            } else if (x > W) {
                // The same to the right: with width 800, left column 0 and the caret at column
                // 105, x is 840 and the left column becomes 40 / 8 + 10 = 15.
                left = left + (x - W) / w + 10;
                changed = true;
            }
            if (changed) {
                m_leftColumn = left;
                horizontalScrolled();
                m_batchFlags |= RepaintAll | Scrolled;
            }
            // Vertical fence.
            if (s_marginsEnabled && m_linesInWindow > 12 && !m_caretAtTopFence && !m_caretAtBottomFence) {
                const int d = m_caret.line - m_topLine;
                int top = m_topLine;
                if (d <= s_topMargin)
                    top = std::max(0, m_caret.line - s_topMargin - 1);
                else if (d >= m_linesInWindow - s_bottomMargin)
                    top = std::max(0, std::min(lineCount() - 1, m_caret.line - m_linesInWindow + s_bottomMargin + 1));
                if (top != m_topLine) {
                    const int from = m_topLine;
                    // Set directly, not through setTopLine. The depth is already 0 here, so a new
                    // batch would count as an outermost one and replace m_open together with the
                    // edits recorded in it.
                    m_topLine = top;
                    verticalScrolled();
                    viewScrolled(from);
                    m_batchFlags |= Scrolled;
                }
            }
        }
        // Edits repaint the lines they changed (and the view the lines the colouring changed
        // with them), the caret its old and new place: a key repaints a line, not the window.
        const int damageFirst = m_damageFirst, damageLast = m_damageLast;
        m_damageFirst = INT_MAX;
        m_damageLast = -1;
        if (m_batchFlags & (RepaintAll | Extend)) {
            repaintAll();
        } else {
            if (damageFirst <= damageLast)
                repaintLines(damageFirst, damageLast);
            if (m_caret != m_caretAtBatchStart)
                caretMoved(m_caretAtBatchStart);
        }
        // A batch without recorded edits, such as a caret motion, leaves no undo step. A real one
        // gets a fresh serial, by which modified() knows it, and drops the redo list, whose steps
        // were made for a text that no longer exists.
        std::unique_ptr<CodeEditTransaction> done = std::move(m_open);
        if (done && !done->isEmpty()) {
            done->setCaretEnd(m_caret);
            done->setSerial(m_nextSerial++);
            clearRedoList();
            m_undoList.prepend(done.release());
        }
        if (!(m_batchFlags & Silent))
            notifyFinished();
        // "Always match": the highlight follows the caret.
        if (m_settings.mateMatchingMode == 2 && m_buffer.parser())
            highlightMate(charAtCaret());
    }
    // From here the flags of this call count, not the gathered ones, and they act at any depth. A
    // nested endUpdate(Deselect) therefore drops the selection at once.
    if (flags & Extend)
        m_anchor[1] = m_caret;
    if ((flags & Deselect) && selecting()) {
        dropSelection();
        repaintAll();
    }
    if (flags & ClosePopup)
        closePopup();
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

quint64 CodeEditCore::headId() const
{
    // The newest step stands first; 0 stands for an empty list.
    return m_undoList.isEmpty() ? 0 : m_undoList.first()->serial();
}

bool CodeEditCore::modified() const
{
    // Compares steps, not texts. After a save at serial 7, undo leaves 6 at the head (modified)
    // and redo brings 7 back (unmodified). Undo followed by typing gives serial 8 and deletes step
    // 7, so from then on undo alone cannot reach the saved state.
    return headId() != m_savePoint;
}

void CodeEditCore::resetModified()
{
    m_savePoint = headId();
}

void CodeEditCore::undo()
{
    recordCommand(Edit::Undo);
    if (!okToModify() || m_undoList.isEmpty())
        return;
    // The step changes lists before it runs; no serial is touched, so modified() follows the move
    // by itself.
    beginUpdate(0, IconMacro);
    CodeEditTransaction *t = m_undoList.takeFirst();
    m_redoList.prepend(t);
    t->undo(this);
    // The actions edit without recording: whatever filled the batch's own step (nothing, when
    // the positions are as recorded) must not become a new step that clears the redo list.
    m_open = std::make_unique<CodeEditTransaction>(IconMacro);
    endUpdate(RepaintAll | Deselect | ClosePopup);
}

void CodeEditCore::redo()
{
    recordCommand(Edit::Redo);
    if (!okToModify() || m_redoList.isEmpty())
        return;
    beginUpdate(0, IconMacro);
    CodeEditTransaction *t = m_redoList.takeFirst();
    m_undoList.prepend(t);
    t->redo(this);
    m_open = std::make_unique<CodeEditTransaction>(IconMacro);
    endUpdate(RepaintAll | Deselect | ClosePopup);
}

void CodeEditCore::undoAll()
{
    recordCommand(Edit::UndoAll);
    if (!okToModify())
        return;
    // The outer batch holds all the single undos together, so the finished notification comes
    // once, at the end.
    beginUpdate(0, IconMacro);
    int n = 0;
    while (!m_undoList.isEmpty()) {
        undo();
        ++n;
    }
    endUpdate(0);
    notifyMessage(QStringLiteral("Undone %1 actions").arg(n));
}

void CodeEditCore::redoAll()
{
    recordCommand(Edit::RedoAll);
    if (!okToModify())
        return;
    beginUpdate(0, IconMacro);
    int n = 0;
    while (!m_redoList.isEmpty()) {
        redo();
        ++n;
    }
    endUpdate(0);
    notifyMessage(QStringLiteral("Redone %1 actions").arg(n));
}

void CodeEditCore::clearUndoList()
{
    // Leaves headId at 0. Callers that want the text to count as unmodified must call
    // resetModified afterwards, as clear and endTakingText do.
    qDeleteAll(m_undoList);
    m_undoList.clear();
}

void CodeEditCore::clearRedoList()
{
    qDeleteAll(m_redoList);
    m_redoList.clear();
}

void CodeEditCore::clearUndoRedoList()
{
    clearUndoList();
    clearRedoList();
}

bool CodeEditCore::isAvailable(Command c) const
{
    // Asks canEdit rather than okToModify, which would send the read-only notification merely for
    // a question about availability. A number that no test below names is available.
    const bool edit = canEdit();
    if (c == 1 || c == 28 || c == 29 || (c >= 114 && c <= 117))
        return false;
    if ((c >= 7 && c <= 16) || c == 30 || c == 43 || c == 44 || c == 64 || c == 65 || (c >= 67 && c <= 70)
        || (c >= 82 && c <= 93) || c == 103 || c == 106 || c == 107 || c == 109 || c == 110 || c == 111
        || c == 113)
        return edit;
    if (c == 39 || c == 41)
        return canUndo();
    if (c == 40 || c == 42)
        return canRedo();
    if (c == 118)
        return isSaved();
    if (c == 119)
        return canCheckSyntax();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text

QChar CodeEditCore::charAt(const CodeBufferPosition &p) const
{
    // Outside the text, in virtual space or at a line's end the result is the null character, not
    // an error.
    const QCodeLine *l = m_buffer.line(p.line);
    if (!l || p.column < 0 || p.column >= l->text.size())
        return QChar(0);
    return l->text.at(p.column);
}

QChar CodeEditCore::charBeforeCaret() const
{
    if (m_caret.column <= 0)
        return QChar(0);
    return charAt({m_caret.line, m_caret.column - 1});
}

QString CodeEditCore::text() const
{
    // The last line gets no line feed. An empty store and one empty line give the same empty text.
    return getAllText().join(QLatin1Char('\n'));
}

QStringList CodeEditCore::getAllText() const
{
    QStringList out;
    out.reserve(m_buffer.count());
    for (const QCodeLine &l : m_buffer.lines())
        out.append(l.text);
    return out;
}

void CodeEditCore::setText(const QStringList &lines)
{
    const int before = m_buffer.count();
    m_buffer.clear();
    for (const QString &l : lines)
        m_buffer.append(l);
    m_needsParsing = true;
    // The caret stays, but inside the new text unless virtual space lets it stand outside.
    if (!m_settings.virtualSpace) {
        const int line = std::clamp(m_caret.line, 0, std::max(0, lineCount() - 1));
        m_caret = {line, std::clamp(m_caret.column, 0, lineLength(line))};
    }
    // The second anchor may stand one line past the last, at column 0, as selectLine leaves it
    // after the final line.
    if (m_anchor[0].line >= lineCount() || m_anchor[1].line > lineCount())
        dropSelection();
    if (m_topLine >= lineCount())
        m_topLine = std::max(0, lineCount() - 1);
    notifyLinesChanged(0, lineCount() - before);
    repaintAll();
}

void CodeEditCore::setText(const QString &text)
{
    // Splits at line feeds alone: a carriage return stays in its line, and a text ending in a line
    // feed gives an empty last line.
    setText(text.split(QLatin1Char('\n')));
}

void CodeEditCore::clear()
{
    const int before = m_buffer.count();
    beginUpdate();
    dropSelection();
    m_buffer.clear();
    clearUndoRedoList();
    // When called inside an outer batch, edits recorded earlier in it refer to text that is gone.
    // A new empty step keeps them off the list just cleared.
    m_open = std::make_unique<CodeEditTransaction>(IconMacro);
    m_caret = m_preferred = {0, 0};
    m_topLine = 0;
    resetModified();
    notifyLinesChanged(0, -before);
    endUpdate(RepaintAll);
}

bool CodeEditCore::needsParsing()
{
    // Reading takes the flag: a second call without an edit in between gives false.
    const bool was = m_needsParsing;
    m_needsParsing = false;
    return was;
}

// ---------------------------------------------------------------------------------------------
// Modification state

bool CodeEditCore::canEdit() const
{
    // Answers without side effects. okToModify is the form for an edit about to happen.
    if (m_modState == Locked)
        return false;
    if (m_modState == ReadOnlyFile && !m_settings.editReadOnly)
        return false;
    return true;
}

bool CodeEditCore::okToModify()
{
    if (m_modState == Writable)
        return true;
    if (m_modState == Locked)
        return false;
    // The handler may make the file writable, so the state is read again below. The nested
    // primitives ask again, so one command can notify several times while the state stays as it
    // was.
    notifyReadOnlyFileEdit();
    return m_settings.editReadOnly || m_modState == Writable;
}

void CodeEditCore::setModState(ModState state, bool force)
{
    // A locked editor leaves that state by force alone.
    if (m_modState == Locked && !force)
        return;
    m_modState = state;
}

void CodeEditCore::setOverwrite(bool on)
{
    if (s_overwrite == on)
        return;
    // Called on both sides of the change, so the receiver can act under the old mode and again
    // under the new one.
    overwriteChanging(false);
    s_overwrite = on;
    overwriteChanging(true);
    notifyFinished();
}

// ---------------------------------------------------------------------------------------------
// Editing primitives

void CodeEditCore::insertText(const CodeBufferPosition &positionIn, const QString &text, bool record)
{
    // A copy: callers pass the caret itself, which this moves.
    const CodeBufferPosition position = positionIn;
    if (!okToModify())
        return;
    const int before = lineCount();
    beginUpdate();
    // Creates missing lines, and spaces up to the column, so that the insertion starts at a real
    // place. They are recorded before the text itself, and undo can take both back.
    sync(position);
    ++m_sequence;
    const CodeBufferPosition after = m_buffer.insertText(position, text);
    if (lineCount() > before) {
        notifyLinesChanged(position.line + 1, lineCount() - before);
        notifyLinesMoved(position.column != 0 ? position.line + 2 : position.line + 1, lineCount() - before);
    }
    setCaret(after, false);
    // Undo and redo pass false here, as their step already holds the edit. The caret is moved in
    // either case.
    if (record) {
        m_open->append(new CodeEditInsertAction(text, position, after));
        m_needsParsing = true;
    }
    // A changed line count shifts all that follows, so the damage runs to the end; otherwise the
    // inserted line is enough.
    damageLines(position.line, lineCount() != before ? INT_MAX : after.line);
    endUpdate(Scrolled);
}

// Does not move the caret. A caller whose caret stands beyond from has to place it itself, as
// deleteBack and deleteSelectedText do.
void CodeEditCore::deleteText(const CodeBufferPosition &fromIn, const CodeBufferPosition &toIn, bool record)
{
    if (!okToModify())
        return;
    CodeBufferPosition from = fromIn, to = toIn;
    if (to < from) {
        qWarning("CodeEditCore::deleteText: begin <= end");
        std::swap(from, to);
    }
    const int before = lineCount();
    beginUpdate();
    sync(from);
    ++m_sequence;
    // The range ends at the end of the text: a range reaching past it (the line break after the
    // last line) holds nothing more, and recording more than is removed would make undo add it.
    if (to.line >= lineCount())
        to = fileEndPos();
    // A column in virtual space is cut back to the line's length, so the recorded text and range
    // match what the store really removes.
    to.column = std::min(to.column, lineLength(to.line));
    if (to < from)
        to = from;
    // The action takes the text out of the store, so it must be made before the deletion below.
    if (record) {
        m_open->append(new CodeEditDeleteAction(m_buffer.text(from, to), from, to));
        m_needsParsing = true;
    }
    m_buffer.deleteText(from, to);
    if (lineCount() < before) {
        notifyLinesChanged(from.column != 0 ? from.line + 2 : from.line + 1, lineCount() - before);
        notifyLinesMoved(from.column != 0 ? from.line + 2 : from.line + 1, lineCount() - before);
    }
    damageLines(from.line, lineCount() != before ? INT_MAX : from.line);
    endUpdate(Scrolled);
}

void CodeEditCore::replaceText(const CodeBufferPosition &positionIn, const QString &oldText, const QString &newText,
                               bool record)
{
    const CodeBufferPosition position = positionIn;
    if (!okToModify())
        return;
    const int before = lineCount();
    beginUpdate();
    sync(position);
    // Goes by the length of oldText alone, on the line of position. oldText must therefore hold no
    // line feed, and it has to be what stands there, since undo relies on it without any
    // comparison here.
    m_buffer.deleteText(position, {position.line, position.column + int(oldText.size())});
    const CodeBufferPosition after = m_buffer.insertText(position, newText);
    if (lineCount() != before) {
        notifyLinesChanged(position.line + 1, lineCount() - before);
        notifyLinesMoved(position.column != 0 ? position.line + 2 : position.line + 1, lineCount() - before);
    }
    setCaret(after, false);
    ++m_sequence;
    if (record) {
        m_open->append(new CodeEditReplaceAction(oldText, newText, position));
        m_needsParsing = true;
    }
    damageLines(position.line, lineCount() != before ? INT_MAX : after.line);
    endUpdate(Scrolled);
}

void CodeEditCore::sync(const CodeBufferPosition &pIn)
{
    // A copy, because pIn may be the caret itself and the insertion of spaces below moves it.
    const CodeBufferPosition p = pIn;
    if (!okToModify())
        return;
    beginUpdate();
    // The store takes the line after the last as an insertion point too, but a line made that
    // way holds no recorded line feed and would survive the undo: every line up to the
    // position's is made here, recorded. (An empty store gets its one empty line unrecorded;
    // it reads as the same empty text.)
    if (lineCount() == 0 && p.line >= 0)
        m_buffer.append(QString());
    if (p.line >= lineCount()) {
        const int before = lineCount();
        const CodeBufferPosition end = fileEndPos();
        const QString feeds(p.line - lineCount() + 1, QLatin1Char('\n'));
        const CodeBufferPosition after = m_buffer.insertText(end, feeds);
        m_open->append(new CodeEditInsertAction(feeds, end, after));
        m_batchFlags |= Scrolled;
        damageLines(end.line, INT_MAX);
        m_needsParsing = true;
        notifyLinesChanged(end.line + 1, lineCount() - before);
        // Made after the last line's text: that line keeps its number.
        notifyLinesMoved(end.line + 2, lineCount() - before);
    }
    // insertText calls back into this function, but with the line's true end, which needs no
    // filling, so the recursion stops there.
    const int length = lineLength(p.line);
    if (p.column > length)
        insertText({p.line, length}, QString(p.column - length, QLatin1Char(' ')), true);
    endUpdate();
}

// Turns virtual space before the column into real spaces, recorded like typed text. A column
// within the line changes nothing.
void CodeEditCore::fillVirtualSpace(const CodeBufferPosition &pIn)
{
    const CodeBufferPosition p = pIn;
    const int length = lineLength(p.line);
    if (length < p.column)
        insertText({p.line, length}, QString(p.column - length, QLatin1Char(' ')), true);
}

void CodeEditCore::deleteText(const CodeEditSelection &s)
{
    if (!okToModify())
        return;
    deleteText(s.start(), s.end(), true);
}

void CodeEditCore::deleteSelectedText()
{
    if (!okToModify())
        return;
    beginUpdate(IconDelete);
    if (selecting()) {
        // A copy, because the start is still needed after the deletion and the anchors are about
        // to be reset.
        const CodeEditSelection s = selection();
        if (okToModify())
            deleteText(s.start(), s.end(), true);
        setCaret(s.start(), false);
        dropSelection();
        repaintAll();
    }
    endUpdate();
}

// ---------------------------------------------------------------------------------------------
// Editing operations

void CodeEditCore::insertText(const QString &text)
{
    if (!okToModify())
        return;
    beginUpdate();
    insertText(m_caret, text, true);
    endUpdate(RepaintAll);
}

void CodeEditCore::insertText(int line, const QStringList &strings)
{
    if (!okToModify())
        return;
    beginUpdate();
    // Each string goes in at column 0 in front of what the line holds. It must bring its own line
    // feed to become a line by itself, and the strings are not recorded for undo.
    for (int i = 0; i < strings.size(); ++i)
        insertText({line + i, 0}, strings.at(i), false);
    endUpdate(RepaintAll);
}

void CodeEditCore::typing(const QString &text)
{
    if (!okToModify())
        return;
    beginUpdate(IconTyping);
    insertText(m_caret, text, true);
    endUpdate();
}

void CodeEditCore::replaceCharAtCaret(const QChar &c)
{
    if (!okToModify())
        return;
    // One batch, so a single undo restores the old character. At a line's end deleteText finds
    // nothing to remove and the character is just added.
    beginUpdate();
    deleteText(m_caret, {m_caret.line, m_caret.column + 1}, true);
    insertText(m_caret, QString(c), true);
    endUpdate();
}

void CodeEditCore::deleteBack()
{
    if (!okToModify())
        return;
    recordCommand(Edit::DeleteBack);
    beginUpdate(IconDelete);
    if (selecting()) {
        deleteSelectedText();
    } else {
        // In virtual space the gap becomes real first. With a line of 3 characters and the caret
        // at column 6, three spaces are added, the last is deleted, and the caret stands at column
        // 5.
        fillVirtualSpace(m_caret);
        const CodeBufferPosition p = m_buffer.before(m_caret, true);
        if (okToModify()) {
            // deleteText leaves the caret alone, so it is set to the start of the removed range
            // afterwards.
            const CodeBufferPosition to = m_caret;
            deleteText(p, to, true);
            setCaret(p, false);
        }
    }
    endUpdate();
}

void CodeEditCore::deleteForward()
{
    if (!okToModify())
        return;
    // Each run opens its own batch and so gives its own undo step. A selection is deleted in the
    // first run, and the following runs delete single characters.
    const int n = argument();
    for (int i = 0; i < n; ++i) {
        recordCommand(Edit::DeleteForward);
        beginUpdate(IconDelete);
        if (selecting()) {
            deleteSelectedText();
        } else {
            fillVirtualSpace(m_caret);
            deleteText(m_caret, m_buffer.after(m_caret, true), true);
        }
        endUpdate();
    }
}

void CodeEditCore::del()
{
    if (okToModify())
        deleteForward();
}

void CodeEditCore::encloseSelection(const QString &before, const QString &after)
{
    if (!okToModify() || !selecting())
        return;
    beginUpdate(0, IconMacro2);
    const CodeEditSelection s = selection();
    CodeBufferPosition start = s.start(), end = s.end();
    // The later end goes first, or inserting at start would shift it. For columns 2 to 5 of one
    // line and a pair of brackets, the closing one goes in at 5 and the opening one at 2, and the
    // selection becomes 3 to 6. This sum needs a before text without line feeds.
    insertText(end, after, true);
    insertText(start, before, true);
    if (end.line == start.line)
        end.column += int(before.size());
    start.column += int(before.size());
    m_anchor[0] = start;
    m_anchor[1] = end;
    setCaret(end, false);
    endUpdate(RepaintAll);
}

bool CodeEditCore::typeKey(const QString &textIn, bool shiftControl)
{
    if (!okToModify())
        return false;
    QString text = textIn;
    bool merge = false;
    CodeEditTransaction *const head = m_undoList.value(0);
    static const QString pairs = QStringLiteral("\"\"()()<><>{}{}");
    // Openers stand at even places and their closers right after, so clearing the lowest bit finds
    // the pair from either one. A closing round bracket is at 3, which gives 2 and 3. With a
    // selection, either character encloses it instead of replacing it.
    const int pair = text.size() == 1 ? int(pairs.indexOf(text)) : -1;
    if (selecting() && pair >= 0) {
        const int open = pair & ~1;
        encloseSelection(pairs.mid(open, 1), pairs.mid(open + 1, 1));
        return true;
    }
    beginUpdate(IconTypedKey);
    if (s_overwrite && !selecting() && charAtCaret() != QChar(0)) {
        deleteForward();
    } else if (selecting()) {
        del();
    } else {
        // In word mode a space starts a new step and later characters join it: typing ab cd gives
        // the steps "ab" and " cd". Overwriting a character or replacing a selection leaves merge
        // false, so such a key stays a step of its own.
        merge = s_undoMode == CodeEditSettings::WholeOfLastInsertion
            || (s_undoMode == CodeEditSettings::IndividualWords && text != QStringLiteral(" "));
    }
    if (text == QStringLiteral(" ") && shiftControl)
        text = QString(QChar(0x00B7));
    fillVirtualSpace(m_caret);
    // A typing step joins the one before only when it directly continues it. The save point
    // ends a step too: typing merged into the saved step would leave the text changed while
    // modified() still said it was as saved.
    if (!m_redoList.isEmpty() || !head || head->icon() != IconTypedKey || head->caretEnd() != m_caret
        || head->serial() == m_savePoint)
        merge = false;
    if (okToModify()) {
        beginUpdate();
        insertText(m_caret, text, true);
        endUpdate();
    }
    recordCommand(Edit::TypedText, text);
    checkIndent(false);
    charLeft(0);
    charRight(0);
    endUpdate();
    // The batch must have put exactly one new step directly above head. Within an outer batch
    // nothing has been filed yet and head is still first, so nothing is merged.
    if (merge && !m_undoList.isEmpty() && m_undoList.first() != head && m_undoList.value(1) == head) {
        CodeEditTransaction *closed = m_undoList.takeFirst();
        // head keeps its own serial, which is why a head equal to the save point was ruled out
        // above.
        head->takeActions(*closed);
        head->setCaretEnd(closed->caretEnd());
        delete closed;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Caret

void CodeEditCore::setCaret(const CodeBufferPosition &positionIn, bool allowVirtual)
{
    // A copy, since downLine passes the caret itself.
    const CodeBufferPosition position = positionIn;
    const int count = lineCount();
    const int maxLine = std::max(0, count + m_linesInWindow - 2);
    int line = std::clamp(position.line, 0, maxLine);
    int column = std::max(0, position.column);
    // The wished place, kept before clamping and even when the caret does not move. Going down
    // from column 18 through a line of 5 characters puts the caret at 5, but the next longer line
    // gets it back at 18, because lineUp and lineDown start from this column.
    m_preferred = {line, column};
    if (!m_settings.virtualSpace && !allowVirtual) {
        line = std::clamp(line, 0, std::max(0, count - 1));
        column = std::min(column, lineLength(line));
    }
    if (CodeBufferPosition(line, column) == m_caret)
        return;
    const CodeBufferPosition from = m_caret;
    const bool outsideBatch = m_depth == 0;
    m_caret = {line, column};
    testCaretVisible(m_caret, false, false);
    beginUpdate();
    endUpdate();
    // The batch above opened after the move and so saw none: the view is told here, or the
    // caret would stay drawn at its old place.
    if (outsideBatch)
        caretMoved(from);
}

// Takes the column first, then the line.
void CodeEditCore::moveCaret(int column, int line)
{
    beginUpdate();
    if (selecting()) {
        dropSelection();
        repaintAll();
    }
    setCaret({line, column}, false);
    endUpdate();
}

void CodeEditCore::swapAnchors()
{
    if (!selecting())
        return;
    beginUpdate(Extend);
    // The caret goes to the first anchor and its old place becomes that anchor; the Extend flag at
    // the end sets the second anchor to the new caret. The selection keeps its extent and grows
    // from the other end.
    const CodeBufferPosition old = m_caret;
    setCaret(m_anchor[0], false);
    m_anchor[0] = old;
    endUpdate(Extend | RepaintAll);
}

void CodeEditCore::limitCursor()
{
    beginUpdate();
    if (m_caret.column > lineLength(m_caret.line))
        setCaret({m_caret.line, lineLength(m_caret.line)}, false);
    endUpdate();
}

void CodeEditCore::downLine()
{
    // Moves no line down: it runs the present place through the clamping again, which matters
    // after the text became shorter or virtual space was turned off.
    setCaret(m_caret, false);
}

CodeBufferPosition CodeEditCore::fileEndPos() const
{
    const int last = std::max(0, lineCount() - 1);
    return {last, lineLength(last)};
}

// Reading uses the count up, so it applies to one command; 0 means none was given and counts as 1.
int CodeEditCore::argument()
{
    const int n = m_argument;
    m_argument = 0;
    return n == 0 ? 1 : n;
}

void CodeEditCore::dropSelection()
{
    m_anchor[0] = m_anchor[1] = {-1, -1};
}

// ---------------------------------------------------------------------------------------------
// Motions with flags

void CodeEditCore::charLeft(int flags)
{
    // Nothing to the left: no batch, so no repaint and no finished signal.
    if (m_caret.column == 0 && (!(flags & Wrap) || m_caret.line == 0))
        return;
    beginUpdate(flags);
    if (m_caret.column == 0) {
        if ((flags & Wrap) && m_caret.line > 0)
            setCaret({m_caret.line - 1, lineLength(m_caret.line - 1)}, false);
    } else {
        setCaret({m_caret.line, m_caret.column - 1}, false);
    }
    endUpdate(flags);
}

void CodeEditCore::charRight(int flags)
{
    beginUpdate(flags);
    // At a line's end Wrap goes to the start of the next line and does nothing on the last one.
    // With virtual space on there is no line end to wrap at, and the caret moves on to the right.
    if ((flags & Wrap) && !m_settings.virtualSpace && m_caret.column + 1 > lineLength(m_caret.line)) {
        if (m_caret.line + 1 < lineCount())
            setCaret({m_caret.line + 1, 0}, false);
    } else {
        setCaret({m_caret.line, m_caret.column + 1}, false);
    }
    endUpdate(flags);
}

void CodeEditCore::lineUp(int flags)
{
    beginUpdate(flags);
    // Goes through display cells, so the caret keeps its visible column between lines with
    // different tabs.
    CodeEditScreenPosition s = screenPositionOf({m_caret.line, m_preferred.column});
    --s.line;
    setCaret(bufferPositionOf(s), false);
    endUpdate(flags);
}

void CodeEditCore::lineDown(int flags)
{
    beginUpdate(flags);
    CodeEditScreenPosition s = screenPositionOf({m_caret.line, m_preferred.column});
    ++s.line;
    setCaret(bufferPositionOf(s), false);
    endUpdate(flags);
}

void CodeEditCore::pageDown(int flags)
{
    beginUpdate(flags);
    const int P = m_linesInWindow;
    const int x = screenPositionOf({m_caret.line, m_preferred.column}).column;
    const int target = std::min(m_caret.line + P, lineCount() + P - 2);
    // The view moves before the caret. The other way round, setCaret would find the caret below
    // the window and scroll by itself first.
    setTopLine(m_topLine + P);
    setCaret(bufferPositionOf({target, x}), false);
    endUpdate(flags | RepaintAll);
}

void CodeEditCore::pageUp(int flags)
{
    beginUpdate(flags);
    const int P = m_linesInWindow;
    const int x = screenPositionOf({m_caret.line, m_preferred.column}).column;
    const int target = std::max(0, m_caret.line - P);
    setTopLine(m_topLine - P);
    setCaret(bufferPositionOf({target, x}), false);
    endUpdate(flags | RepaintAll);
}

void CodeEditCore::wordRight(int flags)
{
    beginUpdate(flags);
    int line = m_caret.line, col = m_caret.column;
    QString t = m_buffer.text(line);
    // From the end of a line, or virtual space, the search goes on in the next line, whose leading
    // spaces are skipped below.
    if (col >= t.size()) {
        ++line;
        t = m_buffer.text(line);
        col = 0;
    } else {
        const QChar c = t.at(col);
        if (isWordChar(c)) {
            while (col < t.size() && isWordChar(t.at(col)))
                ++col;
        } else if (c.isSpace()) {
            while (col < t.size() && t.at(col).isSpace())
                ++col;
        } else {
            // A run of other characters takes in the spaces between them. In "foo += bar" the
            // motion goes from 0 to 4 and then over "+= " to 7.
            while (col < t.size() && !isWordChar(t.at(col)))
                ++col;
        }
    }
    while (col < t.size() && t.at(col).isSpace())
        ++col;
    // At the end of the last line there is no next line, and the caret stays.
    if (line < lineCount())
        setCaret({line, col}, false);
    endUpdate(flags);
}

// Sets the point from which the backward word motions search: the caret, pulled in from virtual
// space, or the end of the line above when it stands at column 0. Gives false at the start of the
// text, where there is nowhere to go.
bool CodeEditCore::wordLeftStart(int &line, int &col, QString &t) const
{
    line = m_caret.line;
    col = m_caret.column;
    t = m_buffer.text(line);
    if (col == 0) {
        if (line == 0)
            return false;
        --line;
        t = m_buffer.text(line);
        col = int(t.size());
    } else {
        col = std::min(col, int(t.size()));
    }
    return true;
}

void CodeEditCore::wordLeft(int flags)
{
    beginUpdate(flags);
    int line, col;
    QString t;
    if (wordLeftStart(line, col, t)) {
        while (col > 0 && t.at(col - 1).isSpace())
            --col;
        if (col > 0) {
            if (isWordChar(t.at(col - 1))) {
                while (col > 0 && isWordChar(t.at(col - 1)))
                    --col;
            } else {
                while (col > 0 && !isWordChar(t.at(col - 1)))
                    --col;
            }
        }
        setCaret({line, col}, false);
    }
    endUpdate(flags);
}

void CodeEditCore::wordLeftEnd(int flags)
{
    beginUpdate(flags);
    int line, col;
    QString t;
    if (wordLeftStart(line, col, t)) {
        // Ends on the last character of the word before. In "foo bar" with the caret at 7, the
        // search passes bar to 4 and the space to 3, and the caret is set to 2, on the last o.
        auto backOverSpace = [&] {
            while (col > 0 && t.at(col - 1).isSpace())
                --col;
        };
        if (col > 0) {
            const QChar c = t.at(col - 1);
            if (isWordChar(c)) {
                while (col > 0 && isWordChar(t.at(col - 1)))
                    --col;
            } else if (!c.isSpace()) {
                while (col > 0 && !t.at(col - 1).isSpace() && !isWordChar(t.at(col - 1)))
                    --col;
            }
            backOverSpace();
        }
        setCaret({line, col > 0 ? col - 1 : 0}, false);
    }
    endUpdate(flags);
}

void CodeEditCore::lineStartToggle(int flags)
{
    beginUpdate(flags);
    const QString t = m_buffer.text(m_caret.line);
    if (isBlank(t)) {
        setCaret({m_caret.line, 0}, false);
    } else {
        const int i = firstNonSpace(t);
        // Goes to the first character that is not a space, and from there to column 0, so repeated
        // calls alternate. A blank line has no such character and gives column 0.
        setCaret({m_caret.line, m_caret.column == i ? 0 : i}, false);
    }
    endUpdate(flags);
}

void CodeEditCore::documentStart(int flags)
{
    beginUpdate(flags);
    setCaret({0, 0}, false);
    endUpdate(flags);
}

void CodeEditCore::documentEnd(int flags)
{
    beginUpdate(flags);
    setCaret(fileEndPos(), false);
    endUpdate(flags);
}

void CodeEditCore::lineEnd(int flags)
{
    beginUpdate(flags);
    setCaret({m_caret.line, lineLength(m_caret.line)}, false);
    endUpdate(flags);
}

// ---------------------------------------------------------------------------------------------
// Motion commands

void CodeEditCore::collapse(bool toStart)
{
    beginUpdate();
    // Read before the caret moves; the selection itself goes with the Deselect at the end.
    const CodeEditSelection s = selection();
    setCaret(toStart ? s.start() : s.end(), false);
    endUpdate(Deselect);
}

// The counted character motions: n runs, each recorded and in a batch of its own; with a
// selection a run only collapses it.
void CodeEditCore::countedCharMove(bool left, int flags)
{
    const int n = argument();
    for (int i = 0; i < n; ++i) {
        recordCommand(left ? Edit::CharLeft : Edit::CharRight);
        if (selecting())
            collapse(left);
        else if (left)
            charLeft(flags);
        else
            charRight(flags);
    }
}

void CodeEditCore::charLeft()
{
    countedCharMove(true, Wrap);
}

void CodeEditCore::charLeftNoWrap()
{
    countedCharMove(true, 0);
}

void CodeEditCore::charLeftExtend()
{
    recordCommand(Edit::CharLeftExtend);
    charLeft(Extend | Wrap);
}

void CodeEditCore::charRight()
{
    countedCharMove(false, Wrap);
}

void CodeEditCore::charRightNoWrap()
{
    countedCharMove(false, 0);
}

void CodeEditCore::charRightExtend()
{
    recordCommand(Edit::CharRightExtend);
    charRight(Extend | Wrap);
}

void CodeEditCore::wordLeft()
{
    recordCommand(Edit::WordLeft);
    wordLeft(Deselect);
}

void CodeEditCore::wordLeftExtend()
{
    recordCommand(Edit::WordLeftExtend);
    wordLeft(Extend);
}

void CodeEditCore::wordLeftEnd()
{
    recordCommand(Edit::WordLeft);
    wordLeftEnd(Deselect);
}

void CodeEditCore::wordLeftEndExtend()
{
    recordCommand(Edit::WordLeftExtend);
    wordLeftEnd(Extend);
}

void CodeEditCore::wordRight()
{
    recordCommand(Edit::WordRight);
    wordRight(Deselect);
}

void CodeEditCore::wordRightExtend()
{
    recordCommand(Edit::WordRightExtend);
    wordRight(Extend);
}

// The end-of-word forms move as the word-right rule does.
void CodeEditCore::wordRightEnd()
{
    recordCommand(Edit::WordRight);
    wordRight(Deselect);
}

void CodeEditCore::wordRightEndExtend()
{
    recordCommand(Edit::WordRightExtend);
    wordRight(Extend);
}

void CodeEditCore::lineUp()
{
    recordCommand(Edit::LineUp);
    if (selecting()) {
        beginUpdate();
        // The motion starts from the selection's upper edge, wherever in it the caret stood;
        // lineDown starts from the lower edge in the same way.
        setCaret(selection().start(), false);
        lineUp(0);
        endUpdate(Deselect);
    } else {
        lineUp(0);
    }
}

void CodeEditCore::lineUpExtend()
{
    recordCommand(Edit::LineUpExtend);
    lineUp(Extend);
}

void CodeEditCore::lineUpChunk()
{
    recordCommand(Edit::LineUpChunk);
    beginUpdate();
    const bool had = selecting();
    if (had)
        setCaret(selection().start(), false);
    for (int i = 0; i < 5; ++i)
        lineUp(0);
    endUpdate(had ? Deselect : 0);
}

void CodeEditCore::lineDown()
{
    recordCommand(Edit::LineDown);
    if (selecting()) {
        beginUpdate();
        setCaret(selection().end(), false);
        lineDown(0);
        endUpdate(Deselect);
    } else {
        lineDown(0);
    }
}

void CodeEditCore::lineDownExtend()
{
    recordCommand(Edit::LineDownExtend);
    lineDown(Extend);
}

void CodeEditCore::lineDownChunk()
{
    recordCommand(Edit::LineDownChunk);
    beginUpdate();
    const bool had = selecting();
    if (had)
        setCaret(selection().end(), false);
    for (int i = 0; i < 5; ++i)
        lineDown(0);
    endUpdate(had ? Deselect : 0);
}

void CodeEditCore::pageUp()
{
    recordCommand(Edit::PageUp);
    pageUp(Deselect);
}

void CodeEditCore::pageUpExtend()
{
    recordCommand(Edit::PageUpExtend);
    pageUp(Extend);
}

void CodeEditCore::pageDown()
{
    recordCommand(Edit::PageDown);
    pageDown(Deselect);
}

void CodeEditCore::pageDownExtend()
{
    recordCommand(Edit::PageDownExtend);
    pageDown(Extend);
}

void CodeEditCore::windowEdge(bool top, int flags, int value)
{
    recordCommand(value);
    const int P = m_linesInWindow;
    // A count beyond the window's height is cut to it. Since argument() clears the count, it is
    // read once here.
    const int n = std::min(argument(), std::max(1, P));
    beginUpdate(flags);
    const int line = top ? m_topLine + n - 1 : m_topLine + P - n - 1;
    setCaret({line, m_caret.column}, false);
    lineStartFirstNonSpace();
    endUpdate(flags);
}

void CodeEditCore::topOfWindow()
{
    windowEdge(true, Deselect, Edit::TopOfWindow);
}

void CodeEditCore::topOfWindowExtend()
{
    windowEdge(true, Extend, Edit::TopOfWindowExtend);
}

void CodeEditCore::bottomOfWindow()
{
    windowEdge(false, Deselect, Edit::BottomOfWindow);
}

void CodeEditCore::bottomOfWindowExtend()
{
    windowEdge(false, Extend, Edit::BottomOfWindowExtend);
}

void CodeEditCore::documentStart()
{
    recordCommand(Edit::DocumentStart);
    documentStart(Deselect);
}

void CodeEditCore::documentStartExtend()
{
    recordCommand(Edit::DocumentStartExtend);
    documentStart(Extend);
}

void CodeEditCore::documentEnd()
{
    recordCommand(Edit::DocumentEnd);
    documentEnd(Deselect);
}

void CodeEditCore::documentEndExtend()
{
    recordCommand(Edit::DocumentEndExtend);
    documentEnd(Extend);
}

void CodeEditCore::lineStartToggle()
{
    recordCommand(Edit::LineStartToggle);
    lineStartToggle(Deselect);
}

void CodeEditCore::lineStartToggleExtend()
{
    recordCommand(Edit::LineStartToggleExtend);
    lineStartToggle(Extend);
}

void CodeEditCore::lineEnd()
{
    recordCommand(Edit::LineEnd);
    lineEnd(Deselect);
}

void CodeEditCore::lineEndExtend()
{
    recordCommand(Edit::LineEndExtend);
    lineEnd(Extend);
}

void CodeEditCore::lineStart()
{
    beginUpdate(Deselect);
    setCaret({m_caret.line, 0}, false);
    endUpdate(Deselect);
}

void CodeEditCore::lineStartFirstNonSpace()
{
    beginUpdate(Deselect);
    const QString t = m_buffer.text(m_caret.line);
    // On a blank line this is the line's end, whereas textStart goes to column 0 there and keeps
    // the selection.
    setCaret({m_caret.line, firstNonSpace(t)}, false);
    endUpdate(Deselect);
}

void CodeEditCore::textStart()
{
    beginUpdate();
    const QString t = m_buffer.text(m_caret.line);
    setCaret({m_caret.line, isBlank(t) ? 0 : firstNonSpace(t)}, false);
    endUpdate();
}

void CodeEditCore::lineNextEnd()
{
    recordCommand(Edit::LineNextEnd);
    beginUpdate(Deselect);
    // Column 0 first, so lineDown reaches the next line at its start; a blank line then leaves the
    // caret there.
    setCaret({m_caret.line, 0}, false);
    lineDown(0);
    const QString t = m_buffer.text(m_caret.line);
    if (!isBlank(t))
        setCaret({m_caret.line, int(t.size())}, false);
    endUpdate(Deselect);
}

// ---------------------------------------------------------------------------------------------
// Selection

bool CodeEditCore::selecting() const
{
    // Goes by the anchors being set, not by their distance: two equal anchors still count as a
    // selection, with empty text.
    return selection().isValid();
}

bool CodeEditCore::isInSelection(const CodeBufferPosition &p) const
{
    if (!selecting())
        return false;
    const CodeEditSelection s = selection();
    // The end is not part of it: with a selection from column 2 to 5, column 5 lies outside.
    return s.start() <= p && p < s.end();
}

CodeEditSelection CodeEditCore::wholeLineSelection() const
{
    const CodeEditSelection s = selection();
    const CodeBufferPosition start = s.start(), end = s.end();
    // An end at column 0 already closes a full line and stays: {2, 4} to {5, 0} becomes {2, 0} to
    // {5, 0}, while an end at {5, 1} moves to {6, 0}. Needs a valid selection, which
    // makeWholeLineSelection checks.
    return {{start.line, 0}, end.column == 0 ? end : CodeBufferPosition(end.line + 1, 0)};
}

// Looks at the character right of the caret. A caret just behind a word and before a space gives
// nothing; a character that is neither word nor space is returned alone.
QString CodeEditCore::currentWord() const
{
    const QString t = m_buffer.text(m_caret.line);
    const int col = m_caret.column;
    if (col >= t.size())
        return QString();
    const QChar c = t.at(col);
    if (isWordChar(c)) {
        int start = col, end = col;
        while (start > 0 && isWordChar(t.at(start - 1)))
            --start;
        while (end < t.size() && isWordChar(t.at(end)))
            ++end;
        return t.mid(start, end - start);
    }
    if (c.isSpace())
        return QString();
    return QString(c);
}

QString CodeEditCore::getCurrentText(bool *isWord) const
{
    const CodeEditSelection s = selection();
    // A selection counts here when it is not empty and lies on one line; otherwise the word at the
    // caret is given and isWord is true.
    if (selecting() && s.first.line == s.second.line && s.first != s.second) {
        if (isWord)
            *isWord = false;
        return getSelectedText();
    }
    if (isWord)
        *isWord = true;
    return currentWord();
}

void CodeEditCore::deselect()
{
    if (!selecting())
        return;
    dropSelection();
    repaintAll();
}

void CodeEditCore::setSelection(const CodeEditSelection &sIn)
{
    // A copy, so that an argument tied to the anchors cannot change while they are written.
    const CodeEditSelection s = sIn;
    beginUpdate();
    m_anchor[0] = s.first;
    m_anchor[1] = s.second;
    setCaret(std::max(s.first, s.second), false);
    endUpdate(RepaintAll);
}

void CodeEditCore::makeWholeLineSelection()
{
    if (!selecting())
        return;
    const CodeEditSelection w = wholeLineSelection();
    m_anchor[0] = w.first;
    m_anchor[1] = w.second;
    repaintAll();
}

void CodeEditCore::selectAll()
{
    beginUpdate();
    m_anchor[0] = {0, 0};
    m_anchor[1] = fileEndPos();
    setCaret(fileEndPos(), false);
    endUpdate(RepaintAll);
}

void CodeEditCore::selectLine()
{
    beginUpdate();
    const int line = m_caret.line;
    m_anchor[0] = {line, 0};
    // Ends at the start of the following line, so the line break belongs to the selection.
    m_anchor[1] = {line + 1, 0};
    // Past the last line the caret stands at its end (the selection still ends a line lower).
    setCaret(line + 1 < lineCount() || m_settings.virtualSpace ? CodeBufferPosition(line + 1, 0) : fileEndPos(), false);
    endUpdate(RepaintAll);
}

void CodeEditCore::selectWord(bool skip)
{
    const QString t = m_buffer.text(m_caret.line);
    if (isBlank(t)) {
        deselect();
        return;
    }
    const int line = m_caret.line;
    const int last = int(t.size()) - 1;
    // The blank test above has ruled out an empty text, so last is at least 0 and the index is
    // valid even with the caret in virtual space.
    int i = std::min(m_caret.column, last);
    if (skip) {
        // Looks for text to the right first; if only spaces follow, the second loop goes back to
        // the last character before them.
        while (i < last && t.at(i).isSpace())
            ++i;
        while (i > 0 && t.at(i).isSpace())
            --i;
    }
    if (isWordChar(t.at(i))) {
        int start = i, end = i;
        while (start > 0 && isWordChar(t.at(start - 1)))
            --start;
        while (end < t.size() && isWordChar(t.at(end)))
            ++end;
        beginUpdate();
        m_anchor[0] = {line, start};
        m_anchor[1] = {line, end};
        setCaret({line, end}, false);
        endUpdate(RepaintAll);
    } else if (skip) {
        beginUpdate();
        m_anchor[0] = {line, i};
        m_anchor[1] = {line, i + 1};
        setCaret({line, i + 1}, false);
        endUpdate(RepaintAll);
    } else {
        deselect();
    }
}

// ---------------------------------------------------------------------------------------------
// File contents

bool CodeEditCore::loadBytes(const QByteArray &bytes, const QString &defaultCodec, bool *inconsistent)
{
    // Decoding comes before any change, so bytes that cannot be decoded leave text, caret and undo
    // history as they were.
    CodeEditFile::Decoded d = CodeEditFile::decode(bytes, m_codecName, defaultCodec);
    if (!d.ok)
        return false;
    const int before = m_buffer.count();
    beginTakingText(d.lines);
    m_caret = m_preferred = {0, 0};
    m_topLine = 0;
    endTakingText(d, bytes.size(), inconsistent);
    notifyLinesChanged(0, lineCount() - before);
    return true;
}

// Opens a batch that endTakingText closes; between the two the caller sets the caret and the top
// line directly. KeepView makes the batch's end leave that view as it is.
void CodeEditCore::beginTakingText(const QStringList &lines)
{
    m_needsParsing = true;
    beginUpdate(Silent | KeepView);
    dropSelection();
    m_buffer.clear();
    for (const QString &l : lines)
        m_buffer.append(l);
    // A load cannot be undone: the history goes, and the fresh step drops what an outer batch had
    // recorded.
    clearUndoRedoList();
    m_open = std::make_unique<CodeEditTransaction>(IconMacro);
}

void CodeEditCore::endTakingText(const CodeEditFile::Decoded &d, qint64 size, bool *inconsistent)
{
    m_leftColumn = 0;
    endUpdate(RepaintAll);
    // After the batch has closed, so the save point matches the head of the undo list as it
    // finally stands.
    resetModified();
    m_codecName = d.codecName;
    m_lineEnding = d.lineEnding;
    m_sizeInBytes = size;
    if (inconsistent)
        *inconsistent = d.inconsistent;
}

bool CodeEditCore::reloadBytes(const QByteArray &bytes, const QString &defaultCodec, bool *inconsistent)
{
    CodeEditFile::Decoded d = CodeEditFile::decode(bytes, m_codecName, defaultCodec);
    if (!d.ok)
        return false;
    // The comparison needs the old text, so it runs before beginTakingText empties the store. It
    // carries the caret and the top line over to the lines they stood on.
    const std::vector<linediff::Hunk> hunks = linediff::diff(getAllText(), d.lines);
    const int caretLine = linediff::mapLine(hunks, m_caret.line);
    const int topLine = linediff::mapLine(hunks, m_topLine);
    const int caretColumn = m_caret.column;
    beginTakingText(d.lines);
    const int last = std::max(0, lineCount() - 1);
    const int line = std::clamp(caretLine, 0, last);
    m_caret = m_preferred = {line, m_settings.virtualSpace ? caretColumn : std::clamp(caretColumn, 0, lineLength(line))};
    m_topLine = std::clamp(topLine, 0, last);
    endTakingText(d, bytes.size(), inconsistent);
    // A hunk's first lines pair with its new ones (edited lines keep their marks); the rest
    // were deleted or inserted after them.
    for (auto h = hunks.rbegin(); h != hunks.rend(); ++h) {
        const int paired = std::min(h->oldCount, h->newCount);
        const int at = h->oldStart + paired;
        const int delta = h->newCount - h->oldCount;
        if (delta == 0)
            continue;
        notifyLinesChanged(at, delta);
        notifyLinesMoved(at + 1, delta);
    }
    return true;
}

QByteArray CodeEditCore::fileBytes() const
{
    // Uses the codec and line ending that the last load stored, so a file is written back in its
    // own form.
    return CodeEditFile::encode(getAllText(), m_codecName, m_lineEnding);
}

// Lets a caller find text that the current codec cannot hold before fileBytes is written out.
// badLine gets the 0-based index of the first such line, or -1 when all lines fit.
bool CodeEditCore::canEncodeText(int *badLine) const
{
    if (badLine)
        *badLine = -1;
    const QList<QCodeLine> &lines = m_buffer.lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (!CodeEditFile::canEncode(lines.at(i).text, m_codecName)) {
            if (badLine)
                *badLine = i;
            return false;
        }
    }
    return true;
}
