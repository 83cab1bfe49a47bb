/*
 * Keeps breakpoint rows in groups and brings them into line with the breakpoints planted in the
 * debugger. Requests from editors, the properties window, sessions and commands reach applyState,
 * which deletes the row, takes its breakpoint out or sets it, and settle then records the outcome.
 * When the target is busy or belongs to a worker, setOnWorker plants the breakpoint later, and a
 * ticket in m_setting tells whether the result is still wanted. check applies the stored states
 * again, and update marks the row that stopped the program. The groups own the rows; other
 * pointers to them are raw and must be dropped before an item is freed.
 */
#include "ide/debugviews/BreakpointStore.h"

#include "foundation/Seams.h"

#include "arm/target/DebuggerBreakpointFailure.h"
#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/BreakpointProperties.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "target/DebuggerBreakpoint.h"
#include "target/TargetReadCache.h"

#include <QDomNode>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

#include <algorithm>

namespace {

// Serves both as the title of a row with neither expression nor file and as the file name by which
// clearBreakpoints recognises disassembly rows.
const QString kDisassembly = QStringLiteral("disassembly");

// Only the exact lower-case word counts, so an attribute missing from a saved session reads as
// false.
bool isTrue(const QString &text) { return text == QLatin1String("true"); }
QString boolText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

QStringList filterBreakpointNames(const QStringList &names, const QString &text)
{
    // The wildcard text becomes a regular expression anchored at the start only, so "Hard" also
    // finds "HardFault". Matching is case-sensitive, and a blank text keeps the whole list.
    const QString pattern = text.trimmed();
    if (pattern.isEmpty())
        return names;
    QString rx = QStringLiteral("\\A");
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*')) {
            rx += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            const int end = pattern.indexOf(QLatin1Char(']'), i + 1);
            // A bracket that is never closed stands for itself: "a[b" looks for names starting
            // with those three characters.
            if (end < 0) {
                rx += QStringLiteral("\\[");
                continue;
            }
            // The set is copied with its ranges intact; a leading "!" becomes "^" and backslashes
            // are doubled so that they stay literal. For example "[!A-C]x?" becomes "\A[^A-C]x."
            // in the finished expression.
            QString set = pattern.mid(i + 1, end - i - 1);
            if (set.startsWith(QLatin1Char('!')))
                set[0] = QLatin1Char('^');
            rx += QLatin1Char('[') + set.replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char(']');
            // Continues at the closing bracket, which the loop's own step then passes.
            i = end;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    // A set the expression engine refuses, such as "[z-a]", makes this invalid, and the result is
    // then an empty list.
    const QRegularExpression re(rx);
    QStringList out;
    for (const QString &n : names)
        if (re.isValid() && re.match(n).hasMatch())
            out << n;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Rows

QString BreakpointListItem::title() const
{
    QString t;
    if (!expression.isEmpty())
        t = expression;
    else if (filename.isEmpty())
        t = kDisassembly;
    else
        t = QStringLiteral("%1, line %2").arg(filename.fileName()).arg(line);
    if (useHW && !hardwareBreakpoint.isEmpty())
        t += QStringLiteral(" - ") + hardwareBreakpoint;
    return t;
}

// Remembers the fields the title was made from and rebuilds it only when one of them differs. True
// means that the visible text changed and not merely a field: moving a row to a file of the same
// name in another folder alters filename but not the title.
bool BreakpointListItem::refreshIfChanged()
{
    TitleFields &t = m_titleFields;
    if (t.made && t.line == line && t.useHW == useHW && t.expression == expression
        && t.hardwareBreakpoint == hardwareBreakpoint && t.filename == filename)
        return false;
    t = {filename, line, expression, useHW, hardwareBreakpoint, true};
    const QString made = title();
    if (made == text)
        return false;
    text = made;
    return true;
}

QString BreakpointListItem::getInfo() const
{
    return breakpoint ? breakpoint->getDescription() : reason;
}

QString BreakpointListItem::getType() const
{
    // These words are what a session file holds and what setType reads back, so changing one loses
    // the type of rows already saved.
    switch (type) {
    case 0: return QStringLiteral("Breakpoint");
    case 1: return QStringLiteral("Exception");
    default: return {};
    }
}

void BreakpointListItem::setType(const QString &text)
{
    // Any other text, including that of a missing attribute, leaves the type as it was.
    if (text == QLatin1String("Breakpoint"))
        type = 0;
    else if (text == QLatin1String("Exception"))
        type = 1;
}

QString BreakpointListItem::group() const
{
    return m_group ? m_group->text : QString();
}

bool BreakpointListItem::isEqual(const Path &file, int l) const
{
    // Line -1 stands for any line of the file.
    return filename == file && (l == -1 || l == line);
}

void BreakpointListItem::saveSession(QDomDocument &document, QDomElement &element) const
{
    QDomElement e = document.createElement(QStringLiteral("BreakpointListItem"));
    e.setAttribute(QStringLiteral("counter"), QString::number(counter));
    // Rows are saved flat, and the group's name on each is what loadSession rebuilds the groups
    // from.
    e.setAttribute(QStringLiteral("group"), group());
    e.setAttribute(QStringLiteral("type"), getType());
    e.setAttribute(QStringLiteral("state"), QString::number(state));
    e.setAttribute(QStringLiteral("expression"), expression);
    // An exception row is identified by its expression, so the fields of a source breakpoint are
    // left out for it.
    if (type != 1) {
        e.setAttribute(QStringLiteral("filename"), filename.osPathQString());
        e.setAttribute(QStringLiteral("line"), QString::number(line));
        e.setAttribute(QStringLiteral("useHWbreakpoint"), boolText(useHW));
        e.setAttribute(QStringLiteral("hardwareBreakpoint"), hardwareBreakpoint);
        e.setAttribute(QStringLiteral("isFunctionBreakpoint"), boolText(isFunctionBreakpoint));
        e.setAttribute(QStringLiteral("trigger"), trigger);
        e.setAttribute(QStringLiteral("action"), action);
        if (!condition.isEmpty())
            e.setAttribute(QStringLiteral("condition"), condition);
    }
    element.appendChild(e);
}

void BreakpointListItem::loadSession(const QDomElement &e, BreakpointStore &store)
{
    // A missing or malformed number reads as 0.
    counter = e.attribute(QStringLiteral("counter")).toUInt();
    setType(e.attribute(QStringLiteral("type")));
    const int s = int(e.attribute(QStringLiteral("state")).toUInt());
    // The rest first, so that a state applied while debugging sets the breakpoint read here.
    expression = e.attribute(QStringLiteral("expression"));
    trigger = e.attribute(QStringLiteral("trigger"));
    if (trigger == QLatin1String("Default"))
        trigger.clear();
    action = e.attribute(QStringLiteral("action"));
    condition = e.attribute(QStringLiteral("condition"));
    filename = Path(e.attribute(QStringLiteral("filename")));
    // Signed: disassembly rows are saved with line -1.
    line = e.attribute(QStringLiteral("line")).toInt();
    useHW = isTrue(e.attribute(QStringLiteral("useHWbreakpoint")));
    isFunctionBreakpoint = isTrue(e.attribute(QStringLiteral("isFunctionBreakpoint")));
    hardwareBreakpoint = e.attribute(QStringLiteral("hardwareBreakpoint"));
    // Last on purpose: while debugging this can plant the breakpoint from the fields above, and
    // with BreakpointNone it can free the row, so nothing may touch the row afterwards. The caller
    // asks contains() before using it again.
    store.rowSetState(this, s);
}

// ---------------------------------------------------------------------------------------------
// The store

BreakpointStore::BreakpointStore(DebugViewsHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    // A new store thus starts with its "Breakpoints" group present and active.
    setActiveGroup(defaultGroup());
}

BreakpointStore::~BreakpointStore()
{
    // Only this store's own registration is withdrawn; another store registered since then stays.
    if (breakpointMarks() == this)
        setBreakpointMarks(nullptr);
}

DebugViewsHost *BreakpointStore::host() const
{
    return m_host ? m_host : debugViewsHostInstance();
}

SymbolicDebuggerInterface *BreakpointStore::debugger() const
{
    return host()->debugger();
}

bool BreakpointStore::debugging() const
{
    // Both parts matter: callers use debugger() without a null check once this has returned true.
    const int s = host()->state();
    return (s == DebugViewsHost::Running || s == DebugViewsHost::Stopped) && debugger();
}

void BreakpointStore::refresh()
{
    Q_EMIT refreshed();
}

std::vector<BreakpointListItem *> BreakpointStore::rows() const
{
    // A snapshot of raw pointers. Loops that may delete rows walk this copy instead of the groups'
    // own vectors, and a pointer in it is dead once its row has been deleted.
    std::vector<BreakpointListItem *> all;
    for (const auto &g : m_groups)
        for (const auto &r : g->rows)
            all.push_back(r.get());
    return all;
}

std::vector<BreakpointItem *> BreakpointStore::visibleItems() const
{
    // Each group comes directly before its rows; previousBreakpoint steps backwards through this
    // order.
    std::vector<BreakpointItem *> all;
    for (const auto &g : m_groups) {
        all.push_back(g.get());
        for (const auto &r : g->rows)
            all.push_back(r.get());
    }
    return all;
}

bool BreakpointStore::contains(const BreakpointItem *item) const
{
    // Compares addresses and never reads through item, so it may be asked about a pointer whose
    // object has been freed.
    for (const auto &g : m_groups) {
        if (g.get() == item)
            return true;
        for (const auto &r : g->rows)
            if (r.get() == item)
                return true;
    }
    return false;
}

BreakpointListItem *BreakpointStore::find(const QString &text) const
{
    for (const auto &g : m_groups)
        for (const auto &r : g->rows)
            if (r->text == text)
                return r.get();
    return nullptr;
}

BreakpointListItem *BreakpointStore::find(const Path &file, int line) const
{
    // A direct match on file and line comes first and also finds rows that are disabled or not
    // planted. Line -1 takes the first row of the file, and the address lookup below is then
    // skipped.
    for (const auto &g : m_groups)
        for (const auto &r : g->rows)
            if (r->filename == file && (line == -1 || r->line == line))
                return r.get();
    if (!debugging() || line < 1)
        return nullptr;
    // A line's own row is on that line only, though other lines' code may start at its
    // address; a code breakpoint set by an expression or address is on the line its address
    // maps to.
    for (const auto &g : m_groups)
        for (const auto &r : g->rows) {
            // Leaves out rows already judged by their own line, rows not planted, exceptions, and
            // those whose trigger is something other than "Execute".
            if (r->expression.isEmpty() || !r->breakpoint || r->isException()
                || (!r->trigger.isEmpty() && r->trigger != QLatin1String("Execute")))
                continue;
            Path mapped;
            if (debugger()->breakpointLine(r->breakpoint, mapped) == line && mapped == file)
                return r.get();
        }
    return nullptr;
}

bool BreakpointStore::ownsBreakpoint(DebuggerBreakpoint *breakpoint)
{
    for (const auto &g : m_groups)
        for (const auto &r : g->rows)
            if (r->breakpoint == breakpoint)
                return true;
    return false;
}

BreakpointGroupItem *BreakpointStore::findGroup(const QString &name) const
{
    for (const auto &g : m_groups)
        if (g->text == name)
            return g.get();
    return nullptr;
}

BreakpointGroupItem *BreakpointStore::createGroup(const QString &name)
{
    // A name is made only once, so findGroup has at most one answer and loading rows of an
    // existing group adds to it.
    if (BreakpointGroupItem *g = findGroup(name))
        return g;
    auto g = std::make_unique<BreakpointGroupItem>();
    g->setName(name);
    // Taken before ownership moves into the vector; the group's address does not change with that.
    BreakpointGroupItem *made = g.get();
    // Exception groups sort after the ordinary ones.
    auto at = std::find_if(m_groups.begin(), m_groups.end(), [](const auto &x) { return x->exceptionGroup; });
    m_groups.insert(at, std::move(g));
    Q_EMIT changed();
    return made;
}

BreakpointGroupItem *BreakpointStore::defaultGroup()
{
    if (!m_defaultGroup) {
        // createGroup hands back a group already bearing this name, so after a session load the
        // loaded "Breakpoints" group becomes the default instead of a second one.
        m_defaultGroup = createGroup(QStringLiteral("Breakpoints"));
        setActiveGroup(m_defaultGroup);
    }
    return m_defaultGroup;
}

BreakpointGroupItem *BreakpointStore::activeGroup()
{
    if (!m_activeGroup)
        setActiveGroup(defaultGroup());
    return m_activeGroup;
}

void BreakpointStore::setActiveGroup(BreakpointGroupItem *group)
{
    // The old pointer is looked for before it is written through, in case that group is no longer
    // held.
    if (m_activeGroup && contains(m_activeGroup))
        m_activeGroup->bold = false;
    m_activeGroup = group;
    if (group)
        group->bold = true;
    Q_EMIT changed();
}

void BreakpointStore::deleteGroup(BreakpointGroupItem *group)
{
    auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const auto &g) { return g.get() == group; });
    if (it == m_groups.end())
        return;
    // The store's raw pointers to the group or its rows are dropped before anything is freed.
    // activeGroup() and defaultGroup() make or find a replacement when next asked.
    if (m_activeGroup == group)
        m_activeGroup = nullptr;
    if (m_defaultGroup == group)
        m_defaultGroup = nullptr;
    if (m_selected && (m_selected == group || (m_selected->rtti() == BreakpointListItem::RTTI
                                               && static_cast<BreakpointListItem *>(m_selected)->groupItem() == group)))
        m_selected = nullptr;
    for (const auto &r : group->rows) {
        // Without its entry a breakpoint still being made for the row counts as unwanted, and the
        // worker's result is taken out again. rowDeleted goes out while the row still exists, so
        // receivers can read it.
        m_setting.erase(r.get());
        Q_EMIT rowDeleted(r.get());
    }
    m_groups.erase(it);
    Q_EMIT changed();
}

