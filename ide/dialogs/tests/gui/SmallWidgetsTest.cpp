// Folder rows, the progress label and the Boolean check box acceptor.
#include "ide/dialogs/FolderListViewItem.h"
#include "ide/dialogs/ProgressLabel.h"
#include "ide/explorer/gui/PropertyAcceptors.h"

#include "foundation/images/ImageGetters.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Compares pixmaps by cache key, which is equal for copies sharing the same data, so a match means
// the row shows the shared folder icon and not a lookalike.
TEST(FolderListViewItem, TheIconFollowsTheExpansion)
{
    OmbrelListView view(nullptr);
    auto *row = new FolderListViewItem(&view, QStringLiteral("Sources"));
    // Gives the row a branch to open. Both rows belong to their parents, which delete them.
    new FolderListViewItem(row, QStringLiteral("child"));
    const qint64 closed = getGenericClosedFolderPixmap()->cacheKey();
    const qint64 open = getGenericOpenFolderPixmap()->cacheKey();
    EXPECT_EQ(row->pixmap(0).cacheKey(), closed);
    row->setOpen(true);
    EXPECT_EQ(row->pixmap(0).cacheKey(), open);
    row->setOpen(true);
    EXPECT_EQ(row->pixmap(0).cacheKey(), open) << "opening an open row changes nothing";
    row->setOpen(false);
    EXPECT_EQ(row->pixmap(0).cacheKey(), closed);
    // Expanded by the view (the user's click on the branch), the icon follows all the same.
    view.expandItem(row);
    EXPECT_EQ(row->pixmap(0).cacheKey(), open);
    view.collapseItem(row);

    QPixmap mineOpen(16, 16), mineClosed(16, 16);
    mineOpen.fill(Qt::green);
    mineClosed.fill(Qt::red);
    // The row is closed at this moment, so a new closed pixmap has to show at once. The open one
    // set after it shows only when the row is opened.
    row->setClosedPixmap(mineClosed);
    EXPECT_EQ(row->pixmap(0).toImage().pixel(8, 8), qRgb(255, 0, 0));
    row->setOpenPixmap(mineOpen);
    row->setOpen(true);
    EXPECT_EQ(row->pixmap(0).toImage().pixel(8, 8), qRgb(0, 255, 0));
    EXPECT_EQ(row->text(0), "Sources");
    EXPECT_EQ(row->columnCount(), 8);
}

// A total must be at least 1, and progress is limited upwards by the total but not downwards.
// Saved states form a stack of text, progress and total.
TEST(ProgressLabel, KeepsItsNumbersInRange)
{
    ProgressLabel label;
    EXPECT_EQ(label.totalSteps(), 1);
    EXPECT_EQ(label.progress(), 0);
    label.setTotalSteps(10);
    label.setProgress(7);
    label.setTotalSteps(0);
    label.setTotalSteps(-5);
    EXPECT_EQ(label.totalSteps(), 10) << "0 and negative totals change nothing";
    // The progress of 7 no longer fits into 3 steps and is cut to 3. Afterwards 10 is cut to 3 in
    // the same way.
    label.setTotalSteps(3);
    EXPECT_EQ(label.progress(), 3) << "the progress comes down to a smaller total";
    label.setProgress(10);
    EXPECT_EQ(label.progress(), 3);
    label.setProgress(-2);
    EXPECT_EQ(label.progress(), -2) << "a negative progress is not raised";

    // With nothing saved, popState() reports false and leaves the current numbers alone.
    EXPECT_FALSE(label.popState()) << "an empty stack";
    EXPECT_EQ(label.progress(), -2);
    label.setTotalSteps(5);
    label.setProgress(1);
    label.setText(QStringLiteral("outer"));
    // Saves "outer" at 1 of 5. The second push saves "inner" at 4 of 8, and "innermost" is never
    // saved, so the first pop discards it.
    label.pushState();
    label.setTotalSteps(8);
    label.setProgress(4);
    label.setText(QStringLiteral("inner"));
    label.pushState();
    label.setText(QStringLiteral("innermost"));
    ASSERT_TRUE(label.popState());
    EXPECT_EQ(label.text(), "inner");
    EXPECT_EQ(label.progress(), 4);
    ASSERT_TRUE(label.popState());
    EXPECT_EQ(label.text(), "outer");
    EXPECT_EQ(label.progress(), 1);
    EXPECT_EQ(label.totalSteps(), 5);
    // Two pushes were matched by two pops, so the stack is empty again.
    EXPECT_FALSE(label.popState());
}

