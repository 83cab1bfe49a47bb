/*
 * Downloads files from local servers, both well-behaved and faulty, and checks what ends up on
 * disk, what error is reported and how many requests were made. The fixture writes a file of known
 * content and serves it with lighttpd; further servers between or beside it cut connections,
 * ignore ranges, stall or send too much. Most tests go through fetch(), which runs one entry in an
 * event loop until it signals its end. What is checked throughout is that data is gathered in a
 * part file and the destination changes only on success. The last test compares the request itself
 * with the one curl sends.
 */
#include "HttpServersSupport.h"

#include "foundation/TextUtils.h"
#include "ide/packages/DownloadEntry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Not a void function, so it can use only the non-fatal EXPECT: after a timeout the test goes on
// with the failure recorded. Standard output is collected only if the caller asks for it.
int exitCode(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

// The part files left beside the destination (a download's own start "<name>.part-").
QStringList partsLeft(const QString &destination)
{
    // The hyphen after ".part" belongs to the pattern, so a plain "<name>.part", which may be the
    // user's, is not counted.
    const QFileInfo info(destination);
    return QDir(info.path()).entryList({info.fileName() + QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden);
}

// Each test gets its own directory and server, so leftovers of one download cannot influence
// another.
class Download : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/www";
        out = dir.path() + "/out";
        QDir().mkpath(root);
        QDir().mkpath(out);
        // One MiB of pseudo-random bytes from a fixed seed: the same on each run, but without long
        // repeats, so a piece written at the wrong offset changes the comparison. The unsigned
        // arithmetic wraps by definition, and the top byte of each step is used.
        QByteArray data(1 << 20, Qt::Uninitialized);
        quint32 x = 12345;
        for (char &c : data) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        QFile f(root + "/file.bin");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        ASSERT_TRUE(http.startLighttpd(root)) << "lighttpd did not start";
    }

    // Runs the download to its end (at most 60 s).
    DownloadInfo fetch(const QUrl &url, const QString &destination, DownloadEntry **kept = nullptr)
    {
        auto *entry = new DownloadEntry(&manager, url, destination, true);
        // The callback refers to the fixture and not to locals of this function, so it remains
        // valid for an entry that is handed back to the caller.
        entry->setTrace([this](const QString &line) { traced.append(line); });
        QEventLoop loop;
        DownloadInfo result;
        bool done = false;
        // The loop is the context object of the connection, which therefore ends with it. An entry
        // kept by the caller can no longer write into these locals once the function has returned.
        QObject::connect(entry, &DownloadEntry::finished, &loop, [&](const DownloadInfo &info) {
            result = info;
            done = true;
            loop.quit();
        });
        // Bounds a download that never signals its end; done then stays false and the check below
        // reports it.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        entry->download();
        loop.exec();
        EXPECT_TRUE(done) << "the download did not end";
        // Read here because the entry may be deleted in the next step. With kept set, ownership
        // passes to the caller, who has to delete it before the fixture's network manager goes.
        lastRetries = entry->retries();
        if (kept)
            *kept = entry;
        else
            delete entry;
        return result;
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A short write counts as a failure too, since the tests rely on the exact content.
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    bool same(const QString &a, const QString &b) { return exitCode("cmp", {a, b}) == 0; }
    QByteArray sha256(const QString &path)
    {
        QByteArray o;
        exitCode("sha256sum", {path}, &o);
        // sha256sum prints the digest first and then the file name; the first 64 characters are
        // the digest in hexadecimal.
        return o.left(64);
    }

    QTemporaryDir dir;
    QString root, out;
    TestServer http;
    QNetworkAccessManager manager;
    int lastRetries = 0;
    QStringList traced;
};

TEST_F(Download, WholeFileArrivesUnderItsNameOnly)
{
    const QString dest = out + "/file.bin";
    DownloadEntry *entry = nullptr;
    const DownloadInfo info = fetch(QUrl(QString("http://127.0.0.1:%1/file.bin").arg(http.port())), dest, &entry);
    EXPECT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    EXPECT_TRUE(same(root + "/file.bin", dest));
    // The part file must have become the destination, with nothing left beside it.
    EXPECT_EQ(partsLeft(dest), QStringList());
    ASSERT_NE(entry, nullptr);
    // On success the row ends with the host after a dash; a failed one starts with "Failed", which
    // the next line rules out.
    EXPECT_TRUE(entry->status().endsWith(emdash() + QStringLiteral(" 127.0.0.1"))) << entry->status().toStdString();
    EXPECT_FALSE(entry->status().startsWith(QLatin1String("Failed")));
    delete entry;
}

TEST_F(Download, BrokenTransfersResumeWithRange)
{
    TestServer dropper;
    // Each connection is cut after about 100 KiB, so the 1024 KiB take around eleven connections.
    ASSERT_TRUE(dropper.startDropper(http.port(), 100 * 1024, "always"));
    const QString dest = out + "/file.bin";
    const DownloadInfo info = fetch(QUrl(QString("http://127.0.0.1:%1/file.bin").arg(dropper.port())), dest);
    EXPECT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    // About ten retries are to be expected, and nine is the lower bound. A download that started
    // over each time would never get past the first 100 KiB, so reaching the end proves that it
    // continues.
    EXPECT_GE(lastRetries, 9);
    EXPECT_GE(traced.filter("retrying download: ").size(), 9);
    EXPECT_TRUE(same(root + "/file.bin", dest));
    EXPECT_EQ(sha256(root + "/file.bin"), sha256(dest));
}

// A file of the user's named like a part file ("<name>.part") is neither written over nor taken
// as a download broken off: whether the download succeeds, continues after breaks or fails,
// that file stays byte for byte, and the download's own part file goes.
TEST_F(Download, AUsersOwnPartFileIsNeverTouched)
{
    TestServer dropper;
    ASSERT_TRUE(dropper.startDropper(http.port(), 100 * 1024, "always"));
    // Larger than the 100 KiB a connection delivers, and of different content: if it were mistaken
    // for a broken-off download, the resume offset and the resulting bytes would both be wrong.
    const QByteArray users = QByteArray(300 * 1024, 'U') + "the user's own notes\n";
    struct Case
    {
        const char *name;
        int port;
        const char *path;
        bool succeeds;
    };
    // The three ways a download can go: in one piece, continued after breaks, and refused with no
    // file to fetch.
    const Case cases[] = {
        {"whole", http.port(), "/file.bin", true},
        {"broken off and continued", dropper.port(), "/file.bin", true},
        {"failing", http.port(), "/missing.bin", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dest = out + "/" + c.name + ".bin";
        // Put in place before the entry is made, so the entry already finds it when choosing its
        // own part file.
        writeBytes(dest + ".part", users);
        DownloadEntry *entry = nullptr;
        const DownloadInfo info = fetch(QUrl(QString("http://127.0.0.1:%1%2").arg(c.port).arg(c.path)), dest, &entry);
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->partFile(), dest + ".part");
        EXPECT_TRUE(entry->partFile().startsWith(dest + ".part-")) << entry->partFile().toStdString();
        // Deleted before the directory is examined, so the check for leftovers covers the entry's
        // whole lifetime.
        delete entry;
        EXPECT_EQ(info.error.isEmpty(), c.succeeds) << info.error.toStdString();
        if (c.succeeds)
            EXPECT_EQ(sha256(root + "/file.bin"), sha256(dest));
        else
            EXPECT_FALSE(QFileInfo::exists(dest));
        QFile kept(dest + ".part");
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 300 KiB contents on a
        // failure.
        EXPECT_TRUE(kept.readAll() == users) << "the user's file changed";
        EXPECT_EQ(partsLeft(dest), QStringList());
    }
}

TEST_F(Download, FullAnswerToARangedRequestRestartsThePartFile)
{
    TestServer dropper;
    // The first answer is cut after 300 KiB, and the request for the rest is answered with the
    // whole file. Appending that answer would yield a file 300 KiB too long with its beginning
    // twice, so the part file has to start again from zero.
    ASSERT_TRUE(dropper.startDropper(http.port(), 300 * 1024, "norange-once"));
    const QString dest = out + "/file.bin";
    const DownloadInfo info = fetch(QUrl(QString("http://127.0.0.1:%1/file.bin").arg(dropper.port())), dest);
    EXPECT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    // One retry is enough, as the second answer already brings everything.
    EXPECT_EQ(lastRetries, 1);
    EXPECT_TRUE(same(root + "/file.bin", dest));
}

TEST_F(Download, FailureLeavesNoFileAndKeepsTheOldOne)
{
    // The destination already exists and the server has no such file: a failed download must leave
    // the old content in place.
    const QString dest = out + "/missing.bin";
    QFile old(dest);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    auto *entry = new DownloadEntry(&manager, QUrl(QString("http://127.0.0.1:%1/missing.bin").arg(http.port())), dest, true);
    QEventLoop loop;
    DownloadInfo info;
    QObject::connect(entry, &DownloadEntry::finished, &loop, [&](const DownloadInfo &i) {
        info = i;
        loop.quit();
    });
    entry->download();
    loop.exec();
    // The row says the download failed, not the size of the old file it kept.
    EXPECT_EQ(entry->status(), QStringLiteral("Failed - 127.0.0.1"));
    delete entry;
    EXPECT_FALSE(info.error.isEmpty());
    EXPECT_EQ(partsLeft(dest), QStringList());
    // The same QFile object is opened again, now for reading. The old bytes show that the
    // destination is not opened for writing before the transfer has succeeded.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(Download, ThroughTinyproxyInAbsoluteForm)
{
    TestServer proxy;
    ASSERT_TRUE(proxy.startTinyproxy()) << "tinyproxy did not start";
    // Set on the manager before the entry makes its request, because the manager decides the route
    // of each request it sends.
    manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()));
    const QString dest = out + "/file.bin";
    const QString url = QString("http://127.0.0.1:%1/file.bin").arg(http.port());
    const DownloadInfo info = fetch(QUrl(url), dest);
    EXPECT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    EXPECT_TRUE(same(root + "/file.bin", dest));
    // The file would also arrive over a direct connection, so the proxy's log is the proof. A
    // request to a proxy carries the full URL in its first line and not just the path.
    EXPECT_TRUE(proxy.log().contains("GET " + url + " HTTP/1.1")) << proxy.log().toStdString();
}

