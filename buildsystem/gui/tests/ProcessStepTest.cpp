// One step of the IDE step runner with small shell commands as the child: every line reaches
// the log (a last one without a line end too), failures are reported and fail the build, and a
// failed, unstartable or killed step removes the files it was to make.
#include "FakeToolchainSupport.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildRun.h"
#include "buildsystem/gui/OmbrelBuilder.h"
#include "foundation/Fiber.h"

#include "tests/common/TestUtil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

class LineLog : public BuildLog
{
public:
    BuildLogItem *processOutput(const QString &text, bool isErrorOutput) override
    {
        (isErrorOutput ? err : out).append(text);
        return BuildLog::processOutput(text, isErrorOutput);
    }
    QStringList out, err;
};

struct StepFixture : ::testing::Test
{
    StepFixture()
        : workspace(QStringLiteral("/bin/true"), dir.filePath("tool.log"))
    {
        buildSystem = workspace.buildRules();
        buildSystem->m_failed = false;
    }
    ~StepFixture() override { buildSystem = nullptr; }

    // Runs `sh -c script` as one step that makes out.bin and tmp.o in the scratch directory:
    // called directly (the runner handles the events itself), or inside a build run (the walk
    // waits with the thread given back; the test's loop stands for the program's).
    void run(const QString &script, const QStringList &command = {}, bool inRun = false)
    {
        const auto step = [&] {
            OmbrelBuilder builder(&log);
            builder.init();
            builder.setDirectory(dir.path());
            builder.setCommand(command.isEmpty() ? QStringList{"/bin/sh", "-c", script} : command);
            builder.setOutputFiles({dir.filePath("sub/out.bin")});
            builder.setTemporaryFiles({dir.filePath("sub/tmp.o")});
            builder.doit();
            return 0;
        };
        if (!inRun) {
            step();
            return;
        }
        BuildRun build(step);
        bool ended = false;
        QObject::connect(&build, &BuildRun::finished, [&] { ended = true; });
        build.start();
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QTemporaryDir dir;
    FakeWorkspace workspace;
    LineLog log;
};

TEST_F(StepFixture, LinesOfBothStreamsArriveAndStatusDecidesTheFiles)
{
    const struct {
        const char *script;
        bool fails;
        QStringList out, err;
    } cases[] = {
        {"touch sub/out.bin sub/tmp.o; printf 'one\\ntwo'; printf 'e1\\ne2\\n' >&2", false, {"one", "two"}, {"e1", "e2"}},
        {"touch sub/out.bin sub/tmp.o; printf 'caf\\303\\251\\r\\n'; exit 3", true, {"caf\u00e9"}, {}},
        {"touch sub/out.bin sub/tmp.o; kill -9 $$", true, {}, {}},
    };
    for (const bool inRun : {false, true})
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.script) + (inRun ? " (in a build run)" : ""));
        log.out.clear();
        log.err.clear();
        buildSystem->m_failed = false;
        run(QLatin1String(c.script), {}, inRun);
        EXPECT_EQ(log.out, c.out);
        EXPECT_EQ(log.err, c.err);
        EXPECT_EQ(buildSystem->m_failed, c.fails);
        // The directories of the files were made; the files stay only when the step succeeded.
        EXPECT_TRUE(QFileInfo(dir.filePath("sub")).isDir());
        EXPECT_EQ(QFileInfo::exists(dir.filePath("sub/out.bin")), !c.fails);
        EXPECT_EQ(QFileInfo::exists(dir.filePath("sub/tmp.o")), !c.fails);
    }
}

TEST_F(StepFixture, AProgramThatCannotStartIsAnErrorLine)
{
    for (const bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a build run" : "direct");
        log.clear();
        buildSystem->m_failed = false;
        run({}, {"/no/such/program", "x"}, inRun);
        EXPECT_TRUE(buildSystem->m_failed);
        const QTreeWidget *list = log.taskListView();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "Can't start process /no/such/program");
        EXPECT_EQ(log.errors(), 0); // a top-level line counts into no group
    }
}

// Inside a build run, what the event loop delivers while a step runs (a key, a click, a
// timer) runs on the thread's own stack, never inside the walk's: the walk waits suspended,
// and the step's output and end drive it. A kill from such an event ends the step.
TEST_F(StepFixture, InsideABuildRunEventsRunOutsideTheWalk)
{
    bool sawLine = false, outsideWalk = false, runActive = false;
    QObject context;
    // The step writes a line, then waits for a long time; a timer that sees the line kills it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
        if (sawLine || !log.out.contains("started"))
            return;
        sawLine = true;
        outsideWalk = Fiber::current() == nullptr && BuildRun::current() == nullptr;
        runActive = BuildRun::active() != nullptr;
        OmbrelBuilder::kill();
    });
    poll.start(10);
    QElapsedTimer clock;
    clock.start();
    run("touch sub/out.bin; echo started; exec sleep 600", {}, true);
    EXPECT_TRUE(sawLine);
    EXPECT_TRUE(outsideWalk) << "an event ran inside the build's call stack";
    EXPECT_TRUE(runActive);
    // Killed, not ended by itself: far sooner than the step's ten minutes, however slow the
    // machine.
    EXPECT_LT(clock.elapsed(), 300000);
    EXPECT_FALSE(OmbrelBuilder::running());
    EXPECT_TRUE(buildSystem->m_failed);
    EXPECT_FALSE(BuildRun::active());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/out.bin")));
}

// A build run destroyed while its step runs (the window closing under it) stops the step and
// unwinds the walk: nothing is left running, the step's files go, no end is announced.
TEST_F(StepFixture, ADestroyedBuildRunStopsItsStep)
{
    bool afterStep = false, finished = false;
    {
        BuildRun build([&] {
            OmbrelBuilder builder(&log);
            builder.init();
            builder.setDirectory(dir.path());
            builder.setCommand({"/bin/sh", "-c", "touch sub/out.bin; echo started; exec sleep 30"});
            builder.setOutputFiles({dir.filePath("sub/out.bin")});
            builder.doit();
            afterStep = true;
            // A further step of the unwinding walk runs nothing.
            builder.setCommand({"/bin/sh", "-c", "touch sub/later.bin"});
            builder.doit();
            return 0;
        });
        QObject::connect(&build, &BuildRun::finished, [&] { finished = true; });
        build.start();
        while (!log.out.contains("started"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_TRUE(OmbrelBuilder::running());
    }
    EXPECT_TRUE(afterStep);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(OmbrelBuilder::running());
    EXPECT_FALSE(BuildRun::active());
    EXPECT_TRUE(buildSystem->m_failed);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/out.bin")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/later.bin")));
}

TEST_F(StepFixture, KillEndsTheRunningStep)
{
    QTimer::singleShot(200, [] { OmbrelBuilder::kill(); });
    // Killed, not ended by itself: "never" is not written and the build failed (no time is
    // measured, which a loaded machine stretches).
    run("touch sub/out.bin; echo started; sleep 30; echo never");
    EXPECT_FALSE(OmbrelBuilder::running());
    EXPECT_TRUE(buildSystem->m_failed);
    EXPECT_FALSE(log.out.contains("never"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/out.bin")));
}

} // namespace
