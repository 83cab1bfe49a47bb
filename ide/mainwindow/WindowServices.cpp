#include "ide/mainwindow/WindowServices.h"
#include "ide/mainwindow/WindowPeers.h"

#include "debugger/DebuggerScriptBridge.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/ElfDwarfLoadFileFactory.h"
#include "foundation/Bookmark.h"
#include "foundation/CheckedFile.h"
#include "foundation/MacroSystem.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/OmbrelCodeEditServices.h"
#include "ide/editor/core/BreakpointMarks.h"
#include "ide/editor/core/CodeEditParser.h"
#include "ide/explorer/ProjectNode.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/FindWindow.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/core/FindInFiles.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/Splash.h"
#include "ide/dialogs/BookmarkEditDialog.h"
#include "ide/dialogs/ProjectOpenDialog.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ide/navigation/SourceFunctionLines.h"
#include "ide/packages/PackageSystem.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/core/TargetWindowHost.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "target/TargetInterfaceFactory.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/WindowAction.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <map>
#include <memory>
#include <vector>

namespace mainwindow {

namespace {

void focus(QWidget *window)
{
    if (ombrelWindow && window)
        ombrelWindow->focusWindow(window);
}

void openLocation(const QString &location, int line)
{
    if (location.isEmpty())
        return;
    const QUrl url(location);
    if (url.scheme().startsWith(QLatin1String("http")))
        QDesktopServices::openUrl(url);
    else
        openTextFile(url.isLocalFile() ? url.toLocalFile() : location, line);
}

struct ConsoleServices : ScriptConsoleServices
{
    CodeEdit *currentCodeEditor() override { return ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr; }
    int state() const override { return ombrelWindow ? int(ombrelWindow->state()) : 0; }
    void externalBrowserShowURL(const QString &url) override
    {
        if (ombrelWindow)
            ombrelWindow->externalBrowserShowURL(url);
    }
    void focusWindow(QWidget *window) override { focus(window); }
} consoleServices;

struct History : HistoryServices
{
    void locateBookmark(const Bookmark &record) override
    {
        if (ombrelWindow)
            ombrelWindow->locateBookmark(record);
        else
            openLocation(record.url(), record.line());
    }
    void linkClicked(const Bookmark &record) override
    {
        if (ombrelWindow)
            ombrelWindow->linkClicked(record);
        else
            openLocation(record.url(), record.line());
    }
    void editBookmark(HistoryManager *store, const Bookmark &record, QWidget *parent) override
    {
        BookmarkEditDialog dialog(store, record, parent);
        dialog.exec();
    }
    void showError(const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->showError(text);
    }
} history;

struct Help : HelpHost
{
    void linkClicked(const QString &url) override
    {
        if (ombrelWindow)
            ombrelWindow->linkClicked(url);
    }
    void externalBrowserShowURL(const QString &url) override
    {
        if (ombrelWindow)
            ombrelWindow->externalBrowserShowURL(url);
    }
    void showWindow(QWidget *window) override
    {
        if (window)
            window->show();
    }
    void focusWindow(QWidget *window) override { focus(window); }
    void showMessage(const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->showMessage(text);
    }
} help;

struct Explorer : ProjectExplorerHost
{
    FileTypes *fileTypes() override { return ombrelWindow ? &ombrelWindow->fileTypes() : nullptr; }
    QString buildConfiguration() override { return ombrelWindow ? ombrelWindow->buildConfiguration() : QString(); }
    void showMessage(const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->showMessage(text);
    }
    QString platform() override { return QStringLiteral("ARM"); }
    void openFile(const QString &path, const QString &) override { mainwindow::openTextFile(path, -1); }
    void editFile(const QString &path) override { mainwindow::openTextFile(path, -1); }
    bool openTextFile(const QString &path, int line, int) override { return mainwindow::openTextFile(path, line); }
    bool focusEditorOf(const QString &path) override
    {
        CodeEdit *edit = ombrelWindow ? ombrelWindow->findOpenFile(Path(path), CodeEdit::TextKind) : nullptr;
        if (edit)
            focus(edit);
        return edit != nullptr;
    }
    void refreshState() override
    {
        if (ombrelWindow)
            ombrelWindow->refreshState();
    }
    void openInExplorer(const QString &path) override
    {
        if (ombrelWindow)
            ombrelWindow->showInFileManager(Path(path));
    }
} explorer;

// The targets window connects targets itself until the debugger's target connection exists.
struct Targets : StandaloneTargetWindowHost
{
    void reportError(const QString &message) override
    {
        if (ombrelWindow)
            ombrelWindow->showError(message);
    }
} targets;

struct Docking : DockingWindowServices
{
    QWidget *mainWindow() const override { return ombrelWindow; }
    QString activePerspective() const override
    {
        return ombrelWindow && !ombrelWindow->activePerspective().isEmpty() ? ombrelWindow->activePerspective()
                                                                             : QStringLiteral("Standard");
    }
    void setActivePerspective(const QString &perspective) override
    {
        if (ombrelWindow)
            ombrelWindow->setPerspective(perspective);
    }
    bool hasDockWindowList() const override { return !windows.isEmpty(); }
    QList<OmbrelDockWindow *> dockWindowList() const override { return windows; }
    bool isEditor(const QWidget *widget) const override { return qobject_cast<const CodeEdit *>(widget) != nullptr; }
    QString editorFileName(const QWidget *editor) const override
    {
        const auto *edit = qobject_cast<const CodeEdit *>(editor);
        return edit ? edit->filePath().osPathQString() : QString();
    }
    bool isEditorModified(const QWidget *editor) const override
    {
        const auto *edit = qobject_cast<const CodeEdit *>(editor);
        return edit && edit->modified();
    }
    void closeEditor(QWidget *editor) override
    {
        if (editor)
            editor->close();
    }
    QString contextStripName(const QWidget *) const override { return QString(); }
    void updateGUI(QWidget *widget) override
    {
        if (ombrelWindow)
            ombrelWindow->updateGUI(widget);
    }
    void splashMessage(const QString &text) override
    {
        if (splash)
            splash->setStatus(text);
    }
    void splashPixmap(const QPixmap &) override {}

