// The package manager's list filter and the start page's rebuild on large inputs:
// - 1000 packages with documentation, six characters typed into the search one at a time
//   (target under 100 ms per keystroke), beside grep -c -i over the same documentation;
// - the start page's Projects pane rebuilt over 9999 history records (target under 100 ms).
#include "BenchGuiMain.h"

#include "foundation/Bookmark.h"
#include "foundation/MacroSystem.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/PackageManagerListView.h"
#include "ide/packages/startpage/Dashboard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Builds a 1,000-package index under a temporary directory and points the process-wide macroSystem
// and packageSystem at its own members, so the object has to outlive every view that uses those
// pointers. dir is declared first and is therefore destroyed last, after system.
struct Packages
{
    Packages()
    {
        macroSystem = &macros;
        packageSystem = &system;
        QByteArray list = "<packages>";
        QByteArray docs;
        // Each package but p0 depends on the one before it, so p999 sits at the end of a chain
        // through the whole list. The description and the documentation carry the same text.
        for (int i = 0; i < 1000; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray text = "Board " + n + " with a Cortex-M" + QByteArray::number(i % 7) +
                                    " processor, flash drivers, examples and a linker script.";
            list += "<package name='p" + n + "' version='1." + n + "' title='Package " + n + "'" +
                    (i > 0 ? " dependencies='p" + QByteArray::number(i - 1) + "'" : QByteArray()) +
                    "><history><version name='1." + n + "'><description>" + text +
                    "</description></version></history><documentation><section name='Overview'><p>" + text +
                    "</p></section></documentation></package>";
            // Added twice because the index holds the text twice per package; grep thus reads
            // 2,000 lines, and "flash" occurs in each.
            docs += text + "\n" + text + "\n";
        }
        list += "</packages>";
        QDir().mkpath(dir.filePath("pkg/packages"));
        QFile f(dir.filePath("pkg/packages/available_packages.xml"));
        if (f.open(QIODevice::WriteOnly))
            f.write(list);
        f.close();
        QFile d(dir.filePath("docs.txt"));
        if (d.open(QIODevice::WriteOnly))
            d.write(docs);
        // Comes after the index is closed, so the complete file is on disk under pkg/packages
        // before the system is told of pkg.
        system.setPackageDirectory(dir.filePath("pkg"));
    }
    QTemporaryDir dir;
    MacroSystem macros;
    PackageSystem system;
};

// Built on the first call and shared from then on. Both callers reach it before their timed loops,
// which keeps the setup out of the figures.
Packages &packages()
{
    static Packages made;
    return made;
}

void FilterKeystroke(benchmark::State &state)
{
    // Called for its side effect: the view is handed no package system, so the global pointers
    // must be set before it is constructed.
    packages();
    PackageManagerListView view;
    view.refresh(true);
    const QString typed = QStringLiteral("flash ");
    for (auto _ : state) {
        // Grows the filter one character at a time, "f", "fl" and so on up to "flash ", then
        // clears it so that the next iteration starts from the unfiltered list.
        for (int i = 1; i <= typed.size(); ++i)
            view.filterStringChanged(typed.left(i));
        view.filterStringChanged(QString());
    }
    // The + 1 counts the clearing call: six prefixes and one empty filter make 7 calls per
    // iteration.
    state.counters["ms_per_key"] =
        benchmark::Counter(double(typed.size() + 1) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FilterKeystroke)->Unit(benchmark::kMillisecond);

void GrepAnchor(benchmark::State &state)
{
    const QString docs = packages().dir.filePath("docs.txt");
    for (auto _ : state) {
        QProcess grep;
        grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("flash"), docs});
        grep.waitForFinished();
    }
}
BENCHMARK(GrepAnchor)->Unit(benchmark::kMillisecond);

// Hands out a history it does not own; the pointer stays null until the benchmark sets it.
class Host : public DashboardHost
{
public:
    HistoryManager *projectHistory() const override { return projects; }
    HistoryManager *projects = nullptr;
};

// 9999 projects, one visited each hour back from now.
void fillProjects(HistoryManager &projects)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 9999; ++i) {
        Bookmark b(QStringLiteral("/projects/p%1.wzp").arg(i), -1, -1, QStringLiteral("Project %1").arg(i));
        b.setField(Bookmark::LastVisited, now.addSecs(-3600 * i));
        projects.addBookmark(b);
    }
}

void StartPageProjects9999(benchmark::State &state)
{
    HistoryManager projects(QString(), HistoryManager::UrlModel);
    fillProjects(projects);
    Host host;
    host.projects = &projects;
    // The inner block makes the page go away while the host and the history are still alive; only
    // then is the global host pointer cleared.
    setDashboardHost(&host);
    {
        Dashboard page(QStringLiteral("Dashboard"), QPixmap(), QStringLiteral("Dashboard"), nullptr,
                       QStringLiteral("$ide_dashboard_window"));
        // The slot is looked up by name at run time, so renaming populateProjects still compiles
        // but leaves the loop timing a failed lookup.
        for (auto _ : state)
            QMetaObject::invokeMethod(&page, "populateProjects");
    }
    setDashboardHost(nullptr);
}
BENCHMARK(StartPageProjects9999)->Unit(benchmark::kMillisecond);

// The part of a rebuild that is the history's own sorted read.
void ProjectHistoryRead9999(benchmark::State &state)
{
    HistoryManager projects(QString(), HistoryManager::UrlModel);
    fillProjects(projects);
    for (auto _ : state)
        benchmark::DoNotOptimize(projects.history(Bookmark::LastVisited, 9999));
}
BENCHMARK(ProjectHistoryRead9999)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
