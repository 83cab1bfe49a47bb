// The main window's debug commands: starting, run control and stepping through the target side,
// the call-frame selector's and the frame commands' links to the stop (the debug views'
// DebugStop, which selects the frame, orders the views' refresh, auto-steps, evaluates the data
// tips and finds the sources), the editors' margin tips, and the sources shown in its editors.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/HException.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/CallsWindow.h"
#include "ide/debugviews/gui/EditorDebugServices.h"
#include "ide/debugviews/gui/SymbolsWindow.h"
#include "ide/debugviews/gui/ThreadsWindow.h"
#include "ide/dialogs/DebugSearchPathDialog.h"
#include "ide/dialogs/QuickWatchDialog.h"
#include "expr/ParserException.h"
#include "foundation/Release.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/debugviews/DebugSourceLookup.h"
#include "ide/debugviews/DebugStop.h"
#include "ide/debugviews/RunControl.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/DisassemblyCodeEdit2.h"
#include "ide/targetviews/DisassemblyWindow.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include <algorithm>

namespace {

// Names one to a line in a message's rich text.
QString escapedLines(const QStringList &names)
{
    // Each name is escaped before the join, so an ampersand or angle bracket in a file name shows
    // as typed while the line breaks between the names remain markup.
    QStringList escaped;
    for (const QString &name : names)
        escaped << name.toHtmlEscaped();
    return escaped.join(QStringLiteral("<br>"));
}

OmbrelAction *debugCommand(const char *name)
{
    // Gives null while there is no command registry, so callers have to test the result.
    return ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
}

bool settingFlag(EnvironmentPropertyValue *EnvironmentSettings::*member, const char *key, bool fallback)
{
    // The environment's property wins whenever it exists; the key and the fallback are used only
    // without it. The fallback is therefore no default for a property that is present and false.
    if (environment && environment->*member)
        return (environment->*member)->toBool();
    return debugsettings::flag(QString::fromLatin1(key), fallback);
}

// The editors' debug services with the window's quick watch.
class WindowEditorDebugServices : public EditorDebugServices
{
public:
    void quickWatch(QWidget *parent, const QString &file, int line, const QString &text) override
    {
        QuickWatchDialog dialog(parent, file, unsigned(line));
        dialog.setExpression(text);
        dialog.exec();
    }
};

// Static, because makeDebugCommands hands its address to the editor class, which uses it for as
// long as it is set.
WindowEditorDebugServices editorDebugServices;

} // namespace

// ---- Set-up ------------------------------------------------------------------------------

void OmbrelWindow::makeDebugCommands()
{
    connect(m_callFrameSelector, &OmbrelComboAction::activated, this, &OmbrelWindow::callFrameSelected);
    OmbrelCodeEdit::setDebugServices(&editorDebugServices);
    // destroyed is emitted from the QObject destructor, when the OmbrelWindow part is already
    // gone. The lambda captures nothing and calls only a static function, so it does not depend on
    // the window.
    connect(this, &QObject::destroyed, [] { OmbrelCodeEdit::setDebugServices(nullptr); });
    // This goes through m_stop, so the stop object must exist before the debug commands are set
    // up.
    clearVariables();
}

// The search path and the file map are kept only in the lookup owned by m_stop. These accessors
// hold no copy, so they and debugEditSearchPaths read and change the same state.
QStringList OmbrelWindow::debugSearchPath() const
{
    return m_stop->sourceLookup().sessionSearchPath();
}

void OmbrelWindow::setDebugSearchPath(const QStringList &paths)
{
    m_stop->sourceLookup().setSessionSearchPath(paths);
}

QStringList OmbrelWindow::debugSearchFileMap() const
{
    return m_stop->sourceLookup().fileMapList();
}

void OmbrelWindow::setDebugSearchFileMap(const QStringList &map)
{
    m_stop->sourceLookup().setFileMapList(map);
}

