// The IDE main window and its product and ARM specialisations.
#pragma once

#include "debugger/symdbgif.h"
#include "foundation/Path.h"
#include "ide/editor/CodeEdit.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/core/CommandEnabling.h"
#include "ide/mainwindow/core/RunState.h"
#include "ide/targetviews/LoadFileTransfers.h"
#include "ide/targetviews/DebugSession.h"
#include "ide/targetviews/DebugStart.h"
#include "ide/targetviews/TargetAccess.h"
#include "ide/targetviews/TargetConnection.h"
#include "ide/targetviews/core/CounterAndInterrupts.h"
#include "ide/toolwindows/OpenDocuments.h"
#include "project/FileType.h"
#include "project/SessionManager.h"
#include "expr/loadfile/ProjectLoadFileList.h"
#include "target/TargetInterfaceHelperFunctions.h"
#include "target/TargetJTAGInterface.h"
#include "target/debugio/TargetIOServer.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QHash>
#include <QMap>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AddressComboBox;
class AutosWindow;
class BreakpointWindow;
class HelpView;
class BinaryEdit;
class DatasheetView;
class Bookmark;
class BuildLog;
class BuildRun;
class QDateTime;
class DropdownAction;
class ESClass;
struct DownloadInfo;
class ESContext;
class ScriptSystem;
class DebuggerBreakpoint;
class Edit;
class HistoryManager;
class HistoryWindow;
class PackageSystemPackageInfo;
class QDialog;
class QDomDocument;
class QPixmap;
class QPrinter;
class FileMappings;
class Frame;
class LoadFileInterface;
class LoadFileList;
class SymbolicDebuggerInterface;
class TargetInterface;
class TargetWindow;
class WindowThreadTerminal;
class TargetWorker;
namespace semihosting {
struct Call;
}
class TargetIOServerWindow;
class BuildLogItem;
struct CodeEditTemplate;
class InterruptAction;
class LoadFileSections;
class LocateInterface;
class ObjectFileInterface;
class OmbrelAction;
class OmbrelCodeEdit;
class OmbrelComboAction;
class OmbrelComboBox;
class OmbrelLineEdit;
class OmbrelPopupMenu;
class OmbrelSplitter;
class OmbrelStatusBar;
class OmbrelToolButton;
class ProjectElement;
class ProjectItem;
class PropertyAction;
class PropertyValue;
class DebugSourceLookup;
namespace ide::debugviews {
class DebugStop;
}
class DisassemblyCodeEdit;
class DisassemblyWindow;
class Frame;
class InterruptAction;
class OmbrelCodeEdit;
class QActionGroup;
class TargetInterface;
class QLabel;
class QSignalMapper;
class QToolButton;
class QContextMenuEvent;
class EnvironmentPropertyValue;
class TextIconLabel;
class TextLogWidget;
class WidgetStrip;
class WindowGroup;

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
    // The editor the code templates go into: the code editor with the keyboard, else the one
    // in front of the current document group.
    CodeEdit *templateEditor() const;
    // The open editors, most recently added last.
    QList<Edit *> editorList() const;
    // Whether editorList() is not empty; the editor given, when it is one of them, answers
    // without a search of the window's widgets.
    bool hasDocuments(Edit *likely = nullptr) const;
    // Documents and tool windows, most recently used first.
    QList<QWidget *> editWindowOrder() const;
    QList<QWidget *> toolWindowOrder() const;

    // ---- Documents, editors and window groups ----------------------------------------------
    // Which window group the current-editor queries read when no proxy widget decides.
    enum DefaultAction : int { FocusedGroup = 0, EditGroup = 1 };
    using QMainWindow::setVisible;
    QObject *currentWindowGroup() const;
    QObject *currentWindowGroup(bool editGroup) const;
    QWidget *currentWidget(bool editGroup) const;
    Edit *currentEditor(bool editGroup) const;
    BinaryEdit *currentBinaryEditor() const;
    // Opens by file type, else as text when the bytes are plain text, else asks "As Binary" /
    // "As Text" / "Cancel"; null when nothing was opened.
    Edit *openFile(const Path &path, Edit::ModState state);
    // An open source editor of the path is focused and returned; null (said in a box) when the
    // path is open in another kind of editor, or when it cannot be loaded (the editor says why).
    CodeEdit *openTextFile(const Path &path, Edit::ModState state, const QString &unused = QString(),
                           const QPixmap &icon = QPixmap());
    Edit *openBinaryFile(const Path &path, Edit::ModState state, const QPixmap &icon = QPixmap());
    // A register datasheet of a memory-map file; null when the map cannot be read.
    Edit *openDatasheetFile(const Path &path, const QString &mapName, bool preprocess, bool unused, Edit::ModState state,
                            const QPixmap &icon = QPixmap());
    static bool fileIsAscii(const Path &path);
    // The document of a path among editorList(), or null.
    Edit *findEdit(const Path &path) const;
    OmbrelCodeEdit *findOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const;
    OmbrelCodeEdit *findRelativeOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const;
    OmbrelCodeEdit *findOpenFileWithTab(const QString &caption, OmbrelCodeEdit::EditType type) const;
    OmbrelCodeEdit *findOpenFileWithExtension(const QString &suffix) const;
    QList<OmbrelCodeEdit *> codeEditorList() const;
    // Offers to save each untitled source document; false when the user cancels.
    bool checkUnnamedEditors();
    OmbrelCodeEdit *createCodeEditor();
    BinaryEdit *createBinaryEditor();
    OmbrelCodeEdit *createNewTextEditor(const QString &pattern);
    // A new source document for a file not written yet: saving it creates the file.
    OmbrelCodeEdit *createTextEditorAt(const Path &path, const QString &text);
    BinaryEdit *createNewBinaryEditor();
    // Saves every modified document (all are tried); false when any save failed.
    bool saveAll();
    // Saves every modified document that has a file, as a build needs them saved; untitled
    // documents are no input of any build and stay as they are (no Save As is asked for).
    bool saveFiles();
    // The widget and file of a document of any kind.
    static QWidget *widgetOf(Edit *edit);
    static Path pathOf(Edit *edit);
    static Edit *asDocument(QObject *object);
    static bool closeDocument(Edit *edit);

    // ---- Solutions, sessions and the active project ---------------------------------------
    // The session-object table; start-up makes it and registers its windows.
    void setSessionManager(SessionManager *sessions);
    SessionManager *sessionManager() const { return m_sessions; }
    SessionWindow *sessionWindow() const { return m_sessionWindow.get(); }
    // Asks whether to save a modified solution; false on Cancel.
    bool checkProjectSaved();
    bool onFileLoad(FileType *type, const Path &path, ProjectFile *file) override;
    bool onFileEdit(FileType *type, const Path &path, ProjectFile *file) override;
    bool onFileView(FileType *type, const Path &path, ProjectFile *file) override;
    int lastConfigurationIndex() const;

    // ---- Environment options ----------------------------------------------------------------
    virtual class EnvironmentOptionsDialog *createEnvironmentOptionsDialog();
    // The setting keys changed since the last ToolOptions start, in the order first changed.
    const QStringList &changedSettings() const { return m_changedSettings; }

    // ---- File dialogs -----------------------------------------------------------------------
    // Existing files chosen in the file dialog, starting in the directory (else the initial
    // directory, else the home directory); empty when cancelled.
    QString selectFile(const QString &directory, const QString &fileName, const QString &caption, const QString &okText);
    QStringList selectFiles(const QString &directory, const QString &fileName, const QString &caption,
                            const QString &okText);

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

    // The breakpoints window among the window's tool windows (the debug views make it as a
    // child of the window), null while there is none.
    BreakpointWindow *breakpointWindow() const;
    // The autos window among them, null while there is none.
    AutosWindow *autosWindow() const;
    // A visit of a place recorded in the history store of that name ("fileHistory",
    // "projectHistory"); the editing position in the waypoint list; the outline's editor.
    static void recordVisit(const char *store, const Bookmark &place);
    static void replaceWaypoint(const Bookmark &position);
    static void followInOutline(CodeEdit *editor);
    // The help browser's view, null without a help browser.
    static HelpView *helpView();
    // Tools, the menu bar "MainMenuBar" and the tool bars of the GUI definition.
    void loadGUIConfiguration();
    // The stored geometry (a first run: 650 x 440 at (50, 50)), clipped to the desktop, and the
    // stored window state; shows the window.
    void restoreWindow();
    QString activePerspective() const { return m_perspective; }

    // ---- Run state and command enabling -------------------------------------------------

    State state() const { return m_state; }
    // Auto-step and the selected call frame are the stop's (debuggerStop()).
    bool autoStep() const;
    void setAutoStep(bool on);
    int selectedCall() const;
    void setSelectedCall(int index);
    int blinkPhase() const { return m_blinkPhase; }
    // Applies the current state again (Unset becomes Idle).
    void refreshState();
    // The facts the enabling rules read, as they stand now.
    virtual enabling::RunFacts runFacts() const;
    // What the views and the targets window ask of the target: its reads and changes over a
    // probe and the hand-off to the target worker (null: no target side, so each is made at once).
    virtual ide::targetviews::TargetAccess *targetAccess() const { return nullptr; }
    // Whether the target and the debugger belong to another thread now (an operation under way
    // on the target worker): the window does not read them.
    bool targetOwnedElsewhere() const;
    // The status bar's Stop (or Escape) asks the target's operation under way to end as well.
    void askTargetOperationToStop();
    virtual enabling::TargetFacts targetFacts() const;
    enabling::FocusFacts focusFacts(QWidget *focus, Edit *editor) const;

    // Whether a target is connected; the main window alone has none. (What the target can do
    // is its facts' (targetFacts), as the commands' enabling reads them.)
    virtual bool targetIsConnected() { return false; }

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

    // The IDE's host objects of a script run ("Ombrel", "Script"/"WScript", "Debug", "DWSys");
    // the classes made go into classes, which the run keeps until its context is gone. Every
    // context the IDE runs scripts in is filled by this (the script system's host calls it);
    // windows that hold a target add its objects.
    virtual void installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes);
    // The IDE's script system, which the start-up makes and hands to the window (null until then,
    // while its step is taken away and once it is gone): the files and commands the window runs,
    // a target's scripts, and the stop of a running script.
    ScriptSystem *scriptSystem() const;
    void setScriptSystem(ScriptSystem *system);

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

    // Kept in the session; the file dialog and the debug source lookup read them. With a file
    // dialog the default filter is the dialog's (set, it is handed to the dialog).
    QString fileDialogInitialDirectory() const { return m_fileDialogInitialDirectory; }
    void setFileDialogInitialDirectory(const QString &directory) { m_fileDialogInitialDirectory = directory; }
    QString fileDialogDefaultFilter() const;
    void setFileDialogDefaultFilter(const QString &filter);
    // The window's file dialog, with the file types' filters, and its find-in-files dialog, both
    // made by the window makers' createDialogs (children of the window). Without a file dialog
    // each question makes a plain one; without a find-in-files dialog the first use makes it.
    void setFileDialog(class FileDialog *dialog);
    class FileDialog *fileDialog() const;
    void setFindFilesDialog(class FindFilesDialog *dialog);
    class FindFilesDialog *findFilesDialog() const;

    int buildErrors() const { return m_buildErrors; }
    int buildWarnings() const { return m_buildWarnings; }
    int buildNotes() const { return m_buildNotes; }

    // ---- Project wizards and dialogs -------------------------------------------------------
    // Makes the window what the wizards and project dialogs ask (closing the solution, the
    // configuration, opening files, recording new solutions).
    void installWizardServices();
    // The project manager on its page (ProjectManagerDialog's pages) for the active project.
    void openProjectManager(int page);
    // The workers of the add commands: nothing without a node.
    void addNewFile(ProjectItem *item);
    void addExistingFile(ProjectItem *item);

