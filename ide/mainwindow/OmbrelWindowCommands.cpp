// The main window's command connections, its run state and the refreshers that enable the
// commands from the state, the solution, the target and the focus.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "foundation/Bookmark.h"
#include "foundation/HException.h"
#include "foundation/Release.h"
#include "buildsystem/gui/BuildLog.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/help/HelpView.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/HistoryManager.h"
#include "buildsystem/BuildSystem.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/mainwindow/FocusProxy.h"
#include "ide/mainwindow/core/CommandConnections.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "project/ProjectElement.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/AddressComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "ui/toolkit/widgets/WidgetStrip.h"
#include "foundation/images/ImageGetters.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QStatusBar>
#include <QSignalMapper>
#include <QToolButton>


namespace {

// Null both when the command table does not exist yet and when the table has no such name, so
// callers test the result before they touch the action.
OmbrelAction *command(const char *name)
{
    return ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
}

// The search starts with the object itself, so a group passed in is its own answer. A null start
// ends the loop at once and gives null, which updateEditInfo relies on when its editor is no
// widget.
WindowGroup *firstGroupUp(QObject *start)
{
    for (QObject *o = start; o; o = o->parent())
        if (auto *group = qobject_cast<WindowGroup *>(o))
            return group;
    return nullptr;
}

// Takes the getter rather than its result, so setLed fetches just the picture it shows. A getter
// that returns null gives an empty pixmap, which clears the icon instead of being dereferenced.
QPixmap picture(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// Turns one object of the focus chain into plain facts the enabling rules can compare: its slot
// signatures and the boolean value of the properties they ask about. The object must not be null.
// The two static caches are filled without a lock, so this belongs on the GUI thread.
enabling::FocusObject focusObject(const QObject *object)
{
    enabling::FocusObject out;
    const QMetaObject *meta = object->metaObject();
    // A class's slots are its own: listed once per class (the window asks after every key).
    static QHash<const QMetaObject *, QSet<QString>> slotsOfClass;
    auto known = slotsOfClass.constFind(meta);
    if (known == slotsOfClass.constEnd()) {
        QSet<QString> signatures;
        // methodCount() includes the inherited methods and the loop starts at 0, so slots of the
        // base classes are listed as well.
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() == QMetaMethod::Slot)
                signatures.insert(QString::fromLatin1(m.methodSignature()));
        }
        known = slotsOfClass.insert(meta, signatures);
    }
    out.slotSignatures = *known;
    // Only the properties the rules ask about are read: a getter may be costly. Where a class
    // has them is looked up once per class.
    static QHash<const QMetaObject *, QList<int>> propertiesOfClass;
    auto indexes = propertiesOfClass.constFind(meta);
    if (indexes == propertiesOfClass.constEnd()) {
        QList<int> found;
        for (const QString &name : enabling::focusProperties()) {
            const int index = meta->indexOfProperty(name.toLatin1().constData());
            // A missing or unreadable property is stored as -1 instead of being skipped, so that
            // position i in the list still belongs to name i. If the second of three names is
            // missing, the list reads for example 4, -1, 7.
            found << (index >= 0 && meta->property(index).isReadable() ? index : -1);
        }
        indexes = propertiesOfClass.insert(meta, found);
    }
    const QStringList &names = enabling::focusProperties();
    // The cached indexes are matched to the names by position. A name with index -1 is left out of
    // the map altogether, so a rule can tell "has no such property" from "is false".
    for (int i = 0; i < names.size(); ++i)
        if (const int index = indexes->at(i); index >= 0)
            out.properties.insert(names.at(i), meta->property(index).read(object).toBool());
    return out;
}

// The commands the enabling rules decide (each rule names its commands whatever the facts).
const QSet<QString> &ruledCommands()
{
    // Built on the first call and kept. The rules run on default facts because just the names they
    // return are collected; the enabled values are ignored. updateGUI uses the set to leave these
    // commands out of its focus-routed pass.
    static const QSet<QString> names = [] {
        QSet<QString> out;
        const enabling::RunFacts run;
        for (const enabling::CommandStates &states :
             {enabling::runStateCommands(run), enabling::debugCommands(run, {}), enabling::focusCommands({}),
              enabling::interruptCommands(run, {}).enabled})
            for (const enabling::CommandState &s : states)
                out.insert(s.name);
        return out;
    }();
    return names;
}

// The editor command values the rules ask about all lie below this.
constexpr int editCommandLimit = 128;