DebugSourceLookup &OmbrelWindow::debugSourceLookup()
{
    return m_stop->sourceLookup();
}

bool OmbrelWindow::autoStep() const
{
    return m_stop->autoStep();
}

void OmbrelWindow::setAutoStep(bool on)
{
    m_stop->setAutoStep(on);
}

int OmbrelWindow::selectedCall() const
{
    return m_stop->selectedCall();
}

void OmbrelWindow::setSelectedCall(int index)
{
    m_stop->setSelectedCall(index);
}

Path OmbrelWindow::solutionFileOf(const Path &recorded) const
{
    // An empty Path is the answer both without a solution and for a file that the solution does
    // not contain.
    if (!projectSystem || !projectSystem->haveSolution())
        return Path();
    ProjectElement *root = projectSystem->solutionElement();
    ProjectElement *element = projectSystem->findAbsoluteFile(root, recorded);
    // The recorded path may come from another machine or folder, so a file without an absolute
    // match is looked for again as a relative one.
    if (!element)
        element = projectSystem->findRelativeFile(root, recorded.osPathQString());
    if (!element)
        return Path();
    element->checkDoFileStuff();
    return element->path();
}

QString OmbrelWindow::expandDebugSearchEntry(const QString &entry) const
{
    if (!buildSystem)
        return entry;
    return buildSystem->replaceMacros(activeElement(), entry, buildConfiguration());
}

Path OmbrelWindow::chooseDebugSource(const Path &recorded)
{
    return Path(selectFile(QString(), recorded.fileName(), QStringLiteral("Locate ") + recorded.filePath(), QString()));
}

bool OmbrelWindow::askIgnoreDebugSource(const Path &recorded, bool &askNoMore)
{
    const int answer = OmbrelMessageBox::popup(
        OmbrelMessageBox::Warning, this, Get_OMBREL_BRANDING(), QStringLiteral("Can't find source file"),
        QStringLiteral("Ignore searches for '%1' in future?").arg(recorded.osPathQString()), 3, 4 | 0x100 | 0x200, 0,
        m_debugSourcePromptSuppressed.get());
    // The property is optional; without it askNoMore is false. debugStop sets it back to false, so
    // a choice not to be asked again lasts for one debug session.
    askNoMore = m_debugSourcePromptSuppressed && m_debugSourcePromptSuppressed->toBool();
    // Only answer 3 counts as consent to ignore the file; every other result leaves later searches
    // on.
    return answer == 3;
}

SymbolicDebuggerInterface *OmbrelWindow::sessionDebugger() const
{
    return debugViewsHostInstance()->debugger();
}

int OmbrelWindow::callCount() const
{
    // A call count source that has been set replaces the debugger's own count, even when no
    // debugger is there. With neither, the count is 0.
    if (m_callCountSource)
        return m_callCountSource();
    SymbolicDebuggerInterface *d = sessionDebugger();
    return d ? d->numcalls() : 0;
}

ProjectElement *OmbrelWindow::activeElement() const
{
    return mainwindow::windowPeers()->activeProjectElement();
}

ProjectElement *OmbrelWindow::selectedProjectElement() const
{
    return mainwindow::windowPeers()->selectedElement();
}

void OmbrelWindow::setCommandChecked(const char *name, bool on)
{
    if (OmbrelAction *a = debugCommand(name)) {
        // Blocking the signals lets the check mark follow a state without running the command:
        // checking an auto-step command, for instance, must not start stepping by itself.
        const QSignalBlocker block(a);
        a->setChecked(on);
    }
}

void OmbrelWindow::forEachSourceEditor(const std::function<void(OmbrelCodeEdit *)> &apply) const
{
    // The loop runs over a separate list, so apply may open editors without disturbing it. It must
    // not delete one, since the list holds plain pointers.
    for (OmbrelCodeEdit *edit : sourceEditors())
        apply(edit);
}

