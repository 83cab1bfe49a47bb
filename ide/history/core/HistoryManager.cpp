#include "ide/history/core/HistoryManager.h"

#include "ide/history/core/BookmarkOrder.h"
#include "ide/history/core/BookmarkStream.h"

#include "foundation/Release.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

#include <algorithm>
#include <limits>
#include <vector>

const HistoryStoreDefinition historyStoreDefinitions[10] = {
    {"fileHistory", "Environment/File History", HistoryManager::UrlModel, HistoryManager::PruneOldRecords},
    {"projectHistory", "Environment/Project History", HistoryManager::UrlModel, HistoryManager::PruneOldRecords},
    {"browserHistory", "Environment/Browser/History", HistoryManager::UrlAndTitleModel, HistoryManager::PruneOldRecords},
    {"favoritesHistory", "Environment/Browser/Favorites", HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords},
    {"favoritesAutoAddedHistory", "Environment/Browser/Favorites Auto Added", HistoryManager::UrlAndTitleModel,
     HistoryManager::KeepOldRecords},
    {"packageHistory", "", HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords},
    {"taskHistory", "Environment/Task History", HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords},
    {"rssHistory", "Environment/RSS History", HistoryManager::UrlAndTitleModel, HistoryManager::PruneOldRecords},
    {"waypointHistory", nullptr, HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords},
    {"protocolHistory", nullptr, HistoryManager::UrlModel, HistoryManager::KeepOldRecords},
};

namespace {

const QString internal = QStringLiteral("(Internal)");

// A record whose date lies 61 or more days before today.
bool tooOld(const QDateTime &when, const QDate &today)
{
    return when.isValid() && when.date().daysTo(today) >= 61;
}

Bookmark endMarker(int sequence)
{
    Bookmark b;
    b.setSequence(sequence);
    return b;
}

} // namespace

HistoryManager::HistoryManager(const QString &key, Model model, Ageing ageing, QObject *parent)
    : QObject(parent)
    , m_persistent(!key.isEmpty())
    , m_model(model)
    , m_ageing(ageing)
{
    const QString saveName = m_persistent ? key + QLatin1Char(' ') + QString::fromLatin1(Get_SOFTWARE_RELEASE()) : key;
    m_class = std::make_unique<PropertyClass>(saveName, PropertyClass::StringList, internal, internal, internal,
                                              internal, QString());
    if (m_persistent)
        m_setting = std::make_unique<EnvironmentPropertyValue>(m_class.get(), EnvironmentPropertyValue::ProductScope);
    else
        m_setting = std::make_unique<SimplePropertyValue>(m_class.get());
    load();
}

HistoryManager::~HistoryManager() = default;

QString HistoryManager::settingKey() const
{
    return m_persistent ? m_class->saveName() : QString();
}

bool HistoryManager::isPinned(const Bookmark &b) const
{
    const auto it = m_records.constFind(b.uuid());
    return it != m_records.constEnd() && it->pinned();
}

bool HistoryManager::alreadyHasUrl(const Bookmark &b) const
{
    return std::any_of(m_records.cbegin(), m_records.cend(), [&](const Bookmark &r) { return r.url() == b.url(); });
}

bool HistoryManager::alreadyHasUrlAndTitle(const Bookmark &b) const
{
    return std::any_of(m_records.cbegin(), m_records.cend(),
                       [&](const Bookmark &r) { return r.url() == b.url() && r.title() == b.title(); });
}

int HistoryManager::lastSequence() const
{
    int last = -1;
    for (const Bookmark &r : m_records)
        last = std::max(last, r.sequence());
    return last;
}

Bookmark HistoryManager::find(const QUuid &uuid) const
{
    const auto it = m_records.constFind(uuid);
    if (it != m_records.constEnd())
        return *it;
    Bookmark none;
    none.setUuid(QUuid());
    return none;
}

Bookmark *HistoryManager::held(const Bookmark &b)
{
    const auto it = m_records.find(b.uuid());
    if (it == m_records.end())
        return nullptr;
    m_encoded.remove(b.uuid());
    return &*it;
}

void HistoryManager::store(const Bookmark &b)
{
    m_records.insert(b.uuid(), b);
    m_encoded.remove(b.uuid());
}

void HistoryManager::visited(const Bookmark &b)
{
    if (!m_updatesEnabled)
        return;
    if (!alreadyHasUrl(b))
        store(b);
    const QDateTime now = QDateTime::currentDateTime();
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->url() != b.url())
            continue;
        m_encoded.remove(it.key());
        it->setVisitCount(it->visitCount() + 1);
        it->setField(Bookmark::LastVisited, now);
        if (b.line() >= 0)
            it->setLine(b.line());
        if (!b.title().isEmpty())
            it->setField(Bookmark::Title, b.title());
    }
    save();
}

