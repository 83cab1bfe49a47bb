/*
 * Loads XHTML pages through the XmlPP preprocessor, merges a page into a template and writes the
 * result back as bytes. A template must be loaded before merge, which then works on a copy of it:
 * generateFile walks the copy and replaces import elements by nodes from the page, or from the
 * template itself, and macro elements by their text. The merged document takes the place of the
 * loaded page, so title, findNode and saveFile then see the result. Saving passes through pageText
 * and encodePage, which choose a form that decodePage can read.
 */
#include "foundation/XHTMLFile.h"

#include "foundation/HException.h"
#include "foundation/QTxFiles.h"
#include "foundation/XmlPP.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

// Pages are UTF-8 or, as this class writes them, Latin-1: bytes that are not valid UTF-8 are
// read as Latin-1, so a saved page reads back with the same characters.
QString decodePage(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a further call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion happens when the result is assigned to a QString; with auto in its place
    // hasError would be asked before anything was decoded.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool isSelfOrAncestor(const QDomNode &candidate, QDomNode node)
{
    // Node equality means the same node, not equal content. The walk includes the node itself and
    // ends above the document.
    for (; !node.isNull(); node = node.parentNode())
        if (node == candidate)
            return true;
    return false;
}

// The CDATA sections beyond Latin-1 of a document, in document order.
std::vector<QDomNode> wideCDATASections(const QDomDocument &document)
{
    std::vector<QDomNode> sections;
    std::vector<QDomNode> stack{document.firstChild()};
    // The stack holds the first child of each level still to visit, so deep nesting costs heap
    // memory and not call depth.
    while (!stack.empty()) {
        QDomNode n = stack.back();
        stack.pop_back();
        for (; !n.isNull(); n = n.nextSibling()) {
            if (n.isCDATASection()) {
                const QString data = n.toCDATASection().data();
                if (std::any_of(data.cbegin(), data.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
                    sections.push_back(n);
            } else if (n.hasChildNodes()) {
                stack.push_back(n.firstChild());
            }
        }
    }
    return sections;
}

// A CDATA section cannot hold a reference: one with characters beyond Latin-1 is written as
// text, where they can be references and read back as the same characters.
QString pageText(const QDomDocument &document, int indent)
{
    if (wideCDATASections(document).empty())
        return document.toString(indent);
    // QDomDocument copies share their nodes, so a deep clone is needed to keep the replacements
    // out of the caller's document.
    QDomDocument copy = document.cloneNode(true).toDocument();
    // The sections are collected before the first replacement; replacing during the walk would cut
    // its sibling chain.
    for (QDomNode &n : wideCDATASections(copy))
        n.parentNode().replaceChild(copy.createTextNode(n.toCDATASection().data()), n);
    return copy.toString(indent);
}

// Calls visit(position, markup) for each character of the serialised page, telling whether it
// stands in markup (names, comments, CDATA sections, processing instructions, declarations),
// where a reference would not read back as the character, or in text or an attribute value.
template <typename Visit>
void walkPage(const QString &text, Visit visit)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto markupUntil = [&](QLatin1String end) {
        const qsizetype found = text.indexOf(end, i);
        // An unterminated construct is treated as markup up to the end of the text.
        const qsizetype stop = found < 0 ? n : found + end.size();
        for (; i < stop; ++i)
            visit(i, true);
    };
    while (i < n) {
        if (text[i] != QLatin1Char('<')) {
            visit(i++, false);
            continue;
        }
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(QLatin1String("<!--"))) {
            markupUntil(QLatin1String("-->"));
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            markupUntil(QLatin1String("]]>"));
        } else if (rest.startsWith(QLatin1String("<?"))) {
            markupUntil(QLatin1String("?>"));
        } else {
            // A tag or a declaration: quoted parts are values, the rest is markup.
            QChar quote;
            int subset = 0; // brackets of a document type's internal subset
            for (; i < n; ++i) {
                const QChar c = text[i];
                if (!quote.isNull()) {
                    // Both quote characters count as markup and what lies between them as value:
                    // in title="x" just the x is reported as a value. The other kind of quote,
                    // brackets and '>' inside a value have no effect.
                    const bool closes = c == quote;
                    if (closes)
                        quote = QChar();
                    visit(i, closes);
                    continue;
                }
                visit(i, true);
                if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                    quote = c;
                else if (c == QLatin1Char('['))
                    ++subset;
                else if (c == QLatin1Char(']'))
                    --subset;
                else if (c == QLatin1Char('>') && subset <= 0) {
                    // The break skips the loop's own increment, so the '>' already visited must be
                    // stepped over here.
                    ++i;
                    break;
                }
            }
        }
    }
}

// The page's bytes: Latin-1, the no-break space as "&nbsp;", and U+0095 (a bullet in older
// pages) and every character beyond Latin-1 as a decimal reference, in text and attribute
// values. Markup is written as it is; when it holds a character Latin-1 cannot, the page is
// written as UTF-8 instead (read back as such), so names read back unchanged.
QByteArray encodePage(const QString &text)
{
    // Reads a whole code point and, for a surrogate pair, moves the index to the low half; the
    // caller recognises a pair by the changed index.
    auto codeAt = [&](qsizetype &i) {
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        return code;
    };
    bool utf8 = false;
    // A first pass settles the encoding before any byte is written, since one page cannot mix two.
    // Each half of a surrogate pair is above 0xFF, so pairs need no joining here.
    walkPage(text, [&](qsizetype i, bool markup) {
        if (markup && text[i].unicode() > 0xFF)
            utf8 = true;
    });
    QByteArray out;
    out.reserve(text.size());
    qsizetype skip = -1; // the low surrogate already taken with its high one
    walkPage(text, [&](qsizetype i, bool markup) {
        if (i == skip)
            return;
        qsizetype at = i;
        const char32_t code = codeAt(at);
        if (at != i)
            skip = at;
        if (!markup && code == 0x00A0) {
            out += "&nbsp;";
        } else if (!markup && (code > 0xFF || code == 0x0095)) {
            out += "&#" + QByteArray::number(uint(code)) + ';';
        } else if (utf8) {
            const char32_t one[] = {code};
            out += QString::fromUcs4(one, 1).toUtf8();
        } else {
            // The code fits one byte here: wider text has become a reference above, and wider
            // markup would have switched the page to UTF-8.
            out += char(code);
        }
    });
    return out;
}

} // namespace

