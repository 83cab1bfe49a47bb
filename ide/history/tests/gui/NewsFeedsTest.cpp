// News feeds fetched over HTTP from a local server (python3 -m http.server) into the news
// history; which favourites are fetched, read from the server's own request log; the package
// records of the histories.
#include "ide/history/NewsFeeds.h"

#include "foundation/UserData.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/PackageSystemPackageInfo.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ide::history::NewsFeeds;

namespace {

const char rss[] = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Board news</title><link>http://example.org/</link>
<item><title>New evaluation board</title><link>http://example.org/board</link>
<pubDate>Mon, 28 Dec 2026 10:00:00 GMT</pubDate><description>Cortex-M4 at 168 MHz</description></item>
<item><title>Errata published</title><link>http://example.org/errata</link>
<pubDate>Tue, 29 Dec 2026 09:30:00 GMT</pubDate></item>
</channel></rss>
)";

// Unlike the RSS text, the link sits in an attribute and the date is in ISO 8601 form. Its one
// entry and the two items of rss make the three news records expected below.
const char atom[] = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Toolchain</title>
<entry><title>GCC release notes</title><link href="http://example.org/gcc"/>
<updated>2026-12-27T08:00:00Z</updated><summary>What changed</summary></entry>
</feed>
)";

// Member order matters: feeds is built last, before SetUp() has set packageSystem or registered a
// store, and is destroyed first, while the stores still exist. dir goes last, after the server
// process that works inside it.
class Feeds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but TearDown() still runs, so that has to cope
        // with a package system that was never made.
        ASSERT_TRUE(dir.isValid());
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        packages = std::make_unique<PackageSystem>();
        packageSystem = packages.get();
        // The queue is new for each test, which NoPinnedFeedsQueueNothing relies on when it
        // expects 0 entries.
        packages->setDownloads(new DownloadQueue(packages.get()));
        for (auto &store : stores)
            store = std::make_unique<HistoryManager>(QString(), HistoryManager::UrlAndTitleModel,
                                                     HistoryManager::KeepOldRecords);
        // The registry gets raw pointers; the stores array keeps ownership.
        ide::history::setStore("favoritesHistory", stores[0].get());
        ide::history::setStore("rssHistory", stores[1].get());
        ide::history::setStore("packageHistory", stores[2].get());
        ide::history::setStore("fileHistory", stores[3].get());
    }
    void TearDown() override
    {
        // PinnedFeedsReachTheNewsHistory stops the server itself to read its log, so it may no
        // longer be running here.
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(5000);
        }
        // The global is a plain pointer to what packages owns, so it is cleared before the object
        // goes.
        packageSystem = nullptr;
        packages.reset();
        setRootUserDataDir(QString());
    }
    // Serves the directory on a free port of 127.0.0.1; the port, or 0.
    int serve(const QString &root)
    {
        // Listening without naming a port makes the system pick a free one. The probe has to close
        // before Python can bind the same number.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return 0;
        const int port = probe.serverPort();
        probe.close();
        server.setWorkingDirectory(root);
        // With -u Python does not buffer its output, so request lines are not lost in a buffer
        // when terminate() ends the server.
        server.start(QStringLiteral("python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                 QString::number(port), QStringLiteral("--bind"),
                                                 QStringLiteral("127.0.0.1")});
        // This tells only that the process was launched, not that it listens yet; the loop below
        // waits for that.
        if (!server.waitForStarted(10000))
            return 0;
        // Ready once it answers a connection (the bound only stops a server that never does).
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            // Each attempt uses a fresh socket and waits up to 200 ms. It connects without sending
            // a request, so it adds no GET line to the log the test reads.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (socket.waitForConnected(200))
                return port;
            QTest::qWait(50);
        }
        return 0;
    }
    HistoryManager *favorites() const { return stores[0].get(); }
    HistoryManager *news() const { return stores[1].get(); }

    QTemporaryDir dir;
    std::unique_ptr<PackageSystem> packages;
    // Index 0 holds the favourites, 1 the news, 2 the package records and 3 the files, as
    // registered in SetUp().
    std::unique_ptr<HistoryManager> stores[4];
    QProcess server;
    NewsFeeds feeds;
};

