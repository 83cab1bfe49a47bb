/*
 * Runs the download queue, the package list refresh and the release check against a local web
 * server and files in a temporary directory. The first test needs no server, because destination
 * names are worked out from the URL, the flags and what lies in the directory. The tests on the
 * Served fixture start downloads, which return at once, and then run the event loop through spin()
 * until the expected state is reached. The last two check the remaining-time text and the reading
 * of a release index without any transfer.
 */
#include "HttpServersSupport.h"

#include "foundation/MacroSystem.h"
#include "foundation/TextUtils.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/ReleaseCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Creates the parent directories as well, so a test can name a nested path directly. The default
// single byte serves where only the existence of the file matters.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs the event loop until the condition holds (at most 30 s).
bool spin(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    // Asked once more after the loop, so a wait that ran into the time limit returns false unless
    // the condition has come true meanwhile.
    return done();
}

TEST(DownloadNames, NumberedAndUrlNames)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    touch(d + "/pkg.tar.gz");
    touch(d + "/pkg(1).tar.gz");
    touch(d + "/readme");
    // The number goes before the first dot of these names: with pkg.tar.gz and pkg(1).tar.gz
    // present the next is pkg(2).tar.gz. A URL that ends in "/" or ".." gives no usable name and
    // falls back to "download". With DownloadNameFromUrl the whole URL is used and its punctuation
    // becomes hexadecimal codes, ":" as 3a, "/" as 2f and ";" as 3b.
    struct Case {
        const char *url;
        unsigned flags;
        QString expected;
    } cases[] = {
        {"http://h/a/pkg.tar.gz", 0, d + "/pkg(2).tar.gz"},
        {"http://h/a/pkg.tar.gz", DownloadQueue::DownloadOverwrite, d + "/pkg.tar.gz"},
        {"http://h/readme", 0, d + "/readme(1)"},
        {"http://h/a.b.c", 0, d + "/a.b.c"},
        {"ftp://h/x;y", DownloadQueue::DownloadNameFromUrl, d + "/ftp3a2f2fh2fx3by"},
        {"http://h/", 0, d + "/download"},
        {"http://h/a/..", 0, d + "/download"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DownloadQueue::destinationFor(QUrl(c.url), d, c.flags), c.expected) << c.url;
    // A destination that a running download writes is not shared.
    EXPECT_EQ(DownloadQueue::destinationFor(QUrl("http://h/new.zip"), d, DownloadQueue::DownloadOverwrite, {d + "/new.zip"}),
              d + "/new(1).zip");
}

class Served : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = dir.path() + "/www";
        // Each file has its own letter and length, so a download stored under another one's name
        // fails the byte comparison.
        for (int i = 0; i < 6; ++i)
            touch(root + QString("/f%1.bin").arg(i), QByteArray(200000 + i, char('a' + i)));
        ASSERT_TRUE(http.startLighttpd(root));
        base = QString("http://127.0.0.1:%1/").arg(http.port());
    }
    QTemporaryDir dir;
    QString root, base;
    TestServer http;
};

