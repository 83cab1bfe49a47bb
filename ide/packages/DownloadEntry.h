// One download into a file: the body goes to a part file of its own beside the destination
// ("<destination>.part-XXXXXX", made new, never a file that was there), a transfer that breaks
// after data arrived is continued with a Range request from that part file alone, and the part
// file is renamed to the destination only when the transfer succeeded.
#pragma once

#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The record of one download, handed with every progress and finished signal.
struct DownloadInfo {
    QUrl url;
    QString destination; // the data arrive first in a new part file beside it
    void *userData = nullptr;
    qint64 bytesDone = -1;
    qint64 bytesTotal = -1;
    bool finished = false;
    QString error;
};

class DownloadEntry : public QObject
{
    Q_OBJECT

public:
    // The manager is not owned. overwrite replaces an existing destination at the end.
    DownloadEntry(QNetworkAccessManager *manager, const QUrl &url, const QString &destination, bool overwrite,
                  QObject *parent = nullptr);
    ~DownloadEntry() override;

    // Starts the transfer. Throws HException "cannot open <part file> for writing: REASON".
    void download();
    void cancel();
    const DownloadInfo &info() const { return m_info; }
    // The part file this download made (empty before it starts); only it is ever continued.
    QString partFile() const { return m_part.fileName(); }
    DownloadInfo &info() { return m_info; }
    bool isRunning() const { return m_part.isOpen(); }
    int retries() const { return m_retries; }

    // A transfer that breaks is continued; one that breaks this many times in a row without
    // bringing more of the file than before ends with its error.
    static constexpr int maxRetriesWithoutProgress = 3;
    // Milliseconds a request may go without receiving anything before it is given up (a
    // stalled server); 0 for no limit. Applies to requests sent from now on.
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }
    int transferTimeout() const { return m_transferTimeout; }
    // The most bytes the file may have; a server that announces or sends more ends the download
    // with an error. -1 for no bound.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }

    // The status line: remaining minutes while running; size, em dash and host at the end;
    // "Cancelled - host" after cancel(); "Failed - host" when it ended with an error.
    const QString &status() const { return m_status; }
    // "1 minute remaining" or "N minutes remaining" for done of total bytes after elapsedMs.
    static QString remainingText(qint64 elapsedMs, qint64 done, qint64 total);
    void setStatus();
    // Receives the network trace lines (the IDE's network log while debugging is enabled).
    void setTrace(std::function<void(const QString &)> trace) { m_trace = std::move(trace); }

    // The request the IDE sends: its identification headers and, for offset > 0, a range.
    static QNetworkRequest makeRequest(const QUrl &url, qint64 offset, int transferTimeout = 0);
    static QString userAgent();

signals:
    void progress(const DownloadInfo &info);
    void finished(const DownloadInfo &info);

private:
    void fetch();
    void readData();
    void readFinished();
    // Records done of total bytes of the file (total -1 when unknown) and announces them.
    void report(qint64 done, qint64 total);
    // Ends the download with the reason as its error, without a retry.
    void refuse(const QString &why);
    // The size the finished file must have by the answer's headers, or -1 when they do not say.
    qint64 expectedSize(QNetworkReply *reply, int status) const;

    QNetworkAccessManager *m_manager;
    DownloadInfo m_info;
    bool m_overwrite;
    bool m_cancelled = false;
    bool m_dataReceived = false;
    bool m_headerChecked = false;
    bool m_badStatus = false;
    qint64 m_offset = 0;
    int m_retries = 0;
    int m_retriesWithoutProgress = 0;
    qint64 m_furthest = 0; // the most bytes of the file the part file ever held
    int m_transferTimeout = 0;
    qint64 m_maxBytes = -1;
    QString m_refusal; // why the download was ended here rather than by the network
    QFile m_part;
    QPointer<QNetworkReply> m_reply;
    QElapsedTimer m_timer;
    QString m_status;
    std::function<void(const QString &)> m_trace;

    void trace(const QString &text) const
    {
        if (m_trace)
            m_trace(text);
    }
};
