// The main window's build commands: build, rebuild, clean, export and preprocess of the solution,
// the active project and the selection, with the result in the build log and the memory
// summary after a link.
#include "ide/mainwindow/OmbrelWindow.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/StandardBuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/OmbrelBuilder.h"
#include "foundation/Release.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/core/Edit.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/history/ErrorsWindow.h"
#include "ide/mainwindow/core/BuildCommands.h"
#include "ide/mainwindow/core/ExportBuilder.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

bool setting(EnvironmentPropertyValue *value, bool fallback)
{
    return value ? value->toBool() : fallback;
}

} // namespace

BuildLog *OmbrelWindow::mainBuildLog() const
{
    return ::buildLog;
}

bool OmbrelWindow::build(int command)
{
    return build(command, true);
}

bool OmbrelWindow::build(int command, bool summary)
{
    if (!checkNotDebugging())
        return false;
    if (command < 0 || command >= buildcommands::commandCount)
        return false;
    const buildcommands::Command &c = buildcommands::commands()[size_t(command)];
    ProjectElement *element = nullptr;
    switch (c.element) {
    case buildcommands::Element::Solution:
        element = projectSystem ? projectSystem->solutionElement() : nullptr;
        break;
    case buildcommands::Element::ActiveProject:
        if (projectWindow)
            element = projectWindow->getActiveProjectElement();
        else if (MainWindowHooks::activeProjectElement)
            element = MainWindowHooks::activeProjectElement();
        break;
    case buildcommands::Element::Selection:
        if (projectWindow)
            element = projectWindow->selectedElement();
        else if (MainWindowHooks::selectedElement)
            element = MainWindowHooks::selectedElement();
        break;
    }
    switch (c.work) {
    case buildcommands::Work::Build:
        return build(QString(), element, c.batch, c.removeOutputs, c.force, c.dependencies, c.children,
                     c.summaryAsPassed && summary);
    case buildcommands::Work::Clean:
        if (c.cleanInformation && projectWindow && element)
            projectWindow->cleanInformation(element);
        clearAndShowBuildLog();
        if (c.groupTitle && mainBuildLog())
            mainBuildLog()->beginGroup(QString::fromLatin1(c.groupTitle), buildcommands::cleanGroupFlags);
        clean(QString(), element, c.batch, c.dependencies);
        if (c.groupTitle && mainBuildLog())
            mainBuildLog()->endGroup(QString());
        return true;
    case buildcommands::Work::Export:
        exportBuild(element, c.batch);
        return true;
    }
    return false;
}

void OmbrelWindow::buildActiveProject()
{
    if (::actions && ::actions->buildCommand(7)->isEnabled())
        build(7, true);
}

void OmbrelWindow::buildAndRun()
{
    if (build(7, false))
        debugExecute(projectWindow ? projectWindow->getActiveProjectElement()
                                   : (MainWindowHooks::activeProjectElement ? MainWindowHooks::activeProjectElement()
                                                                            : nullptr),
                     buildConfiguration());
}

void OmbrelWindow::buildAndDebug()
{
    if (build(7, false))
        startDebugging(projectWindow ? projectWindow->getActiveProjectElement()
                                     : (MainWindowHooks::activeProjectElement ? MainWindowHooks::activeProjectElement()
                                                                              : nullptr),
                       buildConfiguration(), 3);
}

