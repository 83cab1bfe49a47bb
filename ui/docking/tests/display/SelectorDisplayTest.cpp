// The window selector with the display's real keyboard and pointer: Control held, Tab moves,
// releasing Control brings the selected window to front and ends exec(); a click does it at once.
#include "ui/docking/docking/WindowSelector.h"

#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"
#include "ui/docking/tests/WindowSelectorSupport.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

using dravo::test::SelectorFixture;

class SelectorDisplayTest : public SelectorFixture
{
protected:
    void SetUp() override
    {
        SelectorFixture::SetUp();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        openEditors({"a.c", "b.h", "c.s", "d.c"});
    }
    static void xdotool(const QStringList &arguments)
    {
        const auto r = dravo::test::runTool("xdotool", arguments);
        ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
    }
    // Runs the popup's exec() and does `act` from inside it once the popup is up.
    void runWith(WindowSelector &popup, const std::function<void()> &act)
    {
        bool done = false;
        QTimer::singleShot(0, main, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&popup));
            act();
            done = true;
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &popup, [&] { popup.hide(); });
        guard.start(10000);
        popup.exec();
        EXPECT_TRUE(done);
        EXPECT_TRUE(guard.isActive()) << "the popup was ended by the guard, not by the keys";
    }
};

TEST_F(SelectorDisplayTest, TabWithControlHeldThenReleaseBringsTheWindowUp)
{
    xdotool({"keydown", "ctrl"});
    WindowSelector popup(main, nullptr, 1);
    EXPECT_EQ(popup.current(), 1u);
    runWith(popup, [&] {
        xdotool({"key", "Tab"});
        xdotool({"key", "Tab"});
        // Both Tabs have reached the popup before Control goes up.
        DRAVO_WAIT_EQ(popup.current(), 3u);
        xdotool({"keyup", "ctrl"});
    });
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.current(), 3u);
    EXPECT_EQ(selector.focused, QList<QWidget *>{selector.order[3]});
    // Centred over the main window.
    const QRect r = main->geometry();
    EXPECT_EQ(popup.pos(), QPoint((r.left() + r.right()) / 2 - popup.width() / 2,
                                  (r.top() + r.bottom()) / 2 - popup.height() / 2));
}

TEST_F(SelectorDisplayTest, AClickBringsItsWindowUpAtOnce)
{
    WindowSelector popup(main, nullptr, 1);
    runWith(popup, [&] {
        QToolButton *button = popup.buttons()[2];
        const QPoint p = button->mapToGlobal(button->rect().center());
        // A synchronous move waits for the pointer to change place: none when it is there.
        xdotool((QCursor::pos() == p ? QStringList{}
                                     : QStringList{"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}) +
                QStringList{"click", "1"});
        // The popup's own loop takes the click and ends.
    });
    EXPECT_EQ(selector.focused, QList<QWidget *>{selector.order[2]});
}

} // namespace
