/*
 * Checks which icon a Bookmark chooses for itself and for its group, and which choices it offers
 * for importance and rating. A level decides first, then a highlight fill, then ordered rules on
 * title, host and extension, with the generic web document as the last resort. The fixture puts
 * its own names and hosts into the rules shared by all bookmarks and restores the earlier ones
 * after each test. Most icons are compared by address, which works because the image getters hand
 * out shared pixmaps. The file-type rules need a living main window, so the tests that reach them
 * create one first.
 */
#include "foundation/gui/BookmarkIcons.h"

#include "foundation/images/ImageGetters.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "project/FileType.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace {

using B = Bookmark;

// The defaults leave level and fill unset, so that the title and the URL decide; either of the two
// would win before those rules are tried.
Bookmark record(const char *url, const char *title, B::Level level = B::NoLevel,
                OmbrelLinearGradient::Fill fill = OmbrelLinearGradient::NoFill)
{
    return Bookmark(QString::fromUtf8(url), -1, -1, QString::fromUtf8(title), level, fill);
}

class BookmarkIcons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BookmarkIconRules rules;
        rules.staffNames = {QStringLiteral("Ann Staff"), QStringLiteral("Ben Staff"), QStringLiteral("Cy Staff"),
                            QStringLiteral("Di Staff")};
        rules.helpDeskHost = QStringLiteral("help.maker.test");
        rules.feedbackHost = QStringLiteral("ideas.maker.test");
        rules.webDomain = QStringLiteral("www.maker.test");
        rules.downloadDomain = QStringLiteral("dl.maker.test");
        // Copied before the new rules go in, as setIconRules replaces the whole set for every
        // bookmark in the process.
        saved = Bookmark::iconRules();
        Bookmark::setIconRules(rules);
    }
    void TearDown() override { Bookmark::setIconRules(saved); }
    BookmarkIconRules saved;
};

TEST_F(BookmarkIcons, RulesInOrder)
{
    ARMDravoOmbrelWindow window; // owns the file-type registry consulted by the last rules
    ASSERT_EQ(ombrelWindow, &window);
    auto *cType = new FileType(QStringLiteral("C source"), false, FileType::View);
    QPixmap cIcon(16, 16);
    cIcon.fill(Qt::blue);
    // Set before the table below is built, because the table reads cType->pixmap() once as its
    // expected address.
    cType->setPixmap(std::make_shared<QPixmap>(cIcon));
    window.fileTypes().add(QStringLiteral("c"), cType); // keys are lower-case extensions

    // The name appears only in failure messages; the icon is an address to compare, not an image.
    struct Case {
        const char *name;
        Bookmark b;
        const QPixmap *icon;
    };
    // Several rows satisfy more than one rule to fix the order. The Error row's title would give a
    // package or a tick, yet the level wins; the red row's "[updated]" would give the light bulb,
    // yet the fill wins. Level rows use a.c, whose type is registered, so they also beat the file
    // type. The host "x" is in no rule, which leaves the title to decide: "Idea [is now
    // completed]" gives the tick, but the same words at the front, or in other capitals, give the
    // generic document.
    const Case cases[] = {
        {"find result", record("/s/a.c", "x [updated]", B::Find), getEditFindPixmap()},
        {"note", record("/s/a.c", "n", B::Note), getSmallInfoIconPixmap()},
        {"warning", record("/s/a.c", "w", B::Warning), getSmallWarningIconPixmap()},
        {"error whatever its title", record("/s/a.c", "Board Support Package [is now completed]", B::Error),
         getSmallErrorIconPixmap()},
        {"fatal", record("/s/a.c", "f", B::Fatal), getSmallErrorIconPixmap()},
        {"highlight before the news rules", record("http://x/", "y [updated]", B::NoLevel, OmbrelLinearGradient::FillRed),
         OmbrelLinearGradient::toolbuttonPixmap(OmbrelLinearGradient::FillRed)},
        {"staff comment", record("http://x/1", "Answer - comment added by Cy Staff"), getUserSuitPixmap()},
        {"staff reply", record("http://x/1", "Answer - Di Staff"), getUserSuitPixmap()},
        {"other comment", record("http://x/1", "Answer - comment added by someone"), getStatusOfflinePixmap()},
        {"help desk", record("http://help.maker.test/t/9", "Ticket"), getStatusOfflinePixmap()},
        {"updated", record("http://x/2", "Idea [updated]"), getLightbulbPixmap()},
        {"under review", record("http://x/2", "Idea [is now under review]"), getLightbulbPixmap()},
        {"completed", record("http://x/2", "Idea [is now completed]"), getTickPixmap()},
        {"declined", record("http://x/2", "Idea [is now declined]"), getCrossPixmap()},
        {"planned", record("http://x/2", "Idea [is now planned]"), getLightbulbPixmap()},
        {"started", record("http://x/2", "Idea [is now started]"), getLightbulbPixmap()},
        {"words elsewhere do not count", record("http://x/2", "[is now completed] idea"), getGenericWebDocumentPixmap()},
        {"case counts", record("http://x/2", "Idea [Is Now Completed]"), getGenericWebDocumentPixmap()},
        {"feedback site", record("http://ideas.maker.test/i/4", "Idea"), getLightbulbPixmap()},
        {"board package", record("http://x/3", "New Board Support Package"), getPackageGreenPixmap()},
        {"cpu package", record("http://x/3", "CPU Support Package 2"), getPackageGreenPixmap()},
        {"release", record("http://x/4", "DravoWorks for ARM 3.1 Released"), getFavoritesPixmap()},
        {"release words apart", record("http://x/4", "DravoWorks for ARM"), getGenericWebDocumentPixmap()},
        {"maker site", record("http://www.maker.test/news", "News"), getFavoritesPixmap()},
        {"downloads", record("http://dl.maker.test/f.zip", "f"), getFavoritesPixmap()},
        {"feed", record("http://x/feed.rss", "Feed"), getRSSPixmap()},
        {"atom feed", record("http://x/feed.atom", "Feed"), getRSSPixmap()},
        {"xml feed", record("/s/feed.xml", "Feed"), getRSSPixmap()},
        {"registered file type, suffix in any case", record("/s/main.c", ""), cType->pixmap()},
        {"unknown file type", record("/s/main.zz", ""), getGenericWebDocumentPixmap()},
        {"no extension", record("/s/Makefile", ""), getGenericWebDocumentPixmap()},
        {"empty record", Bookmark(), getGenericWebDocumentPixmap()},
    };
    for (const Case &c : cases) {
        // Asking for Title and then File makes the bookmark work out its icon twice, since the
        // cache holds the answer for one field only.
        EXPECT_EQ(c.b.pixmapPtr(B::Title), c.icon) << c.name;
        // Apart from the snap-point rule the field only keys the cache.
        EXPECT_EQ(c.b.pixmapPtr(B::File), c.icon) << c.name;
    }
    // Comparing addresses would pass even with empty images, so this shows that a real picture was
    // loaded.
    EXPECT_FALSE(getTickPixmap()->isNull());
}

