// The main window's build commands: build, rebuild, clean, export and preprocess of the solution,
// the active project and the selection, with the result in the build log and the memory
// summary after a link.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/StandardBuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/OmbrelBuilder.h"
#include "buildsystem/gui/BuildRun.h"
#include "foundation/HException.h"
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
#include <memory>
#include <QFileInfo>
#include <QPointer>

namespace {

// Callers pass a null pointer when there is no environment, so a missing environment and a missing
// property both end in the fallback. The fallback is the option's default and differs between
// calls: true for saving the project file, false for keeping going after an error.
bool setting(EnvironmentPropertyValue *value, bool fallback)
{
    return value ? value->toBool() : fallback;
}

} // namespace

BuildLog *OmbrelWindow::mainBuildLog() const
{
    // May be null. Callers test it, or hold it in a QPointer while a run is under way.
    return ::buildLog;
}

bool OmbrelWindow::build(int command)
{
    return build(command, true);
}

bool OmbrelWindow::build(int command, bool summary)
{
    return build(command, summary, {});
}

// The command is an index into the table of build commands, whose row names the element to work on
// and the kind of work. For a build the result says whether a run was started, not whether it
// succeeded. For clean and export, true only means that the command was passed on. The
// continuation is used by builds alone, and it is not called when the build is refused.
bool OmbrelWindow::build(int command, bool summary, std::function<void(bool)> then)
{
    if (!checkNotDebugging())
        return false;
    // The range is tested while the value is still signed. A negative number cast to size_t would
    // become a huge index.
    if (command < 0 || command >= buildcommands::commandCount)
        return false;
    const buildcommands::Command &c = buildcommands::commands()[size_t(command)];
    ProjectElement *element = nullptr;
    switch (c.element) {
    case buildcommands::Element::Solution:
        element = projectSystem ? projectSystem->solutionElement() : nullptr;
        break;
    case buildcommands::Element::ActiveProject:
        // The project window answers for the active project and the selection when there is one.
        // Otherwise the window peers do. The element may still be null, which build(), clean() and
        // exportBuild() each handle.
        if (projectWindow)
            element = projectWindow->getActiveProjectElement();
        else
            element = mainwindow::windowPeers()->activeProjectElement();
        break;
    case buildcommands::Element::Selection:
        if (projectWindow)
            element = projectWindow->selectedElement();
        else
            element = mainwindow::windowPeers()->selectedElement();
        break;
    }
    switch (c.work) {
    case buildcommands::Work::Build:
        // The summary needs the consent of both the table row and the caller. buildAndRun() passes
        // false and so gets none, whatever the row says.
        return build(QString(), element, c.batch, c.removeOutputs, c.force, c.dependencies, c.children,
                     c.summaryAsPassed && summary, QString(), std::move(then));
    case buildcommands::Work::Clean:
        // Order matters here: the log is cleared first, then the group is opened, then clean()
        // runs. clean() is told through its last argument that a group title exists, and it closes
        // the group on each of its ways out.
        if (c.cleanInformation && projectWindow && element)
            projectWindow->cleanInformation(element);
        clearAndShowBuildLog();
        if (c.groupTitle && mainBuildLog())
            mainBuildLog()->beginGroup(QString::fromLatin1(c.groupTitle), buildcommands::cleanGroupFlags);
        clean(QString(), element, c.batch, c.dependencies, c.groupTitle != nullptr);
        return true;
    case buildcommands::Work::Export:
        exportBuild(element, c.batch);
        return true;
    }
    return false;
}

void OmbrelWindow::buildActiveProject()
{
    // The action's enabled state is the condition, so this does nothing whenever the command
    // itself is unavailable.
    if (::actions && ::actions->buildCommand(7)->isEnabled())
        build(7, true);
}

void OmbrelWindow::buildAndRun()
{
    // build() returns as soon as the run has started, so the launch has to wait in the
    // continuation. The active project and the configuration are read when the build has ended,
    // not when it began. After a failed build nothing is launched.
    build(7, false, [this](bool ok) {
        if (ok)
            debugExecute(projectWindow ? projectWindow->getActiveProjectElement()
                                       : mainwindow::windowPeers()->activeProjectElement(),
                         buildConfiguration());
    });
}

