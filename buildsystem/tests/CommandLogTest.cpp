// The command records kept beside outputs, read once per file while it stays the same, and the
// record file the step loop picks for each output.
#include "StepLoopSupport.h"

#include "buildsystem/CommandLog.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

using namespace dravo::test;

namespace {

QByteArray hashOf(const char *word)
{
    return CommandLog::hash({{QString::fromLatin1(word)}});
}

// The hash of a step's commands is SHA-1 over every word in UTF-8 followed by a zero byte and
// every command followed by a newline, as sha1sum gives it for those bytes.
TEST(CommandLog, HashIsSha1OfTheWordsAsSha1sumGivesIt)
{
    DRAVO_REQUIRE_TOOL("sha1sum");
    StepLoopWorld w;
    const QList<QList<QStringList>> cases = {
        {},
        {{}},
        {{"cc", "-O1", "a.c"}},
        {{"cc", ""}, {}, {"ld", "-o", "a b.elf"}},
        {{QString::fromUtf8("caf\xc3\xa9.c"), QString::fromUtf8("\xe2\x82\xac"), QString(QChar(0xD800))}},
        {{QString(5000, 'x'), QString::fromUtf8("\xf0\x9f\x98\x80"), "tail"}},
    };
    for (const QList<QStringList> &commands : cases) {
        QByteArray bytes;
        for (const QStringList &command : commands) {
            for (const QString &word : command)
                bytes += word.toUtf8() + '\0';
            bytes += '\n';
        }
        writeFile(w.path("bytes"), bytes);
        const ToolResult sum = runTool("sha1sum", {w.path("bytes")});
        ASSERT_EQ(sum.exitCode, 0);
        EXPECT_EQ(CommandLog::hash(commands), sum.out.left(40)) << bytes.left(60).toStdString();
    }
}

// A record file read earlier is read again when it changed, even to the same size within the
// same millisecond; the last line of a name is its record (records are appended).
TEST(CommandLog, AChangedFileIsReadAgainAndTheLastLineOfANameCounts)
{
    DRAVO_REQUIRE_TOOL("touch");
    StepLoopWorld w;
    QDir().mkpath(w.path("out"));
    const QString output = w.path("out/x.o");
    const QString log = CommandLog::pathFor(output);
    const QByteArray h1 = hashOf("one"), h2 = hashOf("two"), h3 = hashOf("three");
    struct Case {
        QByteArray text;
        const char *time;
        QByteArray expected;
    };
    const Case cases[] = {
        {h1 + " x.o\n", "2026-01-01 00:00:00", h1},
        {h2 + " x.o\n", "2026-01-01 00:00:00.000000001", h2}, // same size, 1 ns later
        {h3 + " x.o\n" + h1 + " x.o\n", "2026-01-01 00:00:01", h1},
        {h2 + " y.o\n" + h1 + " x.o\n" + h3 + " x.o\n", "2026-01-01 00:00:02", h3},
        {h2 + " y.o\n", "2026-01-01 00:00:03", QByteArray()},
        // Forgotten, then recorded again; forgotten last.
        {h1 + " x.o\n" + QByteArray(40, '-') + " x.o\n" + h2 + " x.o\n", "2026-01-01 00:00:04", h2},
        {h1 + " x.o\n" + QByteArray(40, '-') + " x.o\n", "2026-01-01 00:00:05", QByteArray()},
        // A last line without its end was cut short: no record.
        {h1 + " x.o\n" + h2 + " x.o", "2026-01-01 00:00:06", h1},
        {h1 + " x.", "2026-01-01 00:00:07", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        writeFile(log, c.text);
        ASSERT_EQ(runTool("touch", {"-d", c.time, log}).exitCode, 0);
        EXPECT_EQ(CommandLog::recorded(output), c.expected);
        EXPECT_EQ(CommandLog::recorded(output), c.expected) << "read from what was kept";
    }
}

// Thousands of outputs of one directory each find their own line, also after one of them is
// recorded again or forgotten.
TEST(CommandLog, EveryOutputOfALargeDirectoryFindsItsLine)
{
    StepLoopWorld w;
    QDir().mkpath(w.path("out"));
    const auto output = [&](int i) { return w.path(QStringLiteral("out/f%1.o").arg(i)); };
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += hashOf(QByteArray::number(i).constData()) + " f" + QByteArray::number(i) + ".o\n";
    writeFile(CommandLog::pathFor(output(0)), text);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(CommandLog::recorded(output(i)), hashOf(QByteArray::number(i).constData())) << i;
    ASSERT_TRUE(CommandLog::record(output(17), hashOf("changed")));
    CommandLog::forget(output(18));
    EXPECT_EQ(CommandLog::recorded(output(17)), hashOf("changed"));
    EXPECT_TRUE(CommandLog::recorded(output(18)).isEmpty());
    EXPECT_EQ(CommandLog::recorded(output(19)), hashOf("19"));
    EXPECT_TRUE(CommandLog::recorded(output(3000)).isEmpty());
}

// Each record is one appended line; a cut-short last line (a build killed while writing it) is
// cut off before the next is appended; a log removed while open (a clean) is made anew.
TEST(CommandLog, RecordsAreAppendedAfterTheLastWholeLine)
{
    StepLoopWorld w;
    QDir().mkpath(w.path("out"));
    const QString log = CommandLog::pathFor(w.path("out/a.o"));
    const QByteArray h1 = hashOf("one"), h2 = hashOf("two"), h3 = hashOf("three");
    const QByteArray dashes(40, '-');
    writeFile(log, h1 + " a.o\n" + h2 + " b.");
    EXPECT_EQ(CommandLog::recorded(w.path("out/a.o")), h1);
    struct Step {
        const char *name;
        const char *output;
        QByteArray hash; // empty: forget
        QByteArray file; // the whole log afterwards
    };
    const Step steps[] = {
        {"after the cut", "out/c.o", h3, h1 + " a.o\n" + h3 + " c.o\n"},
        {"a new record", "out/a.o", h2, h1 + " a.o\n" + h3 + " c.o\n" + h2 + " a.o\n"},
        {"the same again", "out/a.o", h2, h1 + " a.o\n" + h3 + " c.o\n" + h2 + " a.o\n"},
        {"forgotten", "out/c.o", {}, h1 + " a.o\n" + h3 + " c.o\n" + h2 + " a.o\n" + dashes + " c.o\n"},
        {"nothing to forget", "out/z.o", {}, h1 + " a.o\n" + h3 + " c.o\n" + h2 + " a.o\n" + dashes + " c.o\n"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const QString output = w.path(QString::fromLatin1(s.output));
        if (s.hash.isEmpty())
            CommandLog::forget(output);
        else
            ASSERT_TRUE(CommandLog::record(output, s.hash));
        EXPECT_EQ(readFile(log), s.file);
        EXPECT_EQ(CommandLog::recorded(output), s.hash);
    }
    EXPECT_TRUE(CommandLog::sync());
    // Read anew from the file (another time), as the next build does.
    ASSERT_EQ(runTool("touch", {"-d", "2026-01-01 00:00:00", log}).exitCode, 0);
    EXPECT_EQ(CommandLog::recorded(w.path("out/a.o")), h2);
    EXPECT_TRUE(CommandLog::recorded(w.path("out/c.o")).isEmpty());

    ASSERT_TRUE(CommandLog::record(w.path("out/d.o"), h1)); // open again
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(CommandLog::record(w.path("out/e.o"), h3));
    EXPECT_EQ(readFile(log), h3 + " e.o\n");
    EXPECT_TRUE(CommandLog::sync());
    EXPECT_TRUE(CommandLog::recorded(w.path("out/d.o")).isEmpty());
}

// Build after build the same outputs get new records: the file is written anew, whole, when
// it holds many more lines than outputs, and keeps each output's last record.
TEST(CommandLog, RepeatedRecordsKeepTheFileNearItsLiveRecords)
{
    StepLoopWorld w;
    QDir().mkpath(w.path("out"));
    const QString log = CommandLog::pathFor(w.path("out/x.o"));
    qsizetype mostLines = 0;
    for (int round = 0; round < 2000; ++round) {
        for (const char *name : {"out/x.o", "out/y.o", "out/z.o"})
            ASSERT_TRUE(CommandLog::record(w.path(name), hashOf(QByteArray::number(round).constData())));
        if (round % 2)
            CommandLog::forget(w.path("out/z.o"));
        mostLines = std::max(mostLines, readFile(log).count('\n'));
    }
    EXPECT_TRUE(CommandLog::sync());
    EXPECT_LT(mostLines, 400);
    ASSERT_EQ(runTool("touch", {"-d", "2026-01-01 00:00:00", log}).exitCode, 0);
    EXPECT_EQ(CommandLog::recorded(w.path("out/x.o")), hashOf("1999"));
    EXPECT_EQ(CommandLog::recorded(w.path("out/y.o")), hashOf("1999"));
    EXPECT_TRUE(CommandLog::recorded(w.path("out/z.o")).isEmpty());
}

// A build over more directories than the files kept open: every record is in its file after
// the sync, and each file has exactly its own lines.
TEST(CommandLog, ABuildOverManyDirectoriesKeepsEveryRecord)
{
    StepLoopWorld w;
    const auto output = [&](int d, int i) { return w.path(QStringLiteral("d%1/f%2.o").arg(d).arg(i)); };
    for (int d = 0; d < 100; ++d)
        QDir().mkpath(w.path(QStringLiteral("d%1").arg(d)));
    for (int i = 0; i < 3; ++i)
        for (int d = 0; d < 100; ++d)
            ASSERT_TRUE(CommandLog::record(output(d, i), hashOf(QByteArray::number(d * 10 + i).constData())));
    EXPECT_TRUE(CommandLog::sync());
    for (int d = 0; d < 100; ++d) {
        QByteArray expected;
        for (int i = 0; i < 3; ++i)
            expected += hashOf(QByteArray::number(d * 10 + i).constData()) + " f" + QByteArray::number(i) + ".o\n";
        ASSERT_EQ(readFile(CommandLog::pathFor(output(d, 0))), expected) << d;
    }
}

// Outputs taken in turn from directories that share the start of their names each read the
// record file of their own directory: same file name, a different record in each, and none in
// the directories "n" and "n/b/c"; "nx.o" is in the directory above them all.
TEST(CommandLog, EachOutputReadsTheRecordsOfItsOwnDirectory)
{
    StepLoopWorld w;
    for (const char *d : {"a", "a/b", "ab", "a/b/c", "n/b", "nb"}) {
        QDir().mkpath(w.path(d));
        ASSERT_TRUE(CommandLog::record(w.path(QString::fromLatin1(d) + "/x.o"), hashOf(d)));
    }
    QDir().mkpath(w.path("n/b/c"));
    ASSERT_TRUE(CommandLog::record(w.path("nx.o"), hashOf(".")));
    // Names that are not plain file names of a directory take the long way.
    const struct {
        const char *output;
        const char *directory; // null: no records there
    } cases[] = {
        {"a/x.o", "a"},        {"a/b/x.o", "a/b"}, {"a/x.o", "a"},       {"ab/x.o", "ab"},
        {"a/x.o", "a"},        {"a/b/c/x.o", "a/b/c"}, {"a/./x.o", "a"}, {"a/b/../x.o", "a"},
        {"a/b/./x.o", "a/b"},  {"n/x.o", nullptr}, {"n/b/x.o", "n/b"},   {"n/x.o", nullptr},
        {"nb/x.o", "nb"},      {"n/b/c/x.o", nullptr}, {"n/b/x.o", "n/b"}, {"n/b/c/../x.o", "n/b"},
        {"n/x.o", nullptr},    {"nx.o", "."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        const QString out = QString::fromLatin1(c.output);
        const QString path = w.path(out);
        const QByteArray right = c.directory ? hashOf(c.directory) : hashOf("any");
        EXPECT_TRUE(w.rules.commandsUpToDate(out, path, [&] { return right; }, nullptr, true));
        EXPECT_EQ(w.rules.commandsUpToDate(out, path, [&] { return hashOf("other"); }, nullptr, true),
                  c.directory == nullptr);
    }
}

} // namespace

// A build program stopped by a signal keeps the records it appended (written through first)
// and still ends by that signal, as its caller expects; a signal its caller ignores stays
// ignored. Each case runs in a child process of its own.
TEST(CommandLog, AnInterruptedProgramKeepsItsRecordsAndEndsByTheSignal)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("a.o");
    const QString log = CommandLog::pathFor(output);
    const QByteArray h = hashOf("one");
    struct Case {
        int signal;
        bool ignoredBefore;
    };
    for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignoredBefore ? ", ignored before" : ""));
        QFile::remove(log);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.ignoredBefore)
                ::signal(c.signal, SIG_IGN);
            CommandLog::syncOnInterruption();
            const bool recorded = CommandLog::record(output, h);
            ::raise(c.signal);
            ::_exit(recorded ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.ignoredBefore) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        EXPECT_EQ(readFile(log), h + " a.o\n");
    }
}

