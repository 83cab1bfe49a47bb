// Labels: gradient backgrounds and contrast text, signals, and the slot label's layout.
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

TEST(Label, GradientAcrossWithContrastText)
{
    OmbrelLabel label(QStringLiteral("HEADING"), nullptr);
    label.resize(120, 24);
    // The gradient decides the text colour too: setGradient() puts its contrast colour into the
    // label's palette, which the next check reads.
    const G dark(G::FillDarkBlue); // contrast white
    label.setGradient(dark);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // The colour of column x is the gradient at x / width. Column 40 of 120 is a third of the way,
    // and the last column, 119, is at about 0.99, so the end colour itself is not reached.
    const QImage image = paintWidget(&label);
    // Columns follow the gradient from left to right.
    for (int x : {0, 40, 119})
        EXPECT_EQ(QColor(image.pixel(x, 0)), dark.colorAtFraction(float(x) / 120.0f)) << x;
    // White is the contrast colour, so at least one such pixel shows that the text was drawn over
    // the gradient.
    EXPECT_GT(countColour(image, QColor(255, 255, 255)), 0);

    // Without a gradient the label paints exactly like a QLabel.
    OmbrelLabel plain(QStringLiteral("Text"), nullptr);
    QLabel qt(QStringLiteral("Text"));
    plain.resize(80, 20);
    qt.resize(80, 20);
    EXPECT_EQ(paintWidget(&plain), paintWidget(&qt));
}

TEST(Label, FlatBoxInTheMidColour)
{
    OmbrelLabel label(QStringLiteral("x"), nullptr);
    QPalette pal = label.palette();
    // A colour unlikely to occur elsewhere in the image, so that counting its pixels counts the
    // frame alone.
    pal.setColor(QPalette::Mid, QColor(3, 4, 5));
    label.setPalette(pal);
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.resize(50, 20);
    const QImage image = paintWidget(&label);
    // Two rows of 50 and two columns of 20 share four corners: 100 + 40 - 4 = 136. A thicker or
    // broken frame would give another count.
    EXPECT_EQ(countColour(image, QColor(3, 4, 5)), 2 * 50 + 2 * 20 - 4);
}

TEST(Label, ParentBackgroundPictureContinues)
{
    QWidget parent;
    // The tile is green with a red quarter of 4 x 4 at its top left, so a pixel's colour tells
    // where in the tile it lies.
    QPixmap texture(8, 8);
    texture.fill(QColor(0, 120, 0));
    {
        // The block ends the painter before the pixmap is used as a brush.
        QPainter p(&texture);
        p.fillRect(0, 0, 4, 4, QColor(200, 0, 0));
    }
    QPalette pal = parent.palette();
    pal.setBrush(QPalette::Window, QBrush(texture));
    parent.setPalette(pal);
    OmbrelLabel label(&parent);
    // The offset is no multiple of the tile size, so a background started afresh at the label's
    // corner would look different.
    label.move(3, 2);
    label.resize(10, 10);
    const QImage image = paintWidget(&label);
    // Label pixel (0,0) is parent pixel (3,2): red; label (1,2) is parent (4,4): green.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(200, 0, 0));
    // This pixel decides the matter: with the tile started at the label's own corner, (1,2) would
    // fall in the red quarter.
    EXPECT_EQ(QColor(image.pixel(1, 2)), QColor(0, 120, 0));
}

TEST(Label, SignalsInsteadOfHandling)
{
    QWidget parent;
    OmbrelLabel label(QStringLiteral("x"), &parent);
    QSignalSpy menus(&label, &OmbrelLabel::contextMenuRequested);
    QSignalSpy doubles(&label, &OmbrelLabel::doubleClicked);
    // The local and global positions differ on purpose, since the signal has to carry the global
    // one, where a menu would open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(300, 400));
    QApplication::sendEvent(&label, &event);
    // An event left unaccepted would go on to the parent widget.
    EXPECT_TRUE(event.isAccepted());
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus[0][0].toPoint(), QPoint(300, 400));
    QTest::mouseDClick(&label, Qt::LeftButton);
    EXPECT_EQ(doubles.count(), 1);
}

