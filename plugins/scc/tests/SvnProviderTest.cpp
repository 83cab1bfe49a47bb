// The Subversion provider against real repositories made with svnadmin in a scratch directory.
// Status is compared with the client's own XML report, which no code here parses as text.
#include "plugins/scc/tests/ScmSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Expected
{
    bool controlled = false, checkedOut = false, different = false, oldVersion = false;
    QString revision, lastChanged;
};

// The per-item states of `svn status -u -v --xml` for a directory's files (no recursion).
QMap<QString, Expected> xmlStatus(const QString &dir)
{
    QString out;
    EXPECT_EQ(runTool({"svn", "status", "--non-interactive", "-u", "-v", "--depth", "files", "--xml"}, dir, &out), 0);
    QMap<QString, Expected> map;
    QXmlStreamReader xml(out);
    QString path;
    Expected e;
    bool inWc = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto n = xml.name();
            if (n == u"entry") {
                path = xml.attributes().value("path").toString();
                e = Expected();
            } else if (n == u"wc-status") {
                inWc = true;
                const QString item = xml.attributes().value("item").toString();
                e.controlled = item != "unversioned" && item != "none";
                e.different = item == "modified" || item == "added" || item == "missing";
                e.revision = xml.attributes().value("revision").toString();
            } else if (n == u"commit" && inWc) {
                e.lastChanged = xml.attributes().value("revision").toString();
            } else if (n == u"lock" && inWc) {
                e.checkedOut = true;
            } else if (n == u"repos-status") {
                e.oldVersion = xml.attributes().value("item").toString() != "none";
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"wc-status")
                inWc = false;
            else if (xml.name() == u"entry" && !path.isEmpty() && path != ".")
                map.insert(path, e);
        }
    }
    return map;
}

class SvnProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("HOME", tmp.path().toLocal8Bit());
        root = tmp.path();
        repo = root + "/R";
        url = "file://" + repo;
        mustRun({"svnadmin", "create", repo});
        QDir().mkpath(root + "/import/sub");
        writeText(root + "/import/a.c", "int a;\n");
        writeText(root + "/import/b c.h", "int b;\n");
        writeText(root + "/import/-dash.c", "int d;\n");
        writeText(root + "/import/gone.c", "int g;\n");
        writeText(root + "/import/sub/s.c", "int s;\n");
        mustRun({"svn", "import", "--non-interactive", "-m", "start", root + "/import", url + "/trunk"});
        mustRun({"svn", "checkout", "--non-interactive", url + "/trunk", root + "/wc"});
        wc = root + "/wc";
        provider->init(&host);
        provider->setOption("Environment/Source Code Control/SVNExecutable", "svn");
        provider->setOption("Environment/Source Code Control/SVNRepositoryURL", url.toLocal8Bit().constData());
    }

    // A second working copy commits a change, so the first one is out of date.
    void commitElsewhere(const QString &file, const QByteArray &text)
    {
        if (!QFileInfo::exists(root + "/other"))
            mustRun({"svn", "checkout", "--non-interactive", url + "/trunk", root + "/other"});
        else
            mustRun({"svn", "update", "--non-interactive", root + "/other"});
        writeText(root + "/other/" + file, text);
        mustRun({"svn", "commit", "--non-interactive", "-m", "elsewhere", "--", root + "/other/" + file});
    }

    QTemporaryDir tmp;
    QString root, repo, url, wc;
    RecordingHost host;
    LoadedProvider provider{"dravosvn"};
};

TEST_F(SvnProvider, RootsFromTheWorkingCopyAndFromTheRepository)
{
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));
    EXPECT_STREQ(provider->getLocalRoot(), wc.toLocal8Bit().constData());
    EXPECT_STREQ(provider->getRemoteRoot(), "/trunk");
    // The remote root read back is joined to the repository without a doubled slash.
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "/trunk"));
    EXPECT_EQ(QString(provider->getRemoteRoot()), url + "/trunk");

    // A directory that is no working copy yet becomes one.
    const QString fresh = root + "/fresh";
    ASSERT_TRUE(provider->setRoots(fresh.toLocal8Bit().constData(), "trunk")) << provider->getLastError();
    EXPECT_TRUE(QFileInfo::exists(fresh + "/a.c"));
    EXPECT_FALSE(provider->setRoots((root + "/import").toLocal8Bit().constData()));
    EXPECT_STREQ(provider->getLastErrorCommand(), "info");
}

