// The registers window and the calculator pad on a virtual display with a window manager, on
// the debugger over the simulator: the groups button's tip and popup, a click on a group's
// switch in the popup, a double click on a register's value that edits the register, the
// right button's context menu, and lines typed into the calculator's console.
#include "ide/targetviews/CalcpadWindow.h"
#include "ide/targetviews/RegistersWindow.h"

#include "debugger/arm/ARMDebugger.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/DebugImmediateWindow.h"
#include "ide/targetviews/tests/common/StoppedProgram.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "project/MemoryMap.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/CheckSlider.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves only this helper, so the calling test is marked failed but carries on
// with its next step.
void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

void clickAt(const QPoint &global, const char *button = "1", bool twice = false)
{
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    // Lets Qt handle the pointer's move before the button goes down.
    QTest::qWait(50);
    if (twice)
        xdotool({"click", "--repeat", "2", "--delay", "80", QLatin1String(button)});
    else
        xdotool({"click", QLatin1String(button)});
}

// Polls for about 4 seconds at most (200 waits of 20 ms). QTest::qWait() runs the event loop,
// which is what delivers the display's mouse and key events to the widgets. The condition is
// evaluated repeatedly and once more for the result, so it must be free of side effects.
template <class P> bool waitFor(P &&done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(20);
    return done();
}