BreakpointListItem *BreakpointStore::appendRow(BreakpointGroupItem *group)
{
    // The row starts without a place or state of its own. Callers fill its fields first and set
    // the state afterwards, since setting it can plant the breakpoint at once.
    group->rows.push_back(std::make_unique<BreakpointListItem>(group));
    BreakpointListItem *row = group->rows.back().get();
    row->refresh();
    return row;
}

void BreakpointStore::deleteRow(BreakpointListItem *row)
{
    BreakpointGroupItem *g = row->groupItem();
    if (m_selected == row)
        m_selected = nullptr;
    // The order counts: a pending result is disowned, receivers are told while the row is alive,
    // and then it is freed. The caller's pointer is dead on return.
    m_setting.erase(row);
    Q_EMIT rowDeleted(row);
    auto it = std::find_if(g->rows.begin(), g->rows.end(), [&](const auto &r) { return r.get() == row; });
    if (it != g->rows.end())
        g->rows.erase(it);
    Q_EMIT changed();
}

void BreakpointStore::select(BreakpointItem *item)
{
    m_selected = item;
    Q_EMIT selectionChanged(item);
}

// ---------------------------------------------------------------------------------------------
// States

DebuggerBreakpoint *BreakpointStore::setBreakpoint(BreakpointListItem *row)
{
    // Makes the debugger's breakpoint from the row's fields on the calling thread. Null means no
    // debugger or a row with no place; a refusal arrives as DebuggerBreakpointFailure, which
    // applyState turns into the row's reason.
    SymbolicDebuggerInterface *d = debugger();
    if (!d)
        return nullptr;
    DebuggerBreakpoint *made = nullptr;
    // The expression is tried first, and the row's file and line then serve only as the context it
    // is evaluated in.
    if (!row->expression.isEmpty()) {
        ExpressionContext context;
        context.frame = host()->selectedFrame();
        context.file = row->filename;
        context.line = row->line;
        made = d->setBreakpoint(context, row->expression, row->trigger, int(row->counter), row->useHW, false,
                                row->action, row->hardwareBreakpoint);
    } else if (row->filename.isEmpty()) {
        return nullptr;
    } else {
        made = d->setBreakpoint(QString(), row->filename, row->line, int(row->counter), row->useHW, false,
                                row->action, row->hardwareBreakpoint);
    }
    if (made && !row->condition.trimmed().isEmpty()) {
        // A condition the debugger refuses leaves no breakpoint behind: one that stopped at
        // every hit would be worse than none.
        try {
            d->setBreakpointCondition(made, row->condition);
        } catch (const DebuggerBreakpointFailure &) {
            d->clearBreakpoint(made);
            throw;
        }
    }
    if (made)
        row->permanent = made->isPermanent();
    return made;
}

