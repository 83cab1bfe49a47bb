/*
 * Fetches a release index and searches it for entries that fit the running product, host and
 * version, then announces their update links by signal. Control runs from refresh through the
 * download queue to downloadFinished and on to evaluate. The m_available flag ties the steps
 * together, so that updateAvailableChanged is emitted only when the state really changes.
 */
#include "ide/packages/ReleaseCheck.h"

#include "foundation/Release.h"
#include "ide/packages/DownloadQueue.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>
#include <QUrl>

QString ReleaseCheck::hostIdentifier()
{
    return QStringLiteral("linux");
}

QString ReleaseCheck::architectureIdentifier()
{
    return QStringLiteral("x86");
}

QString ReleaseCheck::runningVersion()
{
    // A release text of "4.2" with revision 7 gives "4.2.7"; the index must list exactly this text
    // for an entry to match.
    return QString::fromLatin1(Get_SOFTWARE_RELEASE()) + QLatin1Char('.') + QString::number(Get_RELEASE_REVISION_NUMBER());
}

QString ReleaseCheck::defaultIndexUrl()
{
    return QStringLiteral("https://www.dravoworks.com/releases.xml");
}

ReleaseCheck::ReleaseCheck(QObject *parent) : QObject(parent) {}

void ReleaseCheck::refresh(DownloadQueue *downloads, const QString &directory, const QString &indexUrl)
{
    // An earlier result is withdrawn before the new index is requested, so it does not stand while
    // the download runs.
    if (m_available) {
        m_available = false;
        emit updateAvailableChanged(false);
    }
    const DownloadInfo *info = downloads->download(QUrl(indexUrl), directory, nullptr,
                                                   DownloadQueue::DownloadHidden | DownloadQueue::DownloadOverwrite);
    downloads->whenFinished(info, this, &ReleaseCheck::downloadFinished);
}

void ReleaseCheck::downloadFinished(const DownloadInfo &downloadInfo)
{
    evaluate(downloadInfo.destination);
}

void ReleaseCheck::evaluate(const QString &path)
{
    QFile file(path);
    QDomDocument doc;
    // A file that cannot be opened or is not well-formed XML ends the check without a signal,
    // leaving m_available as it was.
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return;
    const QString product = QString::fromLatin1(Get_PRODUCT_GENERIC_NAME());
    const QString host = hostIdentifier();
    const QString version = runningVersion();
    const QDomNodeList releases = doc.elementsByTagName(QStringLiteral("release"));
    for (int i = 0; i < releases.size(); ++i) {
        const QDomElement r = releases.at(i).toElement();
        if (r.attribute(QStringLiteral("product")) != product)
            continue;
        // Entries are compared whole and case-sensitively, so "linux;other" matches but "Linux"
        // does not. A missing or empty attribute yields no entries, and the release is passed
        // over.
        for (const QString &h : r.attribute(QStringLiteral("hosts")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (h != host)
                continue;
            for (const QString &v : r.attribute(QStringLiteral("versions")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (v != version)
                    continue;
                m_updateUrl = r.attribute(QStringLiteral("update_url"));
                if (m_updateUrl.isEmpty())
                    continue;
                // Placeholders are filled in before the scheme is examined, so the check sees the
                // final link; "$(host)/$(host_arch)" becomes "linux/x86".
                m_updateUrl.replace(QStringLiteral("$(host_arch)"), architectureIdentifier());
                m_updateUrl.replace(QStringLiteral("$(host)"), host);
                // The page is shown to the user as a link: only a web page, never a command
                // or local file link of the IDE.
                const QString scheme = QUrl(m_updateUrl).scheme();
                if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
                    m_updateUrl.clear();
                    continue;
                }
                // The search goes on after a match: each accepted entry emits its own link, but
                // the flag lets updateAvailableChanged(true) out only once.
                emit newReleaseReady(m_updateUrl);
                if (!m_available) {
                    m_available = true;
                    emit updateAvailableChanged(true);
                }
            }
        }
    }
}
