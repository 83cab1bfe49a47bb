// The main window's one open solution: opening and closing it with its session file beside it,
// the window's own part of the session, leaving the IDE, the single-instance hand-off, and the
// active project and build configuration combos.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "script/gui/ScriptSystem.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/toolwindows/core/DocumentRules.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/SessionManager.h"
#include "project/SolutionFile.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QSet>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace {

using B = OmbrelDialog;

// The configuration last chosen in the configuration combo: one value for the process, so that
// picking the edit entry can go back to it.
int lastConfigIndex = 0;

QString branding()
{
    return QString::fromLatin1(Get_OMBREL_BRANDING());
}

// A null projectSystem counts as no open solution, so code that got a true answer here goes on to
// use projectSystem without testing it again.
bool haveSolution()
{
    return projectSystem && projectSystem->haveSolution();
}

// What the session manager asks of the main window: its documents, their carets and the
// window's stored properties.
class WindowSession : public SessionWindow
{
public:
    // The window is borrowed, not owned: setSessionManager() has the window keep this object in
    // m_sessionWindow, so the pointer stays good for as long as the adapter is used through its
    // window.
    explicit WindowSession(OmbrelWindow *window) : m_window(window) {}

    // Hands the documents out as plain QObjects through widgetOf(). The session manager passes the
    // same pointers back to the methods below, which turn them into documents again with
    // asDocument() or a cast.
    QList<QObject *> editorList() const override
    {
        QList<QObject *> list;
        for (Edit *e : m_window->editorList())
            list.append(OmbrelWindow::widgetOf(e));
        return list;
    }
    QObject *currentCodeEditor() const override { return m_window->currentCodeEditor(OmbrelWindow::EditGroup); }
    QString editorFilePath(const QObject *editor) const override
    {
        Edit *e = OmbrelWindow::asDocument(const_cast<QObject *>(editor));
        // A code editor without a name of its own gives an empty path, the same answer as an
        // object that is no document.
        if (auto *code = dynamic_cast<CodeEdit *>(e); code && !code->named())
            return QString();
        return e ? OmbrelWindow::pathOf(e).osPathQString() : QString();
    }
    // Fills the state from a code editor: x is the caret's column, y its line, and kind is 2 for
    // disassembly, 0 for the rest. For another sort of editor, such as a binary one, it returns
    // false and leaves the state as it was.
    bool codeEditorState(const QObject *editor, CodeEditorState &state) const override
    {
        auto *code = qobject_cast<const OmbrelCodeEdit *>(editor);
        if (!code)
            return false;
        state.x = code->caret().column;
        state.y = code->caret().line;
        state.top = code->topLine();
        state.left = code->leftColumn();
        state.kind = code->editorKind() == CodeEdit::DisassemblyKind ? 2 : 0;
        return true;
    }
    bool isBinaryEditor(const QObject *editor) const override { return qobject_cast<const BinaryEdit *>(editor); }
    QObject *openBinaryFile(const QString &path) override
    {
        return OmbrelWindow::widgetOf(m_window->openBinaryFile(Path(path), Edit::Writable, QPixmap()));
    }
    QObject *openTextFile(const QString &path, const QString &codec) override
    {
        return m_window->openTextFile(Path(path), Edit::Writable, codec, QPixmap());
    }
    QObject *openFile(const QString &path) override
    {
        return OmbrelWindow::widgetOf(m_window->openFile(Path(path), Edit::Writable));
    }
    void restoreCodeEditor(QObject *editor, const CodeEditorState &state) override
    {
        auto *code = qobject_cast<OmbrelCodeEdit *>(editor);
        if (!code)
            return;
        // The caret takes line first, so the saved y comes before x. The scroll offsets are set
        // after it, so the saved ones have the last word on what the view shows.
        code->setCaret({state.y, state.x}, false);
        code->setTopLine(state.top);
        code->setLeftColumn(state.left);
    }
    void focusEdit(QObject *editor) override { m_window->focusEdit(OmbrelWindow::asDocument(editor)); }
    QObject *sessionProperties() override { return m_window; }
    void clearBreakpoints() override
    {
        if (BreakpointWindow *breakpoints = m_window->breakpointWindow())
            breakpoints->store().clear();
    }
    void clearVariables() override { m_window->clearVariables(); }

private:
    OmbrelWindow *m_window;
};

} // namespace