bool BreakpointStore::saysRefusal(const QString &reason)
{
    // Recognises refusals by the opening words of the debugger's message. If that wording changes,
    // the store stops announcing them, and setPropertyValue, which skips those recognised here,
    // reports them after an edit instead.
    return reason.startsWith(QLatin1String("no hardware breakpoint left"))
           || reason.startsWith(QLatin1String("Error in the breakpoint condition"));
}

void BreakpointStore::rowSetState(BreakpointListItem *row, int s)
{
    applyState(row, s, debugging());
}

void BreakpointStore::applyState(BreakpointListItem *row, int s, bool debugging)
{
    // The requested state and the recorded one can differ: Enabled and Invalid both mean "try to
    // set it", and the attempt decides which is stored. Outside a session only the state is
    // recorded, except that BreakpointNone deletes the row. After BreakpointNone the caller must
    // take the row as freed.
    SymbolicDebuggerInterface *d = debugging ? debugger() : nullptr;
    if (debugging) {
        if (s == BreakpointNone || s == BreakpointDisabled)
            m_setting.erase(row); // one being set goes again once made
        if (s == BreakpointNone) {
            // Exception rows mirror what the debugger offers, so they are not deleted during a
            // session.
            if (row->isException())
                return;
            if (row->breakpoint) {
                takeOut(row->breakpoint);
                row->breakpoint = nullptr;
            }
            deleteRow(row);
            return;
        }
        if (s == BreakpointDisabled) {
            if (row->breakpoint) {
                takeOut(row->breakpoint);
                row->breakpoint = nullptr;
            } else if (row->isException()) {
                d->setExceptionEnabled(row->expression, false);
            }
            // Enabled again, a refusal is news again.
            row->reason.clear();
        } else if (s == BreakpointEnabled || s == BreakpointInvalid) {
            if (row->isException()) {
                d->setExceptionEnabled(row->expression, true);
            } else {
                bool failed = false;
                // A request already under way will settle the row itself; going on would plant a
                // second breakpoint for it.
                if (!row->breakpoint && m_setting.count(row))
                    return; // on its way
                // Over a probe a breakpoint is made by the target worker, in turn after what
                // is out there (a breakpoint taken out, a poll): planting it while the program
                // runs waits on the probe. So is one while the worker is busy (the target is
                // the worker's until what is out is back).
                if (!row->breakpoint && (!row->expression.isEmpty() || !row->filename.isEmpty())
                    && (host()->targetBusy() || host()->targetOnWorker())) {
                    // Returns before anything is planted, so the state is left alone here and
                    // settled when the worker's result comes back.
                    setOnWorker(row);
                    return;
                }
                if (!row->breakpoint) {
                    try {
                        row->breakpoint = setBreakpoint(row);
                    } catch (const DebuggerBreakpointFailure &e) {
                        const QString before = row->reason;
                        row->reason = e.message();
                        row->breakpoint = nullptr;
                        failed = true;
                        // The hardware's refusal, or a condition the debugger refuses, is news
                        // to the user: the row stays, not planted (its Info says why), and the
                        // status bar says so at once. The store retries the row at each
                        // check while the program runs: the same refusal again is no news.
                        if (row->reason != before && saysRefusal(row->reason))
                            host()->showError(QStringLiteral("%1: %2").arg(row->title(), row->reason));
                    }
                }
                // Also reached when nothing was thrown yet nothing was made, as for a row with
                // neither expression nor file: it ends up invalid without a reason.
                if (!failed)
                    row->reason.clear();
                // The outcome replaces the request. An Enabled row that is refused becomes
                // Invalid, and an Invalid one that can now be set becomes Enabled.
                s = row->breakpoint ? BreakpointEnabled : BreakpointInvalid;
            }
        }
    } else if (s == BreakpointNone) {
        deleteRow(row);
        return;
    }
    settle(row, s);
}

