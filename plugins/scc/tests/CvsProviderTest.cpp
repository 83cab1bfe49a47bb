// The CVS provider against a real repository (:local: and a pserver on loopback) made with
// cvs init in a scratch directory. Status is compared with the client's `-n update` letters and
// its editors report.
#include "plugins/scc/tests/ScmSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture object, and so its own scratch directory, repository and provider.
// Most tests change things through the provider and then ask the real cvs client what it sees, or
// the other way round, so the two sides check each other.
class CvsProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        // The client processes inherit these variables. HOME keeps them away from the user's own
        // cvs settings, and CVS_PASSFILE replaces the password file in the home directory, so
        // logins in a test touch only the scratch copy.
        qputenv("HOME", root.toLocal8Bit());
        qputenv("CVS_PASSFILE", (root + "/cvspass").toLocal8Bit());
        cvsroot = root + "/cvsroot";
        mustRun({"cvs", "-d", cvsroot, "init"});
        QDir().mkpath(root + "/import/sub");
        // The names matter to the tests: one has a blank, one begins with a dash and would be read
        // as an option if passed bare, and one lies in a subdirectory, which shows whether a
        // command recursed.
        writeText(root + "/import/a.c", "int a;\n");
        writeText(root + "/import/b c.h", "int b;\n");
        writeText(root + "/import/-dash.c", "int d;\n");
        writeText(root + "/import/m.c", "line one\nline two\n");
        writeText(root + "/import/sub/s.c", "int s;\n");
        mustRun({"cvs", "-Q", "-d", cvsroot, "import", "-m", "start", "mod", "vendor", "start"}, root + "/import");
        // Only the path is set here; the directory does not exist yet. A test makes it with the
        // client's checkout or through setRoots with a module name.
        wc = root + "/wc";
        provider->init(&host);
        provider->setOption("Environment/Source Code Control/CVSExecutable", "cvs");
        provider->setOption("Environment/Source Code Control/CVSRoot", cvsroot.toLocal8Bit().constData());
    }

    // Commits from a second working copy, which leaves wc behind the repository. That copy is
    // checked out on first use and never updated, so a file must not have been committed from wc
    // after that, or cvs refuses the commit as not up to date. The text must also differ from what
    // the copy holds.
    void otherCommit(const QString &file, const QByteArray &text)
    {
        const QString other = root + "/other";
        if (!QFileInfo::exists(other))
            mustRun({"cvs", "-Q", "-d", cvsroot, "checkout", "-d", "other", "mod"}, root);
        writeText(other + "/" + file, text);
        mustRun({"cvs", "-Q", "-d", cvsroot, "commit", "-m", "elsewhere", "./" + file}, other);
    }

    QTemporaryDir tmp;
    QString root, cvsroot, wc;
    // The provider keeps company with this host from init on. Members are destroyed in reverse
    // order, so the host has to be declared before the provider to outlive it.
    RecordingHost host;
    LoadedProvider provider{"dravocvs"};
};

TEST_F(CvsProvider, RootsMakeAWorkingCopyAndReadItsRepository)
{
    EXPECT_FALSE(provider->setRoots(wc.toLocal8Bit().constData()));
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "mod")) << provider->getLastError();
    EXPECT_TRUE(QFileInfo::exists(wc + "/a.c"));
    EXPECT_FALSE(QFileInfo::exists(wc + "/sub/s.c")) << "the top level only";
    // The same call failed above while the directory was missing. It names no module, yet the
    // remote root must still come out as mod.
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));
    EXPECT_STREQ(provider->getRemoteRoot(), "mod");
    EXPECT_STREQ(provider->getRoot(), ".");
}

