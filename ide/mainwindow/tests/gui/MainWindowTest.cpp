// The main window as start-up builds it: its central area, status bar, commands made in code
// and file types, the enabling rules applied to the command table, and the command connections.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "foundation/TextUtils.h"
#include "ide/mainwindow/FocusProxy.h"
#include "ide/mainwindow/core/CommandConnections.h"
#include "ide/mainwindow/core/HistoryStores.h"
#include "project/FilterGroupManager.h"
#include "properties/PropertyClass.h"
#include "foundation/images/ImageGetters.h"
#include "project/ProjectElement.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/AddressComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QShortcut>
#include <QTest>

using namespace dravo::test;

namespace {

// Base of the window tests: it makes the connected window before each test body and adds short
// ways to look up a command, ask whether it is enabled and mark it as handled.
class MainWindowTest : public MainWindowFixture
{
protected:
    // SetUp calls this hook last, when the settings have their entries and the project system
    // exists, so the constructor of the window can read them. A test that needs other settings
    // changes them and calls remakeWindow.
    void beforeWindow() override { makeWindow(); }

    OmbrelAction *command(const char *name) const { return ::actions->command(QString::fromLatin1(name)); }
    // Looks in the command table first, then among all descendants of the window, since some
    // actions belong to the window and are not in the table. An unknown name fails the test as
    // well as giving false, so a misspelt name cannot pass unnoticed in an EXPECT_FALSE.
    bool enabled(const char *name) const
    {
        QAction *a = command(name);
        if (!a)
            a = window->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    }
    // Marks commands as handled, as their parts of the IDE would when they connect them.
    void handle(const QStringList &names)
    {
        for (const QString &name : names)
            ::actions->setHandled(name);
    }
};

// A tool window with the delete slot and the property that tells whether it can delete now.
class FakeExplorer : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool canDelete READ canDelete)
public:
    using QWidget::QWidget;
    bool canDelete() const { return deletable; }
    // Set directly by the test, with no change signal, so the window sees a new value only when it
    // is told to update again.
    bool deletable = false;
    // Counts the calls of del(), including those that arrive through remove(), so one number tells
    // how many commands got here.
    int deleted = 0;
public slots:
    void del() { ++deleted; }
    void remove() { del(); }
};

} // namespace

// Checks the layout in two passes: the window groups by their place in the group list, then the
// tree of splitters that holds them. The order of the rows in groups is part of the test, as row 0
// is compared with list entry 0, and so on.
TEST_F(MainWindowTest, CentralAreaHasTheTenGroupsInTheirSplitters)
{
    struct Group {
        const char *name, *title, *splitter;
    };
    const Group groups[] = {
        {"DockLeftTop", "Left Top", "Left Splitter"},           {"DockLeftMiddle", "Left Middle", "Left Splitter"},
        {"DockLeftBottom", "Left Bottom", "Left Splitter"},     {"DockEditLeft", "Edit Left", "Edit Splitter"},
        {"DockEditRight", "Edit Right", "Edit Splitter"},       {"DockBottom", "Bottom Left", "Bottom Splitter"},
        {"DockBottomRight", "Bottom Right", "Bottom Splitter"}, {"DockRightTop", "Right Top", "Right Splitter"},
        {"DockRightMiddle", "Right Middle", "Right Splitter"},  {"DockRightBottom", "Right Bottom", "Right Splitter"},
    };
    // A fatal check, because the loop below indexes the list once for each row and must stay in
    // range.
    ASSERT_EQ(WindowGroup::groupList().size(), 10);
    int i = 0;
    for (const Group &g : groups) {
        WindowGroup *group = WindowGroup::groupList().at(i++);
        EXPECT_EQ(group->objectName(), QString::fromLatin1(g.name));
        EXPECT_EQ(group->windowTitle(), QString::fromLatin1(g.title));
        ASSERT_NE(group->parentWidget(), nullptr);
        EXPECT_EQ(group->parentWidget()->objectName(), QString::fromLatin1(g.splitter)) << g.name;
        // For a child widget, isHidden tells of an explicit hide and not of a parent that is off
        // screen. The check therefore means something although the window itself has not been
        // shown.
        EXPECT_TRUE(group->isHidden()) << g.name;
    }
    struct Splitter {
        const char *name, *parent;
        Qt::Orientation orientation;
        QList<float> shares;
    };
    // Read the rows as a tree. The main splitter shares the width 20/60/20, so 1000 pixels would
    // go roughly 200, 600 and 200. Its middle part is split 80/20 in height into the edit row and
    // the bottom row, and each of those rows is halved.
    const Splitter splitters[] = {
        {"Main Splitter", nullptr, Qt::Horizontal, {0.2f, 0.6f, 0.2f}},
        {"Left Splitter", "Main Splitter", Qt::Vertical, {0.33f, 0.33f, 0.33f}},
        {"Central Splitter", "Main Splitter", Qt::Vertical, {0.8f, 0.2f}},
        {"Edit Splitter", "Central Splitter", Qt::Horizontal, {0.5f, 0.5f}},
        {"Bottom Splitter", "Central Splitter", Qt::Horizontal, {0.5f, 0.5f}},
        {"Right Splitter", "Main Splitter", Qt::Vertical, {0.33f, 0.33f, 0.33f}},
    };
    for (const Splitter &s : splitters) {
        auto *splitter = window->findChild<OmbrelSplitter *>(QString::fromLatin1(s.name));
        ASSERT_NE(splitter, nullptr) << s.name;
        EXPECT_EQ(splitter->orientation(), s.orientation) << s.name;
        // The floats are compared exactly, so the splitter must give back its shares as they were
        // set. Three times 0.33 makes 0.99, and scaling them up to a sum of 1 would fail here.
        EXPECT_EQ(splitter->fractions(), s.shares) << s.name;
        // A null parent in the table marks the outermost splitter, which sits directly in the
        // central widget.
        if (s.parent)
            EXPECT_EQ(splitter->parentWidget()->objectName(), QString::fromLatin1(s.parent)) << s.name;
        else
            EXPECT_EQ(splitter->parentWidget(), window->centralWidget());
    }
    EXPECT_EQ(window->editGroup()->objectName(), QStringLiteral("DockEditLeft"));
    EXPECT_EQ(window->objectName(), QStringLiteral("Main Window"));
    EXPECT_TRUE(window->isWindow());
    // The global must name the live window, since other code reaches the window through it.
    EXPECT_EQ(ombrelWindow, window.get());
}

