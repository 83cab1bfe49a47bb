#include "ide/history/HistoryListView.h"
#include "ide/history/BookmarkDragObject.h"
#include "ide/history/HistoryRows.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

using namespace dravo::test;

namespace {

class HistoryListViewTest : public HistoryGuiFixture
{
protected:
    void fill()
    {
        struct Row {
            const char *title;
            const char *category;
        };
        const Row rows[] = {{"delta", "Web"}, {"alpha", "Docs"}, {"charlie", "Web"}, {"bravo", "Docs"}};
        for (const Row &r : rows) {
            Bookmark b = makeRecord(QStringLiteral("http://x/") + QLatin1String(r.title), QString::fromLatin1(r.title));
            b.setField(Bookmark::Category, QString::fromLatin1(r.category));
            store.addBookmark(b);
        }
    }

    HistoryManager store{QString(), HistoryManager::UrlAndTitleModel};
};

TEST_F(HistoryListViewTest, GroupedPresentation)
{
    fill();
    HistoryListView view(&store, nullptr);
    EXPECT_EQ(view.presentation(), HistoryListView::NoPresentation);
    view.groupedView(BookmarkSorter(Bookmark::NoField, Bookmark::Sequence, Bookmark::NoField),
                     {Bookmark::Title, Bookmark::Importance, Bookmark::Category});
    EXPECT_EQ(rowTexts(&view), (QStringList{QStringLiteral("delta"), QStringLiteral("alpha"), QStringLiteral("charlie"),
                                            QStringLiteral("bravo")}));
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("Title"));
    EXPECT_EQ(view.headerItem()->text(1), QString());
    EXPECT_EQ(view.headerItem()->text(2), QStringLiteral("Category"));
    EXPECT_EQ(view.columnField(2), Bookmark::Category);
    EXPECT_EQ(view.columnField(3), Bookmark::NoField);
    EXPECT_EQ(view.columnField(-1), Bookmark::NoField);

    view.setSorter(BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
    EXPECT_EQ(rowTexts(&view), (QStringList{QStringLiteral("Docs"), QStringLiteral("  alpha"), QStringLiteral("  bravo"),
                                            QStringLiteral("Web"), QStringLiteral("  charlie"), QStringLiteral("  delta")}));
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("Category"));
    // The same order again rebuilds nothing: the rows are the same objects.
    QTreeWidgetItem *first = view.topLevelItem(0);
    view.setSorter(BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
    EXPECT_EQ(view.topLevelItem(0), first);
    // Headings are neither selectable nor dragged.
    EXPECT_FALSE(first->flags() & Qt::ItemIsSelectable);
    view.setCurrentItem(first);
    EXPECT_EQ(view.dragObject(), nullptr);

    HistoryListView importanceFirst(&store, nullptr);
    importanceFirst.groupedView(BookmarkSorter(), {Bookmark::Importance, Bookmark::Title});
    EXPECT_EQ(importanceFirst.headerItem()->text(0), QStringLiteral("Importance"));
}

TEST_F(HistoryListViewTest, FlatPresentationContentRows)
{
    struct Row {
        const char *title;
        const char *content;
        bool contentRow;
    };
    const Row rows[] = {{"a", "<p>Body</p>", true}, {"b", "", false}, {"c", "  \n ", false}, {"d", " <p></p> ", false},
                        {"e", "<p> </p>", true}};
    for (const Row &r : rows) {
        Bookmark b = makeRecord(QStringLiteral("http://n/") + QLatin1String(r.title), QString::fromLatin1(r.title));
        b.setField(Bookmark::Content, QString::fromLatin1(r.content));
        store.addBookmark(b);
    }
    HistoryListView view(&store, nullptr);
    view.resize(400, 600);
    view.newsView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField));
    QStringList kinds;
    for (int i = 0; i < view.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = view.topLevelItem(i);
        kinds << (row->type() == RSSListViewItem::Type ? QStringLiteral("news:") + row->text(0) : QStringLiteral("content"));
    }
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("news:a"), QStringLiteral("content"), QStringLiteral("news:b"),
                                  QStringLiteral("news:c"), QStringLiteral("news:d"), QStringLiteral("news:e"),
                                  QStringLiteral("content")}));
    EXPECT_TRUE(view.header()->isHidden());
    EXPECT_FALSE(view.topLevelItem(1)->flags() & Qt::ItemIsSelectable);
}