QList<OmbrelCodeEdit *> OmbrelWindow::sourceEditors() const
{
    // The disassembly editors are code editors of another class; OmbrelCodeEdit is the source kind.
    QList<OmbrelCodeEdit *> list;
    // findChildren searches the whole widget tree, so editors nested in docking groups are found
    // as well, and hidden ones too.
    for (OmbrelCodeEdit *edit : findChildren<OmbrelCodeEdit *>())
        list.append(edit);
    return list;
}

// ---- Start commands ----------------------------------------------------------------------

void OmbrelWindow::debugStartActiveClicked() { startDebugging(activeElement(), buildConfiguration(), 3); }
void OmbrelWindow::debugStepIntoActiveClicked() { startDebugging(activeElement(), buildConfiguration(), 7); }
void OmbrelWindow::debugResetActiveClicked() { startDebugging(activeElement(), buildConfiguration(), 1); }
void OmbrelWindow::debugAttachActiveClicked() { startDebugging(activeElement(), buildConfiguration(), 0); }
void OmbrelWindow::debugExecuteActiveClicked() { debugExecute(activeElement(), buildConfiguration()); }
void OmbrelWindow::debugDownloadActiveClicked() { debugExecute(activeElement(), buildConfiguration()); }
void OmbrelWindow::debugVerifyActiveClicked() { debugVerify(activeElement(), buildConfiguration()); }
// The commands for the selected element differ from those for the active one only in the element
// passed; both use the current build configuration.
void OmbrelWindow::debugStartSelectedClicked() { startDebugging(selectedProjectElement(), buildConfiguration(), 3); }
void OmbrelWindow::debugStepIntoSelectedClicked() { startDebugging(selectedProjectElement(), buildConfiguration(), 7); }
void OmbrelWindow::debugResetSelectedClicked() { startDebugging(selectedProjectElement(), buildConfiguration(), 1); }
void OmbrelWindow::debugAttachSelectedClicked() { startDebugging(selectedProjectElement(), buildConfiguration(), 0); }
void OmbrelWindow::debugExecuteSelectedClicked() { debugExecute(selectedProjectElement(), buildConfiguration()); }
void OmbrelWindow::debugVerifySelectedClicked() { debugVerify(selectedProjectElement(), buildConfiguration()); }
void OmbrelWindow::startActiveSession(int flags)
{
    startDebugging(activeElement(), buildConfiguration(), flags);
}

// ---- Run control (the debug views' commands, over the run control host) --------------------

void OmbrelWindow::debugRunToMainClicked() { ide::debugviews::runcontrol::runToMain(); }
void OmbrelWindow::debugGoClicked() { ide::debugviews::runcontrol::go(); }
void OmbrelWindow::debugContinueClicked() { ide::debugviews::runcontrol::continueRun(); }
void OmbrelWindow::debugBreakClicked() { ide::debugviews::runcontrol::breakRun(); }
void OmbrelWindow::debugStepIntoClicked() { ide::debugviews::runcontrol::stepInto(); }
void OmbrelWindow::debugStepOverClicked() { ide::debugviews::runcontrol::stepOver(); }
void OmbrelWindow::debugStepOutClicked() { ide::debugviews::runcontrol::stepOut(); }
void OmbrelWindow::debugRunToClicked() { ide::debugviews::runcontrol::runToCursor(); }
void OmbrelWindow::debugSetNextStatementClicked() { ide::debugviews::runcontrol::setNextStatement(); }

void OmbrelWindow::debugAutoStepToggled(bool on)
{
    if (!on)
        return; // the step under way ends, and no other follows
    m_stop->startAutoStep();
}

void OmbrelWindow::autoStepNext()
{
    m_stop->autoStepNext();
}

