// The header's painting and links, the page view's word highlighting, find and printing (page
// count against pdfinfo), and the contents window's topics and search, offscreen; every window
// is rendered to PNG in the build tree (ide/help/pictures) to be looked at.
#include "foundation/UserData.h"
#include "ide/editor/PrintInterface.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpHeader.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/HelpView.h"
#include "ide/help/model/HelpStore.h"
#include "properties/EnvironmentSettings.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Lets pending layout and paint events run before the grab, so the picture shows the finished
// widget. The returned image is in device pixels, which is why callers multiply widget coordinates
// by its device pixel ratio.
QImage render(QWidget *w, const QString &name, QSize size)
{
    w->resize(size);
    w->show();
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    const QString pictures = QStringLiteral(DRAVO_BINARY_DIR "/ide/help/pictures");
    QDir().mkpath(pictures);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QStringLiteral("@") + qEnvironmentVariable("QT_SCALE_FACTOR") : QString();
    EXPECT_TRUE(image.save(pictures + "/" + name + scale + ".png"));
    return image;
}

class HelpWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body but still run
        // TearDown().
        ASSERT_TRUE(dir.isValid());
        setRootUserDataDir(dir.filePath("user"));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
        // Built after the settings and the environment pointer are in place. The contents window
        // is then taken from its global into a smart pointer, so that TearDown() can delete it
        // ahead of the help system.
        helpSystem = new HelpSystem(nullptr);
        window.reset(helpContentsWindow);
        // A small tree: a book, three pages (the second with a section), an external site.
        HelpContents &c = helpSystem->store().contents();
        c.setRootDirectory(dir.path());
        book = c.create(nullptr, nullptr, "Manual", "", "");
        p1 = book->appendItem("Getting started", dir.filePath("p1.htm"), "");
        guide = book->appendItem("Guide", "", "");
        p2 = guide->appendItem("The C library", dir.filePath("p2.htm"), "");
        p2a = p2->appendItem("printf", dir.filePath("p2.htm") + "#printf", "");
        p3 = book->appendItem("Startup code", dir.filePath("p3.htm"), "");
        site = book->appendItem("Vendor site", "http://example.com/", "");
        site->setExternal(true);
        // Numbers the entries 1 to 7 in tree order. The package cache written by a later test uses
        // 900 and 901, clear of this range.
        int id = 1;
        for (HelpEntry *e : {book, p1, guide, p2, p2a, p3, site})
            e->setId(id++);
        writePage("p1.htm", "<html><head><title>Start</title></head><body><p>Install the tools. Printf is "
                            "documented later.</p></body></html>");
        QString long2 = "<html><head><title>Lib</title></head><body><h2><a name=\"printf\">printf</a></h2>";
        for (int i = 0; i < 40; ++i)
            long2 += "<p>Paragraph " + QString::number(i) + " uses printf and PRINTF and scanf.</p>";
        writePage("p2.htm", long2 + "</body></html>");
        writePage("p3.htm", "<p>startup</p>");
        HelpIndex &index = helpSystem->store().index();
        // The index is filled by hand and does not follow the page texts: printf has 3 hits on p2
        // and 1 on p1, scanf 1 on p2. The search tests rely on these numbers.
        for (int i = 0; i < 3; ++i)
            index.addWord("printf", p2);
        index.addWord("printf", p1);
        index.addWord("scanf", p2);
        // The tree was built straight in the store after the window was made, so the window has to
        // be told.
        window->contentsChanged();
        struct Host : HelpHost
        {
            QStringList *opened;
            // Records each requested URL instead of opening it; the tests read the last one to see
            // where navigation went.
            void linkClicked(const QString &url) override { opened->append(url); }
        };
        host = std::make_unique<Host>();
        // The pointer has no initial value, so it is set before helpHost makes the object
        // reachable. The downcast is valid because the line above created a Host.
        static_cast<Host *>(host.get())->opened = &opened;
        helpHost = host.get();
    }
    void TearDown() override
    {
        // Static, so that helpHost points to a living object after the test. It is swapped in
        // first because the current host may already be gone: the package test installs one that
        // is local to its body.
        static HelpHost none;
        helpHost = &none;
        // Takes things down in the reverse order of SetUp(): window, help system, settings. The
        // environment pointer is cleared before the object it points to is destroyed.
        window.reset();
        delete helpSystem;
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
    }
    void writePage(const QString &name, const QString &text)
    {
        QFile f(dir.filePath(name));
        // The assertion returns from this helper only; the caller carries on, with the failure
        // recorded. The file is flushed and closed when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
    std::unique_ptr<HelpContentsWindow> window;
    std::unique_ptr<HelpHost> host;
    QStringList opened;
    // Bare pointers to entries of the help system's contents, not to be used after TearDown() has
    // deleted it.
    HelpEntry *book, *p1, *guide, *p2, *p2a, *p3, *site;
};

