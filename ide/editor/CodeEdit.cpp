/*
 * Puts a widget around the text core: it paints the lines, turns keys, mouse, wheel and drops into
 * the core's editing calls, and loads, saves and prints the text. Changes run between beginUpdate
 * and endUpdate; the core then reports back through calls such as caretMoved, repaintLines and
 * viewScrolled, which ask for the smallest repaint that will do. Painting and hit-testing go
 * through the same steps of tab expansion, colouring stream and font runs, so a click lands on the
 * glyph that was drawn. Colours, dialogs, the completion popup and the diagnostic popup are static
 * and shared by all editors. Saving goes through encoding, write protection, outside changes and
 * backups before the file is written.
 */
#include "ide/editor/CodeEdit.h"

#include "ide/editor/core/SearchText.h"
#include "ide/editor/SuggestionPopup.h"

#include "foundation/Seams.h"
#include "foundation/gui/QTxHostGui.h"
#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/gui/PropertyValueGui.h"
#include "foundation/CheckedFile.h"
#include "foundation/Release.h"
#include "ide/editor/core/CodeEditFile.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "ui/toolkit/widgets/WidgetStrip.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <new>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDrag>
#include <QMainWindow>
#include <QMimeData>
#include <QSlider>
#include <QMouseEvent>
#include <QToolTip>
#include <QFileDialog>
#include <QInputDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <array>
#include <cstdlib>
#include <vector>

// One scheme for every editor in the process; the constructor fills it from the first built-in
// scheme while its name is still empty.
CodeEditColorScheme CodeEdit::s_colorScheme;
bool CodeEdit::s_allowDragDropEditing = false;
QString CodeEdit::s_defaultCodec = QStringLiteral("Default");
int CodeEdit::s_backupDepth = 0;
CodeEdit::FileDialog CodeEdit::s_saveDialog;
CodeEdit::FileDialog CodeEdit::s_openDialog;
bool CodeEdit::s_copyOnMouseSelect = false;
bool CodeEdit::s_pasteOnMiddleButton = false;
CodeEdit::DragStarter CodeEdit::s_dragStarter;
// One completion popup for all editors. The guarded pointer turns null by itself when Qt deletes
// the popup.
QPointer<QWidget> CodeEdit::s_suggestionPopup;
CodeEditFindDialogs *CodeEdit::s_findDialogs = nullptr;
bool CodeEdit::s_popupDiagnostics = true;
bool CodeEdit::s_boldPopupDiagnostics = false;
QColor CodeEdit::s_bookmarkColor(QStringLiteral("#00FFFF"));
QColor CodeEdit::s_executionFocusedColor(QStringLiteral("#bcffba"));
QColor CodeEdit::s_executionNonFocusedColor(QStringLiteral("#eaffee"));
QColor CodeEdit::s_breakpointColor(QStringLiteral("#FFC0C0"));

namespace {

// The signs drawn for a tab and a blank when whitespace is shown. Each is one UTF-16 unit, so
// marking a line does not shift its columns.
constexpr ushort RightGuillemet = 0x00BB;
constexpr ushort MiddleDot = 0x00B7;

// The advance of a run's text in a face, as QFontMetricsF measures it, kept per face: a key
// paints its line again, and all but the run being typed are the texts measured last time.
// Each of the eight face slots keeps the texts of one font (a slot asked with another font
// starts again), at most 4,096 of them.
qreal runAdvance(int face, const QFont &font, const QString &piece)
{
    // The font is kept beside the advances because the face number alone does not tell a changed
    // font size from the old one.
    struct Kept {
        QFont font;
        bool used = false;
        QHash<QString, qreal> advances;
    };
    static std::array<Kept, 8> kept;
    Kept &slot = kept[size_t(face & 7)];
    // A full slot is emptied before it is searched, so even a text it held is measured again at
    // that moment. This bounds the memory without tracking which entries were used last.
    if (!slot.used || !(slot.font == font) || slot.advances.size() >= 4096) {
        slot.font = font;
        slot.used = true;
        slot.advances.clear();
    } else if (const auto it = slot.advances.constFind(piece); it != slot.advances.constEnd()) {
        return *it;
    }
    const qreal advance = QFontMetricsF(font).horizontalAdvance(piece);
    slot.advances.insert(piece, advance);
    return advance;
}

// The drawing buffer shared by all editors and by printing: the colouring stream of the line
// being drawn; 1024 code units at start, grown to 4 x L + 10 for a line of L expanded
// characters, never shrunk.
std::vector<ushort> &drawingBuffer()
{
    // Whoever asks gets the same memory: a stream in it lasts until the next line is parsed and
    // must be decoded before that.
    static std::vector<ushort> buffer(1024);
    return buffer;
}

// The small navy triangle pointing right that marks breakpoint state 0.
const QPixmap &navyTriangle()
{
    // Built on first use and not at program start, because a pixmap needs the application object
    // to exist.
    static const QPixmap picture = [] {
        QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x00, 0x00, 0x80));
        const QPoint points[] = {{0, 0}, {6, 2}, {0, 4}};
        p.drawPolygon(points, 3);
        p.end();
        return QPixmap::fromImage(image);
    }();
    return picture;
}

} // namespace

// A character without case, such as a digit, equals its own upper case, goes to toLower and comes
// back unchanged.
QChar &switchCase(QChar &c)
{
    if (c == c.toUpper())
        c = c.toLower();
    else
        c = c.toUpper();
    return c;
}

QString repeat(const QChar &c, int n)
{
    if (n < 1)
        return QString();
    return QString(n, c);
}

// The order matters: the fonts give the cell and line sizes, then the scroll bars are made, and
// setUpScrollBars at the end needs both.
CodeEdit::CodeEdit(QWidget *parent, const Path &path)
    : QWidget(parent), m_path(path)
{
    setObjectName(QStringLiteral("$code-edit"));
    // The editor paints every pixel: nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    if (s_colorScheme.name.isEmpty())
        s_colorScheme = colorSchemes().first();
    m_mainFont = monospaceFont(10);
    // The base class's function is named on purpose: CodeEdit::setFont would go on to
    // updateWindowSize, which reads scroll bars that do not exist yet.
    QWidget::setFont(m_mainFont);
    m_printFont = m_mainFont;
    m_printFont.setPointSize(8);
    setFonts();
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    m_marginFont = monospaceFont(8);
    // The margin's numbers are placed by multiples of this width, not by measuring each text,
    // which works because the margin font is a fixed-pitch one.
    m_digitWidth = QFontMetrics(m_marginFont).horizontalAdvance(QLatin1Char('0'));

    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_vbar->setCursor(Qt::ArrowCursor);
    m_vbar->setFixedWidth(extent);
    m_vbar->setMinimum(0);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->setCursor(Qt::ArrowCursor);
    m_hbar->setFixedHeight(extent);
    m_hbar->setRange(0, 1000);
    m_hbar->setPageStep(50);
    m_corner = new QFrame(this);
    m_corner->setCursor(Qt::ArrowCursor);
    m_corner->setFixedSize(extent, extent);
    m_corner->setAutoFillBackground(true);
    // A click on a bar must not take the keyboard away from the text: losing the focus hides the
    // caret and closes the popups.
    m_vbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->setFocusPolicy(Qt::NoFocus);

    // From the bar to the view. The way back, in verticalScrolled and horizontalScrolled, blocks
    // the bars' signals, so the two directions do not call each other in a circle.
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int v) { setTopLine(v); });
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int v) { setLeftColumn(v); });
    // Each half of a blink starts the next one by itself in blinkSlot, so a changed caret style or
    // flash time takes effect at the next turn.
    m_blinkTimer.setSingleShot(true);
    connect(&m_blinkTimer, &QTimer::timeout, this, &CodeEdit::blinkSlot);
    // While a button is held this repeats the selection step every 50 milliseconds, so a drag past
    // the edge goes on scrolling with the pointer at rest.
    m_mouseTimer.setInterval(50);
    connect(&m_mouseTimer, &QTimer::timeout, this, &CodeEdit::mouseTick);
    m_suggestionTimer.setSingleShot(true);
    connect(&m_suggestionTimer, &QTimer::timeout, this, &CodeEdit::findSuggestions);
    connect(this, &CodeEdit::numberOfLinesChanged, this, [this] { linesChanged(); });
    fillKeyMaps();
    setUpScrollBars();
}

CodeEdit::~CodeEdit() = default;

// A name alone is not enough: a document given a path that has not been written yet counts as
// unsaved.
bool CodeEdit::isSaved() const
{
    return !m_path.isEmpty() && m_path.exists();
}

Bookmark CodeEdit::bookmark() const
{
    // Lines are counted from 0 inside the editor and from 1 in a bookmark; the line's trimmed text
    // serves as the title.
    return Bookmark(m_path, caret().line + 1, -1, m_buffer.text(caret().line).trimmed());
}

void CodeEdit::refreshModState()
{
    if (m_path.isEmpty() || !m_path.exists())
        return;
    // Writable for this process and not stripped of every write bit: a file made read-only on
    // purpose counts as read-only also for a superuser, whom the kernel would let write it.
    const QFileInfo info(m_path.osPathQString());
    const bool writeBits = info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    setModState(info.isWritable() && writeBits ? Writable : ReadOnlyFile, false);
}

// The owner's write bit alone decides the direction. Protecting removes every write bit,
// unprotecting gives back the owner's only: 0664 becomes 0444, and then 0644. An unsaved document
// has no file to change and is left alone.
void CodeEdit::toggleReadOnly()
{
    if (!isSaved())
        return;
    QFile file(m_path.osPathQString());
    QFileDevice::Permissions p = file.permissions();
    if (p & QFileDevice::WriteOwner)
        p &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    else
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    file.setPermissions(p);
    // The state is read back from the disk, so a refused permission change does not show up as
    // done.
    refreshModState();
    emit finished();
}

void CodeEdit::setAllowDragDropEditing(bool on)
{
    if (on == s_allowDragDropEditing)
        return;
    s_allowDragDropEditing = on;
    update();
}

void CodeEdit::setText(const QStringList &lines)
{
    // The core replaces the text; the bar's range and the layout are brought up to date here.
    CodeEditCore::setText(lines);
    linesChanged();
    updateGeometry();
}

void CodeEdit::clear()
{
    CodeEditCore::clear();
    linesChanged();
    updateGeometry();
}

QSize CodeEdit::sizeHint() const
{
    // Sixty columns by twenty lines, and 30 pixels for margin and bar: cells of 8 by 16 give 510
    // by 320.
    return QSize(m_charWidth * 60 + 30, m_lineHeight * 20);
}

// ---------------------------------------------------------------------------------------------
// Colour scheme

void CodeEdit::setColorScheme(const CodeEditColorScheme &scheme)
{
    // The name is not copied, so the scheme keeps the name it has and the constructor's test for
    // an unset scheme stays false.
    s_colorScheme.background = scheme.background;
    s_colorScheme.selection = scheme.selection;
    s_colorScheme.styles = scheme.styles;
}

CodeEditTextStyle CodeEdit::textStyle(CodeEditParser::SyntaxElement element)
{
    // A style number outside the table is drawn with the nearest entry, so a parser's odd value
    // cannot index past the end. setTextStyle ignores such a number.
    return s_colorScheme.styles.at(std::clamp(int(element), 0, CodeEditParser::syntaxElementCount - 1));
}

void CodeEdit::setTextStyle(CodeEditParser::SyntaxElement element, const CodeEditTextStyle &style)
{
    if (element >= 0 && element < CodeEditParser::syntaxElementCount)
        s_colorScheme.styles[element] = style;
}

// ---------------------------------------------------------------------------------------------
// Simple settings

void CodeEdit::setIconGutterWidth(int width)
{
    if (width == m_iconGutterWidth)
        return;
    // The text's columns depend on the margin, so the window size is worked out again. A width of
    // 0 or less removes the whole margin, line numbers included, as marginWidth shows.
    m_iconGutterWidth = width;
    updateWindowSize();
    update();
}

void CodeEdit::setLineNumberMode(LineNumberMode mode)
{
    // Once in address mode an editor stays in it: a change of the general line number setting
    // passes it by.
    if (m_lineNumberMode == Addresses || m_lineNumberMode == mode)
        return;
    m_lineNumberMode = mode;
    updateWindowSize();
    update();
}

void CodeEdit::setShowDiagosticIcons(bool on)
{
    if (on == m_showDiagnosticIcons)
        return;
    m_showDiagnosticIcons = on;
    update();
}

void CodeEdit::setExecutionLine(int n)
{
    // The argument counts from 1, the field from 0. Zero and below become -1, which matches no
    // line and so means that there is no execution line.
    const int line = std::max(-1, n - 1);
    if (line == m_executionLine)
        return;
    // One batch, so that the new line, the scrolling and the caret show up together. With no line
    // to go to, the caret just returns to column 0 of its own line.
    beginUpdate(Centre | Deselect);
    m_executionLine = line;
    if (line >= 0)
        gotoLine(n, -1);
    setCaret({caret().line, 0}, false);
    endUpdate();
    update();
}

void CodeEdit::setTabSize(int size)
{
    if (size == m_settings.tabSize)
        return;
    m_settings.tabSize = size;
    update();
}

void CodeEdit::increaseTabSize()
{
    // The two step commands keep the size between 2 and 16. setTabSize itself takes any value,
    // which is why expandedText guards against less than 1.
    if (tabSize() < 16)
        setTabSize(tabSize() + 1);
}

void CodeEdit::decreaseTabSize()
{
    if (tabSize() > 2)
        setTabSize(tabSize() - 1);
}

void CodeEdit::viewWhitespace()
{
    m_viewWhitespace = !m_viewWhitespace;
    update();
}

void CodeEdit::setParser(CodeEditParser *parser)
{
    m_buffer.setParser(parser);
    update();
}

void CodeEdit::setSyntaxChecker(CodeSyntaxChecker *checker)
{
    m_syntaxChecker = checker;
    setHasSyntaxChecker(checker != nullptr);
    update();
}

// ---------------------------------------------------------------------------------------------
// Geometry

int CodeEdit::marginWidth() const
{
    // The icon gutter, then the digits, then 5 pixels. Without a gutter there is no margin and so
    // no numbers either.
    const int g = m_iconGutterWidth;
    if (g <= 0)
        return 0;
    switch (m_lineNumberMode) {
    case NoNumbers:
        return g;
    case Addresses:
        return g + addressWidth() * m_digitWidth + 5;
    default: {
        // Room for the last line's number, at least three digits.
        int n = 3;
        // Adds a digit for every power of ten from 1000 on: 999 lines keep 3, while 12345 lines go
        // through 12 and 1 and give 5. With a gutter of 20 and digits of 7 that is 20 + 35 + 5 =
        // 60 pixels.
        for (int count = lineCount() / 1000; count > 0; count /= 10)
            ++n;
        return g + n * m_digitWidth + 5;
    }
    }
}

