// The find-in-files rules that have no outside tool to compare with: the texts it forms (file
// patterns, recent-search titles, summaries), how a result line is trimmed, stopping between
// files, link cycles, the all-sources hits and the files replace cannot write.
#include "ide/history/core/FindInFiles.h"
#include "ide/history/core/HistoryManager.h"

#include "ide/langs/CodeEditLineIterator.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace dravo::test;
using namespace findinfiles;

namespace {

// When an entry has several parenthesised parts, the last one holds the patterns: "Odd (one)
// (*.ld)" gives "*.ld". Text without parentheses is itself the list. Semicolons, commas and blanks
// all separate, and the empty pieces between them vanish, so "  *.s  ;; *.S ," becomes "*.s *.S".
// Both spellings stay because patterns are case-sensitive.
TEST(FindInFilesTexts, FilePatterns)
{
    struct Case
    {
        const char *text;
        const char *patterns;
    } cases[] = {
        {"C Source (*.c *.h)", "*.c *.h"},
        {"*.c;*.h", "*.c *.h"},
        {"*.c, *.h", "*.c *.h"},
        {"Header Files (*.h)", "*.h"},
        {"  *.s  ;; *.S ,", "*.s *.S"},
        {"", ""},
        {"Odd (one) (*.ld)", "*.ld"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filePatterns(QString::fromLatin1(c.text)), QString::fromLatin1(c.patterns)) << c.text;
}

// An entry is stored as a name, a bar and bare extensions split by semicolons. Empty extensions
// are dropped, so "s;;S;" yields two patterns and not four. The last check ties the two functions
// together: what fileMatchEntry writes, filePatterns must be able to read.
TEST(FindInFilesTexts, FileMatchEntries)
{
    EXPECT_EQ(fileMatchEntry(QStringLiteral("C Source|c;h")), QStringLiteral("C Source (*.c *.h)"));
    EXPECT_EQ(fileMatchEntry(QStringLiteral("Assembly|s;;S;")), QStringLiteral("Assembly (*.s *.S)"));
    // And back to the patterns the search uses.
    EXPECT_EQ(filePatterns(fileMatchEntry(QStringLiteral("Linker|ld;x"))), QStringLiteral("*.ld *.x"));
}

// The title lists the options in a fixed order (match case, whole word, regexp, dependencies),
// then the scope. The folder is quoted for the two folder scopes alone: the AllSources case sets
// "/ignored" and expects no trace of it.
TEST(FindInFilesTexts, RecentSearchTitles)
{
    struct Case
    {
        quint32 flags;
        int scope;
        const char *text;
        const char *folder;
        const char *title;
    } cases[] = {
        {FindParameters::MatchCase, CurrentProject, "count", "", "Find count, match case, current project"},
        {0, SingleFolder, "main", "$(SolutionDir)/src", "Find main, single folder only, '$(SolutionDir)/src'"},
        {FindParameters::RegularExpression | FindParameters::WholeWord | FindParameters::MatchCase |
             FindParameters::Dependencies,
         EntireSolution, "x", "", "Find x, match case, whole word, regexp, dependencies, entire solution"},
        {0, FolderTree, "y", "/src", "Find y, folder and sub-folders, '/src'"},
        {0, AllSources, "z", "/ignored", "Find z, all dravoombrel"},
        {0, CurrentDocument, "w", "", "Find w, current document"},
    };
    for (const Case &c : cases) {
        // A fresh set of parameters per case keeps flags or a folder from one title out of the
        // next.
        FindParameters p;
        p.flags = c.flags;
        p.choice = c.scope;
        p.findText = QString::fromLatin1(c.text);
        p.lookIn = QString::fromLatin1(c.folder);
        EXPECT_EQ(recentSearchTitle(p), QString::fromLatin1(c.title));
    }
}

// The wording depends on the counts: one match or file takes the singular, and a zero count
// becomes "no matches". The current-document scope leaves the file count out, since it would add
// nothing. The filtered part appears whenever its count is not zero, even beside "no matches".
TEST(FindInFilesTexts, Summaries)
{
    struct Case
    {
        bool running;
        int matches, files, filtered, scope;
        const char *text;
    } cases[] = {
        {true, 0, 0, 0, FolderTree, "Searching -- no matches"},
        {false, 1, 1, 0, FolderTree, "Search complete -- 1 match in 1 file"},
        {false, 12, 4, 0, CurrentProject, "Search complete -- 12 matches in 4 files"},
        {false, 12, 4, 5, CurrentProject, "Search complete -- 12 matches in 4 files -- 5 filtered out"},
        {false, 3, 1, 0, CurrentDocument, "Search complete -- 3 matches"},
        {false, 1, 1, 0, CurrentDocument, "Search complete -- 1 match"},
        {false, 0, 0, 2, FolderTree, "Search complete -- no matches -- 2 filtered out"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(summaryText(c.running, c.matches, c.files, c.filtered, c.scope), QString::fromLatin1(c.text));
}

// Positions count from zero in the untrimmed line. Trimming moves them left by the indentation: in
// "    x = foo;" the match at 8 loses four blanks and starts at 4.
TEST(FindInFilesTexts, ResultLineTrimming)
{
    struct Case
    {
        const char *line;
        int position, length;
        const char *title;
        // A match that begins in the indentation is cut at the text's start: in "  ab" the match
        // covers 1 to 3, which becomes -1 to 1, so 0 with length 1 is left. If its end also falls
        // short of the text, start is -1 and the length is the end less the indentation: in "
        // x" that is 2 - 4 = -2. Code that draws a highlight must therefore expect a length of
        // zero or less.
        int start, visible;
    } cases[] = {
        {"    x = foo;", 8, 3, "x = foo;", 4, 3},
        {"foo", 0, 3, "foo", 0, 3},
        {"\t\t  if", 1, 3, "if", 0, 0},      // the match ends where the text starts
        {"    x", 0, 2, "x", -1, -2},        // only inside the indentation: no highlight
        {"  ab", 1, 2, "ab", 0, 1},          // half in the indentation
    };
    for (const Case &c : cases) {
        const TrimmedLine t = trimLine(QString::fromLatin1(c.line), c.position, c.length);
        EXPECT_EQ(t.title, QString::fromLatin1(c.title)) << c.line;
        EXPECT_EQ(t.start, c.start) << c.line;
        EXPECT_EQ(t.length, c.visible) << c.line;
    }
}

// Turns the search's callbacks into one list of strings, so that a test compares contents and
// order in a single step. File events and channel events share the list, which shows how they
// interleave.
struct RecordingSink : FindInFilesSink
{
    void beginFile(const QString &path) override { events << QStringLiteral("begin ") + QFileInfo(path).fileName(); }
    // The line and column come from the bookmark and count from one, while start and length are
    // the highlight within the trimmed title. For "    x = foo;" that is column 9 but start 4.
    void addResult(const FindResult &result) override
    {
        const Bookmark r = result.bookmark();
        const int start = result.start, length = result.length;
        events << QStringLiteral("result %1:%2 '%3' %4+%5 level %6 length %7")
                      .arg(r.line())
                      .arg(r.column())
                      .arg(r.title())
                      .arg(start)
                      .arg(length)
                      .arg(int(r.level()))
                      .arg(r.length());
    }
    // The flag says whether the file had results. A file without any still gets its beginFile, and
    // is closed by this call with false, recorded as "cancel".
    void endFile(bool had) override { events << (had ? QStringLiteral("end") : QStringLiteral("cancel")); }
    void beginChannel(const QString &c) override { events << QStringLiteral("channel ") + c; }
    void addHit(const Bookmark &b) override { events << QStringLiteral("hit ") + b.title(); }
    // The count goes up before the callback runs, so a callback that reads pauses sees the current
    // pause included. The check is needed because calling an empty std::function throws.
    void betweenFiles() override
    {
        ++pauses;
        if (onPause)
            onPause();
    }
    QStringList events;
    int pauses = 0;
    std::function<void()> onPause;
};

// Gives each test a temporary folder of its own, removed with the fixture, so the files of one
// test can't turn up in another's folder search.
class FindInFilesRules : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test builds paths from a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The name may hold subfolders, as in "top/sub/b.c": the parent path is made first, because
    // writing a file does not create its folders. The full path is returned for tests that open,
    // link or compare the file.
    QString file(const QString &name, const QByteArray &text)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, text);
        return path;
    }
    // Search parameters for the fixture's folder, limited to "*.c". The flags are left as
    // FindParameters sets them, so a test that needs case or expression matching assigns them
    // itself.
    FindParameters folder(const QString &text, int scope = FolderTree)
    {
        FindParameters p;
        p.choice = scope;
        p.findText = text;
        p.lookIn = dir.path();
        p.fileTypes = QStringLiteral("*.c");
        return p;
    }
    QTemporaryDir dir;
};

TEST_F(FindInFilesRules, OneResultPerLineWithItsHighlight)
{
    file(QStringLiteral("a.c"), "    x = foo; foo\nnone\n\tFOO\n");
    file(QStringLiteral("b.c"), "nothing here\n");
    RecordingSink sink;
    // With no scope object there are no open documents to ask about, so the text comes from disk.
    FindInFilesSearch search(nullptr, &sink);
    ASSERT_TRUE(search.run(folder(QStringLiteral("foo"))));
    EXPECT_EQ(sink.events, (QStringList{QStringLiteral("begin a.c"),
                                        QStringLiteral("result 1:9 'x = foo; foo' 4+3 level 1 length 3"),
                                        QStringLiteral("result 3:2 'FOO' 0+3 level 1 length 3"), QStringLiteral("end"),
                                        QStringLiteral("begin b.c"), QStringLiteral("cancel")}));
    EXPECT_EQ(search.matches(), 2);
    EXPECT_EQ(search.filesWithMatches(), 1);
    EXPECT_EQ(search.summary(), QStringLiteral("Search complete -- 2 matches in 1 file"));
    EXPECT_EQ(sink.pauses, 2); // once per file, not per line
}

// A literal search looks at a file's bytes before decoding it: the files it finds must be
// the ones the decoded text holds, whatever the bytes (folded non-ASCII letters, bytes that
// are not UTF-8, a byte-order mark).
TEST_F(FindInFilesRules, LiteralSearchFindsWhatTheDecodedTextHolds)
{
    // The first two needles are plain ASCII but match letters encoded in several bytes: the Kelvin
    // sign is three bytes, none of them "k" or "K". A byte comparison that folds ASCII alone would
    // pass over these files. The literals are split after some escapes because a hex escape takes
    // in every hex digit that follows, so the "e" of "ey" would become part of the byte.
    struct Case
    {
        const char *bytes;
        const char *needle;
        bool matchCase;
        int lines; // lines of the decoded text that hold the needle
    } cases[] = {
        {"a \xE2\x84\xAA" "ey here\n", "key", false, 1}, // the Kelvin sign folds to k
        {"\xC5\xBF" "ize_t n;\n", "size_t", false, 1},  // so does the long s to s
        {"\xFF\xFEsize_t\n", "size_t", true, 1},         // bytes that are not UTF-8 before the text
        {"\xEF\xBB\xBFsize_t\n", "size_t", true, 1},     // a byte-order mark
        {"SIZE_T x;\nsize_t y;\n", "size_t", false, 2},
        {"SIZE_T x;\n", "size_t", true, 0},
        {"plain text\n", "size_t", false, 0},
        {"gr\xC3\xBC\xC3\x9F" "e\n", "GR\xC3\x9C\xC3\x9F" "E", false, 1}, // a non-ASCII needle
    };
    for (const Case &c : cases) {
        // Each case reuses the name t.c and removes the file at its end, so the folder holds one
        // file per search and the match count belongs to that case.
        const QString path = file(QStringLiteral("t.c"), QByteArray(c.bytes));
        FindParameters p = folder(QString::fromUtf8(c.needle));
        if (c.matchCase)
            p.flags = FindParameters::MatchCase;
        const Qt::CaseSensitivity cs = c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The expected count is worked out by decoding the bytes and testing each line with
        // QString, apart from the search. Checking it against the table first shows whether a
        // failure lies in the case itself or in the search.
        int expected = 0;
        for (const QString &line : QString::fromUtf8(QByteArray(c.bytes)).split(QLatin1Char('\n')))
            expected += line.contains(p.findText, cs) ? 1 : 0;
        ASSERT_EQ(expected, c.lines) << c.bytes;
        RecordingSink sink;
        FindInFilesSearch search(nullptr, &sink);
        ASSERT_TRUE(search.run(p));
        EXPECT_EQ(search.matches(), expected) << c.bytes << " / " << c.needle;
        QFile::remove(path);
    }
}

// The file contains the characters "a(b", so a fall back to a literal search would find one match.
// Zero matches shows there is none, and run still returns true: a bad expression gives an empty
// result, not a refusal.
TEST_F(FindInFilesRules, InvalidExpressionFindsNothing)
{
    file(QStringLiteral("a.c"), "a(b\n");
    FindParameters p = folder(QStringLiteral("a(b"));
    p.flags = FindParameters::RegularExpression;
    RecordingSink sink;
    FindInFilesSearch search(nullptr, &sink);
    ASSERT_TRUE(search.run(p));
    EXPECT_EQ(search.matches(), 0);
}

// Five files of two hits each, stopped in the second pause: two files are done, so 2 * 2 = 4
// matches and no third file. Each pause also tries to start another search, which must be refused
// without disturbing the counts of the one in progress. A stopped search still ends with the
// "Search complete" wording.
TEST_F(FindInFilesRules, StopEndsAfterTheFileInHand)
{
    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("f%1.c").arg(i), "hit\nhit\n");
    RecordingSink sink;
    FindInFilesSearch search(nullptr, &sink);
    int files = 0;
    sink.onPause = [&] {
        // A second request arriving while the event loop runs between files is ignored.
        EXPECT_FALSE(search.run(folder(QStringLiteral("other"))));
        if (++files == 2)
            search.stop();
    };
    ASSERT_TRUE(search.run(folder(QStringLiteral("hit"))));
    EXPECT_EQ(files, 2);
    EXPECT_EQ(search.matches(), 4);
    EXPECT_FALSE(search.running());
    EXPECT_TRUE(search.summary().startsWith(QStringLiteral("Search complete")));
}