void BreakpointStore::settle(BreakpointListItem *row, int s)
{
    // Called before the test so that the title is brought up to date even when the state differs
    // as well. check() comes through here for row after row, and changed() is sent only when
    // something visible moved.
    const bool retitled = row->refreshIfChanged();
    if (row->state != s || retitled) {
        row->state = s;
        Q_EMIT changed();
    }
}

void BreakpointStore::refuse(BreakpointListItem *row, const QString &reason)
{
    // Compared with the new reason so that a retry refused for the same cause stays quiet. The
    // caller still has to settle the row's state.
    const QString before = row->reason;
    row->reason = reason;
    row->breakpoint = nullptr;
    if (row->reason != before && saysRefusal(row->reason))
        host()->showError(QStringLiteral("%1: %2").arg(row->title(), row->reason));
}

void BreakpointStore::setOnWorker(BreakpointListItem *row, int round)
{
    SymbolicDebuggerInterface *d = debugger();
    // The fields are copied because the worker runs later, when the row may have been edited or
    // freed; the work itself does not touch the row.
    const Path file = row->filename;
    const int line = row->line;
    const int count = int(row->counter);
    const bool hardware = row->useHW;
    const QString action = row->action;
    const QString unit = row->hardwareBreakpoint;
    const QString condition = row->condition.trimmed();
    const bool onExpression = !row->expression.isEmpty();
    const unsigned ticket = ++m_settingTickets;
    // The newest ticket wins. Say a row is sent out with ticket 5, disabled, which erases the
    // entry, and enabled again with ticket 6: when 5 comes back the entry holds 6, so that
    // breakpoint is taken out, and 6 decides the row.
    m_setting[row] = ticket;
    // What the debugger evaluates is worked out here: the expression's place, the condition's
    // check. The line's code is looked up here first as well (what the lookup builds of the
    // debug information is then built on this thread).
    auto plan = std::make_shared<SymbolicDebuggerInterface::BreakpointPlan>();
    bool readsWanted = false;
    try {
        if (onExpression) {
            ExpressionContext context;
            context.frame = host()->selectedFrame();
            context.file = file;
            context.line = line;
            *plan = d->planBreakpoint(context, row->expression, row->trigger);
        } else {
            DebuggerBreakpoint *existing = nullptr;
            // The answer is not used; the call is made for what the lookup builds.
            d->canBreakAt(QString(), file, line, existing);
        }
        if (!condition.isEmpty()) {
            // An expression's condition is checked at the places worked out for it.
            const QString error = onExpression ? d->breakpointConditionError(*plan, condition)
                                               : d->breakpointConditionError(QString(), file, line, condition);
            // Thrown so that a refused condition takes the same way out as a refused expression,
            // before anything is planted.
            if (!error.isEmpty())
                throw DebuggerBreakpointFailure(error);
        }
    } catch (const TargetReadPending &) {
        // The evaluation reads what the worker has not read for this thread yet: asked again
        // once the worker has had its turn (a few rounds at most).
        readsWanted = true;
    } catch (const DebuggerBreakpointFailure &e) {
        // Removed before the refusal is recorded: a leftover entry would make applyState believe
        // the row is still on its way, and check() would not try it again.
        m_setting.erase(row);
        refuse(row, e.message());
        settle(row, BreakpointInvalid);
        refresh();
        return;
    } catch (const HException &e) {
        // A line's lookup failing here leaves the worker's making to say why.
        if (onExpression) {
            m_setting.erase(row);
            refuse(row, e.message());
            settle(row, BreakpointInvalid);
            refresh();
            return;
        }
    }
    if (readsWanted) {
        // Ends the retries, since an expression could want further memory after each read. The row
        // becomes invalid with this reason instead of circling through the event loop.
        if (round >= 8) {
            m_setting.erase(row);
            refuse(row, QStringLiteral("the breakpoint's expression needs more of the target's memory than can be read for it"));
            settle(row, BreakpointInvalid);
            refresh();
            return;
        }
        // The views' fetch of what was wanted is asked for on the event loop (it was queued
        // when the read was first wanted) and takes the worker in its turn: the row is tried
        // again once that turn is over and the worker is idle.
        const auto again = [this, row, ticket, round, d] {
            // The row may have been freed while this waited. Until it is found among the live
            // rows, its pointer serves only as a key and is not followed.
            const auto it = m_setting.find(row);
            if (it == m_setting.end() || it->second != ticket)
                return;
            // Cleared here because the next attempt enters a ticket of its own.
            m_setting.erase(it);
            const std::vector<BreakpointListItem *> live = rows();
            // The order of the tests matters: row->breakpoint is read only once the row is known
            // to be alive.
            if (std::find(live.begin(), live.end(), row) == live.end() || !debugging() || debugger() != d
                || row->breakpoint)
                return;
            setOnWorker(row, round + 1);
        };
        QTimer::singleShot(0, this, [this, again] { host()->whenTargetIdle(this, again); });
        return;
    }
    // Shared by the work and its completion, so it lasts as long as either needs it. It stays null
    // if the work fails before a breakpoint is made.
    auto made = std::make_shared<DebuggerBreakpoint *>(nullptr);
    host()->accessTarget(
        this,
        [d, made, plan, onExpression, file, line, count, hardware, action, unit, condition] {
            *made = onExpression ? d->plantBreakpoint(*plan, count, hardware, false, action)
                                 : d->setBreakpoint(QString(), file, line, count, hardware, false, action, unit);
            // The condition was checked above, before the work was handed over, so here it is only
            // attached.
            if (*made && !condition.isEmpty())
                d->setCheckedBreakpointCondition(*made, condition);
        },
        [this, row, ticket, made, d](const QString &error) {
            // The completion first finds out whether anyone still wants the result, and only then
            // touches the row. Its entry is removed only when it carries this ticket, so a newer
            // request keeps its own.
            const auto it = m_setting.find(row);
            const bool wanted = it != m_setting.end() && it->second == ticket;
            if (wanted)
                m_setting.erase(it);
            const std::vector<BreakpointListItem *> live = rows();
            const bool alive = std::find(live.begin(), live.end(), row) != live.end();
            // A breakpoint nobody wants is cleared only in the session that made it; with another
            // debugger, or none, the pointer means nothing and is left alone.
            if (!wanted || !alive || !debugging() || debugger() != d || row->breakpoint) {
                // Taken out, disabled or gone meanwhile, or the session it was made for is over.
                if (*made && debugging() && debugger() == d)
                    takeOut(*made);
                return;
            }
            // Stored first, because refuse() below sets it back to null on an error, and the final
            // state is read from this pointer.
            row->breakpoint = *made;
            if (error.isEmpty())
                row->reason.clear();
            else
                refuse(row, error);
            if (row->breakpoint)
                row->permanent = row->breakpoint->isPermanent();
            settle(row, row->breakpoint ? BreakpointEnabled : BreakpointInvalid);
            refresh();
        });
}