int CodeEdit::editorWidth() const
{
    return width() + 1 - marginWidth() - (m_vbar && m_vbar->isVisible() ? m_vbar->width() : 0);
}

int CodeEdit::editorHeight() const
{
    return height() + 1 - (m_hbar && m_hbar->isVisible() ? m_hbar->height() : 0);
}

// Screen columns are positions in this string. With a tab size of 4, "ab", a tab and "c" become
// "ab", two blanks and "c". Marked and unmarked expansion have the same length, so columns hold
// for both.
QString CodeEdit::expandedText(const QString &text, bool markWhitespace) const
{
    // The common line without tabs is returned as it is, sharing its data instead of being copied
    // character by character.
    if (!text.contains(QLatin1Char('\t')) && !markWhitespace)
        return text;
    const int tab = std::max(1, tabSize());
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            // One character goes in before the loop fills up to the next stop, so a tab that
            // stands on a stop still takes a full tab's width.
            out += markWhitespace ? QChar(RightGuillemet) : QChar(u' ');
            while (out.size() % tab)
                out += QLatin1Char(' ');
        } else if (c == QLatin1Char(' ') && markWhitespace) {
            out += QChar(MiddleDot);
        } else {
            out += c;
        }
    }
    return out;
}

// Parses one line into the shared buffer, starting from the state stored with the line, and gives
// back the buffer's address. Without a parser or a line the plain text is copied with a closing
// zero, which the run decoder reads as one stream like any other.
const ushort *CodeEdit::drawingStream(const QString &expanded, const QCodeLine *line)
{
    std::vector<ushort> &buffer = drawingBuffer();
    // Room for the worst case before the parser writes: 300 characters ask for 1210 units. A
    // resize moves the memory, so a pointer from an earlier call may no longer be used.
    const size_t needed = size_t(expanded.size()) * 4 + 10;
    if (buffer.size() < needed)
        buffer.resize(needed);
    if (parser() && line) {
        // A negative stored state is taken as the initial state 0.
        parser()->setState(std::max(0, line->state));
        int nesting = 0;
        parser()->parse(reinterpret_cast<const ushort *>(expanded.utf16()), buffer.data(), nesting);
    } else {
        std::copy(expanded.utf16(), expanded.utf16() + expanded.size(), buffer.begin());
        buffer[expanded.size()] = 0;
    }
    return buffer.data();
}

// Used where text is measured in a proportional font. The caller gets the expanded text too,
// because the runs' starts and lengths are positions in it. The sync comes first so that the
// line's start state, and with it bold or italic, is the one painting uses.
std::vector<CodeEdit::FontRun> CodeEdit::fontRuns(QCodeLine *line, QString &expanded)
{
    m_buffer.syncHighlighting();
    expanded = expandedText(line->text, false);
    std::vector<FontRun> out;
    for (const CodeEditRun &run : CodeEditStream::runs(drawingStream(expanded, line))) {
        // The number indexes m_fonts: bit 0 bold, bit 1 italic, bit 2 underline. A run the parser
        // marks bold gets bit 0 on top of its style: italic 2 becomes 3.
        const int flags = textStyle(CodeEditParser::SyntaxElement(run.style)).fontFlags
            | ((run.attributes & CodeEditParser::Bold) ? 1 : 0);
        out.push_back(FontRun{run.start, run.length, flags & 7});
    }
    return out;
}

int CodeEdit::cellX(int column) const
{
    // Rounded from the exact place each time, so errors do not add up. With cells of 7.8 the
    // columns 3 and 4 start at 23 and 31, and column 5 at 39. Columns scrolled off to the left
    // come out negative.
    return qRound((column - leftColumn()) * m_cellWidth);
}

int CodeEdit::screenPositionToPointX(const CodeEditScreenPosition &position, int *cellWidth)
{
    // Layout, painting, hit-testing and the caret share one metric: the font's fractional
    // advance. A fixed-pitch line is a grid of cells of the blank's advance, and every glyph is
    // painted in its cell; pixel places are rounded from the fractional ones only at the end.
    if (m_fixedPitch) {
        const int x = cellX(position.column);
        if (cellWidth)
            *cellWidth = cellX(position.column + 1) - x;
        return x;
    }
    // Proportional: measure the expanded line run by run with each run's font.
    QCodeLine *line = m_buffer.line(position.line);
    qreal x = 0;
    int remaining = position.column;
    QFont last = m_fonts[0];
    // Horizontal scrolling counts in cells of the main font's blank also for a proportional font;
    // the same offset is used by the painter and by hit-testing.
    const qreal left = leftColumn() * m_cellWidth;
    if (line) {
        QString expanded;
        for (const FontRun &run : fontRuns(line, expanded)) {
            last = m_fonts[run.font];
            const QFontMetricsF metrics(last);
            const QString piece = expanded.mid(run.start, run.length);
            // The column lies in this run: the text before it is measured as one piece, so kerning
            // counts as it does in the painting. The runs before it have already been added to x.
            if (remaining < run.length) {
                x += metrics.horizontalAdvance(piece.left(remaining));
                if (cellWidth)
                    *cellWidth = qRound(x + metrics.horizontalAdvance(piece.at(remaining)) - left) - qRound(x - left);
                return qRound(x - left);
            }
            x += metrics.horizontalAdvance(piece);
            remaining -= run.length;
        }
    }
    // Past the end of the text each column is as wide as a blank in the last run's font. The cell
    // width 0 tells the callers that no character stands there; the caret then uses the main
    // cell's width.
    x += remaining * QFontMetricsF(last).horizontalAdvance(QLatin1Char(' '));
    if (cellWidth)
        *cellWidth = 0;
    return qRound(x - left);
}

int CodeEdit::screenPositionToPointY(const CodeEditScreenPosition &position) const
{
    return (position.line - topLine()) * m_lineHeight;
}

CodeBufferPosition CodeEdit::pointToBufferPosition(const QPoint &point) const
{
    // Division rounds towards zero, so a point just above the window would count as the first row.
    // With a line height of 16, y = -3 becomes -19 and gives row -1.
    const int y = point.y() < 0 ? point.y() - 16 : point.y();
    const int line = y / m_lineHeight + topLine();
    // Names the character cell under the point; pointToCursorPosition instead picks the nearer gap
    // between two characters.
    const int column = int((point.x() - marginWidth() - 1) / m_cellWidth) + leftColumn();
    return bufferPositionOf({line, column});
}

CodeBufferPosition CodeEdit::pointToCursorPosition(const QPoint &point)
{
    const int y = point.y() < 0 ? point.y() - 16 : point.y();
    const int line = y / m_lineHeight + topLine();
    if (m_fixedPitch) {
        // Half a cell is added before dividing, so the right half of a character puts the caret
        // behind it. With a margin of 20 and cells of 8, x = 32 gives column 1 and x = 33 gives
        // column 2.
        const int column = int((point.x() + m_cellWidth / 2 - marginWidth() - 1) / m_cellWidth) + leftColumn();
        return bufferPositionOf({line, std::max(0, column)});
    }
    // Proportional: the line's runs are walked from the left, starting where the painter starts,
    // until a character's right edge passes the point.
    qreal x = marginWidth() - leftColumn() * m_cellWidth;
    int column = 0;
    QFont last = m_fonts[0];
    if (QCodeLine *codeLine = m_buffer.line(line)) {
        QString expanded;
        for (const FontRun &run : fontRuns(codeLine, expanded)) {
            last = m_fonts[run.font];
            const QFontMetricsF metrics(last);
            // Measured as the painter lays the run out: the advance of the text up to a
            // character, not the sum of single advances.
            const QString piece = expanded.mid(run.start, run.length);
            for (int i = 0; i < run.length; ++i) {
                const qreal from = x + metrics.horizontalAdvance(piece.left(i));
                const qreal to = x + metrics.horizontalAdvance(piece.left(i + 1));
                // The first character ending right of the point is the one hit; its middle decides
                // whether the caret goes before or behind it. A point left of the text stops at
                // the first character and gives column 0.
                if (to > point.x())
                    return bufferPositionOf({line, column + (point.x() >= (from + to) / 2 ? 1 : 0)});
                ++column;
            }
            x += metrics.horizontalAdvance(piece);
        }
    }
    // Behind the text the rest is divided into blanks of the last font used, at least one pixel
    // wide so that the division holds.
    const qreal blank = std::max<qreal>(1, QFontMetricsF(last).horizontalAdvance(QLatin1Char(' ')));
    if (point.x() > x)
        column += int((point.x() - x) / blank);
    return bufferPositionOf({line, column});
}

int CodeEdit::caretPointX() const
{
    // The view rule asks for the caret's pixel column; the conversion parses only when the font
    // is proportional.
    return const_cast<CodeEdit *>(this)->screenPositionToPointX(screenPositionOf(caret()));
}

void CodeEdit::updateWindowSize()
{
    // Both bars' sizes are taken off whether they are shown or not. The line height is kept at 1
    // or more for the division; 400 pixels less a bar of 16, at 16 a line, make 24 lines.
    const int lines = (height() - m_hbar->height()) / std::max(1, m_lineHeight);
    const int columns = int((width() - m_vbar->width() - marginWidth()) / m_cellWidth);
    setWindowSize(lines, columns);
    setUpScrollBars();
}

void CodeEdit::setUpScrollBars()
{
    const bool h = m_settings.horizontalScrollBar, v = m_settings.verticalScrollBar;
    const int e = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (h)
        m_hbar->setGeometry(0, height() - e, width() - (v ? e + 2 : 0), e);
    if (v) {
        m_vbar->setGeometry(width() - e, 0, e, height() + 1 - (h ? e : 0));
        // A smaller maximum can pull the bar's value down, which would be signalled and scroll the
        // view in the middle of a resize; hence the block.
        QSignalBlocker block(m_vbar);
        // The last position shows the last full window of lines; a text shorter than the window
        // gives 0 and cannot be scrolled by the bar.
        m_vbar->setMaximum(std::max(0, lineCount() - linesInWindow()));
        m_vbar->setPageStep(linesInWindow());
    }
    // The corner square is shown only between two visible bars, where neither of them paints.
    if (h && v) {
        m_corner->move(width() - e, height() - e);
        m_corner->show();
    } else {
        m_corner->hide();
    }
    m_hbar->setVisible(h);
    m_vbar->setVisible(v);
}

void CodeEdit::linesChanged()
{
    // Same range as in setUpScrollBars, without touching the geometry; a lowered maximum must not
    // scroll the view from here either.
    QSignalBlocker block(m_vbar);
    m_vbar->setMaximum(std::max(0, lineCount() - linesInWindow()));
}

// The core calls this; the signal reaches linesChanged through the connection made in the
// constructor, and any outside listener along with it.
void CodeEdit::notifyLinesChanged(int line, int delta)
{
    emit numberOfLinesChanged(line, delta);
}

void CodeEdit::setTopLine(int line)
{
    CodeEditCore::setTopLine(line);
}

void CodeEdit::setLeftColumn(int column)
{
    CodeEditCore::setLeftColumn(column);
}

void CodeEdit::verticalScrolled()
{
    // From the view to the bar, silently: the view has already moved, and the bar's signal would
    // ask it to move again.
    QSignalBlocker block(m_vbar);
    m_vbar->setValue(topLine());
}

void CodeEdit::horizontalScrolled()
{
    QSignalBlocker block(m_hbar);
    m_hbar->setValue(leftColumn());
}

// The part bounded by the visible bars, margin included. Repaints and pixel scrolling are cut to
// it so that the bars are not touched.
QRect CodeEdit::textArea() const
{
    const int right = m_vbar && m_vbar->isVisible() ? m_vbar->x() : width();
    const int bottom = m_hbar && m_hbar->isVisible() ? m_hbar->y() : height();
    return QRect(0, 0, right, bottom);
}

void CodeEdit::updateLines(int first, int last)
{
    // A margin grown or shrunk by the line count moves every row's text.
    if (marginWidth() != m_paintedMarginWidth) {
        update();
        return;
    }
    // Rows of the window: 0 to linesInWindow, the last one partly shown.
    const int top = std::max(first, topLine()) - topLine();
    const int bottom = int(std::min<qint64>(last, qint64(topLine()) + linesInWindow()) - topLine());
    // The whole range lies above or below the window.
    if (top > bottom)
        return;
    update(QRect(0, top * m_lineHeight, width(), (bottom - top + 1) * m_lineHeight).intersected(textArea()));
}

void CodeEdit::syncColouring()
{
    // A changed line can change the colours of the lines after it (an opened comment): those
    // whose start state the sync changed are repainted too, wherever the sync ran.
    m_buffer.syncHighlighting();
    // Taking the range also hands it over, so the lines are asked for once. A first line greater
    // than the last stands for an empty range.
    const std::pair<int, int> restated = m_buffer.takeRestatedLines();
    if (restated.first <= restated.second)
        updateLines(restated.first, restated.second);
}

void CodeEdit::repaintLines(int first, int last)
{
    // The changed lines are asked for first, then those whose colours follow from the change.
    updateLines(first, last);
    syncColouring();
}

void CodeEdit::viewScrolled(int fromTop)
{
    // The rows still shown move with their pixels; Qt repaints the rows uncovered and moves
    // the repaints already asked for along. The margin moves too: its numbers belong to rows.
    const int rows = fromTop - topLine();
    if (std::abs(rows) >= linesInWindow() || marginWidth() != m_paintedMarginWidth) {
        update();
        return;
    }
    scroll(0, rows * m_lineHeight, textArea());
}

void CodeEdit::caretMoved(const CodeBufferPosition &from)
{
    // The rows of the old and new caret (the caret-line highlight and the line numbers follow
    // it), or only the two caret cells when the line stayed.
    if (from.line != caret().line) {
        updateLines(from.line, from.line);
        updateLines(caret().line, caret().line);
    } else {
        update(caretRect(from));
        update(caretRect(caret()));
    }
    // A move makes the caret visible at once and starts its blink afresh, so it does not vanish
    // while the user holds an arrow key.
    if (m_caretWanted) {
        m_caretDrawn = true;
        restartBlink();
    }
}

// ---------------------------------------------------------------------------------------------
// Caret

int CodeEdit::caretStyle() const
{
    return overwrite() ? m_settings.overwriteCaretStyle : m_settings.insertCaretStyle;
}