void OmbrelWindow::buildAndDebug()
{
    build(7, false, [this](bool ok) {
        if (ok)
            startDebugging(projectWindow ? projectWindow->getActiveProjectElement()
                                         : mainwindow::windowPeers()->activeProjectElement(),
                           buildConfiguration(), 3);
    });
}

// Returns true when a run is active and the user has been told, and the caller must then give up.
// The title names the refused command in the message.
bool OmbrelWindow::refuseDuringBuild(const QString &title)
{
    if (!BuildRun::active())
        return false;
    showMessage(QStringLiteral("A build is running"));
    OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, QString::fromLatin1(Get_OMBREL_BRANDING()), title,
                            QStringLiteral("A build is running. Wait for it to end, or stop it with Build > Cancel "
                                           "Build (Ctrl+Pause), then try again."),
                            OmbrelDialog::Ok);
    return true;
}

bool OmbrelWindow::buildRunning() const
{
    return BuildRun::active() != nullptr;
}

// Runs work as a build run and calls done with its result after it has ended. The call itself
// returns once the run is started, so code after it must not count on the work being finished. The
// run is a child of the window and deletes itself through deleteLater().
bool OmbrelWindow::startBuildRun(std::function<int()> work, std::function<void(int)> done)
{
    auto *run = new BuildRun(std::move(work), this);
    m_buildRun = run;
    // Connected before start(), so that the end of even a very short run is noticed.
    connect(run, &BuildRun::finished, this, [this, run, done = std::move(done)](int result) {
        // The pointer is cleared only if it still refers to this run, and before done() is called.
        // A continuation that starts another run therefore keeps its own pointer.
        if (m_buildRun == run)
            m_buildRun = nullptr;
        // The run is still emitting its signal here, so it cannot be deleted at once.
        // deleteLater() also keeps it valid for the failure() call that follows.
        run->deleteLater();
        // The walk's exceptions end it here, on the event loop's stack, never through it.
        if (std::exception_ptr failure = run->failure()) {
            // The stored exception is thrown again so that it can be sorted by type. A
            // cancellation stays silent, and an HException is shown only if it has a message. In
            // each case done() receives Failed, so the caller's cleanup still takes place.
            try {
                std::rethrow_exception(failure);
            } catch (const OmbrelCancelException &) {
            } catch (const HException &e) {
                if (!e.message().isEmpty())
                    showError(e.message());
            } catch (const std::exception &e) {
                showError(QString::fromLocal8Bit(e.what()));
            }
            result = BuildSystem::Failed;
        }
        done(result);
    });
    run->start();
    return true;
}

