// The project model: resolving settings over a large generated solution, beside as many
// std::map lookups; filling a dynamic folder from a large directory, beside `find DIR -type f |
// wc -l` over the same directory.
#include "BenchMain.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

namespace {

// Times two operations of the project model, each beside a yardstick of the same size. Setting
// lookups run over one shared Solution, built at first use, and the map benchmark takes its number
// of files and its property names from that same object, so both do equally many lookups. The
// folder benchmarks share a temporary tree that makeDirectory() fills once per file count, and
// both check the number of files they find against the number asked for.
const char *const configurationNames[] = {"Debug", "Release", "Flash Debug"};

// 50 projects x 400 files x 3 configurations; the solution's "Flash Debug" inherits "Debug";
// every project sets values in "Common" and its configurations, every tenth file its own.
struct Solution {
    Solution()
    {
        ProjectElement *root = system.createSolution("Big", dir.path());
        projectSystem = &system;
        // No file or folder is given an "opt" of its own: the values set are this one on the
        // solution and "O0" for Debug on each project.
        system.setProperty(root, "opt", "Common", "root", false);
        system.setInheritedConfigurations(root, "Flash Debug", {"Debug"});
        for (int p = 0; p < 50; ++p) {
            ProjectElement *project = system.createProject(root, QStringLiteral("P%1").arg(p), dir.path(), "Executable");
            for (const char *c : configurationNames)
                system.setProperty(project, "defines", c, QStringLiteral("CFG_%1").arg(c), false);
            system.setProperty(project, "opt", "Debug", "O0", false);
            ProjectElement *folder = system.createFolder(project, "Source Files", "c;s");
            for (int f = 0; f < 400; ++f) {
                ProjectElement *file = system.addFile(folder, QStringLiteral("f%1.c").arg(f));
                // f0, f10 and so on to f390: 40 files in each project, 2,000 of the 20,000.
                if (f % 10 == 0)
                    system.setProperty(file, "defines", "Common", "FILE", false);
                // Borrowed pointers: the elements belong to the solution and are valid until
                // closeSolution().
                files.push_back(file);
            }
        }
        system.loadedSolution();
        // Of the eight names made here only "opt" and "defines" are given values above; the other
        // six exercise a lookup for which this constructor has set nothing.
        for (const char *n : {"opt", "level", "flag", "dir", "out"})
            properties.push_back(std::make_unique<PropertyClass>(n, PropertyClass::String, "", "", "", "", "d"));
        for (const char *n : {"defines", "includes", "options"})
            properties.push_back(std::make_unique<PropertyClass>(n, PropertyClass::StringList, "", "", "", "", ""));
    }
    ~Solution()
    {
        // Closed while the global still points to the system, and before the members are
        // destroyed.
        system.closeSolution();
        projectSystem = nullptr;
    }
    // Declared before the system, so the directory is removed only after the system is gone.
    QTemporaryDir dir;
    ProjectSystem system;
    std::vector<ProjectElement *> files;
    std::vector<std::unique_ptr<PropertyClass>> properties;
};

Solution &solution()
{
    static Solution s;
    return s;
}

void BM_SettingForEveryFile(benchmark::State &state)
{
    Solution &s = solution();
    std::size_t calls = 0;
    for (auto _ : state) {
        // 20,000 files x 3 configurations x 8 properties make 480,000 calls per iteration.
        for (ProjectElement *file : s.files)
            for (const char *c : configurationNames) {
                // Inside the timed loop, so one string conversion is spread over every eight
                // calls.
                const QString configuration = QString::fromLatin1(c);
                for (const auto &p : s.properties) {
                    benchmark::DoNotOptimize(s.system.settingFor(file, p.get(), configuration));
                    ++calls;
                }
            }
    }
    // An inverted rate is seconds divided by calls, printed with an SI suffix: 480,000 calls in
    // 0.12 s show as 250n.
    state.counters["ns/call"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["calls"] = double(calls) / double(state.iterations());
}
BENCHMARK(BM_SettingForEveryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: as many lookups in one std::map of string keys (one entry per file, property and
// configuration).
void BM_StdMapLookups(benchmark::State &state)
{
    Solution &s = solution();
    std::map<std::string, std::string> table;
    std::vector<std::string> keys;
    for (std::size_t f = 0; f < s.files.size(); ++f)
        for (const char *c : configurationNames)
            for (const auto &p : s.properties) {
                // Keys such as "f0/Debug/opt" are all different, so the table gets 480,000 entries
                // and every later find succeeds. Building them here keeps the string work out of
                // the timing.
                keys.push_back("f" + std::to_string(f) + "/" + c + "/" + p->saveName().toStdString());
                table.emplace(keys.back(), "value");
            }
    std::size_t calls = 0;
    for (auto _ : state) {
        for (const std::string &k : keys) {
            benchmark::DoNotOptimize(table.find(k));
            ++calls;
        }
    }
    state.counters["ns/call"] = benchmark::Counter(double(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StdMapLookups)->Unit(benchmark::kMillisecond)->UseRealTime();

QString makeDirectory(QTemporaryDir &dir, int files)
{
    const QString path = dir.path() + QStringLiteral("/d%1").arg(files);
    // The name carries the file count, so the tree of 20,000 is made once and serves both folder
    // benchmarks. Existence is the sole test; the contents are not looked at.
    if (QDir(path).exists())
        return path;
    for (int i = 0; i < files; ++i) {
        // 1,000 files to a subdirectory: file 1000 is the first in s1, and 20,000 files fill s0 to
        // s19.
        const QString sub = path + QStringLiteral("/s%1").arg(i / 1000);
        if (i % 1000 == 0)
            QDir().mkpath(sub);
        QFile f(sub + QStringLiteral("/file%1.c").arg(i));
        // Opening for writing creates the empty file; the destructor closes it at the end of each
        // pass.
        f.open(QIODevice::WriteOnly);
    }
    return path;
}

QTemporaryDir &treeDir()
{
    // Static, so the trees survive repeated calls of the benchmarks and are removed at exit.
    static QTemporaryDir dir;
    return dir;
}

void BM_PopulateDynamicFolder(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = makeDirectory(treeDir(), count);
    ProjectSystem system;
    for (auto _ : state) {
        ProjectElement folder("folder");
        system.setDynamicFolder(&folder, path, "*.c", true);
        // All files lie one level below the path, so the count is right only if the subdirectories
        // were searched too. The check is part of the measured time.
        if (system.numFiles(&folder) != count)
            state.SkipWithError("wrong file count");
        // Each iteration starts with a new, empty folder; deleting the old children is timed as
        // well.
        folder.removeAndDeleteAllChildren();
    }
    state.counters["files"] = count;
}
// The sizes double, so a cost that grows faster than the number of files shows as more than a
// doubling of the time.
BENCHMARK(BM_PopulateDynamicFolder)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindWcDirectory(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = makeDirectory(treeDir(), count);
    for (auto _ : state) {
        QProcess sh;
        sh.start("sh", {"-c", "find \"$1\" -type f | wc -l", "sh", path});
        sh.waitForFinished(-1);
        if (sh.readAllStandardOutput().trimmed().toInt() != count)
            state.SkipWithError("find counted otherwise");
    }
    state.counters["files"] = count;
}
// The work is done in child processes, which this process's CPU time leaves out, hence real time.
BENCHMARK(BM_FindWcDirectory)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
