// The main window's answers to the lower layers' service interfaces: the load-file views, the
// record icons and the start page ask through these whichever window ombrelWindow holds at the
// time; the start-up installs them as the part "main window hosts".
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "foundation/ServiceScope.h"

#include "expr/gui/LoadFileViewHost.h"
#include "foundation/gui/BookmarkIcons.h"
#include "ide/dialogs/FontDialog.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/HistoryWindow.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ide/toolwindows/DiskExplorerWindow.h"
#include "project/FilterGroupManager.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "script/gui/ScriptSystemHost.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

namespace {

struct MainWindowViewHost : LoadFileViewHost
{
    QWidget *window() override { return ombrelWindow; }
    CodeEdit *findOpenFile(const Path &path, CodeEdit::Kind kind) override
    {
        return ombrelWindow ? ombrelWindow->findOpenFile(path, kind) : nullptr;
    }
    void focusWindow(QWidget *window) override
    {
        if (ombrelWindow)
            ombrelWindow->focusWindow(window);
    }
    void addWindow(QWidget *window) override
    {
        if (ombrelWindow)
            ombrelWindow->addWindow(window);
    }
    // Only the ARM main window has a disassembler.
    bool thumbCode(const LoadFileSections &sections) override
    {
        auto *arm = qobject_cast<ARMDravoOmbrelWindow *>(ombrelWindow);
        return arm && arm->thumbCode(sections);
    }
    void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, bool thumb, QStringList &lines,
                     FileMappings *mappings) override
    {
        if (auto *arm = qobject_cast<ARMDravoOmbrelWindow *>(ombrelWindow))
            arm->disassemble(address, length, bytes, thumb, lines, mappings);
    }
} mainWindowViewHost;

struct MainWindowIcons : BookmarkIconServices
{
    const QPixmap *fillPixmap(GradientFill::Fill fill) override
    {
        return OmbrelLinearGradient::toolbuttonPixmap(fill);
    }
    const QPixmap *fileTypePixmap(const Path &path) override
    {
        if (!ombrelWindow)
            return nullptr;
        const FileType *type = ombrelWindow->fileTypes().getFileType(path);
        return type ? type->pixmap() : nullptr;
    }
} mainWindowIcons;

// Script runs: the main window parents their message boxes and installs their host objects.
struct MainWindowScriptHost : ScriptSystemHost
{
    QWidget *messageParent() override { return ombrelWindow; }
    void installScriptObjects(ESContext *context, ScriptHostClasses &classes) override
    {
        if (ombrelWindow)
            ombrelWindow->installScriptObjects(context, classes);
        else
            installStandardScriptObjects(context, classes);
    }
} mainWindowScriptHost;

// The widget kit's parent window; perspectives and the active build configuration are not
// kept by the main window yet, so the kit's defaults stand.
struct MainWindowToolkit : ToolkitWindowServices
{
    QObject *window() override { return ombrelWindow; }
    QString activePerspective() const override { return QStringLiteral("Standard"); }
    QString buildConfiguration() const override { return QString(); }
} mainWindowToolkit;

// The project model as the choosers and the address field see it.
struct ProjectModelToolkit : ToolkitProjectServices
{
    QStringList configurations(ProjectElement *element, int flags) const override
    {
        return projectSystem ? projectSystem->configurations(element, flags) : QStringList{QStringLiteral("Common")};
    }
    bool haveSolution() const override { return projectSystem && projectSystem->haveSolution(); }
    void forEachSolutionFile(const std::function<void(const QString &, const QString &)> &visit) const override
    {
        if (haveSolution())
            walk(projectSystem->solutionElement(), visit);
    }
    QStringList allExtensions() const override { return FilterGroupManager::allExtensions(); }

