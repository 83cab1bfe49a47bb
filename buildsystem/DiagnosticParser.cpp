#include "buildsystem/DiagnosticParser.h"

#include "foundation/Path.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>

#include <vector>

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

    // Where a name may start: each "/" or "./" that opens the text or follows a space, then the
    // start of the text. The first candidate whose name a line number follows is the location
    // ("main.c:1:10: fatal error: /no/such.h: ..." names main.c, not the missing header);
    // without one, the first "/" or "./" candidate, else the start.
    std::vector<qsizetype> candidates;
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && text[i - 1] != ' ')
            continue;
        if (text[i] == '/' || (text[i] == '.' && i + 1 < n && text[i + 1] == '/'))
            candidates.push_back(i);
    }
    const qsizetype fallback = candidates.empty() ? 0 : candidates.front();
    candidates.push_back(0);
    // The first colon at or after each place, so that a long line costs one pass.
    std::vector<qsizetype> nextColon(size_t(n) + 1, -1);
    for (qsizetype i = n - 1; i >= 0; --i)
        nextColon[size_t(i)] = text[i] == ':' ? i : nextColon[size_t(i) + 1];
    qsizetype start = fallback;
    for (const qsizetype candidate : candidates) {
        const qsizetype colon = nextColon[size_t(candidate)];
        if (colon > candidate && colon + 1 < n && isDigit(text[colon + 1])) {
            start = candidate;
            break;
        }
    }

    const qsizetype colon = text.indexOf(':', start);
    if (colon < 0)
        return std::nullopt;
    fileName = text.mid(start, colon - start);
    qsizetype pos = colon + 1;

    auto digitsAt = [&](qsizetype from) {
        qsizetype end = from;
        while (end < n && isDigit(text[end]))
            ++end;
        return end;
    };
    if (pos < n && isDigit(text[pos])) {
        const qsizetype end = digitsAt(pos);
        line = text.mid(pos, end - pos).toInt();
        pos = end;
        if (pos + 1 < n && text[pos] == ':' && isDigit(text[pos + 1])) {
            const qsizetype columnEnd = digitsAt(pos + 1);
            column = text.mid(pos + 1, columnEnd - pos - 1).toInt();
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
    location = resolve(workingDirectory, QString::fromUtf8(fileName));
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
    for (const Keyword &k : keywords) {
        const QLatin1String keyword(k.text);
        const qsizetype at = lineText.indexOf(keyword);
        if (at >= 0) {
            level = k.level;
            message = lineText.mid(at + keyword.size());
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
