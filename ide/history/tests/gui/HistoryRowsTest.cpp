// The rows' texts, icons, geometry and painting, offscreen; pixels probed against colours
// worked out here.
#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryRows.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "foundation/images/ImageGetters.h"

#include <QHeaderView>
#include <QPainter>

using namespace dravo::test;

namespace {

// The test framework builds a new fixture for each test, so every test starts with an empty store.
class HistoryRowsTest : public HistoryGuiFixture
{
protected:
    HistoryManager store{QString(), HistoryManager::UrlAndTitleModel};
};

// Paints column 0 of a row into an image of the row's own height. The row must already be in a
// tree, because height, palette and font are taken from there.
QImage paintRow(OmbrelListViewItem *row, int width)
{
    QImage image(width, row->height(), QImage::Format_ARGB32);
    // Magenta is not expected anywhere in a row, so a pixel the row failed to paint cannot pass
    // for the background in the colour probes.
    image.fill(Qt::magenta);
    QPainter p(&image);
    QPalette palette = row->treeWidget()->palette();
    // A painter on an image does not start with the widget's font. Without this the text would not
    // match the measured geometry.
    p.setFont(row->treeWidget()->font());
    row->paintCell(&p, palette, 0, width, Qt::AlignLeft);
    return image;
}

// Puts one field at a time in column 1 and checks its icon, then the text columns beside it, the
// icon of column 0 and a list without columns.
TEST_F(HistoryRowsTest, LinkRowTextsAndIcons)
{
    HistoryListView view(&store, nullptr);
    struct Case {
        Bookmark::Field field;
        int rating;
        bool pinned;
        const QPixmap *icon; // null: none
    };
    // Ratings 0 and 6 lie outside one to five stars and count as unrated. Importance comes from
    // the rating as well: 2 is low, 5 is high, and 3 in the middle has no icon.
    const Case cases[] = {
        {Bookmark::Rating, 0, false, getRatingUnratedPixmap()},   {Bookmark::Rating, 6, false, getRatingUnratedPixmap()},
        {Bookmark::Rating, 4, false, getRating4StarsPixmap()},    {Bookmark::Importance, 3, false, nullptr},
        {Bookmark::Importance, 2, false, getTaskLowImportancePixmap()},
        {Bookmark::Importance, 5, false, getTaskHighImportancePixmap()},
        {Bookmark::Pin, 0, true, getPushPinDownPixmap()},         {Bookmark::Pin, 0, false, getPushPinPixmap()},
    };
    for (const Case &c : cases) {
        // With the store emptied each time, the row at index 0 is the record of this case.
        store.clear();
        Bookmark b = makeRecord(QStringLiteral("/w/a.c"), QStringLiteral("a"), 5, Bookmark::Warning);
        b.setField(Bookmark::Rating, c.rating);
        b.setPinned(c.pinned);
        store.addBookmark(b);
        // With no primary field there are no group rows, so the records stand at the top level,
        // which the cast below relies on.
        view.groupedView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField),
                         {Bookmark::Title, c.field, Bookmark::Severity, Bookmark::Line});
        auto *row = static_cast<HyperlinkListViewItem *>(view.topLevelItem(0));
        const QPixmap *icon = row->linkPixmap(1);
        // Compares addresses, not pixels: the row must hand out the very pixmap that the getter
        // returns.
        EXPECT_EQ(icon, c.icon) << int(c.field) << " rating " << c.rating;
        // A column that shows an icon has no text, and this also holds for the medium importance,
        // which shows neither.
        EXPECT_TRUE(row->linkText(1).isNull());
        EXPECT_EQ(row->linkText(2), QStringLiteral("Warning"));
        EXPECT_EQ(row->text(3), QStringLiteral("5"));
        // The view has columns 0 to 3. Asking for column 4 must give a null text and not read past
        // the list of fields.
        EXPECT_TRUE(row->linkText(4).isNull());
    }
    // Column 0's icon: the grouping field's, or with no grouping the pin's for the sequence
    // order of waypoints and diagnostics.
    store.clear();
    store.addBookmark(makeRecord(QStringLiteral("/w/a.c"), QStringLiteral("a")));
    view.groupedView(BookmarkSorter(Bookmark::NoField, Bookmark::Sequence, Bookmark::NoField), {Bookmark::Title});
    // The row is fetched again after every call of groupedView(), since the old pointer belongs to
    // the earlier fill.
    auto *row = static_cast<HyperlinkListViewItem *>(view.topLevelItem(0));
    EXPECT_EQ(row->linkPixmap(0), row->record().pixmapPtr(Bookmark::SnapPoint));
    view.groupedView(BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField), {Bookmark::Title});
    // Grouping by category puts the record one level down, below its group row.
    row = static_cast<HyperlinkListViewItem *>(view.topLevelItem(0)->child(0));
    EXPECT_EQ(row->linkPixmap(0), row->record().pixmapPtr(Bookmark::Category));

    HistoryListView bare(&store, nullptr);
    // Without fields the record still gets a row, but even column 0 has neither text nor icon.
    bare.groupedView(BookmarkSorter(), {});
    ASSERT_EQ(bare.topLevelItemCount(), 1);
    auto *noColumns = static_cast<HyperlinkListViewItem *>(bare.topLevelItem(0));
    EXPECT_TRUE(noColumns->linkText(0).isNull());
    EXPECT_EQ(noColumns->linkPixmap(0), nullptr);
}