void BreakpointStore::setState(BreakpointListItem *row, int state)
{
    // Sent before the change because BreakpointNone can free the row, after which its file and
    // line could not be read. Receivers therefore still see the old state at this moment.
    Q_EMIT sourceBreakpointStateChanged(row->filename, row->line);
    rowSetState(row, state);
    if (state == BreakpointNone)
        host()->clearProperties(breakpointPropertiesKey());
}

void BreakpointStore::updateBreakpoint(BreakpointListItem *row)
{
    // A planted breakpoint keeps the settings it was made with, so an edit needs it taken out and
    // set anew. check() does the setting, going through all rows so that claims on hardware units
    // keep their order.
    if (debugging() && row->breakpoint) {
        takeOut(row->breakpoint);
        row->breakpoint = nullptr;
    }
    check();
}

void BreakpointStore::takeOut(DebuggerBreakpoint *breakpoint)
{
    // Over a probe the core's breakpoint is taken out on the target worker (a software one
    // puts the program's instruction back), in turn with the other target operations.
    SymbolicDebuggerInterface *d = debugger();
    // The work may run later than this call, so it captures the debugger and the breakpoint and
    // not the row. Callers drop the row's pointer straight away.
    host()->runOnTarget([d, breakpoint] { d->clearBreakpoint(breakpoint); });
}