// The rectangle to repaint for a caret at a position. It must cover whatever flipCaret draws
// there: at least the bar's two pixels, and the main cell's width where no character stands.
QRect CodeEdit::caretRect(const CodeBufferPosition &position)
{
    int cell = 0;
    const CodeEditScreenPosition s = screenPositionOf(position);
    const int x = screenPositionToPointX(s, &cell) + marginWidth();
    const int y = (position.line - topLine()) * m_lineHeight;
    if (cell <= 0)
        cell = m_charWidth;
    return QRect(x, y, std::max(cell, 2), m_lineHeight);
}

void CodeEdit::restartBlink()
{
    const int flash = QApplication::cursorFlashTime();
    // The flash time is that of a full cycle, so each half gets one half: 1000 gives a change
    // every 500 milliseconds. Zero or less means that the platform wants no blinking, and the
    // caret stays on.
    if ((caretStyle() & CodeEditSettings::Blinks) && flash > 0)
        m_blinkTimer.start(flash / 2);
    else
        m_blinkTimer.stop();
}

// Returns what was wanted before, whatever the blink shows at the moment. The position matters for
// hiding, when the caret may have to be wiped from a place given by the caller.
bool CodeEdit::setCaretVisible(bool on, const CodeBufferPosition &position)
{
    const bool was = m_caretWanted;
    m_caretWanted = on;
    if (on) {
        m_caretDrawn = true;
        restartBlink();
        update(caretRect(caret()));
    } else {
        m_blinkTimer.stop();
        // In the dark half of a blink there is nothing on the screen to wipe.
        if (m_caretDrawn)
            update(caretRect(position));
        m_caretDrawn = false;
    }
    return was;
}

void CodeEdit::blinkSlot()
{
    if (!m_caretWanted)
        return;
    // The timer is started again before the flip; with blinking turned off since, this same call
    // leaves it stopped.
    restartBlink();
    m_caretDrawn = !m_caretDrawn;
    update(caretRect(caret()));
}

void CodeEdit::overwriteChanging(bool done)
{
    // Called around the switch between insert and overwrite: first to have the old shape's cell
    // repainted, then to show the new shape from the start of a blink.
    if (!done) {
        update(caretRect(caret()));
        return;
    }
    if (m_caretWanted)
        setCaretVisible(true, caret());
    update(caretRect(caret()));
}

void CodeEdit::flipCaret(QPainter *p, const CodeBufferPosition &position)
{
    int cell = 0;
    const CodeEditScreenPosition s = screenPositionOf(position);
    const int x = screenPositionToPointX(s, &cell) + marginWidth();
    const int y = (position.line - topLine()) * m_lineHeight;
    if (cell <= 0)
        cell = m_charWidth;
    p->save();
    // A caret in a column scrolled off to the left would otherwise be drawn over the margin.
    p->setClipRect(QRect(marginWidth(), 0, width() - marginWidth(), height()));
    // Exclusive-or with text ^ base: drawn twice it restores the picture.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Black text on a white base gives white as the operand, which turns white pixels black and
    // black ones white. The alpha bits cancel out in the exclusive-or and are put back to opaque.
    const QColor c = QColor::fromRgb((palette().color(QPalette::Text).rgb() ^ palette().color(QPalette::Base).rgb()) | 0xFF000000u);
    // The two low bits choose the shape; blinking is a flag of its own, tested in restartBlink.
    // Any remaining value draws the underline, two pixels high and a little below the baseline.
    switch (caretStyle() & 3) {
    case CodeEditSettings::VerticalBar:
        p->fillRect(QRect(x, y, 2, m_lineHeight), c);
        break;
    case CodeEditSettings::Block:
        p->fillRect(QRect(x, y, cell, m_lineHeight), c);
        break;
    default:
        p->fillRect(QRect(x, y + m_ascent + 2, cell, 2), c);
        break;
    }
    p->restore();
}

// ---------------------------------------------------------------------------------------------
// Fonts

void CodeEdit::setFonts()
{
    // The slot number is the set of flags: 1 bold, 2 italic, 4 underline, so 5 is bold and
    // underlined. textStyle's font flags use the same bits and index this table directly.
    for (int i = 0; i < 8; ++i) {
        QFont f = m_mainFont;
        f.setWeight((i & 1) ? QFont::Bold : QFont::Normal);
        f.setItalic(i & 2);
        f.setUnderline(i & 4);
        m_fonts[i] = f;
    }
    m_lineHeight = 1;
    m_ascent = 0;
    // All rows share one height, the greatest of the plain, bold, italic and underlined faces, so
    // a line does not change its height with its colours.
    for (int i : {0, 1, 2, 4}) {
        const QFontMetrics m(m_fonts[i]);
        m_lineHeight = std::max(m_lineHeight, m.lineSpacing());
        m_ascent = std::max(m_ascent, m.ascent());
    }
    // Asks for the font the system really found, which may differ from the one requested. The
    // answer decides between the cell grid and measuring run by run throughout the widget.
    m_fixedPitch = QFontInfo(m_mainFont).fixedPitch();
    // Kept fractional and at least 1, since columns are found by dividing by it. The rounded width
    // beside it serves where whole pixels are wanted.
    m_cellWidth = std::max<qreal>(1, QFontMetricsF(m_mainFont).horizontalAdvance(QLatin1Char(' ')));
    m_charWidth = std::max(1, qRound(m_cellWidth));
}

void CodeEdit::setFont(const QFont &font)
{
    m_mainFont = font;
    QWidget::setFont(font);
    // The new metrics have to be there before the window size is counted in them.
    setFonts();
    updateWindowSize();
    update();
}

void CodeEdit::increaseTextSize()
{
    QFont f = m_mainFont;
    // Up to 36 points; decreaseTextSize goes down to 6. The text size slider has the same two
    // ends.
    if (f.pointSize() <= 35) {
        f.setPointSize(f.pointSize() + 1);
        setFont(f);
    }
}

void CodeEdit::decreaseTextSize()
{
    QFont f = m_mainFont;
    if (f.pointSize() > 6) {
        f.setPointSize(f.pointSize() - 1);
        setFont(f);
    }
}

void CodeEdit::restoreTextSize()
{
    // The user's "Text Editor/Font"; a ten-point fixed font when there is none.
    const QFont fallback = monospaceFont(10);
    if (environment && environment->textEditorFont)
        setFont(propertyFont(*environment->textEditorFont, fallback));
    else
        setFont(fallback);
}

// ---------------------------------------------------------------------------------------------
// Painting

QColor CodeEdit::textAreaBackground() const
{
    // A scheme without a background of its own follows the widget's palette.
    return s_colorScheme.background.isValid() ? s_colorScheme.background : palette().color(QPalette::Base);
}

QPixmap *CodeEdit::bookmarkPixmap(int fill)
{
    if (fill == 0)
        return nullptr;
    return OmbrelLinearGradient::toolbuttonPixmap(fill);
}

void CodeEdit::drawMarginPixmap(QPainter *p, int line, const QPixmap *pixmap)
{
    if (!pixmap || pixmap->isNull())
        return;
    // The size in logical units, so a picture made for a high-resolution screen does not take
    // twice the room. In a gutter of 20 a mark 16 wide starts at x = 2; in a row of 18 it sits one
    // pixel down.
    const QSize size = pixmap->deviceIndependentSize().toSize();
    const int x = (m_iconGutterWidth - size.width()) / 2;
    const int y = (line - topLine()) * m_lineHeight + (m_lineHeight - size.height()) / 2;
    p->drawPixmap(x, y, *pixmap);
}

void CodeEdit::drawBookmarkDigit(QPainter *p, int line, const QPixmap &mark, int digit)
{
    if (mark.isNull())
        return;
    const QSize size = mark.deviceIndependentSize().toSize();
    // The same centring as in drawMarginPixmap, so the digit lies on the mark just drawn.
    const QRect box((m_iconGutterWidth - size.width()) / 2, (line - topLine()) * m_lineHeight + (m_lineHeight - size.height()) / 2,
                    size.width(), size.height());
    // Dark text on a light fill, light text on a dark one: the fill's middle decides.
    const QColor middle = mark.toImage().pixelColor(mark.width() / 2, mark.height() / 2);
    const bool light = qGray(middle.rgb()) >= 128;
    QFont font = m_marginFont;
    font.setBold(true);
    // Slightly smaller than the mark, but still readable on a very small one: a height of 16 gives
    // 12 pixels, a height of 10 gives 8.
    font.setPixelSize(std::max(8, size.height() - 4));
    p->save();
    p->setFont(font);
    p->setPen(light ? QColor(Qt::black) : QColor(Qt::white));
    p->drawText(box, Qt::AlignCenter, QString::number(digit));
    p->restore();
}

void CodeEdit::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    drawContents(&p, event->rect());
}

void CodeEdit::drawContents(QPainter *p, const QRect &area)
{
    // Told to the core when the window reaches past the last line, before the line count is used
    // for painting.
    if (lineCount() < topLine() + linesInWindow())
        aboutToDrawEOF();
    // Before any line is drawn, so that each start state the painting parses from is up to date.
    syncColouring();
    // Qt's backing store already paints off-screen and shows the result in one copy.
    const int margin = marginWidth();
    // Remembered for updateLines and viewScrolled: while the width stays as painted, rows can be
    // repainted or moved one by one; once it differs, the whole window is painted.
    m_paintedMarginWidth = margin;
    const QPalette &pal = palette();
    if (margin > 0) {
        p->fillRect(QRect(0, 0, std::max(0, margin - 2), height()), pal.color(QPalette::Midlight));
        p->fillRect(QRect(margin - 2, 0, 2, height()), pal.color(QPalette::Base));
    }
    // With a line height of 16 an area from y = 35 to 70 covers the rows 2 to 4.
    const int firstRow = std::max(0, area.top() / m_lineHeight);
    const int lastRow = std::min(linesInWindow(), area.bottom() / m_lineHeight);
    // Rows of the paint area only, at most lines in window plus the one partly shown.
    QCodeLine *line = m_buffer.getLine(topLine() + firstRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        drawLine(p, topLine() + row, line);
        // The lines are fetched one after the other; after the end of the text the pointer stays
        // null and drawLine paints the remaining rows empty.
        line = line ? m_buffer.getNextLine() : nullptr;
    }
    const int below = (lastRow + 1) * m_lineHeight;
    if (below < height()) {
        const int from = std::max(0, m_iconGutterWidth);
        p->fillRect(QRect(from, below, width() - from, height() - below), textAreaBackground());
    }
    // A guide stands at a grid column counted from the left edge in view. It is painted after the
    // rows, whose backgrounds would cover it.
    for (int column : std::as_const(m_settings.columnGuides)) {
        const int x = margin + cellX(column);
        p->fillRect(QRect(x, 0, 1, height()), pal.color(QPalette::Midlight));
    }
    // Brace lines and caret come last. The caret inverts what lies under it and so needs the
    // finished picture.
    flipBrace(p);
    if (m_caretWanted && m_caretDrawn)
        flipCaret(p, caret());
}

void CodeEdit::flipBrace(QPainter *p)
{
    const Mate &m = mate();
    // A mate without a valid start on either side has no place to draw a line to.
    if (!m.shown || m.secondStart.line < 0 || m.firstStart.line < 0)
        return;
    const int margin = marginWidth();
    // The horizontal middle of a delimiter that may be several characters long, such as a keyword.
    auto middle = [&](CodeBufferPosition a, CodeBufferPosition b) {
        const int x1 = screenPositionToPointX(screenPositionOf(a));
        const int x2 = screenPositionToPointX(screenPositionOf(b));
        return margin + x1 + (x2 - x1) / 2;
    };
    const int x1 = middle(m.firstStart, m.firstEnd);
    const int x2 = middle(m.secondStart, m.secondEnd);
    int y1 = (m.firstStart.line - topLine()) * m_lineHeight;
    // The connecting line leaves from the bottom of the first delimiter's row. With both in one
    // row it stays at that row's top, and what is left is a horizontal line.
    if (m.firstStart.line != m.secondStart.line)
        y1 += m_lineHeight;
    const int y2 = (m.secondStart.line - topLine()) * m_lineHeight;
    p->save();
    p->setClipRect(QRect(margin, 0, width() - margin, height()), Qt::IntersectClip);
    p->setPen(QPen(mateColor(m.colour), 1));
    // Drawn outside the code as far as it goes: with the first delimiter further left, down its
    // own column and then across; otherwise across first and down the second one's column.
    if (x1 < x2) {
        p->drawLine(x1, y1, x1, y2);
        p->drawLine(x1, y2, x2, y2);
    } else {
        p->drawLine(x1, y1, x2, y1);
        p->drawLine(x2, y1, x2, y2);
    }
    p->restore();
}

void CodeEdit::drawSelectionLine(QPainter *p, int line, const QColor &color)
{
    const CodeEditSelection s = selection();
    const CodeBufferPosition start = s.start(), end = s.end();
    // A line in the middle of the selection is filled over the editor's whole width; the first
    // line starts at the selection's start and the last stops at its end. On a selection of one
    // line both cuts apply.
    int x1 = 0, x2 = editorWidth();
    if (line == start.line)
        x1 = std::max(0, screenPositionToPointX(screenPositionOf(start)));
    if (line == end.line)
        x2 = std::max(0, screenPositionToPointX(screenPositionOf(end)));
    p->fillRect(QRect(marginWidth() + x1, (line - topLine()) * m_lineHeight, x2 - x1, m_lineHeight), color);
}

