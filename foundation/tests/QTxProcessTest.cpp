#include "foundation/QTxProcess.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace dravo::test;

namespace {

QStringList sh(const QString &script)
{
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), script};
}

struct Collected {
    int result = 0;
    QStringList out;
    QStringList err;
};

Collected spawn(const QStringList &args, bool wait = true, const QString &dir = QString())
{
    Collected c;
    c.result = QTx::spawnProcess(args, wait, dir, false, &c.out, &c.err);
    return c;
}

// Process::run over the same arguments; lines copied out of the object's buffers.
struct CollectedC {
    int result = 0;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

CollectedC run(const QStringList &args)
{
    std::vector<QByteArray> bytes;
    for (const QString &a : args)
        bytes.push_back(a.toLatin1());
    Process::StringList argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    Process p;
    Process::StringList out, err;
    CollectedC c;
    c.result = p.run(argv, true, nullptr, &out, &err);
    for (const char *line : out)
        c.out.emplace_back(line);
    for (const char *line : err)
        c.err.emplace_back(line);
    return c;
}

std::vector<std::string> toStd(const QStringList &lines)
{
    std::vector<std::string> v;
    for (const QString &l : lines)
        v.push_back(l.toLatin1().toStdString());
    return v;
}

} // namespace

// The child's bytes come from the real printf of /bin/sh; both entry points cut them alike.
TEST(QTxProcessLines, CutAtLfCrLfAndLoneCr)
{
    struct Case {
        const char *printfFormat;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\\nb", {"a", "b"}},
        {"\\r\\n", {""}},
        {"x\\ry", {"x", "y"}},               // a lone CR keeps the byte after it
        {"x\\r\\ry", {"x", "", "y"}},
        {"x\\r\\r\\ny", {"x", "", "y"}},       // CR LF is one line end
        {"x\\n\\ry\\r", {"x", "", "y"}},
        {"a\\n\\n", {"a", ""}},
        {"a\\n", {"a"}},
        {"", {}},
        {"tab\\there \\n", {"tab\there "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printfFormat);
        const QString script = QStringLiteral("printf '%1'; printf '%1' >&2").arg(QLatin1String(c.printfFormat));
        const Collected q = spawn(sh(script));
        EXPECT_EQ(q.result, 0);
        EXPECT_EQ(toStd(q.out), c.lines);
        EXPECT_EQ(toStd(q.err), c.lines);
        const CollectedC p = run(sh(script));
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(p.out, c.lines);
        EXPECT_EQ(p.err, c.lines);
    }
}

TEST(QTxProcessLines, EmptyLineIsNullStringAndBytesAreLatin1)
{
    QStringList out{QStringLiteral("kept")}, err;
    ASSERT_EQ(QTx::spawnProcess(sh(QStringLiteral("printf '\\r\\n\\351t\\351\\n'")), true, QString(),
                                false, &out, &err), 0);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0], QStringLiteral("kept")); // entries already in the list stay
    EXPECT_TRUE(out[1].isNull());
    EXPECT_EQ(out[2], QString::fromUtf8("\u00e9t\u00e9"));
    EXPECT_TRUE(err.isEmpty());
}

TEST(QTxProcessLines, LargeOutputOnBothStreamsArrivesWhole)
{
    // 10,000 bytes quickly on stdout; then 200,000 bytes on stderr before the last stdout line,
    // more than a pipe holds, so a reader that waited for stdout alone would hang.
    const Collected small = spawn(sh(QStringLiteral("head -c 10000 /dev/zero | tr '\\0' x")));
    ASSERT_EQ(small.result, 0);
    ASSERT_EQ(small.out.size(), 1);
    EXPECT_EQ(small.out[0], QString(10000, QLatin1Char('x')));

    const Collected big = spawn(sh(QStringLiteral(
        "head -c 200000 /dev/zero | tr '\\0' e >&2; seq 1 20000; echo end >&2")));
    ASSERT_EQ(big.result, 0);
    ASSERT_EQ(big.out.size(), 20000);
    EXPECT_EQ(big.out.first(), QStringLiteral("1"));
    EXPECT_EQ(big.out.last(), QStringLiteral("20000"));
    ASSERT_EQ(big.err.size(), 1);
    EXPECT_EQ(big.err[0].size(), 200000 + 3);
}

TEST(QTxProcessResult, ExitStatusAndFailures)
{
    struct Case {
        const char *name;
        QStringList args;
        int expected;
    };
    const Case cases[] = {
        {"exit 0", sh(QStringLiteral("exit 0")), 0},
        {"exit 3", sh(QStringLiteral("exit 3")), 3},
        {"exit 127", sh(QStringLiteral("exit 127")), 127},
        {"exit 128 is signed", sh(QStringLiteral("exit 128")), -128},
        {"exit 255", sh(QStringLiteral("exit 255")), -1},
        {"killed by a signal", sh(QStringLiteral("kill -9 $$")), -1},
        {"program not found", {QStringLiteral("dravo-no-such-program-xyz")}, -1},
        {"not executable", {QStringLiteral("/etc/passwd")}, -1},
        {"empty argument list", {}, -1},
        {"found on PATH", {QStringLiteral("true")}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spawn(c.args).result, c.expected);
        // Without collecting output.
        EXPECT_EQ(QTx::spawnProcess(c.args, true, QString(), false, nullptr, nullptr), c.expected);
        EXPECT_EQ(run(c.args).result, c.expected);
    }
}

