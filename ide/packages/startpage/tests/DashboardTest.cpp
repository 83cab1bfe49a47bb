// The start page over a package system and histories held in memory: what each pane shows for
// the package states, project history, pinned links and news; the widget sizes and colours,
// probed in painted pictures; and the pages rendered to PNG in the build tree.
#include "foundation/Bookmark.h"
#include "foundation/MacroSystem.h"
#include "foundation/QAzDate.h"
#include "foundation/TextUtils.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ui/toolkit/widgets/LinkButton.h"
#include "tests/common/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Sits in the global namespace beside QString, where GoogleTest finds it by argument-dependent
// lookup. A failed comparison then prints the quoted text; inside the anonymous namespace below,
// the lookup would miss it.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Creates missing parent directories and replaces an existing file. The ASSERT returns from this
// helper alone, so after a failed open the calling test runs on with the failure recorded. The
// file is flushed and closed when the local QFile goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void save(QWidget *w, const QString &name)
{
    EXPECT_TRUE(dravo::test::savePicture(w, QStringLiteral(DRAVO_BINARY_DIR "/ide/packages/pictures"), name));
}

// Stands in for the main window. It hands out histories it does not own and notes each command as
// text, so that a test can compare the calls and their arguments in one step.
class Host : public DashboardHost
{
public:
    HistoryManager *projectHistory() const override { return projects; }
    HistoryManager *favoritesHistory() const override { return favorites; }
    HistoryManager *rssHistory() const override { return news; }
    HistoryManager *packageHistory() const override { return packages; }
    void installPackages() override { calls << QStringLiteral("installPackages"); }
    void updatePackage(const QString &name) override { calls << QStringLiteral("updatePackage ") + name; }
    void managePackages() override { calls << QStringLiteral("managePackages"); }
    HistoryManager *projects = nullptr, *favorites = nullptr, *news = nullptr, *packages = nullptr;
    QStringList calls;
};

// Gives each test its own temporary directory, package system and histories. The page is the last
// member and so the first to be destroyed, before the objects it displays.
class StartPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These globals and the host have to be in place before make(), because the page takes its
        // data from them. They point into the fixture, so they are valid only until TearDown.
        macroSystem = &macros;
        packageSystem = &system;
        host.projects = &projects;
        host.favorites = &favorites;
        host.news = &news;
        host.packages = &packageDocs;
        setDashboardHost(&host);
    }
    void TearDown() override
    {
        // The page goes first, while the host and the package system it was built on can still be
        // reached. Clearing the pointers afterwards keeps the next test from finding addresses
        // inside a destroyed fixture.
        page.reset();
        setDashboardHost(nullptr);
        packageSystem = nullptr;
        macroSystem = nullptr;
    }
    // Writes the available list, one file for each installed package and an index that includes
    // those files. Two installed packages give i0_package.xml and i1_package.xml. A later call
    // with fewer packages leaves the surplus files on disk, but the new index no longer names
    // them.
    void packages(const QString &available, const QStringList &installed)
    {
        const QString dir = work.filePath(QStringLiteral("pkg/packages"));
        write(dir + QStringLiteral("/available_packages.xml"), ("<packages>" + available + "</packages>").toUtf8());
        QString includes;
        for (int i = 0; i < installed.size(); ++i) {
            write(dir + QStringLiteral("/i%1_package.xml").arg(i), installed[i].toUtf8());
            includes += QStringLiteral("<include filename='i%1_package.xml'/>").arg(i);
        }
        write(dir + QStringLiteral("/installed_packages.xml"), ("<packages>" + includes + "</packages>").toUtf8());
        // Comes last, so that both lists are on disk by the time the package system is given the
        // directory.
        system.setPackageDirectory(work.filePath(QStringLiteral("pkg")));
    }
    void make()
    {
        // The new page is constructed before the assignment destroys the previous one, so in a
        // test that calls make() repeatedly two pages exist for a moment. Pointers to widgets of
        // the earlier page are invalid afterwards.
        page = std::make_unique<Dashboard>(QStringLiteral("Dashboard"), QPixmap(), QStringLiteral("Dashboard"), nullptr,
                                           QStringLiteral("$ide_dashboard_window"));
        page->resize(900, 700);
        page->show();
        // Delivers the pending show and layout events, so that the checks and the saved pictures
        // see a page that is laid out.
        QApplication::processEvents();
    }
    // The texts of a pane's buttons, links and titles, in the order they were made.
    static QStringList texts(DashboardPane *pane)
    {
        // Walks the whole subtree and tests each widget's type in turn; titles without text are
        // left out. Tool buttons get square brackets, so "[Install]" is a button where "A" is a
        // label. Visibility is not considered: the heading of a hidden panel is listed too.
        QStringList out;
        for (QWidget *w : pane->content->findChildren<QWidget *>()) {
            if (auto *b = dynamic_cast<PackageUpdateButton *>(w))
                out << b->text;
            else if (auto *l = dynamic_cast<PlainLinkButton *>(w))
                out << l->linkText();
            else if (auto *t = dynamic_cast<TitleLabel *>(w); t && !t->text().isEmpty())
                out << t->text() + (t->auxText().isEmpty() ? QString() : QLatin1Char(' ') + t->auxText());
            else if (auto *o = dynamic_cast<OmbrelToolButton *>(w))
                out << QStringLiteral("[") + o->text() + QStringLiteral("]");
        }
        return out;
    }
    // The links of a pane (the link class has no meta-object of its own: found by type).
    static QList<LinkButton *> linkButtons(DashboardPane *pane)
    {
        QList<LinkButton *> out;
        for (QToolButton *b : pane->content->findChildren<QToolButton *>())
            if (auto *l = dynamic_cast<LinkButton *>(b))
                out << l;
        return out;
    }
    // The caller names the date field because the panes sort by different ones: the project tests
    // fill LastVisited, the news test Published.
    static Bookmark record(const QString &url, const QString &title, int field, const QDateTime &when)
    {
        Bookmark b(url, -1, -1, title);
        b.setField(field, when);
        return b;
    }

    QTemporaryDir work;
    MacroSystem macros;
    PackageSystem system;
    HistoryManager projects{QString(), HistoryManager::UrlModel};
    HistoryManager favorites{QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords};
    HistoryManager news{QString(), HistoryManager::UrlAndTitleModel};
    HistoryManager packageDocs{QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords};
    Host host;
    std::unique_ptr<Dashboard> page;
};

