// File helpers of the package code: paths that stay inside a directory, CRC-32 of files, and
// files written as one through temporaries beside them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace PackageFiles {

// base + "/" + relative, cleaned, or an empty text when the relative path is absolute, empty,
// holds a NUL or backslash, or climbs out of base (".." past its start).
QString pathInside(const QString &base, const QString &relative);
// Whether path (cleaned) lies inside directory (cleaned), or is the directory itself.
bool isInside(const QString &directory, const QString &path);

// CRC-32/BZIP2 of the file's whole content, read in pieces; 0 with *ok false when the file
// cannot be read.
uint32_t fileCrc32(const QString &path, bool *ok = nullptr);

// Files written as one (an installation): every file is first staged beside its destination,
// in a new file of a unique name ("<destination>.install-XXXXXX", written, synced and closed),
// and the folders made for them are recorded. commit() then puts them in place: a file there
// before is renamed aside ("<destination>.replaced-XXXXXX") and removed only once every file
// is in. Whatever fails, before or during the commit, the destinations are left as they were,
// byte for byte, the staged files and the folders made are removed, and error() names the
// file and the reason. Without a commit the destructor rolls back.
class StagedFiles
{
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    // Makes the folder and those above it that are missing, remembering them for a rollback.
    bool makeFolders(const QString &folder);
    // Stages the bytes for path with the permission bits (mode < 0: those of the present file,
    // or of a new file under the creation mask) and the modification time (seconds since 1970
    // UTC; mtime < 0: left as written). A record (a list or description) is put in place after
    // every other file, and its bytes are kept for staged(). Staging a path again replaces its
    // earlier bytes.
    bool stage(const QString &path, const QByteArray &bytes, int mode, qint64 mtime, bool record = false);
    // The bytes staged for a record at path, if any.
    const QByteArray *staged(const QString &path) const;
    // Puts every staged file in place; false (everything as it was) on failure.
    bool commit();
    // Removes the staged files and the folders made, and puts back any file moved aside.
    void rollback();

    // "'FILE': REASON" of the first failure.
    QString error() const { return m_error; }

private:
    struct Entry
    {
        QString path;
        QString temporary;
        QString aside;  // the file there before, renamed aside (during the commit)
        bool placed = false;
        bool record = false;
        QByteArray bytes; // a record's
    };
    bool fail(const QString &path, int err);
    std::vector<Entry> m_entries;
    QStringList m_madeFolders; // outermost first
    QString m_error;
    bool m_committed = false;
};

} // namespace PackageFiles