// Left to right: target LED, timer (hidden), build field, INS, read-only, caret, clock.
TEST_F(MainWindowTest, StatusBarFieldsInOrderWithTheirSetUp)
{
    // Showing the window and processing events lets the layout place the fields. Without that the
    // positions and widths read below would not be the final ones.
    window->resize(900, 400);
    window->show();
    QApplication::processEvents();
    const QList<QWidget *> fields{window->targetIndicator(), window->buildIndicator(), window->insertIndicator(),
                                  window->readOnlyIndicator(), window->caretIndicator(), window->clockIndicator()};
    // QRect::right() is left + width - 1, so a field at 0 that is 30 wide ends at 29 and its
    // neighbour may start at 30. The strict comparison thus allows touching fields but no overlap.
    // The timer is not in the list because it is hidden.
    for (int i = 1; i < fields.size(); ++i)
        EXPECT_LT(fields.at(i - 1)->geometry().right(), fields.at(i)->geometry().left()) << i;
    EXPECT_TRUE(window->timerIndicator()->isHidden());
    EXPECT_EQ(window->insertIndicator()->text(), QStringLiteral("INS"));
    EXPECT_EQ(window->insertIndicator()->width(), 30);
    EXPECT_EQ(window->readOnlyIndicator()->text(), QString());
    EXPECT_EQ(window->readOnlyIndicator()->width(), 35);
    // The caret's field: at least 100 wide, and as wide as the caret of a file of millions of lines.
    EXPECT_EQ(window->caretIndicator()->width(),
              std::max(100, window->caretIndicator()->fontMetrics().horizontalAdvance(
                                QStringLiteral("  Ln 9999999 Col 9999 ")) + 8));
    EXPECT_EQ(window->clockIndicator()->width(), 40);
    EXPECT_EQ(window->targetIndicator()->iconSet(0).toImage(), getLedWhitePixmap()->toImage());
    EXPECT_EQ(window->targetIndicator()->toolTip(), QStringLiteral("Idle"));
    // Nothing has been built: the build field gives no verdict (never " Built OK ").
    EXPECT_EQ(window->buildIndicator()->text(0), QString());
    EXPECT_TRUE(window->buildIndicator()->iconSet(0).isNull());
    // The clock is set by the 333 ms timer.
    QTRY_COMPARE_WITH_TIMEOUT(window->clockIndicator()->text(), QTime::currentTime().toString(QStringLiteral("HH:mm")),
                              2000);
    EXPECT_FALSE(window->clockIndicator()->toolTip().isEmpty());
    EXPECT_EQ(window->statusBar(), window->ombrelStatusBar());
    EXPECT_FALSE(window->ombrelStatusBar()->isHidden());
    EXPECT_TRUE(command("ToggleStatusBar")->isChecked());
}

