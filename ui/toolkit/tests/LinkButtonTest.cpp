// Link buttons and the switch: size hints, hover looks, shortening, drags and badge states.
#include "ui/toolkit/widgets/CheckSlider.h"
#include "ui/toolkit/widgets/LinkButton.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// Everything but the point size comes from the application's default font.
QFont fontWithPoints(int points)
{
    QFont f;
    f.setPointSize(points);
    return f;
}

TEST(LinkButton, SizeHints)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    const QString longText = QStringLiteral("a text that is certainly wider than fifty pixels in any font");
    LinkButton link(nullptr, longText, QString(), icon);
    const QFontMetrics m(link.font());
    // The long text counts for just 50 pixels of the hint: 50 + 16 for the icon + 15 gives 81,
    // however wide the text really is. The height never falls below 18.
    EXPECT_EQ(link.minimumSizeHint(), QSize(50 + 16 + 15, std::max(m.lineSpacing() + 2, 18)));
    EXPECT_EQ(link.sizeHint(), link.minimumSizeHint());
    PlainLinkButton plain(nullptr, QStringLiteral("News"), QString());
    // A plain link has neither the 50-pixel cap nor the extra 15, so its width follows the text
    // exactly.
    EXPECT_EQ(plain.minimumSizeHint().width(), QFontMetrics(plain.font()).horizontalAdvance(QStringLiteral("News")));
    EXPECT_GE(plain.minimumSizeHint().height(), 18);
    EXPECT_EQ(plain.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    LinkButton fromBookmark(nullptr, QStringLiteral("b"), Bookmark(QStringLiteral("/tmp/x.c")));
    EXPECT_NE(fromBookmark.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST(LinkButton, SizeFactor)
{
    struct Case {
        int points;
        double factor;
        int expected;
    };
    // The scaled size is cut, not rounded: 9 x 1.5 = 13.5 gives 13, and 10 x 0.95 = 9.5 gives 9.
    for (const Case &c : {Case{9, 1.5, 13}, Case{9, 1.0, 9}, Case{10, 0.95, 9}, Case{12, 2.0, 24}}) {
        QWidget parent;
        parent.setFont(fontWithPoints(c.points));
        PlainLinkButton b(&parent, QStringLiteral("x"), QString(), c.factor);
        EXPECT_EQ(b.font().pointSize(), c.expected) << c.points << " x " << c.factor;
    }
}

TEST(LinkButton, HoverLooks)
{
    struct Case {
        bool major;
        bool hovered;
        QColor pen;
    };
    for (const Case &c : {Case{false, false, QColor(0, 0, 128)}, Case{false, true, QColor(0, 102, 204)},
                          Case{true, true, QColor(0, 102, 204)}}) {
        SCOPED_TRACE(testing::Message() << c.major << c.hovered);
        LinkButton link(nullptr, QStringLiteral("Recent project"), QString(), QPixmap());
        link.setMajorTitle(c.major);
        link.resize(200, 22);
        // No pointer enters a widget painted offscreen, so the attribute behind underMouse() is
        // set by hand.
        link.setAttribute(Qt::WA_UnderMouse, c.hovered);
        const QImage image = paintWidget(&link);
        EXPECT_GT(countColour(image, c.pen), 0);
        // Underlined: a full row of the pen colour below the text.
        int longest = 0;
        // Glyph strokes leave gaps within a pixel row, while an underline fills it. The fullest
        // row therefore tells whether a line was drawn.
        for (int y = 0; y < 22; ++y)
            longest = std::max(longest, countColour(image, c.pen, QRect(0, y, 200, 1)));
        const int textWidth = QFontMetrics(link.font()).horizontalAdvance(QStringLiteral("Recent project"));
        // Two pixels of slack allow for the ends of the line. A major title changes colour under
        // the mouse but gets no underline.
        EXPECT_EQ(longest >= textWidth - 2, c.hovered && !c.major) << longest << " of " << textWidth;
    }
}

TEST(LinkButton, StatusPixmapAfterTheShortenedText)
{
    QPixmap status(6, 6);
    status.fill(QColor(0, 250, 0));
    LinkButton link(nullptr, QStringLiteral("Update"), QString(), QPixmap());
    link.setStatusPixmap(status);
    link.resize(200, 22);
    // A QRect made of two points includes both, so the box runs from x 10 to 183, six pixels less
    // on the right to leave room for the status pixmap.
    EXPECT_EQ(link.textBox(), QRect(QPoint(10, 0), QPoint(200 - 11 - 6, 21)));
    const QImage image = paintWidget(&link);
    const int x = 10 + QFontMetrics(link.font()).horizontalAdvance(QStringLiteral("Update")) + 20;
    // The top is (22 + 1 - 6) / 2 = 8, and 36 hits mean that the whole 6 x 6 pixmap is there,
    // neither shifted nor covered.
    EXPECT_EQ(countColour(image, QColor(0, 250, 0), QRect(x, (22 + 1 - 6) / 2, 6, 6)), 36);
}

TEST(LinkButton, DragCarriesTheBookmarkOnlyPastTheDragDistance)
{
    QList<QString> dragged;
    // The starter is global and this lambda refers to a local list, so it has to be taken out
    // again before the test returns.
    setBookmarkDragStarter([&](QWidget *, const Bookmark &b) { dragged << b.url(); });
    struct Case {
        int distance;
        bool drags;
    };
    // The distance is an application setting, so the cases are built around it: one pixel short,
    // and exactly on it.
    const int threshold = QApplication::startDragDistance();
    for (const Case &c : {Case{threshold - 1, false}, Case{threshold, true}}) {
        SCOPED_TRACE(c.distance);
        dragged.clear();
        PlainLinkButton b(nullptr, QStringLiteral("main.c"), Bookmark(QStringLiteral("/src/main.c")));
        b.resize(120, 20);
        QSignalSpy clicks(&b, &QToolButton::clicked);
        QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // A move has no button that caused it; the held left button is reported in the second
        // button argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(10 + c.distance, 10), QPointF(10 + c.distance, 10), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&b, &move);
        // The release is back at the press point, inside the button, so a missing click can only
        // come from the drag.
        QTest::mouseRelease(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_EQ(dragged.size(), c.drags ? 1 : 0);
        if (c.drags) {
            EXPECT_TRUE(dragged[0].endsWith(QLatin1String("main.c")));
        }
        EXPECT_EQ(clicks.count(), c.drags ? 0 : 1);
    }
    setBookmarkDragStarter({});
}

TEST(CheckSlider, BadgeStatesAndSize)
{
    struct Case {
        bool on, hovered;
        int number;
        const char *text;
    };
    // When on, hovering makes no difference; when off, it picks orange instead of the badge fill.
    for (const Case &c : {Case{true, false, G::FillActiveBlue, "On"}, Case{true, true, G::FillActiveBlue, "On"},
                          Case{false, true, G::FillOrange, "Off"}, Case{false, false, G::FillBadge, "Off"}}) {
        EXPECT_EQ(CheckSlider::badgeGradient(c.on, c.hovered), G(c.number | int(G::BorderAll)));
        EXPECT_EQ(CheckSlider::badgeText(c.on), QLatin1String(c.text));
    }
    CheckSlider slider(QStringLiteral("Interrupts"), nullptr);
    const QFontMetrics m(slider.font());
    // Room for the badge is measured with "OFF" in capitals, although the badge reads "Off" or
    // "On".
    EXPECT_EQ(slider.sizeHint(), QSize(2 * m.horizontalAdvance(QStringLiteral("OFF")) + m.horizontalAdvance(QStringLiteral("Interrupts")) + 30,
                                       m.height() + 8));
    slider.resize(slider.sizeHint());
    // The grey Off badge at width - badge width - 15; hovering turns it orange.
    QImage image = paintWidget(&slider);
    QRect badge = slider.badgeRect();
    // QRect::right() is the last pixel inside the rectangle, hence the further 1.
    EXPECT_EQ(badge.right(), slider.width() - 15 - 1);
    // One pixel in from the corner avoids both the outline and the text.
    EXPECT_EQ(QColor(image.pixel(badge.left() + 1, badge.top() + 1)), QColor(224, 224, 224));
    slider.setAttribute(Qt::WA_UnderMouse, true);
    image = paintWidget(&slider);
    badge = slider.badgeRect();
    EXPECT_EQ(QColor(image.pixel(badge.left() + 1, badge.top() + 1)), QColor(173, 77, 13));
    EXPECT_FALSE(slider.getSwitch());

    // A click changes nothing; setSwitch twice repaints once.
    QSignalSpy clicks(&slider, &QToolButton::clicked);
    QTest::mouseClick(&slider, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // The click is merely reported; the state changes through setSwitch alone, so the receiver of
    // the signal has to call it.
    EXPECT_FALSE(slider.getSwitch());
    slider.setSwitch(true);
    slider.setSwitch(true);
    // The count is 1 in total: the second call finds the state already set, and the two paintings
    // above were not counted either.
    EXPECT_EQ(slider.repaints(), 1);
    image = paintWidget(&slider);
    badge = slider.badgeRect();
    EXPECT_EQ(QColor(image.pixel(badge.left() + 1, badge.top() + 1)), QColor(69, 128, 200));
}

} // namespace
