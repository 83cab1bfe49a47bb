// Installation sources: a single file or a folder tree of the installation medium, copied as
// they are, file by file, with the installer's overwrite decision for each.
#pragma once

#include <QDir>
#include <QObject>
#include <QStringList>

class Archive : public QObject
{
    Q_OBJECT
public:
    // A folder gives a FileSystemArchive, anything else that exists a SingleFileArchive; null
    // when nothing is there. The caller owns the object.
    static Archive *create(const QString &path);

    explicit Archive(const QString &path) : m_path(path) {}
    QString path() const { return m_path; }

    virtual QStringList dir() = 0;
    // Throws InstallException when a folder cannot be made or a file cannot be copied (the
    // files copied before stay).
    virtual void extract(const QStringList &members, const QDir &directory);
    // The extraction's total in bytes (the progress steps).
    virtual qint64 size(const QStringList &members) = 0;

signals:
    void extractingArchive(const QString &path);
    void extractingFile(const QString &file);
    // Bytes done so far in this extraction. Progress counts are 64-bit: a tree past 2 GiB
    // would wrap an int.
    void extractedFile(qint64 bytes);

protected:
    // Copies source to destination when the overwrite decision allows; the source's size
    // (a refused file counts as done).
    qint64 copyMember(const QString &source, const QString &destination);

    QString m_path;
    QString m_lastFolder;
};

class SingleFileArchive : public Archive
{
    Q_OBJECT
public:
    using Archive::Archive;
    QStringList dir() override;
    void extract(const QStringList &members, const QDir &directory) override;
    qint64 size(const QStringList &members) override;
};

class FileSystemArchive : public Archive
{
    Q_OBJECT
public:
    using Archive::Archive;
    // Absolute paths of every entry below path that is not a folder (path itself when it is
    // not a folder), by name with case ignored at each level.
    static QStringList getFiles(const QString &path);
    QStringList dir() override;
    void extract(const QStringList &members, const QDir &directory) override;
    qint64 size(const QStringList &members) override;
};

// A member name that stays inside its folder: relative, without "." or ".." parts. Members
// come from listings and from the installation record, and removal deletes base/member.
bool isSafeMemberName(const QString &member);
