// The IDE main window and its product and ARM specialisations.
#pragma once

#include "debugger/symdbgif.h"
#include "foundation/Path.h"
#include "ide/editor/CodeEdit.h"
#include "ide/mainwindow/core/CommandEnabling.h"
#include "ide/mainwindow/core/RunState.h"
#include "project/FileType.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AddressComboBox;
class Bookmark;
class DropdownAction;
class ESClass;
class ESContext;
class Edit;
class FileMappings;
class LoadFileSections;
class LocateInterface;
class OmbrelAction;
class OmbrelComboAction;
class OmbrelComboBox;
class OmbrelLineEdit;
class OmbrelPopupMenu;
class OmbrelSplitter;
class OmbrelStatusBar;
class OmbrelToolButton;
class ProjectElement;
class PropertyValue;
class DebugSourceLookup;
class DisassemblyCodeEdit;
class DisassemblyWindow;
class Frame;
class InterruptAction;
class OmbrelCodeEdit;
class QActionGroup;
class TargetInterface;
class CycleCounter;
class QLabel;
class QSignalMapper;
class QToolButton;
class TextIconLabel;
class WidgetStrip;
class WindowGroup;

// The windows and services whose signals and slots the main window wires to its commands;
// start-up fills in the ones that exist before it calls makeConnections. A missing one simply
// gets no connections: its commands stay disabled.
struct MainWindowPeers
{
    QPointer<QObject> projectWindow;
    QPointer<QObject> clipboardRingWindow;
    QPointer<QObject> bookmarksWindow;
    QPointer<QObject> breakpointWindow;
    QPointer<QObject> helpContentsWindow;
    QPointer<QObject> autosWindow;
    std::array<QPointer<QObject>, 4> watchWindows;
    QPointer<QObject> findWindowLog; // the find window's own build log
    QPointer<QObject> helpView;      // the help browser's view
    QPointer<QObject> scriptSystem;
    QPointer<QObject> packageSystem;
    QPointer<QObject> buildLog;
};

// What the main window makes through other subsystems that are started after it or not at
// all in every program: null makers make nothing.
struct MainWindowHooks
{
    // The status-bar icons announcing a newer release and package updates (packages).
    static std::function<QWidget *(QWidget *statusBar)> makeReleaseUpdateIcon;
    static std::function<QWidget *(QWidget *statusBar)> makePackageUpdateIcon;
    // The debugger's frame count while stopped (debugger core).
    static std::function<int()> debuggerCallCount;
    // The project explorer's active project, selected element and whether a new folder can be
    // made under the selection.
    static std::function<ProjectElement *()> activeProjectElement;
    static std::function<ProjectElement *()> selectedElement;
    static std::function<bool()> newFolderAvailable;
    // The build system's answer whether an element can be loaded in a configuration.
    static std::function<bool(ProjectElement *, const QString &)> canLoad;
    // The navigation history's current waypoint, replaced as the caret moves (history).
    static std::function<void(const Bookmark &)> replaceWaypoint;
    // The outline window's editor (source navigation).
    static std::function<void(CodeEdit *)> setOutlineEditor;
    // Makes the history stores of history::mainWindowStores(), in order (history); called
    // while the window is built.
    static std::function<void()> createHistoryStores;
    // Switches the change notifications of the file and browser histories on or off (history).
    static std::function<void(bool)> setHistoryUpdatesEnabled;
    // Makes the window's file dialog and find-in-files dialog, parented to it (common
    // dialogs); then each filter group is handed to addFileDialogFilter: the wildcards joined
    // by ";", the description, and whether it is the default (the first group only).
    static std::function<void(QWidget *window)> createDialogs;
    static std::function<void(const QString &patterns, const QString &description, bool isDefault)> addFileDialogFilter;
};