void BreakpointStore::setAllBreakpointState(int state)
{
    // rows() is a copy, so BreakpointNone may delete rows while the loop runs.
    for (BreakpointListItem *r : rows())
        setState(r, state);
    refresh();
}

void BreakpointStore::setBreakpointGroupState(BreakpointGroupItem *group, int state)
{
    // Rows may go (state 1): walk a copy.
    std::vector<BreakpointListItem *> list;
    for (const auto &r : group->rows)
        list.push_back(r.get());
    for (BreakpointListItem *r : list)
        setState(r, state);
    refresh();
}

// ---------------------------------------------------------------------------------------------
// Other windows

int BreakpointStore::getState(const Path &file, int line) const
{
    BreakpointListItem *row = find(file, line);
    return row ? row->state : BreakpointNone;
}

int BreakpointStore::getState(const Path &, int, const QString &text) const
{
    // Looked up by title alone; the file and line are ignored.
    BreakpointListItem *row = find(text);
    return row ? row->state : BreakpointNone;
}

bool BreakpointStore::getInfo(const Path &file, int line, QString &info) const
{
    BreakpointListItem *row = find(file, line);
    if (!row)
        return false;
    info = row->getInfo();
    return true;
}

void BreakpointStore::selectBreakpoint(const Path &file, int line)
{
    if (BreakpointListItem *row = find(file, line))
        select(row);
}

void BreakpointStore::setBreakpoint(const Path &file, int line, int state)
{
    // An existing row takes whatever state is asked for. A new one is made only for Enabled, so
    // disabling or clearing a line without a breakpoint adds nothing.
    if (BreakpointListItem *row = find(file, line)) {
        setState(row, state);
        check();
    } else if (state == BreakpointEnabled) {
        BreakpointListItem *r = appendRow(activeGroup());
        r->filename = file;
        r->line = line;
        // Comes after the file and line are filled in, because during a session this plants the
        // breakpoint immediately.
        setState(r, BreakpointEnabled);
        if (contains(r))
            select(r);
    }
    refresh();
}

void BreakpointStore::setBreakpoint(const Path &file, int line, const QString &expression, int state)
{
    // The expression is compared with row titles, so it finds a row whose title is exactly that
    // text.
    if (BreakpointListItem *row = find(expression)) {
        setState(row, state);
        check();
    } else if (state == BreakpointEnabled) {
        BreakpointListItem *r = appendRow(activeGroup());
        r->filename = file;
        r->line = line;
        r->expression = expression;
        setState(r, BreakpointEnabled);
        if (contains(r))
            select(r);
    }
    refresh();
}

void BreakpointStore::setBreakpoint(const Path &file, int line, const QString &expression)
{
    // Adds a row without looking for an equal one, unlike the overload that takes a state.
    BreakpointListItem *r = appendRow(activeGroup());
    r->filename = file;
    r->line = line;
    r->expression = expression;
    setState(r, BreakpointEnabled);
    if (contains(r))
        select(r);
}

void BreakpointStore::editBreakpoint(const Path &file, int line)
{
    if (BreakpointListItem *row = find(file, line)) {
        select(row);
        emit editRequested(row);
    }
}

void BreakpointStore::toggleBreakpoint(const Path &file, int line)
{
    // A row found here is removed whatever its state, so toggling a disabled breakpoint clears it
    // and does not enable it.
    if (BreakpointListItem *row = find(file, line))
        setState(row, BreakpointNone);
    else
        setBreakpoint(file, line, BreakpointEnabled);
    refresh();
}

void BreakpointStore::editorLinesChanged(const Path &file, int line, int delta)
{
    // Keeps rows on their text when lines are inserted at, or removed from, the given line.
    // Inserting 2 lines at 10 moves a row on 10 to 12 and leaves one on 9. Removing 3 lines at 10
    // deletes the rows on 10 to 12 and moves one on 20 to 17.
    bool any = false;
    if (delta > 0) {
        for (BreakpointListItem *r : rows())
            if (r->filename == file && r->line >= line) {
                r->line += delta;
                r->refresh();
                any = true;
            }
    } else {
        const int count = -delta;
        std::vector<BreakpointListItem *> gone;
        for (BreakpointListItem *r : rows()) {
            if (!(r->filename == file) || r->line < line)
                continue;
            if (r->line < line + count) {
                // Not counted in any, because deleteRow sends changed() itself.
                gone.push_back(r);
            } else if (count > 0) {
                r->line -= count;
                r->refresh();
                any = true;
            }
        }
        // The debugger is not asked: the lines' code is gone with the edit.
        for (BreakpointListItem *r : gone)
            deleteRow(r);
    }
    if (any)
        Q_EMIT changed();
}

// ---------------------------------------------------------------------------------------------
// Debugger phases

