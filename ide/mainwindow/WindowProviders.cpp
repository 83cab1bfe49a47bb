// The main window's answers to the lower layers' remaining seams: the build log's windows, the
// tools' project and output, the window lists, the address field, the navigation's places, the
// memory usage's executable, the editors' open documents and file questions, and the choosers'
// project sources. Each is installed through the start-up's scope, which takes it away again.
#include "ide/mainwindow/WindowProviders.h"
#include "ide/mainwindow/WindowPeers.h"

#include "buildsystem/BuildSystem.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/Elf.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildLogServices.h"
#include "foundation/Bookmark.h"
#include "foundation/MacroSystem.h"
#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/FileDialog.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/GotoSymbolDialog.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/editor/CodeEdit.h"
#include "ide/editor/clang/CommandLineBuilder.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/forth/FSConsole.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/ErrorsWindow.h"
#include "ide/history/RSSWindow.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/langs/gui/CodeEditFindMethodDialog.h"
#include "ide/langs/gui/CodeEditOpenDocuments.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/navigation/VirtualStore.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/UpdateIcons.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "ide/targetviews/ElfDisassemblyCodeEdit.h"
#include "ide/targetviews/MemoryUsageWindow.h"
#include "ide/targetviews/core/ElfFileTypes.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DiskExplorerWindow.h"
#include "project/FileType.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "target/debugio/TargetIOServer.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "foundation/Release.h"
#include "project/FilterGroupManager.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/commands/Tools.h"
#include "ui/docking/docking/WindowSelector.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace mainwindow {

