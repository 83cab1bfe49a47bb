// A named list of Bookmark records (file, project and browser histories, favourites, tasks,
// news articles, waypoints, diagnostics, search results) keyed by identifier, written as one
// printable record-stream text into a setting after every change and read back when made.
#pragma once

#include "foundation/Bookmark.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class PropertyClass;
class PropertyValue;
class QDomDocument;

class HistoryManager : public QObject
{
    Q_OBJECT

public:
    // How duplicates are recognised when the list is read. Stored nowhere, but passed as
    // numbers: append only.
    enum Model : int { UrlModel = 0, UrlAndTitleModel = 1 };
    // Whether loading drops records last visited or published more than 60 days ago. Only the
    // histories age; favourites and tasks are the user's own data and are kept.
    enum Ageing { PruneOldRecords, KeepOldRecords };

    // A key that is empty or null keeps the list in memory only: nothing is read, and the text
    // of the list is never formed. Any other key names the setting "<key> <release>".
    HistoryManager(const QString &key, Model model, Ageing ageing = PruneOldRecords, QObject *parent = nullptr);
    // Does not save.
    ~HistoryManager() override;

    void setUpdatesEnabled(bool on) { m_updatesEnabled = on; }
    bool updatesEnabled() const { return m_updatesEnabled; }
    PropertyValue *propertyValue() const { return m_setting.get(); }
    // The setting's key ("<key> <release>"), empty for a store kept in memory.
    QString settingKey() const;
    bool isPersistent() const { return m_persistent; }
    Ageing ageing() const { return m_ageing; }

    bool isEmpty() const { return m_records.isEmpty(); }
    int count() const { return int(m_records.size()); }
    bool contains(const Bookmark &b) const { return m_records.contains(b.uuid()); }
    bool isPinned(const Bookmark &b) const;
    bool alreadyHasUrl(const Bookmark &b) const;
    bool alreadyHasUrlAndTitle(const Bookmark &b) const;
    // The greatest sequence number held, -1 when empty.
    int lastSequence() const;
    // The record held under the identifier, or a null record.
    Bookmark find(const QUuid &uuid) const;

    // Recording: visited and closed store b when no record has its URL, then every record with
    // that URL counts a visit (now), takes b's line when it is 0 or more and b's title when it
    // is not empty. They, newBookmark and the setters do nothing while updates are disabled.
    void visited(const Bookmark &b);
    void closed(const Bookmark &b);
    void addURL(const QString &title, const QString &url, const QString &category, int rating, bool pinned,
                const QString &internalTags);
    void newBookmark(const Bookmark &b);
    // As newBookmark, whatever the updates flag.
    void addBookmark(const Bookmark &b);
    void remove(const Bookmark &b);
    // Removes every record whose sequence number is b's or greater; nothing for a b without URL.
    void removeBookmarksFrom(const Bookmark &b);
    // Left without effect: a removed package's records stay in the stores.
    void removeGroup(const QString &name);

    // Each changes the held record only when the value differs, then saves.
    void setHighlight(const Bookmark &b, GradientFill::Fill fill);
    void setPinned(const Bookmark &b, bool pinned);
    void setRelevance(const Bookmark &b, int relevance);
    void setCategory(const Bookmark &b, const QString &category);
    void setRating(const Bookmark &b, int rating);
    void setInternalTags(const Bookmark &b, const QString &tags);
    void setContent(const Bookmark &b, const QString &content, const QString &contentType);
    void setUserTags(const Bookmark &b, const QStringList &tags);

    // Copies of all records. With a primary or secondary key: sorted and cut to n. Without:
    // identifier order, uncut.
    QList<Bookmark> history(const BookmarkSorter &sorter, int n) const;
    QList<Bookmark> history(Bookmark::Field field, int n) const;

    // The waypoint chain, by sequence number among the first 9999 records in sequence order.
    // No further record: a null record with sequence INT_MAX (after) or -1 (before).
    Bookmark bookmarkAfter(const Bookmark &b) const;
    Bookmark bookmarkBefore(const Bookmark &b) const;
    // The same among pinned records; an empty store gives a freshly constructed null record.
    Bookmark snapAfter(const Bookmark &b) const;
    Bookmark snapBefore(const Bookmark &b) const;

    // Imports the articles of an RSS or Atom document (parsed without namespace processing),
    // replacing earlier copies with the same URL and title, and saves once. Ignores the
    // updates flag.
    void loadBookmarksFromFeed(const QDomDocument &document);
    // The most articles one import takes (the first ones of the document): a feed is a page of
    // news, not an archive.
    static constexpr int maxFeedArticles = 10000;
    // The articles of an RSS or Atom document as records not yet stored; touches no store, so
    // it may run on any thread. Linear in the document's size.
    static QList<Bookmark> articlesFromFeed(const QDomDocument &document);
    // Stores articles as loadBookmarksFromFeed does and saves once; linear in the articles and
    // the records held.
    void importArticles(const QList<Bookmark> &articles);
    // An RSS pubDate: weekday, day, month, year and time, the zone ignored, as local time;
    // invalid without the weekday or when it does not read as a date.
    static QDateTime parseRssDate(const QString &text);
    // An Atom date: year-month-day "T" hours:minutes:seconds, any zone suffix ignored, as
    // local time.
    static QDateTime parseAtomDate(const QString &text);

    // The whole list as its store text ("9\n" and the records in identifier order).
    QByteArray storeText() const;
    // The same text as the setting holds it, one character per byte.
    QString storeString() const;

public slots:
    void clear();

signals:
    void changed();

private:
    void load();
    void save();
    void store(const Bookmark &b);
    Bookmark *held(const Bookmark &b);

    QMap<QUuid, Bookmark> m_records;
    // The printable form of each record, kept until the record changes, so that a save only
    // encodes what changed.
    mutable QMap<QUuid, QString> m_encoded;
    std::unique_ptr<PropertyClass> m_class;
    std::unique_ptr<PropertyValue> m_setting;
    bool m_updatesEnabled = true;
    bool m_persistent = false;
    Model m_model;
    Ageing m_ageing;
};

// The stores the main window makes at start-up, with their keys, duplicate rules and ageing.
struct HistoryStoreDefinition {
    const char *name; // the global's name
    const char *key;  // null: kept in memory
    HistoryManager::Model model;
    HistoryManager::Ageing ageing;
};
extern const HistoryStoreDefinition historyStoreDefinitions[10];
