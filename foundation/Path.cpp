/*
 * Implements a path value whose copies share one reference-counted PathData until a setter
 * detaches them. Text is normalised whenever it is set, purely by editing the string; the 8-bit
 * buffers and the QFileInfo are filled in on first request, even by const queries, and are then
 * shared by the copies holding that data. Changing the text must therefore go through
 * PathData::setPath, which resets everything derived from it. The static functions work on plain
 * strings: some edit or test text only, while the relative-path ones resolve against the current
 * directory first.
 */
#include "foundation/Path.h"

#include "foundation/QTxFiles.h"

#include <QFile>
#include <QFileInfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The 8-bit text of a path as the operating system takes it (the locale's encoding), and back.
QString fromEightBit(const char *text)
{
    // A null pointer becomes a null text, so constructing or setting a Path from one gives an
    // empty path.
    return text ? QFile::decodeName(text) : QString();
}

QString absoluteCleanPath(const QString &path)
{
    // An absolute path ignores the current directory here. cleanPath works on the text alone, so
    // symbolic links are not resolved.
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QStringList components(const QString &path)
{
    // Skipping empty parts drops the leading separator too: "/a/b" and "a/b" both give "a", "b".
    // Callers that need to tell them apart must make the path absolute first.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The directory part of a path as written ("." for a bare name), as QFileInfo::path gives it.
QString dirPartAsWritten(const QString &path)
{
    return QFileInfo(path).path();
}

} // namespace

// ---- PathData ----

PathData::PathData(const QString &path)
{
    setPath(path);
}

PathData::~PathData()
{
    delete info;
}

void PathData::setPath(const QString &path)
{
    // Both ready flags, both byte buffers and the file information depend on the text, so all are
    // reset together; leaving one out would let a query answer for the previous path.
    osFormReady = false;
    text = path;
    Path::removeRelativePaths(text);
    canonicalFormReady = false;
    canonical = text;
    osBytes.clear();
    canonicalBytes.clear();
    deleteFileInfo();
}

QFileInfo &PathData::fileInfo()
{
    // The object is kept until the text changes or deleteFileInfo is called, so answers such as
    // exists() or isDir() can lag behind the file system in between.
    if (!info) {
        makeOsFormReady();
        info = new QFileInfo(text);
    }
    return *info;
}

void PathData::deleteFileInfo()
{
    delete info;
    info = nullptr;
}

void PathData::makeOsFormReady()
{
    if (!osFormReady) {
        text = Path::toOsPath(text);
        osFormReady = true;
        // Bytes encoded from the earlier text would no longer match, so the next osPath() call has
        // to encode again.
        osBytes.clear();
    }
}

void PathData::makeCanonicalFormReady()
{
    if (!canonicalFormReady) {
        canonical = Path::toCanonicalPath(canonical);
        canonicalFormReady = true;
        canonicalBytes.clear();
    }
}

// ---- Path: construction and assignment ----

Path::Path()
    : d(new PathData)
{
}

Path::Path(const QString &path)
    : d(new PathData(path))
{
}

Path::Path(const char *path)
    : d(new PathData(fromEightBit(path)))
{
}

Path::Path(const std::string &path)
    : d(new PathData(fromEightBit(path.c_str())))
{
}

Path::Path(const Path &other)
    : d(other.d)
{
    ++d->refCount;
}

Path::~Path()
{
    // Drops this path's share; the data is deleted only when the last holder lets go.
    release();
}

void Path::release()
{
    if (--d->refCount == 0)
        delete d;
}

Path &Path::operator=(const Path &other)
{
    ++other.d->refCount; // first, so that self-assignment cannot free the data
    release();
    d = other.d;
    return *this;
}

void Path::detach()
{
    if (d->refCount <= 1)
        return;
    // The QFileInfo pointer is not copied because each PathData deletes its own; sharing it would
    // free it twice. The byte buffers are simply rebuilt when asked for.
    auto *copy = new PathData;
    copy->text = d->text;
    copy->canonical = d->canonical;
    copy->osFormReady = d->osFormReady;
    copy->canonicalFormReady = d->canonicalFormReady;
    // The count was above one, so it cannot reach zero here and the remaining holders keep the old
    // data.
    --d->refCount;
    d = copy;
}

void Path::setPath(const QString &path)
{
    // Detaching comes first so that other copies keep their text; changing the shared data
    // directly would change them all.
    detach();
    d->setPath(path);
}

void Path::setPath(const char *path)
{
    setPath(fromEightBit(path));
}

void Path::setPath(const std::string &path)
{
    setPath(fromEightBit(path.c_str()));
}

Path Path::operator+(const QString &text) const
{
    // The joined text is normalised again by the constructor, so "/a" + "/../b" gives "/b".
    return Path(osPathQString() + text);
}

Path &Path::operator+=(const QString &text)
{
    setPath(osPathQString() + text);
    return *this;
}

// ---- forms ----

QString Path::osPathQString() const
{
    d->makeOsFormReady();
    return d->text;
}

const char *Path::osPath() const
{
    d->makeOsFormReady();
    // Null marks a buffer not yet encoded. The returned pointer refers to the buffer held in the
    // shared data, not to a temporary.
    if (d->osBytes.isNull())
        d->osBytes = encodedName(d->text);
    return d->osBytes.constData();
}

QString Path::canonicalPathQString() const
{
    d->makeCanonicalFormReady();
    return d->canonical;
}

const char *Path::canonicalPath() const
{
    d->makeCanonicalFormReady();
    if (d->canonicalBytes.isNull())
        d->canonicalBytes = encodedName(d->canonical);
    return d->canonicalBytes.constData();
}

// ---- comparison ----

bool Path::operator==(const Path &other) const
{
    // Shared data is equal by definition. Otherwise only texts are compared: a relative and an
    // absolute spelling of one file differ, as do two links to it.
    if (d == other.d)
        return true;
    d->makeCanonicalFormReady();
    other.d->makeCanonicalFormReady();
    return d->canonical == other.d->canonical;
}

bool Path::operator!=(const Path &other) const
{
    return !(*this == other);
}

bool Path::operator<(const Path &other) const
{
    if (d == other.d)
        return false;
    d->makeCanonicalFormReady();
    other.d->makeCanonicalFormReady();
    // QString's operator< compares UTF-16 code units, independent of the locale.
    return d->canonical < other.d->canonical;
}

bool Path::equal(const QString &a, const QString &b)
{
    return toCanonicalPath(a) == toCanonicalPath(b);
}

// ---- file information ----

QString Path::filePath() const
{
    return d->fileInfo().filePath();
}

QString Path::fileName() const
{
    // QFileInfo's file name is the text after the last separator; a resource name asks it.
    d->makeOsFormReady();
    if (d->text.startsWith(QLatin1Char(':')))
        return d->fileInfo().fileName();
    // Without a separator lastIndexOf gives -1, so the whole text is the name; a text ending in a
    // separator gives an empty name.
    return d->text.mid(d->text.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringView Path::fileNameView() const
{
    d->makeOsFormReady();
    if (d->text.startsWith(QLatin1Char(':')))
        return {};
    const QStringView text(d->text);
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Path::baseName() const
{
    return d->fileInfo().baseName();
}

QString Path::extension(bool complete) const
{
    // For "a.tar.gz" the complete form is "tar.gz" and the short one "gz".
    return complete ? d->fileInfo().completeSuffix() : d->fileInfo().suffix();
}

QString Path::dirPath(bool absolute) const
{
    return absolute ? d->fileInfo().absolutePath() : d->fileInfo().path();
}

QDir Path::dir(bool absolute) const
{
    return QDir(dirPath(absolute));
}

bool Path::isDir() const
{
    return d->fileInfo().isDir();
}

bool Path::exists() const
{
    return d->fileInfo().exists();
}

bool Path::writable() const
{
    return d->fileInfo().isWritable();
}

bool Path::readable() const
{
    return d->fileInfo().isReadable();
}

quint32 Path::size() const
{
    return quint32(d->fileInfo().size());
}

QDateTime Path::created() const
{
    QFileInfo &fi = d->fileInfo();
    // The refresh acts on the cached object itself, so later queries through this path or its
    // copies also see the newer state.
    fi.refresh();
    // Not every file system records a birth time; the metadata change time stands in when it is
    // invalid.
    return fi.birthTime().isValid() ? fi.birthTime() : fi.metadataChangeTime();
}

QDateTime Path::lastModified() const
{
    QFileInfo &fi = d->fileInfo();
    fi.refresh();
    return fi.lastModified();
}

QDateTime Path::lastRead() const
{
    QFileInfo &fi = d->fileInfo();
    fi.refresh();
    return fi.lastRead();
}

QStringList Path::dirPathQStringList(bool absolute) const
{
    return components(dirPath(absolute));
}

QStringList Path::filePathQStringList(bool absolute) const
{
    return components(absolute ? d->fileInfo().absoluteFilePath() : d->fileInfo().filePath());
}

// ---- static path functions ----

void Path::removeRelativePaths(QString &s)
{
    const QChar slash = QLatin1Char('/');
    const QChar dot = QLatin1Char('.');
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = s.indexOf(dot, from);
        if (p < 0)
            break;
        // Only a dot directly after a separator can start a "." or ".." component, so a leading
        // "./" or "../" is left as it is.
        if (p == 0 || s.at(p - 1) != slash) {
            from = p + 1;
            continue;
        }
        const qsizetype len = s.size();
        const bool nextIsDot = p + 1 < len && s.at(p + 1) == dot;
        if (nextIsDot && (p + 2 == len || s.at(p + 2) == slash)) {
            // A parent reference: remove "/component/.." when a separator precedes the component.
            qsizetype q = -1;
            // The search starts at p - 3 because p - 1 is the separator before the dots and p - 2
            // belongs to the preceding component. In "/a/b/../c" p is 5 and q becomes 2; removing
            // five characters leaves "/a/c".
            for (qsizetype i = p - 3; i >= 0; --i) {
                if (s.at(i) == slash) {
                    q = i;
                    break;
                }
            }
            if (q < 0) {
                from = p + 1;
            } else if (q == 0 && p + 2 == len) {
                s = QString(slash); // "/a/.." is the root, not the empty path
                from = 1;
            } else {
                s.remove(q, p + 2 - q);
                // Scanning resumes at the separator that moved into the gap, so a dot component
                // following the removed one is still examined.
                from = q;
            }
        } else if (p + 1 == len || s.at(p + 1) == slash) {
            // A "." component: remove the separator and the dot, but never the root itself.
            if (p == 1 && p + 1 == len) {
                s = QString(slash);
                from = 1;
            } else {
                s.remove(p - 1, 2);
                from = p - 1;
            }
        } else {
            from = p + 1; // a name that merely begins with a dot
        }
    }
    // Doubled separators collapse to one. Most paths have none: they are looked for first,
    // without detaching the text.
    const qsizetype n = s.size();
    const char16_t *const text = reinterpret_cast<const char16_t *>(s.constData());
    qsizetype at = 0;
    while (at + 1 < n && (text[at] != u'/' || text[at + 1] != u'/'))
        ++at;
    // A text without doubled separators returns here, before the non-const data() call that would
    // copy a shared string.
    if (at + 1 >= n)
        return;
    QChar *const chars = s.data();
    qsizetype kept = at + 1;
    // Compacts in place: a separator is dropped when the last kept character is one too. For
    // "/a//b" at is 2, "b" moves to index 3 and the length becomes 4.
    for (qsizetype i = at + 2; i < n; ++i)
        if (chars[i] != slash || chars[kept - 1] != slash)
            chars[kept++] = chars[i];
    s.truncate(kept);
}

bool Path::isCleanAbsolute(QStringView path)
{
    const qsizetype n = path.size();
    if (n == 0 || path[0] != u'/')
        return false;
    if (n == 1)
        return true;
    if (path[n - 1] == u'/')
        return false;
    const char16_t *const s = path.utf16();
    // Whether the component after the separator at i is empty, "." or "..".
    const auto badAfter = [s, n](qsizetype i) {
        // Characters left after the separator; each test of rest comes before the read it guards,
        // so nothing past the end is touched.
        const qsizetype rest = n - i - 1;
        if (rest == 0 || s[i + 1] == u'/')
            return true;
        if (s[i + 1] == u'.') {
            if (rest == 1 || s[i + 2] == u'/')
                return true;
            if (s[i + 2] == u'.' && (rest == 2 || s[i + 3] == u'/'))
                return true;
        }
        return false;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time while the one after them is there too: only a separator that
    // a separator or a dot follows needs a closer look.
    const __m128i separator = _mm_set1_epi16(u'/');
    const __m128i dot = _mm_set1_epi16(u'.');
    // The second load starts one character later and reads up to s[i + 8], hence the need for nine
    // characters from i on.
    for (; i + 9 <= n; i += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 1));
        const __m128i suspect = _mm_and_si128(_mm_cmpeq_epi16(here, separator),
                                              _mm_or_si128(_mm_cmpeq_epi16(next, separator), _mm_cmpeq_epi16(next, dot)));
        // Two bits for each character.
        for (unsigned mask = unsigned(_mm_movemask_epi8(suspect)); mask; mask &= mask - 1) {
            const int bit = __builtin_ctz(mask);
            // Each match sets two adjacent bits: this clears the lower one and the loop step the
            // upper, while bit / 2 is the character's offset in the block.
            mask &= mask - 1;
            if (badAfter(i + bit / 2))
                return false;
        }
    }
#endif
    // Handles what the blocks left over, or the whole path when there is no SSE2.
    for (; i < n; ++i) {
        if (s[i] == u'/' && badAfter(i))
            return false;
    }
    return true;
}

QString Path::absoluteDirectoryOf(const QString &path)
{
    if (!isCleanAbsolute(path))
        return QFileInfo(path).absolutePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For "/a" the only separator is the root itself, which has to stay; "/a/b" gives "/a".
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QByteArray Path::encodedName(QStringView name)
{
    if (QtPrivate::isAscii(name))
        return name.toLatin1();
    return QFile::encodeName(name.toString());
}

QString Path::decodedName(QByteArrayView bytes)
{
    if (QtPrivate::isAscii(QLatin1StringView(bytes.data(), bytes.size())))
        return QString::fromLatin1(bytes);
    return QFile::decodeName(bytes.toByteArray());
}

QString Path::normalised(const QString &path)
{
    QString s = path;
    removeRelativePaths(s);
    return s;
}

bool Path::relativeDirPath(const QString &from, const QString &to, QString &out)
{
    out = QString();
    // A bare file name has "." as its directory part, so it counts as already relative to from,
    // whatever the current directory is.
    if (to == QLatin1String("."))
        return true;
    const QStringList fromParts = components(absoluteCleanPath(from));
    const QStringList toParts = components(absoluteCleanPath(to));
    qsizetype i = 0;
    while (i < fromParts.size() && i < toParts.size() && fromParts.at(i) == toParts.at(i))
        ++i;
    // The root has no components, so a root on either side also ends here.
    if (i == 0)
        return false;
    QString result;
    // One step up for each component of from beyond the shared ones, then down through the rest of
    // to: from "/a/b" to "/a/c/d" gives "../c/d" once the final separator is chopped.
    for (qsizetype k = i; k < fromParts.size(); ++k)
        result += QStringLiteral("../");
    for (qsizetype k = i; k < toParts.size(); ++k)
        result += toParts.at(k) + QLatin1Char('/');
    if (!result.isEmpty()) {
        result.chop(1);
        out = result;
    }
    return true;
}

bool Path::relativeFilePath(const QString &from, const QString &file, QString &out)
{
    QString rel;
    if (!relativeDirPath(from, dirPartAsWritten(file), rel))
        return false;
    const QString name = QFileInfo(file).fileName();
    // An empty rel means the file lies directly in from, and joining with a separator would
    // wrongly make the name absolute.
    out = rel.isEmpty() ? name : rel + QLatin1Char('/') + name;
    return true;
}

QString Path::relativeFilePath(const QString &from, const QString &file)
{
    QString out;
    if (relativeFilePath(from, file, out))
        return out;
    return absoluteCleanPath(file);
}

void Path::ensureDirExists(const QString &filePath)
{
    // The last component is taken as the file, so "/a/b/c" asks for the directory "/a/b".
    QTx::makeDir(QFileInfo(filePath).absolutePath());
}
