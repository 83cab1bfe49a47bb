// News feeds (the pinned favourites that are RSS or Atom documents), the package page, the
// package records of the histories and the update icons of the status bar.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/HException.h"
#include "foundation/UserData.h"
#include "foundation/XmlDomFile.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/core/NavigationRules.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/PackageSystemPackageInfo.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <new>

namespace {

// A feed is a page of news: a download larger than this is no feed.
constexpr qint64 maxFeedBytes = qint64(16) << 20;

// The call goes through the meta-object, so the icon's class need not be known here. indexOfMethod
// finds only slots and invokable methods, and it wants the normalized signature "refresh()",
// without spaces. A null icon, or one without such a method, is left alone.
void refreshIcon(QWidget *icon)
{
    if (icon && icon->metaObject()->indexOfMethod("refresh()") >= 0)
        QMetaObject::invokeMethod(icon, "refresh", Qt::DirectConnection);
}

} // namespace

// Each feed is only queued here. Its articles arrive later, through feedDownloadFinished, so the
// histories are unchanged when this returns.
void OmbrelWindow::updateFeeds()
{
    HistoryManager *favorites = ide::history::store("favoritesHistory");
    if (!favorites)
        return;
    const QList<Bookmark> byRating = favorites->history(Bookmark::Rating, 9999);
    for (const Bookmark &favorite : byRating)
        if (navigation::isFeed(favorite.url(), favorite.pinned()))
            updateFeed(favorite.url(), favorite.title());
}

void OmbrelWindow::updateFeed(const QString &url, const QString &)
{
    DownloadQueue *downloads = packageSystem ? packageSystem->downloads() : nullptr;
    if (!downloads)
        return;
    // Only a failure to queue the download is reported here. One that fails while running comes
    // back in the info's error text, and feedDownloadFinished then drops it without a message.
    try {
        const DownloadInfo *info = downloads->download(QUrl(url), ombrelUserDataDir(), nullptr,
                                                       DownloadQueue::DownloadOverwrite |
                                                           DownloadQueue::DownloadNameFromUrl);
        downloads->whenFinished(info, this, &OmbrelWindow::feedDownloadFinished);
    } catch (const HException &e) {
        showError(e.message());
    }
}

void OmbrelWindow::feedDownloadFinished(const DownloadInfo &info)
{
    if (!info.error.isEmpty())
        return;
    // Reading and parsing run on a worker thread (a feed of many entries takes a while, and
    // every refresh, the one at start-up included, would stop the window meanwhile); only the
    // articles found are stored here, on the window's thread.
    const QString path = info.destination;
    // The window may be destroyed while the worker runs. The worker only carries this guarded
    // pointer along and must not use it; it is tested and used back on the window's thread.
    const QPointer<OmbrelWindow> window(this);
    QThreadPool::globalInstance()->start([window, path] {
        QString error;
        QList<Bookmark> articles;
        try {
            QDomDocument document;
            // Files are read with a limit of 16 << 20 = 16777216 bytes. When reading fails, the
            // list of articles stays empty and the error text travels on in its place.
            if (XmlDom::readFile(path, document, &error, maxFeedBytes))
                articles = HistoryManager::articlesFromFeed(document);
        } catch (const std::bad_alloc &) {
            // An exception that left the worker's function would end the whole program, so running
            // out of memory is turned into an ordinary error message.
            error = path + QStringLiteral(": not enough memory to read the feed");
        }
        // The application object is the receiver because the window may be gone by now. The queued
        // call runs on the application's thread, where widgets are also destroyed, so the window
        // cannot vanish between the test and its use.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, articles, error] {
                if (!window)
                    return;
                // An error returns before the import, so a failed refresh leaves the stored news
                // as it was.
                if (!error.isEmpty()) {
                    window->showError(error);
                    return;
                }
                if (HistoryManager *news = ide::history::store("rssHistory"))
                    news->importArticles(articles);
            },
            Qt::QueuedConnection);
    });
}

void OmbrelWindow::parseRSSFeed(QDomDocument &document)
{
    if (HistoryManager *news = ide::history::store("rssHistory"))
        news->loadBookmarksFromFeed(document);
}

void OmbrelWindow::viewPackages()
{
    m_browserPage = QString();
    focusURL(QStringLiteral("dynamic://packages"));
    updateBrowserActions();
}

void OmbrelWindow::downloadPackages()
{
    externalBrowserShowURL(redirectURL(QStringLiteral("packages")));
}

// The last argument joins name and title with a semicolon: a package named "abc" with the title
// "Abc Support" gives "abc;Abc Support". A null package or a missing store records nothing.
void OmbrelWindow::packageFileInstalled(PackageSystemPackageInfo *package, const QString &title, const QString &url,
                                        const QString &category)
{
    if (HistoryManager *packages = ide::history::store("packageHistory"); packages && package)
        packages->addURL(title, url, category, 0, true, package->name + QLatin1Char(';') + package->title);
}

void OmbrelWindow::packageRemoved(PackageSystemPackageInfo *package)
{
    if (!package)
        return;
    // A store that does not exist is skipped, and the others are still cleared of the package's
    // group.
    for (const char *name : {"projectHistory", "browserHistory", "fileHistory", "packageHistory", "favoritesHistory"})
        if (HistoryManager *store = ide::history::store(name))
            store->removeGroup(package->name);
}

void OmbrelWindow::refreshReleaseUpdateAvailableIcon()
{
    refreshIcon(m_releaseUpdateIcon);
}

void OmbrelWindow::refreshPackageUpdateAvailableIcon()
{
    refreshIcon(m_packageUpdateIcon);
}
