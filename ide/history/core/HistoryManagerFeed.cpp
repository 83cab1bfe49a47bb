// The news-feed import of HistoryManager: Atom ("feed" documents) and RSS ("item" articles).
#include "ide/history/core/HistoryManager.h"

#include "foundation/TextUtils.h"

#include <QDomDocument>
#include <QDomElement>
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
        QString channel = textBelow(document.elementsByTagName(QStringLiteral("channel")).item(0).toElement(),
                                    QStringLiteral("title"));
        if (channel.isEmpty())
            channel = noChannel;
        const QDomNodeList items = document.elementsByTagName(QStringLiteral("item"));
        for (int i = 0; i < items.count(); ++i) {
            const QDomElement item = items.item(i).toElement();
            Bookmark record;
            const QString title = textBelow(item, QStringLiteral("title")).simplified();
            if (title.isEmpty())
                continue;
            record.setField(Bookmark::Title, title);
            record.setField(Bookmark::Channel, channel);
            record.setField(Bookmark::Url, textBelow(item, QStringLiteral("link")));
            record.setField(Bookmark::Content, withoutEmptyParagraphs(QStringLiteral("<p>")
                                                                      + textBelow(item, QStringLiteral("description"))
                                                                      + QStringLiteral("</p>")));
            const QString category = textBelow(item, QStringLiteral("category"));
            record.setField(Bookmark::Category, category.isEmpty() ? channel : category);
            record.setField(Bookmark::Published, parseRssDate(textBelow(item, QStringLiteral("pubDate"))));
            importRecord(record);
        }
    }
    save();
}