    QList<OmbrelDockWindow *> windows;
} docking;

// The tool windows' show, hide, focus and toggle commands: a window goes to its group of the
// active perspective when no group holds it yet.
struct Windows : WindowManagement
{
    static WindowGroup *place(QWidget *window)
    {
        if (WindowGroup *host = WindowGroup::hostOf(window))
            return host;
        auto *dock = qobject_cast<OmbrelDockWindow *>(window);
        WindowGroup *group = dock ? WindowGroup::group(dock->initialDockSite(docking.activePerspective())) : nullptr;
        if (!group && !WindowGroup::groupList().isEmpty())
            group = WindowGroup::groupList().first();
        if (group)
            group->dockWidget(window, OmbrelDockWindow::DockHide);
        return group;
    }
    static void reveal(WindowGroup *group)
    {
        for (QWidget *w = group; w && w != ombrelWindow; w = w->parentWidget())
            w->show();
    }
    void showWindow(QWidget *window) override
    {
        if (!window)
            return;
        if (WindowGroup *group = place(window)) {
            group->setWidgetState(window, OmbrelDockWindow::DockActive);
            reveal(group);
        } else {
            window->show();
        }
    }
    void hideWindow(QWidget *window) override
    {
        if (!window)
            return;
        if (WindowGroup *group = WindowGroup::hostOf(window))
            group->setWidgetState(window, OmbrelDockWindow::DockHide);
        else
            window->hide();
    }
    void toggleWindow(QWidget *window) override
    {
        if (window && window->isVisible())
            hideWindow(window);
        else
            showWindow(window);
    }
    void focusWindow(QWidget *window) override
    {
        showWindow(window);
        if (window)
            focus(window);
    }
} windows;

// The debug views' host over the main window: the views hear of the connection and the debug
// session through the window's signals (the registers windows build their rows when a session
// starts), read the connection from the window, and hand their requests (a frame chosen in the
// call stack, an editor or disassembly location, an error) to it.
class WindowDebugViewsHost : public DebugViewsHost
{
public:
    void follow(OmbrelWindow *window)
    {
        if (m_window)
            QObject::disconnect(m_window, nullptr, this, nullptr);
        m_window = window;
        if (!window)
            return;
        QObject::connect(window, &OmbrelWindow::onConnect, this, &DebugViewsHost::onConnect);
        QObject::connect(window, &OmbrelWindow::onDisconnect, this, &DebugViewsHost::onDisconnect);
        QObject::connect(window, &OmbrelWindow::startingDebugger, this, &DebugViewsHost::startingDebugger);
        QObject::connect(window, &OmbrelWindow::stoppingDebugger, this, &DebugViewsHost::stoppingDebugger);
        QObject::connect(window, &OmbrelWindow::startingExecution, this, &DebugViewsHost::startingExecution);
        QObject::connect(window, &OmbrelWindow::fileLinesChanged, this, &DebugViewsHost::fileLinesChanged);
        // A write through the target window or a download changes what the memory windows show.
        QObject::connect(window, &OmbrelWindow::invalidateMemoryWindows, this, [] {
            for (MemoryWindow *memory : MemoryWindow::memoryWindows())
                memory->invalidate();
        });
    }