// The login's URL may name a folder of the repository: the remote root read from the working
// copy is then its place below that URL, and joined to it again it gives the working copy's own
// URL once, so a file's remote name (the remote root, "/", its path) is svn's URL of the file.
TEST_F(SvnProvider, RemoteNamesAreTheClientsURLsWhateverFolderTheLoginNames)
{
    QString fileURL;
    ASSERT_EQ(runTool({"svn", "info", "--non-interactive", "--show-item", "url", wc + "/sub/s.c"}, QString(), &fileURL), 0);
    fileURL = fileURL.trimmed();
    struct Case
    {
        QString login;
        QString remote;
    } cases[] = {
        {url, "/trunk"},
        {url + "/", "/trunk"},
        {url + "/trunk", "/"},
        {url + "/trunk/", "/"},
        // Another spelling of the same folder, which only the client's own form of it matches.
        {"file://" + root + "/%52/trunk", "/"},
        // A folder the working copy is not inside: its whole URL.
        {url + "/trunk/sub", url + "/trunk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        ASSERT_TRUE(provider->login("me", "", c.login.toLocal8Bit().constData())) << provider->getLastError();
        ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData())) << provider->getLastError();
        const QString remote = QString::fromLocal8Bit(provider->getRemoteRoot());
        EXPECT_EQ(remote, c.remote);
        ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), remote.toLocal8Bit().constData()));
        EXPECT_EQ(QString::fromLocal8Bit(provider->getRemoteRoot()) + "/sub/s.c", fileURL);
    }

    // A remote root the working copy is no copy of (the one kept from a login of the
    // repository's root, now joined to the folder's URL) is refused with both URLs named, and
    // the files keep their right names.
    ASSERT_TRUE(provider->login("me", "", (url + "/trunk").toLocal8Bit().constData()));
    for (const char *stale : {"/trunk", "/elsewhere"}) {
        SCOPED_TRACE(stale);
        EXPECT_FALSE(provider->setRoots(wc.toLocal8Bit().constData(), stale));
        EXPECT_STREQ(provider->getLastErrorCommand(), "info");
        EXPECT_EQ(QString::fromLocal8Bit(provider->getLastError()),
                  "the working copy " + wc + " is a copy of " + url + "/trunk, not of " + url + "/trunk" + stale);
        EXPECT_EQ(QString::fromLocal8Bit(provider->getRemoteRoot()) + "/sub/s.c", fileURL);
    }
    // The same URL spelled another way is the working copy's own.
    EXPECT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), ("file://" + root + "/%52/trunk").toLocal8Bit().constData()))
        << provider->getLastError();
    EXPECT_EQ(QString::fromLocal8Bit(provider->getRemoteRoot()) + "/sub/s.c", fileURL);
}

TEST_F(SvnProvider, StatusOfEveryFileEqualsTheClientsReport)
{
    // Working-copy states: modified and locked, out of date, missing, added, unversioned,
    // untouched, a name with a blank and one that starts with "-".
    writeText(wc + "/a.c", "int a = 1;\n");
    mustRun({"svn", "lock", "--non-interactive", "-m", "mine", "a.c"}, wc);
    commitElsewhere("b c.h", "int b = 2;\n");
    QFile::remove(wc + "/gone.c");
    writeText(wc + "/new.c", "int n;\n");
    mustRun({"svn", "add", "--non-interactive", "new.c"}, wc);
    writeText(wc + "/loose.c", "int l;\n");

    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), provider->getRemoteRoot()));
    host.calls.clear();
    const QMap<QString, Expected> expected = xmlStatus(wc);
    ASSERT_GE(expected.size(), 6);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const ReportedStatus s = queryStatus(provider.get(), it.key());
        if (!it->controlled) {
            EXPECT_FALSE(s.result);
            EXPECT_FALSE(s.controlled);
            continue;
        }
        ASSERT_TRUE(s.result);
        EXPECT_TRUE(s.controlled);
        EXPECT_EQ(s.different, it->different);
        EXPECT_EQ(s.oldVersion, it->oldVersion);
        EXPECT_EQ(s.checkedOut, it->checkedOut);
        EXPECT_EQ(QString::fromStdString(s.localRevision), it->revision == "-1" ? "-" : it->revision);
    }
    // The whole directory was asked once; unversioned files cost one probe each.
    int statusRuns = 0;
    for (const auto &c : host.calls)
        statusRuns += c.arguments.value(1) == "status";
    EXPECT_EQ(statusRuns, 1);

    // A file in a sub-directory is answered by one more directory query.
    EXPECT_TRUE(queryStatus(provider.get(), "sub/s.c").controlled);
    // After refresh the directory is read again and sees a change made meanwhile.
    writeText(wc + "/-dash.c", "changed\n");
    EXPECT_FALSE(queryStatus(provider.get(), "-dash.c").different);
    provider->refresh();
    EXPECT_TRUE(queryStatus(provider.get(), "-dash.c").different);
}

