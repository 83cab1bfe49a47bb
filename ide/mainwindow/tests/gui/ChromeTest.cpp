// The window's chrome as the settings drive it: the status-bar commands and fields, the size
// grip, the ribbon, large icons, full-screen mode, perspective switching and its tool buttons,
// the tool-bar and dock menus, the clock (against date(1)), the window state between runs, the
// quick-open popup, and the colours, backups and link defaults that follow their settings.
#include "buildsystem/StandardBuildSystem.h"
#include "ide/editor/CodeEdit.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/navigation/gui/QuickOpenDialog.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"
#include "project/ProjectElement.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Fixture that gives the window a build system to work with and takes the shared globals down
// again in a fixed order. Most tests call restored() first, then compare three views of one fact:
// the stored setting, the widget it drives and the command's check mark.
class Chrome : public dravo::test::MainWindowFixture
{
protected:
    // Only the raw pointer is published in the global; the fixture keeps the ownership, so the
    // global is valid just as long as rules holds the object.
    void beforeWindow() override
    {
        rules = std::make_unique<StandardBuildSystem>(QStringList{});
        ::buildSystem = rules.get();
    }
    // The window goes first, while the build system it was connected to still exists. The global
    // is cleared before the object is freed, so it never points at a deleted one.
    void TearDown() override
    {
        window.reset();
        ::buildSystem = nullptr;
        rules.reset();
        // The depth is static state that outlives the window. Without this reset the value 3 from
        // the settings test would carry over to whichever test runs next.
        FileBinaryEdit::setBackupFileDepth(0);
        MainWindowFixture::TearDown();
    }
    // The window as start-up leaves it: made, connected, shown.
    void restored()
    {
        // The perspective is chosen before the window is restored, and the events are processed
        // last so that show and state changes have been delivered before a test asks isVisible()
        // or isMaximized().
        makeWindow();
        window->setPerspective(QStringLiteral("Welcome"));
        window->restoreWindow();
        QApplication::processEvents();
    }
    static OmbrelAction *command(const char *name) { return ::actions->command(QString::fromLatin1(name)); }
    // The setting of that key among the generic ones the window reacts to.
    static PropertyValue *setting(const char *key)
    {
        // The table holds pointers to members rather than values, so each call reads the
        // properties of the current environment object. A setting with its own member must be
        // listed here to be found by this route.
        EnvironmentPropertyValue *EnvironmentSettings::*const members[] = {
            &EnvironmentSettings::statusBar, &EnvironmentSettings::ribbonShow, &EnvironmentSettings::largeIcons,
            &EnvironmentSettings::statusBarShowTarget, &EnvironmentSettings::statusBarShowBuildStatus,
            &EnvironmentSettings::statusBarShowInsertMode, &EnvironmentSettings::statusBarShowCaretPos,
            &EnvironmentSettings::statusBarShowReadOnly, &EnvironmentSettings::statusBarShowTime,
            &EnvironmentSettings::statusBarShowSizeGrip, &EnvironmentSettings::textEditorColorScheme,
            &EnvironmentSettings::textEditorBackupFileDepth};
        // The first member that is set and whose class has exactly this save name wins; null
        // members are skipped.
        for (auto member : members)
            if (EnvironmentPropertyValue *v = environment->*member; v && v->propertyClass()->saveName() == QLatin1String(key))
                return v;
        // Keys that no listed member carries are looked up by name. Callers that can't be sure of
        // a hit assert the result before using it.
        return EnvironmentSettings::findProperty(QString::fromLatin1(key));
    }

    // Must outlive the window, which is why TearDown() resets the two by hand instead of leaving
    // it to member destruction order.
    std::unique_ptr<StandardBuildSystem> rules;
};

