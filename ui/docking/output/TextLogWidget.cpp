/*
 * Shows a log of text lines on a grid of equal character cells, with scrolling, mouse selection,
 * copying and a caret. Text, escape sequences included, goes into m_buffer, and the widget keeps
 * the view of it: top line, left column and visible counts. Changes are bracketed by beginUpdate()
 * and endUpdate(); brackets nest, their flags add up, and the outermost endUpdate() trims old
 * lines, places the caret, refits the scroll bars and asks for a repaint. Painting runs from
 * paintEvent() through drawContents() and drawLine() to drawCells(), where the escape sequences
 * turn into colours, bold and underline.
 */
#include "ui/docking/output/TextLogWidget.h"

#include "foundation/Seams.h"
#include "foundation/gui/QTxHostGui.h"
#include "foundation/gui/TextUtilsGui.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Null until another part sets it; TextLogWidget::find() without arguments then does nothing.
FindDialogRunner findDialogRunner = nullptr;

using namespace TextLogEscapes;

namespace {

// Returned by reference so that setGlobalSelectionColors() can assign through it. The one static
// colour is shared by every log.
QColor &globalSelectionForeground()
{
    static QColor color(255, 255, 255);
    return color;
}

QColor &globalSelectionBackground()
{
    static QColor color(0, 0, 128);
    return color;
}

// Division rounding towards minus infinity.
int floorDiv(int a, int b)
{
    // Needs a positive b. For -3 and 10 this gives -(12 / 10) = -1, where plain C++ division gives
    // 0 and would count a point just above the first row as lying in it.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

QColor complement(const QColor &c)
{
    // Works on the three colour channels only; the result is opaque whatever the alpha of c.
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// Relative luminance and contrast ratio as the usual accessibility rules define them.
double luminance(const QColor &c)
{
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the arguments does not matter. The result runs from 1 for equal luminance to
    // 1.05 / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text colour that can be read on the background: one with too little contrast (bright
// cyan, green or yellow on white, as compilers colour their notes) is moved towards black on a
// light background, towards white on a dark one, until the contrast is that of body text.
QColor readableOn(const QColor &foreground, const QColor &background)
{
    // Below 3.0 a colour is changed, and then it is taken to 4.5; one that already lies between
    // the two is left as it is. Invalid colours come back unchanged, since they have no meaningful
    // luminance.
    if (!foreground.isValid() || !background.isValid() || contrast(foreground, background) >= 3.0)
        return foreground;
    // Black and white contrast equally with a background of luminance about 0.179, so this picks
    // the target that can get further away from it.
    const QColor target = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    QColor mixed = foreground;
    // Each step mixes afresh from the original colour, 5% more of the target at a time, so step 20
    // is the target itself. Yellow (255, 255, 0) on white starts at a contrast of about 1.07 and
    // stops at step 11, near (115, 115, 0).
    for (int step = 1; step <= 20 && contrast(mixed, background) < 4.5; ++step) {
        const double t = step / 20.0;
        mixed = QColor::fromRgbF(float(foreground.redF() * (1 - t) + target.redF() * t),
                                 float(foreground.greenF() * (1 - t) + target.greenF() * t),
                                 float(foreground.blueF() * (1 - t) + target.blueF() * t));
    }
    return mixed;
}

} // namespace

TextLogWidget::TextLogWidget(QWidget *parent, const char *name)
    : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Qt does not erase the area before a paint event, so the painting code has to cover the whole
    // contents itself; drawContents() and drawLine() fill margins and empty rows for this reason.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(false);
    setFrameStyle(QFrame::NoFrame);
    // Has to come before the clear() at the end of the constructor: that call fits the scroll
    // bars, which divides by the cell size worked out in setFont().
    setFont(monospaceFont(-1));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);

    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    m_vBar = new QScrollBar(Qt::Vertical, this);
    // setUpScrollBars() reads the width of this bar and the height of the other even while they
    // are hidden, so both are fixed here.
    m_vBar->setFixedWidth(extent);
    m_vBar->setMinimum(0);
    // Without a cursor of their own the child widgets would inherit the I-beam of the text area.
    m_vBar->setCursor(Qt::ArrowCursor);
    m_vBar->hide();
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_hBar->setFixedHeight(extent);
    m_hBar->setMinimum(0);
    m_hBar->setCursor(Qt::ArrowCursor);
    m_hBar->hide();
    // Covers the square where the two scroll bars meet; it is shown only while both are.
    m_corner = new QWidget(this);
    m_corner->setFixedSize(extent, extent);
    m_corner->setCursor(Qt::ArrowCursor);
    m_corner->setAutoFillBackground(true);
    m_corner->hide();

    connect(&m_blinkTimer, &QTimer::timeout, this, &TextLogWidget::blinkCursor);
    connect(&m_mouseTimer, &QTimer::timeout, this, &TextLogWidget::mouseTick);
    connect(m_vBar, &QScrollBar::valueChanged, this, &TextLogWidget::vScrollBarValueChanged);
    connect(m_hBar, &QScrollBar::valueChanged, this, &TextLogWidget::hScrollBarValueChanged);

    // Lets the buffer ask for a clear of the whole widget, so that the scroll position is reset
    // together with the lines.
    m_buffer.setEraseHandler([this] { clear(); });
    m_caretStyle = UnderlineCaret;
    // Entries 0 and 7 stay empty in both tables because they are taken from the widget's palette
    // below: 0 is the Base colour and 7 the Text colour.
    static const QColor normal[8] = {QColor(), QColor(205, 0, 0), QColor(0, 205, 0), QColor(205, 205, 0),
                                     QColor(0, 0, 205), QColor(128, 0, 128), QColor(0, 128, 128), QColor()};
    static const QColor bright[8] = {QColor(), QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0),
                                     QColor(0, 0, 255), QColor(255, 0, 255), QColor(0, 255, 255), QColor()};
    for (int i = 1; i < 7; ++i) {
        m_palette[0][i] = normal[i];
        m_palette[1][i] = bright[i];
    }
    for (int bank = 0; bank < 2; ++bank) {
        m_palette[bank][0] = palette().color(QPalette::Base);
        m_palette[bank][7] = palette().color(QPalette::Text);
    }
    // Leaves the log with one empty line, which the first appended text continues.
    clear();
}