TEST_F(CvsProvider, StatusOfEveryFileEqualsTheClientsUpdatePreview)
{
    mustRun({"cvs", "-Q", "-d", cvsroot, "checkout", "-d", "wc", "mod"}, root);
    provider->setOption("Environment/Source Code Control/CVSEditSupported", "Yes");
    // Locally modified, needs patch, needs merge, edited, unknown, untouched.
    writeText(wc + "/a.c", "int a = 1;\n");
    otherCommit("b c.h", "int b = 2;\n");
    // The local change touches the first line and the other commit adds a third, with "line two"
    // unchanged between them, so the two merge without a conflict.
    writeText(wc + "/m.c", "line one changed here\nline two\n");
    otherCommit("m.c", "line one\nline two\nline three\n");
    mustRun({"cvs", "-Q", "-d", cvsroot, "edit", "./-dash.c"}, wc);
    writeText(wc + "/loose.c", "x\n");
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));

    QString preview;
    // With -n the client reports what an update would do but changes nothing on disk, so the
    // provider is later asked about the same state. -l keeps the preview to the top directory.
    ASSERT_EQ(runTool({"cvs", "-n", "-q", "-d", cvsroot, "update", "-l"}, wc, &preview), 0);
    // A letter per file; a file the preview merges (cleanly: "M", with conflicts: "C") is
    // also behind the repository.
    QMap<QString, QChar> letters;
    QStringList merging;
    for (const QString &line : preview.split('\n')) {
        // The name is taken up to the end of the line, so blanks in it survive: "M a.c" gives a.c
        // the letter M. A file without a line, such as the untouched but edited -dash.c, later
        // gets a blank as its letter.
        const auto m = QRegularExpression("^([A-Z?]) (.+)$").match(line);
        if (m.hasMatch())
            letters.insert(m.captured(2), m.captured(1).at(0));
        const auto merge = QRegularExpression("^Merging differences between \\S+ and \\S+ into (.+)$").match(line);
        if (merge.hasMatch())
            merging.append(merge.captured(1));
    }
    // Without a merge in the preview the loop below would no longer cover a file that is both
    // changed and behind.
    ASSERT_TRUE(merging.contains("m.c")) << preview.toStdString();
    QString editors;
    runTool({"cvs", "-d", cvsroot, "editors", "-l"}, wc, &editors);

    // Drops the calls made by setRoots, so the counts at the end cover the status queries alone.
    host.calls.clear();
    for (const QString &file : {"a.c", "b c.h", "m.c", "-dash.c", "loose.c"}) {
        SCOPED_TRACE(file.toStdString());
        const QChar letter = letters.value(file, ' ');
        const ReportedStatus s = queryStatus(provider.get(), file);
        // An unknown file has no revisions or editors to compare, so the rest of the loop body is
        // skipped for it.
        if (letter == '?') {
            EXPECT_FALSE(s.controlled);
            continue;
        }
        ASSERT_TRUE(s.result);
        EXPECT_EQ(s.different, letter == 'M' || letter == 'C');
        // The letter alone does not tell that a merged file is behind. a.c has M only and is just
        // different; b c.h has U or P and is just old; m.c has M and a merge line, so it is both.
        EXPECT_EQ(s.oldVersion, letter == 'U' || letter == 'P' || merging.contains(file));
        // The name is escaped because its dot would match any character, and it is tied to the
        // line start and the following tab so that part of a longer name does not count.
        // MultilineOption lets ^ match at every line.
        EXPECT_EQ(s.checkedOut, editors.contains(QRegularExpression("^" + QRegularExpression::escape(file) + "\t",
                                                                    QRegularExpression::MultilineOption)));
    }
    EXPECT_EQ(queryStatus(provider.get(), "m.c").providerStatus, "Needs Merge");
    EXPECT_EQ(queryStatus(provider.get(), "b c.h").localRevision, "1.1.1.1");
    EXPECT_EQ(queryStatus(provider.get(), "b c.h").remoteRevision, "1.2");
    // One status run and one editors run for the directory; the unknown file adds one probe.
    int status = 0, editorsRuns = 0;
    for (const auto &c : host.calls) {
        status += c.arguments.contains("status");
        editorsRuns += c.arguments.contains("editors");
    }
    // Eight queries were made, five in the loop and three after it, so a single run means that the
    // answers come from records kept between queries.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(editorsRuns, 1);
}