TEST_F(Feeds, PinnedFeedsReachTheNewsHistory)
{
    DRAVO_REQUIRE_TOOL("python3");
    const QString root = dir.filePath(QStringLiteral("www"));
    ASSERT_TRUE(QDir().mkpath(root));
    // std::pair turns both arrays and literals into const char pointers, which gives the five
    // entries one type and lets the loop take them as a braced list. The last text breaks off
    // inside an item.
    for (const auto &[name, text] : {std::pair{"board.rss", rss}, std::pair{"tools.atom", atom},
                                     std::pair{"other.rss", rss}, std::pair{"caps.XML", rss},
                                     std::pair{"broken.xml", "<rss><channel><item>"}}) {
        // The file closes at the end of each round, so its text is on disk before the server
        // starts.
        QFile f(root + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const int port = serve(root);
    ASSERT_GT(port, 0) << "python3 -m http.server did not start";
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // Three of the six are to be fetched: board.rss, tools.atom and broken.xml. Each of the others
    // fails one condition: other.rss is not pinned, caps.XML has its ending in capitals, and
    // index.html does not end like a feed.
    favorites()->addURL(QStringLiteral("Board news"), base + QStringLiteral("board.rss"), QString(), 5, true, QString());
    favorites()->addURL(QStringLiteral("Toolchain"), base + QStringLiteral("tools.atom"), QString(), 4, true, QString());
    favorites()->addURL(QStringLiteral("Unpinned"), base + QStringLiteral("other.rss"), QString(), 3, false, QString());
    favorites()->addURL(QStringLiteral("Capitals"), base + QStringLiteral("caps.XML"), QString(), 2, true, QString());
    favorites()->addURL(QStringLiteral("Broken"), base + QStringLiteral("broken.xml"), QString(), 1, true, QString());
    favorites()->addURL(QStringLiteral("A page"), base + QStringLiteral("index.html"), QString(), 1, true, QString());

    feeds.updateFeeds();
    const QDeadlineTimer arrival(120000);
    // Waiting with qWait() keeps the event loop running, which the downloads need. The count of 3
    // is two RSS items plus one Atom entry.
    while (news()->count() < 3 && !arrival.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(news()->count(), 3) << "the feeds did not arrive within 120 s";
    QTest::qWait(300); // the broken feed's download ends too; it changes nothing
    QStringList titles;
    for (const Bookmark &b : news()->history(Bookmark::Title, 100))
        titles << b.title();
    // Sorted because the order in which the feeds arrive is not fixed.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Errata published"), QStringLiteral("GCC release notes"),
                                   QStringLiteral("New evaluation board")}));

    // The server's log names every path asked for.
    server.terminate();
    // Python's server writes its request log to standard error; waiting for its end makes the log
    // complete before it is read.
    server.waitForFinished(5000);
    const QString log = QString::fromUtf8(server.readAllStandardError());
    // broken.xml belongs here: it is requested like the others, though it yields no news.
    for (const char *fetched : {"GET /board.rss", "GET /tools.atom", "GET /broken.xml"})
        EXPECT_TRUE(log.contains(QLatin1String(fetched))) << fetched << "\n" << log.toStdString();
    for (const char *skipped : {"/other.rss", "/caps.XML", "/index.html"})
        EXPECT_FALSE(log.contains(QLatin1String(skipped))) << skipped << "\n" << log.toStdString();
}

TEST_F(Feeds, NoPinnedFeedsQueueNothing)
{
    favorites()->addURL(QStringLiteral("Unpinned"), QStringLiteral("http://127.0.0.1:9/x.rss"), QString(), 3, false,
                        QString());
    // The queue is checked at once, with no server running and no wait, so a wrongly chosen feed
    // shows as a queued entry.
    feeds.updateFeeds();
    EXPECT_EQ(packages->downloads()->numberOfEntries(), 0);
}

// The feeds made first is the running IDE's news; another made beside it is not.
TEST_F(Feeds, TheFirstMadeIsTheNews)
{
    EXPECT_EQ(ide::history::newsFeeds(), &feeds);
    {
        // Neither making nor destroying a second object may change which one newsFeeds() returns,
        // hence the check inside the block and the one after it.
        NewsFeeds other;
        EXPECT_EQ(ide::history::newsFeeds(), &feeds);
    }
    EXPECT_EQ(ide::history::newsFeeds(), &feeds);
}

TEST_F(Feeds, PackageRecords)
{
    PackageSystemPackageInfo info;
    info.name = QStringLiteral("STM32F4");
    info.title = QStringLiteral("STM32F4 Support");
    feeds.packageFileInstalled(&info, QStringLiteral("Reference manual"), QStringLiteral("/pkg/rm.pdf"),
                               QStringLiteral("Documents"));
    const QList<Bookmark> records = stores[2]->history(Bookmark::Title, 10);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().url(), QStringLiteral("/pkg/rm.pdf"));
    EXPECT_TRUE(records.first().pinned());
    // The package's name and title are joined by a semicolon.
    EXPECT_EQ(records.first().internalTags(), QStringLiteral("STM32F4;STM32F4 Support"));
    // Without a package nothing is recorded: the count stays at 1.
    feeds.packageFileInstalled(nullptr, QStringLiteral("x"), QStringLiteral("/x"), QString());
    EXPECT_EQ(stores[2]->history(Bookmark::Title, 10).size(), 1);
}

} // namespace