    // The element and its following siblings, depth first; nothing below a configuration.
    static void walk(ProjectElement *element, const std::function<void(const QString &, const QString &)> &visit)
    {
        for (; element; element = element->nextSibling()) {
            if (element->kind() == ProjectElement::Configuration)
                continue;
            if (element->kind() == ProjectElement::File) {
                element->checkDoFileStuff();
                visit(element->fileInfo().filePath(), element->fileInfo().fileName());
            }
            walk(element->firstChild(), visit);
        }
    }
} projectModelToolkit;

// The bookmarks window's view of the open editors: the one of a file, and the one in front.
struct MainWindowBookmarks : BookmarksWindowServices
{
    CodeEdit *findEdit(const Path &file) override
    {
        return ombrelWindow ? ombrelWindow->findOpenFile(file, CodeEdit::TextKind) : nullptr;
    }
    CodeEdit *currentCodeEditor() override { return ombrelWindow ? ombrelWindow->currentCodeEditor(1) : nullptr; }
} mainWindowBookmarks;

// The start page's histories are the stores the window was built with; its links and buttons
// run the window's own commands, and its "manage" links bring the window of the store to front.
struct MainWindowDashboard : DashboardHost
{
    HistoryManager *projectHistory() const override { return ide::history::store("projectHistory"); }
    HistoryManager *favoritesHistory() const override { return ide::history::store("favoritesHistory"); }
    HistoryManager *rssHistory() const override { return ide::history::store("rssHistory"); }
    HistoryManager *packageHistory() const override { return ide::history::store("packageHistory"); }
    void installPackages() override { run(&OmbrelWindow::installPackages); }
    void viewPackages() override { run(&OmbrelWindow::viewPackages); }
    void updatePackage(const QString &name) override
    {
        if (ombrelWindow)
            ombrelWindow->updatePackage(name);
    }
    void updatePackages() override { run(&OmbrelWindow::updatePackages); }
    void managePackages() override { run(&OmbrelWindow::managePackages); }
    void openSolution() override { run(&OmbrelWindow::fileOpenSolutionClicked); }
    void newProject() override { run(&OmbrelWindow::newProject); }
    void updateFeeds() override { run(&OmbrelWindow::updateFeeds); }
    void manageProjects() override { focusWindowOf(projectHistory()); }
    void manageFeeds() override { focusWindowOf(favoritesHistory()); }

    static void run(void (OmbrelWindow::*command)())
    {
        if (ombrelWindow)
            (ombrelWindow->*command)();
    }
    static void focusWindowOf(HistoryManager *store)
    {
        if (!ombrelWindow || !store)
            return;
        for (HistoryWindow *window : ombrelWindow->findChildren<HistoryWindow *>())
            if (window->store() == store) {
                ombrelWindow->focusWindow(window);
                return;
            }
    }
} mainWindowDashboard;

} // namespace

namespace mainwindow {

void installWindowHosts(ServiceScope &scope)
{
    scope.set(loadFileViewHost, &mainWindowViewHost);
    scope.set(bookmarkIconServices, &mainWindowIcons);
    scope.set(scriptSystemHost, &mainWindowScriptHost);
    scope.set(toolkitWindowServices, &mainWindowToolkit);
    scope.set(toolkitProjectServices, &projectModelToolkit);
    scope.set(bookmarksWindowServices, &mainWindowBookmarks);
    setDashboardHost(&mainWindowDashboard);
    scope.takeOutAtEnd(&mainWindowDashboard, dashboardHost, setDashboardHost);
    // A file double-clicked in the disk explorer opens as any file does.
    scope.hook(DiskExplorerWindow::openFileHandler, [](const Path &path) {
        if (ombrelWindow)
            ombrelWindow->openFile(path, Edit::ModState());
    });
    // The font settings are chosen with the IDE's font dialog (fixed-pitch families only for
    // the source fonts).
    PropertyListViewItem::setFontChooser([](bool *ok, const QFont &initial, bool fixedPitch, QWidget *parent) {
        return FontDialog::getFont(ok, initial, fixedPitch, parent);
    });
    scope.atEnd([] { PropertyListViewItem::setFontChooser({}); });
}

} // namespace mainwindow