// The main window's own commands, each reaching one of its slots (several commands share a
// slot; the four directory commands are told apart by their argument). Grouped by area:
// files, solutions and projects; editing, finding and comparing; building; debugging; help,
// web browsing and waypoints; windows, tool bars and layout; status bar; keyboard macros;
// packages; source control; options and tools. The target side's own commands (stop and
// restart) are connected by DravoOmbrelWindow.
struct OwnCommand
{
    // Looked up in the command table by exact spelling, dots included.
    const char *command;
    // A pointer to a member without parameters, called on the window itself. If the slot is
    // virtual, the call still reaches the override of a derived window.
    void (OmbrelWindow::*slot)();
};
// connectCommands makes one connection per row, so a name listed twice would run its slot twice
// for one activation. Two names may share a slot, as WindowCloseFocused and WindowCloseTab do.
const OwnCommand ownCommands[] = {
    {"ViewProjectDependencies", &OmbrelWindow::viewProjectDependenciesClicked},
    {"ViewProjectMacros", &OmbrelWindow::viewProjectMacrosClicked},
    {"ViewProperties", &OmbrelWindow::viewProjectPropertiesClicked},
    {"ViewProjectConfigurations", &OmbrelWindow::viewProjectConfigurationsClicked},
    {"FileOpenFromSolution", &OmbrelWindow::openFromSolutionClicked},
    {"OpenPackagesDirectory", &OmbrelWindow::openInFileExplorer},
    {"OpenSamplesDirectory", &OmbrelWindow::openInFileExplorer},
    {"OpenOmbrelDirectory", &OmbrelWindow::openInFileExplorer},
    {"OpenTargetsDirectory", &OmbrelWindow::openInFileExplorer},
    {"OpenToolsConfigurationFile", &OmbrelWindow::openInFileEditor},
    {"FileOpenFile", &OmbrelWindow::fileOpenFileClicked},
    {"FileOpenAsBinary", &OmbrelWindow::fileOpenBinaryFileClicked},
    {"FileOpenAsText", &OmbrelWindow::fileOpenTextFileClicked},
    {"FileOpenSolution", &OmbrelWindow::fileOpenSolutionClicked},
    {"FileClose", &OmbrelWindow::fileCloseClicked},
    {"FileCloseSolution", &OmbrelWindow::closeSolution},
    {"FileSaveAll", &OmbrelWindow::fileSaveAllClicked},
    {"FilePrint", &OmbrelWindow::print},
    {"FilePrintPreview", &OmbrelWindow::printPreview},
    {"FileSelectInExplorer", &OmbrelWindow::selectInFileExplorer},
    {"FileCopyFullPath", &OmbrelWindow::copyFullPath},
    {"FilePageSetup", &OmbrelWindow::pageSetup},
    {"FileExit", &OmbrelWindow::exit},
    {"FileSaveAllAndExit", &OmbrelWindow::fileSaveAllAndExit},
    {"FileNewBlankFile", &OmbrelWindow::newBlankFile},
    {"ProjectAddExistingFileToSelection", &OmbrelWindow::addExistingFileToSelection},
    {"FileNewFile", &OmbrelWindow::newFile},
    {"ProjectAddNewFileToSelection", &OmbrelWindow::addNewFileToSelection},
    {"ProjectAddExistingItem", &OmbrelWindow::addExistingFileToActiveProject},
    {"ProjectAddNewFile", &OmbrelWindow::addNewFileToActiveProject},
    {"ProjectAddNewProject", &OmbrelWindow::addNewProjectToSolution},
    {"ProjectLoadAndInstall", &OmbrelWindow::loadAndInstall},
    {"FileNewProject", &OmbrelWindow::newProject},
    {"FocusAddressBar", &OmbrelWindow::focusAddressBar},
    {"GoToSymbol", &OmbrelWindow::goToSymbolClicked},
    {"EditFindInProject", &OmbrelWindow::findInProject},
    {"EditFindInSolution", &OmbrelWindow::findInSolution},
    {"EditFindInDocument", &OmbrelWindow::findInDocument},
    {"ToolFindInFiles", &OmbrelWindow::findInFiles},
    {"ToolReplaceInFiles", &OmbrelWindow::replaceInFiles},
    {"EditProperties", &OmbrelWindow::viewEditorProperties},
    {"EditClearClipboard", &OmbrelWindow::clearClipboard},
    {"NewBinaryFileComparison", &OmbrelWindow::binaryCompare},
    {"EditPasteAsNewDocument", &OmbrelWindow::pasteNewDocument},
    {"EditCutToNewDocument", &OmbrelWindow::cutToNewDocument},
    {"EditCopyToNewDocument", &OmbrelWindow::copyToNewDocument},
    {"EditLocateNext", &OmbrelWindow::locateNext},
    {"EditLocatePrev", &OmbrelWindow::locatePrevious},
    {"BuildFindConfiguration", &OmbrelWindow::findBuildConfiguration},
    {"BuildCancelBuild", &OmbrelWindow::cancelBuild},
    {"ViewBatchBuildConfigurations", &OmbrelWindow::toolBatchBuildConfigurationsClicked},
    {"BuildAndDebug", &OmbrelWindow::buildAndDebug},
    {"BuildAndRun", &OmbrelWindow::buildAndRun},
    {"BuildShowLog", &OmbrelWindow::showTranscript},
    {"DebugLocate", &OmbrelWindow::locateToAddress},
    {"DebugDownloadActive", &OmbrelWindow::debugDownloadActiveClicked},
    {"Debug.StartActive", &OmbrelWindow::debugStartActiveClicked},
    {"DebugStepIntoActive", &OmbrelWindow::debugStepIntoActiveClicked},
    {"DebugResetActive", &OmbrelWindow::debugResetActiveClicked},
    {"DebugAttachActive", &OmbrelWindow::debugAttachActiveClicked},
    {"DebugExecuteActive", &OmbrelWindow::debugExecuteActiveClicked},
    {"DebugVerifyActive", &OmbrelWindow::debugVerifyActiveClicked},
    {"DebugStart", &OmbrelWindow::debugStartSelectedClicked},
    {"DebugStepIntoSelected", &OmbrelWindow::debugStepIntoSelectedClicked},
    {"DebugReset", &OmbrelWindow::debugResetSelectedClicked},
    {"DebugAttach", &OmbrelWindow::debugAttachSelectedClicked},
    {"DebugExecute", &OmbrelWindow::debugExecuteSelectedClicked},
    {"DebugVerify", &OmbrelWindow::debugVerifySelectedClicked},
    {"Debug.Go", &OmbrelWindow::debugGoClicked},
    {"Debug.Continue", &OmbrelWindow::debugContinueClicked},
    {"Debug.RunToMain", &OmbrelWindow::debugRunToMainClicked},
    {"Debug.Break", &OmbrelWindow::debugBreakClicked},
    {"Debug.SwitchDebugMode", &OmbrelWindow::debugSwitchDebugModeClicked},
    {"Debug.StepInto", &OmbrelWindow::debugStepIntoClicked},
    {"Debug.StepOver", &OmbrelWindow::debugStepOverClicked},
    {"Debug.StepOut", &OmbrelWindow::debugStepOutClicked},
    {"Debug.RunToCursor", &OmbrelWindow::debugRunToClicked},
    {"Debug.ShowNextStatement", &OmbrelWindow::debugShowNextClicked},
    {"Debug.SetNextStatement", &OmbrelWindow::debugSetNextStatementClicked},
    {"Debug.FrameUp", &OmbrelWindow::debugFrameUpClicked},
    {"Debug.FrameDown", &OmbrelWindow::debugFrameDownClicked},
    {"AddToFavorites", &OmbrelWindow::addToFavorites},
    {"ShowWebBrowser", &OmbrelWindow::viewWebBrowser},
    {"HelpContents", &OmbrelWindow::viewHelpContents},
    {"HelpKeyboardMap", &OmbrelWindow::keyboardMapClicked},
    {"HelpAbout", &OmbrelWindow::helpAboutClicked},
    {"HelpF1Help", &OmbrelWindow::helpHelpClicked},
    {"HelpFAQ", &OmbrelWindow::helpFAQClicked},
    {"HelpSuggestion", &OmbrelWindow::helpSuggestionClicked},
    {"HelpSupport", &OmbrelWindow::helpSupportClicked},
    {"HelpBrevaneHomePage", &OmbrelWindow::helpHomePageClicked},
    {"Waypoint.SnapPoint", &OmbrelWindow::waypointSnapPoint},
    {"Waypoint.Back", &OmbrelWindow::waypointBack},
    {"Waypoint.Forward", &OmbrelWindow::waypointForward},
    {"Browser.Back", &OmbrelWindow::browseBack},
    {"Browser.Forward", &OmbrelWindow::browseForward},
    {"BrowserWelcome", &OmbrelWindow::browseHome},
    {"BrowserOpenExternal", &OmbrelWindow::browseOpenExternal},
    {"BrowserIncreaseTextSize", &OmbrelWindow::browseIncreaseTextSize},
    {"BrowserDecreaseTextSize", &OmbrelWindow::browseDecreaseTextSize},
    {"BrowserSmallestTextSize", &OmbrelWindow::browseSmallestTextSize},
    {"BrowserSmallerTextSize", &OmbrelWindow::browseSmallerTextSize},
    {"BrowserMediumTextSize", &OmbrelWindow::browseMediumTextSize},
    {"BrowserLargerTextSize", &OmbrelWindow::browseLargerTextSize},
    {"BrowserLargestTextSize", &OmbrelWindow::browseLargestTextSize},
    {"HelpSyncContents", &OmbrelWindow::helpSyncContents},
    {"HelpReload", &OmbrelWindow::helpReload},
    {"ShowAllToolbars", &OmbrelWindow::showAllToolbars},
    {"HideAllToolbars", &OmbrelWindow::hideAllToolbars},
    {"HideOmbrel", &OmbrelWindow::showMinimized},
    {"WindowReverseLayout", &OmbrelWindow::reverseLayout},
    {"WindowCloseFocused", &OmbrelWindow::windowCloseFocused},
    {"WindowCloseTab", &OmbrelWindow::windowCloseFocused},
    {"WindowCloseAll", &OmbrelWindow::windowCloseAllClicked},
    {"WindowCloseOtherWindows", &OmbrelWindow::closeOtherWindows},
    {"WindowCloseWindowsLeft", &OmbrelWindow::closeAllLeft},
    {"WindowCloseWindowsRight", &OmbrelWindow::closeAllRight},
    {"WindowCloseAllUnedited", &OmbrelWindow::closeAllUneditedWindows},
    {"WindowSortAlphabetically", &OmbrelWindow::tabsSortAlphabetically},
    {"EditorNext", &OmbrelWindow::editorNextClicked},
    {"EditorPrev", &OmbrelWindow::editorPrevClicked},
    {"WindowNext", &OmbrelWindow::editorNextClicked},
    {"WindowPrev", &OmbrelWindow::editorPrevClicked},
    {"WindowResetLayout", &OmbrelWindow::windowResetLayout},
    {"WindowSwitchPrev", &OmbrelWindow::windowSwitchPreviousClicked},
    {"ToggleTargetDeviceStatus", &OmbrelWindow::toggleTargetDeviceStatusDisplay},
    {"ToggleBuildStatus", &OmbrelWindow::toggleBuildStatusDisplay},
    {"ToggleInsertOverwriteStatus", &OmbrelWindow::toggleInsertOverwriteStatusDisplay},
    {"ToggleReadOnlyStatus", &OmbrelWindow::toggleReadOnlyStatusDisplay},
    {"ToggleCaretPositionStatus", &OmbrelWindow::toggleCaretPositionStatusDisplay},
    {"ToggleTimeStatus", &OmbrelWindow::toggleTimeDisplay},
    {"ToggleStatusBarSizeGrip", &OmbrelWindow::toggleStatusBarSizeGrip},
    {"ToggleStatusBar", &OmbrelWindow::toggleStatusBar},
    {"CopyStatusBarMessage", &OmbrelWindow::copyStatusBarMessage},
    {"HideStatusBar", &OmbrelWindow::hideStatusBar},
    {"ShowStatusBar", &OmbrelWindow::showStatusBar},
    {"MacroCancelRecording", &OmbrelWindow::cancelRecording},
    {"MacroStartRecording", &OmbrelWindow::startRecording},
    {"MacroStopRecording", &OmbrelWindow::stopRecording},
    {"MacroPlayRecording", &OmbrelWindow::playRecording},
    {"InstallPackages", &OmbrelWindow::installPackages},
    {"UpdatePackages", &OmbrelWindow::updatePackages},
    {"RemovePackages", &OmbrelWindow::removePackages},
    {"ReinstallPackages", &OmbrelWindow::reinstallPackages},
    {"ManagePackages", &OmbrelWindow::managePackages},
    {"ManualInstallPackages", &OmbrelWindow::manualInstallPackages},
    {"ViewPackages", &OmbrelWindow::viewPackages},
    {"DownloadPackages", &OmbrelWindow::downloadPackages},
    {"SourceControlOpenSolution", &OmbrelWindow::openSolutionFromSourceCodeControl},
    {"ToolOptions", &OmbrelWindow::toolOptionsClicked},
    {"ToolConfigure", &OmbrelWindow::toolConfigureClicked},
};

