/*
 * Hosts dock windows and editors as pages of one stack and keeps tab buttons, title, menus and
 * stored layout in step with the page on top. Nearly every change goes through setWidgetState,
 * whether it starts at a tab, a menu, the wheel, a close or a perspective switch; it updates the
 * lists, the buttons, the layout settings and the stack, then calls setAppearance. dockWidget
 * brings a widget in and eventFilter notices when one leaves by itself. The groups share one
 * registry, two settings and one drag handler. While s_changingPerspective is set, layout settings
 * are read but not written.
 */
#include "ui/docking/docking/WindowGroup.h"

#include "foundation/FileFilterGroups.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/GroupSettingPrivate.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/WindowLayout.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidgetItem>
#include <QWheelEvent>
#include <QWidgetAction>

#include <utility>

namespace {

// The group's stack of windows needs at least the room of the window it shows, not of the
// largest window stacked behind it: a hidden window's wide tool bar would otherwise widen the group,
// its splitter and the main window (past the screen, in a perspective with many groups).
class ShownPageStack : public QStackedWidget
{
public:
    explicit ShownPageStack(QWidget *parent) : QStackedWidget(parent)
    {
        // The hint below depends on the current page, and layouts cache hints. Without
        // updateGeometry the group would keep the minimum of the page shown before.
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    }
    QSize minimumSizeHint() const override
    {
        // With no page there is nothing to measure, so the base class answers.
        QWidget *page = currentWidget();
        if (!page)
            return QStackedWidget::minimumSizeHint();
        // The page's least size as a layout takes it (its own minimum, policies and all).
        const QMargins m = contentsMargins();
        // A page that needs 200 by 100 inside margins of 1 on each side gives 202 by 102.
        // QWidgetItem reports 0 by 0 for a page that is explicitly hidden.
        return QWidgetItem(page).minimumSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
};


// What all groups share. It is made at the first call of state() and lives until the process ends.
struct ClassState
{
    // Keyed by object name. A later group of the same name replaces the earlier one here, while
    // both stay in groupList.
    QMap<QString, WindowGroup *> groups;
    // In order of construction. An empty list is how the constructor recognises the first group.
    QList<WindowGroup *> groupList;
    GroupSetting titleState;                 // "Environment/Dock Window Headers"
    GroupSetting documentButtons;            // "Environment/Dock Window Buttons"
    WindowGroupDragHandler *dragHandler = nullptr;
};

// Never destroyed: the settings registries it would leave at exit may be gone before it.
ClassState &state()
{
    static ClassState *s = new ClassState;
    return *s;
}

// A Boolean class whose texts come from the catalogue; the default given stands in for a
// catalogue without one.
GroupSetting makeGroupFlag(const QString &key, bool fallback)
{
    // Both parts live on the heap, so the pointers held by the value and by the registry stay good
    // when the struct is moved to the caller.
    GroupSetting s;
    s.propertyClass = std::make_unique<PropertyClass>(key, PropertyClass::Boolean);
    if (s.propertyClass->defaultValue().isEmpty())
        s.propertyClass->setDefault(fallback ? QStringLiteral("Yes") : QStringLiteral("No"));
    s.value = std::make_unique<EnvironmentPropertyValue>(s.propertyClass.get(), EnvironmentPropertyValue::ProductScope);
    EnvironmentSettings::registerProperty(QStringLiteral("Environment"), s.value.get());
    return s;
}

// Makes both settings on first use. The title setting stands for the pair: the two are made
// together here and dropped together in forgetSettings, so one test is enough.
void ensureGroupSettings()
{
    ClassState &s = state();
    if (s.titleState.value)
        return;
    s.titleState = makeGroupFlag(QStringLiteral("Environment/Dock Window Headers"), true);
    s.documentButtons = makeGroupFlag(QStringLiteral("Environment/Dock Window Buttons"), false);
}

PropertyValue *titleStateSetting()
{
    ensureGroupSettings();
    return state().titleState.value.get();
}

PropertyValue *documentButtonsSetting()
{
    ensureGroupSettings();
    return state().documentButtons.value.get();
}

// Null for an editor or another plain widget, and for null. Callers use this to limit layout
// settings to dock windows.
OmbrelDockWindow *asDockWindow(QWidget *widget)
{
    return qobject_cast<OmbrelDockWindow *>(widget);
}

// The window title as it stands now, or an empty string for null. Unlike
// OmbrelDockWindow::captionOf it removes no "&".
QString captionOf(const QWidget *widget)
{
    return widget ? widget->windowTitle() : QString();
}

bool isEditor(const QWidget *widget)
{
    return docking::isEditor(widget);
}

} // namespace

// True while setPerspective is placing windows. It is static because a move also changes the state
// in the old host, which must not write layout settings either.
bool WindowGroup::s_changingPerspective = false;

// ---- Buttons ------------------------------------------------------------------------------

WindowGroupButton::WindowGroupButton(QWidget *widget, QWidget *parent, const char *name)
    : OmbrelToolButton(parent, name)
    , m_widget(widget)
{
    setAutoRaise(true);
}

WindowGroupButton::~WindowGroupButton() = default;

WindowButton::WindowButton(QWidget *window, QWidget *parent)
    : QToolButton(parent)
    , m_window(window)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Caption and file name are read once. That is enough because the editors menu builds new
    // buttons each time it opens.
    setText(captionOf(window));
    setToolTip(docking::editorFileName(window));
}

// ---- Construction -------------------------------------------------------------------------

