// Painting offscreen: margin, rows, highlights, selection, schemes, line numbers and caret,
// probed at the colours and places the rendering rules give.
#include "ide/editor/tests/EditorSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

#include "foundation/gui/TextUtilsGui.h"
#include "tests/common/TestUtil.h"

namespace {

struct SchemeGuard {
    CodeEditColorScheme saved = CodeEdit::colorScheme();
    ~SchemeGuard() { CodeEdit::setColorScheme(saved); }
};

CodeEditColorScheme schemeNamed(const QString &name)
{
    for (const CodeEditColorScheme &s : CodeEdit::colorSchemes())
        if (s.name == name)
            return s;
    ADD_FAILURE() << "no scheme " << name.toStdString();
    return {};
}

// A colour as a pixel holds it (8 bits a channel).
QColor rgb(const QColor &c)
{
    return QColor(c.rgb());
}

// Text without anti-aliasing, so that glyph pixels carry exactly the pen's colour.
void crispFont(CodeEdit *e)
{
    QFont f = e->font();
    f.setStyleStrategy(QFont::NoAntialias);
    e->setFont(f);
}

int rowMiddle(const CodeEdit *e, int row)
{
    return row * e->lineHeight() + e->lineHeight() / 2;
}

// The number of pixels of exactly that colour in the rectangle.
int countColor(const QImage &image, const QRect &r, const QColor &c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += QColor(image.pixel(x, y)).rgb() == c.rgb();
    return n;
}

TEST(Paint, MarginSeparatorAndTextArea)
{
    ShownEditor s(QStringLiteral("int a = 1;\nsecond"));
    CodeEdit *e = s.edit;
    crispFont(e);
    const QImage img = s.grab();
    const QPalette &pal = e->palette();
    ASSERT_EQ(e->marginWidth(), 30);
    const int y = rowMiddle(e, 5); // below the text
    EXPECT_EQ(pixelAt(img, 5, rowMiddle(e, 0)), rgb(pal.color(QPalette::Midlight)));
    EXPECT_EQ(pixelAt(img, 28, rowMiddle(e, 0)), rgb(pal.color(QPalette::Base)));
    EXPECT_EQ(pixelAt(img, 5, y), rgb(pal.color(QPalette::Midlight)));
    EXPECT_EQ(pixelAt(img, 200, y), rgb(pal.color(QPalette::Base)));
    // Default text is black.
    EXPECT_GT(countColor(img, QRect(30, 0, 100, e->lineHeight()), Qt::black), 10);
}

TEST(Paint, RowHighlightsAndGutterWidthZero)
{
    MarkupParser parser;
    ShownEditor s(QStringLiteral("plain\n!highlighted\n    bookmarked\nexecuting"));
    CodeEdit *e = s.edit;
    e->setParser(&parser);
    e->setHighlightCursorLine(true);
    e->buffer().setData(2, QCodeLine::Bookmark);
    e->setExecutionLine(4); // 1-based; the caret goes to its start and comes back for the caret-line row
    EXPECT_EQ(e->caret(), CodeBufferPosition(3, 0));
    e->setCaret({0, 0}, false);
    QImage img = s.grab();
    const int x = 300;
    EXPECT_EQ(pixelAt(img, x, rowMiddle(e, 0)), CodeEdit::caretLineColor());
    EXPECT_EQ(pixelAt(img, x, rowMiddle(e, 1)), QColor(224, 224, 255));
    // Highlight bookmark line is off by default: no colour with a margin.
    EXPECT_EQ(pixelAt(img, x, rowMiddle(e, 2)), rgb(e->palette().color(QPalette::Base)));
    EXPECT_EQ(pixelAt(img, x, rowMiddle(e, 3)), QColor(e->hasFocus() ? QStringLiteral("#bcffba") : QStringLiteral("#eaffee")));
    // Without a margin the bookmarked row is coloured from x = 0 whatever the setting.
    e->setIconGutterWidth(0);
    img = s.grab();
    EXPECT_EQ(e->marginWidth(), 0);
    EXPECT_EQ(pixelAt(img, 1, rowMiddle(e, 2)), QColor(QStringLiteral("#00FFFF")));
    EXPECT_EQ(pixelAt(img, x, rowMiddle(e, 2)), QColor(QStringLiteral("#00FFFF")));
}

TEST(Paint, SelectionColouredOrInverted)
{
    SchemeGuard guard;
    ShownEditor s(QStringLiteral("first line\n   second line\nthird"));
    CodeEdit *e = s.edit;
    e->setSelection(CodeEditSelection({0, 2}, {1, 3}));
    const int inSelection = e->marginWidth() + 6 * e->charWidth() + 1; // row 0, right of "first "
    CodeEdit::setColorScheme(schemeNamed(QStringLiteral("DravoWorks Standard")));
    QImage img = s.grab();
    EXPECT_EQ(pixelAt(img, 300, rowMiddle(e, 0)), QColor(QStringLiteral("#ffeb9c")));
    EXPECT_EQ(pixelAt(img, e->marginWidth() + 1, rowMiddle(e, 1)), QColor(QStringLiteral("#ffeb9c")));
    EXPECT_EQ(pixelAt(img, e->marginWidth() + 1, rowMiddle(e, 0)), rgb(e->palette().color(QPalette::Base)));
    EXPECT_EQ(pixelAt(img, 300, rowMiddle(e, 1)), rgb(e->palette().color(QPalette::Base)));
    (void)inSelection;
    // No selection colour: the selected cells are inverted (white base becomes black).
    CodeEdit::setColorScheme(schemeNamed(QStringLiteral("DravoWorks High Contrast")));
    e->update();
    img = s.grab();
    const QColor base = e->palette().color(QPalette::Base);
    const QColor inverted = QColor::fromRgb(base.rgb() ^ 0x00FFFFFF);
    EXPECT_EQ(pixelAt(img, 300, rowMiddle(e, 0)), inverted);
}

TEST(Paint, SchemesColourTextAndBackground)
{
    SchemeGuard guard;
    MarkupParser parser;
    ShownEditor s(QStringLiteral("int x // note\nFIXME"));
    CodeEdit *e = s.edit;
    crispFont(e);
    e->setParser(&parser);
    const QString firstName = CodeEdit::colorScheme().name;
    CodeEdit::setColorScheme(schemeNamed(QStringLiteral("Borland C++ 3.x")));
    EXPECT_EQ(CodeEdit::colorScheme().name, firstName);
    e->update();
    const QImage img = s.grab();
    const int m = e->marginWidth();
    const int cw = e->charWidth(), lh = e->lineHeight();
    EXPECT_EQ(pixelAt(img, 300, rowMiddle(e, 3)), QColor(QStringLiteral("#000080")));
    // Keyword white, text yellow, comment light grey, FIXME white on red.
    EXPECT_GT(countColor(img, QRect(m, 0, 3 * cw, lh), QColor(QStringLiteral("#ffffff"))), 5);
    EXPECT_GT(countColor(img, QRect(m + 4 * cw, 0, cw, lh), QColor(QStringLiteral("#ffff00"))), 3);
    EXPECT_GT(countColor(img, QRect(m + 6 * cw, 0, 7 * cw, lh), QColor(QStringLiteral("#c0c0c0"))), 10);
    EXPECT_GT(countColor(img, QRect(m, lh, 5 * cw, lh), QColor(QStringLiteral("#ff0000"))), 5 * cw * lh / 2);
    EXPECT_EQ(e->textStyle(CodeEditParser::FIXME).background, QColor(QStringLiteral("#ff0000")));
    // An unset colour draws black: Text of the standard scheme.
    EXPECT_FALSE(schemeNamed(QStringLiteral("DravoWorks Standard")).styles[0].color.isValid());
}

TEST(Paint, BuiltInSchemeTable)
{
    const QList<CodeEditColorScheme> schemes = CodeEdit::colorSchemes();
    ASSERT_EQ(schemes.size(), 7);
    const QStringList names = {"DravoWorks Standard", "DravoWorks High Contrast", "Microsoft Visual C++",
                               "Borland C++Builder", "Borland C++ 3.x", "Project Builder", "SlickEdit"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(schemes[i].name, names[i]);
        EXPECT_EQ(schemes[i].styles[10].color, QColor(QStringLiteral("#ffffff")));
        EXPECT_EQ(schemes[i].styles[10].background, QColor(QStringLiteral("#ff0000")));
        for (const CodeEditTextStyle &style : schemes[i].styles)
            EXPECT_FALSE(style.fontFlags & CodeEditTextStyle::Underline);
    }
    EXPECT_EQ(schemes[0].styles[CodeEditParser::Comment].fontFlags, int(CodeEditTextStyle::Italic));
    EXPECT_EQ(schemes[0].styles[CodeEditParser::Keyword].color, QColor(QStringLiteral("#000080")));
    EXPECT_EQ(schemes[2].styles[CodeEditParser::Function].fontFlags, int(CodeEditTextStyle::Bold));
    EXPECT_FALSE(schemes[2].styles[CodeEditParser::Function].color.isValid());
    EXPECT_EQ(schemes[6].selection, QColor(QStringLiteral("#d0d0d0")));
    EXPECT_EQ(CodeEditSchemes::elementName(13), QStringLiteral("DocGen Code/Verbatim"));
}

TEST(Paint, LineNumbersAndMarginWidths)
{
    QStringList lines;
    for (int i = 0; i < 999; ++i)
        lines.append(QStringLiteral("x"));
    ShownEditor s(lines.join(QLatin1Char('\n')));
    CodeEdit *e = s.edit;
    const int d = QFontMetrics(monospaceFont(8)).horizontalAdvance(QLatin1Char('0'));
    e->setLineNumberMode(CodeEdit::AllLines);
    EXPECT_EQ(e->marginWidth(), 30 + 3 * d + 5);
    e->setText(lines + QStringList{QStringLiteral("y")});
    EXPECT_EQ(e->marginWidth(), 30 + 4 * d + 5);
    QStringList many;
    for (int i = 0; i < 10000; ++i)
        many.append(QString());
    e->setText(many);
    EXPECT_EQ(e->marginWidth(), 30 + 5 * d + 5);
    // Past 99,999 lines the numbers take six digits and the margin grows with them.
    for (int i = many.size(); i < 100000; ++i)
        many.append(QString());
    e->setText(many);
    EXPECT_EQ(e->marginWidth(), 30 + 6 * d + 5);
    e->setText(lines);

    // Mode 3: rows 4, 9 (numbers 5, 10) and the caret's row carry numbers in the margin.
    e->setLineNumberMode(CodeEdit::Every5Lines);
    e->setCaret({2, 0}, false);
    const QImage img = s.grab();
    // The darkest pixel of a row's number cell: Midlight (no number), Dark or Shadow.
    auto darkest = [&](int row) {
        int g = 255;
        for (int y = row * e->lineHeight(); y < (row + 1) * e->lineHeight(); ++y)
            for (int x = 30; x < e->marginWidth() - 2; ++x)
                g = std::min(g, qGray(img.pixel(x, y)));
        return g;
    };
    const int midlight = qGray(e->palette().color(QPalette::Midlight).rgb());
    const int dark = qGray(e->palette().color(QPalette::Dark).rgb());
    EXPECT_LT(darkest(4), midlight - 20);
    EXPECT_LT(darkest(9), midlight - 20);
    EXPECT_GE(darkest(4), dark - 40);
    EXPECT_EQ(darkest(3), midlight);
    EXPECT_EQ(darkest(5), midlight);
    EXPECT_LT(darkest(2), midlight - 20);
    // The caret's number is drawn in Shadow, the others in Dark: with Shadow made the colour of
    // Dark only the caret row's number changes.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Shadow, pal.color(QPalette::Dark));
    e->setPalette(pal);
    const QImage same = s.grab();
    auto marginRow = [&](const QImage &i, int row) {
        return i.copy(QRect(30, row * e->lineHeight(), e->marginWidth() - 32, e->lineHeight()));
    };
    EXPECT_NE(marginRow(img, 2), marginRow(same, 2));
    EXPECT_EQ(marginRow(img, 4), marginRow(same, 4));
    // Mode 5 is kept once set; gutter 0 removes the margin and its numbers.
    e->setLineNumberMode(CodeEdit::Addresses);
    e->setLineNumberMode(CodeEdit::AllLines);
    EXPECT_EQ(e->lineNumberMode(), CodeEdit::Addresses);
    EXPECT_EQ(e->marginWidth(), 30 + 4 * d + 5);
    e->setIconGutterWidth(0);
    EXPECT_EQ(e->marginWidth(), 0);
}

TEST(Paint, CaretIsTheExclusiveOrShapeAtItsCell)
{
    ShownEditor s(QStringLiteral("abc\ndef"));
    CodeEdit *e = s.edit;
    e->setCaret({1, 2}, false);
    e->setCaretVisible(true, e->caret());
    const QImage img = s.grab();
    const int x = e->marginWidth() + e->cellX(2);
    const int y = e->lineHeight() + e->lineHeight() / 2;
    // The insert caret is a 2-pixel bar: text ^ base over a white base is black... or the XOR
    // of whatever the pixel was. Right of the text it covers the base colour.
    e->setText(QStringLiteral("abc\nde"));
    e->setCaret({1, 2}, false);
    const QImage bar = s.grab();
    const QColor base = e->palette().color(QPalette::Base), text = e->palette().color(QPalette::Text);
    const QColor expected = QColor::fromRgb(base.rgb() ^ ((text.rgb() ^ base.rgb()) & 0x00FFFFFF));
    EXPECT_EQ(pixelAt(bar, x, y), expected);
    EXPECT_EQ(pixelAt(bar, x + 1, y), expected);
    EXPECT_EQ(pixelAt(bar, x + 3, y), base);
    (void)img;
    EXPECT_EQ(e->caretStyle(), 6);
}

// A key repaints only the rows it changed, and those whose colouring the change changed; a
// scroll moves the rows still shown and repaints the ones uncovered. After each step (typing,
// opening a comment that colours the lines below it, closing it, deleting it again, a line
// feed that moves every row below, line feeds at the bottom of the window that scroll it, the
// scroll bar and the wheel), the picture on the screen, made of those partial repaints, equals
// a fresh paint of the whole window, and the comment colour is where the text says. The paints
// of a plain key cover its row only. The editor is a window of its own, then a child of a
// window as in the IDE.
TEST(Paint, PartialRepaintsAfterKeysAndScrollsLeaveNoStalePixels)
{
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // a steady caret: both pictures draw it alike
    for (const bool child : {false, true}) {
        SCOPED_TRACE(child ? "child of a window" : "window of its own");
        BlockCommentParser parser;
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines.append(QStringLiteral("int value_%1 = %1;").arg(i));
        QWidget frame;
        frame.resize(420, 320);
        CodeEdit *e = child ? new CodeEdit(&frame) : new CodeEdit;
        std::unique_ptr<CodeEdit> own(child ? nullptr : e);
        QWidget *window = child ? &frame : e;
        e->setGeometry(child ? QRect(10, 10, 400, 300) : QRect(0, 0, 400, 300));
        e->setText(lines.join(QLatin1Char('\n')));
        crispFont(e);
        e->setParser(&parser);
        window->show();
        e->setFocus();
        QApplication::processEvents();
        const QColor comment = rgb(CodeEdit::textStyle(CodeEditParser::Comment).color);
        ASSERT_TRUE(comment.isValid());
        ASSERT_NE(comment, QColor(Qt::black));

        // What the screen shows: the window's backing store, which only the partial repaints
        // fill; and the editor's part of it.
        const QPoint at = e->mapTo(window, QPoint(0, 0));
        auto shown = [&] {
            QApplication::processEvents();
            return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(at, e->size()));
        };
        struct PaintRecorder : QObject {
            QRegion painted;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } recorder;
        e->installEventFilter(&recorder);
        QRegion keyPaints;
        const int lh = e->lineHeight(), m = e->marginWidth(), textWidth = 16 * e->charWidth();
        // Comment-coloured and black pixels of the text of a window row.
        auto inks = [&](const QImage &img, int row) {
            const QRect r(m, row * lh, textWidth, lh);
            return std::pair(countColor(img, r, comment), countColor(img, r, Qt::black));
        };
        auto expectSameAsFreshPaint = [&](const char *step) {
            SCOPED_TRACE(step);
            const QImage screen = shown();
            keyPaints = recorder.painted;
            const QImage fresh = e->grab().toImage().convertToFormat(QImage::Format_RGB32);
            recorder.painted = QRegion(); // the fresh paint is no key's
            EXPECT_EQ(screen.size(), fresh.size());
            int differing = 0, firstRow = -1;
            for (int y = 0; y < std::min(fresh.height(), screen.height()); ++y)
                for (int x = 0; x < std::min(fresh.width(), screen.width()); ++x)
                    if (screen.pixel(x, y) != fresh.pixel(x, y)) {
                        ++differing;
                        if (firstRow < 0)
                            firstRow = y / lh;
                    }
            EXPECT_EQ(differing, 0) << "stale pixels from row " << firstRow;
            return screen;
        };

        // A plain key on row 5: its row is repainted, nothing else.
        e->setCaret({5, 3}, false);
        expectSameAsFreshPaint("caret placed");
        QTest::keyClicks(e, QStringLiteral("x"));
        QImage img = expectSameAsFreshPaint("plain key");
        EXPECT_FALSE(keyPaints.isEmpty());
        EXPECT_EQ(keyPaints.boundingRect().top(), 5 * lh);
        EXPECT_EQ(keyPaints.boundingRect().bottom(), 6 * lh - 1);
        EXPECT_EQ(inks(img, 7).first, 0);

        // Opening a comment on row 2: every row below turns the comment colour though only row
        // 2 was typed into.
        e->setCaret({2, 0}, false);
        QTest::keyClicks(e, QStringLiteral("/*"));
        img = expectSameAsFreshPaint("comment opened");
        if (!child)
            EXPECT_TRUE(img.save(QDir::current().filePath(QStringLiteral("partial-repaints-comment.png"))));
        EXPECT_GT(inks(img, 1).second, 10);
        EXPECT_EQ(inks(img, 1).first, 0);
        for (int row = 3; row < 15; ++row) {
            EXPECT_GT(inks(img, row).first, 10) << "row " << row;
            EXPECT_EQ(inks(img, row).second, 0) << "row " << row;
        }

        // Closing it at the end of row 6: rows 7 on are text again.
        e->setCaret({6, int(e->buffer().text(6).size())}, false);
        QTest::keyClicks(e, QStringLiteral("*/"));
        img = expectSameAsFreshPaint("comment closed");
        EXPECT_GT(inks(img, 6).first, 10);
        for (int row = 7; row < 15; ++row)
            EXPECT_EQ(inks(img, row).first, 0) << "row " << row;

        // Deleting the opening again, then a line feed in row 0 that moves every row down.
        e->setCaret({2, 2}, false);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        img = expectSameAsFreshPaint("opening deleted");
        for (int row = 3; row < 7; ++row)
            EXPECT_EQ(inks(img, row).first, 0) << "row " << row;
        e->setCaret({0, 3}, false);
        QTest::keyClick(e, Qt::Key_Return);
        expectSameAsFreshPaint("line feed");
        EXPECT_EQ(e->buffer().text(1), QStringLiteral(" value_0 = 0;"));

        // Line feeds and an opened comment at the bottom of the window: the window scrolls a
        // line at a time and the rows moved up keep their (changed) colours.
        e->setCaret({e->linesInWindow() - 2, 3}, false);
        const int top = e->topLine();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(e, Qt::Key_Return);
            expectSameAsFreshPaint("line feed at the bottom");
        }
        EXPECT_GT(e->topLine(), top) << "the line feeds scrolled the window";
        QTest::keyClicks(e, QStringLiteral("/*"));
        expectSameAsFreshPaint("comment opened at the bottom");
        QTest::keyClick(e, Qt::Key_Return);
        img = expectSameAsFreshPaint("line feed in the comment");
        const int caretRow = e->caret().line - e->topLine();
        EXPECT_GT(inks(img, caretRow + 1).first, 10);
        EXPECT_EQ(inks(img, 0).first, 0);