TextLogWidget::~TextLogWidget()
{
    m_blinkTimer.stop();
    m_mouseTimer.stop();
}

// Works out the cell size and, for normal and bold, a table from 8-bit characters to glyph
// numbers, so that drawCells() need not look them up for each paint.
void TextLogWidget::setFont(const QFont &font)
{
    QFrame::setFont(font);
    const QFontMetrics metrics(font);
    // At least 1, like the character width, because both are used as divisors when points are
    // turned into cells and when visible lines are counted.
    m_lineSpacing = std::max(1, metrics.lineSpacing());
    // The width of a space stands for all characters, so the grid only looks right with a
    // monospaced font.
    m_charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char(' ')));
    m_ascent = metrics.ascent();
    for (int bold = 0; bold < 2; ++bold) {
        QFont variant = font;
        variant.setWeight(bold ? QFont::Bold : QFont::Normal);
        variant.setUnderline(false);
        GlyphCells &cells = m_glyphs[bold];
        cells.font = QRawFont::fromFont(variant);
        cells.valid = cells.font.isValid();
        for (int c = 0; c < 256 && cells.valid; ++c) {
            const QList<quint32> index = cells.font.glyphIndexesForString(QString(QChar(c)));
            // Glyph 0 is the font's "missing" glyph. Storing it also marks a character that does
            // not map to exactly one glyph, and drawCells() then falls back to drawing it as text.
            cells.index[c] = index.size() == 1 ? index.first() : 0;
        }
    }
}

// Each character takes one cell: 8-bit characters are drawn as glyphs of the font placed on
// the cell grid (no shaping, which is most of the cost of drawing text); any other character,
// or a font without raw access, is drawn as text cell by cell.
void TextLogWidget::drawCells(QPainter *p, const QString &text, int x, int baseline, bool bold)
{
    const GlyphCells &cells = m_glyphs[bold ? 1 : 0];
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Blanks need no glyph as the caller has already filled the background. The index still
        // moves on, so the characters after them keep their columns.
        if (c == QLatin1Char(' '))
            continue;
        // The place comes from the index and not from the font's advances: with 8-pixel cells the
        // character at index 3 starts at x + 24. This keeps bold and normal text aligned.
        const int cx = x + int(i) * m_charWidth;
        if (cells.valid && c.unicode() < 256 && cells.index[c.unicode()]) {
            indexes.append(cells.index[c.unicode()]);
            positions.append(QPointF(cx, baseline));
        } else {
            p->drawText(cx, baseline, QString(c));
        }
    }
    if (indexes.isEmpty())
        return;
    // All collected glyphs go out in one call, in the painter's current pen.
    QGlyphRun run;
    run.setRawFont(cells.font);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    p->drawGlyphRun(QPointF(0, 0), run);
}

// ---- Text ----------------------------------------------------------------------------------

void TextLogWidget::append(const QString &text)
{
    if (text.isEmpty())
        return;
    // "a\nb" adds "a" to the last line and starts a new line with "b". Text that ends in a line
    // break leaves an empty last line for the next append to continue.
    appendStringList(text.split(QLatin1Char('\n')));
}

int TextLogWidget::appendChanges() const
{
    // The caret goes to the end either way, but the view follows only if it was already at the
    // end, so a reader who has scrolled up is not pulled away.
    return m_ensureCaretOnAppend && m_viewingEnd ? CaretToEnd | EnsureCaretVisible : int(CaretToEnd);
}

void TextLogWidget::appendStringList(const QStringList &pieces)
{
    if (pieces.isEmpty())
        return;
    // Asked before the text goes in, since fitting the scroll bars to the longer log recomputes
    // m_viewingEnd.
    const int changes = appendChanges();
    beginUpdate();
    // The first piece continues the present last line; only the later ones start new lines. The
    // surrounding update makes this one trim, one scroll bar pass and one repaint however many
    // pieces there are.
    appendText(pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i)
        appendLine(pieces[i]);
    endUpdate(changes);
}

void TextLogWidget::appendTerminalText(const QString &text)
{
    if (text.isEmpty())
        return;
    int changes = appendChanges();
    beginUpdate();
    // The text is handed over unsplit, so a change in the number of lines is found by comparing
    // the counts. Without LinesAdded, endUpdate() would not trim the log to m_maximumLines.
    const int lines = m_buffer.lineCount();
    if (m_buffer.appendTerminalText(text))
        changes |= ScrollBarsChanged;
    if (m_buffer.lineCount() != lines)
        changes |= LinesAdded | ScrollBarsChanged;
    endUpdate(changes);
}