bool OmbrelWindow::build(const QString &title, ProjectElement *element, bool batch, bool removeOutputs, bool force,
                         bool dependencies, bool children, bool summary, const QString &configuration,
                         std::function<void(bool)> then)
{
    // Taken before the files are saved, so the time handed to the log's completion line includes
    // the saving.
    const QDateTime startTime = QDateTime::currentDateTime();
    // All refusals come before the log is cleared and the state is changed. A refused build leaves
    // the last log as it was, returns false and never calls the continuation.
    if (!projectSystem || !projectSystem->haveSolution() || !element || !::buildSystem)
        return false;
    if (refuseDuringBuild(QStringLiteral("Build")))
        return false;
    if (m_state == Running || m_state == Stopped) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("Build cancelled"), QStringLiteral("You cannot build while debugging."),
                                OmbrelDialog::Ok);
        return false;
    }
    // The build reads files from disk, so a file that could not be saved would be built from its
    // old text. The project file is treated the same way below, if the option is on and there is a
    // project window.
    if (!saveFiles())
        return false;
    if (setting(environment ? environment->buildSaveProjectFileOnBuild : nullptr, true) && projectWindow
        && !projectWindow->saveSolution())
        return false;

    BuildLog *log = mainBuildLog();
    if (log)
        log->clear();
    if (setting(environment ? environment->showTranscriptOnBuild : nullptr, true) && outputWindow()) {
        outputWindow()->showTab(QStringLiteral("&Transcript"));
        showWindow(outputWindow(), false);
    }
    if (projectWindow)
        projectWindow->archiveStatistics();
    // finishBuild() closes this group under the same condition on the title, so the two tests have
    // to stay alike.
    if (!title.isEmpty() && log)
        log->beginGroup(title, buildcommands::titledBuildGroupFlags);
    // No refusal may come after this point: from here on only the end of the run, through
    // finishBuild(), sets the state back to Idle and hides the cancel button.
    setState(Building);
    showOperationCancelButton();

    buildcommands::BuildSettings settings;
    settings.showBuildInformation = setting(environment ? environment->buildShowBuildInformation : nullptr, false);
    settings.keepGoingOnError = setting(environment ? environment->buildKeepGoingOnError : nullptr, false);
    const int flags = buildcommands::buildFlags(removeOutputs, force, children, settings);
    // The configuration is fixed before the run starts, so choosing another one in the window
    // meanwhile does not affect this build.
    const QString chosen = configuration.isEmpty() ? buildConfiguration() : configuration;
    // The walk runs on the build run's stack; the window goes on answering, and the run's end
    // finishes the build here.
    QPointer<BuildLog> logged = log;
    // The log is held by a QPointer, which turns null if the log is destroyed during the run. The
    // element is captured as a plain pointer and has to live until the run ends.
    return startBuildRun(
        [element, chosen, flags, dependencies, batch, logged] {
            OmbrelBuilder builder(logged.data());
            return ::buildSystem ? ::buildSystem->build(element, chosen, &builder, flags, dependencies, batch)
                                 : int(BuildSystem::Failed);
        },
        [this, title, summary, startTime, logged, then = std::move(then)](int result) {
            // finishBuild() goes first, so the continuation finds the window Idle and m_builtOk
            // settled. buildAndRun() and buildAndDebug() start their program from there.
            const bool ok = finishBuild(title, summary, startTime, logged.data(), result);
            if (then)
                then(ok);
        });
}

// Brings the window back from the Building state and reports the result to the log, the editors
// and the status message. UpToDate and Complete count as success, and the return value is what the
// continuation receives.
bool OmbrelWindow::finishBuild(const QString &title, bool summary, const QDateTime &startTime, BuildLog *log,
                               int result)
{
    hideOperationCancelButton();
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
    // Only Complete drops the current executable. A build that found everything up to date keeps
    // it.
    if (result == BuildSystem::Complete)
        invalidateCurrentExecutable();
    if ((result == BuildSystem::UpToDate || result == BuildSystem::Complete) && summary)
        showBuildSummary();
    emit message(BuildSystem::resultText(result));
    // Set before the state changes, as clean() does too, so whatever reacts to Idle reads the new
    // result.
    m_builtOk = result == BuildSystem::UpToDate || result == BuildSystem::Complete;
    setState(Idle);

    // The output window is the target for stepping through errors unless the error window is
    // brought up below.
    m_locateTarget = outputWindow();
    if (result == BuildSystem::Failed) {
        if (log)
            log->top();
        // With both options at their fallbacks a failed build moves to an error in the output
        // window. The error window takes over only if its own option is on and it exists. A
        // terminated build skips this whole step.
        if (setting(environment ? environment->buildFindErrorAfterBuild : nullptr, true)) {
            if (setting(environment ? environment->buildShowErrorWindowOnBuildError : nullptr, false) && errorsWindow()) {
                m_locateTarget = errorsWindow()->locateInterface();
                showWindow(errorsWindow(), false);
                errorsWindow()->firstError();
            } else if (outputWindow()) {
                outputWindow()->locateNext();
            }
        }
    }
    if (projectWindow)
        projectWindow->refresh();
    return m_builtOk;
}

void OmbrelWindow::forgetBuildResults()
{
    m_builtOk = false;
    // The log's clearing empties the Error List with it.
    if (BuildLog *log = mainBuildLog())
        log->clear();
    // Set explicitly, because there may be no log whose clearing would do it.
    setBuildErrorCounts(0, 0, 0);
    invalidateCurrentExecutable();
}