TEST_F(SvnProvider, OperationsChangeTheRepositoryAsTheClientSees)
{
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "trunk"));
    provider->setOption("Environment/Source Code Control/SVNLockSupported", "Yes");
    ASSERT_TRUE(provider->checkOutSupported());

    // Check out (lock), change, check in.
    ASSERT_TRUE(provider->checkout("a.c", "taking it", false)) << provider->getLastError();
    EXPECT_TRUE(queryStatus(provider.get(), "a.c").checkedOut);
    writeText(wc + "/a.c", "int a = 42;\n");
    // The cache still holds the state from before the edit until the editor's save says so.
    EXPECT_FALSE(queryStatus(provider.get(), "a.c").different);
    ASSERT_TRUE(provider->saved("a.c"));
    EXPECT_TRUE(queryStatus(provider.get(), "a.c").different);
    ASSERT_TRUE(provider->checkin("a.c", "forty-two")) << provider->getLastError();
    QString cat;
    ASSERT_EQ(runTool({"svn", "cat", url + "/trunk/a.c"}, QString(), &cat), 0);
    EXPECT_EQ(cat, "int a = 42;\n");
    EXPECT_FALSE(queryStatus(provider.get(), "a.c").different);

    // Add a file two new directories deep.
    QDir().mkpath(wc + "/x/y");
    writeText(wc + "/x/y/z.c", "int z;\n");
    ASSERT_TRUE(provider->addFile("x/y/z.c", nullptr)) << provider->getLastError();
    ASSERT_EQ(runTool({"svn", "cat", url + "/trunk/x/y/z.c"}, QString(), &cat), 0);
    EXPECT_EQ(cat, "int z;\n");

    // An older revision into a file of our choosing.
    const QString older = root + "/a_remote";
    ASSERT_TRUE(provider->getTo("a.c", "1", older.toLocal8Bit().constData()));
    EXPECT_EQ(readBytes(older), "int a;\n");

    // Undo check-out with revert discards the local change and the lock.
    ASSERT_TRUE(provider->checkout("b c.h", nullptr, false)) << provider->getLastError();
    writeText(wc + "/b c.h", "scratch\n");
    ASSERT_TRUE(provider->undoCheckout("b c.h", true)) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/b c.h"), "int b;\n");
    const ReportedStatus b = queryStatus(provider.get(), "b c.h");
    EXPECT_FALSE(b.checkedOut);
    EXPECT_FALSE(b.different);

    // Get latest of a file that is only out of date updates it, whatever the merge flag.
    commitElsewhere("-dash.c", "int d = 9;\n");
    provider->refresh();
    EXPECT_TRUE(queryStatus(provider.get(), "-dash.c").oldVersion);
    ASSERT_TRUE(provider->getFile("-dash.c", false)) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/-dash.c"), "int d = 9;\n");

    // Repository browsing and a new directory.
    ASSERT_EQ(provider->iterateRemoteDirectory("trunk", true), 2);
    EXPECT_STREQ(provider->getRemoteDirectoryEntry(), "sub");
    EXPECT_STREQ(provider->getRemoteDirectoryEntry(), "x");
    ASSERT_TRUE(provider->createDirectory("trunk", "made")) << provider->getLastError();
    EXPECT_EQ(provider->iterateRemoteDirectory("trunk", true), 3);
    EXPECT_EQ(provider->iterateRemoteDirectory("trunk/sub", false), 1);
    EXPECT_STREQ(provider->getRemoteDirectoryEntry(), "s.c");
    EXPECT_EQ(provider->iterateRemoteDirectory("nowhere", false), 0);
    EXPECT_STREQ(provider->getLastErrorCommand(), "list");
}

