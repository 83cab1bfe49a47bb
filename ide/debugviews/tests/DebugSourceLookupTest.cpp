/*
 * Checks how a source path recorded in debugging information is turned into a file on this
 * machine. Real temporary files, and one object compiled with arm-none-eabi-gcc, supply the paths;
 * search lists, a file map and hooks then steer each lookup, and the path it returns shows which
 * way won. The order borne out is the recorded file itself, the map, the session's search path,
 * then the global one. Further tests count prompts and file reads, and check what the end of a
 * session clears and what it keeps.
 */
#include "ide/debugviews/DebugSourceLookup.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// Callers pass paths such as A/src/prog.c before their directories exist, so they depend on
// writeFile making the missing parents.
void write(const QString &path, const QString &text)
{
    writeFile(path, text.toUtf8());
}

// The compile unit's recorded name and directory, as readelf reads them.
struct Recorded {
    QString name;
    QString compDir;
    QStringList lineFiles; // the line table's file names
};

// Runs readelf twice, once for the unit's attributes and once for the line table. A failed run is
// an EXPECT, so the caller still gets a partly filled result and has to assert on its fields.
Recorded readRecorded(const QString &object)
{
    Recorded r;
    const ToolResult info = runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("--debug-dump=info"), object});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The optional group skips a form such as "(indirect string, offset: 0x1a): " before the
    // value, so both "DW_AT_name : src/prog.c" and the indirect form capture src/prog.c.
    static const QRegularExpression attr(QStringLiteral("DW_AT_(name|comp_dir)\\s*:\\s*(?:\\([^)]*\\):\\s*)?(.+)$"));
    for (const QString &line : QString::fromUtf8(info.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = attr.match(line);
        if (!m.hasMatch())
            continue;
        // Only the first name and the first directory are kept: the compile unit comes first in
        // the dump, and functions, variables and types after it have a DW_AT_name too.
        if (m.captured(1) == QLatin1String("name") && r.name.isEmpty())
            r.name = m.captured(2).trimmed();
        else if (m.captured(1) == QLatin1String("comp_dir") && r.compDir.isEmpty())
            r.compDir = m.captured(2).trimmed();
    }
    const ToolResult lines = runTool(QStringLiteral("arm-none-eabi-readelf"), {QStringLiteral("--debug-dump=line"), object});
    EXPECT_EQ(lines.exitCode, 0);
    // A file row has at least two numbers before its name: "  2  1  0  0  util.h" captures util.h.
    // Names not ending in .c or .h are dropped.
    static const QRegularExpression entry(QStringLiteral("^\\s+\\d+(?:\\s+\\d+)+\\s+(?:\\([^)]*\\):\\s*)?(\\S+\\.[ch])\\s*$"));
    for (const QString &line : QString::fromUtf8(lines.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = entry.match(line);
        if (m.hasMatch())
            r.lineFiles << m.captured(1);
    }
    return r;
}

// Sources built with -g in one directory, then moved: where does each way of finding them lead?
TEST(DebugSourceLookup, FindsMovedSourcesInOrder)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-readelf");
    QTemporaryDir tmp;
    const QString a = tmp.filePath(QStringLiteral("A")), b = tmp.filePath(QStringLiteral("B"));
    write(a + QStringLiteral("/src/prog.c"), QStringLiteral("#include \"util.h\"\nint main(void)\n{\n    return twice(21);\n}\n"));
    write(a + QStringLiteral("/src/util.h"), QStringLiteral("static inline int twice(int x)\n{\n    return 2 * x;\n}\n"));
    // Compiled from inside A with a relative source name, so the object records src/prog.c and the
    // directory A separately, which the assertions below confirm.
    const ToolResult cc = runTool(QStringLiteral("arm-none-eabi-gcc"),
                                  {QStringLiteral("-g"), QStringLiteral("-O0"), QStringLiteral("-mcpu=cortex-m3"),
                                   QStringLiteral("-mthumb"), QStringLiteral("-c"), QStringLiteral("src/prog.c"),
                                   QStringLiteral("-o"), QStringLiteral("prog.o")},
                                  {}, 120000, a);
    ASSERT_EQ(cc.exitCode, 0) << cc.err.toStdString();
    const Recorded rec = readRecorded(a + QStringLiteral("/prog.o"));
    ASSERT_EQ(rec.name, QStringLiteral("src/prog.c"));
    // Compared in canonical form because the temporary directory may be reached through a link,
    // and the compiler may record the other spelling.
    ASSERT_EQ(QDir(rec.compDir).canonicalPath(), QDir(a).canonicalPath());
    ASSERT_TRUE(rec.lineFiles.contains(QStringLiteral("util.h"))) << rec.lineFiles.join(' ').toStdString();
    // Built from the recorded strings rather than from a, so that the lookups and the map entries
    // use the same spelling as the debugging information.
    const Path recorded(rec.compDir + QLatin1Char('/') + rec.name);

    // The sources move to B/src; copies elsewhere tell which way found them.
    ASSERT_TRUE(QDir().mkpath(b));
    // Once src is gone from A the recorded path no longer exists. Were it still there, it would be
    // returned at once and no case below would reach the map or the search paths.
    ASSERT_TRUE(QDir().rename(a + QStringLiteral("/src"), b + QStringLiteral("/src")));
    const QString global = tmp.filePath(QStringLiteral("global")), mapped = tmp.filePath(QStringLiteral("mapped/prog.c"));
    write(global + QStringLiteral("/prog.c"), QStringLiteral("global copy\n"));
    write(mapped, QStringLiteral("mapped copy\n"));
    const QString session = b + QStringLiteral("/src");

    // The file map is either empty or one pair: the recorded path, then its replacement.
    struct Case {
        const char *what;
        QStringList sessionPath;
        QStringList globalPath;
        QStringList fileMap;
        QString expected; // empty: not found
    };
    // Each precedence case also supplies the ways that must lose. In the ignored case both search
    // paths could find prog.c, yet the empty target ends the search with nothing.
    const Case cases[] = {
        {"nothing to go by", {}, {}, {}, QString()},
        {"session path by file name", {session}, {}, {}, session + QStringLiteral("/prog.c")},
        {"global path", {}, {global}, {}, global + QStringLiteral("/prog.c")},
        {"session before global", {session}, {global}, {}, session + QStringLiteral("/prog.c")},
        {"file map before search paths", {session}, {global}, {recorded.osPathQString(), mapped}, mapped},
        {"ignored by the map before search paths", {session}, {global}, {recorded.osPathQString(), QString()}, QString()},
        {"a missing search entry is passed over", {tmp.filePath(QStringLiteral("none")), session}, {}, {},
         session + QStringLiteral("/prog.c")},
    };
    for (const Case &c : cases) {
        // A new lookup for each case keeps map entries and search paths from reaching the next
        // one.
        DebugSourceLookup lookup;
        lookup.setSessionSearchPath(c.sessionPath);
        DebugSourceLookup::Hooks hooks;
        hooks.globalSearchPath = [&c] { return c.globalPath; };
        lookup.setHooks(hooks);
        // An empty target is an ignored file: the pair list cannot carry it, add it directly.
        if (c.fileMap.size() == 2)
            lookup.fileMap().add(Path(c.fileMap[0]), Path(c.fileMap[1]), false);
        EXPECT_EQ(lookup.sourcePath(recorded).osPathQString(), c.expected) << c.what;
    }

    // The header comes through the map's root guess once prog.c was mapped by the user.
    DebugSourceLookup lookup;
    // The pair differs only in its root, A against B, so A/src/util.h is guessed to be
    // B/src/util.h although the map has no entry for it.
    lookup.fileMap().add(recorded, Path(session + QStringLiteral("/prog.c")), true);
    EXPECT_EQ(QDir::cleanPath(lookup.sourcePath(Path(rec.compDir + QStringLiteral("/src/util.h"))).osPathQString()),
              QDir::cleanPath(session + QStringLiteral("/util.h")));
    // The same header is now not found, so the earlier guess was not kept as a mapping of its own.
    lookup.setUseMatchingRoots(false);
    EXPECT_TRUE(lookup.sourcePath(Path(rec.compDir + QStringLiteral("/src/util.h"))).isEmpty());
}