const QList<QPair<QString, QString>> &WindowGroup::mainWindowGroups()
{
    // Each pair is an object name and a readable caption, the two texts the constructor takes. The
    // name is also what is stored as a window's dock site, so changing one would orphan saved
    // layouts.
    static const QList<QPair<QString, QString>> groups = {
        {QStringLiteral("DockLeftTop"), QStringLiteral("Left Top")},
        {QStringLiteral("DockLeftMiddle"), QStringLiteral("Left Middle")},
        {QStringLiteral("DockLeftBottom"), QStringLiteral("Left Bottom")},
        {QStringLiteral("DockEditLeft"), QStringLiteral("Edit Left")},
        {QStringLiteral("DockEditRight"), QStringLiteral("Edit Right")},
        {QStringLiteral("DockBottom"), QStringLiteral("Bottom Left")},
        {QStringLiteral("DockBottomRight"), QStringLiteral("Bottom Right")},
        {QStringLiteral("DockRightTop"), QStringLiteral("Right Top")},
        {QStringLiteral("DockRightMiddle"), QStringLiteral("Right Middle")},
        {QStringLiteral("DockRightBottom"), QStringLiteral("Right Bottom")},
    };
    return groups;
}

const QStringList &WindowGroup::perspectives()
{
    static const QStringList names = {QStringLiteral("Welcome"), QStringLiteral("Standard"), QStringLiteral("Debug"),
                                      QStringLiteral("Browse"),  QStringLiteral("Help"),     QStringLiteral("Hide Docks")};
    return names;
}

WindowGroup::WindowGroup(QWidget *parent, const QString &name, const QString &caption, Qt::WindowFlags flags)
    : OmbrelFrame(parent, nullptr, flags)
    , m_caption(caption)
{
    setObjectName(name);
    setWindowTitle(caption);
    ClassState &s = state();
    // Must be read before this group is appended, or no group would ever count as the first.
    const bool first = s.groupList.isEmpty();
    s.groups.insert(name, this);
    s.groupList.append(this);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);

    // Only the first group connects the commands, because they act on settings shared by all
    // groups. If two groups handled ViewToggleDockTitles, the second would flip the setting back
    // and nothing would change.
    if (first && ::actions) {
        const auto hook = [&](const char *command, void (WindowGroup::*slot)()) {
            ::actions->connectCommand(QString::fromLatin1(command), this, [this, slot] { (this->*slot)(); });
        };
        hook("ViewToggleDockTitles", &WindowGroup::toggleDockTitles);
        hook("ViewShowDockToolbars", &WindowGroup::showDockToolbars);
        hook("ViewHideDockToolbars", &WindowGroup::hideDockToolbars);
        hook("ViewSingleDocumentButton", &WindowGroup::singleDocumentButton);
        hook("ViewMultipleDocumentButtons", &WindowGroup::multipleDocumentButtons);
    }
    // 0 means one title button for the group, 1 means a button per shown editor. It is read before
    // the heading is built because the title button's visibility depends on it.
    m_documentButtons = documentButtonsSetting()->toBool() ? 1 : 0;
    if (first)
        updateDocumentButtonCommands();
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &WindowGroup::settingChanged);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->setSpacing(0);

    // One menu serves both the title button and the arrow button. It stays empty until it is about
    // to show, when the list of editors is built afresh.
    m_editorsMenu = new OmbrelPopupMenu(this);
    connect(m_editorsMenu, &QMenu::aboutToShow, this, &WindowGroup::allFilesMenuAboutToShow);

    m_heading = new QFrame(this);
    m_heading->setObjectName(QStringLiteral("DockHeading"));
    m_headingLayout = new QHBoxLayout(m_heading);
    m_headingLayout->setContentsMargins(0, 0, 0, 0);
    m_headingLayout->setSpacing(0);

    m_titleButton = new OmbrelToolButton(OmbrelLinearGradient(28), OmbrelLinearGradient(44),
                                         QStringLiteral("Empty Dock"), m_heading);
    m_titleButton->setMenu(m_editorsMenu);
    // A click does not open the menu; holding the button down does. The arrow button made below
    // opens the same menu at once.
    m_titleButton->setPopupMode(QToolButton::DelayedPopup);
    m_titleButton->setVisible(m_documentButtons == 0);

    m_tabStrip = new WidgetStrip(m_heading);
    if (!style()->inherits("OmbrelMacStyle"))
        m_tabStrip->setMargin(1);

    const int small = style()->inherits("OmbrelMacStyle") ? 22 : 20;
    m_editorsButton = new QToolButton(m_heading);
    m_editorsButton->setArrowType(Qt::DownArrow);
    m_editorsButton->setAutoRaise(true);
    m_editorsButton->setPopupMode(QToolButton::InstantPopup);
    m_editorsButton->setFixedSize(small, small);
    m_editorsButton->setMenu(m_editorsMenu);
    // Hidden until updateTitleButtons counts at least two editors in the mode with a button per
    // editor.
    m_editorsButton->hide();

    m_windowMenu = new OmbrelPopupMenu(this);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &WindowGroup::windowMenuAboutToShow);

    m_closeButton = new OmbrelToolButton(m_heading, "close-no-background");
    m_closeButton->setTextLabel(QStringLiteral("Close"), true);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFixedWidth(16);
    auto *closeMenu = new QMenu(m_closeButton);
    closeMenu->addAction(QStringLiteral("Close &All"), this, &WindowGroup::closeAllWindows);
    m_closeButton->setMenu(closeMenu);
    m_closeButton->setPopupMode(QToolButton::DelayedPopup);

    m_widgetStack = new ShownPageStack(this);
    // The filter sees ChildRemoved, which is how the group learns that a page was deleted or given
    // another parent without removeWidget being called.
    m_widgetStack->installEventFilter(this);
    m_toolbarStack = new QStackedWidget(this);
    m_toolbarStack->hide();

    m_documentButtonsLayout = new QHBoxLayout;
    m_documentButtonsLayout->setContentsMargins(0, 0, 0, 0);
    m_documentButtonsLayout->setSpacing(1);
    m_headingLayout->addWidget(m_titleButton);
    // The stretch of 100 gives spare width to the document buttons and pushes the tab strip, the
    // arrow and the close button to the right.
    m_headingLayout->addLayout(m_documentButtonsLayout, 100);
    m_headingLayout->addWidget(m_tabStrip);
    m_headingLayout->addWidget(m_editorsButton);
    m_headingLayout->addSpacing(2);
    auto *separator = new WidgetStripSeparator(m_heading);
    m_headingLayout->addWidget(separator);
    m_headingLayout->addWidget(m_closeButton);
    m_headingLayout->addSpacing(2);
    mainLayout->addWidget(m_heading);
    mainLayout->addWidget(m_toolbarStack);
    mainLayout->addWidget(m_widgetStack, 10);

    connect(m_closeButton, &QToolButton::clicked, this, &WindowGroup::closeActive);
    // Catches changes of page however they come about, so that the history stays in order of use.
    connect(m_widgetStack, &QStackedWidget::currentChanged, this,
            [this](int index) { widgetRaised(m_widgetStack->widget(index)); });
    // The group filters its own events, so the wheel, drag and key handling in eventFilter runs
    // before the ordinary handlers.
    installEventFilter(this);

    // The page shown while the group has no window. It is a child of the stack but never enters
    // the lists of hosted or shown widgets, and topWidget reports it as null.
    m_placeholder = new OmbrelListView(m_widgetStack);
    m_placeholder->setHeaderHidden(true);
    m_placeholder->setMinimumHeight(150);
    m_placeholder->setEmptyMessage(QStringLiteral("Dock Here"));
    m_widgetStack->addWidget(m_placeholder);
    m_widgetStack->setCurrentWidget(m_placeholder);
    updateTitleButtons();
    // Nothing is shown yet, so this hides the new group. The first widget shown in it brings it
    // back.
    setAppearance();
}

