// The IDE's one breakpoint store: groups of breakpoint rows (source lines, expressions,
// disassembly addresses) and the exception groups of the target's vector catch; how the rows
// are applied to the debugger, followed across edits and kept in the session file. The
// breakpoints window shows it; editors reach it through BreakpointMarks.
#pragma once

#include "foundation/Path.h"
#include "ide/editor/core/BreakpointMarks.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class DebuggerBreakpoint;
class DebugViewsHost;
class SymbolicDebuggerInterface;

// Stored in session files as "state": append only.
enum BreakpointState {
    BreakpointCanSet = 0,
    BreakpointNone = 1,
    BreakpointEnabled = 2,
    BreakpointDisabled = 3,
    BreakpointInvalid = 4,
};

class BreakpointGroupItem;

// The names a breakpoint dialog lists for the text typed: all for a blank text, else those
// that a case-sensitive wildcard pattern ('*' any run, '?' one character, "[...]" a set)
// matches from their first character on ("ma" lists names beginning with "ma", "*ma" names
// holding it). Order kept.
QStringList filterBreakpointNames(const QStringList &names, const QString &text);

class BreakpointItem
{
public:
    virtual ~BreakpointItem() = default;
    virtual int rtti() const = 0;
    QString text; // column 0
    bool bold = false;
};

class BreakpointListItem : public BreakpointItem
{
public:
    enum { RTTI = 0x4000 };
    explicit BreakpointListItem(BreakpointGroupItem *group) : m_group(group) {}
    int rtti() const override { return RTTI; }

    int state = BreakpointEnabled;
    unsigned counter = 0;
    DebuggerBreakpoint *breakpoint = nullptr; // the debugger's; freed by its clearBreakpoint
    bool matched = false;
    QString reason;
    Path filename;
    int line = -1;
    bool useHW = false;
    bool permanent = false;
    bool isFunctionBreakpoint = false;
    QString expression;
    // Evaluated at each hit in the stopped frame: the breakpoint stops only while it is true
    // (not zero). Empty: every hit stops.
    QString condition;
    QString action;
    QString trigger;
    QString hardwareBreakpoint;
    int type = 0; // 0 breakpoint, 1 exception

    QString title() const;
    void refresh() { text = title(); }
    // Sets the title again when a field it is made of changed since it was last made; whether
    // it did. (The store re-applies every row while polling: formatting 300 titles each time
    // would cost more than the rest of the poll.)
    bool refreshIfChanged();
    QString getInfo() const;
    QString getType() const;
    void setType(const QString &type);
    QString group() const;
    BreakpointGroupItem *groupItem() const { return m_group; }
    bool isEqual(const Path &file, int line) const;
    bool isException() const { return type == 1; }
    void saveSession(QDomDocument &document, QDomElement &element) const;
    // Reads the attributes; the state is applied through the store (which may tell the
    // debugger). A missing attribute reads as empty text or 0.
    void loadSession(const QDomElement &element, class BreakpointStore &store);

private:
    BreakpointGroupItem *m_group;
    struct TitleFields {
        Path filename;
        int line = -1;
        QString expression;
        bool useHW = false;
        QString hardwareBreakpoint;
        bool made = false;
    } m_titleFields;
};

class BreakpointGroupItem : public BreakpointItem
{
public:
    enum { RTTI = 0x4001 };
    int rtti() const override { return RTTI; }
    void setName(const QString &name) { text = name; }
    QString name() const { return text; }

    bool exceptionGroup = false;
    std::vector<std::unique_ptr<BreakpointListItem>> rows;
};

class BreakpointStore : public QObject, public BreakpointMarks
{
    Q_OBJECT

public:
    // host: the main window's services (null: the installed one).
    explicit BreakpointStore(DebugViewsHost *host = nullptr, QObject *parent = nullptr);
    ~BreakpointStore() override;

    // --- Rows and groups ---
    const std::vector<std::unique_ptr<BreakpointGroupItem>> &groups() const { return m_groups; }
    BreakpointListItem *find(const QString &text) const;
    // The row set on the line (line -1: any of the file's); while debugging, failing that, a
    // code breakpoint set by an expression or address whose address maps to the line.
    BreakpointListItem *find(const Path &file, int line) const;
    BreakpointGroupItem *findGroup(const QString &name) const;
    BreakpointGroupItem *createGroup(const QString &name);
    BreakpointGroupItem *defaultGroup();
    BreakpointGroupItem *activeGroup();
    BreakpointGroupItem *activeGroupItem() const { return m_activeGroup; }
    void setActiveGroup(BreakpointGroupItem *group);
    // Deletes the group with its rows (no debugger call); forgets it as active or default.
    void deleteGroup(BreakpointGroupItem *group);
    // A new row at the end of the group (state 2, not yet applied).
    BreakpointListItem *appendRow(BreakpointGroupItem *group);
    // Every row in list order.
    std::vector<BreakpointListItem *> rows() const;
    bool contains(const BreakpointItem *item) const;

    // --- States ---
    // The row's own state change (see BreakpointListItem's states); may delete the row.
    void rowSetState(BreakpointListItem *row, int state);
    // Tells the editors first (sourceBreakpointStateChanged), then rowSetState.
    void setState(BreakpointListItem *row, int state);
    // Asks the debugger for the row's breakpoint; throws DebuggerBreakpointFailure.
    DebuggerBreakpoint *setBreakpoint(BreakpointListItem *row);
    // Whether the store itself says a row's refusal in the status bar (the hardware's, or the
    // debugger's refusal of a condition), once each time the refusal changes.
    static bool saysRefusal(const QString &reason);
    void updateBreakpoint(BreakpointListItem *row);
    void setAllBreakpointState(int state);
    void setBreakpointGroupState(BreakpointGroupItem *group, int state);