namespace {

ProjectWindow *explorer()
{
    return ombrelWindow ? ::projectWindow : nullptr;
}

// The build log asks for the status bar's counts, the errors window, the editor's diagnostic
// marker and the explorer's build display.
struct BuildLogWindows : BuildLogServices
{
    void setBuildErrorCounts(int errors, int warnings, int notes) override
    {
        if (ombrelWindow)
            ombrelWindow->setBuildErrorCounts(errors, warnings, notes);
    }
    void clearErrorsWindow() override
    {
        if (errorsWindow())
            errorsWindow()->clear();
    }
    void addToErrorsWindow(const Bookmark &diagnostic) override
    {
        if (errorsWindow())
            errorsWindow()->addBookmark(diagnostic);
    }
    void clearEditorDiagnostic() override { CodeEdit::clearDiagnostic(); }
    bool mainWindowVisible() const override { return ombrelWindow && ombrelWindow->isVisible(); }
    void beginBuild(ProjectElement *element) override
    {
        if (ProjectWindow *w = explorer())
            w->beginBuild(element);
    }
    void endBuild(ProjectElement *element) override
    {
        if (ProjectWindow *w = explorer())
            w->endBuild(element);
    }
    void setOutputFiles(ProjectElement *element, const QStringList &files) override
    {
        if (ProjectWindow *w = explorer())
            w->setOutputFiles(element, files);
    }
} buildLogWindows;

// The tools walk the project model, take the build rules' options and macros of a file, and
// write to a log of their own in the output window.
struct ProjectTools : ToolServices
{
    ElementKind kind(ProjectElement *element) override
    {
        switch (element->kind()) {
        case ProjectElement::Solution:
            return Solution;
        case ProjectElement::Configuration:
            return Configuration;
        case ProjectElement::Project:
            return Project;
        case ProjectElement::File:
            return File;
        default:
            return Folder;
        }
    }
    QString name(ProjectElement *element) override { return element->getName(); }
    ProjectElement *firstChild(ProjectElement *element) override { return element->firstChild(); }
    ProjectElement *nextSibling(ProjectElement *element) override { return element->nextSibling(); }
    QString filePath(ProjectElement *file) override
    {
        file->checkDoFileStuff();
        return file->fileInfo().absoluteFilePath();
    }
    QString projectDirectory(ProjectElement *element) override
    {
        ProjectElement *project = element;
        while (project && project->kind() != ProjectElement::Project && project->kind() != ProjectElement::Solution)
            project = project->parent();
        if (!project || !projectSystem)
            return QString();
        const QString macros = MacroSystem::MacroMap(buildSystem ? buildSystem->macros(project, buildConfiguration())
                                                                 : MacroSystem::MacroMap())
                                   .value(QStringLiteral("ProjectDir"));
        return macros.isEmpty() ? QFileInfo(projectSystem->solutionFilePath().osPathQString()).absolutePath() : macros;
    }
    // What the preprocessing step of the rules would pass the compiler: its -D, -U, -I and
    // -isystem options (each with its argument when that is a word of its own), in order.
    QStringList preprocessorOptions(ProjectElement *element, const QString &configuration) override
    {
        if (!buildSystem)
            return {};
        CommandLineBuilder recorder;
        buildSystem->preprocess(element, configuration, &recorder);
        QStringList options;
        const QStringList &words = recorder.command();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString &w = words.at(i);
            const bool split = w == QLatin1String("-D") || w == QLatin1String("-U") || w == QLatin1String("-I") ||
                               w == QLatin1String("-isystem");
            if (split && i + 1 < words.size()) {
                options << w << words.at(++i);
            } else if (w.startsWith(QLatin1String("-D")) || w.startsWith(QLatin1String("-U")) ||
                       w.startsWith(QLatin1String("-I")) || w.startsWith(QLatin1String("-isystem"))) {
                options << w;
            }
        }
        return options;
    }
    QMap<QString, QString> buildMacros(ProjectElement *element, const QString &configuration) override
    {
        QMap<QString, QString> out;
        if (buildSystem) {
            const MacroSystem::MacroMap macros = buildSystem->macros(element, configuration);
            for (auto it = macros.cbegin(); it != macros.cend(); ++it)
                out.insert(it.key(), it.value());
        }
        return out;
    }
    ProjectElement *selectedElement() override
    {
        ProjectWindow *w = explorer();
        return w && projectSystem && projectSystem->haveSolution() ? w->selectedElement() : nullptr;
    }
    QString buildConfiguration() override { return ombrelWindow ? ombrelWindow->buildConfiguration() : QString(); }
    BuildLogInterface *createToolLog(const QString &caption) override
    {
        if (!ombrelWindow)
            return nullptr;
        if (outputWindow())
            if (auto *existing = qobject_cast<BuildLog *>(outputWindow()->find(caption)))
                return existing;
        auto *log = new BuildLog(nullptr, "#Tool_Log");
        log->setParser(new GCCDiagnosticParser());
        log->echoToErrorsWindow(true);
        ombrelWindow->addBuildLog(log, caption, nullptr);
        return log;
    }
    void showOutputTab(const QString &caption) override
    {
        if (!outputWindow())
            return;
        outputWindow()->showTab(caption);
        if (ombrelWindow)
            ombrelWindow->showWindow(outputWindow());
    }
    void openTextFile(const QString &path) override
    {
        if (ombrelWindow)
            ombrelWindow->openTextFile(Path(path), Edit::Writable);
    }
    void openBinaryFile(const QString &path) override
    {
        if (ombrelWindow)
            ombrelWindow->openBinaryFile(Path(path), Edit::Writable);
    }
    void openNewsWindow(const Bookmark &bookmark) override
    {
        if (ombrelWindow)
            ombrelWindow->linkClicked(bookmark);
    }
} projectTools;

Edit *documentOf(QWidget *window)
{
    return window ? OmbrelWindow::asDocument(window) : nullptr;
}

// The window selector (Ctrl+Tab) and the Windows window list the main window's documents.
struct DocumentLists : WindowSelectorServices, WindowsWindowServices
{
    QList<QWidget *> editWindowOrder() override
    {
        QList<QWidget *> documents;
        if (ombrelWindow)
            for (QWidget *w : ombrelWindow->editWindowOrder())
                if (documentOf(w))
                    documents << w;
        return documents;
    }
    void focusWindow(QWidget *window) override
    {
        if (ombrelWindow && window)
            ombrelWindow->focusWindow(window);
    }
    QStringList fileKindFilters() override { return filterGroupManager ? filterGroupManager->filters() : QStringList(); }