        // The scroll bar and the wheel, a few lines and a page.
        for (int top2 : {e->topLine() - 3, e->topLine() + 2, 0, 20}) {
            e->setTopLine(top2);
            expectSameAsFreshPaint("scroll bar");
        }
        QWheelEvent wheel(QPointF(100, 100), e->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(e, &wheel);
        expectSameAsFreshPaint("wheel");
        if (!child)
            EXPECT_TRUE(img.save(QDir::current().filePath(QStringLiteral("partial-repaints.png"))));
        e->removeEventFilter(&recorder);
    }
    QApplication::setCursorFlashTime(flash);
}

// Layout, painting, hit-testing and the caret on one metric: with a font whose advance is not a
// whole number of pixels, every glyph of a line of several runs (the long text run of a puts
// string, then a literal, then text again) is painted inside its own cell, the cells being
// where the font's fractional advance puts them; the caret and a click agree with the cells.
TEST(Paint, EachGlyphIsPaintedInItsOwnCell)
{
    MarkupParser parser;
    // Text and Literal runs only: no character changes the style of another.
    const QString line = QStringLiteral("puts(\"Hello from the simulated Cortex-M3\\n\");  x = 42 + W7 - MW;");
    ShownEditor s(line, QSize(700, 120));
    CodeEdit *e = s.edit;
    e->setParser(&parser);
    // A fixed-pitch font whose advance is fractional (the default Courier at 9 points is 7.2
    // pixels on a 96 dpi screen).
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleStrategy(QFont::NoAntialias);
    qreal cw = 0;
    for (qreal size = 7; size <= 14; size += 0.5) {
        font.setPointSizeF(size);
        cw = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
        if (std::abs(cw - std::round(cw)) > 0.15)
            break;
    }
    ASSERT_GT(std::abs(cw - std::round(cw)), 0.15) << "no size of " << font.family().toStdString()
                                                   << " with a fractional advance";
    e->setFont(font);
    ASSERT_TRUE(QFontInfo(e->font()).fixedPitch());
    const int m = e->marginWidth(), lh = e->lineHeight();
    auto cellLeft = [&](int column) { return m + int(std::round(column * cw)); };
    const QImage whole = s.grab();
    const QColor base = QColor(whole.pixel(whole.width() - 40, lh * 2 + lh / 2));
    for (int c = 0; c < line.size(); ++c) {
        if (line.at(c) == QLatin1Char(' '))
            continue;
        QString without = line;
        without[c] = QLatin1Char(' ');
        e->setText(without);
        const QImage image = s.grab();
        // The pixel columns whose ink the glyph alone changes lie in its cell (one pixel of
        // slack on each side for a glyph that overhangs its advance); the runs' colours may
        // change, their ink does not.
        int first = -1, last = -1;
        for (int x = m; x < whole.width() - 20; ++x) {
            bool differs = false;
            for (int y = 0; y < lh && !differs; ++y)
                differs = (QColor(whole.pixel(x, y)) != base) != (QColor(image.pixel(x, y)) != base);
            if (differs) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        const std::string what = "'" + QString(line.at(c)).toStdString() + "' at column " + std::to_string(c);
        ASSERT_GE(first, 0) << what << " is not painted";
        EXPECT_GE(first, cellLeft(c) - 1) << what << " starts left of its cell";
        EXPECT_LE(last, cellLeft(c + 1)) << what << " reaches into the next cell";
    }
    e->setText(line);
    // The caret stands at the left edge of its cell, and a click in a cell's left half puts it
    // before the character, in the right half after it (hits count from one pixel right of
    // the margin).
    for (const int c : {0, 7, 30, 41, 44, 60}) {
        e->setCaret({0, c}, false);
        EXPECT_EQ(e->caretRect(e->caret()).left(), cellLeft(c)) << "caret at column " << c;
        const int y = lh / 2;
        EXPECT_EQ(e->pointToCursorPosition(QPoint(int(std::round(m + 1 + c * cw + cw / 4)), y)).column, c) << c;
        EXPECT_EQ(e->pointToCursorPosition(QPoint(int(std::round(m + 1 + (c + 1) * cw - cw / 4)), y)).column, c + 1) << c;
        EXPECT_EQ(e->pointToBufferPosition(QPoint(int(std::round(m + 1 + c * cw + cw / 2)), y)).column, c) << c;
    }
    e->setParser(nullptr);
}

TEST(Geometry, ConversionsAndPoints)
{
    ShownEditor s(QStringLiteral("\ta\nabcdef"));
    CodeEdit *e = s.edit;
    // Tab stops every 8 columns, the editor's default.
    EXPECT_EQ(e->screenPositionOf({0, 1}).column, 8);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(e->bufferPositionOf({0, c}).column, 1) << c;
    EXPECT_EQ(e->screenPositionOf({0, 5}).column, 12);
    EXPECT_EQ(e->screenPositionOf({0, -1}), CodeEditScreenPosition(-1, -1));
    // The cells are the font's fractional advance wide, rounded to pixels at the end.
    const qreal cw = QFontMetricsF(e->font()).horizontalAdvance(QLatin1Char(' '));
    const int lh = e->lineHeight(), m = e->marginWidth();
    EXPECT_EQ(e->screenPositionToPointX({1, 3}), qRound(3 * cw));
    EXPECT_EQ(e->screenPositionToPointY({1, 3}), lh);
    // A click 3 pixels above the top edge lands on the line above the top line.
    e->setTopLine(1);
    EXPECT_EQ(e->pointToBufferPosition(QPoint(m + 1, -3)).line, (-3 - 16) / lh + 1);
    e->setTopLine(0);
    // The right half of a cell puts the caret after the character.
    auto at = [&](qreal x) { return QPoint(int(std::ceil(x)), lh + 2); };
    EXPECT_EQ(e->pointToCursorPosition(at(m + 1 + 2 * cw + cw / 2 + 0.5)), CodeBufferPosition(1, 3));
    EXPECT_EQ(e->pointToCursorPosition(at(m + 1 + 2 * cw + 0.5)), CodeBufferPosition(1, 2));
    EXPECT_EQ(e->pointToBufferPosition(at(m + 1 + 2 * cw + cw / 2 + 0.5)), CodeBufferPosition(1, 2));
    // Window size follows the widget.
    EXPECT_EQ(e->linesInWindow(), (300 - e->horizontalScrollBar()->height()) / lh);
    EXPECT_EQ(e->editorWidth(), 400 + 1 - m - e->verticalScrollBar()->width());
}

TEST(Geometry, WheelTextSizeAndTabSize)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(QString::number(i));
    ShownEditor s(lines.join(QLatin1Char('\n')));
    CodeEdit *e = s.edit;
    e->setTopLine(50);
    QApplication::setWheelScrollLines(3);
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 60), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(e, &wheel);
    EXPECT_EQ(e->topLine(), 49);
    EXPECT_EQ(e->wheelRemainder(), 20);

    QFont f = e->font();
    f.setPointSize(36);
    e->setFont(f);
    e->increaseTextSize();
    EXPECT_EQ(e->font().pointSize(), 36);
    f.setPointSize(6);
    e->setFont(f);
    e->decreaseTextSize();
    EXPECT_EQ(e->font().pointSize(), 6);
    e->increaseTextSize();
    EXPECT_EQ(e->font().pointSize(), 7);

    e->setTabSize(16);
    e->increaseTabSize();
    EXPECT_EQ(e->tabSize(), 16);
    e->setTabSize(2);
    e->decreaseTabSize();
    EXPECT_EQ(e->tabSize(), 2);
    // The vertical bar follows the top line and the text's length.
    EXPECT_EQ(e->verticalScrollBar()->value(), e->topLine());
    EXPECT_EQ(e->verticalScrollBar()->maximum(), 200 - e->linesInWindow());
    e->verticalScrollBar()->setValue(10);
    EXPECT_EQ(e->topLine(), 10);
}