// The text date(1) prints for the format in the C locale.
QString date(const QString &format)
{
    // A separate process gives a reading of the time that does not share code with the clock under
    // test.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so day and month names come out in English
    // whatever the machine is set to.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("date"), {QLatin1Char('+') + format});
    // A program that fails to start or takes longer than five seconds gives a null string, which
    // then fails the caller's comparison instead of hanging the test.
    if (!p.waitForFinished(5000))
        return QString();
    // Trimming drops the newline that date prints after its text.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Runs one round trip per field: on, off, on again. After each step the setting, the widget and
// the command must agree, whichever of them the toggle changed first.
TEST_F(Chrome, StatusBarCommandsSwitchTheirFieldsThroughTheSettings)
{
    restored();
    // One row of the table: the window method that toggles the field, the key of its setting, a
    // way to reach the widget and the name of the command with the check mark.
    struct Case {
        void (OmbrelWindow::*toggle)();
        const char *key;
        QWidget *(*field)(OmbrelWindow &);
        const char *command;
    };
    // The lambdas capture nothing, so they convert to plain function pointers, and their
    // spelled-out return type brings the different widget classes down to QWidget. In the last row
    // the field is the bar itself.
    const Case cases[] = {
        {&OmbrelWindow::toggleTargetDeviceStatusDisplay, "Environment/General/Status Bar/Show Target",
         [](OmbrelWindow &w) -> QWidget * { return w.targetIndicator(); }, "ToggleTargetDeviceStatus"},
        {&OmbrelWindow::toggleBuildStatusDisplay, "Environment/General/Status Bar/Show Build Status",
         [](OmbrelWindow &w) -> QWidget * { return w.buildIndicator(); }, "ToggleBuildStatus"},
        {&OmbrelWindow::toggleInsertOverwriteStatusDisplay, "Environment/General/Status Bar/Show Insert Mode",
         [](OmbrelWindow &w) -> QWidget * { return w.insertIndicator(); }, "ToggleInsertOverwriteStatus"},
        {&OmbrelWindow::toggleReadOnlyStatusDisplay, "Environment/General/Status Bar/Show Read Only",
         [](OmbrelWindow &w) -> QWidget * { return w.readOnlyIndicator(); }, "ToggleReadOnlyStatus"},
        {&OmbrelWindow::toggleCaretPositionStatusDisplay, "Environment/General/Status Bar/Show Caret Pos",
         [](OmbrelWindow &w) -> QWidget * { return w.caretIndicator(); }, "ToggleCaretPositionStatus"},
        {&OmbrelWindow::toggleTimeDisplay, "Environment/General/Status Bar/Show Time",
         [](OmbrelWindow &w) -> QWidget * { return w.clockIndicator(); }, "ToggleTimeStatus"},
        {&OmbrelWindow::toggleStatusBar, "Environment/Status Bar",
         [](OmbrelWindow &w) -> QWidget * { return w.ombrelStatusBar(); }, "ToggleStatusBar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        PropertyValue *value = setting(c.key);
        ASSERT_TRUE(value);
        QWidget *field = c.field(*window);
        OmbrelAction *action = command(c.command);
        ASSERT_TRUE(action);
        // The round trip assumes the field starts switched on. If a default were off, the first
        // toggle would switch it on and the checks below would be the wrong way round, so this
        // stops the test early.
        ASSERT_TRUE(value->toBool());
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(action->isChecked());
        (window.get()->*c.toggle)();
        EXPECT_FALSE(value->toBool());
        EXPECT_FALSE(field->isVisible());
        EXPECT_FALSE(action->isChecked());
        // The other fields keep their state, and a hidden field leaves the bar hidden or shown.
        if (qstrcmp(c.command, "ToggleStatusBar") != 0)
            EXPECT_TRUE(window->ombrelStatusBar()->isVisible());
        (window.get()->*c.toggle)();
        // The second toggle also restores the starting state, so the rows do not depend on their
        // order; the bar is back on whatever row comes next.
        EXPECT_TRUE(value->toBool());
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(action->isChecked());
    }
    // A field switched off while the whole bar is off comes back hidden with the bar, and
    // switching a field on does not bring a hidden bar back.
    window->toggleTimeDisplay();
    // Clock off, bar off, clock on: at the check the bar must still be hidden. A child of a hidden
    // parent reports itself invisible, so the clock can only be checked once the bar is shown
    // again.
    window->hideStatusBar();
    window->toggleTimeDisplay();
    EXPECT_FALSE(window->ombrelStatusBar()->isVisible());
    window->showStatusBar();
    EXPECT_TRUE(window->ombrelStatusBar()->isVisible());
    EXPECT_TRUE(window->clockIndicator()->isVisible());
}

// The caret's field shows the whole caret position of a file of millions of lines, column
// included (it was 100 pixels wide, which cut the column off from line 100,000 on).
TEST_F(Chrome, CaretFieldHoldsTheCaretOfAFileOfMillionsOfLines)
{
    restored();
    TextIconLabel *field = window->caretIndicator();
    ASSERT_TRUE(field);
    for (const char *note : {"Ln 200003 Col 12", "Ln 9999999 Col 9999"}) {
        SCOPED_TRACE(note);
        // The field's text has two blanks in front and one behind, which take room too: the first
        // note has 16 characters and is measured as 19.
        const QString text = QStringLiteral("  ") + QLatin1String(note) + QLatin1Char(' ');
        field->setText(0, text);
        // Two pixels of margin are required on either side of the text, so a text 130 pixels wide
        // needs a field of at least 134. Measuring with the field's own font keeps the check
        // independent of the machine's fonts.
        EXPECT_GE(field->maximumWidth(), 2 + field->fontMetrics().horizontalAdvance(text) + 2);
        // Equal minimum and maximum widths pin the field, so a layout can neither squeeze nor
        // stretch it.
        EXPECT_EQ(field->minimumWidth(), field->maximumWidth()) << "the field keeps its width as the caret moves";
    }
}

TEST_F(Chrome, SizeGripFollowsItsSettingUnlessMaximised)
{
    // Written before the window is made, because restoring reads it; the first half of the test
    // needs a window that is not maximised.
    environment->mainWindowState->setValue(QStringLiteral("Normal"));
    restored();
    OmbrelAction *action = command("ToggleStatusBarSizeGrip");
    ASSERT_TRUE(action);
    // The starting state is read, not assumed, and the later checks are relative to it, so the
    // test holds for either default.
    const bool before = window->ombrelStatusBar()->isSizeGripEnabled();
    ASSERT_FALSE(window->isMaximized());
    ASSERT_EQ(setting("Environment/General/Status Bar/Show Size Grip")->toBool(), before);
    EXPECT_EQ(action->isChecked(), before);
    window->toggleStatusBarSizeGrip();
    EXPECT_EQ(window->ombrelStatusBar()->isSizeGripEnabled(), !before);
    EXPECT_EQ(action->isChecked(), !before);
    // This second toggle brings the grip back to its first state, so the maximised half starts
    // from a known point.
    window->toggleStatusBarSizeGrip();
    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    // While maximised, the command still flips its check mark but the grip stays as it was. If
    // before is true, the action ends unchecked and the grip is still enabled.
    window->toggleStatusBarSizeGrip();
    EXPECT_EQ(action->isChecked(), !before);
    EXPECT_EQ(window->ombrelStatusBar()->isSizeGripEnabled(), before);
}

TEST_F(Chrome, RibbonAndLargeIconsFollowTheirSettings)
{
    restored();
    // The button need not be a descendant of the window, so the builder's registry of named
    // objects is asked when the child search finds nothing.
    QToolButton *button = window->findChild<QToolButton *>(QStringLiteral("ToggleRibbonButton"));
    if (!button)
        button = qobject_cast<QToolButton *>(GUIBuilder::findObject(QStringLiteral("ToggleRibbonButton")));
    ASSERT_TRUE(button);
    ASSERT_TRUE(::ribbon);
    const bool shown = setting("Environment/General/Ribbon/Show")->toBool();
    EXPECT_EQ(::ribbon->isVisible(), shown);
    // Two toggles cover both directions whatever the starting state and leave the ribbon as it was
    // found. The tool tip names what a click would do next, so a visible ribbon offers to
    // minimise.
    for (int i = 0; i < 2; ++i) {
        window->toggleRibbon();
        const bool on = setting("Environment/General/Ribbon/Show")->toBool();
        EXPECT_EQ(::ribbon->isVisible(), on);
        EXPECT_EQ(button->toolTip(), on ? QStringLiteral("Minimize the ribbon") : QStringLiteral("Expand the ribbon"));
    }

    // Large icons reach the tool bars filled from the definition too.
    window->loadGUIConfiguration();
    // Only direct children are taken, which leaves out tool bars nested inside other widgets.
    const QList<QToolBar *> bars = window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(bars.isEmpty());
    PropertyValue *large = setting("Environment/General/Large Icons");
    ASSERT_TRUE(large);
    // On comes first and off last, so each bar has to grow to 32 pixels and then shrink back to
    // 16; checking one direction alone could pass on a size that never changes.
    for (bool on : {true, false}) {
        large->setValue(on);
        EXPECT_EQ(window->usesBigPixmaps(), on);
        for (QToolBar *bar : bars)
            EXPECT_EQ(bar->iconSize().width(), on ? 32 : 16) << bar->objectName().toStdString();
    }
}

TEST_F(Chrome, FullScreenLeavesOnePictureInTheMenuBarAndRestoresTheStatusBar)
{
    restored();
    QMenuBar *bar = window->menuBar();
    // The count is taken before full screen, so the checks below can tell one added picture from
    // two, and a picture left behind from a clean return.
    const int items = bar->actions().size();
    OmbrelAction *action = command("ViewFullScreen");
    ASSERT_TRUE(action);
    // Both settings are tried because the bar is hidden in full screen either way; only the way
    // back shows whether the setting was respected.
    for (bool statusBarOn : {true, false}) {
        SCOPED_TRACE(statusBarOn ? "status bar on" : "status bar off");
        setting("Environment/Status Bar")->setValue(statusBarOn);
        // Through the command, as the menu does: the picture is added once, the bar goes.
        action->setChecked(true);
        QApplication::processEvents();
        EXPECT_TRUE(window->isFullScreen());
        EXPECT_EQ(bar->actions().size(), items + 1);
        ASSERT_TRUE(window->fullScreenMenuItem());
        EXPECT_FALSE(window->fullScreenMenuItem()->icon().isNull());
        EXPECT_FALSE(window->ombrelStatusBar()->isVisible());
        // A setting change meanwhile keeps the bar away.
        setting("Environment/Status Bar")->setValue(statusBarOn);
        EXPECT_FALSE(window->ombrelStatusBar()->isVisible());
        // The picture leaves full screen.
        window->fullScreenMenuItem()->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(window->isFullScreen());
        EXPECT_FALSE(action->isChecked());
        EXPECT_EQ(bar->actions().size(), items);
        // The accessor gives null outside full screen, so its result must not be kept across the
        // switch.
        EXPECT_FALSE(window->fullScreenMenuItem());
        // The bar returns to what its setting says, not simply to visible: shown after the first
        // pass, still hidden after the second.
        EXPECT_EQ(window->ombrelStatusBar()->isVisible(), statusBarOn);
    }
}

TEST_F(Chrome, WindowStateOfTheLastRunIsRestored)
{
    // A stored state and the two window flags expected after the restore; both flags are false for
    // a normal window.
    struct Case {
        const char *state;
        bool fullScreen, maximised;
    };
    // The last row is a word the window does not know. It must start as a normal window rather
    // than fail.
    for (const Case &c : {Case{"Fulled", true, false}, Case{"Maximized", false, true}, Case{"Normal", false, false},
                          Case{"Sideways", false, false}}) {
        SCOPED_TRACE(c.state);
        // The state is stored first, since only a newly made window reads it; the old window, the
        // command table and the window group settings are then dropped to imitate a fresh run.
        environment->mainWindowState->setValue(QString::fromLatin1(c.state));
        window.reset();
        ::actions = nullptr;
        WindowGroup::forgetSettings();
        restored();
        EXPECT_EQ(window->isFullScreen(), c.fullScreen);
        EXPECT_EQ(command("ViewFullScreen")->isChecked(), c.fullScreen);
        EXPECT_EQ(window->isMaximized(), c.maximised);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->dockMenuEnabled());
        // Quitting writes back how the window was left (an unknown one is left normal).
        window->saveSettings();
        // The text is derived from the window itself, so a state that was not understood is
        // replaced: "Sideways" goes in and "Normal" comes out.
        EXPECT_EQ(environment->mainWindowState->toString(),
                  c.fullScreen ? QStringLiteral("Fulled") : c.maximised ? QStringLiteral("Maximized") : QStringLiteral("Normal"));
    }
}

TEST_F(Chrome, PerspectiveButtonsAndTheCombo)
{
    restored();
    // The strip belongs to the window and is the parent of the buttons, so all of them are deleted
    // with the window.
    auto *strip = new QWidget(window.get());
    QToolButton *standard = window->createPerspectiveToolButton(strip, QIcon(), QStringLiteral("Standard"));
    QToolButton *browse = window->createPerspectiveToolButton(strip, QIcon(), QStringLiteral("Browse"));
    EXPECT_EQ(standard->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(standard->minimumSize(), QSize(64, 56));
    EXPECT_TRUE(standard->isCheckable());
    EXPECT_TRUE(standard->autoRaise());
    EXPECT_TRUE(standard->toolTip().isEmpty());
    EXPECT_EQ(window->perspectiveToolButtons().size(), 2);

    // A real click runs the button's own handler; the active perspective, the combo and both check
    // marks must all follow from it.
    browse->click();
    EXPECT_EQ(window->activePerspective(), QStringLiteral("Browse"));
    EXPECT_EQ(window->perspectiveCombo()->currentText(), QStringLiteral("Browse"));
    EXPECT_TRUE(browse->isChecked());
    EXPECT_FALSE(standard->isChecked());
    EXPECT_TRUE(window->displayEnabled());

    // The combo selects too; the buttons follow whatever selected it.
    const int index = window->perspectiveCombo()->findText(QStringLiteral("Standard"));
    ASSERT_GE(index, 0);
    // Changing the index from code does not emit textActivated, which Qt sends only for a user's
    // choice, so the signal is emitted by hand on the next line.
    window->perspectiveCombo()->setCurrentIndex(index);
    emit window->perspectiveCombo()->textActivated(QStringLiteral("Standard"));
    EXPECT_EQ(window->activePerspective(), QStringLiteral("Standard"));
    EXPECT_TRUE(standard->isChecked());
    EXPECT_FALSE(browse->isChecked());

    // With the display off a switch is dropped, not deferred.
    window->setDisplayEnabled(false);
    window->setPerspective(QStringLiteral("Browse"));
    window->setDisplayEnabled(true);
    // The switch asked for while the display was off leaves no trace: turning the display on again
    // does not apply it.
    EXPECT_EQ(window->activePerspective(), QStringLiteral("Standard"));
    EXPECT_TRUE(standard->isChecked());
}

TEST_F(Chrome, ToolbarMenuListsTheToolBarsThenTheTwoCommands)
{
    // Only the window is made here, without restored(), because the first check needs a menu from
    // before the tool bars are loaded.
    makeWindow();
    auto *menu = qobject_cast<OmbrelPopupMenu *>(GUIBuilder::findObject(QStringLiteral("ToolbarMenu")));
    ASSERT_TRUE(menu);
    // Emitting aboutToShow makes the menu refill itself as if it were opened. Separators become
    // "-", commands are listed by object name, and items without a name, such as those of the tool
    // bars, by their text.
    const auto texts = [&] {
        emit menu->aboutToShow();
        QStringList out;
        for (QAction *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName().isEmpty() ? a->text() : a->objectName());
        return out;
    };
    // No tool bars yet: the two commands alone, no separator.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("ShowAllToolbars"), QStringLiteral("HideAllToolbars")}));

    window->loadGUIConfiguration();
    window->restoreWindow();
    QApplication::processEvents();
    // Bars without a title are left out, as the menu has no text to show for them; the rest must
    // appear in the order of the window's children.
    QStringList bars;
    for (QToolBar *bar : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (!bar->windowTitle().isEmpty())
            bars << bar->windowTitle();
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_EQ(texts(), bars + QStringList({QStringLiteral("-"), QStringLiteral("ShowAllToolbars"),
                                           QStringLiteral("HideAllToolbars")}));
    // An item hides and shows its tool bar; Hide All and Show All do all of them.
    QToolBar *first = window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly).first();
    // The menu's first item belongs to the first bar that has a title, which need not be the first
    // child, so the placeholder above is replaced by that bar.
    for (QToolBar *bar : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (!bar->windowTitle().isEmpty()) {
            first = bar;
            break;
        }
    // Refills the menu so that its first action matches the bars as they are now, before it is
    // triggered.
    texts();
    menu->actions().first()->trigger();
    EXPECT_FALSE(first->isVisible());
    window->showAllToolbars();
    EXPECT_TRUE(first->isVisible());
    window->hideAllToolbars();
    for (QToolBar *bar : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (!bar->windowTitle().isEmpty())
            EXPECT_FALSE(bar->isVisible()) << bar->windowTitle().toStdString();

    // The menu bar reaches it: View > Tool Bars is this menu.
    QMenu *view = nullptr;
    for (QAction *a : window->menuBar()->actions())
        if (a->menu() && a->text().trimmed() == QLatin1String("&View"))
            view = a->menu();
    ASSERT_TRUE(view);
    QAction *toolBars = nullptr;
    // The entry is recognised by the menu it opens, not by its text, so this proves that it is the
    // very same menu object; the text is checked afterwards.
    for (QAction *a : view->actions())
        if (a->menu() == menu)
            toolBars = a;
    ASSERT_TRUE(toolBars);
    EXPECT_EQ(toolBars->text(), QStringLiteral("Tool B&ars"));
    // Pictures of both menus, in the build tree, to look at.
    window->showAllToolbars();
    texts();
    EXPECT_TRUE(menu->grab().save(QStringLiteral("toolbar-menu.png")));
    emit view->aboutToShow();
    EXPECT_TRUE(view->grab().save(QStringLiteral("view-menu.png")));
}

TEST_F(Chrome, DockMenuIsTheViewMenuMadeOnce)
{
    dravo::test::WarningCapture offscreen;
    restored();
    int shown = 0;
    QStringList first;
    // Must be called before the menu is opened. The zero timer fires once events are being
    // processed with the popup up, and closing the popup there lets the call that shows it return.
    const auto closeNext = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                // Counted only when a popup was really found, so the total of 2 checked later
                // proves that both calls put a menu on the screen.
                ++shown;
                if (first.isEmpty())
                    for (QAction *a : menu->actions())
                        first << a->text();
                menu->close();
            }
        });
    };
    closeNext();
    EXPECT_TRUE(window->showDockMenu(QPoint(100, 100)));
    OmbrelPopupMenu *menu = OmbrelWindow::sharedDockMenu();
    ASSERT_TRUE(menu);
    closeNext();
    EXPECT_TRUE(window->showDockMenu(QPoint(120, 100)));
    // The second call must reuse the first menu, so the same pointer comes back.
    EXPECT_EQ(OmbrelWindow::sharedDockMenu(), menu);
    EXPECT_EQ(shown, 2);
    // The same items as the View menu of the menu definition.
    OmbrelPopupMenu view(nullptr);
    // A second menu is filled from the definition for comparison, and its accelerators are removed
    // so that its texts can be compared with those of the dock menu.
    guiBuilder->populate(&view, QStringLiteral("ViewMenu"));
    view.removeAccelerators();
    QStringList expected;
    for (QAction *a : view.actions())
        expected << a->text();
    // Two empty lists would compare equal, so the definition must be shown to have items first.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(first, expected);
    // It goes with the window that made it; the next window makes its own.
    window.reset();
    EXPECT_FALSE(OmbrelWindow::sharedDockMenu());
    offscreen.take();
}

