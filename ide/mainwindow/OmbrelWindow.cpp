/*
 * Builds the IDE's main frame and then keeps its status bar, tool bars and session display up to
 * date. The constructor works in a fixed order: the command table first, because later steps look
 * commands up by name, then file types, the splitter tree with its dock groups, and the status
 * bar. Widgets and actions registered with GUIBuilder on the way are placed only later, when
 * loadGUIConfiguration() populates the menus and tool bars. The toggle commands write a setting
 * and touch no widget themselves. A derived window adds the interrupt commands and the load
 * address prompt for a target.
 */
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"
#include "target/TargetWorker.h"

#include "buildsystem/gui/BuildRun.h"
#include "foundation/Seams.h"

#include "ide/mainwindow/GenericFileTypes.h"

#include "expr/gui/LoadFileDisassembly.h"
#include "ide/debugviews/DebugSourceLookup.h"
#include "ide/debugviews/DebugStop.h"
#include "foundation/Release.h"
#include "ide/editor/core/Edit.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/langs/CodeEditLanguages.h"
#include "ide/mainwindow/DeferredEvents.h"
#include "ide/mainwindow/FocusProxy.h"
#include "ide/mainwindow/core/CommandConnections.h"
#include "foundation/images/ImageGetters.h"
#include "project/FilterGroupManager.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/commands/Tools.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/OmbrelComboAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/AddressComboBox.h"
#include "ui/toolkit/widgets/MenuBarMnemonics.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/OmbrelToolBar.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/TextIconLabel.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QActionGroup>
#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <QInputDialog>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMetaMethod>
#include <QScreen>
#include <QSignalMapper>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the first window constructed and cleared by the destructor of that same window. Code that
// can run before or after its life has to test it for null.
OmbrelWindow *ombrelWindow = nullptr;

// The main window, made by the start-up (its step "main window").
DRAVO_SEAM("ombrelWindow", "main window",
           "the services reach no window: no document opens from a tool window, a script or a link, and "
           "no message has its window",
           [] { return ombrelWindow != nullptr; });


namespace {

// Returns a copy of the getter's picture, or an empty pixmap when the getter returns null, so a
// missing image leaves an icon blank and nothing is dereferenced.
QPixmap pixmap(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// Returns null while the command table does not exist, which is one reason why the callers test
// the result before using it.
OmbrelAction *command(const char *name)
{
    return ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
}

} // namespace

OmbrelWindow::OmbrelWindow(QWidget *parent) : QMainWindow(parent), m_fileTypes(this)
{
    setObjectName(QStringLiteral("Main Window"));
    // Owned by this window. The destructor frees it and puts a static object in its place.
    m_stop = new ide::debugviews::DebugStop;
    // Done before the builders run, so that code they reach already finds the window. A second
    // window leaves the first one in place.
    if (!ombrelWindow)
        ombrelWindow = this;
    // This holds for the whole application: the mouse has to travel 30 pixels with the button down
    // before a drag starts.
    QApplication::setStartDragDistance(30);

    // A nameless flag with which the user suppresses further debug-source prompts; kept in no
    // settings file.
    m_debugSourcePromptClass = std::make_unique<PropertyClass>(QString(), PropertyClass::Boolean);
    m_debugSourcePromptSuppressed = std::make_unique<SimplePropertyValue>(m_debugSourcePromptClass.get());
    m_debugSourcePromptSuppressed->setValue(false);

    m_updateTimer = new QTimer(this);
    m_updateTimer->setObjectName(QStringLiteral("smart-ombrel-update-timer"));
    // Starting a running single-shot timer restarts it, so a burst of requests ends in one call of
    // updateGUI().
    m_updateTimer->setSingleShot(true);
    // The empty qOverload picks the updateGUI() that takes no arguments; without it the overloaded
    // name would be ambiguous.
    connect(m_updateTimer, &QTimer::timeout, this, qOverload<>(&OmbrelWindow::updateGUI));
    // The clipboard is asked again once it reports a change, and whenever the program comes
    // back to the front (where a platform does not report another program's copy); Clear
    // Clipboard and Paste As New Document follow it.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // An empty cache means "not known", which differs from "no text". The zero timeout puts
        // the update off until control is back in the event loop, so several changes in a row cost
        // one update.
        m_clipboardHasText.reset();
        m_updateTimer->start(0);
    });
    // This also fires when the program leaves the front. That does no harm, since only the cached
    // answer is dropped, and no update is started from here.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { m_clipboardHasText.reset(); });

    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks);
    // Alt and a menu title's letter opens that menu, whatever tool button marks the letter too.
    new MenuBarMnemonicGuard(this);

    // The table has to exist before buildCommands(), because command() finds nothing without it. A
    // table that is already there is kept, not replaced.
    if (!::actions)
        ::actions = new Actions(this);
    buildCommands();
    updateBrowserActions();
    registerFileTypes();
    registerDocumentFileTypes();
    registerLanguages();
    createInternalTools(this);
    buildCentralArea();
    buildStatusBar();

    mainwindow::WindowMakers *makers = mainwindow::windowMakers();
    makers->createDialogs(this);
    // At 333 ms the timer ticks about three times a second. timerEvent() uses the stored id to
    // tell this timer from others, and drives both the clock and the blinking target light with
    // it.
    m_clockTimer = startTimer(333);
    if (filterGroupManager) {
        const QStringList groups = filterGroupManager->filters();
        // The last argument is true for the first filter group alone. The loop follows
        // createDialogs(), which goes through the same makers object.
        for (qsizetype i = 0; i < groups.size(); ++i)
            makers->addFileDialogFilter(FilterGroupManager::wildExtensions(groups.at(i), QStringLiteral(";")),
                                        FilterGroupManager::description(groups.at(i)), i == 0);
    }
    if (OmbrelAction *a = command("MacroStartRecording"))
        a->setEnabled(true);
    // Nothing is being recorded at the start, so the commands that act on a running recording
    // begin disabled, while starting and playing are possible.
    for (const char *name : {"MacroPauseRecording", "MacroStopRecording", "MacroCancelRecording"})
        if (OmbrelAction *a = command(name))
            a->setEnabled(false);
    if (OmbrelAction *a = command("MacroPlayRecording"))
        a->setEnabled(true);
    updateBrowserActions();
    // Without an output window the locate target keeps the value it had.
    if (outputWindow())
        m_locateTarget = outputWindow();
    makeDebugCommands();
}