    bool targetIsConnected() const override { return ombrelWindow && ombrelWindow->targetIsConnected(); }
    // The Autos window reads the line under the caret of the current code editor (the front
    // one of the editor group when the focus is elsewhere) and leaves out its language's words.
    QString currentEditorLine() const override
    {
        const CodeEdit *edit = ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr;
        if (!edit)
            return QString();
        const int line = edit->caret().line;
        const QStringList lines = edit->lines();
        return line >= 0 && line < lines.size() ? lines.at(line) : QString();
    }
    QStringList currentEditorKeywords() const override
    {
        const CodeEdit *edit = ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr;
        const CodeEditParser *parser = edit ? edit->parser() : nullptr;
        return parser ? parser->keywords() + parser->controls() : QStringList();
    }
    // The window selects the frame everywhere (its call-frame selector and editors too) and
    // then tells the views through the base selection.
    void setCall(int index) override
    {
        if (ombrelWindow)
            ombrelWindow->setCall(index);
        else
            DebugViewsHost::setCall(index);
    }
    void focusWindow(QWidget *window) override { focus(window); }
    void showWindow(QWidget *window) override
    {
        if (ombrelWindow && window)
            ombrelWindow->showWindow(window);
    }
    void showError(const QString &text) override
    {
        DebugViewsHost::showError(text);
        if (ombrelWindow)
            ombrelWindow->showError(text);
    }
    void locateTextEditor(const Path &file, int column, int line) override
    {
        if (ombrelWindow)
            ombrelWindow->locateTextEditor(file, column, line);
    }
    // The views' reads and changes of the target go by the window's target access: over a
    // probe they wait on its worker. Without one they are made at once.
    static ide::targetviews::TargetAccess *access() { return ombrelWindow ? ombrelWindow->targetAccess() : nullptr; }
    void changeTarget(std::function<void()> change, std::function<void(const QString &)> failed) override
    {
        if (access())
            access()->changeTarget(std::move(change), std::move(failed));
        else
            DebugViewsHost::changeTarget(std::move(change), std::move(failed));
    }
    void runOnTarget(std::function<void()> op) override
    {
        if (access())
            access()->runOnTarget(std::move(op));
        else
            DebugViewsHost::runOnTarget(std::move(op));
    }
    void accessTarget(QObject *context, std::function<void()> op, std::function<void(const QString &)> done) override
    {
        if (access())
            access()->access(context, std::move(op), std::move(done));
        else
            DebugViewsHost::accessTarget(context, std::move(op), std::move(done));
    }
    bool targetBusy() const override { return access() && access()->busy(); }
    bool targetOnWorker() const override { return access() && access()->offThread(); }
    bool beginRunningReads() override { return !access() || access()->beginRunningReads(); }
    void whenTargetIdle(QObject *context, std::function<void()> fn) override
    {
        if (access())
            access()->whenOwnedHere(context, std::move(fn));
        else
            DebugViewsHost::whenTargetIdle(context, std::move(fn));
    }
    void toggleBreakpoint(const Path &file, int line) override
    {
        if (BreakpointMarks *marks = breakpointMarks())
            marks->toggleBreakpointAt(file, line);
    }
    int breakpointState(const Path &file, int line) const override
    {
        BreakpointMarks *marks = breakpointMarks();
        return marks ? marks->breakpointState(file, line) : 1;
    }
    void locateDisassembly(unsigned address) override
    {
        if (ombrelWindow)
            ombrelWindow->locateDisassembly(address);
    }
    void updateDebugState() override
    {
        if (ombrelWindow)
            ombrelWindow->updateDebugState();
    }
    void openTextFile(const Path &file) override { mainwindow::openTextFile(file.osPathQString(), -1); }