// Each real folder is walked once, whichever path reaches it. From top the walk enters sub; there
// "loop" leads back to top and is skipped, while "toother" leads to the new folder other. Its link
// "tosub" returns to sub, already walked. Files keep the path they were reached by, hence
// "top/sub/toother/c.c".
TEST_F(FindInFilesRules, FolderWalkEndsOnLinkCycles)
{
    file(QStringLiteral("top/a.c"), "x\n");
    file(QStringLiteral("top/sub/b.c"), "x\n");
    file(QStringLiteral("other/c.c"), "x\n");
    // A link back to an ancestor, two links that point at each other's directories, and a link
    // to a directory outside the tree, which is followed.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/top"), dir.path() + QStringLiteral("/top/sub/loop")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/top/sub"), dir.path() + QStringLiteral("/other/tosub")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/other"), dir.path() + QStringLiteral("/top/sub/toother")));
    const QStringList files =
        FindInFilesSearch::folderFiles(dir.path() + QStringLiteral("/top"), QStringLiteral("*.c"), true);
    QStringList relative;
    // The extra 1 drops the slash after the folder's path.
    for (const QString &f : files)
        relative << f.mid(dir.path().size() + 1);
    EXPECT_EQ(relative, (QStringList{QStringLiteral("top/a.c"), QStringLiteral("top/sub/b.c"),
                                     QStringLiteral("top/sub/toother/c.c")}));
}