void OmbrelWindow::clean(const QString &, ProjectElement *element, bool batch, bool dependencies, bool closeGroup)
{
    // The caller has already opened the group, so each way out of this method has to close it: the
    // early return as well as the end of the run.
    const auto close = [this, closeGroup] {
        if (closeGroup && mainBuildLog())
            mainBuildLog()->endGroup(QString());
    };
    // The test for a running build stands last, so its message box appears only when there is
    // something to clean.
    if (!::buildSystem || !element || refuseDuringBuild(QStringLiteral("Clean"))) {
        close();
        return;
    }
    setState(Building);
    const QString configuration = buildConfiguration();
    QPointer<BuildLog> logged = mainBuildLog();
    startBuildRun(
        [element, configuration, batch, dependencies, logged] {
            OmbrelBuilder builder(logged.data());
            // Cleaning is the same call as building, told apart by its flags, and it runs as a
            // build run too.
            return ::buildSystem ? ::buildSystem->build(element, configuration, &builder, buildcommands::cleanFlags,
                                                        dependencies, batch)
                                 : int(BuildSystem::Failed);
        },
        [this, close](int) {
            close();
            if (projectWindow && projectSystem)
                projectWindow->updateBuildStatii(projectSystem->solutionElement());
            // Its outputs are gone: nothing stands built.
            m_builtOk = false;
            setState(Idle);
        });
}

// Performs the walk of a build with a builder that collects lines, so the same traversal yields
// the text. It runs directly on the caller's stack and not as a build run, so the lines are
// complete on return. The cast gives the builder a null pointer if the build system is of another
// class.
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
    // The export finishes within this method, so the state is set and reset here and needs no
    // continuation.
    setState(Building);
    const QStringList lines = exportBuildLines(element, batch);
    if (OmbrelCodeEdit *editor = createNewTextEditor(QStringLiteral("File%1.txt")))
        editor->setText(lines.join(QLatin1Char('\n')));
    setState(Idle);
}

void OmbrelWindow::preprocess()
{
    if (refuseDuringBuild(QStringLiteral("Preprocess")))
        return;
    saveFiles();
    if (!::buildSystem)
        return;
    ProjectElement *element = projectWindow ? projectWindow->selectedElement()
                                            : mainwindow::windowPeers()->selectedElement();
    if (!element)
        return;
    // The preprocessor runs as a build run too; its output opens once it has ended.
    auto output = std::make_shared<QString>();
    const QString configuration = buildConfiguration();
    QPointer<BuildLog> logged = mainBuildLog();
    setState(Building);
    startBuildRun(
        [element, configuration, logged, output] {
            OmbrelBuilder builder(logged.data());
            // The path travels from the work to the continuation through the shared string, which
            // both lambdas keep alive.
            if (::buildSystem)
                *output = ::buildSystem->preprocess(element, configuration, &builder);
            // The result says nothing about success here. An empty path does, and it also covers a
            // run ended by an exception, because showPreprocessed() returns at once on an empty
            // path.
            return int(BuildSystem::Complete);
        },
        [this, output](int) {
            setState(Idle);
            showPreprocessed(*output);
        });
}

void OmbrelWindow::showPreprocessed(const QString &output)
{
    if (output.isEmpty())
        return;
    // The text passed in is the path of the preprocessed file, not its contents.
    CodeEdit *editor = openTextFile(Path(output), Edit::ModState(1), QString(), QPixmap());
    if (!editor)
        return;
    // An editor that already showed an older output of the same file shows the new one.
    const Path file = editor->filePath();
    QDateTime kept;
    if (auto *edit = dynamic_cast<Edit *>(editor))
        kept = edit->fileTime();
    const QDateTime now = file.lastModified();
    // The file is loaded again only if the time the editor remembers differs from the one on disk.
    // An editor filled at 10:00 reloads output written at 10:05, while one opened just now has the
    // same time and is left alone. An editor that is not an Edit has no remembered time and is not
    // reloaded.
    if (kept.isValid() && now.isValid() && kept != now)
        editor->load(file);
}

// This and the two handlers below accept a file only if it comes with a ProjectFile. The type and
// the path play no part in the answer.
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