XHTMLFile::XHTMLFile()
{
    // Read once, so day, month and year belong to the same date even around midnight.
    const QDate today = QDate::currentDate();
    macros.insert(QStringLiteral("Day"), QString::number(today.day()));
    macros.insert(QStringLiteral("Month"), today.toString(QStringLiteral("MMMM")));
    macros.insert(QStringLiteral("Year"), QString::number(today.year()));
    m_templateDocument.clear();
    m_fileDocument.clear();
}

void XHTMLFile::loadFile(const QString &fileName, OutputType type)
{
    // If xhtmlLoad throws, the assignment does not happen and the previous page stays.
    m_fileDocument = xhtmlLoad(fileName, type);
}

void XHTMLFile::loadTemplateFile(const QString &fileName)
{
    m_templateDocument = xhtmlLoad(fileName, Unspecified);
}

void XHTMLFile::clear()
{
    // Macros are kept, but merge throws until a template is loaded again.
    m_templateDocument.clear();
    m_fileDocument.clear();
}

void XHTMLFile::addMacro(const QString &name, const QString &value)
{
    // Takes effect at the next merge; macros already merged have become plain text.
    macros.insert(name, value);
}

QString XHTMLFile::title() const
{
    QDomNode found;
    if (!findNode(m_fileDocument, QStringLiteral("title"), QString(), QString(), found))
        return QString();
    return found.toElement().text();
}

QDomNode XHTMLFile::findNode(const QString &tag, const QString &attributeName,
                             const QString &attributeValue) const
{
    QDomNode found;
    findNode(m_fileDocument, tag, attributeName, attributeValue, found);
    return found;
}

bool XHTMLFile::findNode(const QDomNode &start, const QString &tag, const QString &attributeName,
                         const QString &attributeValue, QDomNode &found)
{
    // Searches depth first: a node, then its descendants, then its following siblings, so the
    // first match in document order wins. A null start finds nothing, and found is written only on
    // success.
    for (QDomNode n = start; !n.isNull(); n = n.nextSibling()) {
        if (n.nodeName() == tag
            && (attributeValue.isEmpty() || n.toElement().attribute(attributeName) == attributeValue)) {
            found = n;
            return true;
        }
        if (findNode(n.firstChild(), tag, attributeName, attributeValue, found))
            return true;
    }
    return false;
}

void XHTMLFile::merge()
{
    if (m_templateDocument.isNull())
        throw HException("no template file loaded");
    // This second handle keeps the loaded page alive while m_fileDocument is pointed at the clone.
    // The template stays unchanged and can serve further merges, whereas imported nodes are taken
    // out of the page.
    const QDomDocument content = m_fileDocument;
    m_fileDocument = m_templateDocument.cloneNode(true).toDocument();
    generateFile(m_fileDocument, content);
}