TEST_F(HelpWindows, HeaderPaintsBreadcrumbTitleAndRule)
{
    HelpHeader header;
    header.setTitle("The C library");
    // A flat list of title and URL pairs, from the outermost entry to the page itself. Three pairs
    // give two links, since the last pair is the current page.
    header.setPath({"Manual", "m.htm", "Guide", "", "The C library", "p2.htm"});
    const QImage image = render(&header, "help-header", QSize(420, header.height()));
    const QFontMetrics lm(header.linkFont()), tm(header.titleFont());
    EXPECT_EQ(header.height(), tm.lineSpacing() + lm.lineSpacing() + 20);
    ASSERT_EQ(header.linkRects().size(), 2);
    EXPECT_EQ(header.linkRects()[0], QRect(10, 5, lm.horizontalAdvance("Manual"), lm.lineSpacing()));
    // The second link starts after the left margin of 10, the first title and the separator, each
    // measured in the link font.
    EXPECT_EQ(header.linkRects()[1].left(), 10 + lm.horizontalAdvance("Manual") + lm.horizontalAdvance(" > "));
    const qreal dpr = image.devicePixelRatio();
    // Takes widget coordinates and reads the matching device pixel: at a ratio of 2, x = 3 reads
    // column 6. Going through rgb() cuts both sides of a comparison to opaque 8-bit channels, as
    // QColor would otherwise also compare alpha and finer channel values.
    auto at = [&](int x, int y) { return QColor(image.pixelColor(int(x * dpr), int(y * dpr)).rgb()); };
    auto rgb = [](QColor c) { return QColor(c.rgb()); };
    // The bottom rule in the mid colour across the whole width.
    EXPECT_EQ(at(3, header.height() - 1), rgb(header.palette().color(QPalette::Mid)));
    EXPECT_EQ(at(417, header.height() - 1), rgb(header.palette().color(QPalette::Mid)));
    // Link text in the shadow colour, title text in the window text colour, background base:
    // the strongest ink in each place is within anti-aliasing distance of its colour.
    auto hasColour = [&](QRect r, QColor c) {
        const QColor base = header.palette().color(QPalette::Base);
        int best = 1 << 30;
        QColor ink;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = at(x, y);
                const int d = std::abs(p.red() - base.red()) + std::abs(p.green() - base.green()) + std::abs(p.blue() - base.blue());
                // Looks for the pixel farthest from the background by keeping the smallest negated
                // distance. On white, a grey of 155 in each channel has distance 300 and is stored
                // as -300, which beats -100 from a paler edge pixel. The first pixel always wins
                // against the start value, so ink is set for any non-empty rectangle.
                if (-d < best) {
                    best = -d;
                    ink = p;
                }
            }
        // Anti-aliased strokes may never reach the full colour, so a summed channel difference
        // below 60 counts as a match.
        return std::abs(ink.red() - c.red()) + std::abs(ink.green() - c.green()) + std::abs(ink.blue() - c.blue()) < 60;
    };
    EXPECT_TRUE(hasColour(header.linkRects()[0], header.palette().color(QPalette::Shadow)));
    EXPECT_FALSE(hasColour(header.linkRects()[0], HelpHeader::hoverColor()));
    EXPECT_TRUE(hasColour(QRect(10, lm.lineSpacing() + 10, 100, tm.lineSpacing()), header.palette().color(QPalette::WindowText)));
    EXPECT_EQ(at(300, 5), rgb(header.palette().color(QPalette::Base)));

    // Hover: the link turns blue; the empty-URL link cannot be hovered; the same path twice
    // changes nothing.
    QSignalSpy highlighted(&header, &HelpHeader::linkHighlighted);
    QSignalSpy clicked(&header, &HelpHeader::linkClicked);
    QTest::mouseMove(&header, header.linkRects()[0].center());
    // Sent straight to the header so that a move surely arrives. The count has to be 1 even if
    // mouseMove() delivered one too, because moving within the same link must not signal again.
    QMouseEvent move(QEvent::MouseMove, header.linkRects()[0].center(), header.mapToGlobal(header.linkRects()[0].center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&header, &move);
    ASSERT_EQ(highlighted.count(), 1);
    EXPECT_EQ(highlighted.at(0).at(0).toString(), QStringLiteral("m.htm"));
    const QImage hovered = render(&header, "help-header-hover", QSize(420, header.height()));
    // Compares only the first link's rectangle, scaled to device pixels, with the picture taken
    // before the hover.
    EXPECT_TRUE(hovered.copy(QRect(header.linkRects()[0].topLeft() * dpr, header.linkRects()[0].size() * dpr)) !=
                image.copy(QRect(header.linkRects()[0].topLeft() * dpr, header.linkRects()[0].size() * dpr)));
    bool blue = false;
    // Runs over device pixels directly, hence no scaling of x and y, only of the right limit.
    for (int y = 0; y < hovered.height(); ++y)
        for (int x = 0; x < int(header.linkRects()[0].right() * dpr); ++x)
            blue = blue || QColor(hovered.pixelColor(x, y).rgb()) == HelpHeader::hoverColor();
    EXPECT_TRUE(blue); // the underline is drawn solid in the link colour
    // Only the left button follows a link: the right click leaves the count at 0, so the 1 below
    // belongs to the left click.
    QTest::mouseClick(&header, Qt::RightButton, {}, header.linkRects()[0].center());
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&header, Qt::LeftButton, {}, header.linkRects()[0].center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("m.htm"));
    QMouseEvent onEmpty(QEvent::MouseMove, header.linkRects()[1].center(), header.mapToGlobal(header.linkRects()[1].center()),
                        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&header, &onEmpty);
    EXPECT_EQ(header.hoveredLink(), -1);
    // Leaving a link for a place that cannot be hovered is announced with an empty string, which
    // tells listeners that no link is highlighted any more.
    EXPECT_EQ(highlighted.last().at(0).toString(), QString());

    // One pair becomes that pair twice: one link to the page itself.
    header.setPath({"Only", "o.htm"});
    EXPECT_EQ(header.path(), QStringList({"Only", "o.htm", "Only", "o.htm"}));
    EXPECT_EQ(header.linkRects().size(), 1);
}

