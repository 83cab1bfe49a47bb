// The text log widget offscreen: colours of painted cells probed against the palette's formula,
// selection in colour and in inverse video, the line limit with a view that follows the end,
// drag selection with auto-scroll, wheel and copy; and pictures of it for a look.
#include "ui/docking/output/TextLogWidget.h"

#include "tests/common/TestUtil.h"
#include "ui/docking/tests/RenderSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Appends text with escape sequences to a log widget, renders it into an image and counts exactly
// coloured pixels, or drives it with mouse and wheel events and reads back its positions.
// ProbedLog's cell() turns a line and a screen column into the pixel rectangle that count() then
// searches. Two kinds of position run side by side: a TextLogPosition indexes the raw line, escape
// sequences included, while cells count what is shown. The selection colours are global, so
// SelectionColours lends them to a scope. Text has to be appended before a selection or a top line
// can refer to it.
const QString ESC = QStringLiteral("\x1b");

// Shows the selection without needing the keyboard focus, and lets the test drive the tick.
class ProbedLog : public TextLogWidget
{
public:
    ProbedLog()
    {
        QFont font = monospace();
        setFont(font);
        resize(420, 160);
    }
    static QFont monospace()
    {
        QFont font(QStringLiteral("Monospace"), 10);
        font.setStyleHint(QFont::TypeWriter);
        font.setStyleStrategy(QFont::NoAntialias); // glyph pixels are exactly the pen colour
        return font;
    }
    using TextLogWidget::setLeftColumn;
    using TextLogWidget::setTopLine;
    bool displaySelection() const override { return true; }
    void tick() { mouseTick(); }
    QImage picture()
    {
        QImage image(size(), QImage::Format_RGB32);
        render(&image);
        return image;
    }
    // The pixel rectangle of a screen cell.
    QRect cell(int line, int column) const
    {
        const QRect r = contentsRect();
        return QRect(r.left() + 2 + (column - leftColumn()) * characterWidth(),
                     r.top() + 2 + (line - topLine()) * lineSpacing(), characterWidth(), lineSpacing());
    }
};

// How many pixels of the rectangle have exactly that colour.
int count(const QImage &image, const QRect &rect, const QColor &color)
{
    // The comparison is exact, which works because the font is drawn without antialiasing: a
    // blended edge pixel would count for neither glyph nor background.
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb();
    return n;
}

