// The IDE's command object. Texts, tips and keys come from the GUI definition's catalogue by
// the action's name; a menu-text template may hold a %1 filled from a run-time argument; a
// secondary key, an id and an argument for slot code, a shift action, auto-focus of the
// triggering dock window, and its own buttons in widget strips and ribbon panels, kept in step
// with its state.
//
// Texts: the action's text is Qt's icon text (tool buttons, tips), its menu text is Qt's text
// (menus). The command signal is activated(); Qt's triggered() comes with it.
#pragma once

#include "ui/toolkit/actions/ActionMenuAndKey.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QShortcut>

#include <functional>

class QToolButton;

class OmbrelAction : public QAction
{
    Q_OBJECT

public:
    // With texts: the catalogue is not read; the secondary key is always set, even when empty.
    OmbrelAction(const QString &text, const QString &menuText, QKeySequence accel, QKeySequence secondaryAccel,
                 QObject *parent, const char *name = nullptr, bool toggle = false);
    OmbrelAction(const QString &text, const QString &menuText, QKeySequence accel, QObject *parent,
                 const char *name = nullptr, bool toggle = false);
    OmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                 QKeySequence secondaryAccel, QObject *parent, const char *name = nullptr, bool toggle = false);
    OmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                 QObject *parent, const char *name = nullptr, bool toggle = false);
    // The usual forms: texts and keys from the catalogue entries of the name.
    explicit OmbrelAction(QObject *parent, const char *name = nullptr, bool toggle = false);
    OmbrelAction(const QIcon &iconSet, QObject *parent, const char *name = nullptr, bool toggle = false);
    ~OmbrelAction() override;

    // Reads <name>.text, .menu, .tip, .status, .key and .alt; missing entries leave the
    // tip and keys alone, an empty .key entry removes the primary key.
    void initText(const char *name);
    // The template with %1 replaced by " argument" (nothing for an empty argument).
    static QString realMenuText(const QString &menuTemplate, const QString &argument)
    {
        return ActionMenuAndKey::realMenuText(menuTemplate, argument);
    }

    virtual void setMenuText(const QString &text) { m_menuAndKey.setMenuText(text); }
    QString menuText() const { return QAction::text(); }
    QString menuTemplate() const { return m_menuAndKey.menuTemplate(); }
    void setArgument(const QString &argument) { m_menuAndKey.setArgument(argument); }
    QString argument() const { return m_menuAndKey.argument(); }
    void setId(int id) { m_id = id; }
    int id() const { return m_id; }

    // One shortcut of its own, on the nearest widget above the action, else on the window
    // given to setSecondaryKeyWindow (made once that window is set). An empty key matches no
    // key press. The key fires activate(), which does nothing for a toggle action.
    void setSecondaryAccel(QKeySequence key);
    QKeySequence secondaryAccel() const { return m_menuAndKey.secondaryAccel(); }
    // The shortcut that carries the secondary key, or null while it has no widget to live on.
    QShortcut *secondaryShortcut() const { return m_menuAndKey.secondaryShortcut(); }
    // The window on which actions without a widget above them keep their secondary keys (the
    // main window); null forgets it.
    static void setSecondaryKeyWindow(QWidget *window);
    // Where the failure of a command (an HException thrown by a handler of activated() or
    // deferredActivated()) is shown: it ends there, at the action, instead of unwinding through
    // the menu, key or tool button that ran the command and the event loop under them. A cancel
    // ends the command silently. Unset, a failure goes on to whoever triggered the action.
    static void setFailureShown(std::function<void(const QString &message)> shown);

    // The primary key; the enabled state stays as it was.
    virtual void setAccel(QKeySequence key);
    QKeySequence accel() const { return shortcut(); }

    // Affects strip buttons made afterwards only.
    void setShiftAction(OmbrelAction *action) { m_shiftAction = action; }
    OmbrelAction *shiftAction() const { return m_shiftAction; }
    void setAutoFocus(bool on) { m_autoFocus = on; }
    bool autoFocus() const { return m_autoFocus; }

    // Places a button of its own in a ribbon panel or a widget strip; any other container
    // (tool bar, menu, plain widget) gets the action the Qt way. False for no container.
    virtual bool addTo(QWidget *container);
    // A labelled button in a panel (big: text below a large icon) or a strip; elsewhere the
    // same as addTo, and the result is null.
    QToolButton *addWithLabelTo(QWidget *container, bool big);
    // Called with every tool button made for the action (also by tool bars) and its container.
    virtual void addedTo(QWidget *actionWidget, QWidget *container);
    // The live buttons this action made itself, in order of making.
    QList<QToolButton *> places() const;
    void updatePlaces();

    virtual void setToolTip(const QString &tip);
    // Changes of the enabled state, made here or through QAction, refresh the places and
    // emit enableChanged().
    void setEnabled(bool enabled) { QAction::setEnabled(enabled); }
    // Switches a toggle action; a change refreshes the places.
    virtual void setOn(bool on);
    bool isOn() const { return isChecked(); }
    bool isToggleAction() const { return isCheckable(); }
    // Whether anything outside the action listens to its activation (activated(); a deferred
    // action: deferredActivated()), that is, whether triggering it reaches a handler.
    virtual bool activationConnected() const;
    void setToggleAction(bool on) { setCheckable(on); }
    virtual void setIconSet(const QIcon &icon);
    QIcon iconSet() const { return icon(); }
    // The action's text (shown by tool buttons): Qt's icon text.
    QString actionText() const { return iconText(); }
    void setActionText(const QString &text) { setIconText(text); }

    void setBadgeText(const QString &text);
    QString badgeText() const { return m_badgeText; }
    QPixmap badgePixmap() const { return m_badgePixmap; }

