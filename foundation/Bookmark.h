// The location record of bookmarks, history, favourites, tasks, errors, find results and news
// items, with the generic field view that list windows are built on.
#pragma once

#include "foundation/Path.h"
#include "foundation/GradientFill.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class QPixmap;
struct DecoratedEnumerate;

// Creation-order counter: starts at 1; every constructed record takes its value and increments
// it (copies keep their source's number).
extern qint32 g_sequence;

// The hosts and names behind the news-item icon rules; installation settings, set at start-up.
// An empty text never matches.
struct BookmarkIconRules
{
    QStringList staffNames;  // four person names whose news comments get the staff image
    QString helpDeskHost;
    QString feedbackHost;
    QString webDomain;
    QString downloadDomain;
};

class Bookmark
{
public:
    // Kind of the item. Streamed as a 32-bit integer: append only.
    enum Level : qint32 { NoLevel = 0, Find = 1, Note = 2, Warning = 3, Error = 4, Fatal = 5 };

    // The field view. Other subsystems pass these numbers as constants: append only, and 14 and
    // 18 stay unassigned.
    enum Field : qint32 {
        NoField = 0,
        Title = 1,
        Importance = 2,
        Rating = 3,
        Url = 4,
        File = 5,
        VisitCount = 6,
        LastVisited = 7,
        LastClosed = 8,
        Category = 9,
        Pin = 10,
        Site = 11,
        Published = 12,
        Content = 13,
        Project = 15,
        Channel = 16,
        InternalTags = 17,
        Severity = 19,
        Line = 20,
        SnapPoint = 21,
        Uuid = 22,
        Created = 23,
        Sequence = 24,
        FileTypeGroup = 25,
        Relevance = 26,
        Column = 27,
    };
    static constexpr int lastField = 27;

    // The default record: no location, line and column -1; still a fresh uuid, the current
    // creation time and the next sequence number.
    Bookmark();
    // url becomes the canonical text of the path; an empty title becomes the file name.
    Bookmark(const Path &path, int line = -1, int column = -1, const QString &title = QString(),
             Level level = NoLevel, GradientFill::Fill highlight = GradientFill::NoFill,
             int rating = 0, const QString &channel = QString(), int length = 0);
    // The same with a URL or path text kept unchanged.
    Bookmark(const QString &url, int line = -1, int column = -1, const QString &title = QString(),
             Level level = NoLevel, GradientFill::Fill highlight = GradientFill::NoFill,
             int rating = 0, const QString &channel = QString(), int length = 0);