    void createNewTextEditor(const QString &title, const QStringList &lines) override
    {
        if (!ombrelWindow)
            return;
        if (OmbrelCodeEdit *editor = ombrelWindow->createNewTextEditor(title))
            editor->setText(lines);
    }
    void locateMemory(const QString &address, const QString &size) override
    {
        MemoryWindow *memory = MemoryWindow::activeMemoryWindow();
        if (!memory)
            return;
        showWindow(memory);
        memory->update(address, size);
    }

    // The properties window shows one list at a time; each key's list (and the classes of a
    // read-only list) stays here until the key shows another or is cleared, since the window
    // only points at it.
    void showProperties(const QString &key, const QString &title,
                        const QList<QPair<QString, QString>> &values) override
    {
        Shown shown;
        shown.title = title;
        shown.list = std::make_unique<PropertyValueList>();
        for (const auto &[name, value] : values) {
            shown.classes.push_back(std::make_unique<PropertyClass>(name, PropertyClass::String, QString(), QString(),
                                                                    name, QString()));
            auto *v = new SimplePropertyValue(shown.classes.back().get(), value);
            v->setVisible(true);
            shown.list->append(v);
        }
        present(key, std::move(shown));
    }
    void setProperties(const QString &key, const QString &title, std::unique_ptr<PropertyValueList> list) override
    {
        Shown shown;
        shown.title = title;
        shown.list = std::move(list);
        present(key, std::move(shown));
    }
    void focusProperties(const QString &key) override
    {
        const auto it = m_shown.find(key);
        if (!propertiesWindow() || it == m_shown.end())
            return;
        if (propertiesWindow()->owner() != key)
            propertiesWindow()->setProperties(key, nullptr, it->second.title, it->second.list.get(), false, nullptr);
        focusWindow(propertiesWindow());
    }
    void clearProperties(const QString &key) override
    {
        if (propertiesWindow())
            propertiesWindow()->clearProperties(key);
        m_shown.erase(key);
    }

private:
    struct Shown {
        QString title;
        // The values point at the classes: the list goes first.
        std::vector<std::unique_ptr<PropertyClass>> classes;
        std::unique_ptr<PropertyValueList> list;
    };
    void present(const QString &key, Shown shown)
    {
        // The window moves to the new list before the old one is deleted.
        if (propertiesWindow())
            propertiesWindow()->setProperties(key, nullptr, shown.title, shown.list.get(), false, nullptr);
        m_shown[key] = std::move(shown);
    }