// The toggle commands of the window: the slot gets the new state.
struct OwnToggle
{
    const char *command;
    // Receives the checked state, which is why these commands cannot stand in the table above,
    // whose slots take nothing.
    void (OmbrelWindow::*slot)(bool);
};
const OwnToggle ownToggles[] = {
    {"Debug.AutoStep", &OmbrelWindow::debugAutoStepToggled},
    {"ViewFullScreen", &OmbrelWindow::viewFullScreenToggled},
    {"MacroPauseRecording", &OmbrelWindow::pauseRecording},
};

} // namespace

// ---- Connections ---------------------------------------------------------------------------

BreakpointWindow *OmbrelWindow::breakpointWindow() const
{
    // Just a found window ends the search. While there is none, each call walks the child tree
    // again, so a window created later is still picked up.
    if (!m_breakpointWindow)
        m_breakpointWindow = findChild<BreakpointWindow *>();
    return m_breakpointWindow;
}

// Works like breakpointWindow(): searched among the children until found, then taken from the
// member.
AutosWindow *OmbrelWindow::autosWindow() const
{
    if (!m_autosWindow)
        m_autosWindow = findChild<AutosWindow *>();
    return m_autosWindow;
}

// A visit to a store that cannot be found is dropped silently.
void OmbrelWindow::recordVisit(const char *store, const Bookmark &place)
{
    if (HistoryManager *records = ide::history::store(store))
        records->visited(place);
}

void OmbrelWindow::replaceWaypoint(const Bookmark &position)
{
    if (HistoryWindow *waypoints = ide::history::waypointWindow())
        waypoints->replaceWaypoint(position);
}

// The editor may be null: updateGUI and the preview command pass on currentCodeEditor(1) without
// testing it.
void OmbrelWindow::followInOutline(CodeEdit *editor)
{
    if (::outlineWindow())
        ::outlineWindow()->setActive(editor);
}

HelpView *OmbrelWindow::helpView()
{
    return helpBrowser ? helpBrowser->helpView() : nullptr;
}

