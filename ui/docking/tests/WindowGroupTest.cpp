// Window groups offscreen: the state machine of hosted widgets, tabs and titles, the
// per-perspective settings through switches, resets and a restart, and the document buttons.
#include "ui/docking/docking/WindowGroup.h"

#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/tests/DockingFixture.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include "foundation/FileFilterGroups.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QLabel>
#include <QWidgetAction>
#include <QLineEdit>
#include <QStackedWidget>

namespace {

using dravo::test::DockingFixture;

// Fixture for the group tests: on top of the base setup it builds a main window for each test, and
// it gives shown() as a compact text picture of a group, so that one list comparison checks the
// members, their order and the active widget together.
class WindowGroupTest : public DockingFixture
{
protected:
    // The base setup has to run first, because buildMainWindow() builds on what the base fixture
    // has prepared.
    void SetUp() override
    {
        DockingFixture::SetUp();
        buildMainWindow();
    }
    // The captions of a group's shown widgets, the active one marked with "^".
    QStringList shown(const QString &groupName) const
    {
        // Order is kept as shownWidgets() gives it, and the mark comes from comparing pointers
        // with topWidget(). With Output and Errors shown and Output active, the result is
        // {"^Output", "Errors"}; an empty group gives an empty list.
        QStringList out;
        WindowGroup *g = group(groupName);
        for (QWidget *w : g->shownWidgets())
            out << (w == g->topWidget() ? "^" : "") + w->windowTitle();
        return out;
    }
};

// The rows run in order on one group, so each expectation builds on the state left by the rows
// before it; moving or dropping a row changes the later ones. The flags used are 0 to hide, 1 to
// show without raising, and 2 to show and activate.
TEST_F(WindowGroupTest, StatesMoveBetweenHiddenShownAndActive)
{
    WindowGroup *g = group("DockBottom");
    OmbrelDockWindow *out = window("Output");
    OmbrelDockWindow *err = window("Errors");
    OmbrelDockWindow *scr = window("Script");
    // The perspective is only named here, not entered through switchPerspective(), so the group is
    // filled by the steps of the table alone.
    services.perspective = "Standard";
    // Steps: window, flags, then the shown list afterwards, the title and the group's visibility.
    const struct
    {
        OmbrelDockWindow *w;
        int flags;
        QStringList shown;
        const char *title;
        bool visible;
    } steps[] = {
        {out, 1, {"^Output"}, "Output", true},                     // first shown becomes active
        {err, 1, {"^Output", "Errors"}, "Output", true},            // shown, not raised
        {scr, 2, {"Output", "Errors", "^Script"}, "Script", true},  // activated
        {scr, 1, {"Output", "Errors", "^Script"}, "Script", true},  // already shown: no change
        {scr, 0, {"^Output", "Errors"}, "Output", true},            // most recent of the rest
        {out, 0, {"^Errors"}, "Errors", true},
        {err, 0, {}, "Empty Dock", false},                          // empty: hidden group
    };
    for (const auto &s : steps) {
        g->dockWidget(s.w, s.flags);
        EXPECT_EQ(shown("DockBottom"), s.shown) << s.w->caption().toStdString() << " " << s.flags;
        EXPECT_EQ(g->titleButton()->text(), s.title);
        EXPECT_EQ(g->isVisible(), s.visible);
    }
    // An empty group still has a current page in its stack, which the dereference here relies on,
    // while topWidget() reports null for the same state.
    EXPECT_EQ(g->widgetStack()->currentWidget()->objectName(), ""); // the placeholder
    EXPECT_EQ(g->topWidget(), nullptr);
}

TEST_F(WindowGroupTest, ShowingIntoAnEmptyGroupStoresActive)
{
    services.perspective = "Debug";
    // Flag 1 asks only for showing, but the group is empty, so the widget becomes its active one
    // and the stored state is "Active".
    group("DockBottom")->dockWidget(window("Output"), 1);
    EXPECT_EQ(storedState("Output", "Debug"), "Active");
    EXPECT_EQ(storedHost("Output", "Debug"), ""); // the default group is not stored
    // A widget lives in one group at a time: docking it elsewhere must take it out of the old
    // group's shown and hosted lists, and the emptied group hides. The new host is not the default
    // one, so its name is stored.
    group("DockRightTop")->dockWidget(window("Output"), 3);
    EXPECT_EQ(storedHost("Output", "Debug"), "DockRightTop");
    EXPECT_TRUE(group("DockBottom")->shownWidgets().isEmpty());
    EXPECT_FALSE(group("DockBottom")->hostedWidgets().contains(window("Output")));
    EXPECT_TRUE(group("DockBottom")->isHidden());
}

TEST_F(WindowGroupTest, TabsCycleAndCannotBeSwitchedOff)
{
    // Output is docked first and so is the active one; the two later calls with flag 1 leave it in
    // front.
    WindowGroup *g = group("DockBottom");
    for (const char *c : {"Output", "Errors", "Script"})
        g->dockWidget(window(c), 1);
    EXPECT_EQ(shown("DockBottom"), QStringList({"^Output", "Errors", "Script"}));
    // Both directions wrap: back from the first tab, Output, lands on the last, Script, and
    // forward from Script returns to Output. The order of the tabs stays the same, only the mark
    // moves.
    g->windowBack();
    EXPECT_EQ(shown("DockBottom"), QStringList({"Output", "Errors", "^Script"}));
    g->windowForward();
    EXPECT_EQ(shown("DockBottom"), QStringList({"^Output", "Errors", "Script"}));
    // A step of 1 goes from Output to the next tab, Errors.
    g->moveFocus(1);
    EXPECT_EQ(g->topWidget(), window("Errors"));
    QToolButton *tab = g->tabButton(window("Errors"));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->isChecked());
    EXPECT_FALSE(g->tabButton(window("Output"))->isChecked());
    // Unchecking the active tab must not leave the group without a checked one, so the button
    // springs back to checked and the top widget stays.
    tab->setChecked(false); // a click on the active tab
    EXPECT_TRUE(tab->isChecked());
    EXPECT_EQ(g->topWidget(), window("Errors"));
    g->tabButton(window("Script"))->setChecked(true);
    EXPECT_EQ(g->topWidget(), window("Script"));
    // The order here is that of the tabs, not of use: Errors was active more recently than Output,
    // yet comes second.
    EXPECT_EQ(g->otherWidgets(), QList<QWidget *>({window("Output"), window("Errors")}));
    // Closing Script falls back to Errors, the widget active just before it, and not to the first
    // tab.
    g->closeActive();
    EXPECT_EQ(shown("DockBottom"), QStringList({"Output", "^Errors"}));
    g->closeAllWindows();
    EXPECT_TRUE(g->shownWidgets().isEmpty());
}

