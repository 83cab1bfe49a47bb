// The news of the IDE: the pinned favourites that are feeds (RSS or Atom documents), fetched by
// the package system's download queue into the news history, and the package records of the
// histories. The history part makes the one instance (newsFeeds()); the start-up joins the
// package system's signals to it. A feed that cannot be fetched or read is told through the
// history's services (HistoryServices::showError).
#pragma once

#include <QObject>
#include <QString>

struct DownloadInfo;
class PackageSystemPackageInfo;
class QDomDocument;

namespace ide::history {

class NewsFeeds : public QObject
{
    Q_OBJECT

public:
    // The first one made is newsFeeds() until it is destroyed.
    explicit NewsFeeds(QObject *parent = nullptr);
    ~NewsFeeds() override;

    // Fetches every pinned feed among the favourites, the highest rated first; the articles
    // found reach the news history. Nothing without a favourites store or a download queue.
    void updateFeeds();
    void updateFeed(const QString &url);
    // A feed document read already goes into the news history.
    void parseFeed(QDomDocument &document);

    // A package's documented file is recorded (pinned) in the package history; a removed
    // package's records leave the project, browser, file, package and favourites histories.
    void packageFileInstalled(PackageSystemPackageInfo *package, const QString &title, const QString &url,
                              const QString &category);
    void packageRemoved(PackageSystemPackageInfo *package);

private:
    void feedDownloadFinished(const DownloadInfo &info);
};

// The news of the running IDE, null before the history part has made it.
NewsFeeds *newsFeeds();

} // namespace ide::history
