// The host and the project window's source-control rules with the real plug-ins over real
// svn working copies: the client runner, binding from the provider list, node status, runs
// over several files, and the compare and merge commands with diff, cmp and diff3.
#include "plugins/scc/tests/ScmSupport.h"

#include "foundation/HException.h"
#include "foundation/UserData.h"
#include "ide/explorer/ProjectNode.h"
#include "ide/explorer/SourceControlFrontEnd.h"
#include "properties/EnvironmentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A file node without element or tree: the rules read only its state fields and its tag.
struct FileNode : ProjectNode
{
    explicit FileNode(ItemTag tag = FileTag)
    {
        m_tag = tag;
        sccState = (tag == SolutionTag || tag == FileTag) ? 1 : 0;
    }
};

QStringList hostLines(const SourceCodeControlSystemProviderInterfaceHelpers::StringList &lines)
{
    QStringList out;
    for (const char *l : lines)
        out.append(QString::fromLocal8Bit(l));
    return out;
}

TEST(SourceControlHost, RunsCommandsAsTheShellDoes)
{
    SourceCodeControlSystem host;
    SourceCodeControlSystemProviderInterfaceHelpers::StringList out, err;
    ASSERT_EQ(host.runCommand({"svn", "--version", "--quiet"}, nullptr, out, err), 0);
    QString direct;
    ASSERT_EQ(runTool({"sh", "-c", "svn --version --quiet"}, QString(), &direct), 0);
    QStringList directLines = direct.split('\n');
    if (directLines.last().isEmpty())
        directLines.removeLast();
    EXPECT_EQ(hostLines(out), directLines);

    struct Case
    {
        std::vector<const char *> argv;
        int result;
        QStringList out, err;
    } cases[] = {
        {{"sh", "-c", "exit 3"}, 3, {}, {}},
        {{"sh", "-c", "exit 255"}, -1, {}, {}},
        {{"sh", "-c", "kill -9 $$"}, -1, {}, {}},
        {{"no-such-program-here"}, -1, {}, {}},
        {{}, -1, {}, {}},
        // CR LF and a lone CR end lines, empty lines count, a last line without end is kept.
        {{"printf", "a\\r\\nb\\rc\\n\\nd"}, 0, {"a", "b", "c", "", "d"}, {}},
        {{"sh", "-c", "echo out; echo err >&2"}, 0, {"out"}, {"err"}},
        // Standard input is closed: a client that reads a prompt gets end of file at once.
        {{"sh", "-c", "read x; echo \"[$x]\""}, 0, {"[]"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "empty" : c.argv.back());
        out.clear();
        err.clear();
        EXPECT_EQ(host.runCommand(c.argv, nullptr, out, err), c.result);
        EXPECT_EQ(hostLines(out), c.out);
        EXPECT_EQ(hostLines(err), c.err);
    }
    // Input reaches the child's standard input; the working directory is honoured and an
    // unusable one leaves the child where the host runs.
    out.clear();
    err.clear();
    EXPECT_EQ(host.runCommand({"sh", "-c", "read x; echo \"[$x]\"; pwd"}, "/usr", out, err, "secret\n"), 0);
    EXPECT_EQ(hostLines(out), QStringList({"[secret]", "/usr"}));
    out.clear();
    EXPECT_EQ(host.runCommand({"pwd"}, "/no/such/dir", out, err), 0);
    EXPECT_EQ(hostLines(out), QStringList({QDir::currentPath()}));
}

// A client that stops answering is stopped after the time-out with an error line saying so; one
// that keeps talking runs on past it (the time-out counts silence, not the whole run).
TEST(SourceControlHost, StalledClientsEndWithAnError)
{
    SourceCodeControlSystem host;
    host.setCommandTimeout(600);
    SourceCodeControlSystemProviderInterfaceHelpers::StringList out, err;
    EXPECT_EQ(host.runCommand({"sh", "-c", "echo started; exec sleep 60"}, nullptr, out, err), -1);
    EXPECT_EQ(hostLines(out), QStringList({"started"}));
    ASSERT_EQ(err.size(), 1u);
    EXPECT_TRUE(QString::fromLocal8Bit(err.front()).startsWith("'sh -c' gave no answer for 0.6 seconds and was stopped"))
        << err.front();

    out.clear();
    err.clear();
    EXPECT_EQ(host.runCommand({"sh", "-c", "for i in 1 2 3 4 5 6; do echo $i; sleep 0.3; done"}, nullptr, out, err), 0);
    EXPECT_EQ(hostLines(out), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_TRUE(err.empty());

}

// The progress and the error lines name a client by its program and sub-command.
TEST(SourceControlHost, ClientsAreNamedByTheirSubCommand)
{
    const struct
    {
        const char *program;
        QStringList arguments;
        const char *name;
    } cases[] = {
        {"/usr/bin/svn", {"commit", "--non-interactive", "-m", "x", "main.c"}, "svn commit"},
        {"cvs", {"-f", "-d", ":pserver:alice@127.0.0.1:2401/srv/cvs", "commit", "-m", "x"}, "cvs commit"},
        {"cvs", {"-d", "/srv/cvsroot", "update", "-d"}, "cvs update"},
        {"sh", {"-c", "echo started; exec sleep 60"}, "sh -c"},
        {"sleep", {"60"}, "sleep 60"},
        {"true", {}, "true"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SourceCodeControlSystem::clientName(c.program, c.arguments), c.name) << c.program;
}

// What the window's view of a running command saw, in order.
struct RecordingView : SourceCodeControlSystem::CommandView
{
    QStringList seen;
    void commandStarted(SourceCodeControlSystem &, const QString &name) override { seen << "started " + name; }
    void clientStarted(const QString &command) override { seen << "client " + command; }
    void commandEnded() override { seen << "ended"; }
    void questionAsked(bool open) override { seen << (open ? "asking" : "answered"); }
};

// Runs the events of this thread until `condition` holds (the command's end arrives by them).
void runEventsUntil(const std::function<bool()> &condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 50);
}

// A command runs its work on a thread of its own and its end on the starting thread's event
// loop: the starting thread goes on at once. Meanwhile a second command and a client asked for
// on the starting thread are refused; a question runs on the starting thread; Cancel stops the
// client, starts no later one, drops later questions and is told in the end.
TEST(SourceControlHost, CommandsRunOffTheStartingThreadAndCancelStopsThem)
{
    SourceCodeControlSystem host;
    RecordingView view;
    SourceCodeControlSystem::setCommandView(&view);
    QThread *questionThread = nullptr;
    QThread *workThread = nullptr;
    int slept = 0, after = 0;
    bool askedAfterCancel = true;
    QStringList afterErrors;
    bool done = false;
    const bool started = host.startCommand(
        "Check In",
        [&] {
            workThread = QThread::currentThread();
            host.onWindowThread([&] { questionThread = QThread::currentThread(); });
            SourceCodeControlSystemProviderInterfaceHelpers::StringList o, e;
            slept = host.runCommand({"sleep", "60"}, nullptr, o, e);
            o.clear();
            e.clear();
            after = host.runCommand({"true"}, nullptr, o, e);
            afterErrors = hostLines(e);
            askedAfterCancel = host.onWindowThread([] {});
        },
        [&] { done = true; });
    ASSERT_TRUE(started);
    EXPECT_FALSE(done) << "the command ran on the starting thread";
    EXPECT_TRUE(host.busy());
    EXPECT_EQ(host.busyCommand(), "Check In");
    runEventsUntil([&] { return view.seen.contains("client sleep 60"); });

    EXPECT_FALSE(host.startCommand("Get Latest", [] { ADD_FAILURE() << "a second command ran"; }, [] {}));
    SourceCodeControlSystemProviderInterfaceHelpers::StringList out, err;
    EXPECT_EQ(host.runCommand({"true"}, nullptr, out, err), -1);
    EXPECT_EQ(hostLines(err), QStringList({"another source-control command is still running"}));
    EXPECT_EQ(host.busyMessage(),
              "The source-control command Check In is still running: wait for it to end or stop it with Cancel.");

    host.cancelCommand();
    runEventsUntil([&] { return done; });
    SourceCodeControlSystem::setCommandView(nullptr);
    EXPECT_EQ(questionThread, QThread::currentThread());
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(slept, -1);
    EXPECT_EQ(after, -1);
    EXPECT_EQ(afterErrors, QStringList({"'true' was cancelled"}));
    EXPECT_FALSE(askedAfterCancel);
    EXPECT_FALSE(host.busy());
    EXPECT_TRUE(host.commandCancelled());
    EXPECT_EQ(host.cancelledText(), "'sleep 60' was cancelled");
    EXPECT_EQ(view.seen, QStringList({"started Check In", "asking", "answered", "client sleep 60", "ended"}));

    // The next command starts afresh.
    done = false;
    int result = -1;
    ASSERT_TRUE(host.startCommand(
        "Refresh Status",
        [&] {
            SourceCodeControlSystemProviderInterfaceHelpers::StringList o, e;
            result = host.runCommand({"true"}, nullptr, o, e);
        },
        [&] { done = true; }));
    SourceCodeControlSystem::setCommandView(&view);
    runEventsUntil([&] { return done; });
    SourceCodeControlSystem::setCommandView(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(host.commandCancelled());
}

// Without a view (tests, tools) a command runs at once on the calling thread; a command stopped
// while its question waits for the window ends without its question and without its end.
TEST(SourceControlHost, CommandsWithoutAViewRunAtOnceAndAStoppedOneEndsWithoutItsEnd)
{
    SourceCodeControlSystem host;
    QThread *workThread = nullptr;
    bool done = false;
    ASSERT_TRUE(host.startCommand(
        "Show History", [&] { workThread = QThread::currentThread(); }, [&] { done = true; }));
    EXPECT_TRUE(done);
    EXPECT_EQ(workThread, QThread::currentThread());

    RecordingView view;
    SourceCodeControlSystem::setCommandView(&view);
    std::atomic<bool> asking{false};
    bool answered = true, questionRan = false;
    done = false;
    ASSERT_TRUE(host.startCommand(
        "Check In",
        [&] {
            asking = true;
            answered = host.onWindowThread([&] { questionRan = true; });
        },
        [&] { done = true; }));
    while (!asking)
        QThread::yieldCurrentThread();
    // The window never answers (it stops the command instead): the thread is released.
    host.stopCommand();
    EXPECT_FALSE(host.busy());
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    SourceCodeControlSystem::setCommandView(nullptr);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(questionRan);
    EXPECT_FALSE(done);
    EXPECT_EQ(view.seen.constLast(), "ended");
}

class ProviderList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        setRootUserDataDir(tmp.filePath("user"));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
    }
    void TearDown() override
    {
        environment = nullptr;
        settings.reset();
    }
    QTemporaryDir tmp;
    std::unique_ptr<EnvironmentSettings> settings;
};

TEST_F(ProviderList, BindsTheChosenPluginAndPassesItsSettings)
{
    const QString list = tmp.filePath("scproviders.xml");
    writeText(list, R"(<providers>
  <provider name="Subversion" dll="libdravosvn.so" repositoryname="Repository URL" browse="">
    <property name="Environment/Source Code Control/SVNExecutable" type="String" default="svn" group="Subversion" short="Executable" long="The svn client"/>
    <property name="Environment/Source Code Control/SVNLockSupported" type="Boolean" default="Yes" group="Subversion" short="Locks" long="Lock files before editing"/>
  </provider>
  <provider name="CVS" dll="libdravocvs.so" repositoryname="CVSROOT" browse="*"/>
  <provider name="CVS" dll="libmissing.so" repositoryname="x" browse=""/>
  <provider name="Broken" dll="libnothere.so" repositoryname="x" browse=""/>
</providers>)");
    SourceCodeControlSystem system;
    system.setLibraryDirectory(DRAVO_BINARY_DIR "/plugins");
    system.createEnvironmentEntries(list);
    ASSERT_EQ(system.providers().size(), 4u);
    EXPECT_EQ(settings->sourceCodeControlProvider->propertyClass()->enumerates(),
              QStringList({"Subversion", "CVS", "CVS", "Broken"}));

    system.enable("Subversion");
    ASSERT_NE(sccsif, nullptr);
    ASSERT_NE(system.currentProvider(), nullptr);
    EXPECT_EQ(system.currentProvider()->repositoryName, "Repository URL");
    EXPECT_TRUE(sccsif->checkOutSupported()) << "the option's default reached the provider";
    system.currentProvider()->options[1]->setPropertyValue("No");
    system.environmentSettingChanged("Environment/Source Code Control/SVNLockSupported");
    EXPECT_FALSE(sccsif->checkOutSupported());
    system.disable();
    EXPECT_EQ(sccsif, nullptr);

    // The first of two equal names wins; the unknown name binds nothing; a missing library
    // throws the loader's text.
    system.enable("CVS");
    ASSERT_NE(sccsif, nullptr);
    EXPECT_STREQ(sccsif->getRoot(), ".");
    system.disable();
    system.enable("Nobody");
    EXPECT_EQ(sccsif, nullptr);
    EXPECT_THROW(system.enable("Broken"), HException);
    EXPECT_EQ(sccsif, nullptr);

    SourceCodeControlSystem none;
    none.createEnvironmentEntries(tmp.filePath("missing.xml"));
    EXPECT_TRUE(none.providers().empty());
    EXPECT_TRUE(settings->sourceCodeControlProvider->propertyClass()->enumerates().isEmpty());
}

TEST_F(ProviderList, TheShippedListNamesSettingsItsPluginsKnow)
{
    SourceCodeControlSystem system;
    system.createEnvironmentEntries(DRAVO_SOURCE_DIR "/plugins/scc/scproviders.xml");
    ASSERT_EQ(system.providers().size(), 2u);
    for (const auto &entry : system.providers()) {
        SCOPED_TRACE(entry->name.toStdString());
        LoadedProvider provider(QFileInfo(entry->dll).completeBaseName().mid(3).toLocal8Bit().constData());
        ASSERT_NE(provider.get(), nullptr);
        EXPECT_FALSE(entry->options.isEmpty());
        for (EnvironmentPropertyValue *option : std::as_const(entry->options))
            EXPECT_TRUE(provider->setOption(option->propertyClass()->saveName().toUtf8().constData(),
                                            option->propertyValue().toUtf8().constData()))
                << option->propertyClass()->saveName().toStdString();
    }
}

class SvnFrontEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        qputenv("HOME", tmp.path().toLocal8Bit());
        root = tmp.path();
        url = "file://" + root + "/R";
        mustRun({"svnadmin", "create", root + "/R"});
        QDir().mkpath(root + "/import");
        for (const char *f : {"a.c", "b.c", "c.c", "d.c"})
            writeText(root + "/import/" + f, QByteArray("line 1\nline 2\nline 3\n") + f + "\n");
        mustRun({"svn", "import", "--non-interactive", "-m", "start", root + "/import", url + "/trunk"});
        mustRun({"svn", "checkout", "--non-interactive", url + "/trunk", root + "/wc"});
        wc = root + "/wc";
        provider->init(&host);
        provider->setOption("Environment/Source Code Control/SVNExecutable", "svn");
        provider->setOption("Environment/Source Code Control/SVNRepositoryURL", url.toLocal8Bit().constData());
        ASSERT_TRUE(provider->setRoots(wc.toLocal8Bit().constData(), "trunk"));
    }

    void commitElsewhere(const QString &file, const QByteArray &text)
    {
        if (!QFileInfo::exists(root + "/other"))
            mustRun({"svn", "checkout", "--non-interactive", url + "/trunk", root + "/other"});
        mustRun({"svn", "update", "--non-interactive", root + "/other"});
        writeText(root + "/other/" + file, text);
        mustRun({"svn", "commit", "--non-interactive", "-m", "elsewhere", root + "/other/" + file});
    }

    FileNode &node(const QString &file)
    {
        auto &n = nodes[file];
        if (!n)
            n = std::make_unique<FileNode>();
        refreshSourceControlStatus(*n, provider.get(), true, wc + "/" + file);
        return *n;
    }

    std::function<void(ProjectNode &)> refresher()
    {
        return [this](ProjectNode &n) {
            for (auto &[file, p] : nodes) {
                if (p.get() == &n) {
                    provider->saved(file.toLocal8Bit().constData());
                    refreshSourceControlStatus(n, provider.get(), true, wc + "/" + file);
                }
            }
        };
    }

    QTemporaryDir tmp;
    QString root, url, wc;
    RecordingHost host;
    LoadedProvider provider{"dravosvn"};
    std::map<QString, std::unique_ptr<FileNode>> nodes;
};