class OmbrelWindow : public QMainWindow, public FileTypeHandler, public DebuggerHelperFunctions
{
    Q_OBJECT
    Q_PROPERTY(QString buildConfiguration READ buildConfiguration WRITE rememberBuildConfiguration)
    Q_PROPERTY(QString activeProject READ activeProject WRITE rememberActiveProject)
    Q_PROPERTY(QString fileDialogInitialDirectory READ fileDialogInitialDirectory WRITE setFileDialogInitialDirectory)
    Q_PROPERTY(QString fileDialogDefaultFilter READ fileDialogDefaultFilter WRITE setFileDialogDefaultFilter)
    Q_PROPERTY(QStringList debugSearchPath READ debugSearchPath WRITE setDebugSearchPath)
    Q_PROPERTY(QStringList debugSearchFileMap READ debugSearchFileMap WRITE setDebugSearchFileMap)

public:
    using State = RunState;

    // The first main window made becomes ombrelWindow until it is destroyed. Needs the
    // environment settings and the GUI definition (guiBuilder); makes the command table
    // (actions) when none exists yet.
    explicit OmbrelWindow(QWidget *parent = nullptr);
    ~OmbrelWindow() override;

    // ---- Documents ----------------------------------------------------------------------

    // The open document window of that path and kind, or null.
    virtual CodeEdit *findOpenFile(const Path &path, CodeEdit::Kind kind);
    QList<QWidget *> documentWindows() const;
    // The registry of file types; its handler is this window.
    FileTypes &fileTypes() { return m_fileTypes; }
    // The current editor: the focus proxy's widget when that is an editor, else the top widget
    // of the first window group up from the focus widget when that is an editor; null.
    Edit *currentEditor() const;
    // The code editor shown in the editor window group (mode 1) or in the window group that
    // holds the focus (mode 0); null when none.
    CodeEdit *currentCodeEditor(int mode) const;
    // The open editors, most recently added last.
    QList<Edit *> editorList() const;
    // Documents and tool windows, most recently used first.
    QList<QWidget *> editWindowOrder() const;
    QList<QWidget *> toolWindowOrder() const;

    // ---- Commands made in code ---------------------------------------------------------
    AddressComboBox *addressBar() const { return m_addressBar; }
    OmbrelComboBox *activeProjectCombo() const { return m_activeProjectCombo; }
    OmbrelComboBox *buildConfigurationCombo() const { return m_configurationCombo; }
    OmbrelComboBox *perspectiveCombo() const { return m_perspectiveCombo; }
    QToolButton *undoMultipleButton() const { return m_undoMultiple; }
    QToolButton *redoMultipleButton() const { return m_redoMultiple; }
    WidgetStrip *navigationStrip() const { return m_navigationStrip; }
    QTimer *updateTimer() const { return m_updateTimer; }
    WindowGroup *editGroup() const { return m_editGroup; }
    OmbrelSplitter *bottomSplitter() const { return m_bottomSplitter; }

    // ---- Status bar fields --------------------------------------------------------------
    OmbrelStatusBar *ombrelStatusBar() const { return m_statusBar; }
    TextIconLabel *targetIndicator() const { return m_targetIndicator; }
    TextIconLabel *timerIndicator() const { return m_timerIndicator; }
    TextIconLabel *buildIndicator() const { return m_buildIndicator; }
    QLabel *insertIndicator() const { return m_insertIndicator; }
    QLabel *readOnlyIndicator() const { return m_readOnlyIndicator; }
    TextIconLabel *caretIndicator() const { return m_caretIndicator; }
    QLabel *clockIndicator() const { return m_clockIndicator; }
    QWidget *releaseUpdateIcon() const { return m_releaseUpdateIcon; }
    QWidget *packageUpdateIcon() const { return m_packageUpdateIcon; }

    // ---- Start-up -----------------------------------------------------------------------

    // The windows and services wired by makeConnections; set before it runs.
    void setPeers(const MainWindowPeers &peers) { m_peers = peers; }
    const MainWindowPeers &peers() const { return m_peers; }
    // Tools, the menu bar "MainMenuBar" and the tool bars of the GUI definition.
    void loadGUIConfiguration();
    // The stored geometry (a first run: 650 x 440 at (50, 50)), clipped to the desktop, and the
    // stored window state; shows the window.
    void restoreWindow();
    QString activePerspective() const { return m_perspective; }

    // ---- Run state and command enabling -------------------------------------------------