void TextLogWidget::appendLine(const QString &text)
{
    beginUpdate();
    m_buffer.startLine();
    appendText(text);
    endUpdate(LinesAdded | ScrollBarsChanged);
}

void TextLogWidget::appendText(QString text)
{
    if (m_buffer.appendText(text)) {
        // An empty bracket only passes the flag on: into the enclosing update if one is open,
        // otherwise it is acted on at once.
        beginUpdate();
        endUpdate(ScrollBarsChanged);
    }
}

// The colour is not widget state but a sequence written into the log, so it holds for the text
// appended after it. Index 1 appends ESC[31m; an index outside 0 to 7 is ignored.
void TextLogWidget::setForegroundColor(int index)
{
    if (index >= 0 && index <= 7)
        appendText(QStringLiteral("\x1b[%1m").arg(index + 30));
}

// Like the foreground, but counted from 40: index 4 appends ESC[44m.
void TextLogWidget::setBackgroundColor(int index)
{
    if (index >= 0 && index <= 7)
        appendText(QStringLiteral("\x1b[%1m").arg(index + 40));
}

void TextLogWidget::setBold(bool on)
{
    // 22 ends bold and 24 ends underline on their own; the colours in force are kept, which a full
    // reset would not do.
    appendText(on ? QStringLiteral("\x1b[1m") : QStringLiteral("\x1b[22m"));
}

void TextLogWidget::setUnderline(bool on)
{
    appendText(on ? QStringLiteral("\x1b[4m") : QStringLiteral("\x1b[24m"));
}

void TextLogWidget::clear()
{
    beginUpdate();
    m_buffer.removeAll();
    m_topLine = 0;
    m_leftColumn = 0;
    m_viewingEnd = true;
    // An emptied buffer gets a line again straight away, so the log does not stay without a last
    // line to append to. The view is reset first, so that the scroll bars are fitted to the new
    // state.
    appendLine(QString());
    endUpdate(SelectionCleared | ScrollBarsChanged);
}

void TextLogWidget::deleteChars(int count, bool countLineBreaks)
{
    if (count < 1)
        return;
    beginUpdate();
    m_buffer.deleteChars(count, countLineBreaks);
    // The old caret may lie in the removed text, so it moves to the new end.
    endUpdate(CaretToEnd);
}

void TextLogWidget::deleteCharsToStartOfLine()
{
    if (const int length = int(m_buffer.lastLine().text.size()))
        deleteChars(length, false);
}

void TextLogWidget::setLastLineText(const QString &text)
{
    // Removing and refilling the line share one update, so the scroll bars are refitted at most
    // once, and only when appendText() reports the need.
    beginUpdate();
    if (const int length = int(m_buffer.lastLine().text.size()))
        m_buffer.deleteChars(length, false);
    const bool grew = m_buffer.appendText(text);
    endUpdate(grew ? int(ScrollBarsChanged) : 0);
}

void TextLogWidget::deleteLines(int count)
{
    if (count < 1)
        return;
    beginUpdate();
    m_buffer.deleteLines(count);
    endUpdate(CaretToEnd);
}

// Receives the clipboard text from paste(); here it is dropped.
void TextLogWidget::input(const QString &)
{
}

// ---- Update batching -----------------------------------------------------------------------

void TextLogWidget::beginUpdate()
{
    // Only the outermost call resets the flags; an inner one must keep what has been collected so
    // far. Each call needs its endUpdate(), or the later ones stay nested and nothing is refitted
    // or repainted.
    if (m_updateNesting++ == 0)
        m_pending = 0;
}

void TextLogWidget::endUpdate(int changes)
{
    m_pending |= changes;
    if (--m_updateNesting > 0)
        return;
    m_updateNesting = 0;
    // The handlers below may nest updates of their own; those must not run this work again.
    ++m_updateNesting;
    // A copy, because the calls below put flags of their own into m_pending, which is thrown away
    // at the end. Steps add to the copy what later steps have to do, so their order matters: the
    // trim may ask for the widest line, and the scroll bars need that result.
    int pending = m_pending;
    if ((pending & LinesAdded) && m_maximumLines > 0 && m_buffer.lineCount() > m_maximumLines) {
        const int count = m_buffer.lineCount();
        const int excess = count - m_maximumLines;
        // A view that was at the end before the newest lines stays at the end; any other view
        // keeps showing the same text.
        if (m_topLine != count - m_visibleLines - excess) {
            m_topLine = std::max(m_topLine - excess, 0);
            pending |= ScrollBarsChanged;
        }
        // The widest line is worked out again only when it was among the lines dropped.
        bool widestRemoved = false;
        m_buffer.trimTo(m_maximumLines, widestRemoved);
        if (widestRemoved)
            pending |= WidestLineChanged;
        pending |= CaretToEnd;
        m_topLine = std::min(m_topLine, maxTopLine());
        // Set here as well as in setUpScrollBars(), because the trim alone does not lead to that
        // call.
        m_viewingEnd = m_topLine >= maxTopLine();
    }
    if (pending & CaretToEnd)
        m_buffer.setCaret(m_buffer.endPosition());
    if (pending & SelectionCleared) {
        m_buffer.clearSelection();
        // Ends a drag in progress as well; otherwise the next mouse tick would move the far end of
        // a selection that has just been dropped.
        if (m_selecting) {
            m_mouseTimer.stop();
            m_selecting = false;
            resetCaret();
        }
    }
    if (pending & WidestLineChanged)
        m_buffer.recomputeWidestLine();
    // Comes before the caret is scrolled into view, as scrolling relies on the visible line and
    // column counts set there.
    if (pending & ScrollBarsChanged)
        setUpScrollBars();
    if (pending & EnsureCaretVisible)
        ensureCaretVisible();
    // The bracket is closed before the paint request. update() leaves painting to the event loop
    // and merges requests, while repaint() paints before it returns.
    m_updateNesting = 0;
    m_pending = 0;
    if (pending & RepaintNow)
        repaint(contentsRect());
    else
        update(contentsRect());
}