TEST_F(WindowGroupTest, ADeletedWidgetLeavesEveryList)
{
    WindowGroup *g = group("DockBottom");
    g->dockWidget(window("Output"), 2);
    g->dockWidget(window("Errors"), 2);
    // No event processing stands between the deletion and the checks, so the group has to drop the
    // widget during the delete itself. A pointer left in the shown list would be dereferenced by
    // shown() when it reads the title.
    delete window("Errors");
    EXPECT_EQ(shown("DockBottom"), QStringList({"^Output"}));
    EXPECT_EQ(g->hostedWidgets().size(), 1);
    EXPECT_EQ(g->history().size(), 1);
}

// The perspective state machine: each step switches (or resets), then the expected shown
// lists of some groups.
TEST_F(WindowGroupTest, PerspectivesRedockFromTheirSettings)
{
    // No test step has docked anything yet, so these lists come from the default layout of the
    // perspective. The first widget in each list is the active one.
    switchPerspective("Standard");
    EXPECT_EQ(shown("DockRightTop"), QStringList({"^Project", "MemoryUsage", "HelpContents"}));
    EXPECT_EQ(shown("DockRightMiddle"), QStringList({"^Target"}));
    EXPECT_EQ(shown("DockRightBottom"), QStringList({"^Properties"}));
    EXPECT_EQ(shown("DockEditLeft"), QStringList({"^Dashboard"}));
    EXPECT_TRUE(group("DockBottom")->isHidden());

    // Entering Debug also clears what Standard had shown: DockRightTop had three widgets and is
    // now hidden.
    switchPerspective("Debug");
    EXPECT_TRUE(group("DockRightTop")->isHidden());
    EXPECT_EQ(shown("DockRightMiddle"), QStringList({"^Autos", "Globals", "Watch 1"}));
    EXPECT_EQ(shown("DockRightBottom"), QStringList({"^Registers 1"}));
    EXPECT_EQ(shown("DockBottom"), QStringList({"^TargetIOServer", "Memory 1"}));
    EXPECT_EQ(shown("DockBottomRight"), QStringList({"^Calls", "Locals"}));
    EXPECT_EQ(shown("DockLeftTop"), QStringList({"^Disassembly"}));

    // By hand in Debug: only Debug's settings change.
    group("DockBottom")->dockWidget(window("Output"), 2);
    EXPECT_EQ(storedHost("Output", "Debug"), "");      // its default group
    EXPECT_EQ(storedState("Output", "Debug"), "Active");
    // Disassembly is already active in this group and flag 1 does not raise, so Properties goes in
    // behind it for now.
    group("DockLeftTop")->dockWidget(window("Properties"), 1);
    EXPECT_EQ(storedHost("Properties", "Debug"), "DockLeftTop");
    // Standard has no host stored for Properties, so the switch below puts it back in its default
    // group there.
    EXPECT_EQ(storedHost("Properties", "Standard"), "");

    switchPerspective("Standard");
    EXPECT_EQ(shown("DockRightBottom"), QStringList({"^Properties"}));
    EXPECT_TRUE(group("DockBottom")->isHidden());
    switchPerspective("Debug");
    // Properties comes first in the window list and gets the empty group's activation; the
    // disassembly window was stored as shown (its default), so it stays behind.
    EXPECT_EQ(shown("DockLeftTop"), QStringList({"^Properties", "Disassembly"}));
    // Output was stored as "Active" in Debug, so it comes back in front although it is last in the
    // list.
    EXPECT_EQ(shown("DockBottom"), QStringList({"TargetIOServer", "Memory 1", "^Output"}));

    // Switching to the active perspective does nothing.
    group("DockBottom")->setWidgetState(window("Output"), 0);
    // Output was just hidden, and TargetIOServer took over as active; the repeated switch must
    // leave both as they are.
    switchPerspective("Debug");
    EXPECT_EQ(shown("DockBottom"), QStringList({"^TargetIOServer", "Memory 1"}));

    switchPerspective("Hide Docks");
    // The lists of all groups are joined into one, so a widget left over in any group would make
    // the comparison fail. Only Dashboard, in an editor group, remains.
    QStringList visible;
    for (WindowGroup *g : WindowGroup::groupList())
        visible << shown(g->objectName());
    EXPECT_EQ(visible, QStringList({"^Dashboard"}));
}