    State state() const { return m_state; }
    bool autoStep() const { return m_autoStep; }
    void setAutoStep(bool on) { m_autoStep = on; }
    int selectedCall() const { return m_selectedCall; }
    void setSelectedCall(int index) { m_selectedCall = index; }
    int blinkPhase() const { return m_blinkPhase; }
    // Applies the current state again (Unset becomes Idle).
    void refreshState();
    // The facts the enabling rules read, as they stand now.
    virtual enabling::RunFacts runFacts() const;
    virtual enabling::TargetFacts targetFacts() const;
    enabling::FocusFacts focusFacts(QWidget *focus, Edit *editor) const;

    // The virtual target queries; the main window alone has no target.
    virtual bool targetIsConnected() { return false; }
    virtual bool targetCanAutoConnect() { return false; }
    virtual bool targetCanDebug() { return false; }
    virtual bool targetCanAttach() { return false; }
    virtual bool targetCanExecute() { return false; }
    virtual bool targetCanLoad() { return false; }
    virtual bool targetCanAccessMemory() { return false; }
    virtual bool targetCanReset() { return false; }
    virtual bool targetCanVerify() { return false; }

    // The browse lists of the web browsing.
    QStringList browseBackList;
    QStringList browseForwardList;

    // ---- Events -------------------------------------------------------------------------

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool controlDown() const { return m_controlDown; }
    bool modifiedControlDown() const { return m_switchModifierDown; }
    LocateInterface *locateTarget() const { return m_locateTarget; }
    // Posts the command's activation to the application, to run from the event loop later.
    static void activateDeferredAction(QAction *command);

    // ---- Script host ----------------------------------------------------------------------

    // Makes the load-file views, the record icons and the script system of the lower layers
    // ask ombrelWindow; every main window does this when it is made.
    static void installServices();
    // The IDE's host objects of a script run ("Ombrel", "Script"/"WScript", "Debug", "DWSys");
    // the classes made go into classes, which the run keeps until its context is gone.
    static void installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes);

    // The 20 window-list commands ("ShowWindow1" ... "ShowWindow20") and "(No Open Editors)".
    const std::array<OmbrelAction *, enabling::windowMenuEntryCount> &windowShowActions() const
    {
        return m_windowShowAction;
    }
    OmbrelAction *noOpenEditorsAction() const { return m_noOpenEditorsAction; }

    QString buildConfiguration() const;
    QString activeProject() const;
    void rememberBuildConfiguration(const QString &text) { m_rememberedConfiguration = text; }
    void rememberActiveProject(const QString &text) { m_rememberedProject = text; }

    // Kept in the session; the file dialog and the debug source lookup read them.
    QString fileDialogInitialDirectory() const { return m_fileDialogInitialDirectory; }
    void setFileDialogInitialDirectory(const QString &directory) { m_fileDialogInitialDirectory = directory; }
    QString fileDialogDefaultFilter() const { return m_fileDialogDefaultFilter; }
    void setFileDialogDefaultFilter(const QString &filter) { m_fileDialogDefaultFilter = filter; }

    int buildErrors() const { return m_buildErrors; }
    int buildWarnings() const { return m_buildWarnings; }
    int buildNotes() const { return m_buildNotes; }