    // --- Operations of the other windows ---
    int getState(const Path &file, int line) const;
    int getState(const Path &file, int line, const QString &text) const;
    bool getInfo(const Path &file, int line, QString &info) const;
    void selectBreakpoint(const Path &file, int line);
    void setBreakpoint(const Path &file, int line, int state);
    void setBreakpoint(const Path &file, int line, const QString &expression, int state);
    void setBreakpoint(const Path &file, int line, const QString &expression);
    void toggleBreakpoint(const Path &file, int line);
    void editorLinesChanged(const Path &file, int line, int delta);

    // --- The main window's debugger phases ---
    // Applies every row again, hardware units first; the number of breakpoint rows left in
    // state 2 (summed over the passes: only tested against 0).
    int check();
    void update();
    void updateExceptions();
    void clearBreakpoints(bool deleteDisassembly);
    void clear();

    void saveSession(QDomDocument &document, QDomElement &element) const;
    void loadSession(QDomDocument &document, QDomElement &element);

    // --- Selection and the window's commands ---
    BreakpointItem *selected() const { return m_selected; }
    void select(BreakpointItem *item);
    void toggleBreakpointEnable();
    void deleteBreakpoint();
    void enableAllBreakpoints() { setAllBreakpointState(BreakpointEnabled); }
    void disableAllBreakpoints() { setAllBreakpointState(BreakpointDisabled); }
    void deleteAllBreakpoints() { setAllBreakpointState(BreakpointNone); }
    void enableBreakpointGroup();
    void disableBreakpointGroup();
    void nextBreakpoint();
    void previousBreakpoint();
    void goToSource();
    void doubleClicked();
    // The visible order: each group followed by its rows.
    std::vector<BreakpointItem *> visibleItems() const;

    bool debugging() const;

    // BreakpointMarks
    int breakpointState(const Path &file, int line) override { return getState(file, line); }
    void setBreakpointState(const Path &file, int line, int state) override { setBreakpoint(file, line, state); }
    void toggleBreakpointAt(const Path &file, int line) override { toggleBreakpoint(file, line); }
    bool breakpointInfo(const Path &file, int line, QString &info) override { return getInfo(file, line, info); }
    void linesChanged(const Path &file, int line, int delta) override { editorLinesChanged(file, line, delta); }
    int expressionBreakpointState(const Path &file, int line, const QString &expression) override
    {
        return getState(file, line, expression);
    }
    void setExpressionBreakpointState(const Path &file, int line, const QString &expression, int state) override
    {
        setBreakpoint(file, line, expression, state);
    }
    // Asks the window to open its expression breakpoint dialog with the expression filled in
    // (expressionRequested): the user confirms or changes it there.
    void addExpressionBreakpoint(const Path &file, int line, const QString &expression) override
    {
        emit expressionRequested(file, line, expression);
    }
    // Selects the line's row and asks the window to edit it (editRequested).
    void editBreakpoint(const Path &file, int line) override;
    bool ownsBreakpoint(DebuggerBreakpoint *breakpoint) override;

    // The main window's services and their debugger (null when none).
    DebugViewsHost *host() const;
    SymbolicDebuggerInterface *debugger() const;

Q_SIGNALS:
    void sourceBreakpointStateChanged(const Path &file, int line);
    // Rows or texts changed: views rebuild.
    void changed();
    // The call stack's marks and the editors' margins should be drawn again.
    void refreshed();
    // A row was selected and should be scrolled into view (null: selection cleared).
    void selectionChanged(BreakpointItem *item);
    // An editor asked to edit the row (the window opens its dialog).
    void editRequested(BreakpointListItem *row);
    // An editor asked for a new expression breakpoint in the context of its line (the window
    // opens its dialog with the expression, possibly empty, filled in).
    void expressionRequested(const Path &file, int line, const QString &expression);
    // Whether the properties of the row should be forgotten (the row went).
    void rowDeleted(BreakpointListItem *row);

private:
    void refresh();
    void deleteRow(BreakpointListItem *row);
    void applyState(BreakpointListItem *row, int state, bool debugging);

    DebugViewsHost *m_host;
    std::vector<std::unique_ptr<BreakpointGroupItem>> m_groups;
    // The debugger's breakpoint taken out (over a probe on the target worker).
    void takeOut(DebuggerBreakpoint *breakpoint);
    // A row's breakpoint made by the target worker (over a probe, or while it is busy), in
    // turn after what is out. What needs the debugger's evaluation (an expression's place, a
    // condition's check) is worked out here first, on the thread where the views evaluate; the
    // worker only plants it and keeps the condition. The row takes the breakpoint (or the
    // refusal as its reason) once it is back, unless it was taken out, disabled or set again
    // meanwhile (each request's ticket). round counts the tries of an evaluation that waited
    // for the worker's reads of the target.
    void setOnWorker(BreakpointListItem *row, int round = 0);
    // The row refused with reason (told at once when it is news, as a refusal).
    void refuse(BreakpointListItem *row, const QString &reason);
    std::map<BreakpointListItem *, unsigned> m_setting;
    unsigned m_settingTickets = 0;
    // The row shows state s (changed is signalled when it or the row's title changed).
    void settle(BreakpointListItem *row, int s);
    BreakpointGroupItem *m_activeGroup = nullptr;
    BreakpointGroupItem *m_defaultGroup = nullptr;
    BreakpointItem *m_selected = nullptr;
};