TEST_F(HistoryListViewTest, PastingRecordsAndTexts)
{
    HistoryListView view(&store, nullptr);
    view.groupedView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField), {Bookmark::Title});
    struct Case {
        const char *name;
        const char *text;
        const char *title;
        const char *url;
    };
    const Case cases[] = {
        {"web address", "https://example.org/page\nsecond line", "https://example.org/page", "https://example.org/page"},
        {"local path", "/home/dev/notes.txt\nmore", "/home/dev/notes.txt", ""},
        {"file URL", "file:///home/dev/x.c", "file:///home/dev/x.c", ""},
        {"plain text", "note: buy milk", "note: buy milk", ""},
    };
    for (const Case &c : cases) {
        store.clear();
        QMimeData data;
        data.setText(QString::fromUtf8(c.text));
        ASSERT_TRUE(view.acceptMimeData(&data)) << c.name;
        view.paste(&data);
        ASSERT_EQ(store.count(), 1) << c.name;
        const Bookmark b = store.history(Bookmark::NoField, 0).first();
        EXPECT_EQ(b.title(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(b.url(), QString::fromUtf8(c.url)) << c.name;
        EXPECT_EQ(b.content(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(b.category(), QStringLiteral("Inbox")) << c.name;
    }
    store.clear();
    const Bookmark dragged = makeRecord(QStringLiteral("/home/dev/main.c"), QStringLiteral("main"), 10);
    BookmarkDragObject drag(dragged);
    view.paste(&drag);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.history(Bookmark::NoField, 0).first().line(), 10);
    EXPECT_EQ(rowTexts(&view), QStringList{QStringLiteral("main")});

    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("x"));
    EXPECT_FALSE(view.acceptMimeData(&image));
    view.paste(&image);
    EXPECT_EQ(store.count(), 1);
    store.setUpdatesEnabled(false);
    view.paste(&drag);
    EXPECT_EQ(store.count(), 1);
}

TEST_F(HistoryListViewTest, SteppingBothWaysWrapsAndOpens)
{
    HistoryListView view(&store, nullptr);
    view.groupedView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField), {Bookmark::Title});
    view.locateNext();
    view.locatePrevious();
    EXPECT_TRUE(services.located.isEmpty());

    fill();
    services.watched = &store;
    view.setSorter(BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField));
    auto opened = [&] { return services.located.isEmpty() ? QString() : services.located.takeLast().title(); };
    struct Step {
        bool forward;
        const char *title;
    };
    // Headings are passed over; both directions wrap round.
    const Step steps[] = {{true, "alpha"}, {true, "bravo"}, {true, "charlie"}, {true, "delta"}, {true, "alpha"},
                          {false, "delta"}, {false, "charlie"}, {false, "bravo"}};
    for (const Step &s : steps) {
        if (s.forward)
            view.locateNext();
        else
            view.locatePrevious();
        EXPECT_EQ(opened(), QString::fromLatin1(s.title)) << (s.forward ? "next " : "previous ") << s.title;
        ASSERT_EQ(view.selectedItems().size(), 1);
        EXPECT_EQ(view.selectedItems().first()->text(0), QString::fromLatin1(s.title));
    }
    // Opening a row records nothing in its store.
    for (bool on : services.updatesWhileLocating)
        EXPECT_FALSE(on);
    EXPECT_TRUE(store.updatesEnabled());
}

TEST_F(HistoryListViewTest, DigitKeysRateInHistoryWindowsOnly)
{
    fill();
    HistoryWindow window(&store, QStringLiteral("Favorites"), QPixmap(), "FavoritesWindow", nullptr, "$ide_favorites_window");
    window.setGroupedViewParameters({Bookmark::Title, Bookmark::Rating}, {Bookmark::NoField},
                                    BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField));
    window.groupView();
    HistoryListView *view = window.listView();
    ASSERT_EQ(view->parentWidget(), &window);
    view->topLevelItem(0)->setSelected(true);
    const QUuid alpha = HistoryListView::recordOf(view->topLevelItem(0))->uuid();
    QTest::keyClick(view, Qt::Key_3);
    EXPECT_EQ(store.find(alpha).rating(), 3);
    QTest::keyClick(view, Qt::Key_7);
    EXPECT_EQ(store.find(alpha).rating(), 3);

    HistoryListView news(&store, nullptr);
    news.newsView(BookmarkSorter(Bookmark::NoField, Bookmark::Title, Bookmark::NoField));
    news.topLevelItem(0)->setSelected(true);
    QTest::keyClick(&news, Qt::Key_1);
    EXPECT_EQ(store.find(alpha).rating(), 3);
}

} // namespace