    QList<QWidget *> editorList() override { return ombrelWindow ? ombrelWindow->documentWindows() : QList<QWidget *>(); }
    QWidget *currentEditor() override
    {
        QWidget *w = ombrelWindow ? ombrelWindow->currentWidget(true) : nullptr;
        return documentOf(w) ? w : nullptr;
    }
    void focusEdit(QWidget *editor) override { focusWindow(editor); }
    QString filePath(QWidget *editor) override
    {
        Edit *e = documentOf(editor);
        return e ? OmbrelWindow::pathOf(e).osPathQString() : QString();
    }
    bool modified(QWidget *editor) override
    {
        Edit *e = documentOf(editor);
        return e && e->modified();
    }
    int lineCount(QWidget *editor) override
    {
        auto *code = qobject_cast<CodeEdit *>(editor);
        return code ? int(code->lines().size()) : -1;
    }
    qint64 sizeInBytes(QWidget *editor) override
    {
        if (auto *code = qobject_cast<CodeEdit *>(editor)) {
            qint64 bytes = 0;
            for (const QString &line : code->lines())
                bytes += line.toUtf8().size() + 1;
            return bytes;
        }
        const QFileInfo file(filePath(editor));
        return file.isFile() ? file.size() : 0;
    }
    bool save(QWidget *editor) override
    {
        Edit *e = documentOf(editor);
        if (auto *code = dynamic_cast<CodeEdit *>(e))
            return code->save();
        if (auto *binary = dynamic_cast<BinaryEdit *>(e))
            return binary->save();
        return e != nullptr;
    }
    bool close(QWidget *editor) override { return ombrelWindow && ombrelWindow->closeWindows({editor}); }
    QString fileKindOf(const QString &extension) override
    {
        return filterGroupManager ? filterGroupManager->matchExtension(extension) : QStringLiteral("(Other Files)");
    }
} documentLists;

// The bookmarks window finds the editors its bookmarks are in.
struct BookmarkEditors : BookmarksWindowServices
{
    CodeEdit *findEdit(const Path &file) override
    {
        return ombrelWindow ? ombrelWindow->findOpenFile(file, CodeEdit::TextKind) : nullptr;
    }
    CodeEdit *currentCodeEditor() override { return ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr; }
} bookmarkEditors;

// The address field shows the disk explorer's icons of the files it completes and runs an
// entered line in the Forth console's interpreter (an error goes to the status bar).
struct AddressField : AddressFieldServices
{
    QPixmap filePresentationPixmap(const QFileInfo &file) override
    {
        const QPixmap *p = DiskExplorerWindow::getFilePresentationPixmap(file, 4 | 8);
        return p ? *p : QPixmap();
    }
    void runForthLine(const QByteArray &line) override
    {
        // The Forth console is a page of the script console, under the main window.
        FSConsole *console = ombrelWindow ? ombrelWindow->findChild<FSConsole *>() : nullptr;
        if (!console)
            return;
        const QString error = console->oneLiner(QString::fromLatin1(line));
        if (!error.isEmpty() && ombrelWindow)
            ombrelWindow->showError(error);
    }
} addressField;

QStringList historyPaths(HistoryManager *store)
{
    QStringList paths;
    if (store)
        for (const Bookmark &b : store->history(Bookmark::LastVisited, 200))
            paths << b.path().osPathQString();
    return paths;
}

// What the quick-open places read of the main window.
struct WindowPlaces : PlaceServices
{
    ProjectElement *activeProjectElement() const override
    {
        return mainwindow::windowPeers()->activeProjectElement();
    }
    QStringList fileHistory() const override
    {
        return historyPaths(ombrelWindow ? ide::history::store("fileHistory") : nullptr);
    }
    QStringList projectHistory() const override
    {
        return historyPaths(ombrelWindow ? ide::history::store("projectHistory") : nullptr);
    }
    QList<OpenDocument> openDocuments() const override
    {
        QList<OpenDocument> documents;
        if (!ombrelWindow)
            return documents;
        for (QWidget *w : ombrelWindow->editWindowOrder()) {
            auto *code = qobject_cast<CodeEdit *>(w);
            if (!code || code->filePath().isEmpty())
                continue;
            OpenDocument d;
            d.fileName = code->filePath().fileName();
            d.canonicalPath = code->filePath().canonicalPathQString();
            d.hasIcon = !code->windowIcon().isNull();
            documents << d;
        }
        return documents;
    }
    QString buildConfiguration() const override { return ombrelWindow ? ombrelWindow->buildConfiguration() : QString(); }
    QMap<QString, QString> buildMacros(ProjectElement *element, const QString &configuration) const override
    {
        return projectTools.buildMacros(element, configuration);
    }
} windowPlaces;

