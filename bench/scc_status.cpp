// Source-control status of a whole working copy of 50 directories by 40 files through the
// Subversion and CVS plug-ins (each file asked once after a refresh, as a project window
// refresh does), beside the plain client runs the plug-ins stand on: one status run per
// directory, and one status run over the whole tree. The counter "runs" is the number of client
// processes a refresh cost.
#include "BenchMain.h"
#include "ScratchDirectory.h"

#include "ide/explorer/SourceCodeControlSystem.h"
#include "foundation/QTxHost.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <string>
#include <vector>

namespace {

// Sets up a Subversion and a CVS repository under a scratch directory, each with a checked-out
// working copy, and times status queries on them. A working copy is made on first use and then
// shared by the three benchmarks of its system. The provider benchmarks load a plug-in, give it a
// counting host and ask for files by the names makeTree wrote; the client benchmarks start the
// command-line client directly through run.
constexpr int kDirectories = 50;
constexpr int kFiles = 40;

// Blocks until the client ends: -1 turns off the 30-second default limit of waitForFinished. With
// an empty dir the client runs in the benchmark's own current directory.
bool run(const QStringList &argv, const QString &dir = QString())
{
    QProcess p;
    p.setProgram(argv.front());
    p.setArguments(argv.mid(1));
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // A client that reads standard input gets end of file here instead of stalling the unlimited
    // wait below.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    p.readAll();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Handed to the plug-in through init. It counts a command and then lets the base class run it, so
// only clients started through runCommand enter the figure.
struct CountingHost : SourceCodeControlSystem
{
    int runs = 0;
    int runCommand(StringList arguments, const char *directory, StringList &output, StringList &errors,
                   const char *input) override
    {
        ++runs;
        return SourceCodeControlSystem::runCommand(arguments, directory, output, errors, input);
    }
};

// Loads a plug-in by its bare name and asks it for a provider. If the library or its allocate
// function is not found, p stays null, and callers must test p before use.
struct Provider
{
    void *handle = nullptr;
    SourceCodeControlSystemProviderInterface *p = nullptr;
    ReleaseSourceCodeControlSystemInterfaceFunction release = nullptr;
    explicit Provider(const char *name)
    {
        handle = QTx::loadDLL((std::string(DRAVO_BINARY_DIR "/plugins/lib") + name + ".so").c_str());
        if (!handle)
            return;
        auto allocate = reinterpret_cast<AllocateSourceCodeControlSystemInterfaceFunction>(
            QTx::getDLLAddress(handle, "AllocateSourceCodeControlSystemInterface"));
        release = reinterpret_cast<ReleaseSourceCodeControlSystemInterfaceFunction>(
            QTx::getDLLAddress(handle, "ReleaseSourceCodeControlSystemInterface"));
        p = allocate ? allocate() : nullptr;
    }
    ~Provider()
    {
        if (release)
            release(p);
    }
};

// Called anew for each path below, so the repositories, trees and working copies fit together only
// if it returns the same directory throughout the process.
QString root()
{
    return QString::fromStdString(bench::scratchDirectory("dravo-scc-bench-"));
}

// Writes d0/f0.c to d49/f39.c, 2000 files in all. statusOfEveryFile rebuilds the same names, so
// the two patterns must change together.
void makeTree(const QString &dir)
{
    for (int d = 0; d < kDirectories; ++d) {
        QDir().mkpath(QStringLiteral("%1/d%2").arg(dir).arg(d));
        for (int f = 0; f < kFiles; ++f) {
            QFile file(QStringLiteral("%1/d%2/f%3.c").arg(dir).arg(d).arg(f));
            file.open(QIODevice::WriteOnly);
            file.write("int x;\n");
        }
    }
}

// The static initializer runs once, so later callers get the finished copy. HOME is pointed at the
// scratch directory first because the clients inherit it and look there for their per-user
// configuration.
const QString &svnWorkingCopy()
{
    static const QString wc = [] {
        qputenv("HOME", root().toLocal8Bit());
        makeTree(root() + "/svn-import");
        run({"svnadmin", "create", root() + "/R"});
        // The import leaves the source tree unversioned; only the checkout that follows gives a
        // directory that status can work on.
        run({"svn", "import", "--non-interactive", "-q", "-m", "tree", root() + "/svn-import", "file://" + root() + "/R/trunk"});
        run({"svn", "checkout", "--non-interactive", "-q", "file://" + root() + "/R/trunk", root() + "/svn-wc"});
        return root() + "/svn-wc";
    }();
    return wc;
}

const QString &cvsWorkingCopy()
{
    static const QString wc = [] {
        qputenv("HOME", root().toLocal8Bit());
        makeTree(root() + "/cvs-import");
        run({"cvs", "-d", root() + "/cvsroot", "init"});
        // cvs import takes the files of the current directory, hence the working directory
        // argument; "v" and "start" are the vendor and release tags it demands.
        run({"cvs", "-Q", "-d", root() + "/cvsroot", "import", "-m", "tree", "mod", "v", "start"}, root() + "/cvs-import");
        // The -d before the command names the repository, the one after checkout names the target
        // directory, which would otherwise be called "mod".
        run({"cvs", "-Q", "-d", root() + "/cvsroot", "checkout", "-d", "cvs-wc", "mod"}, root());
        return root() + "/cvs-wc";
    }();
    return wc;
}

void statusOfEveryFile(benchmark::State &state, const char *library, const QString &wc,
                       const std::vector<std::pair<const char *, std::string>> &options)
{
    // Declared before the provider so that it is destroyed after it: the plug-in holds work
    // against this host until it is released.
    CountingHost host;
    Provider provider(library);
    if (!provider.p) {
        state.SkipWithError("plug-in not built");
        return;
    }
    provider.p->init(&host);
    for (const auto &[k, v] : options)
        provider.p->setOption(k, v.c_str());
    provider.p->setRoots(wc.toLocal8Bit().constData());
    int controlled = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the cost of the last refresh with its
        // queries, not a sum over the passes.
        host.runs = 0;
        provider.p->refresh();
        controlled = 0;
        for (int d = 0; d < kDirectories; ++d)
            for (int f = 0; f < kFiles; ++f) {
                bool c = false, o = false, diff = false, old = false;
                const char *a = nullptr, *b = nullptr, *x = nullptr;
                const QByteArray path = QStringLiteral("d%1/f%2.c").arg(d).arg(f).toLocal8Bit();
                provider.p->status(path.constData(), c, o, diff, old, a, b, x);
                // Adds 1 for a file reported as controlled. A full result is 50 * 40 = 2000; a
                // smaller one means the timing covers a tree the plug-in did not fully recognise.
                controlled += c;
            }
    }
    state.counters["runs"] = host.runs;
    state.counters["controlled"] = controlled;
}

// The repository option names the repository root R, while the working copy is a checkout of trunk
// below it.
void BM_SvnProviderStatusOfEveryFile(benchmark::State &state)
{
    statusOfEveryFile(state, "dravosvn", svnWorkingCopy(),
                      {{"Environment/Source Code Control/SVNExecutable", "svn"},
                       {"Environment/Source Code Control/SVNRepositoryURL", ("file://" + root() + "/R").toStdString()}});
}

// Each run stays within its own directory, so the 50 runs together cover the files once. The
// working copy is fetched before the loop to keep its creation out of the timing.
void BM_SvnClientPerDirectory(benchmark::State &state)
{
    const QString wc = svnWorkingCopy();
    for (auto _ : state)
        for (int d = 0; d < kDirectories; ++d)
            run({"svn", "status", "--non-interactive", "--non-recursive", "--show-updates", "--verbose"},
                QStringLiteral("%1/d%2").arg(wc).arg(d));
    state.counters["runs"] = kDirectories;
}

void BM_SvnClientWholeTree(benchmark::State &state)
{
    const QString wc = svnWorkingCopy();
    for (auto _ : state)
        run({"svn", "status", "--non-interactive", "-u", "-v", wc});
    state.counters["runs"] = 1;
}

void BM_CvsProviderStatusOfEveryFile(benchmark::State &state)
{
    statusOfEveryFile(state, "dravocvs", cvsWorkingCopy(),
                      {{"Environment/Source Code Control/CVSExecutable", "cvs"},
                       {"Environment/Source Code Control/CVSRoot", (root() + "/cvsroot").toStdString()}});
}

void BM_CvsClientPerDirectory(benchmark::State &state)
{
    const QString wc = cvsWorkingCopy();
    for (auto _ : state)
        for (int d = 0; d < kDirectories; ++d)
            run({"cvs", "-d", root() + "/cvsroot", "status", "-l"}, QStringLiteral("%1/d%2").arg(wc).arg(d));
    state.counters["runs"] = kDirectories;
}

// Without -l, cvs status descends into the subdirectories, so one process covers what the
// per-directory benchmark needs 50 for.
void BM_CvsClientWholeTree(benchmark::State &state)
{
    const QString wc = cvsWorkingCopy();
    for (auto _ : state)
        run({"cvs", "-q", "-d", root() + "/cvsroot", "status"}, wc);
    state.counters["runs"] = 1;
}

BENCHMARK(BM_SvnProviderStatusOfEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SvnClientPerDirectory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SvnClientWholeTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CvsProviderStatusOfEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CvsClientPerDirectory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CvsClientWholeTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
