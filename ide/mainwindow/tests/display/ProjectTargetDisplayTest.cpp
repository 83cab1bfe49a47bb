// On a virtual X display with a window manager: the project explorer's context menu on an ARM
// project, its "Target Processor" submenu opened from the keyboard with the processor chooser
// typed into, and a placement chosen from the "Placement" submenu with the mouse; the choices
// reach the project's properties.
#include "ide/mainwindow/tests/target/TargetSessionSupport.h"

#include "buildsystem/BuildSystem.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/mainwindow/DravoOmbrelProjectWindow.h"
#include "ide/targetviews/TargetSelectionWidget.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValueGroups.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace targettest;

namespace {

// Tests the condition before the clock, so one that already holds returns at once without handling
// an event. Otherwise each qWait keeps the event loop running for 10 ms, which lets menus open and
// timers fire between two tests. The condition may be called many times and may store what it
// finds, as rightClickProject does with the menu.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The two families share no prefix, so typed text can single out one of them. Each processor sets
// a different arm_core_type, which shows whether a choice carries its properties along. Placement
// defaults to Flash, so only a real choice can yield RAM.
const char groups[] = "<groups>\n"
                      " <group name=\"Target\" default=\"\">\n"
                      "  <groupEntry name=\"LPC1768\" cpu_family=\"LPC17\">\n"
                      "   <property name=\"arm_core_type\" value=\"Cortex-M3\"/>\n"
                      "  </groupEntry>\n"
                      "  <groupEntry name=\"STM32F407VG\" cpu_family=\"STM32F4\">\n"
                      "   <property name=\"arm_core_type\" value=\"Cortex-M4\"/>\n"
                      "  </groupEntry>\n"
                      " </group>\n"
                      " <group name=\"Placement\" default=\"Flash\">\n"
                      "  <groupEntry name=\"Flash\"/>\n"
                      "  <groupEntry name=\"RAM\"/>\n"
                      " </group>\n"
                      "</groups>\n";

// Matches by prefix because an entry's text can carry the current choice after its name, as in
// "Target Processor (STM32F407VG)". The first match wins, and nullptr means that no entry starts
// so.
QAction *actionNamed(QMenu *menu, const QString &prefix)
{
    for (QAction *a : menu->actions())
        if (a->text().startsWith(prefix))
            return a;
    return nullptr;
}

class ProjectTargetDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s = std::make_unique<Session>();
        project = s->sim->project.project();
        const QString file = s->dir.filePath(QStringLiteral("groups.xml"));
        // The file is on disk before the property names it, so whatever reads the groups from then
        // on finds them.
        dravo::test::writeFile(file, QByteArray(groups));
        s->sim->project.set("property_groups_file_path", file);
        window = std::make_unique<DravoOmbrelProjectWindow>(s->window.get(), QStringLiteral("&Project Explorer"),
                                                            QPixmap(), QStringLiteral("ProjectExplorerWindow"), nullptr,
                                                            QStringLiteral("$ide_project_explorer"));
        window->setCommands(&commands);
        window->showSolution(s->sim->project.world.projects->solutionElement());
        window->resize(400, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // The explorer window goes before the session, since it was built with the session's main
        // window and shows its solution.
        window.reset();
        s.reset();
    }
    // Right-clicks the project's row; steps run once its menu shows, inside the menu's loop.
    void rightClickProject(const std::function<void(QMenu *)> &steps)
    {
        ProjectItem *node = project->item();
        ASSERT_TRUE(node);
        QTreeWidget *tree = window->listView();
        // Scrolling comes first: visualItemRect gives the row's place in the viewport as it is
        // scrolled now, and a row out of view could not be clicked.
        tree->scrollToItem(node);
        const QPoint at = tree->visualItemRect(node).center();
        // The timer is set before the event is sent because sendEvent does not return while the
        // menu runs its own loop; the steps have to start from inside that loop. The lambda refers
        // to this call's locals, so it has to run before the method returns.
        QTimer::singleShot(0, window.get(), [&] {
            QMenu *menu = nullptr;
            // The condition also stores the menu; a popup of another class casts to null and the
            // wait goes on. A failed EXPECT lets the lambda continue to the closing loop below,
            // without which an open menu would hold up sendEvent. An ASSERT failing inside steps
            // leaves only steps, so the popups are closed then too.
            EXPECT_TRUE(waitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
            if (menu) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
                steps(menu);
            }
            // Whatever is left open closes.
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        QApplication::processEvents();
    }

    std::unique_ptr<Session> s;
    ProjectElement *project = nullptr;
    // The window keeps working with this object's address, and TearDown destroys the window while
    // the fixture's members still exist.
    ExplorerCommands commands;
    std::unique_ptr<DravoOmbrelProjectWindow> window;
};

TEST_F(ProjectTargetDisplay, ProcessorChosenByTypingInTheSubmenu)
{
    // Stays false if an ASSERT leaves the lambda early, so the check after the menu has closed
    // fails as well.
    bool chose = false;
    rightClickProject([&](QMenu *menu) {
        QAction *entry = actionNamed(menu, QStringLiteral("Target Processor"));
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->menu());
        menu->setActiveAction(entry);
        // Right opens the submenu of the active entry, which is why the entry is made active
        // first.
        QTest::keyClick(menu, Qt::Key_Right);
        ASSERT_TRUE(waitFor([&] { return entry->menu()->isVisible(); }));
        auto *chooser = entry->menu()->findChild<TargetSelectionWidget *>();
        ASSERT_TRUE(chooser);
        chooser->lineEdit()->setFocus();
        // Lets the focus change be handled before the keys arrive.
        QTest::qWait(50);
        // "stm" matches the family STM32F4 and its processor STM32F407VG, while LPC17 and LPC1768
        // drop out, which leaves two rows. Down has to bring the selection to the processor, as
        // the title is no choice.
        QTest::keyClicks(chooser->lineEdit(), QStringLiteral("stm"));
        ASSERT_EQ(chooser->matchList()->count(), 2); // the family title and its processor
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Down);
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
        chose = waitFor([&] { return !menu->isVisible(); });
    });
    EXPECT_TRUE(chose) << "Return on a processor closes the menus";
    PropertyValueGroupClass *target = propertyValueGroups->getGroupClass(QStringLiteral("Target"));
    ASSERT_TRUE(target);
    ProjectSystem *projects = s->sim->project.world.projects;
    // The choice is stored on the project itself under "Common". Asking for arm_core_type in
    // "Debug" then resolves it through the chosen entry: STM32F407VG gives Cortex-M4, where
    // LPC1768 would have given Cortex-M3.
    EXPECT_EQ(projects->specificSettingFor(project, target, QStringLiteral("Common")), QStringLiteral("STM32F407VG"));
    EXPECT_EQ(projects->settingFor(project, BuildSystem::findPropertyClass(QStringLiteral("arm_core_type")),
                                   QStringLiteral("Debug")),
              QStringLiteral("Cortex-M4"));