TEST_F(CvsProvider, OperationsChangeTheRepositoryAsTheClientSees)
{
    mustRun({"cvs", "-Q", "-d", cvsroot, "checkout", "-d", "wc", "mod"}, root);
    provider->setOption("Environment/Source Code Control/CVSEditSupported", "Yes");
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));

    ASSERT_TRUE(provider->checkout("a.c", nullptr, false)) << provider->getLastError();
    EXPECT_TRUE(queryStatus(provider.get(), "a.c").checkedOut);
    writeText(wc + "/a.c", "int a = 42;\n");
    // The status was queried before the file was written. After saved() the next query must report
    // the change and not repeat that earlier answer.
    provider->saved("a.c");
    EXPECT_TRUE(queryStatus(provider.get(), "a.c").different);
    ASSERT_TRUE(provider->checkin("a.c", "")) << provider->getLastError();
    QString log;
    // 1.2 is the revision the check-in has just made. The empty comment given to it must appear in
    // the log as "no comment".
    runTool({"cvs", "-d", cvsroot, "log", "-r1.2", "a.c"}, wc, &log);
    EXPECT_TRUE(log.contains("no comment"));
    const QString old = root + "/a_remote";
    ASSERT_TRUE(provider->getTo("a.c", "1.1.1.1", old.toLocal8Bit().constData()));
    EXPECT_EQ(readBytes(old), "int a;\n");

    // Undo check-out: keeping the change drops the edit only; reverting restores the base.
    ASSERT_TRUE(provider->checkout("b c.h", nullptr, false)) << provider->getLastError();
    writeText(wc + "/b c.h", "kept\n");
    ASSERT_TRUE(provider->undoCheckout("b c.h", false)) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/b c.h"), "kept\n");
    QString editors;
    // The client's own report is asked here, so the edit must be gone from the repository and not
    // just from the provider's records.
    runTool({"cvs", "-d", cvsroot, "editors", "b c.h"}, wc, &editors);
    EXPECT_TRUE(editors.trimmed().isEmpty()) << editors.toStdString();
    ASSERT_TRUE(provider->checkout("-dash.c", nullptr, false)) << provider->getLastError();
    writeText(wc + "/-dash.c", "scratch\n");
    ASSERT_TRUE(provider->undoCheckout("-dash.c", true)) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/-dash.c"), "int d;\n");

    // Add a file below a new directory; get the latest of a file changed elsewhere.
    QDir().mkpath(wc + "/n");
    writeText(wc + "/n/z.c", "int z;\n");
    ASSERT_TRUE(provider->addFile("n/z.c", "added")) << provider->getLastError();
    QString cat;
    // checkout -p prints the repository's text without making a working copy. cvs add alone only
    // schedules a file, so a match shows that addFile also committed it, along with its new
    // directory.
    runTool({"cvs", "-Q", "-d", cvsroot, "checkout", "-p", "mod/n/z.c"}, root, &cat);
    EXPECT_EQ(cat, "int z;\n");
    otherCommit("m.c", "fresh\n");
    // Between preMulti and postMulti a true result from getFile is not the final word: the batch's
    // own result is checked too, and the file's text is read only after postMulti.
    provider->preMulti();
    ASSERT_TRUE(provider->getFile("m.c", false));
    ASSERT_TRUE(provider->postMulti()) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/m.c"), "fresh\n");

    // Browsing the repository and a new directory there.
    ASSERT_EQ(provider->iterateRemoteDirectory("mod", true), 2);
    // Entries are handed out one per call, in the order n, sub. The flag true limits the listing
    // to directories; with false at least the four top-level files must be counted.
    EXPECT_STREQ(provider->getRemoteDirectoryEntry(), "n");
    EXPECT_STREQ(provider->getRemoteDirectoryEntry(), "sub");
    EXPECT_GE(provider->iterateRemoteDirectory("mod", false), 4);
    provider->login("tester", "", cvsroot.toLocal8Bit().constData());
    ASSERT_TRUE(provider->createDirectory("mod", "made")) << provider->getLastError();
    EXPECT_EQ(provider->iterateRemoteDirectory("mod", true), 3);
}

