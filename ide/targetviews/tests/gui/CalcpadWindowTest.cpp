// The calculator pad offscreen: lines typed into its console and Return run on the stack, a
// failing line reports its message and changes nothing, and the display paints the badges at
// their places and the entries right-aligned on rows counted from the bottom, probed against
// the geometry and colour computed here; pictures of the pad in its modes.
#include "ide/targetviews/CalcpadWindow.h"
#include "ide/targetviews/tests/common/RenderSupport.h"

#include "foundation/gui/TextUtilsGui.h"
#include "ide/debugviews/gui/DebugImmediateWindow.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using targetviews::test::grab;
using targetviews::test::render;
using targetviews::test::renderDir;

void type(CalcpadWindow &pad, const QString &line)
{
    QTest::keyClicks(pad.console(), line);
    QTest::keyClick(pad.console(), Qt::Key_Return);
}

// The rows of text pixels (exactly the display's text colour) in the image, in device pixels.
QList<int> textRows(const QImage &image, int right)
{
    const QRgb ink = qRgb(CalcpadDisplay::textColour[0], CalcpadDisplay::textColour[1], CalcpadDisplay::textColour[2]);
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < std::min(right, image.width()); ++x)
            if (image.pixel(x, y) == ink) {
                rows << y;
                break;
            }
    return rows;
}

} // namespace

TEST(CalcpadWindow, LinesRunFailuresReportAndNothingChanges)
{
    CalcpadWindow pad("Calcpad", QPixmap(), "CalcpadWindow", nullptr, "$ide_calcpad_window");
    pad.resize(300, 320);
    EXPECT_EQ(pad.dockSite("Debug"), QStringLiteral("DockRightTop"));
    EXPECT_EQ(pad.dockSite("Standard"), QStringLiteral("DockRightTop"));
    EXPECT_EQ(pad.display()->height(), 100);
    EXPECT_EQ(pad.state(), CalcpadState());

    type(pad, QStringLiteral("7 2 -"));
    ASSERT_EQ(pad.state().stack.size(), 1);
    EXPECT_EQ(pad.state().stack.first(), 5u);
    EXPECT_EQ(pad.display()->state(), pad.state());
    type(pad, QStringLiteral("5 0 /"));
    EXPECT_EQ(pad.state().stack, QList<uint64_t>({5}));
    EXPECT_TRUE(pad.console()->text().contains(QStringLiteral("Division by zero"))) << pad.console()->text().toStdString();
    EXPECT_TRUE(pad.console()->inputString().isEmpty());
    // :nodisp and :disp hide and show the display; "cls" clears the console, "new" the stack too.
    type(pad, QStringLiteral(":nodisp"));
    EXPECT_FALSE(pad.display()->isVisibleTo(&pad));
    type(pad, QStringLiteral(":disp cls"));
    EXPECT_TRUE(pad.display()->isVisibleTo(&pad));
    EXPECT_FALSE(pad.console()->text().contains(QStringLiteral("Division")));
    EXPECT_EQ(pad.state().stack.size(), 1);
    type(pad, QStringLiteral("new"));
    EXPECT_TRUE(pad.state().stack.isEmpty());
    // A failed line also undoes the mode and width it set.
    type(pad, QStringLiteral(":flt :16 1 2 +"));
    EXPECT_EQ(pad.state().mode, 16);
    EXPECT_EQ(pad.state().width, 32);
    EXPECT_TRUE(pad.console()->text().contains(QStringLiteral("Bad mode")));
}

TEST(CalcpadWindow, DisplayBadgesRowsAndAlignment)
{
    CalcpadWindow pad("Calcpad", QPixmap(), "CalcpadWindow", nullptr, "$ide_calcpad_window");
    pad.resize(300, 320);
    pad.show();
    type(pad, QStringLiteral(":dec 1 22 333 4444 55555 666666 7777777 88888888"));
    CalcpadDisplay *display = pad.display();
    const QImage image = grab(display);
    const qreal dpr = image.devicePixelRatio();
    const int W = display->width(), H = display->height();
    const int L = QFontMetrics(monospaceFont(15)).height();
    const int rows = H / L;
    ASSERT_LT(rows, 8) << "more entries than rows";

    // Ink only inside the rows' boxes: from the bottom row's top upwards, L apart, and never
    // right of W - 11.
    const int firstTop = H - ((H % L) / 2) - L;
    const QList<int> ink = textRows(image, image.width());
    ASSERT_FALSE(ink.isEmpty());
    for (int y : ink) {
        const int logical = int(y / dpr);
        EXPECT_GE(logical, firstTop - (rows - 1) * L) << y;
        EXPECT_LT(logical, firstTop + L) << y;
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = int((W - 10) * dpr); x < image.width(); ++x)
            EXPECT_NE(image.pixel(x, y), qRgb(26, 75, 104)) << x << ',' << y;
    // The top entry (88888888, the last typed) stands on the lowest row and reaches further
    // left than the shorter 7777777 above it; each row's ink ends near the right edge.
    auto inkSpan = [&](int top) {
        int left = image.width(), right = -1;
        for (int y = int(top * dpr); y < int((top + L) * dpr) && y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(26, 75, 104)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair(left, right);
    };
    const auto bottom = inkSpan(firstTop);
    const auto above = inkSpan(firstTop - L);
    ASSERT_GE(bottom.second, 0);
    ASSERT_GE(above.second, 0);
    EXPECT_GT(above.first, bottom.first) << "the top entry, 88888888, is the widest";
    EXPECT_GT(bottom.second, int((W - 11 - QFontMetrics(monospaceFont(15)).horizontalAdvance('8')) * dpr));

    // The mode badge at (10, 5) and the width badge after it, as the badge gradient draws them.
    const OmbrelLinearGradient badges(44);
    const QPixmap mode = badges.statusPixmap(QStringLiteral("DEC"), display->font(), 5, 0);
    const QImage modeImage = mode.toImage().convertToFormat(QImage::Format_ARGB32);
    const int mw = int(mode.width() / mode.devicePixelRatio());
    const QPoint probe(mw / 2, 1);
    EXPECT_EQ(image.pixel(int((10 + probe.x()) * dpr), int((5 + probe.y()) * dpr)),
              modeImage.pixel(int(probe.x() * mode.devicePixelRatio()), int(probe.y() * mode.devicePixelRatio())));
    const QPixmap width = badges.statusPixmap(QStringLiteral("32"), display->font(), 5, 0);
    const QImage widthImage = width.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(int((10 + mw + 5 + 2) * dpr), int((5 + 1) * dpr)),
              widthImage.pixel(int(2 * width.devicePixelRatio()), int(1 * width.devicePixelRatio())));
    EXPECT_EQ(CalcpadDisplay::modeText(1), QStringLiteral("FLT"));
    EXPECT_EQ(CalcpadDisplay::modeText(2), QStringLiteral("BIN"));
    EXPECT_EQ(CalcpadDisplay::modeText(16), QStringLiteral("HEX"));
    EXPECT_EQ(CalcpadDisplay::modeText(7), QString());
    render(&pad, "calcpad-decimal");

    type(pad, QStringLiteral("ac :flt :64 1 3 / pi 2 sqrt-missing"));
    type(pad, QStringLiteral("ac :flt :64 1 3 / pi"));
    render(&pad, "calcpad-floating");
    type(pad, QStringLiteral(":hex ac ff 1 2 - 0ac"));
    render(&pad, "calcpad-hex");
    type(pad, QStringLiteral(":bin ac %1011 :8"));
    render(&pad, "calcpad-binary-8");
}