void OmbrelWindow::debugSwitchDebugModeClicked()
{
    DisassemblyWindow *window = disassemblyWindow();
    // The focus decides the direction. With the keys in the visible disassembly editor the command
    // goes back to the source; in every other case it brings the disassembly forward, if that
    // window exists.
    if (window && window->isVisible() && window->codeEdit() && window->codeEdit()->hasFocus()) {
        CodeEdit *editor = currentCodeEditor(1);
        if (settingFlag(&EnvironmentSettings::debuggerCloseDisassemblyOnModeSwitch,
                        "Environment/Debugger/Close Disassembly On Mode Switch", false))
            window->hide();
        if (editor)
            focusWindow(editor);
        SymbolicDebuggerInterface *d = sessionDebugger();
        // The selected index can be negative or lie past the end of the current stack, so it is
        // checked before getFrame. With 3 calls, 0 to 2 pass.
        if (d && selectedCall() >= 0 && selectedCall() < d->numcalls())
            m_stop->showFrame(d->getFrame(selectedCall()));
    } else if (window) {
        window->show();
        focusWindow(window);
        // Focusing the editor inside the window is what makes the next use of this command take
        // the other branch, which tests the editor's own focus.
        if (window->codeEdit())
            window->codeEdit()->setFocus();
    }
}

void OmbrelWindow::debugFrameUpClicked()
{
    m_stop->frameUp();
}

void OmbrelWindow::debugFrameDownClicked()
{
    m_stop->frameDown();
}

void OmbrelWindow::callFrameSelected(int item)
{
    m_stop->selectorItemChosen(item);
}

void OmbrelWindow::debugShowNextClicked()
{
    m_stop->locateAgain();
}

void OmbrelWindow::locateToAddress()
{
    DebugLocateDialog dialog(sessionDebugger(), this);
    // Only an accepted dialog refreshes the views; after a cancel they stay as they are.
    if (dialog.exec() == QDialog::Accepted)
        updateDebugState();
}

void OmbrelWindow::debugLoadSymbols()
{
    QString directory;
    if (ProjectElement *element = activeElement()) {
        element->checkDoFileStuff();
        directory = QFileInfo(element->path().osPathQString()).absolutePath();
    }
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load Symbols"), directory,
                                                      getDebugSymbolsFileExtensionFilter());
    if (file.isEmpty())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Load Symbols"),
                                               QStringLiteral("Enter Load Address"), QLineEdit::Normal, QString(), &ok);
    // ok tells a cancel from an empty entry: empty text that was confirmed still goes to
    // loadAddress, which accepts it or supplies an error.
    if (!ok)
        return;
    // The debugger is fetched only after both dialogs have closed, because events go on being
    // handled while they are open and the session may end meanwhile.
    SymbolicDebuggerInterface *d = sessionDebugger();
    if (!d)
        return;
    unsigned address = 0;
    QString error;
    // address is used only when this succeeds; on failure the error text is shown and nothing is
    // loaded.
    if (!m_stop->loadAddress(text, address, error)) {
        showError(error);
        return;
    }
    try {
        d->loadSymbols(Path(file), address);
        // Skipped when loadSymbols throws, so the views are told only of a load that went through.
        // Exceptions other than ParserException pass on to the caller.
        m_stop->symbolsChanged();
    } catch (const ParserException &e) {
        showError(e.getCause());
    }
}