QColor complement(const QColor &c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// Sets the global selection colours for the length of a scope. The initialisers read the old pair
// before the constructor's body overwrites it, and the destructor puts it back, so a later test
// does not inherit the colours. Two invalid colours ask for inverse video.
struct SelectionColours
{
    SelectionColours(const QColor &f, const QColor &b)
        : foreground(TextLogWidget::getSelectionForegroundColor()), background(TextLogWidget::getSelectionBackgroundColor())
    {
        TextLogWidget::setGlobalSelectionColors(f, b);
    }
    ~SelectionColours() { TextLogWidget::setGlobalSelectionColors(foreground, background); }
    QColor foreground, background;
};

TEST(TextLogWidget, CellsPaintInThePaletteColoursTheSequencesChoose)
{
    ProbedLog log;
    log.show();
    const QColor base = log.palette().color(QPalette::Base), text = log.palette().color(QPalette::Text);
    EXPECT_EQ(log.paletteColor(0, false), base);
    EXPECT_EQ(log.paletteColor(7, true), text);
    EXPECT_EQ(log.paletteColor(9, false), base) << "an index outside 0-7 reads as 0";
    log.setPaletteColor(9, false, Qt::green);
    EXPECT_EQ(log.paletteColor(0, false), base);

    log.append(ESC + "[31mred" + ESC + "[0m ok\n" + ESC + "[1;31mBRT" + ESC + "[0m\n" + ESC + "[44m  " +
               ESC + "[0m\tT\n" + ESC + "[4mU" + ESC + "[24m");
    EXPECT_EQ(log.lines(), 4);
    // ESC[31m takes 5 characters of the raw line and no screen column, so raw index 8 is 5 + 3 and
    // lands in column 3, just behind "red".
    EXPECT_EQ(log.buffer().screenPositionOf({0, 8}), (TextLogScreenPosition{0, 3}));
    const QImage image = log.picture();
    const struct
    {
        int line, column;
        QColor colour;
        const char *what;
    } glyphs[] = {
        {0, 0, QColor(205, 0, 0), "ESC[31m: normal-bank red"},
        {0, 4, text, "after ESC[0m: the palette's text colour"},
        {1, 0, QColor(255, 0, 0), "ESC[1;31m: bright-bank red"},
        {2, 8, text, "after a tab from column 2: column 8"},
    };
    for (const auto &g : glyphs) {
        const QRect cell = log.cell(g.line, g.column);
        // A few pixels are enough to prove the ink, as the number a glyph covers depends on the
        // installed font. The cell must show background too, or a filled block would pass.
        EXPECT_GT(count(image, cell, g.colour), 2) << g.what;
        EXPECT_GT(count(image, cell, base), 2) << g.what << ": the cell's background";
    }
    // Background 4 fills its two cells completely, nothing beyond.
    for (int column : {0, 1})
        EXPECT_EQ(count(image, log.cell(2, column), QColor(0, 0, 205)), log.characterWidth() * log.lineSpacing());
    EXPECT_EQ(count(image, log.cell(2, 2), QColor(0, 0, 205)), 0);
    // The underline: a row of the cell entirely in the text colour.
    const QRect u = log.cell(3, 0);
    bool underlined = false;
    for (int y = u.top(); y <= u.bottom(); ++y)
        underlined |= count(image, QRect(u.left(), y, u.width(), 1), text) == u.width();
    EXPECT_TRUE(underlined);
    // The margins and the rest of a row are the background.
    EXPECT_EQ(image.pixelColor(0, 0), base);
    EXPECT_EQ(count(image, log.cell(0, 30), base), log.characterWidth() * log.lineSpacing());
}

// gcc's notes come in bold cyan: on the light background of the log they are drawn in a
// darker cyan that can be read (a contrast ratio of 4.5 at least), still cyan; colours that can
// be read already (bright red) are drawn as the sequence chose them, and on a dark background
// bright cyan stays as it is.
TEST(TextLogWidget, ColoursTooFaintForTheBackgroundAreDeepened)
{
    // The WCAG contrast ratio: channels are made linear and weighted to a luminance, then the
    // lighter is divided by the darker with 0.05 added to both. Against white, full cyan gives
    // 1.05 / 0.8374, about 1.25, and full red about 4.0. Red is expected to stay untouched, so the
    // limit for deepening lies below the 4.5 that a deepened colour has to reach.
    const auto ratio = [](const QColor &a, const QColor &b) {
        const auto lum = [](const QColor &c) {
            const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        const double x = lum(a), y = lum(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    // Returns the first pixel that differs from the background, row by row. A blank cell gives an
    // invalid QColor.
    const auto inkOf = [](const QImage &image, const QRect &cell, const QColor &background) {
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y).rgb() != background.rgb())
                    return image.pixelColor(x, y);
        return QColor();
    };
    ProbedLog log;
    log.show();
    const QColor base = log.palette().color(QPalette::Base);
    ASSERT_GT(base.lightness(), 200);
    // The prefix "m.c:3:5: " has 9 characters and the sequences, ESC[K among them, take no column,
    // so the n of "note:" stands in column 9.
    log.append("m.c:3:5: " + ESC + "[01;36m" + ESC + "[Knote:" + ESC + "[m" + ESC + "[K declared here\n" + ESC +
               "[1;31mBRT" + ESC + "[0m\n");
    QImage image = log.picture();
    const QColor note = inkOf(image, log.cell(0, 9), base);
    ASSERT_TRUE(note.isValid());
    EXPECT_GE(ratio(note, base), 4.5) << note.name().toStdString();
    EXPECT_LT(note.red(), note.green());
    EXPECT_EQ(note.green(), note.blue()) << "still cyan";
    EXPECT_EQ(inkOf(image, log.cell(1, 0), base), QColor(255, 0, 0));

    // Entry 0 is the background, so this makes the log dark. Nothing is appended again: the old
    // line must get its ink from the current palette when painted, not keep a colour worked out at
    // append time.
    log.setPaletteColor(0, false, Qt::black);
    log.update();
    image = log.picture();
    EXPECT_EQ(inkOf(image, log.cell(0, 9), Qt::black), QColor(0, 255, 255));
}

TEST(TextLogWidget, SelectionInColourAndInInverseVideo)
{
    ProbedLog log;
    log.show();
    log.append(ESC + "[44m    " + ESC + "[0m\nnext");
    const QColor base = log.palette().color(QPalette::Base);
    const int area = log.characterWidth() * log.lineSpacing();
    {
        SelectionColours colours(QColor(255, 255, 255), QColor(0, 0, 128));
        log.setSelection({0, 6}, {0, 8}); // columns 1 and 2 of the blue run
        QImage image = log.picture();
        EXPECT_EQ(count(image, log.cell(0, 1), QColor(0, 0, 128)), area);
        EXPECT_EQ(count(image, log.cell(0, 0), QColor(0, 0, 205)), area);
        EXPECT_EQ(count(image, log.cell(0, 3), QColor(0, 0, 205)), area);
        // A selection that runs on into the next line highlights the fill right of the text.
        log.setSelection({0, 9}, {1, 2});
        image = log.picture();
        EXPECT_EQ(count(image, log.cell(0, 20), QColor(0, 0, 128)), area);
        EXPECT_EQ(count(image, log.cell(1, 20), base), area) << "not the fill of the last line";
    }
    {
        SelectionColours colours{QColor(), QColor()};
        // Raw 5 and 6 are columns 0 and 1, and column 2 is already outside. A selected cell shows
        // its own background with the channels flipped, so (0, 0, 205) becomes (255, 255, 50).
        log.setSelection({0, 5}, {0, 7});
        const QImage image = log.picture();
        EXPECT_EQ(count(image, log.cell(0, 0), complement(QColor(0, 0, 205))), area);
        EXPECT_EQ(count(image, log.cell(0, 2), QColor(0, 0, 205)), area);
    }
}

TEST(TextLogWidget, LineLimitKeepsTheEndInViewAndCollapsesRemovedSelection)
{
    ProbedLog log;
    log.show();
    log.setMaximumLines(100);
    log.append(QStringLiteral("keep\nme"));
    log.setSelection({0, 1}, {0, 3});
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines.append(QStringLiteral("row %1").arg(i));
    log.append("\n" + lines.join('\n'));
    EXPECT_EQ(log.lines(), 100);
    EXPECT_EQ(log.text(0), QStringLiteral("row 50"));
    EXPECT_EQ(log.text(99), QStringLiteral("row 149"));
    EXPECT_EQ(log.caret(), (TextLogPosition{99, 7}));
    EXPECT_FALSE(log.canCopy());
    EXPECT_EQ(log.buffer().anchor(0), TextLogPosition());
    ASSERT_GT(log.visibleLines(), 0);
    EXPECT_EQ(log.topLine(), 100 - log.visibleLines());
    EXPECT_TRUE(log.viewingEOF());

    // A view scrolled back keeps showing the same text as lines go.
    log.setTopLine(10);
    const QString shown = log.text(10);
    log.append(QStringLiteral("\nmore 1\nmore 2"));
    EXPECT_EQ(log.lines(), 100);
    EXPECT_EQ(log.text(log.topLine()), shown);
    EXPECT_FALSE(log.viewingEOF());

    for (int maximum : {0, -1}) {
        ProbedLog unlimited;
        unlimited.setMaximumLines(maximum);
        unlimited.append(lines.join('\n'));
        EXPECT_EQ(unlimited.lines(), 150);
    }
}

TEST(TextLogWidget, EraseDisplayClearsTheViewAndTheSelection)
{
    ProbedLog log;
    log.show();
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QStringLiteral("row %1").arg(i));
    log.append(lines.join('\n'));
    log.setSelection({1, 0}, {2, 0});
    ASSERT_GT(log.topLine(), 0);
    log.append(QStringLiteral("tail") + ESC + "[2Jfresh");
    EXPECT_EQ(log.lines(), 1);
    EXPECT_EQ(log.text(), QStringLiteral("fresh"));
    EXPECT_EQ(log.topLine(), 0);
    EXPECT_FALSE(log.canCopy());
}

TEST(TextLogWidget, DragBelowTheViewScrollsEveryTickUntilTheEnd)
{
    ProbedLog log;
    log.show();
    log.setEnsureCaretVisibleOnAppend(false);
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    log.append(lines.join('\n'));
    log.setTopLine(0);
    ASSERT_EQ(log.topLine(), 0);
    QSignalSpy changed(&log, &TextLogWidget::selectionChanged);
    const QPoint inside = log.cell(1, 2).center();
    QTest::mousePress(&log, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(log.buffer().anchor(0), (TextLogPosition{1, 2}));
    const QPoint below(inside.x(), log.height() + 3 * log.lineSpacing());
    // Built by hand, since the event must report the left button as held and a point outside the
    // widget. The scrolling itself is then driven by the ticks.
    QMouseEvent move(QEvent::MouseMove, below, log.mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&log, &move);
    std::vector<int> tops;
    for (int i = 0; i < 40 && log.topLine() < 60 - log.visibleLines(); ++i) {
        log.tick();
        tops.push_back(log.topLine());
    }
    ASSERT_GE(tops.size(), 3u);
    const int step = tops[1] - tops[0];
    EXPECT_GT(step, 0);
    // The last tick is left out, as it may have fewer lines left to scroll than a full step.
    for (size_t i = 1; i + 1 < tops.size(); ++i)
        EXPECT_EQ(tops[i] - tops[i - 1], step) << "tick " << i;
    EXPECT_EQ(log.topLine(), 60 - log.visibleLines());
    EXPECT_EQ(log.buffer().anchor(1).line, 59) << "clamped to the last line";
    EXPECT_GT(changed.count(), 3);
    QTest::mouseRelease(&log, Qt::LeftButton, Qt::NoModifier, below);
    const TextLogPosition end = log.buffer().anchor(1);
    log.tick();
    EXPECT_EQ(log.buffer().anchor(1), end);
}

TEST(TextLogWidget, WheelScrollsFourLinesPerNotchOrAPageWithAModifier)
{
    ProbedLog log;
    log.show();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QString::number(i));
    log.append(lines.join('\n'));
    log.setTopLine(100);
    // A notch is 120 units of angle delta, and a negative delta moves towards the end. So -240 is
    // two notches and 2 * 4 = 8 lines down, while with Control or Shift one notch moves by the
    // number of visible lines.
    const struct
    {
        int delta;
        Qt::KeyboardModifiers modifiers;
        int moved;
    } cases[] = {{-120, Qt::NoModifier, 4}, {120, Qt::NoModifier, -4}, {-240, Qt::NoModifier, 8},
                 {-120, Qt::ControlModifier, log.visibleLines()}, {120, Qt::ShiftModifier, -log.visibleLines()}};
    for (const auto &c : cases) {
        log.setTopLine(100);
        QWheelEvent wheel(QPointF(20, 20), log.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&log, &wheel);
        EXPECT_TRUE(wheel.isAccepted());
        EXPECT_EQ(log.topLine(), 100 + c.moved) << c.delta;
    }
}

TEST(TextLogWidget, CopyKeepsOrDropsTheSequences)
{
    ProbedLog log;
    log.append(ESC + "[31mred" + ESC + "[0m text");
    log.copy(); // nothing selected: the clipboard stays
    QApplication::clipboard()->setText(QStringLiteral("before"));
    log.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    log.selectAll();
    log.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), ESC + "[31mred" + ESC + "[0m text");
    log.setEscapeCodesUserVisible(false);
    log.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("red text"));
}

