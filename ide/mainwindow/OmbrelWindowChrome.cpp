// The window's chrome: switching perspective, perspective tool buttons, full-screen mode, the
// dock menu, restoring the window between runs, the quick-open popup, and what the window does
// when a setting changes (its chrome, the editor and log colours, backups, source control, the
// disassembly view, feeds and packages, and the three link defaults of the build system).
#include "ide/mainwindow/OmbrelWindow.h"

#include "ide/history/NewsFeeds.h"
#include "ide/packages/gui/UpdateIcons.h"

#include "buildsystem/StandardBuildSystem.h"
#include "foundation/HException.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ide/navigation/gui/QuickOpenDialog.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/DisassemblyWindow.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/HUD.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/OmbrelToolBar.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QLayout>
#include <QWindowStateChangeEvent>

namespace {

// Finds a command by name, or returns null when the action list does not exist, so callers test
// the result before using it.
OmbrelAction *chromeCommand(const char *name)
{
    return ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
}

// Copies the pixmap a getter returns. A null result becomes an empty pixmap, which gives an icon
// without a picture instead of a null dereference.
QPixmap chromePixmap(QPixmap *(*getter)())
{
    QPixmap *p = getter();
    return p ? *p : QPixmap();
}

// Reads a yes/no setting that may be null. The fallback is true unless the caller says otherwise,
// so a missing setting counts as switched on.
bool settingOn(PropertyValue *setting, bool fallback = true)
{
    return setting ? setting->toBool() : fallback;
}

// Gives the key under which a setting is stored, which is the form settingChanged compares with. A
// null setting, or one without a property class, gives an empty string.
QString saveName(EnvironmentPropertyValue *setting)
{
    return setting && setting->propertyClass() ? setting->propertyClass()->saveName() : QString();
}

// Icon edge lengths of the tool bars, small and large.
constexpr int smallIconSize = 16;
constexpr int largeIconSize = 32;

// The dock menu is made once and shared; it goes with the window that made it.
QPointer<OmbrelPopupMenu> &dockMenu()
{
    // A QPointer becomes null by itself when the menu is destroyed along with its parent window,
    // so showDockMenu then builds a new one instead of using a dangling pointer.
    static QPointer<OmbrelPopupMenu> menu;
    return menu;
}

// Set while a refresh after an activation change is pending, so that a nested activation
// change (a message box of the refresh itself) schedules no second one.
bool activationRefreshPending = false;

} // namespace

// ---- Perspectives ---------------------------------------------------------------------------

void OmbrelWindow::setPerspective(const QString &name)
{
    // Doing nothing while the display is disabled also keeps the end of this method right: it
    // turns the display on again, and so must not run inside a stretch that somebody else has
    // disabled.
    if (name == m_perspective || !m_displayEnabled)
        return;
    setDisplayEnabled(false);
    try {
        // All buttons are unchecked first and then the one of this name is checked. A perspective
        // without a button leaves them all unchecked.
        for (QToolButton *button : std::as_const(m_perspectiveButtons))
            if (button)
                button->setChecked(false);
        if (QToolButton *button = m_perspectiveButtons.value(name))
            button->setChecked(true);
        const QList<OmbrelSplitter *> splitters = findChildren<OmbrelSplitter *>();
        // The splitters are saved under the old name, so this has to come before m_perspective
        // changes. On the first call the name is still empty and there is nothing to save.
        if (!m_perspective.isEmpty())
            for (OmbrelSplitter *s : splitters)
                s->saveState(m_perspective);
        // Set before the combo box is touched: if changing its text leads back here with the same
        // name, the test at the top returns at once.
        m_perspective = name;
        m_perspectiveCombo->setCurrentText(name);
        // Window groups and tool bars are switched only once dock windows exist.
        if (!docking::dockWindowList().isEmpty()) {
            for (WindowGroup *g : WindowGroup::groupList())
                g->setPerspective(name);
            // A tool bar without a window title does not take part in perspectives and keeps its
            // state.
            for (OmbrelToolBar *bar : findChildren<OmbrelToolBar *>())
                if (!bar->windowTitle().isEmpty())
                    bar->setPerspective(name);
        }
        // The splitters load the new state only after the groups and tool bars have switched to
        // the new perspective.
        for (OmbrelSplitter *s : splitters)
            s->loadState(name);
        for (HUD *hud : HUD::groupList())
            hud->setPerspective(name);
    } catch (...) {
        // The display must come back on the failure path too, or the window would stay disabled.
        // The exception then goes on to the caller.
        setDisplayEnabled(true);
        throw;
    }
    setDisplayEnabled(true);
}