// Patterns are case-sensitive, so "*.c" leaves out "c.C", but the order ignores case and puts
// "a.c" before "B.c". A folder's own files come before those of its subfolders, so "x1.c" precedes
// "e.c". The hidden ".h.c" is left out though it fits "*.c", and an empty pattern list matches no
// file rather than every file.
TEST_F(FindInFilesRules, FolderListingRules)
{
    file(QStringLiteral("B.c"), "");
    file(QStringLiteral("a.c"), "");
    file(QStringLiteral("c.C"), "");
    file(QStringLiteral(".h.c"), "");
    file(QStringLiteral("d.h"), "");
    file(QStringLiteral("x1.c"), "");
    file(QStringLiteral("sub/e.c"), "");
    struct Case
    {
        const char *patterns;
        bool recursive;
        QStringList names;
    } cases[] = {
        {"*.c", false, {QStringLiteral("a.c"), QStringLiteral("B.c"), QStringLiteral("x1.c")}},
        {"*.c", true, {QStringLiteral("a.c"), QStringLiteral("B.c"), QStringLiteral("x1.c"), QStringLiteral("e.c")}},
        {"?.h *.C", false, {QStringLiteral("c.C"), QStringLiteral("d.h")}},
        {"x?.c", false, {QStringLiteral("x1.c")}},
        {"", true, {}},
    };
    for (const Case &c : cases) {
        QStringList names;
        for (const QString &f :
             FindInFilesSearch::folderFiles(dir.path(), QString::fromLatin1(c.patterns), c.recursive))
            names << QFileInfo(f).fileName();
        EXPECT_EQ(names, c.names) << c.patterns;
    }
}