    QPointer<OmbrelWindow> m_window;
    std::map<QString, Shown> m_shown;
};

std::unique_ptr<WindowDebugViewsHost> windowDebugViewsHost;

// What the IDE's source editors ask of the main window.
struct EditorServices : CodeEditWindowServices
{
    void openFile(const Path &path) override { openTextFile(path.osPathQString(), -1); }
    // Search The Web: the browser the user chose (or the desktop's), which says when it cannot start.
    void showURL(const QString &url) override
    {
        if (ombrelWindow)
            ombrelWindow->externalBrowserShowURL(url);
    }
    // Run Script chosen in an editor: its text, run by its file's type (or the window's word
    // that no engine runs it).
    void runScript(const QString &fileName, const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->runScript(Path(fileName), text);
    }
    void goToBookmarkWithSnapback(const Bookmark &place, const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->goToBookmarkWithSnapback(place, text);
    }
    void locateBookmark(const Bookmark &place) override
    {
        if (ombrelWindow)
            ombrelWindow->locateBookmark(place);
    }
    int windowState() const override { return ombrelWindow ? int(ombrelWindow->state()) : 0; }
    QString buildConfiguration() const override { return ombrelWindow ? ombrelWindow->buildConfiguration() : QString(); }
    ProjectElement *selectedElement() const override
    {
        return projectWindow && projectSystem && projectSystem->haveSolution() ? projectWindow->selectedElement()
                                                                               : nullptr;
    }
    QList<int> functionLines(const Path &file) override { return sourceFunctionLines(file); }
    // The editors' line bookmarks are the bookmarks window's rows.
    QList<LineBookmark> bookmarks(const QString &file) override
    {
        QList<LineBookmark> marks;
        if (bookmarksWindow())
            for (const BookmarkItem *row : bookmarksWindow()->bookmarksInFile(Path(file)))
                marks.append({row->line(), row->color(), BookmarksWindow::digitOf(row->number())});
        return marks;
    }
    void setBookmark(const QString &file, int line, int column, int fill) override
    {
        if (bookmarksWindow())
            bookmarksWindow()->setBookmark(Path(file), line, column, 0, fill);
    }
    void clearBookmark(const QString &file, int line) override
    {
        if (bookmarksWindow())
            bookmarksWindow()->clearBookmark(Path(file), line);
    }
} editorServices;

// What the source navigator and the outline ask of the main window.
struct NavigationServices : NavigationMainWindow
{
    void goToBookmarkWithSnapback(const Bookmark &place, const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->goToBookmarkWithSnapback(place, text);
    }
    // Opened as File > Open opens it (by its file type); a file open already comes to the front
    // with its caret where it was.
    void openFile(const QString &path, int state) override
    {
        if (!ombrelWindow || !QFileInfo(path).isFile())
            return;
        ombrelWindow->openFile(Path(QFileInfo(path).absoluteFilePath()), Edit::ModState(state));
        // Asked from a popup, while the commands are not refreshed: they follow the editor
        // in front once it has gone.
        QMetaObject::invokeMethod(
            ombrelWindow, [] { if (ombrelWindow) ombrelWindow->updateGUI(); }, Qt::QueuedConnection);
    }
    void runProjectOpenDialog(QWidget *parent, int place) override { ProjectOpenDialog::run(parent, place); }
    void goToBookmark(const Bookmark &place, const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->goToBookmark(place, text);
    }
    ProjectElement *activeProjectElement() const override
    {
        return mainwindow::windowPeers()->activeProjectElement();
    }
    QString buildConfiguration() const override { return ombrelWindow ? ombrelWindow->buildConfiguration() : QString(); }
    FileTypes *fileTypes() const override { return ombrelWindow ? &ombrelWindow->fileTypes() : nullptr; }
    void addBuildLog(BuildLog *log, const QString &caption) override
    {
        if (ombrelWindow)
            ombrelWindow->addBuildLog(log, caption, nullptr);
    }
} navigationServices;

// What the find window asks of the main window: its windows and the current editor.
struct FindServices : FindWindowServices
{
    void showWindow(QWidget *window, bool activate) override
    {
        if (ombrelWindow && window)
            // Shown where it is docked (its group and tab brought up), the keyboard left where
            // it is unless asked for.
            activate ? ombrelWindow->focusWindow(window) : ombrelWindow->showWindow(window, false);
    }
    CodeEdit *currentCodeEditor() override { return ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr; }
    void focusWindow(QWidget *window) override
    {
        if (ombrelWindow && window)
            ombrelWindow->focusWindow(window);
    }
} findServices;

// The scopes of a search: the current document, the open documents, the active project and the
// solution (with or without their dependencies).
struct FindScope : FindInFilesScope
{
    QString currentDocument() override
    {
        CodeEdit *editor = ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr;
        return editor ? editor->filePath().osPathQString() : QString();
    }
    QStringList openDocuments() override
    {
        QStringList files;
        if (ombrelWindow)
            for (QWidget *w : ombrelWindow->documentWindows())
                if (auto *editor = qobject_cast<CodeEdit *>(w))
                    files << editor->filePath().osPathQString();
        return files;
    }
    std::optional<QStringList> projectFiles(bool dependencies) override
    {
        // The project the tool bar names active (the load-file project of the ARM window is
        // another: it is set only for a debug session).
        ProjectElement *project = projectSystem && projectSystem->haveSolution() ? mainwindow::windowPeers()->activeProjectElement() : nullptr;
        if (!project || !projectSystem)
            return std::nullopt;
        return projectSystem->sourceFilesAndDependencies(project, ombrelWindow->buildConfiguration(), dependencies);
    }
    std::optional<QStringList> solutionFiles(bool dependencies) override
    {
        if (!projectSystem || !projectSystem->haveSolution() || !ombrelWindow)
            return std::nullopt;
        return projectSystem->sourceFilesAndDependencies(projectSystem->solutionElement(),
                                                         ombrelWindow->buildConfiguration(), dependencies);
    }
    QString expandFolder(const QString &folder) override
    {
        return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), folder, true, true) : folder;
    }
    // An open file is searched in its editor, unsaved edits included.
    std::unique_ptr<CodeEditLineSource> openDocument(const QString &path) override
    {
        CodeEdit *editor = ombrelWindow ? ombrelWindow->findOpenFile(Path(path), CodeEdit::TextKind) : nullptr;
        if (!editor)
            return nullptr;
        struct Lines : CodeEditLineSource
        {
            explicit Lines(CodeEdit *e) : edit(e) {}
            int lineCount() const override { return edit ? edit->lineCount() : 0; }
            QString line(int index) const override { return edit ? edit->buffer().text(index) : QString(); }
            QPointer<CodeEdit> edit;
        };
        return std::make_unique<Lines>(editor);
    }
    // A replacement in an open file is made in its editor as one step the user can undo. An
    // editor without unsaved edits is then saved (its file on disk gets the replacement as a
    // file not open does); one with unsaved edits keeps them and the replacement unsaved.
    bool replaceDocumentText(const QString &path, const QStringList &lines) override
    {
        CodeEdit *editor = ombrelWindow ? ombrelWindow->findOpenFile(Path(path), CodeEdit::TextKind) : nullptr;
        if (!editor || !editor->canEdit())
            return false;
        const bool hadEdits = editor->modified();
        editor->beginUpdate(IconMacro);
        // From the last line up: a replacement that holds a line break leaves the lines above
        // it where they were.
        for (int i = std::min(int(lines.size()), editor->lineCount()) - 1; i >= 0; --i) {
            const QString old = editor->buffer().text(i);
            if (old == lines.at(i))
                continue;
            editor->deleteText({i, 0}, {i, int(old.size())}, true);
            editor->insertText({i, 0}, lines.at(i), true);
        }
        editor->endUpdate();
        if (!hadEdits)
            editor->save();
        return true;
    }
    // The "All DravoOmbrel" scope: every searchable object below the main window, depth first,
    // then the main window itself: the editors, the project window, the package system and the
    // help contents with its word index.
    void spotlightFind(const QString &text, HistoryManager &collector) override
    {
        if (!ombrelWindow)
            return;
        const auto visited = [&collector](const Bookmark &hit) { collector.visited(hit); };
        QList<QObject *> sources = ombrelWindow->findChildren<QObject *>();
        sources << ombrelWindow;
        for (QObject *source : std::as_const(sources)) {
            if (auto *editor = qobject_cast<CodeEdit *>(source))
                editor->spotlightFind(text, visited);
            else if (auto *project = qobject_cast<ProjectWindow *>(source))
                project->spotlightFind(text, visited);
            else if (auto *packages = qobject_cast<PackageSystem *>(source))
                packages->spotlightFind(text, visited);
            else if (auto *contents = qobject_cast<HelpContentsWindow *>(source))
                for (const HelpSpotlightHit &hit : contents->spotlightFind(text))
                    visited(hit.bookmark);
        }
    }
} findScope;