TEST(TextIconLabel, SizeHintsAndSlots)
{
    TextIconLabel label;
    // The width 6 is the fixed part that the sums below write as 2 + 4. The height is -1 because
    // there is neither a text nor an icon to measure.
    EXPECT_EQ(label.sizeHint(), QSize(6, -1));
    const QFontMetrics plain(label.font());
    QFont boldFont = label.font();
    boldFont.setWeight(QFont::Bold);
    const QFontMetrics bold(boldFont);
    QPixmap icon(16, 12);
    icon.fill(Qt::red);

    // Slots outside the range are ignored when set and read back as null, and they do not count as
    // a change of layout.
    label.setText(20, QStringLiteral("ignored"));
    label.setIconSet(-1, icon);
    EXPECT_TRUE(label.text(20).isNull());
    EXPECT_TRUE(label.iconSet(-1).isNull());
    EXPECT_EQ(label.geometryUpdates(), 0);

    label.setIconSet(0, icon);
    label.setText(1, QStringLiteral("foo("));
    label.setText(2, QStringLiteral("int a"));
    label.setBold(2, true);
    label.setSpacing(4);
    // Filling the slots has already raised the counter by some amount, so the checks below count
    // from here.
    const int updates = label.geometryUpdates();
    label.setText(1, QStringLiteral("foo("));
    EXPECT_EQ(label.geometryUpdates(), updates);
    label.setIconSet(0, icon);
    EXPECT_EQ(label.geometryUpdates(), updates) << "a change that keeps the size asks for no new layout";
    // One more bracket makes the text wider and so changes the size hint, which is what asks for a
    // new layout.
    label.setText(1, QStringLiteral("foo(("));
    EXPECT_EQ(label.geometryUpdates(), updates + 1) << "a wider text";
    QPixmap tall(16, 40);
    tall.fill(Qt::red);
    label.setIconSet(0, tall);
    EXPECT_EQ(label.geometryUpdates(), updates + 2) << "a taller icon";
    label.setIconSet(0, icon);
    label.setText(1, QStringLiteral("foo("));
    // Both calls change the size back, first the height and then the width, and each counts once:
    // 2 + 2 = 4.
    EXPECT_EQ(label.geometryUpdates(), updates + 4);
    // Spacing counts before icons after the first item only.
    const int width = 2 + 4 + 16 + plain.horizontalAdvance(QStringLiteral("foo(")) + 2
                      + bold.horizontalAdvance(QStringLiteral("int a")) + 2;
    // The icon comes first and so adds no spacing; each text adds its own width and 2. The bold
    // slot has to be measured with the bold font.
    EXPECT_EQ(label.sizeHint(), QSize(width, std::max(12, plain.height())));
    label.setVerticalMargin(3);
    // The margin counts above and below, so 3 adds 6.
    EXPECT_EQ(label.sizeHint().height(), std::max(12, plain.height()) + 6);
    label.clearAll();
    // clearAll() empties the slots but keeps the vertical margin, so the height is -1 + 6 = 5.
    EXPECT_EQ(label.sizeHint(), QSize(6, -1 + 6));
}

// A label made of a fixed width (the caret's field, new text at every key) is as wide as it was
// made whatever its texts; only a change of its height asks for a new layout.
TEST(TextIconLabel, FixedWidthKeepsItsWidth)
{
    TextIconLabel label;
    label.setFixedWidth(100);
    const QFontMetrics plain(label.font());
    label.setText(0, QStringLiteral("  Ln 1, Col 1 "));
    EXPECT_EQ(label.sizeHint(), QSize(100, plain.height()));
    const int updates = label.geometryUpdates();
    // The texts grow, shrink and grow far longer, and neither the hint nor the update counter may
    // follow them.
    for (const QString &text : {QStringLiteral("  Ln 200001, Col 17 "), QStringLiteral("  Ln 2, Col 1 "),
                                QStringLiteral("  Ln 123456789012345678901234567890, Col 1 ")}) {
        label.setText(0, text);
        EXPECT_EQ(label.sizeHint(), QSize(100, plain.height())) << text.toStdString();
    }
    EXPECT_EQ(label.geometryUpdates(), updates);
    QPixmap tall(16, plain.height() + 10);
    tall.fill(Qt::red);
    // The icon is 10 pixels taller than the text line, so the height changes, and that asks for a
    // layout even at a fixed width.
    label.setIconSet(1, tall);
    EXPECT_EQ(label.geometryUpdates(), updates + 1) << "a taller icon";
    EXPECT_EQ(label.sizeHint(), QSize(100, plain.height() + 10));
    // Made free again, it measures its texts once more.
    label.setMinimumWidth(0);
    // A fixed width is an equal minimum and maximum, so both have to be lifted; QWIDGETSIZE_MAX is
    // Qt's value for no upper limit.
    label.setMaximumWidth(QWIDGETSIZE_MAX);
    label.setText(0, QStringLiteral("  Ln 2, Col 1 "));
    // The icon set in slot 1 is still there and adds its 16 pixels; the spacing was not set here
    // and adds nothing.
    EXPECT_EQ(label.sizeHint().width(), 2 + 4 + plain.horizontalAdvance(QStringLiteral("  Ln 2, Col 1 ")) + 2 + 16);
}

