// File kinds by extension and the style of a skin number.
#include "ide/startup/core/StartupRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the window-free rules that sort a path by its extension, derive a package name and turn a
// skin number into a style. Each is a plain function, so the tests are tables of input and result.
TEST(StartupRules, FileKindByLastExtension)
{
    struct Case { const char *path; startup::FileKind kind; const char *package; };
    // packageName does not ask for the kind: it cuts the last extension from any file name. "wzp"
    // without a dot has no extension, and the dot in the folder "w.d" does not count.
    const Case cases[] = {
        {"/w/a.wzp", startup::FileKind::Solution, "a"},
        {"/w/x.tar.wzp", startup::FileKind::Solution, "x.tar"},
        {"/w/board.v2.wzp", startup::FileKind::Solution, "board.v2"},
        {"/w/a.WZP", startup::FileKind::Other, "a"},
        {"/w/lib.wzq", startup::FileKind::Package, "lib"},
        {"/w/lib-1.2.wzr", startup::FileKind::Package, "lib-1.2"},
        {"/w/a.wzp.bak", startup::FileKind::Other, "a.wzp"},
        {"/w/wzp", startup::FileKind::Other, "wzp"},
        {"/w.d/main.c", startup::FileKind::Other, "main"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(startup::fileKind(QString::fromLatin1(c.path)), c.kind);
        EXPECT_EQ(startup::packageName(QString::fromLatin1(c.path)), QString::fromLatin1(c.package));
    }
}

TEST(StartupRules, StyleOfSkin)
{
    using S = startup::Style;
    // Numbers out of range are not clamped: 99 gives Office, not Rounded.
    const std::pair<int, S> cases[] = {{0, S::Plain}, {1, S::Office}, {2, S::Rounded}, {3, S::Office}, {-1, S::Office}, {99, S::Office}};
    for (const auto &[skin, style] : cases)
        EXPECT_EQ(startup::styleForSkin(skin), style) << skin;
}

} // namespace