// The base class deletes the child widgets only after this body has run and the members are gone.
// Whatever those children could still call is therefore disconnected, cleared or replaced here
// first, and the order of the steps should be kept.
OmbrelWindow::~OmbrelWindow()
{
    // A build still running unwinds first (its steps killed), while what it reports to exists.
    delete m_buildRun.data();
    m_destroying = true;
    // The documents go with the base widget, after this window's members: they must not
    // report their end to it then.
    for (QWidget *w : m_documents.windows())
        disconnect(w, nullptr, this, nullptr);
    // The test matters when there is more than one window: a window that never became the global
    // one must not clear the pointer to the other.
    if (ombrelWindow == this)
        ombrelWindow = nullptr;
    // The ribbon goes with the window's children.
    if (::ribbon && ::ribbon->window() == this)
        ::ribbon = nullptr;
    // The fields the GUI definition may place in a tool bar stay without a parent when it does
    // not place them: those go here, the placed ones with their tool bar.
    for (QWidget *field : {static_cast<QWidget *>(m_searchBox), static_cast<QWidget *>(m_addressBar),
                           static_cast<QWidget *>(m_findField), static_cast<QWidget *>(m_ribbonButton)}) {
        if (field && !field->parent())
            delete field;
    }
    // What the children ask as the base widget deletes them is answered by no session.
    static ide::debugviews::DebugStop ended;
    // The static object outlives this destructor, so the pointer refers to a live object again as
    // soon as the real session is freed. It must never be deleted through m_stop.
    delete m_stop;
    m_stop = &ended;
}