// Checks a news row's height and title rectangle against the same font measurement done here, then
// probes its painted pixels. Neither record has content, so there is one row for each article.
TEST_F(HistoryRowsTest, NewsRowGeometryAndPainting)
{
    const QString longTitle = QStringLiteral("A rather long article title that needs several lines when the list is narrow");
    Bookmark first = makeRecord(QStringLiteral("http://n/1"), longTitle);
    Bookmark second = makeRecord(QStringLiteral("http://n/2"), QStringLiteral("Second"));
    store.addBookmark(first);
    store.addBookmark(second);
    HistoryListView view(&store, nullptr);
    view.resize(260, 500);
    view.show();
    view.newsView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField));
    ASSERT_EQ(view.topLevelItemCount(), 2);
    auto *row = static_cast<RSSListViewItem *>(view.topLevelItem(0));
    auto *last = static_cast<RSSListViewItem *>(view.topLevelItem(1));
    const int width = view.viewport()->width();
    EXPECT_EQ(row->cellWidth(), width);

    QFont bold = view.font();
    bold.setWeight(QFont::Bold);
    const int iconWidth = row->record().pixmap(Bookmark::Title).width();
    // 32 pixels plus the icon's width are kept free of text. With a 16 pixel icon and a 250 pixel
    // viewport the title gets 202 pixels, from x 32 to x 233.
    const int textWidth = width - 32 - iconWidth;
    // The height of 99999 leaves the text free to wrap into as many lines as it needs; only the
    // width limits it.
    const int bound = QFontMetrics(bold).boundingRect(QRect(0, 0, textWidth, 99999), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, longTitle).height();
    // The row adds 18 pixels to the height of the wrapped title.
    EXPECT_EQ(row->cellHeight(), bound + 18);
    EXPECT_EQ(row->height(), bound + 18);
    if (iconWidth == 16) {
        EXPECT_EQ(row->titleRect().left(), 32);
        // QRect::right() is left plus width minus 1: 32 + (width - 48) - 1 = width - 17.
        EXPECT_EQ(row->titleRect().right(), width - 17);
    }
    const int narrowHeight = row->cellHeight();
    // At 2000 pixels the title fits on one line, so the height must be worked out anew and shrink
    // to one line plus 18.
    row->setCellWidth(2000);
    EXPECT_LT(row->cellHeight(), narrowHeight);
    EXPECT_EQ(row->cellHeight(), QFontMetrics(bold).height() + 18);
    // The old width has to be back before painting, or the row's height and title rectangle would
    // not fit the image.
    row->setCellWidth(width);

    const QImage image = paintRow(row, width);
    const QColor base = view.palette().color(QPalette::Base);
    const QColor link = view.palette().color(QPalette::Link);
    // Near the top right corner, beyond the title: the row has to fill its background there too.
    EXPECT_EQ(image.pixelColor(width - 2, 2), base);
    // A separator before the next article, in light grey, along the last line.
    EXPECT_EQ(image.pixelColor(width / 2, row->cellHeight() - 1), articleSeparatorColor());
    // The title in the link colour somewhere inside its rectangle.
    bool linkPixel = false;
    const QRect title = row->titleRect();
    // The exact link colour is enough once, since the smoothed edges of the letters have mixed
    // colours. The search stops at the first hit.
    for (int y = title.top(); y <= title.bottom() && !linkPixel; ++y) {
        for (int x = title.left(); x <= title.right() && !linkPixel; ++x)
            linkPixel = image.pixelColor(x, y) == link;
    }
    EXPECT_TRUE(linkPixel);
    // No pixel of the title left of its rectangle, beyond the icon.
    for (int y = 0; y < row->cellHeight() - 1; ++y) {
        // With a 16 pixel icon this covers x 24 to 31, the gap between icon and title.
        for (int x = 8 + iconWidth; x < title.left(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), base) << x << "," << y;
    }
    // The last article draws no separator.
    const QImage lastImage = paintRow(last, width);
    EXPECT_EQ(lastImage.pixelColor(width / 2, last->cellHeight() - 1), base);
}

