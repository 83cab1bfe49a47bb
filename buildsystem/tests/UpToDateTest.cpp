// File times and the up-to-date rule, checked against GNU make on a tree whose times are set
// with touch.
#include "BuildEngineSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// The files of the tree and their times (touch -d), with sub-second parts down to 1 ns.
const std::pair<const char *, const char *> files[] = {
    {"app.elf", "2026-03-01 12:00:00.500000000"},
    {"same.c", "2026-03-01 12:00:00.500000000"},
    {"ns_later.c", "2026-03-01 12:00:00.500000001"},
    {"ns_earlier.c", "2026-03-01 12:00:00.499999999"},
    {"half_ms_later.c", "2026-03-01 12:00:00.500500000"},
    {"second_later.c", "2026-03-01 12:00:01.500000000"},
    {"old.h", "2025-01-01 00:00:00"},
    {"inc/deep.h", "2026-03-01 12:00:00.400000000"},
    {"inc/new.h", "2026-03-02 00:00:00"},
    {"lib.a", "2026-03-01 11:00:00"},
    {"lib dir/with space.o", "2026-03-01 10:59:59.999999999"},
};

struct Target {
    const char *name;
    QStringList dependencies; // "@" stands for the tree's absolute directory
    QString message;          // what the engine explains, or empty when it is up to date
};

// Every rule of the Makefile names one target; make decides from the files' times alone.
const Target targets[] = {
    {"app.elf", {"same.c"}, ""},
    {"app.elf", {"ns_earlier.c", "old.h"}, ""},
    {"app.elf", {}, ""},
    {"app.elf", {"ns_later.c"}, "ns_later.c is newer than app.elf."},
    {"app.elf", {"old.h", "half_ms_later.c", "second_later.c"}, "half_ms_later.c is newer than app.elf."},
    {"app.elf", {"second_later.c"}, "second_later.c is newer than app.elf."},
    {"app.elf", {"inc/deep.h", "@/inc/new.h"}, "@/inc/new.h is newer than app.elf."},
    {"lib.a", {"lib dir/with space.o"}, ""},
    {"lib.a", {"old.h", "inc/deep.h"}, "inc/deep.h is newer than lib.a."},
    {"missing.elf", {"old.h"}, "missing.elf does not exist."},
    {"app.elf", {"gone.h", "also_gone.h"}, "gone.h does not exist."},
};

