// The links the IDE ships in the user's favourites: their table, and that each is offered once
// in the life of the user's settings.
#include "ide/history/core/CannedFavorites.h"

#include "ide/history/core/HistoryManager.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(CannedFavorites, FolderCountsRatingsAndPins)
{
    const auto rows = ide::history::cannedFavorites();
    // Fatal, because rows are indexed directly further down. The folders add up to it: 11 + 12 + 9
    // + 19 + 3 = 54.
    ASSERT_EQ(rows.size(), 54u);
    QStringList folders;
    QMap<QString, int> counts;
    QList<int> forumRatings, newsRatings;
    for (const ide::history::CannedFavorite &r : rows) {
        const QString folder = QString::fromUtf8(r.folder);
        // A folder is noted whenever it differs from the one before, so a folder split in two runs
        // would be listed twice and fail the order check below.
        if (folders.isEmpty() || folders.last() != folder)
            folders << folder;
        ++counts[folder];
        if (folder.startsWith(QLatin1String("Forums")))
            forumRatings << r.rating;
        if (folder == QLatin1String("Industry News"))
            newsRatings << r.rating;
        // Rows of these two folders carry no rating, and their titles hold a group and a name
        // parted by the > sign.
        if (folder == QLatin1String("DravoWorks Distributors") || folder == QLatin1String("Microcontrollers")) {
            EXPECT_EQ(r.rating, 0) << r.title;
            EXPECT_TRUE(QString::fromUtf8(r.title).contains(QLatin1String(" > "))) << r.title;
        }
        if (folder != QLatin1String("Brevane")) {
            EXPECT_FALSE(r.pinned) << r.title;
        }
    }
    // Each folder is one run, in this order.
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Brevane"), QStringLiteral("DravoWorks Distributors"),
                                    QStringLiteral("Forums, Mailing Lists, and Online Resources"),
                                    QStringLiteral("Microcontrollers"), QStringLiteral("Industry News")}));
    EXPECT_EQ(counts.value(QStringLiteral("Brevane")), 11);
    EXPECT_EQ(counts.value(QStringLiteral("DravoWorks Distributors")), 12);
    EXPECT_EQ(counts.value(QStringLiteral("Microcontrollers")), 19);
    EXPECT_EQ(forumRatings, (QList<int>{2, 3, 2, 5, 1, 1, 5, 2, 3}));
    EXPECT_EQ(newsRatings, (QList<int>{4, 3, 3}));
    QList<int> makerRatings;
    int unpinned = 0;
    // The first folder's 11 rows open the table, so they can be reached by index.
    for (size_t i = 0; i < 11; ++i) {
        makerRatings << rows[i].rating;
        unpinned += rows[i].pinned ? 0 : 1;
    }
    EXPECT_EQ(makerRatings, (QList<int>{4, 5, 2, 3, 5, 1, 2, 3, 5, 1, 5}));
    EXPECT_EQ(unpinned, 1);
    // With the count above, this fixes row 9 as the one unpinned entry of the folder.
    EXPECT_FALSE(rows[9].pinned);
    // A page shipped with the IDE is placed under html in the installation directory, with
    // backslashes turned into slashes.
    EXPECT_EQ(ide::history::cannedFavoriteLocation(rows[0], QStringLiteral("C:\\Dravo\\2.2")),
              QStringLiteral("C:/Dravo/2.2/html/ide_tutorial.htm"));
    EXPECT_EQ(ide::history::cannedFavoriteLocation(rows[1], QString()), ide::history::redirectURL(QStringLiteral("faq")));
    // Every location and title pair is distinct, so each is offered on its own.
    QSet<QString> seen;
    for (const ide::history::CannedFavorite &r : rows) {
        // The bar keeps location and title apart, so two different pairs can't run together into
        // one key.
        const QString key = QString::fromUtf8(r.location) + QLatin1Char('|') + QString::fromUtf8(r.title);
        EXPECT_FALSE(seen.contains(key)) << r.title;
        seen.insert(key);
    }
}

TEST(CannedFavorites, OfferedOnceInTheLifeOfTheSettings)
{
    // The first store remembers what has been offered, the second is what the user sees. Both
    // identify a record by URL and title together.
    HistoryManager autoAdded(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
    HistoryManager favorites(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
    ide::history::addCannedFavorites(autoAdded, favorites, QStringLiteral("/opt/dravo"));
    EXPECT_EQ(autoAdded.count(), 54);
    EXPECT_EQ(favorites.count(), 54);

    // The user deletes one; the next start does not bring it back.
    const Bookmark gettingStarted(QStringLiteral("/opt/dravo/html/ide_tutorial.htm"), -1, -1, QStringLiteral("Getting Started"));
    // Makes sure the entry is there under this exact URL and title; otherwise the removal below
    // would prove nothing.
    ASSERT_TRUE(favorites.alreadyHasUrlAndTitle(gettingStarted));
    for (const Bookmark &b : favorites.history(Bookmark::NoField, 0))
        if (b.title() == QLatin1String("Getting Started"))
            favorites.remove(b);
    ASSERT_EQ(favorites.count(), 53);
    // The first store still holds all 54 pairs, so the deleted entry counts as offered and the
    // favourites stay at 53.
    ide::history::addCannedFavorites(autoAdded, favorites, QStringLiteral("/opt/dravo"));
    EXPECT_EQ(favorites.count(), 53);

    // A later release renames an entry: it is offered again.
    ide::history::addCannedFavorite(autoAdded, favorites, QStringLiteral("Getting Started Guide"),
                               QStringLiteral("/opt/dravo/html/ide_tutorial.htm"), QStringLiteral("Brevane"), 4, true, QString());
    // Same URL but a new title is a new pair, so 53 becomes 54. The entry deleted above is still
    // absent.
    EXPECT_EQ(favorites.count(), 54);
}

TEST(CannedFavorites, UsersOwnEqualFavoriteIsNotDuplicated)
{
    HistoryManager autoAdded(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
    HistoryManager favorites(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
    // The user's record has the URL and title of a shipped one but its own folder and rating,
    // which shows below whose values remain.
    favorites.addURL(QStringLiteral("Technical Support"), ide::history::redirectURL(QStringLiteral("support")), QStringLiteral("Mine"), 1,
                     false, QString());
    ide::history::addCannedFavorites(autoAdded, favorites, QStringLiteral("/opt/dravo"));
    // A second copy would make this 55.
    EXPECT_EQ(favorites.count(), 54);
    int support = 0;
    for (const Bookmark &b : favorites.history(Bookmark::NoField, 0))
        if (b.title() == QLatin1String("Technical Support")) {
            ++support;
            // The shipped folder and rating take the place of the user's Mine and 1.
            EXPECT_EQ(b.category(), QStringLiteral("Brevane"));
            EXPECT_EQ(b.rating(), 3);
        }
    EXPECT_EQ(support, 1);
}

} // namespace