public slots:
    void newProject();
    void addNewProjectToSolution();
    // Says why the project's output cannot be installed onto its target.
    void loadAndInstall();
    void newFile();
    void addNewFileToActiveProject();
    void addNewFileToSelection();
    // Asks for existing files ("Add Existing Items") and adds them under the project node.
    void addExistingFileToActiveProject();
    void addExistingFileToSelection();
    // The system and global macros (MacroDialog), run modally.
    void viewProjectMacrosClicked();
    void viewProjectPropertiesClicked();
    void viewProjectConfigurationsClicked();
    void viewProjectDependenciesClicked();
    void toolBatchBuildConfigurationsClicked();
    void openFromSolutionClicked();

public:
    // ---- Navigation, find, print, browsing, scripts and feeds ----------------------------
    // The window group holding the keyboard focus (the "Edit Left" group when none does).
    WindowGroup *focusedGroup() const;
    // What Add To Favorites records: the file and line of the source editor, or the help page,
    // in front in the focused window group; none for any other window.
    std::optional<Bookmark> favoritePlace() const;
    // The page the help view shows (or was last handed to the external browser from a link).
    QString browserPage() const { return m_browserPage; }
    QString highlightedLink() const { return m_highlightedLink; }
    OmbrelComboBox *searchBox() const { return m_searchBox; }
    // The folder where file dialogs start.
    QString fileOpenFolder() const;
    // Stands in for the system print dialog (tests); returning false cancels the print.
    using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setPrintDialogRunner(PrintDialogRunner runner);
    // Stands in for the modal dialogs the commands run (tests): the dialog is handed over
    // instead of being run, and the answer is taken as its result.
    using DialogRunner = std::function<int(QDialog &dialog)>;
    static void setDialogRunner(DialogRunner runner);
    static int runDialog(QDialog &dialog);
    // The maker's web server; the redirect service lives at its "/redirect.php".
    static QString makerWebServer();
    // Wires the search box and the go-to-symbol dialog's destination; makeConnections calls it.
    void connectNavigation();
    // Runs a file through its file type; "Can't run script" when none is registered.
    void runFile(const Path &path);
    // Script text that belongs to a file: ".js" and ".fs" files go to the script system.
    virtual void runScript(const Path &path, const QString &text);
    // ---- Building: commands, progress, logs and the memory summary ------------------------

    // One build of the element (the options as the build commands pass them): saves the
    // documents and the solution, reports the result in the build log, refreshes what depends
    // on the build products, adds the memory summary when asked and goes to the first error
    // after a failure. True for "Build up to date" and "Build complete".
    // An empty configuration is the window's (its combo's).
    // The build runs on while the window answers (BuildRun): the call returns once it has
    // started (true) or was refused (false, the user told why); then, when given, is called
    // with the result once it has ended.
    bool build(const QString &title, ProjectElement *element, bool batch, bool removeOutputs, bool force,
               bool dependencies, bool children, bool summary, const QString &configuration = QString(),
               std::function<void(bool)> then = {});
    // Cleans the element's outputs, as a build run; the title is not used. closeGroup: the build
    // log's open group ends with it.
    void clean(const QString &title, ProjectElement *element, bool batch, bool dependencies, bool closeGroup = false);
    // Whether a build or clean is running now.
    bool buildRunning() const;
    // During a build: tells the user that the action (title) must wait for the build to end or
    // be stopped, and answers true; false when no build runs.
    bool refuseDuringBuild(const QString &title);
    // Whether the last build ended up to date or complete.
    bool builtOk() const { return m_builtOk; }
    // Writes the commands of a build of the element as a shell script into a new text document
    // (see exportBuildLines).
    void exportBuild(ProjectElement *element, bool batch);
    // The script's lines, as exportBuild shows them.
    QStringList exportBuildLines(ProjectElement *element, bool batch);
    // The status-bar button that cancels the operation running now.
    void showOperationCancelButton();
    void hideOperationCancelButton();
    bool operationCancelled() const { return m_operationCancelled; }
    QToolButton *operationCancelButton() const;
    // Appends the memory summary of the current executable to the build log (the target
    // views' build summary, over its host).
    void showBuildSummary();
    // The executable the summary reads: the one held, else the current one read (null: none).
    ObjectFileInterface *builtExecutable();
    bool onFileRun(FileType *type, const Path &path, ProjectFile *file) override;
    bool onFileCompile(FileType *type, const Path &path, ProjectFile *file) override;
    bool onFileBuild(FileType *type, const Path &path, ProjectFile *file) override;

    // ---- Services of other areas that the build commands use ------------------------------
    // A running or stopped program must be stopped first; the window alone runs none.
    virtual bool checkNotDebugging() { return true; }
    Path getCurrentExecutablePath();
    ObjectFileInterface *getCurrentExecutableObjectFileInterface(bool load);
    void invalidateCurrentExecutable();
    // What the last build said (its verdict in the status bar, its log and error list, the
    // memory usage of its program) goes when the solution it was made for does.
    void forgetBuildResults();
    virtual ObjectFileInterface *getObjectFileInterface(const Path &path, bool load);