// The folder walk reads each folder's entries itself: it lists what QDir lists (readable, not
// hidden, files by the patterns, links standing for what they point at, no dangling links, no
// pipes), in QDir's order (by name ignoring case), following links to folders once.
TEST_F(FindInFilesRules, FolderWalkListsWhatQDirLists)
{
    // The names "a.c" and "A.c" differ in case alone, which needs a case-sensitive file system and
    // tests how ties are ordered when case is ignored. The accented names check the conversion
    // between file names and QString.
    for (const char *name : {"a.c", "A.c", "Makefile.c", "makefile.c", "b.h", "B2.c", "b10.c", "notes.txt",
                             ".hidden.c", ".git/x.c", "sub/one.c", "sub/Two.h", "sub/deeper/three.c", "Sub2/four.c",
                             "caf\xc3\xa9.c", "\xc3\x89t\xc3\xa9.c", "z/.c", "unread.c"})
        file(QString::fromUtf8(name), "x\n");
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/a.c"), dir.path() + QStringLiteral("/link.c")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/nowhere.c"), dir.path() + QStringLiteral("/dead.c")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/sub"), dir.path() + QStringLiteral("/linked")));
    // A link to a folder, with a name that fits "*.c": it must be treated as a folder to walk and
    // not be listed as a file.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/sub/deeper"), dir.path() + QStringLiteral("/Sub2/deep.c")));
    // Opening a pipe for reading blocks until something writes to it, so a pipe in the list could
    // hang a search.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/pipe.c")).constData(), 0600), 0);
    // Takes away every permission, so an ordinary user can't read the file. The superuser still
    // can, and neither of the closing lists names it: the comparison with QDir is its one check.
    QFile::setPermissions(dir.path() + QStringLiteral("/unread.c"), QFileDevice::Permissions());

    // The walk as QDir lists it.
    const auto byQDir = [](const QString &top, const QStringList &wildcards, bool recursive) {
        QStringList files;
        QSet<QString> visited;
        // A std::function lets the walk call itself by name, which a lambda held in an auto
        // variable can't do. It captures by reference, so files and visited are shared through the
        // recursion.
        const std::function<void(const QString &)> walk = [&](const QString &path) {
            // The canonical path resolves links and is empty when the target does not exist. It
            // serves to recognise a folder; the files are still listed under the path they were
            // reached by.
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (canonical.isEmpty() || visited.contains(canonical))
                return;
            // Recorded before going down: a link below that points back here must find the folder
            // already visited, or the recursion would not end.
            visited.insert(canonical);
            QDir folder(path);
            folder.setNameFilters(wildcards);
            // Without CaseSensitive, QDir compares the name filters ignoring case and "*.c" would
            // also take names ending in ".C".
            folder.setFilter(QDir::Files | QDir::Readable | QDir::CaseSensitive);
            folder.setSorting(QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &info : folder.entryInfoList())
                files << info.filePath();
            if (!recursive)
                return;
            // A second QDir without name filters, since a folder must be walked whether or not its
            // name fits "*.c". NoDotAndDotDot matters too: following ".." would climb out of the
            // tree.
            QDir sub(path);
            sub.setFilter(QDir::Dirs | QDir::Readable | QDir::NoDotAndDotDot);
            sub.setSorting(QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &info : sub.entryInfoList())
                walk(info.filePath());
        };
        walk(top);
        return files;
    };
    // The top folder is given with and without a closing slash, since the two could lead to
    // differently joined paths. Patterns and depth vary as well, which makes 2 * 3 * 2 = 12
    // comparisons.
    for (const QString &top : {dir.path(), dir.path() + QLatin1Char('/')})
        for (const QString &patterns : {QStringLiteral("*.c *.h"), QStringLiteral("*"), QStringLiteral("?.c")})
            for (const bool recursive : {false, true}) {
                const QStringList expected = byQDir(top, patterns.split(QLatin1Char(' ')), recursive);
                EXPECT_EQ(FindInFilesSearch::folderFiles(top, patterns, recursive), expected)
                    << patterns.toStdString() << (recursive ? " recursive " : " ") << top.toStdString();
            }
    // What the tree must hold for the comparison to mean something.
    const QStringList all = FindInFilesSearch::folderFiles(dir.path(), QStringLiteral("*"), true);
    QStringList names;
    for (const QString &f : all)
        names << f.mid(dir.path().size() + 1);
    // The link "linked" sorts before "sub", so the shared folder is reached through the link first
    // and its files carry that path.
    for (const char *listed : {"a.c", "A.c", "link.c", "linked/one.c", "linked/deeper/three.c", "Sub2/four.c", "caf\xc3\xa9.c"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(listed))) << listed;
    // The other side of the walk-once rule: "sub/one.c" is missing because its folder was already
    // listed as "linked", and "Sub2/deep.c" adds nothing because deeper was walked under "linked"
    // too.
    for (const char *unlisted : {".hidden.c", ".git/x.c", "dead.c", "pipe.c", "sub/one.c", "Sub2/deep.c/three.c", "z/.c"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(unlisted))) << unlisted;
}