// History and removal come through the plug-in's extension: the history is svn's own log of
// the file; a removed file leaves the repository with the comment and stays on disk.
TEST_F(SvnProvider, HistoryAndRemovalAgreeWithTheClient)
{
    SourceCodeControlSystemProviderExtension *extension = provider.extension();
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "trunk"));
    commitElsewhere("a.c", "int a = 1;\n");
    QString log;
    ASSERT_EQ(runTool({"svn", "log", "--non-interactive", url + "/trunk/a.c"}, QString(), &log), 0);
    mustRun({"svn", "update", "--non-interactive", wc});
    const char *history = extension->history("a.c");
    ASSERT_NE(history, nullptr) << provider->getLastError();
    EXPECT_EQ(QString::fromLocal8Bit(history), log);
    EXPECT_TRUE(QString::fromLocal8Bit(history).contains("elsewhere"));
    EXPECT_EQ(extension->history("nothing-here.c"), nullptr);
    EXPECT_STREQ(provider->getLastErrorCommand(), "log");

    ASSERT_TRUE(queryStatus(provider.get(), "gone.c").controlled);
    ASSERT_TRUE(extension->removeFile("gone.c", "not wanted")) << provider->getLastError();
    QString listing;
    ASSERT_EQ(runTool({"svn", "list", "--non-interactive", url + "/trunk"}, QString(), &listing), 0);
    EXPECT_FALSE(listing.contains("gone.c")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("a.c"));
    EXPECT_EQ(readBytes(wc + "/gone.c"), "int g;\n");
    QString last;
    ASSERT_EQ(runTool({"svn", "log", "--non-interactive", "-l", "1", url + "/trunk"}, QString(), &last), 0);
    EXPECT_TRUE(last.contains("not wanted")) << last.toStdString();
    // The provider's status reads the working copy again: the file is no longer controlled.
    EXPECT_FALSE(queryStatus(provider.get(), "gone.c").controlled);
    // A file never under control cannot be removed; the client's error is kept.
    writeText(wc + "/new.c", "int n;\n");
    EXPECT_FALSE(extension->removeFile("new.c", nullptr));
    EXPECT_STRNE(provider->getLastError(), "");
}

// An update that meets a conflicting change: svn ends with 0 and leaves the conflict in the
// working copy. The provider calls that a failure, alone and in a batch, and the file then
// shows as changed (what svn's own status says of it); a change that merges cleanly succeeds.
TEST_F(SvnProvider, AConflictingUpdateFailsAndTheFileShowsChanged)
{
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "trunk"));
    struct Case
    {
        const char *name;
        const char *file;
        QByteArray theirs, mine;
        bool batch, conflict;
    } cases[] = {
        {"alone, conflicting", "a.c", "int a = 2;\n", "int a = 3;\n", false, true},
        {"in a batch, conflicting", "b c.h", "int b = 2;\n", "int b = 3;\n", true, true},
        {"alone, clean", "-dash.c", "int d;\nint theirs;\n", "int mine;\nint d;\n", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        commitElsewhere(c.file, c.theirs);
        writeText(wc + "/" + c.file, c.mine);
        provider->refresh();
        ASSERT_TRUE(queryStatus(provider.get(), c.file).oldVersion);
        const bool done = getLatestMerged(provider.get(), c.file, c.batch);
        QString status;
        runTool({"svn", "status", "--non-interactive", "--", c.file}, wc, &status);
        EXPECT_EQ(status.startsWith('C'), c.conflict) << status.toStdString();
        EXPECT_EQ(done, !c.conflict) << provider->getLastError();
        const ReportedStatus s = queryStatus(provider.get(), c.file);
        EXPECT_TRUE(s.different);
        EXPECT_FALSE(s.oldVersion);
        if (c.conflict) {
            EXPECT_STREQ(provider->getLastErrorCommand(), "update");
            EXPECT_TRUE(QString(provider->getLastError()).startsWith(QString("conflicting changes in ") + c.file))
                << provider->getLastError();
            mustRun({"svn", "revert", "--non-interactive", "--", c.file}, wc);
        } else {
            EXPECT_EQ(readBytes(wc + "/" + c.file), "int mine;\nint d;\nint theirs;\n");
        }
    }
}

