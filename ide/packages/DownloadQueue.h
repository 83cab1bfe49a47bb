// The downloads of the IDE: every network fetch goes through download(). At most four run at
// once and the rest wait; the visible ones form a history of "url,path," lines.
#pragma once

#include "ide/packages/DownloadEntry.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;

class DownloadQueue : public QObject
{
    Q_OBJECT

public:
    // Stored with requests; append only.
    enum Flag : unsigned {
        DownloadHidden = 1,
        DownloadCancellable = 2,
        DownloadOverwrite = 4,
        DownloadNameFromUrl = 8,
    };
    static constexpr int maxActive = 4;

    explicit DownloadQueue(QObject *parent = nullptr);
    ~DownloadQueue() override;

    QNetworkAccessManager *networkAccessManager() const { return m_manager; }
    // The network trace of every download started from now on; empty for none.
    void setTrace(std::function<void(const QString &)> trace) { m_trace = std::move(trace); }

    // An empty server means direct connections.
    void setProxy(const QString &server, quint16 port);

    // Starts (or queues) a download of url into directory and returns its record, valid while
    // the entry exists. Throws HException when the part file cannot be opened. maxBytes bounds
    // the file's size (the size a package list announces); -1 takes the queue's bound.
    DownloadInfo *download(const QUrl &url, const QString &directory, void *userData, unsigned flags,
                           qint64 maxBytes = -1);
    // Stops the download of that record, running or queued: it ends as failed ("Cancelled").
    // Ended downloads and unknown records are left alone.
    void cancel(const DownloadInfo *info);

    // What every download started from now on is given: the transfer time-out in milliseconds
    // (a request that receives nothing for that long is given up; 0 for none) and the bound on
    // a file's size when the requester names none (-1 for none).
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }
    int transferTimeout() const { return m_transferTimeout; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    static constexpr int defaultTransferTimeout = 60000;
    static constexpr qint64 defaultMaxBytes = qint64(1) << 30;

    // The destination file for url in directory under the naming rules; paths in
    // busy are treated as existing.
    static QString destinationFor(const QUrl &url, const QString &directory, unsigned flags,
                                  const QStringList &busy = QStringList());
    // The whole URL with each of the characters "\*+,/:;<=>?[] and the double quote written as
    // two lower-case hexadecimal digits.
    static QString nameFromUrl(const QUrl &url);

    // Calls receiver's slot once, when the download of that record has finished.
    template<typename Receiver, typename Slot>
    void whenFinished(const DownloadInfo *info, Receiver *receiver, Slot slot)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(this, &DownloadQueue::finished, receiver, [info, receiver, slot, connection](const DownloadInfo &done) {
            if (&done != info)
                return;
            QObject::disconnect(*connection);
            (receiver->*slot)(done);
        });
    }

    int activeDownloads() const { return m_active; }
    int numberOfEntries() const { return int(m_entries.size()); }
    DownloadEntry *entry(int index) const { return m_entries.at(size_t(index)).entry.get(); }
    bool isQueued(int index) const { return m_entries.at(size_t(index)).queued; }
    unsigned flags(int index) const { return m_entries.at(size_t(index)).flags; }

    // "url,path," per visible entry from the top, at most maxHistory lines.
    QStringList history() const { return m_history; }
    void setMaxHistory(int n) { m_maxHistory = qBound(1, n, 100); }
    // Entries for stored lines whose file still exists (they never run).
    void restoreHistory(const QStringList &lines);
    // Removes every entry that is not running or queued.
    void clearHistory();

signals:
    void progress(const DownloadInfo &downloadInfo);
    void finished(const DownloadInfo &downloadInfo);
    void historyChanged(const QStringList &history);
    // Entries were added or removed (a download requested, the history restored or cleared).
    void entriesChanged();

private:
    struct Item {
        std::unique_ptr<DownloadEntry> entry;
        unsigned flags = 0;
        bool queued = false;
    };
    void entryFinished(DownloadEntry *entry);
    void rebuildHistory();

    QNetworkAccessManager *m_manager;
    std::vector<Item> m_entries; // the top of the list first
    int m_active = 0;
    int m_maxHistory = 50;
    QStringList m_history;
    std::function<void(const QString &)> m_trace;
    int m_transferTimeout = defaultTransferTimeout;
    qint64 m_maxBytes = defaultMaxBytes;
};
