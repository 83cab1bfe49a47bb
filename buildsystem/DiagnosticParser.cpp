#include "buildsystem/DiagnosticParser.h"

#include "foundation/Path.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstring>

DiagnosticParser::~DiagnosticParser() = default;

bool DiagnosticParser::filterOut(const QString &, const QString &, const QString &)
{
    return false;
}

static bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::optional<qsizetype> findFilenameAndLineColumn(const QByteArray &text, QByteArray &fileName,
                                                   int &line, int &column)
{
    line = -1;
    column = -1;
    fileName.clear();
    const qsizetype n = text.size();
    const char *const s = text.constData();

    // Where a name may start: each "/" or "./" that opens the text or follows a space, then the
    // start of the text. The first candidate whose name a line number follows is the location
    // ("main.c:1:10: fatal error: /no/such.h: ..." names main.c, not the missing header);
    // without one, the first "/" or "./" candidate, else the start. The candidates come in
    // order and the colon after each is looked for only past the one found for the last, so
    // a long line costs one pass and nothing is allocated.
    const auto opensName = [&](qsizetype i) {
        return s[i] == '/' || (s[i] == '.' && i + 1 < n && s[i + 1] == '/');
    };
    const auto colonAfter = [&](qsizetype from) -> qsizetype {
        const void *found = from < n ? std::memchr(s + from, ':', size_t(n - from)) : nullptr;
        return found ? static_cast<const char *>(found) - s : -1;
    };
    const auto lineFollows = [&](qsizetype candidate, qsizetype colon) {
        return colon > candidate && colon + 1 < n && isDigit(s[colon + 1]);
    };
    qsizetype fallback = -1;
    qsizetype start = -1;
    qsizetype colon = -2; // the first colon at or after the last candidate; -1: none
    for (qsizetype i = 0; i < n && colon != -1;) {
        if (opensName(i)) {
            if (fallback < 0)
                fallback = i;
            if (colon < i)
                colon = colonAfter(i);
            if (lineFollows(i, colon)) {
                start = i;
                break;
            }
        }
        const void *space = std::memchr(s + i, ' ', size_t(n - i));
        if (!space)
            break;
        i = static_cast<const char *>(space) - s + 1;
    }
    if (start < 0)
        start = lineFollows(0, colonAfter(0)) ? 0 : std::max<qsizetype>(fallback, 0);

    const qsizetype nameEnd = colonAfter(start);
    if (nameEnd < 0)
        return std::nullopt;
    fileName = text.mid(start, nameEnd - start);
    qsizetype pos = nameEnd + 1;

    auto digitsAt = [&](qsizetype from) {
        qsizetype end = from;
        while (end < n && isDigit(s[end]))
            ++end;
        return end;
    };
    if (pos < n && isDigit(s[pos])) {
        const qsizetype end = digitsAt(pos);
        line = QByteArrayView(s + pos, end - pos).toInt();
        pos = end;
        if (pos + 1 < n && s[pos] == ':' && isDigit(s[pos + 1])) {
            const qsizetype columnEnd = digitsAt(pos + 1);
            column = QByteArrayView(s + pos + 1, columnEnd - pos - 1).toInt();
            pos = columnEnd;
        }
    }
    return pos;
}

