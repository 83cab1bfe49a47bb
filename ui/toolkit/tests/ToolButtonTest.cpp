// The tool button: badge faces, rebuilds, Shift/Control-click, right-press toggling and the
// context menu (also one deleted while set).
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// Renders one mode and state of an icon to an image. QImage equality also compares the pixel
// format, so this side and the expected side are both converted to ARGB32; otherwise identical
// pixels could still compare unequal.
QImage face(const QIcon &icon, QIcon::Mode mode, QIcon::State state, QSize size)
{
    return icon.pixmap(size, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ToolButton, BadgeFacesPerState)
{
    const G normal(int(G::FillBadge) | int(G::BorderAll));
    const G active(int(G::FillOrange) | int(G::BorderAll));
    // Building the badge from two gradients and a text draws the faces at once, so the rebuild
    // counter already stands at 1 below.
    OmbrelToolButton button(normal, active, QStringLiteral("main.c"), nullptr);
    EXPECT_EQ(button.objectName(), QStringLiteral("tool-no-background"));
    EXPECT_TRUE(button.toolTip().isEmpty());
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.pixmapBuilds(), 1);
    // The expected faces use the button's own font and the arguments 5 and 0. They must match what
    // the button passes when it draws its badge, or the pixel comparison fails.
    const QPixmap expectedNormal = normal.statusPixmap(QStringLiteral("main.c"), button.font(), 5, 0);
    const QPixmap expectedActive = active.statusPixmap(QStringLiteral("main.c"), button.font(), 5, 0);
    const QSize size = expectedNormal.size();
    EXPECT_EQ(button.iconSize(), size);
    struct Case {
        QIcon::Mode mode;
        QIcon::State state;
        const QPixmap *expected;
    };
    // Only Normal with Off shows the first gradient. Being checked (On) or hovered (Active) is
    // enough to select the second one, so three of the four cases expect the orange face.
    for (const Case &c : {Case{QIcon::Normal, QIcon::Off, &expectedNormal}, Case{QIcon::Normal, QIcon::On, &expectedActive},
                          Case{QIcon::Active, QIcon::Off, &expectedActive}, Case{QIcon::Active, QIcon::On, &expectedActive}})
        EXPECT_EQ(face(button.icon(), c.mode, c.state, size), c.expected->toImage().convertToFormat(QImage::Format_ARGB32));

    // The same gradients and text again: no rebuild; one new gradient alone: none until the
    // next setGradient or text change.
    button.setGradient(normal, active, QStringLiteral("main.c"));
    EXPECT_EQ(button.pixmapBuilds(), 1);
    button.setActiveOnGradient(G(int(G::FillGreen) | int(G::BorderAll)));
    EXPECT_EQ(button.pixmapBuilds(), 1);
    // The new text takes the counter from 1 to 2, and this one rebuild also picks up the green
    // gradient set above, which the face comparison confirms.
    button.setTextLabel(QStringLiteral("util.c"));
    EXPECT_EQ(button.pixmapBuilds(), 2);
    EXPECT_EQ(face(button.icon(), QIcon::Active, QIcon::On, button.iconSize()),
              G(int(G::FillGreen) | int(G::BorderAll)).statusPixmap(QStringLiteral("util.c"), button.font(), 5, 0)
                  .toImage().convertToFormat(QImage::Format_ARGB32));
    // Repeating the current text must leave the counter at 2.
    button.setTextLabel(QStringLiteral("util.c"));
    EXPECT_EQ(button.pixmapBuilds(), 2);
}