WindowGroup::~WindowGroup()
{
    ClassState &s = state();
    // Removed only if the name still leads to this group; a newer group of the same name keeps its
    // entry.
    if (s.groups.value(objectName()) == this)
        s.groups.remove(objectName());
    s.groupList.removeAll(this);
    // The hosted widgets go with the stack; the lists must not be read by the filter meanwhile.
    m_widgetStack->removeEventFilter(this);
    // Only the lists are cleared. The widgets themselves are children of the stack and are deleted
    // with it.
    m_hosted.clear();
    m_shown.clear();
    m_editors.clear();
    m_history.clear();
}

const QList<WindowGroup *> &WindowGroup::groupList()
{
    return state().groupList;
}

WindowGroup *WindowGroup::group(const QString &name)
{
    // Null for a name that no group has, which resetWindows relies on.
    return state().groups.value(name);
}

WindowGroup *WindowGroup::hostOf(const QWidget *widget)
{
    // Starts at the parent, so a group is not its own host. The nearest group above wins, and null
    // means that the widget is not docked.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *g = qobject_cast<WindowGroup *>(w))
            return g;
    }
    return nullptr;
}

void WindowGroup::setDragHandler(WindowGroupDragHandler *handler)
{
    // One handler serves all groups and is not deleted here. Null is a valid value: each use tests
    // it, and dragging is then simply off.
    state().dragHandler = handler;
}

WindowGroupDragHandler *WindowGroup::dragHandler()
{
    return state().dragHandler;
}

void WindowGroup::forgetSettings()
{
    // Drops the stored layout along with both group settings. The next read goes through
    // ensureGroupSettings, which makes new ones.
    WindowLayout::forget();
    ClassState &s = state();
    s.titleState = {};
    s.documentButtons = {};
}

// ---- Docking and states -------------------------------------------------------------------

void WindowGroup::forget(QWidget *widget)
{
    // Leaves m_shown and the tab button alone. Callers clear those first, with a state of 0 or,
    // after ChildRemoved, by hand.
    m_hosted.removeAll(widget);
    m_editors.removeAll(widget);
    m_history.removeAll(widget);
}

// Moves a widget into this group, from another group if need be, and gives it the state. For a
// widget already here it is only a change of state.
void WindowGroup::dockWidget(QWidget *widget, int flags)
{
    if (!widget)
        return;
    WindowGroup *host = hostOf(widget);
    if (host == this) {
        setWidgetState(widget, flags);
        return;
    }
    if (host) {
        // The order matters. setWidgetState does not hide a widget that is no longer hosted, so it
        // comes before forget. Once forgotten, the ChildRemoved event that the reparenting below
        // causes finds no match in the old host and is ignored there.
        host->setWidgetState(widget, 0);
        host->forget(widget);
        host->updateTitleButtons();
        widget->removeEventFilter(host);
    }
    widget->hide();
    {
        // The stack must not take the new child as its current page by itself.
        const QSignalBlocker blocker(m_widgetStack);
        // The page on top stays on top; whether the new one is raised is decided by setWidgetState
        // below.
        QWidget *current = m_widgetStack->currentWidget();
        m_widgetStack->addWidget(widget);
        m_widgetStack->setCurrentWidget(current);
    }
    widget->move(0, 0);
    // Lets eventFilter follow title changes of the widget. The filter of the old host was removed
    // above, so only one group reacts.
    widget->installEventFilter(this);
    m_hosted.removeAll(widget);
    m_hosted.append(widget);
    // Editors are listed even while hidden, because the editors menu and the arrow button count
    // hosted editors, not shown ones.
    if (isEditor(widget) && !m_editors.contains(widget))
        m_editors.append(widget);
    setWidgetState(widget, flags);
    // Records this group as the window's place in the active perspective. During a perspective
    // switch the place was just read from that setting, so it is not written back.
    if (auto *window = asDockWindow(widget); window && !s_changingPerspective)
        WindowLayout::dockSiteHost(docking::activePerspective(), window)->setValue(objectName());
    updateTitleButtons();
}