QString tipAt(const QPoint &global)
{
    QToolTip::hideText();
    // The pointer first goes elsewhere, so that coming back is a real move even if it already
    // rested on the point. When no tip shows in time the result is an empty string, which then
    // fails the caller's comparison.
    xdotool({"mousemove", QString::number(global.x() + 40), QString::number(global.y() + 60)});
    QTest::qWait(100);
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    waitFor([] { return QToolTip::isVisible(); });
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

TEST(RegistersWindowDisplay, PopupSwitchEditAndContextMenu)
{
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    const SimProgram program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    QuietHelper helper;
    ARMDebugger debugger{&helper};
    DebugViewsHost host;
    stopInProgram(session, program, debugger, host);
    // The run is given only the program, so the debugger and the host are brought to the new stop
    // afterwards, by locate() and setCall(0).
    ASSERT_TRUE(session.runToFinished(program));
    debugger.locate();
    host.setCall(0);

    auto map = std::make_shared<MemoryMap>();
    // Two adjacent 16-byte groups: TIMER1 covers 0x20000000 to 0x2000000F and TIMER2 starts at
    // 0x20000010. Their registers share the name COUNT, so only the group name tells them apart.
    ASSERT_TRUE(map->loadFromString(R"(<Root name="t"><MemorySegment name="RAM" start="0x20000000" size="0x100">
        <RegisterGroup name="TIMER1" start="0x20000000" size="0x10"><Register name="COUNT" start="+0" size="4"/></RegisterGroup>
        <RegisterGroup name="TIMER2" start="0x20000010" size="0x10"><Register name="COUNT" start="+0" size="4"/></RegisterGroup>
      </MemorySegment></Root>)"));
    RegistersWindow::GroupSources sources;
    sources.cpuRegistersPath = [] { return dravo::test::sourcePath(QStringLiteral("ide/targetviews/data/cpu_registers.xml")); };
    // The lambda holds its own shared pointer, so the map lives as long as the installed sources
    // do.
    sources.memoryMap = [map](ProjectElement *, const QString &) { return map; };
    sources.projectSetting = [](ProjectElement *, const QString &, const QString &name) -> std::optional<QString> {
        return name == QLatin1String("arm_architecture") ? std::optional(QStringLiteral("v7M")) : std::nullopt;
    };
    // The sources are static to the class, not part of one window, so they are put back at the end
    // of the test.
    RegistersWindow::setGroupSources(sources);
    {
        // The inner block destroys the window before the group sources are restored and the host
        // is withdrawn.
        RegistersWindow window("Registers &1", QPixmap(), "Registers1Window", nullptr, "$ide_register_window");
        window.resize(520, 600);
        window.move(20, 20);
        window.resetSession();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.start(nullptr, QStringLiteral("Debug"));
        window.update();
        // Only the CPU group shows at first; the timer groups are known but not yet switched on.
        ASSERT_EQ(window.listView()->topLevelItemCount(), 1);

        QToolButton *groups = window.groupsButton();
        EXPECT_EQ(tipAt(groups->mapToGlobal(groups->rect().center())), QStringLiteral("Select the register groups to display"));
        QToolTip::hideText();

        // The button opens the popup; a click on a switch shows that group.
        clickAt(groups->mapToGlobal(groups->rect().center()));
        ASSERT_TRUE(waitFor([&] { return window.groupsPopup()->isVisible(); }));
        CheckSlider *timer2 = window.groupSwitch(QStringLiteral("TIMER2"));
        ASSERT_NE(timer2, nullptr);
        // The switch's position is read only once it is visible, so that the click uses its place
        // in the shown popup.
        ASSERT_TRUE(waitFor([&] { return timer2->isVisible(); }));
        clickAt(timer2->mapToGlobal(timer2->rect().center()));
        // Going from one group to two, with TIMER2 as the second, shows that the click reached the
        // right switch and left TIMER1 off.
        ASSERT_TRUE(waitFor([&] { return window.listView()->topLevelItemCount() == 2; }));
        EXPECT_TRUE(timer2->getSwitch());
        EXPECT_EQ(window.listView()->topLevelItem(1)->text(0), QStringLiteral("TIMER2"));
        // The popup has to close first, or it could take the double click meant for the list.
        xdotool({"key", "Escape"});
        waitFor([&] { return !window.groupsPopup()->isVisible(); });

        // A double click on r0's value opens its editor; the typed value and Return write it.
        QTreeWidgetItem *r0 = window.listView()->topLevelItem(0)->child(0);
        ASSERT_EQ(r0->text(0), QStringLiteral("r0"));
        window.listView()->scrollToItem(r0);
        QRect cell = window.listView()->visualItemRect(r0);
        // The row's rectangle now starts at the value column, which moves its centre off the
        // register's name.
        cell.setLeft(window.listView()->header()->sectionViewportPosition(1));
        clickAt(window.listView()->viewport()->mapToGlobal(cell.center()), "1", true);
        // xdotool types into whatever has the focus, so the keys must wait for the editor.
        ASSERT_TRUE(waitFor([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
        // Selects the old value, so that the typed text replaces it instead of being added to it.
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "0x1234"});
        xdotool({"key", "Return"});
        // Reads the simulated core rather than the window, which proves that the edit reached the
        // target. The row then shows the same value padded to eight digits.
        ASSERT_TRUE(waitFor([&] { return session.registers().getRegister(ARMRegisters::Register(0)) == 0x1234u; }));
        EXPECT_EQ(r0->text(1), QStringLiteral("0x00001234"));

        // The right button on a row opens the context menu at the pointer.
        clickAt(window.listView()->viewport()->mapToGlobal(window.listView()->visualItemRect(r0).center()), "3");
        // This wait relies on the menu opening without an event loop of its own; a menu run with
        // exec() would hold up qWait() until it closed, and the Escape below would never be sent.
        ASSERT_TRUE(waitFor([&] { return window.contextMenu()->isVisible(); }));
        xdotool({"key", "Escape"});
        waitFor([&] { return !window.contextMenu()->isVisible(); });
    }
    RegistersWindow::setGroupSources(RegistersWindow::defaultGroupSources());
    // The host is a local of this test, so the global pointer to it is cleared before it goes out
    // of scope.
    setDebugViewsHost(nullptr);
}

// The calculator needs no debugger, target or host, so the window is made on its own.
TEST(CalcpadDisplay, TypedLinesRunOnTheStack)
{
    CalcpadWindow pad("Calcpad", QPixmap(), "CalcpadWindow", nullptr, "$ide_calcpad_window");
    pad.resize(320, 360);
    pad.move(40, 40);
    pad.show();
    pad.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pad));
    ConsoleWidget *input = pad.console();
    clickAt(input->mapToGlobal(input->rect().center()));
    ASSERT_TRUE(waitFor([&] { return input->hasFocus(); }));
    // The input is postfix: 3 and 4 go on the stack and + replaces them with 7.
    xdotool({"type", ":dec 3 4 +"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return !pad.state().stack.isEmpty(); }));
    EXPECT_EQ(pad.state().stack.first(), 7u);
    // The display keeps a state of its own to check, so the result must have reached it as well as
    // the pad.
    EXPECT_EQ(pad.display()->state().stack.first(), 7u);
    xdotool({"type", "1 0 /"});
    xdotool({"key", "Return"});
    // A failed line leaves the stack as it was, so the message in the console is the only sign
    // that the line has run.
    ASSERT_TRUE(waitFor([&] { return pad.console()->text().contains(QStringLiteral("Division by zero")); }));
    // Neither the 1 nor the 0 stays behind: the stack holds just the 7 from the first line.
    EXPECT_EQ(pad.state().stack, QList<uint64_t>({7}));
    EXPECT_TRUE(input->hasFocus());
}
