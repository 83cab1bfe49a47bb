/*
 * Checks where the root user data directory comes from, how long it is remembered, and which
 * system macros are built on it. The directory lives in state shared by the whole process, so each
 * test holds a UserEnv while it sets variables, and every lookup depends on what was set or cached
 * before it. The macro test then fills one MacroSystem twice, comparing values, descriptions and
 * their order.
 */
#include "foundation/UserData.h"

#include "foundation/MacroSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// Sets environment variables for one test and restores them afterwards; the cached root user
// data directory is cleared on both ends.
class UserEnv : public dravo::test::EnvironmentGuard
{
public:
    // A null string drops the cached directory, so the next lookup reads the environment again
    // instead of a value left by an earlier test.
    UserEnv() { setRootUserDataDir(QString()); }
    // This body runs before the base class destructor, so a directory cached under the test's
    // variables doesn't outlive the guard.
    ~UserEnv() { setRootUserDataDir(QString()); }
};

} // namespace

TEST(UserDataDirs, RootFromOptionThenVariableThenHome)
{
    struct Case {
        const char *name;
        const char *option; // -rootuserdir, or null
        // Null leaves the variable unset, so HOME decides; an empty string counts as set and gives
        // an empty root.
        const char *variable;
        const char *expected;
    };
    const Case cases[] = {
        {"variable", nullptr, "/tmp/u", "/tmp/u"},
        {"option wins", "/opt/x", "/tmp/u", "/opt/x"},
        {"home and owner", nullptr, nullptr, "/home/user/.brevane_limited"},
        {"set but empty", nullptr, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row: the option row caches /opt/x, which the "home and owner" row
        // would otherwise get back instead of its HOME path.
        UserEnv env;
        env.set("HOME", "/home/user");
        env.set("DRAVOWORKS_ROOT_USER_DIR", c.variable);
        if (c.option)
            setRootUserDataDir(QString::fromLatin1(c.option));
        EXPECT_EQ(rootUserDataDir(), QString::fromLatin1(c.expected));
        // The product folder is simply appended, so the empty root of the last row gives
        // "/DravoWorks for ARM".
        EXPECT_EQ(ombrelUserDataDir(), QString::fromLatin1(c.expected) + QStringLiteral("/DravoWorks for ARM"));
    }
}

TEST(UserDataDirs, FoundOnceThenCachedUnlessEmpty)
{
    UserEnv env;
    env.set("DRAVOWORKS_ROOT_USER_DIR", "/tmp/first");
    EXPECT_EQ(rootUserDataDir(), QStringLiteral("/tmp/first"));
    env.set("DRAVOWORKS_ROOT_USER_DIR", "/tmp/second");
    EXPECT_EQ(rootUserDataDir(), QStringLiteral("/tmp/first"));

    setRootUserDataDir(QString());
    env.set("DRAVOWORKS_ROOT_USER_DIR", "");
    env.set("HOME", "/h");
    // An empty result is returned but not kept as the cached answer, which the next lookup proves
    // by falling back to HOME.
    EXPECT_EQ(rootUserDataDir(), QString());
    env.set("DRAVOWORKS_ROOT_USER_DIR", nullptr);
    EXPECT_EQ(rootUserDataDir(), QStringLiteral("/h/.brevane_limited")); // looked again
}

TEST(UserDataMacros, DefaultSystemMacrosInOrderWithDescriptions)
{
    UserEnv env;
    env.set("HOME", "/home/user");
    env.set("DRAVOWORKS_ROOT_USER_DIR", "/tmp/u");
    MacroSystem macros;
    // The system may list descriptions already, so positions and totals are counted from here.
    const qsizetype before = macros.descriptions().size();
    // The path is cleaned on the way in: "/opt/kit/bin/.." must come out as "/opt/kit" in
    // OmbrelDir.
    setupDefaultSystemMacros(macros, QStringLiteral("/opt/kit/bin/.."));

    struct Row {
        const char *name;
        const char *value;
        const char *description; // null: not listed
    };
    const Row rows[] = {
        {"OmbrelMajorVersion", "2", "The major release version of DravoOmbrel e.g. 2."},
        {"OmbrelMinorVersion", "2", "The minor release version of DravoOmbrel e.g. 0."},
        {"OmbrelRevision", "0", "The release revision of DravoOmbrel e.g. 11."},
        {"OmbrelName", "DravoOmbrel for ARM", "The name of DravoOmbrel e.g. DravoOmbrel for ARM."},
        {"Platform", "arm", "The DravoWorks target e.g. arm"},
        {"ProductName", "DravoWorks for ARM", nullptr},
        {"OmbrelDir", "/opt/kit", "The install directory of DravoOmbrel e.g. /opt/dravoombrel"},
        {"OmbrelUserDir", "/tmp/u/DravoWorks for ARM",
         "The directory containing the packages directory e.g. /home/user/.brevane_limited/DravoWorks for ARM"},
        {"HomeDir", "/home/user", "Path to users home directory e.g. /home/user"},
        {"DesktopDir", "/home/user/Desktop", "Path to users desktop directory e.g. /home/user/Desktop"},
        {"DocumentsDir", "/home/user/Documents", "Path to users documents directory e.g. /home/user/Documents"},
    };
    qsizetype index = before;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(macros.systemMacro(QString::fromLatin1(r.name)), QString::fromLatin1(r.value));
        if (!r.description)
            continue;
        // Stops the test before an index past the end is used, should fewer macros be listed than
        // expected.
        ASSERT_LT(index, macros.descriptions().size());
        const MacroDescription &d = macros.descriptions()[index++];
        EXPECT_EQ(d.name, QString::fromLatin1(r.name));
        EXPECT_TRUE(d.system);
        EXPECT_EQ(d.description, QString::fromLatin1(r.description));
    }
    // No description may follow the last row's.
    EXPECT_EQ(index, macros.descriptions().size());

    const MacroSystem::MacroMap none;
    EXPECT_EQ(macros.replaceMacros(none, QStringLiteral("$(Platform)"), false, true), QStringLiteral("arm"));
    EXPECT_EQ(macros.replaceMacros(none, QStringLiteral("$(OmbrelMajorVersion).$(OmbrelMinorVersion)"), false, true),
              QStringLiteral("2.2"));
    EXPECT_EQ(macros.replaceMacros(none, QStringLiteral("$(OmbrelUserDir)/packages"), false, true),
              QStringLiteral("/tmp/u/DravoWorks for ARM/packages"));

    // Again: the values are replaced and every described macro is listed once more.
    env.set("HOME", "/home/other");
    setupDefaultSystemMacros(macros, QStringLiteral("/opt/kit2"));
    EXPECT_EQ(macros.systemMacro(QStringLiteral("OmbrelDir")), QStringLiteral("/opt/kit2"));
    EXPECT_EQ(macros.systemMacro(QStringLiteral("HomeDir")), QStringLiteral("/home/other"));
    // Ten of the eleven rows have a description (ProductName has none), so two calls add 2 * 10 =
    // 20.
    EXPECT_EQ(macros.descriptions().size(), before + 20);
}