// Paints one row from back to front: base colour, margin number, row highlights, gutter pictures,
// find matches, selection, delimiters, text. The line number counts from 0, and the line is null
// for a row below the end of the text, which still gets its background.
void CodeEdit::drawLine(QPainter *p, int L, QCodeLine *line)
{
    m_buffer.syncHighlighting();
    const int state = breakpointState(L, line);
    const int margin = marginWidth();
    const int top = (L - topLine()) * m_lineHeight;
    const QPalette &pal = palette();
    p->fillRect(QRect(margin, top, width() - margin, m_lineHeight), textAreaBackground());
    if (margin > 0)
        p->fillRect(QRect(0, top, std::max(0, margin - 4), m_lineHeight), pal.color(QPalette::Midlight));

    // Numbers.
    if (line && m_lineNumberMode != NoNumbers && margin > 0) {
        QString number;
        bool strong = false;
        if (m_lineNumberMode == Addresses) {
            // -1 stands for an address not known yet. It is asked for when the line is painted and
            // then kept in the line; a line without code is asked for again at the next paint.
            if (line->address == -1) {
                const int address = lineAddress(L);
                if (address != -1)
                    line->address = address;
            }
            if (line->address != -1) {
                p->setFont(m_marginFont);
                p->setPen(pal.color(QPalette::Dark));
                // Shown in hexadecimal, padded with zeros to the full width: 0x20F0 at a width of
                // 8 reads 000020F0. The cast keeps an address with the top bit set from being
                // printed as a negative number.
                p->drawText(margin - (addressWidth() + 1) * m_digitWidth, top + m_ascent,
                            QStringLiteral("%1").arg(uint(line->address), addressWidth(), 16, QLatin1Char('0')).toUpper());
            }
        } else {
            int anchorLine = -1;
            if (selecting()) {
                const CodeBufferPosition a0 = anchor(0);
                anchorLine = (a0.column == 0 && a0.line > caret().line) ? a0.line - 1 : a0.line;
            }
            strong = L == caret().line || L == anchorLine;
            // The period of the numbers, tested on the count from 1: with 5, the rows L = 4 and 9
            // show 5 and 10. With 0 just the strong numbers of the caret's and the anchor's line
            // remain.
            const int every = m_lineNumberMode == AllLines ? 1 : m_lineNumberMode == Every5Lines ? 5 : m_lineNumberMode == Every10Lines ? 10 : 0;
            if (strong || (every && (L + 1) % every == 0))
                number = QString::number(L + 1);
            if (!number.isEmpty()) {
                p->setFont(m_marginFont);
                p->setPen(pal.color(strong ? QPalette::Shadow : QPalette::Dark));
                // Right-aligned by counting digits of the margin font, 7 pixels before the text:
                // "120" with digits of 7 starts 28 pixels left of the margin's edge.
                p->drawText(margin - int(number.size()) * m_digitWidth - 7, top + m_ascent, number);
            }
        }
    }

    // The text and its colouring stream.
    const QString expanded = expandedText(line ? line->text : QString(), m_viewWhitespace);
    // Decoded at once: measuring with a proportional font below parses into the same buffer.
    const ushort *stream = drawingStream(expanded, line);
    const std::vector<CodeEditRun> runs = CodeEditStream::runs(stream);
    const bool parserHighlight = CodeEditStream::highlightsLine(stream);

    // Row highlights.
    const QRect textRow(margin, top, width() - margin, m_lineHeight);
    // Each highlight fills the whole row over the one before it, so the order is the priority:
    // caret line, parser's mark, bookmark, breakpoint, execution line on top. The caret line is
    // left out while there is a selection.
    if (line && L == caret().line && !selecting() && m_highlightCursorLine)
        p->fillRect(textRow, caretLineColor());
    if (parserHighlight)
        p->fillRect(textRow, parserHighlightColor());
    const bool bookmarked = line && (line->mark & QCodeLine::Bookmark);
    const bool executing = line && L == m_executionLine;
    const QColor execution = executionColor(hasFocus());
    // With a margin the pictures tell the states, and each row colour has its own switch. Without
    // one there is no room for pictures, so the colours are shown whatever the switches say.
    if (margin > 0) {
        if (bookmarked && m_highlightBookmarkLine)
            p->fillRect(textRow, s_bookmarkColor);
        if (state == BreakpointActive && m_highlightBreakpointLine)
            p->fillRect(textRow, s_breakpointColor);
        if (executing && m_highlightExecutionLine)
            p->fillRect(textRow, execution);
    } else {
        if (bookmarked)
            p->fillRect(QRect(0, top, width(), m_lineHeight), s_bookmarkColor);
        if (state == BreakpointActive)
            p->fillRect(textRow, s_breakpointColor);
        if (executing)
            p->fillRect(textRow, execution);
    }

    // Gutter pictures.
    if (margin > 0 && line) {
        const int fill = int((line->mark & QCodeLine::BookmarkFillMask) >> QCodeLine::BookmarkFillShift);
        if (bookmarked && fill) {
            const QPixmap *mark = bookmarkPixmap(fill);
            drawMarginPixmap(p, L, mark);
            // A numbered bookmark carries its digit, so that bookmark 3 is told from bookmark 5.
            if (const int digit = bookmarkDigit(L); digit > 0 && mark)
                drawBookmarkDigit(p, L, *mark, digit);
        }
        // All gutter pictures share the same centre, so a later one covers an earlier one:
        // bookmark, breakpoint, diagnostic, and the execution arrow uppermost.
        switch (state) {
        case BreakpointActive: drawMarginPixmap(p, L, getBreakpointActivePixmap()); break;
        case BreakpointInactive: drawMarginPixmap(p, L, getBreakpointInactivePixmap()); break;
        case BreakpointInvalid: drawMarginPixmap(p, L, getBreakpointInvalidPixmap()); break;
        case BreakpointMarker:
            // In address mode the address already tells which lines have code.
            if (m_lineNumberMode != Addresses)
                drawMarginPixmap(p, L, &navyTriangle());
            break;
        default: break;
        }
        if (m_showDiagnosticIcons) {
            // A line with both an error and a warning shows the error.
            if (line->mark & QCodeLine::BuildError)
                drawMarginPixmap(p, L, getSmallErrorIconPixmap());
            else if (line->mark & QCodeLine::BuildWarning)
                drawMarginPixmap(p, L, getSmallWarningIconPixmap());
        }
        if (executing)
            drawMarginPixmap(p, L, getExecutionArrowPixmap());
    }

    p->save();
    // Text scrolled to the left starts at negative places; without the clip it would run over the
    // numbers just drawn.
    p->setClipRect(QRect(margin, 0, width() - margin, height()), Qt::IntersectClip);

    // Find matches.
    const QRegularExpression &highlightFind = highlightFindExpression();
    if (line && highlightFind.isValid() && !highlightFind.pattern().isEmpty()) {
        int from = 0;
        // The search starts again one character after each match's start, so overlapping matches
        // are all marked: "aa" in "aaa" is found at 0 and at 1. An empty match paints nothing but
        // advances too, so the loop ends.
        while (from <= expanded.size()) {
            const QRegularExpressionMatch m = highlightFind.match(expanded, from);
            if (!m.hasMatch())
                break;
            if (m.capturedLength() > 0) {
                // Positions in the expanded text are screen columns already and need no conversion
                // from buffer columns.
                const int x1 = screenPositionToPointX({L, int(m.capturedStart())});
                const int x2 = screenPositionToPointX({L, int(m.capturedEnd())});
                p->fillRect(QRect(margin + x1, top, x2 - x1, m_lineHeight), findMatchColor());
            }
            from = int(m.capturedStart()) + 1;
        }
    }

    // Selection background.
    const bool selected = selecting() && L >= std::min(anchor(0).line, anchor(1).line) && L <= std::max(anchor(0).line, anchor(1).line);
    if (selected && s_colorScheme.selection.isValid())
        drawSelectionLine(p, L, s_colorScheme.selection);

    // The delimiter and its mate.
    if (mate().shown) {
        const Mate &m = mate();
        for (const auto &[from, to] : {std::pair(m.firstStart, m.firstEnd), std::pair(m.secondStart, m.secondEnd)}) {
            if (from.line != L || from.column < 0)
                continue;
            const int x1 = screenPositionToPointX(screenPositionOf(from));
            // A delimiter that runs on into another line is marked by its first character here.
            const int x2 = screenPositionToPointX(screenPositionOf(to.line == L ? to : CodeBufferPosition(L, from.column + 1)));
            p->fillRect(QRect(margin + x1, top, std::max(1, x2 - x1), m_lineHeight), mateColor(m.colour));
        }
    }

    // Text, run by run, at the places the layout gives (fractional, rounded at the pixels).
    qreal x = margin - leftColumn() * m_cellWidth;
    for (const CodeEditRun &run : runs) {
        const CodeEditTextStyle style = textStyle(CodeEditParser::SyntaxElement(run.style));
        const int flags = style.fontFlags | ((run.attributes & CodeEditParser::Bold) ? 1 : 0);
        const QFont &font = m_fonts[flags & 7];
        const QString piece = expanded.mid(run.start, run.length);
        p->setFont(font);
        const qreal advance = runAdvance(flags, font, piece);
        // On the grid a run is as wide as its number of cells, whatever its glyphs measure, so
        // bold text does not push the rest of the line out of its columns.
        const qreal w = m_fixedPitch ? run.length * m_cellWidth : advance;
        // Both edges are rounded from the fractional place, so the backgrounds of two neighbouring
        // runs meet exactly.
        const int left = qRound(x), right = qRound(x + w);
        if (right >= margin && left < width()) {
            if (style.background.isValid())
                p->fillRect(QRect(left, top, right - left, m_lineHeight), style.background);
            if (run.attributes & CodeEditParser::WavyUnderline) {
                // A wave four pixels long, given as distances from the row's lower edge, so it
                // stays inside the row.
                static const int waves[] = {-1, -2, -3, -2};
                p->setPen(Qt::red);
                for (int i = 0; i < right - left; ++i)
                    p->drawPoint(left + i, top + m_lineHeight + waves[i % 4]);
            }
            p->setPen(style.color.isValid() ? style.color : QColor(Qt::black));
            // When the glyphs' own advance agrees with the grid the run is drawn in one call,
            // which is the usual case and much faster than one call for each character.
            if (!m_fixedPitch || qAbs(advance - w) < 0.01) {
                p->drawText(QPointF(x, top + m_ascent), piece);
            } else {
                // A run whose glyphs do not advance by the cell (a bold face, a character of a
                // fallback font): each glyph in its own cell, so that none covers the next.
                for (int i = 0; i < piece.size(); ++i) {
                    // Two halves of a surrogate pair make one character and are drawn together;
                    // the pair takes two cells, as it counts for two columns everywhere else.
                    const int n = piece.at(i).isHighSurrogate() && i + 1 < piece.size() ? 2 : 1;
                    p->drawText(QPointF(x + i * m_cellWidth, top + m_ascent), piece.mid(i, n));
                    i += n - 1;
                }
            }
        }
        x += w;
    }
    p->setFont(m_mainFont);

    // Selection without a colour: inverted.
    if (selected && !s_colorScheme.selection.isValid()) {
        // White under exclusive-or turns each colour into its opposite. It has to follow the text,
        // which is inverted with its background, and the normal mode is set again for what comes
        // after.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        drawSelectionLine(p, L, Qt::white);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p->restore();
}

// ---------------------------------------------------------------------------------------------
// Printing

void CodeEdit::initParameters(PrintParameters &parameters)
{
    QPainter *p = parameters.painter;
    // Measured through the painter, so the heights are in the printer's units and not the
    // screen's. Here all eight faces count towards the line height.
    p->setFont(m_printFont);
    m_printLineHeight = p->fontMetrics().lineSpacing();
    m_printAscent = p->fontMetrics().ascent();
    for (int i = 0; i < 8; ++i) {
        QFont f = m_printFont;
        f.setWeight((i & 1) ? QFont::Bold : QFont::Normal);
        f.setItalic(i & 2);
        f.setUnderline(i & 4);
        m_printFonts[i] = f;
        p->setFont(f);
        m_printLineHeight = std::max(m_printLineHeight, p->fontMetrics().lineSpacing());
        m_printAscent = std::max(m_printAscent, p->fontMetrics().ascent());
    }
}

void CodeEdit::beginPrinting(const PrintParameters &parameters)
{
    m_printParameters = parameters;
    // The printable height divided by the line height: 1000 and 14 make 71 lines. It is kept at 1
    // or more because totalPages divides by it. initParameters has to run before, since it sets
    // the line height.
    m_linesPerPage = std::max(1, (parameters.bottom - parameters.top + 1) / std::max(1, m_printLineHeight));
}

int CodeEdit::totalPages()
{
    // Rounded up: 142 lines at 71 a page are 2 pages, 143 are 3. An empty text would be none.
    return (lineCount() + m_linesPerPage - 1) / m_linesPerPage;
}

void CodeEdit::render(int page)
{
    QPainter *p = m_printParameters.painter;
    if (!p)
        return;
    for (int i = 0; i < m_linesPerPage; ++i) {
        const int L = page * m_linesPerPage + i;
        const QCodeLine *line = m_buffer.line(L);
        if (!line)
            break;
        // Tabs expanded, marked only when whitespace is shown; blanks never marked. Parsed from
        // the stored start state without a sync.
        QString expanded = expandedText(line->text, false);
        if (m_viewWhitespace) {
            const QString marked = expandedText(line->text, true);
            // Both texts have the same length, so a tab's sign can be copied over at the same
            // index.
            for (int k = 0; k < marked.size(); ++k)
                if (marked.at(k) == QChar(RightGuillemet))
                    expanded[k] = marked.at(k);
        }
        const ushort *stream = drawingStream(expanded, line);
        qreal x = 0;
        for (const CodeEditRun &run : CodeEditStream::runs(stream)) {
            const CodeEditTextStyle style = textStyle(CodeEditParser::SyntaxElement(run.style));
            p->setFont(m_printFonts[style.fontFlags & 7]);
            p->setPen(style.color.isValid() ? style.color : QColor(Qt::black));
            const QString piece = expanded.mid(run.start, run.length);
            p->drawText(QPointF(x, i * m_printLineHeight + m_printAscent), piece);
            // Measured for the painter's device, or the runs of a line would drift apart at the
            // printer's resolution.
            x += QFontMetricsF(p->font(), p->device()).horizontalAdvance(piece);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void CodeEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateWindowSize();
}

void CodeEdit::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setCaretVisible(true, caret());
    update();
    emit editorFocused();
}

void CodeEdit::focusOutEvent(QFocusEvent *event)
{
    clearDiagnostic();
    // The completion list never takes the focus, so losing it means the user went elsewhere.
    clearSuggestion(true);
    // A count typed for the next command is dropped, so it does not take effect on return.
    setArgument(0);
    // The button may be released over another window, and the release would then not arrive here;
    // the running selection is ended now.
    mouseCancelCurrentOperation();
    QWidget::focusOutEvent(event);
    setCaretVisible(false, caret());
    update();
}

void CodeEdit::enterEvent(QEnterEvent *event)
{
    m_mouseInside = true;
    QWidget::enterEvent(event);
}

void CodeEdit::leaveEvent(QEvent *event)
{
    m_mouseInside = false;
    QWidget::leaveEvent(event);
}

void CodeEdit::wheelEvent(QWheelEvent *event)
{
    clearDiagnostic();
    clearSuggestion(true);
    const int delta = event->angleDelta().y();
    // Only these four modifiers are compared, so a keypad flag on the event does not hide Alt or
    // Control.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (mods == Qt::AltModifier) {
        event->accept();
        if (delta >= 0)
            pageUp();
        else
            pageDown();
    } else if (mods == Qt::ControlModifier) {
        event->accept();
        if (delta >= 0)
            increaseTextSize();
        else
            decreaseTextSize();
    } else if (mods) {
        QWidget::wheelEvent(event);
    } else {
        m_wheelRemainder += delta;
        // Fine-grained wheels and touchpads send small steps, which are summed up. With 3 lines a
        // step, a delta of 30 gives 90 / 120 = 0 lines and is kept; 10 more give one line and use
        // up the 40. A full step of 120 gives 3 lines and leaves nothing.
        const int perStep = std::max(1, QTx::wheelScrollLines());
        const int lines = perStep * m_wheelRemainder / 120;
        if (lines != 0) {
            m_wheelRemainder -= lines * 120 / perStep;
            setTopLine(topLine() - lines);
        }
        event->accept();
    }
}

bool CodeEdit::focusNextPrevChild(bool)
{
    // The focus stays in the editor, and the answer true tells Qt that the request is dealt with.
    setFocus();
    return true;
}

bool CodeEdit::event(QEvent *e)
{
    // The keys the editor uses come to it before the window's shortcuts see them.
    if (e->type() == QEvent::ShortcutOverride) {
        // Asks the same keyUse as keyPressEvent, so what is claimed here is what will be handled
        // there. A key it ignores stays with the window's menus and shortcuts.
        if (keyUse(static_cast<QKeyEvent *>(e)) != KeyIgnored) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
    if (e->type() == QEvent::ToolTip) {
        // A tip from an earlier place is taken down when there is none for this one.
        if (!maybeTip(static_cast<QHelpEvent *>(e)->pos()))
            QToolTip::hideText();
        return true;
    }
    // Tab and Backtab are editing keys here, never focus moves.
    if (e->type() == QEvent::KeyPress) {
        // Called directly because QWidget::event would take Tab for a focus change first.
        keyPressEvent(static_cast<QKeyEvent *>(e));
        return e->isAccepted();
    }
    return QWidget::event(e);
}

void CodeEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Just the committed text goes in, as one batch and so as one step; the composition in
    // progress is not shown in the document.
    if (isTypeable(event->commitString()) && okToModify()) {
        beginUpdate(0, IconMacro);
        insertText(caret(), event->commitString(), true);
        endUpdate();
    }
    event->accept();
}

// One number for a key with its modifiers, as the key tables write it: Ctrl+Shift+X is Qt::Key_X +
// 0x600000. Keypad and Meta flags are left out, so a key on the keypad finds the same binding.
int CodeEdit::keyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    int code = qtKey;
    if (modifiers & Qt::ShiftModifier)
        code += 0x200000;
    if (modifiers & Qt::ControlModifier)
        code += 0x400000;
    if (modifiers & Qt::AltModifier)
        code += 0x800000;
    return code;
}