public slots:
    // Wires the named commands; once, after the dock windows exist. (The connections with the
    // windows and services beside it are rows of the start-up.)
    virtual void makeConnections();
    // The commands this window serves itself (its own slots), for the tests of the table.
    static QStringList ownCommandNames();
    virtual void setState(State state);

    // ---- Building: commands, progress, logs and the memory summary ------------------------
    // Build command number command (0 to 27) of the build block; summary reaches only the two
    // project builds. False when the debugger may not be stopped or the number is out of range.
    // True when the build started (its result comes later: builtOk()).
    bool build(int command);
    bool build(int command, bool summary);
    bool build(int command, bool summary, std::function<void(bool)> then);
    void buildActiveProject();
    void buildAndRun();
    void buildAndDebug();
    // The selected source file through the C preprocessor, shown read-only.
    void preprocess();
    void cancelBuild();
    void cancelOperation();
    void addTextLog(TextLogWidget *widget, const QString &caption);
    void addBuildLog(BuildLog *log, const QString &caption, PropertyAction *const *options);
    void logWindowSelected(int index);
    void clearAndShowBuildLog();
    void showTranscript();
    void binaryCompare();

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
    // Edit > Templates: the chosen template inserted at the caret of the source editor with the
    // keyboard (or the one in front); without an editor that takes text the status bar says so.
    void insertCodeTemplate(const CodeEditTemplate &entry);
    // The file's folder (or the folder) in the desktop's file manager; where none can be
    // started a box says so (false).
    bool showInFileManager(const Path &path);
    // The user's external-tools file ("$(OmbrelUserDir)/tools.xml", expanded).
    static QString userToolsFile();
    // Makes the tools that file declares and lists them at the end of the Tools menu (again
    // after the file was saved); a file that cannot be read is told in the status bar.
    void loadUserTools();
    void hideStatusBar();
    void showStatusBar();
    void updateGUI();
    // The title: the solution's name, the branding and the debugging state.
    void updateCaption();
    void updateGUI(QWidget *focus);
    // The focus-driven refresh sets the commands it rules only when something its rules read
    // has changed since it last set them, or a command no longer holds the state it was given
    // (set from elsewhere since). Forgetting makes the next refresh set them all.
    void forgetCommandRefresh() { m_commandRefresh.reset(); }
    // Where the window's actions and focus proxies are kept (null until the first are moved).
    QObject *commandObjects() const { return m_commandObjects; }
    // How many times the focus-driven refresh has set its commands.
    int commandRefreshCount() const { return m_commandRefreshCount; }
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

    // ---- Documents, editors and window groups ----------------------------------------------
    void openFile(const Path &path, const QString &editorName);
    void editFile(const Path &path, bool unused = true);
    CodeEdit *locateTextEditor(const Path &path, int column, int line);
    void updateEditor();
    virtual void newBlankFile();
    virtual void pasteNewDocument();
    // The selection of the widget the user works in, cut or copied, as a new text document.
    void cutToNewDocument();
    void copyToNewDocument();
    virtual void focusEdit(Edit *edit);
    virtual void showWindow(QWidget *window, bool focus);
    virtual void showWindow(QWidget *window);
    virtual void hideWindow(QWidget *window);
    virtual void toggleWindow(QWidget *window);
    void setVisible(QWidget *window, bool visible);
    void fileCloseClicked();
    void windowCloseFocused();
    void closeOtherWindows();
    void closeAllUneditedWindows();
    bool closeWindows(const QList<QWidget *> &windows);
    void windowCloseAllClicked();
    void closeAllLeft() {}
    void closeAllRight() {}
    void tabsSortAlphabetically() {}
    void moveEditorsToTabGroup(const QString &) {}
    virtual void refreshEditors();
    void windowSwitchPreviousClicked();
    void editorNextClicked();
    void editorPrevClicked();
    void moveTabFocus(int direction);
    void editorFocused(Edit *edit);
    void editorFocused();
    void editorRenamed(Edit *edit);
    virtual void editorSaved(Edit *edit);
    void editorLinesChanged(int line, int delta);
    void editorDestroyed(QObject *object);
    void pasteText(const QString &text);
    void fileSaveAllClicked();
    void fileSaveAllAndExit();

    // ---- Layout between runs ----------------------------------------------------------------
    void saveSplitters();
    void restoreSplitters();
    void reverseLayout();
    virtual void windowResetLayout();
    // The tool-bar arrangement, the normal geometry and the window state into the settings,
    // which are then written out.
    virtual void saveSettings();

    // ---- Environment options ----------------------------------------------------------------
    // The options dialog on a page, on "Text Editor", or on the page last shown (ToolOptions,
    // which afterwards applies a changed package directory).
    void viewEnvironmentOptionsDialog(const QString &page);
    void viewEditorProperties();
    void toolOptionsClicked();
    // Opens the user's external-tools file (a new one when there is none); saving it brings
    // its tools into the Tools menu.
    void toolConfigureClicked();
    virtual void toolOptionsDialogStart();
    virtual void toolOptionsDialogFinish();

    // ---- Undo and redo history popups -------------------------------------------------------
    void undoMenuAboutToShow();
    void redoMenuAboutToShow();
    // Undoes (redoes) index + 1 steps of the current source editor.
    void undoMultiple(int index);
    void redoMultiple(int index);

    // ---- File dialogs -----------------------------------------------------------------------
    void fileOpenFileClicked();
    void fileOpenTextFileClicked();
    void openQuickClicked();

    // ---- Solutions, sessions and the active project ---------------------------------------
    // True when the solution is open afterwards.
    bool openSolution(const QString &fileName);
    void closeSolution();
    virtual bool closeSolution(const QString &title);
    // Writes the session file beside the open solution; on failure asks Retry / Ignore / Cancel
    // (false on Ignore, OmbrelCancelException on Cancel).
    bool saveSession();
    void fileOpenSolutionClicked();
    void openLastProject();
    void openSolutionFromSourceCodeControl();
    void openFileFromSourceCodeControl() {}
    void solutionLoadClicked() {}
    // A file given to a second start of the IDE: a solution is opened, a package installed; the
    // window is raised in every case.
    void handleMessage(const QString &message);
    // A file named on the command line (or handed over by a later start) that is not a
    // solution or package: opened in its editor; a missing one is said in a box.
    void openCommandLineFile(const QString &path);
    void setActiveProject(const QString &name);
    void activeProjectChanged(ProjectElement *project);
    void setBuildConfiguration(const QString &name);
    void setBuildConfiguration(int index);
    virtual void buildConfigurationChanged(ProjectElement *project, const QString &name);

    // A new "File Comparison" document.
    void toolDiffClicked();
    // The hex editor of a file: the open one focused, else a new one; null when the file is
    // open in another kind of editor (said in a box) or cannot be read.
    QWidget *openBinaryFile(const Path &path);
    // File > Open As Binary.
    void fileOpenBinaryFileClicked();