// Supplies three fixed hits, out of order on purpose of the comparison: b before a, and the Help
// channel after Project. The help hit has no place in a file, so its line and column are -1.
struct Sources : FindInFilesScope
{
    void spotlightFind(const QString &text, HistoryManager &collector) override
    {
        collector.addBookmark(Bookmark(QStringLiteral("/p/b.c"), 1, 1, text + QStringLiteral(" in b"), Bookmark::NoLevel,
                                       GradientFill::NoFill, 0, QStringLiteral("Project")));
        collector.addBookmark(Bookmark(QStringLiteral("/p/a.c"), 1, 1, text + QStringLiteral(" in a"), Bookmark::NoLevel,
                                       GradientFill::NoFill, 0, QStringLiteral("Project")));
        collector.addBookmark(Bookmark(QStringLiteral("help:x"), -1, -1, text + QStringLiteral(" help"),
                                       Bookmark::NoLevel, GradientFill::NoFill, 0, QStringLiteral("Help")));
    }
};

// The hits arrive as b, a, help and must come out grouped, with Help before Project and a before
// b. They name three different paths, so the "2 files" in the summary counts channels.
TEST_F(FindInFilesRules, AllSourcesHitsAreCountedAndGroupedByChannel)
{
    Sources sources;
    RecordingSink sink;
    FindInFilesSearch search(&sources, &sink);
    FindParameters p;
    p.choice = AllSources;
    p.findText = QStringLiteral("gpio");
    ASSERT_TRUE(search.run(p));
    EXPECT_EQ(sink.events, (QStringList{QStringLiteral("channel Help"), QStringLiteral("hit gpio help"),
                                        QStringLiteral("channel Project"), QStringLiteral("hit gpio in a"),
                                        QStringLiteral("hit gpio in b")}));
    // The log lists three hits in two groups: the summary says so rather than "no matches".
    EXPECT_EQ(search.summary(), QStringLiteral("Search complete -- 3 matches in 2 files"));

    // An empty text is accepted, since run returns true, but it produces no events, not even a
    // channel heading.
    p.findText.clear();
    sink.events.clear();
    ASSERT_TRUE(search.run(p));
    EXPECT_TRUE(sink.events.isEmpty());
}