QByteArray CodeEdit::boundSlot(int code) const
{
    // A binding counts when the command exists in this editor (the commands of later parts bind
    // themselves by adding their slots).
    const auto bound = m_standardKeyMap.constFind(code);
    if (bound == m_standardKeyMap.constEnd())
        return QByteArray();
    // A name in the table without a method of that name and no parameters counts as unbound; the
    // key then goes its way as if it were not in the table.
    const QByteArray signature = QMetaObject::normalizedSignature(bound.value() + "()");
    return metaObject()->indexOfMethod(signature.constData()) >= 0 ? bound.value() : QByteArray();
}

// The order decides: a bound key wins over everything, then a digit that continues a count, and
// what is left is either text or not the editor's. Both the shortcut override and the key press
// rely on this answer.
CodeEdit::KeyUse CodeEdit::keyUse(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (!boundSlot(keyCode(event->key(), mods)).isEmpty())
        return KeyBound;
    const int digit = event->key() - Qt::Key_0;
    // Digits build a count only after one has been started; with a pending argument of 0 they are
    // typed as text.
    if (pendingArgument() != 0 && digit >= 0 && digit <= 9 && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return KeyDigit;
    const QString text = event->text();
    const bool shift = mods & Qt::ShiftModifier, control = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    // Alt without Control belongs to the menu bar (Alt+F opens File) and the window's
    // shortcuts; Control without Alt to the shortcuts. Neither ever types, whatever text the
    // platform gives the event, so that the key reaches them (the shortcut override is not
    // taken) and nothing the user did not mean lands in the file. Shift+Ctrl+Space is the
    // editor's own: it types the middle dot.
    if (text == QStringLiteral(" ") && shift && control && !alt)
        return KeyTypes;
    // Qt's codes from 0x01000000 on are keys without a character, such as Escape or the arrows;
    // some of them carry a text all the same.
    if (text.isEmpty() || alt != control || (event->key() >= 0x01000000 && event->key() <= 0x01FFFFFF))
        return KeyIgnored;
    // A control character (Ctrl+Space gives U+0000) is never text; Tab is bound above.
    if (!isTypeable(text))
        return KeyIgnored;
    // Plain keys, and characters typed with Control and Alt together, as some keyboards make
    // them.
    return KeyTypes;
}

bool CodeEdit::isTypeable(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return !text.isEmpty();
}

void CodeEdit::customEvent(QEvent *event)
{
    // The event was posted, so the focus may have gone elsewhere before it arrives; no list is
    // opened then.
    if (event->type() == QEvent::Type(9000) && hasFocus())
        presentSuggestions();
}

// True means that the key is used up by the popup. False lets keyPressEvent go on with it, either
// with the popup closed or, for a Shift, Control or identifier character, with it still open.
bool CodeEdit::suggestionPopupKey(QKeyEvent *event)
{
    auto *popup = qobject_cast<SuggestionPopup *>(s_suggestionPopup.data());
    if (!popup || !popup->isVisible())
        return false;
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        clearSuggestion(true);
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Up:
        popup->cursorUp();
        event->accept();
        return true;
    case Qt::Key_Down:
        popup->cursorDown();
        event->accept();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Home and End move in the list once the user has started choosing there; before that they
        // mean the text, so the list closes and the caret moves.
        if (popup->selecting()) {
            if (event->key() == Qt::Key_Home)
                popup->home();
            else
                popup->end();
            event->accept();
            return true;
        }
        clearSuggestion(true);
        return false;
    case Qt::Key_PageUp:
        popup->pageUp();
        event->accept();
        return true;
    case Qt::Key_PageDown:
        popup->pageDown();
        event->accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing chosen Enter closes the list and goes on to break the line as usual.
        if (const std::optional<CodeEditSuggestion> chosen = popup->selectedSuggestion()) {
            const CodeEditSuggestion suggestion = *chosen;
            expandSuggestion(suggestion);
            clearSuggestion(true);
            event->accept();
            // Fires when this key has been dealt with, so a following completion is looked up in
            // the text as it stands after the expansion.
            m_suggestionTimer.start(0);
            return true;
        }
        clearSuggestion(true);
        return false;
    case Qt::Key_Shift:
        return false;
    case Qt::Key_Control:
        // See-through while Control is held, so that the text below shows.
        popup->setWindowOpacity(0.15);
        return false;
    default:
        // A letter, digit or '_' typed on the identifier keeps the suggestions open: they are
        // filtered by the longer prefix once the editor has typed it. Any other key closes them.
        if (!(event->modifiers() & Qt::ControlModifier) && event->text().size() == 1) {
            const QChar c = event->text().at(0);
            if (c.isLetterOrNumber() || c == QLatin1Char('_'))
                return false;
        }
        clearSuggestion(true);
        return false;
    }
}

void CodeEdit::keyPressEvent(QKeyEvent *event)
{
    // Any key takes the diagnostic down, even one the editor does not use.
    clearDiagnostic();
    m_restartCompletion = false;
    // The open completion list is asked first, otherwise Up, Down and Enter would act on the text.
    if (suggestionPopupKey(event))
        return;
    // A key with text makes the lookup already waiting out of date.
    if (!event->text().isEmpty())
        m_suggestionTimer.stop();
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (keyUse(event)) {
    case KeyBound: {
        const QByteArray slot = boundSlot(keyCode(event->key(), mods));
        // The slot is called by its name and at once. The count is cleared after the call, because
        // the command may read it.
        QMetaObject::invokeMethod(this, slot.constData(), Qt::DirectConnection);
        event->accept();
        setArgument(0);
        break;
    }
    case KeyDigit:
        // Builds the number digit by digit: 1, then 2, gives 12. Leaving here keeps it for the
        // next key, where the way through KeyBound would clear it.
        setArgument(pendingArgument() * 10 + (event->key() - Qt::Key_0));
        event->accept();
        return;
    case KeyIgnored:
        event->ignore();
        return;
    case KeyTypes:
        event->accept();
        // Accepted before the check: a read-only document must not pass the typed letter on to the
        // window.
        if (!okToModify())
            return;
        // The pointer is hidden over the text only; the next mouse move sets its shape again.
        if (m_settings.hideCursorWhenTyping && m_mouseInside)
            setCursor(Qt::BlankCursor);
        typeKey(event->text(), (mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier));
        m_restartCompletion = true;
        // A typed delimiter shows its mate until the next batch ends ("Match When Typing").
        if (m_settings.mateMatchingMode != 0 && event->text().size() == 1)
            highlightMate(event->text().at(0));
        break;
    }
    // A timer of 0 runs the lookup after the pending events, so a burst of fast typing is not held
    // up by each letter.
    if (m_restartCompletion)
        m_suggestionTimer.start(0);
    if (selecting())
        update();
}

void CodeEdit::keyReleaseEvent(QKeyEvent *event)
{
    // Ends the see-through state that holding Control gives to the completion list; the diagnostic
    // popup is made opaque in the same way.
    if (event->key() == Qt::Key_Control) {
        if (s_suggestionPopup)
            s_suggestionPopup->setWindowOpacity(1.0);
        if (QWidget *d = diagnosticPopup())
            d->setWindowOpacity(1.0);
    }
    QWidget::keyReleaseEvent(event);
}

void CodeEdit::fillKeyMaps()
{
    // The same three values as in keyCode; a change in one place must be made in the other, or no
    // combination is found any more.
    constexpr int S = 0x200000, C = 0x400000, A = 0x800000;
    // Return and the keypad's Enter are different keys to Qt and have an entry each. Shift+Tab is
    // listed in its several forms, because platforms report it as Backtab or as Tab.
    const struct {
        int key;
        const char *slot;
    } standard[] = {
        {Qt::Key_Left, "charLeft"}, {S + Qt::Key_Left, "charLeftExtend"}, {C + Qt::Key_Left, "wordLeft"}, {C + S + Qt::Key_Left, "wordLeftExtend"},
        {Qt::Key_Right, "charRight"}, {S + Qt::Key_Right, "charRightExtend"}, {C + Qt::Key_Right, "wordRight"}, {C + S + Qt::Key_Right, "wordRightExtend"},
        {Qt::Key_Up, "lineUp"}, {S + Qt::Key_Up, "lineUpExtend"}, {C + Qt::Key_Up, "scrollDown"}, {A + Qt::Key_Up, "lineUpChunk"},
        {Qt::Key_Down, "lineDown"}, {S + Qt::Key_Down, "lineDownExtend"}, {C + Qt::Key_Down, "scrollUp"}, {A + Qt::Key_Down, "lineDownChunk"},
        {Qt::Key_Home, "lineStartToggle"}, {S + Qt::Key_Home, "lineStartToggleExtend"}, {C + Qt::Key_Home, "documentStart"}, {C + S + Qt::Key_Home, "documentStartExtend"},
        {Qt::Key_End, "lineEnd"}, {S + Qt::Key_End, "lineEndExtend"}, {C + Qt::Key_End, "documentEnd"}, {C + S + Qt::Key_End, "documentEndExtend"},
        {Qt::Key_PageUp, "pageUp"}, {S + Qt::Key_PageUp, "pageUpExtend"}, {A + Qt::Key_PageUp, "topOfWindow"}, {A + S + Qt::Key_PageUp, "topOfWindowExtend"},
        {Qt::Key_PageDown, "pageDown"}, {S + Qt::Key_PageDown, "pageDownExtend"}, {A + Qt::Key_PageDown, "bottomOfWindow"}, {A + S + Qt::Key_PageDown, "bottomOfWindowExtend"},
        {Qt::Key_Return, "enter"}, {Qt::Key_Enter, "enter"},
        {C + Qt::Key_Return, "breakLine"}, {C + Qt::Key_Enter, "breakLine"},
        {C + S + Qt::Key_Return, "insertLineAbove"}, {C + S + Qt::Key_Enter, "insertLineAbove"},
        {S + Qt::Key_Return, "insertLineBelow"}, {S + Qt::Key_Enter, "insertLineBelow"},
        {C + Qt::Key_A, "selectAll"}, {C + Qt::Key_E, "viMode"}, {C + Qt::Key_F8, "selectLine"},
        {Qt::Key_Insert, "overwriteToggle"},
        {Qt::Key_Backspace, "deleteBack"}, {S + Qt::Key_Backspace, "deleteBack"}, {Qt::Key_Delete, "deleteForward"},
        {C + Qt::Key_Backspace, "deleteWordLeft"}, {C + Qt::Key_Delete, "deleteWordRight"},
        {A + S + Qt::Key_Right, "lineIndent"}, {A + S + Qt::Key_Left, "lineOutdent"},
        {Qt::Key_Tab, "tab"}, {Qt::Key_Backtab, "backtab"}, {S + Qt::Key_Tab, "backtab"}, {S + Qt::Key_Backtab, "backtab"},
        {C + Qt::Key_B, "selectBlock"},
        {Qt::Key_F3, "findNext"}, {S + Qt::Key_F3, "findPrev"}, {C + Qt::Key_F3, "findNextSelected"}, {C + S + Qt::Key_F3, "findPrevSelected"},
        {C + Qt::Key_G, "gotoLine"}, {C + Qt::Key_I, "findIncremental"},
        {C + Qt::Key_PageDown, "findNextFunction"}, {C + Qt::Key_PageUp, "findPrevFunction"},
        {C + Qt::Key_BracketRight, "matchDelimiter"}, {C + 0x1D, "matchDelimiter"}, {C + S + Qt::Key_BracketRight, "matchDelimiterExtend"},
        {C + Qt::Key_Insert, "copy"}, {C + Qt::Key_C, "copy"},
        {S + Qt::Key_Delete, "cut"}, {C + Qt::Key_X, "cut"},
        {S + Qt::Key_Insert, "paste"}, {C + Qt::Key_V, "paste"},
        {C + S + Qt::Key_X, "cutAppend"},
        {C + Qt::Key_Z, "undo"}, {C + Qt::Key_Y, "redo"},
        {C + S + Qt::Key_Delete, "cutMarked"},
        {C + S + Qt::Key_Semicolon, "columnize"},
    };
    for (const auto &e : standard)
        m_standardKeyMap.insert(e.key, QByteArray(e.slot));
    // Plain letters are commands here, so they are kept apart from the map boundSlot reads, where
    // they would stop being typed.
    const struct {
        int key;
        const char *slot;
    } vi[] = {
        {Qt::Key_Left, "charLeft"}, {Qt::Key_Space, "charRight"}, {Qt::Key_Right, "charRight"},
        {Qt::Key_Down, "lineDown"}, {Qt::Key_J, "lineDown"}, {Qt::Key_Up, "lineUp"}, {Qt::Key_K, "lineUp"},
        {Qt::Key_0, "lineStart"}, {Qt::Key_AsciiCircum, "lineStartFirstNonSpace"}, {S + Qt::Key_G, "gotoLine"},
        {C + Qt::Key_F, "pageDown"}, {C + S + Qt::Key_F, "pageDownExtend"}, {C + Qt::Key_B, "pageUp"}, {C + S + Qt::Key_B, "pageUpExtend"},
        {Qt::Key_H, "charLeftNoWrap"}, {Qt::Key_L, "charRightNoWrap"}, {Qt::Key_B, "wordLeft"}, {Qt::Key_W, "wordRight"},
        {Qt::Key_U, "undo"}, {Qt::Key_X, "deleteForward"}, {S + Qt::Key_H, "topOfWindow"}, {S + Qt::Key_L, "bottomOfWindow"},
        {S + Qt::Key_4, "lineEnd"}, {C + Qt::Key_Home, "documentStart"}, {C + S + Qt::Key_Home, "documentStartExtend"},
        {Qt::Key_End, "lineEnd"}, {S + Qt::Key_End, "lineEndExtend"}, {C + Qt::Key_End, "documentEnd"},
        {C + S + Qt::Key_End, "documentEndExtend"}, {Qt::Key_PageUp, "pageUp"}, {S + Qt::Key_PageUp, "pageUpExtend"},
        {Qt::Key_A, "wordLeftEnd"}, {S + Qt::Key_A, "wordLeftEndExtend"},
    };
    for (const auto &e : vi)
        m_viKeyMap.insert(e.key, QByteArray(e.slot));
}