public slots:
    // Wires the named commands and the peers' signals; once, after the dock windows exist.
    virtual void makeConnections();
    virtual void setState(State state);

    void showAllToolbars();
    void hideAllToolbars();
    void focusAddressBar();
    virtual void focusWindow(QWidget *window);
    // Takes a new document window into the editor window group and shows it.
    virtual void addWindow(QWidget *window);
    void showMessage(const QString &text);
    void showError(const QString &text);
    void showWarning(const QString &text);
    void showNote(const QString &text);
    virtual void showStatusBarMenu(const QPoint &position);
    void setBuildErrorCounts(int errors, int warnings, int notes);
    void toggleRibbon();
    // The exit command: closes the window, which ends the IDE's event loop.
    void exit();
    void updateEditInfo();
    void toggleTargetDeviceStatusDisplay();
    void toggleBuildStatusDisplay();
    void toggleInsertOverwriteStatusDisplay();
    void toggleReadOnlyStatusDisplay();
    void toggleCaretPositionStatusDisplay();
    void toggleTimeDisplay();
    void toggleStatusBarSizeGrip();
    void toggleStatusBar();
    void copyStatusBarMessage();
    void hideStatusBar();
    void showStatusBar();
    void updateGUI();
    void updateGUI(QWidget *focus);
    void emit_invalidateDisplayWindows();
    void emit_invalidateMemoryWindows();
    virtual void settingChanged(const QString &key);
    void updateDebugActions();
    bool displayEnabled() const { return m_displayEnabled; }
    void setDisplayEnabled(bool enable);
    void doubleEsc();
    void setPerspective(const QString &name);
    void updateEditInfo(Edit *editor);
    void updateBrowserActions();
    QStringList debugSearchPath() const;
    void setDebugSearchPath(const QStringList &paths);
    QStringList debugSearchFileMap() const;
    void setDebugSearchFileMap(const QStringList &map);

    // The package commands: the package manager restricted to one action and status (or not),
    // run modally; afterwards the start page's updates and tasks follow.
    void installPackages();
    void updatePackages();
    void removePackages();
    void reinstallPackages();
    void updatePackage(const QString &name);
    void installPackage(const QString &name);
    void managePackages();
    void manualInstallPackages();
    void refreshPackageDocs();

    // A new "File Comparison" document.
    void toolDiffClicked();
    // The hex editor of a file: the open one focused, else a new one; null when the file is
    // open in another kind of editor (said in a box) or cannot be read.
    QWidget *openBinaryFile(const Path &path);
    // File > Open As Binary.
    void fileOpenBinaryFileClicked();

    // ---- Debug commands, frames, data tips and debug source lookup ----------------------
public:
    // The debugger of the session (the debug views' host holds it); null without one.
    SymbolicDebuggerInterface *sessionDebugger() const;
    // The selected frame while the program runs or is stopped under the debugger; null.
    Frame *selectedFrame() const;
    // Whether the disassembly has the focus (steps go by instruction then).
    bool assemblyDebugging() const;
    OmbrelComboAction *callFrameSelector() const { return m_callFrameSelector; }
    // The start of a debug session, after the program's symbols are loaded (run state Running).
    void debugStart(ProjectElement *element, const QString &configuration);
    // The program stopped: the Debug perspective for a new stop, then the run state Stopped.
    virtual void onBreakpoint();
    // The generic end of a debug session (run state Idle, perspective Standard).
    virtual void debugStop();
    virtual void clearVariables();
    virtual void loadTarget(ProjectElement *) {}
    virtual QString getDebugSymbolsFileExtensionFilter() { return QString(); }
    // Run control of the target side; the window alone has no target and does nothing.
    virtual void startDebugging(ProjectElement *, const QString &, int) {}
    virtual void debugExecute(ProjectElement *, const QString &) {}
    virtual void debugVerify(ProjectElement *, const QString &) {}
    virtual void debugGo() {}
    virtual void debugBreak() {}
    virtual void debugStep(bool, bool) {}
    virtual void debugStepOut(Frame *) {}

    // The debugger's questions.
    bool debuggerDisassemblyShowLabels() override;
    bool debuggerDisassemblyShowSource() override;
    bool debuggerUseHardwareStep() override;
    void displayError(const QString &text) override;
    Path getDebugSourcePath(const Path &file) override;
    QString getDebugSourceText(const Path &file, int line) override;
    DebugSourceLookup &debugSourceLookup() { return *m_sourceLookup; }

    // Source editors of recorded paths and the execution line.
    OmbrelCodeEdit *getDebugSourceEdit(const QString &executable, const Path &recorded, int line, bool executionLine);
    OmbrelCodeEdit *openDebugSourceFile(const Path &file);
    OmbrelCodeEdit *findOpenDebugFilename(const Path &recorded);
    QList<OmbrelCodeEdit *> sourceEditors() const;
    void clearExecutionLine();
    DisassemblyWindow *disassemblyWindow() const;
    DisassemblyCodeEdit *getDisassemblyCodeEdit(unsigned address, bool executionPoint);
    // The file chooser of the window: one existing file, or a null text when cancelled.
    QString selectFile(const QString &directory, const QString &fileName, const QString &caption,
                       const QString &acceptText);
    // The editors' data and margin tips reach the window.
    void connectDebugTips(CodeEdit *editor);

