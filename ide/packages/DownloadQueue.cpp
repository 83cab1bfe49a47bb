/*
 * Runs downloads side by side up to maxActive over one shared network manager and lets the rest
 * wait in the same list. download() either starts an entry or marks it queued, and an entry's
 * finished signal leads to entryFinished(), which hands the slot on. m_entries holds running,
 * waiting and ended downloads, newest first, and the history lines are derived from it. m_active
 * counts slots in use, so each path that starts or ends a transfer has to keep it right.
 */
#include "ide/packages/DownloadQueue.h"

#include "foundation/HException.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimer>

DownloadQueue::DownloadQueue(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("downloads-list-view"));
}

// m_entries goes before the QObject base deletes its children, so the manager outlives the entries
// that use it.
DownloadQueue::~DownloadQueue() = default;

void DownloadQueue::setProxy(const QString &server, quint16 port)
{
    // An empty server means a direct connection.
    m_manager->setProxy(server.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                         : QNetworkProxy(QNetworkProxy::HttpProxy, server, port));
}

QString DownloadQueue::nameFromUrl(const QUrl &url)
{
    static const QString special = QStringLiteral("\"\\*+,/:;<=>?[]");
    QString name;
    for (QChar c : url.toString())
        name += special.contains(c) ? QString::asprintf("%02x", c.unicode()) : QString(c);
    return name;
}

QString DownloadQueue::destinationFor(const QUrl &url, const QString &directory, unsigned flags, const QStringList &busy)
{
    QString name = (flags & DownloadNameFromUrl) ? nameFromUrl(url) : url.fileName();
    // The name comes from outside: never a path of its own.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        name = QStringLiteral("download");
    const QString dir = QDir::cleanPath(directory);
    QString path = dir + QLatin1Char('/') + name;
    // A busy path is taken even with DownloadOverwrite, which only allows replacing a file already
    // on disk.
    auto taken = [&](const QString &p) { return busy.contains(p) || (!(flags & DownloadOverwrite) && QFileInfo::exists(p)); };
    if (!taken(path))
        return path;
    // Splits at the first dot, so "a.tar.gz" becomes "a(1).tar.gz".
    const QString base = name.section(QLatin1Char('.'), 0, 0);
    const QString extension = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), 1) : QString();
    for (int n = 1;; ++n) {
        path = dir + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')')
               + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        // Numbered names must be free on disk whatever the flags say.
        if (!busy.contains(path) && !QFileInfo::exists(path))
            return path;
    }
}

DownloadInfo *DownloadQueue::download(const QUrl &url, const QString &directory, void *userData, unsigned flags,
                                      qint64 maxBytes)
{
    // Two downloads never share a part file: a destination in use gets a numbered name.
    QStringList busy;
    for (const Item &item : m_entries)
        if (item.queued || item.entry->isRunning())
            busy.append(item.entry->info().destination);
    QDir().mkpath(directory);
    const QString path = destinationFor(url, directory, flags, busy);
    Item item;
    item.entry = std::make_unique<DownloadEntry>(m_manager, url, path, (flags & DownloadOverwrite) != 0);
    item.entry->info().userData = userData;
    item.entry->setTrace(m_trace);
    item.entry->setTransferTimeout(m_transferTimeout);
    // A negative maxBytes falls back to the queue's own bound; 0 is a real bound.
    item.entry->setMaxBytes(maxBytes >= 0 ? maxBytes : m_maxBytes);
    item.flags = flags;
    item.queued = m_active >= maxActive;
    // The entry lives on the heap, so this pointer and the returned record stay valid when items
    // move within the list, until clearHistory() drops the entry.
    DownloadEntry *entry = item.entry.get();
    connect(entry, &DownloadEntry::progress, this, &DownloadQueue::progress);
    connect(entry, &DownloadEntry::finished, this, [this, entry](const DownloadInfo &info) {
        // The slot is passed on before listeners hear of the end.
        entryFinished(entry);
        emit finished(info);
    });
    // Read before the move below empties item.
    const bool queued = item.queued;
    m_entries.insert(m_entries.begin(), std::move(item));
    emit entriesChanged();
    if (!queued) {
        entry->download();
        // Counted only after a successful start: if download() throws, no slot is taken.
        ++m_active;
    }
    return &entry->info();
}