// ---------------------------------------------------------------------------------------------
// Files

namespace {

using B = OmbrelMessageBox;

QString branding()
{
    return QString::fromUtf8(Get_OMBREL_BRANDING());
}

QWidget *activeWindow()
{
    return QApplication::activeWindow();
}

// Writable for this process and not stripped of every write bit: a file made read-only on
// purpose counts as read-only also for a superuser, whom the kernel would let write it.
bool writableFile(const QFileInfo &info)
{
    return info.isWritable() && (info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

} // namespace

void CodeEdit::setFileDialogs(FileDialog save, FileDialog open)
{
    s_saveDialog = std::move(save);
    s_openDialog = std::move(open);
}

void CodeEdit::setFilename(const Path &pathIn, bool named)
{
    // A copy is polished, so the caller's path stays as it was.
    Path path = pathIn;
    path.polishOsPath();
    m_path = path;
    // An unnamed document has a placeholder path, and save() then asks for a real one.
    m_named = named;
    // Both belonged to the previous name's language; they have to be set again after a change of
    // name.
    setParser(nullptr);
    setSyntaxChecker(nullptr);
    setCaption(QFileInfo(path.osPathQString()).fileName());
}

void CodeEdit::warning(const QString &title, const QString &text)
{
    emit message(text);
    B::popup(B::Critical, activeWindow(), branding(), title, text, B::Ok | B::Default);
}

bool CodeEdit::load(const Path &path, const QString &codecName)
{
    // Set before the load, which checks the codec and decodes with it. An empty name stands for
    // the default.
    setCodecName(codecName.isEmpty() ? QStringLiteral("Default") : codecName);
    return load(path);
}

// Everything that can refuse the file without harm comes first: opening, size and codec. Up to
// there the document shown keeps its text and name. After that the name, the file's stamp and the
// write state are set, and the bytes are decoded.
bool CodeEdit::load(const Path &path)
{
    m_needsParsing = true;
    const QString os = path.osPathQString();
    QFile file(os);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = QStringLiteral("Can't open %1 for reading").arg(os);
        emit message(text);
        B::popup(B::Critical, activeWindow(), branding(), QStringLiteral("Can't read file"), text, B::Ok | B::Default);
        return false;
    }
    // Asked before reading, so a huge file is not brought into memory just to be refused; the read
    // below is bounded by the same limit.
    if (file.size() > maxFileSize) {
        const QString text = QStringLiteral("'%1': the file is too large to edit (%2 bytes; the limit is %3)")
                                 .arg(os).arg(file.size()).arg(maxFileSize);
        emit message(text);
        B::popup(B::Critical, activeWindow(), branding(), QStringLiteral("Can't read file"), text, B::Ok | B::Default);
        return false;
    }
    const QByteArray bytes = file.read(maxFileSize);
    file.close();
    if (!CodeEditFile::codecExists(codecName()))
        return false;
    // The file shown read again (changed outside): its lines' marks and the caret follow the
    // change instead of starting over. A first load (a name given, no text read yet) starts at
    // the top.
    const bool reload = !m_path.isEmpty() && m_path.osPathQString() == path.osPathQString() && fileTime().isValid();
    setFilename(path, true);
    recordFileStamp(os);
    setModState(writableFile(QFileInfo(os)) ? Writable : ReadOnlyFile, true);
    bool inconsistent = false;
    try {
        if (!(reload ? reloadBytes(bytes, s_defaultCodec, &inconsistent) : loadBytes(bytes, s_defaultCodec, &inconsistent)))
            return false;
    } catch (const std::bad_alloc &) {
        // Below the limit, yet more than this machine's memory holds now.
        clear();
        const QString text = QStringLiteral("'%1': the file is too large to edit in the memory there is (%2 bytes)")
                                 .arg(os).arg(bytes.size());
        emit message(text);
        B::popup(B::Critical, activeWindow(), branding(), QStringLiteral("Can't read file"), text, B::Ok | B::Default);
        return false;
    }
    if (inconsistent)
        B::popup(B::Warning, nullptr, QStringLiteral("Code Editor"), QStringLiteral("Inconsistent line endings"),
                 QStringLiteral("This file %1 has inconsistent line endings; all line endings have been changed to native line endings")
                     .arg(os),
                 B::Ok | B::Default);
    progress(QString(), -1);
    linesChanged();
    update();
    emit finished();
    indexFile();
    return true;
}

void CodeEdit::spotlightFind(const QString &text, const SpotlightVisited &visited) const
{
    // Without a receiver or a path there is nothing to report.
    if (!visited || m_path.isEmpty())
        return;
    // Capitals do not matter, and the text may stand anywhere in the file's name; the folders are
    // not searched.
    if (!m_path.fileName().toLower().contains(text.toLower()))
        return;
    const QString path = m_path.canonicalPathQString();
    visited(Bookmark(path, -1, -1, path, Bookmark::Find, GradientFill::NoFill, 0, QStringLiteral("Open Editors"), 0));
}

bool CodeEdit::checkEncoding(bool ask)
{
    // No question when every character can be encoded. With ask false the answer is a plain no;
    // with it true the user may save at a loss, and both Enter and Escape cancel.
    if (canEncodeText())
        return true;
    if (!ask)
        return false;
    return B::popup(B::Warning, this, branding(), QStringLiteral("Possible loss when encoding document"),
                    QStringLiteral("This document contains characters that cannot be represented using the encoding "
                                   "'%1'.\n\nDo you want to save the document anyway?")
                        .arg(codecName()),
                    B::Save, B::Cancel | B::Default | B::Escape)
        == B::Save;
}

bool CodeEdit::saveFile(const QString &osPath, QString *error)
{
    const QByteArray bytes = fileBytes();
    if (!CodeEditFile::writeFile(osPath, bytes, error))
        return false;
    // The size is read back from the disk, as written with the line ends and encoding of the file.
    setSizeInBytes(QFileInfo(osPath).size());
    return true;
}

bool CodeEdit::createBackupFiles(const Path &path, QString *error)
{
    return CodeEditFile::keepBackups(path.osPathQString(), s_backupDepth, error);
}

bool CodeEdit::keepBackupsBeforeSaving(const Path &path)
{
    QString reason;
    if (createBackupFiles(path, &reason))
        return true;
    // Saved without its backup, the file's last version would be gone for good: nothing is
    // saved, the edits stay in the editor, and the user is told why.
    const QString os = path.osPathQString();
    const QString text = QStringLiteral("Can't keep a backup of %1").arg(os);
    emit message(text);
    B::popup(B::Critical, activeWindow(), branding(), QStringLiteral("Can't write file"),
             text + QStringLiteral("\n\n") + reason
                 + QStringLiteral("\n\nThe file was not saved. Free some space, or set \"Backup File Depth\" to 0 "
                                  "to save without backups."),
             B::Ok | B::Default);
    return false;
}

// Writes the bytes and, for the document's own file, settles its state. The stamp is taken right
// after writing, or the editor's own save would look like a change from outside. The modified flag
// is cleared after a successful write only.
bool CodeEdit::saveTo(const Path &path, bool copy)
{
    const QString os = path.osPathQString();
    QString reason;
    if (!saveFile(os, &reason)) {
        const QString text = QStringLiteral("Can't open %1 for writing").arg(os);
        emit message(text);
        B::popup(B::Critical, activeWindow(), branding(), QStringLiteral("Can't write file"),
                 reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason, B::Ok | B::Default);
        return false;
    }
    if (!copy) {
        // A copy saved elsewhere says nothing of this document's own file.
        recordFileStamp(os);
        resetModified();
        setModState(Writable, true);
    }
    update();
    return true;
}

// The answer is Yes to read the file again, Overwrite to keep the edits, or Cancel, which is also
// what Enter and Escape give, so neither version is lost by a hasty key.
int CodeEdit::askAboutOutsideChange(QWidget *parent, const QString &osPath)
{
    const QString ide = QString::fromLatin1(Get_OMBREL_NAME());
    return B::popup(B::Warning, parent, branding(), QStringLiteral("File modified externally"),
                    osPath + QStringLiteral("\n\nThis file has been changed by another program since ") + ide
                        + QStringLiteral(" read it, and it has edits that are not saved.\n\nDo you want ") + ide
                        + QStringLiteral(" to re-load this file (the edits are lost) or to overwrite the other "
                                         "program's changes with the edits?"),
                    B::Yes, B::Overwrite, B::Cancel | B::Default | B::Escape);
}

// Each question may end the save, and all of them come before the first write. True means that the
// text is in the file; close() and saveAndClose() depend on that.
bool CodeEdit::save()
{
    if (!m_named)
        return saveAs();
    if (!checkEncoding(true))
        return false;
    const QString os = m_path.osPathQString();
    // Goes round again after the protection is lifted, so the file is looked at anew before it is
    // written. A file that does not exist yet passes at once.
    for (;;) {
        const QFileInfo info(os);
        if (!info.exists() || writableFile(info))
            break;
        const int answer = B::popup(
            B::Warning, this, branding(), QStringLiteral("File is write protected"),
            QStringLiteral("The file ") + os
                + QStringLiteral(" cannot be saved because it is write-protected.\n\nYou can either save the file in a "
                                 "different location, or you can attempt to\nremove the write-protection and overwrite "
                                 "the file in its current location."),
            B::SaveAs | B::Default, B::Overwrite, B::Cancel | B::Escape);
        if (answer == B::SaveAs)
            return saveAs();
        if (answer != B::Overwrite)
            return false;
        toggleReadOnly();
        // The permission change can be refused, for instance for a file of another user; going on
        // would ask the same question without end.
        if (!writableFile(QFileInfo(os)))
            return false;
    }
    // The activation check misses a change made while the window stays active (a build step,
    // a checkout in a terminal beside it): every save looks again.
    if (changedOnDisk(os)) {
        const int answer = askAboutOutsideChange(this, os);
        // Whatever the answer, this change has been dealt with and is not to be asked about again.
        noteOutsideChangeAnswered(os);
        if (answer == B::Yes) {
            load(m_path);
            // The text now comes from the disk: nothing was saved, and the caller must not go on
            // as if it were.
            return false;
        }
        if (answer != B::Overwrite)
            return false;
    }
    // After all questions, so a cancelled save does not push out the oldest backup; before the
    // write, because the backup is of the file as it still is.
    if (!keepBackupsBeforeSaving(m_path))
        return false;
    if (!saveTo(m_path, false))
        return false;
    emit saved(this);
    emit finished();
    return true;
}

bool CodeEdit::saveAs(const Path &path)
{
    // Tests that the target can be written while the document is still untouched.
    if (!QTx::QCheckedFile::openCheck(path.osPathQString(), QIODevice::WriteOnly))
        return false;
    if (!keepBackupsBeforeSaving(path))
        return false;
    const Path previous = m_path;
    const bool wasNamed = m_named;
    setFilename(path, true);
    if (!saveTo(path, false)) {
        m_path = previous;
        m_named = wasNamed;
        setCaption(QFileInfo(previous.osPathQString()).fileName());
        return false;
    }
    emit saved(this);
    emit renamed(this);
    emit finished();
    return true;
}

bool CodeEdit::saveCopyAs(const Path &path)
{
    if (!QTx::QCheckedFile::openCheck(path.osPathQString(), QIODevice::WriteOnly))
        return false;
    // As a copy: the document keeps its own name, and its modified flag and file stamp are left as
    // they are.
    if (!saveTo(path, true))
        return false;
    emit saved(this);
    emit renamed(this);
    emit finished();
    return true;
}

QString CodeEdit::askFile(bool save, QWidget *parent, const QString &start)
{
    // The dialogs installed by setFileDialogs come first; Qt's own are used when none is set.
    if (save && s_saveDialog)
        return s_saveDialog(parent, start);
    if (!save && s_openDialog)
        return s_openDialog(parent, start);
    return save ? QFileDialog::getSaveFileName(parent, QString(), start) : QFileDialog::getOpenFileName(parent);
}

// Asks until the name is new or writable, so an existing read-only file cannot be chosen.
// Cancelling either box gives an empty string, which the callers take as "do not save".
static QString askSaveName(QWidget *parent, const QString &start, const std::function<QString(QWidget *, const QString &)> &ask)
{
    for (;;) {
        const QString name = ask(parent, start);
        if (name.isEmpty())
            return QString();
        const QFileInfo info(name);
        if (!info.exists() || writableFile(info))
            return name;
        if (OmbrelMessageBox::popup(OmbrelMessageBox::Warning, parent, branding(), QStringLiteral("Write to read-only file"),
                                    info.absoluteFilePath()
                                        + QStringLiteral("\n\nThis file exists and is read-only. Please use a different filename."),
                                    OmbrelMessageBox::Ok | OmbrelMessageBox::Default,
                                    OmbrelMessageBox::Cancel | OmbrelMessageBox::Escape)
            == OmbrelMessageBox::Cancel)
            return QString();
    }
}

bool CodeEdit::saveAs()
{
    // Asked before the file name, so the user does not choose one in vain.
    if (!checkEncoding(true))
        return false;
    const QString name = askSaveName(this, m_named ? m_path.osPathQString() : QString(),
                                     [](QWidget *w, const QString &start) { return askFile(true, w, start); });
    return !name.isEmpty() && saveAs(Path(name));
}

bool CodeEdit::saveCopyAs()
{
    if (!checkEncoding(true))
        return false;
    const QString name = askSaveName(this, m_named ? m_path.osPathQString() : QString(),
                                     [](QWidget *w, const QString &start) { return askFile(true, w, start); });
    return !name.isEmpty() && saveCopyAs(Path(name));
}

bool CodeEdit::saveAndClose()
{
    if (!save())
        return false;
    // Deleted by the event loop, since the call may come from one of the editor's own actions.
    deleteLater();
    return true;
}

bool CodeEdit::close(bool alsoDelete)
{
    if (modified()) {
        const QString name = m_named ? QFileInfo(m_path.osPathQString()).fileName() : windowTitle();
        const int answer = B::popup(B::Critical, this, branding(), QStringLiteral("File %1 is modified").arg(name),
                                    QStringLiteral("Do you want to save the changes made to %1?").arg(m_path.osPathQString()),
                                    B::Yes | B::Default, B::No, B::Cancel | B::Escape);
        // A save that fails or is cancelled keeps the window open, so the edits are not lost with
        // it. Answering No closes without saving.
        if (answer == B::Cancel || (answer == B::Yes && !save()))
            return false;
    }
    // Set after the questions; set earlier it would still be there after a cancelled close.
    if (alsoDelete)
        setAttribute(Qt::WA_DeleteOnClose);
    return QWidget::close();
}

void CodeEdit::insertFile()
{
    if (!okToModify())
        return;
    const QString name = askFile(false, this, QString());
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString text = QStringLiteral("Can't open %1 for reading").arg(name);
        emit message(text);
        B::popup(B::Critical, activeWindow(), branding(), QStringLiteral("Can't read file"), text, B::Ok);
        return;
    }
    QTextStream in(&file);
    QStringList lines;
    // Reading by lines drops the file's own line ends; the pieces are joined with plain line
    // feeds, the form the editor's text uses.
    while (!in.atEnd())
        lines.append(in.readLine());
    const QString text = lines.join(QLatin1Char('\n'));
    insertFileText(text);
    if (!text.isEmpty())
        sendMessage(QStringLiteral("Inserted from file '%1'").arg(name));
}

