// The IDE built in this process as the program builds it, over the build tree as the
// installation: its tool windows, their menus and commands, the solution named on the command
// line, a later start's hand-over, and pictures of the main states in the build tree.
#include "ide/history/HistoryPart.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/NewsFeeds.h"
#include "ide/packages/PackageSystemPackageInfo.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "ide/startup/DockWindowRoster.h"
#include "ide/startup/IdeParts.h"
#include "ide/startup/IdeStartup.h"
#include "ide/startup/WiringReport.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/DebugStart.h"
#include "ide/targetviews/TargetAccess.h"
#include "ide/targetviews/TargetConnection.h"
#include "ide/targetviews/BuildSummary.h"
#include "ide/targetviews/core/CounterAndInterrupts.h"
#include "target/gui/TargetIOServerTerminal.h"

#include "foundation/CheckedFile.h"
#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "ide/debugviews/DebugStop.h"
#include "ide/debugviews/RunControl.h"
#include "ide/targetviews/StaplPlayer.h"
#include "target/stapl/STAPLParser.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/KeyboardMapDialog.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ide/editor/CodeEdit.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/toolwindows/DiffDocument.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/packages/gui/UpdateIcons.h"
#include "project/FilterGroupManager.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/history/ErrorsWindow.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/forth/FSConsole.h"
#include "ide/help/HelpView.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/core/CommandConnections.h"
#include "ui/docking/commands/Actions.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/RegistersWindow.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "ide/targetviews/TargetWindow.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "target/TargetInterfaceFactory.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <string>
#include <vector>

#include "buildsystem/BuildSystem.h"
#include "buildsystem/StandardBuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/ArgParse.h"
#include "foundation/MacroSystem.h"
#include "ide/editor/core/CodeEditParser.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/mainwindow/Splash.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "script/gui/ScriptSystem.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include <gtest/gtest.h>

namespace {

QTemporaryDir *scratch = nullptr;
IdeStartup *ide = nullptr;

void copyExample(const QString &name, const QString &to)
{
    QDir().mkpath(to);
    const QDir from(QStringLiteral(DRAVO_SOURCE_DIR "/examples/") + name);
    for (const QString &f : from.entryList(QDir::Files))
        QFile::copy(from.filePath(f), to + QLatin1Char('/') + f);
}

// The menu item of the command anywhere in the menu bar, with the path of menu titles to it.
bool inMenus(QMenu *menu, QAction *command, QStringList &path)
{
    for (QAction *a : menu->actions()) {
        if (a == command)
            return true;
        if (a->menu()) {
            path << a->text();
            if (inMenus(a->menu(), command, path))
                return true;
            path.removeLast();
        }
    }
    return false;
}

QString menuPath(QMenuBar *bar, QAction *command)
{
    for (QAction *top : bar->actions()) {
        QStringList path{top->text()};
        if (top->menu() && inMenus(top->menu(), command, path))
            return path.join(QStringLiteral(" > "));
    }
    return QString();
}

QString renders()
{
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/startup/renders");
    QDir().mkpath(dir);
    return dir + (scale.isEmpty() || scale == QLatin1String("1") ? QString() : QStringLiteral("/x") + scale);
}

void shot(const char *name)
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QString base = renders();
    QDir().mkpath(base);
    ide->window()->grab().save(base + QStringLiteral("/ide-%1.png").arg(QString::fromLatin1(name)));
}

class Ide : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = new QTemporaryDir();
        copyExample(QStringLiteral("hello-cm3"), scratch->filePath(QStringLiteral("cm3")));
        copyExample(QStringLiteral("hello-arm7"), scratch->filePath(QStringLiteral("arm7")));
        QTx::setApplicationPath(DRAVO_BINARY_DIR "/bin/dravoombrel", 1);
        static QByteArray words[] = {
            "dravoombrel", "-rootuserdir", scratch->filePath(QStringLiteral("user")).toLocal8Bit(), "-save-settings-off",
            "-set-setting", "Environment/Splash Screen=0", "-set-setting", "Environment/Internet/Check Updates=No",
            "-set-setting", "Environment/Internet/Check Packages=No",
            scratch->filePath(QStringLiteral("cm3/hello-cm3.wzp")).toLocal8Bit()};
        static char *argv[std::size(words)];
        for (size_t i = 0; i < std::size(words); ++i)
            argv[i] = words[i].data();
        ide = new IdeStartup(*qApp);
        ASSERT_EQ(ide->configure(int(std::size(words)), argv), -1);
        ASSERT_EQ(ide->handOff(nullptr), -1);
        ide->build();
        ide->window()->resize(1000, 700);
    }
};

TEST_F(Ide, EveryToolWindowIsMadeWithItsCommandsAndOpensFromItsMenu)
{
    const auto &made = ide->roster().windows;
    QList<OmbrelDockWindow *> all;
    int windows = 0;
    for (const startup::RosterRow &row : startup::dockWindowRoster()) {
        SCOPED_TRACE(row.commandName);
        // A step makes no window.
        if (!row.make)
            continue;
        ++windows;
        OmbrelDockWindow *w = made.value(QString::fromLatin1(row.commandName));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(row.className)) << w->metaObject()->className();
        EXPECT_EQ(w->objectName(), QString::fromLatin1(row.helpAnchor));
        EXPECT_EQ(w->parentWidget() == nullptr, false);
        all << w;
    }
    all << projectWindow << ide->window()->targetsWindow();
    EXPECT_EQ(made.size(), windows);
    for (OmbrelDockWindow *w : std::as_const(all)) {
        SCOPED_TRACE(w->objectName().toStdString() + " " + w->caption().toStdString());
        ASSERT_NE(w->showAction(), nullptr);
        ASSERT_NE(w->hideAction(), nullptr);
        ASSERT_NE(w->focusAction(), nullptr);
        ASSERT_NE(w->toggleAction(), nullptr);
        const QString path = menuPath(ide->window()->menuBar(), w->showAction());
        EXPECT_FALSE(path.isEmpty()) << "no menu shows " << w->caption().toStdString();
        w->hideAction()->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        w->showAction()->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(w->isVisible()) << path.toStdString();
    }
    shot("all-windows");
    // The two menus, as they drop down.
    for (QMenu *menu : ide->window()->menuBar()->findChildren<QMenu *>()) {
        const QString title = menu->title().remove(QLatin1Char('&'));
        if (title == QLatin1String("Tool Windows") || title == QLatin1String("Debug Windows")) {
            menu->adjustSize();
            menu->grab().save(renders() + QStringLiteral("/menu-") + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')) +
                              QStringLiteral(".png"));
        }
    }
}