void OmbrelWindow::debugUnLoadSymbols()
{
    SymbolicDebuggerInterface *d = sessionDebugger();
    if (!d)
        return;
    // Checked before the file dialog opens, so the user is not asked to choose a file when there
    // is nothing to unload.
    if (d->executableNames().isEmpty()) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Information, this, QStringLiteral("Unload Symbols"),
                                QStringLiteral("No symbol files are loaded"),
                                QStringLiteral("<p>The debugger holds no symbols to unload. <b>Debug > Symbols > Load "
                                               "Symbols</b> loads the symbols of a program file.</p>"),
                                OmbrelDialog::Ok);
        return;
    }
    // The file is chosen in the dialog Load Symbols uses.
    QString directory;
    if (ProjectElement *element = activeElement()) {
        element->checkDoFileStuff();
        directory = QFileInfo(element->path().osPathQString()).absolutePath();
    }
    QFileDialog chooser(this, QStringLiteral("Load Symbols"), directory, getDebugSymbolsFileExtensionFilter());
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (runDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString file = chooser.selectedFiles().constFirst();
    // The debugger may have gone while the dialog was open; it knows its files by the names they
    // were loaded with, which may be another spelling of the same file.
    d = sessionDebugger();
    if (!d)
        return;
    const QStringList loaded = d->executableNames();
    const QString name = ide::debugviews::DebugStop::loadedName(loaded, file);
    // A null name means that no loaded file matches the chosen one; the message then lists what is
    // loaded.
    if (name.isNull()) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Information, this, QStringLiteral("Unload Symbols"),
                                QStringLiteral("The symbols of '%1' are not loaded").arg(QFileInfo(file).fileName()),
                                QStringLiteral("<p>The debugger holds the symbols of:</p><p>%1</p>").arg(escapedLines(loaded)),
                                OmbrelDialog::Ok);
        return;
    }
    // The debugger gets the spelling from its own list, not the one chosen in the dialog, since it
    // knows the file by that name.
    d->unloadSymbols(Path(name));
    m_stop->symbolsChanged();
    showMessage(QStringLiteral("Unloaded symbols of %1").arg(QFileInfo(name).fileName()));
}

void OmbrelWindow::newSourceCodeBreakpoint()
{
    if (auto *w = breakpointWindow())
        w->newSourceCodeBreakpoint();
}

void OmbrelWindow::newFunctionBreakpoint()
{
    if (auto *w = breakpointWindow())
        w->newFunctionBreakpoint();
}

void OmbrelWindow::newDataBreakpoint()
{
    if (auto *w = breakpointWindow())
        w->newDataBreakpoint();
}

void OmbrelWindow::sourceBreakpointStateChanged(const Path &, int)
{
    // The path and the state are ignored: every source editor drops its cached breakpoints,
    // whichever file the change was in.
    forEachSourceEditor([](OmbrelCodeEdit *edit) { edit->invalidateDebugBreakpointCache(); });
}

// ---- Frames ------------------------------------------------------------------------------

Frame *OmbrelWindow::selectedFrame() const
{
    return m_stop->selectedFrame();
}

bool OmbrelWindow::assemblyDebugging() const
{
    // Only the focus widget itself counts. With the focus in another panel this is false, even
    // while the disassembly is visible.
    return qobject_cast<DisassemblyCodeEdit *>(QApplication::focusWidget()) != nullptr;
}

void OmbrelWindow::selectorStatus(const QString &text)
{
    m_callFrameSelector->setStatus(text, OmbrelLinearGradient(0xF21));
}

void OmbrelWindow::setCall(int index)
{
    m_stop->setCall(index);
}

void OmbrelWindow::updateDebugState()
{
    // Also reached after an accepted locate dialog and, through the cycle counter's host, after a
    // change of interrupt processing, so it must work without a new stop.
    m_stop->showStop();
}

void OmbrelWindow::refreshStoppedViews()
{
    m_stop->showStopAgain();
}

void OmbrelWindow::fillCallFrameSelector()
{
    m_stop->fillFrameSelector();
}

void OmbrelWindow::debugStart(ProjectElement *element, const QString &configuration)
{
    // Emitted before the state changes, so directly connected receivers still see the state from
    // before the start.
    emit startingDebugger(element, configuration);
    setState(Running);
    forEachSourceEditor([](OmbrelCodeEdit *edit) { edit->invalidateDebugBreakpointCache(); });
}

void OmbrelWindow::onBreakpoint()
{
    m_stop->stopFound();
}