public slots:
    // ---- Target connection and debug start: what the generic window offers its target side ----
    // The run control that the debug commands issue; the window alone has no target.
    // ---- Debug commands, frames, data tips and debug source lookup ----------------------
public:
    // The debugger of the session (the debug views' host holds it); null without one.
    SymbolicDebuggerInterface *sessionDebugger() const;
    // The stopped program's frame count, as the session's debugger reads it (0 without one);
    // a test gives its own count with setCallCountSource.
    int callCount() const;
    void setCallCountSource(std::function<int()> source) { m_callCountSource = std::move(source); }
    // The selected frame while the program runs or is stopped under the debugger; null.
    Frame *selectedFrame() const;
    // Whether the disassembly has the focus (steps go by instruction then).
    bool assemblyDebugging() const;
    // A session of the active project in the build configuration, by the debug start's flags.
    void startActiveSession(int flags);
    OmbrelComboAction *callFrameSelector() const { return m_callFrameSelector; }
    // The start of a debug session, after the program's symbols are loaded (run state Running).
    virtual void debugStart(ProjectElement *element, const QString &configuration);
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
    // A start still waiting for its target is dropped (the solution it would debug closes).
    virtual void dropPendingStart() {}
    // The IDE exits: the operation the target's worker has under way (a program run without
    // the debugger, a download, a reset script) ends before the solution it reads goes.
    virtual void endTargetWorkForExit() {}
    virtual void debugVerify(ProjectElement *, const QString &) {}
    virtual void debugGo() {}
    // Run To Main while the program is debugged: it starts again from its entry and stops at
    // the start of main.
    virtual void debugRestartToMain() {}
    virtual void debugBreak() {}
    virtual void debugStep(bool, bool) {}
    virtual void debugStepOut(Frame *) {}
    // After a failure: when the connection to the target has gone (the probe unplugged or no
    // longer answering), tells the user so once, ends the session, disconnects the target and
    // offers to connect again, and answers true (the failure itself is then not shown). The
    // window alone has no target: false.
    virtual bool takeTargetLoss() { return false; }
    // A command's failure: the status bar's error, or, where the probe went away, the loss told
    // once in place of the failure's text.
    void showFailure(const QString &message)
    {
        if (!takeTargetLoss())
            showError(message);
    }