// The update icons come only with their settings on and a maker installed; the status bar and
// its command follow "Environment/Status Bar" from the start.
TEST_F(MainWindowTest, SettingsDecideUpdateIconsAndStatusBar)
{
    // No maker is installed yet, so there are no icons although their settings are on. The first
    // remake below, with the makers set and the settings untouched, shows that the makers were all
    // that was lacking.
    EXPECT_EQ(window->releaseUpdateIcon(), nullptr);
    EXPECT_EQ(window->packageUpdateIcon(), nullptr);
    struct Icons : mainwindow::WindowMakers
    {
        QWidget *makeReleaseUpdateIcon(QWidget *bar) override { return new QLabel(QStringLiteral("R"), bar); }
        QWidget *makePackageUpdateIcon(QWidget *bar) override { return new QLabel(QStringLiteral("P"), bar); }
    } icons;
    // The makers are passed by address and asked while a window is being built, so they are
    // installed before the remake. The object lives on this stack frame, which is why the pointer
    // is set back to null further down.
    mainwindow::setWindowMakers(&icons);
    remakeWindow();
    EXPECT_NE(window->releaseUpdateIcon(), nullptr);
    EXPECT_NE(window->packageUpdateIcon(), nullptr);
    // The makers stay installed for this remake, so icons that are missing afterwards are due to
    // the settings alone. The values are set before the remake because the constructor decides
    // what to make.
    settings->internetCheckUpdates->setValue(false);
    settings->internetCheckPackages->setValue(false);
    settings->statusBar->setValue(false);
    remakeWindow();
    mainwindow::setWindowMakers(nullptr);
    EXPECT_EQ(window->releaseUpdateIcon(), nullptr);
    EXPECT_EQ(window->packageUpdateIcon(), nullptr);
    EXPECT_TRUE(window->ombrelStatusBar()->isHidden());
    EXPECT_FALSE(command("ToggleStatusBar")->isChecked());
    // The commands write the setting; the window follows the setting.
    window->restoreWindow();
    // Triggering a checkable action flips it. The bar was off, so this turns the setting on, and
    // the window then shows the bar because the setting changed.
    command("ToggleStatusBar")->trigger();
    EXPECT_TRUE(settings->statusBar->toBool());
    EXPECT_FALSE(window->ombrelStatusBar()->isHidden());
    ::actions->activate(QStringLiteral("HideStatusBar"));
    // HideStatusBar goes through the same setting, so the toggle command must lose its check mark
    // too, though it was not the one used.
    EXPECT_FALSE(settings->statusBar->toBool());
    EXPECT_TRUE(window->ombrelStatusBar()->isHidden());
    EXPECT_FALSE(command("ToggleStatusBar")->isChecked());
    ::actions->activate(QStringLiteral("ToggleTimeStatus"));
    EXPECT_FALSE(settings->statusBarShowTime->toBool());
    EXPECT_TRUE(window->clockIndicator()->isHidden());
}

// A first run opens 650 x 440 at (50, 50); a stored geometry comes back, clipped to the
// desktop, unless nothing of it is left on the desktop.
TEST_F(MainWindowTest, RestoredGeometry)
{
    // The area of all screens together. The cases near the edge are computed from it, so they hold
    // whatever the size of the desktop.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    struct Case {
        QRect stored;
        QRect expected;
    };
    // In the third case the left edge is at right - 500 and the last column is right itself, which
    // leaves 501 columns, so the stored width of 900 is cut to 501. The fourth case begins 500
    // beyond both edges, shares nothing with the desktop and falls back to the first-run geometry.
    // The null rectangle stands for nothing stored.
    const Case cases[] = {
        {QRect(), QRect(50, 50, 650, 440).intersected(desktop)},
        {QRect(100, 80, 500, 300), QRect(100, 80, 500, 300)},
        {QRect(desktop.right() - 500, 10, 900, 300), QRect(desktop.right() - 500, 10, 501, 300)},
        {QRect(desktop.right() + 500, desktop.bottom() + 500, 800, 600), QRect(50, 50, 650, 440).intersected(desktop)},
    };
    for (const Case &c : cases) {
        // restoreWindow reads the setting afresh at each call, so one window can go through all
        // the cases in turn.
        settings->mainWindowGeometry->setValue(c.stored);
        window->restoreWindow();
        EXPECT_EQ(window->geometry(), c.expected) << c.stored.x() << "," << c.stored.y();
    }
}

// What other subsystems make for the window is asked for while it is built: the dialogs with
// the window as parent, then one filter per filter group, the first the default.
TEST_F(MainWindowTest, HooksMakeStoresDialogsAndFilters)
{
    // The extra group is added and the global set before the remake, because the filters are
    // handed over while the window is built. Its position at the end of the list is what the last
    // filter check relies on.
    FilterGroupManager groups;
    groups.addGroup(QStringLiteral("Linker Map Files"), QStringList{QStringLiteral("map"), QStringLiteral("lds")});
    filterGroupManager = &groups;
    struct Dialogs : mainwindow::WindowMakers
    {
        // Only records what it is given: the parent passed for the dialogs, and one tuple of
        // pattern, description and default flag for each filter in the order of the calls.
        QWidget *parent = nullptr;
        QList<std::tuple<QString, QString, bool>> filters;
        void createDialogs(OmbrelWindow *w) override { parent = w; }
        void addFileDialogFilter(const QString &p, const QString &d, bool def) override { filters.append({p, d, def}); }
    } makers;
    mainwindow::setWindowMakers(&makers);
    remakeWindow();
    // Both globals point to objects local to this test, so they are cleared as soon as the window
    // is built. The recorded calls remain readable in makers.
    mainwindow::setWindowMakers(nullptr);
    filterGroupManager = nullptr;
    const auto &filters = makers.filters;
    EXPECT_EQ(makers.parent, window.get());
    // Fatal, because the checks below take the first and last entries and walk the list by index.
    ASSERT_EQ(filters.size(), groups.filters().size());
    EXPECT_TRUE(std::get<2>(filters.first()));
    for (qsizetype i = 1; i < filters.size(); ++i)
        EXPECT_FALSE(std::get<2>(filters.at(i))) << i;
    // The extensions map and lds become one pattern, each with "*." before it and joined by a
    // semicolon. The flag is false because only the first filter is the default.
    EXPECT_EQ(filters.last(), std::make_tuple(QStringLiteral("*.map;*.lds"), QStringLiteral("Linker Map Files"), false));
    EXPECT_EQ(history::mainWindowStores().size(), 10u);
    // EXPECT_STREQ compares the characters of the key; a plain EXPECT_EQ on C strings would
    // compare addresses.
    EXPECT_STREQ(history::mainWindowStores()[2].settingKey, "Environment/Browser/History");
}