public slots:
    void setCall(int index);
    void updateDebugState();
    void debugStartActiveClicked();
    void debugStepIntoActiveClicked();
    void debugResetActiveClicked();
    void debugAttachActiveClicked();
    void debugExecuteActiveClicked();
    void debugDownloadActiveClicked();
    void debugVerifyActiveClicked();
    void debugStartSelectedClicked();
    void debugStepIntoSelectedClicked();
    void debugResetSelectedClicked();
    void debugAttachSelectedClicked();
    void debugExecuteSelectedClicked();
    void debugVerifySelectedClicked();
    void debugRunToMainClicked();
    void debugGoClicked();
    void debugContinueClicked();
    void debugBreakClicked();
    void debugStepIntoClicked();
    void debugStepOverClicked();
    void debugStepOutClicked();
    void debugRunToClicked();
    void debugSetNextStatementClicked();
    void debugAutoStepToggled(bool on);
    void debugSwitchDebugModeClicked();
    void debugFrameUpClicked();
    void debugFrameDownClicked();
    void callFrameSelected(int item);
    void debugShowNextClicked();
    void locateToAddress();
    void debugLoadSymbols();
    void debugUnLoadSymbols();
    void newSourceCodeBreakpoint();
    void newFunctionBreakpoint();
    void newDataBreakpoint();
    void sourceBreakpointStateChanged(const Path &file, int line);
    void dataTipRequested(CodeEdit *editor, int line, const QString &text);
    void marginTipRequested(CodeEdit *editor, int line);
    void locateEditor(Frame *frame);
    void locateDisassembly(unsigned address);
    void locateDisassembly(const QString &address);
    void debugEditSearchPaths();

private:
    void makeDebugCommands();
    void forEachSourceEditor(const std::function<void(OmbrelCodeEdit *)> &apply) const;
    void setCommandChecked(const char *name, bool on);
    void selectorStatus(const QString &text);
    ProjectElement *activeElement() const;
    ProjectElement *selectedProjectElement() const;
    std::unique_ptr<DebugSourceLookup> m_sourceLookup;
    Frame *m_selectedFrame = nullptr;

signals:
    void message(const QString &text);
    void invalidateDisplayWindows();
    void invalidateMemoryWindows();
    void onConnect();
    void onDisconnect();
    void startingDebugger(ProjectElement *element, const QString &configuration);
    void stoppingDebugger();
    void startingExecution();
    void fileLinesChanged(const Path &path, int line, int delta);
    void fileSaved(const Path &path);

protected slots:
    void logMenuAboutToShow() {}
    void toolbarMenuAboutToShow();

private slots:
    void refreshWindowActions(Edit *current);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // The commands of the table whose handler is the window itself or one of the peers.
    void connectCommands();

