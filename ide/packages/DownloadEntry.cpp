#include "ide/packages/DownloadEntry.h"

#include "foundation/HException.h"
#include "foundation/Release.h"
#include "foundation/TextUtils.h"

#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

#include <sys/utsname.h>

DownloadEntry::DownloadEntry(QNetworkAccessManager *manager, const QUrl &url, const QString &destination,
                             bool overwrite, QObject *parent)
    : QObject(parent), m_manager(manager), m_overwrite(overwrite)
{
    m_info.url = url;
    m_info.destination = destination;
}

DownloadEntry::~DownloadEntry()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

QString DownloadEntry::userAgent()
{
    static const QString id = QString::fromLatin1(Get_OMBREL_NAME()) + QLatin1Char('-') + QString::fromLatin1(Get_PLATFORM())
                              + QLatin1Char('/') + QString::fromLatin1(Get_SOFTWARE_RELEASE()).replace(QLatin1Char(' '), QLatin1Char('_'))
                              + QLatin1Char('.') + QString::number(quint8(Get_RELEASE_REVISION_NUMBER())) + QLatin1Char('.')
                              + QString::fromLatin1(Get_FULL_BUILD_VERSION()).section(QLatin1Char('.'), 3);
    QString os;
    struct utsname u;
    if (::uname(&u) == 0)
        os = QString::asprintf("%s %s;%s", u.sysname, u.release, u.machine);
    return id + QStringLiteral(" (") + os + QLatin1Char(')');
}

QNetworkRequest DownloadEntry::makeRequest(const QUrl &url, qint64 offset, int transferTimeout)
{
    QNetworkRequest request(url);
    if (transferTimeout > 0)
        request.setTransferTimeout(transferTimeout);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Keep-Alive", "300");
    request.setRawHeader("Connection", "Keep-Alive");
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

void DownloadEntry::download()
{
    // A part file made new here (never one that was there: a user's own "<name>.part" is not
    // ours to write over, nor to continue), the name unique beside the destination.
    for (int attempt = 0;; ++attempt) {
        m_part.setFileName(m_info.destination + QStringLiteral(".part-")
                           + QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36));
        if (m_part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // (A name taken already: another one.)
        if (!QFileInfo::exists(m_part.fileName()) || attempt >= 100)
            throw HException(QStringLiteral("cannot open %1 for writing: %2").arg(m_part.fileName(), m_part.errorString()));
    }
    m_timer.start();
    m_offset = 0;
    fetch();
    trace(QStringLiteral("download: %1").arg(m_info.url.toString()));
}

void DownloadEntry::fetch()
{
    m_dataReceived = false;
    m_headerChecked = false;
    m_badStatus = false;
    m_reply = m_manager->get(makeRequest(m_info.url, m_offset, m_transferTimeout));
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadEntry::readData);
    connect(m_reply, &QNetworkReply::finished, this, &DownloadEntry::readFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 done, qint64 total) {
        trace(QStringLiteral("readProgress: done = %1, total=%2 offset=%3").arg(done).arg(total).arg(m_offset));
        report(done + m_offset, total > 0 ? total + m_offset : -1);
    });
}

void DownloadEntry::report(qint64 done, qint64 total)
{
    if (total > 0 && m_info.bytesTotal == -1)
        m_info.bytesTotal = total;
    if (done == m_info.bytesDone)
        return;
    m_info.bytesDone = done;
    if (m_info.bytesDone > 0 && m_info.bytesTotal > 0)
        m_status = remainingText(m_timer.elapsed(), m_info.bytesDone, m_info.bytesTotal);
    emit progress(m_info);
}

void DownloadEntry::cancel()
{
    m_cancelled = true;
    // Set first: the abort may end the download before it returns.
    m_status = QStringLiteral("Cancelled - ") + m_info.url.host();
    if (m_reply)
        m_reply->abort();
}

QString DownloadEntry::remainingText(qint64 elapsedMs, qint64 done, qint64 total)
{
    const int minutes = int(std::ceil(double(elapsedMs) / double(done) * double(total - done) / 60000.0));
    return minutes <= 1 ? QStringLiteral("1 minute remaining") : QString::number(minutes) + QStringLiteral(" minutes remaining");
}