// Checks the HTML built for an article, first by itself and then laid out and painted as a row
// below its title.
TEST_F(HistoryRowsTest, ContentRowFooterAndPainting)
{
    Bookmark withChannel = makeRecord(QStringLiteral("http://n/1"), QStringLiteral("one"), -1, Bookmark::NoLevel,
                                      QStringLiteral("Dravo News"));
    withChannel.setField(Bookmark::Content, QStringLiteral("<p>Body text</p>"));
    withChannel.setField(Bookmark::Published, QDateTime(QDate(2003, 6, 10), QTime(4, 0)));
    const QString footer = RichTextItem::richText(withChannel);
    EXPECT_EQ(footer, QStringLiteral("<p>Body text</p><p><font color=\"#808080\">Published: <b>Tue Jun 10 04:00:00 2003</b>"
                                     "&nbsp;&nbsp; Feed: <b><u><a href=\"\">Dravo News</a></u></b></font></p>"));
    // This record has no publishing time and no channel: the creation time stands in for the
    // first, and the Feed part is dropped.
    Bookmark bare = makeRecord(QStringLiteral("http://n/2"), QStringLiteral("two"));
    bare.setField(Bookmark::Content, QStringLiteral("x"));
    EXPECT_EQ(RichTextItem::richText(bare), QStringLiteral("x<p><font color=\"#808080\">Published: <b>")
                                                + bare.createDate().toString(Qt::TextDate) + QStringLiteral("</b></font></p>"));

    store.addBookmark(withChannel);
    HistoryListView view(&store, nullptr);
    view.resize(300, 400);
    view.show();
    view.newsView(BookmarkSorter());
    // One record with content makes two top-level rows, the title at index 0 and the content at
    // index 1.
    ASSERT_EQ(view.topLevelItemCount(), 2);
    auto *content = static_cast<RichTextItem *>(view.topLevelItem(1));
    const int width = view.viewport()->width();
    EXPECT_EQ(content->cellWidth(), width);
    // 32 pixels to the left of the text and 8 to the right make 40.
    EXPECT_EQ(content->document()->textWidth(), width - 40);
    // The document's height is cut to whole pixels before the 10 pixels of padding are added.
    EXPECT_EQ(content->cellHeight(), int(content->document()->size().height()) + 10);
    const QImage image = paintRow(content, width);
    EXPECT_EQ(image.pixelColor(width / 2, content->cellHeight() - 1), articleSeparatorColor());
    EXPECT_EQ(image.pixelColor(2, 2), view.palette().color(QPalette::Base));
    // The text starts 32 pixels in: nothing but the background left of it.
    for (int y = 0; y < content->cellHeight() - 1; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(image.pixelColor(x, y), view.palette().color(QPalette::Base)) << x << "," << y;
    }
    // The news row above a content row draws no separator: they read as one article.
    auto *news = static_cast<RSSListViewItem *>(view.topLevelItem(0));
    // Unlike in the geometry test, the row that follows belongs to the same article, so the last
    // line stays in the background colour.
    EXPECT_EQ(paintRow(news, width).pixelColor(width / 2, news->cellHeight() - 1), view.palette().color(QPalette::Base));
}