public slots:
    // Does nothing while disabled; focuses nothing (no source widget); a toggle action stops
    // there; else emits activated() and triggered().
    void activate();
    // As activate(), the source being the widget whose signal started it: with auto-focus the
    // dock window or window group holding the source gets the focus first.
    void activateFrom(QObject *source);

signals:
    void activated();
    void enableChanged();

protected:
    // The enabled state has changed (by any path); refreshes the places and emits
    // enableChanged().
    virtual void enabledStateChanged();
    // Runs emitting, a signal of the command's, showing its failure (setFailureShown).
    static void runShowingFailure(const std::function<void()> &emitting);

private slots:
    void toolToggled(bool on);

private:
    void init();
    void connectPlace(QToolButton *button);
    void onChanged();
    void prunePlaces();
    static SecondaryKeyWindow &keyWindow();

    OmbrelAction *m_shiftAction = nullptr;
    int m_id = -1;
    bool m_autoFocus = false;
    bool m_lastEnabled = true;
    bool m_hasSecondaryAccel = false;
    ActionMenuAndKey m_menuAndKey{this, keyWindow(), [this] { activateFrom(nullptr); }};
    QList<QPointer<QToolButton>> m_places;
    QString m_badgeText;
    QPixmap m_badgePixmap;
};

// An action whose deferredActivated() follows each activation once control is back in the
// outermost event loop (level 1): a command chosen in a popup menu or while a dialog runs its
// own loop starts after that loop has ended. activated() is emitted at once as usual.
class DeferredOmbrelAction : public OmbrelAction
{
    Q_OBJECT

public:
    DeferredOmbrelAction(const QString &text, const QString &menuText, QKeySequence accel,
                         QKeySequence secondaryAccel, QObject *parent, const char *name = nullptr,
                         bool toggle = false);
    DeferredOmbrelAction(const QString &text, const QString &menuText, QKeySequence accel, QObject *parent,
                         const char *name = nullptr, bool toggle = false);
    DeferredOmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                         QKeySequence secondaryAccel, QObject *parent, const char *name = nullptr,
                         bool toggle = false);
    DeferredOmbrelAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                         QObject *parent, const char *name = nullptr, bool toggle = false);
    explicit DeferredOmbrelAction(QObject *parent, const char *name = nullptr, bool toggle = false);
    DeferredOmbrelAction(const QIcon &iconSet, QObject *parent, const char *name = nullptr, bool toggle = false);

    // The nesting level of the current thread's event loops (0 outside any, 1 in the main loop).
    static int eventLoopLevel();
    // Its own activated() runs the deferral; deferredActivated() reaches the handler.
    bool activationConnected() const override;

signals:
    void deferredActivated();

protected slots:
    void onActivated();

private:
    void init();
};