// ---- Appearance ----------------------------------------------------------------------------

QColor TextLogWidget::paletteColor(int index, bool bright) const
{
    // An index out of range reads as colour 0, whereas setPaletteColor() ignores it.
    if (index < 0 || index > 7)
        index = 0;
    return m_palette[bright ? 1 : 0][index];
}

void TextLogWidget::setPaletteColor(int index, bool bright, const QColor &color)
{
    if (index < 0 || index > 7)
        return;
    beginUpdate();
    m_palette[bright ? 1 : 0][index] = color;
    endUpdate(0);
}

void TextLogWidget::setMaximumLines(int maximum)
{
    m_maximumLines = maximum;
    // The empty update carries LinesAdded so that a lower maximum trims the existing lines at
    // once. With 0 or less endUpdate() does not trim at all.
    if (maximum != 0) {
        beginUpdate();
        endUpdate(LinesAdded | ScrollBarsChanged);
    }
}

QColor TextLogWidget::getSelectionForegroundColor()
{
    return globalSelectionForeground();
}

QColor TextLogWidget::getSelectionBackgroundColor()
{
    return globalSelectionBackground();
}

void TextLogWidget::setGlobalSelectionColors(const QColor &foreground, const QColor &background)
{
    // Changes the colours for all logs, each of which shows them the next time it paints.
    globalSelectionForeground() = foreground;
    globalSelectionBackground() = background;
}

bool TextLogWidget::displaySelection() const
{
    // Decides only whether the selection is drawn. It stays in the buffer while hidden, so copy()
    // still finds it.
    return m_focused || QTx::isAncestor(QApplication::focusWidget(), this);
}

// ---- Positions and scrolling ---------------------------------------------------------------

void TextLogWidget::setCaret(const TextLogPosition &position)
{
    if (position == m_buffer.caret())
        return;
    beginUpdate();
    m_buffer.setCaret(position);
    endUpdate(0);
}

QPoint TextLogWidget::caretPoint() const
{
    // Buffer and screen columns differ, since escape sequences take no cell and a tab may take
    // several. The 2 pixels added below are the margin that drawLine() leaves at the left and top.
    const TextLogScreenPosition s = screenPositionOf(caret());
    const QRect r = contentsRect();
    return QPoint((s.column - m_leftColumn) * m_charWidth + r.left() + 2,
                  (s.line - m_topLine) * m_lineSpacing + r.top() + 2);
}

TextLogPosition TextLogWidget::pointToPosition(const QPoint &point) const
{
    const int fw = frameWidth();
    // The line is not clamped: a point above the view gives a line before m_topLine, which is what
    // lets a drag scroll upwards in scrollTowards().
    const int line = floorDiv(point.y() - fw - 2, m_lineSpacing) + m_topLine;
    // Half a cell is added so that the nearest gap between characters is chosen. With 8-pixel
    // cells, 3 pixels into a character gives (3 + 4) / 8 = 0, the gap before it, and 5 pixels
    // gives 1, the gap after it.
    const int column = floorDiv(point.x() - fw + m_charWidth / 2 - 2, m_charWidth) + m_leftColumn;
    return {line, bufferX(m_buffer.text(line), column)};
}

void TextLogWidget::setUpScrollBars()
{
    const QRect r = contentsRect();
    const int w = r.width(), h = r.height();
    const int extent = m_vBar->width();
    // The 2 pixels taken off are the top margin. A widget smaller than that gives 0, not a
    // negative count.
    m_visibleLines = std::max(0, (h - 2) / m_lineSpacing);
    m_visibleColumns = std::max(0, (w - 2) / m_charWidth);
    bool horizontal = false, vertical = false;
    // Each bar takes room that may make the other one necessary, so the test repeats until nothing
    // changes. If 80 columns fit, the widest line has 79 and the vertical bar takes 2, the
    // horizontal bar turns on in the second pass. A bar is not turned off again, so there are at
    // most three passes.
    for (bool changed = true; changed;) {
        changed = false;
        if (!horizontal && (m_alwaysHorizontal || m_buffer.widestLine() > m_visibleColumns)) {
            horizontal = true;
            m_visibleLines = std::max(0, (h - 2 - m_hBar->height()) / m_lineSpacing);
            changed = true;
        }
        if (!vertical && (m_alwaysVertical || m_buffer.lineCount() > m_visibleLines)) {
            vertical = true;
            m_visibleColumns = std::max(0, (w - 2 - extent) / m_charWidth);
            changed = true;
        }
    }
    // Setting range and value would otherwise send valueChanged back into setTopLine() and
    // setLeftColumn() in the middle of this layout.
    const QSignalBlocker blockH(m_hBar), blockV(m_vBar);
    // QRect's bottom() and right() are the last pixels inside, hence the + 1 before the bar's size
    // is taken off.
    m_hBar->setGeometry(r.left(), r.bottom() + 1 - m_hBar->height(), w - (vertical ? extent : 0),
                        m_hBar->height());
    m_hBar->setRange(0, std::max(m_buffer.widestLine() - m_visibleColumns, 0));
    m_hBar->setPageStep(std::max(1, m_visibleColumns));
    m_hBar->setValue(m_leftColumn);
    m_hBar->setVisible(horizontal);
    m_vBar->setGeometry(r.right() + 1 - extent, r.top(), extent, h - (horizontal ? m_hBar->height() : 0));
    m_vBar->setRange(0, maxTopLine());
    m_vBar->setPageStep(std::max(1, m_visibleLines));
    m_vBar->setValue(m_topLine);
    m_vBar->setVisible(vertical);
    m_corner->move(r.right() + 1 - extent, r.bottom() + 1 - m_hBar->height());
    m_corner->setVisible(horizontal && vertical);
    // New lines or a new height can move the end although the top line stays the same.
    m_viewingEnd = m_topLine >= maxTopLine();
}

