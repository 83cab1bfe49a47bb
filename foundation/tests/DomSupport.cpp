/*
 * Turns a DOM tree into one line of text that tests can compare as a string. A recursive walk
 * writes a node and the siblings after it, going down into the children between an element's tags.
 * The public function starts that walk at a document's first child or at a detached copy of a
 * single node; a null node gives an empty string.
 */
#include "foundation/tests/DomSupport.h"

#include <QDomElement>
#include <QDomNamedNodeMap>

#include <algorithm>
#include <vector>

namespace {

void dumpInto(QString &out, const QDomNode &node)
{
    for (QDomNode n = node; !n.isNull(); n = n.nextSibling()) {
        if (n.isElement()) {
            const QDomElement e = n.toElement();
            out += QLatin1Char('<') + e.tagName();
            const QDomNamedNodeMap map = e.attributes();
            std::vector<std::pair<QString, QString>> attributes;
            for (int i = 0; i < map.count(); ++i)
                attributes.emplace_back(map.item(i).nodeName(), map.item(i).nodeValue());
            // Pairs compare by name first, which gives the fixed order whatever order the map
            // delivered.
            std::sort(attributes.begin(), attributes.end());
            for (const auto &[name, value] : attributes)
                out += QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
            if (e.firstChild().isNull()) {
                out += QStringLiteral("/>");
            } else {
                out += QLatin1Char('>');
                dumpInto(out, e.firstChild());
                out += QStringLiteral("</") + e.tagName() + QLatin1Char('>');
            }
        } else if (n.isCDATASection()) {
            // A CDATA section also answers true to isText(), so it has to be tested before plain
            // text or its markers would be lost.
            out += QStringLiteral("<![CDATA[") + n.nodeValue() + QStringLiteral("]]>");
        } else if (n.isText()) {
            out += n.nodeValue();
        } else if (n.isComment()) {
            out += QStringLiteral("<!--") + n.nodeValue() + QStringLiteral("-->");
        } else if (n.isDocument()) {
            dumpInto(out, n.firstChild());
        }
    }
}

} // namespace

QString dumpDom(const QDomNode &node)
{
    QString out;
    if (node.isDocument())
        dumpInto(out, node.firstChild());
    else if (!node.isNull()) {
        // Only this node, not its following siblings.
        QDomNode copy = node.cloneNode(true);
        // The clone has no siblings, so the walk ends after this node and its children.
        dumpInto(out, copy);
    }
    return out;
}
