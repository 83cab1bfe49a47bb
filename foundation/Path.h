// The file-system path value used throughout the system.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringView>
#include <QStringList>

#include <string>

class QFileInfo;

// The shared representation behind Path values. Texts are always normalised; the host-OS and
// canonical forms are produced lazily and the file information is cached per data.
class PathData
{
public:
    PathData() = default;
    explicit PathData(const QString &path);
    ~PathData();

    PathData(const PathData &) = delete;
    PathData &operator=(const PathData &) = delete;

    void setPath(const QString &path);
    bool isEmpty() const { return text.isEmpty(); }

    // The cached file information for the host-OS form; created on first use.
    QFileInfo &fileInfo();
    // Drops the cached file information so that the next query reads the file system afresh.
    void deleteFileInfo();

    void makeOsFormReady();
    void makeCanonicalFormReady();
    // Adjusts the host-OS form in place; nothing to do on this host.
    void polishOsPath() {}

    int refCount = 1;
    QString text;
    QString canonical;
    bool osFormReady = false;
    bool canonicalFormReady = false;
    QFileInfo *info = nullptr;
    // 8-bit buffers handed out by Path::osPath and Path::canonicalPath; empty until asked for.
    QByteArray osBytes;
    QByteArray canonicalBytes;
};

// A normalised, comparable file path that shares its data between copies (copy on write).
// The separator is '/' alone. Nothing here reports an error: queries on a missing file answer
// false, zero or an invalid time.
class Path
{
public:
    Path();
    Path(const QString &path);
    Path(const char *path);
    Path(const std::string &path);
    Path(const Path &other);
    ~Path();

    Path &operator=(const Path &other);

    void setPath(const QString &path);
    void setPath(const char *path);
    void setPath(const std::string &path);

    // Gives this path a private copy of shared data (without the cached file information).
    void detach();

    // Concatenation of the host-OS form and the text; no separator is inserted.
    Path operator+(const QString &text) const;
    Path &operator+=(const QString &text);

    QString osPathQString() const;
    // The host-OS form in the locale's 8-bit encoding; valid while this path's text is unchanged.
    const char *osPath() const;
    QString canonicalPathQString() const;
    const char *canonicalPath() const;
    void polishOsPath() { d->polishOsPath(); }
    bool isEmpty() const { return d->isEmpty(); }

    bool operator==(const Path &other) const;
    bool operator!=(const Path &other) const;
    bool operator<(const Path &other) const;

    // File information through one cached QFileInfo per shared data.
    QString filePath() const;
    QString fileName() const;
    // fileName() as a view into this path's text, valid while the path is neither changed nor
    // destroyed; null for a resource name (':' first), whose name only fileName() gives.
    QStringView fileNameView() const;
    QString baseName() const;
    QString extension(bool complete) const;
    QString dirPath(bool absolute) const;
    QDir dir(bool absolute) const;
    bool isDir() const;
    bool exists() const;
    bool writable() const;
    bool readable() const;
    quint32 size() const;
    // The times are read afresh from the file system on every call.
    QDateTime created() const;
    QDateTime lastModified() const;
    QDateTime lastRead() const;
    QStringList dirPathQStringList(bool absolute) const;
    QStringList filePathQStringList(bool absolute) const;
    void deleteFileInfo() { d->deleteFileInfo(); }

    // Exact comparison of the canonical forms of two texts, neither normalised first.
    static bool equal(const QString &a, const QString &b);
    static bool isPathDelimiter(QChar c) { return c == QLatin1Char('/'); }
    static QString toOsPath(const QString &path) { return path; }
    static QString toCanonicalPath(const QString &path) { return path; }

    // Removes "." and ".." components and doubled separators in place. A parent reference
    // needs a separator before its preceding component to be removed ("a/../b" stays), and the
    // root is never removed ("/a/.." gives "/").
    static void removeRelativePaths(QString &path);
    static QString normalised(const QString &path);
    // Whether path is absolute and already in the form QDir::cleanPath gives (no empty, "." or
    // ".." component, no separator at the end unless it is the root): its absolute and clean
    // forms are then the text itself, and its directory is the text before the last separator.
    static bool isCleanAbsolute(QStringView path);
    // QFileInfo(path).absolutePath(), without the file engine for a clean absolute path.
    static QString absoluteDirectoryOf(const QString &path);
    // QFile::encodeName and QFile::decodeName, without the locale codec for all-ASCII names
    // (the usual kind, which every ASCII-based encoding keeps as they are).
    static QByteArray encodedName(QStringView name);
    static QString decodedName(QByteArrayView bytes);

    // The path of directory `to` relative to directory `from` (both taken against the current
    // directory when relative). False, with `out` null, when the two share no first component;
    // equal directories give true and a null `out`.
    static bool relativeDirPath(const QString &from, const QString &to, QString &out);
    // The path of `file` relative to directory `from`; on false `out` is left untouched.
    static bool relativeFilePath(const QString &from, const QString &file, QString &out);
    // As above, falling back to the file's absolute path when there is no relative form.
    static QString relativeFilePath(const QString &from, const QString &file);

    // Creates every missing directory above the file (never the file itself). Failures are
    // silent: they show when the caller opens the file.
    static void ensureDirExists(const QString &filePath);

private:
    void release();

    PathData *d;
};