TEST_F(Ide, SharedAnchorsAndGlobals)
{
    const auto &w = ide->roster().windows;
    for (const char *group : {"Watch%1Window", "Registers%1Window", "Memory%1Window"}) {
        QStringList anchors;
        for (int i = 1; i <= 4; ++i)
            anchors << w.value(QString::fromLatin1(group).arg(i))->objectName();
        anchors.removeDuplicates();
        EXPECT_EQ(anchors.size(), 1) << group;
    }
    for (const char *history : {"FileHistoryWindow", "ProjectHistoryWindow", "BrowserHistoryWindow"})
        EXPECT_EQ(w.value(QString::fromLatin1(history))->objectName(), QStringLiteral("$ide_history_window"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(watchWindows[i], w.value(QStringLiteral("Watch%1Window").arg(i + 1)));
    EXPECT_EQ(activeWatchWindow, watchWindows[0]);
    EXPECT_EQ(clipboardRingWindow(), w.value(QStringLiteral("ClipboardRingWindow")));
    EXPECT_EQ(errorsWindow(), w.value(QStringLiteral("ErrorsWindow")));
    EXPECT_EQ(outputWindow(), w.value(QStringLiteral("OutputWindow")));
    EXPECT_EQ(propertiesWindow(), w.value(QStringLiteral("PropertiesWindow")));
    EXPECT_EQ(windowsWindow(), w.value(QStringLiteral("WindowsWindow")));
    EXPECT_EQ(outlineWindow(), w.value(QStringLiteral("OutlineWindow")));
    EXPECT_EQ(sourceBrowserWindow(), w.value(QStringLiteral("SourceNavigatorWindow")));
    EXPECT_EQ(ide->window()->findChild<ThreadsWindow *>(), w.value(QStringLiteral("ThreadsWindow")));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(registerWindows[i], w.value(QStringLiteral("Registers%1Window").arg(i + 1)));
    EXPECT_EQ(dashboard(), w.value(QStringLiteral("Dashboard")));
    // The Forth console is a page of the script console.
    const QList<FSConsole *> forth = ide->window()->findChildren<FSConsole *>();
    ASSERT_EQ(forth.size(), 1);
    EXPECT_TRUE(w.value(QStringLiteral("ScriptWindow"))->isAncestorOf(forth.first()));
    // The package system is the main window's, with its download queue.
    ASSERT_NE(packageSystem, nullptr);
    EXPECT_EQ(packageSystem->parent(), ide->window());
    EXPECT_NE(packageSystem->downloads(), nullptr);
    EXPECT_NE(helpBrowser, nullptr);
    EXPECT_EQ(TargetInterfaceFactory::instance(), TargetInterfaceFactory::instance());
    EXPECT_EQ(TargetInterfaceFactory::instance()->infos.size(), 9u);
}

TEST_F(Ide, BuiltInFavoritesAndWaypointsAtStart)
{
    const HistoryManager *favorites = ide->roster().store("favoritesHistory");
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(favorites->count(), 54);
    EXPECT_TRUE(ide->roster().store("waypointHistory")->isEmpty());
}

TEST_F(Ide, OpensTheSolutionOfTheCommandLineAndLaterStartsSolutions)
{
    EXPECT_TRUE(ide->openedSolutionFromCommandLine());
    ASSERT_TRUE(projectSystem->haveSolution());
    EXPECT_EQ(projectSystem->solutionElement()->getName(), QStringLiteral("hello-cm3"));
    EXPECT_TRUE(ide->window()->windowTitle().startsWith(QStringLiteral("hello-cm3"))) << ide->window()->windowTitle().toStdString();
    EXPECT_EQ(ide->window()->activePerspective(), QStringLiteral("Standard"));
    shot("standard");

    // A later start's solution replaces it; an empty text or another file only raises the window
    // (which the offscreen platform answers with a warning).
    dravo::test::WarningCapture raising;
    ide->handleMessage(scratch->filePath(QStringLiteral("arm7/hello-arm7.wzp")));
    EXPECT_EQ(projectSystem->solutionElement()->getName(), QStringLiteral("hello-arm7"));
    ide->handleMessage(QString());
    ide->handleMessage(scratch->filePath(QStringLiteral("arm7/main.c")));
    EXPECT_EQ(projectSystem->solutionElement()->getName(), QStringLiteral("hello-arm7"));
    EXPECT_TRUE(ide->window()->windowTitle().startsWith(QStringLiteral("hello-arm7")));

    // A solution that cannot be read leaves the IDE without one and says why.
    QFile broken(scratch->filePath(QStringLiteral("broken.wzp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<solution Name=\"x\"");
    broken.close();
    QStringList shown;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        shown << r.text;
        return int(OmbrelDialog::Ok);
    });
    EXPECT_FALSE(ide->openSolution(broken.fileName()));
    OmbrelMessageBox::setHandler({});
    EXPECT_EQ(shown, QStringList{QStringLiteral("Can't load project file")});
    EXPECT_FALSE(projectSystem->haveSolution());

    // Each solution opened is the most recent project now (the next start's "last solution").
    QStringList recent;
    for (const Bookmark &b : ide->roster().store("projectHistory")->history(Bookmark::LastVisited, 10))
        recent << b.path().osPathQString();
    recent.sort();
    EXPECT_EQ(recent, (QStringList{scratch->filePath(QStringLiteral("arm7/hello-arm7.wzp")),
                                   scratch->filePath(QStringLiteral("cm3/hello-cm3.wzp"))}));

    ide->window()->setPerspective(QStringLiteral("Welcome"));
    shot("welcome");
    EXPECT_TRUE(ide->openSolution(scratch->filePath(QStringLiteral("cm3/hello-cm3.wzp"))));
    for (const char *name : {"Watch1Window", "LocalsWindow", "CallsWindow", "Registers1Window", "Memory1Window",
                             "DisassemblyWindow", "BreakpointsWindow"})
        ide->roster().windows.value(QString::fromLatin1(name))->showAction()->trigger();
    shot("debug-windows");
}

} // namespace
namespace {

// Every command keeps the key the GUI definition gives it once all windows are made (the
// explorer's build menu lists the build commands), and each top menu is there once (the tool and
// debug window lists go into the definition's View and Debug menus, not into new ones).
TEST_F(Ide, CommandsKeepTheirKeysAndTopMenusAreUnique)
{
    const std::pair<const char *, const char *> keys[] = {
        {"BuildBuildProject", "F7"}, {"BuildBuildSolution", "Alt+F7"}, {"BuildCompile", "Ctrl+F7"},
        {"Debug.Go", "F5"},          {"Debug.StepOver", "F10"},        {"Debug.StepInto", "F11"},
        {"FileOpenFile", "Ctrl+O"},
    };
    for (const auto &[name, key] : keys) {
        SCOPED_TRACE(name);
        auto *command = ide->window()->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->shortcut(), QKeySequence(QString::fromLatin1(key)));
        EXPECT_EQ(guiBuilder->message(QString::fromLatin1(name) + QStringLiteral(".key")), QString::fromLatin1(key));
    }
    QStringList titles;
    for (QAction *top : ide->window()->menuBar()->actions())
        titles << top->text().remove(QLatin1Char('&')).trimmed();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                   QStringLiteral("Search"), QStringLiteral("Project"), QStringLiteral("Build"),
                                   QStringLiteral("Debug"), QStringLiteral("Tools"), QStringLiteral("Window"),
                                   QStringLiteral("Help")}));
}