// Asks the tip object directly for its text and rectangle at points inside chosen cells, without
// any mouse movement.
TEST_F(HistoryRowsTest, TooltipTexts)
{
    struct Row {
        const char *url;
    };
    // The titles start with a, b and c so that the sort by title fixes the rows 0, 1 and 2 used
    // below.
    store.addBookmark(makeRecord(QStringLiteral("http://example.org/feed.rss"), QStringLiteral("a feed")));
    store.addBookmark(makeRecord(QStringLiteral("http://example.org/page.html"), QStringLiteral("b page")));
    store.addBookmark(makeRecord(QString(), QStringLiteral("c group")));
    HistoryListView view(&store, nullptr);
    view.resize(600, 300);
    view.groupedView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField),
                     {Bookmark::Title, Bookmark::Rating, Bookmark::Pin, Bookmark::Category});
    // Fixed mode keeps the first column at the width set next instead of fitting it to the view.
    view.header()->setSectionResizeMode(0, QHeaderView::Fixed);
    view.setColumnWidth(0, 200);
    view.setColumnWidth(1, 100);
    view.setColumnWidth(2, 100);
    view.show();
    // The tip sits on the viewport, so points are in viewport coordinates, as visualItemRect() and
    // sectionViewportPosition() return them.
    RSSTip tip(view.viewport());
    struct Case {
        int row;
        int column;
        const char *text;
    };
    // The pin column's tip depends on the record: a feed offers to subscribe, a page to pin, and a
    // group says nothing. The category column has no tip.
    const Case cases[] = {
        {0, 0, "http://example.org/feed.rss"}, {0, 1, "Set rating for this item"}, {0, 2, "Subscribe to feed"},
        {1, 2, "Pin item to the dashboard"},   {2, 2, ""},                          {0, 3, ""},
    };
    for (const Case &c : cases) {
        QTreeWidgetItem *row = view.topLevelItem(c.row);
        const QRect r = view.visualItemRect(row);
        // Five pixels into the column, so that the point is clearly inside the cell and not on its
        // border.
        const int x = view.header()->sectionViewportPosition(c.column) + 5;
        QRect tipRect;
        EXPECT_EQ(tip.tipAt(QPoint(x, r.center().y()), &tipRect), QString::fromLatin1(c.text)) << c.row << "," << c.column;
        // The rectangle is that of the cell under the point, and it is filled in even when the
        // text is empty.
        EXPECT_EQ(tipRect.left(), view.header()->sectionViewportPosition(c.column));
        EXPECT_EQ(tipRect.width(), view.header()->sectionSize(c.column));
        EXPECT_EQ(tipRect.top(), r.top());
    }
    // Empty space below the rows, and a content row's footer link (an empty target): no tip.
    EXPECT_TRUE(tip.tipAt(QPoint(10, 290), nullptr).isEmpty());
}

} // namespace
