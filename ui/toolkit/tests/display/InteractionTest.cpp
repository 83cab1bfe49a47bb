// Interaction that needs a real display and a window manager: focus by mouse, tool tips,
// popups and context menus, double clicks, drags and outside clicks of popup lists.
#include "ui/toolkit/widgets/LinkButton.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include "tests/common/Waiting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A shown, active top-level window to put widgets in.
class DisplayTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp makes gtest skip the body of the test, so on another platform
    // plugin each test fails here with this message and not later with a puzzling focus timeout.
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "these tests need a real X display (run through with-window-manager.sh)";
        window.resize(400, 300);
        layout = new QVBoxLayout(&window);
    }
    // Call this after the widgets are in the layout. ASSERT_TRUE returns from this helper alone:
    // if the window never becomes active the test is marked failed, but its body still runs on.
    void showWindow()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // gtest builds a new fixture for each test, so the window starts empty. Widgets created with
    // &window as parent are deleted with it, which is why the tests never delete them.
    QWidget window;
    QVBoxLayout *layout = nullptr;
};

TEST_F(DisplayTest, FocusingClickSelectsAllAndKeepsTheCursor)
{
    auto *other = new QLineEdit(&window);
    auto *edit = new OmbrelLineEdit(QStringLiteral("hello world"), &window);
    layout->addWidget(other);
    layout->addWidget(edit);
    showWindow();
    // The field must be without focus before the click, or the click would not be the one that
    // brings the focus.
    other->setFocus();
    DRAVO_WAIT_TRUE(other->hasFocus());
    // The cursor starts at 0 and the click lands 10 pixels from the right edge, so an ordinary
    // click would leave nothing selected and the cursor at the far end of the text.
    edit->setCursorPosition(0);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 10, edit->height() / 2));
    DRAVO_WAIT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("hello world"));
    // The second click behaves normally: the selection goes and the cursor moves.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    EXPECT_TRUE(edit->selectedText().isEmpty());
    // The click is 4 pixels from the left edge, in front of the first letter, hence position 0.
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST_F(DisplayTest, DescriptionHidesWhileFocusedUnlessAsked)
{
    auto *edit = new OmbrelLineEdit(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    QPalette pal = edit->palette();
    // The description is expected in the palette's disabled text colour. An unusual grey is set
    // there so that a pixel of exactly this value can only come from the description.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(123, 124, 125));
    edit->setPalette(pal);
    edit->setDescription(QStringLiteral("Type to filter"));
    showWindow();
    // Counts the pixels of exactly the marker colour. grab() renders the widget afresh at the
    // call, so the count reflects the present state without waiting for a repaint.
    auto greyPixels = [edit] {
        const QImage image = edit->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == QColor(123, 124, 125);
        return n;
    };
    other->setFocus();
    DRAVO_WAIT_TRUE(other->hasFocus());
    EXPECT_GT(greyPixels(), 0);
    edit->setFocus();
    DRAVO_WAIT_TRUE(edit->hasFocus());
    EXPECT_EQ(greyPixels(), 0);
    // The field still has the focus from the step before, so the option alone must bring the
    // description back.
    edit->setShowDescriptionWithFocus(true);
    EXPECT_GT(greyPixels(), 0);
}

TEST_F(DisplayTest, ClearButtonLeavesTheFocusInTheField)
{
    auto *box = new SearchBox(&window, "filter", SearchBox::ClearButton);
    auto *other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    showWindow();
    box->lineEdit()->setFocus();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("abc"));
    DRAVO_WAIT_TRUE(box->button()->isVisible());
    // The focus is moved away first, so that finding it in the field after the click proves the
    // button put it there.
    other->setFocus();
    DRAVO_WAIT_TRUE(other->hasFocus());
    QTest::mouseClick(reinterpret_cast<QWidget *>(box->button()), Qt::LeftButton);
    EXPECT_TRUE(box->lineEdit()->text().isEmpty());
    DRAVO_WAIT_TRUE(box->lineEdit()->hasFocus());
    // The button goes with the text: it appeared once "abc" was typed and has to be hidden again
    // now that the field is empty.
    EXPECT_FALSE(box->button()->isVisible());
}