// The misbehaving server of tests/data, on a free loopback port; it ends by itself.
class BadServer
{
public:
    // The script picks its port and prints it as its first line of output, which is read here. If
    // it does not start or stays silent, port remains 0, and the tests check that before using it.
    explicit BadServer(const QString &root) : log(root + "/requests.log")
    {
        process.start("python3", {DRAVO_TEST_DATA "/misbehaving_server.py", root, log, "120"});
        if (process.waitForStarted(10000) && process.waitForReadyRead(10000))
            port = quint16(process.readLine().trimmed().toUInt());
    }
    ~BadServer()
    {
        process.kill();
        // Waits for the killed process to end, so it is gone before the QProcess member is
        // destroyed; the limit keeps a test from hanging here.
        process.waitForFinished(5000);
    }
    // The requests it received for the path.
    int requests(const QString &path) const
    {
        // A log that cannot be opened counts as no requests.
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            n += line.startsWith("GET " + path.toUtf8() + ' ') ? 1 : 0;
        return n;
    }
    QString url(const QString &path) const { return QString("http://127.0.0.1:%1%2").arg(port).arg(path); }

    QProcess process;
    QString log;
    quint16 port = 0;
};

// Every way a server can hold a download ends it, with an error that says what happened, after
// a bounded number of requests, and leaves no part file.
TEST_F(Download, BadServersEndTheDownloadWithAnError)
{
    QByteArray small(1000, 'x');
    QFile f(root + "/small.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(small);
    f.close();
    BadServer server(root);
    ASSERT_NE(server.port, 0) << "the misbehaving server did not start";
    // The first request plus the retries allowed when no new bytes arrive. A server that sends the
    // same half each time brings no progress, so this is the upper limit for such cases.
    const int most = 1 + DownloadEntry::maxRetriesWithoutProgress;
    // The two cases with a size limit expect a single request, since asking again would bring the
    // same oversized answer. The stall case sets 700 milliseconds, which the error text gives as
    // 0.7 seconds. The announced size, 10737418240 bytes, is 10 GiB.
    const struct {
        const char *path;
        int timeout;
        qint64 maxBytes;
        QStringList errors; // each must appear in the error
        int requests;       // at most
    } cases[] = {
        // Cut short every time, the range ignored: the same 500 bytes again and again.
        {"/cut/small.bin", 0, -1, {"incomplete download: 500 of 1000 bytes"}, most},
        // Headers and half the file, then silence.
        {"/stall/small.bin", 700, -1, {"incomplete download: 500 of 1000 bytes", "no data from the server for 0.7 seconds"}, most},
        // A 10 GiB answer where 64 KiB are expected, announced or not.
        {"/huge", 0, 65536, {"the server offers 10737418240 bytes, more than the 65536 bytes expected"}, 1},
        {"/endless", 0, 65536, {"the server sends more than the 65536 bytes expected"}, 1},
        // Every connection closed before an answer: tried again within the same bound.
        {"/hangup/small.bin", 0, -1, {"closed"}, most},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString dest = out + "/bad.bin";
        auto *entry = new DownloadEntry(&manager, QUrl(server.url(c.path)), dest, true);
        // Both limits are set before download(), so they hold from the first request on.
        entry->setTransferTimeout(c.timeout);
        entry->setMaxBytes(c.maxBytes);
        QEventLoop loop;
        DownloadInfo info;
        bool done = false;
        QObject::connect(entry, &DownloadEntry::finished, &loop, [&](const DownloadInfo &i) {
            info = i;
            done = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        entry->download();
        loop.exec();
        // Taken before the entry is deleted. The deletion comes before the fatal check on done, so
        // a download that hangs does not leak its entry.
        const QString status = entry->status();
        delete entry;
        ASSERT_TRUE(done) << "the download did not end";
        EXPECT_EQ(status, QStringLiteral("Failed - 127.0.0.1"));
        for (const QString &e : c.errors)
            EXPECT_TRUE(info.error.contains(e)) << info.error.toStdString();
        // Only an upper bound: fewer requests are fine as long as the error and the clean-up are
        // right.
        EXPECT_LE(server.requests(c.path), c.requests);
        EXPECT_EQ(partsLeft(dest), QStringList());
        EXPECT_FALSE(QFileInfo::exists(dest));
    }
}

// A server that closes kept-alive connections just as the requests come on them (twice, more
// than the network layer's own single retry covers): the request is made again and the file
// arrives whole.
TEST_F(Download, AConnectionClosedBeforeTheAnswerIsTriedAgain)
{
    QByteArray small(1000, 'y');
    QFile f(root + "/small.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(small);
    f.close();
    BadServer server(root);
    ASSERT_NE(server.port, 0) << "the misbehaving server did not start";
    const QString dest = out + "/again.bin";
    const DownloadInfo info = fetch(QUrl(server.url("/hangup-2/small.bin")), dest);
    EXPECT_TRUE(info.error.isEmpty()) << info.error.toStdString();
    QFile got(dest);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), small);
    // Two connections closed without an answer and a third that delivers the file.
    EXPECT_EQ(server.requests("/hangup-2/small.bin"), 3);
}

// The request head as a loopback listener receives it.
QByteArray recordRequest(const std::function<void(quint16)> &send)
{
    QTcpServer server;
    // Port 0 lets the system choose a free one, which is passed to send() below.
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray head;
    QEventLoop loop;
    QObject::connect(&server, &QTcpServer::newConnection, &loop, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, &loop, [&, s] {
            // The head may arrive in several pieces, so they are collected until the blank line
            // that ends it.
            head += s->readAll();
            if (head.contains("\r\n\r\n")) {
                // An empty 404 that closes the connection is a complete answer, so the client
                // finishes without waiting for a body.
                s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                s->flush();
                s->disconnectFromHost();
                loop.quit();
            }
        });
    });
    // Without a request the loop ends after ten seconds and the result is empty, which the caller
    // checks.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // Called before the loop runs: the server is already listening, so a connection made early
    // waits until it is accepted.
    send(server.serverPort());
    loop.exec();
    return head;
}

