/*
 * Parses XML into a DOM document and then carries out the directive elements in it, in place:
 * conditions, switches, defines and includes. Each load fills the document and calls
 * processConditionals, which walks it in document order and lets include splice in other files, so
 * a define acts only on what follows it. Names live in two places: defines belongs to the object
 * and carries over from one load to the next, while macros starts afresh with each load. Problems
 * inside directives are warned about and do not make the load fail.
 */
#include "foundation/XmlPP.h"

#include "foundation/ConsultedFiles.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "foundation/XmlDomBuilder.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

// The walk over the tree keeps its own stack of sibling lists, so no depth of nesting can
// exhaust the call stack. The lists share the macros they are given (define_macro changes
// them); an include with its own macros owns that map while its list is walked. Each list has
// an action run once it is done.
struct XmlPP::Walk
{
    struct List
    {
        QDomNode next; // the next node of the list to process
        QString path;
        XmlPP::MacroMap *macros;
        bool expandAll;
        std::function<void()> done;
        // Held on the heap so that the macros pointer stays valid when the vector moves its lists.
        std::shared_ptr<XmlPP::MacroMap> own;
    };
    // The last entry is the list being walked; those before it wait to go on. A push may
    // reallocate, so no reference into the vector may be used after one.
    std::vector<List> lists;

    void push(const QDomNode &first, const QString &path, XmlPP::MacroMap &macros, bool expandAll,
              std::function<void()> done = {})
    {
        lists.push_back(List{first, path, &macros, expandAll, std::move(done), nullptr});
    }
    void pushOwn(const QDomNode &first, const QString &path, XmlPP::MacroMap macros, bool expandAll,
                 std::function<void()> done)
    {
        auto own = std::make_shared<XmlPP::MacroMap>(std::move(macros));
        XmlPP::MacroMap *map = own.get();
        lists.push_back(List{first, path, map, expandAll, std::move(done), std::move(own)});
    }
};

namespace {

void warn(const QString &message)
{
    qWarning("%s", qUtf8Printable(message));
}

const QString prefix = QStringLiteral("XmlPP::processConditionals(): ");

bool inValueList(const QString &list, const QString &value)
{
    // Items are compared as written, without trimming: "a,b" contains "b", but "a, b" contains "
    // b" instead. Empty items are skipped, so an empty value, such as an unknown name gives, is in
    // no list.
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(value);
}

QString expand(const XmlPP::MacroMap &macros, const QString &text)
{
    return macroTable().replaceMacros(macros, text, false, false);
}

// The macros of a "macros" attribute (line feeds removed) over a copy of base.
XmlPP::MacroMap overridingMacros(const XmlPP::MacroMap &base, QString text)
{
    text.remove(QLatin1Char('\n'));
    MacroSystem &table = macroTable();
    return table.overwriteMacros(base,
                                 table.macrosFromStringList(MacroSystem::stringListFromString(text, false)));
}

// Puts the children of from in node's place and removes node (from may be node itself).
void replaceByChildren(const QDomNode &node, const QDomNode &from)
{
    QDomNode parent = node.parentNode();
    // Collected first because inserting a child elsewhere takes it out of its sibling chain while
    // that chain is being followed. Each child goes directly before node, which keeps their order,
    // so node has to stay until the end to mark the place.
    std::vector<QDomNode> children;
    for (QDomNode c = from.firstChild(); !c.isNull(); c = c.nextSibling())
        children.push_back(c);
    for (const QDomNode &c : children)
        parent.insertBefore(c, node);
    parent.removeChild(node);
}

// Whether the text can name an attribute: an XML name of letters, digits, '_', '-', '.' and
// characters beyond ASCII, not starting with a digit, '-' or '.', with at most one ':' between
// two parts (the form the DOM parser reads back). A name that is not one would make the
// processed tree unwritable as XML.
bool isXmlName(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // The parts hold no further colon, so the recursion ends after one step. "a:b" passes; ":b"
    // fails on its empty part and "a:b:c" on the second colon.
    if (colon >= 0)
        return text.indexOf(QLatin1Char(':'), colon + 1) < 0 && isXmlName(text.left(colon))
            && isXmlName(text.mid(colon + 1));
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c > 0x7F;
        const bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!start && (i == 0 || !later))
            return false;
    }
    return true;
}

} // namespace