QToolButton *WindowGroup::makeTabButton(QWidget *widget)
{
    // Not a badge: the style paints the tab's on state, so that every look shows the active tab.
    auto *button = new WindowGroupButton(widget, m_tabStrip, "window-group-tab");
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setTextLabel(captionOf(widget), true);
    button->setBackgroundRole(QPalette::Window);
    const QIcon icon = widget->windowIcon();
    // An icon can be non-null and still have nothing to draw, so its sizes and a 16 pixel pixmap
    // are tried too. Without a usable icon the tab shows the first letter, "O" for "Output".
    if (!icon.isNull() && !(icon.availableSizes().isEmpty() && icon.pixmap(16).isNull()))
        button->setIcon(icon);
    else
        button->setText(captionOf(widget).left(1));
    const int small = style()->inherits("OmbrelMacStyle") ? 22 : 20;
    button->setFixedSize(small, small);
    // toggled covers any change of the checked state, while the filter below sees the mouse press
    // first and passes it on to the drag handler.
    connect(button, &QToolButton::toggled, this, &WindowGroup::buttonToggled);
    button->installEventFilter(this);
    m_tabStrip->addWidget(button);
    button->show();
    return button;
}

void WindowGroup::dropButton(QWidget *widget)
{
    // Taken out of the map before it is destroyed, so that buttonToggled can no longer find it.
    // There is no button for an editor in single button mode or for a widget that is not shown.
    QToolButton *button = m_tabButtons.take(widget);
    if (!button)
        return;
    WindowGroupDragHandler *drag = dragHandler();
    if (drag && drag->dragInProgress()) {
        // The pressed button may be the one that receives the drag's mouse events.
        button->hide();
        drag->deleteOnRelease(button);
    } else {
        // Deletion is deferred because this can run while the button is still handling an event of
        // its own.
        button->hide();
        button->deleteLater();
    }
}

// The one place where a widget is hidden (0), shown with a tab (1), raised (2) or raised with
// focus (3). Negative flags hide as well. Lists, buttons, history, settings and stack change
// together here; changing one of them elsewhere would let them drift apart.
void WindowGroup::setWidgetState(QWidget *widget, int flags)
{
    if (!widget)
        return;
    // A page of the stack that is not hosted can be raised but gets no tab, history or stored
    // state. A widget from elsewhere is ignored.
    if (!m_hosted.contains(widget)) {
        if (flags >= 0 && m_widgetStack->indexOf(widget) >= 0)
            m_widgetStack->setCurrentWidget(widget);
        return;
    }
    const QString perspective = docking::activePerspective();
    // Focus is not part of a layout, so 3 is stored as 2, and a negative value as 0. Editors have
    // no stored state.
    if (asDockWindow(widget) && !s_changingPerspective)
        WindowLayout::state(perspective, widget)->setValue(qBound(0, flags, 2));

    if (flags <= 0) {
        m_shown.removeAll(widget);
        m_history.removeAll(widget);
        dropButton(widget);
        widget->hide();
        // The most recently used widget left comes up. With history B, A, C, hiding B raises A.
        // The nested call cannot recurse further, since it passes 2. Hiding the last widget leaves
        // the history empty, and setAppearance then shows the placeholder.
        if (!m_history.isEmpty())
            setWidgetState(m_history.first(), 2);
    } else {
        // The first widget of an empty group is raised even if only 1 was asked, or the group
        // would appear with the placeholder on top. A 3 stays 3.
        if (m_shown.isEmpty())
            flags = qMax(flags, 2);
        // Runs only on the change from hidden to shown, so a widget never gets a second button.
        if (!m_shown.contains(widget)) {
            m_shown.append(widget);
            if (flags >= 2) {
                m_history.removeAll(widget);
                m_history.prepend(widget);
            } else if (!m_history.contains(widget)) {
                // Shown but not raised: it goes to the end of the history and is the last choice
                // when others are closed.
                m_history.append(widget);
            }
            if (isEditor(widget)) {
                if (m_documentButtons == 1)
                    createDocumentButton(widget);
            } else {
                m_tabButtons.insert(widget, makeTabButton(widget));
            }
        }
        if (flags >= 2) {
            for (auto it = m_tabButtons.cbegin(); it != m_tabButtons.cend(); ++it) {
                // Checking one tab and unchecking the rest would otherwise call buttonToggled for
                // each change and re-enter this method.
                const QSignalBlocker blocker(it.value());
                it.value()->setChecked(it.key() == widget);
                if (it.key() == widget)
                    m_titleButton->setTextLabel(captionOf(widget));
            }
            if (!s_changingPerspective) {
                // Demotes the window that was active before. With A stored as 2, raising B stores
                // B as 2 and A as 1, so one window per group is active in the layout.
                for (QWidget *w : std::as_const(m_shown)) {
                    if (asDockWindow(w))
                        WindowLayout::state(perspective, w)->setValue(w == widget ? 2 : 1);
                }
            }
            // The widget is passed explicitly because the stack still has the previous page on top
            // at this point.
            updateTitle(widget);
            m_widgetStack->setCurrentWidget(widget);
            // The page may already be current but hidden by an earlier state of 0;
            // setCurrentWidget then does nothing and only this call brings it back.
            widget->show();
            // Repeats what widgetRaised does, for the case where the page was current already and
            // the stack sent no signal.
            m_history.removeAll(widget);
            m_history.prepend(widget);
            // Comes after show because a hidden widget cannot take the focus at once.
            if (flags == 3)
                widget->setFocus(Qt::OtherFocusReason);
        }
    }
    setAppearance();
}

void WindowGroup::removeWidget(QWidget *widget)
{
    // Hidden first, while the widget is still hosted, because setWidgetState would ignore the 0
    // after forget. The widget remains a child of the stack until it gets another parent.
    setWidgetState(widget, 0);
    forget(widget);
    updateTitleButtons();
}

QWidget *WindowGroup::topWidget() const
{
    QWidget *w = m_widgetStack->currentWidget();
    return w == m_placeholder ? nullptr : w;
}

int WindowGroup::widgetIndex(QWidget *widget) const
{
    // The position in order of showing, the same index windowMenuActivated takes, or -1 for a
    // widget that is not shown.
    return int(m_shown.indexOf(widget));
}

