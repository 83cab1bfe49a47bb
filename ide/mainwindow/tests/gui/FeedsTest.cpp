// The window's part of the news: a change of the proxy or of the update interval fetches the
// pinned feeds again (through the history's NewsFeeds); the package page.
#include "ide/history/HistoryPart.h"
#include "ide/history/NewsFeeds.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

namespace {

// The fixture owns the package system, the favorites store and the news object, while the code
// under test finds the first two through a global pointer and a name registered in the history.
class Feeds : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        packages = std::make_unique<PackageSystem>();
        packageSystem = packages.get();
        packages->setDownloads(new DownloadQueue(packages.get()));
        favorites = std::make_unique<HistoryManager>(QString(), HistoryManager::UrlAndTitleModel,
                                                     HistoryManager::KeepOldRecords);
        ide::history::setStore("favoritesHistory", favorites.get());
        news = std::make_unique<ide::history::NewsFeeds>();
    }
    // The window and the news object go while the package system still exists. The global pointer
    // is cleared before its object is freed, so it never dangles.
    void TearDown() override
    {
        window.reset();
        news.reset();
        packageSystem = nullptr;
        packages.reset();
        MainWindowFixture::TearDown();
    }

    std::unique_ptr<PackageSystem> packages;
    std::unique_ptr<HistoryManager> favorites;
    std::unique_ptr<ide::history::NewsFeeds> news;
};

// A change of the proxy or of the update interval fetches the pinned feeds again; other
// internet settings do not.
TEST_F(Feeds, ProxyAndUpdateSettingsFetchTheFeedsAgain)
{
    // The feed's address is on the local machine, so the test needs no outside server. What counts
    // is that a download is queued, not how it ends.
    favorites->addURL(QStringLiteral("Board news"), QStringLiteral("http://127.0.0.1:9/board.rss"), QString(), 5, true,
                      QString());
    // This connection carries a changed setting to the window; the loop below relies on it and
    // makes no direct call to the window.
    QObject::connect(environment, &EnvironmentSettings::settingChanged, window.get(), &OmbrelWindow::settingChanged);
    struct Case {
        EnvironmentPropertyValue *setting;
        const char *value;
        bool fetches;
    };
    const Case cases[] = {
        {environment->internetHTTPProxyServer, "proxy.example.org", true},
        {environment->internetHTTPProxyPort, "3128", true},
        {environment->internetRSSUpdate, "2", true},
        {environment->internetCheckPackages, "No", false},
        {environment->internetCheckUpdates, "No", false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.setting);
        SCOPED_TRACE(c.setting->propertyClass()->saveName().toStdString());
        // The count is taken anew for each row because downloads queued by earlier rows may still
        // be listed. The check is therefore on growth: with two entries before a proxy change, at
        // least three must follow, while a row marked false must not add one.
        const int before = packages->downloads()->numberOfEntries();
        c.setting->setValue(QString::fromLatin1(c.value));
        EXPECT_EQ(packages->downloads()->numberOfEntries() > before, c.fetches);
    }
}

TEST_F(Feeds, PackagePage)
{
    // The help browser has to exist first, since the address of the package page is read back from
    // the browser.
    makeHelpBrowser();
    window->viewPackages();
    EXPECT_EQ(window->browserPage(), QStringLiteral("dynamic://packages"));
    window->refreshPackageUpdateAvailableIcon(); // no icon: nothing
}

} // namespace
