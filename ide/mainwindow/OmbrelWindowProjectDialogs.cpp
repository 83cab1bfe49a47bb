// The project commands that open the wizards and the project dialogs: new projects and files,
// the project manager's pages, batch builds and opening a file of the solution; and what those
// dialogs ask of the window.
#include "ide/mainwindow/OmbrelWindow.h"

#include "ide/dialogs/BatchBuildConfigurationsDialog.h"
#include "ide/dialogs/MacroDialog.h"
#include "ide/dialogs/NewFileDialog.h"
#include "ide/dialogs/NewProjectDialog.h"
#include "ide/dialogs/ProjectManagerDialog.h"
#include "ide/dialogs/ProjectOpenDialog.h"
#include "ide/dialogs/WizardServices.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "project/ProjectSystem.h"

#include <QPointer>

namespace {

// The wizards close the solution, read and set the configuration, open files and record new
// solutions through the window.
class WindowWizardServices : public WizardServices
{
public:
    explicit WindowWizardServices(OmbrelWindow *window) : m_window(window) {}
    bool closeSolution(const QString &caption) override
    {
        return m_window ? m_window->closeSolution(caption) : WizardServices::closeSolution(caption);
    }
    void reopenSolution(const QString &path) override
    {
        if (m_window)
            m_window->openSolution(path);
    }
    QString buildConfiguration() const override
    {
        return m_window ? m_window->buildConfiguration() : WizardServices::buildConfiguration();
    }
    void setBuildConfiguration(const QString &name) override
    {
        if (m_window)
            m_window->setBuildConfiguration(name);
    }
    void openFile(const QString &path) override
    {
        if (m_window)
            m_window->openFile(Path(path), Edit::ModState());
    }
    void recordSolution(const QString &path, const QString &title) override
    {
        OmbrelWindow::recordVisit("projectHistory", Bookmark(Path(path), -1, -1, title));
    }

private:
    QPointer<OmbrelWindow> m_window;
};

ProjectItem *itemOf(ProjectElement *element)
{
    return projectWindow && element ? projectWindow->findNode(element) : nullptr;
}

} // namespace

void OmbrelWindow::installWizardServices()
{
    static std::unique_ptr<WindowWizardServices> services;
    services = std::make_unique<WindowWizardServices>(this);
    setWizardServices(services.get());
}

void OmbrelWindow::newProject()
{
    if (NewProjectDialog::run(this, false))
        refreshState();
}

void OmbrelWindow::addNewProjectToSolution()
{
    if (NewProjectDialog::run(this, true))
        refreshState();
}

void OmbrelWindow::loadAndInstall()
{
    // Installing copies a project's output onto a file system the target keeps, beyond loading
    // it into memory (Debug's Load does that); no target kind of this system keeps one, so the
    // command says so instead of doing nothing.
    showMessage(QStringLiteral("Load And Install: no target here has a file system to install onto"));
}

void OmbrelWindow::newFile()
{
    NewFileDialog::run(this, itemOf(selectedProjectElement()));
}

void OmbrelWindow::addNewFileToActiveProject()
{
    addNewFile(itemOf(activeElement()));
}

void OmbrelWindow::addNewFileToSelection()
{
    addNewFile(projectWindow ? projectWindow->selectedItem() : nullptr);
}

void OmbrelWindow::addNewFile(ProjectItem *item)
{
    NewFileDialog::run(this, item);
}

void OmbrelWindow::addExistingFileToActiveProject()
{
    addExistingFile(itemOf(activeElement()));
}

void OmbrelWindow::addExistingFileToSelection()
{
    addExistingFile(projectWindow ? projectWindow->selectedItem() : nullptr);
}

void OmbrelWindow::addExistingFile(ProjectItem *item)
{
    if (!item || !item->element() || !projectWindow || !projectSystem)
        return;
    const QStringList files = selectFiles(projectSystem->defaultFileLocation(item->element()), QString(),
                                          QStringLiteral("Add Existing Items"), QStringLiteral("Add"));
    for (const QString &file : files)
        projectWindow->addFile(item, file);
    // New files show their source-control status.
    if (!files.isEmpty() && projectWindow->sourceControlOpen())
        projectWindow->refresh();
}

void OmbrelWindow::viewProjectMacrosClicked()
{
    MacroDialog dialog(this);
    runDialog(dialog);
}

void OmbrelWindow::openProjectManager(int page)
{
    ProjectElement *project = activeElement();
    if (!project || !projectSystem || !projectSystem->haveSolution())
        return;
    const QString configuration = buildConfiguration();
    if (ProjectManagerDialog::run(this, project, ProjectManagerDialog::DialogPage(page)))
        // A configuration may have been renamed or removed: the combo is filled again.
        setBuildConfiguration(configuration);
}

void OmbrelWindow::viewProjectPropertiesClicked()
{
    openProjectManager(ProjectManagerDialog::Properties);
}

void OmbrelWindow::viewProjectConfigurationsClicked()
{
    openProjectManager(ProjectManagerDialog::Configurations);
}

void OmbrelWindow::viewProjectDependenciesClicked()
{
    openProjectManager(ProjectManagerDialog::Dependencies);
}

void OmbrelWindow::toolBatchBuildConfigurationsClicked()
{
    if (projectSystem && projectSystem->haveSolution())
        BatchBuildConfigurationsDialog::run(this);
}

void OmbrelWindow::openFromSolutionClicked()
{
    ProjectOpenDialog::run(this);
}