QList<QWidget *> WindowGroup::otherWidgets() const
{
    QList<QWidget *> others;
    QWidget *top = topWidget();
    for (QWidget *w : m_shown) {
        if (w != top)
            others << w;
    }
    return others;
}

void WindowGroup::showWidget(QWidget *widget, bool focus)
{
    setWidgetState(widget, focus ? 3 : 2);
}

void WindowGroup::showWidget(QWidget *widget)
{
    setWidgetState(widget, 2);
}

void WindowGroup::hideWidget(QWidget *widget)
{
    setWidgetState(widget, 0);
}

void WindowGroup::closeActive()
{
    QWidget *top = topWidget();
    if (!top)
        return;
    // An editor is handed to the services to be closed. A dock window is only hidden: it stays
    // hosted here and can be shown again.
    if (isEditor(top) && dockingWindowServices)
        dockingWindowServices->closeEditor(top);
    else
        setWidgetState(top, 0);
}

void WindowGroup::closeAllWindows()
{
    // Works on a copy because each call removes an entry from m_shown. Every hide but the last
    // also raises the next widget of the history for a moment.
    const QList<QWidget *> shown = m_shown;
    for (QWidget *w : shown)
        setWidgetState(w, 0);
}

void WindowGroup::windowBack()
{
    // Steps in order of showing, not of use, and wraps around: with three widgets, going back from
    // position 0 leads to 2. With no widget on top it does nothing.
    const qsizetype p = m_shown.indexOf(topWidget());
    if (p < 0 || m_shown.isEmpty())
        return;
    setWidgetState(m_shown.at(p == 0 ? m_shown.size() - 1 : p - 1), 2);
}

void WindowGroup::windowForward()
{
    if (m_shown.isEmpty())
        return;
    const qsizetype p = m_shown.indexOf(topWidget());
    // Unlike windowBack, this starts at the first widget when none is on top. From the last of
    // three, 2 + 1 equals the size and the step wraps to 0.
    if (p < 0) {
        setWidgetState(m_shown.first(), 2);
        return;
    }
    setWidgetState(m_shown.at(p + 1 == m_shown.size() ? 0 : p + 1), 2);
}

void WindowGroup::moveFocus(int n)
{
    // Zero counts as back; any positive number is one step forward, whatever its size.
    if (n < 1)
        windowBack();
    else
        windowForward();
}

void WindowGroup::windowMenuActivated(int position)
{
    if (position >= 0 && position < m_shown.size())
        setWidgetState(m_shown.at(position), 2);
}

void WindowGroup::buttonToggled(bool on)
{
    // The button is found by its checked state change; the sender is not consulted.
    for (auto it = m_tabButtons.cbegin(); it != m_tabButtons.cend(); ++it) {
        QToolButton *button = it.value();
        // For a moment two tabs are checked, the old one and the new one. The old one belongs to
        // the top widget and is skipped; the new one is raised, and setWidgetState unchecks the
        // old one.
        if (on && button->isChecked() && it.key() != topWidget()) {
            setWidgetState(it.key(), 2);
            return;
        }
        if (!on && !button->isChecked() && it.key() == topWidget()) {
            // A tab cannot be switched off.
            const QSignalBlocker blocker(button);
            button->setChecked(true);
            return;
        }
    }
}

void WindowGroup::buttonClicked(QToolButton *button)
{
    for (auto it = m_tabButtons.cbegin(); it != m_tabButtons.cend(); ++it) {
        if (it.value() == button) {
            // Clicking a tab asks for the focus, while a mere change of the checked state raises
            // the widget without it.
            setWidgetState(it.key(), 3);
            return;
        }
    }
}

void WindowGroup::widgetRaised(QWidget *widget)
{
    // The placeholder and pages that are not in m_shown must stay out of the history, or
    // setWidgetState could later raise them as the next widget.
    if (!widget || widget == m_placeholder || !m_shown.contains(widget))
        return;
    m_history.removeAll(widget);
    m_history.prepend(widget);
}

// ---- Heading ------------------------------------------------------------------------------

void WindowGroup::setAppearance()
{
    // An empty group takes no room at all: it hides itself and resets its title and page for the
    // next time it is shown.
    if (m_shown.isEmpty()) {
        hide();
        m_titleButton->setTextLabel(QStringLiteral("Empty Dock"));
        m_widgetStack->setCurrentWidget(m_placeholder);
    } else {
        show();
        // An enclosing OmbrelSplitter hides itself when all its panes are hidden, so showing the
        // group alone would leave it unseen. The walk stops before the top-level window or the
        // heads-up display, which must not pop up because of a docked widget.
        for (QWidget *w = parentWidget(); w && !w->isWindow() && !w->inherits("HUD"); w = w->parentWidget())
            w->show();
    }
    m_heading->setVisible(titleStateSetting()->toBool());
    updateToolbar();
}

void WindowGroup::updateTitle(QWidget *widget)
{
    // Null stands for the widget on top. With only the placeholder there, nothing is changed.
    if (!widget)
        widget = topWidget();
    if (!widget)
        return;
    OmbrelToolButton *target = nullptr;
    // With a single button, the title button speaks for the whole group; otherwise the widget's
    // own button is repainted, if it has one.
    if (m_documentButtons == 0)
        target = m_titleButton;
    else
        target = qobject_cast<OmbrelToolButton *>(m_tabButtons.value(widget));
    if (!target)
        return;
    if (!isEditor(widget)) {
        target->setGradient(OmbrelLinearGradient(44), OmbrelLinearGradient(28), captionOf(widget));
        // Dock windows have no file name to show, so a tip left by an editor is cleared, and only
        // when there is one.
        if (!target->toolTip().isEmpty())
            target->setToolTip(QString());
        return;
    }
    // The title is updated at every key in the editor: the badge keeps its tip, which is set only
    // when it changes (a tip cleared and set again is two tip changes per key).
    const bool modified = dockingWindowServices && dockingWindowServices->isEditorModified(widget);
    if (modified)
        target->setGradient(OmbrelLinearGradient(0xf11), OmbrelLinearGradient(0xf11), OmbrelLinearGradient(0xf11),
                            OmbrelLinearGradient(0xf02), captionOf(widget), true);
    else
        target->setGradient(OmbrelLinearGradient(23), OmbrelLinearGradient(23), OmbrelLinearGradient(23),
                            OmbrelLinearGradient(28), captionOf(widget), true);
    if (const QString tip = docking::editorFileName(widget); target->toolTip() != tip)
        target->setToolTip(tip);
}

