/*
 * Holds the 28 build commands as one constant table and answers questions about it. Three small
 * builder functions fill the rows, one per kind of work, so that a row states the options its kind
 * takes and leaves the rest at the defaults of Command. commands() and findCommand() hand out the
 * table and its rows by reference or pointer, and nothing changes them afterwards. The remaining
 * functions are independent of the table: they turn build options into engine flags and build
 * times into text.
 */
#include "ide/mainwindow/core/BuildCommands.h"

#include "foundation/TextUtils.h"

namespace buildcommands {

namespace {

// The options are positional booleans in the order batch, removeOutputs, force, dependencies,
// children, summaryAsPassed, so a swapped pair in a row still compiles.
constexpr Command build(const char *name, Element element, bool batch, bool removeOutputs, bool force,
                        bool dependencies, bool children, bool summaryAsPassed = false)
{
    Command c{name, element, Work::Build};
    c.batch = batch;
    c.removeOutputs = removeOutputs;
    c.force = force;
    c.dependencies = dependencies;
    c.children = children;
    c.summaryAsPassed = summaryAsPassed;
    return c;
}

constexpr Command clean(const char *name, Element element, bool batch, bool dependencies, bool cleanInformation,
                        const char *groupTitle = nullptr)
{
    // children keeps its default of true, here and in exporting().
    Command c{name, element, Work::Clean};
    c.batch = batch;
    c.dependencies = dependencies;
    c.cleanInformation = cleanInformation;
    // The pointer is stored, not the text, so a title has to outlive the table, as a string
    // literal does.
    c.groupTitle = groupTitle;
    return c;
}

constexpr Command exporting(const char *name, Element element, bool batch)
{
    Command c{name, element, Work::Export};
    c.batch = batch;
    return c;
}

constexpr Element S = Element::Solution, P = Element::ActiveProject, E = Element::Selection;

// Names and order match enabling::buildCommands() row for row, so a change here belongs there too.
// An extra row fails to compile, but a missing one compiles and leaves a last entry with a null
// name.
const std::array<Command, commandCount> table{{
    build("BuildBuildSolution", S, false, false, false, false, true),
    build("BuildRebuildSolution", S, false, true, true, false, true),
    clean("BuildCleanSolution", S, false, false, true),
    build("BuildBatchBuildSolution", S, true, false, false, true, true),
    build("BuildBatchRebuildSolution", S, true, true, true, true, true),
    clean("BuildBatchCleanSolution", S, true, false, false, ""),
    exporting("ExportBatchBuildSolution", S, true),
    build("BuildBuildProject", P, false, false, false, true, true, true),
    build("BuildRebuildProject", P, false, true, true, true, true, true),
    clean("BuildCleanProject", P, false, true, true),
    build("BuildBatchBuildProject", P, true, false, false, true, true),
    build("BuildBatchRebuildProject", P, true, true, true, true, true),
    clean("BuildBatchCleanProject", P, true, true, false, "Batch clean active project"),
    exporting("ExportBatchBuildProject", P, true),
    build("BuildCompile", E, false, false, true, false, true),
    build("BuildLink", E, false, false, true, false, false),
    build("BuildBuildSelection", E, false, false, false, true, true),
    build("BuildRebuildSelection", E, false, true, true, true, true),
    clean("BuildCleanSelection", E, false, true, true),
    exporting("ExportBuildSelection", E, false),
    build("BatchBuildBuildSelection", E, true, false, false, true, true),
    build("BatchBuildRebuildSelection", E, true, true, true, true, true),
    clean("BatchBuildCleanSelection", E, true, true, true),
    exporting("BatchExportBuildSelection", E, true),
    build("BuildBuildSelectionOnly", E, false, false, false, false, true),
    build("BuildRebuildSelectionOnly", E, false, true, true, false, true),
    clean("BuildCleanSelectionOnly", E, false, false, true),
    exporting("ExportBuildSelectionOnly", E, false),
}};

} // namespace

const std::array<Command, commandCount> &commands()
{
    return table;
}

const Command *findCommand(const QString &name)
{
    // The match is exact and case-sensitive. The result points into the table, so the caller must
    // not delete it.
    for (const Command &c : table)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

int buildFlags(bool removeOutputs, bool force, bool children, const BuildSettings &settings)
{
    // BuildLink forces and skips the children, so with default settings it gets 0x02 | 0x08 | 0x10
    // = 0x1A.
    int flags = 0;
    if (removeOutputs)
        flags |= 0x01;
    if (force)
        flags |= 0x02;
    // This bit is inverted: with default settings it is set even for a plain build, which
    // therefore yields 0x08 and not 0.
    if (!settings.showBuildInformation)
        flags |= 0x08;
    if (!children)
        flags |= 0x10;
    if (settings.keepGoingOnError)
        flags |= 0x80;
    return flags;
}

QString millisecondString(unsigned ms)
{
    if (ms <= 999)
        return QStringLiteral("%1 ms").arg(ms);
    // Widening to 64 bits keeps the added 50 from wrapping near the top of unsigned. For 12345 the
    // sum is 12395, less its remainder 95 gives 12300, shown as "12.3 s".
    const quint64 r = quint64(ms) + 50 - (quint64(ms) + 50) % 100;
    // Both digits come from the rounded value, so the carry reaches the seconds: 1960 becomes 2000
    // and reads "2.0 s".
    return QStringLiteral("%1.%2 s").arg(r / 1000).arg((r / 100) % 10);
}

QString performanceString(unsigned ms, unsigned count, const QString &units)
{
    // Stays 0 when ms is 0, which avoids the division. Otherwise 7 items in 2000 ms are 3.5 per
    // second and show as 3.
    long rate = 0;
    if (ms != 0)
        rate = long(static_cast<long double>(count) / (static_cast<long double>(ms) / 1000.0L));
    return qCommaize(rate) + QLatin1Char(' ') + units + QStringLiteral("/sec");
}

} // namespace buildcommands