public slots:
    // Navigation to locations: header/source, bookmarks with waypoints, any location.
    void goToHeader();
    void goToBookmark(const Bookmark &place, const QString &text);
    void goToBookmark(const Bookmark &place, bool unused = false);
    void goToBookmarkWithSnapback(const Bookmark &place, const QString &text);
    void goToBookmarkWithSnapback(const Bookmark &place);
    void waypointSnapPoint();
    void waypointBack();
    void waypointForward();
    void locateBookmark(const Bookmark &place);
    void linkClicked(const Bookmark &place);
    void locateNext();
    void locatePrevious();
    void addToFavorites();
    void goToSymbolClicked();
    void searchOmbrel();

    // Find, print, keyboard macros and the file commands that reach the system.
    void findInFiles();
    void findInDocument();
    void findInProject();
    void findInSolution();
    // Opens the find window for a replace in files, with the word at the caret to find.
    void replaceInFiles();
    void pageSetup();
    void printPreview();
    void print();
    void startRecording();
    void pauseRecording(bool enable);
    void stopRecording();
    void cancelRecording();
    void playRecording();
    void selectInFileExplorer();
    void copyFullPath();
    void openInFileEditor();
    void openInFileExplorer();
    void openInFileEditor(const QString &argument);
    void openInFileExplorer(const QString &argument);
    void keyboardMapClicked();
    void clearClipboard();
    void validateRecentFiles() {}

    // Web and help browsing: every followed link comes to focusURL.
    void focusURL(const QString &url);
    void linkClicked(const QString &url);
    void linkClicked(const QString &url, const QStringList &keywords);
    void linkHighlighted(const QString &url);
    void webBrowserContextMenuRequested(const QPoint &point);
    void browseBack();
    void browseForward();
    void browseHome();
    void browseOpenExternal();
    void webClearHistory();
    void viewWebBrowser();
    // Help > Contents: shows the help contents window and gives it the keyboard.
    void viewHelpContents();
    void helpHelpClicked();
    void helpAboutClicked();
    void helpSyncContents();
    void helpReload();
    void helpHomePageClicked();
    void helpSupportClicked();
    void helpSuggestionClicked();
    void helpFAQClicked();
    void externalBrowserShowRedirect(const QString &name);
    QString redirectURL(const QString &name);
    void externalBrowserShowURL(const QString &url);
    void sendMail(const QString &address, const QString &subject, const QString &body);
    void browseIncreaseTextSize();
    void browseDecreaseTextSize();
    void browseSmallestTextSize();
    void browseSmallerTextSize();
    void browseMediumTextSize();
    void browseLargerTextSize();
    void browseLargestTextSize();
    void setWebBrowserTextSize(int size);

    // The news (the history's NewsFeeds) fetched again; the package page; the update icons.
    void updateFeeds();
    void viewPackages();
    void downloadPackages();
    void refreshReleaseUpdateAvailableIcon();
    void refreshPackageUpdateAvailableIcon();

public:
    // The debugger's questions.
    bool debuggerDisassemblyShowLabels() override;
    bool debuggerDisassemblyShowSource() override;
    bool debuggerUseHardwareStep() override;
    void displayError(const QString &text) override;
    Path getDebugSourcePath(const Path &file) override;
    QString getDebugSourceText(const Path &file, int line) override;
    DebugSourceLookup &debugSourceLookup();
    // The stop as the views follow it: the selected frame, auto-step, the tips' evaluation and
    // the sources' lookup.
    ide::debugviews::DebugStop &debuggerStop() const { return *m_stop; }
    // What the stop's lookup asks of the window: the solution's file of a recorded path, a
    // search entry with the active project's macros, the user's file for a recorded path, and
    // after a cancel whether it is to be ignored from now on (askNoMore: the box's "do not ask
    // again").
    Path solutionFileOf(const Path &recorded) const;
    QString expandDebugSearchEntry(const QString &entry) const;
    Path chooseDebugSource(const Path &recorded);
    bool askIgnoreDebugSource(const Path &recorded, bool &askNoMore);
    // The call-frame selector's status text, and a debug command's check shown without its
    // signal.
    void selectorStatus(const QString &text);
    void setCommandChecked(const char *name, bool on);

    // Source editors of recorded paths and the execution line.
    OmbrelCodeEdit *getDebugSourceEdit(const QString &executable, const Path &recorded, int line, bool executionLine);
    OmbrelCodeEdit *openDebugSourceFile(const Path &file);
    OmbrelCodeEdit *findOpenDebugFilename(const Path &recorded);
    QList<OmbrelCodeEdit *> sourceEditors() const;
    void clearExecutionLine();
    // A source editor opened while the program is stopped in its file shows the execution
    // line at once (the file was closed since the stop, or opened for the first time).
    void showExecutionLineIn(CodeEdit *editor);
    DisassemblyWindow *disassemblyWindow() const;
    DisassemblyCodeEdit *getDisassemblyCodeEdit(unsigned address, bool executionPoint);
    // The editors' data and margin tips reach the window.
    void connectDebugTips(CodeEdit *editor);

public slots:
    void setCall(int index);
    void updateDebugState();
    // What the views read at a stop is shown again (the frames and the selection stay).
    void refreshStoppedViews();
    // The call stack selector's rows from the frames of the stop.
    void fillCallFrameSelector();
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
    // Auto-step's next step, or its end when the command is off or the session is over.
    void autoStepNext();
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
    // Shows the stop's editor; it takes the focus unless the user types in a line edit.
    void bringForward(QWidget *editor);
    void locateDisassembly(unsigned address);
    void locateDisassembly(const QString &address);
    void debugEditSearchPaths();

private:
    bool saveDocuments(bool filesOnly);
    void makeDebugCommands();
    void forEachSourceEditor(const std::function<void(OmbrelCodeEdit *)> &apply) const;
    ProjectElement *activeElement() const;
    ProjectElement *selectedProjectElement() const;
    // Made first. At the window's end it goes, and the children the base widget deletes after
    // it (which may still ask for the selected frame or a source as they go) meet a stop of no
    // session instead.
    ide::debugviews::DebugStop *m_stop = nullptr;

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
    void logMenuAboutToShow();
    void toolbarMenuAboutToShow();

private slots:
    void refreshWindowActions(Edit *current);

protected:
    // ---- Documents and solutions ----------------------------------------------------------
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // A child made for the window: its command objects go under commandObjects() once made.
    void childEvent(QChildEvent *event) override;
    // The commands of the table whose handler is the window itself.
    void connectCommands();