// The adapter is made at the first call and reused for later managers. The manager gets a bare
// pointer to it while the window keeps ownership. With a null manager the window runs without
// sessions: saveSession() then reports success and openSolution() skips the load.
void OmbrelWindow::setSessionManager(SessionManager *sessions)
{
    m_sessions = sessions;
    if (!m_sessionWindow)
        m_sessionWindow = std::make_unique<WindowSession>(this);
    if (m_sessions)
        m_sessions->setWindow(m_sessionWindow.get());
}

int OmbrelWindow::lastConfigurationIndex() const
{
    return lastConfigIndex;
}

// ---- Opening ------------------------------------------------------------------------------

namespace {

// While the window's display is off for a load or a close, what that work asks or tells (a load
// error, a question about a missing file, unsaved edits) comes in a modal box whose event loop
// runs over the window. For as long as such a box is up the window is shown as the user sees it
// under the box (painted, so that a menu closed just before does not stay on it, and titled
// with the state it was in); the suspension comes back when the last box goes.
class BoxesOverSuspendedWindow : public QObject
{
public:
    BoxesOverSuspendedWindow(QWidget *window, std::function<void(bool)> boxUp)
        : m_window(window), m_boxUp(std::move(boxUp))
    {
        // A filter on the application object sees the events of the other objects in its thread,
        // so a box is noticed whoever opens it, deep inside a load included.
        qApp->installEventFilter(this);
    }
    ~BoxesOverSuspendedWindow() override { qApp->removeEventFilter(this); }
    BoxesOverSuspendedWindow(const BoxesOverSuspendedWindow &) = delete;
    BoxesOverSuspendedWindow &operator=(const BoxesOverSuspendedWindow &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Destroy)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // The suspended window itself does not count as a box, whatever it is shown or hidden for.
        if (!widget || widget == m_window)
            return false;
        if (type == QEvent::Show) {
            if (widget->isWindow() && widget->isModal() && !m_boxes.contains(widget)) {
                m_boxes.insert(widget);
                // Only the first box lifts the suspension. With a second box opened over the
                // first, the set goes from 1 to 2 and nothing is called; closing one leaves 1, and
                // closing the other empties it and brings the suspension back.
                if (m_boxes.size() == 1)
                    m_boxUp(true);
            }
        } else if (m_boxes.remove(widget) && m_boxes.isEmpty()) {
            // A box can be hidden and then destroyed, which gives two events. The second finds
            // nothing to remove, so the callback runs once. The pointers serve as keys here and
            // are not followed.
            m_boxUp(false);
        }
        // False in every case: the filter just watches, and the event goes on to its receiver.
        return false;
    }

private:
    QWidget *m_window;
    std::function<void(bool)> m_boxUp;
    QSet<QWidget *> m_boxes;
};

} // namespace