// History and removal come through the plug-in's extension: the history is cvs's own log of
// the file; a removed file leaves the repository (it goes to the Attic, out of a fresh
// checkout) with the comment, and stays on disk with its local text.
TEST_F(CvsProvider, HistoryAndRemovalAgreeWithTheClient)
{
    SourceCodeControlSystemProviderExtension *extension = provider.extension();
    ASSERT_NE(extension, nullptr);
    mustRun({"cvs", "-Q", "-d", cvsroot, "checkout", "-d", "wc", "mod"}, root);
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));
    // Gives a.c a second revision whose comment is "elsewhere"; the other two files in the table
    // have only the import's "start".
    otherCommit("a.c", "int a = 1;\n");
    mustRun({"cvs", "-Q", "-d", cvsroot, "update"}, wc);
    struct Case
    {
        const char *path;
        const char *comment;
    } cases[] = {{"a.c", "elsewhere"}, {"-dash.c", "start"}, {"sub/s.c", "start"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromLatin1(c.path);
        QString log;
        // The client needs "./" to keep -dash.c from being read as options, while the provider
        // gets the bare name and has to deal with the dash itself.
        ASSERT_EQ(runTool({"cvs", "-d", cvsroot, "log", path.startsWith('-') ? "./" + path : path}, wc, &log), 0);
        const char *history = extension->history(c.path);
        ASSERT_NE(history, nullptr) << provider->getLastError();
        EXPECT_EQ(QString::fromLocal8Bit(history).toStdString(), log.toStdString());
        EXPECT_TRUE(log.contains(c.comment)) << log.toStdString();
    }
    // A failed history is a null pointer, not an empty text, and the failed command stays readable
    // afterwards.
    EXPECT_EQ(extension->history("nothing-here.c"), nullptr);
    EXPECT_STREQ(provider->getLastErrorCommand(), "log");

    // The added line is never committed, so the working file is the only place it exists; losing
    // it in the removal could not be undone from the repository.
    writeText(wc + "/m.c", "line one\nline two\nkept here\n");
    ASSERT_TRUE(extension->removeFile("m.c", "not wanted")) << provider->getLastError();
    EXPECT_EQ(readBytes(wc + "/m.c"), "line one\nline two\nkept here\n") << "the local text is kept";
    EXPECT_FALSE(QFileInfo::exists(wc + "/m.c.dravocvs-kept"));
    QString listing;
    // rls leaves out removed files, while rlog still finds m.c because its history lives on in the
    // Attic. The two together tell a removal with a comment from a deleted history.
    ASSERT_EQ(runTool({"cvs", "-d", cvsroot, "rls", "mod"}, root, &listing), 0);
    EXPECT_FALSE(listing.contains("m.c")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("a.c"));
    QString rlog;
    ASSERT_EQ(runTool({"cvs", "-d", cvsroot, "rlog", "mod/m.c"}, root, &rlog), 0);
    EXPECT_TRUE(rlog.contains("not wanted")) << rlog.toStdString();
    // The file is still on disk, but for cvs it is now unknown, so the provider must not go on
    // reporting it as controlled.
    EXPECT_FALSE(queryStatus(provider.get(), "m.c").controlled);
    // A file never under control cannot be removed; the client's error is kept and the file stays.
    writeText(wc + "/new.c", "int n;\n");
    EXPECT_FALSE(extension->removeFile("new.c", nullptr));
    EXPECT_STRNE(provider->getLastError(), "");
    EXPECT_EQ(readBytes(wc + "/new.c"), "int n;\n");
}