private:
    // Brings up the editor at that position of editorList (the window-list commands' ids).
    void selectEditorByIndex(int index);
    // Starts work (the engine's walk) as a build run; done gets its result once it has ended.
    bool startBuildRun(std::function<int()> work, std::function<void(int)> done);
    // The end of a build: the result line, the editors, the summary, the first error.
    bool finishBuild(const QString &title, bool summary, const QDateTime &startTime, BuildLog *log, int result);
    // The preprocessor's output in a read-only editor.
    void showPreprocessed(const QString &output);

    void buildCentralArea();
    void buildStatusBar();
    void buildCommands();
    void registerFileTypes();
    void registerLanguages();
    void applyCommandStates(const enabling::CommandStates &states);
    void setCommandEnabled(const QString &name, bool enabled);
    bool togglesSetting(PropertyValue *setting);
    void setLed(int which);

    // ---- Documents and solutions ----------------------------------------------------------
    void wireDocument(QWidget *window);
    void registerDocumentFileTypes();
    void runEnvironmentOptionsDialog(const QString *page);
    void recordChangedSetting(const QString &key);
    QStringList m_changedSettings;
    QString startDirectory(const QString &directory) const;
    bool askNotPlainText(const Path &path, bool &asBinary);
    void cannotOpenInAnotherEditor(const Path &path);
    SessionManager *m_sessions = nullptr;
    std::unique_ptr<SessionWindow> m_sessionWindow;
    QHash<QObject *, std::shared_ptr<class MemoryMap>> m_datasheetMaps;
    QRect m_normalGeometry;
    // Set while a window shown maximized or full screen waits for the window manager to make it
    // so: see restoreWindow().
    bool m_minimumHeld = false;
    void releaseMinimum();
    // ---- Building: commands, progress, logs and the memory summary ------------------------
    BuildLog *mainBuildLog() const;
    QPointer<QToolButton> m_operationCancelButton;
    bool m_operationCancelled = false;
    struct ObjectFileInterfaceDeleter
    {
        void operator()(ObjectFileInterface *file) const;
    };
    std::unique_ptr<ObjectFileInterface, ObjectFileInterfaceDeleter> m_executableInterface;
    bool m_executableInterfaceLoaded = false;

    mutable QPointer<BreakpointWindow> m_breakpointWindow;
    mutable QPointer<AutosWindow> m_autosWindow;
    QPointer<ScriptSystem> m_scriptSystem;
    std::function<int()> m_callCountSource;
    FileTypes m_fileTypes;
    State m_state = Unset;
    bool m_displayEnabled = false;
    bool m_destroying = false;
    int m_blinkPhase = 0;
    int m_buildErrors = 0;
    int m_buildWarnings = 0;
    int m_buildNotes = 0;
    bool m_builtOk = false; // the solution's last build succeeded (none yet: false)
    QPointer<BuildRun> m_buildRun;
    bool m_controlDown = false;
    bool m_switchModifierDown = false;
    QString m_perspective;
    QString m_rememberedConfiguration;
    QString m_rememberedProject;
    QString m_fileDialogInitialDirectory;
    QString m_fileDialogDefaultFilter;
    QDate m_clockDate;
    LocateInterface *m_locateTarget = nullptr;
    // Where the selected frame of the stopped program is: its source file (as opened) and
    // line (1-based); empty while the program does not stand in a known source line.
    QList<QPointer<QAction>> m_userToolItems; // the Tools menu's entries of the user's tools
    // The documents open under this window: found, closed, saved and reloaded there.
    OpenDocuments m_documents{this};
    QList<QPointer<QWidget>> m_editOrder;
    QList<QPointer<QWidget>> m_toolOrder;

    QTimer *m_updateTimer = nullptr;
    // The window's command objects (the actions the window and its parts make with it as their
    // parent, and the focus proxies): kept under one child of the window, since the toolkit
    // walks the window's own children at every repaint in it (over a thousand of them made
    // that walk the longest part of a key's repaint). Moved there after each turn of the event
    // loop that made some.
    QObject *m_commandObjects = nullptr;
    bool m_commandObjectsTidy = true;
    void keepCommandObjects();
    // What the focus-driven command refresh read when it last set its commands.
    struct CommandRefreshFacts
    {
        enabling::FocusFacts focus;
        // The focus widget and its parents, then the proxy start and its parents, then the
        // proxies' current editor, each with its class (whose slots the rules look up).
        std::vector<std::pair<const QObject *, const QMetaObject *>> objects;
        const void *table = nullptr;
        qsizetype handled = 0;
        bool addressShown = false;
        QString addressTip;
        bool templatesTakeText = false;
        QList<QPointer<QAction>> templates;
        QString fileName;
        bool operator==(const CommandRefreshFacts &) const = default;
    };
    // A button that refresh set and the state it held right after.
    struct CommandSet
    {
        QPointer<QWidget> button;
        bool enabled = false;
    };
    // Whether every command the last refresh set still holds what it held then: an action
    // tells a change of its state (each the refresh set is watched from then on), a button is
    // looked at.
    bool commandRefreshStands() const;
    void noteCommandSet(QAction *action, QWidget *button);
    std::optional<CommandRefreshFacts> m_commandRefresh;
    std::vector<CommandSet> m_commandsSet;
    QSet<const QObject *> m_watchedCommands;
    bool m_commandChangedElsewhere = false;
    std::vector<QPointer<OmbrelAction>> m_argumentsSet;
    QPointer<OmbrelAction> m_addressCommand;
    bool m_recordingCommands = false;
    // False while a refresh set a command that it found by a search of the window's children
    // (another may be found there next time): that refresh is not kept.
    bool m_commandRefreshKept = true;
    int m_commandRefreshCount = 0;
    // The context of the watches: gone before the members above they use (the actions, the
    // window's children, outlive them).
    std::unique_ptr<QObject> m_commandWatch = std::make_unique<QObject>();
    // Whether the clipboard holds text, kept as the clipboard reports its changes (asking it
    // on X11 is a round trip to the clipboard's owner); unknown until first asked.
    mutable std::optional<bool> m_clipboardHasText;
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
    std::unique_ptr<PropertyValue> m_debugSourcePromptSuppressed;
    std::unique_ptr<class PropertyClass> m_debugSourcePromptClass;
    // Navigation, browsing and find.
    QString m_browserPage;
    QString m_highlightedLink;
    QPointer<class FindFilesDialog> m_findFilesDialog;
    QPointer<class FileDialog> m_fileDialog;

    // ---- Chrome: perspectives, full screen, the dock menu and setting reactions -----------