namespace {

// Within a build pass a record file is looked at once: what another program writes to it then
// is seen from the next pass on, while what this process appends is seen at once. Outside a
// pass every lookup looks at the file.
TEST(CommandLog, APassLooksAtEachFileOnceAndTheNextPassLooksAgain)
{
    DRAVO_REQUIRE_TOOL("touch");
    StepLoopWorld w;
    QDir().mkpath(w.path("out"));
    const QString x = w.path("out/x.o"), y = w.path("out/y.o");
    const QString log = CommandLog::pathFor(x);
    const QByteArray h1 = hashOf("one"), h2 = hashOf("two"), h3 = hashOf("three");
    // Another program's whole new file: the same size as before, another time.
    const auto writtenElsewhere = [&](const QByteArray &text, const char *time) {
        writeFile(log, text);
        ASSERT_EQ(runTool("touch", {"-d", time, log}).exitCode, 0);
    };
    writtenElsewhere(h1 + " x.o\n", "2026-01-01 00:00:00");

    CommandLog::beginPass();
    EXPECT_EQ(CommandLog::recorded(x), h1);
    writtenElsewhere(h2 + " x.o\n", "2026-01-01 00:00:01");
    EXPECT_EQ(CommandLog::recorded(x), h1) << "read once in the pass";
    ASSERT_TRUE(CommandLog::record(y, h3));
    EXPECT_EQ(CommandLog::recorded(y), h3) << "this process's own record, in the same pass";
    EXPECT_TRUE(CommandLog::sync());
    CommandLog::endPass();
    EXPECT_EQ(readFile(log), h2 + " x.o\n" + h3 + " y.o\n") << "appended to what the file held";

    CommandLog::beginPass();
    EXPECT_EQ(CommandLog::recorded(x), h2) << "the next pass reads the changed file";
    EXPECT_EQ(CommandLog::recorded(y), h3);
    CommandLog::endPass();

    writtenElsewhere(h3 + " x.o\n", "2026-01-01 00:00:02");
    EXPECT_EQ(CommandLog::recorded(x), h3) << "outside a pass";
    // Nested passes are one pass: the inner end does not end it.
    CommandLog::beginPass();
    CommandLog::beginPass();
    EXPECT_EQ(CommandLog::recorded(x), h3);
    CommandLog::endPass();
    writtenElsewhere(h1 + " x.o\n", "2026-01-01 00:00:03");
    EXPECT_EQ(CommandLog::recorded(x), h3) << "still the outer pass";
    CommandLog::endPass();
    EXPECT_EQ(CommandLog::recorded(x), h1);
}

// Within a pass the record files of the directory asked last are found again without their
// paths: outputs of two directories asked in turn, and an output named through another
// directory's "..", each read their own directory's file. What a lookup handed out stays the
// caller's when the file is read again (another program wrote it) and the old text is gone.
TEST(CommandLog, LookupsInAPassReadTheirOwnDirectoryAndHandOutTheirOwnBytes)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("a"));
    QDir().mkpath(dir.filePath("b"));
    const QString a = dir.filePath("a/x.o"), b = dir.filePath("b/x.o");
    const QString viaB = dir.filePath("b/../a/x.o");
    const QByteArray h1 = hashOf("one"), h2 = hashOf("two"), h3 = hashOf("three");
    writeFile(CommandLog::pathFor(a), h1 + " x.o\n");
    writeFile(CommandLog::pathFor(b), h2 + " x.o\n");

    CommandLog::beginPass();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(CommandLog::recorded(a), h1);
        EXPECT_EQ(CommandLog::recorded(b), h2);
        EXPECT_EQ(CommandLog::recorded(viaB), h1);
        EXPECT_EQ(CommandLog::recorded(b), h2);
    }
    ASSERT_TRUE(CommandLog::record(dir.filePath("a/y.o"), h3));
    EXPECT_EQ(CommandLog::recorded(dir.filePath("a/y.o")), h3) << "appended in the pass";
    EXPECT_EQ(CommandLog::recorded(a), h1);
    EXPECT_TRUE(CommandLog::sync());
    CommandLog::endPass();

    const QByteArray kept = CommandLog::recorded(b);
    writeFile(CommandLog::pathFor(b), h3 + " x.o\n" + h1 + " other.o\n");
    EXPECT_EQ(CommandLog::recorded(b), h3) << "read again";
    EXPECT_EQ(kept, h2) << "the earlier hand-out is unchanged";
}

} // namespace