// An update that merges a conflicting change: cvs writes both sides between markers into the
// file and may end with 0. The provider calls that a failure, alone and in a batch, and the file
// then shows as changed, as cvs's own status says; a change that merges cleanly succeeds.
TEST_F(CvsProvider, AConflictingUpdateFailsAndTheFileShowsChanged)
{
    mustRun({"cvs", "-Q", "-d", cvsroot, "checkout", "-d", "wc", "mod"}, root);
    ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData()));
    // cvs tells a changed file by a modification time other than its entry's, to the second.
    QThread::msleep(1100);
    struct Case
    {
        const char *name;
        const char *file;
        // theirs goes into the repository through the second working copy; mine is written to wc
        // and stays uncommitted. In the first two cases both replace the same single line, which
        // cannot be merged.
        QByteArray theirs, mine;
        bool batch, conflict;
    } cases[] = {
        {"alone, conflicting", "a.c", "int a = 2;\n", "int a = 3;\n", false, true},
        {"in a batch, conflicting", "b c.h", "int b = 2;\n", "int b = 3;\n", true, true},
        {"alone, clean", "m.c", "line one\nline two\nline three\n", "line zero\nline one\nline two\n", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        otherCommit(c.file, c.theirs);
        writeText(wc + "/" + c.file, c.mine);
        // The file has changed on both sides behind the provider's back, so its records are
        // dropped before the query that must find it out of date.
        provider->refresh();
        ASSERT_TRUE(queryStatus(provider.get(), c.file).oldVersion);
        const bool done = getLatestMerged(provider.get(), c.file, c.batch);
        QString status;
        runTool({"cvs", "-d", cvsroot, "status", "./" + QString(c.file)}, wc, &status);
        EXPECT_EQ(status.contains("Unresolved Conflict"), c.conflict) << status.toStdString();
        EXPECT_EQ(done, !c.conflict) << provider->getLastError();
        const ReportedStatus s = queryStatus(provider.get(), c.file);
        EXPECT_TRUE(s.controlled);
        EXPECT_TRUE(s.different);
        // Even a conflicting update moves the working file's base to the newest revision, so the
        // file counts as changed but no longer as old.
        EXPECT_FALSE(s.oldVersion);
        if (c.conflict) {
            EXPECT_STREQ(provider->getLastErrorCommand(), "update");
            EXPECT_TRUE(QString(provider->getLastError()).startsWith("conflicting changes in ")) << provider->getLastError();
            EXPECT_TRUE(readBytes(wc + "/" + c.file).contains("<<<<<<<"));
        } else {
            // Mine puts "line zero" in front and theirs adds "line three" at the end, so a clean
            // merge holds all four lines.
            EXPECT_EQ(readBytes(wc + "/" + c.file), "line zero\nline one\nline two\nline three\n");
        }
    }
}

