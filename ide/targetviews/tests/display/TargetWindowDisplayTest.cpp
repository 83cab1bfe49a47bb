// The targets window on a virtual display with a window manager: a double click on a row
// connects its target, the right button opens the context menu whose item the mouse chooses, and
// F2 renames a row in place from the keyboard.
#include "ide/targetviews/TargetWindow.h"

#include "ide/targetviews/core/TargetList.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "target/TargetInterfaceFactory.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT returns from this helper alone, so the calling test runs on until one of its own
// checks fails.
void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

// The point is in global screen coordinates, and the buttons use X numbering: 1 is left, 3 is
// right. A repeat of 2 sends two clicks 60 ms apart, close enough to count as a double click.
void clickAt(const QPoint &global, int button, int repeat = 1)
{
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", "--repeat", QString::number(repeat), "--delay", "60", QString::number(button)});
}

struct TargetWindowDisplay : ::testing::Test
{
    void SetUp() override
    {
        host.setTargetFactory(TargetInterfaceFactory::instance());
        setTargetWindowHost(&host);
        window = std::make_unique<TargetWindow>("&Targets", QPixmap(), "TargetsWindow", nullptr, "$ide_targets_window",
                                                0, &store, QStringLiteral(DRAVO_SOURCE_DIR "/ide/targetviews/data/targets.xml"));
        window->resize(300, 240);
        window->load();
        // The new target lands at index 1, which is also its row in the list; the tests rely on
        // both.
        window->newTarget(1); // a flash target the test factory makes
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The window goes first, while the host it was created under is still installed.
    void TearDown() override
    {
        window.reset();
        setTargetWindowHost(nullptr);
    }
    // Item rectangles are relative to the viewport, so the mapping starts there and not at the
    // list, whose frame and header would shift the point.
    QPoint rowCentre(int row)
    {
        OmbrelListView *list = window->listView();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        return list->viewport()->mapToGlobal(rect.center());
    }

    // The window is declared last, so it is destroyed before the store it was given a pointer to.
    StandaloneTargetWindowHost host;
    MemoryTargetDefinitionStore store;
    std::unique_ptr<TargetWindow> window;
};

TEST_F(TargetWindowDisplay, DoubleClickConnectsTheRowsTarget)
{
    TargetInterface *flash = window->targets().target(1);
    clickAt(rowCentre(1), 1, 2);
    // The clicks arrive as events from the X server, so the event loop has to run before the
    // connection can be seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flash->isConnected(); }));
    EXPECT_EQ(host.targetInterface(), flash);
    EXPECT_EQ(window->selectedTarget(), flash);
    window->listView()->setCurrentItem(window->listView()->topLevelItem(1));
    EXPECT_TRUE(window->action(TargetCommands::DisconnectSelected)->isEnabled());
}

TEST_F(TargetWindowDisplay, ContextMenuItemChosenWithTheMouse)
{
    clickAt(rowCentre(1), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->selectedTarget() == window->targets().target(1); }));
    QStringList seen;
    // Once set, later ticks return early and Copy is not clicked a second time while the menu is
    // still closing.
    bool clicked = false;
    // While the menu runs its own loop: find "Copy" and click it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || clicked)
            return;
        for (QAction *a : menu->actions()) {
            // The loop goes on after the click, so the list holds every item's text for the
            // failure message below.
            seen << a->text();
            if (a->text() == QLatin1String("&Copy")) {
                clicked = true;
                clickAt(menu->mapToGlobal(menu->actionGeometry(a).center()), 1);
            }
        }
    });
    // The timer must be running before the right click, since nothing else here would pick an
    // item.
    poll.start(50);
    clickAt(rowCentre(1), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->targets().canPaste(); }, 10000)) << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains("&Copy"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    window->paste();
    // Two targets before the paste and one copy make three, with the copy at index 2.
    EXPECT_EQ(window->targets().count(), 3);
    EXPECT_EQ(window->targets().target(2)->targetName(), "Copy Of Flash Test Target");
}

TEST_F(TargetWindowDisplay, F2RenamesInPlace)
{
    clickAt(rowCentre(1), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->selectedTarget() == window->targets().target(1); }));
    xdotool({"key", "F2"});
    // The in-place editor takes the focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
    // Selecting everything makes the typed text replace the old name instead of joining it.
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "30", "Board 7"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->targets().target(1)->targetName() == QLatin1String("Board 7"); }));
    // There is no further wait here, so the store must already hold the new name when the target
    // shows it.
    EXPECT_TRUE(store.targetsText.contains("name=\"Board 7\"")) << store.targetsText.toStdString();
}

} // namespace
