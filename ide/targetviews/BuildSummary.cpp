/*
 * Turns the segments and sections of the host's built executable into bar regions and adds them as
 * one row after the build log's last task. addBuildSummary asks the current host for both objects
 * on each call, so a host installed later takes effect at the next build summary.
 */
#include "ide/targetviews/BuildSummary.h"

#include "buildsystem/gui/BuildLog.h"
#include "debugger/ObjectFileInterface.h"
#include "foundation/Seams.h"
#include "ide/targetviews/MemorySummaryListViewItem.h"

namespace ide::targetviews {

namespace {

BuildSummaryHost defaultHost;
BuildSummaryHost *installedHost = nullptr;

} // namespace

BuildSummaryHost *buildSummaryHost()
{
    return installedHost ? installedHost : &defaultHost;
}

void setBuildSummaryHost(BuildSummaryHost *host)
{
    // The host is not owned: the caller keeps it alive while it is installed. Null brings back
    // defaultHost, whose null answers make addBuildSummary return without a row.
    installedHost = host;
}

QList<memorysummary::Region> summaryRegions(ObjectFileInterface &file)
{
    std::vector<SegmentInformation *> segmentRecords;
    std::vector<SectionInformation *> sectionRecords;
    file.getSegments(segmentRecords);
    file.getSections(sectionRecords);
    std::vector<memorysummary::Segment> segments;
    std::vector<memorysummary::Section> sections;
    for (SegmentInformation *s : segmentRecords) {
        segments.push_back({s->name(), s->addressSpace(), s->start(), s->size(), s->used()});
        // getSegments leaves the records to its caller, so each is freed here once its fields are
        // in the plain Segment.
        delete s;
    }
    for (SectionInformation *s : sectionRecords) {
        sections.push_back({s->name(), s->addressSpace(), s->start(), s->size()});
        delete s;
    }
    return memorysummary::regions(std::move(segments), std::move(sections));
}

MemorySummaryListViewItem *addBuildSummary()
{
    BuildSummaryHost *host = buildSummaryHost();
    ObjectFileInterface *file = host->builtExecutable();
    BuildLog *log = host->buildLog();
    if (!file || !log)
        return nullptr;
    BuildLogListView *list = log->taskListView();
    auto *item = new MemorySummaryListViewItem(list, log->lastTaskItem(), summaryRegions(*file));
    list->scrollToItem(item);
    list->setCurrentItem(item);
    item->setSelected(true);
    return item;
}

// The seam this file defines, for the start-up's wiring report.
DRAVO_SEAM("setBuildSummaryHost", "build summary host",
           "a build adds no memory summary to the build log", [] { return seams::derived(buildSummaryHost()); });

} // namespace ide::targetviews