// The find-in-files dialog searches in the find window.
struct FindInFiles : FindInFilesService
{
    void findAll(const FindParameters &parameters) override
    {
        if (!findWindow())
            return;
        if (ombrelWindow)
            ombrelWindow->focusWindow(findWindow());
        findWindow()->findAll(parameters);
    }
} findInFiles;

// What the debugger asks of the IDE until the main window answers it itself: errors and
// warnings in the status bar, sources where their recorded paths say.
struct DebuggerCalls : DebuggerHelperFunctions
{
    bool debuggerDisassemblyShowLabels() override { return true; }
    bool debuggerDisassemblyShowSource() override { return true; }
    void displayError(const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->showError(text);
    }
    // The debugger's warnings come while it handles a stop: a modal box there would run the
    // event loop (and the debugger's poll) inside the poll, so the status bar says it.
    void debuggerMessageBox(int icon, const QString &caption, const QString &heading, const QString &text) override
    {
        if (!ombrelWindow) {
            DebuggerHelperFunctions::debuggerMessageBox(icon, caption, heading, text);
            return;
        }
        ombrelWindow->showError(text);
    }
    Path getDebugSourcePath(const Path &file) override { return file; }
    QString getDebugSourceText(const Path &file, int line) override
    {
        QFile source(file.osPathQString());
        if (line < 1 || !source.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString();
        for (int n = 1; !source.atEnd(); ++n) {
            const QByteArray text = source.readLine();
            if (n == line)
                return QString::fromUtf8(text).remove(QLatin1Char('\n'));
        }
        return QString();
    }
} debuggerCalls;

} // namespace

