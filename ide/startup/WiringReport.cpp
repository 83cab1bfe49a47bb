#include "ide/startup/WiringReport.h"

#include "ide/startup/DockWindowRoster.h"
#include "ide/startup/OmbrelApplication.h"

#include "buildsystem/gui/BuildLogServices.h"
#include "debugger/symdbgif.h"
#include "expr/gui/LoadFileViewHost.h"
#include "expr/loadfile/ProjectLoadFileSettings.h"
#include "foundation/CheckedFile.h"
#include "foundation/ConstantEvaluator.h"
#include "foundation/EnvironmentService.h"
#include "foundation/FileFilterGroups.h"
#include "foundation/gui/BookmarkIcons.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/GotoSymbolDialog.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/editor/CodeEdit.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/explorer/ProjectNode.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "ide/forth/ScriptWindow.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/FindWindow.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/RSSWindow.h"
#include "ide/langs/CodeEditLineIterator.h"
#include "ide/langs/MethodMatcher.h"
#include "ide/langs/gui/CodeEditFindMethodDialog.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/navigation/VirtualStore.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ide/targetviews/ElfDisassemblyCodeEdit.h"
#include "ide/targetviews/MemoryUsageWindow.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DiskExplorerWindow.h"
#include "ide/toolwindows/TerminalEmulatorWindow.h"
#include "project/FileType.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValueGroups.h"
#include "properties/StringProvider.h"
#include "script/ScriptConsole.h"
#include "script/ScriptDebugger.h"
#include "script/gui/ScriptSystemHost.h"
#include "target/debugio/TargetIOServer.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/commands/Tools.h"
#include "ui/docking/dialogs/FindInterface.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/WindowSelector.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/guibuilder/Tool.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"


#include <QApplication>

#include <cstdio>
#include <typeinfo>