TEST(Geometry, KeyMapsAndModuleFunctions)
{
    CodeEdit e;
    EXPECT_EQ(e.objectName(), QStringLiteral("$code-edit"));
    EXPECT_EQ(e.standardKeyMap().size(), 78);
    EXPECT_EQ(e.viKeyMap().size(), 33);
    EXPECT_EQ(e.standardKeyMap().value(CodeEdit::keyCode(Qt::Key_Z, Qt::ControlModifier)), QByteArray("undo"));
    EXPECT_EQ(e.standardKeyMap().value(CodeEdit::keyCode(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier)),
              QByteArray("documentStartExtend"));
    QChar c(u'a');
    EXPECT_EQ(switchCase(c), QChar(u'A'));
    EXPECT_EQ(switchCase(c), QChar(u'a'));
    QChar digit(u'1');
    EXPECT_EQ(switchCase(digit), QChar(u'1'));
    EXPECT_EQ(repeat(QChar(u' '), 3), QStringLiteral("   "));
    EXPECT_TRUE(repeat(QChar(u' '), 0).isNull());
}

TEST(Printing, PagesOfSixtyLinesAndThePdfThatPdfinfoReads)
{
    QStringList lines;
    for (int i = 1; i <= 130; ++i)
        lines.append(QStringLiteral("line %1\tend").arg(i));
    CodeEdit e;
    e.setText(lines);
    // A painter whose printable area holds exactly 60 print lines.
    QImage page(800, 2000, QImage::Format_RGB32);
    QPainter painter(&page);
    PrintParameters parameters;
    parameters.painter = &painter;
    e.initParameters(parameters);
    PrintParameters sixty = parameters;
    // The print line height on this painter: the smallest area that holds two lines, halved.
    const int printLine = [&] {
        PrintParameters one = parameters;
        for (int b = 1; b < 400; ++b) {
            one.bottom = b - 1;
            e.beginPrinting(one);
            if (e.linesPerPage() == 2)
                return b / 2;
        }
        return 0;
    }();
    ASSERT_GT(printLine, 0);
    sixty.bottom = 60 * printLine - 1;
    e.beginPrinting(sixty);
    EXPECT_EQ(e.linesPerPage(), 60);
    EXPECT_EQ(e.totalPages(), 3);
    page.fill(Qt::white);
    e.render(2);
    painter.end();
    // Lines 121..130 are printed on page 2 and nothing below them.
    auto inked = [&](int row) {
        for (int y = row * printLine; y < (row + 1) * printLine; ++y)
            for (int x = 0; x < 400; ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(0));
    EXPECT_TRUE(inked(9));
    EXPECT_FALSE(inked(10));
    EXPECT_FALSE(inked(30));

    // To PDF: pdfinfo reads the pages and their size.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    QString error;
    const int pages = printToPdf(e, pdf, &error);
    EXPECT_GE(pages, 1) << error.toStdString();
    const dravo::test::ToolResult r = dravo::test::runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString info = QString::fromUtf8(r.out);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), pages);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_EQ(pages, (130 + e.linesPerPage() - 1) / e.linesPerPage());
}

} // namespace