void OmbrelWindow::debugStop()
{
    // Emitted first, while the debugger still has its symbols and the state is not yet Idle, so
    // that directly connected receivers can still read the session.
    emit stoppingDebugger();
    setState(Idle);
    setPerspective(QStringLiteral("Standard"));
    // Auto-stepping ends before the debugger is emptied, so that no further step is begun on a
    // session that is being taken down.
    m_stop->endAutoStep();
    forEachSourceEditor([](OmbrelCodeEdit *edit) {
        if (edit->getType() == OmbrelCodeEdit::Text)
            edit->invalidateDebugBreakpointCache();
    });
    // The flag passed on is the user's setting for disassembly breakpoints; it is true when
    // neither the environment nor the stored settings say otherwise.
    if (auto *w = breakpointWindow())
        w->store().clearBreakpoints(settingFlag(&EnvironmentSettings::debuggerClearDisassemblyBreakpoint,
                                                "Environment/Debugger/Clear Disassembly Breakpoint", true));
    if (SymbolicDebuggerInterface *d = sessionDebugger()) {
        d->unloadSymbols(Path());
        d->clear();
    }
    m_stop->sessionEnded();
    // The next session asks about missing sources again, even if the user silenced the question in
    // this one.
    if (m_debugSourcePromptSuppressed)
        m_debugSourcePromptSuppressed->setValue(false);
    if (editGroup())
        focusWindow(editGroup()->topWidget());
    // No program runs: no editor shows where it was.
    clearExecutionLine();
    if (DisassemblyWindow *window = disassemblyWindow())
        window->clear();
}

void OmbrelWindow::clearVariables()
{
    m_stop->clearFrameSelector();
}

// ---- Tips --------------------------------------------------------------------------------

void OmbrelWindow::connectDebugTips(CodeEdit *editor)
{
    if (!editor)
        return;
    // The unique connections allow this to be called again for the same editor without each tip
    // appearing twice.
    connect(editor, &CodeEdit::dataTipRequested, this, &OmbrelWindow::dataTipRequested, Qt::UniqueConnection);
    connect(editor, &CodeEdit::marginTipRequested, this, &OmbrelWindow::marginTipRequested, Qt::UniqueConnection);
}

void OmbrelWindow::dataTipRequested(CodeEdit *editor, int line, const QString &text)
{
    if (!editor)
        return;
    // Without a session there are no values to show, so the tip comes from the source browser's
    // database. In the other states the debugger evaluates the text.
    if (state() == Idle || state() == Building) {
        if (!sourceBrowserWindow() || !sourceBrowserWindow()->database())
            return;
        try {
            const auto methods = sourceBrowserWindow()->database()->findMethods(text);
            // A tip is given only for a single match; with two methods of the same name there is
            // no telling which one is meant. The text is escaped because tooltips may be read as
            // rich text, where a template's angle brackets would vanish.
            if (methods.size() == 1)
                editor->appendClientTooltip(methods.first()->asString(0).toHtmlEscaped());
        } catch (...) {
            // The database may be rebuilt meanwhile: no tip then.
        }
        return;
    }
    const QString tip = m_stop->dataTip(Path(editor->filePath().osPathQString()), line + 1, text);
    if (!tip.isNull())
        editor->appendClientTooltip(tip);
}

void OmbrelWindow::marginTipRequested(CodeEdit *editor, int line)
{
    // The cast also turns away a null editor and editors of other classes, such as the
    // disassembly.
    auto *edit = qobject_cast<OmbrelCodeEdit *>(editor);
    if (!edit)
        return;
    QString text;
    bool found = false;
    if (auto *w = breakpointWindow())
        found = w->store().getInfo(edit->filePath(), line + 1, text);
    // The build log is asked only when no breakpoint has something to say, so a line with both a
    // breakpoint and a build message shows the breakpoint's text.
    if (!found)
        if (auto *log = ::buildLog)
            found = log->getInfo(edit->filePath().osPathQString(), line + 1, text);
    if (found)
        edit->appendClientTooltip(text);
}

// ---- The debugger's questions ------------------------------------------------------------