void WindowGroup::updateTitleButtons()
{
    if (m_documentButtons == 0) {
        m_titleButton->show();
        m_editorsButton->hide();
    } else {
        // With a button per editor, the arrow is worth its room from two hosted editors on, and
        // the title button returns only when the group has no editor.
        m_editorsButton->setVisible(m_editors.size() >= 2);
        m_titleButton->setVisible(m_editors.isEmpty());
    }
    updateTitle(nullptr);
}

// Makes a button and enters it in m_tabButtons without looking for an existing one. Callers make
// sure that there is none: setWidgetState calls it on the first showing, and settingChanged tests
// the map.
void WindowGroup::createDocumentButton(QWidget *editor)
{
    auto *button = new WindowGroupButton(editor, m_heading, "tool-no-background");
    button->setAutoRaise(true);
    button->setGradient(OmbrelLinearGradient(28), OmbrelLinearGradient(44), captionOf(editor));
    button->setCheckable(true);
    connect(button, &QToolButton::toggled, this, &WindowGroup::buttonToggled);
    button->setToolTip(docking::editorFileName(editor));
    // Sends presses and moves on this button through eventFilter, so that document buttons
    // activate and drag just as tabs do.
    button->installEventFilter(this);
    m_documentButtonsLayout->addWidget(button);
    m_tabButtons.insert(editor, button);
    button->show();
}

void WindowGroup::settingChanged(const QString &key)
{
    if (key == QLatin1String("Environment/Dock Window Headers")) {
        setAppearance();
        return;
    }
    if (key != QLatin1String("Environment/Dock Window Buttons"))
        return;
    // Done before the mode is compared, so that the commands are right even where the group's own
    // mode already agrees with the setting.
    updateDocumentButtonCommands();
    const int mode = documentButtonsSetting()->toBool() ? 1 : 0;
    if (mode == m_documentButtons)
        return;
    // Set before the buttons change, because updateTitle and setWidgetState below read it.
    m_documentButtons = mode;
    if (mode == 0) {
        for (QWidget *editor : std::as_const(m_editors)) {
            // Only editors lose their buttons here; the tabs of dock windows exist in both modes.
            if (QToolButton *button = m_tabButtons.take(editor))
                button->deleteLater();
        }
        updateTitleButtons();
    } else {
        for (QWidget *editor : std::as_const(m_editors)) {
            // Hidden editors are skipped and get their button from setWidgetState when they are
            // shown. For them the updateTitle below finds no target and returns.
            if (m_shown.contains(editor) && !m_tabButtons.contains(editor))
                createDocumentButton(editor);
            updateTitle(editor);
        }
        if (QWidget *top = topWidget())
            setWidgetState(top, 2);
        updateTitleButtons();
    }
}

void WindowGroup::updateDocumentButtonCommands()
{
    // The mode that is on already has nothing to do: only the other one is offered.
    const bool multiple = documentButtonsSetting()->toBool();
    if (QAction *single = Actions::find(QStringLiteral("ViewSingleDocumentButton")))
        single->setEnabled(multiple);
    if (QAction *buttons = Actions::find(QStringLiteral("ViewMultipleDocumentButtons")))
        buttons->setEnabled(!multiple);
}

void WindowGroup::singleDocumentButton()
{
    // Only the setting is written. The groups change in settingChanged, so a change of the setting
    // from any other source has the same effect.
    documentButtonsSetting()->setValue(false);
}

void WindowGroup::multipleDocumentButtons()
{
    documentButtonsSetting()->setValue(true);
}

void WindowGroup::toggleDockTitles()
{
    titleStateSetting()->setValue(!titleStateSetting()->toBool());
}

void WindowGroup::showDockToolbars()
{
    for (OmbrelDockWindow *w : docking::dockWindowList()) {
        // The test comes first because toolbar() would create a strip for a window that has none.
        if (w->hasToolbar())
            w->showToolbar();
    }
}

void WindowGroup::hideDockToolbars()
{
    for (OmbrelDockWindow *w : docking::dockWindowList()) {
        if (w->hasToolbar())
            w->hideToolbar();
    }
}

void WindowGroup::toggleToolbar()
{
    auto *window = asDockWindow(topWidget());
    if (!window || !window->hasToolbar())
        return;
    // Decides by what is on screen and then writes the window's setting; the strip follows when
    // settingChanged runs in the window.
    if (window->toolbar()->isVisible())
        window->hideToolbar();
    else
        window->showToolbar();
}

void WindowGroup::updateToolbar()
{
    QWidget *top = topWidget();
    const QString name = top && dockingWindowServices ? dockingWindowServices->contextStripName(top) : QString();
    // No widget, no services or no strip for this widget: the row is hidden and takes no height.
    if (name.isEmpty()) {
        m_toolbarStack->hide();
        return;
    }
    // Strips are kept per name, so widgets with the same strip name share one within this group,
    // and guiBuilder fills it only the first time.
    WidgetStrip *strip = m_contextStrips.value(name);
    if (!strip) {
        strip = new WidgetStrip(m_toolbarStack, "ContextStrip");
        strip->setMargin(1);
        if (guiBuilder)
            guiBuilder->populate(strip, name);
        m_toolbarStack->addWidget(strip);
        m_contextStrips.insert(name, strip);
    }
    m_toolbarStack->setCurrentWidget(strip);
    m_toolbarStack->show();
}

