// The colour pickers: the palette grid, the swatches and the two buttons, their signals and
// their pictures (painted offscreen, pixels probed against the palette's colours).
#include "ide/dialogs/ColorButtons.h"
#include "ide/dialogs/core/NamedColor.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Paints a widget into an image of its own size, with no need to show it. The fill comes first
// because a new QImage holds undefined pixels, and places the widget leaves unpainted would then
// vary.
QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

TEST(ColorGrid, ShowsTheFortyNamedColoursInFiveRowsOfEight)
{
    ColorGrid grid;
    // Gives the grid its natural size before it is shown, so that the positions below follow from
    // the 18-pixel cells.
    grid.adjustSize();
    grid.show();
    QApplication::processEvents();
    ASSERT_TRUE(grid.swatch(0));
    ASSERT_TRUE(grid.swatch(39));
    // An index past the last swatch gives null, so callers can test for it.
    EXPECT_EQ(grid.swatch(40), nullptr);
    for (int i = 0; i < NamedColor::StandardColorCount; ++i) {
        StaticColorToolButton *s = grid.swatch(i);
        EXPECT_EQ(s->size(), QSize(18, 18)) << i;
        // Swatches run along the rows: number 19 is in column 3 (19 % 8) of row 2 (19 / 8), with
        // its corner at (54, 36).
        EXPECT_EQ(s->geometry().topLeft(), QPoint((i % 8) * 18, (i / 8) * 18)) << i;
        EXPECT_EQ(s->toolTip(), NamedColor::colorName(s->color())) << i;
    }
    EXPECT_EQ(grid.swatch(0)->toolTip(), "Black");
    EXPECT_EQ(grid.swatch(39)->toolTip(), "White");
    EXPECT_EQ(grid.swatch(19)->toolTip(), "Sea Green");

    QSignalSpy changed(&grid, &ColorGrid::colorChanged);
    // This is the colour of swatch 19, so setting it by value must check that swatch just as a
    // click would.
    grid.setColor(QColor(51, 153, 102));
    EXPECT_TRUE(grid.swatch(19)->isChecked());
    EXPECT_FALSE(grid.swatch(0)->isChecked());
    // A colour outside the palette still clears the earlier mark and still emits.
    grid.setColor(QColor(1, 2, 3));
    EXPECT_FALSE(grid.swatch(19)->isChecked()) << "no swatch matches an unnamed colour";
    EXPECT_EQ(changed.count(), 2) << "emitted whether or not a swatch matched";
    QTest::mouseClick(grid.swatch(13), Qt::LeftButton);
    EXPECT_TRUE(grid.swatch(13)->isChecked());
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.last().at(0).value<QColor>().rgb(), QColor(0, 0, 255).rgb());
}

TEST(StaticColorToolButton, PaintsASolidOrAHatchedSwatch)
{
    StaticColorToolButton solid(nullptr, QColor(255, 102, 0));
    solid.resize(18, 18);
    EXPECT_EQ(solid.sizeHint(), QSize(18, 18));
    EXPECT_EQ(solid.minimumSizeHint(), QSize(18, 18));
    // The point (9, 9) is the middle of the 18-pixel square, well inside the outline.
    const QImage a = render(solid);
    EXPECT_EQ(a.pixelColor(9, 9).rgb(), QColor(255, 102, 0).rgb());
    EXPECT_EQ(a.pixelColor(3, 9).rgb(), solid.palette().color(QPalette::Dark).rgb()) << "outlined in the dark colour";

    // A default QColor is invalid, and the pickers use that for "no fixed colour".
    StaticColorToolButton none(nullptr, QColor());
    none.resize(18, 18);
    const QImage b = render(none);
    int white = 0, black = 0;
    // Looks at the inner 10 by 10 pixels, 4 to 13 each way, so the outline at 3 is not counted.
    // Asking just for some of each colour leaves the exact hatch pattern free to change.
    for (int y = 4; y < 14; ++y)
        for (int x = 4; x < 14; ++x) {
            const QRgb p = b.pixel(x, y);
            white += p == qRgb(255, 255, 255);
            black += p == qRgb(0, 0, 0);
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0) << "an invalid colour is hatched";
}

TEST(ColorPushButton, SetsTheColourOnceAndMarksGridAndAutomatic)
{
    ColorPushButton button(QColor(255, 0, 0), nullptr);
    EXPECT_EQ(button.width(), 40);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.automaticEntry()->toolTip(), "Automatic");
    EXPECT_FALSE(button.grid()->swatch(16)->isChecked()) << "the start colour is not marked";
    QSignalSpy changed(&button, &ColorPushButton::colorChanged);
    // Equality is tested before anything is emitted. The same test stops the loop between button
    // and grid, which set each other's colour.
    button.setColor(QColor(255, 0, 0));
    EXPECT_EQ(changed.count(), 0) << "the colour it already has emits nothing";
    QTest::mouseClick(button.grid()->swatch(26), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1) << "a swatch emits once (the grid's echo stops at the equality test)";
    EXPECT_EQ(button.color().rgb(), QColor(255, 255, 0).rgb());
    EXPECT_TRUE(button.grid()->swatch(26)->isChecked());
    EXPECT_FALSE(button.automaticEntry()->isChecked());
    // The automatic entry stands for the invalid colour: it emits like a swatch, and it clears the
    // mark on the swatch chosen before.
    QTest::mouseClick(button.automaticEntry(), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(button.color().isValid());
    EXPECT_TRUE(button.automaticEntry()->isChecked());
    EXPECT_FALSE(button.grid()->swatch(26)->isChecked());
}