// Compares the available with the installed versions in four combinations. Package a installed at
// 1 and offered at 2 gives the row "A" with an Install button; at equal versions the pane says
// that everything is up to date. "Install all updates" is expected with two updates, not with one.
TEST_F(StartPage, PackageStates)
{
    const QString em = emdash();
    const struct
    {
        const char *name;
        QString available;
        QStringList installed;
        bool tasksShown;
        QStringList updates;
    } cases[] = {
        {"nothing installed", "<package name='a' version='1' title='A'/>", {}, true,
         {"Packages", "No target support packages installed", "[Check Now]", "Manage packages"}},
        {"up to date", "<package name='a' version='1' title='A'/>", {"<package name='a' version='1' title='A'/>"}, false,
         {"Packages", "All installed packages are up to date", "[Check Now]", "Manage packages"}},
        {"one update", "<package name='a' version='2' title='A'/>", {"<package name='a' version='1' title='A'/>"}, false,
         {"Packages", "A", "[Install]", "[Check Now]", "Manage packages"}},
        {"two updates", "<package name='a' version='2' title='A'/><package name='b' version='3' title='B'/>",
         {"<package name='a' version='1' title='A'/>", "<package name='b' version='1' title='B'/>"}, false,
         {"Packages", "A", "[Install]", "B", "[Install]", "[Check Now]", "Install all updates", "Manage packages"}},
    };
    // Each round rewrites the same package directory and builds a new page. The checks after the
    // loop work on the page of the last case, so the case with two updates must stay at the end of
    // the table.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        packages(c.available, c.installed);
        make();
        // isHidden() reports the pane's own state and not that of its parents, so the result does
        // not depend on whether the window is really on screen.
        EXPECT_EQ(!page->tasksPane->isHidden(), c.tasksShown);
        if (c.tasksShown) {
            EXPECT_EQ(texts(page->tasksPane),
                      (QStringList{"Installation and Setup",
                                   "No target support packages installed " + em + " Click to install"}));
        }
        EXPECT_EQ(texts(page->updatesPane), c.updates);
        // Spaces become hyphens for the file name: "two updates" is saved as
        // dashboard-two-updates.
        save(page.get(), QStringLiteral("dashboard-") + QString::fromLatin1(c.name).replace(' ', '-'));
    }
    // The Install button of an update asks the main window to update that package.
    const auto buttons = page->updatesPane->content->findChildren<InstallButton *>();
    // Fatal, because the next line indexes the list. The buttons come in the order of the rows, A
    // before B, so index 1 belongs to package b.
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    // Comparing the whole list also shows that building the four pages ran no host command by
    // itself.
    EXPECT_EQ(host.calls, QStringList{"updatePackage b"});

    // The release notice goes above the package rows, so the first three texts are enough to check
    // it; the rows of the last case still follow.
    page->newReleaseReady(QStringLiteral("https://example.org/release"));
    EXPECT_EQ(texts(page->updatesPane).mid(0, 3), (QStringList{"DravoWorks", "New DravoWorks release available", "Packages"}));
    // The spy records only what is emitted after its construction, so it has to exist before the
    // click. The release link leaves the page as a signal and not as a host command.
    QSignalSpy links(page.get(), &Dashboard::linkClicked);
    page->releaseButton->click();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), QStringLiteral("https://example.org/release"));
}