TEST_F(DisplayTest, MenuItemTipShowsOverItsItem)
{
    showWindow();
    OmbrelPopupMenu menu(&window);
    QAction *open = menu.insertItem(QStringLiteral("Open"), 1);
    menu.insertItem(QStringLiteral("Save"), 2);
    menu.setToolTip(1, QStringLiteral("Open an existing file"));
    // popup() returns at once, unlike exec(), so the test can go on working with the open menu.
    menu.popup(window.mapToGlobal(QPoint(20, 20)));
    DRAVO_WAIT_TRUE(menu.isVisible());
    // The item's rectangle has to be known before actionGeometry is asked for its centre,
    // otherwise the events below would aim at an empty rectangle.
    DRAVO_WAIT_TRUE(menu.hasItemRect(open));
    const QPoint centre = menu.actionGeometry(open).center();
    QTest::mouseMove(&menu, centre);
    // The help event is sent by hand, so the test does not depend on the hover delay. It carries
    // the point in menu coordinates, which select the item, and in screen coordinates, which place
    // the tip.
    QHelpEvent help(QEvent::ToolTip, centre, menu.mapToGlobal(centre));
    QApplication::sendEvent(&menu, &help);
    DRAVO_WAIT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Open an existing file"));
    // The item without a tip shows none.
    QAction *save = menu.findItem(2);
    const QPoint other = menu.actionGeometry(save).center();
    QTest::mouseMove(&menu, other);
    QHelpEvent none(QEvent::ToolTip, other, menu.mapToGlobal(other));
    QApplication::sendEvent(&menu, &none);
    // Waits, because a tip that is already showing may take a moment to disappear.
    DRAVO_WAIT_TRUE(!QToolTip::isVisible());
    menu.close();
}

TEST_F(DisplayTest, ToolButtonContextMenuAndDropDown)
{
    auto *button = new OmbrelToolButton(&window, "build");
    button->setText(QStringLiteral("Build"));
    layout->addWidget(button);
    showWindow();
    OmbrelPopupMenu context(&window);
    context.insertItem(QStringLiteral("Customize..."));
    button->setContextMenu(&context);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &request);
    EXPECT_TRUE(request.isAccepted());
    DRAVO_WAIT_TRUE(context.isVisible());
    // The context menu must be gone before the drop-down opens, as an open popup would take the
    // input meant for the next one.
    context.close();
    DRAVO_WAIT_TRUE(!context.isVisible());

    // The drop-down opens with its accelerators stripped; Escape closes it.
    auto *dropDown = new OmbrelPopupMenu(button);
    QAction *item = dropDown->insertItem(QStringLiteral("Build Solution"));
    item->setShortcut(QKeySequence(QStringLiteral("F7")));
    button->setMenu(dropDown);
    bool strippedWhenShown = false;
    // aboutToShow comes just before the menu appears, so the shortcut is read at the moment of
    // opening. Closing directly here would be too early. The zero timer closes the menu once
    // events run again, which also lets openPopup return if it waits for the menu to close.
    QObject::connect(dropDown, &QMenu::aboutToShow, dropDown, [&] {
        strippedWhenShown = item->shortcut().isEmpty();
        QTimer::singleShot(0, dropDown, [dropDown] { dropDown->close(); });
    });
    button->openPopup();
    EXPECT_TRUE(strippedWhenShown);
}

TEST_F(DisplayTest, ToolButtonTipAndShiftClickWithTheRealPointer)
{
    auto *button = new OmbrelToolButton(&window, "run");
    button->setTextLabel(QStringLiteral("Run"), true);
    layout->addWidget(button);
    showWindow();
    QSignalSpy shift(button, &OmbrelToolButton::shiftClicked);
    QSignalSpy clicked(button, &QToolButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, Qt::ShiftModifier);
    // A shift-click is reported through its own signal and must not also count as a plain click,
    // or both commands would run.
    EXPECT_EQ(shift.count(), 1);
    EXPECT_EQ(clicked.count(), 0);
    const QPoint centre = button->rect().center();
    QTest::mouseMove(button, centre);
    QHelpEvent help(QEvent::ToolTip, centre, button->mapToGlobal(centre));
    QApplication::sendEvent(button, &help);
    DRAVO_WAIT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Run"));
    // The tip belongs to the application and not to the button, so it is taken down here to keep
    // it out of the next test.
    QToolTip::hideText();
}

