// Frames and separators: outline pixels, rules, the size grip's corner, separator geometry.
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/Separators.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QSizeGrip>
#include <QVBoxLayout>

using namespace dravo::test;

namespace {

// Each row paints a 40 by 21 frame and counts the pixels that have the exact line colour. The
// palette gets an unusual Mid and a white Window colour, so a background pixel can't be counted as
// line by accident.
TEST(Frame, OutlineByFrameStyle)
{
    struct Case {
        const char *name;
        int shape;
        int shadow;
        int lineWidth;
        QColor colour;       // set with setFrameColor; invalid: the palette's mid colour
        bool outline;        // one pixel round the whole widget
        bool rule;           // one horizontal line at half the height
    };
    const Case cases[] = {
        {"new frame", QFrame::Box, QFrame::Plain, 1, QColor(), true, false},
        {"red", QFrame::Box, QFrame::Plain, 1, QColor(Qt::red), true, false},
        {"panel sunken 3", QFrame::Panel, QFrame::Sunken, 3, QColor(), true, false},
        {"hline", QFrame::HLine, QFrame::Plain, 1, QColor(0, 0, 200), false, true},
        {"none", QFrame::NoFrame, 0, 1, QColor(), false, false},
        // Only the whole value 0 draws nothing: a plain shadow without shape is an outline.
        {"plain without shape", QFrame::NoFrame, QFrame::Plain, 1, QColor(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OmbrelFrame frame;
        QPalette pal = frame.palette();
        pal.setColor(QPalette::Mid, QColor(90, 91, 92));
        pal.setColor(QPalette::Window, QColor(255, 255, 255));
        frame.setPalette(pal);
        frame.resize(40, 21);
        // The "new frame" and "red" rows skip these setters, so they check the style and line
        // width the constructor leaves behind. The other rows have a shape other than Box and set
        // both.
        if (c.shape != QFrame::Box || c.lineWidth != 1) {
            frame.setFrameStyle(c.shape | c.shadow);
            frame.setLineWidth(c.lineWidth);
        }
        frame.setFrameColor(c.colour);
        const QColor line = c.colour.isValid() ? c.colour : QColor(90, 91, 92);
        const QImage image = paintWidget(&frame);
        // The four corners belong to two sides each and are taken off once: 80 + 42 - 4 = 118
        // pixels.
        const int outlinePixels = 2 * 40 + 2 * 21 - 4;
        if (c.outline) {
            EXPECT_EQ(countColour(image, line), outlinePixels);
            // QColor::rgb() has full alpha, so the pixel's alpha byte is forced to 255 and the
            // comparison rests on the colour alone.
            EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, line.rgb());
            EXPECT_EQ(image.pixel(39, 20) | 0xFF000000u, line.rgb());
            EXPECT_NE(image.pixel(1, 1) | 0xFF000000u, line.rgb()); // never thicker
        } else if (c.rule) {
            // Half of 21 rounds down to row 10. As the whole image and that row both count 40, the
            // rule spans the full width and no other pixel has its colour.
            EXPECT_EQ(countColour(image, line), 40);
            EXPECT_EQ(countColour(image, line, QRect(0, 10, 40, 1)), 40);
        } else {
            EXPECT_EQ(countColour(image, line), 0);
        }
    }
}

TEST(Frame, SizeGripStaysInTheCorner)
{
    OmbrelFrame frame;
    frame.resize(200, 100);
    // Qt holds back resize events for a hidden widget, so the frame is shown first and each resize
    // below reaches it at once.
    frame.show();
    frame.showSizeGrip();
    QSizeGrip *grip = frame.sizeGrip();
    ASSERT_NE(grip, nullptr);
    // A second call must keep the existing grip; the child count would be 2 if it made another.
    frame.showSizeGrip();
    EXPECT_EQ(frame.findChildren<QSizeGrip *>().size(), 1);
    // The first size is the one the frame already has, which checks where showSizeGrip() itself
    // put the grip. The others check that it follows a resize. QRect's bottomRight() is inclusive,
    // so 321 by 77 gives (320, 76).
    for (QSize size : {QSize(200, 100), QSize(321, 77), QSize(50, 40)}) {
        frame.resize(size);
        EXPECT_EQ(grip->geometry().bottomRight(), QPoint(size.width() - 1, size.height() - 1));
    }
}

TEST(Separators, GeometryInLayoutsAndLinePositions)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    // Without margins the separator gets the host's full width of 150. The stretch below takes the
    // spare height, which leaves the separator at its own 3 pixels.
    column->setContentsMargins(0, 0, 0, 0);
    auto *horizontal = new OmbrelMenuSeparator(&host, Qt::Horizontal);
    column->addWidget(horizontal);
    column->addStretch();
    host.resize(150, 100);
    host.show();
    // Runs the layout now instead of waiting for the event loop, so the geometry can be read on
    // the next line.
    column->activate();
    EXPECT_EQ(horizontal->height(), 3);
    EXPECT_EQ(horizontal->width(), 150);

    QWidget row;
    auto *rowLayout = new QHBoxLayout(&row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *vertical = new OmbrelMenuSeparator(&row, Qt::Vertical);
    rowLayout->addWidget(vertical);
    rowLayout->addStretch();
    row.resize(150, 60);
    row.show();
    rowLayout->activate();
    EXPECT_EQ(vertical->width(), 3);
    EXPECT_EQ(vertical->height(), 60);

    // Lines: Mid for the menu separator, (204,204,204) for the panel separator.
    QPalette pal;
    pal.setColor(QPalette::Mid, QColor(5, 6, 7));
    pal.setColor(QPalette::Base, QColor(255, 255, 255));
    horizontal->setPalette(pal);
    const QImage h = paintWidget(horizontal);
    // The separator covers 150 by 3 = 450 pixels: the middle row is the line, and the 300 in the
    // rows above and below show the Base colour.
    EXPECT_EQ(countColour(h, QColor(5, 6, 7), QRect(0, 1, 150, 1)), 150);
    EXPECT_EQ(countColour(h, QColor(255, 255, 255)), 300);

    WidgetSeparator thick(8, nullptr, Qt::Horizontal);
    thick.setPalette(pal);
    thick.resize(30, 8);
    // The hint fixes the thickness and leaves the length at 0, so the length is up to the layout.
    EXPECT_EQ(thick.sizeHint(), QSize(0, 8));
    EXPECT_EQ(thick.minimumSizeHint(), QSize(0, 8));
    EXPECT_EQ(thick.maximumHeight(), 8);
    const QImage t = paintWidget(&thick);
    EXPECT_EQ(countColour(t, QColor(204, 204, 204)), 30);
    // The line sits at half the thickness, 8 / 2 = 4, and the equal total above rules out a second
    // one.
    EXPECT_EQ(countColour(t, QColor(204, 204, 204), QRect(0, 4, 30, 1)), 30);

    WidgetSeparator tall(8, nullptr, Qt::Vertical);
    tall.setPalette(pal);
    tall.resize(8, 30);
    EXPECT_EQ(tall.maximumWidth(), 8);
    const QImage v = paintWidget(&tall);
    // Unlike the horizontal line, the vertical one is not centred: it stays in column 1 although
    // the widget is 8 wide.
    EXPECT_EQ(countColour(v, QColor(204, 204, 204), QRect(1, 0, 1, 30)), 29); // y = 1 .. 29
    EXPECT_EQ(countColour(v, QColor(204, 204, 204)), 29);
    // With no thickness given, the separator is horizontal and 3 pixels high.
    EXPECT_EQ(WidgetSeparator(nullptr).sizeHint(), QSize(0, 3));
}

} // namespace