// Follows the projects pane through its states: grouped by age, a group opened late, a project
// pinned and the history emptied.
TEST_F(StartPage, ProjectsByAgeAndPinned)
{
    packages(QString(), {});
    // One time stamp serves all three records, so their distances are exact: Alpha now, Beta a
    // minute earlier, Gamma 21 days back. Two fall under today's heading and one under an older
    // one.
    const QDateTime now = QDateTime::currentDateTime();
    projects.addBookmark(record("/p/a.wzp", "Alpha", Bookmark::LastVisited, now));
    projects.addBookmark(record("/p/b.wzp", "Beta", Bookmark::LastVisited, now.addSecs(-60)));
    projects.addBookmark(record("/p/c.wzp", "Gamma", Bookmark::LastVisited, now.addDays(-21)));
    // Two documents of the same package, a project and a web page. The expected list counts one
    // example project, so the .htm entry must not appear there.
    packageDocs.addBookmark(Bookmark(QStringLiteral("/pk/s.wzp"), -1, -1, QStringLiteral("Board Samples")));
    packageDocs.addBookmark(Bookmark(QStringLiteral("/pk/s.htm"), -1, -1, QStringLiteral("Board Samples page")));
    make();
    // The heading of the older group depends on the day of the run, so the expected text comes
    // from the same function instead of being written out.
    const QString old = QTx::coarseDate(now.addDays(-21).date());
    // "Pinned Projects" is expected although its panel is hidden, since texts() ignores
    // visibility. Gamma is absent although its group counts (1), because that group is closed and
    // has no links yet.
    EXPECT_EQ(texts(page->projectsPane),
              (QStringList{"Open an existing project", "Create a new project", "Pinned Projects", "Today (2)", "Alpha",
                           "Beta", old + " (1)", "Example Projects (1)", "Board Samples", "Manage projects",
                           "[Clear List]"}));
    // Direct children only, so that a panel nested in another cannot shift the indices: 0 is the
    // pinned panel, 1 today's group, 2 the group of Gamma.
    const auto panels = page->projectsPane->content->findChildren<DisclosurePanel *>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(panels.size(), 3);
    EXPECT_TRUE(panels[0]->isHidden()) << "no pinned project";
    EXPECT_FALSE(panels[1]->titleWidget()->isConcealed()) << "the first group is open";
    // A closed group makes its links when it is first opened.
    EXPECT_TRUE(panels[2]->titleWidget()->isConcealed());
    panels[2]->titleWidget()->reveal();
    EXPECT_TRUE(texts(page->projectsPane).contains(QStringLiteral("Gamma")));
    // Closing and opening again must reuse the links made the first time; making them on each
    // opening would list Gamma twice.
    panels[2]->titleWidget()->conceal();
    panels[2]->titleWidget()->reveal();
    EXPECT_EQ(texts(page->projectsPane).count(QStringLiteral("Gamma")), 1) << "made once";

    // Whichever project comes first will do, as the check below compares with star.title() and not
    // with a fixed name.
    Bookmark star = projects.history(Bookmark::Title, 1).first();
    projects.setPinned(star, true);
    EXPECT_FALSE(panels.isEmpty());
    // Looked up again after the change: a rebuild takes the old panels out of the pane, so the
    // pointers in the earlier list must not be followed any more.
    const auto again = page->projectsPane->content->findChildren<DisclosurePanel *>(Qt::FindDirectChildrenOnly);
    EXPECT_FALSE(again[0]->isHidden()) << "a pinned project shows its panel";
    EXPECT_EQ(texts(page->projectsPane).mid(2, 2), (QStringList{"Pinned Projects", star.title()}));

    // With no records left the pane offers a link to open a project in place of the groups.
    projects.clear();
    EXPECT_TRUE(texts(page->projectsPane).contains(QStringLiteral("No history ") + emdash() +
                                                   QStringLiteral(" Click to open project")));
}

