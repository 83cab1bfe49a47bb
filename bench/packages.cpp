// The package system's heavy paths beside their anchors: the package list load beside
// xmllint, the CRC of installed files beside cat and cksum, an install beside cp and gzip -dc,
// and a download from a loopback lighttpd beside curl.
#include "BenchMain.h"
#include "ScratchDirectory.h"

#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "ide/packages/DownloadEntry.h"
#include "ide/packages/PackageFiles.h"
#include "ide/packages/PackageSystem.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/resource.h>

namespace {

// The root of every path here. Shell commands spell out again the paths that other functions
// wrote, so file names must be changed in both places.
QString scratch()
{
    return QString::fromStdString(bench::scratchDirectory("dravo-bench-packages"));
}

// Creates missing parent directories first, since QFile::open does not. The file is closed when f
// goes out of scope, so callers can read its size straight after the call.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A linear congruential generator that wraps modulo 2^32: the same seed and size give the same
// bytes on every run, which keeps results comparable.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (char &c : data) {
        seed = seed * 1103515245u + 12345u;
        // Half the bits random: compresses somewhat, like object files and documents.
        c = char((seed >> 24) & 0x5f);
    }
    return data;
}

// Goes through sh so that commands can use redirection, which means the shell's start is part of
// each timing. Callers put paths in single quotes; -1 lifts QProcess's default 30-second limit,
// and a nonzero exit marks the benchmark as failed.
void runShell(benchmark::State &state, const QString &command)
{
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError(("anchor failed: " + command).toStdString().c_str());
    }
}

// available_packages.xml: 1,000 packages with 20 KB of documentation each.
const QString &packageIndex()
{
    // The lambda runs once, on the first call; later calls return the stored path without touching
    // the file.
    static const QString path = [] {
        const QString p = scratch() + QStringLiteral("/index/packages/available_packages.xml");
        QByteArray xml = "<packages>\n";
        const QByteArray paragraph = "<p>Reference manual text for the peripheral registers &amp; clocks.</p>\n";
        for (int i = 0; i < 1000; ++i) {
            xml += "<package name=\"pkg" + QByteArray::number(i) + "\" version=\"1." + QByteArray::number(i % 7)
                   + "\" cpu_manufacturer=\"Acme\" cpu_name=\"A" + QByteArray::number(i) + "\"><documentation><section name=\"Guide\">";
            const qsizetype start = xml.size();
            // Stops at the first length of 20,000 or more: the paragraph is 72 bytes, so 278 of
            // them give 20,016. The &amp; gives the parser an entity to decode in each one.
            while (xml.size() - start < 20000)
                xml += paragraph;
            xml += "</section></documentation></package>\n";
        }
        xml += "</packages>\n";
        writeFile(p, xml);
        return p;
    }();
    return path;
}