public slots:
    // The slot of the perspective tool buttons: switches to the sender's text label, then shows
    // the start page (Welcome), starts debugging (Debug) or stops it (Standard).
    void setPerspective();
    void focusWindowsWindow();
    void viewFullScreenToggled(bool on);
    void exitFullScreenMode();
    // The process-wide dock menu (the definition "ViewMenu") at the position; true: shown.
    virtual bool showDockMenu(const QPoint &position);
    // The log views select in the editor colour scheme's selection colour.
    void updateColorScheme();
    // The active-project and build-configuration menus, and the configuration finder beside the
    // focused group's top window (only with a solution open).
    void activeProjectMenuAboutToShow();
    void activeProjectSelected(int id);
    void activeConfigurationMenuAboutToShow();
    void activeConfigurationSelected(int id);
    void findBuildConfiguration();

public:
    // A toggle button with the text label under the picture that selects the perspective.
    QToolButton *createPerspectiveToolButton(QWidget *parent, const QIcon &icon, const QString &name);
    const QMap<QString, QPointer<QToolButton>> &perspectiveToolButtons() const { return m_perspectiveButtons; }
    // Large (32 pixel) or small (16 pixel) tool-bar pictures.
    void setUsesBigPixmaps(bool big);
    bool usesBigPixmaps() const;
    bool dockMenuEnabled() const { return m_dockMenuEnabled; }
    // The menu-bar picture that leaves full-screen mode; null outside it.
    QAction *fullScreenMenuItem() const { return m_fullScreenItem; }
    static OmbrelPopupMenu *sharedDockMenu();
    // Connects the registered active-project and build-configuration menus to their fillers.
    void connectSolutionMenus();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QMap<QString, QPointer<QToolButton>> m_perspectiveButtons;
    QPointer<QAction> m_fullScreenItem;
    bool m_dockMenuEnabled = false;
    bool m_wasActive = false;
};


// The global pointer to the IDE main window; null in programs without one.
extern OmbrelWindow *ombrelWindow;

class DravoOmbrelWindow : public OmbrelWindow,
                          public ProjectLoadFileList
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
    bool getLoadAddress(uint32_t &address) override;

    // The target connection: the current target interface, its worker, its loss poll and the
    // facts the commands read (null once the window's target side has gone).
    ide::targetviews::TargetConnection *targetConnection() const { return m_connection.get(); }
    // The current target interface's name and capabilities, or the remembered ones of the last
    // connected target when none is held (the session stores them).
    QString autoConnectTarget() const;
    void setAutoConnectTarget(const QString &name);
    uint autoConnectCapabilities() const;
    void setAutoConnectCapabilities(uint bits);

    enabling::TargetFacts targetFacts() const override;
    // Environment options: the IDE's own dialog.
    EnvironmentOptionsDialog *createEnvironmentOptionsDialog() override;
    void setState(State state) override;
    void makeConnections() override;

    // Replaces the facts the enabling rules read (tests drive the commands with it); without
    // one they come from the current target interface.
    void setTargetFactsSource(std::function<enabling::TargetFacts()> source);
    bool targetIsConnected() override;

    OmbrelAction *enableInterruptsAction() const { return m_enableInterrupts; }
    OmbrelAction *disableInterruptsAction() const { return m_disableInterrupts; }
    DropdownAction *raiseInterruptAction() const { return m_raiseInterrupt; }

    // ---- Target connection, call-backs and debug start ----------------------------------
    // The program's target factory, which the targets window makes targets with (start-up
    // sets it; none: the targets window's own default).
    static class TargetInterfaceFactory *(*targetFactorySource)();
    TargetInterface *targetInterface() const;
    // Replaces the pointer and nothing else (the JTAG chain explorer's current target).
    void setTargetInterface(TargetInterface *target);
    // The debugging session's sequence: the debug I/O server and its call-backs, the program's
    // end (null once the window's target side has gone).
    ide::targetviews::DebugSession *debugSession() const { return m_session.get(); }
    TargetIOServerWindow *debugTerminal() const { return m_terminal; }
    // The poll of the running program (the session's).
    QTimer *debugTimer() const { return m_session ? m_session->pollTimer() : nullptr; }
    // The debug start's order: the connect it waits for, the download, the program's start,
    // Restart and Stop Debugging in each phase (null once the window's target side has gone).
    ide::targetviews::DebugStart *debugStarter() const { return m_start.get(); }
    QString entryPoint() const { return m_start ? m_start->entryPoint() : QString(); }

    // ---- Target operations off the window's thread -----------------------------------------
    // A probe target's run control (steps, runs, halts and the poll of a running program) goes
    // to the target worker: the window stays live while the probe answers slowly or not at
    // all. While an operation is outstanding the worker owns the target and the debugger: the
    // window does not touch them, and what needs them waits for the worker to be idle.
    TargetWorker *targetWorker() const;
    bool targetBusy() const { return targetOwnedElsewhere(); }
    // The base's facts, and whether a debug start waits for its target's connect.
    enabling::RunFacts runFacts() const override;
    // Whether a debug start waits for the connect of its target on the target worker.
    bool startWaitsForConnect() const { return m_start && m_start->waitsForConnect(); }
    // True (and the status bar says why) while an operation is out: a new start, download or
    // verify waits for it.
    bool refuseWhileTargetBusy();
    // Whether the current target's operations go to the worker (a target over a probe).
    bool targetOperationsOffThread() const;
    // Null once the window's target side has gone.
    ide::targetviews::TargetAccess *targetAccess() const override { return m_access.get(); }

    // Makes the target current and connects it; null only disconnects. interactive: a user
    // command asked (questions and errors are shown), else the system (silently).
    void connectTargetInterface(TargetInterface *target, bool interactive, ProjectElement *project,
                                const QString &configuration);
    bool takeTargetLoss() override;
    // The base window's objects, the packages directory on the load path and, while a target
    // is held, its "TargetInterface" object: target scripts (reset, attach, connect, ...) run in
    // such a context, as they do in the command-line loader.
    void installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes) override;
    // Makes the project explorer with the target's entries (the global projectWindow).
    virtual void createProjectWindow();
    // The targets window, which the start-up makes beside the window and hands to it (null until
    // then, while its step is taken away and once the window is gone): the target indicator's
    // menu and double-click, the views following the target and the targets a debug start
    // goes with are its.
    TargetWindow *targetsWindow() const;
    void setTargetsWindow(TargetWindow *window);

    virtual bool checkNotDebugging();
    // Whether the debug start may go on now: the project is built first when the settings ask
    // for it (the debug start's buildFirst). That build runs on while the window answers: the
    // call then answers false, and again (when given) is called once the build has ended well,
    // to start over.
    bool continueToDebug(ProjectElement *project, const QString &configuration, std::function<void()> again = {});
    // The build a debug start asks for: the project built as Build builds it (true: built
    // already; false: done comes at the build's end). A test whose fixture built the program
    // answers true in a window of its own.
    virtual bool buildForDebug(ProjectElement *project, const QString &configuration, std::function<void(bool)> done);
    bool targetCompatibleWithProject(ProjectElement *project, const QString &configuration);
    virtual void startDebugging(ProjectElement *project, const QString &configuration, int flags);
    virtual void debugExecute(ProjectElement *project, const QString &configuration);
    // The start waiting for its connect will not come; the connect goes on.
    void dropPendingStart() override;
    void endTargetWorkForExit() override;
    virtual void debugVerify(ProjectElement *project, const QString &configuration);
    // A setting of the project in the configuration (expanded: its macros replaced).
    QString projectSetting(ProjectElement *project, const char *name, const QString &configuration,
                           bool expanded = true) const;
    // How the window's downloads and verifies ask their questions: on the window's thread, over
    // the window, verifying a download when the environment asks for it.
    ide::targetviews::LoadFileTransfer loadFileTransfer();
    void debugGo() override;
    void debugRestartToMain() override;
    void debugBreak() override;
    void debugStep(bool into, bool flag) override;
    void debugStepOut(Frame *frame) override;
    void debugStop() override;
    virtual void runScript(const Path &file, const QString &text);

    // The program's end, in the debug terminal under its last output (kept in view).
    void showProgramEnd(const QString &line);

