// The trace window (the instructions executed last, recording switched from its context menu
// and kept in the session) and the execution count window (how often each address ran).
#pragma once

#include "ide/debugviews/TraceRows.h"
#include "ide/debugviews/gui/DisplayWindow.h"
#include "project/SessionObject.h"

#include <QTreeWidgetItem>

class OmbrelListView;

// A row that sorts by its numbers (entry, count or address), not its texts.
class TraceListItem : public QTreeWidgetItem
{
public:
    // The two types tell operator<() which of the two row records to compare.
    static constexpr int TraceType = QTreeWidgetItem::UserType + 0x119;
    static constexpr int CountType = TraceType + 1;
    // The list argument is not used to insert the item; the caller adds it.
    TraceListItem(QTreeWidget *list, const TraceRow &row);
    TraceListItem(QTreeWidget *list, const ExecutionCountRow &row);
    bool operator<(const QTreeWidgetItem &other) const override;
    unsigned address() const { return m_trace.address; }

private:
    // Complete in a trace row; in a count row just the address is set, for address().
    TraceRow m_trace;
    // Filled in count rows; a trace row leaves it at its default.
    ExecutionCountRow m_count;
};

// Recording is switched in the debugger, while this window remembers the wanted state between
// debug sessions.
class TraceWindow : public DisplayWindow, public SessionObject
{
    Q_OBJECT

public:
    explicit TraceWindow(QWidget *parent);

    QString dockSite(const QString &perspective) const override;
    void update() override;
    void addClientMenuEntries(OmbrelPopupMenu *menu) override;
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;
    OmbrelListView *list() const { return m_list; }
    bool traceEnabled() const { return m_traceEnabled; }

public Q_SLOTS:
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void gotoSource(QTreeWidgetItem *item);
    void toggleEnabled();
    void resetTrace();

private:
    OmbrelListView *m_list;
    // The wanted state, not necessarily the debugger's present one. It is on by default, is not
    // touched by reset(), and is applied by start().
    bool m_traceEnabled = true;
    // False just while gotoSource() refreshes the debug state, which makes update() return at
    // once.
    bool m_viewsUpdate = true;
};

class ExecutionCountWindow : public DisplayWindow, public SessionObject
{
    Q_OBJECT

public:
    explicit ExecutionCountWindow(QWidget *parent);

    QString dockSite(const QString &perspective) const override;
    void update() override;
    // There is nothing to keep between sessions, so both session calls are empty.
    void saveSession(QDomDocument &, QDomElement &) override {}
    void loadSession(QDomDocument &, QDomElement &) override {}
    OmbrelListView *list() const { return m_list; }

public Q_SLOTS:
    void reset() override;
    void gotoSource(QTreeWidgetItem *item);

private:
    OmbrelListView *m_list;
    // Serves the same purpose as in TraceWindow: a click must not rebuild the list it came from.
    bool m_viewsUpdate = true;
};