TEST(TextLogWidget, SizesAndPositionsFollowTheFont)
{
    ProbedLog log;
    log.show();
    const int cw = log.characterWidth(), ls = log.lineSpacing();
    EXPECT_EQ(cw, QFontMetrics(ProbedLog::monospace()).horizontalAdvance(QLatin1Char(' ')));
    EXPECT_EQ(log.sizeHint(), QSize(40 * cw + 2, 25 * ls + 2));
    EXPECT_EQ(log.minimumSizeHint(), QSize(40, 30));
    // The tab at column 2 reaches to column 8, so c and d stand in columns 8 and 9 and the line
    // ends at column 10, where the append leaves the caret.
    log.append(QStringLiteral("ab\tcd"));
    // One pixel past the middle of column 9 is nearer to the gap behind d, which is raw index 5.
    EXPECT_EQ(log.pointToPosition(QPoint(2 + cw * 9 + cw / 2 + 1, 2 + ls / 2)), (TextLogPosition{0, 5}));
    EXPECT_EQ(log.pointToPosition(QPoint(2 + cw * 3, 2)), (TextLogPosition{0, 3})) << "inside the tab";
    EXPECT_EQ(log.pointToPosition(QPoint(2, -1)).line, -1);
    EXPECT_EQ(log.caretPoint(), QPoint(2 + 10 * cw, 2));
}