TEST_F(Served, FifthDownloadWaitsForASlot)
{
    DownloadQueue queue;
    QSignalSpy finished(&queue, &DownloadQueue::finished);
    for (int i = 0; i < 5; ++i)
        queue.download(QUrl(base + QString("f%1.bin").arg(i)), dir.path() + "/out", nullptr, i == 1 ? DownloadQueue::DownloadHidden : 0u);
    // Checked before the event loop runs, so none of the transfers can have finished: four hold
    // the slots and the fifth waits.
    EXPECT_EQ(queue.activeDownloads(), 4);
    EXPECT_TRUE(queue.isQueued(0)); // the newest entry is at the top
    ASSERT_TRUE(spin([&] { return finished.count() == 5; }));
    EXPECT_EQ(queue.activeDownloads(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QProcess::execute("cmp", {root + QString("/f%1.bin").arg(i), dir.path() + QString("/out/f%1.bin").arg(i)}), 0);
    // Four visible entries in the history, the hidden one left out, the newest first.
    const QStringList h = queue.history();
    ASSERT_EQ(h.size(), 4);
    EXPECT_EQ(h.first(), base + "f4.bin," + dir.path() + "/out/f4.bin,");
    queue.setMaxHistory(1);
    DownloadQueue restored;
    // Takes the four saved lines and one whose file does not exist; that one is dropped, hence
    // four entries.
    restored.restoreHistory(h + QStringList{"http://h/x,/no/such/file,"});
    EXPECT_EQ(restored.numberOfEntries(), 4);
    // Entry 0 is f4.bin with 200004 bytes, and 200004 / 1024 gives 195.3 KB.
    EXPECT_EQ(restored.entry(0)->status(), "195.3 KB " + emdash() + " 127.0.0.1");
}

TEST_F(Served, RefreshFetchesTheAvailableListWithoutThePreprocessor)
{
    MacroSystem macros;
    macroSystem = &macros;
    // A remote index that tries to pull a local file into the package pages.
    touch(dir.path() + "/secret.txt", "<package name='stolen'/>");
    touch(root + "/src/available_packages.xml",
          QString("<packages><include filename='%1/secret.txt'/><package name='foo' version='1.1' title='Foo'/>"
                  "<package name='other' dravoombrel_versions='7'/></packages>").arg(dir.path()).toUtf8());
    // Declared before the package system and the release check, so it is destroyed after both of
    // its users.
    DownloadQueue queue;
    PackageSystem system;
    system.setDownloads(&queue);
    system.setCheckPackages(true);
    system.setPackageSource(base + "src");
    QSignalSpy changed(&system, &PackageSystem::packageListChanged);
    // A release check on the same queue: each requester hears only of its own download.
    QFile::copy(DRAVO_TEST_DATA "/releases.xml", root + "/releases.xml");
    ReleaseCheck check;
    check.refresh(&queue, dir.path() + "/user", base + "releases.xml");
    system.setPackageDirectory(dir.path() + "/pk");
    // Waits for both requesters together, as either download may end first.
    ASSERT_TRUE(spin([&] { return system.packages.packageByName("foo") != nullptr && check.updateAvailable(); }));
    EXPECT_EQ(check.updateUrl(), "https://example.com/second");
    // Only foo remains: "other" is restricted to a version that does not match, and the include of
    // the local file is not followed.
    EXPECT_EQ(system.packages.numberOfPackages(), 1);
    EXPECT_EQ(system.packages.packageByName("stolen"), nullptr);
    // Hidden files are listed too, so a leftover part file would be noticed under a name starting
    // with a dot as well.
    EXPECT_EQ(QDir(dir.path() + "/pk/packages").entryList({"available_packages.xml.part*"}, QDir::Files | QDir::Hidden), QStringList());
    macroSystem = nullptr;
}

TEST(DownloadStatus, RemainingMinutes)
{
    // 2 of 10 MiB in 60 seconds is 30 seconds per MiB, so the remaining 8 take 240 seconds. In the
    // second case about 0.6 seconds remain, which is shown as a full minute and not as zero.
    EXPECT_EQ(DownloadEntry::remainingText(60000, 2 << 20, 10 << 20), "4 minutes remaining");
    EXPECT_EQ(DownloadEntry::remainingText(60000, 99 * (10 << 20) / 100, 10 << 20), "1 minute remaining");
}

TEST(ReleaseIndex, MatchesProductHostAndVersionExactly)
{
    // Makes sure the test data is well-formed XML, so that a failure below points to the matching
    // and not to a broken file.
    ASSERT_EQ(QProcess::execute("xmllint", {"--noout", DRAVO_TEST_DATA "/releases.xml"}), 0);
    ReleaseCheck check;
    QSignalSpy ready(&check, &ReleaseCheck::newReleaseReady);
    check.evaluate(DRAVO_TEST_DATA "/releases.xml");
    // Two entries match and each is announced; updateUrl() then holds the later one.
    ASSERT_EQ(ready.count(), 2);
    EXPECT_EQ(ready.at(0).at(0).toString(), "https://example.com/dl/linux/x86/linux");
    EXPECT_EQ(check.updateUrl(), "https://example.com/second");
    EXPECT_TRUE(check.updateAvailable());
    ReleaseCheck none;
    // An index that cannot be read means no update, not an error.
    none.evaluate("/no/such/releases.xml");
    EXPECT_FALSE(none.updateAvailable());
}

} // namespace