// A link whose command rebuilds its own pane (a solution opened from "Open an existing project"
// is recorded in the history the page lists) outlives its click: the pane's widgets it replaces
// are deleted once the event loop is back, never inside the click.
TEST_F(StartPage, ALinkThatRebuildsItsPaneOutlivesItsClick)
{
    // A host whose command changes the history while the click is still being handled, which makes
    // the pane replace the very link that was clicked.
    class Opening : public Host
    {
    public:
        void openSolution() override
        {
            projects->visited(Bookmark(QStringLiteral("/p/opened.wzp"), -1, -1, QStringLiteral("Opened")));
        }
    } opening;
    // The derived host starts with null histories, so it needs the fixture's four before the page
    // is made over it.
    opening.projects = &projects;
    opening.favorites = &favorites;
    opening.news = &news;
    opening.packages = &packageDocs;
    setDashboardHost(&opening);
    make();
    PlainLinkButton *open = nullptr;
    for (QToolButton *b : page->projectsPane->content->findChildren<QToolButton *>())
        if (auto *l = dynamic_cast<PlainLinkButton *>(b); l && l->linkText() == QStringLiteral("Open an existing project"))
            open = l;
    ASSERT_NE(open, nullptr);
    // QPointer turns null when its object is destroyed, so it can be asked about the link after
    // the rebuild without touching freed memory.
    QPointer<PlainLinkButton> clicked(open);
    // Returns after press and release have been handled, so the command has run and the pane is
    // rebuilt by the next line.
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    EXPECT_FALSE(clicked.isNull()) << "deleted inside its own click";
    EXPECT_TRUE(texts(page->projectsPane).contains(QStringLiteral("Opened")));
    EXPECT_FALSE(page->projectsPane->content->isAncestorOf(clicked));
    // No event loop is running in the test body, so the deferred deletions would stay pending;
    // this delivers them explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull());
    // The local host is about to go out of scope, so the page must be given the fixture's host
    // again first.
    setDashboardHost(&host);
}

TEST_F(StartPage, NewsTitlesAndLimits)
{
    // Each row gives a title, the text left once the tag is taken out, and the badge made of the
    // tag. "[fatal]" is recognised in the middle too and leaves a single space behind. "[is now
    // completed]" followed by a blank stays in the title, so that tag counts at the very end only.
    const struct
    {
        const char *title;
        const char *shown;
        const char *badge;
    } rules[] = {
        {"Crash [fatal]", "Crash", "FATAL"},
        {"A [fatal] in the middle", "A in the middle", "FATAL"},
        {"Job [is now completed]", "Job", "COMPLETED"},
        {"Job [is now completed] ", "Job [is now completed] ", ""},
        {"Doc [updated]", "Doc", "UPDATED"},
        {"Plain", "Plain", ""},
    };
    for (const auto &r : rules) {
        QString badge;
        // An output the call requires; its value is not checked here.
        int gradient = 0;
        EXPECT_EQ(Dashboard::newsTitle(QString::fromLatin1(r.title), &badge, &gradient), QString::fromLatin1(r.shown));
        EXPECT_EQ(badge, QString::fromLatin1(r.badge));
    }

    packages(QString(), {});
    const QDateTime now = QDateTime::currentDateTime();
    // Twelve items, each a minute older than the one before, so item 0 is the newest and the list
    // has two more than the pane shows.
    for (int i = 0; i < 12; ++i) {
        Bookmark b = record(QStringLiteral("https://news/%1").arg(i), QStringLiteral("Item %1").arg(i), Bookmark::Published,
                            now.addSecs(-60 * i));
        news.addBookmark(b);
        // Item 1 gets markup without text, to show that an empty body takes up no block but still
        // counts among the items that may show one.
        news.setContent(b, i == 1 ? QStringLiteral("<p></p>") : QStringLiteral("<p>Body %1</p>").arg(i), QStringLiteral("html"));
    }
    make();
    QStringList shown;
    for (LinkButton *l : linkButtons(page->newsPane))
        shown << l->linkText();
    const auto links = linkButtons(page->newsPane);
    EXPECT_EQ(links.size(), 10) << shown.join(QLatin1Char(',')).toStdString();
    QStringList bodies;
    // Filtered by the start of the text, so that other text blocks in the pane do not count. Item
    // 3 has a body as well, and its absence shows that bodies stop after the third item.
    for (TextBlock *t : page->newsPane->content->findChildren<TextBlock *>())
        if (t->text().startsWith(QLatin1String("<p>Body")))
            bodies << t->text();
    EXPECT_EQ(bodies, (QStringList{"<p>Body 0</p>", "<p>Body 2</p>"})) << "items 1 to 3, without empty content";
    save(page.get(), QStringLiteral("dashboard-news"));
}

