/*
 * Ties a QAction to catalogue texts, to its own buttons in panels and strips, and to a shared
 * handler for failing commands. Buttons and the secondary key enter through activateFrom(), which
 * may move the focus and then triggers; menus, tool bars and primary keys trigger through Qt
 * directly. Both meet in the triggered() handler of init(), which emits activated() inside
 * runShowingFailure(). State changes flow back to the buttons through updatePlaces(). The deferred
 * variant listens to activated() and emits a second signal once no nested event loop is running.
 */
#include "ui/toolkit/actions/OmbrelAction.h"

#include "ui/toolkit/actions/Fluent.h"
#include "foundation/HException.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QMetaMethod>
#include <QEventLoop>
#include <QShortcut>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// The fill numbered 14 in the built-in gradient list (dark grey), the badge's tile colour.
constexpr int BadgeGradient = 14;

} // namespace

OmbrelAction::OmbrelAction(const QString &text, const QString &menuText, QKeySequence accel,
                           QKeySequence secondaryAccel, QObject *parent, const char *name, bool toggle)
    : OmbrelAction(text, menuText, accel, parent, name, toggle)
{
    setSecondaryAccel(secondaryAccel);
}

OmbrelAction::OmbrelAction(const QString &text, const QString &menuText, QKeySequence accel, QObject *parent,
                           const char *name, bool toggle)
    : QAction(parent)
{
    setObjectName(QString::fromUtf8(name));
    setIconText(text);
    m_menuAndKey.initMenuText(menuText);
    setShortcut(accel);
    setCheckable(toggle);
    // Runs after the setters, so their changed() signals meet no handler yet and the object
    // already has its name when it is registered.
    init();
}

OmbrelAction::OmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                           QKeySequence secondaryAccel, QObject *parent, const char *name, bool toggle)
    : OmbrelAction(text, iconSet, menuText, accel, parent, name, toggle)
{
    setSecondaryAccel(secondaryAccel);
}

OmbrelAction::OmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                           QObject *parent, const char *name, bool toggle)
    : OmbrelAction(text, menuText, accel, parent, name, toggle)
{
    QAction::setIcon(iconSet);
}

OmbrelAction::OmbrelAction(QObject *parent, const char *name, bool toggle)
    : QAction(parent)
{
    setObjectName(QString::fromUtf8(name));
    setCheckable(toggle);
    init();
    // Virtual setters called from a constructor run OmbrelAction's own versions, so an override in
    // a derived class does not see these first texts and keys.
    initText(name);
}

OmbrelAction::OmbrelAction(const QIcon &iconSet, QObject *parent, const char *name, bool toggle)
    : QAction(parent)
{
    setObjectName(QString::fromUtf8(name));
    setCheckable(toggle);
    QAction::setIcon(iconSet);
    init();
    initText(name);
}

OmbrelAction::~OmbrelAction() = default;

SecondaryKeyWindow &OmbrelAction::keyWindow()
{
    // Kept apart from the other family's: each family's window is set on its own.
    static SecondaryKeyWindow window;
    return window;
}

namespace {

// One function for all actions, created on first use, so it can be set at any point of start-up.
std::function<void(const QString &)> &failureShown()
{
    static std::function<void(const QString &)> shown;
    return shown;
}

} // namespace

void OmbrelAction::setFailureShown(std::function<void(const QString &message)> shown)
{
    // An empty function switches the showing off again, since runShowingFailure() tests for it at
    // each run.
    failureShown() = std::move(shown);
}

void OmbrelAction::runShowingFailure(const std::function<void()> &emitting)
{
    // Called outside the try block, so that every exception reaches whoever triggered the action.
    if (!failureShown()) {
        emitting();
        return;
    }
    // Handlers are tried in order: a cancel is swallowed before HException is considered.
    // Exceptions of other types still pass through.
    try {
        emitting();
    } catch (const OmbrelCancelException &) {
    } catch (const HException &e) {
        failureShown()(e.message());
    }
}

void OmbrelAction::init()
{
    m_lastEnabled = isEnabled();
    connect(this, &QAction::changed, this, &OmbrelAction::onChanged);
    connect(this, &QAction::toggled, this, [this] { updatePlaces(); });
    // Menus, tool bars and primary keys trigger through Qt, which has already switched a
    // toggle action; setOn then only lets derived actions see the user's choice.
    connect(this, &QAction::triggered, this, [this](bool checked) {
        if (isCheckable())
            setOn(checked);
        // Directly connected slots run within the emit, so what they throw is caught there. Slots
        // connected to triggered() itself are outside this protection.
        runShowingFailure([this] { emit activated(); });
    });
    GUIBuilder::registerObject(this);
}