TEST_F(SvnFrontEnd, NodeStatusFollowsTheClientsReport)
{
    provider->setOption("Environment/Source Code Control/SVNLockSupported", "Yes");
    writeText(wc + "/a.c", "changed\n");
    mustRun({"svn", "lock", "--non-interactive", "b.c"}, wc);
    commitElsewhere("c.c", "newer\n");
    writeText(wc + "/new.c", "n\n");
    struct Case
    {
        const char *file;
        int state;
        const char *status;
        int picture, background;
    } cases[] = {
        {"a.c", 2, "", SccCheckOutPicture, 2},
        {"b.c", 2, "Checked Out", SccCheckOutPicture, 0},
        // Only old: the picture stays as it was (none yet).
        {"c.c", 2, "Old", SccNoPicture, 0},
        {"d.c", 2, "", SccServerPicture, 0},
        {"new.c", 3, "Not Controlled", SccNoPicture, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        FileNode &n = node(c.file);
        EXPECT_EQ(n.sccState, c.state);
        EXPECT_EQ(n.sccStatus, c.status);
        EXPECT_EQ(n.sccPicture, c.picture);
        EXPECT_EQ(n.sccBackground, c.background);
        EXPECT_EQ(n.sccRelativePath, c.file);
        EXPECT_EQ(n.sccRemotePath, url + "/trunk/" + c.file);
    }
    // A file outside the local root drops out.
    FileNode outside;
    refreshSourceControlStatus(outside, provider.get(), true, root + "/import/a.c");
    EXPECT_EQ(outside.sccState, 0);
    // A closed connection asks nothing.
    FileNode closed;
    host.calls.clear();
    refreshSourceControlStatus(closed, provider.get(), false, wc + "/a.c");
    EXPECT_EQ(closed.sccState, 1);
    EXPECT_TRUE(host.calls.empty());

    // After the check-in the file is neither checked out nor old: no stale "Checked Out".
    writeText(wc + "/b.c", "mine\n");
    FileNode &b = node("b.c");
    ASSERT_EQ(b.sccStatus, "Checked Out");
    std::vector<SourceControlRunItem> items{{&b, wc + "/b.c", true}};
    struct Silent : SourceControlQuestions
    {
        int askDifferent(const QString &, const QString &, bool, bool &) override { return 0; }
        int askOldVersion(const QString &) override { return 0; }
        bool reportFailure(const QString &, const QString &) override { return true; }
        void reportBatchFailure(const QString &, const QString &) override {}
    } silent;
    ASSERT_TRUE(runSourceControlOperation(SccCheckIn, items, "done", provider.get(), silent, refresher()));
    EXPECT_FALSE(b.sccCheckedOut);
    EXPECT_EQ(b.sccStatus, "");
    EXPECT_EQ(b.sccPicture, SccServerPicture);
}

// Answers from a script and records what was asked.
struct Scripted : SourceControlQuestions
{
    std::vector<int> differentAnswers;
    bool applyAll = false;
    std::vector<int> oldAnswers;
    bool goOn = true;
    QStringList asked, failures, batchFailures;
    int askDifferent(const QString &caption, const QString &text, bool allowMerge, bool &all) override
    {
        asked.append(caption + "|" + text + (allowMerge ? "|merge" : ""));
        all = applyAll;
        const int a = differentAnswers.empty() ? 0 : differentAnswers.front();
        if (!differentAnswers.empty())
            differentAnswers.erase(differentAnswers.begin());
        return a;
    }
    int askOldVersion(const QString &text) override
    {
        asked.append("old|" + text);
        const int a = oldAnswers.empty() ? 0 : oldAnswers.front();
        if (!oldAnswers.empty())
            oldAnswers.erase(oldAnswers.begin());
        return a;
    }
    bool reportFailure(const QString &caption, const QString &text) override
    {
        failures.append(caption + "|" + text);
        return goOn;
    }
    void reportBatchFailure(const QString &caption, const QString &text) override { batchFailures.append(caption + "|" + text); }
};

TEST_F(SvnFrontEnd, RunsOverSeveralFiles)
{
    for (const char *f : {"a.c", "b.c", "c.c"})
        writeText(wc + "/" + f, QByteArray("mine ") + f + "\n");
    std::vector<SourceControlRunItem> items;
    for (const char *f : {"a.c", "b.c", "c.c"})
        items.push_back({&node(f), wc + "/" + f, true});

    // Get latest on three different files, "Leave" with "apply to all" for the first.
    Scripted leave;
    leave.differentAnswers = {1};
    leave.applyAll = true;
    ASSERT_TRUE(runSourceControlOperation(SccGetLatest, items, QString(), provider.get(), leave, refresher()));
    EXPECT_EQ(leave.asked.size(), 1);
    EXPECT_EQ(leave.asked.value(0), "Get Latest|" + wc + "/a.c is different.\n|merge");
    for (const char *f : {"a.c", "b.c", "c.c"})
        EXPECT_EQ(readBytes(wc + "/" + f), QByteArray("mine ") + f + "\n");

    // Check in with the second unchecked: one commit of two files, the second left alone.
    items[1].checked = false;
    Scripted none;
    host.calls.clear();
    ASSERT_TRUE(runSourceControlOperation(SccCheckIn, items, "two of three", provider.get(), none, refresher()));
    int commits = 0;
    for (const auto &c : host.calls) {
        if (c.arguments.value(1) == "commit") {
            ++commits;
            EXPECT_TRUE(c.arguments.contains("a.c") && c.arguments.contains("c.c") && !c.arguments.contains("b.c"));
        }
    }
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(node("a.c").sccDifferent);
    EXPECT_TRUE(node("b.c").sccDifferent);

    // A failing file reported and the run stopped by "Cancel"; no status refresh follows.
    FileNode ghost;
    ghost.sccState = 2;
    ghost.sccRelativePath = "ghost.c";
    std::vector<SourceControlRunItem> failing{{&ghost, wc + "/ghost.c", true}, {&node("b.c"), wc + "/b.c", true}};
    Scripted stop;
    stop.goOn = false;
    host.calls.clear();
    EXPECT_FALSE(runSourceControlOperation(SccCheckOut, failing, QString(), provider.get(), stop, refresher()));
    ASSERT_EQ(stop.failures.size(), 1);
    EXPECT_TRUE(stop.failures[0].startsWith("Check Out|lock on " + wc + "/ghost.c failed ")) << stop.failures[0].toStdString();
    for (const auto &c : host.calls)
        EXPECT_FALSE(c.arguments.contains("b.c")) << "the run stopped before the second file";
}

TEST(SourceControlRules, EligibilityAndCommandsFollowTheNodesState)
{
    EXPECT_EQ(sourceCodeControlMultiOperationString(2), "Check In");
    EXPECT_EQ(sourceCodeControlMultiOperationString(6), "Remove From Source Control");
    EXPECT_TRUE(sourceCodeControlMultiOperationString(7).isNull());
    struct Case
    {
        const char *name;
        int state;
        bool checkedOut, different, old;
        bool supported;
        std::array<bool, 7> eligible;
    } cases[] = {
        {"not fetched", 1, false, false, false, true, {false, false, false, false, false, false, false}},
        {"not controlled", 3, false, false, false, true, {true, true, false, false, false, true, false}},
        {"controlled, clean", 2, false, false, false, true, {false, true, false, false, false, true, true}},
        {"checked out, different", 2, true, true, false, true, {false, false, true, true, true, true, true}},
        {"different without check-out", 2, false, true, false, false, {false, true, true, false, true, true, true}},
        {"old only", 2, false, false, true, true, {false, true, false, false, true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FileNode n;
        n.sccState = c.state;
        n.sccCheckedOut = c.checkedOut;
        n.sccDifferent = c.different;
        n.sccOldVersion = c.old;
        for (int op = 0; op < 7; ++op)
            EXPECT_EQ(sourceControlEligible(op, n, c.supported), c.eligible[op]) << sourceCodeControlMultiOperationString(op).toStdString();
    }

    FileNode different;
    different.sccState = 2;
    different.sccDifferent = true;
    const QSet<QString> noCheckOut = sourceControlEnabledCommands(&different, true, true, true, false, false);
    EXPECT_TRUE(noCheckOut.contains("SourceControlCheckIn"));
    EXPECT_FALSE(noCheckOut.contains("SourceControlCheckOut"));
    EXPECT_FALSE(noCheckOut.contains("SourceControlMerge")) << "no merge command is set";
    EXPECT_TRUE(sourceControlEnabledCommands(&different, true, true, true, false, true).contains("SourceControlMerge"));
    FileNode configuration(ProjectNode::ConfigurationTag);
    const QSet<QString> none = sourceControlEnabledCommands(&configuration, true, true, true, true, true);
    EXPECT_FALSE(none.contains("SourceControlRefreshStatus"));
    EXPECT_FALSE(none.contains("SourceControlCheckIn"));
    FileNode folder(ProjectNode::FolderTag);
    const QSet<QString> recursive = sourceControlEnabledCommands(&folder, true, true, true, true, false);
    EXPECT_TRUE(recursive.contains("SourceControlCheckInRecursive"));
    EXPECT_TRUE(recursive.contains("SourceControlUndoCheckOutRecursive"));
    EXPECT_FALSE(recursive.contains("SourceControlCheckIn"));
}

// The roots a connection keeps belong to the solution below them: a path is under a root only
// by whole components.
TEST(SourceControlRules, APathIsUnderARootByWholeComponents)
{
    struct Case
    {
        const char *path, *root;
        bool under;
    } cases[] = {
        {"/w/app1", "/w/app1", true},       {"/w/app1/sub", "/w/app1", true}, {"/w/app1/", "/w/app1", true},
        {"/w/app10", "/w/app1", false},     {"/w/app2", "/w/app1", false},    {"/w", "/w/app1", false},
        {"/w/app1", "", false},             {"/w/app1", "/", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sourceControlPathUnder(c.path, c.root), c.under) << c.path << " under " << c.root;
}

// Runs the tools for real and records the expanded command lines and the exit codes.
struct ToolHost : SourceControlCompareHost
{
    QStringList lastCommand;
    int lastExit = -2;
    bool identical = false;
    QStringList shownRemote, shownLocal;
    bool save = true;
    std::function<void()> beforeSave;
    QStringList errors;
    void filesIdentical() override { identical = true; }
    void showDifferences(const QString &, const QString &, const QStringList &remote, const QStringList &local) override
    {
        shownRemote = remote;
        shownLocal = local;
    }
    int runTool(const QStringList &command) override
    {
        lastCommand = command;
        return lastExit = ::runTool(command);
    }
    QString asked;
    bool askSaveMerge(const QString &text) override
    {
        asked = text;
        if (beforeSave)
            beforeSave();
        return save;
    }
    void reportError(const QString &caption, const QString &text) override { errors.append(caption + "|" + text); }
};

TEST_F(SvnFrontEnd, DifferencesAgreeWithCmpAndDiff)
{
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "changed" : "unchanged");
        if (change)
            writeText(wc + "/a.c", "line 1\nline 2 changed\nline 3\na.c\n");
        provider->refresh();
        FileNode &n = node("a.c");
        n.sccRemoteRevision = "HEAD";

        // The external tool: diff's own verdict, through the macros.
        ToolHost external;
        showSourceControlDifferences(n, wc + "/a.c", {"diff", "$(remotefile)", "$(localfile)"}, provider.get(), external);
        ASSERT_EQ(external.lastCommand.size(), 3);
        const QString remote = external.lastCommand[1];
        EXPECT_TRUE(remote.endsWith("/a.c_remote"));
        EXPECT_EQ(external.lastCommand[2], wc + "/a.c");
        EXPECT_FALSE(QFileInfo::exists(remote)) << "the copy goes when the tool has ended";
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(remote).path())) << "and so does its private directory";
        EXPECT_EQ(external.lastExit, change ? 1 : 0);

        // The built-in path says "identical" exactly when cmp does.
        const QString kept = root + "/kept_remote";
        provider->getTo("a.c", "HEAD", kept.toLocal8Bit().constData());
        const bool same = runTool({"cmp", "-s", kept, wc + "/a.c"}) == 0;
        ToolHost builtIn;
        showSourceControlDifferences(n, wc + "/a.c", {}, provider.get(), builtIn);
        EXPECT_EQ(builtIn.identical, same);
        EXPECT_EQ(builtIn.identical, !change);
        if (change) {
            EXPECT_EQ(builtIn.shownLocal.value(1), "line 2 changed");
            EXPECT_EQ(builtIn.shownRemote.value(1), "line 2");
        }
    }
}