TEST_F(HelpWindows, ViewShowsPagesHighlightsFindsAndPrints)
{
    HelpView view;
    view.resize(600, 400);
    view.setSource(dir.filePath("p2.htm"));
    EXPECT_EQ(view.url(), dir.filePath("p2.htm"));
    EXPECT_TRUE(view.helpHeader()->isVisibleTo(&view));
    // The view's title comes from the page's own title element, while the breadcrumb comes from
    // the contents, where the same page is called The C library.
    EXPECT_EQ(view.title(), QStringLiteral("Lib"));
    EXPECT_EQ(view.helpHeader()->path(), helpContentsWindow->path(p2));
    render(&view, "help-view", QSize(600, 400));

    view.findWords({"printf"}, true);
    // Matching case finds the heading and one lower-case printf in each of the 40 paragraphs: 1 +
    // 40 = 41. Ignoring case adds the 40 upper-case ones, which makes 81.
    EXPECT_EQ(view.page()->selectionCount(), 41);
    view.findWords({"printf"}, false);
    EXPECT_EQ(view.page()->selectionCount(), 81);
    // The hit cursor goes round: after the last hit, the first one.
    const int first = view.page()->textCursor().position();
    // 81 steps over 81 hits are exactly one lap; with a hit skipped or visited twice the cursor
    // would stop somewhere else.
    for (int i = 0; i < 81; ++i)
        view.findNextWord();
    EXPECT_EQ(view.page()->textCursor().position(), first);
    const QImage highlighted = render(&view, "help-view-highlights", QSize(600, 400));
    bool blue = false;
    for (int y = 0; y < highlighted.height() && !blue; ++y)
        for (int x = 0; x < highlighted.width() && !blue; ++x)
            blue = highlighted.pixelColor(x, y) == HTMLView::selectionColor();
    EXPECT_TRUE(blue);

    // Find wraps through the page and fails after one full pass.
    QTextCursor c(view.page()->document()->lastBlock());
    // Paragraph 39 is the last block, so with the cursor at its end the forward search can reach
    // the match only by starting again at the top.
    c.movePosition(QTextCursor::EndOfBlock);
    view.page()->setTextCursor(c);
    QRegularExpression re("Paragraph 39");
    EXPECT_TRUE(view.page()->find(re, false, true));
    EXPECT_EQ(view.page()->selectionCount(), 1);
    QRegularExpression none("nowhere");
    EXPECT_FALSE(view.page()->find(none, false, false));
    // The word boundary keeps Paragraph 30 to 39 from matching, which leaves one place for the
    // backward search to find.
    QRegularExpression back("Paragraph 3\\b");
    EXPECT_TRUE(view.page()->find(back, true, false));

    // A page outside the contents hides the header; ready-made text keeps no URL.
    view.setSource(dir.filePath("p3.htm"));
    EXPECT_FALSE(view.helpHeader()->isVisibleTo(&view));
    view.setContent("<p>generated</p>", "Preview", "");
    EXPECT_EQ(view.url(), QString());
    EXPECT_TRUE(view.helpHeader()->isVisibleTo(&view));
    // An empty path is doubled like any single pair, which gives four empty strings; the title
    // Preview does not enter it.
    EXPECT_EQ(view.helpHeader()->path(), QStringList({"", "", "", ""}));

    // Text sizes.
    const int sizes[] = {6, 7, 8, 10, 12};
    for (int i = 0; i < 5; ++i) {
        // The argument is an index from 0 to 4, whereas helpTextSize() returns the size itself, so
        // index 3 reads back as 10.
        view.setHelpTextSize(i);
        EXPECT_EQ(view.helpTextSize(), sizes[i]);
    }

    // The dock window of the view.
    HelpBrowser browser(nullptr);
    EXPECT_EQ(browser.dockSite("Standard"), QStringLiteral("DockEditLeft"));
    browser.helpView()->setSource(dir.filePath("p1.htm"), "Getting started");
    render(&browser, "help-browser", QSize(500, 300));
    // The header shows the title handed to setSource(), although the page's own title element says
    // Start.
    EXPECT_EQ(browser.helpView()->helpHeader()->title(), QStringLiteral("Getting started"));

    // Printing: the page count the view reports equals the pages pdfinfo reads.
    view.setSource(dir.filePath("p2.htm"));
    // Prints with the smallest and the largest text size, 6 and 12, so the page count is checked
    // against two different layouts.
    for (int size : {0, 4}) {
        view.setHelpTextSize(size);
        const QString pdf = dir.filePath(QStringLiteral("p2-%1.pdf").arg(size));
        QString error;
        const int pages = printToPdf(view, pdf, &error);
        ASSERT_GT(pages, 0) << error.toStdString();
        EXPECT_EQ(view.totalPages(), pages);
        QProcess info;
        info.start("pdfinfo", {pdf});
        // A pdfinfo that cannot be started, or runs for more than a minute, ends the test here.
        ASSERT_TRUE(info.waitForFinished(60000));
        ASSERT_EQ(info.exitCode(), 0) << "pdfinfo is missing or failed (scripts/install-deps)";
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), pages) << size;
    }
}