TEST(ToolButton, IconButtonKeepsItsIconWhenTheTextChanges)
{
    OmbrelToolButton button(nullptr, "plain");
    QPixmap pm(16, 16);
    pm.fill(Qt::blue);
    button.setIcon(QIcon(pm));
    // The cache key changes when an icon is replaced or altered, so an equal key afterwards shows
    // that the label change left the icon alone.
    const qint64 key = button.icon().cacheKey();
    // Passing true also makes the label the tooltip. This button has no badge, so the rebuild
    // counter stays at 0.
    button.setTextLabel(QStringLiteral("Build"), true);
    EXPECT_EQ(button.icon().cacheKey(), key);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Build"));
    EXPECT_EQ(button.pixmapBuilds(), 0);
}

TEST(ToolButton, ToolBarForm)
{
    QToolBar bar;
    QPixmap pm(16, 16);
    pm.fill(Qt::green);
    // The bar is parent and receiver alike: it deletes the button, and its hide() slot gives the
    // click a visible effect. The constructor also adds the button to the bar, hence the single
    // action.
    OmbrelToolButton *button = new OmbrelToolButton(QIcon(pm), QStringLiteral("Build"), QStringLiteral("Build the project"),
                                                    &bar, SLOT(hide()), &bar, "build");
    EXPECT_EQ(button->parentWidget(), &bar);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Build"));
    EXPECT_EQ(button->statusTip(), QStringLiteral("Build the project"));
    EXPECT_EQ(button->objectName(), QStringLiteral("build"));
    EXPECT_EQ(bar.actions().size(), 1);
    // The bar has to be visible first, or the final check would pass without the slot having run.
    bar.show();
    button->click();
    EXPECT_FALSE(bar.isVisible()); // the receiver's slot ran
}

TEST(ToolButton, ShiftAndControlClicks)
{
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        QPoint release;
        int shiftClicks;
        int clicks;
    };
    // Shift or Control turns a click into shiftClicked in place of clicked, so never both counts
    // are 1. The point (100, 100) lies outside the 24 by 24 button, and a release there emits
    // neither signal.
    const Case cases[] = {
        {"plain click", Qt::NoModifier, QPoint(10, 10), 0, 1},
        {"shift click", Qt::ShiftModifier, QPoint(10, 10), 1, 0},
        {"control click", Qt::ControlModifier, QPoint(10, 10), 1, 0},
        {"shift released outside", Qt::ShiftModifier, QPoint(100, 100), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh button for each case keeps press state and signal counts from carrying over.
        OmbrelToolButton button;
        button.resize(24, 24);
        QSignalSpy shift(&button, &OmbrelToolButton::shiftClicked);
        QSignalSpy clicked(&button, &QToolButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton, c.modifiers, QPoint(10, 10));
        QTest::mouseRelease(&button, Qt::LeftButton, c.modifiers, c.release);
        EXPECT_EQ(shift.count(), c.shiftClicks);
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

TEST(ToolButton, RightPressSwitchesAToggleOnNeverOff)
{
    OmbrelToolButton toggle;
    toggle.resize(24, 24);
    toggle.setCheckable(true);
    QTest::mousePress(&toggle, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(toggle.isChecked());
    // A second press tells switching on apart from toggling, which would uncheck the button here.
    QTest::mousePress(&toggle, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(toggle.isChecked());
    OmbrelToolButton plain;
    plain.resize(24, 24);
    QTest::mousePress(&plain, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(plain.isChecked());
}

TEST(ToolButton, DeletedContextMenuIsNoticed)
{
    OmbrelToolButton button;
    // The menu has no parent, so the test may delete it directly while the button still refers to
    // it.
    auto *menu = new OmbrelPopupMenu;
    button.setContextMenu(menu);
    EXPECT_EQ(button.contextMenu(), menu);
    delete menu;
    EXPECT_EQ(button.contextMenu(), nullptr);
    // The request goes on to Qt's default handling instead of a dangling menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), QPoint(3, 3));
    // A new event starts out accepted, and QWidget's default context menu handler ignores it. A
    // cleared flag therefore shows that the request reached that handler.
    QApplication::sendEvent(&button, &event);
    EXPECT_FALSE(event.isAccepted());
}

} // namespace
