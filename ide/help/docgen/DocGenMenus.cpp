// Menu paths and key sequences of IDE commands, read from the GUI definition file.
#include "ide/help/docgen/DocGen.h"

#include "foundation/XmlPP.h"

#include <QDebug>
#include <QDomElement>

// Keyed by command name, a dot and a child tag: an item "open" with a child element "text" fills
// "open.text". Both schemes share this map, so an equal key read later replaces the earlier text.
QMap<QString, QString> DocGen::m_messageMap;

// Built on the first call and then shared, so the searches of menuPath() see the document that
// loadOmbrelXML() read.
XmlPP &DocGen::xpp()
{
    static XmlPP document;
    return document;
}

void DocGen::clearOmbrelXML()
{
    m_messageMap.clear();
    xpp().document = QDomDocument();
}

namespace {

// The first element of the name in document order.
QDomElement firstElement(const QDomDocument &document, const QString &tag)
{
    // Without such an element item(0) is a null node, which becomes a null element; addScheme()
    // then finds no children and adds nothing.
    return document.elementsByTagName(tag).item(0).toElement();
}

void addScheme(const QDomElement &scheme)
{
    for (QDomNode node = scheme.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement item = node.toElement();
        if (item.isNull() || item.tagName() != QLatin1String("item"))
            continue;
        const QString name = item.attribute(QStringLiteral("name"));
        for (QDomNode child = item.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const QDomElement element = child.toElement();
            if (element.isNull() || element.tagName().isEmpty())
                continue;
            const QDomNode first = element.firstChild();
            // Only the first child node counts. An element that is empty or starts with another
            // element is still entered, with a null text, which menuPath() treats like a missing
            // key.
            const QString text = first.isText() || first.isCDATASection() ? first.toCharacterData().data() : QString();
            DocGen::m_messageMap.insert(name + QLatin1Char('.') + element.tagName(), text);
        }
    }
}

bool isMenuContainer(const QDomNode &node)
{
    const QString tag = node.toElement().tagName();
    return tag == QLatin1String("definemenu") || tag == QLatin1String("menu") || tag == QLatin1String("definemenubar");
}

} // namespace

// Adds to m_messageMap without emptying it first; a file that fails to load leaves the map as it
// was.
void DocGen::loadOmbrelXML(QString fileName)
{
    QString error;
    if (!xpp().load(fileName, QString(), false, error))
        return;
    addScheme(firstElement(xpp().document, QStringLiteral("messagescheme")));
    addScheme(firstElement(xpp().document, QStringLiteral("keyscheme")));
}

// The name alone is not enough: the same item name also occurs in the schemes, so a match counts
// only directly below a menu container. Returns a null node when there is none.
QDomNode DocGen::findItem(const QDomNode &node, const QString &name)
{
    // Depth-first in document order; an explicit stack keeps a deep document from exhausting
    // the machine stack.
    struct Frame
    {
        QDomNode parent;
        QDomNode child;
    };
    QList<Frame> stack{{node, node.firstChild()}};
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        if (frame.child.isNull()) {
            stack.removeLast();
            continue;
        }
        const QDomNode child = frame.child;
        // Step on before the append below: growing the list may move its frames and leave this
        // reference dangling.
        frame.child = child.nextSibling();
        const QDomElement element = child.toElement();
        if (!element.isNull() && element.tagName() == QLatin1String("item") &&
            element.attribute(QStringLiteral("name")) == name && isMenuContainer(frame.parent))
            return child;
        stack.append({child, child.firstChild()});
    }
    return QDomNode();
}

QString DocGen::menuPath(QString name)
{
    const QString text = m_messageMap.value(name + QStringLiteral(".text"));
    if (text.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Can't find ") + name + QStringLiteral(" in message scheme");
        return QString();
    }
    const QDomNode item = findItem(xpp().document, name);
    if (item.isNull()) {
        qDebug().noquote() << QStringLiteral("Can't find ") + name + QStringLiteral(" in any menu");
        return QString();
    }
    QString path = text;
    // Climbs from the item outwards, putting each caption in front: "Open" in a menu "&Recent"
    // inside a definemenu "&File" becomes "Recent > Open", then "File > Recent > Open". The
    // definemenu ends the path; another tag, definemenubar included, ends it with what has been
    // gathered so far.
    for (QDomNode parent = item.parentNode(); !parent.isNull(); parent = parent.parentNode()) {
        const QDomElement element = parent.toElement();
        const QString tag = element.tagName();
        if (tag == QLatin1String("definemenu") || tag == QLatin1String("menu")) {
            path.prepend(element.attribute(QStringLiteral("caption")).remove(QLatin1Char('&')) +
                         QStringLiteral(" > "));
            if (tag == QLatin1String("definemenu"))
                return path;
            continue;
        }
        qDebug().noquote() << QStringLiteral("Unprocessed tag") + tag;
        return path;
    }
    return path;
}