TEST_F(SvnFrontEnd, TemporaryCopiesLiveInAPrivateDirectoryPerCommand)
{
    writeText(wc + "/a.c", "changed\n");
    FileNode &n = node("a.c");
    n.sccRemoteRevision = "HEAD";
    // A planted file at the old shared name is neither read nor overwritten.
    const QString planted = QDir::tempPath() + "/a.c_remote";
    const bool hadPlanted = QFileInfo::exists(planted);
    if (!hadPlanted)
        writeText(planted, "planted\n");
    QStringList dirs;
    for (int i = 0; i < 2; ++i) {
        struct Probe : ToolHost
        {
            QString mode;
            int runTool(const QStringList &command) override
            {
                lastCommand = command;
                struct stat st;
                if (::stat(QFile::encodeName(QFileInfo(command.value(1)).path()).constData(), &st) == 0)
                    mode = QString::number(st.st_mode & 0777, 8);
                return 0;
            }
        } probe;
        showSourceControlDifferences(n, wc + "/a.c", {"true", "$(remotefile)"}, provider.get(), probe);
        const QString dir = QFileInfo(probe.lastCommand.value(1)).path();
        EXPECT_NE(dir, QDir::tempPath());
        EXPECT_EQ(probe.mode, "700");
        dirs.append(dir);
    }
    EXPECT_NE(dirs[0], dirs[1]);
    if (!hadPlanted) {
        EXPECT_EQ(readBytes(planted), "planted\n");
        QFile::remove(planted);
    }
}