// Stands in for the editors: a map from path to lines, changed through replaceDocumentText alone
// once a search runs. A path missing from the map counts as not open, which openDocument reports
// with null and replaceDocumentText with false.
struct Documents : FindInFilesScope
{
    // Owns its own list of lines, so a buffer being searched is not affected when the map entry is
    // replaced meanwhile.
    struct Buffer : CodeEditLineSource
    {
        explicit Buffer(QStringList l) : lines(std::move(l)) {}
        int lineCount() const override { return int(lines.size()); }
        QString line(int i) const override { return lines.at(i); }
        QStringList lines;
    };
    QString currentDocument() override { return current; }
    QStringList openDocuments() override { return open.keys(); }
    std::unique_ptr<CodeEditLineSource> openDocument(const QString &path) override
    {
        if (!open.contains(path))
            return nullptr;
        return std::make_unique<Buffer>(open.value(path));
    }
    bool replaceDocumentText(const QString &path, const QStringList &lines) override
    {
        if (!open.contains(path))
            return false;
        open[path] = lines;
        return true;
    }
    QString current;
    QMap<QString, QStringList> open;
};

// The disk file and the buffer both contain "old" but differ, so a result shows which one was
// read. The search gives one result per line, two here, while the replacement counts every
// occurrence: one on the first line and two on the second make 3. The file on disk must stay as it
// was, because an open document is changed in its buffer.
TEST_F(FindInFilesRules, OpenDocumentsAreSearchedAndReplacedInTheirBuffers)
{
    const QString path = file(QStringLiteral("open.c"), "old text on disk\n");
    Documents docs;
    docs.current = path;
    docs.open[path] = {QStringLiteral("unsaved old"), QStringLiteral("  old old")};
    RecordingSink sink;
    FindInFilesSearch search(&docs, &sink);
    FindParameters p;
    p.choice = CurrentDocument;
    p.findText = QStringLiteral("old");
    p.replaceText = QStringLiteral("new");
    ASSERT_TRUE(search.run(p));
    EXPECT_EQ(sink.events.mid(1, 2), (QStringList{QStringLiteral("result 1:9 'unsaved old' 8+3 level 1 length 3"),
                                                  QStringLiteral("result 2:3 'old old' 0+3 level 1 length 3")}));
    const FindInFilesSearch::ReplaceOutcome r = search.replaceAll(p);
    EXPECT_EQ(r.replacements, 3);
    EXPECT_EQ(docs.open[path], (QStringList{QStringLiteral("unsaved new"), QStringLiteral("  new new")}));
    EXPECT_EQ(readFile(path), QByteArray("old text on disk\n"));

    // No current editor: nothing is searched.
    docs.current.clear();
    sink.events.clear();
    ASSERT_TRUE(search.run(p));
    EXPECT_TRUE(sink.events.isEmpty());
}