FileDialog *windowFileDialog()
{
    return ombrelWindow ? ombrelWindow->fileDialog() : nullptr;
}

// A file question through the window's file dialog (its filters and last directory); a
// start text names the directory and the proposed file.
QString askWindowFile(bool save, const QString &start, const QString &caption, const QString &okText)
{
    FileDialog *dialog = windowFileDialog();
    const QFileInfo at(start);
    const QString directory = start.isEmpty() ? QString() : (at.isDir() ? at.absoluteFilePath() : at.absolutePath());
    const QString file = at.isDir() ? QString() : at.fileName();
    if (!dialog) {
        FileDialog plain(ombrelWindow);
        return plain.getFileName(!save, save, directory, file, caption, okText);
    }
    return dialog->getFileName(!save, save, directory, file, caption, okText);
}

// The ELF object and executable files: Disassemble (their default) opens the read-only listing
// of the file, or brings forward the one already open; Run is the main window's.
struct ElfFiles : FileTypeHandler
{
    bool onFileDisassemble(FileType *, const Path &path, ProjectFile *) override
    {
        if (!ombrelWindow)
            return false;
        if (CodeEdit *open = ombrelWindow->findOpenFile(path, CodeEdit::DisassemblyKind)) {
            ombrelWindow->focusWindow(open);
            return true;
        }
        auto *view = new ElfDisassemblyCodeEdit(ombrelWindow, path, elfViewFlags);
        view->generate(true);
        view->setWindowTitle(path.fileName());
        ombrelWindow->addWindow(view);
        return true;
    }
    bool onFileRun(FileType *type, const Path &path, ProjectFile *file) override
    {
        return ombrelWindow && ombrelWindow->onFileRun(type, path, file);
    }
    // The listing window closes destructively, as the load files' listings do.
    static constexpr unsigned elfViewFlags = 0x10000;
} elfFiles;

// A setting's extensions, separated by ";", or the default when the setting is not there.
QStringList extensionSetting(const char *key, const char *fallback)
{
    const PropertyValue *value = EnvironmentSettings::findProperty(QString::fromLatin1(key));
    const QString text = value && !value->propertyValue().isEmpty() ? value->propertyValue() : QString::fromLatin1(fallback);
    return text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The code sections of a listing: the debugger's disassembler from the section's start, with
// its symbols as labels.
void disassembleSection(ElfDwarfFile *file, ElfSection *section, QStringList &lines, FileMappings *mappings)
{
    auto *arm = dynamic_cast<ARMDebugger *>(debugger);
    if (!arm || !file || !section || !section->header || !section->data || section->header->sh_size == 0)
        return;
    // Outside a debug session the debugger takes the active project's architecture and core
    // (Thumb-2 of a Cortex-M); a session keeps the one it started with.
    const RunState state = ombrelWindow ? ombrelWindow->state() : Idle;
    if (state != Running && state != Stopped)
        if (ProjectElement *project = mainwindow::windowPeers()->activeProjectElement())
            arm->syncSettingsWithProject(project, ombrelWindow->buildConfiguration());
    const Elf32_Shdr *h = section->header;
    // The disassembler may read a word past the last instruction.
    QByteArray bytes(reinterpret_cast<const char *>(section->data), int(h->sh_size));
    bytes.append(QByteArray(4, 0));
    arm->disassemble(file, section, h->sh_addr, h->sh_addr + h->sh_size - 1,
                     reinterpret_cast<const unsigned char *>(bytes.constData()), 1, file->elfFile->endian(), QString(),
                     lines, mappings, true, false, false);
}

// A program being debugged asks to run a command on this computer: the user decides, No being
// the default (and the answer when the box is closed).
bool askSystemCall(const QString &command)
{
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, ombrelWindow, QString::fromLatin1(Get_OMBREL_BRANDING()),
        QStringLiteral("Target system call"),
        QStringLiteral("The program being debugged asks to run this command on the host:\n\n%1\n\nRun it?")
            .arg(command.isEmpty() ? QStringLiteral("(the command interpreter)") : command),
        OmbrelDialog::Yes, OmbrelDialog::No | OmbrelDialog::Default | OmbrelDialog::Escape);
    return answer == OmbrelDialog::Yes;
}

} // namespace