namespace {

// The whitespace view draws a tab at column 0 (the default tab size 8) as U+00BB and seven
// blanks, and each blank as U+00B7: the same pixels as that text drawn plainly.
TEST(Paint, WhitespaceViewDrawsTheMarks)
{
    ShownEditor shown(QStringLiteral("\tab c"));
    shown.edit->viewWhitespace();
    ShownEditor plain(QString(QChar(0x00BB)) + QStringLiteral("       ab") + QChar(0x00B7) + QStringLiteral("c"));
    const QRect text(shown.edit->marginWidth(), 0, 200, shown.edit->lineHeight());
    EXPECT_EQ(shown.grab().copy(text), plain.grab().copy(text));
    EXPECT_NE(shown.grab().copy(text), ShownEditor(QStringLiteral("        ab c")).grab().copy(text));
}

// With a proportional font the conversions measure the line's text: compared with the font's
// own metrics of each prefix.
// The runs of a line are placed by the advances of the font they are painted in now: painted
// in one font, then in a larger one and back, the line's ink ends where the font's advance of
// the whole line puts it (the advances of run texts are kept between paints).
TEST(Paint, RunsArePlacedByTheFontTheyArePaintedIn)
{
    MarkupParser parser;
    const QString line = QStringLiteral("width = 1234 + height * 56 - wide iiii MMMM + 789 (0)");
    ShownEditor s(line, QSize(1200, 120));
    CodeEdit *e = s.edit;
    e->setParser(&parser);
    for (const int size : {10, 16, 10, 16}) {
        SCOPED_TRACE(size);
        QFont font(QStringLiteral("DejaVu Sans"), size);
        font.setStyleStrategy(QFont::NoAntialias);
        e->setFont(font);
        ASSERT_FALSE(e->fixedPitch());
        const QImage image = s.grab();
        // The last pixel column of the first row holding ink: a colour other than the row's own
        // far to the right of the text (and left of the scroll bar).
        const int right = image.width() - 100;
        int last = -1;
        for (int x = e->marginWidth(); x < right; ++x)
            for (int y = 1; y < e->lineHeight() - 1; ++y)
                if (image.pixel(x, y) != image.pixel(right, y))
                    last = x;
        const qreal end = e->marginWidth() + QFontMetricsF(e->fontVariant(0)).horizontalAdvance(line);
        EXPECT_NEAR(last, end, 3.0);
    }
    e->setParser(nullptr);
}

TEST(Geometry, ProportionalFontMeasuresTheLine)
{
    ShownEditor s(QStringLiteral("Wide iiii MMMM text"));
    CodeEdit *e = s.edit;
    e->setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    ASSERT_FALSE(e->fixedPitch());
    const QFontMetrics m(e->fontVariant(0));
    const QString line = e->buffer().text(0);
    for (int column : {0, 1, 4, 5, 9, 14, 19}) {
        int cell = -1;
        EXPECT_EQ(e->screenPositionToPointX({0, column}, &cell), m.horizontalAdvance(line.left(column))) << column;
        if (column < line.size())
            EXPECT_EQ(cell, m.horizontalAdvance(line.at(column))) << column;
        else
            EXPECT_EQ(cell, 0);
    }
    // A point in the right half of "M" (column 10) puts the caret after it, the left half before.
    const int x10 = e->marginWidth() + m.horizontalAdvance(line.left(10));
    const int w = m.horizontalAdvance(QLatin1Char('M'));
    EXPECT_EQ(e->pointToCursorPosition(QPoint(x10 + w / 2 + 1, 2)).column, 11);
    EXPECT_EQ(e->pointToCursorPosition(QPoint(x10 + 1, 2)).column, 10);
    // Past the end: one column per blank's width.
    const int end = e->marginWidth() + m.horizontalAdvance(line);
    EXPECT_EQ(e->pointToCursorPosition(QPoint(end + 3 * m.horizontalAdvance(QLatin1Char(' ')) + 1, 2)).column, 19 + 3);
}

} // namespace