TEST_F(Chrome, ClockShowsTheTimeAndTheDayAsDatePrintsThem)
{
    restored();
    // The window's own 333 ms timer writes the clock.
    window->clockIndicator()->clear();
    // The time is read before and after the wait, because the minute may change in between: with
    // 12:59 before and 13:00 after, either text is accepted.
    const QString before = date(QStringLiteral("%H:%M"));
    QElapsedTimer waited;
    waited.start();
    // Events are processed in slices of at most 50 ms so that the window's timer can fire. The
    // loop ends with the first text, or after a minute if none comes, and the comparison then
    // fails.
    while (window->clockIndicator()->text().isEmpty() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QString after = date(QStringLiteral("%H:%M"));
    const QString shown = window->clockIndicator()->text();
    EXPECT_TRUE(shown == before || shown == after) << shown.toStdString() << " vs " << before.toStdString();
    // The minus sign drops the leading zero of the day, giving a text such as "Monday 5 January
    // 2026".
    const QString day = date(QStringLiteral("%A %-d %B %Y"));
    const QString dayAfter = date(QStringLiteral("%A %-d %B %Y"));
    const QString tip = window->clockIndicator()->toolTip();
    EXPECT_TRUE(tip == day || tip == dayAfter) << tip.toStdString() << " vs " << day.toStdString();
}

TEST_F(Chrome, EditorColoursBackupsAndLinkDefaultsFollowTheirSettings)
{
    restored();
    PropertyValue *scheme = setting("Text Editor/Color Scheme");
    ASSERT_TRUE(scheme);
    QStringList list = scheme->toStringList(true);
    // The stored list may be shorter than three entries; padding it makes index 2 valid and leaves
    // the entries already there untouched.
    while (list.size() < 3)
        list << QString();
    list[2] = QStringLiteral("#123456");
    scheme->setValue(list);
    // The hexadecimal pairs of #123456 are the red, green and blue parts: 0x12, 0x34 and 0x56.
    EXPECT_EQ(TextLogWidget::getSelectionBackgroundColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(TextLogWidget::getSelectionForegroundColor().isValid());

    PropertyValue *depth = setting("Text Editor/Backup File Depth");
    ASSERT_TRUE(depth);
    // The value is stored as text and must arrive as the number 3 in the static depth, which
    // TearDown() sets back to 0.
    depth->setValue(QStringLiteral("3"));
    EXPECT_EQ(FileBinaryEdit::backupFileDepth(), 3);

    // The build system's defaults follow; the connection step applied them once already.
    struct Case {
        EnvironmentPropertyValue *setting;
        PropertyClass *property;
    };
    // Each row pairs a setting with the build property whose default it supplies. The properties
    // belong to rules, which therefore had to be published before the window was made.
    for (const Case &c : {Case{settings->buildLinkPrintfDefault, rules->linker_printf_enabled},
                          Case{settings->buildLinkScanfDefault, rules->linker_scanf_enabled},
                          Case{settings->buildLinkDebugIODefault, rules->linker_DebugIO_enabled}}) {
        ASSERT_TRUE(c.setting);
        ASSERT_TRUE(c.property);
        SCOPED_TRACE(c.property->saveName().toStdString());
        EXPECT_EQ(c.property->defaultValue(), c.setting->toString());
        // Flipping the present value guarantees a real change whatever the default is. A setting
        // that was on becomes false, and the property's default must then read "No".
        const bool flipped = !c.setting->toBool();
        c.setting->setValue(flipped);
        EXPECT_EQ(c.property->defaultValue(), flipped ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    // Other keys are only recorded.
    setting("Environment/Browser/Text Size")->setValue(QStringLiteral("2"));
    EXPECT_TRUE(window->changedSettings().contains(QStringLiteral("Environment/Browser/Text Size")));
}

TEST_F(Chrome, QuickOpenPopsUpBesideTheDocumentWithASolution)
{
    dravo::test::WarningCapture offscreen;
    environment->mainWindowState->setValue(QStringLiteral("Normal"));
    restored();
    openSolution(QStringLiteral("quick"));
    // A fixed size and place give the document a real width, from which the popup's position is
    // worked out below.
    window->setGeometry(40, 40, 900, 640);
    auto *edit = new CodeEdit(nullptr, Path(dir.filePath(QStringLiteral("main.c"))));
    edit->setWindowTitle(QStringLiteral("main.c"));
    window->addWindow(edit);
    QApplication::processEvents();
    QWidget *document = window->editGroup()->topWidget();
    ASSERT_TRUE(document);
    window->openQuickClicked();
    QApplication::processEvents();
    // The popup is searched for below the document, so this also checks that the document is its
    // parent.
    auto *popup = document->findChild<QuickOpenDialog *>();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->width(), 350);
    const QPoint corner = document->mapToGlobal(QPoint(document->width(), 0));
    // The popup starts 380 pixels left of the document's right edge and is 350 wide, so 30 pixels
    // stay free beside it. With the edge at x = 900 it covers 520 to 870.
    EXPECT_EQ(popup->pos(), QPoint(corner.x() - 380, corner.y()));
    // Closing schedules the dialog's deletion, so the pointer must not be used after close().
    EXPECT_TRUE(popup->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(popup->windowFlags() & Qt::FramelessWindowHint);
    popup->close();
    offscreen.take();
}

TEST_F(Chrome, ActiveProjectAndConfigurationMenus)
{
    dravo::test::WarningCapture offscreen;
    environment->mainWindowState->setValue(QStringLiteral("Normal"));
    restored();
    auto *projects = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("ActiveProjectMenu")));
    auto *configurations = qobject_cast<QMenu *>(GUIBuilder::findObject(QStringLiteral("BuildConfigurationMenu")));
    ASSERT_TRUE(projects && configurations);
    // Refills the menu through aboutToShow and writes each item's state behind its text, so one
    // list comparison covers texts, order, enabling and check marks: "app (on)" is checked, "(No
    // Projects) (off)" is disabled.
    const auto texts = [](QMenu *menu) {
        emit menu->aboutToShow();
        QStringList out;
        for (QAction *a : menu->actions())
            out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")) +
                       (a->isChecked() ? QStringLiteral(" (on)") : QString());
        return out;
    };
    // With no solution open, each menu holds a single disabled item in place of an empty list.
    EXPECT_EQ(texts(projects), QStringList{QStringLiteral("(No Projects) (off)")});
    EXPECT_EQ(texts(configurations), QStringList{QStringLiteral("(No Configurations) (off)")});

    ProjectElement *solution = system->createSolution(QStringLiteral("menus"), dir.filePath(QStringLiteral("m")));
    system->createProject(solution, QStringLiteral("boot"), dir.filePath(QStringLiteral("m/boot")), QStringLiteral("Executable"));
    system->createProject(solution, QStringLiteral("app"), dir.filePath(QStringLiteral("m/app")), QStringLiteral("Executable"));
    system->updateProjectList();
    window->activeProjectCombo()->clear();
    window->activeProjectCombo()->addItems(system->projectNames);
    // The combo's current text decides which project the menu marks, so "app" is selected here
    // rather than left to the order of the names.
    window->activeProjectCombo()->setCurrentText(QStringLiteral("app"));
    QStringList expected;
    // The expected list is built from projectNames, so the test requires the menu to keep that
    // order without fixing what the order is.
    for (const QString &name : system->projectNames)
        expected << name + (name == QLatin1String("app") ? QStringLiteral(" (on)") : QString());
    EXPECT_EQ(system->projectNames.size(), 2);
    EXPECT_EQ(texts(projects), expected);

    // The finder pops up beside the document, as quick open does.
    auto *edit = new CodeEdit(nullptr, Path(dir.filePath(QStringLiteral("main.c"))));
    window->addWindow(edit);
    QApplication::processEvents();
    system->loadedSolution();
    window->findBuildConfiguration();
    QWidget *finder = nullptr;
    // Unlike the quick-open popup, the finder is looked for among the top-level widgets, by object
    // name. Visibility is required too, so that a hidden one is not taken for it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("configuration-finder") && w->isVisible())
            finder = w;
    ASSERT_TRUE(finder);
    QWidget *top = window->editGroup()->topWidget();
    const QPoint corner = top->mapToGlobal(QPoint(top->width(), 0));
    // The same placement as quick open: 380 pixels in from the document's right edge with a width
    // of 350.
    EXPECT_EQ(finder->pos(), QPoint(corner.x() - 380, corner.y()));
    EXPECT_EQ(finder->width(), 350);
    finder->close();
    offscreen.take();
}

} // namespace