void installEditorServices(ServiceScope &scope)
{
    // The go-to-method and go-to-include choosers go through the window's go-to, which keeps
    // the place left in the navigation history; an include line is looked up by the build
    // rules of the element selected in the project explorer first.
    CodeEditFindMethodDialog::setNavigator([](const Bookmark &place, const QString &mark) {
        if (ombrelWindow)
            ombrelWindow->goToBookmarkWithSnapback(place, mark);
    });
    CodeEditFindMethodDialog::setIncludeResolver([](bool system, const QString &name, const Path &) -> QString {
        ProjectWindow *window = explorer();
        ProjectElement *element = window && projectSystem && projectSystem->haveSolution() ? window->selectedElement()
                                                                                           : nullptr;
        if (!element || !buildSystem || !ombrelWindow)
            return QString();
        return buildSystem->findIncludeFile(system, name, element, ombrelWindow->buildConfiguration());
    });
    scope.atEnd([] {
        CodeEditFindMethodDialog::setNavigator({});
        CodeEditFindMethodDialog::setIncludeResolver({});
    });
    // The tools that read sources line by line see the open editors' text, unsaved changes too.
    installOpenDocumentLines([](const Path &path) -> CodeEdit * {
        return ombrelWindow ? ombrelWindow->findOpenFile(path, CodeEdit::TextKind) : nullptr;
    });
    scope.atEnd([] { installOpenDocumentLines({}); });
    // Save As and Insert File ask through the window's file dialog.
    CodeEdit::setFileDialogs(
        [](QWidget *, const QString &start) {
            return askWindowFile(true, start, QStringLiteral("Save File As"), QStringLiteral("Save"));
        },
        [](QWidget *, const QString &start) {
            return askWindowFile(false, start, QStringLiteral("Insert File"), QStringLiteral("Insert"));
        });
    scope.atEnd([] { CodeEdit::setFileDialogs({}, {}); });
    scope.set(bookmarksWindowServices, &bookmarkEditors);
}

void installWindowProviders(ServiceScope &scope)
{
    scope.set(buildLogServices, &buildLogWindows);
    scope.set(toolServices, &projectTools);
    scope.set(windowSelectorServices, &documentLists);
    scope.set(windowsWindowServices, &documentLists);
    scope.set(addressFieldServices, &addressField);
    setPlaceServices(&windowPlaces);
    scope.atEnd([] { setPlaceServices(nullptr); });
    // Memory Usage shows the active project's executable (loaded when it is not yet).
    MemoryUsageWindow::setExecutableProvider([] {
        return ombrelWindow ? ombrelWindow->getCurrentExecutableObjectFileInterface(true) : nullptr;
    });
    scope.atEnd([] { MemoryUsageWindow::setExecutableProvider({}); });
    // The browse buttons of the file fields ask through the window's file dialog; folders
    // through the toolkit's folder chooser.
    FileSelectorComboBox::setBrowseDialog(
        [](QWidget *parent, FileSelectorComboBox::SelectionMode mode, const QString &start) {
            if (mode == FileSelectorComboBox::SelectDirectory)
                return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select Folder"), start);
            return askWindowFile(false, start, QStringLiteral("Select File"), QStringLiteral("Select"));
        });
    scope.atEnd([] { FileSelectorComboBox::setBrowseDialog({}); });
    // Go To Symbol searches the source navigator's database, brought up to date.
    GotoSymbolDialog::setDatabaseSource([]() -> SourceBrowserDatabase * {
        if (!sourceBrowserWindow())
            return nullptr;
        sourceBrowserWindow()->validate();
        return sourceBrowserWindow()->database();
    });
    scope.atEnd([] { GotoSymbolDialog::setDatabaseSource({}); });
    // The project outlines of the dialogs start at the explorer's selection.
    ProjectOutlineListView::setSelectedElementSource([]() -> ProjectElement * {
        ProjectWindow *w = explorer();
        return w ? w->selectedElement() : nullptr;
    });
    scope.atEnd([] { ProjectOutlineListView::setSelectedElementSource({}); });
    TargetIOServer::setSystemCallQuestion(&askSystemCall);
    scope.atEnd([] { TargetIOServer::setSystemCallQuestion({}); });
    // The disk explorer shows the window's file-type icons and opens files in the window.
    scope.set(DiskExplorerWindow::fileTypes, ombrelWindow ? &ombrelWindow->fileTypes() : nullptr);
    scope.hook(DiskExplorerWindow::openFileHandler, [](const Path &path) {
        if (ombrelWindow)
            ombrelWindow->openFile(path, Edit::Writable);
    });
    // External tools of the tools menu run as processes with their output in a log.
    installExternalToolMaker();
    scope.atEnd([] { externalToolMaker = {}; });
}