// Makes the actions and widgets that the GUI definition places by name. The names passed to
// GUIBuilder::registerObject() are the link between the two, so changing one here means changing
// the definition as well.
void OmbrelWindow::buildCommands()
{
    // The names count from 1 but ids and indexes from 0: the first pass makes "ShowWindow1" with
    // id 0, which selects editor 0. All entries start invisible.
    for (int i = 0; i < enabling::windowMenuEntryCount; ++i) {
        const QByteArray name = QByteArrayLiteral("ShowWindow") + QByteArray::number(i + 1);
        auto *a = new OmbrelAction(QString(), QString(), QKeySequence(), this, name.constData(), true);
        a->setVisible(false);
        a->setId(i);
        // The index is captured by value, so each action keeps its own number after the loop has
        // moved on.
        connect(a, &OmbrelAction::activated, this, [this, i] { selectEditorByIndex(i); });
        m_windowShowAction[i] = a;
    }
    m_noOpenEditorsAction = new OmbrelAction(QStringLiteral("(No Open Editors)"), QStringLiteral("(No Open Editors)"),
                                             QKeySequence(), this, "WindowNoOpenEditors");
    m_noOpenEditorsAction->setEnabled(false);
    m_noOpenEditorsAction->setVisible(false);

    // The shortcut has two strokes: Ctrl+Q first, then Tab alone.
    auto *hardTab = new OmbrelAction(QStringLiteral("Insert Hard Tab"), QStringLiteral("Insert Hard &Tab"),
                                     QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_Q), QKeyCombination(Qt::Key_Tab)), this, "EditInsertHardTab");
    hardTab->setStatusTip(QStringLiteral("Insert a hard tab at the cursor position."));
    // The window owns the proxy, and the proxy looks for its receiver at each activation. The
    // connection therefore holds no pointer to an editor that might be closed in the meantime.
    connect(hardTab, &OmbrelAction::activated, new FocusProxy(this, "insertHardTab()"), &FocusProxy::activated);

    // Popup menus that the GUI definition places by name.
    const auto popup = [this](const char *name) {
        // The window owns the menu. Callers that keep no pointer to it, as for
        // "ActiveProjectMenu", rely on the registered name alone.
        auto *menu = new OmbrelPopupMenu(this, name);
        GUIBuilder::registerObject(menu, QString::fromLatin1(name));
        return menu;
    };
    connect(popup("LogMenu"), &QMenu::aboutToShow, this, &OmbrelWindow::logMenuAboutToShow);
    m_toolbarMenu = popup("ToolbarMenu");
    connect(m_toolbarMenu, &QMenu::aboutToShow, this, &OmbrelWindow::toolbarMenuAboutToShow);

    // Made without a parent because a tool bar may take it over later. The destructor deletes it
    // if that never happened.
    m_ribbonButton = new OmbrelToolButton(nullptr, "ToggleRibbonButton");
    m_ribbonButton->setAutoRaise(true);
    m_ribbonButton->setIcon(pixmap(getTaskRevealPixmap));
    GUIBuilder::registerObject(m_ribbonButton);
    connect(m_ribbonButton, &QToolButton::clicked, this, &OmbrelWindow::toggleRibbon);

    // One row for each drop-down. A null statusTip means that no tip is set, as for
    // "WindowListDropdown".
    struct Dropdown {
        const char *name, *text, *menuText;
        QPixmap *(*icon)();
        const char *statusTip;
    };
    const Dropdown dropdowns[] = {
        {"FileNewFileDropdown", "New", "New...", getFileNewPixmap, "Creates a new file from a template."},
        {"EditPasteDropdown", "Paste", "Paste", getEditPastePixmap, "Pastes the clipboard into the document."},
        {"DebugDropdown", "Breakpoints", "Breakpoints", getDebugBreakpointsPixmap, "Displays the Breakpoints window."},
        {"FileOpenFileDropdown", "Open", "Open...", getFileOpenPixmap, "Opens an existing file."},
        {"BrowserTextSizeDropdown", "Increase Text Size", "Increase Text Size", getWebTextSizeIncreasePixmap,
         "Increases the size of the text in the browser."},
        {"WindowListDropdown", "Windows", "&Windows", getWindowWindowsPixmap, nullptr},
        {"OmbrelWindowDropdown", "Ombrel Windows", "Ombrel Windows", getViewProjectExplorerPixmap, nullptr},
    };
    for (const Dropdown &d : dropdowns) {
        auto *a = new DropdownAction(QString::fromLatin1(d.text), QIcon(pixmap(d.icon)), QString::fromLatin1(d.menuText),
                                     QKeySequence(), this, nullptr, d.name);
        if (d.statusTip)
            a->setStatusTip(QString::fromLatin1(d.statusTip));
        // The name serves twice: GUIBuilder places the action by it, and the findChild() calls
        // below look for the same text as the object name.
        GUIBuilder::registerObject(a, QString::fromLatin1(d.name));
    }
    // Paste goes through a FocusProxy and not to a window member, so it reaches whichever object
    // with a paste() slot has the focus. The lookup depends on the row name in the table above.
    connect(findChild<DropdownAction *>(QStringLiteral("EditPasteDropdown")), &OmbrelAction::activated,
            new FocusProxy(this, "paste()"), &FocusProxy::activated);
    // The drop-downs whose click goes to a member of the window: typed, so that a target that
    // is not there fails to compile.
    const std::pair<const char *, void (OmbrelWindow::*)()> dropdownSlots[] = {
        {"FileNewFileDropdown", &OmbrelWindow::addNewFileToActiveProject},
        {"FileOpenFileDropdown", &OmbrelWindow::fileOpenFileClicked},
        {"BrowserTextSizeDropdown", &OmbrelWindow::browseIncreaseTextSize},
    };
    // A name that is not found is skipped. Rows without a pair here, such as "DebugDropdown", get
    // no click handler in this method.
    for (const auto &[name, slot] : dropdownSlots)
        if (auto *dropdown = findChild<DropdownAction *>(QString::fromLatin1(name)))
            connect(dropdown, &OmbrelAction::activated, this, slot);

    // Also made without a parent, so the destructor has to delete it unless a tool bar has adopted
    // it.
    m_findField = new OmbrelLineEdit(nullptr, "FindLineEdit:flat");
    m_findField->setFixedWidth(200);
    GUIBuilder::registerObject(m_findField);

    // Makes a split button: a click on its face runs the slot through a FocusProxy, while the
    // arrow opens the menu that is attached further down.
    const auto multiple = [this](const char *name, const char *label, QPixmap *(*icon)(), const char *slot) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setAutoRaise(true);
        button->setText(QString::fromLatin1(label));
        button->setIcon(pixmap(icon));
        // A child of the window that no layout holds would appear in its top left corner, so the
        // button stays hidden until it is placed.
        button->hide();
        connect(button, &QToolButton::clicked, new FocusProxy(this, slot), &FocusProxy::activated);
        GUIBuilder::registerObject(button);
        return button;
    };
    m_undoMultiple = multiple("EditUndoMultiple", "Undo", getEditUndoPixmap, "undo()");
    m_redoMultiple = multiple("EditRedoMultiple", "Redo", getEditRedoPixmap, "redo()");
    popup("ActiveProjectMenu");
    popup("BuildConfigurationMenu");
    // The menus have to be set before the two connections that follow, because menu() returns what
    // was set here. Their content is made each time they are about to open.
    m_undoMultiple->setMenu(new OmbrelPopupMenu(this, "UndoMenu"));
    m_redoMultiple->setMenu(new OmbrelPopupMenu(this, "RedoMenu"));
    connect(m_undoMultiple->menu(), &QMenu::aboutToShow, this, &OmbrelWindow::undoMenuAboutToShow);
    connect(m_redoMultiple->menu(), &QMenu::aboutToShow, this, &OmbrelWindow::redoMenuAboutToShow);

    // The tool-bar combo boxes take no typed items; the read-only ones never take the focus.
    const auto combo = [this](bool editable, QWidget *parent, const char *name, const char *registered,
                              const char *toolTip, const char *statusTip) {
        auto *box = new OmbrelComboBox(editable, parent, name);
        if (!editable) {
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setDuplicatesEnabled(false);
            box->setFocusPolicy(Qt::NoFocus);
            // Hidden for the same reason as the split buttons. loadGUIConfiguration() makes the
            // boxes visible again when it has to put them into a bar of its own.
            box->hide();
        }
        // The two texts come as a pair: when the tool tip is null the status tip is not read at
        // all, as for the search box.
        if (toolTip) {
            box->setToolTip(QString::fromLatin1(toolTip));
            box->setStatusTip(QString::fromLatin1(statusTip));
        }
        // The registered name differs from the object name. The configuration box, for example, is
        // the object "build-configuration-combo:flat" but is placed as
        // "BuildConfigurationComboBox".
        GUIBuilder::registerObject(box, QString::fromLatin1(registered));
        return box;
    };
    m_activeProjectCombo = combo(false, this, "build-active-project-combo:flat", "BuildActiveProjectComboBox",
                                 "Select Active Project", "Selects the active project.");
    m_activeProjectCombo->setFixedWidth(150);
    m_activeProjectCombo->setMaxVisibleItems(25);
    m_configurationCombo = combo(false, this, "build-configuration-combo:flat", "BuildConfigurationComboBox",
                                 "Select Active Configuration", "Selects the configuration used to build projects.");
    m_configurationCombo->setMinimumWidth(220);
    m_configurationCombo->setMaximumWidth(300);
    m_configurationCombo->view()->setObjectName(QStringLiteral("build-configuration-combo-list-box"));
    m_perspectiveCombo = combo(false, this, "active-perspective-combo::gradient", "ActivePerspectiveComboBox",
                               "Select Active Perspective", "Selects the active perspective.");
    m_perspectiveCombo->setMaxVisibleItems(25);
    m_perspectiveCombo->addItems(
        {QStringLiteral("Welcome"), QStringLiteral("Standard"), QStringLiteral("Debug"), QStringLiteral("Browse"),
         QStringLiteral("Help"), QStringLiteral("Hide Docks")});
    // The only editable box made here, and the only one without a parent. It therefore keeps its
    // focus policy, is not hidden, and falls to the destructor if no tool bar takes it.
    m_searchBox = combo(true, nullptr, "SearchOmbrelLineEdit:flat", "SearchOmbrel", nullptr, nullptr);
    m_searchBox->setMinimumWidth(220);

    m_addressBar = new AddressComboBox(nullptr, "AddressComboBox:flat");
    m_addressBar->setMinimumWidth(220);
    // With click focus the Tab key passes this field by. focusAddressBar() is the way in from the
    // keyboard.
    m_addressBar->setFocusPolicy(Qt::ClickFocus);
    m_addressBar->setFrameStyle(QFrame::NoFrame);
    GUIBuilder::registerObject(m_addressBar);

    m_callFrameSelector = new OmbrelComboAction(QStringLiteral("Select Active Call Frame"),
                                                QIcon(pixmap(getSourceBrowserPublicFunctionPixmap)), QString(),
                                                QKeySequence(), this, "DebugCallFrame");
    m_callFrameSelector->setToolTip(QStringLiteral("Select Active Call Frame"));

    // No script runs and nothing can be undone yet, so these start disabled together with the two
    // split buttons.
    for (const char *name : {"JavaScriptStopScript", "EditUndo", "EditRedo", "EditUndoAll", "EditRedoAll"})
        if (OmbrelAction *a = command(name))
            a->setEnabled(false);
    m_undoMultiple->setEnabled(false);
    m_redoMultiple->setEnabled(false);
}

