// The check for a newer release of the product: the maker's release index "releases.xml" is
// fetched and its release elements matched against this product, host and version. Only
// read, never run: the result is the address of a download page for the user.
#pragma once

#include <QObject>
#include <QString>

class DownloadQueue;
struct DownloadInfo;

class ReleaseCheck : public QObject
{
    Q_OBJECT

public:
    // The operating system and architecture identifiers of this build, as the index names them.
    static QString hostIdentifier();
    static QString architectureIdentifier();
    // Software release "." revision: "2.2.0".
    static QString runningVersion();
    static QString defaultIndexUrl();

    explicit ReleaseCheck(QObject *parent = nullptr);

    // Forgets the last answer and fetches the index into directory (hidden, overwriting).
    void refresh(DownloadQueue *downloads, const QString &directory, const QString &indexUrl = defaultIndexUrl());
    // Evaluates an index file: every matching release with a page sets updateUrl and emits
    // newReleaseReady. A file that cannot be read or parsed changes nothing.
    void evaluate(const QString &path);

    const QString &updateUrl() const { return m_updateUrl; }
    bool updateAvailable() const { return m_available; }

signals:
    void newReleaseReady(const QString &url);
    void updateAvailableChanged(bool available);

protected slots:
    void downloadFinished(const DownloadInfo &downloadInfo);

private:
    QString m_updateUrl;
    bool m_available = false;
};