void WindowGroup::updateToolbars()
{
    for (WindowGroup *g : std::as_const(state().groupList))
        g->updateToolbar();
}

// ---- Menus --------------------------------------------------------------------------------

void WindowGroup::windowMenuAboutToShow()
{
    // Built anew at each opening, because the entries depend on the top widget, its tool bar and
    // the button mode.
    m_windowMenu->clear();
    const auto add = [this](const char *name) {
        if (!::actions)
            return;
        // A command that is not registered is left out instead of leaving a gap or a dead entry.
        if (OmbrelAction *a = ::actions->command(QString::fromLatin1(name)))
            m_windowMenu->addAction(a);
    };
    QWidget *top = topWidget();
    if (top && isEditor(top)) {
        add("WindowCloseTab");
        add("WindowCloseOtherWindows");
        add("WindowCloseAllUnedited");
        // The file commands appear only for editors that have a context strip, and not for the one
        // named "DiffStrip".
        if (dockingWindowServices && !dockingWindowServices->contextStripName(top).isEmpty() &&
            dockingWindowServices->contextStripName(top) != QLatin1String("DiffStrip")) {
            m_windowMenu->addSeparator();
            add("FileSave");
            add("FileSaveAs");
            add("FileSaveCopyAs");
            add("FileSaveAndClose");
            m_windowMenu->addSeparator();
            add("FileCopyFullPath");
            add("FileSelectInExplorer");
            m_windowMenu->addSeparator();
            add("FilePrint");
        }
    } else if (top) {
        add("WindowCloseTab");
        add("WindowCloseOtherWindows");
        if (auto *window = asDockWindow(top); window && window->hasToolbar()) {
            m_windowMenu->addSeparator();
            // isHidden tells whether the strip itself was hidden, whereas isVisible would also be
            // false if a parent were hidden. toolbar() creates nothing here, as hasToolbar was
            // tested.
            if (window->toolbar()->isHidden())
                m_windowMenu->addAction(QStringLiteral("Show Toolbar"), window, &OmbrelDockWindow::showToolbar);
            else
                m_windowMenu->addAction(QStringLiteral("Hide Toolbar"), window, &OmbrelDockWindow::hideToolbar);
        }
    }
    m_windowMenu->addSeparator();
    // Offers the mode that is not in use.
    add(m_documentButtons == 0 ? "ViewMultipleDocumentButtons" : "ViewSingleDocumentButton");
    m_windowMenu->removeAccelerators();
}

void WindowGroup::allFilesMenuAboutToShow()
{
    // The menu owns the widget action of the last opening, so this deletes it and its panel with
    // all the buttons.
    m_editorsMenu->clear();
    auto *panel = new QWidget;
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    if (m_editors.isEmpty()) {
        row->addSpacing(30);
        row->addWidget(new QLabel(QStringLiteral("No editors"), panel));
        row->addSpacing(30);
    } else {
        // A copy, so that sorting leaves the order of m_editors alone.
        QList<QWidget *> sorted = m_editors;
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            for (qsizetype j = i + 1; j < sorted.size(); ++j) {
                // Plain string comparison, in which upper case sorts before lower case: "Zeta.v"
                // comes ahead of "alpha.v".
                if (captionOf(sorted.at(j)) < captionOf(sorted.at(i)))
                    std::swap(sorted[i], sorted[j]);
            }
        }
        // The map puts the columns in order of group name, and appending keeps the caption order
        // inside each column.
        QMap<QString, QList<QWidget *>> byGroup;
        for (QWidget *editor : std::as_const(sorted)) {
            // Only the part after the last dot counts: "a.tar.gz" gives "gz", and a caption
            // without a dot gives an empty extension.
            const QString extension = QFileInfo(captionOf(editor)).suffix();
            const QString group =
                fileFilterGroups ? fileFilterGroups->matchExtension(extension) : QStringLiteral("(Other Files)");
            byGroup[group].append(editor);
        }
        bool firstColumn = true;
        for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it) {
            // A line goes before each column except the first, so three columns get two lines.
            if (!firstColumn) {
                auto *line = new QFrame(panel);
                line->setFrameShape(QFrame::VLine);
                row->addWidget(line);
            }
            firstColumn = false;
            auto *column = new QVBoxLayout;
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto *heading = new OmbrelLabel(it.key(), panel, "SwitchHeading");
            column->addWidget(heading);
            column->addSpacing(5);
            for (QWidget *editor : it.value()) {
                auto *button = new WindowButton(editor, panel);
                connect(button, &QToolButton::clicked, this, [this, button] {
                    if (QWidget *editor = button->window()) {
                        // The window manager is preferred. Otherwise the host is looked up at the
                        // moment of the click, and 3 raises the editor with focus.
                        if (windowManagement)
                            windowManagement->focusWindow(editor);
                        else if (WindowGroup *g = hostOf(editor))
                            g->setWidgetState(editor, 3);
                    }
                    // A click on a button inside a widget action does not close the menu by
                    // itself.
                    m_editorsMenu->close();
                });
                column->addWidget(button);
            }
            column->addStretch(100);
            row->addLayout(column);
        }
    }
    // The action takes ownership of the panel and is itself a child of the menu, which ties both
    // to the next clear.
    auto *item = new QWidgetAction(m_editorsMenu);
    item->setDefaultWidget(panel);
    m_editorsMenu->addAction(item);
}

void WindowGroup::allFilesMenuActivated(int)
{
}

void WindowGroup::windowButtonClicked()
{
    m_editorsMenu->close();
}