TEST_F(CvsProvider, LoginStoresTheScrambledPasswordThatARealServerAccepts)
{
    // A pserver on loopback for one user, mapped to an unprivileged system user.
    QString hash;
    // The two-character salt selects the traditional crypt scheme, in which only the first eight
    // characters of a password count.
    ASSERT_EQ(runTool({"python3", "-W", "ignore", "-c", "import crypt,sys; print(crypt.crypt('open~Sesame 9', 'ab'))"},
                      QString(), &hash),
              0);
    writeText(cvsroot + "/CVSROOT/passwd", "alice:" + hash.trimmed().toLocal8Bit() + ":nobody\n");
    // After alice's login the server acts as nobody, who must be able to enter the scratch
    // directory and to read and write the repository. The capital X adds search permission to
    // directories without making plain files executable.
    mustRun({"chmod", "-R", "a+rwX", root});
    QProcess server;
    int port = 0;
    // Looks for a free port between 20000 and 49999, starting at one derived from the process id
    // so that parallel runs seldom meet. Process id 1000 gives 31000, then 31137. socat ends at
    // once if it cannot bind, so one that still runs after 300 ms is taken to be listening.
    for (int attempt = 0; attempt < 20 && !port; ++attempt) {
        const int candidate = 20000 + (QCoreApplication::applicationPid() * 11 + attempt * 137) % 30000;
        // A pserver handles one connection over its standard input and output, so socat forks and
        // starts a cvs for each. --allow-root must name the same path that the client sends in its
        // root.
        server.start("socat", {QString("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(candidate),
                               "EXEC:cvs --allow-root=" + cvsroot + " pserver"});
        ASSERT_TRUE(server.waitForStarted(-1)) << "socat is missing";
        if (!server.waitForFinished(300))
            port = candidate;
    }
    ASSERT_NE(port, 0);
    const QString pserver = QString(":pserver:alice@127.0.0.1:%1%2").arg(port).arg(cvsroot);
    provider->setOption("Environment/Source Code Control/CVSLoginRequired", "Yes");

    // Runs the plain client with whatever the password file holds at that moment, so it tells
    // whether the server accepts the stored entry, independently of the provider.
    auto listing = [&] {
        QString out;
        return runTool({"cvs", "-d", pserver, "rls"}, QString(), &out) == 0 && out.contains("mod");
    };
    // A wrong password is refused by the login itself (the server is asked once) and leaves no
    // entry behind.
    writeText(root + "/cvspass", "/1 :pserver:bob@elsewhere:2401/r Aother\n");
    EXPECT_FALSE(provider->login("alice", "wrong", pserver.toLocal8Bit().constData()));
    EXPECT_STREQ(provider->getLastErrorCommand(), "login");
    EXPECT_NE(std::string(provider->getLastError()), "");
    // The line for another user and server must survive each login and logout unchanged, byte for
    // byte.
    EXPECT_EQ(readBytes(root + "/cvspass"), "/1 :pserver:bob@elsewhere:2401/r Aother\n");
    EXPECT_FALSE(listing()) << "the server refuses a wrong password";
    ASSERT_TRUE(provider->login("alice", "open~Sesame 9", pserver.toLocal8Bit().constData())) << provider->getLastError();
    EXPECT_TRUE(listing()) << readBytes(root + "/cvspass").toStdString();
    // A later mistyped login puts the working entry back: the user's own client still gets in.
    const QByteArray working = readBytes(root + "/cvspass");
    // The wrong letter is the sixth character. It has to be among the first eight, since a
    // difference further on would give the same hash and the server would accept it.
    EXPECT_FALSE(provider->login("alice", "open~sesame 9", pserver.toLocal8Bit().constData()));
    EXPECT_EQ(readBytes(root + "/cvspass"), working);
    EXPECT_TRUE(listing()) << "the mistyped login locked the user's own client out";
    ASSERT_TRUE(provider->login("alice", "open~Sesame 9", pserver.toLocal8Bit().constData())) << provider->getLastError();
    // The two directories at the top of the repository are CVSROOT and mod.
    EXPECT_EQ(provider->iterateRemoteDirectory(".", true), 2);
    // Command lines can be seen by other users in the process list, so no argument of any recorded
    // call may hold a password, right or wrong.
    for (const QString &a : host.everyArgument())
        EXPECT_FALSE(a.contains("Sesame") || a.contains("wrong")) << a.toStdString();
    EXPECT_FALSE(readBytes(root + "/cvspass").contains("Sesame"));
    EXPECT_EQ(QFile(root + "/cvspass").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    provider->logout();
    EXPECT_FALSE(listing()) << "logout forgets the password";
    EXPECT_EQ(readBytes(root + "/cvspass"), "/1 :pserver:bob@elsewhere:2401/r Aother\n");

    // The user's own entry, there before the IDE logged in (the line the client's login
    // writes): the IDE's logout leaves it, and the real client still gets in with it.
    writeText(root + "/cvspass", working);
    ASSERT_TRUE(listing()) << "the client does not take the user's entry";
    ASSERT_TRUE(provider->login("alice", "open~Sesame 9", pserver.toLocal8Bit().constData())) << provider->getLastError();
    provider->logout();
    EXPECT_EQ(readBytes(root + "/cvspass"), working) << "the logout changed the user's own entry";
    EXPECT_TRUE(listing()) << "after the IDE's logout the user's own client is locked out";
    server.kill();
    // Waiting for the end makes sure that socat is gone before its QProcess and the scratch
    // directory are destroyed.
    server.waitForFinished(-1);
}

TEST_F(CvsProvider, StatusReportBlocksAreReadByTheirLabels)
{
    // From here on the host answers with the prepared output and result, so the report format can
    // be tested line by line.
    host.canned = true;
    provider->setRoots("/w", "x");
    host.calls.clear();
    struct Case
    {
        const char *name;
        std::vector<std::string> report;
        const char *file;
        bool controlled, modified, outOfDate;
        // Expected revisions; they are compared only when controlled is true. In the first case
        // "1.3\tdate" must give 1.3 and "1.4\t/r/a b.c,v" must give 1.4, each cut at the tab,
        // while the name keeps its inner blank.
        const char *working, *repository;
    } cases[] = {
        {"blanks and tabs before the label",
         {"File: a b.c   \t\tStatus: Needs Merge", "", "   Working revision:\t1.3\tdate", "   Repository revision:\t1.4\t/r/a b.c,v",
          "   Commit Identifier:\tX"},
         "a b.c", true, true, true, "1.3", "1.4"},
        {"scheduled for addition gives no record",
         {"File: n.c              \tStatus: Locally Added", "", "   Working revision:\tNew file!", "   Repository revision:\tNo revision control file", ""},
         "n.c", false, false, false, "", ""},
        {"a block among the last three lines gives no record",
         {"File: t.c              \tStatus: Up-to-date", "", "   Working revision:\t1.1"}, "t.c", false, false, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        provider->refresh();
        host.cannedOutput = c.report;
        host.cannedResult = 0;
        // Asking for a name that no report contains makes the provider run its status command and
        // record the prepared blocks. The answer itself does not matter.
        ReportedStatus fill = queryStatus(provider.get(), "__fill__");
        (void)fill;
        // With the output now empty, the next answer can only come from the records filled above.
        // A file without a record falls through to the probe, which fails, and so counts as not
        // controlled.
        host.cannedOutput = {};
        host.cannedResult = 1; // the probe finds nothing
        const ReportedStatus s = queryStatus(provider.get(), c.file);
        EXPECT_EQ(s.controlled, c.controlled);
        if (!c.controlled)
            continue;
        EXPECT_EQ(s.different, c.modified);
        EXPECT_EQ(s.oldVersion, c.outOfDate);
        EXPECT_EQ(s.localRevision, c.working);
        EXPECT_EQ(s.remoteRevision, c.repository);
    }
    // The argument list of a command: executable, -d, root (even empty), then the rest.
    provider->setOption("Environment/Source Code Control/CVSRoot", nullptr);
    provider->refresh();
    host.calls.clear();
    host.cannedResult = 0;
    provider->checkin("-x.c", nullptr);
    // Checked with ASSERT because the lines below index the first call, which must exist.
    ASSERT_EQ(host.calls.size(), 1u);
    // An empty root still takes its place after -d; if it were dropped, cvs would read "commit" as
    // the root. The null comment becomes "no comment", and the leading dash is guarded by "./".
    EXPECT_EQ(host.calls[0].arguments, QStringList({"cvs", "-d", "", "commit", "-m", "no comment", "./-x.c"}));
    EXPECT_EQ(host.calls[0].directory, "/w");
}

} // namespace
