// The processor chooser offscreen: its rows, heights and status badges, Tab and Home on the
// line edit, and a picture of it in its main states.
#include "ide/targetviews/TargetSelectionWidget.h"

#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Paints a widget into an image and saves it as a PNG under the build tree, failing if the save
// does. The one test fills a single chooser with rows and takes it through three states in a row:
// the full list, a typed filter and a text that matches nothing. Each state starts from what the
// one before left, so the order of the steps matters.
void render(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/targetviews/renders");
    QDir().mkpath(dir);
    widget->show();
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    // The image is sized in device pixels and then told the ratio, so the widget still paints in
    // its own coordinates at a scaled display.
    QImage image(widget->size() * widget->devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(widget->devicePixelRatioF());
    // Magenta shows through wherever the widget leaves a pixel unpainted.
    image.fill(Qt::magenta);
    widget->render(&image);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("@") + qgetenv("QT_SCALE_FACTOR") : QString();
    EXPECT_TRUE(image.save(dir + "/" + name + scale + ".png"));
}

TEST(TargetSelectionWidget, RowsHeightsAndBadges)
{
    TargetSelectionWidget w;
    w.setMinimumWidth(150);
    EXPECT_EQ(w.lineEdit()->status(), "Working");
    for (int i = 0; i < 22; ++i)
        w.insertItem(i < 11 ? "LPC17" : "STM32F1", QStringLiteral("CPU%1").arg(i, 2, 10, QLatin1Char('0')));
    w.insertItem("", "Generic");
    w.refreshMatches();
    // 22 CPUs, Generic and the two group titles make 25; the empty group name adds no title.
    EXPECT_EQ(w.matchList()->count(), 25);
    // Titles and entries differ in height, so the heights are summed row by row.
    auto rowsHeight = [&w](int n) {
        int h = 0;
        for (int r = 0; r < n; ++r)
            h += w.matchList()->sizeHintForRow(r);
        return h;
    };
    EXPECT_EQ(w.matchList()->height(), rowsHeight(20)); // 25 rows: 20 shown, the rest scroll
    EXPECT_TRUE(w.lineEdit()->status().isEmpty());
    render(&w, "target-selection-all");

    QTest::keyClicks(w.lineEdit(), "cpu0");
    ASSERT_EQ(w.matchList()->count(), 11); // LPC17 title + CPU00..CPU09
    EXPECT_EQ(w.matchList()->height(), rowsHeight(11));
    EXPECT_LT(w.matchList()->sizeHintForRow(0), w.matchList()->sizeHintForRow(1)); // a title is lower
    EXPECT_EQ(w.height(), w.searchBox()->sizeHint().height() + w.matchList()->height() + 2);
    QTest::keyClick(w.lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(w.matchList()->currentRow(), 10);
    QTest::keyClick(w.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(w.matchList()->currentRow(), 0);
    render(&w, "target-selection-filtered");

    w.lineEdit()->setText("zzz");
    EXPECT_TRUE(w.matchList()->isHidden());
    EXPECT_EQ(w.lineEdit()->status(), "No match");
    EXPECT_EQ(w.height(), w.searchBox()->sizeHint().height() + 2);
    render(&w, "target-selection-no-match");
}

} // namespace