TEST_F(DisplayTest, LabelDoubleClickAndContextRequest)
{
    auto *label = new OmbrelLabel(QStringLiteral("Output"), &window);
    layout->addWidget(label);
    showWindow();
    QSignalSpy doubles(label, &OmbrelLabel::doubleClicked);
    QSignalSpy menus(label, &OmbrelLabel::contextMenuRequested);
    // mouseDClick sends the whole sequence of presses and releases, and the label must still
    // report just one double click.
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_EQ(doubles.count(), 1);
    const QPoint at(3, 3);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &request);
    ASSERT_EQ(menus.count(), 1);
    // The event is made with the local point (3, 3), but the signal has to carry the screen
    // position, ready for opening a menu there.
    EXPECT_EQ(menus[0][0].toPoint(), label->mapToGlobal(at));
}

TEST_F(DisplayTest, LinkButtonDragsItsBookmark)
{
    QStringList dragged;
    // The starter is set for the whole program, not for one button. This one only records the
    // address, so no drag loop is entered that would hold up the test.
    setBookmarkDragStarter([&](QWidget *source, const Bookmark &b) {
        EXPECT_NE(source, nullptr);
        dragged << b.url();
    });
    auto *link = new LinkButton(&window, QStringLiteral("main.c"), Bookmark(QStringLiteral("/src/main.c")));
    link->setMinimumWidth(150);
    layout->addWidget(link);
    showWindow();
    QSignalSpy clicks(link, &QToolButton::clicked);
    QTest::mousePress(link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
    // The move has to exceed the start distance. With a distance of 10 it goes from x = 10 to x =
    // 25, which is 15 pixels and still inside the button's minimum width of 150.
    QTest::mouseMove(link, QPoint(10 + QApplication::startDragDistance() + 5, 8));
    DRAVO_WAIT_EQ(dragged.size(), 1);
    QTest::mouseRelease(link, Qt::LeftButton, Qt::NoModifier, QPoint(10 + QApplication::startDragDistance() + 5, 8));
    EXPECT_TRUE(dragged[0].endsWith(QLatin1String("main.c")));
    // The release is over the button, yet a press that became a drag must not end as a click.
    EXPECT_EQ(clicks.count(), 0);
    // The lambda refers to the local list dragged, so it must be removed before the test returns.
    setBookmarkDragStarter({});
}

TEST_F(DisplayTest, ParentlessListHidesOnAnOutsideClick)
{
    showWindow();
    OmbrelListBox list(true, nullptr, "choices", Qt::Tool | Qt::FramelessWindowHint);
    for (const char *s : {"alpha", "beta", "gamma"})
        list.addItem(QString::fromLatin1(s));
    list.setCurrentRow(1);
    list.move(window.mapToGlobal(QPoint(10, 10)));
    list.resize(120, 80);
    list.show();
    DRAVO_WAIT_TRUE(list.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Presses as a mouse grab delivers them: inside, the list handles it; outside (over the
    // main window, as the display's own top-level lookup tells), the list hides.
    auto press = [&list](QPoint local) {
        // The event goes to the list itself even when the point lies outside it, as it would under
        // a grab. The release below passes NoButton as the buttons still held, since the left one
        // has just come up.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(local), QPointF(list.mapToGlobal(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(local), QPointF(list.mapToGlobal(local)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &r);
    };
    const QPoint inside = list.visualItemRect(list.item(2)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.currentRow(), 2);
    list.setCurrentRow(1);
    // The list is 120 by 80 and sits at (10, 10) in the window, so local (300, 200) is outside the
    // list but at (310, 210) over the 400 by 300 window. Row 1 was set again just before, to show
    // that the outside press chooses nothing.
    press(QPoint(300, 200));
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.currentRow(), 1);
}

} // namespace