// Wires the window up after the ribbon, the actions and the neighbouring windows have been made.
// The central widget must be set, since its layout is read here. Call it once: a second call would
// add a second strip, new menus and a second set of connections.
void OmbrelWindow::makeConnections()
{
    if (::ribbon && guiBuilder) {
        guiBuilder->populate(::ribbon, QStringLiteral("MainRibbon"));
        ::ribbon->done();
    }
    refreshState();
    connectSolutionMenus();
    // Refresh Preview from the menus: the Outline window shows, on the document in front, with
    // its preview made again (the window refreshes itself when it shows already).
    if (::actions)
        ::actions->connectCommand(QStringLiteral("OutlineWindowRefreshPreview"), this, [this] {
            OutlineWindow *outline = ::outlineWindow();
            // An outline that shows already is left alone, because it handles the same command
            // itself and the preview would be made twice.
            if (!outline || outline->isVisible())
                return;
            showWindow(outline, false);
            // Comes before refreshPreview(), so that the preview is made for the document in front
            // and not for the one the outline followed before.
            followInOutline(currentCodeEditor(1));
            outline->refreshPreview();
        });

    auto *strip = new WidgetStrip(this, "NavigationStrip");
    strip->setMargin(4);
    if (guiBuilder && guiBuilder->populate(strip, QStringLiteral("NavigatorStrip"))) {
        // Set just when the strip could be populated. Otherwise the strip is deleted below and the
        // member keeps its old value, so it never points to the deleted strip.
        m_navigationStrip = strip;
        // Qt's main window has no hook into its own top-level layout: the strip heads the
        // central area, above the ribbon.
        if (auto *layout = qobject_cast<QBoxLayout *>(centralWidget()->layout())) {
            strip->setParent(centralWidget());
            layout->insertWidget(0, strip, 0);
        }
        // Needed after the change of parent, since setParent() hides a widget. If the central
        // layout is no box layout, the strip stays a direct child of the main window and is shown
        // there.
        strip->show();
    } else {
        delete strip;
    }

    // The first name is the menu definition the GUI builder reads, the second the object name of
    // the drop-down that gets the menu.
    const std::pair<const char *, const char *> dropdownMenus[] = {
        {"NewMenu", "FileNewFileDropdown"},         {"OpenMenu", "FileOpenFileDropdown"},
        {"PasteMenu", "EditPasteDropdown"},         {"DebugWindowsMenu", "DebugDropdown"},
        {"WindowsMenu", "WindowListDropdown"},      {"OmbrelWindowMenu", "OmbrelWindowDropdown"},
        {"BrowserTextSizeMenu", "BrowserTextSizeDropdown"},
    };
    for (const auto &[definition, name] : dropdownMenus) {
        auto *dropdown = findChild<DropdownAction *>(QString::fromLatin1(name));
        // A layout without this drop-down is skipped before the menu is created, so no ownerless
        // menu stays behind on the window.
        if (!dropdown)
            continue;
        auto *menu = new OmbrelPopupMenu(this);
        if (guiBuilder)
            guiBuilder->populate(menu, QString::fromLatin1(definition));
        // The window is the parent of the menu and thus owns it. Without a GUI builder the
        // drop-down still gets a menu, but an empty one.
        dropdown->setMenu(menu);
    }
    // The two drop-downs that bring up a window beside the main window; without it, disabled.
    const std::pair<const char *, QWidget *> windowDropdowns[] = {
        {"OmbrelWindowDropdown", ::projectWindow},
        {"DebugDropdown", breakpointWindow()},
    };
    // The targets were read when the array was built. A window created afterwards neither enables
    // its drop-down here nor gets connected to it.
    for (const auto &[name, target] : windowDropdowns)
        if (auto *dropdown = findChild<DropdownAction *>(QString::fromLatin1(name))) {
            dropdown->setEnabled(target != nullptr);
            if (target)
                connect(dropdown, &OmbrelAction::activated, new WindowAction(this, target), &WindowAction::focus);
        }
    if (auto *windows = findChild<DropdownAction *>(QStringLiteral("WindowListDropdown")))
        connect(windows, &OmbrelAction::activated, this, [] {
            // Asked at the moment of activation and not captured above, so the command works with
            // a window that came into being later and does nothing while there is none.
            if (windowsWindow())
                windowsWindow()->focusAction()->activate();
        });

    // The build log's transcript is a pane of the output window.
    if (::buildLog) {
        ::buildLog->setImmediateUpdate(true);
        if (outputWindow()) {
            // The same text, ampersand included, goes to addWidget() and showTab(), so the two
            // must be changed together.
            outputWindow()->addWidget(QStringLiteral("&Transcript"), ::buildLog);
            outputWindow()->showTab(QStringLiteral("&Transcript"));
        }
    }

    connectCommands();
    connectNavigation();
}

// Lists the two tables in connection order, plain commands before toggles. The focus-routed
// commands, the build block and the script stop command are not part of it.
QStringList OmbrelWindow::ownCommandNames()
{
    QStringList names;
    for (const OwnCommand &c : ownCommands)
        names << QString::fromLatin1(c.command);
    for (const OwnToggle &c : ownToggles)
        names << QString::fromLatin1(c.command);
    return names;
}

// Must run once, because connections to lambdas cannot be recognised as duplicates and a second
// run would make each command act twice. Without a command table it returns before anything is
// connected, the combos at the end included.
void OmbrelWindow::connectCommands()
{
    if (!::actions)
        return;
    // Their activation, also for the checkable ones among them (the status-bar toggles invert
    // their setting, which then sets the check mark: toggled() would come back here).
    // A row whose name the command table lacks is a link to nothing, which the wiring report
    // lists (setHandled records it).
    for (const OwnCommand &c : ownCommands) {
        if (OmbrelAction *a = ::actions->command(QString::fromLatin1(c.command)))
            connect(a, &OmbrelAction::activated, this, [this, slot = c.slot] { (this->*slot)(); });
        ::actions->setHandled(QString::fromLatin1(c.command));
    }
    // The slot is captured by value, since the loop variable is gone by the time the command is
    // toggled.
    for (const OwnToggle &c : ownToggles)
        ::actions->connectToggle(QString::fromLatin1(c.command), this, [this, slot = c.slot](bool on) { (this->*slot)(on); });
    // The commands that act on whatever the user works in go through a focus proxy.
    for (const connections::ProxyRow &row : connections::proxyRows()) {
        OmbrelAction *a = ::actions->command(QString::fromLatin1(row.command));
        // One proxy per row, as each proxy carries the slot it has to reach. The window is the
        // parent and deletes them.
        if (a)
            connect(a, &OmbrelAction::activated, new FocusProxy(this, row.slot), &FocusProxy::activated);
        ::actions->setHandled(QString::fromLatin1(row.command));
    }
    // Stopping a script is the script system's; it lives below the command table, so it is
    // connected here.
    if (auto *scripts = qobject_cast<OmbrelScriptSystem *>(scriptSystem()))
        ::actions->connectCommand(QStringLiteral("JavaScriptStopScript"), scripts, [scripts] { scripts->requestStop(); });

    // The 28 deferred build commands reach build(int) with their position in the build block.
    m_buildMapper = new QSignalMapper(this);
    // build is overloaded, so qOverload picks the form that takes the position.
    connect(m_buildMapper, &QSignalMapper::mappedInt, this, qOverload<int>(&OmbrelWindow::build));
    // The loop index is the identity of the command. Activating build command 5 makes the mapper
    // look up its sender, find 5 and emit mappedInt(5), which ends in build(5). Reordering the
    // block therefore changes what the numbers mean to build(int).
    for (int i = 0; i < Actions::buildCommandCount; ++i) {
        // Dereferenced below without a test, so the table has to deliver an action for each
        // position under buildCommandCount.
        DeferredOmbrelAction *a = ::actions->buildCommand(i);
        m_buildMapper->setMapping(a, i);
        // map() without an argument finds the mapping through sender(), so it has to be connected
        // to the very action given to setMapping(), with no lambda in between.
        connect(a, &DeferredOmbrelAction::deferredActivated, m_buildMapper, qOverload<>(&QSignalMapper::map));
        ::actions->setHandled(a->objectName());
    }

    // The window's own combos. (The signals of the windows and services beside the main window
    // reach it through the start-up's connection rows.)
    connect(m_configurationCombo, qOverload<int>(&QComboBox::activated), this,
            qOverload<int>(&OmbrelWindow::setBuildConfiguration));
    // textActivated, like activated, reports a choice made by the user and not a change made by
    // code, so filling a combo or selecting an entry from the program does not come back through
    // these slots.
    connect(m_activeProjectCombo, &QComboBox::textActivated, this, qOverload<const QString &>(&OmbrelWindow::setActiveProject));
    connect(m_perspectiveCombo, &QComboBox::textActivated, this, qOverload<const QString &>(&OmbrelWindow::setPerspective));
}