// Looks up one entry per suffix: the name "Open" leads to "Open.text", "Open.menu" and so on.
// Without a GUIBuilder every lookup gives a null string, so the texts become empty while the tool
// tip and keys stay as they were.
void OmbrelAction::initText(const char *name)
{
    if (!name || !*name)
        return;
    const QString base = QString::fromUtf8(name);
    const auto message = [&base](const char *suffix) {
        return guiBuilder ? guiBuilder->message(base + QLatin1String(suffix)) : QString();
    };
    const QString text = message(".text");
    setIconText(text);
    // Without a menu entry the menu shows the text, its mnemonic marker applied: Qt's own
    // fallback would double the marker and show it.
    const QString menu = message(".menu");
    setMenuText(menu.isEmpty() ? text : menu);
    const QString status = message(".status");
    // With no status entry the tip text goes to the status bar and the tool tip is left alone;
    // with one, each entry goes to its own place.
    if (status.isEmpty()) {
        setStatusTip(message(".tip"));
    } else {
        setToolTip(message(".tip"));
        setStatusTip(status);
    }
    const QString key = message(".key");
    // Tests for null, not for empty: a null string means no entry and keeps the key, while an
    // empty entry goes through and gives an empty key sequence. The secondary key follows the same
    // rule.
    if (!key.isNull())
        setAccel(QKeySequence(key));
    const QString alt = message(".alt");
    if (!alt.isNull())
        setSecondaryAccel(QKeySequence(alt));
}

void OmbrelAction::setSecondaryAccel(QKeySequence key)
{
    m_hasSecondaryAccel = true;
    m_menuAndKey.setSecondaryAccel(key);
}

void OmbrelAction::setSecondaryKeyWindow(QWidget *window)
{
    keyWindow().set(window);
}

void OmbrelAction::setAccel(QKeySequence key)
{
    const bool enabled = isEnabled();
    setShortcut(key);
    QAction::setEnabled(enabled);
}

// Callers copy the action's state to the button before this call, so that setChecked() during
// set-up does not return through toolToggled(). For a toggle button Qt emits toggled() before
// clicked(): the action is switched first, and activateFrom() then only handles the focus.
void OmbrelAction::connectPlace(QToolButton *button)
{
    // The click handler holds a guard because the button belongs to its container and may go
    // before the action does.
    QPointer<QToolButton> guard(button);
    connect(button, &QToolButton::clicked, this, [this, guard] { activateFrom(guard); });
    connect(button, &QToolButton::toggled, this, &OmbrelAction::toolToggled);
    m_places.append(button);
}

// Tries panel, then strip, then the Qt way. A null container fails both casts and reaches the test
// further down.
bool OmbrelAction::addTo(QWidget *container)
{
    if (auto *panel = qobject_cast<FluentPanel *>(container)) {
        auto *button = new QToolButton(panel);
        button->setFixedSize(22, 22);
        button->setIcon(icon());
        button->setText(actionText());
        button->setCheckable(isCheckable());
        button->setChecked(isCheckable() && isChecked());
        button->setEnabled(isEnabled());
        button->setToolTip(toolTip());
        button->setAutoRaise(true);
        connectPlace(button);
        panel->addWidget(button);
        addedTo(button, panel);
        return true;
    }
    if (auto *strip = qobject_cast<WidgetStrip *>(container)) {
        // With no icon a square button would have nothing to show, so a labelled one is made. This
        // cannot loop, since addWithLabelTo() calls addTo() only for containers that are neither
        // panel nor strip.
        if (icon().isNull()) {
            addWithLabelTo(strip, false);
            return true;
        }
        auto *button = new OmbrelToolButton(strip, ("ToolButton-" + objectName().toUtf8()).constData());
        button->setFixedHeight(22);
        button->setFixedWidth(strip->style()->inherits("OmbrelMacStyle") ? 30 : 22);
        button->setIcon(icon());
        button->setTextLabel(actionText(), true);
        button->setCheckable(isCheckable());
        button->setChecked(isCheckable() && isChecked());
        button->setEnabled(isEnabled());
        button->setToolTip(toolTip());
        button->setAutoRaise(true);
        connectPlace(button);
        strip->addWidget(button, 0, 0);
        addedTo(button, strip);
        // The shift action is read once, when the button is made, and captured by value, so a
        // later setShiftAction() does not reach this button. As the receiver of the connection it
        // also ends it when destroyed. Its activated() is emitted directly, so its triggered()
        // does not occur.
        if (m_shiftAction) {
            button->setShiftClickEnabled(true);
            connect(button, &OmbrelToolButton::shiftClicked, m_shiftAction,
                    [shift = m_shiftAction] { runShowingFailure([shift] { emit shift->activated(); }); });
        }
        return true;
    }
    if (!container)
        return false;
    container->addAction(this);
    // The tool bar owns this button and Qt updates it, so it is announced through addedTo() but
    // kept out of places().
    if (auto *toolBar = qobject_cast<QToolBar *>(container))
        if (QWidget *button = toolBar->widgetForAction(this))
            addedTo(button, toolBar);
    return true;
}