void HistoryManager::closed(const Bookmark &b)
{
    visited(b);
}

void HistoryManager::addURL(const QString &title, const QString &url, const QString &category, int rating,
                            bool pinned, const QString &internalTags)
{
    Bookmark record(url, -1, -1, title);
    for (const Bookmark &r : std::as_const(m_records)) {
        if (r.url() == url && r.title() == title) {
            record.setUuid(r.uuid());
            break;
        }
    }
    visited(record);
    setCategory(record, category);
    setRating(record, rating);
    setPinned(record, pinned);
    setInternalTags(record, internalTags);
}

void HistoryManager::newBookmark(const Bookmark &b)
{
    if (m_updatesEnabled)
        addBookmark(b);
}

void HistoryManager::addBookmark(const Bookmark &b)
{
    store(b);
    save();
}

void HistoryManager::remove(const Bookmark &b)
{
    if (m_records.remove(b.uuid()) == 0)
        return;
    m_encoded.remove(b.uuid());
    save();
}

void HistoryManager::removeBookmarksFrom(const Bookmark &b)
{
    if (b.url().isEmpty())
        return;
    bool removed = false;
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->sequence() >= b.sequence()) {
            m_encoded.remove(it.key());
            it = m_records.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        save();
}

void HistoryManager::removeGroup(const QString &)
{
}

void HistoryManager::clear()
{
    m_records.clear();
    m_encoded.clear();
    save();
}

// Setters: nothing while updates are off or for a record not held; a save only on a change.
#define HISTORY_SETTER(differs, assign)                                                                 \
    if (!m_updatesEnabled || !m_records.contains(b.uuid()))                                                            \
        return;                                                                                                        \
    Bookmark &r = m_records[b.uuid()];                                                                                 \
    if (!(differs))                                                                                                    \
        return;                                                                                                        \
    m_encoded.remove(b.uuid());                                                                                        \
    assign;                                                                                                            \
    save();

void HistoryManager::setHighlight(const Bookmark &b, GradientFill::Fill fill)
{
    HISTORY_SETTER(r.highlight() != fill, r.setHighlight(fill))
}

void HistoryManager::setPinned(const Bookmark &b, bool pinned)
{
    HISTORY_SETTER(r.pinned() != pinned, r.setPinned(pinned))
}

void HistoryManager::setRelevance(const Bookmark &b, int relevance)
{
    HISTORY_SETTER(r.visitCount() != relevance, r.setVisitCount(relevance))
}

void HistoryManager::setCategory(const Bookmark &b, const QString &category)
{
    // The stored text, not the "Uncategorized" shown for an empty one.
    // Compared as shown: an empty category and "Uncategorized" are stored alike.
    const QString shown = category.isEmpty() ? QStringLiteral("Uncategorized") : category;
    HISTORY_SETTER(r.category() != shown, r.setField(Bookmark::Category, category))
}

void HistoryManager::setRating(const Bookmark &b, int rating)
{
    HISTORY_SETTER(r.rating() != rating, r.setField(Bookmark::Rating, rating))
}

void HistoryManager::setInternalTags(const Bookmark &b, const QString &tags)
{
    HISTORY_SETTER(r.internalTags() != tags, r.setInternalTags(tags))
}

void HistoryManager::setContent(const Bookmark &b, const QString &content, const QString &contentType)
{
    HISTORY_SETTER(r.content() != content || r.contentType() != contentType,
                   (r.setField(Bookmark::Content, content), r.setContentType(contentType)))
}

void HistoryManager::setUserTags(const Bookmark &b, const QStringList &tags)
{
    HISTORY_SETTER(r.userTags() != tags, r.setUserTags(tags))
}

#undef HISTORY_SETTER

QList<Bookmark> HistoryManager::history(const BookmarkSorter &sorter, int n) const
{
    QList<Bookmark> list = m_records.values();
    if (sorter.primary() == Bookmark::NoField && sorter.secondary() == Bookmark::NoField)
        return list;
    // Each record's keys are read once: a local date-time read for every comparison costs a
    // time-zone conversion each time, which made a sorted read of 9999 records take most of a
    // second. Date-times become milliseconds (an invalid one first, as bookmarkLess has it).
    struct Keyed
    {
        QVariant keys[3];
        qsizetype index;
    };
    const auto keyOf = [](const Bookmark &b, Bookmark::Field field) {
        QVariant value = b.field(field);
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime when = value.toDateTime();
            value = QVariant::fromValue<qlonglong>(when.isValid() ? when.toMSecsSinceEpoch()
                                                                  : std::numeric_limits<qlonglong>::min());
        }
        return value;
    };
    std::vector<Keyed> keyed(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        keyed[size_t(i)].index = i;
        for (int order = BookmarkSorter::Primary; order <= BookmarkSorter::Tertiary; ++order) {
            const Bookmark::Field f = sorter.key(order);
            if (f != Bookmark::NoField)
                keyed[size_t(i)].keys[order - BookmarkSorter::Primary] = keyOf(list.at(i), f);
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        for (int order = BookmarkSorter::Primary; order <= BookmarkSorter::Tertiary; ++order) {
            const Bookmark::Field f = sorter.key(order);
            if (f == Bookmark::NoField)
                continue;
            const int slot = order - BookmarkSorter::Primary;
            const int c = compareFieldValues(a.keys[slot], b.keys[slot]);
            if (c != 0)
                return Bookmark::reverseSort(f) ? c > 0 : c < 0;
        }
        return false;
    });
    const qsizetype kept = n >= 0 ? qMin(qsizetype(n), list.size()) : list.size();
    QList<Bookmark> sorted;
    sorted.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        sorted.append(list.at(keyed[size_t(i)].index));
    return sorted;
}

