/*
 * Builds location records and serves their values by field number: field() and setField() switch
 * over the numbers, groupTitle() turns a value into the heading of its group, and fieldTitle() and
 * reverseSort() look up a table indexed by the same numbers. Construction ends in init(), which
 * draws on the shared counter g_sequence. The published and created moments each have two members,
 * a millisecond count that wins while it is non-zero and a date used otherwise. Stored ratings are
 * not checked on the way in, so readers go through validRating() or importance().
 */
#include "foundation/Bookmark.h"

#include "foundation/FileFilterGroups.h"
#include "foundation/QAzDate.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

qint32 g_sequence = 1;

namespace {

// The one set of rules, built at the first call; setIconRules() overwrites this same object, so a
// reference obtained earlier from iconRules() shows the new values.
BookmarkIconRules &rules()
{
    static BookmarkIconRules r{
        {QStringLiteral("Alice Marlow"), QStringLiteral("Bruno Keller"), QStringLiteral("Chiara Neri"),
         QStringLiteral("Daniel Osei")},
        QStringLiteral("support.dravoworks.example"),
        QStringLiteral("feedback.dravoworks.example"),
        QStringLiteral("dravoworks.example"),
        QStringLiteral("downloads.dravoworks.example"),
    };
    return r;
}

// Indexed by importance(), which yields 1 to 5, so the first entry only keeps the positions
// aligned.
const char *const importanceTexts[] = {"Unrated", "Lowest", "Low", "Normal", "High", "Highest"};
const char *const ratingTexts[] = {"Unrated", "1 Star", "2 Stars", "3 Stars", "4 Stars", "5 Stars"};
const char *const levelTexts[] = {"(None)", "Find", "Note", "Warning", "Error", "Fatal"};

// Column heading of a field and the answer of reverseSort() for it.
struct FieldInfo {
    const char *title;
    bool descending;
};
// Indexed by Bookmark::Field; 14 and 18 are unassigned.
constexpr FieldInfo fieldInfo[] = {
    {"Title", true},        {"Title", false},     {"Importance", true}, {"Rating", true},
    {"", false},            {"File", false},      {"", true},           {"Last Visited", true},
    {"Last Closed", true},  {"Category", false},  {"Pin", true},        {"Site", false},
    {"Published", true},    {"", true},           {"", true},           {"Project", false},
    {"Channel", false},     {"", false},          {"", true},           {"Severity", true},
    {"Line", false},        {"", false},          {"", false},          {"", true},
    {"", false},            {"File Type", false}, {"Relevance", true},  {"Column", false},
};
// Raising lastField without adding a row stops the build. Only the number of rows is checked, not
// their order.
static_assert(sizeof fieldInfo / sizeof fieldInfo[0] == Bookmark::lastField + 1);

} // namespace

Bookmark::Bookmark()
{
    init();
}

Bookmark::Bookmark(const Path &path, int line, int column, const QString &title, Level level,
                   GradientFill::Fill highlight, int rating, const QString &channel, int length)
    : Bookmark(path.canonicalPathQString(), line, column, title, level, highlight, rating, channel, length)
{
}

// An empty title is replaced by the last part of the location: "/src/main.cpp" gives "main.cpp",
// while a text ending in a slash leaves the title empty. The Path constructor delegates here, so
// init() runs once per record and uses up one sequence number.
Bookmark::Bookmark(const QString &url, int line, int column, const QString &title, Level level,
                   GradientFill::Fill highlight, int rating, const QString &channel, int length)
    : m_url(url),
      m_title(title.isEmpty() ? QFileInfo(url).fileName() : title),
      m_line(line),
      m_column(column),
      m_rating(rating),
      m_length(length),
      m_level(level),
      m_channel(channel),
      m_highlight(highlight)
{
    init();
}

void Bookmark::init()
{
    m_sequence = g_sequence++;
    m_createdAt = QDateTime::currentMSecsSinceEpoch();
    // A random (version 4) identity from the process's seeded generator: the system source
    // that QUuid::createUuid reads costs more than the rest of a build log line.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof words);
    // The upper four bits of byte 6 hold the version and the upper two of byte 8 the variant; the
    // rest stays random. For example 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    m_uuid = QUuid::fromRfc4122(bytes);
}