void CodeEdit::gotoLine()
{
    bool ok = false;
    const int line = QInputDialog::getInt(this, QStringLiteral("Go To Line"), QStringLiteral("Enter line number"),
                                          caret().line + 1, 1, lineCount() + 1, 1, &ok);
    // The keyboard comes back to this editor, whatever had it before the box (a popup that
    // opened the file, a tool window): the next key, F9 on the line reached, acts here. The
    // window manager may leave the main window inactive once the box is gone.
    if (QWidget *top = window(); top && top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    setFocus(Qt::OtherFocusReason);
    if (ok)
        gotoLine(line, -1);
}

void CodeEdit::putCursorOn(const QString &text)
{
    // The caret is hidden at its old place and shown at the new one, and stays hidden when it was
    // so before, as in an editor without the focus.
    const bool shown = m_caretWanted;
    setCaretVisible(false, caret());
    CodeEditCore::putCursorOn(text);
    setCaretVisible(shown, caret());
}

void CodeEdit::putCursorOn(int pos, int len)
{
    const bool shown = m_caretWanted;
    setCaretVisible(false, caret());
    CodeEditCore::putCursorOn(pos, len);
    setCaretVisible(shown, caret());
}

// ---------------------------------------------------------------------------------------------
// Breakpoints, clipboard, beep

bool CodeEdit::canToggleBreakpointEnable() const
{
    // States 0 and 1 are those without a breakpoint, as in toggleBreakpoint. The unsigned
    // comparison makes a negative state count as greater than 1.
    return unsigned(breakpointState(caret().line, nullptr)) > 1;
}

void CodeEdit::deleteBreakpoint()
{
    setBreakpointState(caret().line, NoBreakpoint);
    update();
}

void CodeEdit::toggleBreakpoint()
{
    const unsigned state = unsigned(breakpointState(caret().line, nullptr));
    setBreakpointState(caret().line, state < 2 ? BreakpointActive : NoBreakpoint);
    update();
}

void CodeEdit::toggleBreakpointEnable()
{
    const int state = breakpointState(caret().line, nullptr);
    // Any state but the active one becomes active.
    setBreakpointState(caret().line, state == BreakpointActive ? BreakpointInactive : BreakpointActive);
    update();
}

QString CodeEdit::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void CodeEdit::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void CodeEdit::beep()
{
    QApplication::beep();
}

// ---------------------------------------------------------------------------------------------
// Mouse, drag and drop, tips

void CodeEdit::mouseCancelCurrentOperation()
{
    // The test is a range, so the three selecting modes must stay next to each other in the
    // enumeration. A drag of text in progress is not ended here.
    if (m_mouseMode >= MouseCharacters && m_mouseMode <= MouseLines) {
        m_mouseTimer.stop();
        m_mouseMode = MouseNone;
    }
}

void CodeEdit::mousePressEvent(QMouseEvent *event)
{
    // The completion list is no popup window that closes on an outside click by itself.
    clearSuggestion(true);
    m_mousePoint = event->position().toPoint();
    const CodeBufferPosition P = pointToCursorPosition(m_mousePoint);
    switch (event->button()) {
    case Qt::LeftButton: {
        // Kept until the release, which must not treat a click that began in the margin as the end
        // of a selection.
        m_marginPress = m_mousePoint.x() < marginWidth();
        if (m_marginPress) {
            marginClick(event);
            return;
        }
        // Before anything deselects: a press on selected text may start a drag and needs the
        // selection whole.
        if (s_allowDragDropEditing && isInSelection(P)) {
            dragSelectionOut();
            return;
        }
        if (event->modifiers() == Qt::ControlModifier && event->buttons() == Qt::LeftButton) {
            controlClick(event);
            return;
        }
        beginUpdate(KeepView);
        m_mouseMode = MouseCharacters;
        m_mouseMoved = false;
        int close = 0;
        if (event->modifiers() & Qt::ShiftModifier) {
            // Shift extends from where the caret was when nothing is selected yet, and from the
            // existing anchor otherwise. The anchor has to be set before the caret moves.
            if (!selecting())
                setAnchor(0, caret());
            setCaret(P, false);
            close = Extend | RepaintAll;
        } else {
            deselect();
            setCaret(P, false);
            // Leaves an empty selection for the mouse to open. A click without a drag ends with
            // both anchors equal, and the release drops it.
            setAnchor(0, caret());
        }
        m_mouseTimer.start();
        endUpdate(close);
        break;
    }
    case Qt::RightButton:
        beginUpdate(KeepView);
        setCaret(P, false);
        endUpdate();
        break;
    case Qt::MiddleButton:
        if (s_pasteOnMiddleButton)
            paste();
        break;
    default:
        break;
    }
}

void CodeEdit::dragSelectionOut()
{
    auto *data = new QMimeData;
    data->setText(getSelectedText());
    m_mouseMode = MouseDragging;
    m_mouseMoved = false;
    Qt::DropAction action;
    if (s_dragStarter) {
        // The starter gives back the action and leaves the data to this function. QDrag, on the
        // other way, owns the data it is given.
        action = s_dragStarter(this, data);
        delete data;
    } else {
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }
    // A drop inside this editor has reset the mode in dropEvent and moved the text itself. The
    // mode still being set means the text went elsewhere, and what was moved is deleted here.
    if (action == Qt::MoveAction && m_mouseMode == MouseDragging) {
        setCaret(m_dragStart, false);
        deleteSelectedText();
    }
    if (m_mouseMode == MouseDragging) {
        deselect();
        m_mouseMode = MouseNone;
    }
}

void CodeEdit::mouseMoveEvent(QMouseEvent *event)
{
    m_mousePoint = event->position().toPoint();
    m_mouseMoved = true;
    // Over the margin or outside, the pointer's shape is all that changes here; its place is
    // already stored, and the timer goes on extending the selection from it.
    if (m_mousePoint.x() < marginWidth() || m_mousePoint.x() >= width() || m_mousePoint.y() >= height()) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const CodeBufferPosition P = pointToCursorPosition(m_mousePoint);
    if (s_allowDragDropEditing && isInSelection(P) && m_mouseMode == MouseNone)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(m_settings.ibeamCursor ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (event->modifiers() == Qt::ControlModifier)
        controlMove(event);
    if (selecting() && m_mouseMode != MouseNone && m_mouseMode != MouseDragging) {
        // Where the test says yes the step is left to the timer, so the speed of scrolling does
        // not depend on how many move events arrive. Otherwise the selection follows at once.
        if (testCaretVisible(P, false, true))
            return;
        mouseTick();
    }
}

void CodeEdit::mouseTick()
{
    // The timer runs from the press on; without this test the hand's pause on a click would
    // already count as a drag.
    if (!m_mouseMoved)
        return;
    CodeBufferPosition P = pointToCursorPosition(m_mousePoint);
    P.line = std::max(0, P.line);
    P.column = std::max(0, P.column);
    // The old anchors are kept to find out at the end whether the selection has changed; when it
    // has not, the repaint of everything is saved.
    const CodeBufferPosition a0 = anchor(0), a1 = anchor(1);
    beginUpdate();
    switch (m_mouseMode) {
    case MouseCharacters:
        setCaret(P, false);
        setAnchor(1, caret());
        break;
    case MouseWords: {
        // The word first double-clicked stays selected in either direction, and the other end
        // grows by whole words. In "one two three", with "two" at 4 to 7, a drag to column 9
        // selects 4 to 13 and a drag to column 1 selects 0 to 7.
        const CodeBufferPosition wmin = std::min(m_wordFirst, m_wordSecond), wmax = std::max(m_wordFirst, m_wordSecond);
        const QString text = m_buffer.text(P.line);
        if (P < wmin) {
            if (isWordChar(charAt(P)))
                while (P.column > 0 && isWordChar(text.at(P.column - 1)))
                    --P.column;
            setCaret(P, false);
            setAnchor(0, caret());
            setAnchor(1, wmax);
        } else if (wmax < P) {
            if (isWordChar(charAt(P)))
                while (P.column < text.size() && isWordChar(text.at(P.column)))
                    ++P.column;
            setCaret(P, false);
            setAnchor(0, wmin);
            setAnchor(1, caret());
        } else {
            setCaret(wmax, false);
            setAnchor(0, wmin);
            setAnchor(1, wmax);
        }
        break;
    }
    case MouseLines: {
        const CodeBufferPosition A = a0;
        setCaret(P, false);
        if (P < A) {
            setAnchor(0, {A.line, int(m_buffer.text(A.line).size())});
            setAnchor(1, {caret().line, 0});
        } else {
            setAnchor(0, {A.line, 0});
            setAnchor(1, {caret().line + 1, 0});
        }
        break;
    }
    default:
        break;
    }
    endUpdate(anchor(0) != a0 || anchor(1) != a1 ? RepaintAll : 0);
}

void CodeEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_mousePoint = event->position().toPoint();
    m_marginPress = m_mousePoint.x() < marginWidth();
    if (m_marginPress) {
        marginClick(event);
        return;
    }
    beginUpdate();
    setCaret(pointToCursorPosition(m_mousePoint), false);
    const int line = caret().line;
    const QString text = m_buffer.text(line);
    const int k = caret().column;
    // Behind the text or on a blank the whole line is taken, and a drag that follows goes on by
    // lines.
    if (k >= text.size() || text.at(k).isSpace()) {
        selectLine();
        m_mouseMode = MouseLines;
    } else {
        // One character to begin with, so a double click on a bracket or operator selects just
        // that; a word character widens it both ways.
        int s = k, e = k + 1;
        if (isWordChar(text.at(k))) {
            while (s > 0 && isWordChar(text.at(s - 1)))
                --s;
            while (e < text.size() && isWordChar(text.at(e)))
                ++e;
        }
        beginUpdate();
        setAnchor(0, {line, s});
        setAnchor(1, {line, e});
        setCaret({line, e}, false);
        endUpdate(RepaintAll);
        m_mouseMode = MouseWords;
        // Kept for mouseTick, which moves the anchors but must know the word the drag began on.
        m_wordFirst = anchor(0);
        m_wordSecond = anchor(1);
    }
    // Until the mouse really moves, the timer leaves the selection just made alone.
    m_mouseMoved = false;
    m_mouseTimer.start();
    endUpdate(RepaintAll);
}

void CodeEdit::mouseReleaseEvent(QMouseEvent *event)
{
    m_mousePoint = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (!m_marginPress) {
        // A press without a drag leaves an empty selection, which would otherwise count as one and
        // suppress the caret line's highlight.
        if (selecting() && anchor(0) == anchor(1)) {
            deselect();
        } else if (selecting()) {
            if (s_copyOnMouseSelect)
                CodeEditCore::copy(false);
            showMiniPalette(mapToGlobal(m_mousePoint));
        } else {
            setCaretVisible(true, caret());
        }
    }
    if (m_mouseMode >= MouseCharacters && m_mouseMode <= MouseLines) {
        m_mouseTimer.stop();
        m_mouseMode = MouseNone;
    }
}

void CodeEdit::marginClick(QMouseEvent *event)
{
    // The line comes from the height alone; a click in the margin is left of column 0, which is
    // clipped.
    const int L = pointToCursorPosition(event->position().toPoint()).line;
    const int s = breakpointState(L, nullptr);
    if (event->modifiers() & Qt::ControlModifier) {
        // With Control, 0 and 1 set a breakpoint, 2 and 3 change places, that is active and
        // inactive, and any other state stays. A plain click sets one where there is none and
        // removes any other.
        const int n = (s == 0 || s == 1) ? 2 : s == 2 ? 3 : s == 3 ? 2 : s;
        setBreakpointState(L, BreakpointState(n));
    } else {
        setBreakpointState(L, (s == 0 || s == 1) ? BreakpointActive : NoBreakpoint);
    }
    update();
}

void CodeEdit::setDragCaret(bool on)
{
    // The caret is wiped before the flag changes and shown after it, so both drawings are made
    // under the state they belong to.
    const bool shown = m_caretWanted;
    setCaretVisible(false, caret());
    m_dragCaret = on;
    setCaretVisible(shown, caret());
}

void CodeEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    // Held for the whole drag, so that moves and the drop go by the setting as it was on entering.
    m_dragAllowed = s_allowDragDropEditing;
    if (m_dragAllowed && !m_dragCaret) {
        // The caret follows the pointer during a drag; dragSelectionOut puts it back here before
        // it deletes the moved text.
        m_dragStart = caret();
        setDragCaret(true);
    }
}