TEST(TextIconLabel, DrawingLeavesSpacingForEverySlot)
{
    // Spacing 4, left alignment: slot 5's text starts 6 x 4 pixels further right than with
    // spacing 0, although the size hint counts no spacing (no icons).
    auto textStart = [](int spacing) {
        TextIconLabel label;
        QPalette pal = label.palette();
        pal.setColor(QPalette::WindowText, QColor(0, 0, 200));
        label.setPalette(pal);
        label.setText(5, QStringLiteral("IIII"));
        label.setSpacing(spacing);
        label.resize(200, 20);
        const QImage image = paintWidget(&label);
        // The first column with ink (text is antialiased: any clearly bluish pixel).
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                // Full ink differs by 200 between blue and red and a grey background by 0, so the
                // limit of 60 is passed at about 30 percent coverage.
                const QColor c(image.pixel(x, y));
                if (c.blue() - c.red() > 60)
                    return x;
            }
        return -1;
    };
    const int plain = textStart(0);
    // The text starts at least 2 pixels in, and the check also catches the -1 returned when no ink
    // was found.
    ASSERT_GE(plain, 2);
    // The slots 0 to 5 each shift the text by the spacing even when empty, so it moves 6 x 4 = 24
    // pixels.
    EXPECT_EQ(textStart(4), plain + 6 * 4);
    TextIconLabel label;
    label.setText(5, QStringLiteral("IIII"));
    const int width = label.sizeHint().width();
    label.setSpacing(4);
    EXPECT_EQ(label.sizeHint().width(), width);
}

// A one-line text is drawn where the vertically centred layout of the text puts it, for plain
// and bold slots, in labels of even and odd heights.
TEST(TextIconLabel, OneLineTextsDrawnAsTheCentredLayoutPlacesThem)
{
    for (const auto &[height, fixedWidth] : {std::pair{16, false}, std::pair{20, false}, std::pair{23, false},
                                             std::pair{16, true}, std::pair{23, true}}) {
        SCOPED_TRACE(height);
        SCOPED_TRACE(fixedWidth);
        TextIconLabel label;
        QFont font = label.font();
        // A size in pixels keeps the text the same height at any screen resolution, so it fits the
        // 16 pixel label as well.
        font.setPixelSize(12);
        label.setFont(font);
        if (fixedWidth)
            label.setFixedWidth(220);
        label.resize(220, height);
        // The empty label is painted first and serves as the background of the expected image, so
        // the whole images can be compared.
        const QImage blank = paintWidget(&label);
        label.setText(0, QStringLiteral("Ln 46 Col 4"));
        label.setText(1, QStringLiteral("int a"));
        label.setBold(1, true);
        const QImage drawn = paintWidget(&label);
        QImage expected = blank;
        QPainter p(&expected);
        p.setPen(label.palette().color(QPalette::WindowText));
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        // Drawing starts 2 pixels from the left and leaves 2 after each text, the same amounts
        // that the size hint counts.
        int x = 2;
        for (const auto &[text, f] : {std::pair{QStringLiteral("Ln 46 Col 4"), font}, std::pair{QStringLiteral("int a"), bold}}) {
            p.setFont(f);
            // A QRect made from two points includes both, hence the - 1. The rectangle is as wide
            // as the label from x on, so it runs past the right edge and does not narrow the
            // second text.
            p.drawText(QRect(QPoint(x, 0), QPoint(x + label.width() - 1, height - 1)), Qt::AlignLeft | Qt::AlignVCenter, text);
            x += QFontMetrics(f).horizontalAdvance(text) + 2;
        }
        p.end();
        EXPECT_EQ(drawn, expected);
    }
}

TEST(TextIconLabel, IconPlacement)
{
    QPixmap icon(8, 8);
    icon.fill(QColor(250, 0, 0));
    for (int alignment : {int(Qt::AlignLeft), int(Qt::AlignRight), int(Qt::AlignHCenter)}) {
        SCOPED_TRACE(alignment);
        TextIconLabel label;
        label.setIconSet(3, icon);
        label.setText(0, QStringLiteral("abc"));
        label.setIconAlignment(alignment);
        label.resize(200, 20);
        const QImage image = paintWidget(&label);
        // The icon has 8 x 8 = 64 pixels of its colour. Aligned left it follows the short text and
        // lies wholly in the left half.
        const int leftIcon = countColour(image, QColor(250, 0, 0), QRect(0, 0, 100, 20));
        // Aligned right, the icon ends 4 pixels before the edge, in columns 188 to 195, and is
        // centred in height: (20 - 8) / 2 = 6. The centred alignment must leave both areas empty.
        const int rightIcon = countColour(image, QColor(250, 0, 0), QRect(188, 6, 8, 8));
        EXPECT_EQ(leftIcon, alignment == Qt::AlignLeft ? 64 : 0);
        EXPECT_EQ(rightIcon, alignment == Qt::AlignRight ? 64 : 0);
    }
}

} // namespace