QToolButton *OmbrelAction::addWithLabelTo(QWidget *container, bool big)
{
    QToolButton *button = nullptr;
    if (auto *panel = qobject_cast<FluentPanel *>(container)) {
        button = new FluentToolButton(panel);
        if (big) {
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            button->setFixedSize(60, 80);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setFixedHeight(24);
        }
    } else if (qobject_cast<WidgetStrip *>(container)) {
        button = new QToolButton(container);
        button->setFixedHeight(24);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    } else {
        // The result of addTo() is dropped; null tells the caller that no labelled button was
        // made.
        addTo(container);
        return nullptr;
    }
    button->setIcon(icon());
    button->setText(actionText());
    button->setCheckable(isCheckable());
    button->setChecked(isCheckable() && isChecked());
    button->setEnabled(isEnabled());
    button->setToolTip(toolTip());
    button->setAutoRaise(true);
    connectPlace(button);
    // Other containers have returned above, so whatever is not a panel here is a strip; the
    // static_cast depends on that.
    if (auto *panel = qobject_cast<FluentPanel *>(container))
        panel->addWidget(button);
    else
        static_cast<WidgetStrip *>(container)->addWidget(button, 0, 0);
    addedTo(button, container);
    return button;
}

void OmbrelAction::addedTo(QWidget *, QWidget *)
{
}

void OmbrelAction::prunePlaces()
{
    m_places.removeIf([](const QPointer<QToolButton> &b) { return b.isNull(); });
}

QList<QToolButton *> OmbrelAction::places() const
{
    QList<QToolButton *> live;
    for (const QPointer<QToolButton> &button : m_places)
        if (button)
            live.append(button);
    return live;
}

// Drops dead buttons, then copies the whole state to the rest. Checkable is set before checked
// because Qt ignores setChecked() on a button that is not checkable. The toggled() signals this
// raises end in setOn(), which finds the value already set.
void OmbrelAction::updatePlaces()
{
    prunePlaces();
    for (const QPointer<QToolButton> &button : std::as_const(m_places)) {
        if (!button)
            continue;
        button->setEnabled(isEnabled());
        button->setCheckable(isCheckable());
        if (isCheckable())
            button->setChecked(isChecked());
        button->setText(actionText());
        button->setIcon(icon());
        button->setToolTip(toolTip());
    }
}

void OmbrelAction::setToolTip(const QString &tip)
{
    QAction::setToolTip(tip);
    // onChanged() reacts to the enabled state alone, so a new tip has to be carried to the buttons
    // here.
    updatePlaces();
}

void OmbrelAction::onChanged()
{
    // Qt emits changed() for many properties; comparing with the last known state lets only
    // enabled changes through.
    if (isEnabled() == m_lastEnabled)
        return;
    // Updated before anything is emitted, so a nested changed() from a listener is compared with
    // the new state.
    m_lastEnabled = isEnabled();
    enabledStateChanged();
}

// An override has to call this version to keep the buttons in step and enableChanged() coming. The
// buttons are updated first, so listeners already see them right.
void OmbrelAction::enabledStateChanged()
{
    updatePlaces();
    emit enableChanged();
}

void OmbrelAction::setOn(bool on)
{
    // Stops the cycle between action and buttons: a value that is already set goes no further.
    if (on == isChecked())
        return;
    setChecked(on);
}

