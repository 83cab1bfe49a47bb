// The console builder on a small solution with the stand-in tool chain: real child processes,
// file times set by touch, the exported script checked by bash and run by it.
#include "StepLoopSupport.h"

#include "foundation/QTxFiles.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

using namespace dravo::test;

namespace {

// Each test works on its own copy of the solution in a temporary directory. A test changes files,
// calls run(), and then checks two things: the lines buildtool printed, which run() returns, and
// the tool calls it made, which run() leaves in runs.
class BuildTool : public testing::Test
{
protected:
    void SetUp() override
    {
        DRAVO_REQUIRE_TOOL("touch");
        DRAVO_REQUIRE_TOOL("bash");
        ASSERT_TRUE(QTx::copyDir(dataPath("buildtool"), dir.path()));
        // Every source older than anything a build makes.
        for (const QString &f : files())
            ASSERT_EQ(runTool("touch", {"-d", "2026-01-01 00:00:00", path(f)}).exitCode, 0);
        sources = files();
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }

    // Runs buildtool on the solution; returns its output lines and, in runs, the tool log of
    // that run with the directory left out.
    QStringList run(const QStringList &options = {}, int expectedStatus = 0)
    {
        QFile::remove(path("tool.log"));
        const ToolResult r = runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"),
                                     QStringList{path("solution.wzp")} + options);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a list.
        EXPECT_EQ(r.exitCode, expectedStatus) << r.err.toStdString();
        runs = toolLog();
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
    QStringList toolLog() const
    {
        // With the directory cut out, "/tmp/t/lib/Debug/l.o" reads "lib/Debug/l.o", so expected
        // lines hold wherever the temporary directory lies.
        return QString::fromUtf8(readFile(path("tool.log")))
            .replace(dir.path() + "/", QString())
            .split('\n', Qt::SkipEmptyParts);
    }
    QStringList files() const
    {
        QStringList out;
        // Without QDir::Hidden the iterator passes over dot files, so .dravo_commands never shows
        // up in these lists.
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next().mid(dir.path().size() + 1);
            if (name != u"tool.log" && name != u"build.sh")
                out.append(name);
        }
        // The iterator promises no order; the clean test compares whole lists and needs a fixed
        // one.
        out.sort();
        return out;
    }

    QTemporaryDir dir;
    QStringList sources;
    QStringList runs;
    const QStringList fullBuild = {
        "cc lib/Debug/l.o l.c",
        "ar lib/Debug/lib.a Debug/l.o",
        "cc app/Debug/main.o main.c",
        "cc app/Debug/my util.o my util.c",
        "ld app/Debug/app.elf Debug/main.o Debug/my util.o lib/Debug/lib.a",
    };
};

TEST_F(BuildTool, OrderNoOpBuildAndTouchedHeader)
{
    QStringList out = run();
    EXPECT_EQ(out.last(), "Build complete");
    EXPECT_EQ(runs, fullBuild) << "the library before the program that links it, compiles before links";
    EXPECT_TRUE(out.contains("cmd cp readme.txt " + path("docs/staged-readme.txt")));

    out = run();
    EXPECT_EQ(out.last(), "Build up to date");
    EXPECT_TRUE(runs.isEmpty());

    // A header that only the dependency file names.
    ASSERT_EQ(runTool("touch", {path("app/util.h")}).exitCode, 0);
    // The touch above gave no date, so util.h is now newer than the objects. Only my util.o
    // depends on it: main.o and the library stay, and the program is linked again.
    out = run();
    EXPECT_EQ(out.last(), "Build complete");
    EXPECT_EQ(runs, (QStringList{"cc app/Debug/my util.o my util.c",
                                 "ld app/Debug/app.elf Debug/main.o Debug/my util.o lib/Debug/lib.a"}));
    EXPECT_TRUE(out.contains("message " + path("app/util.h") + " is newer than Debug/my util.o."));
    EXPECT_EQ(run({"-quiet"}).last(), "Build up to date");
}

TEST_F(BuildTool, CleanRemovesExactlyTheOutputs)
{
    run();
    const QStringList built = files();
    const QStringList outputs = {"app/Debug/app.elf", "app/Debug/main.o", "app/Debug/my util.o",
                                 "docs/staged-readme.txt", "lib/Debug/l.o", "lib/Debug/lib.a"};
    const QStringList out = run({"-clean"});
    EXPECT_TRUE(runs.isEmpty()) << "no tool runs during a clean";
    QStringList removed;
    // What was there after the build and is gone now, in the sorted order of files(), which is
    // also how outputs is written.
    for (const QString &f : built)
        if (!files().contains(f))
            removed.append(f);
    EXPECT_EQ(removed, outputs);
    for (const QString &f : outputs)
        EXPECT_TRUE(out.contains("note Remove " + path(f))) << f.toStdString();
    EXPECT_EQ(run().last(), "Build complete") << "a clean tree builds again";
    EXPECT_EQ(runs, fullBuild);
}