TEST_F(BookmarkIcons, SnapPointsCacheAndRecomputation)
{
    // The extension zz is unregistered and there is no level, so only the pin can change the
    // snap-point icon. The same field is asked before and after setPinned, which therefore must
    // not leave the blank icon in the cache.
    Bookmark h(QStringLiteral("/s/a.zz"));
    EXPECT_EQ(h.pixmapPtr(B::SnapPoint), getBuildBlankIconPixmap());
    h.setPinned(true);
    EXPECT_EQ(h.pixmapPtr(B::SnapPoint), getSnapBackPixmap());
    // With a level the snap-point column follows the level like every other column.
    Bookmark err(QStringLiteral("/s/a.c"), 3, 1, QStringLiteral("e"), B::Error);
    EXPECT_EQ(err.pixmapPtr(B::SnapPoint), getSmallErrorIconPixmap());

    // The cache keeps the icon for the same field; another field or setField recomputes.
    Bookmark news(QStringLiteral("http://x/2"), -1, -1, QStringLiteral("Idea [updated]"));
    // pixmap() returns a copy with an address of its own; cacheKey is equal for copies that share
    // the same image.
    EXPECT_EQ(news.pixmap(B::Title).cacheKey(), getLightbulbPixmap()->cacheKey());
    // Title was the field just asked for, so without dropping the cached icon setField would leave
    // the light bulb in place of the tick.
    news.setField(B::Title, QStringLiteral("Idea [is now completed]"));
    EXPECT_EQ(news.pixmapPtr(B::Title), getTickPixmap());
    // Going to SnapPoint and back to Title recomputes each time: blank, as the bookmark is not
    // pinned, then the tick again.
    EXPECT_EQ(news.pixmapPtr(B::SnapPoint), getBuildBlankIconPixmap());
    EXPECT_EQ(news.pixmapPtr(B::Title), getTickPixmap());

    // A file type registered after the first query shows only once the cache is left.
    ARMDravoOmbrelWindow window;
    Bookmark file(QStringLiteral("/s/main.q"));
    // Puts the generic icon into the cache for Title while "q" is still unknown.
    EXPECT_EQ(file.pixmapPtr(B::Title), getGenericWebDocumentPixmap());
    auto *qType = new FileType(QStringLiteral("Q"), false, 0);
    QPixmap qIcon(16, 16);
    qIcon.fill(Qt::red);
    qType->setPixmap(std::make_shared<QPixmap>(qIcon));
    window.fileTypes().add(QStringLiteral("q"), qType);
    // Registering a type does not reach into existing bookmarks, so the same field still answers
    // from the cache. Asking for Url leaves that entry, runs the rules again and finds the new
    // type.
    EXPECT_EQ(file.pixmapPtr(B::Title), getGenericWebDocumentPixmap());
    EXPECT_EQ(file.pixmapPtr(B::Url), qType->pixmap());
    EXPECT_EQ(file.groupPixmap(B::File), qType->pixmap());

    // Load files are known to the main window from the start.
    EXPECT_EQ(window.fileTypes().getFileType(Path(QStringLiteral("/x/prog.HEX")))->description(),
              QStringLiteral("Intel Hex load file"));
}