// Slot of the perspective buttons: switches to the perspective named by the button's text, then
// does what goes with some of them. Welcome shows the dashboard, Debug steps, and Standard stops
// debugging, the last two only if their command is enabled. It works from sender(), so a direct
// call does nothing.
void OmbrelWindow::setPerspective()
{
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button)
        return;
    // Remembered now because the switch overwrites m_perspective. It lets a click on Debug while
    // already in Debug pass without another step.
    const QString old = m_perspective;
    const QString name = button->text();
    setPerspective(name);
    if (name == QLatin1String("Welcome")) {
        if (dashboard())
            showWindow(dashboard());
    } else if (name == QLatin1String("Debug") && old != QLatin1String("Debug")) {
        if (OmbrelAction *a = chromeCommand("Debug.StepOver"); a && a->isEnabled())
            debugStepOverClicked();
    } else if (name == QLatin1String("Standard")) {
        if (OmbrelAction *a = chromeCommand("Debug.Stop"); a && a->isEnabled())
            ::actions->activate(QStringLiteral("Debug.Stop")); // the target side stops the session
    }
}

// Makes a checkable button for a perspective and registers it. The name serves as object name, as
// label and as key in m_perspectiveButtons; setPerspective() reads the label back as the
// perspective's name, so label and key must stay the same.
QToolButton *OmbrelWindow::createPerspectiveToolButton(QWidget *parent, const QIcon &icon, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(name);
    button->setIcon(icon);
    button->setMinimumSize(64, 56);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setToolTip(QString());
    // qOverload<>() picks the overload without arguments, which learns the perspective from the
    // button that sent the signal.
    connect(button, &QToolButton::clicked, this, qOverload<>(&OmbrelWindow::setPerspective));
    m_perspectiveButtons.insert(name, button);
    return button;
}

void OmbrelWindow::focusWindowsWindow()
{
    if (windowsWindow())
        showWindow(windowsWindow());
}

// ---- Full screen ----------------------------------------------------------------------------

void OmbrelWindow::viewFullScreenToggled(bool on)
{
    if (OmbrelAction *a = chromeCommand("ViewFullScreen")) {
        // Setting the command's state must not come back here through its own signal.
        const QSignalBlocker quiet(a);
        a->setChecked(on);
    }
    // Any earlier exit item is removed first, so entering full-screen mode twice leaves one item
    // in the menu bar. Deleting a null pointer does nothing, and a deleted action disappears from
    // the menu bar by itself.
    delete m_fullScreenItem.data();
    if (on) {
        auto *item = new QAction(QIcon(chromePixmap(getViewFullScreenPixmap)), QString(), menuBar());
        item->setObjectName(QStringLiteral("exit-full-screen"));
        item->setToolTip(QStringLiteral("Exit Full Screen"));
        connect(item, &QAction::triggered, this, &OmbrelWindow::exitFullScreenMode);
        menuBar()->addAction(item);
        m_fullScreenItem = item;
        m_statusBar->hide();
        showFullScreen();
    } else {
        // The bar returns only if its setting allows it; a missing setting counts as on. This
        // makes up for settingChanged, which keeps the bar hidden during full-screen mode.
        if (settingOn(environment ? environment->statusBar : nullptr))
            m_statusBar->show();
        showNormal();
    }
}

