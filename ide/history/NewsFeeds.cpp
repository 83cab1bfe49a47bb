/*
 * Fetches the news feeds found among the favorites and stores their articles in the rssHistory
 * store. A feed passes through three steps: updateFeed() queues the download, a pool thread reads
 * and parses the file, and a call queued to the GUI thread imports the articles. The stores are
 * touched only outside the worker. Package installs and removals are also recorded here, by adding
 * records to the package store and removing a package's group from several stores.
 */
#include "ide/history/NewsFeeds.h"

#include "foundation/HException.h"
#include "foundation/UserData.h"
#include "foundation/XmlDomFile.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/core/FeedRules.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/PackageSystemPackageInfo.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <new>

namespace ide::history {

namespace {

// A feed is a page of news: a download larger than this is no feed.
constexpr qint64 maxFeedBytes = qint64(16) << 20;

// Set by the first NewsFeeds constructed and cleared only by that same object, so a second
// instance neither replaces it nor resets it. newsFeeds() returns null before and after its
// lifetime.
NewsFeeds *theNews = nullptr;

void tell(const QString &fault)
{
    // Without installed services the message is dropped.
    if (historyServices)
        historyServices->showError(fault);
}

} // namespace

NewsFeeds::NewsFeeds(QObject *parent) : QObject(parent)
{
    if (!theNews)
        theNews = this;
}

NewsFeeds::~NewsFeeds()
{
    if (theNews == this)
        theNews = nullptr;
}

NewsFeeds *newsFeeds()
{
    return theNews;
}

void NewsFeeds::updateFeeds()
{
    HistoryManager *favorites = store("favoritesHistory");
    if (!favorites)
        return;
    // Feeds are requested in the order the rating query returns them.
    const QList<Bookmark> byRating = favorites->history(Bookmark::Rating, 9999);
    for (const Bookmark &favorite : byRating)
        if (isFeed(favorite.url(), favorite.pinned()))
            updateFeed(favorite.url());
}

void NewsFeeds::updateFeed(const QString &url)
{
    DownloadQueue *downloads = packageSystem ? packageSystem->downloads() : nullptr;
    if (!downloads)
        return;
    try {
        const DownloadInfo *info = downloads->download(QUrl(url), ombrelUserDataDir(), nullptr,
                                                       DownloadQueue::DownloadOverwrite |
                                                           DownloadQueue::DownloadNameFromUrl);
        downloads->whenFinished(info, this, &NewsFeeds::feedDownloadFinished);
    } catch (const HException &e) {
        // A request that throws is reported and ends here, so updateFeeds() still goes on to the
        // remaining favorites.
        tell(e.message());
    }
}

void NewsFeeds::feedDownloadFinished(const DownloadInfo &info)
{
    if (!info.error.isEmpty())
        return;
    // Reading and parsing run on a worker thread (a feed of many entries takes a while, and
    // every refresh, the one at start-up included, would stop the window meanwhile); only the
    // articles found are stored here, on the GUI thread.
    const QString path = info.destination;
    // The worker may outlive this object, so it gets a guarded pointer and its own copy of the
    // path instead of this and info.
    const QPointer<NewsFeeds> feeds(this);
    QThreadPool::globalInstance()->start([feeds, path] {
        QString fault;
        QList<Bookmark> articles;
        try {
            QDomDocument document;
            // On failure the articles stay empty and the fault text travels to the GUI thread. The
            // size limit is 16 << 20, or 16777216 bytes.
            if (XmlDom::readFile(path, document, &fault, maxFeedBytes))
                articles = HistoryManager::articlesFromFeed(document);
        } catch (const std::bad_alloc &) {
            // Caught here because an exception leaving the pool's function would end the program.
            fault = path + QStringLiteral(": not enough memory to read the feed");
        }
        // The application object is the context because it lives on the GUI thread, which is where
        // the queued call then runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [feeds, articles, fault] {
                // Tested on the GUI thread, just before use: the object may have been destroyed
                // while the feed was being parsed.
                if (!feeds)
                    return;
                if (!fault.isEmpty()) {
                    tell(fault);
                    return;
                }
                if (HistoryManager *news = store("rssHistory"))
                    news->importArticles(articles);
            },
            Qt::QueuedConnection);
    });
}

void NewsFeeds::parseFeed(QDomDocument &document)
{
    // Unlike the download path, this loads an already parsed document directly on the calling
    // thread.
    if (HistoryManager *news = store("rssHistory"))
        news->loadBookmarksFromFeed(document);
}

void NewsFeeds::packageFileInstalled(PackageSystemPackageInfo *package, const QString &title, const QString &url,
                                     const QString &category)
{
    // The last argument joins name and title with a semicolon: name "tools" and title "Tool Set"
    // give "tools;Tool Set".
    if (HistoryManager *packages = store("packageHistory"); packages && package)
        packages->addURL(title, url, category, 0, true, package->name + QLatin1Char(';') + package->title);
}

void NewsFeeds::packageRemoved(PackageSystemPackageInfo *package)
{
    if (!package)
        return;
    // Stores that do not exist are skipped. The news store is not in the list, so its articles
    // stay.
    for (const char *name : {"projectHistory", "browserHistory", "fileHistory", "packageHistory", "favoritesHistory"})
        if (HistoryManager *records = store(name))
            records->removeGroup(package->name);
}

} // namespace ide::history