// Const because the cache members are mutable. Image and field are reset together, so neither
// outlives the values it was chosen for.
void Bookmark::clearIconCache() const
{
    m_cachedPixmap = nullptr;
    m_cachedField = NoField;
}

// Maps a rating outside 0 to 5 to 0 without changing the stored one, which rating() still returns.
// groupTitle() uses the result as an array index, so the range must hold.
int Bookmark::validRating() const
{
    return (m_rating >= 0 && m_rating <= 5) ? m_rating : 0;
}

// Never returns 0: ratings 0 and 7 both give 3, and 5 stays 5.
int Bookmark::importance() const
{
    const int r = validRating();
    return r == 0 ? 3 : r;
}

QString Bookmark::category() const
{
    return m_category.isEmpty() ? QStringLiteral("Uncategorized") : m_category;
}

void Bookmark::setLevel(Level level)
{
    m_level = level;
    clearIconCache();
}

void Bookmark::setPinned(bool pinned)
{
    m_pinned = pinned;
    clearIconCache();
}

void Bookmark::setVisitCount(int count)
{
    m_visitCount = count;
    clearIconCache();
}

void Bookmark::setHighlight(GradientFill::Fill fill)
{
    m_highlight = fill;
    clearIconCache();
}

void Bookmark::setUserTags(const QStringList &tags)
{
    m_userTags = tags;
    clearIconCache();
}

void Bookmark::setInternalTags(const QString &tags)
{
    m_internalTags = tags;
    clearIconCache();
}

void Bookmark::setContentType(const QString &type)
{
    m_contentType = type;
    clearIconCache();
}

// This changer and the two after it leave the icon cache as it is.
void Bookmark::setLine(int line)
{
    m_line = line;
}

void Bookmark::setUuid(const QUuid &uuid)
{
    m_uuid = uuid;
}

void Bookmark::setSequence(int sequence)
{
    m_sequence = sequence;
}

QString Bookmark::fieldTitle(int field)
{
    if (field < 0 || field > lastField)
        return QString::fromLatin1("");
    return QString::fromLatin1(fieldInfo[field].title);
}

// A number outside the table, negative ones included, sorts larger values first.
bool Bookmark::reverseSort(int field)
{
    if (field < 0 || field > lastField)
        return true;
    return fieldInfo[field].descending;
}