// A font setting is chosen with the IDE's own font dialog (fixed-pitch for the editor's font),
// and the keyboard map of the running IDE lists every command of the table with its keys.
TEST_F(Ide, FontSettingsUseTheFontDialogAndTheKeyboardMapListsTheCommands)
{
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    poll.start(20);
    QString text;
    bool ok = true;
    PropertyListViewItem::editPropertyUsingDialog(environment->textEditorFont, text, ok);
    poll.stop();
    EXPECT_EQ(shown, QStringLiteral("FontDialog"));
    EXPECT_FALSE(ok);

    EXPECT_EQ(KeyboardMapDialog::listedCommands(::actions).size(), ::actions->commands().size());
    KeyboardMapDialog map(ide->window());
    bool f7 = false;
    for (int i = 0; i < map.listView()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = map.listView()->topLevelItem(i);
        f7 = f7 || (row->text(0).trimmed() == QLatin1String("BuildBuildProject") && row->text(1) == QLatin1String("F7"));
    }
    EXPECT_TRUE(f7);
}

// The commands the product leaves out on purpose, each with its reason; every other command of
// the table has a handler in the running IDE. A listed command that gains one fails too, so the
// list never goes stale.
// (None now: it stays, empty, for a command the product comes to leave out.)
const std::vector<std::pair<const char *, const char *>> kUnservedCommands = {};

// Every command of the table is served by the part that owns it, or listed above; the routing
// by name that stays (the focus proxy's slots, the main window's connections by signature)
// resolves: each proxy slot is declared by a class of the running IDE, each connection's
// signal and slot by its two ends.
TEST_F(Ide, EveryCommandIsServedAndEveryNameResolves)
{
    QStringList unserved, listedButServed;
    QHash<QString, QString> leftOut;
    for (const auto &[name, reason] : kUnservedCommands)
        leftOut.insert(QString::fromLatin1(name), QString::fromLatin1(reason));
    for (OmbrelAction *a : ::actions->commands()) {
        const bool served = ::actions->isHandled(a->objectName());
        if (!served && !leftOut.contains(a->objectName()))
            unserved << a->objectName();
        if (served && leftOut.contains(a->objectName()))
            listedButServed << a->objectName();
        // The start-up shows an unserved command disabled.
        if (!served)
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    EXPECT_TRUE(unserved.isEmpty()) << "unserved: " << unserved.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(listedButServed.isEmpty()) << "served now: " << listedButServed.join(QLatin1Char(' ')).toStdString();

    // The classes of every object of the running IDE, and the documents it opens on demand.
    QSet<const QMetaObject *> classes{&OmbrelCodeEdit::staticMetaObject, &DiffDocument::staticMetaObject};
    for (QWidget *top : QApplication::topLevelWidgets()) {
        classes.insert(top->metaObject());
        for (QObject *o : top->findChildren<QObject *>())
            classes.insert(o->metaObject());
    }
    QStringList undeclared;
    for (const connections::ProxyRow &row : connections::proxyRows()) {
        const QByteArray slot = QMetaObject::normalizedSignature(row.slot);
        const bool declared = std::any_of(classes.begin(), classes.end(), [&slot](const QMetaObject *m) {
            return m->indexOfSlot(slot.constData()) >= 0;
        });
        if (!declared)
            undeclared << QStringLiteral("%1 -> %2").arg(QString::fromLatin1(row.command), QString::fromLatin1(row.slot));
    }
    EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(QLatin1Char('\n')).toStdString();
}

} // namespace
namespace {

// The hooks the main window calls into the subsystems beside it are the program's real ones:
// each reaches the window, store or dialog it stands for.
TEST_F(Ide, WindowHooksReachTheirWindowsStoresAndDialogs)
{
    OmbrelWindow *window = ide->window();

    // The file dialog and the find-in-files dialog are the window's children; the file types'
    // filters are in the file dialog, the first group as the default, and a question of the
    // window is asked with them.
    ASSERT_NE(window->fileDialog(), nullptr);
    EXPECT_EQ(window->fileDialog()->parent(), window);
    ASSERT_NE(window->findFilesDialog(), nullptr);
    EXPECT_EQ(window->findFilesDialog()->parentWidget(), window);
    ASSERT_NE(filterGroupManager, nullptr);
    const QStringList groups = filterGroupManager->filters();
    ASSERT_FALSE(groups.isEmpty());
    const QString first = FilterGroupManager::wildExtensions(groups.first(), QStringLiteral(";"));
    EXPECT_EQ(window->fileDialog()->defaultFilter(), first);
    EXPECT_EQ(window->fileDialogDefaultFilter(), first);
    QStringList offered;
    FileDialog::setRunner([&](QFileDialog &dialog) {
        offered = dialog.nameFilters();
        return QStringList();
    });
    EXPECT_TRUE(window->selectFiles(scratch->path(), QString(), QStringLiteral("Open File"), QString()).isEmpty());
    FileDialog::setRunner({});
    EXPECT_EQ(offered.size(), window->fileDialog()->filters().filterText().split(QStringLiteral(";;")).size());
    const QString description = FilterGroupManager::description(groups.first());
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(), [&](const QString &f) { return f.startsWith(description); }))
        << offered.join(QLatin1Char('\n')).toStdString();

    // The waypoint list records the editing position (the store is empty at start); the
    // outline follows the editor.
    HistoryManager *waypoints = ide->roster().store("waypointHistory");
    waypoints->clear();
    CodeEdit *editor = window->openTextFile(Path(scratch->filePath(QStringLiteral("cm3/main.c"))), Edit::Writable);
    ASSERT_NE(editor, nullptr);
    OmbrelWindow::replaceWaypoint(editor->bookmark());
    const QList<Bookmark> recorded = waypoints->history(Bookmark::LastVisited, 10);
    ASSERT_FALSE(recorded.isEmpty());
    EXPECT_EQ(recorded.first().path(), editor->filePath());
    // The outline follows only while it is shown.
    outlineWindow()->showAction()->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(outlineWindow()->isVisible());
    OmbrelWindow::followInOutline(editor);
    EXPECT_EQ(outlineWindow()->editor(), editor);

    // The display switch reaches the file and browser histories.
    for (const bool on : {false, true}) {
        window->setDisplayEnabled(on);
        EXPECT_EQ(ide->roster().store("fileHistory")->updatesEnabled(), on);
        EXPECT_EQ(ide->roster().store("browserHistory")->updatesEnabled(), on);
    }

    // Closing a solution clears the breakpoints, then the window's variables.
    auto *breakpoints = qobject_cast<BreakpointWindow *>(ide->roster().windows.value(QStringLiteral("BreakpointsWindow")));
    ASSERT_NE(breakpoints, nullptr);
    const Path main(scratch->filePath(QStringLiteral("cm3/main.c")));
    breakpoints->store().setBreakpoint(main, 5, 2);
    EXPECT_EQ(breakpoints->store().getState(main, 5), 2);
    window->callFrameSelector()->setStatus(QStringLiteral("Stopped"));
    ASSERT_NE(window->sessionManager(), nullptr);
    window->sessionManager()->clear();
    EXPECT_EQ(breakpoints->store().getState(main, 5), 1);

    // The options dialog edits the floating-point display format with its own editor.
    EXPECT_NE(qobject_cast<FloatingPointFormatEditor *>(
                  environment->debuggerFloatingPointFormatDisplay->propertyClass()->editor()),
              nullptr);

    // Neither update icon of the status bar is made with "Check Updates" and "Check Packages"
    // off, as the tests start the IDE.
    EXPECT_EQ(window->releaseUpdateIcon(), nullptr);
    EXPECT_EQ(window->packageUpdateIcon(), nullptr);
    window->refreshPackageUpdateAvailableIcon();
}