    const QString &url() const { return m_url; }
    const QString &title() const { return m_title; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    int length() const { return m_length; }
    Level level() const { return m_level; }
    const QString &channel() const { return m_channel; }
    const QString &content() const { return m_content; }
    const QString &contentType() const { return m_contentType; }
    QDateTime pubDate() const { return m_publishedAt ? QDateTime::fromMSecsSinceEpoch(m_publishedAt) : m_pubDate; }
    const QDateTime &lastVisited() const { return m_lastVisited; }
    const QDateTime &lastClosed() const { return m_lastClosed; }
    QDateTime createDate() const { return m_createdAt ? QDateTime::fromMSecsSinceEpoch(m_createdAt) : m_createDate; }
    // A moment field (Published, Created) as milliseconds since the epoch, read without making a
    // local time, and whether it is set; false for another field. Orderings compare these.
    bool momentOf(int field, qint64 &msecs, bool &valid) const;
    // The published date becomes the moment the bookmark was made.
    void setPublishedAtCreation()
    {
        m_pubDate = m_createDate;
        m_publishedAt = m_createdAt;
    }
    const QString &internalTags() const { return m_internalTags; }
    const QStringList &userTags() const { return m_userTags; }
    int sequence() const { return m_sequence; }
    int rating() const { return m_rating; }
    int visitCount() const { return m_visitCount; }
    bool pinned() const { return m_pinned; }
    GradientFill::Fill highlight() const { return m_highlight; }
    const QUuid &uuid() const { return m_uuid; }

    Path path() const { return Path(m_url); }
    // The rating, or 3 ("Normal") for a record never rated. A rating outside 0..5 (a damaged
    // history file) counts as unrated.
    int importance() const;
    // The category, or "Uncategorized".
    QString category() const;
    bool isNull() const { return m_url.isEmpty(); }

    // Changers for the owning subsystems; each empties the icon cache.
    void setLevel(Level level);
    void setPinned(bool pinned);
    void setVisitCount(int count);
    void setHighlight(GradientFill::Fill fill);
    void setUserTags(const QStringList &tags);
    void setInternalTags(const QString &tags);
    void setContentType(const QString &type);
    // The stores keep a record's line and, where one record takes another's place, its uuid.
    void setLine(int line);
    void setUuid(const QUuid &uuid);
    // The "no further record" answers of the waypoint chain carry a sequence of their own.
    void setSequence(int sequence);

    static QString fieldTitle(int field);
    // The field's value: text, integer or date-time by field; invalid for Content, the
    // unassigned numbers and numbers above 26.
    QVariant field(int field) const;
    // Stores the value for the settable fields and ignores the others; always empties the
    // icon cache.
    void setField(int field, const QVariant &value);
    // True when the field's natural order puts larger values first; true above 26.
    static bool reverseSort(int field);
    QString groupTitle(int field) const;

    // Icons (defined by the GUI library, dravo_foundation_gui). The images are shared and live
    // for the run; pixmap() and pixmapPtr() remember the last result per field.
    const QPixmap *groupPixmap(int field) const;
    QPixmap pixmap(int field) const;
    const QPixmap *pixmapPtr(int field) const;
    static QList<DecoratedEnumerate> decoratedEnumerates(int field);

    // True when the title holds " - <name>" or "- comment added by <name>" (case-sensitive).
    bool isSpecialUser(const QString &name) const;

    static void setIconRules(const BookmarkIconRules &rules);
    static const BookmarkIconRules &iconRules();

private:
    void init();
    void clearIconCache() const;
    int validRating() const;
    QString fileNameOfUrl() const;
    QString site() const;
    QString fileTypeGroup() const;

    QString m_url;
    QString m_title;
    qint32 m_line = -1;
    qint32 m_column = -1;
    qint32 m_visitCount = 0;
    qint32 m_rating = 0;
    qint32 m_sequence = 0;
    qint32 m_length = 0;
    bool m_pinned = false;
    Level m_level = NoLevel;
    QString m_category;
    QString m_channel;
    QString m_content;
    QString m_contentType;
    QDateTime m_pubDate;
    QDateTime m_lastVisited;
    QDateTime m_lastClosed;
    QDateTime m_createDate;
    // Moments the bookmark takes itself are kept as milliseconds since the epoch (0 while the
    // date member holds the moment) and made local times only when read: making a local time
    // asks the C library for the time zone, a file status call for every bookmark made.
    qint64 m_publishedAt = 0;
    qint64 m_createdAt = 0;
    QStringList m_userTags;
    QString m_internalTags;
    QUuid m_uuid;
    GradientFill::Fill m_highlight = GradientFill::NoFill;
    // Icon cache: not part of the value (copies may share it: the images are shared).
    mutable const QPixmap *m_cachedPixmap = nullptr;
    mutable Field m_cachedField = NoField;
};

// By url, then title, then uuid.
bool operator<(const Bookmark &a, const Bookmark &b);

// Up to three sort keys; NoField in a position means no key there.
class BookmarkSorter
{
public:
    enum Order { Primary = 0, Secondary = 1, Tertiary = 2 };

    BookmarkSorter() = default;
    BookmarkSorter(Bookmark::Field primary, Bookmark::Field secondary, Bookmark::Field tertiary)
        : m_keys{primary, secondary, tertiary}
    {
    }

    Bookmark::Field key(int order) const
    {
        return (order >= Primary && order <= Tertiary) ? m_keys[order] : Bookmark::NoField;
    }
    Bookmark::Field primary() const { return m_keys[Primary]; }
    Bookmark::Field secondary() const { return m_keys[Secondary]; }
    bool operator==(const BookmarkSorter &other) const
    {
        return m_keys[0] == other.m_keys[0] && m_keys[1] == other.m_keys[1] && m_keys[2] == other.m_keys[2];
    }

private:
    Bookmark::Field m_keys[3] = {Bookmark::NoField, Bookmark::NoField, Bookmark::NoField};
};