QList<Bookmark> HistoryManager::history(Bookmark::Field field, int n) const
{
    return history(BookmarkSorter(field, Bookmark::NoField, Bookmark::NoField), n);
}

Bookmark HistoryManager::bookmarkAfter(const Bookmark &b) const
{
    const QList<Bookmark> chain = history(Bookmark::Sequence, 9999);
    for (const Bookmark &r : chain) {
        if (r.sequence() > b.sequence())
            return r;
    }
    return endMarker(std::numeric_limits<qint32>::max());
}

Bookmark HistoryManager::bookmarkBefore(const Bookmark &b) const
{
    const QList<Bookmark> chain = history(Bookmark::Sequence, 9999);
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        if (it->sequence() < b.sequence())
            return *it;
    }
    return endMarker(-1);
}

Bookmark HistoryManager::snapAfter(const Bookmark &b) const
{
    if (m_records.isEmpty())
        return Bookmark();
    const QList<Bookmark> chain = history(Bookmark::Sequence, 9999);
    for (const Bookmark &r : chain) {
        if (r.pinned() && r.sequence() > b.sequence())
            return r;
    }
    return endMarker(std::numeric_limits<qint32>::max());
}

Bookmark HistoryManager::snapBefore(const Bookmark &b) const
{
    if (m_records.isEmpty())
        return Bookmark();
    const QList<Bookmark> chain = history(Bookmark::Sequence, 9999);
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        if (it->pinned() && it->sequence() < b.sequence())
            return *it;
    }
    return endMarker(-1);
}

QString HistoryManager::storeString() const
{
    // The records' texts are kept as characters, so that a save of a large store is one
    // concatenation into the setting's text.
    qsizetype total = 2;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        auto cached = m_encoded.find(it.key());
        if (cached == m_encoded.end()) {
            BookmarkStreamWriter w(BookmarkStreamWriter::Printable);
            w.writeBookmark(*it);
            cached = m_encoded.insert(it.key(), QString::fromLatin1(w.bytes()));
        }
        total += cached->size();
    }
    QString text;
    text.reserve(total);
    text.append(QLatin1String("9\n"));
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        text.append(m_encoded.value(it.key()));
    return text;
}

QByteArray HistoryManager::storeText() const
{
    return storeString().toLatin1();
}

void HistoryManager::save()
{
    // A store in memory only is never read back: forming its text would only cost time.
    if (m_persistent)
        m_setting->setPropertyValue(storeString());
    else
        m_encoded.clear();
    emit changed();
}

void HistoryManager::load()
{
    if (!m_persistent)
        return;
    const QByteArray text = m_setting->propertyValue().toLatin1();
    if (text.isEmpty())
        return;
    BookmarkStreamReader reader(text, BookmarkStreamReader::Printable);
    const int version = reader.readInt();
    if (!reader.ok() || reader.atEnd())
        return;
    if (version < 1 || version > bookmarkStreamVersion) {
        emit changed();
        return;
    }
    const QDate today = QDate::currentDate();
    QSet<QString> urls;
    QSet<QPair<QString, QString>> urlsAndTitles;
    while (!reader.atEnd()) {
        Bookmark b;
        if (!reader.readBookmark(b, version))
            break;
        if (m_ageing == PruneOldRecords && (tooOld(b.lastVisited(), today) || tooOld(b.pubDate(), today)))
            continue;
        if (m_model == UrlModel) {
            if (urls.contains(b.url()))
                continue;
            urls.insert(b.url());
        } else if (m_model == UrlAndTitleModel) {
            const QPair<QString, QString> key(b.url(), b.title());
            if (urlsAndTitles.contains(key))
                continue;
            urlsAndTitles.insert(key);
        } else {
            continue;
        }
        m_records.insert(b.uuid(), b);
    }
    emit changed();
}