// ---- Run state ---------------------------------------------------------------------------

enabling::RunFacts OmbrelWindow::runFacts() const
{
    // A fresh snapshot for the enabling rules. Its state can differ from m_state: Stopped with a
    // busy target is reported as Running, while the member itself stays Stopped.
    enabling::RunFacts facts;
    // A stopped session whose target is busy elsewhere (a download under way) takes the running
    // one's commands: Break and Stop Debugging, no step; its call stack is not read meanwhile.
    facts.state = m_state == Stopped && targetOwnedElsewhere() ? Running : m_state;
    facts.autoStep = autoStep();
    facts.solution = projectSystem && projectSystem->haveSolution();
    // Tests the translated state and not m_state. That is what keeps the call stack unread while
    // the target is busy.
    if (facts.state == Stopped)
        facts.calls = callCount();
    facts.selectedCall = selectedCall();
    if (buildSystem) {
        // Both elements are judged against the configuration shown in the combo. Without a build
        // system the two loadable facts keep their defaults.
        const QString configuration = m_configurationCombo->currentText();
        ProjectElement *active = mainwindow::windowPeers()->activeProjectElement();
        ProjectElement *selected = mainwindow::windowPeers()->selectedElement();
        facts.activeLoadable = active && buildSystem->canLoad(active, configuration);
        facts.selectedLoadable = selected && buildSystem->canLoad(selected, configuration);
    }
    return facts;
}

// Default facts, handed by updateDebugActions to the debug rules along with the run facts.
enabling::TargetFacts OmbrelWindow::targetFacts() const
{
    return {};
}

// Without an access object the target counts as free, so runFacts() then reports m_state
// unchanged.
bool OmbrelWindow::targetOwnedElsewhere() const
{
    const ide::targetviews::TargetAccess *access = targetAccess();
    return access && access->busy();
}

// The counterpart of targetOwnedElsewhere(), through the same access object. Without one the
// request has no effect, and the caller is not told.
void OmbrelWindow::askTargetOperationToStop()
{
    if (ide::targetviews::TargetAccess *access = targetAccess())
        access->askToStop();
}

// The one way by which the rules switch a command. Two names stand for buttons, most others for
// actions of the command table, and the rest for actions found by object name below the window.
// What is set during a refresh is also noted, so that updateGUI can tell later whether it still
// holds.
void OmbrelWindow::setCommandEnabled(const QString &name, bool enabled)
{
    if (name == QLatin1String("EditUndoMultiple")) {
        m_undoMultiple->setEnabled(enabled);
        // Comes after setEnabled(), because the note stores what isEnabled() says at that moment.
        noteCommandSet(nullptr, m_undoMultiple);
        return;
    }
    if (name == QLatin1String("EditRedoMultiple")) {
        m_redoMultiple->setEnabled(enabled);
        noteCommandSet(nullptr, m_redoMultiple);
        return;
    }
    OmbrelAction *a = ::actions ? ::actions->command(name) : nullptr;
    if (!a) {
        // Such an action is not watched, so a later change to it would go unnoticed. The refresh
        // is therefore marked as not to be kept, and the next updateGUI sets everything again.
        // This holds even if no action is found below.
        if (m_recordingCommands)
            m_commandRefreshKept = false;
        a = findChild<OmbrelAction *>(name);
        // No check for a handler here, unlike for the commands of the table. A name that matches
        // nothing is ignored.
        if (a)
            a->setEnabled(enabled);
        return;
    }
    // A command whose handler is not there (its part of the IDE is missing) stays disabled.
    a->setEnabled(enabled && ::actions->isHandled(name));
    noteCommandSet(a, nullptr);
}

// Callers pass either an action or a button and null for the other. Buttons are recorded with
// their value and compared later, as QWidget has no signal for a change of its enabled state;
// actions report theirs through enabledChanged.
void OmbrelWindow::noteCommandSet(QAction *action, QWidget *button)
{
    // Outside a refresh nothing is noted. If setState switches a watched action then, its signal
    // marks the last refresh as outdated.
    if (!m_recordingCommands)
        return;
    if (button)
        m_commandsSet.push_back({button, button->isEnabled()});
    // Watching starts once per action and lasts over later refreshes. Without this test each
    // refresh would add two more connections to the same action.
    if (!action || m_watchedCommands.contains(action))
        return;
    // Asking every action at every key would read some hundred objects spread over the heap:
    // each tells instead when its state changes other than by this refresh.
    m_watchedCommands.insert(action);
    // The signal arrives during the setEnabled() call, so the recording flag still tells whether
    // the refresh itself or someone else made the change. The connections hang on the watch object
    // and end with it.
    connect(action, &QAction::enabledChanged, m_commandWatch.get(), [this] {
        if (!m_recordingCommands)
            m_commandChangedElsewhere = true;
    });
    // By now just the address of the action can be used. It must leave the set, or a new action
    // created at the same address would be taken for one already watched.
    connect(action, &QObject::destroyed, m_commandWatch.get(), [this](QObject *gone) {
        m_watchedCommands.remove(gone);
        m_commandChangedElsewhere = true;
    });
}

// Tells whether the command states set by the last refresh are still in place. It reads the kept
// facts, so m_commandRefresh must hold a value; updateGUI tests that first.
bool OmbrelWindow::commandRefreshStands() const
{
    // Covers the watched actions in one step. What follows compares the things that are not
    // followed by a signal: buttons, arguments and the status tip.
    if (m_commandChangedElsewhere)
        return false;
    for (const CommandSet &set : m_commandsSet)
        if (!set.button || set.button->isEnabled() != set.enabled)
            return false;
    for (const QPointer<OmbrelAction> &a : m_argumentsSet)
        if (!a || a->argument() != m_commandRefresh->fileName)
            return false;
    // The tip matters just when there is an address command. If someone replaced it, the reason
    // shown for the disabled entry would be out of date.
    return !m_addressCommand || m_addressCommand->statusTip() == m_commandRefresh->addressTip;
}

// Applied in list order, so a command named twice ends with its last state.
void OmbrelWindow::applyCommandStates(const enabling::CommandStates &states)
{
    for (const enabling::CommandState &s : states)
        setCommandEnabled(s.name, s.enabled);
}