// A folder search reads its files ahead of the results on a thread of its own: a file open in
// an editor still gives its buffer's lines, the others their disk's, in the folder's order, with
// a pause after each file, and Stop ends it with the file in hand however far ahead it read.
TEST_F(FindInFilesRules, FolderSearchReadsAheadAndStillSearchesOpenBuffers)
{
    QStringList expected;
    Documents docs;
    for (int i = 0; i < 300; ++i) {
        // Three padded digits make the name order equal the number order; unpadded, "f10.c" would
        // come before "f2.c" and the expected list would not fit.
        const QString name = QStringLiteral("f%1.c").arg(i, 3, 10, QLatin1Char('0'));
        const QString path = file(name, QByteArray("on disk needle ") + QByteArray::number(i) + "\nno\n");
        expected << QStringLiteral("begin ") + name;
        if (i % 100 == 7) {
            docs.open[path] = {QStringLiteral("x"), QStringLiteral("buffer needle %1").arg(i)};
            expected << QStringLiteral("result 2:8 'buffer needle %1' 7+6 level 1 length 6").arg(i);
        } else {
            expected << QStringLiteral("result 1:9 'on disk needle %1' 8+6 level 1 length 6").arg(i);
        }
        expected << QStringLiteral("end");
    }
    RecordingSink sink;
    FindInFilesSearch search(&docs, &sink);
    ASSERT_TRUE(search.run(folder(QStringLiteral("needle"))));
    EXPECT_EQ(sink.events.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(sink.pauses, 300);
    EXPECT_EQ(search.matches(), 300);
    EXPECT_EQ(search.filesWithMatches(), 300);

    sink.events.clear();
    // The count must restart: it stands at 300 after the first search, so the test for 5 would
    // never be true and nothing would stop the second one.
    sink.pauses = 0;
    sink.onPause = [&] {
        if (sink.pauses == 5)
            search.stop();
    };
    ASSERT_TRUE(search.run(folder(QStringLiteral("needle"))));
    // Each file gives three events (begin, result, end), so five files make 15. The match count of
    // 5 also shows that a second run on the same object starts again from zero.
    EXPECT_EQ(sink.events, expected.mid(0, 15));
    EXPECT_EQ(search.matches(), 5);
    EXPECT_FALSE(search.running());
}

// Names a path as the current document and overrides nothing else, so no buffer or replacement
// text is supplied for it.
struct OneFile : FindInFilesScope
{
    QString currentDocument() override { return path; }
    QString path;
};

// The first file mixes CRLF lines with a last line that has no end. Replacing must keep both as
// they are: no CRLF becomes a bare newline and none is added at the end.
TEST_F(FindInFilesRules, ReplaceKeepsLineEndsAndReportsUnwritableFiles)
{
    const QString crlf = file(QStringLiteral("crlf.c"), "a = old;\r\nold\r\nno end old");
    FindInFilesSearch search(nullptr, nullptr);
    FindParameters p = folder(QStringLiteral("old"));
    p.replaceText = QStringLiteral("new");
    FindInFilesSearch::ReplaceOutcome r = search.replaceAll(p);
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(readFile(crlf), QByteArray("a = new;\r\nnew\r\nno end new"));

    // A file that reads but cannot be written, whoever runs the test: its error names it and
    // the search goes on.
    EnvironmentGuard env;
    env.set("DRAVO_FIND_REPLACE_MARKER", "old");
    OneFile proc;
    proc.path = QStringLiteral("/proc/self/environ");
    FindInFilesSearch other(&proc, nullptr);
    p.choice = CurrentDocument;
    r = other.replaceAll(p);
    // An assertion that ends the test, because the next line reads the first error and needs it to
    // exist.
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors.at(0).startsWith(QStringLiteral("'/proc/self/environ': "))) << r.errors.at(0).toStdString();
    // A file that could not be written is not counted as changed.
    EXPECT_EQ(r.files, 0);
}

} // namespace

