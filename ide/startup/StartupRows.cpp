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
#include "ide/history/NewsFeeds.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/PackageServices.h"
#include "ide/packages/gui/UpdateIcons.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "properties/EnvironmentSettings.h"
#include "script/gui/OmbrelScriptSystem.h"

#include <QPointer>
#include <QStatusBar>

#include <optional>

namespace {

using Row = IdeStartup::StartupRow;
using startup::Phase;

// Joins a signal of one part to a receiver of another under the name of the seam that declares
// the connection; the row's scope cuts it again. A missing end makes no connection, which the
// declaring seam reports.
template <class Sender, class Signal, class Receiver, class Slot>
void join(ServiceScope &scope, const char *seam, Sender *sender, Signal signal, Receiver *receiver, Slot slot)
{
    if (sender && receiver)
        seams::connected(seam, QObject::connect(sender, signal, receiver, slot));
    scope.atEnd([seam] { seams::disconnect(seam); });
}

QStatusBar *statusBarOf(IdeStartup &ide)
{
    return ide.window() ? ide.window()->statusBar() : nullptr;
}

BuildLog *findResults()
{
    return findWindow() ? findWindow()->buildLog() : nullptr;
}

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
        // A newer release found by the status bar's icon is announced on the start page too.
        {"release news to the start page", Phase::Peers,
         [](IdeStartup &ide, ServiceScope &scope) {
             auto *release = qobject_cast<ReleaseUpdateIcon *>(ide.m_window->releaseUpdateIcon());
             if (release && dashboard())
                 seams::connected("ReleaseUpdateIcon::newReleaseReady",
                                  connect(release, &ReleaseUpdateIcon::newReleaseReady, dashboard(),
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
             PackageWindowCalls calls;
             calls.addBuildLog = [window](BuildLog *log, const QString &caption) {
                 if (window)
                     window->addBuildLog(log, caption, nullptr);
             };
             calls.showNote = [window](const QString &text) {
                 if (window)
                     window->showNote(text);
             };
             calls.viewPackages = [window] {
                 if (window)
                     window->viewPackages();
             };
             installPackageServices(ide.m_window, std::move(calls));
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
        // The connections of the main window with the windows and services beside it, made once
        // its own commands are connected; each joins typed ends.
        {"clipboard ring pastes into the editor", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             join(scope, "ClipboardRingWindow::pasteText", clipboardRingWindow(), &ClipboardRingWindow::pasteText,
                  ide.window(), &OmbrelWindow::pasteText);
         }},
        // Going to a bookmark opens its place and says which one it is in the status bar.
        {"bookmarks to the main window", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             OmbrelWindow *window = ide.window();
             join(scope, "BookmarksWindow::locateBookmark", bookmarksWindow(), &BookmarksWindow::locateBookmark, window,
                  [window](const Bookmark &mark) {
                      window->locateBookmark(mark);
                      if (mark.level() == Bookmark::NoLevel && !mark.title().isEmpty())
                          window->showMessage(mark.title());
                  });
             join(scope, "BookmarksWindow::locateBookmark", bookmarksWindow(), &BookmarksWindow::message, window,
                  &OmbrelWindow::showMessage);
         }},
        // The breakpoint store tells the editors of a line's state; the editors report their own
        // edited lines to it, so the window's edited lines do not go there.
        {"breakpoint marks in the editors", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             BreakpointWindow *breakpoints = ide.window()->breakpointWindow();
             join(scope, "BreakpointStore::sourceBreakpointStateChanged", breakpoints ? &breakpoints->store() : nullptr,
                  &BreakpointStore::sourceBreakpointStateChanged, ide.window(), &OmbrelWindow::sourceBreakpointStateChanged);
         }},
        // The bookmarks, the watches and the find results follow the lines of their files.
        {"edited lines to the bookmarks", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             join(scope, "OmbrelWindow::fileLinesChanged to the bookmarks", ide.window(), &OmbrelWindow::fileLinesChanged,
                  bookmarksWindow(), &BookmarksWindow::editorLinesChanged);
         }},
        {"edited lines to the watch windows", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             for (WatchWindow *watch : watchWindows)
                 join(scope, "OmbrelWindow::fileLinesChanged to the watch windows", ide.window(),
                      &OmbrelWindow::fileLinesChanged, watch, &WatchWindow::editorLinesChanged);
         }},
        {"edited lines to the find results", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             BuildLog *results = findResults();
             join(scope, "OmbrelWindow::fileLinesChanged to the find results", ide.window(),
                  &OmbrelWindow::fileLinesChanged, results, [results](const Path &file, int line, int delta) {
                      results->fileLinesChanged(file.osPathQString(), line, delta);
                  });
         }},
        // The explorer refreshes a saved file's source-control status.
        {"saved files to source control", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             ProjectWindow *explorer = projectWindow;
             join(scope, "OmbrelWindow::fileSaved to source control", ide.window(), &OmbrelWindow::fileSaved, explorer,
                  [explorer](const Path &file) { explorer->sourceControl()->fileSaved(file.osPathQString()); });
         }},
        // Stopping the debugger stops a running script and empties the autos.
        {"stopping the debugger stops scripts", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             join(scope, "OmbrelWindow::stoppingDebugger to the scripts", ide.window(), &OmbrelWindow::stoppingDebugger,
                  ide.window()->scriptSystem(), &ScriptSystem::requestStop);
         }},
        {"stopping the debugger resets the autos", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             join(scope, "OmbrelWindow::stoppingDebugger to the autos", ide.window(), &OmbrelWindow::stoppingDebugger,
                  ide.window()->autosWindow(), &AutosWindow::reset);
         }},
        {"explorer messages to the status bar", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             QStatusBar *bar = statusBarOf(ide);
             join(scope, "ProjectWindow::message", projectWindow, &ProjectWindow::message, bar,
                  [bar](const QString &text) { bar->showMessage(text); });
         }},
        // The find results' rows open their places like the build log's; their messages go to
        // the status bar.
        {"find results to the main window", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             const char *seam = "FindWindow::buildLog locateBookmark";
             OmbrelWindow *window = ide.window();
             BuildLog *results = findResults();
             join(scope, seam, results, &BuildLog::locateBookmark, window, &OmbrelWindow::locateBookmark);
             join(scope, seam, results, &BuildLog::message, window, &OmbrelWindow::showMessage);
             OmbrelStatusBar *bar = window->ombrelStatusBar();
             join(scope, seam, results, &BuildLog::error, bar, &OmbrelStatusBar::error);
             join(scope, seam, results, &BuildLog::warning, bar, &OmbrelStatusBar::warning);
             join(scope, seam, results, &BuildLog::note, bar, &OmbrelStatusBar::note);
         }},
        // The help browser's links and its context menu go through the window.
        {"help view to the main window", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             const char *seam = "HelpView::linkClicked";
             OmbrelWindow *window = ide.window();
             HelpView *view = OmbrelWindow::helpView();
             join(scope, seam, view, &HelpView::highlighted, window, &OmbrelWindow::linkHighlighted);
             join(scope, seam, view, &HelpView::linkClicked, window, qOverload<const QString &>(&OmbrelWindow::linkClicked));
             join(scope, seam, view, &HelpView::contextMenuRequested, window, &OmbrelWindow::webBrowserContextMenuRequested);
             join(scope, seam, view, &HelpView::message, window,
                  [window](const QString &text) { window->statusBar()->showMessage(text); });
         }},
        // A package's documented files are recorded in the package history; a removed package's
        // records leave the histories.
        {"package records to the histories", Phase::Connections,
         [](IdeStartup &ide, ServiceScope &scope) {
             const char *seam = "PackageSystem::documentedFileInstalled";
             // The history's news, whichever its part made last; the announcement names the file
             // before its title.
             join(scope, seam, packageSystem, &PackageSystem::documentedFileInstalled, ide.window(),
                  [](PackageSystemPackageInfo *package, const QString &file, const QString &title, const QString &group) {
                      if (ide::history::NewsFeeds *news = ide::history::newsFeeds())
                          news->packageFileInstalled(package, title, file, group);
                  });
             join(scope, seam, packageSystem, &PackageSystem::packageRemoved, ide.window(),
                  [](PackageSystemPackageInfo *package) {
                      if (ide::history::NewsFeeds *news = ide::history::newsFeeds())
                          news->packageRemoved(package);
                  });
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
        // What the settings files were read with is told once the window is up, and so is a
        // damage a later sync finds.
        {"damaged settings told", Phase::Shown,
         [](IdeStartup &ide, ServiceScope &scope) { ide.reportDamagedSettings(scope); }},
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
             struct Blocking : mainwindow::InputBlocking
             {
                 OmbrelApplication *app = nullptr;
                 bool setInputBlocked(bool blocked, QObject *cancelButton) override
                 {
                     const bool old = app->input.busy;
                     app->input.busy = blocked;
                     app->input.cancelButton = cancelButton;
                     return old;
                 }
             };
             static Blocking blocking;
             blocking.app = app;
             mainwindow::setInputBlocking(&blocking);
             scope.takeOutAtEnd(&blocking, mainwindow::inputBlocking, mainwindow::setInputBlocking);
         }},
        // A command's failure is shown where the command ran; the loss of a probe is told once,
        // by the loss, in place of the failure's own text.
        {"command failures", Phase::Shown,
         [](IdeStartup &ide, ServiceScope &scope) {
             auto *app = qobject_cast<OmbrelApplication *>(&ide.m_app);
             if (!app)
                 return;
             QPointer<ARMDravoOmbrelWindow> window = ide.m_window;
             const auto shown = [window](const QString &message) {
                 if (window)
                     window->showFailure(message);
             };
             // At the command the failure ends before any of Qt's frames; the application's
             // delivery catches the rest (a window's own signals and timers).
             OmbrelAction::setFailureShown(shown);
             app->commandFailed = shown;
             scope.atEnd([app] {
                 OmbrelAction::setFailureShown({});
                 app->commandFailed = {};
             });
         }},
    };
    return table;
}
