/*
 * Connects the documentation generator to the outline window and to the IDE's settings. For a
 * preview, DocGenTreeOutline wraps the caller's tree widget, and the Row pointers it exchanges
 * with the generator are tree items under another type. Property references in the markup are
 * answered from the environment settings, by name or by page. One file-wide object serves each
 * role, and it takes effect once installDocGenPreview() has run.
 */
#include "ide/help/DocGenPreview.h"

#include "foundation/Path.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

DocGenOutlineListViewItem::DocGenOutlineListViewItem(QTreeWidget *view, QTreeWidgetItem *after, int line, int kind)
    : OutlineListViewItem(view, after, line), m_kind(kind)
{
    setPixmap(0, pixmapOf(kind));
}

DocGenOutlineListViewItem::DocGenOutlineListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int line,
                                                     int kind)
    : OutlineListViewItem(parent, after, line), m_kind(kind)
{
    setPixmap(0, pixmapOf(kind));
}

DocGenOutlineListViewItem::~DocGenOutlineListViewItem() = default;

QPixmap DocGenOutlineListViewItem::pixmapOf(int kind)
{
    switch (kind) {
    case DocGenOutline::Task:
        return *getHTMLListItemPixmap();
    case DocGenOutline::SideNote:
    case 2:
    case DocGenOutline::Section:
    case DocGenOutline::Title:
        return *getAPDUScriptStopPixmap();
    case DocGenOutline::Placeholder:
        return *getFixmeCommentIconPixmap();
    default:
        return QPixmap();
    }
}

DocGenOutline::Row *DocGenTreeOutline::createRow(Row *parent, Row *after, int kind, const QString &text, int line)
{
    // A null parent puts the row directly into the view; a null `after` passes through item() as a
    // null item.
    DocGenOutlineListViewItem *row =
        parent ? new DocGenOutlineListViewItem(item(parent), item(after), line, kind)
               : new DocGenOutlineListViewItem(m_view, item(after), line, kind);
    row->setText(0, text);
    // The upcast comes first because item() casts back to QTreeWidgetItem, so the stored address
    // must be the one of that base.
    return reinterpret_cast<Row *>(static_cast<QTreeWidgetItem *>(row));
}

void DocGenTreeOutline::setOpen(Row *row)
{
    if (row)
        item(row)->setExpanded(true);
}

QString DocGenOutlineDocumentation::previewDocumentation(int flags, const Path &file, QTreeWidget *structure,
                                                         int caretLine)
{
    // The adapter lives for this call alone. Without a tree the generator gets null instead of it
    // and just returns the preview.
    DocGenTreeOutline rows(structure);
    DocGen generator;
    return generator.previewDocumentation(flags, file, structure ? &rows : nullptr, caretLine);
}

bool DocGenEnvironmentSettings::findProperty(const QString &name, QString &shortDescription) const
{
    // Qualified, since the bare name would find this method itself. On failure shortDescription
    // stays as it was.
    const PropertyValue *value = EnvironmentSettings::findProperty(name);
    if (!value || !value->propertyClass())
        return false;
    shortDescription = value->propertyClass()->shortDescription();
    return true;
}

QList<DocGenSettings::Property> DocGenEnvironmentSettings::pageProperties(const QString &page) const
{
    QList<Property> properties;
    const PropertyValueList *values = g_globalPropertySettings.value(page);
    if (!values)
        return properties;
    for (const PropertyValue *value : *values) {
        // Null values and values without a class are skipped, so the list can be shorter than the
        // page.
        const PropertyClass *cls = value ? value->propertyClass() : nullptr;
        if (!cls)
            continue;
        properties.append({cls->shortDescription(), cls->saveName(), int(cls->type()), cls->longDescription()});
    }
    return properties;
}

namespace {

DocGenOutlineDocumentation installedPreview;
DocGenEnvironmentSettings installedSettings;

} // namespace

void installDocGenPreview()
{
    setOutlineDocumentation(&installedPreview);
    setDocGenSettings(&installedSettings);
}

void uninstallDocGenPreview()
{
    // Takes away just what installDocGenPreview() set; an object that someone else installed since
    // then stays.
    if (outlineDocumentation() == &installedPreview)
        setOutlineDocumentation(nullptr);
    if (docGenSettings() == &installedSettings)
        setDocGenSettings(nullptr);
}