TEST(TextLogWidget, RendersItsStates)
{
    const QString compiler =
        QStringLiteral("\x1b[01m\x1b[Kmain.c:4:19:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kexpected "
                       "expression before '\x1b[01m\x1b[K;\x1b[m\x1b[K' token\n"
                       "    4 |         return x +\x1b[01;31m\x1b[K;\x1b[m\x1b[K\n"
                       "\x1b[01m\x1b[Kmain.c:3:13:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: \x1b[m\x1b[Kunused variable\n"
                       "\x1b[01;36mnote:\x1b[0m \x1b[42m green \x1b[43m yellow \x1b[45m magenta \x1b[46m cyan \x1b[0m\n"
                       "\x1b[4munderlined\x1b[24m \x1b[1mbold\x1b[22m \x1b[32mgreen\x1b[0m\ttab\tstops\n");
    // The change is applied after the common text is in, because a selection needs existing
    // positions and a left column needs lines wider than the view.
    struct State
    {
        const char *name;
        std::function<void(ProbedLog &)> set;
    } states[] = {
        {"textlog-colours", [](ProbedLog &) {}},
        {"textlog-selection", [](ProbedLog &log) { log.setSelection({0, 20}, {2, 12}); }},
        {"textlog-scrolled", [](ProbedLog &log) {
             QStringList more;
             for (int i = 0; i < 50; ++i)
                 more.append(QStringLiteral("a long line %1 that reaches past the right edge of the view, far past").arg(i));
             log.append(more.join('\n'));
             log.setLeftColumn(5);
         }},
    };
    for (const State &state : states) {
        ProbedLog log;
        log.setFrameStyle(QFrame::Box | QFrame::Plain);
        log.resize(520, 180);
        log.show();
        log.append(compiler);
        state.set(log);
        ASSERT_TRUE(dravo::test::saveRender(&log, QString::fromLatin1(state.name)));
    }
}

} // namespace