void TextLogWidget::setTopLine(int line)
{
    beginUpdate();
    line = std::clamp(line, 0, maxTopLine());
    if (line != m_topLine) {
        // Sent before the member changes, so a receiver can still read the old position and
        // compare it with the new one it is given.
        emit contentsMoving(m_leftColumn, line);
        m_topLine = line;
        // The bar is only brought into line; its signal would call this method again.
        const QSignalBlocker block(m_vBar);
        m_vBar->setValue(line);
    }
    // Scrolling back to the end by hand turns following on again, which appendChanges() then picks
    // up.
    m_viewingEnd = m_topLine >= maxTopLine();
    endUpdate(0);
}

void TextLogWidget::setLeftColumn(int column)
{
    beginUpdate();
    column = std::clamp(column, 0, maxLeftColumn());
    if (column != m_leftColumn) {
        emit contentsMoving(column, m_topLine);
        m_leftColumn = column;
        const QSignalBlocker block(m_hBar);
        m_hBar->setValue(column);
    }
    endUpdate(0);
}

// x is a column and y a line, not pixels. Both moves share one update and so one repaint request.
void TextLogWidget::setContentsPos(int x, int y)
{
    beginUpdate();
    setLeftColumn(x);
    setTopLine(y);
    endUpdate(0);
}

void TextLogWidget::setContentsCenterLine(int y)
{
    setTopLine(y - m_visibleLines / 2);
}

void TextLogWidget::vScrollBarValueChanged(int value)
{
    setTopLine(value);
}

void TextLogWidget::hScrollBarValueChanged(int value)
{
    setLeftColumn(value);
}

void TextLogWidget::pageUp()
{
    setTopLine(m_topLine - m_visibleLines);
}

void TextLogWidget::pageDown()
{
    setTopLine(m_topLine + m_visibleLines);
}

void TextLogWidget::scrollTowards(const TextLogPosition &position)
{
    // Moves the view by the least that brings the position in. With 80 visible columns and left
    // column 0, column 85 gives 85 - 80 + 1 = 6, so it becomes the last one shown. Lines are
    // treated the same way.
    const int s = screenPositionOf(position).column;
    int left = m_leftColumn;
    if (s < left)
        left = std::max(s, 0);
    else if (s >= left + m_visibleColumns)
        left = std::max(s - m_visibleColumns + 1, 0);
    setLeftColumn(left);
    if (position.line < m_topLine)
        setTopLine(position.line);
    else if (position.line >= m_topLine + m_visibleLines)
        setTopLine(position.line - m_visibleLines + 1);
}

void TextLogWidget::ensureVisible(const TextLogPosition &position)
{
    // Before the first resize the visible counts do not come from a real layout, so scrolling by
    // them would be meaningless.
    if (!m_shownOnce)
        return;
    scrollTowards(position);
}

// ---- Selection, clipboard, find -------------------------------------------------------------

void TextLogWidget::setSelection(const TextLogPosition &a, const TextLogPosition &b)
{
    beginUpdate();
    m_buffer.setSelection(a, b);
    endUpdate(0);
}

void TextLogWidget::invalidateSelection()
{
    beginUpdate();
    // Goes through the flag instead of clearing the buffer directly, so that a drag in progress
    // ends too.
    endUpdate(SelectionCleared);
}

void TextLogWidget::selectAll()
{
    beginUpdate();
    m_buffer.setSelection(TextLogPosition(), m_buffer.endPosition());
    endUpdate(0);
}

void TextLogWidget::copy()
{
    // Without a selection the clipboard keeps what it holds.
    if (!m_buffer.hasSelection())
        return;
    const QString selected = m_buffer.selectedText();
    // The buffer text contains the escape sequences; they are taken out unless the log is set to
    // show them.
    QApplication::clipboard()->setText(m_escapesVisible ? selected : stripped(selected));
}

void TextLogWidget::paste()
{
    if (m_pasteEnabled)
        input(QApplication::clipboard()->text());
}