int BreakpointStore::check()
{
    int count = 0;
    // Asked once, so that the whole pass works from one answer.
    const bool on = debugging();
    // Rows naming a hardware unit claim it first, then rows taking any unit, then the rest.
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto &g : m_groups) {
            // setState may delete rows only for state 1, which is never stored: indices are
            // stable here.
            for (size_t i = 0; i < g->rows.size(); ++i) {
                BreakpointListItem *r = g->rows[i].get();
                const bool named = !r->hardwareBreakpoint.isEmpty();
                // Hardware units are limited, and a row content with any unit could take the one
                // another row names. A row with useHW and a unit goes in pass 0, useHW alone in
                // pass 1, and the rest in pass 2, including a row that names a unit while useHW is
                // off.
                const int rowPass = r->useHW ? (named ? 0 : 1) : 2;
                if (rowPass != pass)
                    continue;
                if (r->state != BreakpointNone)
                    applyState(r, r->state, on);
                // Read after the state was applied, so a row refused just now is not counted.
                if (!r->isException() && r->state == BreakpointEnabled)
                    ++count;
            }
        }
    }
    refresh();
    return count;
}

void BreakpointStore::update()
{
    // The selection follows the stop: it ends on the row that was hit, or on nothing when no row
    // matches.
    m_selected = nullptr;
    for (BreakpointListItem *r : rows()) {
        r->matched = false;
        r->refresh();
    }
    BreakpointListItem *hit = nullptr;
    if (debugging()) {
        const std::set<DebuggerBreakpoint *> matched = debugger()->lastMatchedBreakpoints();
        // Only the first breakpoint of the set is used, so at most one row is marked. An exception
        // is considered only when there is no such breakpoint.
        if (!matched.empty() && *matched.begin()) {
            for (BreakpointListItem *r : rows())
                if (r->breakpoint == *matched.begin()) {
                    hit = r;
                    break;
                }
        } else {
            const QString exception = debugger()->lastMatchedException();
            if (!exception.isEmpty())
                for (const auto &g : m_groups) {
                    if (!g->exceptionGroup)
                        continue;
                    for (const auto &r : g->rows)
                        if (r->expression == exception) {
                            hit = r.get();
                            break;
                        }
                    // The break above leaves only the loop over the rows; this one ends the search
                    // through the groups.
                    if (hit)
                        break;
                }
        }
    }
    if (hit) {
        hit->matched = true;
        hit->refresh();
    }
    Q_EMIT changed();
    select(hit);
}

void BreakpointStore::updateExceptions()
{
    SymbolicDebuggerInterface *d = debugger();
    // Without a debugger the list is empty, and every exception group is then removed as stale.
    const QStringList classes = d ? d->getExceptionClasses() : QStringList();
    // Collected first because deleteGroup erases from the vector that would otherwise be walked.
    std::vector<BreakpointGroupItem *> stale;
    for (const auto &g : m_groups)
        if (g->exceptionGroup && !classes.contains(g->text))
            stale.push_back(g.get());
    for (BreakpointGroupItem *g : stale)
        deleteGroup(g);
    for (int i = 0; i < classes.size(); ++i) {
        BreakpointGroupItem *g = findGroup(classes[i]);
        if (!g) {
            g = createGroup(classes[i]);
            // Made as an exception group: move it among the exception groups at the end.
            auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const auto &x) { return x.get() == g; });
            // Ownership is lifted out before the slot is erased, so the group survives and g stays
            // valid. createGroup had placed it before the exception groups, as its flag was not
            // yet set.
            auto owned = std::move(*it);
            m_groups.erase(it);
            owned->exceptionGroup = true;
            m_groups.push_back(std::move(owned));
        }
        // Also covers a group that already existed under the class's name without being marked as
        // an exception group.
        g->exceptionGroup = true;
        // A group that has rows keeps them with the states they hold; the debugger's defaults fill
        // only an empty one.
        if (!g->rows.empty())
            continue;
        // The debugger knows a class by its position in the list it returned, so i must index that
        // same list.
        const QList<QPair<QString, bool>> types = d->getExceptionTypes(unsigned(i));
        for (const auto &[name, enabled] : types) {
            BreakpointListItem *r = appendRow(g);
            r->expression = name;
            // Set before the state is applied, so that the row is switched as an exception and not
            // planted as an expression breakpoint.
            r->type = 1;
            rowSetState(r, enabled ? BreakpointEnabled : BreakpointDisabled);
            r->refresh();
        }
    }
    Q_EMIT changed();
}

void BreakpointStore::clearBreakpoints(bool deleteDisassembly)
{
    std::vector<BreakpointListItem *> gone;
    for (BreakpointListItem *r : rows()) {
        if (deleteDisassembly && r->filename == Path(kDisassembly)) {
            gone.push_back(r);
            continue;
        }
        // The pointer is forgotten without asking the debugger to clear anything. The row keeps
        // its state, so an enabled one is set again when check() runs in the next session.
        r->breakpoint = nullptr;
        r->matched = false;
        // The next session asks the debugger afresh and says its refusals again.
        r->reason.clear();
        r->refresh();
    }
    for (BreakpointListItem *r : gone)
        deleteRow(r);
    Q_EMIT changed();
}

void BreakpointStore::clear()
{
    // Receivers hear of every row before the first one is freed.
    for (BreakpointListItem *r : rows())
        Q_EMIT rowDeleted(r);
    m_groups.clear();
    // No group is left now; the next call of activeGroup() or defaultGroup() makes "Breakpoints"
    // again.
    m_activeGroup = nullptr;
    m_defaultGroup = nullptr;
    m_selected = nullptr;
    Q_EMIT changed();
}

void BreakpointStore::saveSession(QDomDocument &document, QDomElement &element) const
{
    // Only rows are written, so a group without rows does not come back when the session is
    // loaded.
    for (BreakpointListItem *r : rows())
        r->saveSession(document, element);
}