class UpToDate : public testing::Test
{
protected:
    void SetUp() override
    {
        DRAVO_REQUIRE_TOOL("touch");
        for (const auto &[name, time] : files) {
            writeFile(path(name), QByteArray("x"));
            const ToolResult t = runTool("touch", {"-d", time, path(name)});
            ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString absolute(QString text) const { return text.replace("@", dir.path()); }

    // The engine's answer for one target: exists, then upToDate, as the step loop asks.
    bool engineUpToDate(const Target &t, RecordingBuilder &builder, bool quiet)
    {
        QString resolved;
        FileTime time;
        QStringList dependencies;
        for (const QString &d : t.dependencies)
            dependencies.append(absolute(d));
        return rules.exists(dir.path(), t.name, resolved, time, &builder, quiet)
               && rules.upToDate(dir.path(), t.name, time, dependencies, &builder, quiet);
    }

    QTemporaryDir dir;
    BuildSystem rules;
};

// make's own word: "make -q" for one target (0 up to date, 1 out of date, 2 a missing
// prerequisite), and "make -n" listing the recipes of the targets it would rebuild.
TEST_F(UpToDate, AgreesWithGnuMake)
{
    DRAVO_REQUIRE_TOOL("make");
    auto escape = [](QString name) { return name.replace(" ", "\\ "); };
    for (size_t i = 0; i < std::size(targets); ++i) {
        const Target &t = targets[i];
        SCOPED_TRACE(std::string(t.name) + " <- " + t.dependencies.join(", ").toStdString());
        QStringList prerequisites;
        for (const QString &d : t.dependencies)
            prerequisites.append(escape(absolute(d)));
        const QByteArray makefile = (QString(".PHONY: all\nall: %1\n%1: %2\n\t@echo rebuild %1\n")
                                         .arg(escape(t.name), prerequisites.join(' ')))
                                        .toUtf8();
        writeFile(path("Makefile"), makefile);
        const ToolResult question = runTool("make", {"-q", "-f", "Makefile", t.name}, {}, 60000, dir.path());
        const ToolResult dryRun = runTool("make", {"-n", "-f", "Makefile", "all"}, {}, 60000, dir.path());
        ASSERT_NE(question.exitCode, -1);

        RecordingBuilder builder;
        const bool engine = engineUpToDate(t, builder, false);
        const bool makeSaysUpToDate = question.exitCode == 0;
        EXPECT_EQ(engine, makeSaysUpToDate) << "make -q exit " << question.exitCode << ": " << question.err.toStdString();
        if (question.exitCode != 2) { // a missing prerequisite is an error to make, not a recipe
            EXPECT_EQ(dryRun.out.contains("echo rebuild"), !engine) << dryRun.out.toStdString();
        }

        EXPECT_EQ(builder.calls, t.message.isEmpty() ? QStringList() : QStringList{"message " + absolute(t.message)});
        // Quiet: the same answer, nothing written.
        RecordingBuilder silent;
        EXPECT_EQ(engineUpToDate(t, silent, true), engine);
        EXPECT_TRUE(silent.calls.isEmpty());
    }
}

TEST_F(UpToDate, TimesKeepTheFileSystemsResolution)
{
    FileTime target, later;
    ASSERT_TRUE(FileTime::ofFile(path("app.elf"), target));
    ASSERT_TRUE(FileTime::ofFile(path("ns_later.c"), later));
    EXPECT_EQ(later.nanoseconds() - target.nanoseconds(), 1);
    EXPECT_EQ(target.nanoseconds() % 1000000000, 500000000);
    EXPECT_EQ(target.toDateTime(), QDateTime::fromString("2026-03-01T12:00:00.500", Qt::ISODateWithMs).toUTC());

    // Each dependency examined is remembered by its absolute path.
    RecordingBuilder builder;
    EXPECT_TRUE(rules.upToDate(dir.path(), "app.elf", target, {"same.c", "inc/../old.h"}, &builder, false));
    EXPECT_EQ(rules.fileTimes().keys(), QStringList({path("old.h"), path("same.c")}));
    EXPECT_EQ(rules.fileTimes().value(path("same.c")), target);
    // A file read again after it changed holds its latest time, whether or not the times were
    // asked for in between.
    for (const bool askBetween : {false, true}) {
        const QString day = askBetween ? "2026-03-03 " : "2026-03-02 ";
        ASSERT_EQ(runTool("touch", {"-d", day + "12:00:00", path("same.c")}).exitCode, 0);
        rules.upToDate(dir.path(), "app.elf", target, {"same.c"}, &builder, true);
        if (askBetween) {
            EXPECT_EQ(rules.fileTimes().size(), 2);
        }
        ASSERT_EQ(runTool("touch", {"-d", day + "13:00:00", path("same.c")}).exitCode, 0);
        FileTime now;
        ASSERT_TRUE(FileTime::ofFile(path("same.c"), now));
        rules.forgetFileTimes();
        rules.upToDate(dir.path(), "app.elf", now, {path("same.c"), "old.h"}, &builder, true);
        EXPECT_EQ(rules.fileTimes().value(path("same.c")), now);
        EXPECT_EQ(rules.fileTimes().keys(), QStringList({path("old.h"), path("same.c")}));
    }
}

// A file that an earlier step of the build rewrote is seen with its new time.
TEST_F(UpToDate, AFileRewrittenInTheBuildIsReadAgain)
{
    FileTime target;
    ASSERT_TRUE(FileTime::ofFile(path("app.elf"), target));
    RecordingBuilder builder;
    EXPECT_TRUE(rules.upToDate(dir.path(), "app.elf", target, {"old.h"}, &builder, false));
    ASSERT_EQ(runTool("touch", {"-d", "2026-03-01 12:00:00.600000000", path("old.h")}).exitCode, 0);
    EXPECT_FALSE(rules.upToDate(dir.path(), "app.elf", target, {"old.h"}, &builder, false));
    EXPECT_EQ(builder.calls, QStringList{"message old.h is newer than app.elf."});
}

// Names are joined to the directory as QDir::filePath joins them, whichever way is taken.
TEST_F(UpToDate, NamesResolveAsQDirJoinsThem)
{
    const QString d = dir.path();
    const std::pair<QString, QString> cases[] = {
        {d, "old.h"},       {d, "inc/deep.h"},  {d, "./old.h"},      {d, "../x.h"},
        {d + "/", "old.h"}, {"", "old.h"},      {d, ""},             {d, ":res.h"},
        {"/", "tmp"},       {d, path("old.h")}, {d + "/inc", "deep.h"},
    };
    for (const auto &[directory, name] : cases) {
        QString resolved;
        FileTime time;
        rules.exists(directory, name, resolved, time, nullptr, true);
        EXPECT_EQ(resolved, QDir(directory).filePath(name)) << directory.toStdString() << " " << name.toStdString();
    }
}

// While times are kept, each text finds its own file's time: a path made, asked about and
// freed leaves its memory to the next one, which must not be taken for it.
TEST_F(UpToDate, KeptTimesBelongToTheirOwnPaths)
{
    for (int i = 0; i < 8; i += 2)
        writeFile(path(QStringLiteral("k%1.c").arg(i)), QByteArray("k"));
    rules.setCachingFileTimes(true);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 8; ++i) {
            const QString file = path(QStringLiteral("k%1.c").arg(i));
            QString resolved;
            FileTime time;
            EXPECT_EQ(rules.exists(QString(), file, resolved, time, nullptr, true), i % 2 == 0) << i;
        }
    // A file written after its time was kept is seen once the times are forgotten.
    const QString late = path("k1.c");
    QString resolved;
    FileTime time;
    EXPECT_FALSE(rules.exists(QString(), late, resolved, time, nullptr, true));
    writeFile(late, QByteArray("k"));
    EXPECT_FALSE(rules.exists(QString(), late, resolved, time, nullptr, true));
    rules.forgetFileTimes();
    EXPECT_TRUE(rules.exists(QString(), late, resolved, time, nullptr, true));
    rules.setCachingFileTimes(false);
}

// The times read reach fileTimes() across the points where the engine forgets what it read (a
// step ran, or times are not kept at all): a file read again after it changed has its later
// time, one read only before keeps its own; kept or not, the same times.
TEST_F(UpToDate, FileTimesTakeTheLastReadAcrossForgetting)
{
    for (const bool caching : {true, false}) {
        SCOPED_TRACE(caching ? "kept" : "not kept");
        BuildSystem engine;
        writeFile(path("f.c"), "f");
        writeFile(path("g.c"), "g");
        ASSERT_EQ(runTool("touch", {"-d", "2026-03-01 11:00:00", path("f.c"), path("g.c")}).exitCode, 0);
        FileTime target, first, later;
        ASSERT_TRUE(FileTime::ofFile(path("app.elf"), target));
        ASSERT_TRUE(FileTime::ofFile(path("f.c"), first));
        engine.setCachingFileTimes(caching);
        EXPECT_TRUE(engine.upToDate(dir.path(), "app.elf", target, {"f.c", "g.c"}, nullptr, true));
        engine.stepRan();
        ASSERT_EQ(runTool("touch", {"-d", "2026-03-01 11:30:00", path("f.c")}).exitCode, 0);
        ASSERT_TRUE(FileTime::ofFile(path("f.c"), later));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(engine.upToDate(dir.path(), "app.elf", target, {"f.c"}, nullptr, true));
        // Asked while the last reads are still the engine's, and again once it forgot them.
        for (int asked = 0; asked < 2; ++asked) {
            const QMap<QString, FileTime> &times = engine.fileTimes();
            EXPECT_EQ(times.keys(), QStringList({path("f.c"), path("g.c")})) << asked;
            EXPECT_EQ(times.value(path("f.c")), later) << asked;
            EXPECT_EQ(times.value(path("g.c")), first) << asked;
            engine.setCachingFileTimes(false);
        }
    }
}

// Hundreds of files while times are kept, each asked for by a text that lives on, by one made
// for the call and by a name relative to the tree: every answer is its own file's, with the
// path exists() reports spelled as that call resolved it, and the times read are kept under
// the files' absolute paths. Room made beforehand for fewer files or for all of them changes
// none of it.
TEST_F(UpToDate, ManyKeptTimesKeepTheirFilesAndNames)
{
    const int count = 700;
    QStringList kept;
    for (int i = 0; i < count; ++i) {
        kept.append(path(QStringLiteral("many/m%1.c").arg(i)));
        if (i % 3 != 0)
            writeFile(kept.last(), QByteArray("m"));
    }
    FileTime target;
    ASSERT_TRUE(FileTime::ofFile(path("app.elf"), target));
    for (const int steps : {0, 10, count}) {
        SCOPED_TRACE(steps);
        rules.setCachingFileTimes(true);
        rules.expectExaminedFiles(steps);
        enum Ask { Kept, Fresh, Relative };
        for (const Ask ask : {Fresh, Kept, Relative, Kept, Fresh}) {
            for (int i = 0; i < count; ++i) {
                const QString relative = QStringLiteral("many/m%1.c").arg(i);
                const QString name = ask == Kept ? kept[i] : ask == Fresh ? path(relative) : relative;
                QString resolved;
                FileTime time;
                ASSERT_EQ(rules.exists(dir.path(), name, resolved, time, nullptr, true), i % 3 != 0)
                    << ask << " " << i;
                ASSERT_EQ(resolved, kept[i]) << ask << " " << i;
                RecordingBuilder builder;
                ASSERT_EQ(rules.upToDate(dir.path(), "app.elf", target, {name}, &builder, true), false)
                    << ask << " " << i;
            }
        }
        rules.setCachingFileTimes(false);
    }
    QStringList present;
    for (int i = 0; i < count; ++i)
        if (i % 3 != 0)
            present.append(kept[i]);
    std::sort(present.begin(), present.end());
    EXPECT_EQ(rules.fileTimes().keys(), present);
}

TEST_F(UpToDate, ExistsResolvesAndExplains)
{
    struct Case {
        QString name;
        bool exists;
        QString resolved;
    };
    const Case cases[] = {
        {"inc/deep.h", true, path("inc/deep.h")},
        {path("old.h"), true, path("old.h")},
        {"nothing/here.o", false, path("nothing/here.o")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        RecordingBuilder builder;
        QString resolved = "unset";
        QDateTime time = QDateTime::fromSecsSinceEpoch(7);
        EXPECT_EQ(rules.exists(dir.path(), c.name, resolved, time, &builder, false), c.exists);
        EXPECT_EQ(resolved, c.resolved);
        if (c.exists) {
            EXPECT_EQ(time, QFileInfo(c.resolved).lastModified());
            EXPECT_TRUE(builder.calls.isEmpty());
        } else {
            EXPECT_EQ(time, QDateTime::fromSecsSinceEpoch(7)) << "left alone";
            EXPECT_EQ(builder.calls, QStringList{"message " + c.name + " does not exist."});
        }
    }
}

} // namespace