namespace diagnostics {

QString resolve(const QString &workingDirectory, const QString &fileName)
{
    if (QDir::isAbsolutePath(fileName) || workingDirectory.isEmpty())
        return fileName;
    return workingDirectory + QLatin1Char('/') + fileName;
}

namespace {

struct KnownPlace
{
    qint64 asked = 0;
    bool exists = false;
    bool canonicalKnown = false;
    QString canonical;
};

class PlaceMemo
{
public:
    KnownPlace &place(const QString &location)
    {
        if (!m_clock.isValid())
            m_clock.start();
        const qint64 now = m_clock.elapsed();
        if (now - m_since > keptFor || m_places.size() >= maximumPlaces) {
            m_places.clear();
            m_since = now;
        }
        auto it = m_places.find(location);
        if (it == m_places.end()) {
            it = m_places.insert(location, KnownPlace());
            it->asked = now;
            it->exists = Path(location).exists();
        }
        return *it;
    }

private:
    static constexpr qint64 keptFor = 1000;
    static constexpr qsizetype maximumPlaces = 512;
    QElapsedTimer m_clock;
    qint64 m_since = 0;
    QHash<QString, KnownPlace> m_places;
};

PlaceMemo &memo()
{
    thread_local PlaceMemo places;
    return places;
}

} // namespace

bool placeExists(const QString &location)
{
    return memo().place(location).exists;
}

QString canonicalPlace(const QString &location)
{
    KnownPlace &known = memo().place(location);
    if (!known.canonicalKnown) {
        known.canonical = Path(location).canonicalPathQString();
        known.canonicalKnown = true;
    }
    return known.canonical;
}

void LineReading::readLocation(const QString &workingDirectory, const QByteArray &text)
{
    QByteArray fileName;
    const std::optional<qsizetype> found = findFilenameAndLineColumn(text, fileName, line, column);
    if (!found)
        return;
    recognised = true;
    // A build's lines name the same file again and again: the name last resolved on this
    // thread is taken as it was.
    struct LastName
    {
        QString workingDirectory;
        QByteArray fileName;
        QString location;
    };
    thread_local LastName last;
    if (fileName != last.fileName || workingDirectory != last.workingDirectory) {
        last.location = resolve(workingDirectory, QString::fromUtf8(fileName));
        last.fileName = fileName;
        last.workingDirectory = workingDirectory;
    }
    location = last.location;
    if (!placeExists(location))
        location.clear();

    qsizetype pos = *found;
    while (pos < text.size() && (text[pos] == ':' || text[pos] == ',' || isDigit(text[pos])))
        ++pos;
    if (line > 0) {
        message = QString::fromUtf8(text.mid(pos));
        if (!message.isEmpty())
            level = Bookmark::Error;
    }
}

bool LineReading::readKeyword(const QString &lineText)
{
    struct Keyword {
        const char *text;
        Bookmark::Level level;
    };
    static constexpr Keyword keywords[] = {
        {"error: ", Bookmark::Error},  {"Error: ", Bookmark::Error}, {"warning: ", Bookmark::Warning},
        {"Warning: ", Bookmark::Warning}, {"note: ", Bookmark::Note}, {"Info: ", Bookmark::Note},
    };
    // Every keyword ends in ": ": one pass over the places of ": " finds where each keyword
    // first stands (a keyword's first place ends at the first ": " it precedes), and the
    // first keyword of the table that stands anywhere decides.
    constexpr int count = int(std::size(keywords));
    qsizetype firstAt[count];
    std::fill(std::begin(firstAt), std::end(firstAt), qsizetype(-1));
    const QStringView text(lineText);
    for (qsizetype end = text.indexOf(u": "); end >= 0; end = text.indexOf(u": ", end + 2)) {
        for (int k = 0; k < count; ++k) {
            if (firstAt[k] >= 0)
                continue;
            const QLatin1StringView word(keywords[k].text, qsizetype(std::strlen(keywords[k].text)) - 2);
            if (end >= word.size() && text.sliced(end - word.size(), word.size()) == word)
                firstAt[k] = end + 2;
        }
        if (firstAt[0] >= 0)
            break; // nothing comes before the table's first keyword
    }
    for (int k = 0; k < count; ++k) {
        if (firstAt[k] >= 0) {
            level = keywords[k].level;
            message = lineText.mid(firstAt[k]);
            return true;
        }
    }
    return false;
}

Bookmark LineReading::bookmark() const
{
    const QString url = location.isEmpty() ? QString() : canonicalPlace(location);
    return Bookmark(url, line, column, message, level, GradientFill::NoFill, 0, QString(), 0);
}

} // namespace diagnostics
