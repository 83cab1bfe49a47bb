// The stored forms of added files and dynamic-folder directories, the names of pasted
// elements and the path-prefix test used to fetch missing project files.
#include "ide/explorer/TreeEditRules.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Tables of cases run through the functions of TreeEditRules, which get their surroundings as
// arguments: macro names to try, a lookup function, a project directory or a test for taken names.
// Paths are handled as text and need not exist on disk. The map supplies the macro values; Deep
// lies inside LibDir, so the order of the names decides between them, and Empty has no value.
const QMap<QString, QString> macros = {
    {QStringLiteral("LibDir"), QStringLiteral("/home/u/lib")},
    {QStringLiteral("Deep"), QStringLiteral("/home/u/lib/src")},
    {QStringLiteral("Empty"), QString()},
};

// An unknown name gives a null string, which is as empty as the value of "Empty".
QString lookup(const QString &name)
{
    return macros.value(name);
}

TEST(TreeEditRules, StoredFileNames)
{
    struct Case {
        const char *path;
        QStringList names;
        const char *expected;
    } cases[] = {
        {"/home/u/lib/src/a.c", {"LibDir"}, "$(LibDir)/src/a.c"},
        {"/home/u/lib/a.c", {"LibDir"}, "$(LibDir)/a.c"},
        // The first name that fits wins, in the setting's order.
        {"/home/u/lib/src/a.c", {"Deep", "LibDir"}, "$(Deep)/a.c"},
        {"/home/u/lib/src/a.c", {"Empty", "LibDir"}, "$(LibDir)/src/a.c"},
        // A directory beside the macro's climbs out of it: the project directory decides.
        {"/home/u/libx/a.c", {"LibDir"}, "../libx/a.c"},
        {"/home/u/proj/src/m.c", {"LibDir"}, "src/m.c"},
        {"/home/u/proj/m.c", {}, "m.c"},
        // Relative paths are stored as given.
        {"../common/x.c", {"LibDir"}, "../common/x.c"},
        {"src/y.c", {}, "src/y.c"},
    };
    // With LibDir as /home/u/lib, "/home/u/lib/src/a.c" keeps "/src/a.c" after the macro.
    // "/home/u/libx/a.c" starts with the same characters but not the same directory, so it is
    // stored relative to /home/u/proj. An empty macro value is passed over, though every path
    // begins with it.
    for (const Case &c : cases)
        EXPECT_EQ(TreeEditRules::storedFileName(QString::fromLatin1(c.path), c.names, lookup, QStringLiteral("/home/u/proj")),
                  QString::fromLatin1(c.expected))
            << c.path;
}

TEST(TreeEditRules, DynamicFolderDirectories)
{
    struct Case {
        const char *directory;
        QStringList names;
        const char *expected; // null: refused
    } cases[] = {
        {"/home/u/lib", {"LibDir"}, "$(LibDir)"},
        {"/home/u/lib/src", {"LibDir"}, "$(LibDir)/src"},
        {"/home/u/lib/src/", {"LibDir"}, "$(LibDir)/src"},
        {"/home/u/proj/src", {"LibDir"}, "src"},
        {"/home/u/proj", {}, "."},
        {"/home/u/other", {}, "../other"},
        {"src", {"LibDir"}, "src"},
        {".", {}, "."},
    };
    for (const Case &c : cases) {
        // A directory equal to the macro's value gives the bare "$(LibDir)", a trailing slash is
        // dropped, and the project directory itself becomes "." instead of an empty string.
        const std::optional<QString> got = TreeEditRules::dynamicFolderDirectory(
            QString::fromLatin1(c.directory), c.names, lookup, QStringLiteral("/home/u/proj"));
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(got.has_value()) << c.directory;
        EXPECT_EQ(*got, QString::fromLatin1(c.expected)) << c.directory;
    }
    // Without a project directory an absolute directory outside every macro is refused.
    EXPECT_FALSE(TreeEditRules::dynamicFolderDirectory(QStringLiteral("/opt/x"), {QStringLiteral("LibDir")}, lookup,
                                                       QString())
                     .has_value());
}

TEST(TreeEditRules, PastedNamesCountUpUntilFree)
{
    struct Case {
        QStringList taken;
        const char *expected;
    } cases[] = {
        {{}, "X"},
        {{"Y"}, "X"},
        {{"X"}, "Copy of X"},
        {{"X", "Copy of X"}, "Copy (2) X"},
        {{"X", "Copy of X", "Copy (2) X"}, "Copy (3) X"},
        // A gap is filled: "Copy (2) X" is free again.
        {{"X", "Copy of X", "Copy (3) X"}, "Copy (2) X"},
    };
    // The callback answers whether a name is taken. With X, "Copy of X" and "Copy (3) X" taken,
    // the first free candidate is "Copy (2) X"; the highest number in use does not matter.
    for (const Case &c : cases)
        EXPECT_EQ(TreeEditRules::pasteName(QStringLiteral("X"), [&](const QString &n) { return c.taken.contains(n); }),
                  QString::fromLatin1(c.expected));
}

TEST(TreeEditRules, ChildFilePath)
{
    struct Case {
        const char *parent;
        const char *child;
        bool holds;
        QStringList rest;
    } cases[] = {
        {"/home/u", "/home/u/a/b.wzp", true, {"a", "b.wzp"}},
        {"/home/u/", "//home//u/a/b.wzp", true, {"a", "b.wzp"}},
        {"/home/u", "/home/u", true, {}},
        {"/home/u/a/b", "/home/u/a", false, {}},
        {"/home/v", "/home/u/a/b.wzp", false, {}},
        {"/Home/u", "/home/u/a", false, {}},
    };
    for (const Case &c : cases) {
        // The list starts with an old entry to show that childFilePath replaces it, even when it
        // returns false or when parent and child are the same.
        QStringList rest = {QStringLiteral("stale")};
        // Whole parts are compared, with case: "//home//u/a/b.wzp" splits like "/home/u/a/b.wzp",
        // "/Home/u" does not match "/home/u", and a parent with more parts than the child cannot
        // hold it.
        EXPECT_EQ(TreeEditRules::childFilePath(TreeEditRules::pathParts(QString::fromLatin1(c.parent)),
                                               TreeEditRules::pathParts(QString::fromLatin1(c.child)), rest),
                  c.holds)
            << c.parent << " " << c.child;
        EXPECT_EQ(rest, c.rest) << c.parent << " " << c.child;
    }
}

} // namespace