TEST_F(WindowGroupTest, ResetRewritesOnlyTheActivePerspective)
{
    // Each perspective gets one widget moved away from its default group, so the reset of one can
    // be told apart from an effect on the other.
    switchPerspective("Debug");
    group("DockLeftTop")->dockWidget(window("Properties"), 2);
    switchPerspective("Standard");
    group("DockBottom")->dockWidget(window("Project"), 1);
    // Checks that the move was stored, since otherwise the empty values expected after the reset
    // would prove nothing.
    EXPECT_EQ(storedHost("Project", "Standard"), "DockBottom");
    WindowGroup::resetWindows("Standard");
    EXPECT_EQ(storedHost("Project", "Standard"), "");
    EXPECT_EQ(storedState("Project", "Standard"), "");
    // The reset also acts on the live windows: Project is back in its default group and active
    // there, without a perspective switch.
    EXPECT_TRUE(shown("DockRightTop").contains("^Project"));
    EXPECT_EQ(storedHost("Properties", "Debug"), "DockLeftTop");
}

TEST_F(WindowGroupTest, ARestartRestoresTheSavedLayout)
{
    switchPerspective("Standard");
    group("DockBottom")->dockWidget(window("Project"), 2);
    group("DockBottom")->dockWidget(window("Calcpad"), 1);
    mainSplitter->setSizes({100, 900, 200});
    // The splitter fits requested sizes to the space it has, so 100, 900 and 200 may not be what
    // it ends up with. The sizes read back are the ones to compare after the restart.
    const QList<int> dragged = mainSplitter->sizes();
    switchPerspective("Debug"); // saves the Standard sizes
    restart();
    // The fixture's SetUp() does not run again in the middle of a test, so the main window has to
    // be built by hand before a perspective can be entered.
    buildMainWindow();
    switchPerspective("Standard");
    EXPECT_EQ(shown("DockBottom"), QStringList({"^Project", "Calcpad"}));
    // Project was saved in DockBottom, so it is missing here and MemoryUsage, the next in the
    // list, becomes the active one.
    EXPECT_EQ(shown("DockRightTop"), QStringList({"^MemoryUsage", "HelpContents"}));
    EXPECT_EQ(mainSplitter->sizes(), dragged);
}