void setDockWindowList(const QList<OmbrelDockWindow *> &windows)
{
    docking.windows = windows;
}

void installDebugViewsHost(ServiceScope &scope)
{
    if (windowDebugViewsHost)
        return;
    windowDebugViewsHost = std::make_unique<WindowDebugViewsHost>();
    windowDebugViewsHost->setDebugger(debugViewsHostInstance()->debugger());
    setDebugViewsHost(windowDebugViewsHost.get());
    scope.atEnd([] {
        if (debugViewsHostInstance() == windowDebugViewsHost.get())
            setDebugViewsHost(nullptr);
        windowDebugViewsHost.reset();
    });
}

void installCheckedFileMessages(ServiceScope &scope)
{
    const auto warning = QTx::QCheckedFile::warning;
    const auto critical = QTx::QCheckedFile::critical;
    QTx::QCheckedFile::warning = [](QWidget *parent, const QString &caption, const QString &heading,
                                    const QString &text, int b0, int b1, int b2) {
        return OmbrelMessageBox::popup(OmbrelMessageBox::Warning, parent, caption, heading, text, b0, b1, b2);
    };
    QTx::QCheckedFile::critical = [](QWidget *parent, const QString &caption, const QString &heading,
                                     const QString &text, int b0, int b1, int b2) {
        return OmbrelMessageBox::popup(OmbrelMessageBox::Critical, parent, caption, heading, text, b0, b1, b2);
    };
    scope.atEnd([warning, critical] {
        QTx::QCheckedFile::warning = warning;
        QTx::QCheckedFile::critical = critical;
    });
}