// Each known value swaps the picture at position 0 of the indicator.
void OmbrelWindow::setLed(int which)
{
    switch (which) {
    case enabling::TargetIndicator::Green:
        m_targetIndicator->setIconSet(0, picture(getLedGreenPixmap));
        break;
    case enabling::TargetIndicator::Red:
        m_targetIndicator->setIconSet(0, picture(getLedRedPixmap));
        break;
    case enabling::TargetIndicator::Yellow:
        m_targetIndicator->setIconSet(0, picture(getLedYellowPixmap));
        break;
    case enabling::TargetIndicator::White:
        m_targetIndicator->setIconSet(0, picture(getLedWhitePixmap));
        break;
    // An unknown value leaves the LED as it is.
    default:
        break;
    }
}

// Reads m_state, so setState assigns the member before calling this. Without a solution the name
// passed on is a null string.
void OmbrelWindow::updateCaption()
{
    const bool solution = projectSystem && projectSystem->haveSolution();
    setWindowTitle(enabling::caption(solution ? projectSystem->solutionElement()->getName() : QString(),
                                     QString::fromLatin1(Get_OMBREL_BRANDING()), m_state, autoStep()));
}

// The single path for a change of run state. It stores the state, then brings the title, the build
// verdict, the commands, the call selection, the LED and the tool bars in line, and ends with the
// focus-driven refresh. It does all this for an unchanged state too, which refreshState() builds
// on.
void OmbrelWindow::setState(State state)
{
    // Read once on entry and used again for the run-state rules below.
    const bool solution = projectSystem && projectSystem->haveSolution();
    m_state = state;
    // The title says the new state before the stop is shown: showing it may ask the user
    // for a source file.
    updateCaption();
    // A new build zeroes the counts and skips both verdicts. Afterwards an "OK" is shown, or the
    // indicator is emptied, or nothing happens: if showsBuiltOk() says no and the counts are 0, 2
    // and 0, their sum of 2 keeps the last branch out and the indicator stays as it was.
    if (state == Building)
        setBuildErrorCounts(0, 0, 0);
    else if (enabling::showsBuiltOk(state, m_builtOk, m_buildErrors, m_buildWarnings, m_buildNotes)) {
        m_buildIndicator->setIconSet(0, picture(getSmallGreenRightArrowPixmap));
        m_buildIndicator->setText(0, QStringLiteral(" Built OK "));
    } else if (!m_builtOk && m_buildErrors + m_buildWarnings + m_buildNotes == 0) {
        // Nothing built yet (or the last build failed without a diagnostic): no verdict.
        m_buildIndicator->setIconSet(0, QPixmap());
        m_buildIndicator->setText(0, QString());
    }
    // Runs before the run-state rules are applied, so where both name a command the run-state
    // rules have the last word.
    updateDebugActions();
    enabling::RunFacts run = runFacts();
    // Replaces the value runFacts() just read with the one from entry.
    run.solution = solution;
    applyCommandStates(enabling::runStateCommands(run));
    if (ProjectWindow *explorer = ::projectWindow)
        explorer->sourceControl()->updateSourceCodeControlActions();
    // A call can be selected just while stopped, so every other state drops the selection. The
    // stopped state shows its position instead.
    if (state != Stopped)
        setCall(-1);
    else
        updateDebugState();

    // Goes by m_state and not by the parameter. Should the state be set anew while the stop is
    // being shown, the LED follows the newer one.
    const enabling::TargetIndicator indicator = enabling::targetIndicator(m_state, autoStep(), targetIsConnected());
    setLed(indicator.led);
    // A null tip means "keep the present one", which is different from an empty tip.
    if (!indicator.toolTip.isNull()) {
        m_targetIndicator->setToolTip(QString());
        m_targetIndicator->setToolTip(indicator.toolTip);
    }
    // The phase is just ever forced to 1 here; otherwise it runs on from where it is.
    if (indicator.blinkPhaseOne)
        m_blinkPhase = 1;
    if (::buildLog)
        ::buildLog->setImmediateUpdate(indicator.immediateUpdate);
    WindowGroup::updateToolbars();
    // Last, because the focus rules read facts the steps above may have changed. Null stands for
    // whatever widget has the focus now.
    updateGUI(nullptr);
}

// Repeats the whole setState pass for the state the window is in, for example after a solution or
// the tool bars changed.
void OmbrelWindow::refreshState()
{
    const State remembered = m_state;
    m_state = Unset;
    // A window that never had a state comes out as Idle, which is how the first call from
    // makeConnections gives it one. Stopped goes in as Stopped and stays so.
    setState(remembered == Unset ? Idle : remembered);
}

// Takes both sets of facts anew, so it can be called by itself when the target changes without a
// change of run state.
void OmbrelWindow::updateDebugActions()
{
    applyCommandStates(enabling::debugCommands(runFacts(), targetFacts()));
}

// Follows the two history lists alone, so it has to be called after either of them changes.
void OmbrelWindow::updateBrowserActions()
{
    if (OmbrelAction *a = command("Browser.Forward"))
        a->setEnabled(!browseForwardList.isEmpty());
    if (OmbrelAction *a = command("Browser.Back"))
        a->setEnabled(!browseBackList.isEmpty());
}

void OmbrelWindow::setDisplayEnabled(bool enable)
{
    // Assigned before the refresh at the end, since updateGUI returns at once while this is false.
    // It is a flag and no counter: one call with true switches the display on, however many
    // switched it off.
    m_displayEnabled = enable;
    setUpdatesEnabled(enable);
    // The file and browser histories take no records while the display is off.
    for (const char *name : {"fileHistory", "browserHistory"})
        if (HistoryManager *store = ide::history::store(name))
            store->setUpdatesEnabled(enable);
    if (!enable)
        return;
    // Catches up on what was skipped while the display was off: first the window menu, then
    // indicators and commands.
    Edit *current = currentEditor();
    refreshWindowActions(current);
    updateGUI(nullptr);
}

void OmbrelWindow::refreshWindowActions(Edit *current)
{
    const QList<Edit *> editors = editorList();
    QStringList paths;
    // Stays -1 when the current editor is null or not in the list, so that no entry is taken for
    // the current one.
    int currentIndex = -1;
    for (Edit *e : editors) {
        // The size before the append is the index this editor is about to get. For the third
        // editor the list holds two paths, so the index is 2.
        if (e == current)
            currentIndex = int(paths.size());
        // Code editors give their path, other widgets their title, the rest an empty string.
        // Something is appended in each case, as a skipped editor would shift the indexes after
        // it.
        auto *code = dynamic_cast<CodeEdit *>(e);
        auto *widget = dynamic_cast<QWidget *>(e);
        paths << (code ? code->filePath().osPathQString() : widget ? widget->windowTitle() : QString());
    }
    // The limit falls back to 9 without settings.
    const int maxItems = environment && environment->maxWindowMenuItems ? environment->maxWindowMenuItems->toInt() : 9;
    const enabling::WindowMenu menu = enabling::windowMenu(paths, currentIndex, maxItems);
    // The menu has a fixed number of actions, so each is visited and the surplus is hidden.
    // windowMenu() must return that many entries, visible or not.
    for (int i = 0; i < enabling::windowMenuEntryCount; ++i) {
        const enabling::WindowMenuEntry &entry = menu.entries.at(i);
        OmbrelAction *a = m_windowShowAction[i];
        // A hidden action keeps its old texts and check mark; they are set again before it is
        // shown the next time.
        if (entry.visible) {
            a->setMenuText(entry.menuText);
            a->setToolTip(entry.toolTip);
            a->setChecked(entry.on);
        }
        a->setVisible(entry.visible);
    }
    m_noOpenEditorsAction->setVisible(menu.noOpenEditorsVisible);
    if (windowsWindow())
        windowsWindow()->refresh();
}