TEST_F(WindowGroupTest, HostsWidgetsInPerspectiveFollowsHostsAndEditors)
{
    // Asked without any perspective switch in this test, so the answer does not depend on having
    // entered "Standard".
    EXPECT_TRUE(group("DockRightTop")->hostsWidgetsInPerspective("Standard"));
    EXPECT_FALSE(group("DockEditRight")->hostsWidgetsInPerspective("Standard"));
    // An editor counts as well: docking one is enough to turn the answer for this group from false
    // to true.
    group("DockEditRight")->dockWidget(makeEditor("/src/main.c"), 2);
    EXPECT_TRUE(group("DockEditRight")->hostsWidgetsInPerspective("Standard"));
    // With listExists off, the same question that was answered true for DockRightTop at the start
    // gives false.
    services.listExists = false;
    EXPECT_FALSE(group("DockRightTop")->hostsWidgetsInPerspective("Standard"));
}

TEST_F(WindowGroupTest, DocumentButtonsFollowTheSetting)
{
    WindowGroup *g = group("DockEditLeft");
    QWidget *a = makeEditor("/src/main.c");
    QWidget *b = makeEditor("/src/util.h");
    g->dockWidget(a, 2);
    g->dockWidget(b, 2);
    // In single mode editors have no tab buttons; the title button stands for the active editor,
    // here util.h as the last one activated.
    EXPECT_EQ(g->tabButton(a), nullptr);
    EXPECT_TRUE(g->titleButton()->isVisibleTo(g));
    EXPECT_EQ(g->titleButton()->text(), "util.h");
    g->multipleDocumentButtons();
    ASSERT_TRUE(g->tabButton(a));
    ASSERT_TRUE(g->tabButton(b));
    EXPECT_TRUE(g->tabButton(b)->isChecked());
    // The tip carries the full file name, while the face of the button shows the window title, as
    // the rename below checks.
    EXPECT_EQ(g->tabButton(a)->toolTip(), "/src/main.c");
    EXPECT_FALSE(g->titleButton()->isVisibleTo(g));
    EXPECT_TRUE(g->editorsButton()->isVisibleTo(g));
    // The other editor group holds no editors and keeps its title button, even though the setting
    // has changed.
    EXPECT_TRUE(group("DockEditRight")->titleButton()->isVisibleTo(group("DockEditRight")));
    // Only the window title is set, with no call to updateTitle(), so the group has to notice the
    // change by itself.
    a->setWindowTitle("renamed.c");
    EXPECT_EQ(g->tabButton(a)->text(), "renamed.c");
    g->singleDocumentButton();
    EXPECT_EQ(g->tabButton(a), nullptr);
    EXPECT_TRUE(g->titleButton()->isVisibleTo(g));
}