void XHTMLFile::generateFile(QDomNode node, const QDomDocument &content)
{
    QDomNode next;
    // Registers this level's next node while the call runs, so that an import at any depth can
    // correct the continuation of all enclosing walks. The destructor removes the entry on every
    // exit, exceptions included.
    struct Pending {
        std::vector<QDomNode *> &stack;
        Pending(std::vector<QDomNode *> &s, QDomNode *next) : stack(s) { stack.push_back(next); }
        ~Pending() { stack.pop_back(); }
    } walk(m_pendingNext, &next);
    for (QDomNode n = node; !n.isNull();) {
        // Fetched before the node is handled, because a replaced or removed node no longer leads
        // to its sibling.
        next = n.nextSibling();
        QDomElement e = n.toElement();
        QDomNode parent = n.parentNode();
        if (!e.isNull() && e.tagName() == QLatin1String("import")) {
            const QString type = e.attribute(QStringLiteral("element_type"));
            const QString name = e.attribute(QStringLiteral("attribute_name"));
            const QString value = e.attribute(QStringLiteral("attribute_value"));
            // Any non-empty text turns this on, whatever it says. The found element is then
            // inserted itself, otherwise its children are.
            const bool importRoot = !e.attribute(QStringLiteral("import_root")).isEmpty();
            QDomNode found;
            if (!findNode(content, type, name, value, found)) {
                // From the template itself; never the import or one of its own ancestors.
                if (findNode(m_fileDocument, type, name, value, found) && isSelfOrAncestor(found, e))
                    found.clear();
            }
            if (found.isNull()) {
                parent.removeChild(e);
            } else {
                // Template content that a walk would visit next moves away: that walk goes on
                // after it.
                for (QDomNode *pending : m_pendingNext)
                    if (*pending == found)
                        *pending = found.nextSibling();
                // Page nodes belong to another document: importNode makes a deep copy owned by the
                // result, and removing the original completes the move. Template nodes are moved
                // directly.
                const bool foreign = found.ownerDocument() != m_fileDocument;
                QDomNode foundParent = found.parentNode();
                if (importRoot) {
                    const QDomNode moved = foreign ? m_fileDocument.importNode(found, true) : found;
                    if (foreign)
                        foundParent.removeChild(found);
                    parent.replaceChild(moved, e);
                } else {
                    QDomDocumentFragment fragment = m_fileDocument.createDocumentFragment();
                    // The children are listed first because appending one to the fragment changes
                    // its sibling link, which would end the loop early.
                    std::vector<QDomNode> children;
                    for (QDomNode c = found.firstChild(); !c.isNull(); c = c.nextSibling())
                        children.push_back(c);
                    for (const QDomNode &c : children) {
                        fragment.appendChild(foreign ? m_fileDocument.importNode(c, true) : c);
                        if (foreign)
                            found.removeChild(c);
                    }
                    parent.replaceChild(fragment, e);
                    // Its children have been moved, so the emptied wrapper is removed.
                    found.parentNode().removeChild(found);
                }
            }
        } else if (!e.isNull() && e.tagName() == QLatin1String("macro")) {
            const auto it = macros.constFind(e.attribute(QStringLiteral("name")));
            // The value goes in as a text node, so a '<' in it is shown as a character and creates
            // no element. An unknown macro disappears without an error.
            if (it != macros.constEnd())
                parent.replaceChild(m_fileDocument.createTextNode(it.value()), e);
            else
                parent.removeChild(e);
        } else {
            generateFile(n.firstChild(), content);
        }
        // Continues behind whatever replaced the node, so inserted nodes are not walked in turn.
        n = next;
    }
}

QDomDocument XHTMLFile::xhtmlLoad(const QString &fileName, OutputType type)
{
    XmlPP preprocessor;
    // The definition lets a page select content by output type; with Unspecified, as for
    // templates, "output" is left undefined.
    if (type == Print)
        preprocessor.define(QStringLiteral("output"), QStringLiteral("print"));
    else if (type == Html)
        preprocessor.define(QStringLiteral("output"), QStringLiteral("html"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open xml file ") + fileName);
    // The reader gets decoded text, so decodePage settles the encoding and not a declaration
    // inside the page.
    QXmlStreamReader reader(decodePage(file.readAll()));
    file.close();
    QString errorText;
    int line = 0;
    int column = 0;
    if (!preprocessor.load(reader, false, errorText, &line, &column))
        throw HException(QStringLiteral("Cannot load xml file: ") + fileName + QStringLiteral(" - ")
                         + (errorText.isEmpty() ? QStringLiteral("No error") : errorText)
                         + QStringLiteral(", line ") + QString::number(line) + QStringLiteral(", col ")
                         + QString::number(column));
    return preprocessor.document;
}

void XHTMLFile::xhtmlSave(const QString &fileName, const QDomDocument &document, int indent)
{
    QTx::SafeSaveFile file(fileName);
    if (!file.open())
        throw HException(QStringLiteral("cannot open ") + fileName);
    QByteArray out;
    // Added just for a document without a document type of its own. The line is plain ASCII and so
    // reads the same in both encodings encodePage may choose.
    if (document.doctype().isNull() || document.doctype().name().isEmpty())
        out += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n";
    out += encodePage(pageText(document, indent));
    file.write(out);
    if (!file.commit())
        throw HException(QStringLiteral("cannot open ") + fileName);
}

void XHTMLFile::saveFile(const QString &fileName, int indent)
{
    xhtmlSave(fileName, m_fileDocument, indent);
}
