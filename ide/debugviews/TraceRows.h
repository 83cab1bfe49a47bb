// The rows of the trace and execution-count windows, read from the debugger's walks over what
// the target recorded, with their sort orders and the trace window's session element.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <vector>

class SymbolicDebuggerInterface;

struct TraceRow {
    unsigned entry = 0;     // 0 for the first entry the debugger reports
    int tickDifference = 0; // ticks minus the previous entry's; 0 without ticks
    unsigned address = 0;
    QString addressText;
    QString description;
    // "Entry", "Address", "Description", "Ticks".
    QString text(int column) const;
};

struct ExecutionCountRow {
    unsigned count = 0;
    unsigned address = 0;
    QString addressText;
    QString description;
    // "Count", "Address", "Description".
    QString text(int column) const;
};

namespace tracerows {

// The trace in the debugger's order (null debugger: none). At most `limit` entries are read.
std::vector<TraceRow> readTrace(SymbolicDebuggerInterface *debugger, size_t limit = 1u << 20);
std::vector<ExecutionCountRow> readExecutionCounts(SymbolicDebuggerInterface *debugger, size_t limit = 1u << 22);

// Orders: the trace by entry number whatever the column; the counts by count for columns 0
// and 2 and by address for column 1 (unsigned). Negative, 0 or positive.
int compare(const TraceRow &a, const TraceRow &b, int column);
int compare(const ExecutionCountRow &a, const ExecutionCountRow &b, int column);

// The trace window's session child "Trace" with "enabled" "Yes" or "No"; reading keeps `enabled`
// when the child or its attribute is missing.
void saveTraceSession(QDomDocument &document, QDomElement &element, bool enabled);
bool loadTraceSession(const QDomElement &element, bool enabled);

} // namespace tracerows