QString Bookmark::fileNameOfUrl() const
{
    if (m_url.isEmpty())
        return QString::fromLatin1("");
    // Taking the path through QUrl drops a query or fragment: "/a/b.txt?x=1" leaves "/a/b.txt",
    // and so "b.txt".
    const QString path = QUrl(m_url).path();
    // A location that names a directory has no file name.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return QString::fromLatin1("");
    const QString cleaned = QDir::cleanPath(path);
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole text.
    return cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Bookmark::site() const
{
    if (m_url.isEmpty())
        return QString::fromLatin1("");
    const QUrl u(m_url);
    const QString scheme = u.scheme();
    if (scheme.isEmpty() || scheme == QLatin1String("file")) {
        // A text without a scheme is taken as a plain path; a relative one resolves against the
        // current directory.
        const QString local = scheme.isEmpty() ? m_url : u.toLocalFile();
        return QFileInfo(local).absolutePath();
    }
    const QString host = u.host();
    if (host.startsWith(QLatin1String("www.")))
        return host.section(QLatin1Char('.'), 1);
    return host;
}

QString Bookmark::fileTypeGroup() const
{
    if (m_url.isEmpty())
        return QString::fromLatin1("");
    const QString name = QFileInfo(m_url).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot counts: "x.tar.gz" gives "gz". A name without a dot is
    // looked up with an empty suffix.
    const QString suffix = dot < 0 ? QString::fromLatin1("") : name.mid(dot + 1);
    if (!fileFilterGroups)
        return QStringLiteral("(Other Files)");
    return fileFilterGroups->matchExtension(suffix);
}

bool Bookmark::momentOf(int field, qint64 &msecs, bool &valid) const
{
    qint64 at = 0;
    const QDateTime *date = nullptr;
    switch (field) {
    case Published:
        at = m_publishedAt;
        date = &m_pubDate;
        break;
    case Created:
        at = m_createdAt;
        date = &m_createDate;
        break;
    // Returns before date is dereferenced; msecs and valid keep the caller's values.
    default: return false;
    }
    // The return value says that the field is a moment, valid that it is set. An unset one gives 0
    // milliseconds.
    valid = at != 0 || date->isValid();
    msecs = at != 0 ? at : (valid ? date->toMSecsSinceEpoch() : 0);
    return true;
}

// Some numbers share a member: Project and Channel, Pin and SnapPoint, VisitCount and Relevance.
// NoField gives an empty text, which is a valid QVariant, unlike the default case.
QVariant Bookmark::field(int field) const
{
    switch (field) {
    case NoField: return QVariant(QString());
    case Title: return m_title;
    case Importance: return importance();
    case Rating: return validRating(); // sorts as its group: out of range is unrated
    case Url: return m_url;
    case File: return fileNameOfUrl();
    case VisitCount: return int(m_visitCount);
    case LastVisited: return m_lastVisited;
    case LastClosed: return m_lastClosed;
    case Category: return category();
    case Pin: return m_pinned ? 1 : 0;
    case Site: return site();
    case Published: return pubDate();
    case Project: return m_channel;
    case Channel: return m_channel;
    case InternalTags: return m_internalTags;
    case Severity: return int(m_level);
    case Line: return int(m_line);
    case SnapPoint: return m_pinned ? 1 : 0;
    case Uuid: return m_uuid.toString(QUuid::WithBraces);
    case Created: return createDate();
    case Sequence: return int(m_sequence);
    case FileTypeGroup: return fileTypeGroup();
    case Relevance: return int(m_visitCount);
    case Column: return int(m_column);
    default: return QVariant();
    }
}

void Bookmark::setField(int field, const QVariant &value)
{
    switch (field) {
    case Title: m_title = value.toString(); break;
    case Importance:
    // Both fields write the one rating, unchecked; a value that does not convert to a number
    // becomes 0, unrated.
    case Rating: m_rating = value.toInt(); break;
    case Url: m_url = value.toString(); break;
    case LastVisited: m_lastVisited = value.toDateTime(); break;
    case LastClosed: m_lastClosed = value.toDateTime(); break;
    case Category: m_category = value.toString(); break;
    case Published:
        m_pubDate = value.toDateTime();
        // While non-zero, the count outranks the date in pubDate() and momentOf(), so the new date
        // shows only after this reset.
        m_publishedAt = 0;
        break;
    case Content: m_content = value.toString(); break;
    case Channel: m_channel = value.toString(); break;
    case Created:
        m_createDate = value.toDateTime();
        // init() gives each new record a creation count, which would otherwise hide the date just
        // stored.
        m_createdAt = 0;
        break;
    default: break;
    }
    clearIconCache();
}

QString Bookmark::groupTitle(int field) const
{
    switch (field) {
    case Importance: return QString::fromLatin1(importanceTexts[importance()]);
    case Rating: return QString::fromLatin1(ratingTexts[validRating()]);
    case LastVisited: return QTx::coarseDate(m_lastVisited.date());
    case LastClosed: return QTx::coarseDate(m_lastClosed.date());
    case Published: return QTx::coarseDate(pubDate().date());
    case Pin: return m_pinned ? QStringLiteral("Pinned") : QStringLiteral("Unpinned");
    case Severity:
        // The level is tested before it serves as an index; a number outside the enumeration falls
        // under "(None)".
        return QString::fromLatin1(levelTexts[(m_level >= NoLevel && m_level <= Fatal) ? m_level : NoLevel]);
    case Relevance: return QStringLiteral("%1 hits").arg(m_visitCount);
    // The parameter hides the method of the same name, hence this->.
    default: return this->field(field).toString();
    }
}

// A plain substring test: the title may go on after the name.
bool Bookmark::isSpecialUser(const QString &name) const
{
    return m_title.contains(QStringLiteral(" - ") + name)
           || m_title.contains(QStringLiteral("- comment added by ") + name);
}

void Bookmark::setIconRules(const BookmarkIconRules &r)
{
    rules() = r;
}

const BookmarkIconRules &Bookmark::iconRules()
{
    return rules();
}

bool operator<(const Bookmark &a, const Bookmark &b)
{
    if (a.url() != b.url())
        return a.url() < b.url();
    if (a.title() != b.title())
        return a.title() < b.title();
    // Records with equal location and title are still told apart by uuid, so only those that match
    // in all three, such as copies, rank as equivalent.
    return a.uuid() < b.uuid();
}
