// The source path map: exact and root mappings, the likely path, removal and the stored form;
// the component lists are checked against coreutils' realpath -m.
#include "ide/debugviews/PathMap.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

QString text(const PathMap &map, const QString &path)
{
    return map.findLikely(Path(path));
}

TEST(PathMap, ComponentsAreTheCanonicalTextSplit)
{
    const QString realpath = dravo::test::findTool(QStringLiteral("realpath"));
    ASSERT_FALSE(realpath.isEmpty()) << "realpath (coreutils) is missing";
    // Debug information names paths of another machine: none of these exist here.
    const char *paths[] = {
        "/home/build/proj/src/main.c",
        "/home/build/./proj//src/../src/main.c",
        "/nonexistent-root/a/b/../../c.h",
        "/x/y/z/",
        "/",
    };
    for (const char *p : paths) {
        const auto r = dravo::test::runTool(realpath, {QStringLiteral("-m"), QString::fromLatin1(p)});
        ASSERT_EQ(r.exitCode, 0) << p;
        const QString canonical = QString::fromUtf8(r.out).trimmed();
        EXPECT_EQ(PathMap::components(Path(QString::fromLatin1(p))),
                  canonical.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            << p;
        EXPECT_EQ(PathMap::pathText(PathMap::components(Path(QString::fromLatin1(p)))), canonical) << p;
    }
}

TEST(PathMap, RootMappingsAreLearntFromTheDifferingHeads)
{
    const struct {
        const char *name;
        const char *from;
        const char *to;
        QStringList fromRoot; // empty: no root mapping
        QStringList toRoot;
    } cases[] = {
        {"shared tail", "/home/build/proj/src/main.c", "/work/proj/src/main.c", {"home", "build"}, {"work"}},
        {"no common tail", "/a/x.c", "/b/y.c", {}, {}},
        {"same path", "/a/x.c", "/a/x.c", {}, {}},
        {"one is the other's tail", "/proj/src/main.c", "/src/main.c", {}, {}},
        {"empty target", "/a/x.c", "", {}, {}},
    };
    for (const auto &c : cases) {
        PathMap map;
        map.add(Path(QString::fromLatin1(c.from)), Path(QString::fromLatin1(c.to)), true);
        Path out;
        EXPECT_TRUE(map.find(Path(QString::fromLatin1(c.from)), out)) << c.name;
        EXPECT_EQ(out.osPathQString(), QString::fromLatin1(c.to)) << c.name;
        if (c.fromRoot.isEmpty()) {
            EXPECT_TRUE(map.roots().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(map.roots().size(), 1) << c.name;
            EXPECT_EQ(map.roots()[0].first, c.fromRoot) << c.name;
            EXPECT_EQ(map.roots()[0].second, c.toRoot) << c.name;
        }
        // Without root matching nothing but the exact mapping is made.
        PathMap exact;
        exact.add(Path(QString::fromLatin1(c.from)), Path(QString::fromLatin1(c.to)), false);
        EXPECT_TRUE(exact.roots().isEmpty()) << c.name;
    }
}

TEST(PathMap, LikelyPathTakesTheLongestSharedHead)
{
    PathMap map;
    map.add(Path("/home/build/proj/src/main.c"), Path("/work/proj/src/main.c"), true);
    EXPECT_EQ(text(map, QStringLiteral("/home/build/proj/inc/defs.h")), QStringLiteral("/work/proj/inc/defs.h"));
    // Exact look-ups never consult the roots.
    Path out;
    EXPECT_FALSE(map.find(Path("/home/build/proj/inc/defs.h"), out));
    // No shared first component: a null answer.
    EXPECT_TRUE(text(map, QStringLiteral("/opt/x.c")).isNull());

    // A second root of the same head does not replace the first.
    map.add(Path("/home/build/lib/a.c"), Path("/elsewhere/lib/a.c"), true);
    ASSERT_EQ(map.roots().size(), 1);
    EXPECT_EQ(text(map, QStringLiteral("/home/build/lib/b.c")), QStringLiteral("/work/lib/b.c"));

    // The count need not cover the whole root; the longest shared head wins, the earlier on a tie.
    PathMap partial;
    partial.add(Path("/home/build/old/x/f.c"), Path("/work/x/f.c"), true);  // home build old -> work
    partial.add(Path("/home/other/y/g.c"), Path("/there/y/g.c"), true);     // home other -> there
    EXPECT_EQ(text(partial, QStringLiteral("/home/build/new/h.c")), QStringLiteral("/work/new/h.c"));
    EXPECT_EQ(text(partial, QStringLiteral("/home/other/z.c")), QStringLiteral("/there/z.c"));
    EXPECT_EQ(text(partial, QStringLiteral("/home/z.c")), QStringLiteral("/work/z.c"));
}

TEST(PathMap, RemoveAndStoredForm)
{
    PathMap map;
    map.setMapFromStringList({QStringLiteral("/a/x.c"), QStringLiteral("/b/x.c"), QStringLiteral("/c/y.c")});
    Path out;
    ASSERT_TRUE(map.find(Path("/a/x.c"), out));
    EXPECT_EQ(out.osPathQString(), QStringLiteral("/b/x.c"));
    EXPECT_FALSE(map.find(Path("/c/y.c"), out));
    ASSERT_EQ(map.roots().size(), 1);

    map.add(Path("/z/p/q.c"), Path("/y/p/q.c"), true);
    map.add(Path("/m/n.c"), Path(""), true);
    // Source order, exact mappings only.
    const QStringList stored = map.mapToStringList();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("/a/x.c"), QStringLiteral("/b/x.c"), QStringLiteral("/m/n.c"),
                                   QString(), QStringLiteral("/z/p/q.c"), QStringLiteral("/y/p/q.c")}));
    PathMap back;
    back.setMapFromStringList(stored);
    EXPECT_EQ(back.mapToStringList(), stored);
    EXPECT_EQ(back.roots().size(), 2);

    // A root row's text finds its root again; a path that is neither changes nothing.
    const int roots = int(back.roots().size());
    back.remove(Path("/nowhere/at/all"));
    EXPECT_EQ(back.roots().size(), roots);
    EXPECT_EQ(back.mapToStringList(), stored);
    back.remove(Path(PathMap::pathText(back.roots()[0].first)));
    EXPECT_EQ(back.roots().size(), roots - 1);
    back.remove(Path("/a/x.c"));
    EXPECT_FALSE(back.find(Path("/a/x.c"), out));
    // clear keeps the roots.
    back.clear();
    EXPECT_TRUE(back.map().isEmpty());
    EXPECT_EQ(back.roots().size(), roots - 1);
}

} // namespace