public slots:
    void connectTargetInterface(TargetInterface *target) { connectTargetInterface(target, true, nullptr, QString()); }
    void targetContextMenuRequested(const QPoint &position);
    virtual void debugStopClicked();
    virtual void debugRestartClicked();
    void showTargetError(const QString &text);
    void logTargetError(const QString &text);

public:
    // What the window shows of the target connection (its host calls them): the current target
    // after a (dis)connection (the targets window, the indicator, the debugger, the views), a
    // target disconnected (its JTAG chain's rows) and no target current any more.
    void showTargetChange(TargetInterface *target);
    void showTargetDisconnected(TargetInterface *target);
    // A connect went to the target worker: the Disconnects that cancel it (the Targets window's
    // and the Debug menu's) follow.
    void showTargetConnecting(TargetInterface *target);
    // Debug > Target > Disconnect: the current target is disconnected, or its connect under way
    // cancelled.
    void disconnectClicked();
    void showTargetReleased();

public:
    // ---- Cycle counter and interrupt sources ---------------------------------------------
    // Their state: the counter's and the sources' (the window's commands pass on to it).
    ide::targetviews::CounterAndInterrupts *counterAndInterrupts() const { return m_counters.get(); }
    // What the window shows of them (their host calls them): the timer indicator's count, or
    // the indicator hidden; the counter's commands; the raise command's menu of sources and the
    // source it raises.
    void showCycleCount(const QString &text);
    void hideCycleCount();
    void enableCycleCounterCommands(bool reset, bool pause, bool start);
    void showInterruptSources(const QList<ide::targetviews::InterruptSource> &sources);
    void showSelectedInterrupt(int index, const QString &commandText);
    // A new interrupt source of the connected target; the first one becomes the selected one.
    void registerInterruptSource(int number, const QString &name, const QString &description);
    // The sources' commands since the last clear, and the selected one (null: none).
    const QList<InterruptAction *> &interruptActions() const { return m_interruptActions; }
    InterruptAction *selectedInterruptSource() const { return m_selectedInterrupt; }
    // Drops the sources of a target that goes away.
    void clearInterruptSources();
    OmbrelAction *cycleCounterAction(int which) const; // 0 reset, 1 pause, 2 start

public slots:
    void cycleCounterReset();
    void cycleCounterPause();
    void cycleCounterStart();
    void cycleCounterMenuRequested(const QPoint &position);
    void interruptPressed();
    void debugInterruptsClicked();
    void debugInterruptsToggled(bool on);

private:
    void makeCycleCounterCommands();
    std::unique_ptr<ide::targetviews::CounterAndInterrupts> m_counters;
    OmbrelAction *m_cycleReset = nullptr;
    OmbrelAction *m_cyclePause = nullptr;
    OmbrelAction *m_cycleStart = nullptr;
    QActionGroup *m_raiseGroup = nullptr;
    InterruptAction *m_selectedInterrupt = nullptr;
    QList<InterruptAction *> m_interruptActions;

private:
    // ---- Project window target extras: the file types of memory maps, load files and STAPL
    void registerTargetFileTypes();

private:
    void setupTargetSide();
    void teardownTargetSide();

    std::unique_ptr<ide::targetviews::TargetConnection> m_connection;
    QPointer<TargetWindow> m_targetsWindow;
    // A disconnect or stop asked for while an operation is outstanding: done once it ends.
    bool targetRequestPending() const { return m_connection && m_connection->requestPending(); }
    WindowThreadTerminal *m_windowThreadTerminal = nullptr; // owned; the debug I/O server's terminal
    std::unique_ptr<ide::targetviews::DebugSession> m_session;
    std::unique_ptr<ide::targetviews::DebugStart> m_start;
    std::unique_ptr<ide::targetviews::TargetAccess> m_access;
    TargetIOServerWindow *m_terminal = nullptr;
    // ----------------------------------------------------------------------------------------

    OmbrelAction *m_enableInterrupts = nullptr;
    OmbrelAction *m_disableInterrupts = nullptr;
    DropdownAction *m_raiseInterrupt = nullptr;

    // ---- Chrome: the build system's link defaults follow their settings ------------------
public slots:
    void environmentPropertyChanged(EnvironmentPropertyValue *value);

public:
    // Connects the three link-default settings and applies each once.
    void connectLinkDefaults();
};

// The IDE's symbolic debugger (start-up makes it); null in programs and tests without one.
extern SymbolicDebuggerInterface *debugger;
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

class ARMDravoOmbrelWindow : public DravoOmbrelWindow
{
    Q_OBJECT
public:
    explicit ARMDravoOmbrelWindow(QWidget *parent = nullptr);
    using OmbrelWindow::setActiveProject;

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

    // ---- Building ---------------------------------------------------------------------------
    // The ELF reader of a built program (an empty one for a file that is not ELF).
    ObjectFileInterface *getObjectFileInterface(const Path &path, bool load) override;

private:
    ProjectElement *m_activeProject = nullptr; // not owned: the solution's
    QString m_activeConfiguration;
};