void BM_PackageListLoad(benchmark::State &state)
{
    MacroSystem macros;
    macroSystem = &macros;
    PackageSystem system;
    for (auto _ : state) {
        // Empties the list so that each pass loads into the same starting state. Clearing before
        // the load, not after it, also leaves the last result in place for the package counter
        // below.
        system.packages.clear();
        system.loadPackages(packageIndex(), false);
    }
    state.counters["packages"] = system.packages.numberOfPackages();
    state.counters["MB"] = QFileInfo(packageIndex()).size() / 1e6;
    // The global points at a local of this function, so it is reset before that local goes away.
    macroSystem = nullptr;
}
// A fixed iteration count replaces the library's own choice; the anchor uses the same count.
BENCHMARK(BM_PackageListLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PackageListLoad_XmllintAnchor(benchmark::State &state)
{
    runShell(state, QStringLiteral("xmllint --noout '%1'").arg(packageIndex()));
}
BENCHMARK(BM_PackageListLoad_XmllintAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

// 5,000 files, 200 MB in all.
const QStringList &installedFiles()
{
    static const QStringList files = [] {
        QStringList list;
        for (int i = 0; i < 5000; ++i) {
            // Spreads the files 100 to a directory, d0 to d49: file 250 becomes d2/f250.bin. The
            // index is also the seed, so each file has its own byte sequence.
            const QString p = scratch() + QStringLiteral("/installed/d%1/f%2.bin").arg(i / 100).arg(i);
            writeFile(p, noise(40000, quint32(i)));
            list.append(p);
        }
        return list;
    }();
    return files;
}

void BM_InstalledFilesCrc(benchmark::State &state)
{
    const QStringList &files = installedFiles();
    uint32_t sum = 0;
    // The XOR only keeps the results in use and is no check of them: equal values from an even
    // number of passes cancel to 0.
    for (auto _ : state)
        for (const QString &f : files)
            sum ^= PackageFiles::fileCrc32(f);
    benchmark::DoNotOptimize(sum);
    // 5000 * 40000 repeats the file count and size from installedFiles(), as the two anchors do;
    // change them together.
    state.SetBytesProcessed(int64_t(state.iterations()) * 5000 * 40000);
}
BENCHMARK(BM_InstalledFilesCrc)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstalledFilesCrc_CatAnchor(benchmark::State &state)
{
    // Called only to make sure the files exist before find walks the directory, and outside the
    // timed loop.
    installedFiles();
    // The + packs many file names into each cat, so process starts are not paid once per file.
    runShell(state, QStringLiteral("find '%1/installed' -type f -exec cat {} + > /dev/null").arg(scratch()));
    state.SetBytesProcessed(int64_t(state.iterations()) * 5000 * 40000);
}
BENCHMARK(BM_InstalledFilesCrc_CatAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstalledFilesCrc_CksumAnchor(benchmark::State &state)
{
    installedFiles();
    runShell(state, QStringLiteral("find '%1/installed' -type f -exec cksum {} + > /dev/null").arg(scratch()));
    state.SetBytesProcessed(int64_t(state.iterations()) * 5000 * 40000);
}
BENCHMARK(BM_InstalledFilesCrc_CksumAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 100 MB package: one 60 MB member and 40 one-megabyte members.
const QString &bigPackage()
{
    static const QString path = [] {
        const QString dir = scratch() + QStringLiteral("/pkgsrc");
        Archive2 archive;
        writeFile(dir + QStringLiteral("/big_package.xml"), "<package name=\"big\" version=\"1\"/>");
        // The XML member's size is read back from disk, so the file has to be written first. The
        // other members pass the same constant to noise() and to addMember(), and those two must
        // stay equal.
        archive.addMember(dir + QStringLiteral("/big_package.xml"), QByteArray("big_package.xml"), 0,
                          int32_t(QFileInfo(dir + QStringLiteral("/big_package.xml")).size()), false, 1600000000);
        writeFile(dir + QStringLiteral("/large.bin"), noise(60 << 20, 1));
        archive.addMember(dir + QStringLiteral("/large.bin"), QByteArray("data/large.bin"), 0, 60 << 20, false, 1600000000);
        for (int i = 0; i < 40; ++i) {
            const QString f = dir + QStringLiteral("/m%1.bin").arg(i);
            // Seeds 2 to 41 keep clear of large.bin's seed 1; a member with that seed would repeat
            // the start of large.bin byte for byte.
            writeFile(f, noise(1 << 20, quint32(i + 2)));
            archive.addMember(f, QStringLiteral("data/m%1.bin").arg(i).toLocal8Bit(), 0, 1 << 20, false, 1600000000);
        }
        const QString raw = scratch() + QStringLiteral("/big.raw");
        archive.write(raw);
        archive.close();
        const QString p = scratch() + QStringLiteral("/big.wzq");
        // Runs after the archive is written and closed, because both this compression and the gzip
        // below read the finished raw file.
        QTx::compressFile(Path(raw), Path(p));
        // The same bytes as deflate in gzip form, for the anchor.
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gzip -c '%1' > '%1.gz'").arg(raw)});
        return p;
    }();
    return path;
}

// Answers Ok at once without showing anything, so an install never waits for a person.
class QuietUi : public PackageSystemUserInterface
{
public:
    int error(const QString &, const QString &, const QString &, bool) override { return Ok; }
};

void BM_Install(benchmark::State &state)
{
    const QString package = bigPackage();
    MacroSystem macros;
    macroSystem = &macros;
    QuietUi ui;
    long peak = 0;
    for (auto _ : state) {
        // Removing the previous install and setting up a fresh system are not timed. The system's
        // destructor is, since it runs at the end of the pass with the clock going.
        state.PauseTiming();
        QDir(scratch() + QStringLiteral("/pkgdir")).removeRecursively();
        PackageSystem system;
        system.setUserInterface(&ui);
        system.setPackageDirectory(scratch() + QStringLiteral("/pkgdir"));
        state.ResumeTiming();
        system.installPackage(package, QStringLiteral("big"), false);
        struct rusage usage;
        // ru_maxrss is the high-water mark of the whole process, in kilobytes on Linux, and never
        // falls. It therefore includes memory used earlier, such as by building the package;
        // 204,800 would be shown as 200 MB.
        getrusage(RUSAGE_SELF, &usage);
        peak = usage.ru_maxrss;
    }
    state.counters["peak_RSS_MB"] = double(peak) / 1024.0;
    // Counts the members' nominal 60 + 40 MiB, 104,857,600 bytes, leaving out the small XML and
    // the archive's own structure.
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
    macroSystem = nullptr;
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Install_GzipAnchor(benchmark::State &state)
{
    bigPackage();
    runShell(state, QStringLiteral("gzip -dc '%1/big.raw.gz' > '%1/big.out'").arg(scratch()));
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(BM_Install_GzipAnchor)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Install_CpAnchor(benchmark::State &state)
{
    // Makes sure big.raw exists. The copy involves no decompression, so it shows the cost of
    // moving the bytes alone.
    bigPackage();
    runShell(state, QStringLiteral("cp '%1/big.raw' '%1/big.copy'").arg(scratch()));
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(BM_Install_CpAnchor)->Unit(benchmark::kMillisecond)->Iterations(2);

// lighttpd on a free loopback port serving a 100 MB file; stopped at exit.
struct Server {
    QProcess process;
    quint16 port = 0;
    Server()
    {
        const QString root = scratch() + QStringLiteral("/www");
        writeFile(root + QStringLiteral("/file.bin"), noise(100 << 20, 7));
        // Listening on port 0 lets the system choose a free port. The number has to be read before
        // close(), and the probe closed before lighttpd binds to the same port.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        const QString conf = scratch() + QStringLiteral("/lighttpd.conf");
        writeFile(conf, QStringLiteral("server.document-root = \"%1\"\nserver.port = %2\nserver.bind = \"127.0.0.1\"\n"
                                       "server.errorlog = \"%3/lighttpd-error.log\"\n")
                            .arg(root)
                            .arg(port)
                            .arg(scratch())
                            .toUtf8());
        // -D keeps lighttpd in the foreground, so this QProcess stays attached to the server
        // itself and the destructor's terminate() reaches it.
        process.start(QStringLiteral("lighttpd"), {QStringLiteral("-D"), QStringLiteral("-f"), conf});
        process.waitForStarted();
        // waitForStarted() reports only that the program was launched, not that it listens, so
        // this polls until a connection succeeds. It gives up after 200 tries: about 5 seconds if
        // each is refused at once, about 25 if each uses its full 100 ms.
        for (int i = 0; i < 200; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            if (s.waitForConnected(100))
                break;
            QThread::msleep(25);
        }
    }
    ~Server()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/file.bin").arg(port); }
};

// Started on first use, so a run that filters out the downloads launches no server; the static's
// destructor stops it at exit.
Server &server()
{
    static Server s;
    return s;
}

void BM_Download(benchmark::State &state)
{
    // Fetched before the loop, so starting the server and writing its 100 MB file are not timed.
    const QString url = server().url();
    QNetworkAccessManager manager;
    for (auto _ : state) {
        const QString dest = scratch() + QStringLiteral("/downloaded.bin");
        QFile::remove(dest);
        DownloadEntry entry(&manager, QUrl(url), dest, true);
        QEventLoop loop;
        // Connected before download() starts, so the finish cannot slip by between the two. exec()
        // then runs the events the transfer needs and returns on that signal, after which the
        // error text is read.
        QObject::connect(&entry, &DownloadEntry::finished, &loop, &QEventLoop::quit);
        entry.download();
        loop.exec();
        if (!entry.info().error.isEmpty())
            state.SkipWithError(entry.info().error.toStdString().c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->Iterations(3);

// Discards the data, giving the transfer cost without disk writes; the next anchor stores it in a
// file, as BM_Download does.
void BM_Download_CurlAnchor(benchmark::State &state)
{
    runShell(state, QStringLiteral("curl -s -o /dev/null '%1'").arg(server().url()));
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(BM_Download_CurlAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Download_CurlToFileAnchor(benchmark::State &state)
{
    runShell(state, QStringLiteral("curl -s -o '%1/curl.bin' '%2'").arg(scratch(), server().url()));
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(BM_Download_CurlToFileAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

DRAVO_BENCHMARK_QT_MAIN()
