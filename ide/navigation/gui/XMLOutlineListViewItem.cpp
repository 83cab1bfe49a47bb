/*
 * Turns a parsed XML document into nested tree rows and decides how each row looks. The text
 * overload of loadXMLStructure builds the document and passes its root to the node overload, which
 * walks one sibling chain, makes the rows and calls itself for the children of an element. An
 * element's summary is filled in after its row is constructed, and data() shows it only while the
 * row is closed. Rows hold their own copies of names and texts, so they outlive the document they
 * were made from.
 */
#include "ide/navigation/gui/XMLOutlineListViewItem.h"

#include "foundation/XMLDocument.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Longest comment name, in characters.
constexpr int commentLimit = 100;
// Summary length after which no further text is gathered.
constexpr int summaryLimit = 100;

QString utf8(const char *text)
{
    // A null pointer gives an empty string, so callers need no test of their own for a missing
    // name, value or text.
    return text ? QString::fromUtf8(text) : QString();
}

// The text split at line ends and joined with single blanks, then simplified.
QString oneLine(const QString &text)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    // replace() changes the string it is called on, hence the copy of the const argument. "a\r\n
    // b" comes out as "a b".
    return QString(text).replace(lineEnds, QStringLiteral(" ")).simplified();
}

// The comparison is exact and case-sensitive: "table" finds its own icon, "TABLE" gets the general
// element icon. The table holds getters, so a pixmap is fetched only for the tag that matched.
QPixmap *elementIcon(const QString &tag)
{
    struct Entry { const char *tag; QPixmap *(*icon)(); };
    static const Entry table[] = {
        {"h1", getHTMLHeadingPixmap},       {"h2", getHTMLHeadingPixmap},      {"h3", getHTMLHeadingPixmap},
        {"h4", getHTMLHeadingPixmap},       {"h5", getHTMLHeadingPixmap},      {"h6", getHTMLHeadingPixmap},
        {"h7", getHTMLHeadingPixmap},       {"table", getHTMLTablePixmap},     {"tr", getHTMLTableRowPixmap},
        {"th", getHTMLTableRowPixmap},      {"td", getHTMLTableColumnPixmap},  {"img", getHTMLImagePixmap},
        {"p", getHTMLParagraphPixmap},      {"a", getHTMLLinkPixmap},          {"li", getHTMLListItemPixmap},
        {"ul", getHTMLBulletListPixmap},    {"ol", getHTMLNumberedListPixmap}, {"b", getFormatBoldPixmap},
        {"strong", getFormatBoldPixmap},    {"u", getFormatUnderlinePixmap},   {"i", getFormatItalicPixmap},
        {"pre", getHTMLTextPixmap},
    };
    for (const Entry &entry : table) {
        if (tag == QLatin1String(entry.tag))
            return entry.icon();
    }
    return getHTMLElementPixmap();
}

} // namespace

XMLOutlineListViewItem::XMLOutlineListViewItem(QTreeWidget *view, QTreeWidgetItem *after, int line, int kind,
                                               const QString &name)
    : OutlineListViewItem(view, after, line), kind(kind), name(name)
{
    init();
}

XMLOutlineListViewItem::XMLOutlineListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int line,
                                               int kind, const QString &name)
    : OutlineListViewItem(parent, after, line), kind(kind), name(name)
{
    init();
}

// Both constructors call this in their bodies, since it reads kind and name, which must be set by
// then.
void XMLOutlineListViewItem::init()
{
    QPixmap *icon = kind == Comment ? getHTMLCommentPixmap()
        : kind == Text              ? getEditAlignLeftPixmap()
                                    : elementIcon(name);
    if (icon)
        setPixmap(0, *icon);
    // data() puts the name first whether the row is open or closed, so the range from 0 stays
    // right when a summary follows it.
    if (kind == Element)
        setTextSelection(0, int(name.size()), QColor(Qt::red));
}

// An element p with class="x" and the text Hi shows as p class="x" Hi while closed and as p while
// open.
QVariant XMLOutlineListViewItem::data(int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (isExpanded() || summary.isEmpty())
            return name;
        return name + QLatin1Char(' ') + summary;
    }
    return OutlineListViewItem::data(column, role);
}

QColor XMLOutlineListViewItem::textColor(int)
{
    if (kind == Comment)
        return QColor(128, 128, 128);
    const QTreeWidget *view = treeWidget();
    QPalette palette = view ? view->palette() : QPalette();
    // The list's current palette takes precedence over the widget's own; a row outside any view
    // uses the default palette.
    if (OmbrelListView *list = listView())
        palette = list->currentPalette();
    return palette.color(QPalette::Text);
}

// The recursion appends to the same string under the same limit. Nothing is cut: with limit 100,
// 99 characters gathered and a text of 500, the result has 600.
void XMLOutlineListViewItem::gatherData(QString &out, int limit, XMLNode *node)
{
    for (; node && out.size() < limit; node = node->nextSibling()) {
        if (node->isData())
            out += QLatin1Char(' ') + oneLine(utf8(static_cast<XMLData *>(node)->data()));
        else if (node->isElement())
            gatherData(out, limit, node->firstChild());
    }
}

void loadXMLStructure(QTreeWidget *view, OutlineListViewItem *parent, XMLNode *node)
{
    QTreeWidgetItem *last = nullptr;
    auto make = [&](int kind, const QString &name, int line) -> XMLOutlineListViewItem * {
        auto *row = parent ? new XMLOutlineListViewItem(parent, last, line, kind, name)
                           : new XMLOutlineListViewItem(view, last, line, kind, name);
        // Each new row is placed after this one, which keeps document order; every recursion level
        // starts with its own null.
        last = row;
        return row;
    };
    for (; node; node = node->nextSibling()) {
        if (node->isElement()) {
            const XMLElement *element = node->toElement();
            XMLOutlineListViewItem *row = make(XMLOutlineListViewItem::Element, utf8(element->tagName()), node->line());
            QString summary;
            for (const XMLAttribute &attribute : element->getAttributeList())
                summary += QStringLiteral(" %1=\"%2\"").arg(utf8(attribute.name), utf8(attribute.value));
            // The attributes already count towards the limit, so an element with 100 characters of
            // them gets no text in its summary.
            XMLOutlineListViewItem::gatherData(summary, summaryLimit, node->firstChild());
            row->summary = summary.simplified();
            loadXMLStructure(view, row, node->firstChild());
            row->setExpanded(false);
        } else if (node->isComment()) {
            // The cut comes after the lines are joined, so it counts shown characters. An empty
            // comment still gets a row, unlike blank text.
            const QString text = oneLine(utf8(static_cast<XMLComment *>(node)->comment())).left(commentLimit);
            make(XMLOutlineListViewItem::Comment, text, node->line());
        } else if (node->isData()) {
            const QString text = oneLine(utf8(static_cast<XMLData *>(node)->data()));
            // Indentation between tags simplifies to nothing and would otherwise fill the outline
            // with empty rows.
            if (!text.isEmpty())
                make(XMLOutlineListViewItem::Text, text, node->line());
        }
    }
}

bool loadXMLStructure(QTreeWidget *view, const QString &text)
{
    XMLDocument document(true);
    const QByteArray bytes = text.toUtf8();
    const bool ok = document.loadFromBuffer(bytes.constData(), std::size_t(bytes.size()));
    // Runs even when loading reported an error, so that what was read is shown; a null root adds
    // no rows.
    loadXMLStructure(view, nullptr, document.root());
    return ok;
}