// ---- The focus-driven refresh ------------------------------------------------------------

enabling::FocusFacts OmbrelWindow::focusFacts(QWidget *focus, Edit *editor) const
{
    // Gathers everything the focus rules may ask, so that the rules work on plain values and
    // updateGUI can compare two sets of them. It runs for each refresh, even one that then changes
    // nothing.
    enabling::FocusFacts f;
    // From the focused widget outwards to its last ancestor. With no focus the chain stays empty.
    for (QObject *o = focus; o; o = o->parent())
        f.chain.append(focusObject(o));
    f.editor = editor != nullptr;
    // Asks for the values 0 to 127. A rule that asked about 128 would find the command unavailable
    // whatever the editor says, so the limit has to grow with the command values.
    if (editor)
        for (int command = 0; command < editCommandLimit; ++command)
            if (editor->isAvailable(command))
                f.editorAvailable.insert(command);
    auto *code = dynamic_cast<CodeEdit *>(editor);
    f.codeEditor = code != nullptr;
    f.codeEditorCanEdit = code && code->canEdit();
    // Fetching the clipboard text at each key would be costly, so the answer is kept and reused
    // for as long as the cache holds a value. The cache has to be emptied when the clipboard
    // changes, or the old answer stands.
    if (!m_clipboardHasText)
        m_clipboardHasText = !QApplication::clipboard()->text().isEmpty();
    f.clipboardHasText = *m_clipboardHasText;
    f.macroIdle = CodeEdit::recordingState() == 0;
    // Starts from the application's focus widget and not from the parameter, so it can differ from
    // the chain above when a caller names a widget.
    WindowGroup *group = firstGroupUp(QApplication::focusWidget());
    f.groupShowsWidget = group && group->topWidget();
    f.documents = hasDocuments(editor);
    f.favoritePlace = favoritePlace().has_value();
    f.solution = projectSystem && projectSystem->haveSolution();
    f.selectedElement = mainwindow::windowPeers()->selectedElement() != nullptr;
    f.activeProjectElement = mainwindow::windowPeers()->activeProjectElement() != nullptr;
    f.newFolderAvailable = ::projectWindow && ::projectWindow->newFolderAvailable();
    // The undo facts come from this editor and not from the one passed in, which may be no code
    // editor at all.
    CodeEdit *undo = currentCodeEditor(0);
    f.undoEditor = undo != nullptr;
    f.undoEditorCanUndo = undo && undo->canUndo();
    f.undoEditorCanRedo = undo && undo->canRedo();
    return f;
}

void OmbrelWindow::updateGUI()
{
    updateGUI(nullptr);
}

// Refreshes indicators and commands for the place the user works in. The cheap indicators are set
// each time. The commands are set again just when their facts differ from the last refresh or
// someone else changed one of them.
void OmbrelWindow::updateGUI(QWidget *focus)
{
    // Widgets may already be on their way out when the window or the application closes, and a
    // hidden display is brought up to date by setDisplayEnabled.
    if (m_destroying || QCoreApplication::closingDown() || !m_displayEnabled)
        return;
    if (!focus)
        focus = QApplication::focusWidget();
    // A popup, the menu bar or a dialog takes the focus for a moment. Refreshing then would judge
    // the commands by the menu instead of by the editor it was opened from, and disable the
    // entries the user is about to choose.
    if (QApplication::activePopupWidget() || (focus && focus == menuBar()) ||
        (focus && focus->window()->inherits("QDialog")))
        return;

    // With a focus, just the focused widget itself counts: if it is no editor, this stays null
    // although a document may be open. Without a focus the proxy's widget is tried first, then the
    // current code editor.
    Edit *editor = nullptr;
    if (focus)
        editor = dynamic_cast<Edit *>(focus);
    else if (Edit *proxy = dynamic_cast<Edit *>(FocusProxy::proxyWidget()))
        editor = proxy;
    else
        editor = currentCodeEditor(1);
    auto *code = dynamic_cast<CodeEdit *>(editor);
    // The outline keeps following the document in front even when the focus is in some other
    // window.
    followInOutline(code ? code : currentCodeEditor(1));

    // An editor that is no code editor has neither note nor line count, so the texts are made from
    // a null string and 0, and the address description stays as it was.
    if (editor) {
        m_caretIndicator->setText(0, enabling::caretText(code ? code->statusNote() : QString()));
        if (code)
            m_addressBar->setDescription(code->bookmark().url());
        m_addressBar->setStatus(enabling::linesStatus(code ? code->lineCount() : 0));
    } else {
        m_caretIndicator->setText(0, QString());
        m_caretIndicator->setIconSet(0, QPixmap());
        m_addressBar->setStatus(QString());
    }
    m_readOnlyIndicator->setText(enabling::readOnlyText(editor != nullptr, code && code->isReadOnly()));

    updateCaption();

    // The commands: what their rules read now. A key in the same editor mostly changes none of
    // it; then the commands are left as the last refresh set them, unless one of them was set
    // from elsewhere since (then all are set again, as by every refresh before).
    CommandRefreshFacts facts;
    facts.focus = focusFacts(focus, editor);
    // The focus-routed commands look for their receiver from the proxy's widget if there is one,
    // and from the focus otherwise.
    QObject *start = FocusProxy::proxyWidget() ? FocusProxy::proxyWidget() : focus;
    // Both chains are recorded, and a null pair closes each. Without it, the chains A, B and C
    // would give the same list as A and B, C, and a real change of focus would pass for none.
    for (QObject *chain : {static_cast<QObject *>(focus), start}) {
        // The class is stored beside the address, so that an object of another class created at
        // the address of a deleted one is noticed.
        for (QObject *o = chain; o; o = o->parent())
            facts.objects.emplace_back(o, o->metaObject());
        facts.objects.emplace_back(nullptr, nullptr);
    }
    if (QObject *proxyEditor = FocusProxy::currentEditor())
        facts.objects.emplace_back(proxyEditor, proxyEditor->metaObject());
    facts.table = ::actions;
    // A command without a handler is kept disabled, so a handler connected since the last refresh
    // can change the outcome although the focus is the same.
    facts.handled = ::actions ? ::actions->handledCount() : 0;
    OmbrelAction *address = command("FocusAddressBar");
    if (address) {
        facts.addressShown = m_addressBar && m_addressBar->isVisible();
        // The status line under the menu says why the entry is disabled.
        facts.addressTip = facts.addressShown && guiBuilder ? guiBuilder->message(QStringLiteral("FocusAddressBar.status"))
                           : facts.addressShown ? QString()
                                                : QStringLiteral("No address bar is shown in this layout");
    }
    if (guiBuilder) {
        CodeEdit *target = templateEditor();
        facts.templatesTakeText = target && target->canEdit();
        facts.templates = guiBuilder->codeTemplateItems();
    }
    // Empty without a code editor, which also clears the argument of the save commands below.
    facts.fileName = code ? code->filePath().fileName() : QString();
    // The order matters: commandRefreshStands() reads the kept facts, so their presence is tested
    // first. The facts are compared before the buttons and tips are looked at.
    if (m_commandRefresh && *m_commandRefresh == facts && commandRefreshStands())
        return;

    ++m_commandRefreshCount;
    // Cleared before the commands are set, so that a change by someone else after this refresh is
    // seen by the next call.
    m_commandChangedElsewhere = false;
    m_commandsSet.clear();
    m_argumentsSet.clear();
    m_addressCommand = address;
    // From here until it is cleared, a change of a watched action counts as this refresh's own,
    // and setCommandEnabled notes what it sets.
    m_recordingCommands = true;
    // Assumed until setCommandEnabled meets a command that is not in the table.
    m_commandRefreshKept = true;
    applyCommandStates(enabling::focusCommands(facts.focus));
    // Go To Address Bar moves the keyboard to the address bar: where the layout shows none, it
    // has nowhere to go.
    if (address) {
        // Set directly and not through setCommandEnabled, so it has to be noted by hand. It
        // overrides whatever the focus rules said about this command.
        address->setEnabled(facts.addressShown);
        noteCommandSet(address, nullptr);
        address->setStatusTip(facts.addressTip);
    }
    // The code templates insert into the editor in front: with none that takes text they have
    // nothing to go into.
    for (const QPointer<QAction> &item : facts.templates)
        if (item) {
            item->setEnabled(facts.templatesTakeText);
            noteCommandSet(item, nullptr);
        }
    // The focus-routed commands no rule decides are enabled exactly while something the user
    // works in takes them: with nothing to act on they show disabled.
    // (The explorer's delete command follows the explorer's own canDelete.)
    for (const connections::ProxyRow &row : connections::proxyRows())
        if (!ruledCommands().contains(QLatin1String(row.command)) && qstrcmp(row.command, "ProjectExplorerDelete") != 0)
            setCommandEnabled(QString::fromLatin1(row.command), FocusProxy::targetFrom(start, row.slot) != nullptr);
    for (const char *name : {"FileSave", "FileSaveAs", "FileSaveCopyAs", "FileSaveAndClose"})
        if (OmbrelAction *a = command(name)) {
            // The argument is also remembered for commandRefreshStands(), since a changed argument
            // does not raise enabledChanged.
            a->setArgument(facts.fileName);
            m_argumentsSet.emplace_back(a);
        }
    // Must end before the next event, or a change made by someone else would be taken for the
    // refresh's own.
    m_recordingCommands = false;
    // The facts are moved away here, after their last use. If the refresh cannot be kept, the old
    // ones are dropped too, which forces the next call to set everything.
    if (m_commandRefreshKept)
        m_commandRefresh = std::move(facts);
    else
        m_commandRefresh.reset();
}