// The bar is a third of the width (at most 150), framed in the midlight colour; the done part
// is painted with gradient 48 and the rest with gradient 50.
TEST(ProgressLabel, PaintsTheBarAtItsWidthAndProgress)
{
    // A third of 300 is 100. A third of 600 would be 200 and is held at 150.
    EXPECT_EQ(ProgressLabel::barWidth(300), 100);
    EXPECT_EQ(ProgressLabel::barWidth(600), 150);
    // The frame takes one pixel on each side, leaving 98 of 100. One step of four is 24.5, rounded
    // down to 24, and four of four fill all 98.
    EXPECT_EQ(ProgressLabel::doneWidth(100, 1, 4), 24);
    EXPECT_EQ(ProgressLabel::doneWidth(100, 4, 4), 98);

    ProgressLabel label;
    // A height of 20 leaves 18 rows inside the frame, the height of the comparison images below.
    label.resize(300, 20);
    label.setTotalSteps(4);
    label.setProgress(1);
    label.setText(QStringLiteral("Building"));
    QImage image(label.size(), QImage::Format_RGB32);
    label.render(&image);

    // The done part and the rest, 24 and 74 wide, together fill the 98 pixels inside the frame.
    // Drawing them with the same gradient class saves writing fixed colours into the test.
    QImage done(24, 18, QImage::Format_RGB32), rest(74, 18, QImage::Format_RGB32);
    {
        QPainter p(&done);
        OmbrelLinearGradient(48).drawGradientDown(&p, QRect(0, 0, 24, 18));
    }
    {
        QPainter p(&rest);
        OmbrelLinearGradient(50).drawGradientDown(&p, QRect(0, 0, 74, 18));
    }
    const QRgb midlight = label.palette().color(QPalette::Midlight).rgb();
    EXPECT_EQ(image.pixel(0, 10), midlight);
    EXPECT_EQ(image.pixel(99, 10), midlight);
    EXPECT_EQ(image.pixel(50, 0), midlight);
    // The inside starts at pixel (1, 1), so both coordinates are shifted by one: x 24 is the last
    // done column, 23 in its own image, and x 25 is column 0 of the rest.
    for (const int y : {1, 9, 17}) {
        EXPECT_EQ(image.pixel(1, y), done.pixel(0, y - 1)) << y;
        EXPECT_EQ(image.pixel(24, y), done.pixel(23, y - 1)) << y;
        EXPECT_EQ(image.pixel(25, y), rest.pixel(0, y - 1)) << y;
        EXPECT_EQ(image.pixel(98, y), rest.pixel(73, y - 1)) << y;
    }
    bool text = false;
    const QRgb fg = label.palette().color(QPalette::WindowText).rgb();
    // The bar ends at x 99 and the text starts a little after it. One pixel in the exact text
    // colour is enough, since smoothed edges may have mixed colours.
    for (int x = 105; x < 200; ++x)
        for (int y = 0; y < 20; ++y)
            text |= image.pixel(x, y) == fg;
    EXPECT_TRUE(text) << "the text from x 105";
}

// The box takes its state from the value when it is built and writes back only in accept().
TEST(BooleanCheckBoxPropertyAcceptor, WritesOnlyOnAccept)
{
    PropertyClass boolean(QStringLiteral("Test/Flag"), PropertyClass::Boolean);
    SimplePropertyValue value(&boolean, QStringLiteral("No"));
    value.setReadOnly(false);
    BooleanCheckBoxPropertyAcceptor box(nullptr, &value);
    EXPECT_FALSE(box.isChecked());
    box.setChecked(true);
    EXPECT_FALSE(value.toBool()) << "toggling alone writes nothing";
    box.accept();
    EXPECT_TRUE(value.toBool());
    box.setTristate(true);
    box.setCheckState(Qt::PartiallyChecked);
    // The earlier accept() left the value true, so it is set to false here. Otherwise the partial
    // state could write nothing and still pass.
    value.setValue(false);
    box.accept();
    EXPECT_TRUE(value.toBool()) << "any state but off is true";
    box.setCheckState(Qt::Unchecked);
    box.accept();
    EXPECT_FALSE(value.toBool());

    // Without a value the box stays off and accept() does nothing (it used to read a null value).
    BooleanCheckBoxPropertyAcceptor unbound(nullptr, nullptr);
    EXPECT_FALSE(unbound.isChecked());
    EXPECT_TRUE(unbound.whatsThis().isEmpty());
    // There is no result to compare: the test passes if both calls get through without a value
    // behind the box.
    unbound.setChecked(true);
    unbound.accept();
}

} // namespace