// Replaces the open solution by the one in the file, then loads its session, project and
// configuration. False means that the old solution could not be closed or that the new one did not
// load; in the second case the old one is already gone.
bool OmbrelWindow::openSolution(const QString &fileName)
{
    // The close has to come before the state is set to Building below, because closeSolution()
    // refuses in that state.
    if (haveSolution() && !closeSolution(QStringLiteral("Close")))
        return false;
    const bool display = m_displayEnabled;
    const State before = m_state;
    setDisplayEnabled(false);
    // Building also guards the load: a close or exit request that arrives meanwhile is refused by
    // closeSolution(). While a box is up the earlier state is back in force.
    setState(Building);
    QApplication::sendPostedEvents();
    std::optional<BoxesOverSuspendedWindow> boxes;
    // Painting comes back for a box only if the display was on when the load began. With display
    // false, a box that appears gives true && false, and updates stay off.
    boxes.emplace(this, [this, display, before](bool up) {
        setState(up ? before : Building);
        setUpdatesEnabled(up && display);
    });
    // The absolute path is what gets loaded, shown in errors and recorded in the history, so a
    // later reopening does not depend on the working directory.
    QString file = QFileInfo(fileName).absoluteFilePath();
    bool loaded = false;
    if (ProjectWindow *explorer = ::projectWindow) {
        // Both handlers show the error and let the method run on with loaded false, so that the
        // state and the display are still restored further down.
        try {
            loaded = explorer->openSolution(file);
        } catch (const SolutionLoadError &e) {
            showError(QStringLiteral("%1: %2").arg(file, e.message));
        } catch (const HException &e) {
            showError(e.message());
        }
    }
    if (loaded && haveSolution()) {
        ProjectElement *solution = projectSystem->solutionElement();
        // Recorded only after a successful load. This is the store that openLastProject() reads,
        // so a file that failed to load does not become the last project through this call.
        recordVisit("projectHistory", Bookmark(Path(file), -1, -1, solution ? solution->getName() : QString()));
        refreshState();
        if (m_sessions) {
            m_sessions->load(documents::sessionFileFor(projectSystem->solutionFilePath().osPathQString()));
            // A damaged session file does not undo the opening: the user is told, and the solution
            // stays open with whatever the session gave.
            if (const QString problem = m_sessions->takeLoadProblem(); !problem.isEmpty()) {
                emit message(problem);
                OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, branding(),
                                        QStringLiteral("The session file is damaged"), problem, B::Ok | B::Default);
            }
        }
        // activeProjectChanged() takes the configuration to keep from this combo's current text,
        // so the remembered name is put there before the remembered project is made active.
        m_configurationCombo->addItem(m_rememberedConfiguration);
        m_configurationCombo->setCurrentIndex(0);
        if (ProjectWindow *explorer = ::projectWindow)
            explorer->setActiveProject(m_rememberedProject);
    }
    // A solution just opened has not been built in this session.
    forgetBuildResults();
    // The watcher must go before the state becomes Idle. Were it still there, the closing of a
    // later box would call its callback and set the state back to Building.
    boxes.reset();
    setState(Idle);
    setDisplayEnabled(display);
    if (display && isVisible())
        repaint();
    setPerspective(QStringLiteral("Standard"));
    // The front document gets the focus if there is one, otherwise the top widget of the edit
    // group.
    if (QWidget *front = currentWidget(false))
        front->setFocus();
    else if (QWidget *document = m_editGroup->topWidget())
        document->setFocus();
    return loaded && haveSolution();
}

void OmbrelWindow::fileOpenSolutionClicked()
{
    QString start;
    // The dialog starts at the open solution, or else in the directory from the settings.
    // canonicalFilePath() is empty for a file that no longer exists, and with an empty start Qt
    // falls back to the working directory.
    if (haveSolution())
        start = QFileInfo(projectSystem->solutionFilePath().osPathQString()).canonicalFilePath();
    else if (PropertyValue *v = EnvironmentSettings::findProperty(QStringLiteral("Environment/General/Solution Directory")))
        start = v->toString();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open Solution"), start,
                                                      QStringLiteral("Solution Files (*.wzp *.wzr)"));
    if (!file.isEmpty())
        openSolution(file);
}

void OmbrelWindow::openLastProject()
{
    HistoryManager *projects = ide::history::store("projectHistory");
    // Asks for one entry at most. A missing store and an empty history both end in an empty list,
    // and nothing is opened.
    const QList<Bookmark> last = projects ? projects->history(Bookmark::LastVisited, 1) : QList<Bookmark>();
    if (!last.isEmpty())
        openSolution(last.first().path().osPathQString());
}

void OmbrelWindow::openSolutionFromSourceCodeControl()
{
    const QString caption = QStringLiteral("Open Solution From Source Control");
    // Without a provider there is nothing to open from: the open solution stays.
    if (!sccsif) {
        showMessage(QStringLiteral("No source control provider is enabled"));
        return;
    }
    ProjectWindow *explorer = ::projectWindow;
    // Tested before the close below, so that a busy source control leaves the current solution
    // open.
    if (!explorer || !explorer->sourceControl() || explorer->sourceControl()->refuseWhileBusy(caption))
        return;
    if (haveSolution() && !closeSolution(QStringLiteral("Close")))
        return;
    // The login, the choice of the solution and its roots run as source-control commands; the
    // solution chosen is opened here, on the window's thread, once its roots are set.
    QPointer<OmbrelWindow> self(this);
    // The callback can run long after this method has returned. If the window has been destroyed
    // by then, the guarded pointer is null and the answer is false.
    explorer->sourceControl()->openSolutionFromSourceCodeControl(
        [self](const QString &path) { return self && self->openSolution(path); });
}

