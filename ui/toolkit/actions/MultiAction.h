// One place that stands for several actions and wears the face of the one it selects: the
// first enabled sub-action, else the default, else the first. Activating it activates the
// selected action.
#pragma once

#include "ui/toolkit/actions/OmbrelAction.h"

class MultiAction : public OmbrelAction
{
    Q_OBJECT

public:
    MultiAction(QObject *parent, const char *name = nullptr);
    // Adds the first sub-action and selects it.
    MultiAction(QObject *parent, const char *name, OmbrelAction *first);

    // Appends the action (not owned) and selects by the rule. A sub-action that is destroyed
    // leaves the list and any selection, and the rule runs again.
    void addAction(OmbrelAction *action);
    // The action chosen when no listed one is enabled; it need not be listed.
    void setDefaultAction(QAction *action);
    // Selects the action and copies its icon, texts, tips, what's-this, key and enabled state.
    void setSelectedAction(QAction *action);

    QAction *selectedAction() const { return m_selected; }
    QAction *defaultAction() const { return m_default; }
    // The live sub-actions, in order of adding.
    QList<OmbrelAction *> actions() const;

public slots:
    void activateSelected();

private slots:
    void actionEnableChanged();

private:
    void init();
    void select();
    void prune();

    QList<QPointer<OmbrelAction>> m_actions;
    QPointer<QAction> m_selected;
    QPointer<QAction> m_default;
};