// Registers the extensions the IDE opens by itself. The load-file formats come last, because they
// replace the entry made here for plain binary files.
void OmbrelWindow::registerFileTypes()
{
    struct Row {
        const char *description; // null: the product's project file
        const char *extension;
        bool binary;
        int operations, defaultOperation;
        bool history;
        QPixmap *(*icon)();
    };
    using F = FileType;
    const auto add = [this](const QString &description, const char *extension, bool binary, int operations,
                            int defaultOperation, bool history, QPixmap *(*icon)()) {
        // A null getter and a getter that returns null both leave this empty, and the type is then
        // registered without an icon.
        std::shared_ptr<const QPixmap> picture;
        if (icon && icon())
            picture = std::make_shared<const QPixmap>(*icon());
        // makeGenericFileType() chooses the class by the description, so the description texts
        // below are keys as well as labels. Rewording "HTML File", for instance, could change how
        // such files open.
        m_fileTypes.add(QString::fromLatin1(extension),
                        makeGenericFileType(description, binary, operations, defaultOperation, history, this, picture));
    };
    const QString project = QString::fromLatin1(Get_OMBREL_NAME()) + QStringLiteral(" Project File");
    add(project, "wzp", false, F::Load, F::Load, true, getProjectIconPixmap);
    for (const char *ext : {"htm", "html"})
        add(QStringLiteral("HTML File"), ext, false, F::Edit, F::Edit, true, getGenericWebDocumentPixmap);
    // The operations are flags joined with "|", and the default is one of them: a script can be
    // edited or run, and opens for editing unless told otherwise.
    add(QStringLiteral("JavaScript File"), "js", false, F::Edit | F::Run, F::Edit, true, nullptr);
    add(QStringLiteral("Binary File"), "bin", true, F::View | F::Edit, F::View, false, nullptr);
    add(QStringLiteral("XML File"), "xml", false, F::Edit, F::Edit, true, nullptr);
    add(QStringLiteral("C source file"), "c", false, F::Edit, F::Edit, true, getFileTypeCIconPixmap);
    // Without C++ support in the target these five extensions are not registered here. Plain "h"
    // files are added in either case.
    if (Get_TARGET_CPP()) {
        for (const char *ext : {"cpp", "cxx", "cc"})
            add(QStringLiteral("C++ source file"), ext, false, F::Edit, F::Edit, true, getFileTypeCppIconPixmap);
        for (const char *ext : {"hxx", "hpp"})
            add(QStringLiteral("C include file"), ext, false, F::Edit, F::Edit, true, getFileTypeHIconPixmap);
    }
    add(QStringLiteral("C include file"), "h", false, F::Edit, F::Edit, true, getFileTypeHIconPixmap);
    for (const char *ext : {"s", "asm"})
        add(QStringLiteral("Assembly source file"), ext, false, F::Edit, F::Edit, true, getFileTypeAsmIconPixmap);
    add(QStringLiteral("Assembly include file"), "inc", false, F::Edit, F::Edit, true, getFileTypeIncIconPixmap);
    for (const char *ext : {"wzq", "wzr"})
        add(QStringLiteral("Package file"), ext, false, F::View, F::View, true, nullptr);
    // The target may name one more assembler extension besides "s" and "asm"; null means that it
    // has none.
    if (const char *ext = Get_ASM_FILE_EXTENSION())
        add(QStringLiteral("Assembly source file"), ext, false, F::Edit, F::Edit, true, getFileTypeAsmIconPixmap);
    // The load-file formats of the target level, which replace the plain binary type.
    registerLoadFileTypes(m_fileTypes);
}

void OmbrelWindow::registerLanguages()
{
    // The editor's registries are process-wide: one registration for the run.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // May be null, and an empty string is passed on in that case.
    const char *asmExtension = Get_ASM_FILE_EXTENSION();
    registerCodeEditLanguages(asmExtension ? QString::fromLatin1(asmExtension) : QString());
}

// Builds the area between tool bars and status bar: a horizontal main splitter with left, central
// and right parts at 0.2, 0.6 and 0.2. The left and right parts hold three groups each, one above
// the other. The central part puts the edit groups, at 0.8, over the bottom groups, at 0.2.
void OmbrelWindow::buildCentralArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    ::ribbon = new FluentRibbon(central, "MainRibbon");
    ::ribbon->hide();
    layout->addWidget(::ribbon, 0);

    const auto splitter = [](const QList<float> &shares, Qt::Orientation o, QWidget *parent, const char *name) {
        auto *s = new OmbrelSplitter(shares, o, parent, name);
        // Only a splitter can take the new one with addWidget(). The main splitter has a plain
        // widget as its parent and goes into the layout at the end of the method.
        if (auto *p = qobject_cast<QSplitter *>(parent))
            p->addWidget(s);
        s->hide();
        return s;
    };
    const auto group = [](QSplitter *parent, const char *name, const char *title) {
        auto *g = new WindowGroup(parent, QString::fromLatin1(name), QString::fromLatin1(title));
        parent->addWidget(g);
        return g;
    };
    auto *mainSplitter = splitter({0.2f, 0.6f, 0.2f}, Qt::Horizontal, central, "Main Splitter");
    auto *left = splitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, mainSplitter, "Left Splitter");
    group(left, "DockLeftTop", "Left Top");
    group(left, "DockLeftMiddle", "Left Middle");
    group(left, "DockLeftBottom", "Left Bottom");
    // Panes stand in the order in which they are added, so this one has to be made after the left
    // splitter and before the right one to end up in the middle.
    m_centralSplitter = splitter({0.8f, 0.2f}, Qt::Vertical, mainSplitter, "Central Splitter");
    m_editSplitter = splitter({0.5f, 0.5f}, Qt::Horizontal, m_centralSplitter, "Edit Splitter");
    m_editGroup = group(m_editSplitter, "DockEditLeft", "Edit Left");
    group(m_editSplitter, "DockEditRight", "Edit Right");
    m_bottomSplitter = splitter({0.5f, 0.5f}, Qt::Horizontal, m_centralSplitter, "Bottom Splitter");
    group(m_bottomSplitter, "DockBottom", "Bottom Left");
    group(m_bottomSplitter, "DockBottomRight", "Bottom Right");
    auto *right = splitter({0.33f, 0.33f, 0.33f}, Qt::Vertical, mainSplitter, "Right Splitter");
    group(right, "DockRightTop", "Right Top");
    group(right, "DockRightMiddle", "Right Middle");
    group(right, "DockRightBottom", "Right Bottom");
    // The ribbon has stretch 0 and the splitter 100, so all spare height goes to the splitter.
    layout->addWidget(mainSplitter, 100);
    layout->setSpacing(3);
    setCentralWidget(central);
    // The groups start hidden, as the splitters already do, so the empty layout shows no bare
    // panes.
    for (WindowGroup *g : WindowGroup::groupList())
        g->hide();
}