TEST_F(SvnProvider, ABatchCommitsOnceAndAFailedOneReportsIt)
{
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "trunk"));
    writeText(wc + "/a.c", "one\n");
    writeText(wc + "/b c.h", "two\n");
    provider->preMulti();
    host.calls.clear();
    EXPECT_TRUE(provider->checkin("a.c", "both"));
    EXPECT_TRUE(provider->checkin("b c.h", "ignored"));
    EXPECT_TRUE(host.calls.empty()) << "nothing runs inside the batch";
    ASSERT_TRUE(provider->postMulti()) << provider->getLastError();
    int commits = 0;
    for (const auto &c : host.calls)
        commits += c.arguments.value(1) == "commit";
    EXPECT_EQ(commits, 1);
    QString log;
    runTool({"svn", "log", "-l", "1", url}, QString(), &log);
    EXPECT_TRUE(log.contains("both"));

    // A file the working copy does not know fails the batch's commit.
    provider->preMulti();
    writeText(wc + "/loose.c", "x\n");
    provider->checkin("loose.c", "no");
    EXPECT_FALSE(provider->postMulti());
    EXPECT_STREQ(provider->getLastErrorCommand(), "commit");
    EXPECT_FALSE(QString(provider->getLastError()).isEmpty());
}

TEST_F(SvnProvider, APasswordNeverAppearsAmongTheArguments)
{
    // An svnserve on loopback with one user: the password must reach the client to succeed.
    writeText(repo + "/conf/svnserve.conf", "[general]\nanon-access = none\nauth-access = write\npassword-db = passwd\n");
    writeText(repo + "/conf/passwd", "[users]\nalice = s3cret-word\n");
    QProcess server;
    int port = 0;
    for (int attempt = 0; attempt < 20 && !port; ++attempt) {
        const int candidate = 20000 + (QCoreApplication::applicationPid() * 7 + attempt * 131) % 30000;
        server.start("svnserve", {"--foreground", "-d", "--listen-host", "127.0.0.1", "--listen-port",
                                  QString::number(candidate), "-r", repo});
        ASSERT_TRUE(server.waitForStarted(-1)) << "svnserve is missing";
        if (!server.waitForFinished(300))
            port = candidate;
    }
    ASSERT_NE(port, 0);
    const QByteArray serverUrl = "svn://127.0.0.1:" + QByteArray::number(port) + "/trunk";

    EXPECT_FALSE(provider->login("alice", "wrong", serverUrl.constData()));
    EXPECT_STREQ(provider->getLastErrorCommand(), "list");
    EXPECT_TRUE(provider->login("alice", "s3cret-word", serverUrl.constData())) << provider->getLastError();
    EXPECT_STREQ(provider->getRepositoryListEntry(), serverUrl.constData());

    // Everything after the login reaches the server with the password too: check out a fresh
    // working copy, read its status, check a change in, bring an older copy up to date, browse.
    const QString served = root + "/served";
    ASSERT_TRUE(provider->setRoots(served.toLocal8Bit().constData(), "")) << provider->getLastError();
    EXPECT_EQ(readBytes(served + "/a.c"), "int a;\n");
    EXPECT_TRUE(queryStatus(provider.get(), "a.c").controlled) << provider->getLastError();
    writeText(served + "/a.c", "int a = 7;\n");
    ASSERT_TRUE(provider->saved("a.c"));
    ASSERT_TRUE(provider->checkin("a.c", "seven")) << provider->getLastError();
    QString cat;
    ASSERT_EQ(runTool({"svn", "cat", url + "/trunk/a.c"}, QString(), &cat), 0);
    EXPECT_EQ(cat, "int a = 7;\n");
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData())) << provider->getLastError();
    ASSERT_EQ(runTool({"svn", "relocate", "--non-interactive", "--no-auth-cache", "--username", "alice",
                       "--password-from-stdin", url + "/trunk", QString::fromUtf8(serverUrl)},
                      wc, nullptr, "s3cret-word\n"),
              0);
    provider->refresh();
    EXPECT_TRUE(queryStatus(provider.get(), "a.c").oldVersion) << provider->getLastError();
    ASSERT_TRUE(provider->getFile("a.c", true)) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/a.c"), "int a = 7;\n");
    EXPECT_EQ(provider->iterateRemoteDirectory("", true), 1) << provider->getLastError();

    for (const QString &a : host.everyArgument())
        EXPECT_FALSE(a.contains("s3cret") || a.contains("wrong")) << a.toStdString();
    ASSERT_FALSE(host.calls.empty());
    for (const RecordingHost::Call &call : host.calls)
        EXPECT_TRUE(call.hadInput) << call.arguments.join(' ').toStdString();
    // Nor is it kept in the client's credential cache under HOME.
    QDirIterator cache(tmp.path() + "/.subversion", QDir::Files, QDirIterator::Subdirectories);
    while (cache.hasNext()) {
        const QString file = cache.next();
        EXPECT_FALSE(readBytes(file).contains("s3cret")) << file.toStdString();
    }
    server.kill();
    server.waitForFinished(-1);
}