// The window updates an editor's title at every key: the button's tip, the file name, is not
// changed by it (a tip set again is a tip change the toolkit handles), but its face follows the
// modified state, on the tab button and on the single title button alike.
TEST_F(WindowGroupTest, TitlesUpdatedAtEachKeyLeaveTheTipAlone)
{
    struct TipChanges : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Adds 1 for a tip change and 0 for any other event. Returning false lets the button
            // handle every event as usual, so watching does not alter what is tested.
            count += e->type() == QEvent::ToolTipChange;
            return false;
        }
    };
    WindowGroup *g = group("DockEditLeft");
    QWidget *a = makeEditor("/src/main.c");
    g->dockWidget(a, 2);
    // The first pass tests the single title button, the second the tab button. The order matters
    // because the mode is switched on in the second pass and stays on.
    for (const bool tabs : {false, true}) {
        if (tabs)
            g->multipleDocumentButtons();
        OmbrelToolButton *button = tabs ? qobject_cast<OmbrelToolButton *>(g->tabButton(a)) : g->titleButton();
        ASSERT_TRUE(button) << tabs;
        // Brings the button up to date before the filter is installed, so that setting the tip for
        // the first time is not counted.
        g->updateTitle(a);
        EXPECT_EQ(button->toolTip(), "/src/main.c") << tabs;
        TipChanges tips;
        button->installEventFilter(&tips);
        // The face of the unmodified editor is the reference; icons are compared as images because
        // the change is in what is drawn.
        const QImage clean = button->icon().pixmap(64, 16).toImage();
        // Covers no change, the change to modified, two repeats of it, and the way back. The last
        // step must give exactly the first picture again.
        for (const bool modified : {false, true, true, true, false}) {
            a->setProperty("modified", modified);
            g->updateTitle(a);
            EXPECT_EQ(button->toolTip(), "/src/main.c") << tabs << modified;
            EXPECT_EQ(button->icon().pixmap(64, 16).toImage() == clean, !modified) << tabs << modified;
        }
        EXPECT_EQ(tips.count, 0) << tabs;
        // Another file in the same editor changes the tip once.
        a->setProperty("fileName", QStringLiteral("/src/other.c"));
        // The first call sets the new tip, the second finds it already right and must not set it
        // again, so the count is 1 and not 2.
        g->updateTitle(a);
        g->updateTitle(a);
        EXPECT_EQ(button->toolTip(), "/src/other.c") << tabs;
        EXPECT_EQ(tips.count, 1) << tabs;
        // Puts the old name back, since the next pass expects /src/main.c as its starting tip.
        a->setProperty("fileName", QStringLiteral("/src/main.c"));
        g->updateTitle(a);
        button->removeEventFilter(&tips);
    }
    // A tool window's title has no tip, and is not given an empty one again.
    WindowGroup *bottom = group("DockBottom");
    OmbrelDockWindow *out = window("Output");
    bottom->dockWidget(out, 2);
    TipChanges tips;
    bottom->titleButton()->installEventFilter(&tips);
    for (int i = 0; i < 3; ++i)
        bottom->updateTitle(out);
    EXPECT_EQ(bottom->titleButton()->toolTip(), QString());
    EXPECT_EQ(tips.count, 0);
}

TEST_F(WindowGroupTest, HeadingsFollowTheirSetting)
{
    switchPerspective("Standard");
    EXPECT_TRUE(group("DockRightTop")->heading()->isVisibleTo(group("DockRightTop")));
    // The setting is shared: toggling it through one group hides the headings of all groups.
    group("DockRightTop")->toggleDockTitles();
    for (WindowGroup *g : WindowGroup::groupList())
        EXPECT_FALSE(g->heading()->isVisibleTo(g)) << g->objectName().toStdString();
    group("DockRightTop")->toggleDockTitles();
    // Checked on a different group from the one toggled. DockBottom is itself hidden in Standard,
    // but isVisibleTo() asks only whether the heading would show if the group did.
    EXPECT_TRUE(group("DockBottom")->heading()->isVisibleTo(group("DockBottom")));
}