void OmbrelAction::setIconSet(const QIcon &iconSet)
{
    QAction::setIcon(iconSet);
    updatePlaces();
}

void OmbrelAction::setBadgeText(const QString &text)
{
    m_badgeText = text;
    // Rendered once here, so badgePixmap() only returns it; an empty text gives a null pixmap.
    m_badgePixmap = text.isEmpty() ? QPixmap() : OmbrelLinearGradient(BadgeGradient).statusPixmap(text);
    updatePlaces();
}

void OmbrelAction::activate()
{
    activateFrom(nullptr);
}

// Focus moves before the trigger, so the command's handlers run with the dock window already
// addressed. A null source, as from activate() or the secondary key, skips the focus step.
void OmbrelAction::activateFrom(QObject *source)
{
    if (!isEnabled())
        return;
    if (m_autoFocus && source && source->isWidgetType()) {
        // Starts at the source itself and climbs the parents; the nearest match wins. Classes are
        // matched by name through Qt's meta-object, and the cast relies on both being widgets.
        for (QObject *object = source; object; object = object->parent()) {
            if (object->inherits("OmbrelDockWindow") || object->inherits("WindowGroup")) {
                static_cast<QWidget *>(object)->setFocus();
                break;
            }
        }
    }
    // Stops after the focus step, because a toggle action is switched by the button's toggled()
    // signal and not by the click.
    if (isCheckable())
        return;
    QAction::trigger();
}

void OmbrelAction::toolToggled(bool on)
{
    if (isCheckable())
        setOn(on);
}

DeferredOmbrelAction::DeferredOmbrelAction(const QString &text, const QString &menuText, QKeySequence accel,
                                           QKeySequence secondaryAccel, QObject *parent, const char *name,
                                           bool toggle)
    : OmbrelAction(text, menuText, accel, secondaryAccel, parent, name, toggle)
{
    init();
}

DeferredOmbrelAction::DeferredOmbrelAction(const QString &text, const QString &menuText, QKeySequence accel,
                                           QObject *parent, const char *name, bool toggle)
    : OmbrelAction(text, menuText, accel, parent, name, toggle)
{
    init();
}

DeferredOmbrelAction::DeferredOmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText,
                                           QKeySequence accel, QKeySequence secondaryAccel, QObject *parent,
                                           const char *name, bool toggle)
    : OmbrelAction(text, iconSet, menuText, accel, secondaryAccel, parent, name, toggle)
{
    init();
}

DeferredOmbrelAction::DeferredOmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText,
                                           QKeySequence accel, QObject *parent, const char *name, bool toggle)
    : OmbrelAction(text, iconSet, menuText, accel, parent, name, toggle)
{
    init();
}

DeferredOmbrelAction::DeferredOmbrelAction(QObject *parent, const char *name, bool toggle)
    : OmbrelAction(parent, name, toggle)
{
    init();
}

DeferredOmbrelAction::DeferredOmbrelAction(const QIcon &iconSet, QObject *parent, const char *name, bool toggle)
    : OmbrelAction(iconSet, parent, name, toggle)
{
    init();
}

// Separate from OmbrelAction::init(), which the base constructor has already run; this one only
// adds the deferral.
void DeferredOmbrelAction::init()
{
    connect(this, &OmbrelAction::activated, this, &DeferredOmbrelAction::onActivated);
}

int DeferredOmbrelAction::eventLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void DeferredOmbrelAction::onActivated()
{
    // Each pending activation looks again whenever control comes back to an event loop, until
    // only the outermost one runs.
    if (eventLoopLevel() > 1) {
        // The action is the timer's receiver, so destroying it drops the pending call. Each
        // activation keeps its own chain, so two activations give two deferredActivated() signals.
        QTimer::singleShot(0, this, &DeferredOmbrelAction::onActivated);
        return;
    }
    // Needs its own failure handling: when the timer calls, the run that wrapped activated() has
    // long returned.
    runShowingFailure([this] { emit deferredActivated(); });
}

bool OmbrelAction::activationConnected() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&OmbrelAction::activated));
}

bool DeferredOmbrelAction::activationConnected() const
{
    // Asking about activated() would always give true here, because init() connects to it.
    return isSignalConnected(QMetaMethod::fromSignal(&DeferredOmbrelAction::deferredActivated));
}