TEST(ColorPushButton, PaintsSwatchSeparatorAndArrow)
{
    // Runs the same geometry checks for a real colour and for the invalid one, which differ just
    // in how the swatch is filled.
    for (const QColor &colour : {QColor(0, 128, 128), QColor()}) {
        ColorPushButton button(colour, nullptr);
        button.resize(40, 24);
        const QImage image = render(button);
        const QRect swatch = ColorPushButton::swatchRect(button.size());
        // In a 40 by 24 button the swatch covers x 4 to 23 and y 4 to 18, so its centre is (13,
        // 11).
        EXPECT_EQ(swatch, QRect(4, 4, 20, 15));
        if (colour.isValid()) {
            EXPECT_EQ(image.pixelColor(swatch.center()).rgb(), colour.rgb());
        } else {
            bool white = false, black = false;
            // Scans the middle row from x 5 to 22, leaving out the outline at both ends, whose
            // colour could be taken for hatching.
            for (int x = swatch.left() + 1; x < swatch.right(); ++x) {
                white |= image.pixel(x, swatch.center().y()) == qRgb(255, 255, 255);
                black |= image.pixel(x, swatch.center().y()) == qRgb(0, 0, 0);
            }
            EXPECT_TRUE(white && black) << "Automatic is white with black hatching";
        }
        EXPECT_EQ(image.pixelColor(swatch.left(), swatch.center().y()).rgb(), button.palette().color(QPalette::Text).rgb());
        // The separator is two pixels wide, dark at x 27 and light at x 28, which gives an
        // engraved line. Three pixels lie between it and the swatch, which ends at 23.
        EXPECT_EQ(image.pixelColor(swatch.width() + 7, swatch.center().y()).rgb(),
                  button.palette().color(QPalette::Dark).rgb());
        EXPECT_EQ(image.pixelColor(swatch.width() + 8, swatch.center().y()).rgb(),
                  button.palette().color(QPalette::Light).rgb());
    }
}

TEST(ColorButtons, TheColourDialogChoosesOrCancels)
{
    QColor offered;
    QColor answer;
    // Both variables are captured by reference: the test reads the colour the dialog was offered,
    // and changes the next answer by assigning to it.
    setColorChooser([&](const QColor &current, QWidget *) {
        offered = current;
        return answer;
    });
    ColorToolButton tool(QColor(0, 0, 128), nullptr);
    QSignalSpy changed(&tool, &ColorToolButton::colorChanged);
    // An invalid colour from the chooser means that the dialog was cancelled.
    answer = QColor();
    tool.click();
    EXPECT_EQ(offered.rgb(), QColor(0, 0, 128).rgb());
    EXPECT_EQ(changed.count(), 0) << "a cancelled dialog changes nothing";
    answer = QColor(12, 34, 56);
    tool.click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tool.color().rgb(), answer.rgb());
    // Removed before the captured locals go out of scope.
    setColorChooser({});
}

TEST(ColorToolButton, SplitsButtonAndDropDownAndNamesTheColourInItsToolTip)
{
    QMainWindow window;
    auto *tool = new ColorToolButton(QColor(255, 0, 0), &window);
    tool->resize(31, 20);
    EXPECT_EQ(tool->sizeHint(), QSize(31, 20)) << "20 by 20 and 11 more for the drop-down";
    // The two parts meet without a gap: 22 pixels for the button and 9 for the drop-down make up
    // the width of 31. The hint adds up differently, as 20 and 11.
    EXPECT_EQ(tool->buttonRect(), QRect(0, 0, 22, 20));
    EXPECT_EQ(tool->dropdownRect(), QRect(22, 0, 9, 20));
    tool->setColor(QColor(204, 153, 255));
    // A palette colour is shown by its name, and any other by its three numbers.
    EXPECT_EQ(tool->toolTip(), "Color (Lavender)");
    tool->setColor(QColor(1, 2, 3));
    EXPECT_EQ(tool->toolTip(), "Color (RGB(1,2,3))");
    QMenu *popup = tool->popup();
    // Without a popup there is no drop-down: the button part takes the whole widget and the hint
    // loses the 11 pixels. The popup is kept in a variable so that it can be put back.
    tool->setPopup(nullptr);
    EXPECT_EQ(tool->buttonRect(), tool->rect());
    EXPECT_TRUE(tool->dropdownRect().isEmpty());
    EXPECT_EQ(tool->sizeHint(), QSize(20, 20));
    tool->setPopup(popup);

    ColorToolButton loose(QColor(255, 0, 0), nullptr);
    EXPECT_EQ(loose.toolTip(), "Color") << "outside a main window the tool tip stays the text";
}

TEST(ColorToolButton, PopupOpensBelowOrBesideWithinTheDesktop)
{
    // The position is computed from plain rectangles, so the cases need no screen. Below the
    // button at y 700, the popup would end at 700 + 20 + 150 = 870, past 800, so it opens at 700 -
    // 150 = 550. At y 630 it ends at exactly 800, which still fits. Beside the button at x 900, it
    // would end at 1131, past 1000, so it opens at 900 - 200 = 700.
    const QRect desktop(0, 0, 1000, 800);
    const QSize popup(200, 150);
    const struct {
        const char *what;
        QRect button;
        bool vertical;
        QPoint expected;
    } cases[] = {
        {"below the button", {100, 100, 31, 20}, false, {100, 120}},
        {"above it near the bottom", {100, 700, 31, 20}, false, {100, 550}},
        {"just fits below", {100, 630, 31, 20}, false, {100, 650}},
        {"right of it in a vertical tool bar", {100, 100, 31, 20}, true, {131, 100}},
        {"left of it near the right edge", {900, 100, 31, 20}, true, {700, 100}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToolButton::popupPosition(c.button, popup, desktop, c.vertical), c.expected) << c.what;
}

} // namespace