bool TextLogWidget::find(QRegularExpression &expression, bool backwards, bool wholeWord)
{
    TextLogPosition match;
    int length = 0;
    if (!m_buffer.find(expression, backwards, wholeWord, match, length))
        return false;
    beginUpdate();
    ensureVisible(match);
    // The end is exclusive: a match of length 3 at column 10 is selected from 10 to 13. When
    // nothing matches, the method has returned already and the old selection stays.
    m_buffer.setSelection(match, {match.line, match.column + length});
    endUpdate(0);
    return true;
}

void TextLogWidget::find()
{
    if (findDialogRunner)
        findDialogRunner(this, this);
}

void TextLogWidget::addContextMenuItems(OmbrelPopupMenu *menu)
{
    // Without the command table, or without one of the commands, the menu simply lacks those
    // entries; "Clear" and the separator are there in any case.
    if (::actions) {
        if (OmbrelAction *copy = ::actions->command(QStringLiteral("EditCopy")))
            copy->addTo(menu);
        if (OmbrelAction *paste = ::actions->command(QStringLiteral("EditPaste")))
            paste->addTo(menu);
    }
    QAction *clearItem = menu->insertItem(QStringLiteral("Clea&r"));
    connect(clearItem, &QAction::triggered, this, [this] { clear(); });
    menu->addSeparator();
    if (::actions)
        if (OmbrelAction *all = ::actions->command(QStringLiteral("EditSelectAll")))
            all->addTo(menu);
}

// ---- Sizes ---------------------------------------------------------------------------------

QSize TextLogWidget::sizeForText(int columns, int lines) const
{
    const int fw = frameWidth();
    // The reverse of the sums in setUpScrollBars(), with the same 2 pixels of margin. 40 columns
    // and 25 lines of 8 by 16 pixel cells, with no frame and no bars, give 322 by 402.
    int width = columns * m_charWidth + 2 * fw + 2;
    int height = lines * m_lineSpacing + 2 * fw + 2;
    // isHidden() tells whether the bar itself is switched off, so the answer is also right while
    // the whole window is not on screen yet.
    if (!m_vBar->isHidden())
        width += m_vBar->width();
    if (!m_hBar->isHidden())
        height += m_hBar->height();
    return QSize(width, height);
}

QSize TextLogWidget::sizeForAllText() const
{
    return sizeForText(m_buffer.widestLine(), m_buffer.lineCount());
}

QSize TextLogWidget::sizeHint() const
{
    return sizeForText(40, 25);
}

QSize TextLogWidget::minimumSizeHint() const
{
    return QSize(40, 30);
}

// ---- Caret ---------------------------------------------------------------------------------

void TextLogWidget::setCaretStyle(CaretStyle style)
{
    m_blinkTimer.stop();
    if (m_caretDrawn) {
        m_caretDrawn = false;
        update(contentsRect());
    }
    m_caretStyle = style;
    // The caret appears only with the focus and outside a drag. It is shown at once and then
    // blinks, so it is visible for the whole first half period.
    if (style != NoCaret && !m_selecting && m_focused) {
        m_caretDrawn = true;
        update(contentsRect());
        // The flash time covers one full cycle of on and off, so the timer runs at half of it:
        // 1000 ms means a toggle every 500 ms. A time of 0 or less leaves the caret steady.
        const int flash = QApplication::cursorFlashTime();
        if (flash > 0)
            m_blinkTimer.start(flash / 2);
    }
}

void TextLogWidget::blinkCursor()
{
    if (m_focused && !m_selecting) {
        m_caretDrawn = !m_caretDrawn;
        update(contentsRect());
    }
}

void TextLogWidget::drawCaret(QPainter *painter, int x0, int y0)
{
    if (m_caretStyle == NoCaret)
        return;
    const TextLogScreenPosition s = screenPositionOf(caret());
    const int x = x0 + (s.column - m_leftColumn) * m_charWidth;
    const int y = y0 + (s.line - m_topLine) * m_lineSpacing;
    QRect cell;
    switch (m_caretStyle) {
    case BlockCaret:
        cell = QRect(x, y, m_charWidth, m_lineSpacing);
        break;
    case BarCaret:
        cell = QRect(x, y, 2, m_lineSpacing);
        break;
    default:
        cell = QRect(x, y + m_lineSpacing - 2, m_charWidth, 2);
        break;
    }
    // XOR with this value turns a pixel of the Button colour into the Text colour and changes
    // other colours enough to show. The two alpha values cancel out in the XOR, so full alpha is
    // put back.
    const QRgb xorColour = (palette().color(QPalette::Button).rgb() ^ palette().color(QPalette::Text).rgb()) |
                           0xff000000u;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->fillRect(cell, QColor::fromRgb(xorColour));
    painter->restore();
}

// ---- Painting ------------------------------------------------------------------------------

void TextLogWidget::drawFrame(QPainter *painter)
{
    // Draws a plain box as four strips of its own so that it gets the Mid colour; other frames are
    // left to QFrame.
    if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain) {
        const int lw = lineWidth();
        const QRect r = rect();
        const QColor mid = palette().color(QPalette::Mid);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), lw), mid);
        painter->fillRect(QRect(r.left(), r.bottom() - lw + 1, r.width(), lw), mid);
        painter->fillRect(QRect(r.left(), r.top(), lw, r.height()), mid);
        painter->fillRect(QRect(r.right() - lw + 1, r.top(), lw, r.height()), mid);
        return;
    }
    QFrame::drawFrame(painter);
}

void TextLogWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    drawContents(&painter);
}

void TextLogWidget::setPainterAttributes(QPainter *painter, const TextLogDisplayAttributes &attributes,
                                         bool selected, QColor &background) const
{
    // Bold also selects the bright colours, but only for the text; backgrounds come from the
    // normal bank.
    const QColor foreground = m_palette[attributes.bold() ? 1 : 0][attributes.foreground()];
    const QColor cellBackground = m_palette[0][attributes.background()];
    const QColor selectionBackground = selectionBackgroundColor();
    if (!selected) {
        // Only unselected text is adjusted for contrast.
        painter->setPen(readableOn(foreground, cellBackground));
        background = cellBackground;
    } else if (selectionBackground.isValid()) {
        background = selectionBackground;
        const QColor selectionForeground = selectionForegroundColor();
        painter->setPen(selectionForeground.isValid() ? selectionForeground : foreground);
    } else {
        // With no valid selection colour the cell is inverted: black on white becomes white on
        // black.
        background = complement(cellBackground);
        painter->setPen(complement(foreground));
    }
    // The underline is drawn by the row painter across whole runs, not by the font.
    QFont font = painter->font();
    font.setWeight(attributes.bold() ? QFont::Bold : QFont::Normal);
    font.setUnderline(false);
    painter->setFont(font);
}

void TextLogWidget::drawContents(QPainter *painter)
{
    const QRect r = contentsRect();
    if (r.isEmpty())
        return;
    // The image is kept between paints and made anew only when the size differs. Drawing there
    // first and copying once avoids flicker.
    if (m_backBuffer.size() != r.size())
        m_backBuffer = QImage(r.size(), QImage::Format_RGB32);
    QPainter p(&m_backBuffer);
    p.setFont(font());
    const bool showSelection = displaySelection();
    // This flag and the attributes are handed from row to row by reference. They are set up here
    // for the top row, the attributes from those kept with the line, so the lines above the view
    // need not be read.
    bool inSelection = showSelection && m_buffer.isInSelection({m_topLine, 0});
    TextLogDisplayAttributes attributes =
        m_topLine < m_buffer.lineCount() ? m_buffer.lineAt(m_topLine).attributes : TextLogDisplayAttributes();
    // One row more than fit completely, so that a partly visible last row is drawn. Rows past the
    // end of the log get a null text and are only filled.
    for (int row = 0; row <= m_visibleLines; ++row) {
        const int line = m_topLine + row;
        const QString *text = line < m_buffer.lineCount() ? &m_buffer.lineAt(line).text : nullptr;
        drawLine(&p, text, 2 + row * m_lineSpacing, line, showSelection, inSelection, attributes);
    }
    // Whatever the rows leave below them (a partial row the visible count does not reach).
    const int bottom = 2 + (m_visibleLines + 1) * m_lineSpacing;
    if (bottom < r.height())
        p.fillRect(QRect(0, bottom, r.width(), r.height() - bottom), m_palette[0][0]);
    // Drawn last, because the XOR needs the finished pixels beneath it.
    if (m_caretDrawn)
        drawCaret(&p, 2, 2);
    p.end();
    painter->drawImage(r.topLeft(), m_backBuffer);
}