// The text every match of an expression holds, which lets a search pass over the lines without
// it: only runs that no match can lack.
TEST(FindInFilesRequiredText, OnlyRunsNoMatchCanLack)
{
    // A text that is too long or wrong would make the search skip lines that match, while a short
    // or empty one just saves less work. So a run ends at whatever can vary: in "colou?r_value"
    // the "u" may be missing, which leaves "colo" and "r_value", and the longer is taken. Escaped
    // punctuation counts as itself. Alternatives at the top level and an inline "(?i)" give
    // nothing, since no single spelling is then certain.
    struct Case {
        const char *pattern;
        const char *required;
    } cases[] = {
        {"uint(8|16|32)_t", "uint"},
        {"Q[A-Z][a-z]+List", "List"},
        {"static\\s+int", "static"},
        {"a.b", ""},
        {"count_of\\(void\\);", "count_of(void);"},
        {"colou?r_value", "r_value"},
        {"ab*cdef", "cdef"},
        {"x{2}yzw", "yzw"},
        {"[A-Z][A-Z_]{3,}[0-9]", ""},
        {"ab{12,34}cd", "cd"},
        {"uint32_t|int16_t", ""},
        {"(?i)Abc", ""},
        {"^#define [A-Z]+", "#define "},
        {"[abc]defg[h]", "defg"},
        {"[]xy]zz", "zz"},
        {"\\bword\\b", "word"},
        {"\\d+px", "px"},
        {"caf\u00e9s", "caf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(requiredLiteral(QString::fromUtf8(c.pattern), {}), QString::fromLatin1(c.required)) << c.pattern;
    // In extended syntax an unescaped blank in the pattern is ignored, so this one matches
    // "wordtwo". Requiring "word two" would lose that line, so no text is given.
    EXPECT_EQ(requiredLiteral(QStringLiteral("word two"), QRegularExpression::ExtendedPatternSyntaxOption), QString());
}
