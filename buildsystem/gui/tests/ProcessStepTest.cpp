// One step of the IDE step runner with small shell commands as the child: every line reaches
// the log (a last one without a line end too), failures are reported and fail the build, and a
// failed, unstartable or killed step removes the files it was to make.
#include "FakeToolchainSupport.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/OmbrelBuilder.h"

#include "tests/common/TestUtil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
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

    // Runs `sh -c script` as one step that makes out.bin and tmp.o in the scratch directory.
    void run(const QString &script, const QStringList &command = {})
    {
        OmbrelBuilder builder(&log);
        builder.init();
        builder.setDirectory(dir.path());
        builder.setCommand(command.isEmpty() ? QStringList{"/bin/sh", "-c", script} : command);
        builder.setOutputFiles({dir.filePath("sub/out.bin")});
        builder.setTemporaryFiles({dir.filePath("sub/tmp.o")});
        builder.doit();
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        log.out.clear();
        log.err.clear();
        buildSystem->m_failed = false;
        run(QLatin1String(c.script));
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
    run({}, {"/no/such/program", "x"});
    EXPECT_TRUE(buildSystem->m_failed);
    const QTreeWidget *list = log.taskListView();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Can't start process /no/such/program");
    EXPECT_EQ(log.errors(), 0); // a top-level line counts into no group
}

TEST_F(StepFixture, KillEndsTheRunningStep)
{
    QTimer::singleShot(200, [] { OmbrelBuilder::kill(); });
    QElapsedTimer clock;
    clock.start();
    run("touch sub/out.bin; echo started; sleep 30; echo never");
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_FALSE(OmbrelBuilder::running());
    EXPECT_TRUE(buildSystem->m_failed);
    EXPECT_FALSE(log.out.contains("never"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/out.bin")));
}

} // namespace