TEST(QTxProcessArguments, AreAnArgumentVectorNotAShellLine)
{
    const QString tricky = QStringLiteral("a b; echo injected $(id) `id` \"q\" 'q' \u00e9");
    const Collected c = spawn({QStringLiteral("printf"), QStringLiteral("%s\\n"), tricky});
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.out, QStringList{tricky});
}

TEST(QTxProcessWorkingDirectory, ChildStartsThereAndABadOneIsIgnored)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString canonical = QDir(tmp.path()).canonicalPath();
    EXPECT_EQ(spawn({QStringLiteral("pwd"), QStringLiteral("-P")}, true, tmp.path()).out,
              QStringList{canonical});

    const QString here = QDir::currentPath();
    const Collected bad = spawn({QStringLiteral("pwd")}, true, tmp.path() + QStringLiteral("/missing"));
    EXPECT_EQ(bad.result, 0);
    EXPECT_EQ(bad.out, QStringList{here});
}

TEST(QTxProcessDescriptors, OnlyTheStandardOnesReachTheChild)
{
    // A descriptor opened without close-on-exec must not leak into the child.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    // The shell looks at its own descriptor table without opening anything.
    const QString script = QStringLiteral("for fd in 0 1 2 %1; do [ -e /proc/$$/fd/$fd ] && echo $fd; done; true")
                               .arg(leaky);
    const Collected c = spawn(sh(script));
    ::close(leaky);
    ASSERT_EQ(c.result, 0);
    EXPECT_EQ(c.out, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(QTxProcessOutput, OneListOnlyLeavesOutputWithTheCaller)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString capture = tmp.filePath(QStringLiteral("stdout"));
    const int fd = ::open(QFile::encodeName(capture).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(fd, 1);
    QStringList out;
    const int result = QTx::spawnProcess(sh(QStringLiteral("echo to-caller")), true, QString(), false,
                                         &out, nullptr);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(fd);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(readFile(capture), QByteArray("to-caller\n"));
}

TEST(QTxProcessNoWait, ReturnsAtOnceAndTheChildIsReapedWhenItEnds)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pidFile = tmp.filePath(QStringLiteral("pid"));
    const QString go = tmp.filePath(QStringLiteral("go"));
    // The child records its pid and runs until the test lets it end.
    const QString script = QStringLiteral("echo $$ > '%1'; while [ ! -e '%2' ]; do sleep 0.01; done")
                               .arg(pidFile, go);
    // The child ends only once "go" exists, made below: that the call returns at all, with the
    // child still running, shows it did not wait (no measure of time, which a loaded machine
    // stretches).
    EXPECT_EQ(QTx::spawnProcess(sh(script), false, QString(), false, nullptr, nullptr), 0);

    QByteArray pid;
    for (int i = 0; i < 6000 && pid.isEmpty(); ++i) {
        QThread::msleep(10);
        pid = readFile(pidFile).trimmed();
    }
    ASSERT_FALSE(pid.isEmpty());
    const QString proc = QStringLiteral("/proc/%1").arg(QString::fromLatin1(pid));
    EXPECT_TRUE(QFile::exists(proc)); // still running

    writeFile(go, "");
    // An ended child that nobody waits for stays in /proc as a zombie; a reaped one is gone.
    bool gone = false;
    for (int i = 0; i < 6000 && !gone; ++i) {
        QThread::msleep(10);
        gone = !QFile::exists(proc);
    }
    EXPECT_TRUE(gone) << "child " << pid.constData() << " was not reaped";
}

TEST(QTxProcessRun, SecondRunReplacesTheBuffers)
{
    Process p;
    Process::StringList out, err;
    ASSERT_EQ(p.run({"/bin/sh", "-c", "printf 'one\\ntwo'"}, true, nullptr, &out, &err), 0);
    ASSERT_NE(p.stdoutBuffer, nullptr);
    EXPECT_EQ(p.stderrBuffer, nullptr); // nothing on stderr
    ASSERT_EQ(out.size(), 2u);
    EXPECT_STREQ(out[0], "one");
    EXPECT_STREQ(out[1], "two");
    EXPECT_EQ(out[0], p.stdoutBuffer);

    Process::StringList out2, err2;
    ASSERT_EQ(p.run({"/bin/sh", "-c", "echo three >&2"}, true, "/", &out2, &err2), 0);
    EXPECT_TRUE(out2.empty());
    EXPECT_EQ(p.stdoutBuffer, nullptr);
    ASSERT_EQ(err2.size(), 1u);
    EXPECT_STREQ(err2[0], "three");
}
