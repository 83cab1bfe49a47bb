// The file-type group column of bookmarks, read from the project's filter groups.
#include "foundation/Bookmark.h"

#include "project/FilterGroupManager.h"

#include <gtest/gtest.h>

namespace {

using B = Bookmark;

}

TEST(BookmarkFileType, ComputedLocationFields)
{
    // The standard groups, and one more that names no extension of its own.
    FilterGroupManager groups;
    // The standard groups already match both extensions, so "main.c" must still give "C Source
    // Files" and not this group.
    groups.addGroup(QStringLiteral("C/C++ Source Files"), {QStringLiteral("c"), QStringLiteral("cpp")});
    FilterGroupManager *saved = filterGroupManager;
    // The bookmark fields read the groups through this global, which now points to a local object.
    // It must be put back before the function returns.
    filterGroupManager = &groups;

    struct Case {
        const char *url;
        QString file;
        QString site;
        QString fileType;
    };
    const Case cases[] = {
        {"http://www.example.org/feeds/news.rss", "news.rss", "example.org", "(Other Files)"},
        {"http://example.org/feeds/", "", "example.org", "(Other Files)"},
        {"https://forum.example.org/t/a/../b.html?x=1", "b.html", "forum.example.org", "(Other Files)"},
        {"/home/user/src/main.c", "main.c", "/home/user/src", "C Source Files"},
        {"/home/user/src/Main.cpp", "Main.cpp", "/home/user/src", "C and C++ Files"},
        {"/home/user/src/Main.CPP", "Main.CPP", "/home/user/src", "(Other Files)"}, // the case is kept
        {"/home/user/inc/x.tar.h", "x.tar.h", "/home/user/inc", "C Header Files"},
        {"file:///home/user/README", "README", "/home/user", "(Other Files)"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        const Bookmark b{QString::fromLatin1(c.url)};
        EXPECT_EQ(b.field(B::File).toString(), c.file) << c.url;
        EXPECT_EQ(b.field(B::Site).toString(), c.site) << c.url;
        EXPECT_EQ(b.field(B::FileTypeGroup).toString(), c.fileType) << c.url;
    }
    // The checks above are all EXPECT, which does not return early, so this line is reached even
    // after a failure.
    filterGroupManager = saved;
}