bool OmbrelWindow::debuggerDisassemblyShowLabels()
{
    return settingFlag(&EnvironmentSettings::debuggerDisassemblyShowLabels, "Environment/Debugger/Disassembly Show Labels",
                       true);
}

bool OmbrelWindow::debuggerDisassemblyShowSource()
{
    return settingFlag(&EnvironmentSettings::debuggerDisassemblyShowSource, "Environment/Debugger/Disassembly Show Source",
                       true);
}

bool OmbrelWindow::debuggerUseHardwareStep()
{
    return settingFlag(&EnvironmentSettings::debuggerStepUsingHardwareStep,
                       "Environment/Debugger/Step Using Hardware Step", false);
}

Path OmbrelWindow::getDebugSourcePath(const Path &file)
{
    return m_stop->sourceLookup().sourcePath(file);
}

QString OmbrelWindow::getDebugSourceText(const Path &file, int line)
{
    return m_stop->sourceLookup().sourceText(file, line);
}

// ---- Source editors ----------------------------------------------------------------------

DisassemblyWindow *OmbrelWindow::disassemblyWindow() const
{
    // Null when the window has no disassembly window among its children, so each caller tests the
    // result.
    return findChild<DisassemblyWindow *>();
}

DisassemblyCodeEdit *OmbrelWindow::getDisassemblyCodeEdit(unsigned address, bool executionPoint)
{
    DisassemblyWindow *window = disassemblyWindow();
    if (!window || !window->codeEdit())
        return nullptr;
    // Moves the editor to the address but neither shows nor focuses its window; that is left to
    // the caller, as in locateDisassembly.
    window->codeEdit()->setLocation(address, executionPoint);
    return window->codeEdit();
}

void OmbrelWindow::clearExecutionLine()
{
    // The stored point is cleared before the editors, so that showExecutionLineIn cannot bring the
    // old mark back. No line is 0 in the stop's terms, where lines count from 1, but -1 for the
    // editors.
    m_stop->setExecutionPoint(Path(), 0);
    forEachSourceEditor([](OmbrelCodeEdit *edit) { edit->setExecutionLine(-1); });
    if (DisassemblyWindow *window = disassemblyWindow())
        if (window->codeEdit())
            window->codeEdit()->setExecutionLine(-1);
}