// An installed package's documented file is recorded in the package history under its title,
// at its file; the news' faults are told on the window's error line.
TEST_F(Ide, PackageDocumentsAndNewsReachTheHistoriesAndTheWindow)
{
    HistoryManager *packages = ide->roster().store("packageHistory");
    ASSERT_NE(packages, nullptr);
    ASSERT_NE(packageSystem, nullptr);
    packages->clear();
    PackageSystemPackageInfo info;
    info.name = QStringLiteral("STM32F4");
    info.title = QStringLiteral("STM32F4 Support");
    emit packageSystem->documentedFileInstalled(&info, QStringLiteral("/pkg/rm.pdf"), QStringLiteral("Reference manual"),
                                                QStringLiteral("Documents"));
    const QList<Bookmark> records = packages->history(Bookmark::Title, 10);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().title(), QStringLiteral("Reference manual"));
    EXPECT_EQ(records.first().url(), QStringLiteral("/pkg/rm.pdf"));
    EXPECT_EQ(records.first().internalTags(), QStringLiteral("STM32F4;STM32F4 Support"));
    packages->clear();

    // The news is made, and its faults reach the window's error line through the history's
    // services.
    ASSERT_NE(ide::history::newsFeeds(), nullptr);
    ASSERT_NE(historyServices, nullptr);
    historyServices->showError(QStringLiteral("feed.rss: not a feed"));
    EXPECT_EQ(ide->window()->ombrelStatusBar()->shownText(), QStringLiteral("feed.rss: not a feed"));
}

// An install's note reaches the window's status line and the package list's link its browser,
// through the window's own members the start-up passes to the package library.
TEST_F(Ide, PackageNotesAndThePackagePageReachTheWindow)
{
    ASSERT_NE(packageSystem, nullptr);
    ASSERT_NE(packageSystem->userInterface(), nullptr);
    packageSystem->userInterface()->note(QStringLiteral("Package STM32F4 installed"));
    EXPECT_EQ(ide->window()->statusBar()->currentMessage(), QStringLiteral("Package STM32F4 installed"));
    packageSystem->userInterface()->viewPackages();
    EXPECT_EQ(ide->window()->browserPage(), QStringLiteral("dynamic://packages"));
}

// The explorer's commands belong to the project window (its own default), not to a copy the
// start-up made and never freed.
TEST_F(Ide, TheExplorerCommandsAreTheProjectWindowsOwn)
{
    ProjectWindowCommands *commands = projectWindow->commands();
    EXPECT_NE(dynamic_cast<ExplorerCommands *>(commands), nullptr);
    projectWindow->setCommands(nullptr);
    EXPECT_EQ(projectWindow->commands(), commands);
}