void OmbrelWindow::buildStatusBar()
{
    m_statusBar = new OmbrelStatusBar(this, "OmbrelStatusBar");
    setStatusBar(m_statusBar);
    connect(m_statusBar, &OmbrelStatusBar::contextMenuRequested, this, &OmbrelWindow::showStatusBarMenu);

    const auto iconLabel = [this](const char *name) {
        auto *label = new TextIconLabel(m_statusBar, name);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    };
    // The fixed width keeps the neighbouring fields in place when the text of one changes.
    const auto label = [this](const char *name, int width, const QString &text) {
        auto *l = new QLabel(text, m_statusBar);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setFixedWidth(width);
        return l;
    };
    m_targetIndicator = iconLabel("target-indicator");
    m_targetIndicator->setIconSet(0, pixmap(getLedWhitePixmap));
    m_timerIndicator = iconLabel("timer-indicator");
    m_timerIndicator->setIconSet(0, pixmap(getGenericTimerIconPixmap));
    m_timerIndicator->hide();
    m_buildIndicator = iconLabel("build-indicator");
    connect(m_buildIndicator, &TextIconLabel::doubleClicked, this, [this] {
        // The transcript is the output window's pane; shown by its own command.
        if (::actions)
            ::actions->activate(QStringLiteral("BuildShowLog"));
    });
    // Gives the indicator its idle look, a green arrow without numbers. The call needs
    // m_buildIndicator, which was made just above.
    setBuildErrorCounts(0, 0, 0);
    m_insertIndicator = label("insert-indicator", 30, QStringLiteral("INS"));
    m_readOnlyIndicator = label("read-only-indicator", 35, QString());
    m_caretIndicator = new TextIconLabel(m_statusBar, "caret-indicator");
    // Wide enough for the caret of a file of millions of lines at a long line's column: the field
    // keeps its width as the caret moves, and a narrower one cut the column off.
    m_caretIndicator->setFixedWidth(std::max(
        100, m_caretIndicator->fontMetrics().horizontalAdvance(enabling::caretText(QStringLiteral("Ln 9999999 Col 9999")))
                 + 8));
    // The field changes at every key: it paints the window's background itself, so that only
    // the field is painted again, not the status bar and the window under it.
    m_caretIndicator->setPaintsWindowBackground(true);
    m_clockIndicator = label("clock-indicator", 40, QStringLiteral("00:00"));
    // Permanent widgets stand at the right end in the order of this list, and temporary messages
    // do not cover them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_targetIndicator, m_timerIndicator, m_buildIndicator,
                                                       m_insertIndicator, m_readOnlyIndicator, m_caretIndicator,
                                                       m_clockIndicator})
        m_statusBar->addPermanentWidget(w, 0);
    // The setting is read once, while the bar is built, so switching it on later makes no icon
    // through this code. The maker may also return null, and then nothing is added.
    if (environment && environment->internetCheckUpdates && environment->internetCheckUpdates->toBool())
        if ((m_releaseUpdateIcon = mainwindow::windowMakers()->makeReleaseUpdateIcon(m_statusBar)))
            m_statusBar->addPermanentWidget(m_releaseUpdateIcon, 0);
    // Works like the release icon above, with a setting and a maker of its own.
    if (environment && environment->internetCheckPackages && environment->internetCheckPackages->toBool())
        if ((m_packageUpdateIcon = mainwindow::windowMakers()->makePackageUpdateIcon(m_statusBar)))
            m_statusBar->addPermanentWidget(m_packageUpdateIcon, 0);
    // The bar is shown unless a setting exists and says no; a missing environment or a missing
    // setting counts as yes.
    const bool shown = !environment || !environment->statusBar || environment->statusBar->toBool();
    // The check mark is taken from the same value as the visibility, so the menu and the bar agree
    // from the start.
    if (OmbrelAction *a = command("ToggleStatusBar"))
        a->setChecked(shown);
    m_statusBar->setVisible(shown);
    connect(this, &OmbrelWindow::message, this, &OmbrelWindow::showMessage);
}

// The documents, their window groups and the current-editor queries are in OmbrelWindowDocuments.cpp.

void OmbrelWindow::selectEditorByIndex(int index)
{
    // The list is fetched anew at each call, so an index that has become too large since the menu
    // was filled is ignored.
    const QList<Edit *> editors = editorList();
    if (index >= 0 && index < editors.size())
        focusWindow(dynamic_cast<QWidget *>(editors.at(index)));
}

// ---- Start-up -----------------------------------------------------------------------------