void TextLogWidget::drawLine(QPainter *p, const QString *text, int y, int line, bool showSelection,
                             bool &inSelection, TextLogDisplayAttributes &attributes)
{
    // The top row also fills the 2-pixel margin above it, which no other row covers.
    const bool firstRow = y == 2;
    const int width = m_backBuffer.width();
    const bool hasSelection = m_buffer.hasSelection();
    const TextLogPosition selStart = m_buffer.selectionStart(), selEnd = m_buffer.selectionEnd();
    QColor background;
    setPainterAttributes(p, attributes, inSelection, background);

    // The left margin in the colour in force where the row starts.
    p->fillRect(QRect(0, firstRow ? 0 : y, 2, m_lineSpacing + (firstRow ? 2 : 0)), background);

    // Collects neighbouring characters of equal look so that they are drawn in one go. It has to
    // be flushed before attributes, pen or background change, or the collected text would get the
    // new look.
    QString pending;
    int pendingColumn = 0; // screen column of pending's first character
    int column = 0;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        // Cuts off what is scrolled out at the left. With left column 10, a run of 9 characters
        // from column 4 loses 6, and the other 3 start at the margin, x = 2.
        const int skip = std::max(0, m_leftColumn - pendingColumn);
        if (skip < pending.size()) {
            const QString shown = pending.mid(skip);
            const int x = 2 + (pendingColumn + skip - m_leftColumn) * m_charWidth;
            const int w = int(shown.size()) * m_charWidth;
            if (x < width) {
                if (firstRow)
                    p->fillRect(QRect(x, 0, w, 2), background);
                p->fillRect(QRect(x, y, w, m_lineSpacing), background);
                // The underline is drawn across the whole run so it has no gaps between cells.
                drawCells(p, shown, x, y + m_ascent, attributes.bold());
                if (attributes.underline()) {
                    const QFontMetrics metrics(p->font());
                    p->fillRect(QRect(x, y + m_ascent + metrics.underlinePos(), w, std::max(1, metrics.lineWidth())),
                                p->pen().color());
                }
            }
        }
        pending.clear();
    };
    auto checkSelection = [&](int index) {
        if (!hasSelection)
            return;
        // Selection ends are buffer positions, so the index into the text is compared, not the
        // screen column.
        const TextLogPosition here{line, index};
        if (inSelection && here == selEnd) {
            flush();
            inSelection = false;
            setPainterAttributes(p, attributes, false, background);
        } else if (!inSelection && showSelection && here == selStart) {
            flush();
            inSelection = true;
            setPainterAttributes(p, attributes, true, background);
        }
    };
    const int size = text ? int(text->size()) : 0;
    for (int i = 0; i < size;) {
        checkSelection(i);
        const QChar c = text->at(i);
        if (c == escape) {
            // A length of 0 means no sequence starts here; the escape character is then drawn like
            // any other. A real sequence is skipped without taking a column.
            if (const int length = sequenceLength(*text, i)) {
                flush();
                if (processSequence(attributes, *text, i))
                    setPainterAttributes(p, attributes, inSelection, background);
                i += length;
                continue;
            }
        }
        if (pending.isEmpty())
            pendingColumn = column;
        if (c == QLatin1Char('\t')) {
            // Moves on to the next multiple of tabWidth. If that is 8, a tab at column 3 adds 5
            // spaces and one at column 8 adds 8. As spaces in the run, the gap gets the background
            // and underline too.
            const int next = tabWidth * (column / tabWidth + 1);
            pending += QString(next - column, QLatin1Char(' '));
            column = next;
        } else {
            pending += c;
            ++column;
        }
        ++i;
    }
    flush();
    // An end that lies exactly after the last character is not met inside the loop.
    checkSelection(size);
    // The fill right of the text is highlighted only where the selection runs on into the next line.
    if (hasSelection) {
        // Settles ends the loop did not meet, such as one past the last character or inside an
        // escape sequence. The next row starts from this state, so a missed end would carry the
        // highlight on.
        if (inSelection && line == selEnd.line) {
            inSelection = false;
            setPainterAttributes(p, attributes, false, background);
        } else if (!inSelection && showSelection && line == selStart.line && selEnd.line != line) {
            inSelection = true;
            setPainterAttributes(p, attributes, true, background);
        }
    }
    const int x = 2 + std::max(0, column - m_leftColumn) * m_charWidth;
    if (x < width)
        p->fillRect(QRect(x, firstRow ? 0 : y, width - x, m_lineSpacing + (firstRow ? 2 : 0)), background);
}

// ---- Events --------------------------------------------------------------------------------

void TextLogWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    beginUpdate();
    setUpScrollBars();
    if (!m_shownOnce) {
        // Set before the caret is scrolled to, because ensureVisible() ignores calls until then.
        // Text appended earlier gets its scroll to the caret here.
        m_shownOnce = true;
        if (m_ensureCaretOnAppend)
            ensureCaretVisible();
    }
    m_backBuffer = QImage();
    endUpdate(0);
}

void TextLogWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    beginUpdate();
    m_mouseMoved = false;
    // Set before resetCaret(), since the caret is not shown during a drag.
    m_selecting = true;
    resetCaret();
    // The drag is followed by a timer and not by move events, so the text keeps scrolling while
    // the pointer rests outside the view.
    m_mouseTimer.start(50);
    const TextLogPosition at = pointToPosition(event->position().toPoint());
    // Both ends start at the click, which drops the old selection; the drag then moves only end 1.
    m_buffer.setAnchor(0, at);
    m_buffer.setAnchor(1, at);
    emit selectionChanged();
    endUpdate(0);
}

void TextLogWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Only notes the point; mouseTick() does the work, at most once every 50 ms however many moves
    // arrive.
    m_mousePoint = event->position().toPoint();
    m_mouseMoved = true;
}

void TextLogWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selecting)
        cancelSelecting();
}

void TextLogWidget::cancelSelecting()
{
    // Ends the drag but keeps what was selected, and lets the caret show again.
    m_mouseTimer.stop();
    m_selecting = false;
    resetCaret();
}

void TextLogWidget::mouseTick()
{
    // Until the first move of this drag, m_mousePoint is still that of an earlier one.
    if (!m_mouseMoved)
        return;
    const TextLogPosition at = pointToPosition(m_mousePoint);
    beginUpdate();
    m_buffer.setAnchor(1, at);
    emit selectionChanged();
    scrollTowards(at);
    endUpdate(0);
}

void TextLogWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    beginUpdate();
    if (event->buttons() == Qt::NoButton && event->modifiers() == Qt::NoModifier)
        setTopLine(m_topLine - delta / 30);
    else if (delta < 0)
        pageDown();
    else
        pageUp();
    endUpdate(0);
    event->accept();
}

void TextLogWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        pageUp();
        break;
    case Qt::Key_PageDown:
        pageDown();
        break;
    default:
        QFrame::keyPressEvent(event);
        break;
    }
}

void TextLogWidget::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    beginUpdate();
    // Set before resetCaret(), which depends on it. The repaint is needed for the selection as
    // well, as displaySelection() goes by the focus.
    m_focused = true;
    resetCaret();
    endUpdate(0);
}

void TextLogWidget::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    beginUpdate();
    m_focused = false;
    resetCaret();
    endUpdate(0);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("findDialogRunner", "common dialogs", "Find in the lists and logs opens nothing",
           [] { return findDialogRunner != nullptr; });
