/*
 * Drains the debugger's trace and execution-count walks into plain row structs that a view can
 * show and sort. Both readers start a walk with an iterate call, then ask for one record after
 * another until the debugger has no more or the limit is reached. Addresses are normalized and
 * formatted while reading, so the text functions need no debugger later. The compare overloads
 * work on the stored numbers, and the last two functions keep an enabled flag in an XML element.
 */
#include "ide/debugviews/TraceRows.h"

#include "debugger/symdbgif.h"

QString TraceRow::text(int column) const
{
    switch (column) {
    case 0: return QString::number(entry);
    case 1: return addressText;
    case 2: return description;
    case 3: return QString::number(tickDifference);
    default: return {};
    }
}

QString ExecutionCountRow::text(int column) const
{
    switch (column) {
    case 0: return QString::number(count);
    case 1: return addressText;
    case 2: return description;
    default: return {};
    }
}

namespace tracerows {

namespace {
// The simulator reports a Thumb instruction's address with the state bit (bit 0) set; every
// instruction starts at an even address, so the rows show and locate the instruction itself.
// 0xFFFFFFFF, the invalid-PC marker, stays as it is.
unsigned instructionAddress(unsigned address)
{
    // Only bit 0 is cleared: 0x08000101 becomes 0x08000100. The marker is odd itself, so without
    // the test it would turn into 0xFFFFFFFE.
    return address == 0xFFFFFFFFu ? address : address & ~1u;
}
} // namespace

std::vector<TraceRow> readTrace(SymbolicDebuggerInterface *debugger, size_t limit)
{
    std::vector<TraceRow> rows;
    if (!debugger)
        return rows;
    debugger->iterateTrace();
    unsigned address = 0, ticks = 0, previous = 0;
    QString description;
    while (rows.size() < limit) {
        ticks = 0;
        if (!debugger->getTrace(address, ticks, description))
            break;
        TraceRow r;
        r.entry = unsigned(rows.size());
        // Wrapping subtraction: a tick counter that overflowed still gives the step.
        r.tickDifference = previous ? int(ticks - previous) : 0;
        r.address = instructionAddress(address);
        r.addressText = debugger->formatPC(r.address);
        r.description = description;
        rows.push_back(std::move(r));
        // Zero doubles as "no earlier ticks", so the first entry and one that follows a zero count
        // get a difference of 0. Otherwise 0xFFFFFFF0 followed by 0x10 gives 32.
        previous = ticks;
    }
    return rows;
}

std::vector<ExecutionCountRow> readExecutionCounts(SymbolicDebuggerInterface *debugger, size_t limit)
{
    std::vector<ExecutionCountRow> rows;
    if (!debugger)
        return rows;
    debugger->iterateExecutionCount();
    unsigned address = 0, count = 0, third = 0;
    QString description;
    // The limit is tested before the call, so a full list takes no further record from the walk.
    while (rows.size() < limit && debugger->getExecutionCount(address, count, third, description)) {
        ExecutionCountRow r;
        r.count = count;
        r.address = instructionAddress(address);
        r.addressText = debugger->formatPC(r.address);
        r.description = description;
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {
template <typename T> int order(T a, T b)
{
    // Comparing cannot overflow as a subtraction could: 0 against 0xFFFFFFFF gives -1, while their
    // difference as an int would be 1.
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int compare(const TraceRow &a, const TraceRow &b, int)
{
    return order(a.entry, b.entry);
}

int compare(const ExecutionCountRow &a, const ExecutionCountRow &b, int column)
{
    return column == 1 ? order(a.address, b.address) : order(a.count, b.count);
}

void saveTraceSession(QDomDocument &document, QDomElement &element, bool enabled)
{
    QDomElement e = document.createElement(QStringLiteral("Trace"));
    e.setAttribute(QStringLiteral("enabled"), enabled ? QStringLiteral("Yes") : QStringLiteral("No"));
    element.appendChild(e);
}

bool loadTraceSession(const QDomElement &element, bool enabled)
{
    const QDomElement e = element.firstChildElement(QStringLiteral("Trace"));
    if (e.isNull() || !e.hasAttribute(QStringLiteral("enabled")))
        return enabled;
    // The match is exact, so a present attribute with any other text, "yes" included, reads as
    // false.
    return e.attribute(QStringLiteral("enabled")) == QLatin1String("Yes");
}

} // namespace tracerows