// Walks through the actions, dropdowns and combo boxes that are made in C++, finding them through
// the window or by their registered names, and checks the state they have before an editor or a
// solution is open.
TEST_F(MainWindowTest, CommandsMadeInCode)
{
    const auto &list = window->windowShowActions();
    for (int i = 0; i < 20; ++i) {
        // Names count from 1 and ids from 0: list[0] is ShowWindow1 with id 0, and list[19] is
        // ShowWindow20 with id 19. All are hidden at first, as they stand for editors and none is
        // open.
        EXPECT_EQ(list[i]->objectName(), QStringLiteral("ShowWindow%1").arg(i + 1));
        EXPECT_EQ(list[i]->id(), i);
        EXPECT_TRUE(list[i]->isCheckable());
        EXPECT_FALSE(list[i]->isVisible());
    }
    EXPECT_FALSE(window->noOpenEditorsAction()->isEnabled());
    EXPECT_EQ(window->noOpenEditorsAction()->menuText(), QStringLiteral("(No Open Editors)"));
    auto *hardTab = window->findChild<OmbrelAction *>(QStringLiteral("EditInsertHardTab"));
    ASSERT_NE(hardTab, nullptr);
    // A sequence of two strokes, Ctrl+Q and then Tab, not one combination of keys.
    EXPECT_EQ(hardTab->accel(), QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_Q), QKeyCombination(Qt::Key_Tab)));
    EXPECT_EQ(hardTab->statusTip(), QStringLiteral("Insert a hard tab at the cursor position."));
    for (const char *name : {"FileNewFileDropdown", "EditPasteDropdown", "DebugDropdown", "FileOpenFileDropdown",
                             "BrowserTextSizeDropdown", "WindowListDropdown", "OmbrelWindowDropdown"}) {
        auto *dropdown = qobject_cast<DropdownAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
        ASSERT_NE(dropdown, nullptr) << name;
        // makeConnections gave each its menu, empty where the definition has none.
        EXPECT_NE(dropdown->menu(), nullptr) << name;
    }
    // Those whose handlers are not here are disabled; the paste proxy, the window list, the
    // open-file list and the browser's text size work.
    for (const char *name : {"DebugDropdown", "OmbrelWindowDropdown"})
        EXPECT_FALSE(qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))->isEnabled()) << name;
    for (const char *name : {"EditPasteDropdown", "WindowListDropdown", "FileOpenFileDropdown", "BrowserTextSizeDropdown",
                             "FileNewFileDropdown"})
        EXPECT_TRUE(qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)))->isEnabled()) << name;
    struct Combo {
        const char *registered, *objectName;
        QStringList items;
    };
    // The name a box is registered under differs from its objectName. The lookup uses the first,
    // and the second is compared separately. The two build boxes are empty as no solution is open,
    // while the perspectives are a fixed list whose order is checked too.
    const Combo combos[] = {
        {"BuildActiveProjectComboBox", "build-active-project-combo:flat", {}},
        {"BuildConfigurationComboBox", "build-configuration-combo:flat", {}},
        {"ActivePerspectiveComboBox", "active-perspective-combo::gradient",
         {"Welcome", "Standard", "Debug", "Browse", "Help", "Hide Docks"}},
    };
    for (const Combo &c : combos) {
        auto *box = qobject_cast<QComboBox *>(GUIBuilder::findObject(QString::fromLatin1(c.registered)));
        ASSERT_NE(box, nullptr) << c.registered;
        EXPECT_EQ(box->objectName(), QString::fromLatin1(c.objectName));
        // NoFocus keeps a click on the box from taking the keyboard focus away from the window
        // being worked in, which matters because the focus decides who receives commands such as
        // EditDelete. NoInsert keeps typed text from being added to the list.
        EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, c.items);
    }
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("AddressComboBox")), window->addressBar());
    for (const char *name : {"SearchOmbrel", "FindLineEdit", "ToggleRibbonButton", "EditUndoMultiple",
                             "EditRedoMultiple", "LogMenu", "ToolbarMenu", "ActiveProjectMenu",
                             "BuildConfigurationMenu"})
        EXPECT_NE(GUIBuilder::findObject(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_FALSE(enabled("MacroStartRecording")) << "recording needs a source editor, and none is open";
    EXPECT_FALSE(enabled("MacroStopRecording"));
    EXPECT_FALSE(enabled("MacroPauseRecording"));
    EXPECT_FALSE(enabled("MacroCancelRecording"));
    EXPECT_FALSE(enabled("Browser.Back"));
    EXPECT_FALSE(enabled("Browser.Forward"));
    // The list is filled by hand, so updateBrowserActions has to be called to carry the change
    // over to the commands. One page to go back to enables Back, while Forward stays disabled.
    window->browseBackList << QStringLiteral("https://example.com/");
    window->updateBrowserActions();
    EXPECT_TRUE(enabled("Browser.Back"));
    EXPECT_FALSE(enabled("Browser.Forward"));
}

// Looks up one file name for each registered extension and compares everything the type records,
// including that the window is the handler for all of them.
TEST_F(MainWindowTest, FileTypesByExtension)
{
    struct Case {
        const char *file;
        const char *description;
        bool binary;
        // operations is a set of flags and defaultOperation is one of them. A .js file can be
        // edited and run, so it has both flags, but it is edited by default.
        int operations, defaultOperation;
        bool history;
    };
    using F = FileType;
    const Case cases[] = {
        {"a.wzp", "DravoOmbrel Project File", false, F::Load, F::Load, true},
        {"a.htm", "HTML File", false, F::Edit, F::Edit, true},
        {"a.html", "HTML File", false, F::Edit, F::Edit, true},
        {"a.js", "JavaScript File", false, F::Edit | F::Run, F::Edit, true},
        {"a.xml", "XML File", false, F::Edit, F::Edit, true},
        {"a.c", "C source file", false, F::Edit, F::Edit, true},
        {"a.cpp", "C++ source file", false, F::Edit, F::Edit, true},
        {"a.cc", "C++ source file", false, F::Edit, F::Edit, true},
        {"a.hpp", "C include file", false, F::Edit, F::Edit, true},
        {"a.h", "C include file", false, F::Edit, F::Edit, true},
        {"a.s", "Assembly source file", false, F::Edit, F::Edit, true},
        {"a.arm", "Assembly source file", false, F::Edit, F::Edit, true},
        {"a.inc", "Assembly include file", false, F::Edit, F::Edit, true},
        {"a.wzq", "Package file", false, F::View, F::View, true},
        {"a.wzr", "Package file", false, F::View, F::View, true},
        // Capitals are looked up by the lower-cased extension.
        {"A.C", "C source file", false, F::Edit, F::Edit, true},
    };
    for (const Case &c : cases) {
        const FileType *type = window->fileTypes().getFileType(Path(QString::fromLatin1(c.file)));
        ASSERT_NE(type, nullptr) << c.file;
        EXPECT_EQ(type->description(), QString::fromLatin1(c.description)) << c.file;
        EXPECT_EQ(type->binary(), c.binary) << c.file;
        EXPECT_EQ(type->operations(), c.operations) << c.file;
        EXPECT_EQ(type->defaultOperation(), c.defaultOperation) << c.file;
        EXPECT_EQ(type->history(), c.history) << c.file;
        EXPECT_EQ(type->handler(), window.get()) << c.file;
    }
    // An unregistered extension gives a null pointer and no fallback type, so a caller has to test
    // the result before using it.
    EXPECT_EQ(window->fileTypes().getFileType(Path(QStringLiteral("a.unknown"))), nullptr);
}

// Every name the enabling rules and the connection table use is a command of the table (or
// one the window makes itself), so no rule or connection silently misses its command.
TEST_F(MainWindowTest, RulesAndConnectionsNameExistingCommands)
{
    // Collects the names from each set of rules and from the connection table, then looks up each
    // one. The facts are left at their defaults because only the names are read here, not whether
    // a command would be enabled.
    QStringList names;
    enabling::RunFacts run;
    for (const auto &s : enabling::runStateCommands(run))
        names << s.name;
    for (const auto &s : enabling::debugCommands(run, {}))
        names << s.name;
    for (const auto &s : enabling::interruptCommands(run, {}).enabled)
        names << s.name;
    for (const auto &s : enabling::focusCommands({}))
        names << s.name;
    names << OmbrelWindow::ownCommandNames();
    for (const auto &row : connections::proxyRows())
        names << QString::fromLatin1(row.command);
    for (const QString &name : std::as_const(names)) {
        // Either place will do, the command table or an object of that name anywhere below the
        // window, the same two places that enabled() searches.
        const bool made = ::actions->command(name) || window->findChild<QObject *>(name);
        EXPECT_TRUE(made) << name.toStdString();
    }
    // Two lists that must run in parallel: entry i of the command table's build commands has to be
    // entry i of the rules' names. If one were reordered alone, an index would lead to the wrong
    // command.
    for (int i = 0; i < Actions::buildCommandCount; ++i)
        EXPECT_EQ(::actions->buildCommand(i)->objectName(), enabling::buildCommands().at(i));
}

// The rules applied to the window: the state, the solution and the target decide; a command
// whose part of the IDE has not connected it stays disabled whatever the rules say.
TEST_F(MainWindowTest, StateAndSolutionEnableTheBuildAndBreakpointCommands)
{
    EXPECT_EQ(window->state(), Idle);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DravoOmbrel for ARM"));
    // Marked as handled first, so that a disabled command in the checks below is the answer of the
    // rules and not the result of a missing handler.
    handle(enabling::buildCommands() + QStringList{"BuildCancelBuild", "BreakpointToggle", "ViewProjectDependencies"});
    window->refreshState();
    EXPECT_FALSE(enabled("BuildBuildSolution"));
    EXPECT_FALSE(enabled("BreakpointToggle"));
    openSolution(QStringLiteral("a"));
    // The rules are applied again to the facts as they now stand. With the solution open and the
    // state still Idle, building becomes possible but cancelling does not, since no build is
    // running.
    window->refreshState();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a - DravoOmbrel for ARM"));
    EXPECT_TRUE(enabled("BuildBuildSolution"));
    EXPECT_TRUE(enabled("ExportBuildSelectionOnly"));
    EXPECT_TRUE(enabled("BreakpointToggle"));
    EXPECT_TRUE(enabled("ViewProjectDependencies"));
    EXPECT_FALSE(enabled("BuildCancelBuild"));
    // Batch builds of an open solution.
    EXPECT_TRUE(enabled("ViewBatchBuildConfigurations"));
    // setState applies the rules itself, so the checks follow without a refreshState. Build and
    // cancel change places, while the breakpoint command stays enabled during a build.
    window->setState(Building);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a - DravoOmbrel for ARM (Building)"));
    EXPECT_FALSE(enabled("BuildBuildSolution"));
    EXPECT_TRUE(enabled("BuildCancelBuild"));
    EXPECT_TRUE(enabled("BreakpointToggle"));
    EXPECT_EQ(window->buildIndicator()->text(0), QStringLiteral(" Building "));
    // The counts are given while the state is still Building, and the return to Idle replaces "
    // Building " with them. Of 2, 1 and 0, the 2 appears in part 0 beside the error icon and the 1
    // in part 1.
    window->setBuildErrorCounts(2, 1, 0);
    window->setState(Idle);
    EXPECT_EQ(window->buildIndicator()->text(0), QStringLiteral(" 2 "));
    EXPECT_EQ(window->buildIndicator()->text(1), QStringLiteral(" 1 "));
    EXPECT_EQ(window->buildIndicator()->iconSet(0).toImage(), getSmallErrorIconPixmap()->toImage());
}

// Takes one window through Idle, Running, Stopped and an automatic step, with made-up target
// facts, and checks after each change how the commands, the title and the LED respond.
TEST_F(MainWindowTest, TargetDecidesTheDebugCommandsAndTheLed)
{
    handle({"Debug.Go", "Debug.Stop", "Debug.StepInto", "DebugLocateMemory", "Debug.StepOut", "Debug.FrameUp",
            "Debug.Break"});
    openSolution(QStringLiteral("a"));
    enabling::TargetFacts target;
    target.connected = target.canDebug = target.canLoad = target.canAccessMemory = true;
    target.interfaceExists = true;
    target.capabilities = 0x80;
    target.canAccessInterruptsEnables = true;
    target.interruptsEnabled = false;
    // The window asks this function for the facts when it needs them. It captures target by
    // reference, so the source is removed at the end of the test, before target goes out of scope.
    window->setTargetFactsSource([&] { return target; });
    window->setCallCountSource([] { return 3; });
    window->refreshState();
    EXPECT_TRUE(enabled("Debug.Go"));
    EXPECT_TRUE(enabled("Debug.StepInto"));
    EXPECT_TRUE(enabled("DebugLocateMemory"));
    EXPECT_FALSE(enabled("Debug.Stop"));
    // Yellow means connected but idle here; the status bar test, which sets no target, sees a
    // white LED in the same state.
    EXPECT_EQ(window->targetIndicator()->iconSet(0).toImage(), getLedYellowPixmap()->toImage());
    window->setState(Running);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a - DravoOmbrel for ARM (Running)"));
    EXPECT_EQ(window->targetIndicator()->iconSet(0).toImage(), getLedGreenPixmap()->toImage());
    EXPECT_EQ(window->targetIndicator()->toolTip(), QStringLiteral("Running"));
    // Entering Running starts the blinking at phase 1, in which the LED is green.
    EXPECT_EQ(window->blinkPhase(), 1);
    EXPECT_TRUE(enabled("Debug.Stop"));
    EXPECT_TRUE(enabled("Debug.Break"));
    EXPECT_FALSE(enabled("Debug.Go"));
    EXPECT_TRUE(enabled("DebugRaiseInterruptDropdown"));
    // The facts say that the interrupt enables can be accessed, yet the command is off while the
    // program runs. It comes on at the stop below with the same facts.
    EXPECT_FALSE(enabled("DebugEnableInterrupts"));
    // Selects call 1 of the 3 that the source reports before the stop, so that StepOut and FrameUp
    // are judged with that selection.
    window->setSelectedCall(1);
    window->setState(Stopped);
    EXPECT_EQ(window->targetIndicator()->iconSet(0).toImage(), getLedRedPixmap()->toImage());
    EXPECT_TRUE(enabled("Debug.StepOut"));
    EXPECT_TRUE(enabled("Debug.FrameUp"));
    EXPECT_TRUE(enabled("DebugEnableInterrupts"));
    // The pair of actions shows the present state: interruptsEnabled is false, so the disabling
    // action carries the check mark and the enabling one does not.
    EXPECT_TRUE(window->disableInterruptsAction()->isChecked());
    EXPECT_FALSE(window->enableInterruptsAction()->isChecked());
    // Auto-stepping through a stop leaves the LED alone and shows " (Stepping)".
    window->setState(Running);
    // Set while still running, so that the Stopped state that follows counts as a pause between
    // steps.
    window->setAutoStep(true);
    window->setState(Stopped);
    EXPECT_EQ(window->targetIndicator()->iconSet(0).toImage(), getLedGreenPixmap()->toImage());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a - DravoOmbrel for ARM (Stepping)"));
    // For the commands the program still counts as running: Break is offered, and StepOut, which
    // was enabled at the plain stop above, stays off.
    EXPECT_TRUE(enabled("Debug.Break"));
    EXPECT_FALSE(enabled("Debug.StepOut"));
    // An empty function removes the source. This one captures nothing, but the target source
    // refers to a local variable and must not outlive the test.
    window->setCallCountSource({});
    window->setTargetFactsSource({});
}

// A remembered target with no interface yet can be connected when debugging starts.
TEST_F(MainWindowTest, RememberedTargetAnswersTheTargetQueries)
{
    EXPECT_FALSE(window->targetFacts().canAutoConnect);
    // QObject::setProperty returns true only for a property declared with Q_PROPERTY whose type
    // accepts the value, and false when it merely adds a dynamic one. Each EXPECT_TRUE therefore
    // also proves that the window declares the property.
    EXPECT_TRUE(window->setProperty("autoConnectTarget", QStringLiteral("Simulator")));
    EXPECT_TRUE(window->setProperty("autoConnectCapabilities", 0x1080u));
    EXPECT_TRUE(window->targetFacts().canAutoConnect);
    // Remembering a target is not connecting to it: canAutoConnect turned true from the two
    // properties alone, and no connection was made.
    EXPECT_FALSE(window->targetIsConnected());
    EXPECT_EQ(window->property("autoConnectTarget").toString(), QStringLiteral("Simulator"));
    EXPECT_EQ(window->property("autoConnectCapabilities").toUInt(), 0x1080u);
    EXPECT_TRUE(window->setProperty("buildConfiguration", QStringLiteral("THUMB Debug")));
    EXPECT_EQ(window->property("buildConfiguration").toString(), QStringLiteral("THUMB Debug"));
    // The stored properties that the session keeps.
    const QStringList search{QStringLiteral("/src"), QStringLiteral("/lib")};
    EXPECT_TRUE(window->setProperty("debugSearchPath", search));
    EXPECT_EQ(window->property("debugSearchPath").toStringList(), search);
    EXPECT_TRUE(window->setProperty("fileDialogInitialDirectory", QStringLiteral("/work")));
    EXPECT_EQ(window->fileDialogInitialDirectory(), QStringLiteral("/work"));
    for (const char *name : {"buildConfiguration", "activeProject", "fileDialogInitialDirectory",
                             "fileDialogDefaultFilter", "debugSearchPath", "debugSearchFileMap",
                             "autoConnectTarget", "autoConnectCapabilities"}) {
        // indexOfProperty knows only declared properties and gives -1 for others. The check is
        // fatal because the index is used to fetch the property on the next step, where its STORED
        // flag is read.
        const int index = window->metaObject()->indexOfProperty(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_TRUE(window->metaObject()->property(index).isStored()) << name;
    }
}

// The window serves its own commands and the focus-routed ones; the commands of the windows
// beside it (bookmarks, source control) are theirs to serve, so without them they are unserved
// and disableUnhandled shows them disabled.
TEST_F(MainWindowTest, CommandsReachTheirHandlers)
{
    // Handled here without any call of handle(), so these show that makeConnections itself, run
    // when the fixture made the window, has connected them.
    for (const char *name : {"ToggleStatusBar", "FocusAddressBar", "EditCut", "EditInsertFile", "ViewProjectMacros",
                             "ProjectAddExistingFileToSelection", "ViewFullScreen", "BuildBuildSolution"})
        EXPECT_TRUE(::actions->isHandled(QString::fromLatin1(name))) << name;
    for (const char *name : {"BookmarkNext", "SourceControlGetLatest", "BreakpointDeleteAll"})
        EXPECT_FALSE(::actions->isHandled(QString::fromLatin1(name))) << name;
    ::actions->command(QStringLiteral("BookmarkNext"))->setEnabled(true);
    ::actions->disableUnhandled();
    // The command was enabled by hand just before, so being disabled now can only come from
    // disableUnhandled and not from its starting state.
    EXPECT_FALSE(enabled("BookmarkNext"));
    // Two commands, one slot.
    QSignalSpy messages(window.get(), &OmbrelWindow::message);
    window->settingChanged(QString());
    EXPECT_EQ(messages.count(), 0);
}

// The delete commands follow the focused window's slot and its canDelete property, and reach
// that window through the focus proxy.
TEST_F(MainWindowTest, FocusedWindowDecidesAndReceivesProxiedCommands)
{
    // Made as a child of the central widget, so it is destroyed with the window and the test need
    // not delete it.
    auto *explorer = new FakeExplorer(window->centralWidget());
    // The label stands for the focused widget and has neither the slot nor the property. The
    // window therefore has to climb from it to the explorer to find them.
    auto *child = new QLabel(explorer);
    window->updateGUI(child);
    EXPECT_FALSE(enabled("EditDelete"));
    EXPECT_FALSE(enabled("EditRemove"));
    // The explorer has no slot for cutting, so this command is off whatever canDelete says.
    EXPECT_FALSE(enabled("EditCut"));
    explorer->deletable = true;
    // Called again for the same widget, because the new value of deletable announces itself to no
    // one. The slot was there before, so canDelete alone makes the difference.
    window->updateGUI(child);
    EXPECT_TRUE(enabled("EditDelete"));
    EXPECT_TRUE(enabled("EditRemove"));
    // Names the widget that proxied commands start from, in place of the real keyboard focus,
    // which a test cannot count on having.
    FocusProxy::setProxyWidget(child);
    ::actions->activate(QStringLiteral("EditDelete"));
    ::actions->activate(QStringLiteral("ProjectExplorerDelete"));
    ::actions->activate(QStringLiteral("EditRemove"));
    FocusProxy::setProxyWidget(nullptr);
    // Three commands, three calls: remove() ends in del() as well, so EditRemove raises the same
    // counter as the two delete commands.
    EXPECT_EQ(explorer->deleted, 3);
    // Without the proxy widget and with nothing focused, no one has del(): nothing happens.
    ::actions->activate(QStringLiteral("ProjectExplorerDelete"));
    EXPECT_EQ(explorer->deleted, 3);
}

// The Window menu's entries follow the open editors.
TEST_F(MainWindowTest, WindowMenuFollowsTheEditors)
{
    EXPECT_TRUE(window->noOpenEditorsAction()->isVisible());
    QList<CodeEdit *> editors;
    for (int i = 0; i < 3; ++i) {
        // The paths lie in the temporary directory, and no file is written there first. The names
        // f0.c to f2.c set the editors apart.
        auto *edit = new CodeEdit(nullptr, Path(dir.filePath(QStringLiteral("f%1.c").arg(i))));
        window->addWindow(edit);
        editors << edit;
    }
    EXPECT_FALSE(window->noOpenEditorsAction()->isVisible());
    const auto &entries = window->windowShowActions();
    // With three editors, entries 0 to 2 show and 3 to 19 stay hidden. The placeholder and the
    // entries thus never appear together here.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(entries[i]->isVisible(), i < 3) << i;
    // The editor added last is the current one, so entry 2 is checked. Entries keep the order in
    // which the editors were added, which is why entries[i] can be compared with editors[i].
    EXPECT_TRUE(entries[2]->isChecked());
    EXPECT_FALSE(entries[0]->isChecked());
    // The expected text goes through the same abbreviation as the tip, because the length of the
    // temporary directory's path differs from machine to machine.
    EXPECT_EQ(entries[1]->toolTip(),
              QStringLiteral("Activates the window containing ") +
                  abbreviateFileName(editors[1]->filePath().osPathQString(), AbbrevPath, 40) + QLatin1Char('.'));
    EXPECT_EQ(window->editGroup()->topWidget(), editors[2]);
    // The signal is emitted directly, as if the menu entry had been chosen, and must bring the
    // first editor above the one added last.
    emit entries[0]->activated();
    EXPECT_EQ(window->editGroup()->topWidget(), editors[0]);
}

#include "MainWindowTest.moc"

// The window's actions and focus proxies are kept under one child of the window, out of the
// window's own children, which the toolkit walks at every repaint in the window: after a turn
// of the event loop none is a child of the window itself, also one made later; each is still
// found by its name under the window and its key still belongs to the window.
TEST_F(MainWindowTest, CommandObjectsAreKeptOutOfTheWindowsOwnChildren)
{
    // Lists the actions and focus proxies that are direct children of the window. children() does
    // not descend, so those kept under commandObjects do not appear, and an empty list means that
    // all have been moved.
    const auto own = [this] {
        QStringList out;
        for (QObject *child : window->children())
            if (qobject_cast<QAction *>(child) || qobject_cast<FocusProxy *>(child))
                out << QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(' ') + child->objectName();
        return out;
    };
    // The move happens when the event loop turns, so it gets one turn before the first check.
    QCoreApplication::processEvents();
    ASSERT_NE(window->commandObjects(), nullptr);
    EXPECT_EQ(own(), QStringList());
    // Bounds and not exact counts, so that adding a command does not break the test. The pair
    // shows that the objects have gone to the other parent and have not simply disappeared.
    EXPECT_LT(window->children().size(), 100);
    EXPECT_GT(window->commandObjects()->children().size(), 400);
    OmbrelAction *cut = command("EditCut");
    EXPECT_EQ(cut->parent(), window->commandObjects());
    // findChild searches the whole tree below the window by default, so an object one level
    // further down is still found by its name.
    EXPECT_EQ(window->findChild<OmbrelAction *>(QStringLiteral("EditCut")), cut);
    // Made with the window as its parent, long after the window was built, to show that the move
    // is not done just once at start-up.
    auto *late = new OmbrelAction(QStringLiteral("Late"), QStringLiteral("&Late"), QKeySequence(), window.get(), "LateCommand");
    late->setSecondaryAccel(QKeySequence(QStringLiteral("Ctrl+Alt+F12")));
    ASSERT_NE(late->secondaryShortcut(), nullptr);
    // A QShortcut works in the context of its parent widget. Were it to move along with the
    // action, the key would no longer belong to the window.
    EXPECT_EQ(late->secondaryShortcut()->parent(), window.get()) << "the key is the window's";
    // Shows that the new action does begin as a direct child, so the empty list after the next
    // turn proves a move.
    EXPECT_EQ(own(), QStringList{QStringLiteral("OmbrelAction LateCommand")}) << "before the event loop turns";
    QCoreApplication::processEvents();
    EXPECT_EQ(own(), QStringList());
    EXPECT_EQ(late->parent(), window->commandObjects());
    EXPECT_EQ(window->findChild<OmbrelAction *>(QStringLiteral("LateCommand")), late);
    // The action's parent is now commandObjects and no longer the window. Setting another key
    // makes the shortcut anew, and it must still find its way to the window as its parent.
    late->setSecondaryAccel(QKeySequence(QStringLiteral("Ctrl+Alt+F11")));
    ASSERT_NE(late->secondaryShortcut(), nullptr);
    EXPECT_EQ(late->secondaryShortcut()->parent(), window.get()) << "made again after the move";
}