TEST_F(SvnProvider, ReportLinesAreReadByColumn)
{
    host.canned = true;
    provider->setRoots("/w", "");
    struct Case
    {
        const char *name;
        std::vector<std::string> report;
        const char *path;
        bool controlled, different, checkedOut, oldVersion;
        const char *working, *remote;
    } cases[] = {
        {"modified locked out of date", {"M    K  *        2        2 root         a.c", "Status against revision:      3"},
         "a.c", true, true, true, true, "2", "3"},
        {"blank in the path", {"        *        2        2 root         b c.h", "Status against revision:      3"},
         "b c.h", true, false, false, true, "2", "3"},
        {"added", {"A                -       ?   ?           n.c", "Status against revision:      3"}, "n.c", true,
         true, false, false, "-", "?"},
        {"unversioned makes no record", {"?                                       u.c", "Status against revision:      3"},
         "u.c", false, false, false, false, "", ""},
        {"last line is never an item", {"M                2        2 root         last.c"}, "last.c", false, false, false,
         false, "", ""},
        {"later line wins", {"M                2        2 root         t.c", "        *        2        2 root         t.c",
                             "Status against revision:      3"},
         "t.c", true, false, false, true, "2", "3"},
        {"conflicted is changed; the summary after the last line is no item",
         {"C                2        2 root         c.c", "Status against revision:      2", "Summary of conflicts:",
          "  Text conflicts: 1"},
         "c.c", true, true, false, false, "2", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        provider->refresh();
        host.cannedOutput = c.report;
        host.cannedResult = 0;
        // The probe for a file without a record fails.
        const ReportedStatus s = [&] {
            const char *ps = nullptr, *lr = nullptr, *rr = nullptr;
            ReportedStatus r;
            // First call fills the cache from the canned report; the probe then gets the same
            // lines, so make it fail.
            host.cannedResult = 0;
            provider->status("__fill__", r.controlled, r.checkedOut, r.different, r.oldVersion, ps, lr, rr);
            host.cannedResult = 1;
            r.result = provider->status(c.path, r.controlled, r.checkedOut, r.different, r.oldVersion, ps, lr, rr);
            if (r.result) {
                r.providerStatus = ps;
                r.localRevision = lr;
                r.remoteRevision = rr;
            }
            return r;
        }();
        EXPECT_EQ(s.controlled, c.controlled);
        if (!c.controlled)
            continue;
        EXPECT_EQ(s.different, c.different);
        EXPECT_EQ(s.checkedOut, c.checkedOut);
        EXPECT_EQ(s.oldVersion, c.oldVersion);
        EXPECT_EQ(s.localRevision, c.working);
        EXPECT_EQ(s.remoteRevision, c.remote);
    }
    // A warning on the error stream with exit code 0 is a failure.
    provider->refresh();
    host.cannedOutput = {};
    host.cannedErrors = {"svn: warning: W155010: something"};
    host.cannedResult = 0;
    EXPECT_FALSE(provider->checkin("a.c", "x"));
    EXPECT_STREQ(provider->getLastErrorCommand(), "commit");
    EXPECT_STREQ(provider->getLastError(), "svn: warning: W155010: something");
}

} // namespace