// Leaves full-screen mode through the same path as the command, so the command's check mark, the
// exit item and the status bar are all put back.
void OmbrelWindow::exitFullScreenMode()
{
    viewFullScreenToggled(false);
}

// ---- The dock menu --------------------------------------------------------------------------

bool OmbrelWindow::showDockMenu(const QPoint &position)
{
    // A reference to the shared pointer, so the assignment below stores the new menu for later
    // calls and for sharedDockMenu.
    QPointer<OmbrelPopupMenu> &menu = dockMenu();
    if (!menu) {
        menu = new OmbrelPopupMenu(this, "DockMenu");
        if (guiBuilder)
            guiBuilder->populate(menu, QStringLiteral("ViewMenu"));
        menu->removeAccelerators();
    }
    // exec() blocks until the menu is closed. The result is true whether or not an entry was
    // chosen, so contextMenuEvent accepts the event once the menu has been shown.
    menu->exec(position);
    return true;
}

// Null until showDockMenu has run for the first time, and again after the window that made the
// menu is gone.
OmbrelPopupMenu *OmbrelWindow::sharedDockMenu()
{
    return dockMenu();
}

void OmbrelWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The tool bars and the dock areas answer with the dock menu once the window is restored.
    if (m_dockMenuEnabled) {
        // Climbs from the widget under the pointer to the window's direct child, whose type alone
        // decides. A click on a button in a tool bar climbs to the tool bar and opens the menu; a
        // click in the central area reaches another kind of widget and the event is ignored.
        for (QWidget *w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
            if (w->parentWidget() != this)
                continue;
            if (qobject_cast<QToolBar *>(w) || qobject_cast<QDockWidget *>(w) || qobject_cast<QMenuBar *>(w)) {
                if (showDockMenu(event->globalPos())) {
                    event->accept();
                    return;
                }
            }
            break;
        }
    }
    event->ignore();
}

// ---- Restoring the window -------------------------------------------------------------------