// A stop may come while the user types in a tool window's line edit (a breakpoint's property, a
// watch): the keys stay there, and the stop's editor comes forward without the focus, so that
// the rest of them never lands in the source.
void OmbrelWindow::bringForward(QWidget *editor)
{
    if (qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        showWindow(editor, false);
    else
        focusWindow(editor);
}

void OmbrelWindow::showExecutionLineIn(CodeEdit *editor)
{
    if (!editor)
        return;
    // 0 means that execution is not in this file, and the editor is then left untouched.
    if (const int line = m_stop->executionLineIn(editor->filePath()))
        editor->setExecutionLine(line);
}

OmbrelCodeEdit *OmbrelWindow::findOpenDebugFilename(const Path &recorded)
{
    for (OmbrelCodeEdit *edit : sourceEditors())
        if (edit->debugFilename() == recorded)
            return edit;
    return nullptr;
}

OmbrelCodeEdit *OmbrelWindow::getDebugSourceEdit(const QString &, const Path &recorded, int line, bool executionLine)
{
    OmbrelCodeEdit *edit = findOpenDebugFilename(recorded);
    // An editor of another type that bears the recorded name is passed over, and the file is
    // looked up as if none were open.
    if (edit && edit->getType() != OmbrelCodeEdit::Text)
        edit = nullptr;
    if (!edit) {
        const Path local = getDebugSourcePath(recorded);
        if (local.isEmpty())
            return nullptr;
        // A file that is already open under its local path is reused, which keeps unsaved edits in
        // view and avoids a second editor for it.
        edit = qobject_cast<OmbrelCodeEdit *>(findOpenFile(local, CodeEdit::TextKind));
        if (!edit)
            edit = openDebugSourceFile(local);
        if (!edit)
            return nullptr;
        // Remembers the recorded name for the next stop. If /build/main.c was found as
        // /work/main.c, the next request for /build/main.c matches this editor at once, without
        // another source lookup.
        edit->setDebugFilename(recorded);
    }
    // A stop marks its line as the execution line, while a plain visit only moves the cursor and
    // leaves any execution mark alone.
    if (executionLine)
        edit->setExecutionLine(line);
    else
        edit->gotoLine(line, -1);
    return edit;
}

OmbrelCodeEdit *OmbrelWindow::openDebugSourceFile(const Path &file)
{
    if (!QFileInfo::exists(file.osPathQString()))
        return nullptr;
    for (OmbrelCodeEdit *other : sourceEditors())
        if (other->debugFilename() == file)
            other->setDebugFilename(other->filePath());
    auto *edit = new OmbrelCodeEdit(this, nullptr, Qt::WindowFlags(), OmbrelCodeEdit::Text);
    edit->setAttribute(Qt::WA_DeleteOnClose);
    // The editor is not docked yet, so after a failed load it can simply be deleted; closing,
    // which WA_DeleteOnClose relies on, never takes place.
    if (!edit->load(file)) {
        delete edit;
        return nullptr;
    }
    const FileType *type = fileTypes().getFileType(file);
    // A file type may be unknown, or known but without a picture; in the second case the pointer
    // is null and the editor keeps its default icon.
    const QPixmap *icon = type ? type->pixmap() : getGenericTextDocumentPixmap();
    if (icon)
        edit->setWindowIcon(QIcon(*icon));
    connectDebugTips(edit);
    edit->updateAfterBuild();
    // The editor is loaded and connected before it is docked, and docked before it is focused,
    // since focusWindow needs it to be in the window.
    addWindow(edit);
    focusWindow(edit);
    return edit;
}

void OmbrelWindow::locateDisassembly(unsigned address)
{
    if (state() == Running || state() == Stopped) {
        if (DisassemblyCodeEdit *edit = getDisassemblyCodeEdit(address, false))
            focusWindow(edit);
        // During a session the static listing is never used, even when there is no disassembly
        // editor to show the address.
        return;
    }
    // Not debugging: the disassembly of the active project's executable.
    for (QWidget *w : documentWindows())
        if (auto *listing = qobject_cast<DisassemblyCodeEdit2 *>(w)) {
            // Only the first listing among the document windows is moved; with none open, nothing
            // happens.
            listing->locate(address);
            focusWindow(listing);
            return;
        }
}

void OmbrelWindow::locateDisassembly(const QString &address)
{
    bool ok = false;
    // Base 0 follows the C notation: 0x100 gives 256, 256 stays 256, and 010 is octal and gives 8.
    // Text that is no number, or too large for an unsigned, clears ok and is ignored.
    const unsigned value = address.trimmed().toUInt(&ok, 0);
    if (ok)
        locateDisassembly(value);
}

void OmbrelWindow::debugEditSearchPaths()
{
    const QStringList global = environment && environment->debuggerSourcePath
                                   ? environment->debuggerSourcePath->toStringList(false)
                                   : QStringList();
    DebugSourceLookup &lookup = m_stop->sourceLookup();
    DebugSearchPathDialog dialog(global, lookup.sessionSearchPath(), lookup.fileMap(), lookup.useMatchingRoots(), this);
    // The dialog edits its own values, and they are read back only after it is accepted, so a
    // cancel changes neither the global setting nor the session's lookup.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The global path goes to the environment settings, while the values below change only the
    // lookup of this window. Without that setting, the edited global path is dropped.
    if (environment && environment->debuggerSourcePath)
        environment->debuggerSourcePath->setValue(dialog.globalPath());
    lookup.setSessionSearchPath(dialog.sessionPath());
    lookup.setFileMap(dialog.sessionMap());
    lookup.setUseMatchingRoots(dialog.useLikely());
}
