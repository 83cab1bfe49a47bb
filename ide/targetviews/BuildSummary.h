// The memory summary a build adds to the build log's task list: one bar per memory segment of the
// built executable, made of the sections placed in it (ide/targetviews/core/MemorySummary.h),
// as a row after the build's last task, scrolled to and selected. What it reads (the executable
// built, the build log) is a host the start-up installs (setBuildSummaryHost); until then no
// summary is added.
#pragma once

#include "ide/targetviews/core/MemorySummary.h"

class BuildLog;
class MemorySummaryListViewItem;
class ObjectFileInterface;

namespace ide::targetviews {

class BuildSummaryHost
{
public:
    virtual ~BuildSummaryHost() = default;
    // The executable the build made, read (null: none, or not readable); the host keeps it.
    virtual ObjectFileInterface *builtExecutable() { return nullptr; }
    // The log the summary goes to (null: none).
    virtual BuildLog *buildLog() const { return nullptr; }
};

// The installed host, else one answering the defaults.
BuildSummaryHost *buildSummaryHost();
void setBuildSummaryHost(BuildSummaryHost *host);

// The summary's bars of an executable: its segments with the sections placed in each.
QList<memorysummary::Region> summaryRegions(ObjectFileInterface &file);

// The summary row added to the host's build log for its built executable; null when there is
// no executable or no log.
MemorySummaryListViewItem *addBuildSummary();

} // namespace ide::targetviews