TEST_F(WindowGroupTest, ContextStripFollowsTheVisibleWidget)
{
    WindowGroup *g = group("DockEditLeft");
    QWidget *code = makeEditor("/src/main.c");
    // The strip's name is set before docking, because the toolbar is expected to be in place as
    // soon as the editor is docked.
    code->setProperty("strip", "StandardStrip");
    QWidget *page = makeEditor("/doc/index.htm");
    page->setProperty("strip", "HTMLStrip");
    g->dockWidget(code, 2);
    EXPECT_TRUE(g->toolbarStack()->isVisibleTo(g));
    QWidget *standard = g->toolbarStack()->currentWidget();
    g->dockWidget(page, 2);
    EXPECT_NE(g->toolbarStack()->currentWidget(), standard);
    // Going back to the first editor must bring up the very same strip widget. The count of 2
    // shows that strips are kept and reused, not built anew at each activation.
    g->setWidgetState(code, 2);
    EXPECT_EQ(g->toolbarStack()->currentWidget(), standard);
    EXPECT_EQ(g->toolbarStack()->count(), 2);
    // No strip is set here for Output, so activating it hides the whole toolbar stack and not just
    // its current page.
    g->dockWidget(window("Output"), 2);
    EXPECT_FALSE(g->toolbarStack()->isVisibleTo(g));
}

// File-type groups by extension, as the project model's filter groups answer.
class FakeFilterGroups : public FileFilterGroups
{
public:
    // Extensions are compared case-sensitively and without a dot. Anything unknown, such as the
    // xml of board.xml, falls into "(Other Files)".
    QString matchExtension(const QString &extension) const override
    {
        if (extension == "c" || extension == "h")
            return "C/C++ Files";
        if (extension == "s")
            return "Assembly Files";
        return "(Other Files)";
    }
};

TEST_F(WindowGroupTest, EditorsMenuHasAColumnPerFileTypeGroupSortedByCaption)
{
    // The texts of the panel in layout order: headings marked with "#".
    const auto panelTexts = [](WindowGroup *g) {
        // The menu's content is brought up to date by this call, so it has to come before the
        // panel is looked up; each call of the lambda therefore sees the editors open at that
        // moment.
        g->allFilesMenuAboutToShow();
        auto *panel = static_cast<QWidgetAction *>(g->editorsMenu()->actions().value(0))->defaultWidget();
        QStringList texts;
        // children() lists the direct children in the order they were added, so this reads as
        // layout order only while the panel adds them in that order.
        for (QObject *child : panel->children()) {
            if (auto *label = qobject_cast<QLabel *>(child))
                texts << (label->objectName() == "SwitchHeading" ? "#" : "") + label->text();
            else if (auto *button = qobject_cast<WindowButton *>(child))
                texts << button->text();
        }
        return texts;
    };
    WindowGroup *g = group("DockEditLeft");
    EXPECT_EQ(panelTexts(g), QStringList({"No editors"}));
    FakeFilterGroups groups;
    // The global pointer refers to a local object, so it is cleared again once the texts are
    // collected and before any check or the end of the test.
    fileFilterGroups = &groups;
    // Files are opened out of order on purpose of the sort: util.h comes before main.c and start.s
    // before crt0.s, while the expected columns have them the other way round.
    for (const char *f : {"/src/util.h", "/src/start.s", "/src/board.xml", "/src/main.c", "/src/crt0.s"})
        g->dockWidget(makeEditor(f), 2);
    const QStringList texts = panelTexts(g);
    fileFilterGroups = nullptr;
    EXPECT_EQ(texts, QStringList({"#(Other Files)", "board.xml", "#Assembly Files", "crt0.s", "start.s",
                                  "#C/C++ Files", "main.c", "util.h"}));
}

} // namespace
