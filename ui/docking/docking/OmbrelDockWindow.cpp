/*
 * Gives a dock window its four commands, its tool bar setting and its Tab cycle. The constructor
 * ties each command to this window through a relay, so activating a command ends in show, hide,
 * focus or toggle here. The tool bar strip is made on demand, and its visibility follows a stored
 * setting: showToolbar and hideToolbar write the setting, and settingChanged applies it. The
 * static helpers split a dock site such as "*DockBottom" into its group name and state.
 */
#include "ui/docking/docking/OmbrelDockWindow.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

OmbrelDockWindow::OmbrelDockWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                                   const QString &objectName, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_caption(captionOf(title))
{
    setObjectName(objectName);
    if (dockingWindowServices) {
        dockingWindowServices->splashMessage(QStringLiteral("Creating %1...").arg(m_caption));
        if (!icon.isNull())
            dockingWindowServices->splashPixmap(icon);
    }

    m_frameLayout = new QVBoxLayout(this);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);

    // The commands outlive the window: they belong to the main window.
    QObject *owner = docking::mainWindow();
    if (!owner)
        owner = this;
    // The verb goes before the name, so "Show" and "Output" make "ShowOutput". The byte array is a
    // local because constData must stay valid during the constructor call.
    const auto make = [&](const char *verb) {
        const QByteArray commandName = (QString::fromLatin1(verb) + name).toUtf8();
        return new OmbrelAction(owner, commandName.constData(), false);
    };
    m_focusAction = make("Focus");
    m_showAction = make("Show");
    m_hideAction = make("Hide");
    m_toggleAction = make("Toggle");
    m_toggleAction->setToggleAction(true);
    m_focusAction->setShiftAction(m_toggleAction);
    m_showAction->setShiftAction(m_toggleAction);

    GUIBuilder::registerObject(this, objectName);
    setWindowTitle(m_caption);
    setIcon(icon);

    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &OmbrelDockWindow::settingChanged);

    auto *showRelay = new WindowAction(owner, this);
    auto *hideRelay = new WindowAction(owner, this);
    auto *focusRelay = new WindowAction(owner, this);
    auto *toggleRelay = new WindowAction(owner, this);
    connect(m_showAction, &OmbrelAction::activated, showRelay, qOverload<>(&WindowAction::show));
    connect(m_hideAction, &OmbrelAction::activated, hideRelay, qOverload<>(&WindowAction::hide));
    connect(m_focusAction, &OmbrelAction::activated, focusRelay, &WindowAction::focus);
    connect(m_toggleAction, &QAction::toggled, toggleRelay, qOverload<bool>(&WindowAction::toggle));

    // The class comes first because the setting is built on its raw pointer. The members are
    // declared in the same order, so the setting is destroyed before its class.
    m_toolbarClass = std::make_unique<PropertyClass>(
        QStringLiteral("Environment/") + m_caption + QStringLiteral("/Dock Toolbar"), QStringLiteral("(Internal)"),
        m_caption + QStringLiteral(" Options"), QStringLiteral("Show Toolbar"),
        QStringLiteral("Show or hide the ") + m_caption + QStringLiteral(" toolbar in the dock window"), true);
    m_toolbarSetting =
        std::make_unique<EnvironmentPropertyValue>(m_toolbarClass.get(), EnvironmentPropertyValue::ProductScope);

    // An explicit hide keeps the window from appearing along with its parent. The qualified call
    // bypasses the override, as the toggle command needs no change yet.
    QWidget::setVisible(false);
}

// Defined here because the unique_ptr members need the complete types, which the header only
// forward-declares.
OmbrelDockWindow::~OmbrelDockWindow() = default;

QString OmbrelDockWindow::captionOf(const QString &title)
{
    QString caption = title;
    caption.remove(u'&');
    return caption;
}

QString OmbrelDockWindow::siteOf(const QString &dockSite)
{
    if (dockSite.startsWith(u'*') || dockSite.startsWith(u'^'))
        return dockSite.mid(1);
    return dockSite;
}

int OmbrelDockWindow::stateOf(const QString &dockSite)
{
    if (dockSite.startsWith(u'*'))
        return DockShow;
    if (dockSite.startsWith(u'^'))
        return DockActive;
    return DockHide;
}

QString OmbrelDockWindow::initialDockSite(const QString &perspective) const
{
    return siteOf(dockSite(perspective));
}

int OmbrelDockWindow::initialDockState(const QString &perspective) const
{
    return stateOf(dockSite(perspective));
}

WidgetStrip *OmbrelDockWindow::toolbar()
{
    if (m_toolbar)
        return m_toolbar;
    // The member is set before applyToolbarSetting runs, since that method does nothing while it
    // is null.
    m_toolbar = new WidgetStrip(this, "DockToolbar");
    m_toolbar->setMargin(2);
    // The strip keeps its natural width where there is room and lets the window narrow
    // below it (the buttons past the edge are cut off): a long tool bar never forces the
    // window's group, and so the main window, wider than the screen.
    m_toolbar->setMinimumWidth(1);
    m_frameLayout->addWidget(m_toolbar, 0);
    applyToolbarSetting();
    return m_toolbar;
}

void OmbrelDockWindow::applyToolbarSetting()
{
    // A setting changed before the strip exists is not lost: toolbar() applies the current value
    // when it makes the strip.
    if (m_toolbar)
        m_toolbar->setVisible(m_toolbarSetting->toBool());
}

void OmbrelDockWindow::showToolbar()
{
    m_toolbarSetting->setValue(true);
}

void OmbrelDockWindow::hideToolbar()
{
    m_toolbarSetting->setValue(false);
}

void OmbrelDockWindow::settingChanged(const QString &key)
{
    if (key == m_toolbarClass->saveName())
        applyToolbarSetting();
}

void OmbrelDockWindow::setIcon(const QPixmap &icon)
{
    setWindowIcon(QIcon(icon));
    const QIcon set(icon);
    for (OmbrelAction *action : {m_showAction, m_hideAction, m_focusAction, m_toggleAction})
        action->setIconSet(set);
}

void OmbrelDockWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (m_toggleAction) {
        // Without the blocker, setOn would emit toggled, and the relay would show or hide the
        // window again from inside this call.
        const QSignalBlocker blocker(m_toggleAction);
        m_toggleAction->setOn(visible);
    }
}

void OmbrelDockWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.eraseRect(event->rect());
}

bool OmbrelDockWindow::focusNextPrevChild(bool next)
{
    // Starts from the focused widget if it lies inside this window, else from the window itself,
    // and walks the focus chain until a candidate is found or the walk is back at the start.
    QWidget *start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget *w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        // The mask needs the Tab bit: StrongFocus passes, ClickFocus does not. The chain spans the
        // whole top-level window, so isAncestorOf drops widgets outside this one.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && !w->focusProxy() &&
            w->isVisibleTo(this) && isAncestorOf(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
    }
    // True even when nothing took the focus, so that Qt does not look for a target outside the
    // window.
    return true;
}