void DownloadQueue::entryFinished(DownloadEntry *)
{
    rebuildHistory();
    // Entries wait only while all slots are in use. The one started here takes over the finished
    // one's slot, so the return leaves m_active unchanged.
    if (m_active == maxActive) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!it->queued)
                continue;
            it->queued = false;
            try {
                it->entry->download();
                return;
            } catch (const HException &e) {
                // This one cannot start; the slot goes to the next waiting download.
                it->entry->info().finished = true;
                it->entry->info().error = e.message();
                // Its requester still hears that it ended.
                QPointer<DownloadEntry> failed = it->entry.get();
                // Deferred so that listeners cannot change m_entries during this loop; the
                // QPointer covers an entry deleted before the timer fires.
                QTimer::singleShot(0, this, [this, failed] {
                    if (!failed)
                        return;
                    emit progress(failed->info());
                    emit finished(failed->info());
                });
            }
        }
    }
    --m_active;
}

void DownloadQueue::cancel(const DownloadInfo *info)
{
    for (Item &item : m_entries) {
        // Matched by address, so info must be the pointer download() returned.
        if (&item.entry->info() != info)
            continue;
        if (item.queued) {
            // It never started: it ends here, holding no slot.
            item.queued = false;
            DownloadInfo &record = item.entry->info();
            record.finished = true;
            record.error = QStringLiteral("Cancelled");
            rebuildHistory();
            emit progress(record);
            emit finished(record);
        } else if (item.entry->isRunning()) {
            // The entry's own finished signal then releases the slot through entryFinished().
            item.entry->cancel();
        }
        return;
    }
}

void DownloadQueue::rebuildHistory()
{
    QStringList lines;
    for (const Item &item : m_entries) {
        if (lines.size() >= m_maxHistory)
            break;
        // Hidden downloads are left out and do not count towards m_maxHistory.
        if (!(item.flags & DownloadHidden))
            lines.append(item.entry->info().url.toString() + QLatin1Char(',')
                         + QDir::toNativeSeparators(item.entry->info().destination) + QLatin1Char(','));
    }
    m_history = lines;
    emit historyChanged(m_history);
}

void DownloadQueue::restoreHistory(const QStringList &lines)
{
    std::vector<Item> restored;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Entries whose file is gone are dropped.
        if (parts.size() < 2 || !QFileInfo::exists(parts.at(1)))
            continue;
        Item item;
        item.entry = std::make_unique<DownloadEntry>(m_manager, QUrl(parts.at(0)), parts.at(1), false);
        item.entry->info().finished = true;
        item.entry->setStatus();
        restored.push_back(std::move(item));
    }
    // Restored entries go behind the present ones, keeping newest first.
    for (auto &item : restored)
        m_entries.push_back(std::move(item));
    emit entriesChanged();
    // Refilled here without emitting historyChanged, unlike rebuildHistory().
    m_history.clear();
    for (const Item &item : m_entries)
        if (!(item.flags & DownloadHidden) && m_history.size() < m_maxHistory)
            m_history.append(item.entry->info().url.toString() + QLatin1Char(',') + item.entry->info().destination + QLatin1Char(','));
}

void DownloadQueue::clearHistory()
{
    // Running and queued downloads stay, so the running count and the queue remain consistent.
    std::vector<Item> kept;
    for (auto &item : m_entries)
        if (item.queued || item.entry->isRunning())
            kept.push_back(std::move(item));
    // Destroys the ended entries, so record pointers to them become invalid.
    m_entries = std::move(kept);
    emit entriesChanged();
    rebuildHistory();
}