// The debug views hear of the window's connection and session through their host.
TEST_F(Ide, DebugViewsFollowTheWindowsConnectionAndSession)
{
    DebugViewsHost *host = debugViewsHostInstance();
    EXPECT_EQ(host->targetIsConnected(), ide->window()->targetIsConnected());
    EXPECT_EQ(host->debugger(), debugger);
    int connects = 0, starts = 0, stops = 0;
    QObject context;
    QObject::connect(host, &DebugViewsHost::onConnect, &context, [&] { ++connects; });
    QObject::connect(host, &DebugViewsHost::startingDebugger, &context, [&] { ++starts; });
    QObject::connect(host, &DebugViewsHost::stoppingDebugger, &context, [&] { ++stops; });
    emit ide->window()->onConnect();
    emit ide->window()->startingDebugger(nullptr, QStringLiteral("THUMB Debug"));
    emit ide->window()->stoppingDebugger();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

// What the debug views ask of the program reaches its windows: memory windows hear of writes,
// a memory location opens the active memory window on it, property lists show in the
// properties window (and stay valid while shown), exported lines become a new editor.
TEST_F(Ide, DebugViewsRequestsReachTheMemoryPropertiesAndEditorWindows)
{
    DebugViewsHost *host = debugViewsHostInstance();
    OmbrelWindow *window = ide->window();

    // Hidden memory windows are marked out of date, to be redrawn when shown.
    const QList<MemoryWindow *> memories = MemoryWindow::memoryWindows();
    ASSERT_EQ(memories.size(), 4);
    // Shown, each redraws and is up to date; hidden again, it stays so until told otherwise.
    for (MemoryWindow *m : memories) {
        m->showAction()->trigger();
        QApplication::processEvents();
        m->hide();
        QApplication::processEvents();
        ASSERT_TRUE(m->isValid()) << m->windowTitle().toStdString();
    }
    window->emit_invalidateMemoryWindows();
    for (MemoryWindow *m : memories)
        EXPECT_FALSE(m->isValid()) << m->windowTitle().toStdString();

    MemoryWindow *active = MemoryWindow::activeMemoryWindow();
    ASSERT_NE(active, nullptr);
    host->locateMemory(QStringLiteral("0x20000100"), QStringLiteral("64"));
    QApplication::processEvents();
    EXPECT_TRUE(active->isVisible());
    EXPECT_EQ(active->getAddressText(), QStringLiteral("0x20000100"));
    EXPECT_EQ(active->getSizeText(), QStringLiteral("64"));

    ASSERT_NE(propertiesWindow(), nullptr);
    auto rows = [] {
        QStringList out;
        if (PropertyValueList *list = propertiesWindow()->list())
            for (const PropertyValue *v : std::as_const(*list))
                out << v->propertyClass()->shortDescription() + QLatin1Char('=') + v->propertyValue();
        return out;
    };
    host->showProperties(QStringLiteral("variable-properties"), QStringLiteral("Variable Properties"),
                         {{QStringLiteral("Name"), QStringLiteral("counter")}, {QStringLiteral("Type"), QStringLiteral("int")}});
    EXPECT_EQ(propertiesWindow()->owner(), QStringLiteral("variable-properties"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Name=counter"), QStringLiteral("Type=int")}));
    // A second list under the key replaces the first while it is shown.
    host->showProperties(QStringLiteral("variable-properties"), QStringLiteral("Variable Properties"),
                         {{QStringLiteral("Name"), QStringLiteral("total")}});
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Name=total")});

    // An editable list of another owner; focusing the first key shows its list again.
    PropertyClass editable(QStringLiteral("count"), PropertyClass::Integer, QString(), QString(),
                           QStringLiteral("Ignore Count"), QString());
    auto list = std::make_unique<PropertyValueList>();
    auto *count = new SimplePropertyValue(&editable, QStringLiteral("3"));
    count->setVisible(true);
    list->append(count);
    host->setProperties(QStringLiteral("breakpoint-properties"), QStringLiteral("Breakpoint Properties"), std::move(list));
    EXPECT_EQ(propertiesWindow()->owner(), QStringLiteral("breakpoint-properties"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Ignore Count=3")});
    host->focusProperties(QStringLiteral("variable-properties"));
    QApplication::processEvents();
    EXPECT_EQ(propertiesWindow()->owner(), QStringLiteral("variable-properties"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Name=total")});
    EXPECT_TRUE(propertiesWindow()->isVisible());
    shot("variable-properties");
    host->clearProperties(QStringLiteral("variable-properties"));
    EXPECT_EQ(propertiesWindow()->list(), nullptr);
    host->clearProperties(QStringLiteral("breakpoint-properties"));

    const int before = window->findChildren<CodeEdit *>().size();
    host->createNewTextEditor(QStringLiteral("File%1.txt"), {QStringLiteral("first"), QStringLiteral("second")});
    const QList<CodeEdit *> editors = window->findChildren<CodeEdit *>();
    ASSERT_EQ(editors.size(), before + 1);
    CodeEdit *made = nullptr;
    for (CodeEdit *e : editors)
        if (e->lines().size() == 2 && e->lines().at(0) == QLatin1String("first"))
            made = e;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->lines().at(1), QStringLiteral("second"));
}

} // namespace
namespace {

// Toggle Breakpoint (F9) on a source line before any debug session: the breakpoint store keeps
// it and the editor's margin marks it; again, it goes.
TEST_F(Ide, ToggleBreakpointBeforeDebuggingIsKeptByTheStore)
{
    const Path main(scratch->filePath(QStringLiteral("cm3/main.c")));
    CodeEdit *editor = ide->window()->openTextFile(main, Edit::Writable);
    ASSERT_NE(editor, nullptr);
    ide->window()->activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    editor->gotoLine(7, -1);
    auto *breakpoints = qobject_cast<BreakpointWindow *>(ide->roster().windows.value(QStringLiteral("BreakpointsWindow")));
    ASSERT_NE(breakpoints, nullptr);
    auto *toggle = ide->window()->findChild<QAction *>(QStringLiteral("BreakpointToggle"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isEnabled());
    toggle->trigger();
    QApplication::processEvents();
    EXPECT_EQ(breakpoints->store().getState(main, 7), 2);
    EXPECT_EQ(editor->breakpointState(6, nullptr), CodeEdit::BreakpointActive);
    toggle->trigger();
    QApplication::processEvents();
    EXPECT_EQ(breakpoints->store().getState(main, 7), 1);
}

} // namespace
namespace {

// The start-up leaves no seam of the lower layers at its default and no command of the GUI
// definition unserved, but for the committed list of known gaps (each with its reason): a new
// gap fails, and so does a listed one that has been closed.
TEST_F(Ide, WiringReportHasOnlyTheKnownGaps)
{
    QFile file(QStringLiteral(DRAVO_SOURCE_DIR "/ide/startup/tests/data/known-unwired.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList known;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (raw.trimmed().isEmpty() || raw.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype bar = raw.indexOf(QStringLiteral(" | "));
        ASSERT_GT(bar, 0) << "no reason: " << raw.toStdString();
        known << raw.left(bar).trimmed();
    }
    const QStringList report = startup::wiringReport();
    for (const QString &line : report)
        EXPECT_TRUE(known.contains(line)) << "new gap: " << line.toStdString();
    for (const QString &line : std::as_const(known))
        EXPECT_TRUE(report.contains(line)) << "closed, remove it from known-unwired.txt: " << line.toStdString();
    // No seam is among the known gaps: every one is installed.
    EXPECT_TRUE(startup::unwiredSeams().isEmpty()) << startup::unwiredSeams().join(QLatin1Char('\n')).toStdString();
}

// Every part of the table was installed, and each stage's parts come after the earlier stages'.
TEST_F(Ide, PartsAreListedInStartUpOrder)
{
    const auto parts = startup::ideParts();
    ASSERT_FALSE(parts.empty());
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_LE(int(parts[i - 1].needs), int(parts[i].needs)) << parts[i].name;
    // Each part ran its install once, in table order (the start-up reached every stage, in
    // the order of the table).
    std::vector<std::string> listed, ran;
    for (const startup::IdePart &part : parts)
        listed.emplace_back(part.name);
    for (const char *name : startup::installedParts())
        ran.emplace_back(name);
    EXPECT_EQ(ran, listed);
}

// Every place of the creation order is filled by a part's row and every installed row has its
// place; the windows are made in that order.
TEST_F(Ide, TheRosterMakesEveryInstalledWindowInItsOrder)
{
    EXPECT_TRUE(startup::rosterGaps().isEmpty()) << startup::rosterGaps().join(QLatin1Char('\n')).toStdString();
    QStringList made, expected;
    for (OmbrelDockWindow *w : ide->roster().order)
        made << ide->roster().windows.key(w);
    for (const char *name : startup::rosterCreationOrder())
        if (ide->roster().windows.contains(QString::fromLatin1(name)))
            expected << QString::fromLatin1(name);
    EXPECT_EQ(made, expected);
    EXPECT_EQ(made.size(), ide->roster().windows.size());
}

// A row the order does not place and a second row of a name are wiring faults while installed,
// and go with their scope.
TEST_F(Ide, RosterGapsNameUnplacedAndDoubleRows)
{
    static constexpr RosterRow extra[] = {
        {"OutputWindow", "Spare", nullptr, "SpareWindow", "$spare", nullptr, nullptr, nullptr},
        {"OutputWindow", "Second Output", nullptr, "OutputWindow", "$second", nullptr, nullptr, nullptr},
    };
    {
        ServiceScope scope;
        roster::install(scope, extra);
        EXPECT_EQ(startup::rosterGaps(), (QStringList{QStringLiteral("roster SpareWindow: not in the creation order"),
                                                      QStringLiteral("roster OutputWindow: installed by two parts")}));
        // The first row of a name is the one made; an unplaced row is made after the placed ones.
        EXPECT_EQ(roster::find(QStringLiteral("OutputWindow"))->helpAnchor, std::string("$ide_output_window"));
        const std::vector<RosterRow> rows = startup::dockWindowRoster();
        ASSERT_FALSE(rows.empty());
        EXPECT_STREQ(rows.back().commandName, "SpareWindow");
    }
    EXPECT_TRUE(startup::rosterGaps().isEmpty()) << startup::rosterGaps().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// (These come last: they take rows away and put them back, which reorders the installed parts,
// and leave a mistyped link in the command table.)
// The report fails the start-up's test on any line, and it can: each row of the start-up's
// tables (the parts, the start-up's own installs and connections) taken away in turn leaves a
// line naming it (a seam it fills, or a tool window it installs), and put back the report is
// as before.
TEST_F(Ide, EachRowTakenAwayIsReportedByName)
{
    const QStringList before = startup::wiringReport();
    const QStringList names = IdeStartup::rowNames();
    ASSERT_GE(names.size(), 40);
    // Rows that make nothing in this process, each seen by the road tests of the program.
    static const QHash<QString, const char *> idleHere = {
        {QStringLiteral("release news to the start page"), "no release icon: the test's settings check no updates"},
        {QStringLiteral("later starts' messages"), "the test's application is not the program's single instance"},
        {QStringLiteral("input blocking"), "the test's application is not the program's, which blocks input"},
        {QStringLiteral("command failures"), "the test's application is not the program's, which shows them"},
    };
    for (const QString &row : names) {
        if (idleHere.contains(row))
            continue;
        SCOPED_TRACE(row.toStdString());
        ASSERT_TRUE(ide->withdraw(row));
        const QStringList report = startup::wiringReport();
        QStringList added;
        for (const QString &line : report)
            if (!before.contains(line))
                added << line;
        const bool named = std::any_of(added.begin(), added.end(), [&row](const QString &line) {
            return line.endsWith(QStringLiteral("(filled by %1)").arg(row)) || line.startsWith(QLatin1String("roster "));
        });
        EXPECT_TRUE(named) << "taken away unseen; the report's new lines: " << added.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(ide->reinstall(row));
        EXPECT_EQ(startup::wiringReport(), before);
    }
}

// The start page's host is the main window's: its lists are the window's history stores. With
// the window's hosts taken away the page is left with none, and the report names the seam and
// the row that fills it.
TEST_F(Ide, TheStartPageAsksTheMainWindowAndItsHostTakenAwayIsReported)
{
    for (const char *name : {"projectHistory", "favoritesHistory", "rssHistory", "packageHistory"})
        EXPECT_NE(ide->roster().store(name), nullptr) << name;
    EXPECT_EQ(dashboardHost()->projectHistory(), ide->roster().store("projectHistory"));
    EXPECT_EQ(dashboardHost()->favoritesHistory(), ide->roster().store("favoritesHistory"));
    EXPECT_EQ(dashboardHost()->rssHistory(), ide->roster().store("rssHistory"));
    EXPECT_EQ(dashboardHost()->packageHistory(), ide->roster().store("packageHistory"));
    ASSERT_TRUE(ide->withdraw(QStringLiteral("main window hosts")));
    EXPECT_EQ(dashboardHost()->projectHistory(), nullptr);
    EXPECT_TRUE(startup::wiringReport().contains(
        QStringLiteral("seam setDashboardHost: the start page shows no recent projects or news and its links and "
                       "buttons do nothing (filled by main window hosts)")))
        << startup::wiringReport().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(ide->reinstall(QStringLiteral("main window hosts")));
    EXPECT_EQ(dashboardHost()->projectHistory(), ide->roster().store("projectHistory"));
}

// The target side's hosts are the main window's, each installed by a row of its own: with the
// row taken away the target side has no host over the window, and the report names the seam and
// the row; put back, the window answers again.
TEST_F(Ide, TheTargetSideAsksTheMainWindowAndEachHostTakenAwayIsReported)
{
    struct Case
    {
        const char *row;
        const char *line; // the report's line while the row is away
        std::function<bool()> answers; // the window answers through the host
    };
    const Case cases[] = {
        {"target side hosts",
         "seam setTargetCallbacksHost: no target has call-backs: a download, verify or erase shows no task, asks "
         "nothing and cannot be cancelled (filled by target side hosts)",
         [] {
             // A target's task reaches the window's build log.
             TargetInterfaceHelperFunctions *callbacks = targetInterfaceHelperFunctions();
             if (callbacks != ide::targetviews::targetCallbacks())
                 return false;
             callbacks->beginGroup(QStringLiteral("Erasing the target"), TargetInterfaceHelperFunctions::Timed);
             const bool logged = ide::targetviews::targetCallbacks()->logGroup() != nullptr;
             callbacks->endGroup(QString());
             // A target's script asked for on the window's thread runs in the window's script
             // system.
             const bool ran = callbacks->executeJavaScriptWithResult(QStringLiteral("6 * 7")) == QStringList{"42"};
             return logged && ran && ide::targetviews::targetCallbacksHost()->window() == ombrelWindow;
         }},
        {"target side hosts", "seam setTargetWindowHost: the targets window connects nothing (filled by target side hosts)",
         [] {
             // The targets window's connection is the window's.
             return targetWindowHostInstalled() && ide->window() &&
                    targetWindowHost()->targetInterface() == ide->window()->targetInterface() &&
                    !targetWindowHost()->debugging();
         }},
        {"target connection host",
         "seam setTargetConnectionHost: a target connects unseen: the debugger, the targets window, the status bar "
         "and the views are not told, and a lost probe is not noticed (filled by target connection host)",
         [] {
             // A (dis)connection is shown in the window's target indicator.
             TextIconLabel *indicator = ide->window() ? ide->window()->targetIndicator() : nullptr;
             if (!indicator || !ide->window()->targetConnection())
                 return false;
             indicator->setText(0, QStringLiteral("unseen"));
             ide->window()->connectTargetInterface(nullptr, false, nullptr, QString());
             return indicator->text(0) == QStringLiteral(" Disconnected ") &&
                    ide::targetviews::targetConnectionHost()->window() == ide->window();
         }},
        {"debug session host",
         "seam setDebugSessionHost: the program's stops are not shown (no stop in main, no step ends) and its output, "
         "input request and end neither: the debug terminal stays away, a program that exits leaves the session "
         "running, and a debug I/O error is not told (filled by debug session host)",
         [] {
             // The session's end is the window's: the program's last line goes to its terminal.
             ide::targetviews::DebugSessionHost *host = ide::targetviews::debugSessionHost();
             if (!ide->window() || !ide->window()->debugTerminal() || host->window() != ide->window() ||
                 host->debugger() != ::debugger)
                 return false;
             TargetIOServerTerminal *terminal = ide->window()->debugTerminal()->terminal();
             terminal->clear();
             host->showProgramEnd(QStringLiteral("Program exited with status 5"));
             const bool shown = terminal->text() == QStringLiteral("Program exited with status 5\n");
             terminal->clear();
             return shown;
         }},
        {"debug start host",
         "seam setDebugStartHost: no debug start reaches the program: Start Debugging, Run To Main and Run Without "
         "Debugging answer \"No debugger is available\" or do nothing, and Stop Debugging leaves the session running "
         "(filled by debug start host)",
         [] {
             // The start reads the window's settings and ends the window's session.
             ide::targetviews::DebugStartHost *host = ide::targetviews::debugStartHost();
             return ide->window() && host->window() == ide->window() && host->debugger() == ::debugger &&
                    host->idle() && host->buildConfiguration() == ide->window()->buildConfiguration();
         }},
        {"target access host",
         "seam setTargetAccessHost: over a probe the stopped program's views stay \"reading...\", the running "
         "program's views never update, and a value or memory written from a view is not shown again (filled by "
         "target access host)",
         [] {
             // The views' reads follow the window's run state, and a refused command is told in
             // its status bar.
             ide::targetviews::TargetAccessHost *host = ide::targetviews::targetAccessHost();
             OmbrelStatusBar *bar = ide->window() ? ide->window()->ombrelStatusBar() : nullptr;
             if (!bar || host->running() || host->stopped())
                 return false;
             ide->window()->setState(Running);
             const bool running = host->running() && !host->stopped();
             ide->window()->setState(Idle);
             host->showError(QStringLiteral("a refusal"));
             const bool told = bar->message().contains(QStringLiteral("a refusal"));
             bar->removeMessage();
             return running && told;
         }},
        {"cycle counter host",
         "seam setCounterAndInterruptsHost: the status bar shows no cycle or instruction count for a connected "
         "target, and no interrupt source can be raised (filled by cycle counter host)",
         [] {
             // The counter's commands and indicator are the window's.
             DravoOmbrelWindow *window = ide->window();
             if (!window || !window->counterAndInterrupts())
                 return false;
             window->enableCycleCounterCommands(false, false, false);
             ide::targetviews::counterAndInterruptsHost()->enableCounterCommands(true, false, false);
             const bool shown = window->cycleCounterAction(0)->isEnabled();
             window->enableCycleCounterCommands(false, false, false);
             return shown && ide::targetviews::counterAndInterruptsHost()->target() == window->targetInterface();
         }},
        {"build summary host", "seam setBuildSummaryHost: a build adds no memory summary to the build log (filled by build summary host)",
         [] {
             // The summary goes to the window's build log.
             return ide->window() && ::buildLog && ide::targetviews::buildSummaryHost()->buildLog() == ::buildLog;
         }},
        {"debug stop host",
         "seam setDebugStopHost: a stop is never shown: no editor comes forward at the execution line, the call "
         "stack, the selector and the views stay empty, Frame Up and Down and Auto Step do nothing, no data tip is "
         "evaluated and no moved source is found (filled by debug stop host)",
         [] {
             // A stop's rows reach the window's call-frame selector, and the stop reads its state.
             ide::debugviews::DebugStopHost *host = ide::debugviews::debugStopHost();
             OmbrelComboAction *selector = ide->window() ? ide->window()->callFrameSelector() : nullptr;
             if (!selector || host->state() != ide::debugviews::DebugStopHost::Idle)
                 return false;
             host->fillFrameSelector({QStringLiteral("main()"), QStringLiteral("inner(n=1)")});
             const bool shown = selector->count() == 2;
             ide->window()->debuggerStop().clearFrameSelector();
             return shown && selector->count() == 0;
         }},
        {"STAPL player",
         "seam setStaplPlayerHost: Run Script on a STAPL program shows nothing: no \"STAPL Script\" pane, no "
         "errors, no PRINT output, and the program never reaches the current target (filled by STAPL player)",
         [] {
             // The player reports to its pane and drives the window's target.
             ide::targetviews::StaplPlayerHost *host = ide::targetviews::staplPlayerHost();
             return ide->window() && dynamic_cast<ide::targetviews::StaplLogPane *>(STAPLParser::log()) &&
                    typeid(*host) != typeid(ide::targetviews::StaplPlayerHost) &&
                    host->currentTarget() == ide->window()->targetInterface();
         }},
        {"run control host",
         "seam setRunControlHost: the run commands do nothing: Go, Step Into and Step Over neither start a session "
         "nor run the program, Break does not halt it, Step Out, Run To Cursor and Set Next Statement are dead "
         "(filled by run control host)",
         [] {
             // The commands read the window's run state and show theirs in it.
             ide::debugviews::RunControlHost *host = ide::debugviews::runControlHost();
             if (!ide->window() || host->state() != ide::debugviews::RunControlHost::Idle)
                 return false;
             host->showRunning();
             const bool shown = ide->window()->state() == Running &&
                                host->state() == ide::debugviews::RunControlHost::Running;
             ide->window()->setState(Idle);
             return shown;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_TRUE(c.answers());
        ASSERT_TRUE(ide->withdraw(QString::fromLatin1(c.row)));
        EXPECT_FALSE(c.answers());
        EXPECT_TRUE(startup::wiringReport().contains(QString::fromLatin1(c.line)))
            << startup::wiringReport().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(ide->reinstall(QString::fromLatin1(c.row)));
        EXPECT_TRUE(c.answers());
    }
}

// Every seam a library declares names a row of the start-up's tables (or a phase of the
// start-up itself) as the part that fills it; so a seam whose part is renamed or gone is seen.
TEST_F(Ide, EverySeamNamesThePartThatFillsIt)
{
    QStringList known = IdeStartup::rowNames();
    // The steps of the start-up that are not rows: the settings, the main window and tool
    // windows it makes, the script system; and the tests' own stand-ins.
    known << QStringLiteral("settings") << QStringLiteral("main window") << QStringLiteral("tool windows")
          << QStringLiteral("tests");
    // What is there from the program's start (static initialisation), and the splash screen,
    // which goes before the window is shown.
    known << QStringLiteral("program") << QStringLiteral("splash screen");
    for (const seams::Declaration &seam : seams::all())
        EXPECT_TRUE(known.contains(QLatin1String(seam.part))) << seam.name << " is filled by " << seam.part;
}

// A command link to a name the command table has not made, and a connection cut at one end,
// are report lines.
TEST_F(Ide, AMistypedCommandLinkAndACutConnectionAreReported)
{
    QObject context;
    EXPECT_FALSE(::actions->connectCommand(QStringLiteral("BuildBuildProjekt"), &context, [] {}));
    EXPECT_TRUE(startup::wiringReport().contains(QStringLiteral("command link BuildBuildProjekt: no such command")));
    // The active project's connection with its receiver gone.
    ASSERT_TRUE(ide->withdraw(QStringLiteral("active project to the main window")));
    {
        auto *receiver = new QObject;
        seams::connected("ProjectWindow::activeProjectChanged",
                         QObject::connect(projectWindow, &ProjectWindow::activeProjectChanged, receiver, [] {}));
        EXPECT_FALSE(startup::unwiredSeams().join(QLatin1Char('\n')).contains(QLatin1String("activeProjectChanged")));
        delete receiver;
    }
    EXPECT_TRUE(startup::unwiredSeams().join(QLatin1Char('\n')).contains(QLatin1String("ProjectWindow::activeProjectChanged")));
    ASSERT_TRUE(ide->reinstall(QStringLiteral("active project to the main window")));
}

// A checked file's question is the IDE's message box from the settings on, which its row of the
// parts table installs (making the main window installs nothing over it). With the row taken
// away the question is answered with no box (its default, No), and the report names the row.
TEST_F(Ide, ACheckedFilesQuestionIsTheIdesBoxOfItsRow)
{
    QTemporaryDir dir;
    const QString name = dir.path() + QStringLiteral("/out.txt");
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QStringList asked;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        asked << r.caption + QStringLiteral(": ") + r.text;
        return int(OmbrelDialog::No);
    });
    const QString question = QStringLiteral("Warning: File 'out.txt' exists");
    EXPECT_FALSE(QTx::QCheckedFile::openCheck(name, QIODevice::WriteOnly));
    EXPECT_EQ(asked, QStringList{question});
    ASSERT_TRUE(ide->withdraw(QStringLiteral("checked-file messages")));
    const QStringList report = startup::wiringReport();
    EXPECT_TRUE(report.contains(QStringLiteral("seam QCheckedFile::warning: file questions answered silently (filled "
                                               "by checked-file messages)")))
        << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QTx::QCheckedFile::openCheck(name, QIODevice::WriteOnly));
    EXPECT_EQ(asked, QStringList{question});
    ASSERT_TRUE(ide->reinstall(QStringLiteral("checked-file messages")));
    EXPECT_FALSE(QTx::QCheckedFile::openCheck(name, QIODevice::WriteOnly));
    EXPECT_EQ(asked, QStringList(2, question));
    OmbrelMessageBox::setHandler({});
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    }
}

// The start-up's own objects are published by its steps: each step taken away empties the
// pointers it fills, the report names each of them with the step, and put back the same objects
// are there again. The standard file groups are there from the program's start: emptied, they
// are reported too. The states that follow the user are declared as such: emptied, they are no
// line of the report.
TEST_F(Ide, EachStepsObjectsTakenAwayAreReportedByName)
{
    struct Case
    {
        const char *step;
        const char *seam;
        std::function<const void *()> pointer;
    };
    const Case cases[] = {
        {"macro system", "macroSystem", [] { return static_cast<const void *>(macroSystem); }},
        {"command line", "report", [] { return static_cast<const void *>(report); }},
        {"GUI definition", "guiBuilder", [] { return static_cast<const void *>(guiBuilder); }},
        {"environment settings", "environment", [] { return static_cast<const void *>(environment); }},
        {"environment settings", "dravoOmbrelEnvironmentSettings",
         [] { return static_cast<const void *>(dravoOmbrelEnvironmentSettings); }},
        {"source control", "sourceCodeControlSystem", [] { return static_cast<const void *>(sourceCodeControlSystem); }},
        {"build log", "buildLog", [] { return static_cast<const void *>(buildLog); }},
        {"build world", "projectSystem", [] { return static_cast<const void *>(projectSystem); }},
        {"build world", "buildSystem", [] { return static_cast<const void *>(buildSystem); }},
        {"history stores", "ide::history::store",
         [] { return static_cast<const void *>(ide::history::store("fileHistory")); }},
        {"main window", "ombrelWindow", [] { return static_cast<const void *>(ombrelWindow); }},
        {"main window", "ribbon", [] { return static_cast<const void *>(::ribbon); }},
        {"Project Explorer window", "projectWindow", [] { return static_cast<const void *>(projectWindow); }},
        {"script system", "OmbrelWindow::scriptSystem",
         [] { return static_cast<const void *>(ide->window()->scriptSystem()); }},
        {"targets window", "DravoOmbrelWindow::targetsWindow",
         [] { return static_cast<const void *>(ide->window()->targetsWindow()); }},
    };
    const auto names = [](const QStringList &report, const char *seam, const char *part) {
        return std::any_of(report.begin(), report.end(), [&](const QString &line) {
            return line.startsWith(QStringLiteral("seam %1: ").arg(QLatin1String(seam))) &&
                   line.endsWith(QStringLiteral("(filled by %1)").arg(QLatin1String(part)));
        });
    };
    const QStringList before = startup::wiringReport();
    // The objects are the ones the start-up made.
    EXPECT_EQ(static_cast<const void *>(ombrelWindow), ide->window());
    // The rules are the standard ones: the builders' built-in commands, the targets' memory maps
    // and scripts and the threads script are theirs.
    EXPECT_NE(dynamic_cast<StandardBuildSystem *>(buildSystem), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seam);
        const void *object = c.pointer();
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(ide->withdraw(QString::fromLatin1(c.step)));
        EXPECT_EQ(c.pointer(), nullptr);
        const QStringList report = startup::wiringReport();
        EXPECT_TRUE(names(report, c.seam, c.step)) << report.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(ide->reinstall(QString::fromLatin1(c.step)));
        EXPECT_EQ(c.pointer(), object);
        EXPECT_EQ(startup::wiringReport(), before);
    }

    FilterGroupManager *const groups = filterGroupManager;
    ASSERT_NE(groups, nullptr);
    filterGroupManager = nullptr;
    EXPECT_TRUE(names(startup::wiringReport(), "filterGroupManager", "program"));
    filterGroupManager = groups;

    EXPECT_EQ(splash, nullptr);
    WatchWindow *const watch = activeWatchWindow;
    SourceCodeControlSystemProviderExtension *const extension = sccExtension;
    MySpell *const spell = mySpell;
    activeWatchWindow = nullptr;
    sccExtension = nullptr;
    mySpell = nullptr;
    EXPECT_EQ(startup::wiringReport(), before);
    activeWatchWindow = watch;
    sccExtension = extension;
    mySpell = spell;
    for (const seams::Declaration &seam : seams::all()) {
        if (QByteArrayList{"activeWatchWindow", "sccExtension", "mySpell", "splash"}.contains(QByteArray(seam.name)))
            EXPECT_NE(seam.leftEmpty, nullptr) << seam.name;
    }
}

} // namespace
