// The news-feed import of HistoryManager: Atom ("feed" documents) and RSS ("item" articles).
#include "ide/history/core/HistoryManager.h"

#include "foundation/TextUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QPair>
#include <QRegularExpression>

namespace {

// The first element of that name anywhere below the element, in document order; null when none.
QDomElement firstBelow(const QDomElement &element, const QString &name)
{
    if (element.isNull())
        return QDomElement();
    return element.elementsByTagName(name).item(0).toElement();
}

QString textBelow(const QDomElement &element, const QString &name)
{
    return firstBelow(element, name).text();
}

QString withoutEmptyParagraphs(QString content)
{
    return content.remove(QStringLiteral("<p>&nbsp;</p>"));
}

} // namespace

QDateTime HistoryManager::parseRssDate(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 5)
        return QDateTime();
    // Weekday, day, month, year, time (the zone after them ignored) in the order of Qt's text
    // date: weekday, month, day, time, year.
    const QString reordered = QStringList{parts[0], parts[2], parts[1], parts[4], parts[3]}.join(QLatin1Char(' '));
    QDateTime when = QDateTime::fromString(reordered, Qt::TextDate);
    if (!when.isValid())
        return QDateTime();
    return QDateTime(when.date(), when.time());
}

QDateTime HistoryManager::parseAtomDate(const QString &text)
{
    const QDateTime when =
        QDateTime::fromString(text.trimmed().left(19), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return when.isValid() ? QDateTime(when.date(), when.time()) : QDateTime();
}

void HistoryManager::importRecord(Bookmark &record)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->url() == record.url() && it->title() == record.title()) {
            m_encoded.remove(it.key());
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
    store(record);
}

namespace {

// The first child element of that name (direct children only); null when none.
QDomElement firstChild(const QDomElement &element, const QString &name)
{
    return element.isNull() ? QDomElement() : element.firstChildElement(name);
}

QString textOfChild(const QDomElement &element, const QString &name)
{
    return firstChild(element, name).text();
}

} // namespace

void HistoryManager::loadBookmarksFromFeed(const QDomDocument &document)
{
    const QString noChannel = QStringLiteral("(No channel)");
    const QDomNodeList feeds = document.elementsByTagName(QStringLiteral("feed"));
    if (!feeds.isEmpty()) {
        QString channel = textBelow(feeds.item(0).toElement(), QStringLiteral("title"));
        if (channel.isEmpty())
            channel = noChannel;
        const QDomNodeList entries = document.elementsByTagName(QStringLiteral("entry"));
        for (int i = 0; i < entries.count(); ++i) {
            const QDomElement entry = entries.item(i).toElement();
            Bookmark record;
            const QString title =
                xmlUnescapeEntities(textBelow(entry, QStringLiteral("title")).simplified()).simplified();
            if (title.isEmpty())
                continue;
            record.setField(Bookmark::Title, title);
            record.setField(Bookmark::Channel, channel);
            record.setField(Bookmark::Category, channel);
            const QDomElement link = firstBelow(entry, QStringLiteral("link"));
            record.setField(Bookmark::Url, link.isNull() ? QString() : link.attribute(QStringLiteral("href")));
            record.setField(Bookmark::Published, parseAtomDate(textBelow(entry, QStringLiteral("published"))));
            const QDomElement content = firstBelow(entry, QStringLiteral("content"));
            const QDomNode first = content.firstChild();
            QString text;
            if (first.isText() || first.isCDATASection())
                text = first.nodeValue();
            const QString type = content.attribute(QStringLiteral("type"));
            if (type == QLatin1String("html"))
                text = withoutEmptyParagraphs(text);
            record.setField(Bookmark::Content, text);
            record.setContentType(type);
            importRecord(record);
        }
    } else {
        // RSS 2.0 keeps its items in the channel, RSS 1.0 beside it under the document element;
        // only those are articles, and only an item's own children are read, so the work grows
        // with the document, not with the square of its nesting.
        const QDomElement rootElement = document.documentElement();
        const QDomElement channelElement = firstChild(rootElement, QStringLiteral("channel"));
        QString channel = textOfChild(channelElement, QStringLiteral("title"));
        if (channel.isEmpty())
            channel = noChannel;
        QList<QDomElement> items;
        for (const QDomElement &parent : {channelElement, rootElement}) {
            for (QDomElement item = firstChild(parent, QStringLiteral("item")); !item.isNull();
                 item = item.nextSiblingElement(QStringLiteral("item")))
                items.append(item);
        }
        // Earlier copies with the same URL and title are replaced: found through one index
        // instead of a walk of the whole store per article.
        QHash<QPair<QString, QString>, QList<QUuid>> earlier;
        for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
            earlier[qMakePair(it->url(), it->title())].append(it.key());
        for (const QDomElement &item : std::as_const(items)) {
            Bookmark record;
            const QString title = textOfChild(item, QStringLiteral("title")).simplified();
            if (title.isEmpty())
                continue;
            record.setField(Bookmark::Title, title);
            record.setField(Bookmark::Channel, channel);
            record.setField(Bookmark::Url, textOfChild(item, QStringLiteral("link")));
            record.setField(Bookmark::Content, withoutEmptyParagraphs(QStringLiteral("<p>")
                                                                      + textOfChild(item, QStringLiteral("description"))
                                                                      + QStringLiteral("</p>")));
            const QString category = textOfChild(item, QStringLiteral("category"));
            record.setField(Bookmark::Category, category.isEmpty() ? channel : category);
            record.setField(Bookmark::Published, parseRssDate(textOfChild(item, QStringLiteral("pubDate"))));
            const auto key = qMakePair(record.url(), record.title());
            auto found = earlier.find(key);
            if (found != earlier.end()) {
                for (const QUuid &uuid : std::as_const(*found)) {
                    m_records.remove(uuid);
                    m_encoded.remove(uuid);
                }
                found->clear();
            } else {
                found = earlier.insert(key, {});
            }
            found->append(record.uuid());
            store(record);
        }
    }
    save();
}
