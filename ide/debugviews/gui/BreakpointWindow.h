// The breakpoints window: the dock window over the breakpoint store, with its tool bar,
// context menus, group commands and the dialogs that make and edit breakpoints.
#pragma once

#include "ide/debugviews/BreakpointStore.h"
#include "project/SessionObject.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QHash>
#include <QPointer>

#include <functional>

class OmbrelAction;
class OmbrelListView;
class OmbrelPopupMenu;
class QTreeWidgetItem;
class QToolButton;

class BreakpointWindow : public OmbrelDockWindow, public SessionObject
{
    Q_OBJECT

public:
    BreakpointWindow(QWidget *parent, DebugViewsHost *host = nullptr);
    ~BreakpointWindow() override;

    BreakpointStore &store() { return m_store; }
    OmbrelListView *list() const { return m_list; }
    QString dockSite(const QString &perspective) const override;
    // The list item showing a store item, or null.
    QTreeWidgetItem *itemOf(const BreakpointItem *item) const;
    BreakpointItem *storeItem(QTreeWidgetItem *item) const;
    // The menu the pointer on `item` (null: empty space) would open; the caller owns it; null
    // when it would be empty.
    OmbrelPopupMenu *buildMenu(QTreeWidgetItem *item);
    // The window's command of that object name (its own or the registry's).
    QAction *command(const QString &name) const;

    // What the commands ask the user, replaceable for automated runs: the group name (false:
    // cancelled), the confirmation of a group's deletion (true: yes), an ignore count.
    std::function<bool(QString &name)> askGroupName;
    std::function<bool(const QString &group)> confirmGroupDelete;
    std::function<bool(int &count)> askIgnoreCount;

    // SessionObject
    void resetSession() override { m_store.clear(); }
    void saveSession(QDomDocument &document, QDomElement &element) override { m_store.saveSession(document, element); }
    void loadSession(QDomDocument &document, QDomElement &element) override;

public Q_SLOTS:
    void rebuild();
    void newBreakpointGroup();
    void deleteBreakpointGroup();
    void setActiveGroup();
    void toggleBreakpointEnable() { m_store.toggleBreakpointEnable(); }
    void deleteBreakpoint() { m_store.deleteBreakpoint(); }
    void del() { m_store.deleteBreakpoint(); }
    void goToSource() { m_store.goToSource(); }
    void nextBreakpoint() { m_store.nextBreakpoint(); }
    void previousBreakpoint() { m_store.previousBreakpoint(); }
    void doubleClicked() { m_store.doubleClicked(); }
    void newSourceCodeBreakpoint();
    void newFunctionBreakpoint() { newExpressionBreakpoint(true); }
    void newDataBreakpoint() { newExpressionBreakpoint(false); }
    void editBreakpoint();
    void setIgnoreCount();
    void resetIgnoreCount();
    // The row's fields in the properties window (exception rows have none).
    void showProperties(BreakpointListItem *row);
    // Brings the properties window to the front on the row's properties.
    void properties();

private:
    // The expression dialog; OK adds the row, evaluated in the context of the file and line
    // when given.
    void newExpressionBreakpoint(bool isFunction, const Path &file = Path(), int line = -1,
                                 const QString &expression = QString());
    void editRow(BreakpointListItem *row);
    OmbrelAction *makeAction(const QString &name, const QString &text, const QPixmap &icon,
                             void (BreakpointWindow::*slot)());
    void showSelection(BreakpointItem *item);
    BreakpointListItem *selectedRow() const;

    BreakpointStore m_store;
    OmbrelListView *m_list = nullptr;
    QToolButton *m_newButton = nullptr;
    QHash<QString, QPointer<QAction>> m_commands;
    QHash<const BreakpointItem *, QTreeWidgetItem *> m_items;
    bool m_rebuilding = false;
};