XmlPP::XmlPP()
{
    // These entries are found before a macro of the same name, as lookupEntering asks defines
    // first; a define directive can still replace them.
    defines.insert(QStringLiteral("ide"), QString::fromLatin1(Get_OMBREL_NAME()));
    defines.insert(QStringLiteral("platform"), QString::fromLatin1(Get_PLATFORM()));
    defines.insert(QStringLiteral("release"), QString::fromLatin1(Get_SOFTWARE_RELEASE()));
    defines.insert(QStringLiteral("host_os"), QTx::hostFacts().os);
    defines.insert(QStringLiteral("build"), QStringLiteral("RELEASE"));
    defines.insert(QStringLiteral("host"), QStringLiteral("UNIX"));
}

XmlPP::~XmlPP() = default;

bool XmlPP::setContent(QDomDocument &doc, const QString &text, QString *errorText, int *errorLine,
                       int *errorColumn)
{
    return doc.setContent(text, false, errorText, errorLine, errorColumn);
}

bool XmlPP::load(const QString &path, const QString &macros, bool expandAll, QString &errorText,
                 int *errorLine, int *errorColumn)
{
    ConsultedFiles::note(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    MacroMap map;
    if (!macros.isEmpty()) {
        MacroSystem &table = macroTable();
        map = table.overwriteMacros(
            MacroMap(), table.macrosFromStringList(MacroSystem::stringListFromString(macros, false)));
    }
    QTextStream stream(&file);
    // The bytes are decoded here, before the parser sees them, so an encoding named in the XML
    // declaration has no effect.
    stream.setEncoding(QStringConverter::Utf8);
    const QString text = stream.readAll();
    if (!setContent(document, text, &errorText, errorLine, errorColumn))
        return false;
    // Reset here so that maxIncludes limits a single load and not the object's whole lifetime.
    m_includeCount = 0;
    processConditionals(document, path, map, expandAll);
    return true;
}

bool XmlPP::load(QXmlStreamReader &reader, bool expandAll, QString &errorText, int *errorLine,
                 int *errorColumn)
{
    if (!buildDomDocument(reader, document, &errorText, errorLine, errorColumn))
        return false;
    m_includeCount = 0;
    MacroMap map;
    processConditionals(document, QString(), map, expandAll);
    return true;
}

bool XmlPP::loadFromString(const QString &text, bool expandAll, QString &errorText, int *errorLine,
                           int *errorColumn)
{
    if (!document.setContent(text, false, &errorText, errorLine, errorColumn))
        return false;
    m_includeCount = 0;
    MacroMap map;
    processConditionals(document, QString(), map, expandAll);
    return true;
}

void XmlPP::define(const QString &name, const QString &value)
{
    defines.insert(name, value);
}

QString XmlPP::getdefine(const QString &name)
{
    return defines[name];
}

QString XmlPP::lookupEntering(const QString &name, MacroMap &macros)
{
    // A define wins over a macro of the same name, even when its value is empty. Asking for a name
    // that is in neither map enters it into macros with an empty text, so a later ifdef finds it
    // defined.
    const auto it = defines.constFind(name);
    if (it != defines.constEnd())
        return it.value();
    return macros[name];
}

void XmlPP::expandAllAttributes(QDomElement &element, const MacroMap &macros) const
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        QDomAttr attribute = attributes.item(i).toAttr();
        attribute.setValue(expand(macros, attribute.value()));
    }
}