TEST_F(BuildTool, ExportedScriptIsValidBashAndRunsTheSameSteps)
{
    run({"-rebuild"});
    // A copy, since every later run() overwrites runs.
    const QStringList rebuilt = runs;
    ASSERT_EQ(rebuilt, fullBuild);

    const QStringList script = run({"-export"});
    EXPECT_TRUE(runs.isEmpty()) << "exporting runs nothing";
    ASSERT_GE(script.size(), 3);
    EXPECT_EQ(script.first(), "#!/bin/bash");
    // run() dropped the empty lines and the line ends, so the script is joined again and given its
    // final newline.
    writeFile(path("build.sh"), script.join('\n').toUtf8() + "\n");
    // With -n bash parses the script and runs none of it.
    const ToolResult syntax = runTool("bash", {"-n", path("build.sh")});
    EXPECT_EQ(syntax.exitCode, 0) << syntax.err.toStdString();

    // Clearing the outputs first means that whatever exists afterwards was made by the script.
    run({"-clean"});
    QFile::remove(path("tool.log"));
    const ToolResult ran = runTool("bash", {path("build.sh")});
    ASSERT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    // The script was not started through run(), so runs still belongs to the clean and the log is
    // read directly.
    EXPECT_EQ(toolLog(), rebuilt);
    EXPECT_TRUE(QFile::exists(path("docs/staged-readme.txt")));
    EXPECT_FALSE(QFileInfo(path("docs/staged-readme.txt")).permissions() & QFile::WriteOwner)
        << "the exported chmod ran too";
    EXPECT_EQ(run().last(), "Build up to date") << "what the script made counts as built";
}

TEST_F(BuildTool, FailingStepAndUsage)
{
    writeFile(path("lib/l.c"), "#error\n");
    const QStringList out = run({}, 1);
    EXPECT_EQ(out.last(), "Build failed");
    // The failed compile is the only call: neither the archive step nor anything of the app
    // project is started after it.
    EXPECT_EQ(runs, QStringList{"cc lib/Debug/l.o l.c"});
    EXPECT_EQ(runTool(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"), {}).exitCode, 2);
}

// A build killed while a step runs leaves a command log of whole lines: the records of the
// steps done before it. The next build makes only what the killed one had not.
TEST_F(BuildTool, AKilledBuildLeavesAReadableCommandLog)
{
    QByteArray files, sources;
    for (int i = 0; i < 8; ++i) {
        files += "    <file file_name=\"f" + QByteArray::number(i) + ".c\"/>\n";
        writeFile(path(QStringLiteral("big/f%1.c").arg(i)), "int f" + QByteArray::number(i) + ";\n");
    }
    writeFile(path("solution.wzp"), "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"s\" target=\"8\" version=\"2\">\n"
                                    "  <configuration Name=\"Debug\"/>\n  <project Name=\"big\">\n"
                                    "    <configuration Name=\"Common\" project_directory=\"big\" project_type=\"Library\"/>\n"
                                    + files + "  </project>\n</solution>\n");
    // The stand-in tool, but while "hang" exists the compile of f5.c waits (its process id in
    // "waiting") to be killed. Both builds run it: the tool is part of the recorded commands.
    writeFile(path("hang"), "");
    // The process id is written to a temporary name and then moved, so "waiting" never appears
    // half written. exec keeps the process id, so the number written is that of the sleep itself.
    writeFile(path("hanging-tool"), "#!/bin/bash\ncase $4 in *f5.c) [ -e " + path("hang").toUtf8() + " ] || exec "
                                        + dataPath("faketool").toUtf8() + " \"$@\"; echo $$ >" + path("waiting").toUtf8()
                                        + ".tmp; mv " + path("waiting").toUtf8() + ".tmp " + path("waiting").toUtf8()
                                        + "; exec sleep 120;; esac\nexec " + dataPath("faketool").toUtf8()
                                        + " \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(path("hanging-tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    qputenv("DRAVO_FAKETOOL", path("hanging-tool").toUtf8());
    // Unsets the variable on every way out, a failed ASSERT included; otherwise later tests in
    // this process would start a tool whose directory is gone.
    struct Restore { ~Restore() { qunsetenv("DRAVO_FAKETOOL"); } } restore;
    QProcess build;
    build.start(QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/buildtool/buildtool"), {path("solution.wzp")});
    ASSERT_TRUE(build.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path("waiting")) && waited.elapsed() < 60000)
        QThread::msleep(20);
    const QByteArray waitingStep = readFile(path("waiting")).trimmed();
    build.kill();
    build.waitForFinished();
    // kill() above ends only buildtool, so the sleeping step is ended separately. The check
    // matters: an empty text converts to 0, and kill(0) would signal the test's own process group.
    if (!waitingStep.isEmpty())
        ::kill(pid_t(waitingStep.toLong()), SIGKILL);
    ASSERT_FALSE(waitingStep.isEmpty()) << "the build never reached f5.c";
    QFile::remove(path("hang"));

    // Whole lines only, one for each object made before the kill.
    const QByteArray log = readFile(path("big/Debug/.dravo_commands"));
    ASSERT_TRUE(log.endsWith('\n')) << log.toStdString();
    QStringList recorded;
    for (const QByteArray &line : log.split('\n')) {
        if (line.isEmpty())
            continue;
        // A record is 40 characters, a space and the output's name, so the name starts at index
        // 41. A torn or merged line would put the space elsewhere.
        ASSERT_EQ(line.indexOf(' '), 40) << line.toStdString();
        recorded.append(QString::fromUtf8(line.mid(41)));
    }
    EXPECT_EQ(recorded, (QStringList{"f0.o", "f1.o", "f2.o", "f3.o", "f4.o"}));

    const QStringList out = run();
    EXPECT_EQ(out.last(), "Build complete");
    // f0.o to f4.o are kept on the strength of their records; f5.o, cut off midway, is made again
    // with the two never reached, and the archive takes all eight.
    EXPECT_EQ(runs, (QStringList{"cc big/Debug/f5.o f5.c", "cc big/Debug/f6.o f6.c", "cc big/Debug/f7.o f7.c",
                                 "ar big/Debug/big.a Debug/f0.o Debug/f1.o Debug/f2.o Debug/f3.o Debug/f4.o "
                                 "Debug/f5.o Debug/f6.o Debug/f7.o"}));
    EXPECT_EQ(run().last(), "Build up to date");
}

} // namespace