void CodeEdit::dragMoveEvent(QDragMoveEvent *event)
{
    CodeBufferPosition P = pointToCursorPosition(event->position().toPoint());
    if (!event->mimeData()->hasText() || !m_dragAllowed) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    beginUpdate();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Holding the pointer on the top row scrolls up by a line, 50 milliseconds apart at the least,
    // since move events arrive much faster. The target line goes up along with it.
    if (P.line <= topLine() && topLine() > 0 && now - m_dragScrollTime > 50) {
        scrollDown();
        P.line -= 1;
        m_dragScrollTime = now;
    }
    setCaret(P, false);
    endUpdate();
}

void CodeEdit::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_dragCaret)
        setDragCaret(false);
}

void CodeEdit::dropEvent(QDropEvent *event)
{
    if (!m_dragAllowed)
        return;
    CodeBufferPosition P = pointToCursorPosition(event->position().toPoint());
    if (m_dragCaret)
        setDragCaret(false);
    if (!event->mimeData()->hasText())
        return;
    const QString text = event->mimeData()->text();
    event->acceptProposedAction();
    // A mode other than none means the text was dragged from this same editor. Resetting it tells
    // dragSelectionOut, still waiting for its drag to end, that the move is done.
    if (m_mouseMode != MouseNone) {
        m_mouseMode = MouseNone;
        // Dropped on itself: the selection is closed and the text stays as it is.
        if (isInSelection(P)) {
            deselect();
            m_dragStart = caret();
            return;
        }
        const bool move = event->dropAction() == Qt::MoveAction;
        if (move) {
            beginUpdate(0, IconMove);
            const CodeBufferPosition S = selection().start(), E = selection().end();
            if (S < P) {
                if (P.line == E.line)
                    P = {S.line, S.column + P.column - E.column};
                else if (P.line > E.line)
                    P.line -= E.line - S.line;
            }
            deleteSelectedText();
        } else {
            beginUpdate(0, IconCopy);
        }
        setCaret(P, false);
        // The caret ends behind the inserted text, so with the anchor here the text stays selected
        // after the drop.
        setAnchor(0, caret());
        if (okToModify()) {
            beginUpdate();
            insertText(caret(), text, true);
            endUpdate(RepaintAll);
        }
        endUpdate(Extend);
    } else {
        beginUpdate(0, IconPaste);
        setCaret(P, false);
        if (okToModify()) {
            beginUpdate();
            insertText(caret(), text, true);
            endUpdate(RepaintAll);
        }
        endUpdate();
    }
    m_dragStart = caret();
}

void CodeEdit::appendClientTooltip(const QString &text)
{
    // Several listeners may answer one request; each gets a line of its own.
    if (m_tipText.isEmpty())
        m_tipText = text;
    else
        m_tipText += QLatin1Char('\n') + text;
}

bool CodeEdit::maybeTip(const QPoint &point)
{
    m_tipText.clear();
    // Tips belong to the IDE's windows: an editor elsewhere (a dialog's preview) shows none.
    if (!qobject_cast<QMainWindow *>(window()))
        return false;
    const int margin = marginWidth();
    if (point.x() < margin) {
        const int L = pointToBufferPosition(point).line;
        // The listeners answer through appendClientTooltip during this call, so they have to be
        // connected directly: the text is looked at on the next line.
        emit marginTipRequested(this, L);
        if (m_tipText.isEmpty())
            return false;
        // The tip stays up while the pointer is within this row of the margin and goes when it
        // leaves.
        QToolTip::showText(mapToGlobal(point), m_tipText, this, QRect(0, (L - topLine()) * m_lineHeight, margin, m_lineHeight));
        return true;
    }
    const CodeBufferPosition P = pointToCursorPosition(point);
    const QString text = m_buffer.text(P.line);
    CodeBufferPosition from, to;
    const CodeEditSelection s = selection();
    // A selection on one line goes before the word, so that a whole expression can be asked about,
    // such as a member of a structure.
    if (isInSelection(P) && s.start().line == s.end().line) {
        from = s.start();
        to = s.end();
    } else if (P.column < text.size() && isWordChar(text.at(P.column))) {
        int a = P.column, b = P.column;
        while (a > 0 && isWordChar(text.at(a - 1)))
            --a;
        while (b < text.size() && isWordChar(text.at(b)))
            ++b;
        from = {P.line, a};
        to = {P.line, b};
    } else {
        return false;
    }
    // Line numbers handed to the listeners count from 0, in both tips.
    emit dataTipRequested(this, P.line, m_buffer.text(from, to));
    if (m_tipText.isEmpty())
        return false;
    const int x1 = margin + screenPositionToPointX(screenPositionOf(from));
    const int x2 = margin + screenPositionToPointX(screenPositionOf(to)) - 1;
    QToolTip::showText(mapToGlobal(point), m_tipText, this, QRect(x1, (P.line - topLine()) * m_lineHeight, x2 - x1, m_lineHeight));
    return true;
}

QString CodeEdit::statusNote() const
{
    const CodeEditScreenPosition s = screenPositionOf(caret());
    // The column is that of the screen, counted from 1: behind one tab of size 4 it reads 5.
    return QStringLiteral("Ln %1 Col %2").arg(s.line + 1).arg(s.column + 1);
}

void CodeEdit::clearSuggestion(bool)
{
    if (!s_suggestionPopup)
        return;
    s_suggestionPopup->hide();
    // Deleted later because a key or click of the popup's own may have led here. The pointer is
    // cleared at once, so a second call before the deletion finds nothing.
    s_suggestionPopup->deleteLater();
    s_suggestionPopup = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Find dialogs

void CodeEdit::find()
{
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        findIncremental();
    else
        findDialog();
}

void CodeEdit::findDialog()
{
    if (!s_findDialogs)
        return;
    // The flag is true for the time the call takes and so marks the editor the dialog is working
    // on.
    m_findDialogOpen = true;
    s_findDialogs->runFindDialog(this, false);
    m_findDialogOpen = false;
}

void CodeEdit::replace()
{
    if (!s_findDialogs)
        return;
    m_findDialogOpen = true;
    s_findDialogs->runFindDialog(this, true);
    m_findDialogOpen = false;
}

void CodeEdit::findIncremental()
{
    if (recordingState() == 1 || !s_findDialogs)
        return;
    // The word the caret is on or next to is looked for, not the punctuation under it.
    const CodeEditSelection s = selection();
    // The text is worked out before the word is selected. A selection over several lines gives an
    // empty search text, since the search goes by single lines.
    QString text;
    if (!selecting() || s.first.line == s.second.line)
        text = editorsearch::searchText(*this);
    if (!selecting())
        selectWord();
    s_findDialogs->showIncrementalFind(this, text);
}

void CodeEdit::findMethodOrInclude(bool methods)
{
    if (recordingState() == 1 || !s_findDialogs)
        return;
    s_findDialogs->showMethodChooser(this, methods);
}

// ---------------------------------------------------------------------------------------------
// The diagnostic popup

namespace {

QPointer<WidgetStrip> &popupPointer()
{
    // One popup for all editors. It deletes itself when closed, and the guarded pointer is null
    // from then on.
    static QPointer<WidgetStrip> popup;
    return popup;
}

} // namespace

QWidget *CodeEdit::diagnosticPopup()
{
    return popupPointer();
}

bool CodeEdit::popupDiagnosticVisible()
{
    return popupPointer() && popupPointer()->isVisible();
}

void CodeEdit::clearDiagnostic()
{
    if (WidgetStrip *popup = popupPointer()) {
        popup->hide();
        popup->deleteLater();
        popupPointer() = nullptr;
    }
}

void CodeEdit::showDiagnostic(const Bookmark &diagnostic)
{
    clearDiagnostic();
    // Levels 0 and 1 are not worth a popup; the earlier one has been taken down all the same.
    if (!s_popupDiagnostics || diagnostic.level() <= 1)
        return;
    // Both popups appear beside the caret and would cover each other.
    clearSuggestion(true);
    const CodeEditScreenPosition at = screenPositionOf(caret());
    const QPoint anchorPoint(screenPositionToPointX(at) + marginWidth(), (at.line - topLine()) * m_lineHeight);
    auto *popup = new WidgetStrip(nullptr, "DiagnosticPopup",
                                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The editor keeps the keyboard focus (its focus loss closes the popup).
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    popup->setLineWidth(1);
    popup->setMargin(3);
    popup->setBackgroundRole(QPalette::Base);
    popup->setAutoFillBackground(true);
    popupPointer() = popup;
    auto *label = new TextIconLabel(popup);
    if (s_boldPopupDiagnostics) {
        QFont f = popup->font();
        f.setWeight(QFont::Bold);
        label->setFont(f);
    }
    label->setBackgroundRole(QPalette::Base);
    QString text, category;
    splitDiagnosticTitle(diagnostic.title(), &text, &category);
    label->setText(0, text);
    label->setSpacing(3);
    const QPixmap *icon = nullptr;
    // Level 2 is information, 3 a warning, 4 and 5 errors; a higher one is shown without an icon.
    switch (diagnostic.level()) {
    case 2: icon = getSmallInfoIconPixmap(); break;
    case 3: icon = getSmallWarningIconPixmap(); break;
    case 4:
    case 5: icon = getSmallErrorIconPixmap(); break;
    default: break;
    }
    if (icon)
        label->setIconSet(0, *icon);
    popup->addWidget(label);
    if (!category.isEmpty()) {
        QFont small = popup->font();
        // Nine tenths of the popup's size, rounded down: 10 points give 9.
        small.setPointSize(int(small.pointSizeF() * 0.9));
        popup->addWidget(new OmbrelToolButton(OmbrelLinearGradient(33), OmbrelLinearGradient(33), category, popup, small));
    }
    popup->done();
    // Up and to the right of the caret, so that the line being edited stays readable.
    popup->move(mapToGlobal(anchorPoint + QPoint(20, -32)));
    popup->show();
    setFocus();
}

void CodeEdit::checkSyntax()
{
    if (!m_syntaxChecker)
        return;
    QString message;
    int line = 0, column = 0;
    if (m_syntaxChecker->check(m_buffer.text({0, 0}, fileEndPos()), &message, &line, &column, 0)) {
        emit this->message(QStringLiteral("No syntax errors detected"));
        return;
    }
    emit error(QStringLiteral("Syntax error: %1").arg(message));
    gotoLine(line - 1, -1);
    setCaret({caret().line, column - 1}, false);
}

// ---------------------------------------------------------------------------------------------
// Text-size popup

namespace {

// Guarded pointers: the sliders go with the popups they sit in, and the accessors then give null.
QPointer<QSlider> s_textSlider;
QPointer<QSlider> s_tabSlider;

} // namespace

QSlider *CodeEdit::textSizeSlider()
{
    return s_textSlider;
}

void CodeEdit::setTextSizeSlider(QSlider *slider)
{
    s_textSlider = slider;
}

QSlider *CodeEdit::tabSizeSlider()
{
    return s_tabSlider;
}

void CodeEdit::setTabSizeSlider(QSlider *slider)
{
    s_tabSlider = slider;
}

void CodeEdit::createTextSlider(const QPoint &p)
{
    auto *strip = new WidgetStrip(nullptr, "TextSizePopup", Qt::Popup | Qt::FramelessWindowHint);
    strip->setAttribute(Qt::WA_DeleteOnClose);
    strip->setMargin(3);
    strip->setFrameStyle(QFrame::Box | QFrame::Plain);
    strip->setLineWidth(1);
    strip->setBackgroundRole(QPalette::Base);
    strip->setAutoFillBackground(true);
    // The actions' pictures live in the GUI definition, above the editor: arrows stand for them.
    auto *smaller = new OmbrelToolButton(Qt::LeftArrow, strip, "EditDecreaseTextSize");
    smaller->setAutoRepeat(true);
    smaller->setAutoRaise(true);
    smaller->setToolTip(QStringLiteral("Decrease text size"));
    connect(smaller, &QToolButton::clicked, this, [this] { decreaseTextSize(); });
    auto *slider = new QSlider(Qt::Horizontal, strip);
    slider->setMinimumSize(100, 20);
    slider->setRange(6, 36);
    slider->setPageStep(3);
    // Set before the signal is connected, so that opening the popup does not set the font.
    slider->setValue(int(m_mainFont.pointSizeF()));
    // Connected by name after a look whether this editor has such a slot, which saves Qt's warning
    // at run time when it has none.
    if (metaObject()->indexOfSlot("setFontSize(int)") >= 0)
        connect(slider, SIGNAL(valueChanged(int)), this, SLOT(setFontSize(int)));
    auto *larger = new OmbrelToolButton(Qt::RightArrow, strip, "EditIncreaseTextSize");
    larger->setAutoRepeat(true);
    larger->setAutoRaise(true);
    larger->setToolTip(QStringLiteral("Increase text size"));
    connect(larger, &QToolButton::clicked, this, [this] { increaseTextSize(); });
    auto *save = new OmbrelToolButton(strip);
    save->setText(QStringLiteral("Save"));
    save->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    save->setAutoRaise(true);
    save->setToolTip(QStringLiteral("Make text size change permanent"));
    connect(save, &QToolButton::clicked, this, [this] { saveTextSize(); });
    strip->addWidget(smaller);
    strip->addSpacing(2);
    strip->addWidget(slider);
    strip->addSpacing(2);
    strip->addWidget(larger);
    strip->addSeparator();
    strip->addWidget(save);
    // The children are given the popup's own background, as tool buttons and slider would
    // otherwise show the window colour.
    for (QWidget *w : strip->findChildren<QWidget *>()) {
        w->setBackgroundRole(QPalette::Base);
        w->setAutoFillBackground(true);
    }
    strip->done();
    // Set last, when the strip is complete; whoever changes the text size elsewhere can find the
    // slider through textSizeSlider.
    s_textSlider = slider;
    strip->move(p.x() + 10, p.y() - 40);
    strip->show();
}

void CodeEdit::saveTextSize()
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return;
    popup->close();
    if (s_textSlider)
        s_textSlider->window()->deleteLater();
    s_textSlider = nullptr;
    setFont(QWidget::font());
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("CodeEdit::setFindDialogs", "language support",
           "Find, Replace, Incremental Search, Find Method and Find Include open nothing",
           [] { return CodeEdit::findDialogs() != nullptr; });
DRAVO_SEAM("CodeEdit::setFileDialogs", "editor services", "Save As and Insert File ask without the IDE's filters",
           [] { return CodeEdit::hasFileDialogs(); });