TEST_F(HelpWindows, ContentsWindowTopicsSearchAndSync)
{
    render(window.get(), "help-contents", QSize(300, 360));
    ContentsListView *view = window->contentsView();
    // Next and previous topic skip the book without a page.
    view->setCurrentEntry(p1);
    // Called by hand so that the state of the actions belongs to the entry just made current.
    window->updateActions();
    EXPECT_TRUE(window->nextAction()->isEnabled());
    window->nextTopic();
    EXPECT_EQ(view->currentEntry(), p2);
    EXPECT_EQ(opened.last(), p2->url(true));
    window->previousTopic();
    EXPECT_EQ(view->currentEntry(), p1);
    view->setCurrentEntry(site);
    view->clearSelection();
    view->itemOf(site)->setSelected(true);
    window->updateActions();
    // The site is the last entry of the tree, so there is no next topic.
    EXPECT_FALSE(window->nextAction()->isEnabled());
    // External entries open on a double click only.
    const int before = opened.size();
    window->contentsClicked(view->itemOf(site));
    EXPECT_EQ(opened.size(), before);
    window->contentsDoubleClicked(view->itemOf(site));
    EXPECT_EQ(opened.last(), QStringLiteral("http://example.com/"));

    // Typing does not search; Return does; clearing brings the contents back.
    window->searchBox()->lineEdit()->setText("PRINTF scanf");
    EXPECT_EQ(window->stack()->currentWidget(), view);
    window->doSearch();
    ASSERT_EQ(window->stack()->currentWidget(), window->searchList());
    ASSERT_EQ(window->searchList()->topLevelItemCount(), 2);
    EXPECT_EQ(window->searchList()->topLevelItem(0)->text(0), QStringLiteral("The C library"));
    // The third column holds the summed hits of both words: 3 for printf and 1 for scanf on p2
    // make 4. p1 has a single hit and comes second, and the upper-case PRINTF finds the lower-case
    // word.
    EXPECT_EQ(window->searchList()->topLevelItem(0)->text(2), QStringLiteral("4"));
    render(window.get(), "help-contents-results", QSize(300, 360));
    window->nextTopic();
    // With the results in front, the next topic is the next result. The contents could not have
    // led to p1, as the site is current there and nothing follows it.
    EXPECT_EQ(opened.last(), p1->url(true));
    window->searchBox()->lineEdit()->setText("missing");
    window->doSearch();
    EXPECT_EQ(window->searchList()->topLevelItemCount(), 0);
    render(window.get(), "help-contents-no-results", QSize(300, 360));
    // Blanks alone count as an empty search.
    window->searchBox()->lineEdit()->setText("  ");
    EXPECT_EQ(window->stack()->currentWidget(), view);

    // Keyword help opens the page with most hits.
    window->showHelpOnKeyword("  printf ");
    // The blanks around the keyword are dropped, and p2 with 3 hits wins over p1 with 1.
    EXPECT_EQ(opened.last(), p2->url(true));
    // Sync: a page with an anchor that is not in the contents selects the page.
    EXPECT_EQ(window->syncContents(p3->url(true) + "#x"), p3);
    EXPECT_EQ(view->currentEntry(), p3);
    // A page that is not in the contents yields null instead of a near match.
    EXPECT_EQ(window->syncContents(dir.filePath("elsewhere.htm")), nullptr);
    EXPECT_EQ(window->dockSite("Debug"), QStringLiteral("DockRightTop"));
    EXPECT_EQ(window->dockSite("Help"), QStringLiteral("*DockRightTop"));

    // The global find: title matches of the contents, then the index.
    const QList<HelpSpotlightHit> hits = window->spotlightFind("STARTUP");
    // Only a lower limit, since the index may add hits after the title match; the order puts the
    // contents first.
    ASSERT_GE(hits.size(), 1);
    EXPECT_EQ(hits[0].bookmark.channel(), QStringLiteral("Contents"));
    EXPECT_EQ(hits[0].bookmark.title(), QStringLiteral("Startup code"));
    const QList<HelpSpotlightHit> index = window->spotlightFind("pri");
    ASSERT_EQ(index.size(), 3); // "printf" of the contents, then the two pages of the word
    EXPECT_EQ(index[1].bookmark.channel(), QStringLiteral("Index"));

    // A title matches when the lower-case title holds the lower-case text, beyond ASCII too.
    const QStringList titles = {"Stra\u00dfe und Weg", "\u0130stanbul notes", "\u212Aelvin scale", "\u017Ftream", "Plain ASCII Title",
                                "kelvin and stream"};
    // All titles share one file, and the anchors t0 to t5 make their URLs distinct, so a wrong
    // match shows which title caused it.
    for (int i = 0; i < titles.size(); ++i)
        book->appendItem(titles.at(i), dir.filePath("p1.htm") + "#t" + QString::number(i), "");
    window->contentsChanged();
    for (const QString key : {"STRASSE", "stra\u00dfe", "STRA\u00dfE", "\u0130stanbul", "istanbul", "KELVIN", "\u212Aelvin",
                              "stream", "\u017Ftream", "ascii t", "TITLE", "", "e"}) {
        // Builds the expected list from the plain rule in tree order, so the order of the hits is
        // checked too. The Kelvin sign lower-cases to k, so KELVIN finds two titles. The sharp s
        // does not become ss, so STRASSE finds none, and the long s stays as it is, so stream
        // misses that title. An empty key matches each title, which leaves the entries that have a
        // URL.
        QStringList expected, got;
        for (HelpEntry *e : helpSystem->store().contents().preorder())
            if (e->title().toLower().contains(key.toLower()) && !e->url(true).isEmpty())
                expected << e->url(true);
        for (const HelpSpotlightHit &h : window->spotlightFind(key))
            if (h.bookmark.channel() == QStringLiteral("Contents"))
                got << h.bookmark.url();
        EXPECT_EQ(got, expected) << key.toStdString();
    }
}