TEST_F(SvnFrontEnd, MergeTakesTheToolsResultOrKeepsTheUsersFile)
{
    // The merge tool: a wrapper around diff3 that writes its merge into the common file.
    const QString wrapper = root + "/merge3";
    writeText(wrapper, "#!/bin/sh\n# local base remote result; the base is the result file, so it is copied first\n"
                        "cp \"$2\" \"$2.base\"\ndiff3 -m \"$1\" \"$2.base\" \"$3\" > \"$4\"\n"
                        // A result within the second of the copy would not count as newer.
                        "status=$?\ntouch -d \"@$(( $(date +%s) + 2 ))\" \"$4\"\nexit $status\n");
    QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList command{wrapper, "$(localfile)", "$(commonfile)", "$(remotefile)", "$(commonfile)"};

    // Both sides changed different lines.
    commitElsewhere("a.c", "line 1\nline 2\nline 3 theirs\na.c\n");
    writeText(wc + "/a.c", "line 1 mine\nline 2\nline 3\na.c\n");
    provider->refresh();
    FileNode &n = node("a.c");
    ASSERT_TRUE(n.sccOldVersion && n.sccDifferent);
    // The revisions the merge fetches are the node's own, as the status gave them: the
    // repository's latest and the working copy's base.
    EXPECT_EQ(n.sccRemoteRevision, "2");
    EXPECT_EQ(n.sccLocalRevision, "1");

    // The reference merge, by diff3 itself.
    const QString base = root + "/base", theirs = root + "/theirs", expected = root + "/expected";
    provider->getTo("a.c", "BASE", base.toLocal8Bit().constData());
    provider->getTo("a.c", "HEAD", theirs.toLocal8Bit().constData());
    QString merged;
    runTool({"diff3", "-m", wc + "/a.c", base, theirs}, QString(), &merged);
    writeText(expected, merged.toLocal8Bit());

    // The copy fails: the user's file stays whole, the error is shown, no merge is reported.
    const QByteArray mine = readBytes(wc + "/a.c");
    ToolHost failing;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    failing.beforeSave = [] {
        rlimit tiny{4, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &tiny);
    };
    host.calls.clear();
    EXPECT_FALSE(mergeSourceControlFile(n, wc + "/a.c", command, provider.get(), failing, refresher()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(readBytes(wc + "/a.c"), mine);
    ASSERT_EQ(failing.errors.size(), 1);
    EXPECT_TRUE(failing.errors[0].startsWith("Save Merge|")) << failing.errors[0].toStdString();
    EXPECT_TRUE(QDir(wc).entryList({"*.merge-*", "*.save-*"}, QDir::Files | QDir::Hidden).isEmpty()) << "no temporary is left";
    EXPECT_TRUE(failing.errors[0].contains(wc + "/a.c") && failing.errors[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << failing.errors[0].toStdString();

    // "No" keeps the file as well.
    ToolHost no;
    no.save = false;
    EXPECT_FALSE(mergeSourceControlFile(n, wc + "/a.c", command, provider.get(), no, refresher()));
    EXPECT_EQ(readBytes(wc + "/a.c"), mine);

    // "Yes": the local file becomes the tool's output byte for byte.
    ToolHost yes;
    ASSERT_TRUE(mergeSourceControlFile(n, wc + "/a.c", command, provider.get(), yes, refresher()));
    EXPECT_EQ(runTool({"cmp", "-s", expected, wc + "/a.c"}), 0) << readBytes(wc + "/a.c").toStdString();
    EXPECT_TRUE(yes.errors.isEmpty());
    EXPECT_EQ(yes.asked, "Do you want to overwrite " + wc + "/a.c with the merged file");
    // svn's own update of the merged file agrees: the repository's change is already in it.
    mustRun({"svn", "update", "--non-interactive", "--", "a.c"}, wc);
    EXPECT_EQ(runTool({"cmp", "-s", expected, wc + "/a.c"}), 0) << readBytes(wc + "/a.c").toStdString();

    // Both sides changed the same line: diff3 marks the conflict and ends with 1, which the
    // question tells before the user agrees to anything.
    commitElsewhere("b.c", "line 1 theirs\nline 2\nline 3\nb.c\n");
    writeText(wc + "/b.c", "line 1 mine\nline 2\nline 3\nb.c\n");
    provider->refresh();
    FileNode &conflicting = node("b.c");
    ToolHost refuse;
    refuse.save = false;
    EXPECT_FALSE(mergeSourceControlFile(conflicting, wc + "/b.c", command, provider.get(), refuse, refresher()));
    EXPECT_EQ(refuse.lastExit, 1);
    EXPECT_TRUE(refuse.asked.contains("ended with status 1")) << refuse.asked.toStdString();
    EXPECT_EQ(readBytes(wc + "/b.c"), "line 1 mine\nline 2\nline 3\nb.c\n");

    // A tool that writes nothing leaves everything alone and asks nothing.
    ToolHost idle;
    idle.save = true;
    EXPECT_FALSE(mergeSourceControlFile(n, wc + "/a.c", {"true"}, provider.get(), idle, refresher()));
}

TEST(SourceControlRules, MacrosExpandOnlyInTheArguments)
{
    const QMap<QString, QString> m{{"localfile", "/l"}, {"remotefile", "/r"}};
    EXPECT_EQ(expandSourceControlCommand({"$(remotefile)", "-a$(remotefile)", "$(localfile)", "$(unknown)"}, m),
              QStringList({"$(remotefile)", "-a/r", "/l", "$(unknown)"}));
    EXPECT_EQ(expandSourceControlCommand({"tool"}, m), QStringList({"tool"}));
}

} // namespace