    // The menu's title shows the choice the next time.
    QString title;
    // These steps only read the text; rightClickProject closes the menu afterwards. Without the
    // entry the title stays empty and the comparison fails.
    rightClickProject([&](QMenu *menu) {
        if (QAction *entry = actionNamed(menu, QStringLiteral("Target Processor")))
            title = entry->text();
    });
    EXPECT_EQ(title, QStringLiteral("Target Processor (STM32F407VG)"));
}

TEST_F(ProjectTargetDisplay, PlacementChosenWithTheMouse)
{
    rightClickProject([&](QMenu *menu) {
        QAction *entry = actionNamed(menu, QStringLiteral("Placement"));
        ASSERT_TRUE(entry);
        QTest::mouseMove(menu, menu->actionGeometry(entry).center());
        // Hovering opens the submenu after a delay, so its visibility is polled, with the null
        // check first.
        ASSERT_TRUE(waitFor([&] { return entry->menu() && entry->menu()->isVisible(); }));
        QMenu *sub = entry->menu();
        QAction *ram = actionNamed(sub, QStringLiteral("RAM"));
        ASSERT_TRUE(ram);
        // The pointer moves onto RAM before the click so that the submenu has made it the current
        // entry by then.
        QTest::mouseMove(sub, sub->actionGeometry(ram).center());
        QTest::qWait(50);
        QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, sub->actionGeometry(ram).center());
        EXPECT_TRUE(waitFor([&] { return !menu->isVisible(); }));
    });
    PropertyValueGroupClass *placement = propertyValueGroups->getGroupClass(QStringLiteral("Placement"));
    ASSERT_TRUE(placement);
    // With nothing stored this would resolve to the group's default, Flash.
    EXPECT_EQ(s->sim->project.world.projects->settingFor(project, placement, QStringLiteral("Debug")),
              QStringLiteral("RAM"));
}

} // namespace
