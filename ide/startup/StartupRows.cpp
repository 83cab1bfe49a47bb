// The start-up's own installs and connections, as rows: each fills seams or makes a connection
// that a library declares where it is defined (DRAVO_SEAM), so that a row missing here is a
// line of the wiring report naming it. Every connection is made with member-function pointers
// (checked when this file compiles) and handed to the seams' registry by the declaring seam's
// name.
#include "ide/startup/IdeStartup.h"

#include "ide/startup/OmbrelApplication.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/Bookmark.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/dialogs/WizardServices.h"
#include "project/ProjectElement.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/editor/CodeEdit.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/HelpView.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/FindWindow.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/PackageServices.h"
#include "ide/packages/gui/UpdateIcons.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "properties/EnvironmentSettings.h"
#include "script/gui/OmbrelScriptSystem.h"

#include <QPointer>

#include <optional>

namespace {

using Row = IdeStartup::StartupRow;
using startup::Phase;

} // namespace

std::span<const IdeStartup::StartupRow> IdeStartup::rows()
{
    static const Row table[] = {
        // A changed setting of source control reaches its front end.
        {"source control settings", Phase::ScriptSystem,
         [](IdeStartup &ide, ServiceScope &scope) {
             seams::connected("EnvironmentSettings::settingChanged to source control",
                              connect(environment, &EnvironmentSettings::settingChanged, ide.m_window,
                                      [](const QString &key) {
                                          if (sourceCodeControlSystem
                                              && key.startsWith(QLatin1String("Environment/Source Code Control/")))
                                              sourceCodeControlSystem->environmentSettingChanged(key);
                                      }));
             scope.atEnd([] { seams::disconnect("EnvironmentSettings::settingChanged to source control"); });
         }},
        // The tool windows, stores and systems the main window reaches beside it.
        {"main window peers", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             MainWindowPeers peers;
             peers.projectWindow = projectWindow;
             peers.clipboardRingWindow = clipboardRingWindow;
             peers.bookmarksWindow = bookmarksWindow;
             peers.breakpointWindow = ide.m_roster.windows.value(QStringLiteral("BreakpointsWindow"));
             peers.helpContentsWindow = helpContentsWindow;
             peers.autosWindow = ide.m_roster.windows.value(QStringLiteral("AutosWindow"));
             for (int i = 0; i < 4; ++i)
                 peers.watchWindows[size_t(i)] = watchWindows[i];
             peers.helpView = helpBrowser ? helpBrowser->helpView() : nullptr;
             peers.scriptSystem = scriptSystem;
             peers.buildLog = buildLog;
             if (findWindow)
                 peers.findWindowLog = findWindow->buildLog();
             peers.outlineWindow = outlineWindow;
             peers.helpSystem = helpSystem;
             peers.packageSystem = packageSystem;
             // Navigation, browsing and news reach the history stores and the waypoint list.
             peers.fileHistory = ide.m_roster.store("fileHistory");
             peers.favoritesHistory = ide.m_roster.store("favoritesHistory");
             peers.waypointHistory = ide.m_roster.store("waypointHistory");
             peers.browserHistory = ide.m_roster.store("browserHistory");
             peers.projectHistory = ide.m_roster.store("projectHistory");
             peers.packageHistory = ide.m_roster.store("packageHistory");
             peers.rssHistory = ide.m_roster.store("rssHistory");
             peers.waypointWindow =
                 qobject_cast<HistoryWindow *>(ide.m_roster.windows.value(QStringLiteral("WaypointsWindow")));
             ide.m_window->setPeers(peers);
             QPointer<ARMDravoOmbrelWindow> window = ide.m_window;
             scope.atEnd([window] {
                 if (window)
                     window->setPeers(MainWindowPeers());
             });
         }},
        // The wizards and the project dialogs ask the window.
        {"wizard services", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             ide.m_window->installWizardServices();
             scope.atEnd([] { setWizardServices(nullptr); });
         }},
        // The session list reads and writes the window's documents.
        {"session manager", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             ide.m_window->setSessionManager(ide.m_sessions);
             QPointer<ARMDravoOmbrelWindow> window = ide.m_window;
             scope.atEnd([window] {
                 if (window)
                     window->setSessionManager(nullptr);
             });
         }},
        // Visits go to the file and project histories; the last solution comes from the latter.
        {"file visits", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             scope.hook(MainWindowHooks::visitedFile, [&ide](const Bookmark &place) {
                 if (HistoryManager *files = ide.m_roster.store("fileHistory"))
                     files->visited(place);
             });
         }},
        {"solution visits", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             scope.hook(MainWindowHooks::visitedSolution, [&ide](const Bookmark &place) {
                 if (HistoryManager *projects = ide.m_roster.store("projectHistory"))
                     projects->visited(place);
             });
         }},
        {"last solution", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             scope.hook(MainWindowHooks::lastSolution, [&ide]() -> std::optional<Bookmark> {
                 HistoryManager *projects = ide.m_roster.store("projectHistory");
                 const QList<Bookmark> last = projects ? projects->history(Bookmark::LastVisited, 1) : QList<Bookmark>();
                 if (last.isEmpty())
                     return std::nullopt;
                 return last.first();
             });
         }},
        // The editing position goes to the waypoint list and the outline.
        {"waypoints follow the editor", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             QPointer<HistoryWindow> waypoints =
                 qobject_cast<HistoryWindow *>(ide.m_roster.windows.value(QStringLiteral("WaypointsWindow")));
             scope.hook(MainWindowHooks::replaceWaypoint, [waypoints](const Bookmark &position) {
                 if (waypoints)
                     waypoints->replaceWaypoint(position);
             });
         }},
        {"outline follows the editor", Phase::Peers,
         [](IdeStartup &, ServiceScope &scope) {
             scope.hook(MainWindowHooks::setOutlineEditor, [](CodeEdit *editor) {
                 if (outlineWindow)
                     outlineWindow->setActive(editor);
             });
         }},
        // The file and browser histories are switched off while the window's display is.
        {"histories follow the display", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             QPointer<HistoryManager> files = ide.m_roster.store("fileHistory");
             QPointer<HistoryManager> browser = ide.m_roster.store("browserHistory");
             scope.hook(MainWindowHooks::setHistoryUpdatesEnabled, [files, browser](bool enabled) {
                 for (HistoryManager *store : {files.data(), browser.data()})
                     if (store)
                         store->setUpdatesEnabled(enabled);
             });
         }},
        // The explorer answers for new folders.
        {"new folders from the explorer", Phase::Peers,
         [](IdeStartup &, ServiceScope &scope) {
             scope.hook(MainWindowHooks::newFolderAvailable,
                        [] { return projectWindow && projectWindow->newFolderAvailable(); });
         }},
        // Closing a solution clears the breakpoints and then the window's variables.
        {"closing clears the breakpoints", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             QPointer<BreakpointWindow> breakpoints =
                 qobject_cast<BreakpointWindow *>(ide.m_roster.windows.value(QStringLiteral("BreakpointsWindow")));
             scope.hook(MainWindowHooks::clearBreakpoints, [breakpoints] {
                 if (breakpoints)
                     breakpoints->store().clear();
             });
         }},
        {"closing clears the variables", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             QPointer<OmbrelWindow> main = ide.m_window;
             scope.hook(MainWindowHooks::clearVariables, [main] {
                 if (main)
                     main->clearVariables();
             });
         }},
        // A newer release found by the status bar's icon is announced on the start page too.
        {"release news to the start page", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             auto *release = qobject_cast<ReleaseUpdateIcon *>(ide.m_window->releaseUpdateIcon());
             if (release && dashboard)
                 seams::connected("ReleaseUpdateIcon::newReleaseReady",
                                  connect(release, &ReleaseUpdateIcon::newReleaseReady, dashboard,
                                          &Dashboard::newReleaseReady));
             scope.atEnd([] { seams::disconnect("ReleaseUpdateIcon::newReleaseReady"); });
         }},
        // The explorer's active project fills the window's combos and title.
        {"active project to the main window", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             if (projectWindow)
                 seams::connected("ProjectWindow::activeProjectChanged",
                                  connect(projectWindow, &ProjectWindow::activeProjectChanged, ide.m_window,
                                          &OmbrelWindow::activeProjectChanged));
             scope.atEnd([] { seams::disconnect("ProjectWindow::activeProjectChanged"); });
         }},
        // Tools > Packages: the package system, its dialogs and the downloads window, with the
        // packages' build logs in the output window.
        {"package services", Phase::GuiConfiguration,
         [](IdeStartup &ide, ServiceScope &scope) {
             QPointer<ARMDravoOmbrelWindow> window = ide.m_window;
             installPackageServices(ide.m_window, [window](BuildLog *log, const QString &caption) {
                 if (window)
                     window->addBuildLog(log, caption, nullptr);
             });
             scope.atEnd([] { withdrawPackageServices(); });
         }},
        // The package list's changes light the status bar's package icon.
        {"package list to the main window", Phase::Packages,
         [](IdeStartup &ide, ServiceScope &scope) {
             if (packageSystem)
                 seams::connected("PackageSystem::packageListChanged",
                                  connect(packageSystem, &PackageSystem::packageListChanged, ide.m_window,
                                          &OmbrelWindow::refreshPackageUpdateAvailableIcon));
             scope.atEnd([] { seams::disconnect("PackageSystem::packageListChanged"); });
         }},
        // The build log's rows (a double click, Return, its context menu's Locate, Next/Previous
        // Location, F4 and Find Error After Build) open the file at the diagnostic's line.
        {"build log locate to the main window", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             if (buildLog)
                 seams::connected("BuildLog::locateBookmark",
                                  connect(buildLog, &BuildLog::locateBookmark, ide.m_window, &OmbrelWindow::locateBookmark));
             scope.atEnd([] { seams::disconnect("BuildLog::locateBookmark"); });
         }},
        // The later start's texts (a solution, a package) reach this start.
        {"later starts' messages", Phase::Shown,
         [](IdeStartup &ide, ServiceScope &scope) {
             if (auto *app = qobject_cast<OmbrelApplication *>(&ide.m_app))
                 seams::connected("OmbrelApplication::messageReceived",
                                  connect(app, &OmbrelApplication::messageReceived, &ide, &IdeStartup::handleMessage));
             scope.atEnd([] { seams::disconnect("OmbrelApplication::messageReceived"); });
         }},
        // Long operations of the window block input through the application; Escape cancels.
        {"input blocking", Phase::Shown,
         [](IdeStartup &ide, ServiceScope &scope) {
             auto *app = qobject_cast<OmbrelApplication *>(&ide.m_app);
             if (!app)
                 return;
             QPointer<ARMDravoOmbrelWindow> window = ide.m_window;
             app->input.cancelOperation = [window] {
                 if (window)
                     window->cancelOperation();
             };
             scope.atEnd([app] { app->input.cancelOperation = {}; });
             scope.hook(MainWindowHooks::setInputBlocked, [app](bool blocked, QObject *cancelButton) {
                 const bool old = app->input.busy;
                 app->input.busy = blocked;
                 app->input.cancelButton = cancelButton;
                 return old;
             });
         }},
    };
    return table;
}
