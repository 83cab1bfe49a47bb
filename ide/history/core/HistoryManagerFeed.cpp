// The news-feed import of HistoryManager: Atom ("feed" documents) and RSS ("item" articles).
#include "ide/history/core/HistoryManager.h"

#include "foundation/TextUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QPair>
#include <QRegularExpression>

namespace {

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

// The first element of each name anywhere below the element, in document order, found in one
// walk of its subtree (an iterative one: no depth of nesting reaches the call stack).
struct FirstBelow
{
    QDomElement title, link, published, content;

    explicit FirstBelow(const QDomElement &top)
    {
        QDomNode n = top.firstChild();
        while (!n.isNull()) {
            if (n.isElement()) {
                const QDomElement e = n.toElement();
                const QString tag = e.tagName();
                if (title.isNull() && tag == QLatin1String("title"))
                    title = e;
                else if (link.isNull() && tag == QLatin1String("link"))
                    link = e;
                else if (published.isNull() && tag == QLatin1String("published"))
                    published = e;
                else if (content.isNull() && tag == QLatin1String("content"))
                    content = e;
            }
            if (n.hasChildNodes()) {
                n = n.firstChild();
                continue;
            }
            while (!n.isNull() && n != top && n.nextSibling().isNull())
                n = n.parentNode();
            if (n.isNull() || n == top)
                break;
            n = n.nextSibling();
        }
    }
};

} // namespace

QList<Bookmark> HistoryManager::articlesFromFeed(const QDomDocument &document)
{
    QList<Bookmark> articles;
    const QString noChannel = QStringLiteral("(No channel)");
    const QDomNodeList feeds = document.elementsByTagName(QStringLiteral("feed"));
    if (!feeds.isEmpty()) {
        const QDomElement feed = feeds.item(0).toElement();
        QString channel = FirstBelow(feed).title.text();
        if (channel.isEmpty())
            channel = noChannel;
        // The entries in document order, collected in one walk (a node list indexed one by one
        // searches the document again and again).
        QList<QDomElement> entries;
        for (QDomNode n = document.documentElement(); !n.isNull();) {
            if (n.isElement() && n.toElement().tagName() == QLatin1String("entry"))
                entries.append(n.toElement());
            if (n.hasChildNodes()) {
                n = n.firstChild();
                continue;
            }
            while (!n.isNull() && n.nextSibling().isNull())
                n = n.parentNode();
            if (!n.isNull())
                n = n.nextSibling();
        }
        for (const QDomElement &entry : std::as_const(entries)) {
            if (articles.size() >= maxFeedArticles)
                break;
            const FirstBelow below(entry);
            Bookmark record;
            const QString title = xmlUnescapeEntities(below.title.text().simplified()).simplified();
            if (title.isEmpty())
                continue;
            record.setField(Bookmark::Title, title);
            record.setField(Bookmark::Channel, channel);
            record.setField(Bookmark::Category, channel);
            record.setField(Bookmark::Url, below.link.isNull() ? QString() : below.link.attribute(QStringLiteral("href")));
            record.setField(Bookmark::Published, parseAtomDate(below.published.text()));
            const QDomNode first = below.content.firstChild();
            QString text;
            if (first.isText() || first.isCDATASection())
                text = first.nodeValue();
            const QString type = below.content.attribute(QStringLiteral("type"));
            if (type == QLatin1String("html"))
                text = withoutEmptyParagraphs(text);
            record.setField(Bookmark::Content, text);
            record.setContentType(type);
            articles.append(record);
        }
        return articles;
    }
    // RSS 2.0 keeps its items in the channel, RSS 1.0 beside it under the document element;
    // only those are articles, and only an item's own children are read, so the work grows
    // with the document, not with the square of its nesting.
    const QDomElement rootElement = document.documentElement();
    const QDomElement channelElement = firstChild(rootElement, QStringLiteral("channel"));
    QString channel = textOfChild(channelElement, QStringLiteral("title"));
    if (channel.isEmpty())
        channel = noChannel;
    for (const QDomElement &parent : {channelElement, rootElement}) {
        for (QDomElement item = firstChild(parent, QStringLiteral("item"));
             !item.isNull() && articles.size() < maxFeedArticles; item = item.nextSiblingElement(QStringLiteral("item"))) {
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
            articles.append(record);
        }
    }
    return articles;
}

void HistoryManager::importArticles(const QList<Bookmark> &articles)
{
    // Earlier copies with the same URL and title are replaced: found through one index
    // instead of a walk of the whole store per article.
    QHash<QPair<QString, QString>, QList<QUuid>> earlier;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        earlier[qMakePair(it->url(), it->title())].append(it.key());
    for (Bookmark record : articles) {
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
    save();
}

void HistoryManager::loadBookmarksFromFeed(const QDomDocument &document)
{
    importArticles(articlesFromFeed(document));
}
