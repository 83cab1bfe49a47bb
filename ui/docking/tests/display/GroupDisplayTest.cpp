// Window groups on a virtual display with a window manager: the mouse wheel steps through the
// shown windows, a right click opens the group's window menu for the visible window, a tab
// click activates its window with the focus, and a tab hands press, moves and release on to
// the drag machinery.
#include "ui/docking/docking/WindowGroup.h"

#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/tests/DockingFixture.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {

using dravo::test::DockingFixture;

class GroupDisplayTest : public DockingFixture
{
protected:
    void SetUp() override
    {
        DockingFixture::SetUp();
        buildMainWindow();
        g = group("DockBottom");
        for (const char *c : {"Output", "Errors", "Script"})
            g->dockWidget(window(c), 1);
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        // The group was hidden with its splitter until now: wait until it is laid out, so that
        // the pointer lands where the widgets are.
        DRAVO_WAIT_TRUE(g->isVisible() && g->height() > 100 && !g->titleButton()->visibleRegion().isEmpty());
    }
    // The xdotool words that bring the pointer over the widget's middle. None when it is there
    // already: a synchronous move waits for the pointer to change place, and xdotool gives up
    // only after 15 s.
    static QStringList over(QWidget *target)
    {
        const QPoint pos = target->mapToGlobal(target->rect().center());
        if (QCursor::pos() == pos)
            return {};
        return {"mousemove", "--sync", QString::number(pos.x()), QString::number(pos.y())};
    }
    // A real click of the display's pointer button (1 left, 3 right) over the widget.
    void click(QWidget *target, const char *button)
    {
        const auto r = dravo::test::runTool("xdotool", over(target) + QStringList{"click", button});
        ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
    }
    // Turns the display's real wheel over the widget (Qt passes only such wheel events on
    // from a child to its parents): one notch towards the user for a negative delta.
    void wheel(QWidget *target, int delta)
    {
        const QString button = delta < 0 ? "5" : "4";
        const QWidget *before = g->topWidget();
        const auto r = dravo::test::runTool("xdotool", over(target) + QStringList{"click", button});
        ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
        DRAVO_WAIT_TRUE(g->topWidget() != before);
    }
    WindowGroup *g = nullptr;
};

TEST_F(GroupDisplayTest, WheelStepsThroughTheShownWindows)
{
    // Each turn: the delta, then the window in front afterwards (towards the user = next).
    const struct
    {
        int delta;
        const char *front;
    } turns[] = {{-120, "Errors"}, {-120, "Script"}, {-120, "Output"}, {120, "Script"}, {120, "Errors"}};
    for (const auto &t : turns) {
        // Over a child that leaves the wheel alone: the event reaches the group.
        wheel(g->titleButton(), t.delta);
        EXPECT_EQ(g->topWidget()->windowTitle(), t.front) << t.delta;
    }
    wheel(g->topWidget()->findChild<QLineEdit *>(), -120);
    EXPECT_EQ(g->topWidget()->windowTitle(), "Script");
}

TEST_F(GroupDisplayTest, RightClickOpensTheWindowMenuForTheVisibleWindow)
{
    Actions table(main);
    actions = &table;
    g->setWidgetState(window("Errors"), 2);
    window("Errors")->toolbar();
    window("Errors")->setFocusPolicy(Qt::StrongFocus); // it then takes the focus first
    QStringList items;
    bool opened = false;
    // Looks from inside the menu's own loop once it is up, then closes it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, main, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        poll.stop();
        opened = popup == g->windowMenu();
        for (QAction *a : g->windowMenu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->objectName().isEmpty() ? a->text() : a->objectName());
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    poll.start();
    click(g->titleButton(), "3");
    DRAVO_WAIT_TRUE(opened);
    actions = nullptr;
    EXPECT_EQ(items, QStringList({"WindowCloseTab", "WindowCloseOtherWindows", "-", "Hide Toolbar", "-",
                                  "ViewMultipleDocumentButtons"}));
    EXPECT_EQ(services.lastUpdated, window("Errors"));
    EXPECT_EQ(QApplication::focusWidget(), window("Errors"));
}

TEST_F(GroupDisplayTest, TabClickActivatesWithTheFocus)
{
    QToolButton *tab = g->tabButton(window("Script"));
    ASSERT_TRUE(tab);
    QTest::mouseClick(tab, Qt::LeftButton);
    EXPECT_EQ(g->topWidget(), window("Script"));
    EXPECT_TRUE(tab->isChecked());
    DRAVO_WAIT_TRUE(window("Script")->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == window("Script"));
    // A click on the active tab leaves it on.
    QTest::mouseClick(tab, Qt::LeftButton);
    EXPECT_TRUE(tab->isChecked());
    EXPECT_EQ(g->topWidget(), window("Script"));
}

class RecordingDrag : public WindowGroupDragHandler
{
public:
    bool mousePress(WindowGroup *, QMouseEvent *) override { return record("press"); }
    bool mouseMove(WindowGroup *, QMouseEvent *e) override { return e->buttons() ? record("move") : false; }
    bool mouseRelease(WindowGroup *, QMouseEvent *) override { return record("release"); }
    bool key(WindowGroup *, QKeyEvent *) override { return record("key"); }
    bool moving() const override { return false; }
    bool dragInProgress() const override { return false; }
    void deleteOnRelease(QToolButton *) override {}
    bool record(const char *what)
    {
        if (events.isEmpty() || events.last() != what)
            events << what;
        return false;
    }
    QStringList events;
};

TEST_F(GroupDisplayTest, TabsHandTheirMouseEventsToTheDragMachinery)
{
    RecordingDrag drag;
    WindowGroup::setDragHandler(&drag);
    QToolButton *tab = g->tabButton(window("Errors"));
    QTest::mousePress(tab, Qt::LeftButton);
    QTest::mouseMove(tab, QPoint(15, 12));
    QTest::mouseMove(tab, QPoint(40, 30));
    QTest::mouseRelease(tab, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    WindowGroup::setDragHandler(nullptr);
    EXPECT_EQ(drag.events, QStringList({"press", "move", "release"}));
    EXPECT_EQ(g->topWidget(), window("Errors")); // the press activated it
}

} // namespace