// Claims a file for the window when its type is the one registered for the wzp extension; the name
// x.wzp is made up for the lookup and need not exist. True means that the file was dealt with
// here, even if openSolution() then failed or was declined.
bool OmbrelWindow::onFileLoad(FileType *type, const Path &path, ProjectFile *)
{
    // Only the product's project file type; its description names the product.
    if (!type || type != m_fileTypes.getFileType(Path(QStringLiteral("x.wzp"))))
        return false;
    openSolution(path.osPathQString());
    return true;
}

void OmbrelWindow::handleMessage(const QString &message)
{
    switch (documents::handOffKind(message)) {
    case documents::HandOff::Solution:
        openSolution(message);
        break;
    case documents::HandOff::Package:
        mainwindow::windowPeers()->installPackageFile(message, documents::packageNameOf(message));
        break;
    case documents::HandOff::Other:
        // With an empty message there is nothing to open, but the window still comes to the front
        // below.
        if (!message.isEmpty())
            openCommandLineFile(message);
        break;
    }
    show();
    raise();
    activateWindow();
}

void OmbrelWindow::openCommandLineFile(const QString &path)
{
    const QFileInfo file(path);
    // isFile() is false for a missing path and for a directory alike; exists() then picks the
    // matching text for the box.
    if (!file.isFile()) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, branding(), QStringLiteral("Cannot open file"),
                                file.exists() ? QStringLiteral("'%1' is not a file.").arg(QDir::toNativeSeparators(path))
                                              : QStringLiteral("'%1' does not exist.").arg(QDir::toNativeSeparators(path)),
                                B::Ok | B::Default);
        return;
    }
    if (Edit *e = openFile(Path(file.absoluteFilePath()), Edit::Writable))
        focusEdit(e);
}

// ---- Closing ------------------------------------------------------------------------------

void OmbrelWindow::closeSolution()
{
    // The welcome page comes up only after a close that went through; a refused one leaves the
    // perspective alone.
    if (closeSolution(QStringLiteral("Close")))
        setPerspective(QStringLiteral("Welcome"));
}