TEST_F(HelpWindows, PackageDocumentationEntries)
{
    struct Packages : HelpHost
    {
        QList<Bookmark> docs;
        QList<Bookmark> packageDocuments() override { return docs; }
    } packages;
    // The tags hold the package's id and its title with a semicolon between them: pkgA ends up in
    // the category's URL, Package A names the package.
    auto doc = [](const QString &url, const QString &title, const QString &category, const QString &tags) {
        Bookmark b(url, -1, -1, title);
        b.setField(Bookmark::Category, category);
        b.setInternalTags(tags);
        return b;
    };
    // Package A brings an index cache too: a root entry with one page and one word.
    {
        // The block closes the file before populatePackages() reads it.
        QFile f(dir.filePath("pkga.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        // The stream version decides how strings and numbers are encoded, so writer and reader
        // have to agree on it.
        out.setVersion(QDataStream::Qt_3_3);
        // 901 is written once with the Timers page and again with the word, which ties prescaler
        // to that page; the closing 3 comes back as its hit count.
        out << qint32(0) << qint32(1) << QString("Package A help") << QString() << qint32(900)
            << qint32(0) << QString("Timers") << QString("timers.htm") << qint32(901)
            << qint32(1) << QString("prescaler") << qint32(1) << qint32(901) << qint32(3);
    }
    // Taken before the packages are read, so the later check counts only what the cache adds.
    const int wordsBefore = helpSystem->store().index().size();
    // The internal document is read as a cache and gets no page of its own, so package A's
    // category lists just the guide and the notes. The two A pages are not adjacent here, yet end
    // up together.
    packages.docs = {doc(dir.filePath("pkga.bin"), "cache", "(Internal)", "pkgA;Package A"),
                     doc(dir.filePath("a.htm"), "A guide", "Package Documentation", "pkgA;Package A"),
                     doc(dir.filePath("b.htm"), "B guide", "Package Documentation", "pkgB;Package B"),
                     doc(dir.filePath("a2.htm"), "A notes", "Package Documentation", "pkgA;Package A")};
    helpHost = &packages;
    window->populatePackages();
    window->populatePackages(); // reused, not doubled
    HelpContents &c = helpSystem->store().contents();
    // Support Packages and the Manual from SetUp(): the second call has not added another root.
    ASSERT_EQ(c.topLevelCount(), 2);
    HelpEntry *root = c.topLevel(0);
    EXPECT_EQ(root->title(), QStringLiteral("Support Packages"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->title(), QStringLiteral("Package B")); // packages in reverse order
    HelpEntry *a = root->child(1);
    // The category goes first, before the cache's root entry that was read earlier.
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->url(), QStringLiteral("dynamic://packages/docs/pkgA"));
    // Packages come in reverse, but the pages inside a category keep the order in which the host
    // lists them.
    ASSERT_EQ(a->child(0)->childCount(), 2);
    EXPECT_EQ(a->child(0)->child(0)->title(), QStringLiteral("A guide"));
    EXPECT_EQ(a->child(0)->child(1)->title(), QStringLiteral("A notes"));
    EXPECT_EQ(a->child(1)->title(), QStringLiteral("Package A help"));
    // Reading the package caches again replaces their words instead of adding them twice, and
    // the word finds the package's page.
    EXPECT_EQ(helpSystem->store().index().size(), wordsBefore + 1);
    const auto rows = helpSystem->store().index().search("prescaler");
    ASSERT_EQ(rows.size(), 1);
    // The cache names the page by a relative URL, timers.htm; the search returns it as a full
    // path.
    EXPECT_EQ(rows[0].url, dir.filePath("timers.htm"));
    // Still 3 after two readings; adding the words again would have given 6.
    EXPECT_EQ(rows[0].hits, QStringLiteral("3"));
    render(window.get(), "help-contents-packages", QSize(300, 360));
}

} // namespace
