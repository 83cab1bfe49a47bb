// The file chooser's filters: look-up by pattern, the default and how accepted names move it,
// and the double-zero-terminated filter string.
#include "ide/dialogs/core/FileDialogFilters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(FileDialogFilters, DefaultAndLookup)
{
    FileDialogFilters f;
    EXPECT_EQ(f.defaultFilter(), QString()); // number 2 is beyond the one filter
    f.addFilter(QStringLiteral("*.c;*.h;*.cpp"), QStringLiteral("C Files"));
    EXPECT_EQ(f.defaultFilter(), QStringLiteral("*.c;*.h;*.cpp"));
    f.addFilter(QStringLiteral("*.h"), QStringLiteral("Headers"));
    f.addFilter(QStringLiteral("*.elf *.exe"), QStringLiteral("Programs"));

    const struct {
        const char *pattern;
        int index;
    } lookups[] = {
        {"*", 1},
        {"*.h", 3},          // an exact pattern wins over a part of an earlier one
        {"*.cpp", 2},        // a part of a ";" list
        {"*.elf", 0},        // blank-separated patterns are not split
        {"*.H", 0},          // case-sensitive
        {"*.elf *.exe", 4},
    };
    for (const auto &l : lookups)
        EXPECT_EQ(f.getFilterIndex(QString::fromLatin1(l.pattern)), l.index) << l.pattern;

    FileDialogFilters partsOnly;
    partsOnly.addFilter(QStringLiteral("*.c;*.h;*.cpp"), QStringLiteral("C Files"));
    partsOnly.addFilter(QStringLiteral("*.h"), QStringLiteral("Headers"));
    EXPECT_EQ(partsOnly.getFilterIndex(QStringLiteral("*.c")), 2);

    f.setDefaultFilter(QStringLiteral("*.nothing"));
    EXPECT_EQ(f.defaultFilterIndex(), 2);
    f.setDefaultFilter(QStringLiteral("*.h"));
    EXPECT_EQ(f.defaultFilterIndex(), 3);
    EXPECT_EQ(f.displayString(1), QStringLiteral("All Files (*)"));
    // The chooser's text separates one filter's wildcards by blanks, whichever way they came.
    EXPECT_EQ(f.filterText(), QStringLiteral("All Files (*);;C Files (*.c *.h *.cpp);;Headers (*.h);;"
                                             "Programs (*.elf *.exe)"));
}

TEST(FileDialogFilters, AcceptedNamesMoveTheDefault)
{
    FileDialogFilters f;
    f.addFilter(QStringLiteral("*.c"), QStringLiteral("C Files"));
    // A name whose extension no filter covers: a new filter that becomes the default.
    f.noteAccepted(QStringLiteral("/home/u/prog/main.xyz"));
    ASSERT_EQ(f.count(), 3);
    EXPECT_EQ(f.filters()[2].pattern, QStringLiteral("*.xyz"));
    EXPECT_EQ(f.filters()[2].description, QStringLiteral("xyz Files"));
    EXPECT_EQ(f.defaultFilterIndex(), 3);
    // A known extension selects its filter; the list does not grow.
    f.noteAccepted(QStringLiteral("/src/a.c"));
    EXPECT_EQ(f.defaultFilterIndex(), 2);
    EXPECT_EQ(f.count(), 3);
    // No extension (a dot in a directory does not count): no default.
    f.noteAccepted(QStringLiteral("/src.d/Makefile"));
    EXPECT_EQ(f.defaultFilterIndex(), 0);
    EXPECT_EQ(f.defaultFilter(), QString());
    EXPECT_EQ(f.count(), 3);

    // Preselection: by the proposed name's extension, else the default; unknown: leave alone.
    EXPECT_EQ(f.preselection(QStringLiteral("x.c")), QStringLiteral("C Files (*.c)"));
    EXPECT_EQ(f.preselection(QStringLiteral("x.q")), QString());
    EXPECT_EQ(f.preselection(QString()), QString());
    f.setDefaultFilterIndex(3);
    EXPECT_EQ(f.preselection(QString()), QStringLiteral("xyz Files (*.xyz)"));
}

TEST(FileDialogFilters, FilterStringFitsItsBuffer)
{
    FileDialogFilters f;
    const struct {
        int size;
        int written;
    } cases[] = {{20, 13}, {14, 13}, {13, 1}, {12, 1}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto &c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(f.generateFilterString(buffer, c.size), c.written) << c.size;
        if (c.written == 13)
            EXPECT_EQ(std::memcmp(buffer, "All Files\0*\0\0", 13), 0);
        else if (c.written == 1)
            EXPECT_EQ(buffer[0], '\0');
        // Nothing is written past what was reported.
        EXPECT_EQ(buffer[c.written], 'x') << c.size;
    }
}

} // namespace