TEST(DebugSourceLookup, ExistingRecordedPathWinsOverTheMap)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("here.c"));
    write(file, QStringLiteral("x\n"));
    DebugSourceLookup lookup;
    // An empty target marks the file as ignored, but that counts only when the recorded path does
    // not exist.
    lookup.fileMap().add(Path(file), Path(), false);
    EXPECT_EQ(lookup.sourcePath(Path(file)).osPathQString(), file);
}

TEST(DebugSourceLookup, CandidatesOfASearchDirectory)
{
    // Each directory gives two candidates: the recorded path appended whole, then the bare file
    // name. For a bare name the two are equal and both stay in the list; for an absolute path the
    // doubled slash stays.
    EXPECT_EQ(DebugSourceLookup::candidates(QStringLiteral("/d"), Path("main.c")),
              (QStringList{QStringLiteral("/d/main.c"), QStringLiteral("/d/main.c")}));
    EXPECT_EQ(DebugSourceLookup::candidates(QStringLiteral("/d"), Path("/build/src/main.c")),
              (QStringList{QStringLiteral("/d//build/src/main.c"), QStringLiteral("/d/main.c")}));
}

TEST(DebugSourceLookup, SearchEntriesHaveTheirMacrosExpanded)
{
    QTemporaryDir tmp;
    write(tmp.filePath(QStringLiteral("Debug/gen.c")), QStringLiteral("x\n"));
    DebugSourceLookup lookup;
    lookup.setSessionSearchPath({QStringLiteral("$(OutDir)")});
    DebugSourceLookup::Hooks hooks;
    hooks.expandMacros = [&](const QString &entry) {
        // QString::replace changes the string in place, so it works on a copy of the const entry.
        QString e = entry;
        return e.replace(QStringLiteral("$(OutDir)"), tmp.filePath(QStringLiteral("Debug")));
    };
    lookup.setHooks(hooks);
    // Debug//elsewhere/gen.c does not exist, so the second candidate, the bare name in the
    // expanded directory, is the one found.
    EXPECT_EQ(lookup.sourcePath(Path("/elsewhere/gen.c")).osPathQString(), tmp.filePath(QStringLiteral("Debug/gen.c")));
}