void WindowGroup::showWindowMenu(const QPoint &globalPos)
{
    QWidget *top = topWidget();
    // The focus moves and the commands are refreshed before the menu opens, so that the entries
    // refer to the top widget. exec returns only after the menu has closed.
    if (top && top->focusPolicy() != Qt::NoFocus) {
        top->setFocus(Qt::PopupFocusReason);
        if (dockingWindowServices)
            dockingWindowServices->updateGUI(top);
    }
    m_windowMenu->exec(globalPos);
}

void WindowGroup::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted so that the event does not travel on to the parents, which could open a menu of
    // their own.
    event->accept();
    showWindowMenu(event->globalPos());
}

// ---- Events -------------------------------------------------------------------------------

bool WindowGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widgetStack) {
        if (event->type() == QEvent::ChildRemoved) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // A hosted widget left without removeWidget. It may already be in its destructor, so
            // it is compared by address and taken out of the lists by hand; setWidgetState with 0
            // would call hide on it and store it as hidden.
            for (QWidget *w : std::as_const(m_hosted)) {
                if (w == child) {
                    m_shown.removeAll(w);
                    if (QToolButton *button = m_tabButtons.take(w))
                        button->deleteLater();
                    forget(w);
                    if (!m_history.isEmpty())
                        setWidgetState(m_history.first(), 2);
                    else
                        setAppearance();
                    updateTitleButtons();
                    // forget has changed the list this loop walks, so the loop must not go on.
                    break;
                }
            }
        }
        return false;
    }
    if (auto *button = qobject_cast<QToolButton *>(watched)) {
        // A press on a tab activates its widget with focus and goes on to the drag machinery.
        if (event->type() == QEvent::MouseButtonPress) {
            // Activation comes first, so a drag starts with its widget on top. The press still
            // reaches the button, and if the release then unchecks the active tab, buttonToggled
            // checks it again.
            buttonClicked(button);
            if (WindowGroupDragHandler *drag = dragHandler())
                drag->mousePress(this, static_cast<QMouseEvent *>(event));
        } else if (event->type() == QEvent::MouseMove) {
            if (WindowGroupDragHandler *drag = dragHandler())
                return drag->mouseMove(this, static_cast<QMouseEvent *>(event));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (WindowGroupDragHandler *drag = dragHandler())
                return drag->mouseRelease(this, static_cast<QMouseEvent *>(event));
        }
        return false;
    }
    if (watched != this) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Hosted widgets are watched for title changes of editors, so that the document button
        // follows a rename. In single button mode the map has no entry and nothing happens.
        if (w && event->type() == QEvent::WindowTitleChange && m_editors.contains(w)) {
            if (auto *button = qobject_cast<OmbrelToolButton *>(m_tabButtons.value(w))) {
                button->setTextLabel(captionOf(w));
                button->setToolTip(docking::editorFileName(w));
            }
        }
        return false;
    }
    WindowGroupDragHandler *drag = dragHandler();
    switch (event->type()) {
    case QEvent::Wheel: {
        // Scrolling down steps forward and scrolling up steps back. A purely horizontal scroll
        // gives 0 and changes nothing, but it is consumed too.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta < 0)
            windowForward();
        else if (delta > 0)
            windowBack();
        return true;
    }
    case QEvent::MouseButtonPress:
        // Without a handler this is false, and the event takes its normal course.
        return drag && drag->mousePress(this, static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return drag && drag->mouseMove(this, static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return drag && drag->mouseRelease(this, static_cast<QMouseEvent *>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys go to the handler only while a drag is running; at other times they pass through
        // untouched.
        return drag && drag->dragInProgress() && drag->key(this, static_cast<QKeyEvent *>(event));
    case QEvent::ContextMenu:
        // True swallows the request while something is being moved. Otherwise contextMenuEvent
        // opens the window menu.
        return drag && drag->moving();
    default:
        return false;
    }
}

// ---- Perspectives -------------------------------------------------------------------------

bool WindowGroup::hostsWidgetsInPerspective(const QString &perspective) const
{
    // Until the list of dock windows exists the answer is false, even if editors are shown here.
    if (!docking::hasDockWindowList())
        return false;
    // Editors have no stored place per perspective, so one shown here counts for any perspective.
    for (QWidget *w : m_shown) {
        if (isEditor(w))
            return true;
    }
    for (OmbrelDockWindow *window : docking::dockWindowList()) {
        // Only the stored place is compared, not the state: a window that is docked here but
        // hidden counts as well.
        if (WindowLayout::dockSiteHost(perspective, window)->propertyValue() == objectName())
            return true;
    }
    return false;
}

void WindowGroup::setPerspective(const QString &perspective)
{
    // Without the flag, docking would write the layout while it is being read: a window leaving
    // its old host would be stored as hidden, and raising one window would rewrite the states of
    // the others.
    s_changingPerspective = true;
    for (OmbrelDockWindow *window : docking::dockWindowList()) {
        // Takes only the windows placed in this group. The rest stay where they are until the
        // group they belong to gets the same call.
        if (WindowLayout::dockSiteHost(perspective, window)->propertyValue() == objectName())
            dockWidget(window, WindowLayout::state(perspective, window)->toInt());
    }
    s_changingPerspective = false;
}

void WindowGroup::resetWindows(const QString &perspective)
{
    QWidget *main = docking::mainWindow();
    if (!main)
        return;
    // The list is complete before the first move, as docking gives the windows new parents.
    const QList<OmbrelDockWindow *> windows = main->findChildren<OmbrelDockWindow *>();
    for (OmbrelDockWindow *window : windows) {
        // Uses each window's built-in place, not the stored one. A place that names no existing
        // group leaves the window where it is. The flag is not set here, so dockWidget stores the
        // defaults as the layout of the active perspective.
        if (WindowGroup *g = group(window->initialDockSite(perspective)))
            g->dockWidget(window, window->initialDockState(perspective));
    }
    // Brings each group's visibility, heading and context strip up to date once all windows have
    // moved, including groups that no window was moved into.
    for (WindowGroup *g : std::as_const(state().groupList))
        g->setAppearance();
}