void OmbrelWindow::setUsesBigPixmaps(bool big)
{
    const int edge = big ? largeIconSize : smallIconSize;
    setIconSize(QSize(edge, edge));
    // Tool bars filled from the definition have a size of their own, which the window's no
    // longer reaches.
    for (QToolBar *bar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        bar->setIconSize(QSize(edge, edge));
}

// Derived from the window's icon size, with no flag of its own: 16 gives false, and 32 or more
// gives true.
bool OmbrelWindow::usesBigPixmaps() const
{
    return iconSize().width() >= largeIconSize;
}

// Brings back the look of the last run: icon size, tool bar arrangement, status bar and ribbon,
// then geometry, and last the window state. The window is shown only at the end, so the earlier
// steps happen before it appears.
void OmbrelWindow::restoreWindow()
{
    setUsesBigPixmaps(settingOn(environment ? environment->largeIcons : nullptr, false));
    if (environment && environment->mainWindowToolbarState) {
        // The arrangement is stored as base64 text, since the setting holds a string while
        // saveState data is binary. An empty or missing value skips the restore.
        const QByteArray arrangement = QByteArray::fromBase64(environment->mainWindowToolbarState->toString().toLatin1());
        if (!arrangement.isEmpty()) {
            // The flag is static and so holds for all tool bars at once. It is raised only around
            // restoreState, and must be lowered again right after it.
            OmbrelToolBar::g_globalInhibit = true;
            restoreState(arrangement);
            OmbrelToolBar::g_globalInhibit = false;
        }
    }
    if (environment) {
        // Applies stored values by the same path as a later change. The status bar takes two calls
        // because settingChanged treats the bar itself and its fields under different key
        // prefixes.
        settingChanged(saveName(environment->statusBar));
        settingChanged(QStringLiteral("Environment/General/Status Bar"));
        settingChanged(saveName(environment->ribbonShow));
        // Connected after the calls above. Qt::UniqueConnection keeps a repeated restore from
        // having each change handled twice.
        connect(environment, &EnvironmentSettings::settingChanged, this, &OmbrelWindow::settingChanged,
                Qt::UniqueConnection);
    }
    // From here on contextMenuEvent answers with the dock menu.
    m_dockMenuEnabled = true;

    QRect stored = environment && environment->mainWindowGeometry ? environment->mainWindowGeometry->toRect() : QRect();
    // QRect takes both corners as inclusive, so this is 650 wide (699 - 50 + 1) and 440 high.
    const QRect firstRun(QPoint(50, 50), QPoint(699, 489));
    if (stored.isNull())
        stored = firstRun;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // Only the part on the present desktop is kept. On a desktop 1920 wide, a 650 wide window
        // stored at x = 1800 is cut to 120 and stays there; at x = 1900 only 20 would remain,
        // which is under 100, so the first-run place is used.
        stored = stored.intersected(screen->virtualGeometry());
        // A window stored wholly off today's desktop (a monitor since removed) would come back
        // empty and out of reach: it starts where a first run puts it.
        if (stored.width() < 100 || stored.height() < 50)
            stored = firstRun.intersected(screen->virtualGeometry());
    }
    // The normal geometry is noted before the window may be maximized or made full-screen, when
    // its actual size no longer tells it.
    m_normalGeometry = stored;
    setGeometry(stored);

    const QString state = environment && environment->mainWindowState ? environment->mainWindowState->toString()
                                                                       : QString();
    // A window asked to show maximized is mapped at its normal size and made large by the window
    // manager a moment later. If its contents need more than the normal size in that moment, the
    // layout resizes the window, and a resize request makes the window manager take the
    // maximization back: the IDE came up at its normal size. An explicit minimum keeps the layout
    // from resizing it until the window manager has answered.
    if (state == QLatin1String("Fulled") || state == QLatin1String("Maximized")) {
        setMinimumSize(1, 1);
        m_minimumHeld = true;
    }
    // Full screen goes through viewFullScreenToggled and not straight to showFullScreen, so that
    // the command's state, the exit item and the status bar agree with it. Any other stored text,
    // or none, shows the window at its normal size.
    if (state == QLatin1String("Fulled"))
        viewFullScreenToggled(true);
    else if (state == QLatin1String("Maximized"))
        showMaximized();
    else
        show();
    // The settingChanged calls above do not cover the colour scheme, so it is applied here.
    updateColorScheme();
}

// Ends the hold that restoreWindow puts on the minimum size. Several state changes can each queue
// this call before the first one runs; the flag lets only the first do the work.
void OmbrelWindow::releaseMinimum()
{
    if (!m_minimumHeld)
        return;
    m_minimumHeld = false;
    // The layout's own minimum again, at a size that holds it.
    setMinimumSize(0, 0);
    if (layout())
        layout()->invalidate();
}