private:
    // Brings up the editor at that position of editorList (the window-list commands' ids).
    void selectEditorByIndex(int index);
    void buildCentralArea();
    void buildStatusBar();
    void buildCommands();
    void registerFileTypes();
    void registerLanguages();
    void applyCommandStates(const enabling::CommandStates &states);
    void setCommandEnabled(const QString &name, bool enabled);
    bool togglesSetting(PropertyValue *setting);
    void setLed(int which);

    MainWindowPeers m_peers;
    FileTypes m_fileTypes;
    State m_state = Unset;
    bool m_displayEnabled = false;
    bool m_autoStep = false;
    bool m_destroying = false;
    int m_selectedCall = -1;
    int m_blinkPhase = 0;
    int m_buildErrors = 0;
    int m_buildWarnings = 0;
    int m_buildNotes = 0;
    bool m_controlDown = false;
    bool m_switchModifierDown = false;
    QString m_perspective;
    QString m_rememberedConfiguration;
    QString m_rememberedProject;
    QString m_fileDialogInitialDirectory;
    QString m_fileDialogDefaultFilter;
    QDate m_clockDate;
    LocateInterface *m_locateTarget = nullptr;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_editOrder;
    QList<QPointer<QWidget>> m_toolOrder;

    QTimer *m_updateTimer = nullptr;
    int m_clockTimer = 0;
    std::array<OmbrelAction *, enabling::windowMenuEntryCount> m_windowShowAction{};
    OmbrelAction *m_noOpenEditorsAction = nullptr;
    QSignalMapper *m_buildMapper = nullptr;
    WidgetStrip *m_navigationStrip = nullptr;
    OmbrelSplitter *m_centralSplitter = nullptr;
    OmbrelSplitter *m_editSplitter = nullptr;
    OmbrelSplitter *m_bottomSplitter = nullptr;
    WindowGroup *m_editGroup = nullptr;
    OmbrelStatusBar *m_statusBar = nullptr;
    TextIconLabel *m_targetIndicator = nullptr;
    TextIconLabel *m_timerIndicator = nullptr;
    TextIconLabel *m_buildIndicator = nullptr;
    QLabel *m_insertIndicator = nullptr;
    QLabel *m_readOnlyIndicator = nullptr;
    TextIconLabel *m_caretIndicator = nullptr;
    QLabel *m_clockIndicator = nullptr;
    QWidget *m_releaseUpdateIcon = nullptr;
    QWidget *m_packageUpdateIcon = nullptr;
    OmbrelComboBox *m_activeProjectCombo = nullptr;
    OmbrelComboBox *m_configurationCombo = nullptr;
    OmbrelComboBox *m_perspectiveCombo = nullptr;
    OmbrelComboBox *m_searchBox = nullptr;
    AddressComboBox *m_addressBar = nullptr;
    OmbrelLineEdit *m_findField = nullptr;
    OmbrelToolButton *m_ribbonButton = nullptr;
    QToolButton *m_undoMultiple = nullptr;
    QToolButton *m_redoMultiple = nullptr;
    OmbrelComboAction *m_callFrameSelector = nullptr;
    OmbrelPopupMenu *m_toolbarMenu = nullptr;
    std::unique_ptr<class FloatingPointFormatEditor> m_floatingPointEditor;
    std::unique_ptr<PropertyValue> m_debugSourcePromptSuppressed;
    std::unique_ptr<class PropertyClass> m_debugSourcePromptClass;
};

// The global pointer to the IDE main window; null in programs without one.
extern OmbrelWindow *ombrelWindow;

class DravoOmbrelWindow : public OmbrelWindow
{
    Q_OBJECT
    Q_PROPERTY(QString autoConnectTarget READ autoConnectTarget WRITE setAutoConnectTarget)
    Q_PROPERTY(uint autoConnectCapabilities READ autoConnectCapabilities WRITE setAutoConnectCapabilities)

public:
    explicit DravoOmbrelWindow(QWidget *parent = nullptr);
    ~DravoOmbrelWindow() override;

    // Asks the user for a load address ("Specify Load Address"); false when the user cancels
    // or the text is not an unsigned C integer literal (0x hexadecimal, leading 0 octal, else
    // decimal).
    virtual bool getLoadAddress(uint32_t &address);

    // The target side's view of a target interface until the target connection is built: the
    // remembered target name and capability bits, and whether it is connected.
    QString autoConnectTarget() const { return m_autoConnectTarget; }
    void setAutoConnectTarget(const QString &name) { m_autoConnectTarget = name; }
    uint autoConnectCapabilities() const { return m_autoConnectCapabilities; }
    void setAutoConnectCapabilities(uint bits) { m_autoConnectCapabilities = bits; }

    enabling::TargetFacts targetFacts() const override;
    void setState(State state) override;
    void makeConnections() override;

    // Supplies the facts of the target interface and the debugger that the enabling rules
    // read; the target connection installs it. Without one there is no target.
    void setTargetFactsSource(std::function<enabling::TargetFacts()> source) { m_targetFacts = std::move(source); }
    bool targetIsConnected() override;
    bool targetCanAutoConnect() override;
    bool targetCanDebug() override;
    bool targetCanAttach() override;
    bool targetCanExecute() override;
    bool targetCanLoad() override;
    bool targetCanAccessMemory() override;
    bool targetCanVerify() override;

    OmbrelAction *enableInterruptsAction() const { return m_enableInterrupts; }
    OmbrelAction *disableInterruptsAction() const { return m_disableInterrupts; }
    DropdownAction *raiseInterruptAction() const { return m_raiseInterrupt; }