namespace {

// The explorer's active project (what the targets window syncs a connection with, and what the
// debug and build commands act on) and its selection, and the package system's install.
struct ProgramPeers : WindowPeers
{
    ProjectElement *activeProjectElement() override
    {
        return projectWindow ? projectWindow->getActiveProjectElement() : nullptr;
    }
    ProjectElement *selectedElement() override { return projectWindow ? projectWindow->selectedElement() : nullptr; }
    void installPackageFile(const QString &path, const QString &name) override
    {
        if (packageSystem)
            packageSystem->installPackage(path, name, true);
    }
};

ProgramPeers programPeers;

} // namespace

void installPeerHooks(ServiceScope &scope)
{
    setWindowPeers(&programPeers);
    scope.takeOutAtEnd(&programPeers, windowPeers, setWindowPeers);
}

namespace {

// The window's file dialog, which the file types' filters go to while the window is built
// (before the window answers for its dialog), its find-in-files dialog and the update icons.
struct ProgramMakers : WindowMakers
{
    QPointer<FileDialog> madeFileDialog;

    void createDialogs(OmbrelWindow *window) override
    {
        auto *files = new FileDialog(window, "FileDialog");
        madeFileDialog = files;
        window->setFileDialog(files);
        window->setFindFilesDialog(new FindFilesDialog(window));
    }
    void addFileDialogFilter(const QString &patterns, const QString &description, bool isDefault) override
    {
        if (!madeFileDialog)
            return;
        madeFileDialog->addFilter(patterns, description);
        if (isDefault)
            madeFileDialog->setDefaultFilter(patterns);
    }
    QWidget *makeReleaseUpdateIcon(QWidget *statusBar) override
    {
        return new ReleaseUpdateIcon(statusBar, [](const QString &url) {
            if (ombrelWindow)
                ombrelWindow->linkClicked(url);
        });
    }
    QWidget *makePackageUpdateIcon(QWidget *statusBar) override
    {
        return new PackageUpdateIcon(statusBar, [] {
            if (ombrelWindow)
                ombrelWindow->updatePackages();
        });
    }
};

ProgramMakers programMakers;

} // namespace

void installWindowMakers(ServiceScope &scope)
{
    setWindowMakers(&programMakers);
    scope.takeOutAtEnd(&programMakers, windowMakers, setWindowMakers);
}

void installElfViews(ServiceScope &scope)
{
    if (!ombrelWindow)
        return;
    const ElfFileTypes::Registration r = ElfFileTypes::registerTypes(
        ombrelWindow->fileTypes(),
        extensionSetting(ElfFileTypes::objectExtensionsKey, ElfFileTypes::defaultObjectExtensions),
        extensionSetting(ElfFileTypes::executableExtensionsKey, ElfFileTypes::defaultExecutableExtensions), &elfFiles);
    if (filterGroupManager)
        for (const QString &group : r.filterGroups)
            filterGroupManager->addGroup(group, 0);
    if (FileDialog *dialog = windowFileDialog())
        for (const auto &[title, patterns] : r.dialogFilters)
            dialog->addFilter(patterns, title);
    ElfDisassemblyCodeEdit::setSectionDisassembler(&disassembleSection);
    scope.atEnd([] { ElfDisassemblyCodeEdit::setSectionDisassembler({}); });
}

} // namespace mainwindow