void XmlPP::processConditionals(QDomNode node, const QString &path, MacroMap &macros, bool expandAll)
{
    Walk walk;
    walk.push(node, path, macros, expandAll);
    while (!walk.lists.empty()) {
        Walk::List &list = walk.lists.back();
        QDomNode n = list.next;
        if (n.isNull()) {
            // The action is taken out before pop_back destroys the list holding it. It runs only
            // now, with the list's nodes processed; the parent list already stands past this
            // place, so nodes moved up are not walked a second time.
            std::function<void()> done = std::move(list.done);
            walk.lists.pop_back();
            if (done)
                done();
            continue;
        }
        // The list is found again by its index once something was pushed.
        const std::size_t current = walk.lists.size() - 1;
        const QString path = list.path;
        MacroMap &macros = *list.macros;
        const bool expandAll = list.expandAll;
        // Fetched before the node is touched, as removing or replacing it would lose its link to
        // the sibling.
        const QDomNode next = n.nextSibling();
        list.next = next;

        QDomElement e = n.toElement();
        Outcome outcome = Keep;
        QDomElement chosen = e;
        if (!e.isNull()) {
            if (expandAll) {
                expandAllAttributes(e, macros);
            } else if (e.hasAttribute(QStringLiteral("expand_attributes"))) {
                const QStringList names = e.attribute(QStringLiteral("expand_attributes"))
                                              .split(QLatin1Char(','), Qt::SkipEmptyParts);
                // Removed before the tag is looked at: an if element with this attribute and one
                // condition then has just the condition left, as the check for exactly one
                // attribute needs.
                e.removeAttribute(QStringLiteral("expand_attributes"));
                for (const QString &name : names) {
                    if (!isXmlName(name)) {
                        warn(prefix + QStringLiteral("expand_attributes: \"") + name
                             + QStringLiteral("\" is not an attribute name; not expanded"));
                        continue;
                    }
                    e.setAttribute(name, expand(macros, e.attribute(name)));
                }
            }

            const QString tag = e.tagName();
            if (tag == QLatin1String("if") || tag == QLatin1String("ifnot")) {
                const QDomNamedNodeMap attributes = e.attributes();
                if (attributes.count() != 1) {
                    warn(prefix + QStringLiteral("one condition required for <if[not]>"));
                } else {
                    const QDomAttr condition = attributes.item(0).toAttr();
                    // The attribute's name is looked up and its value lists the accepted texts.
                    // With platform defined as "b", an attribute platform of "a,b" matches: an if
                    // is replaced by its children, an ifnot is dropped with them.
                    const bool match = inValueList(condition.value(), lookupEntering(condition.name(), macros));
                    outcome = match == (tag == QLatin1String("if")) ? Replace : Drop;
                }
            } else if (tag == QLatin1String("ifdef") || tag == QLatin1String("ifndef")) {
                const QString name = e.attribute(QStringLiteral("name"));
                const bool defined = defines.contains(name) || macros.contains(name);
                outcome = defined == (tag == QLatin1String("ifdef")) ? Replace : Drop;
            } else if (tag == QLatin1String("switch")) {
                const QString value = lookupEntering(e.attribute(QStringLiteral("name")), macros);
                QDomElement match;
                QDomElement lastDefault;
                // Only direct children count, and they are compared before the walk reaches them,
                // so macros in their value attributes are not expanded yet. The first matching
                // case wins; without one the last default is used, wherever it stands.
                for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                    if (c.tagName() == QLatin1String("case")) {
                        if (inValueList(c.attribute(QStringLiteral("value")), value)) {
                            match = c;
                            break;
                        }
                    } else if (c.tagName() == QLatin1String("default")) {
                        lastDefault = c;
                    }
                }
                chosen = !match.isNull() ? match : lastDefault;
                outcome = chosen.isNull() ? Drop : Replace;
            } else if (tag == QLatin1String("include")) {
                const QDomNode after = include(e, path, macros, expandAll, walk);
                // The reference list may be invalid after the pushes in include, hence the index.
                // The returned node is the sibling taken before the include element was replaced.
                walk.lists[current].next = after;
                continue;
            } else if (tag == QLatin1String("define") || tag == QLatin1String("define_macro")) {
                if (!e.hasAttribute(QStringLiteral("name")) || !e.hasAttribute(QStringLiteral("value"))) {
                    warn(prefix + QStringLiteral("missing name and/or value in <") + tag + QLatin1Char('>'));
                } else if (tag == QLatin1String("define")) {
                    // A define holds for the object, later loads included. A macro goes into the
                    // map of the current list: inside an include with its own macros it is gone
                    // once that file is done, otherwise it stays in force for the including
                    // document.
                    defines.insert(e.attribute(QStringLiteral("name")), e.attribute(QStringLiteral("value")));
                } else {
                    macros.insert(e.attribute(QStringLiteral("name")), e.attribute(QStringLiteral("value")));
                }
                outcome = Drop;
            } else if (tag == QLatin1String("expand_definition")) {
                const QString name = e.attribute(QStringLiteral("name"));
                QString value = defines[name];
                if (value.isEmpty())
                    value = macros[name];
                if (value.isEmpty()) {
                    outcome = Drop;
                } else {
                    // The text node has no children: the walk goes on with its next sibling.
                    e.parentNode().replaceChild(e.ownerDocument().createTextNode(value), e);
                    outcome = Done;
                }
            }
        }

        switch (outcome) {
        case Keep:
            walk.push(n.firstChild(), path, macros, expandAll);
            break;
        case Drop:
            // The subtree goes unwalked, so defines and includes inside a branch not taken have no
            // effect and open no file.
            n.parentNode().removeChild(n);
            break;
        case Replace:
            // The children are processed where they stand and moved up only afterwards. For a
            // switch, removing the element then takes the cases not chosen along.
            walk.push(chosen.firstChild(), path, macros, expandAll, [e, chosen] { replaceByChildren(e, chosen); });
            break;
        case Done:
            break;
        }
    }
}