void installFloatingPointEditor(ServiceScope &scope)
{
    PropertyValue *const format = environment ? environment->debuggerFloatingPointFormatDisplay : nullptr;
    if (!format)
        return;
    auto editor = std::make_shared<FloatingPointFormatEditor>(nullptr, nullptr);
    PropertyClass *const kind = format->propertyClass();
    kind->setEditor(editor.get());
    scope.atEnd([kind, editor] {
        if (kind->editor() == editor.get())
            kind->setEditor(nullptr);
    });
}

void installWindowServices(ServiceScope &scope)
{
    scope.set(dockingWindowServices, &docking);
    scope.atEnd([] { docking.windows.clear(); });
    OmbrelCodeEdit::setWindowServices(&editorServices);
    scope.atEnd([] { OmbrelCodeEdit::setWindowServices(nullptr); });
    setNavigationMainWindow(&navigationServices);
    scope.atEnd([] { setNavigationMainWindow(nullptr); });
    scope.set(windowManagement, &windows);
    setScriptConsoleServices(&consoleServices);
    scope.atEnd([] { setScriptConsoleServices(nullptr); });
    scope.set(historyServices, &history);
    scope.set(helpHost, &help);
    setProjectExplorerHost(&explorer);
    scope.atEnd([] { setProjectExplorerHost(nullptr); });
    // A window without a target side connects targets through the targets window's own host
    // (the target side's is the row "target side hosts").
    if (!targetWindowHostInstalled() && !qobject_cast<DravoOmbrelWindow *>(ombrelWindow)) {
        // The factory is the program's (each program defines its own): reached through the
        // source the start-up sets, never by name from this library.
        targets.setTargetFactory(DravoOmbrelWindow::targetFactorySource ? DravoOmbrelWindow::targetFactorySource()
                                                                        : nullptr);
        setTargetWindowHost(&targets);
        scope.atEnd([] { setTargetWindowHost(nullptr); });
    }
    // The debug views follow the main window's connection and debug session.
    installDebugViewsHost(scope);
    windowDebugViewsHost->follow(ombrelWindow);
}

void installFindServices(ServiceScope &scope)
{
    scope.set(findWindowServices, &findServices);
    scope.set(findInFilesScope, &findScope);
    scope.set(findInFilesService, &findInFiles);
}

void installDebugger(ServiceScope &scope)
{
    static std::unique_ptr<ARMDebugger> theDebugger;
    if (theDebugger)
        return;
    // Load files are read as ELF with their DWARF debug information when they are ELF files
    // (the program's symbols, lines and variables), else by their detected or given type.
    installElfDwarfLoadFileFactory();
    theDebugger = std::make_unique<ARMDebugger>(&debuggerCalls);
    debugger = theDebugger.get();
    debugViewsHostInstance()->setDebugger(debugger);
    // Debug.evaluate of the script console evaluates in the stopped program.
    DebuggerScriptBridge::install(debugger);
    scope.atEnd([] {
        DebuggerScriptBridge::uninstall();
        if (debugger == theDebugger.get())
            debugger = nullptr;
        debugViewsHostInstance()->setDebugger(nullptr);
        theDebugger.reset();
    });
}

bool openTextFile(const QString &path, int line)
{
    if (!ombrelWindow || !QFileInfo(path).isFile())
        return false;
    // The window's own opening: the editor already showing the file is reused, a file open in
    // another kind of editor is refused with a box, the visit goes to the file history.
    CodeEdit *edit = ombrelWindow->openTextFile(Path(QFileInfo(path).absoluteFilePath()), Edit::Writable);
    if (!edit)
        return false;
    if (line >= 0)
        edit->gotoLine(line);
    focus(edit);
    return true;
}

} // namespace mainwindow

// The seam this file fills that no lower library declares, for the start-up's wiring report.
DRAVO_SEAM("Floating Point Format Display editor", "floating-point format editor",
           "the options dialog edits the debugger's floating-point display format as plain text",
           [] {
               return environment && environment->debuggerFloatingPointFormatDisplay &&
                      qobject_cast<FloatingPointFormatEditor *>(
                          environment->debuggerFloatingPointFormatDisplay->propertyClass()->editor());
           });
