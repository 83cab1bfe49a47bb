/*
 * Checks three static helpers against fixed inputs: which member names may be unpacked, how a
 * wildcard is found in a name, and how a time is written as text.
 */
#include "foundation/PackageMaintainer.h"

#include <gtest/gtest.h>

TEST(PackageMaintainer, MemberNamesThatStayBelowTheOutputDirectory)
{
    struct Case {
        const char *name;
        bool extractable;
    };
    // A name passes when it resolves to something below the start: a/../b.c ends at b.c, but a/..
    // ends at the start itself.
    const Case cases[] = {
        {"inc/io.h", true},     {"./main.c", true},      {"a/../b.c", true},   {"a/./b/../../c", true},
        {"../x", false},        {"/etc/x", false},       {"a/../../x", false}, {"..", false},
        {".", false},           {"", false},             {"a/..", false},      {"...", true},
        {"..x/y", true},        {"//x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PackageMaintainer::extractable(c.name), c.extractable) << c.name;
}

TEST(PackageMaintainer, WildcardsMatchAnywhereInTheName)
{
    struct Case {
        const char *wildcard;
        const char *name;
        bool found;
    };
    // The pattern need not cover the whole name; an unclosed [ and signs such as + stand for
    // themselves.
    const Case cases[] = {
        {"*.h", "inc/io.h", true},   {"*.h", "io.c", false},       {"io", "inc/io.h", true},
        {"i?.h", "inc/io.h", true},  {"[ab].c", "x/b.c", true},    {"[!ab].c", "b.c", false},
        {"[!ab].c", "c.c", true},    {"a+b", "a+b.txt", true},     {"a+b", "aab", false},
        {"(x", "(x).c", true},       {"[", "a[b", true},           {"*.H", "io.h", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PackageMaintainer::wildcardFound(QString::fromUtf8(c.wildcard), QString::fromUtf8(c.name)), c.found)
            << c.wildcard << " in " << c.name;
}

TEST(PackageMaintainer, CtimeText)
{
    qputenv("TZ", "UTC");
    // The expected texts are in UTC, so the C library has to reload the changed TZ before the
    // conversions.
    tzset();
    EXPECT_EQ(PackageMaintainer::ctimeText(0), QStringLiteral("Thu Jan  1 00:00:00 1970"));
    EXPECT_EQ(PackageMaintainer::ctimeText(951782400), QStringLiteral("Tue Feb 29 00:00:00 2000"));
}