TEST(DebugSourceLookup, SessionSearchPathOfOneEmptyEntryIsEmpty)
{
    DebugSourceLookup lookup;
    lookup.setSessionSearchPath({QStringLiteral("/a"), QStringLiteral("/b")});
    // A list holding just one empty string counts as no path at all and replaces the earlier two
    // entries. In a longer list, as below, the empty entry is kept.
    lookup.setSessionSearchPath({QString()});
    EXPECT_TRUE(lookup.sessionSearchPath().isEmpty());
    lookup.setSessionSearchPath({QString(), QStringLiteral("/c")});
    EXPECT_EQ(lookup.sessionSearchPath().size(), 2);
}

// The user's part: a chosen file is remembered; a cancel answered No asks again, Yes does not;
// while prompts are suppressed nothing is asked and the file is recorded as ignored.
TEST(DebugSourceLookup, LocatePrompt)
{
    QTemporaryDir tmp;
    const QString chosenFile = tmp.filePath(QStringLiteral("chosen.c"));
    write(chosenFile, QStringLiteral("x\n"));
    // The counts cover two lookups of the same missing file; the first one's result is not
    // checked.
    struct Case {
        const char *what;
        QString choose; // empty: cancel
        bool answerYes;
        bool suppressed;
        int promptsAfterTwoLookups;
        int ignoreQuestions;
        QString secondResult;
    };
    // Cancelled with No, each lookup prompts and asks once, hence 2 and 2. With Yes the first
    // answer settles the second lookup, hence 1 and 1. The suppressed case has a file ready to
    // choose, which shows that the chooser is not called.
    const Case cases[] = {
        {"chosen", chosenFile, false, false, 1, 0, chosenFile},
        {"cancelled, No", QString(), false, false, 2, 2, QString()},
        {"cancelled, Yes", QString(), true, false, 1, 1, QString()},
        {"suppressed", chosenFile, false, true, 0, 0, QString()},
    };
    for (const Case &c : cases) {
        int prompts = 0, questions = 0;
        bool openWhileShown = false;
        DebugSourceLookup lookup;
        DebugSourceLookup::Hooks hooks;
        // Runs inside sourcePath and calls the same lookup again, so the lookup has to bear being
        // re-entered while it waits for an answer.
        hooks.chooseFile = [&](const Path &) {
            ++prompts;
            openWhileShown = DebugSourceLookup::promptOpen();
            // A lookup made while the chooser is shown does not open a second one.
            EXPECT_TRUE(lookup.sourcePath(Path("/gone/other.c")).isEmpty());
            return Path(c.choose);
        };
        hooks.askIgnore = [&](const Path &) {
            ++questions;
            return c.answerYes;
        };
        lookup.setHooks(hooks);
        lookup.setPromptSuppressed(c.suppressed);
        lookup.sourcePath(Path("/gone/lost.c"));
        EXPECT_EQ(lookup.sourcePath(Path("/gone/lost.c")).osPathQString(), c.secondResult) << c.what;
        EXPECT_EQ(prompts, c.promptsAfterTwoLookups) << c.what;
        EXPECT_EQ(questions, c.ignoreQuestions) << c.what;
        // Without a prompt the hook has not run and the flag still has its starting value, so it
        // is checked only after one.
        if (prompts)
            EXPECT_TRUE(openWhileShown) << c.what;
        // promptOpen is static, shared by all lookups: a flag left set here would carry over into
        // the next case.
        EXPECT_FALSE(DebugSourceLookup::promptOpen()) << c.what;
    }
}