bool OmbrelWindow::build(const QString &title, ProjectElement *element, bool batch, bool removeOutputs, bool force,
                         bool dependencies, bool children, bool summary, const QString &configuration)
{
    const QDateTime startTime = QDateTime::currentDateTime();
    if (!projectSystem || !projectSystem->haveSolution() || !element || !::buildSystem)
        return false;
    if (m_state == Running || m_state == Stopped) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("Build cancelled"), QStringLiteral("You cannot build while debugging."),
                                OmbrelDialog::Ok);
        return false;
    }
    if (!saveAll())
        return false;
    if (setting(environment ? environment->buildSaveProjectFileOnBuild : nullptr, true) && projectWindow
        && !projectWindow->saveSolution())
        return false;

    BuildLog *log = mainBuildLog();
    if (log)
        log->clear();
    if (setting(environment ? environment->showTranscriptOnBuild : nullptr, true) && outputWindow) {
        outputWindow->showTab(QStringLiteral("&Transcript"));
        showWindow(outputWindow, false);
    }
    if (projectWindow)
        projectWindow->archiveStatistics();
    if (!title.isEmpty() && log)
        log->beginGroup(title, buildcommands::titledBuildGroupFlags);
    setState(Building);

    buildcommands::BuildSettings settings;
    settings.showBuildInformation = setting(environment ? environment->buildShowBuildInformation : nullptr, false);
    settings.keepGoingOnError = setting(environment ? environment->buildKeepGoingOnError : nullptr, false);
    const int flags = buildcommands::buildFlags(removeOutputs, force, children, settings);
    int result;
    {
        OmbrelBuilder builder(log);
        result = ::buildSystem->build(element, configuration.isEmpty() ? buildConfiguration() : configuration, &builder,
                                      flags, dependencies, batch);
    }
    if (!title.isEmpty() && log)
        log->endGroup(QString());
    if (log) {
        log->setImmediateUpdate(true);
        switch (result) {
        case BuildSystem::Terminated:
        case BuildSystem::Failed:
            log->addError(BuildSystem::resultText(result), buildcommands::failureLineFlags);
            break;
        case BuildSystem::Complete:
            log->addSuccess(BuildSystem::resultText(result), buildcommands::completeLineFlags, startTime,
                            log->taskListView()->topLevelItemCount());
            break;
        default:
            log->addSuccess(BuildSystem::resultText(result), buildcommands::upToDateLineFlags);
            break;
        }
    }

    // The editors show what the build found (diagnostic marks) and files it rewrote.
    for (OmbrelCodeEdit *editor : findChildren<OmbrelCodeEdit *>())
        if (!qobject_cast<DisassemblyCodeEdit *>(editor))
            editor->updateAfterBuild();
    refreshEditors();
    if (result == BuildSystem::Complete)
        invalidateCurrentExecutable();
    if ((result == BuildSystem::UpToDate || result == BuildSystem::Complete) && summary)
        showBuildSummary();
    emit message(BuildSystem::resultText(result));
    m_builtOk = result == BuildSystem::UpToDate || result == BuildSystem::Complete;
    setState(Idle);

    m_locateTarget = outputWindow;
    if (result == BuildSystem::Failed) {
        if (log)
            log->top();
        if (setting(environment ? environment->buildFindErrorAfterBuild : nullptr, true)) {
            if (setting(environment ? environment->buildShowErrorWindowOnBuildError : nullptr, false) && errorsWindow) {
                m_locateTarget = errorsWindow->locateInterface();
                showWindow(errorsWindow, false);
                errorsWindow->firstError();
            } else if (outputWindow) {
                outputWindow->locateNext();
            }
        }
    }
    if (projectWindow)
        projectWindow->refresh();
    return result == BuildSystem::UpToDate || result == BuildSystem::Complete;
}

void OmbrelWindow::forgetBuildResults()
{
    m_builtOk = false;
    // The log's clearing empties the Error List with it.
    if (BuildLog *log = mainBuildLog())
        log->clear();
    setBuildErrorCounts(0, 0, 0);
    invalidateCurrentExecutable();
}

void OmbrelWindow::clean(const QString &, ProjectElement *element, bool batch, bool dependencies)
{
    if (!::buildSystem || !element)
        return;
    setState(Building);
    {
        OmbrelBuilder builder(mainBuildLog());
        ::buildSystem->build(element, buildConfiguration(), &builder, buildcommands::cleanFlags, dependencies, batch);
    }
    if (projectWindow && projectSystem)
        projectWindow->updateBuildStatii(projectSystem->solutionElement());
    // Its outputs are gone: nothing stands built.
    m_builtOk = false;
    setState(Idle);
}

QStringList OmbrelWindow::exportBuildLines(ProjectElement *element, bool batch)
{
    if (!::buildSystem || !element)
        return {};
    ExportBuilder builder(dynamic_cast<StandardBuildSystem *>(::buildSystem));
    ::buildSystem->build(element, buildConfiguration(), &builder, buildcommands::exportFlags, true, batch);
    return builder.lines();
}

void OmbrelWindow::exportBuild(ProjectElement *element, bool batch)
{
    if (!element)
        return;
    setState(Building);
    const QStringList lines = exportBuildLines(element, batch);
    if (OmbrelCodeEdit *editor = createNewTextEditor(QStringLiteral("File%1.txt")))
        editor->setText(lines.join(QLatin1Char('\n')));
    setState(Idle);
}

void OmbrelWindow::preprocess()
{
    saveAll();
    if (!::buildSystem)
        return;
    ProjectElement *element = projectWindow ? projectWindow->selectedElement()
                                            : (MainWindowHooks::selectedElement ? MainWindowHooks::selectedElement()
                                                                                : nullptr);
    if (!element)
        return;
    QString output;
    {
        OmbrelBuilder builder(mainBuildLog());
        output = ::buildSystem->preprocess(element, buildConfiguration(), &builder);
    }
    if (output.isEmpty())
        return;
    CodeEdit *editor = openTextFile(Path(output), Edit::ModState(1), QString(), QPixmap());
    if (!editor)
        return;
    // An editor that already showed an older output of the same file shows the new one.
    const Path file = editor->filePath();
    QDateTime kept;
    if (auto *edit = dynamic_cast<Edit *>(editor))
        kept = edit->fileTime();
    const QDateTime now = file.lastModified();
    if (kept.isValid() && now.isValid() && kept != now)
        editor->load(file);
}

bool OmbrelWindow::onFileRun(FileType *, const Path &, ProjectFile *file)
{
    return file != nullptr;
}

bool OmbrelWindow::onFileCompile(FileType *, const Path &, ProjectFile *file)
{
    return file != nullptr;
}

bool OmbrelWindow::onFileBuild(FileType *, const Path &, ProjectFile *file)
{
    return file != nullptr;
}