TEST_F(StartPage, FavoritesRebuildASecondAfterEachChange)
{
    packages(QString(), {});
    make();
    Bookmark pinned(QStringLiteral("https://example.org"), -1, -1, QStringLiteral("Example"));
    favorites.addURL(QStringLiteral("Example"), QStringLiteral("https://example.org"), QString(), 3, true, QString());
    // Checked before any event is processed, so the timer behind the delayed rebuild cannot have
    // fired.
    EXPECT_FALSE(texts(page->linksPane).contains(QStringLiteral("Example"))) << "not before the delay";
    // Shown once the delay has passed, however late this machine gets to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return linkButtons(page->linksPane).size() == 1; }, 30000))
        << linkButtons(page->linksPane).size() << " links";
}

TEST(StartPageWidgets, ButtonSizeAndColours)
{
    PackageUpdateButton button(QPixmap(), nullptr, QStringLiteral("x"), QString());
    const QFontMetrics metrics(button.font());
    // The text counts up to 50 pixels and 31 are added around it; the height is the line spacing
    // plus 2, but at least 18. Forty letters W are far wider than the limit, which gives 50 + 31 =
    // 81 below.
    EXPECT_EQ(button.minimumSizeHint().width(), qMin(metrics.horizontalAdvance(QStringLiteral("x")), 50) + 31);
    EXPECT_EQ(button.minimumSizeHint().height(), qMax(metrics.lineSpacing() + 2, 18));
    button.text = QString(40, QLatin1Char('W'));
    EXPECT_EQ(button.minimumSizeHint().width(), 81) << "the text counts up to 50 pixels";

    // A plain label is drawn in dark blue: probe the text pixels.
    button.text = QStringLiteral("MMMM");
    button.makeNonLink();
    button.resize(120, 24);
    // Antialiased edges are blended with the background, so one pixel of exactly the label colour
    // is taken as proof, and both loops stop at it.
    const QImage image = button.grab().toImage();
    bool blue = false;
    for (int x = 26; x < 100 && !blue; ++x)
        for (int y = 0; y < 24 && !blue; ++y)
            blue = image.pixelColor(x, y) == QColor(0, 0, 128);
    EXPECT_TRUE(blue);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor) << "a label has the ordinary cursor";

    DashboardPane pane(QPixmap(), QStringLiteral("Pane"), nullptr);
    // Made as a child of the content and then handed to the pane, which from here on decides when
    // it is deleted.
    QPointer<QWidget> child = new QWidget(pane.content);
    pane.add(child);
    // Spacing is a layout item without a widget. It is added so that the count of 0 below also
    // proves that such items go when the contents are cleared.
    pane.addSpacing(10);
    pane.clearContents();
    // Out of the pane at once, deleted once the event loop is back.
    ASSERT_FALSE(child.isNull());
    EXPECT_FALSE(pane.content->isAncestorOf(child));
    EXPECT_TRUE(child->isHidden());
    EXPECT_TRUE(pane.widgets.isEmpty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(pane.layout->count(), 0) << "a fresh layout";
    EXPECT_EQ(pane.layout->contentsMargins(), QMargins(5, 5, 5, 5));

    // The block has no parent and is never shown: the height for a width must be available before
    // the first paint, since layouts ask for it.
    TextBlock block(nullptr, QStringLiteral("<b>Version 2</b>&nbsp;&nbsp;text"), 28);
    EXPECT_GT(block.heightForWidth(300), 0);
}

} // namespace