// If the focused widget is no editor the cast gives null, and the other form clears the editor
// indicators.
void OmbrelWindow::updateEditInfo()
{
    // The slot form: the editor that reports is the focused one, if any.
    updateEditInfo(dynamic_cast<Edit *>(QApplication::focusWidget()));
}

// Takes the report of an editor that something in it changed. The tab title is updated for any
// reporting editor; indicators, waypoint and undo texts follow just for the current one.
void OmbrelWindow::updateEditInfo(Edit *editor)
{
    // Clears the address description too, which updateGUI leaves alone, and returns without
    // touching the commands.
    if (!editor) {
        m_caretIndicator->setText(0, QString());
        m_caretIndicator->setIconSet(0, QPixmap());
        m_addressBar->setStatus(QString());
        m_addressBar->setDescription(QString());
        return;
    }
    auto *widget = dynamic_cast<QWidget *>(editor);
    if (WindowGroup *group = firstGroupUp(widget))
        group->updateTitle(widget);
    // An editor in the background must not overwrite the caret and line display of the one in
    // front.
    if (editor != currentEditor())
        return;
    auto *code = dynamic_cast<CodeEdit *>(editor);
    m_caretIndicator->setText(0, enabling::caretText(code ? code->statusNote() : QString()));
    m_addressBar->setStatus(enabling::linesStatus(code ? code->lineCount() : 0));
    CodeEdit *current = currentCodeEditor(1);
    // The current editor may be of another kind, with no undo list to show. The buttons are
    // switched off before the refresh, which then works out the remaining commands.
    if (!current) {
        m_undoMultiple->setEnabled(false);
        m_redoMultiple->setEnabled(false);
        updateGUI(nullptr);
        return;
    }
    replaceWaypoint(current->bookmark());
    m_insertIndicator->setText(enabling::insertModeText(current->overwrite()));
    // Set outside a refresh and thus not noted. If the value differs from the one the last refresh
    // recorded, commandRefreshStands() sees it and updateGUI sets the commands again.
    m_undoMultiple->setEnabled(current->canUndo());
    m_redoMultiple->setEnabled(current->canRedo());
    // Tells "nothing to undo" from an action whose description is empty: the first gives no value,
    // the second an empty string.
    const auto first = [](const QList<CodeEditTransaction *> &list) -> std::optional<QString> {
        if (list.isEmpty())
            return std::nullopt;
        return list.first()->description();
    };
    // The list is asked for just when the editor can undo, so the texts agree with the enabled
    // state of the button.
    const enabling::UndoTexts undo = enabling::undoTexts(current->canUndo() ? first(current->undoActions())
                                                                            : std::nullopt);
    const enabling::UndoTexts redo = enabling::redoTexts(current->canRedo() ? first(current->redoActions())
                                                                            : std::nullopt);
    if (OmbrelAction *a = command("EditUndo")) {
        a->setToolTip(undo.toolTip);
        a->setMenuText(undo.menuText);
    }
    // Set only when it changes: each key comes here, and a tip set tells the button again.
    if (m_undoMultiple->toolTip() != undo.toolTip)
        m_undoMultiple->setToolTip(undo.toolTip);
    if (OmbrelAction *a = command("EditRedo")) {
        a->setToolTip(redo.toolTip);
        a->setMenuText(redo.menuText);
    }
    if (m_redoMultiple->toolTip() != redo.toolTip)
        m_redoMultiple->setToolTip(redo.toolTip);
    // Comes last, so that the refresh compares the buttons as they were set above.
    updateGUI(nullptr);
}
