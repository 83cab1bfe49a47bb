// Drag and dock with the display's real pointer (xdotool) under a window manager: a window
// dragged by its group's heading docks into the group it is dropped on, or founds a heads-up
// display when dropped over no group; presses on the border or short moves change nothing.
#include "ui/docking/docking/DragAndDock.h"
#include "ui/docking/docking/HUD.h"
#include "ui/docking/docking/WindowGroup.h"

#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"
#include "ui/docking/tests/DockingFixture.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <functional>

namespace {

using dravo::test::DockingFixture;

// The pointer events the display has delivered to the program, whichever widget took them: a
// step of the test waits for its event instead of for a while.
class PointerEvents : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            lastMove = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            break;
        case QEvent::MouseButtonPress: ++presses; break;
        case QEvent::MouseButtonRelease: ++releases; break;
        default: break;
        }
        return false;
    }
    QPoint lastMove{-1, -1};
    int presses = 0;
    int releases = 0;
};

class DragDisplayTest : public DockingFixture
{
protected:
    void SetUp() override
    {
        DockingFixture::SetUp();
        settings->createEntries();
        buildGroups();
        buildSystemWindows();
        services.perspective = QStringLiteral("Standard");
        DragAndDock::install();
        source = group("DockBottom");
        for (const char *c : {"Output", "Errors"})
            source->dockWidget(window(c), 1);
        source->setWidgetState(window("Errors"), 2);
        group("DockRightTop")->dockWidget(window("Script"), 2);
        main->move(0, 0);
        main->resize(1000, 700);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        qApp->installEventFilter(&events);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&events);
        qDeleteAll(HUD::groupList());
        WindowGroup::setDragHandler(nullptr);
        DockingFixture::TearDown();
    }
    void pointer(const QStringList &arguments)
    {
        const auto r = dravo::test::runTool("xdotool", arguments);
        ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
        QCoreApplication::processEvents();
    }
    void moveTo(const QPoint &p)
    {
        // A synchronous move waits for the pointer to change place: none when it is there
        // already (xdotool would give up only after 15 s).
        if (QCursor::pos() == p)
            return;
        pointer({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        // The motion has reached the program (and whatever it moves in answer has been done).
        // Where the display drops it (seen now and then as a floating window moves under the
        // pointer), the pointer moves off by a pixel and back, as a hand would, until the
        // program sees it there (bounded only against a hang).
        for (int tries = kDravoWaitBoundMs / 5000; tries > 1 && !QTest::qWaitFor([&] { return events.lastMove == p; }, 5000);
             --tries) {
            pointer({"mousemove", "--sync", QString::number(p.x() + 1), QString::number(p.y())});
            pointer({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        }
        DRAVO_WAIT_TRUE(events.lastMove == p);
    }
    void press()
    {
        const int before = events.presses;
        pointer({"mousedown", "1"});
        DRAVO_WAIT_TRUE(events.presses > before);
    }
    void release()
    {
        const int before = events.releases;
        pointer({"mouseup", "1"});
        DRAVO_WAIT_TRUE(events.releases > before);
    }
    // Press at `from`, move past the start-drag distance, then to the point `to` gives once the
    // drag has started (empty groups appear as targets then, and the layout moves), and
    // release there.
    void drag(const QPoint &from, const std::function<QPoint()> &to)
    {
        moveTo(from);
        press();
        moveTo(from + QPoint(20, 20));
        moveTo(to() - QPoint(5, 5));
        moveTo(to());
        release();
    }
    QPoint headingPoint(WindowGroup *g) const
    {
        return g->heading()->mapToGlobal(QPoint(g->heading()->width() / 2 + 40, g->heading()->height() / 2));
    }
    static QLabel *highlight()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("dock-here-label") && w->isVisible())
                return qobject_cast<QLabel *>(w);
        return nullptr;
    }

    static std::function<QPoint()> centreOf(WindowGroup *g)
    {
        return [g] { return g->mapToGlobal(g->rect().center()); };
    }

    WindowGroup *source = nullptr;
    PointerEvents events;
};

TEST_F(DragDisplayTest, DroppedOnAGroupTheWindowBecomesItsActiveWindow)
{
    WindowGroup *target = group("DockRightTop");
    const QPoint from = headingPoint(source);
    moveTo(from);
    press();
    moveTo(from + QPoint(20, 20));
    DRAVO_WAIT_TRUE(DragAndDock::instance().floatingGroup());
    EXPECT_DOUBLE_EQ(DragAndDock::instance().floatingGroup()->windowOpacity(), 0.8);
    EXPECT_TRUE(group("DockRightMiddle")->isVisible()) << "empty groups show as targets";
    // The groups shown as targets move the layout once the drag has started: aim again at the
    // target's centre as it is now until the drag has taken it as its target.
    const auto overTarget = [&] {
        const QPoint centre = centreOf(target)();
        moveTo(centre - QPoint(5, 5));
        moveTo(centre);
        return DragAndDock::instance().targetGroup() == target;
    };
    DRAVO_WAIT_TRUE(overTarget());
    ASSERT_TRUE(highlight());
    EXPECT_EQ(highlight()->text(), QStringLiteral("Dock Here"));
    EXPECT_EQ(highlight()->geometry().topLeft(), target->mapToGlobal(QPoint(1, 1)));
    release();
    DRAVO_WAIT_TRUE(!DragAndDock::instance().floatingGroup());
    EXPECT_EQ(WindowGroup::hostOf(window("Errors")), target);
    EXPECT_EQ(target->topWidget(), window("Errors"));
    EXPECT_EQ(source->topWidget(), window("Output")) << "the next window comes to the front";
    EXPECT_TRUE(HUD::groupList().isEmpty());
    DRAVO_WAIT_TRUE(!highlight());
    EXPECT_FALSE(group("DockRightMiddle")->isVisible()) << "empty groups disappear again";
}

TEST_F(DragDisplayTest, DroppedOverNoGroupItFoundsAHeadsUpDisplay)
{
    const QPoint outside(1150, 900);
    drag(headingPoint(source), [&] { return outside; });
    DRAVO_WAIT_EQ(HUD::groupList().size(), 1);
    HUD *hud = HUD::groupList().first();
    EXPECT_EQ(WindowGroup::hostOf(window("Errors")), hud->windowGroup());
    EXPECT_EQ(hud->windowGroup()->topWidget(), window("Errors"));
    EXPECT_TRUE(hud->isVisible());
    EXPECT_TRUE(hud->visibilitySetting("Standard")->toBool());
    EXPECT_FALSE(hud->visibilitySetting("Debug")->toBool());
    EXPECT_EQ(environment->hudList->toStringList(false), QStringList{hud->uuid().toString()});
    EXPECT_TRUE(hud->geometry().contains(outside - QPoint(10, 10)) || hud->frameGeometry().contains(outside - QPoint(10, 10)));

    // Dragged back into a main-window group, the display is left empty and goes at the drop.
    QPointer<HUD> gone = hud;
    drag(headingPoint(hud->windowGroup()), centreOf(group("DockBottom")));
    DRAVO_WAIT_TRUE(gone.isNull());
    EXPECT_EQ(WindowGroup::hostOf(window("Errors")), group("DockBottom"));
    EXPECT_TRUE(environment->hudList->toStringList(false).isEmpty());
}

TEST_F(DragDisplayTest, BorderPressesAndShortMovesChangeNothing)
{
    // The outermost pixel of the group.
    const QPoint border = source->mapToGlobal(QPoint(0, source->height() / 2));
    drag(border, centreOf(group("DockRightTop")));
    EXPECT_EQ(WindowGroup::hostOf(window("Errors")), source);
    EXPECT_FALSE(DragAndDock::instance().floatingGroup());

    const QPoint from = headingPoint(source);
    moveTo(from);
    press();
    moveTo(from + QPoint(1, 1));
    release();
    EXPECT_EQ(WindowGroup::hostOf(window("Errors")), source);
    EXPECT_EQ(source->topWidget(), window("Errors"));
    EXPECT_FALSE(DragAndDock::instance().floatingGroup());
    EXPECT_TRUE(HUD::groupList().isEmpty());
}

} // namespace