TEST_F(BookmarkIcons, GroupImagesAndDecoratedChoices)
{
    // The Warning level shows in the File and Severity groups alone; the other fields in the table
    // have a fixed group image whatever the level.
    const Bookmark b(QStringLiteral("/s/a.c"), 1, 1, QString(), B::Warning);
    struct Case {
        // A plain int, so that 99, which names no field, can be passed to check the fallback to
        // the closed folder.
        int field;
        const QPixmap *icon;
    };
    const Case cases[] = {
        {B::Importance, getTaskHighImportancePixmap()},   {B::Rating, getFavoritesPixmap()},
        {B::File, getSmallWarningIconPixmap()},           {B::Severity, getSmallWarningIconPixmap()},
        {B::LastVisited, getCalendarIconPixmap()},        {B::LastClosed, getCalendarIconPixmap()},
        {B::Published, getCalendarIconPixmap()},          {B::Project, getProjectIconPixmap()},
        {B::Title, getGenericClosedFolderPixmap()},       {B::Relevance, getGenericClosedFolderPixmap()},
        {99, getGenericClosedFolderPixmap()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(b.groupPixmap(c.field), c.icon) << c.field;

    const auto importance = Bookmark::decoratedEnumerates(B::Importance);
    const auto rating = Bookmark::decoratedEnumerates(B::Rating);
    // Fatal checks, because the loop below reads entries 0 to 5 of both lists and a shorter list
    // would be read past its end.
    ASSERT_EQ(importance.size(), 6);
    ASSERT_EQ(rating.size(), 6);
    const char *importanceTexts[] = {"Unrated", "Lowest", "Low", "Normal", "High", "Highest"};
    const char *ratingTexts[] = {"Unrated", "1 Star", "2 Stars", "3 Stars", "4 Stars", "5 Stars"};
    QPixmap *stars[] = {getRatingUnratedPixmap(), getRating1StarPixmap(), getRating2StarsPixmap(),
                        getRating3StarsPixmap(), getRating4StarsPixmap(), getRating5StarsPixmap()};
    // The index is the rating itself: 0 is "Unrated" and 3 is "3 Stars" with the three-star image.
    // Importance has the same six steps but carries text only.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(importance[i].text, QLatin1String(importanceTexts[i]));
        EXPECT_TRUE(importance[i].pixmap.isNull());
        EXPECT_EQ(rating[i].text, QLatin1String(ratingTexts[i]));
        EXPECT_EQ(rating[i].pixmap.cacheKey(), stars[i]->cacheKey()); // shared, not copied
    }
    // A field without a fixed set of choices gives an empty list, not placeholder entries.
    EXPECT_TRUE(Bookmark::decoratedEnumerates(B::Title).isEmpty());

    // Tool-button fills are shared per fill and never null.
    QPixmap *red = OmbrelLinearGradient::toolbuttonPixmap(OmbrelLinearGradient::FillRed);
    // The second request for the same fill returns the first one's address; the table in
    // RulesInOrder relies on this when it compares the red highlight.
    EXPECT_EQ(OmbrelLinearGradient::toolbuttonPixmap(OmbrelLinearGradient::FillRed), red);
    EXPECT_NE(OmbrelLinearGradient::toolbuttonPixmap(OmbrelLinearGradient::FillBlue), red);
    EXPECT_EQ(red->size(), QSize(16, 16));
    // A number cast to Fill that matches no listed fill must still give a pixmap, so callers need
    // no null check.
    EXPECT_NE(OmbrelLinearGradient::toolbuttonPixmap(OmbrelLinearGradient::Fill(1234)), nullptr);
}

} // namespace