void BreakpointStore::loadSession(QDomDocument &, QDomElement &element)
{
    for (QDomElement e = element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Such a row would be deleted as soon as its state was applied.
        if (e.attribute(QStringLiteral("state")).toInt() == BreakpointNone)
            continue;
        const QString groupName = e.attribute(QStringLiteral("group"));
        // The built-in classes are rebuilt from the target by updateExceptions.
        if (groupName == QLatin1String("ARM Exceptions") || groupName == QLatin1String("Cortex-M3 Exceptions"))
            continue;
        BreakpointGroupItem *g = createGroup(groupName);
        // The rows of an exception group come from the debugger, so only the saved state is
        // carried over to the row of the same name. A saved name the group does not have is
        // dropped.
        if (g->exceptionGroup) {
            const QString expression = e.attribute(QStringLiteral("expression"));
            for (const auto &r : g->rows)
                if (r->expression == expression) {
                    rowSetState(r.get(), int(e.attribute(QStringLiteral("state")).toUInt()));
                    break;
                }
            continue;
        }
        BreakpointListItem *r = appendRow(g);
        // Applying the loaded state may have removed the row, hence the lookup before it is
        // refreshed.
        r->loadSession(e, *this);
        if (contains(r))
            r->refresh();
    }
    // Both pointers are dropped so that the default group is found by name among the loaded ones,
    // and the bold marks are cleared so that exactly one group ends up active.
    m_activeGroup = nullptr;
    m_defaultGroup = nullptr;
    for (const auto &g : m_groups)
        g->bold = false;
    setActiveGroup(defaultGroup());
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------------------------
// Commands on the selection

void BreakpointStore::toggleBreakpointEnable()
{
    // The selection may be empty or a group; rtti() has to confirm a row before the cast.
    if (!m_selected || m_selected->rtti() != BreakpointListItem::RTTI)
        return;
    auto *r = static_cast<BreakpointListItem *>(m_selected);
    // An invalid row counts as switched on: toggling disables it, which also ends the retries made
    // by check().
    if (r->state == BreakpointDisabled)
        setState(r, BreakpointEnabled);
    else if (r->state == BreakpointEnabled || r->state == BreakpointInvalid)
        setState(r, BreakpointDisabled);
    check();
    refresh();
}

void BreakpointStore::deleteBreakpoint()
{
    if (!m_selected || m_selected->rtti() != BreakpointListItem::RTTI)
        return;
    auto *r = static_cast<BreakpointListItem *>(m_selected);
    // Exception rows can be disabled but not deleted by this command.
    if (r->isException())
        return;
    setState(r, BreakpointNone);
    // Tries refused rows again, since the deleted breakpoint may have given up a hardware unit
    // that one of them needs.
    check();
    refresh();
}

void BreakpointStore::enableBreakpointGroup()
{
    if (m_selected && m_selected->rtti() == BreakpointGroupItem::RTTI)
        setBreakpointGroupState(static_cast<BreakpointGroupItem *>(m_selected), BreakpointEnabled);
}

void BreakpointStore::disableBreakpointGroup()
{
    if (m_selected && m_selected->rtti() == BreakpointGroupItem::RTTI)
        setBreakpointGroupState(static_cast<BreakpointGroupItem *>(m_selected), BreakpointDisabled);
}

void BreakpointStore::goToSource()
{
    if (!m_selected || m_selected->rtti() != BreakpointListItem::RTTI)
        return;
    auto *r = static_cast<BreakpointListItem *>(m_selected);
    // A row with an expression is not followed to the editor, though it may carry a file and line
    // as its context.
    if (r->expression.isEmpty() && !r->filename.isEmpty() && r->line != 0)
        host()->locateTextEditor(Path(r->filename.osPathQString()), 0, r->line);
}

void BreakpointStore::nextBreakpoint()
{
    BreakpointItem *next = nullptr;
    if (m_selected) {
        if (m_selected->rtti() == BreakpointListItem::RTTI) {
            auto *r = static_cast<BreakpointListItem *>(m_selected);
            // From a row the step goes to the next row of the same group, and from a group to the
            // next group.
            const auto &siblings = r->groupItem()->rows;
            for (size_t i = 0; i + 1 < siblings.size(); ++i)
                if (siblings[i].get() == r)
                    next = siblings[i + 1].get();
        } else {
            for (size_t i = 0; i + 1 < m_groups.size(); ++i)
                if (m_groups[i].get() == m_selected)
                    next = m_groups[i + 1].get();
        }
    }
    // The end of either walk returns to the first group. With groups A (a1, a2) and B, starting at
    // a1 gives a2, A, B and then A again.
    if (!next && !m_groups.empty())
        next = m_groups.front().get();
    select(next);
    goToSource();
}

void BreakpointStore::previousBreakpoint()
{
    const std::vector<BreakpointItem *> all = visibleItems();
    BreakpointItem *previous = nullptr;
    // Steps back through groups and rows alike. With A (a1) and B (b1), b1 leads to B, then a1,
    // then A.
    auto it = std::find(all.begin(), all.end(), m_selected);
    if (m_selected && it != all.end() && it != all.begin())
        previous = *(it - 1);
    // Reached from the first item or with nothing selected; both continue at the last item.
    if (!previous && !all.empty())
        previous = all.back();
    select(previous);
    goToSource();
}

void BreakpointStore::doubleClicked()
{
    if (!m_selected || m_selected->rtti() != BreakpointListItem::RTTI)
        return;
    // An exception has no source line to open, so a double click switches it on or off instead.
    if (static_cast<BreakpointListItem *>(m_selected)->isException())
        toggleBreakpointEnable();
    else
        goToSource();
}

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("BreakpointStore::sourceBreakpointStateChanged", "breakpoint marks in the editors",
           "the editors' margins do not show breakpoints set or cleared",
           [] { return seams::isConnected("BreakpointStore::sourceBreakpointStateChanged"); });