// Closes the solution in three stages: conditions that forbid it, questions to the user, then the
// closing itself. The title is the caption of the refusal boxes and also selects the behaviour:
// "Exit" ends the target's work, another title waits for it. False means refused. A cancel at the
// session question comes out as an OmbrelCancelException instead, which closeEvent() catches.
bool OmbrelWindow::closeSolution(const QString &title)
{
    const bool display = m_displayEnabled;
    setDisplayEnabled(false);
    BoxesOverSuspendedWindow boxes(this, [this, display](bool up) { setUpdatesEnabled(up && display); });
    // Every refusal leaves through here, since the display was switched off at the top and has to
    // come back on.
    const auto refuse = [this] {
        setDisplayEnabled(true);
        return false;
    };
    const auto refuseWith = [&](const QString &reason) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, branding(), title, reason, B::Ok);
        return refuse();
    };
    // The conditions come before the questions, so the user is not asked about saving for a close
    // that cannot happen.
    if (m_state == Building)
        return refuseWith(QStringLiteral("You cannot exit or close a solution while building."));
    if (m_state == Running || m_state == Stopped)
        return refuseWith(QStringLiteral("You cannot exit or close a solution while debugging."));
    if (m_scriptSystem && m_scriptSystem->executing())
        return refuseWith(QStringLiteral("You cannot exit or close a solution while a script is running."));
    // The target's worker reads the solution's settings while its operation runs: an exit ends
    // that operation (below), a close waits for it.
    const bool exiting = title == QLatin1String("Exit");
    if (!exiting && targetOwnedElsewhere())
        return refuseWith(QStringLiteral("You cannot close a solution while the target is busy: stop its program or "
                                         "wait for its operation to end."));
    // The command works on the solution's files and reports to its tree: it ends first (or the
    // user stops it with its Cancel).
    if (sourceCodeControlSystem && sourceCodeControlSystem->busy())
        return refuseWith(
            QStringLiteral("You cannot exit or close a solution while the source-control command %1 is running.")
                .arg(sourceCodeControlSystem->busyCommand()));
    // A refusal at either question stops here, while the pending debug start, the session and the
    // documents are still untouched.
    if (!checkUnnamedEditors() || !checkProjectSaved())
        return refuse();
    // A debug start still waiting for its target would go on in a solution that is gone.
    dropPendingStart();
    if (exiting)
        endTargetWorkForExit();
    try {
        // The session is written while the editors and the solution are still open: it lists the
        // documents with their carets, and the file name comes from the solution's path. Its
        // result is not needed, as false means that the user chose to ignore the failure.
        saveSession();
    } catch (const OmbrelCancelException &) {
        setDisplayEnabled(true);
        throw;
    }
    // Every question below runs an event loop in which an editor may go: guarded pointers.
    QList<QPointer<QWidget>> editors;
    QStringList modified;
    for (Edit *e : editorList()) {
        editors.append(widgetOf(e));
        if (e->modified())
            modified << pathOf(e).fileName();
    }
    if (!modified.isEmpty()) {
        const int answer = OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, branding(),
                                                   QStringLiteral("Unsaved edits"),
                                                   documents::unsavedEditsMessage(modified), B::SaveAll | B::Default,
                                                   B::SaveNone, B::Cancel | B::Escape);
        // saveAll() runs only for the Save All answer, and its failure stops the close. Save None
        // falls through to the loop below, which drops the edits.
        if (answer == B::Cancel || (answer == B::SaveAll && !saveAll()))
            return refuse();
    }
    for (const QPointer<QWidget> &w : std::as_const(editors)) {
        // An editor that went away while a question was open has left a null pointer and is
        // skipped.
        Edit *e = w ? asDocument(w.data()) : nullptr;
        if (!e)
            continue;
        // The user has already decided about the edits, so the mark is cleared first and the
        // document is closed as unmodified.
        e->resetModified();
        if (!closeDocument(e))
            return refuse();
    }
    // The explorer closes the solution when there is one; without it the project system is asked
    // directly.
    if (ProjectWindow *explorer = ::projectWindow)
        explorer->closeSolution();
    else if (projectSystem)
        projectSystem->closeSolution();
    if (m_sessions)
        m_sessions->clear();
    m_configurationCombo->clear();
    m_activeProjectCombo->clear();
    forgetBuildResults();
    refreshState();
    setDisplayEnabled(true);
    return true;
}

// Returns true when the session was saved or there was none to save, false when the user chose
// Ignore, and throws OmbrelCancelException on Cancel. Retry goes round the loop and saves again,
// as often as the user asks.
bool OmbrelWindow::saveSession()
{
    if (!haveSolution() || !m_sessions)
        return true;
    const QString sessionFile = documents::sessionFileFor(projectSystem->solutionFilePath().osPathQString());
    for (;;) {
        if (m_sessions->save(sessionFile))
            return true;
        emit message(QStringLiteral("Cannot save session file"));
        const int answer = OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, this, branding(), QStringLiteral("Cannot save session file"),
            m_sessions->errorString(), B::Retry | B::Default,
            B::Ignore, B::Cancel | B::Escape);
        // An answer of 0 is no button of this box and counts as Cancel, so that leaving the
        // question unanswered does not lose the session.
        if (answer == B::Cancel || answer == 0)
            throw OmbrelCancelException();
        if (answer == B::Ignore)
            return false;
    }
}

// True means that the caller may go on: nothing was modified, the user said No, or the save
// worked. Cancel, a failed save and a Yes without an explorer to do the saving give false.
bool OmbrelWindow::checkProjectSaved()
{
    if (!projectSystem || !projectSystem->modified())
        return true;
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, this, branding(), QStringLiteral("Solution has changed"),
        QStringLiteral("Do you want to save the changes made to the current solution?"), B::Yes | B::Default, B::No,
        B::Cancel | B::Escape);
    if (answer == B::Cancel || answer == 0)
        return false;
    if (answer == B::Yes) {
        ProjectWindow *explorer = ::projectWindow;
        return explorer ? explorer->saveSolution() : false;
    }
    return true;
}