TEST(DebugSourceLookup, TextOfLinesIsCachedPerFile)
{
    QTemporaryDir tmp;
    const QString one = tmp.filePath(QStringLiteral("one.c")), two = tmp.filePath(QStringLiteral("two.c"));
    write(one, QStringLiteral("first\nsecond\nthird\n"));
    write(two, QStringLiteral("other\n"));
    DebugSourceLookup lookup;
    EXPECT_EQ(lookup.sourceText(Path(one), 1), QStringLiteral("first"));
    EXPECT_EQ(lookup.sourceText(Path(one), 3), QStringLiteral("third"));
    // Two lines of one file cost a single read.
    EXPECT_EQ(lookup.fileReads(), 1);
    // Lines outside the file give an empty text, not a crash.
    for (int line : {0, -5, 4, 1000000}) {
        const QString text = lookup.sourceText(Path(one), line);
        // Empty but not null means the file was found and has no such line; null is kept for a
        // file that was not found.
        EXPECT_TRUE(text.isEmpty() && !text.isNull()) << line;
    }
    EXPECT_EQ(lookup.sourceText(Path(two), 1), QStringLiteral("other"));
    EXPECT_EQ(lookup.sourceText(Path(one), 2), QStringLiteral("second"));
    // The cache holds one file: reading two.c displaced one.c, so the reads go one, two, one
    // again.
    EXPECT_EQ(lookup.fileReads(), 3);
    // A file not found is a null text and leaves the cache.
    EXPECT_TRUE(lookup.sourceText(Path(tmp.filePath(QStringLiteral("none.c"))), 1).isNull());
    EXPECT_EQ(lookup.cachedFile(), Path(one));
    // Drops the cached text but not the read count, which goes on from 3 to 4 at the next lookup.
    lookup.resetSession();
    EXPECT_TRUE(lookup.cachedFile().isEmpty());
    EXPECT_EQ(lookup.sourceText(Path(one), 2), QStringLiteral("second"));
    EXPECT_EQ(lookup.fileReads(), 4);
}

TEST(DebugSourceLookup, SessionEndResetsPromptsAndRoots)
{
    DebugSourceLookup lookup;
    lookup.setPromptSuppressed(true);
    lookup.setUseMatchingRoots(false);
    lookup.setSessionSearchPath({QStringLiteral("/s")});
    lookup.fileMap().add(Path("/x/a.c"), Path("/y/a.c"), false);
    // Suppressed prompts and the root setting return to their defaults, while the search path and
    // the file map outlive the session.
    lookup.resetSession();
    EXPECT_FALSE(lookup.promptSuppressed());
    EXPECT_TRUE(lookup.useMatchingRoots());
    EXPECT_EQ(lookup.sessionSearchPath(), QStringList{QStringLiteral("/s")});
    // One mapping is listed as two strings, the recorded path and its target.
    EXPECT_EQ(lookup.fileMapList().size(), 2);
}

} // namespace
