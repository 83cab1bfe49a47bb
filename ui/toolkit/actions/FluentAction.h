// A command for the ribbon's panels, the near twin of OmbrelAction: the same texts, menu
// template with its %1 argument, id, primary and secondary keys, shift action, and buttons of
// its own kept in step with its state. It differs in that it reads nothing from the catalogue
// (initText does nothing), is not registered by name, has no auto-focus and no badge, and
// places buttons of its own only in ribbon panels: every other container (widget strips
// included) gets the action the Qt way.
//
// Its buttons in panels are plain tool buttons, which know no shift-click: the shift action is
// stored for callers that read it back and fires from nowhere here.
#pragma once

#include "ui/toolkit/actions/ActionMenuAndKey.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcut>

class QToolButton;

class FluentAction : public QAction
{
    Q_OBJECT

public:
    // With texts: the secondary key is always set, even when empty.
    FluentAction(const QString &text, const QString &menuText, QKeySequence accel, QKeySequence secondaryAccel,
                 QObject *parent, const char *name = nullptr, bool toggle = false);
    FluentAction(const QString &text, const QString &menuText, QKeySequence accel, QObject *parent,
                 const char *name = nullptr, bool toggle = false);
    FluentAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                 QKeySequence secondaryAccel, QObject *parent, const char *name = nullptr, bool toggle = false);
    FluentAction(const QString &text, const QIcon &iconSet, const QString &menuText, QKeySequence accel,
                 QObject *parent, const char *name = nullptr, bool toggle = false);
    // Without texts: text, menu text and tips stay empty.
    explicit FluentAction(QObject *parent, const char *name = nullptr, bool toggle = false);
    FluentAction(const QIcon &iconSet, QObject *parent, const char *name = nullptr, bool toggle = false);
    ~FluentAction() override;

    // Does nothing: these actions take no texts from the catalogue.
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

    // One shortcut of its own on the nearest widget above the action, else on the window given
    // to setSecondaryKeyWindow (made once that window is set). These keys are kept apart from
    // those of OmbrelAction.
    void setSecondaryAccel(QKeySequence key);
    QKeySequence secondaryAccel() const { return m_menuAndKey.secondaryAccel(); }
    QShortcut *secondaryShortcut() const { return m_menuAndKey.secondaryShortcut(); }
    static void setSecondaryKeyWindow(QWidget *window);

    // The primary key; the enabled state stays as it was.
    virtual void setAccel(QKeySequence key);
    QKeySequence accel() const { return shortcut(); }

    void setShiftAction(FluentAction *action) { m_shiftAction = action; }
    FluentAction *shiftAction() const { return m_shiftAction; }

    // A 22 x 22 button of its own in a ribbon panel; any other container gets the action the
    // Qt way. False for no container.
    virtual bool addTo(QWidget *container);
    // A labelled button 24 pixels high in a panel (true); elsewhere addTo's result.
    bool addWithLabelTo(QWidget *container);
    // Called with every button made for the action (also by tool bars) and its container.
    virtual void addedTo(QWidget *actionWidget, QWidget *container);
    // The live buttons this action made itself, in order of making.
    QList<QToolButton *> places() const;
    // Enabled, toggle and on state, icon and tool tip of every button; a text the action was
    // given later does not reach the labels.
    void updatePlaces();

    virtual void setToolTip(const QString &tip);
    void setEnabled(bool enabled) { QAction::setEnabled(enabled); }
    virtual void setOn(bool on);
    bool isOn() const { return isChecked(); }
    bool isToggleAction() const { return isCheckable(); }
    virtual void setIconSet(const QIcon &icon);
    QIcon iconSet() const { return icon(); }
    // The action's text (shown by tool buttons): Qt's icon text.
    QString actionText() const { return iconText(); }
    void setActionText(const QString &text) { setIconText(text); }

public slots:
    // Does nothing while disabled or for a toggle action; else emits activated().
    void activate();

signals:
    void activated();
    void enableChanged();

private slots:
    void toolToggled(bool on);

private:
    void init();
    void setUpButton(QToolButton *button);
    void prunePlaces();
    static SecondaryKeyWindow &keyWindow();

    FluentAction *m_shiftAction = nullptr;
    int m_id = -1;
    bool m_lastEnabled = true;
    ActionMenuAndKey m_menuAndKey{this, keyWindow(), [this] { activate(); }};
    QList<QPointer<QToolButton>> m_places;
};