void OmbrelWindow::closeEvent(QCloseEvent *event)
{
    // The splitter sizes are kept whether or not the close goes ahead.
    saveSplitters();
    try {
        if (closeSolution(QStringLiteral("Exit"))) {
            // The settings are written once the close has succeeded, so a refused exit does not
            // reach this.
            saveSettings();
            QMainWindow::closeEvent(event);
            event->accept();
        } else {
            event->ignore();
        }
    } catch (const OmbrelCancelException &) {
        // A cancel keeps the window open. The handler below takes the other HExceptions and lets
        // the window close in spite of the error.
        event->ignore();
    } catch (const HException &) {
        event->accept();
    }
}

// ---- Active project and build configuration -----------------------------------------------

void OmbrelWindow::setActiveProject(const QString &name)
{
    if (ProjectWindow *explorer = ::projectWindow)
        explorer->setActiveProject(name);
}

void OmbrelWindow::activeProjectChanged(ProjectElement *project)
{
    // The current executable is the active project's: what shows it reads the new one.
    invalidateCurrentExecutable();
    // Read before the refill, because setBuildConfiguration() clears this combo. The name is then
    // looked up among the new project's configurations, so a choice both projects share is kept.
    const QString configuration = m_configurationCombo->currentText();
    m_activeProjectCombo->clear();
    if (projectSystem) {
        const QPixmap *icon = getProjectIconPixmap();
        for (const QString &name : std::as_const(projectSystem->projectNames))
            m_activeProjectCombo->addItem(icon ? QIcon(*icon) : QIcon(), name);
        if (project) {
            const int index = m_activeProjectCombo->findText(projectSystem->getGlobalProjectName(project));
            // A name that is not in the list gives -1 and the combo stays on its first entry, as
            // it does for a null project.
            if (index >= 0)
                m_activeProjectCombo->setCurrentIndex(index);
        }
    }
    setBuildConfiguration(configuration);
}

// Refills the combo for the active project and selects the named configuration. Without an active
// project the list is empty, leaving the separator and the edit entry, and no configuration is
// made active.
void OmbrelWindow::setBuildConfiguration(const QString &name)
{
    m_configurationCombo->clear();
    QStringList selectable;
    ProjectWindow *explorer = ::projectWindow;
    if (projectSystem && explorer)
        if (ProjectElement *active = explorer->getActiveProjectElement())
            selectable = projectSystem->configurations(active, 4);
    const QPixmap *picture = getProjectConfigurationsPixmap();
    for (const QString &c : std::as_const(selectable))
        m_configurationCombo->addItem(picture ? QIcon(*picture) : QIcon(), c);
    // An unknown name falls back to the first entry. With Debug and Release, "Release" gives 1,
    // while "Test" gives -1, which becomes 0.
    const int index = std::max<int>(0, int(selectable.indexOf(name)));
    lastConfigIndex = index;
    m_configurationCombo->setCurrentIndex(index);
    m_configurationCombo->insertSeparator(m_configurationCombo->count());
    m_configurationCombo->addItem(picture ? QIcon(*picture) : QIcon(), QStringLiteral("<Edit Build Configurations...>"));
    // Filling the combo does not tell the explorer anything by itself; the overload taking an
    // index makes the configuration the active one.
    if (!selectable.isEmpty())
        setBuildConfiguration(index);
}

void OmbrelWindow::setBuildConfiguration(int index)
{
    // The separator and the edit entry follow the configurations.
    const int count = std::max(0, m_configurationCombo->count() - 2);
    if (index >= count) {
        // The selection goes back to the last configuration with signals blocked, so that this
        // does not count as another choice. The separator does no more than that; the edit entry
        // also opens the configurations.
        const QSignalBlocker block(m_configurationCombo);
        m_configurationCombo->setCurrentIndex(lastConfigIndex);
        if (index > count)
            viewProjectConfigurationsClicked();
        return;
    }
    lastConfigIndex = index;
    const QString name = m_configurationCombo->itemText(index);
    ProjectWindow *explorer = ::projectWindow;
    if (explorer) {
        // Statistics are archived while the previous configuration is still the active one, so
        // this call has to stay ahead of the switch.
        explorer->archiveStatistics();
        explorer->setActiveConfiguration(name);
    }
    buildConfigurationChanged(explorer ? explorer->getActiveProjectElement() : nullptr, name);
}

void OmbrelWindow::buildConfigurationChanged(ProjectElement *, const QString &) {}
