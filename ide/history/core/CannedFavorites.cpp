/*
 * Holds the built-in table of favourites and puts its rows into two history stores. A row's
 * location is either a finished address or a marker starting with "@", which
 * cannedFavoriteLocation turns into a real address before anything is stored. addCannedFavorites
 * runs through the table in order and hands each row to addCannedFavorite, which uses the first
 * store as the record of what has been added before. A repeated run therefore adds just the rows
 * that the first store does not yet know.
 */
#include "ide/history/core/CannedFavorites.h"

#include "ide/history/core/HistoryManager.h"

#include "foundation/Bookmark.h"

#include <iterator>

namespace ide::history {

namespace {

// These folder names are passed to the stores with each row. The folder takes no part in the
// lookup of addCannedFavorite, so renaming one here does not add again the rows already recorded.
constexpr const char *kMaker = "Brevane";
constexpr const char *kDistributors = "DravoWorks Distributors";
constexpr const char *kForums = "Forums, Mailing Lists, and Online Resources";
constexpr const char *kMicrocontrollers = "Microcontrollers";
constexpr const char *kNews = "Industry News";

// The maker's addresses are placeholders under the reserved example domain until the real
// ones are settled.
constexpr CannedFavorite kFavorites[] = {
    {"Getting Started", "@installation", kMaker, 4, true},
    {"Frequently Asked Questions", "@redirect:faq", kMaker, 5, true},
    {"Brevane Home Page", "https://brevane.example/", kMaker, 2, true},
    {"DravoWorks Suggestion Forum", "@redirect:suggestion", kMaker, 3, true},
    {"DravoWorks Suggestion Forum Feed", "https://brevane.example/suggestions/feed.rss", kMaker, 5, true},
    {"Brevane on Social Media", "https://social.example/brevane", kMaker, 1, true},
    {"Software Downloads and Drivers", "https://brevane.example/downloads/", kMaker, 2, true},
    {"Technical Support", "@redirect:support", kMaker, 3, true},
    {"Latest News RSS Feed", "https://brevane.example/news/feed.rss", kMaker, 5, true},
    {"Brevane Social Media Feed", "https://social.example/brevane/feed.rss", kMaker, 1, false},
    {"DravoWorks Support Forum Feed", "https://brevane.example/forum/feed.rss", kMaker, 5, true},

    {"Europe > Northwind Embedded", "https://northwind-embedded.example/", kDistributors, 0, false},
    {"Europe > Alpine Devices", "https://alpine-devices.example/", kDistributors, 0, false},
    {"Europe > Baltic Microsystems", "https://baltic-micro.example/", kDistributors, 0, false},
    {"North America > Lakeshore Tools", "https://lakeshore-tools.example/", kDistributors, 0, false},
    {"North America > Prairie Electronics", "https://prairie-electronics.example/", kDistributors, 0, false},
    {"South America > Andes Sistemas", "https://andes-sistemas.example/", kDistributors, 0, false},
    {"Asia > Lotus Engineering", "https://lotus-engineering.example/", kDistributors, 0, false},
    {"Asia > Harbour Semiconductor Supply", "https://harbour-semi.example/", kDistributors, 0, false},
    {"Asia > Monsoon Design", "https://monsoon-design.example/", kDistributors, 0, false},
    {"Oceania > Southern Cross Embedded", "https://southern-cross.example/", kDistributors, 0, false},
    {"Africa > Savanna Systems", "https://savanna-systems.example/", kDistributors, 0, false},
    {"Middle East > Oasis Technologies", "https://oasis-tech.example/", kDistributors, 0, false},

    {"DravoWorks User Forum", "https://forum.brevane.example/", kForums, 2, false},
    {"ARM Embedded Mailing List", "https://lists.example/arm-embedded", kForums, 3, false},
    {"GNU Toolchain Help", "https://lists.example/gnu-toolchain-help", kForums, 2, false},
    {"Embedded Questions and Answers", "https://qa.example/embedded", kForums, 5, false},
    {"Microcontroller Hobbyists", "https://hobby.example/mcu", kForums, 1, false},
    {"JTAG and SWD Notes", "https://notes.example/jtag-swd", kForums, 1, false},
    {"Newlib Mailing List", "https://lists.example/newlib", kForums, 5, false},
    {"Real-Time Systems Wiki", "https://wiki.example/rtos", kForums, 2, false},
    {"Embedded C Style Guide", "https://guides.example/embedded-c", kForums, 3, false},

    {"Cortex-M0 > Vendor A Microcontrollers", "https://vendor-a.example/cortex-m0", kMicrocontrollers, 0, false},
    {"Cortex-M0+ > Vendor B Microcontrollers", "https://vendor-b.example/cortex-m0plus", kMicrocontrollers, 0, false},
    {"Cortex-M3 > Vendor A Microcontrollers", "https://vendor-a.example/cortex-m3", kMicrocontrollers, 0, false},
    {"Cortex-M3 > Vendor C Microcontrollers", "https://vendor-c.example/cortex-m3", kMicrocontrollers, 0, false},
    {"Cortex-M3 > Vendor D Microcontrollers", "https://vendor-d.example/cortex-m3", kMicrocontrollers, 0, false},
    {"Cortex-M4 > Vendor B Microcontrollers", "https://vendor-b.example/cortex-m4", kMicrocontrollers, 0, false},
    {"Cortex-M4 > Vendor C Microcontrollers", "https://vendor-c.example/cortex-m4", kMicrocontrollers, 0, false},
    {"Cortex-M4 > Vendor E Microcontrollers", "https://vendor-e.example/cortex-m4", kMicrocontrollers, 0, false},
    {"Cortex-M7 > Vendor A Microcontrollers", "https://vendor-a.example/cortex-m7", kMicrocontrollers, 0, false},
    {"Cortex-R4 > Vendor D Microcontrollers", "https://vendor-d.example/cortex-r4", kMicrocontrollers, 0, false},
    {"Cortex-A8 > Vendor F Processors", "https://vendor-f.example/cortex-a8", kMicrocontrollers, 0, false},
    {"ARM7TDMI > Vendor A Microcontrollers", "https://vendor-a.example/arm7", kMicrocontrollers, 0, false},
    {"ARM7TDMI > Vendor C Microcontrollers", "https://vendor-c.example/arm7", kMicrocontrollers, 0, false},
    {"ARM7TDMI > Vendor G Microcontrollers", "https://vendor-g.example/arm7", kMicrocontrollers, 0, false},
    {"ARM9 > Vendor D Processors", "https://vendor-d.example/arm9", kMicrocontrollers, 0, false},
    {"ARM9 > Vendor F Processors", "https://vendor-f.example/arm9", kMicrocontrollers, 0, false},
    {"ARM11 > Vendor F Processors", "https://vendor-f.example/arm11", kMicrocontrollers, 0, false},
    {"XScale > Vendor H Processors", "https://vendor-h.example/xscale", kMicrocontrollers, 0, false},
    {"Feroceon > Vendor H Processors", "https://vendor-h.example/feroceon", kMicrocontrollers, 0, false},

    {"Embedded Systems Weekly", "https://news.example/embedded-weekly", kNews, 4, false},
    {"Semiconductor Digest Feed", "https://news.example/semiconductor/feed.rss", kNews, 3, false},
    {"Electronics Design Headlines", "https://news.example/design-headlines", kNews, 3, false},
};
// The count must be changed together with the table; a row lost or doubled by accident then stops
// the build.
static_assert(std::size(kFavorites) == 54);

} // namespace

// The span views a constant table with static storage, so it stays valid for the whole run. The
// locations in it are still unresolved: pass each row through cannedFavoriteLocation before using
// its address.
std::span<const CannedFavorite> cannedFavorites()
{
    return kFavorites;
}

// The key is appended as it stands, without percent-encoding, so it must hold only characters that
// are valid in a query. The keys in the table are plain lower-case words.
QString redirectURL(const QString &key)
{
    return QStringLiteral("https://brevane.example/redirect?key=") + key;
}

// Resolves the two markers and returns any other location unchanged. The installation directory
// matters only for the "@installation" row.
QString cannedFavoriteLocation(const CannedFavorite &row, const QString &installationDir)
{
    const QString location = QString::fromUtf8(row.location);
    if (location == QLatin1String("@installation")) {
        QString dir = installationDir;
        // Backslashes are turned round so that the result has one kind of separator:
        // "C:\Tools\IDE" gives "C:/Tools/IDE/html/ide_tutorial.htm". A separator at the end of the
        // directory is not removed and would appear doubled.
        dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return dir + QStringLiteral("/html/ide_tutorial.htm");
    }
    // The marker "@redirect:" is ten characters long, so mid(10) leaves the key: "@redirect:faq"
    // gives "faq". Changing the marker's text means changing that number too.
    if (location.startsWith(QLatin1String("@redirect:")))
        return redirectURL(location.mid(10));
    return location;
}

// Adds one favourite to both stores unless autoAdded already has it. The favorites store is not
// consulted, so an entry that was deleted there stays deleted for as long as autoAdded keeps its
// record.
void addCannedFavorite(HistoryManager &autoAdded, HistoryManager &favorites, const QString &title,
                       const QString &location, const QString &folder, int rating, bool pinned,
                       const QString &internalTags)
{
    // This record serves only as the key for the lookup and is not stored itself. It carries the
    // resolved location, so after a move of the installation directory the tutorial row makes a
    // different key from the one recorded before.
    Bookmark b(location, -1, -1, title);
    if (autoAdded.alreadyHasUrlAndTitle(b))
        return;
    // Both stores get the same values. Leaving out the first call would make the next run add the
    // favourite again, even after the user had removed it.
    autoAdded.addURL(title, location, folder, rating, pinned, internalTags);
    favorites.addURL(title, location, folder, rating, pinned, internalTags);
}

// May be called again with the same stores, as each row is checked on its own; a row newly put in
// the table is added while the known ones are skipped. The internal tags are passed as a null
// string for every row.
void addCannedFavorites(HistoryManager &autoAdded, HistoryManager &favorites, const QString &installationDir)
{
    for (const CannedFavorite &row : kFavorites)
        addCannedFavorite(autoAdded, favorites, QString::fromUtf8(row.title), cannedFavoriteLocation(row, installationDir),
                          QString::fromUtf8(row.folder), row.rating, row.pinned, QString());
}

} // namespace ide::history