QByteArray headerLine(const QByteArray &head, const QByteArray &name)
{
    // Header names are compared without regard to case, and the colon keeps a longer name with the
    // same beginning from matching. Splitting at the line feed leaves a carriage return, which
    // trimmed() removes. A missing header gives an empty result.
    for (const QByteArray &line : head.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.trimmed();
    return QByteArray();
}

// Takes curl as the reference for a resumed request: first line, range and host must agree with
// what it sends for the same URL and offset.
TEST(DownloadRequest, FormMatchesCurlsRangeRequest)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = nullptr;
    const QByteArray ours = recordRequest([&](quint16 port) {
        // The blank in the path is given unescaped here and as %20 to curl, so equal first lines
        // also prove that it is encoded.
        reply = manager.get(DownloadEntry::makeRequest(QUrl(QString("http://127.0.0.1:%1/dir/a file.bin?x=1").arg(port)), 1024));
    });
    // The head has been recorded by now; the reply belongs to the caller of get() and is deleted
    // before the pointer is used again.
    delete reply;
    QProcess curl;
    const QByteArray theirs = recordRequest([&](quint16 port) {
        curl.start("curl", {"-s", "-r", "1024-", QString("http://127.0.0.1:%1/dir/a%20file.bin?x=1").arg(port)});
    });
    curl.waitForFinished(10000);
    ASSERT_FALSE(ours.isEmpty());
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(ours.left(ours.indexOf("\r\n")), theirs.left(theirs.indexOf("\r\n")));
    EXPECT_EQ(headerLine(ours, "range"), headerLine(theirs, "range"));
    auto hostName = [](const QByteArray &line) { return line.left(line.lastIndexOf(':')); };
    EXPECT_EQ(hostName(headerLine(ours, "host")), hostName(headerLine(theirs, "host")));
    QByteArray uname;
    // Prints system name, release and machine in this order, separated by blanks. On a system
    // reporting "Linux 6.1.0 x86_64" the agent has to end in "(Linux 6.1.0;x86_64)".
    ASSERT_EQ(exitCode("uname", {"-s", "-r", "-m"}, &uname), 0);
    const QList<QByteArray> parts = uname.trimmed().split(' ');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(headerLine(ours, "user-agent").endsWith("(" + parts[0] + " " + parts[1] + ";" + parts[2] + ")"))
        << headerLine(ours, "user-agent").toStdString();
    EXPECT_TRUE(headerLine(ours, "user-agent").startsWith("User-Agent: DravoOmbrel-ARM/2.2.0."));
    // Without an offset there is no range.
    const QByteArray plain = recordRequest([&](quint16 port) {
        // A negative offset stands for none, so the request must ask for the whole file.
        reply = manager.get(DownloadEntry::makeRequest(QUrl(QString("http://127.0.0.1:%1/f").arg(port)), -5));
    });
    delete reply;
    EXPECT_TRUE(headerLine(plain, "range").isEmpty());
}

} // namespace