    // ---- Cycle counter and interrupt sources ---------------------------------------------
    // The current target interface (not owned); null while none is held.
    TargetInterface *targetInterface() const;
    void setTargetInterface(TargetInterface *target);
    // The counter's text in the timer indicator, by the target's capabilities.
    void updateCycleCounter();
    // A new interrupt source of the connected target; the first one becomes the selected one.
    void registerInterruptSource(int number, const QString &name, const QString &description);
    // The sources registered since the last clear, and the selected one (null: none).
    const QList<InterruptAction *> &interruptActions() const { return m_interruptActions; }
    InterruptAction *selectedInterruptSource() const { return m_selectedInterrupt; }
    // Drops the sources of a target that goes away.
    void clearInterruptSources();
    // A connect or a debug start: the counter counts from the target's absolute count.
    void clearCycleCounter();
    OmbrelAction *cycleCounterAction(int which) const; // 0 reset, 1 pause, 2 start

public slots:
    void cycleCounterReset();
    void cycleCounterPause();
    void cycleCounterStart();
    unsigned cycleCount();
    void cycleCounterMenuRequested(const QPoint &position);
    void interruptPressed();
    void interruptSourceToggled(bool on);
    void debugInterruptsClicked();
    void debugInterruptsToggled(bool on);

private:
    void makeCycleCounterCommands();
    std::unique_ptr<CycleCounter> m_cycleCounter;
    OmbrelAction *m_cycleReset = nullptr;
    OmbrelAction *m_cyclePause = nullptr;
    OmbrelAction *m_cycleStart = nullptr;
    QActionGroup *m_raiseGroup = nullptr;
    InterruptAction *m_selectedInterrupt = nullptr;
    QList<InterruptAction *> m_interruptActions;

private:
    QString m_autoConnectTarget;
    uint m_autoConnectCapabilities = 0;
    std::function<enabling::TargetFacts()> m_targetFacts;
    OmbrelAction *m_enableInterrupts = nullptr;
    OmbrelAction *m_disableInterrupts = nullptr;
    DropdownAction *m_raiseInterrupt = nullptr;
};

// A command that raises one interrupt source of the target.
class InterruptAction : public OmbrelAction
{
    Q_OBJECT
public:
    InterruptAction(int number, const QString &text, const QIcon &iconSet, const QString &menuText, QObject *parent,
                    const char *name = nullptr);
    InterruptAction(int number, QObject *parent, const char *name = nullptr);
    int number() const { return m_number; }

private:
    int m_number;
};

// The target side of the main window; null while there is none.
extern DravoOmbrelWindow *dravoOmbrelWindow;

class ARMDravoOmbrelWindow : public DravoOmbrelWindow
{
    Q_OBJECT
public:
    explicit ARMDravoOmbrelWindow(QWidget *parent = nullptr);

    // The project whose settings say what the load files it makes hold, with its build
    // configuration; none at first.
    void setActiveProject(ProjectElement *project, const QString &configuration);
    ProjectElement *activeProjectElement() const { return m_activeProject; }

    // Whether a load file's code is Thumb code: the active project's processor is a Cortex-M
    // one (architecture v6M, v7M or v7EM, from its core or its architecture setting); without
    // an active project that tells, the file begins with a Cortex-M vector table (an initial
    // stack pointer, then a reset vector with bit 0 set pointing into the file). ARM otherwise.
    virtual bool thumbCode(const LoadFileSections &sections) const;

    // Disassembles the bytes as code placed at the address, appends the listing lines to lines
    // and records each line (1-based number in the list) with its address in the mappings
    // (when given). ARM code: each line shows the address, the little-endian word and the
    // instruction's text ("00008000  E0810002  add r0, r1, r2"). Thumb code: the halfword, or
    // both halfwords of a 32-bit instruction ("00000100  4802  ldr r0, [pc, #8]",
    // "00000102  F000F80A  bl 0x11a"). Trailing bytes short of an instruction are shown in
    // hexadecimal.
    virtual void disassemble(uint32_t address, uint32_t length, const uint8_t *bytes, bool thumb, QStringList &lines,
                             FileMappings *mappings);

private:
    ProjectElement *m_activeProject = nullptr; // not owned: the solution's
    QString m_activeConfiguration;
};