namespace startup {

namespace {

// An object that a lower library hands out in place of an installed one is of the interface's
// own class; an installed one is of a class derived from it.
template <class Interface>
bool derived(const Interface *object)
{
    return object && typeid(*object) != typeid(Interface);
}

struct Seam
{
    const char *name;
    bool (*installed)();
    const char *meaning; // what the user gets while it is not installed
};

// Every seam the lower layers open for the IDE, grouped by the library that declares it.
const Seam kSeams[] = {
    // foundation
    {"environmentService", [] { return environmentService != nullptr; }, "menus are not numbered, no global macros"},
    {"constantEvaluator", [] { return constantEvaluator != nullptr; }, "every constant evaluation fails"},
    {"fileFilterGroups", [] { return fileFilterGroups != nullptr; }, "every file is one of the (Other Files)"},
    {"QCheckedFile::warning", [] { return QTx::QCheckedFile::warning != nullptr; }, "file questions answered silently"},
    {"QCheckedFile::critical", [] { return QTx::QCheckedFile::critical != nullptr; }, "file errors answered silently"},
    {"bookmarkIconServices", [] { return bookmarkIconServices != nullptr; }, "records have no icons"},
    // expressions and load files
    {"loadFileViewHost", [] { return loadFileViewHost != nullptr; }, "load files do not open as disassembly"},
    {"projectLoadFileSettings", [] { return projectLoadFileSettings != nullptr; }, "load files see no project settings"},
    // script engine
    {"scriptDebugger", [] { return scriptDebugger != nullptr; }, "Debug.evaluate returns its argument"},
    {"scriptValueBuilderFactory", [] { return bool(scriptValueBuilderFactory); }, "Debug.evaluate builds no value"},
    {"scriptSystemHost", [] { return scriptSystemHost != nullptr; }, "scripts run without the IDE's objects"},
    {"scriptConsole", [] { return scriptConsole != nullptr; }, "scripts print nowhere"},
    // properties
    {"stringProvider", [] { return stringProvider != nullptr; }, "no text catalogue"},
    {"propertyValueGroups", [] { return propertyValueGroups != nullptr; }, "no property groups"},
    // widget kit, docking, command table
    {"toolkitWindowServices", [] { return toolkitWindowServices != nullptr; }, "widgets have no main window"},
    {"toolkitProjectServices", [] { return toolkitProjectServices != nullptr; }, "choosers see no solution"},
    {"addressFieldServices", [] { return addressFieldServices != nullptr; }, "the address field runs nothing"},
    {"FileSelectorComboBox::setBrowseDialog", [] { return FileSelectorComboBox::hasBrowseDialog(); },
     "Browse opens a plain dialog without the IDE's filters"},
    {"externalToolMaker", [] { return bool(externalToolMaker); }, "external tools of the Tools menu are not made"},
    {"dockingWindowServices", [] { return dockingWindowServices != nullptr; }, "no perspectives, no dock window list"},
    {"windowManagement", [] { return windowManagement != nullptr; }, "tool windows cannot be shown from commands"},
    {"windowSelectorServices", [] { return windowSelectorServices != nullptr; }, "the window selector lists nothing"},
    {"windowsWindowServices", [] { return windowsWindowServices != nullptr; }, "the Windows window lists no document"},
    {"toolServices", [] { return toolServices != nullptr; }, "tools run on nothing"},
    {"actions", [] { return actions != nullptr; }, "no command table"},
    // project model
    {"FileType::setGenericPixmapProvider", [] { return FileType::hasGenericPixmapProvider(); },
     "file types without an icon show none"},
    {"ProjectSystem::setFlagNamesProvider", [] { return ProjectSystem::hasFlagNamesProvider(); },
     "the file flag offers only None"},
    // build
    {"buildLogServices", [] { return buildLogServices != nullptr; },
     "a failed build shows Built OK, no error list, no build marks or output files"},
    // target layer
    {"TargetIOServer::systemCallQuestion", [] { return TargetIOServer::hasSystemCallQuestion(); },
     "a target program's system call is refused without asking"},
    // debugger
    {"debugger", [] { return debugger != nullptr; }, "no symbolic debugger"},
    // code editor
    {"OmbrelCodeEdit::setWindowServices", [] { return OmbrelCodeEdit::hasWindowServices(); },
     "editors open nothing and see no project"},
    {"OmbrelCodeEdit::setDebugServices", [] { return OmbrelCodeEdit::hasDebugServices(); },
     "editors see no debugger"},
    {"OmbrelCodeEdit::setSourceControl", [] { return OmbrelCodeEdit::hasSourceControl(); },
     "the first change of a file never checks it out"},
    {"CodeEdit::setFindDialogs", [] { return CodeEdit::findDialogs() != nullptr; },
     "Find, Replace, Incremental Search, Find Method and Find Include open nothing"},
    {"CodeEdit::setFileDialogs", [] { return CodeEdit::hasFileDialogs(); },
     "Save As and Insert File ask without the IDE's filters"},
    // language support
    {"CodeEditLineIterator::setOpenDocumentLookup", [] { return CodeEditLineIterator::hasOpenDocumentLookup(); },
     "tools read the saved file, never the unsaved editor text"},
    {"MethodMatcher::setScanner", [] { return MethodMatcher::hasScanner(); },
     "Find Method and Find Include list nothing"},
    {"CodeEditFindMethodDialog::setNavigator", [] { return CodeEditFindMethodDialog::hasNavigator(); },
     "Find Include opens no file and Find Method leaves no place in the navigation history"},
    {"CodeEditFindMethodDialog::setIncludeResolver", [] { return CodeEditFindMethodDialog::hasIncludeResolver(); },
     "Find Include looks beside the source only, never in the project's include directories"},
    // project explorer
    {"setProjectExplorerHost", [] { return derived(projectExplorerHost()); }, "the explorer opens nothing"},
    // debug views
    {"setDebugViewsHost", [] { return derived(debugViewsHostInstance()); }, "debug views follow no session"},
    // target views
    {"setTargetWindowHost", [] { return targetWindowHostInstalled(); }, "the targets window connects nothing"},
    {"MemoryUsageWindow::setExecutableProvider", [] { return MemoryUsageWindow::hasExecutableProvider(); },
     "Memory Usage always shows no usage information"},
    {"ElfDisassemblyCodeEdit::setSectionDisassembler", [] { return ElfDisassemblyCodeEdit::hasSectionDisassembler(); },
     "an ELF listing shows no instructions"},
    // navigation
    {"setNavigationMainWindow", [] { return derived(navigationMainWindow()); }, "the navigator opens nothing"},
    {"setPlaceServices", [] { return placeServicesInstalled(); }, "quick open sees no history or documents"},
    // history
    {"historyServices", [] { return historyServices != nullptr; }, "history records open nothing"},
    {"findWindowServices", [] { return findWindowServices != nullptr; }, "the find window shows nothing"},
    {"findInFilesScope", [] { return findInFilesScope != nullptr; }, "find in files searches nothing"},
    {"bookmarksWindowServices", [] { return bookmarksWindowServices != nullptr; },
     "the bookmarks window finds no editor"},
    {"RSSWindow::updateFeeds", [] { return bool(RSSWindow::updateFeeds); }, "Refresh of the news does nothing"},
    // help
    {"helpHost", [] { return helpHost != nullptr; }, "help links open nothing"},
    // common dialogs
    {"findInFilesService", [] { return findInFilesService != nullptr; }, "Find in Files finds nothing"},
    {"findDialogRunner", [] { return findDialogRunner != nullptr; }, "Find in the lists and logs opens nothing"},
    {"GotoSymbolDialog::setDatabaseSource", [] { return GotoSymbolDialog::hasDatabaseSource(); },
     "Go To Symbol reads the navigator by itself"},
    {"ProjectOutlineListView::setSelectedElementSource", [] { return ProjectOutlineListView::hasSelectedElementSource(); },
     "the dialogs' outlines read the explorer by themselves"},
    // tool windows
    {"DiskExplorerWindow::fileTypes", [] { return DiskExplorerWindow::fileTypes != nullptr; },
     "the disk explorer shows no file-type icons"},
    {"DiskExplorerWindow::openFileHandler", [] { return bool(DiskExplorerWindow::openFileHandler); },
     "the disk explorer opens nothing"},
    // script console
    {"setScriptConsoleServices", [] { return scriptConsoleServices() != nullptr; }, "the consoles reach no editor"},
    {"javaScriptConsole", [] { return javaScriptConsole != nullptr; }, "no ECMAScript console"},
    // main window hooks
    {"MainWindowHooks::makeReleaseUpdateIcon", [] { return bool(MainWindowHooks::makeReleaseUpdateIcon); }, "no release icon"},
    {"MainWindowHooks::makePackageUpdateIcon", [] { return bool(MainWindowHooks::makePackageUpdateIcon); }, "no package icon"},
    {"MainWindowHooks::debuggerCallCount", [] { return bool(MainWindowHooks::debuggerCallCount); }, "no frame count"},
    {"MainWindowHooks::activeProjectElement", [] { return bool(MainWindowHooks::activeProjectElement); }, "no active project"},
    {"MainWindowHooks::selectedElement", [] { return bool(MainWindowHooks::selectedElement); }, "no selection"},
    {"MainWindowHooks::newFolderAvailable", [] { return bool(MainWindowHooks::newFolderAvailable); }, "no new folders"},
    {"MainWindowHooks::canLoad", [] { return bool(MainWindowHooks::canLoad); }, "nothing can be loaded"},
    {"MainWindowHooks::replaceWaypoint", [] { return bool(MainWindowHooks::replaceWaypoint); }, "no waypoints"},
    {"MainWindowHooks::setOutlineEditor", [] { return bool(MainWindowHooks::setOutlineEditor); }, "the outline is idle"},
    {"MainWindowHooks::setHistoryUpdatesEnabled", [] { return bool(MainWindowHooks::setHistoryUpdatesEnabled); },
     "histories update while the display is off"},
    {"MainWindowHooks::createDialogs", [] { return bool(MainWindowHooks::createDialogs); }, "no file dialog"},
    {"MainWindowHooks::addFileDialogFilter", [] { return bool(MainWindowHooks::addFileDialogFilter); }, "no filters"},
    {"MainWindowHooks::visitedFile", [] { return bool(MainWindowHooks::visitedFile); }, "no file history"},
    {"MainWindowHooks::visitedSolution", [] { return bool(MainWindowHooks::visitedSolution); }, "no project history"},
    {"MainWindowHooks::lastSolution", [] { return bool(MainWindowHooks::lastSolution); }, "no last solution"},
    {"MainWindowHooks::scriptRunning", [] { return bool(MainWindowHooks::scriptRunning); }, "scripts never block"},
    {"MainWindowHooks::installPackageFile", [] { return bool(MainWindowHooks::installPackageFile); }, "no package install"},
    {"MainWindowHooks::clearBreakpoints", [] { return bool(MainWindowHooks::clearBreakpoints); }, "breakpoints stay"},
    {"MainWindowHooks::clearVariables", [] { return bool(MainWindowHooks::clearVariables); }, "variables stay"},
    // Only the IDE's own application object blocks input (a test's plain application does not).
    {"MainWindowHooks::setInputBlocked",
     [] { return bool(MainWindowHooks::setInputBlocked) || !qobject_cast<OmbrelApplication *>(qApp); },
     "input is dropped by the window itself"},
    {"MainWindowHooks::createHistoryStores", [] { return bool(MainWindowHooks::createHistoryStores); }, "no histories"},
    {"MainWindowHooks::buildBeforeDebug", [] { return bool(MainWindowHooks::buildBeforeDebug); }, ""},
    {"BinaryEdit::saveFileDialog", [] { return bool(BinaryEdit::saveFileDialog); }, ""},
    {"BinaryEdit::pasteFormatDialog", [] { return bool(BinaryEdit::pasteFormatDialog); }, ""},
    {"BinaryEdit::clipboardData", [] { return bool(BinaryEdit::clipboardData); }, ""},
    {"TerminalEmulatorWindow::openFileDialog", [] { return bool(TerminalEmulatorWindow::openFileDialog); }, ""},
    {"sccsif", [] { return sccsif != nullptr; }, "no source-control provider"},
    {"SourceCodeControlSystem::setCommandWaiter", [] { return SourceCodeControlSystem::hasCommandWaiter(); },
     "a source-control client blocks the windows without a Cancel button"},
};

// What the product leaves at its default on purpose, each with its reason. A seam listed here
// is not reported.
struct OnPurpose
{
    const char *name;
    const char *reason;
};
const OnPurpose kOnPurpose[] = {
    // The history stores are made while the window is built; the hook is emptied right after.
    {"MainWindowHooks::createHistoryStores", "used only while the main window is made"},
    // A test builds its program itself; the IDE builds it with its own build commands.
    {"MainWindowHooks::buildBeforeDebug", "a test's stand-in for the build before a debug start"},
    // Stand-ins for dialogs and the clipboard in tests: unset, the real dialog or clipboard runs.
    {"BinaryEdit::saveFileDialog", "unset, the toolkit's save dialog runs"},
    {"BinaryEdit::pasteFormatDialog", "unset, the paste-format dialog runs"},
    {"BinaryEdit::clipboardData", "unset, the system clipboard is read"},
    {"TerminalEmulatorWindow::openFileDialog", "unset, the toolkit's open dialog runs"},
    // Check-out on edit reaches a provider only once source control is enabled and bound; the
    // editors then ask the explorer's front end (sccsif is null until then).
    {"sccsif", "bound when Source Code Control is enabled"},
};

bool leftOnPurpose(const char *name)
{
    for (const OnPurpose &row : kOnPurpose)
        if (qstrcmp(row.name, name) == 0)
            return true;
    return false;
}

} // namespace

QStringList unwiredSeams()
{
    QStringList lines;
    for (const Seam &seam : kSeams)
        if (!leftOnPurpose(seam.name) && !seam.installed())
            lines << QStringLiteral("seam %1: %2").arg(QLatin1String(seam.name), QLatin1String(seam.meaning));
    return lines;
}

QStringList unservedCommands()
{
    QStringList lines;
    if (!actions)
        return lines;
    for (OmbrelAction *command : actions->commands()) {
        const QString name = command->objectName();
        if (actions->isHandled(name))
            continue;
        if (!command->activationConnected())
            lines << QStringLiteral("command %1").arg(name);
    }
    return lines;
}

QStringList wiringReport()
{
    return unwiredSeams() + rosterGaps() + unservedCommands();
}

void writeWiringReportIfAsked()
{
    if (qEnvironmentVariable(wiringReportVariable) != QLatin1String("1"))
        return;
    const QStringList lines = wiringReport();
    std::fputs("dravoombrel: wiring report:\n", stderr);
    for (const QString &line : lines)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    if (lines.isEmpty())
        std::fputs("dravoombrel: wiring report: complete\n", stderr);
    std::fflush(stderr);
}

} // namespace startup