void DownloadEntry::setStatus()
{
    // A download that ended with an error says so (its file is not there, whatever it got).
    if (m_info.finished && !m_info.error.isEmpty()) {
        m_status = QStringLiteral("Failed - ") + m_info.url.host();
        return;
    }
    const QFileInfo file(m_info.destination);
    m_status = bSize(file.exists() ? unsigned(file.size()) : 0u, SizeUnitBinary, false) + QLatin1Char(' ') + emdash()
               + QLatin1Char(' ') + m_info.url.host();
}

void DownloadEntry::readData()
{
    if (!m_reply || !m_reply->isOpen() || !m_part.isOpen())
        return;
    if (!m_headerChecked) {
        m_headerChecked = true;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && m_offset > 0) {
            trace(QStringLiteral("readData: whole file sent again, restarting %1").arg(m_part.fileName()));
            // The server ignored the range and sends the whole file again: start afresh.
            m_part.resize(0);
            m_part.seek(0);
            m_offset = 0;
            m_info.bytesTotal = -1;
        } else if (status != 200 && status != 206) {
            trace(QStringLiteral("readData: not the file (status = %1)").arg(status));
            // Not the file: its body is read and dropped until the reply ends by itself.
            // Ending it early races with the reply's own error report, which Qt then makes
            // twice.
            m_badStatus = true;
        }
        const qint64 announced = m_badStatus ? -1 : expectedSize(m_reply, status);
        if (m_maxBytes >= 0 && announced > m_maxBytes) {
            refuse(QStringLiteral("the server offers %1 bytes, more than the %2 bytes expected").arg(announced).arg(m_maxBytes));
            return;
        }
    }
    if (m_badStatus) {
        m_reply->readAll();
        return;
    }
    if (!m_refusal.isEmpty())
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_maxBytes >= 0 && m_part.size() + bytes.size() > m_maxBytes) {
        refuse(QStringLiteral("the server sends more than the %1 bytes expected").arg(m_maxBytes));
        return;
    }
    if (m_part.write(bytes) != bytes.size()) {
        m_info.error = QStringLiteral("cannot write %1: %2").arg(m_part.fileName(), m_part.errorString());
        m_cancelled = true;
        m_reply->abort();
        return;
    }
    if (!bytes.isEmpty()) {
        m_dataReceived = true;
        // The reply's own progress reports are spaced out in time and may not come for data
        // that arrive soon after the request: what was written is reported here too.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        report(m_part.size(), expectedSize(m_reply, status));
    }
}

void DownloadEntry::refuse(const QString &why)
{
    trace(QStringLiteral("readData: refused (%1)").arg(why));
    m_refusal = why;
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

qint64 DownloadEntry::expectedSize(QNetworkReply *reply, int status) const
{
    // A coded answer's lengths count the coded bytes, not the file's.
    const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity")
        return -1;
    if (status == 206) {
        // Content-Range: bytes first-last/total
        const QByteArray range = reply->rawHeader("Content-Range");
        const qsizetype slash = range.lastIndexOf('/');
        bool ok = false;
        const qint64 total = slash >= 0 ? range.mid(slash + 1).trimmed().toLongLong(&ok) : -1;
        if (ok && total >= 0)
            return total;
    }
    bool ok = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok || length < 0)
        return -1;
    return status == 206 ? m_offset + length : length;
}

