/*
 * Tests Path at two levels: static functions that work on plain texts, and Path objects, whose
 * constructor normalises the text it is given. Fixed tables state the rules for normalising and
 * for relative paths, and other tests compare results with Qt's own functions or with the realpath
 * program. The last two tests create real files or directories, each inside its own temporary
 * directory. In the final one the order of steps matters, because a Path remembers some answers
 * about its file while the file is rewritten.
 */
#include "foundation/Path.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

using namespace dravo::test;

TEST(PathNormalise, TableOfTexts)
{
    struct Case {
        const char *input;
        const char *expected;
    };
    // A following .. cancels a component only when a separator stands before that component, so
    // /x/a/../b becomes /x/b while a/../b stays. Removal repeats on the result: in
    // /p/q/r/../../s/./t first r and then q go, which leaves /p/s/t. A trailing slash survives, as
    // in a/b/.
    const Case cases[] = {
        {"a//b/./e/", "a/b/e/"},
        {"a/./b", "a/b"},
        {"a/.", "a"},
        {"/x/a/../b", "/x/b"},
        {"/a/b/../../d", "/d"},           // parent references cascade
        {"/a/../b", "/b"},
        {"/a/..", "/"},                   // the root stays
        {"/a/b/../..", "/"},
        {"/a/../", "/"},
        {"/.", "/"},
        {"/./a", "/a"},
        {"a/../b", "a/../b"},             // no separator before the first component
        {"../x", "../x"},
        {"/../b", "/../b"},
        {"./a", "./a"},
        {"a/b/", "a/b/"},
        {"a//b", "a/b"},
        {"a//..", "a/.."},                // the doubled separator blocks the removal
        {"/x/y/..name", "/x/y/..name"},   // a name, not a parent reference
        {"/x/y/...", "/x/y/..."},
        {"/x/.hidden/f", "/x/.hidden/f"},
        {"//srv///share", "/srv/share"},
        {"a\\b/../c", "a\\b/../c"},       // backslash is an ordinary character
        {"/p/q/r/../../s/./t", "/p/s/t"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Path(c.input).osPathQString(), QString::fromUtf8(c.expected)) << c.input;
        EXPECT_EQ(Path::normalised(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    }
}

// Long texts too, with each kind of component at every place: absolute, with no empty, "." or
// ".." component (what Qt's cleaning leaves as it is), wherever it falls among the characters.
TEST(PathClean, CleanAbsoluteAtEveryPlaceAgreesWithQt)
{
    // What follows a part decides whether it is clean: /aaa/.. ends in a parent reference, but
    // with two more characters it is /aaa/..bb, an ordinary name. So each part is tried with
    // several tails, the empty one included, and after 0 to 40 leading characters.
    const char *const parts[] = {"//", "/./", "/../", "/.", "/..", "/", "/.x", "/..x", "/...", "/x.", "/x./",
                                 "/.x/", "/é/", "/\\/"};
    for (const char *part : parts) {
        for (int before = 0; before <= 40; ++before) {
            for (const int after : {0, 1, 2, 3, 7, 8, 9, 17}) {
                const QString path = QLatin1Char('/') + QString(before, u'a') + QString::fromUtf8(part)
                    + QString(after, u'b');
                bool clean = true;
                // A second way to find the answer: split at the slashes and look at each
                // component. It would call the lone root unclean, but that text cannot arise here,
                // since every part starts with another slash.
                for (const QString &component : path.mid(1).split(u'/'))
                    clean = clean && !component.isEmpty() && component != u"." && component != u"..";
                ASSERT_EQ(Path::isCleanAbsolute(path), clean) << path.toStdString();
                if (clean)
                    ASSERT_EQ(QDir::cleanPath(path), path) << path.toStdString();
                // The same text as part of a longer one: only the view's characters count.
                const QString longer = QStringLiteral("x") + path + QStringLiteral("//./");
                // The view ends just before the unclean tail, so a scan that ran past its size
                // would answer false for a clean path.
                ASSERT_EQ(Path::isCleanAbsolute(QStringView(longer).mid(1, path.size())), clean)
                    << path.toStdString();
            }
        }
    }
}

// The shortcut must agree with Qt's cleaning and absolute paths wherever it answers yes, and
// absoluteDirectoryOf with QFileInfo everywhere.
TEST(PathClean, CleanAbsoluteTextsAgreeWithQt)
{
    const std::pair<const char *, bool> cases[] = {
        {"/", true},           {"/a", true},         {"/a/b.c", true},      {"/x/.hidden/f", true},
        {"/x/..name", true},   {"/x/...", true},     {"/a b/c", true},      {"/x/a.", true},
        {"", false},           {"a/b", false},       {"./a", false},        {"//a", false},
        {"/a//b", false},      {"/a/", false},       {"/a/.", false},       {"/a/./b", false},
        {"/a/..", false},      {"/a/../b", false},   {"/..", false},        {"/.", false},
        {"/a/b/", false},      {":/res", false},
    };
    for (const auto &[text, clean] : cases) {
        const QString path = QString::fromUtf8(text);
        EXPECT_EQ(Path::isCleanAbsolute(path), clean) << text;
        // A yes promises that Qt would return the text unchanged. A no promises nothing, so it is
        // not compared with cleanPath().
        if (clean) {
            EXPECT_EQ(QDir::cleanPath(path), path) << text;
            EXPECT_EQ(QFileInfo(path).absoluteFilePath(), path) << text;
        }
        if (!path.isEmpty()) {
            EXPECT_EQ(Path::absoluteDirectoryOf(path), QFileInfo(path).absolutePath()) << text;
        }
        // QFileInfo gets the normalised text because fileName() works on what the Path holds, not
        // on the input: /a/. is held as /a and its name is a.
        EXPECT_EQ(Path(path).fileName(), QFileInfo(Path(path).osPathQString()).fileName()) << text;
    }
    for (const char *text : {"a.c", "dir/a.b.c", "/x/", "./a", "../", "..", ".", "a//b", ":res/x.c", ":x"})
        EXPECT_EQ(Path(text).fileName(), QFileInfo(Path(text).osPathQString()).fileName()) << text;
    // The view says what fileName() says, except where only fileName() can answer.
    for (const char *text : {"/", "/a/b.c", "/x/.hidden/f", "/x/a.", "", "a/b", "./a", "/a//b", "/a/", "/a/./b",
                             "/a/..", "a.c", "..", "a//b", ":/res", ":res/x.c", ":x"}) {
        // The view refers to text owned by the Path, so path must be a named object that outlives
        // it.
        const Path path{QString::fromUtf8(text)};
        const QStringView view = path.fileNameView();
        // Null and empty differ here. A null view, for texts that start with a colon, means that
        // only fileName() can answer, while an empty view, as for / or /a/, is itself the answer.
        EXPECT_EQ(view.isNull(), *text == ':') << text;
        if (!view.isNull())
            EXPECT_EQ(view.toString(), path.fileName()) << text;
    }
}

TEST(PathValue, ComparisonSharingAndCopyOnWrite)
{
    EXPECT_EQ(Path("/p/q"), Path("/p/./q"));
    EXPECT_NE(Path("/P/q"), Path("/p/q"));
    EXPECT_TRUE(Path("/a/b") < Path("/a/c"));
    EXPECT_FALSE(Path("/a/c") < Path("/a/b"));
    EXPECT_TRUE(Path("/Z") < Path("/a")); // code-unit order, not locale order

    Path first("/w/proj/main.c");
    Path copy = first;
    EXPECT_TRUE(first == copy);
    EXPECT_FALSE(first != copy);
    EXPECT_FALSE(first < copy);
    // Changing the copy must leave the text of first alone, whether or not the two shared storage
    // until now.
    copy.setPath("/w/proj/other.c");
    EXPECT_NE(first, copy);
    EXPECT_EQ(first.osPathQString(), QStringLiteral("/w/proj/main.c"));
    EXPECT_EQ(copy.osPathQString(), QStringLiteral("/w/proj/other.c"));

    Path self("/s/t");
    Path &alias = self;
    // Source and target are one object, so an assignment that dropped the old text before reading
    // the source would lose it.
    self = alias;
    EXPECT_EQ(self.osPathQString(), QStringLiteral("/s/t"));

    Path appended = first;
    // The joined text is normalised again: /w/proj/main.c/../x.c turns into /w/proj/x.c, so the
    // appended parent reference removes the file name.
    appended += QStringLiteral("/../x.c");
    EXPECT_EQ(appended.osPathQString(), QStringLiteral("/w/proj/x.c"));
    EXPECT_EQ(first.osPathQString(), QStringLiteral("/w/proj/main.c"));

    EXPECT_TRUE(Path().isEmpty());
    EXPECT_EQ(Path(std::string("/std//s")).osPathQString(), QStringLiteral("/std/s"));

    // The keys are ordered by operator<, which sees normalised texts: /b/x/.. becomes /b, so its 3
    // overwrites the 2 and two keys remain.
    QMap<Path, int> ordered;
    ordered[Path("/b")] = 2;
    ordered[Path("/a/./")] = 1;
    ordered[Path("/b/x/..")] = 3; // the same key as "/b"
    EXPECT_EQ(ordered.value(Path("/a/")), 1);
    EXPECT_EQ(ordered.value(Path("/b")), 3);
    EXPECT_EQ(ordered.size(), 2);
}

TEST(PathValue, ConcatenationAndExactTextEquality)
{
    // No separator is inserted, so /a and b make /ab.
    EXPECT_EQ((Path("/a") + QStringLiteral("b")).osPathQString(), QStringLiteral("/ab"));
    EXPECT_EQ((Path("/a") + QStringLiteral("/b")).osPathQString(), QStringLiteral("/a/b"));
    EXPECT_EQ((Path("/a/b") + QStringLiteral("/../c")).osPathQString(), QStringLiteral("/a/c"));
    // equal() compares the texts as given, unlike operator==, so another spelling of the same path
    // counts as different.
    EXPECT_FALSE(Path::equal(QStringLiteral("/a/./b"), QStringLiteral("/a/b")));
    EXPECT_TRUE(Path::equal(QStringLiteral("/a/b"), QStringLiteral("/a/b")));
    EXPECT_TRUE(Path::isPathDelimiter(QLatin1Char('/')));
    EXPECT_FALSE(Path::isPathDelimiter(QLatin1Char('\\')));
}

TEST(PathValue, EightBitFormsUseTheLocaleEncoding)
{
    // Tests run under a UTF-8 locale: a non-ASCII name must reach the OS as its UTF-8 bytes.
    const QString name = QStringLiteral("/tmp/d\u00e9j\u00e0/\u6587.c");
    Path p(name);
    EXPECT_EQ(QByteArray(p.osPath()), name.toUtf8());
    EXPECT_EQ(QByteArray(p.canonicalPath()), name.toUtf8());
    EXPECT_EQ(Path(p.osPath()), p);
}

TEST(PathValue, EncodedAndDecodedNamesAgreeWithQFile)
{
    // The ASCII shortcut must give QFile's bytes and text for every name, the non-ASCII and the
    // invalid ones included.
    const QString texts[] = {QString(), QStringLiteral("/tmp/a/b.c"), QStringLiteral("rel/\x7f~ x.h"),
                             QStringLiteral("/tmp/d\u00e9j\u00e0/x.c"), QStringLiteral("/t/\u6587.c"),
                             QStringLiteral("a\u0080"), QString(QChar(0xd83d)) + QChar(0xde00)};
    // 0x7f is the last ASCII code and U+0080 the first beyond it, so the texts cover both sides of
    // the shortcut's limit.
    for (const QString &text : texts) {
        EXPECT_EQ(Path::encodedName(text), QFile::encodeName(text)) << text.toStdString();
        EXPECT_EQ(Path::decodedName(QFile::encodeName(text)), text) << text.toStdString();
    }
    // These are checked in the decoding direction only: a lone 0x80 or 0xe9 is not valid UTF-8, so
    // its decoded text need not encode back to the same bytes.
    const QByteArray bytes[] = {QByteArray(), QByteArray("/plain/ascii.o"), QByteArray("\x80"),
                                QByteArray("/l\xe9/x.c"), QByteArray("/u\xc3\xa9/\xe6\x96\x87.c"),
                                QByteArray("a\x7f\x01z")};
    for (const QByteArray &b : bytes)
        EXPECT_EQ(Path::decodedName(b), QFile::decodeName(b)) << b.toHex().toStdString();
}

TEST(PathRelative, DocumentedResults)
{
    QString out = QStringLiteral("untouched");
    // Equal directories count as success with a null result, and the preset text shows that out
    // was really reset.
    EXPECT_TRUE(Path::relativeDirPath(QStringLiteral("/w/p"), QStringLiteral("/w/p"), out));
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(Path::relativeDirPath(QStringLiteral("/w/p"), QStringLiteral("."), out));
    EXPECT_TRUE(out.isNull());

    struct Case {
        const char *from;
        const char *to;
        bool ok;
        const char *expected;
    };
    // The common leading components drop out, each one left in from becomes .., and the rest of to
    // follows: from /w/proj/build to /w/proj/src that gives ../src. Paths with different first
    // components are refused, and / has none to share.
    const Case dirs[] = {
        {"/w/proj", "/w/proj/src/lib", true, "src/lib"},
        {"/w/proj/build", "/w/proj/src", true, "../src"},
        {"/w/a/b/e", "/w/a", true, "../.."},
        {"/home/u/x", "/opt/y", false, nullptr},
        {"/", "/opt/y", false, nullptr},
    };
    for (const Case &c : dirs) {
        QString r;
        EXPECT_EQ(Path::relativeDirPath(QString::fromUtf8(c.from), QString::fromUtf8(c.to), r), c.ok) << c.to;
        EXPECT_EQ(r, c.expected ? QString::fromUtf8(c.expected) : QString()) << c.from << " -> " << c.to;
    }

    const Case files[] = {
        {"/w/p", "main.c", true, "main.c"},
        {"/w/p", "/w/p/src/a.c", true, "src/a.c"},
        {"/w/p/b", "/w/q/a.c", true, "../../q/a.c"},
        {"/w/p", "/opt/a.c", false, nullptr},
    };
    for (const Case &c : files) {
        // On a refusal the three-argument form leaves r as it was, while the two-argument form
        // returns the file text unchanged.
        QString r = QStringLiteral("untouched");
        const QString from = QString::fromUtf8(c.from), file = QString::fromUtf8(c.to);
        EXPECT_EQ(Path::relativeFilePath(from, file, r), c.ok) << c.to;
        EXPECT_EQ(r, c.ok ? QString::fromUtf8(c.expected) : QStringLiteral("untouched")) << c.to;
        EXPECT_EQ(Path::relativeFilePath(from, file),
                  c.ok ? QString::fromUtf8(c.expected) : file) << c.to;
    }
}

// Pairs that share their first component: the relative form must be the one coreutils gives.
TEST(PathRelative, AgreesWithRealpath)
{
    DRAVO_REQUIRE_TOOL("realpath");
    // As the shared first component it keeps relativeFilePath() from refusing a pair. The
    // directory is meant not to exist, so no symbolic link can change realpath's answer, and -m
    // lets realpath accept missing paths.
    const QString root = QStringLiteral("/dravo-no-such-root");
    struct Case {
        const char *from;
        const char *file;
    };
    const Case cases[] = {
        {"/w", "/w/a.c"},
        {"/w/p", "/w/p/main.c"},
        {"/w/p", "/w/p/src/a.c"},
        {"/w/p", "/w/p/src/lib/deep/x.h"},
        {"/w/p/b", "/w/q/a.c"},
        {"/w/p/b/c/d", "/w/a.c"},
        {"/w/p/b/c/d", "/w/p/b/x/y/z.s"},
        {"/w/proj/build", "/w/proj/src/main.c"},
        {"/w/proj/", "/w/proj/src/main.c"},
        {"/w/proj//build/", "/w/proj/src//main.c"},
        {"/w/proj/./build", "/w/proj/src/./main.c"},
        {"/w/proj/x/../build", "/w/proj/src/main.c"},
        {"/w/proj/build", "/w/proj/src/../inc/defs.h"},
        {"/w/a", "/w/ab/f"},           // a shared prefix of characters is not a shared component
        {"/w/ab", "/w/a/f"},
        {"/w/a b/c", "/w/a b/d e/f g.c"},
        {"/w/.hidden/x", "/w/.hidden/y/.f"},
        {"/w/..name/x", "/w/..name/y"},
        {"/w/p", "/w/P/main.c"},      // case-sensitive
        {"/w/p/q", "/w/p/q/r/s/t/u/v.c"},
        {"/w/x/y/z", "/w/x/f.c"},
        {"/w/build/obj/arm", "/w/build/obj/thumb/f.o"},
    };
    for (const Case &c : cases) {
        const QString from = root + QString::fromUtf8(c.from);
        const QString file = root + QString::fromUtf8(c.file);
        const ToolResult r = runTool(QStringLiteral("realpath"),
                                     {QStringLiteral("-m"), QStringLiteral("--relative-to=") + from, file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        QString ours;
        ASSERT_TRUE(Path::relativeFilePath(from, file, ours)) << c.from << " " << c.file;
        EXPECT_EQ(ours, QString::fromUtf8(r.out).trimmed()) << c.from << " " << c.file;
    }

    // Relative texts are taken against the current directory, as realpath takes them.
    const Case relative[] = {
        {"sub/dir", "sub/other/f.c"},
        {"sub", "sub/dir/f.c"},
        {"a/b/../c", "a/d/f.c"},
    };
    for (const Case &c : relative) {
        const QString from = QString::fromUtf8(c.from), file = QString::fromUtf8(c.file);
        const ToolResult r = runTool(QStringLiteral("realpath"),
                                     {QStringLiteral("-m"), QStringLiteral("--relative-to=") + from, file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        // This form would hide a refusal by returning the file text, but the comparison still
        // notices it: sub/dir to sub/other/f.c has to give ../other/f.c.
        EXPECT_EQ(Path::relativeFilePath(from, file), QString::fromUtf8(r.out).trimmed()) << c.from;
    }
}

TEST(PathFiles, EnsureDirExistsCreatesOnlyTheDirectories)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + QStringLiteral("/one/two/f.txt");
    // The last component is taken as a file name and is not created.
    Path::ensureDirExists(file);
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/one")).isDir());
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/one/two")).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));
    Path::ensureDirExists(file); // a second call changes nothing
    EXPECT_TRUE(QFileInfo(tmp.path() + QStringLiteral("/one/two")).isDir());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(PathFiles, TimesAreCurrentOtherQueriesCached)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = tmp.path() + QStringLiteral("/src/file.tar.gz");
    writeFile(name, "1234");
    const QByteArray native = QFile::encodeName(name);
    // Fixed access and modification times make the later change certain to show, since two quick
    // writes could fall within the same second.
    utimbuf times{1000000000, 1000000000};
    ASSERT_EQ(utime(native.constData(), &times), 0);

    Path p(name);
    EXPECT_TRUE(p.exists());
    EXPECT_FALSE(p.isDir());
    EXPECT_TRUE(p.readable());
    EXPECT_EQ(p.size(), 4u);
    EXPECT_EQ(p.lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(p.fileName(), QStringLiteral("file.tar.gz"));
    // baseName() ends at the first dot; extension(true) is everything after that dot and
    // extension(false) only what follows the last one.
    EXPECT_EQ(p.baseName(), QStringLiteral("file"));
    EXPECT_EQ(p.extension(true), QStringLiteral("tar.gz"));
    EXPECT_EQ(p.extension(false), QStringLiteral("gz"));
    EXPECT_EQ(p.dirPath(false), tmp.path() + QStringLiteral("/src"));
    EXPECT_EQ(p.dirPathQStringList(true).last(), QStringLiteral("src"));
    EXPECT_EQ(p.filePathQStringList(true).last(), QStringLiteral("file.tar.gz"));

    writeFile(name, "123456789");
    times = {1200000000, 1200000000};
    ASSERT_EQ(utime(native.constData(), &times), 0);
    EXPECT_EQ(p.lastModified().toSecsSinceEpoch(), 1200000000); // times are read afresh
    // p already answered size() with 4 before the rewrite. A new Path has no earlier answer and
    // reads 9, while p is asked again only after deleteFileInfo() has dropped what it stored.
    Path other(name);
    EXPECT_EQ(other.size(), 9u);
    p.deleteFileInfo();
    EXPECT_EQ(p.size(), 9u);

    Path bare("main.c");
    EXPECT_EQ(bare.dirPath(false), QStringLiteral("."));
    EXPECT_EQ(bare.dirPath(true), QDir::currentPath());
    EXPECT_FALSE(Path(tmp.path() + QStringLiteral("/missing")).exists());
    // A missing file reports size 0, just as an empty one would, so exists() is needed to tell
    // them apart.
    EXPECT_EQ(Path(tmp.path() + QStringLiteral("/missing")).size(), 0u);
}