void OmbrelWindow::loadGUIConfiguration()
{
    // Without a GUI definition the menu bar and tool bars stay empty, and the fallback bar below
    // is not made either.
    if (!guiBuilder)
        return;
    guiBuilder->populateTools();
    guiBuilder->populate(menuBar(), QStringLiteral("MainMenuBar"));
    loadUserTools();
    // The unique connection keeps a second call of this method from inserting every chosen
    // template twice.
    connect(guiBuilder, &GUIBuilder::codeTemplateChosen, this, &OmbrelWindow::insertCodeTemplate, Qt::UniqueConnection);
    // Makes one bar for each name in the definition and fills it before it is docked.
    for (const QString &name : guiBuilder->toolBars()) {
        auto *bar = new OmbrelToolBar(this, name.toUtf8().constData());
        guiBuilder->populate(bar, name);
        // Tool bars dock at the top only, or float.
        bar->setAllowedAreas(Qt::TopToolBarArea);
        bar->setFloatable(true);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    // A definition that places none of the solution's combo boxes gets them in a tool bar of
    // their own, so that the active project, configuration and perspective can always be chosen.
    if (!qobject_cast<QToolBar *>(m_perspectiveCombo->parentWidget()) &&
        !qobject_cast<QToolBar *>(m_configurationCombo->parentWidget())) {
        // Reached only when neither the perspective box nor the configuration box sits in a tool
        // bar; one placed box is enough to skip it. The break starts a new row for the bar.
        addToolBarBreak(Qt::TopToolBarArea);
        auto *bar = new OmbrelToolBar(this, "Solution");
        bar->setWindowTitle(QStringLiteral("Solution"));
        bar->setAllowedAreas(Qt::TopToolBarArea);
        for (QComboBox *box : {static_cast<QComboBox *>(m_activeProjectCombo), static_cast<QComboBox *>(m_configurationCombo),
                               static_cast<QComboBox *>(m_perspectiveCombo)}) {
            // The box was hidden explicitly in buildCommands(), so it has to be shown explicitly.
            // addWidget() returns the action that stands for the box in the bar, and that has to
            // be visible too.
            box->setVisible(true);
            bar->addWidget(box)->setVisible(true);
        }
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

// ---- Status bar -------------------------------------------------------------------------

void OmbrelWindow::showMessage(const QString &text)
{
    // Widgets may be touched only on the window's own thread. The queued call carries a copy of
    // the text and runs this method again there, where the test is false; the worker does not wait
    // for it.
    if (QThread::currentThread() != thread()) { // told from the target worker
        QMetaObject::invokeMethod(this, [this, text] { showMessage(text); }, Qt::QueuedConnection);
        return;
    }
    // A note that repeats the one shown is shown again, not swallowed: the bar clears first.
    if (!text.isEmpty() && m_statusBar->currentMessage() == text)
        m_statusBar->clearMessage();
    m_statusBar->showMessage(text);
}

void OmbrelWindow::showError(const QString &text)
{
    // The same hop as in showMessage(), needed because the target worker reports its errors
    // through here.
    if (QThread::currentThread() != thread()) { // told from the target worker
        QMetaObject::invokeMethod(this, [this, text] { showError(text); }, Qt::QueuedConnection);
        return;
    }
    m_statusBar->error(text);
}

// Unlike showMessage() and showError(), this writes to the bar directly and does not change
// threads, so it has to be called on the window's own thread. The same goes for showNote().
void OmbrelWindow::showWarning(const QString &text)
{
    m_statusBar->warning(text);
}

void OmbrelWindow::showNote(const QString &text)
{
    m_statusBar->note(text);
}

void OmbrelWindow::showStatusBarMenu(const QPoint &position)
{
    // The menu lives on the stack and is filled anew each time. That works because exec() returns
    // only after the menu has closed.
    OmbrelPopupMenu menu(this);
    if (guiBuilder)
        guiBuilder->populate(&menu, QStringLiteral("StatusBarMenu"));
    // Decided before the menu opens, as the status tips of its items will replace the message on
    // the bar.
    if (OmbrelAction *a = command("CopyStatusBarMessage"))
        a->setEnabled(!m_statusBar->currentMessage().isEmpty() || !m_statusBar->shownText().isEmpty());
    menu.removeAccelerators();
    menu.exec(position);
}

void OmbrelWindow::setBuildErrorCounts(int errors, int warnings, int notes)
{
    m_buildErrors = errors;
    m_buildWarnings = warnings;
    m_buildNotes = notes;
    const auto count = [](int n) { return QStringLiteral(" %1 ").arg(n); };
    // Errors and warnings share this branch, and cell 0 always shows the error count in it. With 0
    // errors and 4 warnings the cells read " 0 " and " 4 "; with 2 errors and no warnings they
    // read " 2 " and nothing.
    if (errors != 0 || warnings != 0) {
        m_buildIndicator->setText(0, count(errors));
        m_buildIndicator->setIconSet(0, pixmap(getSmallErrorIconPixmap));
        m_buildIndicator->setText(1, warnings ? count(warnings) : QString());
        m_buildIndicator->setIconSet(1, warnings ? pixmap(getSmallWarningIconPixmap) : QPixmap());
    } else {
        // Both cells are emptied so that the counts of an earlier build do not stay on the bar.
        for (int cell : {0, 1}) {
            m_buildIndicator->setText(cell, QString());
            m_buildIndicator->setIconSet(cell, QPixmap());
        }
    }
    // Notes have a cell of their own and are shown with or without errors. Three notes alone give
    // an empty cell 0 and " 3 " here.
    m_buildIndicator->setText(2, notes ? count(notes) : QString());
    m_buildIndicator->setIconSet(2, notes ? pixmap(getSmallInfoIconPixmap) : QPixmap());
    // The sum is zero only when all three counts are, so even a single note keeps the arrow away.
    if (errors + warnings + notes == 0) {
        m_buildIndicator->setIconSet(0, pixmap(getSmallGreenRightArrowPixmap));
        // The state is read at this moment, so the text is right only if this method is called
        // after m_state has changed.
        if (m_state == Building)
            m_buildIndicator->setText(0, QStringLiteral(" Building "));
    }
}

// Every status-bar command inverts its setting; the change itself reaches settingChanged.
bool OmbrelWindow::togglesSetting(PropertyValue *setting)
{
    // The toggles below pass null when there is no environment; a setting that does not exist
    // arrives as null too. False then tells that nothing was changed.
    if (!setting)
        return false;
    setting->setValue(!setting->toBool());
    return true;
}

void OmbrelWindow::toggleTargetDeviceStatusDisplay()
{
    togglesSetting(environment ? environment->statusBarShowTarget : nullptr);
}

void OmbrelWindow::toggleBuildStatusDisplay()
{
    togglesSetting(environment ? environment->statusBarShowBuildStatus : nullptr);
}

void OmbrelWindow::toggleInsertOverwriteStatusDisplay()
{
    togglesSetting(environment ? environment->statusBarShowInsertMode : nullptr);
}

void OmbrelWindow::toggleReadOnlyStatusDisplay()
{
    togglesSetting(environment ? environment->statusBarShowReadOnly : nullptr);
}

void OmbrelWindow::toggleCaretPositionStatusDisplay()
{
    togglesSetting(environment ? environment->statusBarShowCaretPos : nullptr);
}

void OmbrelWindow::toggleTimeDisplay()
{
    togglesSetting(environment ? environment->statusBarShowTime : nullptr);
}

void OmbrelWindow::toggleStatusBarSizeGrip()
{
    togglesSetting(environment ? environment->statusBarShowSizeGrip : nullptr);
}

void OmbrelWindow::toggleStatusBar()
{
    togglesSetting(environment ? environment->statusBar : nullptr);
}

// close() sends a close event, which can still be refused, so the command does not end the program
// by force.
void OmbrelWindow::exit()
{
    close();
}

void OmbrelWindow::toggleRibbon()
{
    togglesSetting(environment ? environment->ribbonShow : nullptr);
}

// Sets a fixed value where toggleStatusBar() inverts it, so calling it twice leaves the bar
// hidden. showStatusBar() is its counterpart.
void OmbrelWindow::hideStatusBar()
{
    if (environment && environment->statusBar)
        environment->statusBar->setValue(false);
}

void OmbrelWindow::showStatusBar()
{
    if (environment && environment->statusBar)
        environment->statusBar->setValue(true);
}

void OmbrelWindow::copyStatusBarMessage()
{
    // The message the user read before the menu opened: the menu item's own status tip has
    // replaced it on the bar by now.
    const QString text = m_statusBar->message().isEmpty() ? m_statusBar->shownText() : m_statusBar->message();
    // With nothing to copy the method returns early, and the clipboard keeps its content.
    if (text.isEmpty()) {
        m_statusBar->showNote(QStringLiteral("The status bar shows no message to copy"), 3000);
        return;
    }
    QApplication::clipboard()->setText(text);
}

// An editor that has the focus wins over the current one, so a template goes where the user is
// typing. The result is null when neither exists.
CodeEdit *OmbrelWindow::templateEditor() const
{
    if (auto *focused = qobject_cast<CodeEdit *>(QApplication::focusWidget()))
        return focused;
    return currentCodeEditor(1);
}

void OmbrelWindow::insertCodeTemplate(const CodeEditTemplate &entry)
{
    CodeEdit *editor = templateEditor();
    // A missing editor and one that cannot be edited end the same way: a message names the
    // template and no text changes.
    if (!editor || !editor->canEdit()) {
        showMessage(QStringLiteral("No source editor to insert the template '%1' into").arg(entry.name));
        return;
    }
    // The template may have been chosen from a menu or tool bar, so the editor's window is brought
    // to the front before the text goes in.
    focusWindow(editor);
    // The template goes in at the caret (nothing before the caret is taken as its key).
    editor->expandTemplate(entry, 0);
}

void OmbrelWindow::focusAddressBar()
{
    // The whole address is selected after the focus has moved, so that typing replaces it.
    m_addressBar->setFocus(Qt::ShortcutFocusReason);
    m_addressBar->selectAll();
}

void OmbrelWindow::showAllToolbars()
{
    // Only direct children are visited, which leaves tool bars inside tool windows alone. Bars
    // without a title are passed over here, in hideAllToolbars() and in the tool bar menu alike.
    for (QToolBar *bar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (!bar->windowTitle().isEmpty())
            bar->show();
}

void OmbrelWindow::hideAllToolbars()
{
    for (QToolBar *bar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (!bar->windowTitle().isEmpty())
            bar->hide();
}

void OmbrelWindow::toolbarMenuAboutToShow()
{
    // The menu is rebuilt at each opening, since bars and their visibility change in between.
    // clear() deletes only the items the menu itself owns, so the shared commands added at the end
    // survive it.
    m_toolbarMenu->clear();
    for (QToolBar *bar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly)) {
        if (bar->windowTitle().isEmpty())
            continue;
        QAction *item = m_toolbarMenu->addAction(bar->windowTitle());
        item->setCheckable(true);
        item->setChecked(bar->isVisible());
        // The click inverts the visibility the bar has at that moment. The bar is also the
        // connection's context, so the connection ends if the bar is deleted while the item still
        // exists.
        connect(item, &QAction::triggered, bar, [bar] { bar->setVisible(!bar->isVisible()); });
    }
    // No separator is added when no bar was listed, so the menu never begins with a line.
    if (!m_toolbarMenu->isEmpty())
        m_toolbarMenu->addSeparator();
    for (const char *name : {"ShowAllToolbars", "HideAllToolbars"})
        if (OmbrelAction *a = command(name))
            m_toolbarMenu->addAction(a);
    m_toolbarMenu->removeAccelerators();
}

void OmbrelWindow::emit_invalidateDisplayWindows()
{
    emit invalidateDisplayWindows();
}

void OmbrelWindow::emit_invalidateMemoryWindows()
{
    emit invalidateMemoryWindows();
}

void OmbrelWindow::timerEvent(QTimerEvent *event)
{
    // Timers with another id belong to the base class and have to be passed on, or they would be
    // lost.
    if (event->timerId() != m_clockTimer) {
        QMainWindow::timerEvent(event);
        return;
    }
    if (m_state == Running) {
        // The phase flips at each tick: 0 shows white and becomes 1, the next tick shows green and
        // goes back to 0. One full blink thus takes two ticks, about 666 ms.
        setLed(m_blinkPhase ? enabling::TargetIndicator::Green : enabling::TargetIndicator::White);
        m_blinkPhase = m_blinkPhase ? 0 : 1;
    }
    const QTime now = QTime::currentTime();
    // Both parts are padded to two digits, so five past nine reads 09:05.
    m_clockIndicator->setText(QString::asprintf("%02d:%02d", now.hour(), now.minute()));
    const QDate today = QDate::currentDate();
    // The tool tip changes once a day, so it is rebuilt only when the date differs from the one
    // stored at an earlier tick.
    if (today != m_clockDate) {
        m_clockDate = today;
        // The C locale gives English day and month names, whatever language the system uses.
        const QLocale c = QLocale::c();
        m_clockIndicator->setToolTip(QStringLiteral("%1 %2 %3 %4")
                                         .arg(c.dayName(today.dayOfWeek(), QLocale::LongFormat))
                                         .arg(today.day())
                                         .arg(c.monthName(today.month(), QLocale::LongFormat))
                                         .arg(today.year()));
    }
}

// ---- Properties ---------------------------------------------------------------------------

QString OmbrelWindow::buildConfiguration() const
{
    // While the box is empty, for example before it has been filled, the remembered name stands in
    // for the selection. activeProject() works the same way.
    return m_configurationCombo->count() ? m_configurationCombo->currentText() : m_rememberedConfiguration;
}

QString OmbrelWindow::activeProject() const
{
    return m_activeProjectCombo->count() ? m_activeProjectCombo->currentText() : m_rememberedProject;
}

// ---- Target side ----------------------------------------------------------------------------

DravoOmbrelWindow::DravoOmbrelWindow(QWidget *parent) : OmbrelWindow(parent)
{
    m_enableInterrupts = new OmbrelAction(QStringLiteral("Enable Interrupt Processing"),
                                          QStringLiteral("&Enable Interrupt Processing"), QKeySequence(), this,
                                          "DebugEnableInterrupts", true);
    m_disableInterrupts = new OmbrelAction(QStringLiteral("Disable Interrupt Processing"),
                                           QStringLiteral("&Disable Interrupt Processing"), QKeySequence(), this,
                                           "DebugDisableInterrupts", true);
    // In the exclusive group, checking one action unchecks the other, so setState() needs to check
    // only the one that applies.
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    group->addAction(m_enableInterrupts);
    group->addAction(m_disableInterrupts);
    m_raiseInterrupt = new DropdownAction(QStringLiteral("Raise Selected Interrupt"), QIcon(),
                                          QStringLiteral("Raise Selected Interrupt"), QKeySequence(), this, nullptr,
                                          "DebugRaiseInterruptDropdown");
    // Nothing can be interrupted yet; setState() enables actions by name once the state allows it.
    for (QAction *a : std::initializer_list<QAction *>{m_enableInterrupts, m_disableInterrupts, m_raiseInterrupt})
        a->setEnabled(false);
    registerTargetFileTypes();
    makeCycleCounterCommands();
    // No target interface is connected yet.
    targetIndicator()->setText(0, QStringLiteral(" Disconnected "));
    // Comes last, when the actions, the file types and the indicator text are in place.
    setupTargetSide();
}

DravoOmbrelWindow::~DravoOmbrelWindow()
{
    // Runs before the base destructor, while the window's members and child widgets still exist.
    teardownTargetSide();
}

// Asks the user for a 32-bit address. The argument is written only on success; after a cancel or
// unusable text it keeps its old value and the result is false.
bool DravoOmbrelWindow::getLoadAddress(uint32_t &address)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Specify Load Address"),
                                               QStringLiteral("Enter program load address:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return false;
    // Base 0: the C literal rules (0x hexadecimal, leading 0 octal, else decimal).
    const uint value = text.trimmed().toUInt(&ok, 0);
    // Here ok tells whether the conversion worked, no longer whether the dialog was accepted.
    // "0x8000" gives 32768, "010" gives 8 and "100" gives 100, while empty text, "12k" or a number
    // beyond 32 bits fails.
    if (!ok)
        return false;
    address = value;
    return true;
}

void DravoOmbrelWindow::setState(State state)
{
    // The base class goes first, so that the facts read below describe the new state and not the
    // previous one.
    OmbrelWindow::setState(state);
    const enabling::InterruptCommands interrupts = enabling::interruptCommands(runFacts(), targetFacts());
    // The actions are found by the object names given in the constructor; a name without an action
    // is skipped.
    for (const enabling::CommandState &s : interrupts.enabled)
        if (QAction *a = findChild<QAction *>(s.name))
            a->setEnabled(s.enabled);
    // An empty name leaves the check marks as they are. Any name other than that of the enable
    // action selects the disable action, and setChecked() does not trigger the command.
    if (!interrupts.switchedOn.isEmpty())
        (interrupts.switchedOn == m_enableInterrupts->objectName() ? m_enableInterrupts : m_disableInterrupts)
            ->setChecked(true);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("OmbrelWindow::fileLinesChanged to the bookmarks", "edited lines to the bookmarks",
           "bookmarks stay on their old lines while lines are added or removed above them",
           [] { return seams::isConnected("OmbrelWindow::fileLinesChanged to the bookmarks"); });
// The test looks the connection up by its text, so this string has to match the one under which
// the connection is recorded.
DRAVO_SEAM("OmbrelWindow::fileLinesChanged to the watch windows", "edited lines to the watch windows",
           "watches of source lines stay on their old lines as the file is edited",
           [] { return seams::isConnected("OmbrelWindow::fileLinesChanged to the watch windows"); });
DRAVO_SEAM("OmbrelWindow::fileLinesChanged to the find results", "edited lines to the find results",
           "find results point at their old lines as the file is edited",
           [] { return seams::isConnected("OmbrelWindow::fileLinesChanged to the find results"); });
DRAVO_SEAM("OmbrelWindow::fileSaved to source control", "saved files to source control",
           "the explorer's source-control status of a saved file stays as it was",
           [] { return seams::isConnected("OmbrelWindow::fileSaved to source control"); });
DRAVO_SEAM("OmbrelWindow::stoppingDebugger to the scripts", "stopping the debugger stops scripts",
           "a script keeps running after Stop Debugging",
           [] { return seams::isConnected("OmbrelWindow::stoppingDebugger to the scripts"); });
// The same signal appears in two entries because each receiver is connected on its own, and one
// can be missing while the other is there.
DRAVO_SEAM("OmbrelWindow::stoppingDebugger to the autos", "stopping the debugger resets the autos",
           "the Autos window keeps the last session's values",
           [] { return seams::isConnected("OmbrelWindow::stoppingDebugger to the autos"); });
DRAVO_SEAM("OmbrelWindow::setSessionManager", "session manager",
           "solutions open and close without their documents, carets and active project",
           [] {
               // The cast gives null when there is no window or when it is not a target window,
               // and the seam then counts as empty.
               const auto *window = qobject_cast<DravoOmbrelWindow *>(ombrelWindow);
               return window && window->sessionManager();
           });