void DownloadEntry::readFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    readData();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    bool error = reply->error() != QNetworkReply::NoError || (status != 200 && status != 206);
    QString errorText = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                  : QStringLiteral("HTTP status %1").arg(status);
    // A connection that ends early can look like the end of the answer: the file is whole only
    // when it has the size the server named.
    const qint64 expected = (status == 200 || status == 206) ? expectedSize(reply, status) : -1;
    // A disk that does not take the bytes is no broken transfer: it ends the download, never a
    // retry (which would fetch the file again and may well have the sync pass the next time,
    // though the bytes the failing one was for are not known to be on the disk).
    bool writeFailed = false;
    if (!error && !m_cancelled) {
        // Every byte must be on the disk before the download counts as whole: a flush, a sync
        // or a close that fails (a full disk) fails it, and the old file stays.
        if (!m_part.flush() || ::fsync(m_part.handle()) != 0) {
            error = true;
            writeFailed = true;
            errorText = QStringLiteral("cannot write %1: %2")
                            .arg(m_part.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        } else if (expected >= 0 && m_part.size() != expected) {
            error = true;
            errorText = QStringLiteral("incomplete download: %1 of %2 bytes").arg(m_part.size()).arg(expected);
        }
    }
    bool timedOut = false;
    if (!m_refusal.isEmpty()) {
        error = true;
        errorText = m_refusal;
    } else if (error && !m_cancelled && reply->error() == QNetworkReply::OperationCanceledError) {
        timedOut = true;
        // Nobody aborted it here: the request went without data for the transfer time-out.
        errorText = QStringLiteral("no data from the server for %1 seconds").arg(m_transferTimeout / 1000.0);
    }
    // A server may close a kept-alive connection just as the request goes out on it: the answer
    // then ends before its first byte, and the request is made again like one cut short.
    const bool closedBeforeAnswer = reply->error() == QNetworkReply::RemoteHostClosedError && status == 0;
    reply->deleteLater();
    m_reply = nullptr;
    trace(QStringLiteral("readFinished: (error = %1)").arg(error ? 1 : 0));
    if (error && !writeFailed && (m_dataReceived || closedBeforeAnswer) && !m_cancelled && m_refusal.isEmpty()) {
        m_part.flush();
        // A retry that brought no byte beyond the furthest point reached before counts
        // against the bound; a server that cuts every answer short at the same place, or
        // ignores the range and breaks off again, ends the download with its error.
        if (m_part.size() > m_furthest) {
            m_furthest = m_part.size();
            m_retriesWithoutProgress = 0;
        } else {
            ++m_retriesWithoutProgress;
        }
        if (m_retriesWithoutProgress < maxRetriesWithoutProgress) {
            ++m_retries;
            m_offset = m_part.size();
            trace(QStringLiteral("retrying download: %1 (from %2)").arg(m_info.url.toString()).arg(m_offset));
            // A retry without progress waits a little, so that a failing server is not hammered.
            QTimer::singleShot(m_retriesWithoutProgress == 0 ? 0 : 250 * m_retriesWithoutProgress, this, &DownloadEntry::fetch);
            return;
        }
        trace(QStringLiteral("readFinished: giving up after %1 retries without progress").arg(m_retriesWithoutProgress));
        if (expected >= 0 && m_part.size() < expected) {
            const QString incomplete = QStringLiteral("incomplete download: %1 of %2 bytes").arg(m_part.size()).arg(expected);
            errorText = timedOut ? incomplete + QStringLiteral(" (") + errorText + QLatin1Char(')') : incomplete;
        }
    }
    m_info.finished = true;
    m_part.close();
    if (!error && m_part.error() != QFileDevice::NoError) {
        error = true;
        errorText = QStringLiteral("cannot write %1: %2").arg(m_part.fileName(), m_part.errorString());
    }
    if (error) {
        if (m_info.error.isEmpty())
            m_info.error = errorText;
        trace(QStringLiteral("readFinished: error, removing file %1 (error = %2)\n").arg(m_part.fileName(), m_info.error));
        m_part.remove();
    } else {
        trace(QStringLiteral("readFinished: success"));
        // The whole download replaces an old file in one step (rename), never after removing
        // it: a rename that fails leaves the old file.
        trace(QStringLiteral("readFinished: renaming %1 to %2").arg(m_part.fileName(), m_info.destination));
        if ((m_overwrite || !QFile::exists(m_info.destination))
            && ::rename(QFile::encodeName(m_part.fileName()).constData(),
                        QFile::encodeName(m_info.destination).constData())
                == 0) {
            // renamed into place
        } else {
            m_info.error = QStringLiteral("cannot rename %1 to %2: %3")
                               .arg(m_part.fileName(), m_info.destination,
                                    QString::fromLocal8Bit(std::strerror(QFile::exists(m_info.destination) && !m_overwrite
                                                                            ? EEXIST
                                                                            : errno)));
            m_part.remove();
        }
    }
    m_info.bytesTotal = -1;
    const bool cancelled = m_status.startsWith(QLatin1String("Cancelled - "));
    if (!cancelled)
        setStatus();
    emit progress(m_info);
    emit finished(m_info);
}