QDomNode XmlPP::include(QDomElement &e, const QString &path, MacroMap &macros, bool expandAll, Walk &walk)
{
    const QDomNode next = e.nextSibling();
    if (!e.hasAttribute(QStringLiteral("filename"))) {
        warn(prefix + QStringLiteral("missing filename in <include>"));
        walk.push(e.firstChild(), path, macros, expandAll);
        return next;
    }
    QString name = e.attribute(QStringLiteral("filename"));
    if (e.hasAttribute(QStringLiteral("expand_macros")))
        name = macroTable().replaceMacros(MacroMap(), name, false, true);
    // A relative name is taken from the folder of the file holding the directive: in /a/b.xml the
    // filename c.xml gives /a/c.xml.
    if (QFileInfo(name).isRelative())
        name = QFileInfo(path).path() + QLatin1Char('/') + name;

    const bool noRoot = e.hasAttribute(QStringLiteral("no_root"));
    // Past the include limit each include fails; that warning is given once per load.
    if (m_includeDepth >= maxIncludeDepth || m_includeCount >= maxIncludes) {
        // The depth limit is what ends a file that includes itself. For the count, only the
        // include that finds the counter equal to maxIncludes warns; it raises the counter past
        // the limit, which silences the ones after it.
        if (m_includeDepth >= maxIncludeDepth)
            warn(prefix + QStringLiteral("include nesting too deep in include file ") + name);
        else if (m_includeCount++ == maxIncludes)
            warn(prefix + QStringLiteral("too many includes at include file ") + name);
        walk.push(e.firstChild(), path, macros, expandAll);
        return next;
    }
    ++m_includeCount;
    ConsultedFiles::note(name);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(prefix + QStringLiteral("couldn't open include file ") + name);
        // The include element stays in the tree and its own children are processed, so they can
        // serve as fallback content.
        walk.push(e.firstChild(), path, macros, expandAll);
        return next;
    }
    QDomDocument included;
    includeDocuments.append(included);
    QTextStream stream(&file);
    const QString text = stream.readAll();
    file.close();
    QString errorText;
    int line = 0;
    int column = 0;
    if (!setContent(included, text, &errorText, &line, &column) || included.documentElement().isNull()) {
        warn(prefix + QStringLiteral("error \"") + errorText + QStringLiteral("\" in include file ") + name
             + QStringLiteral(" line:") + QString::number(line) + QStringLiteral(" column:")
             + QString::number(column));
        if (noRoot) {
            QDomElement directive = e;
            walk.push(e.firstChild(), path, macros, expandAll, [directive] { replaceByChildren(directive, directive); });
        } else {
            walk.push(e.firstChild(), path, macros, expandAll);
        }
        return next;
    }

    // The root moves into this document (as a copy owned by it).
    QDomElement root = e.ownerDocument().importNode(included.documentElement(), true).toElement();
    e.parentNode().replaceChild(root, e);

    // The depth stays raised until the list of root's children is done, so it counts includes open
    // at once: if A is loaded and includes B, and B includes C, then C is tested at depth 1.
    ++m_includeDepth;
    auto finish = [this, root, noRoot] {
        --m_includeDepth;
        if (noRoot)
            replaceByChildren(root, root);
    };
    // The walk gets root's children and not root itself, so a directive at the root of an included
    // file is not carried out, and root's attributes have to be expanded here.
    if (e.hasAttribute(QStringLiteral("macros"))
        && (expandAll || e.hasAttribute(QStringLiteral("expand_macros")))) {
        // Local macros switch expansion on for the whole included file, even where the including
        // document does without it. Root is expanded first, because the next step moves the map
        // away.
        MacroMap local = overridingMacros(macros, e.attribute(QStringLiteral("macros")));
        expandAllAttributes(root, local);
        walk.pushOwn(root.firstChild(), name, std::move(local), true, finish);
    } else {
        if (expandAll)
            expandAllAttributes(root, macros);
        walk.push(root.firstChild(), name, macros, expandAll, finish);
    }
    return next;
}