void OmbrelWindow::changeEvent(QEvent *event)
{
    // Made normal again (by the user or the window manager): the layout keeps its minimum.
    if (event->type() == QEvent::WindowStateChange && m_minimumHeld
        && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        && (static_cast<QWindowStateChangeEvent *>(event)->oldState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        QTimer::singleShot(0, this, &OmbrelWindow::releaseMinimum);
    // Worked out before m_wasActive is updated below, since it needs the previous value. Only a
    // change from inactive to active counts; a repeated activation event does not.
    const bool becameActive = event->type() == QEvent::ActivationChange && isActiveWindow() && !m_wasActive;
    if (event->type() == QEvent::ActivationChange)
        m_wasActive = isActiveWindow();
    // Coming back from another program: every open document is checked against its file, once.
    if (becameActive && !activationRefreshPending) {
        activationRefreshPending = true;
        // The refresh is put off to the event loop, so the documents are not checked from inside
        // the delivery of the activation event.
        QTimer::singleShot(0, this, [this] {
            activationRefreshPending = false;
            refreshEditors();
        });
    }
    QMainWindow::changeEvent(event);
}

// ---- The quick-open popup -------------------------------------------------------------------

void OmbrelWindow::openQuickClicked()
{
    QWidget *document = m_editGroup ? m_editGroup->topWidget() : nullptr;
    if (document && projectSystem && projectSystem->haveSolution()) {
        auto *popup = new QuickOpenDialog(Where(Where::SolutionFiles), document, "quick-open",
                                          Qt::Popup | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        // Nobody keeps the pointer, so the popup deletes itself when closed.
        popup->setAttribute(Qt::WA_DeleteOnClose);
        const QPoint corner = document->mapToGlobal(QPoint(document->width(), 0));
        // The left edge is 380 before the document's right edge and the width is 350, which leaves
        // a gap of 30 on the right. For a right edge at 1200 the popup starts at 820 and ends at
        // 1170.
        popup->move(corner.x() - 380, corner.y());
        popup->setFixedWidth(350);
        popup->show();
        popup->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (const QString &file : selectFiles(QString(), QString(), QStringLiteral("Open File"), QString()))
        openFile(Path(file), Edit::Writable);
}

// ---- Setting changes ------------------------------------------------------------------------

void OmbrelWindow::settingChanged(const QString &key)
{
    // The change is recorded first, so it is noted even when there is no environment or no test
    // below matches.
    recordChangedSetting(key);
    if (!environment)
        return;
    // True when the key is the stored name of the given setting. It is false for a null setting,
    // so the code behind each test can use that setting without checking it again.
    const auto is = [&key](EnvironmentPropertyValue *setting) { return setting && saveName(setting) == key; };

    if (is(environment->largeIcons))
        setUsesBigPixmaps(environment->largeIcons->toBool());

    if (is(environment->ribbonShow)) {
        const bool on = environment->ribbonShow->toBool();
        if (::ribbon)
            ::ribbon->setVisible(on);
        if (m_ribbonButton) {
            m_ribbonButton->setToolTip(QString());
            m_ribbonButton->setIcon(chromePixmap(on ? getTaskHidePixmap : getTaskRevealPixmap));
            m_ribbonButton->setToolTip(on ? QStringLiteral("Minimize the ribbon") : QStringLiteral("Expand the ribbon"));
        }
    }

    if (key.startsWith(QLatin1String("Environment/Status Bar")) && environment->statusBar) {
        const bool on = environment->statusBar->toBool();
        // Full-screen mode keeps the bar away until it ends.
        OmbrelAction *fullScreen = chromeCommand("ViewFullScreen");
        // With the setting on but full-screen mode active the bar stays hidden;
        // viewFullScreenToggled reads the setting again on leaving. The command's check mark
        // follows the setting in either case.
        m_statusBar->setVisible(on && !(fullScreen && fullScreen->isChecked()));
        if (OmbrelAction *a = chromeCommand("ToggleStatusBar"))
            a->setChecked(on);
    }

    // Any key under this prefix reapplies all the fields, not just the changed one. That is why
    // restoreWindow can pass the bare prefix to set them all.
    if (key.startsWith(QLatin1String("Environment/General/Status Bar"))) {
        struct Field {
            EnvironmentPropertyValue *setting;
            QWidget *indicator;
            const char *command;
        };
        const Field fields[] = {
            {environment->statusBarShowTarget, m_targetIndicator, "ToggleTargetDeviceStatus"},
            {environment->statusBarShowInsertMode, m_insertIndicator, "ToggleInsertOverwriteStatus"},
            {environment->statusBarShowCaretPos, m_caretIndicator, "ToggleCaretPositionStatus"},
            {environment->statusBarShowBuildStatus, m_buildIndicator, "ToggleBuildStatus"},
            {environment->statusBarShowReadOnly, m_readOnlyIndicator, "ToggleReadOnlyStatus"},
            {environment->statusBarShowTime, m_clockIndicator, "ToggleTimeStatus"},
        };
        // The fields are switched by themselves: showing one must not bring back a status bar
        // that its own setting keeps hidden.
        for (const Field &f : fields)
            if (f.setting && f.indicator)
                f.indicator->setVisible(f.setting->toBool());
        // The size grip is left alone while the window is maximized. The check mark of its command
        // is still updated by the loop below.
        if (environment->statusBarShowSizeGrip && !isMaximized())
            m_statusBar->setSizeGripEnabled(environment->statusBarShowSizeGrip->toBool());
        const std::pair<EnvironmentPropertyValue *, const char *> toggles[] = {
            {environment->statusBarShowTarget, "ToggleTargetDeviceStatus"},
            {environment->statusBarShowBuildStatus, "ToggleBuildStatus"},
            {environment->statusBarShowInsertMode, "ToggleInsertOverwriteStatus"},
            {environment->statusBarShowCaretPos, "ToggleCaretPositionStatus"},
            {environment->statusBarShowReadOnly, "ToggleReadOnlyStatus"},
            {environment->statusBarShowTime, "ToggleTimeStatus"},
            {environment->statusBarShowSizeGrip, "ToggleStatusBarSizeGrip"},
        };
        // Each command's check mark is set from its setting; a command or setting that does not
        // exist is passed over.
        for (const auto &[setting, name] : toggles)
            if (OmbrelAction *a = chromeCommand(name); a && setting)
                a->setChecked(setting->toBool());
        m_statusBar->update();
    }

    if (is(environment->textEditorColorScheme))
        updateColorScheme();

    // A negative depth is raised to 0: a stored -3 is passed on as 0.
    if (is(environment->textEditorBackupFileDepth))
        FileBinaryEdit::setBackupFileDepth(std::max(0, environment->textEditorBackupFileDepth->toInt()));

    // Switching source control on or off and choosing another provider take the same route: stop a
    // running command, close the explorer's side, disable, enable again if the setting says so,
    // then update the explorer's commands. With source control on, a change of provider thus
    // always passes through a disabled state.
    if (is(environment->sourceCodeControlEnabled) || is(environment->sourceCodeControlProvider)) {
        ProjectWindow *explorer = ::projectWindow;
        // The provider changes under no command: one that runs is stopped, and the user told.
        if (sourceCodeControlSystem && sourceCodeControlSystem->busy()) {
            // The name is fetched before the command is stopped, while the system still counts as
            // busy with it, and is used in the message below.
            const QString stopped = sourceCodeControlSystem->busyCommand();
            sourceCodeControlSystem->stopCommand();
            displayError(QStringLiteral("The source-control command %1 was stopped: the provider changed.").arg(stopped));
        }
        if (explorer && explorer->sourceControl())
            explorer->sourceControl()->closeSourceCodeControlSystem();
        if (sourceCodeControlSystem) {
            sourceCodeControlSystem->disable();
            // Here a missing setting counts as off, so source control is not started unless it was
            // asked for.
            if (settingOn(environment->sourceCodeControlEnabled, false)) {
                try {
                    sourceCodeControlSystem->enable();
                } catch (const HException &e) {
                    // A provider that fails to start is reported and the method goes on, so the
                    // explorer's commands are still updated below.
                    displayError(e.message());
                }
            }
        }
        if (explorer && explorer->sourceControl())
            explorer->sourceControl()->updateSourceCodeControlActions();
    } else if (key.startsWith(QLatin1String("Environment/Source Code Control/"))) {
        // Other source-control settings need no restart and are passed to the system to handle.
        if (sourceCodeControlSystem)
            sourceCodeControlSystem->environmentSettingChanged(key);
    }

    // Redraws the disassembly view if there is one. The window or its editor may not exist, and
    // then nothing is done.
    if (key.startsWith(QLatin1String("Environment/Debugger/Disassembly")))
        if (DisassemblyWindow *window = findChild<DisassemblyWindow *>())
            if (DisassemblyCodeEdit *view = window->codeEdit())
                view->redisplay();

    // A changed proxy affects both the feeds and the package list, so both are fetched again. The
    // two settings tested after it each refresh only their own part.
    if (is(environment->internetHTTPProxyPort) || is(environment->internetHTTPProxyServer)) {
        updateFeeds();
        if (packageSystem)
            packageSystem->refreshPackageList();
    } else if (is(environment->internetRSSUpdate)) {
        updateFeeds();
    } else if (is(environment->internetCheckPackages)) {
        if (packageSystem)
            packageSystem->refreshPackageList();
    }
}

// Decodes the stored scheme and hands its selection colour to the text logs. The setter is global,
// so a single call serves the log panes together.
void OmbrelWindow::updateColorScheme()
{
    if (!environment || !environment->textEditorColorScheme)
        return;
    const CodeEditColorScheme scheme =
        OmbrelCodeEdit::decodeColorScheme(environment->textEditorColorScheme->toStringList(true));
    TextLogWidget::setGlobalSelectionColors(QColor(), scheme.selection);
}

// ---- The link defaults of the build system --------------------------------------------------

void DravoOmbrelWindow::environmentPropertyChanged(EnvironmentPropertyValue *value)
{
    DravoOmbrelEnvironmentSettings *s = dravoOmbrelEnvironmentSettings;
    auto *build = dynamic_cast<StandardBuildSystem *>(::buildSystem);
    if (!s || !value || !build)
        return;
    PropertyClass *target = value == s->buildLinkPrintfDefault  ? build->linker_printf_enabled
                            : value == s->buildLinkScanfDefault ? build->linker_scanf_enabled
                            : value == s->buildLinkDebugIODefault ? build->linker_DebugIO_enabled
                                                                  : nullptr;
    // Only the property's default is changed. The value travels as text, whatever type the setting
    // has.
    if (target)
        target->setDefault(value->toString());
}

// Makes the three link settings feed the build system. The build system should exist by now:
// without it the first transfer below does nothing, and the defaults arrive only when a setting
// next changes.
void DravoOmbrelWindow::connectLinkDefaults()
{
    DravoOmbrelEnvironmentSettings *s = dravoOmbrelEnvironmentSettings;
    if (!s)
        return;
    for (EnvironmentPropertyValue *v : {s->buildLinkPrintfDefault, s->buildLinkScanfDefault, s->buildLinkDebugIODefault}) {
        if (!v)
            continue;
        // Qt::UniqueConnection allows this method to run again without each change being handled
        // twice.
        connect(v, &EnvironmentPropertyValue::changed, this, &DravoOmbrelWindow::environmentPropertyChanged,
                Qt::UniqueConnection);
        // The signal reports only later changes, so the present value is applied once by hand.
        environmentPropertyChanged(v);
    }
}

namespace {

// An update icon of the status bar checks again.
void refreshUpdateIcon(QWidget *icon)
{
    if (auto *update = qobject_cast<OmbrelUpdateIcon *>(icon))
        update->refresh();
}

} // namespace

// Asks for fresh news feeds, if the feed service exists. settingChanged calls this when the proxy
// or the feed setting changes.
void OmbrelWindow::updateFeeds()
{
    if (ide::history::NewsFeeds *news = ide::history::newsFeeds())
        news->updateFeeds();
}

// Checks again for a new release. The icon is cast at run time, so a missing icon or a widget of
// another type is ignored; the package icon below works the same way.
void OmbrelWindow::refreshReleaseUpdateAvailableIcon()
{
    refreshUpdateIcon(m_releaseUpdateIcon);
}

void OmbrelWindow::refreshPackageUpdateAvailableIcon()
{
    refreshUpdateIcon(m_packageUpdateIcon);
}
