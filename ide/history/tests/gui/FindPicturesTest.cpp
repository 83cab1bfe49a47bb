// Renders the find window (idle, with options and folder row, with results and a filter), the
// bookmarks window (empty and with rows of several colours) and the news window to
// <build>/pictures/history/*.png, to be looked at (also at twice the scale). Each picture is
// probed where the layout says something must be drawn.
#include "ide/history/BookmarksWindow.h"
#include "ide/history/FindComboBox.h"
#include "ide/history/FindWindow.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/RSSWindow.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/GradientFill.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace dravo::test;

namespace {

class FindPicturesTest : public HistoryGuiFixture
{
protected:
    void SetUp() override
    {
        HistoryGuiFixture::SetUp();
        settings->createEntries();
        ASSERT_TRUE(tree.isValid());
        writeFile(tree.filePath(QStringLiteral("src/main.c")),
                  "#include \"board.h\"\n\nint main(void)\n{\n    board_init();\n    for (;;)\n        led_toggle(LED_GREEN);\n}\n");
        writeFile(tree.filePath(QStringLiteral("src/board.c")),
                  "void board_init(void)\n{\n\tclock_init();\n\tled_init(LED_GREEN);\n}\n");
        writeFile(tree.filePath(QStringLiteral("include/board.h")), "#define LED_GREEN 12\nvoid board_init(void);\n");
    }
    // How many pixels of the widget's region are of the colour's hue: blue well above red and
    // green, as the colour is and its antialiased blends with white are (black text, grey and
    // white are not).
    static int pixelsNear(QWidget *w, QRect r, const QColor &c)
    {
        const QImage image = grab(w);
        const qreal dpr = image.devicePixelRatio();
        const QRect scaled(int(r.x() * dpr), int(r.y() * dpr), int(r.width() * dpr), int(r.height() * dpr));
        int n = 0;
        for (int y = qMax(0, scaled.top()); y <= scaled.bottom() && y < image.height(); ++y)
            for (int x = qMax(0, scaled.left()); x <= scaled.right() && x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (p.blue() - p.red() > (c.blue() - c.red()) / 3 && p.blue() - p.green() > (c.blue() - c.green()) / 3)
                    ++n;
            }
        return n;
    }
    // Whether any pixel of the region differs from the widget's window colour.
    static bool drawnIn(QWidget *w, QRect r)
    {
        const QImage image = grab(w);
        const qreal dpr = image.devicePixelRatio();
        const QColor background = w->palette().color(QPalette::Window);
        const QRect scaled(int(r.x() * dpr), int(r.y() * dpr), int(r.width() * dpr), int(r.height() * dpr));
        for (int y = scaled.top(); y <= scaled.bottom() && y < image.height(); ++y)
            for (int x = scaled.left(); x <= scaled.right() && x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    }
    QTemporaryDir tree;
};

TEST_F(FindPicturesTest, FindWindow)
{
    FindWindow window(QStringLiteral("Find And Replace"), QPixmap(), "FindWindow", nullptr, "$ide_find_window");
    window.resize(440, 560);
    window.show();
    savePicture(&window, QStringLiteral("find-idle"));
    EXPECT_TRUE(drawnIn(&window, window.findButton()->geometry()));

    environment->findInFilesUseRegExp->setValue(true);
    window.scopeBox()->setCurrentIndex(findinfiles::FolderTree);
    emit window.scopeBox()->activated(findinfiles::FolderTree);
    window.findField()->setCurrentText(QStringLiteral("LED_\\w+"));
    window.folderField()->setCurrentText(tree.path());
    window.fileMatchBox()->setEditText(QStringLiteral("C Source (*.c *.h)"));
    savePicture(&window, QStringLiteral("find-options-folder"));
    EXPECT_TRUE(window.findField()->shortcutButton()->isVisible());

    FindParameters p;
    p.choice = findinfiles::FolderTree;
    p.flags = FindParameters::RegularExpression | FindParameters::MatchCase;
    p.findText = QStringLiteral("LED_\\w+");
    p.lookIn = tree.path();
    p.fileTypes = QStringLiteral("C Source (*.c *.h)");
    const auto findAndWait = [&](const FindParameters &request) {
        window.findAll(request);
        while (window.running())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    findAndWait(p);
    p.findText = QStringLiteral("board_init");
    p.flags = 0;
    findAndWait(p);
    window.recentSection()->reveal();
    QCoreApplication::processEvents(); // the layout requests of the sections
    savePicture(&window, QStringLiteral("find-results"));
    EXPECT_GT(window.buildLog()->taskListView()->topLevelItemCount(), 2);

    // The match of a result line and the find text of a recent search are drawn in
    // red 0, green 102, blue 204; the rest of those rows is not.
    const QColor match(0, 102, 204);
    QTreeWidget *log = window.buildLog()->taskListView();
    QTreeWidgetItem *result = log->topLevelItem(0)->child(0);
    ASSERT_TRUE(result);
    const QRect resultRect(log->viewport()->mapTo(&window, log->visualItemRect(result).topLeft()),
                           log->visualItemRect(result).size());
    EXPECT_GT(pixelsNear(&window, resultRect, match), 5);
    QTreeWidgetItem *recent = window.recentList()->topLevelItem(0);
    const QRect recentRect(window.recentList()->viewport()->mapTo(&window, window.recentList()->visualItemRect(recent).topLeft()),
                           window.recentList()->visualItemRect(recent).size());
    // (past the row's icon)
    EXPECT_GT(pixelsNear(&window, recentRect.adjusted(20, 0, 0, 0), match), 5);
    // "Find " before the highlight is drawn in the text colour: no match colour in its first 30 pixels.
    EXPECT_EQ(pixelsNear(&window, QRect(recentRect.topLeft() + QPoint(20, 0), QSize(24, recentRect.height())), match), 0);

    window.resultsSection()->reveal();
    window.refineBox()->lineEdit()->setText(QStringLiteral("void"));
    savePicture(&window, QStringLiteral("find-results-filtered"));
    window.refineBox()->lineEdit()->setText(QStringLiteral("nothing like it"));
    savePicture(&window, QStringLiteral("find-results-no-match"));
}

TEST_F(FindPicturesTest, BookmarksWindow)
{
    BookmarksWindow window(QStringLiteral("Boo&kmarks"), QPixmap(), "BookmarksWindow", nullptr, "$ide_bookmarks_window");
    window.resize(440, 200);
    window.show();
    savePicture(&window, QStringLiteral("bookmarks-empty"));

    const QStringList colours = GradientFill::bookmarkGradientList();
    int i = 0;
    for (const char *file : {"src/main.c", "src/board.c", "include/board.h", "src/main.c"}) {
        BookmarkItem *row = window.setBookmark(Path(tree.filePath(QString::fromLatin1(file))), 3 * i + 1, 0, i == 3 ? -2 : 0,
                                               GradientFill::decodeGradient(colours.value(i * 2 % colours.size())));
        row->setExtra(QStringLiteral("led_toggle(LED_GREEN); /* bookmark %1 */").arg(i));
        ++i;
    }
    savePicture(&window, QStringLiteral("bookmarks-rows"));
    ASSERT_EQ(window.rows().size(), 4);
    // The flag column shows each row's colour.
    const QRect flag = window.listView()->visualItemRect(window.rows().first());
    EXPECT_TRUE(drawnIn(&window, QRect(window.listView()->viewport()->mapTo(&window, flag.topLeft()), QSize(16, flag.height()))));
}

TEST_F(FindPicturesTest, NewsWindow)
{
    HistoryManager store(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
    const QDateTime now = QDateTime::currentDateTime();
    const char *const titles[] = {"Toolchain 2.2 released", "New Cortex-M4 board support package",
                                  "Debug probe firmware update"};
    for (int i = 0; i < 3; ++i) {
        Bookmark b(QStringLiteral("https://news.example/%1").arg(i), -1, -1, QString::fromLatin1(titles[i]),
                   Bookmark::NoLevel, GradientFill::NoFill, 0, i == 1 ? QStringLiteral("Packages") : QStringLiteral("Releases"));
        b.setField(Bookmark::Published, now.addDays(-2 * i));
        store.addBookmark(b);
        store.setContent(b, QStringLiteral("<p>Short summary of article %1 with <b>rich</b> text.</p>").arg(i),
                         QStringLiteral("text/html"));
    }
    RSSWindow window(QStringLiteral("Latest &News"), QPixmap(), "LatestNewsWindow", nullptr, "$ide_latest_news_window",
                     {}, &store);
    window.resize(360, 420);
    window.show();
    savePicture(&window, QStringLiteral("news-by-date"));
    window.groupingSetting()->setValue(QStringLiteral("Grouped by feed"));
    savePicture(&window, QStringLiteral("news-by-feed"));
    EXPECT_GT(window.listView()->topLevelItemCount(), 0);
}

} // namespace
