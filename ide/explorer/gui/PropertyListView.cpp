/*
 * Shows property values as rows of a two-column tree and keeps m_rows, a map from property class
 * to row, in step with it. setFlatProperties() and setGroupedProperties() empty the view and build
 * it again, while refresh() matches rows by class so that surviving rows stay in place. Value
 * changes and menu commands go to the operations object handed over by the latest fill or refresh.
 * Such a command can cause a refresh while it is still running, so rows and values must not be
 * assumed to outlive it.
 */
#include "ide/explorer/gui/PropertyListView.h"

#include "ide/explorer/ProjectPropertyOperations.h"
#include "ide/explorer/PropertyOperations.h"
#include "ide/explorer/gui/BuildGuard.h"
#include "ide/explorer/gui/PropertyEditor.h"
#include "ide/explorer/gui/PropertyIcons.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "project/ProjectPropertyValue.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

// Shared by all the views and keyed by property class type; the first view made adds the
// string-list entry and later ones find it there.
QMap<int, PropertyEditor *> g_propertyEditors;

namespace {
// When set, this takes the place of the popup menu: it gets the command texts and returns the
// chosen index, and a number outside the list means no choice.
std::function<int(const QStringList &)> s_menuChooser;
}

PropertyListView::PropertyListView(QWidget *parent, const char *name, int kind)
    : OmbrelListView(parent, name, Qt::WindowFlags(), kind)
{
    initWidget();
}

PropertyListView::PropertyListView(QWidget *parent, PropertyValueList *list, const char *name, int kind)
    : OmbrelListView(parent, name, Qt::WindowFlags(), kind)
{
    initWidget();
    setGroupedProperties(list, nullptr, QString(), QString());
}

PropertyListView::~PropertyListView()
{
    // The modelReset handler uses m_rows, which is destroyed before the base classes take down the
    // tree. A reset arriving that late would reach a dead map, so the connection is cut while the
    // map still exists.
    disconnect(model(), nullptr, this, nullptr);
}

// Both constructors run this before anything else, since it gives the members their first values.
// The list constructor fills the view only afterwards, as a fill relies on the columns and on
// m_compact.
void PropertyListView::initWidget()
{
    m_compact = true;
    m_grouped = false;
    m_list = nullptr;
    m_operations = nullptr;
    setIndentation(0);
    if (!g_propertyEditors.contains(PropertyClass::StringList))
        g_propertyEditors.insert(PropertyClass::StringList,
                                 new PropertyEditor(nullptr, nullptr, nullptr)); // lives for the run
    setRootIsDecorated(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Setting")});
    setAllColumnsShowFocus(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &PropertyListView::itemDoubleClicked);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        updateAdornments(current);
        emit selectionChanged(current);
    });
    // Whoever empties the view (the base clear included) empties the rows by class with it.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { m_rows.clear(); });
    // A header click only reports the section (the properties window switches its display mode
    // on it); the tree view's own sorting by the clicked column is cut off. The view connects
    // that sorting again whenever sorting is switched on, so it is cut at every press and
    // release, before the header acts on them; the sort indicator the click flipped is put back
    // before anyone hears of the click.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionClicked, this, [this] {
        if (sortingColumn() >= 0)
            header()->setSortIndicator(sortingColumn(), sortingAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    setSorting(0, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBranchStyle(256);
}

bool PropertyListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header()->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick))
        QObject::disconnect(header(), &QHeaderView::sortIndicatorChanged, this, nullptr);
    return OmbrelListView::eventFilter(watched, event);
}

void PropertyListView::setMenuChooser(std::function<int(const QStringList &)> chooser)
{
    s_menuChooser = std::move(chooser);
}

// A case-insensitive substring test against the short description and the value's text, so "opt"
// finds "Optimization". An empty filter accepts everything. The value itself must not be null,
// which the callers check first.
bool PropertyListView::matches(const PropertyValue *value, const QString &filter)
{
    if (filter.isEmpty())
        return true;
    const QString f = filter.toLower();
    const QString description = value->propertyClass() ? value->propertyClass()->shortDescription().toLower() : QString();
    return description.contains(f) || value->toString().toLower().contains(f);
}

// The current row hides its adornments while it still exists, and the map is emptied before the
// base deletes the rows, so it never holds pointers to deleted ones.
void PropertyListView::clear()
{
    if (auto *row = PropertyListViewItem::fromItem(currentItem()))
        row->hideAdornments();
    m_rows.clear();
    OmbrelListView::clear();
}

void PropertyListView::beforeFill(PropertyValueList *list, PropertyOperations *operations)
{
    m_operations = operations;
    m_list = list;
    clear();
}

// Selects the first property under the first heading. It has to run after the rows are in; an
// empty view is left without a selection.
void PropertyListView::afterFill()
{
    QTreeWidgetItem *first = topLevelItem(0);
    if (first && first->childCount() > 0)
        setCurrentItem(first->child(0));
}

void PropertyListView::setFlatProperties(PropertyValueList *list, PropertyOperations *operations, const QString &filter)
{
    beginUpdate();
    beforeFill(list, operations);
    static const char *const names[] = {"Overridden Options", "Default Options", "(Information)"};
    OmbrelListViewItem *headings[3] = {nullptr, nullptr, nullptr};
    if (list) {
        for (PropertyValue *value : std::as_const(*list)) {
            if (!value || !value->propertyClass() || !matches(value, filter))
                continue;
            auto *pv = dynamic_cast<ProjectPropertyValue *>(value);
            // Kind 0 is a project value that differs from its default, 1 a project value at its
            // default, and 2 any value that is not a project one. The number indexes both the
            // names and the headings.
            const int kind = pv ? (pv->nonDefault() ? 0 : 1) : 2;
            // Headings are made on first use, so none appears without rows. Their order number is
            // the kind, not the order in which they happened to be created.
            if (!headings[kind]) {
                headings[kind] = new OmbrelListViewItem(this, {QString::fromLatin1(names[kind])});
                headings[kind]->setRendition(OmbrelListViewItem::FlatHeader);
                headings[kind]->setOrder(kind);
                headings[kind]->setExpanded(true);
            }
            // The map holds one row per class, so the list is expected to carry at most one value
            // for each class; refresh() finds rows only through this map.
            m_rows.insert(value->propertyClass(), new PropertyListViewItem(headings[kind], value));
        }
    }
    m_grouped = false;
    endUpdate();
    for (OmbrelListViewItem *h : headings)
        if (h)
            h->setExpanded(true);
    afterFill();
}

// Finds a heading by its text or creates it, so the caller needn't know whether the group exists
// yet. The search runs over the top-level items only.
OmbrelListViewItem *PropertyListView::makeGroup(const QString &name)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == name)
            return OmbrelListViewItem::fromItem(topLevelItem(i));
    auto *group = new OmbrelListViewItem(this, {name});
    group->setBold(true);
    group->setRendition(m_compact ? OmbrelListViewItem::FlatHeader : OmbrelListViewItem::Banner);
    group->setExpanded(true);
    return group;
}

// An empty page takes the values of all pages; otherwise the class's page must be equal to it.
// Values that pass are also tested against the filter, and a class with no group goes under
// "(Miscellaneous)".
void PropertyListView::setGroupedProperties(PropertyValueList *list, PropertyOperations *operations, const QString &page,
                                            const QString &filter)
{
    beginUpdate();
    beforeFill(list, operations);
    if (list) {
        for (PropertyValue *value : std::as_const(*list)) {
            if (!value || !value->propertyClass())
                continue;
            PropertyClass *cls = value->propertyClass();
            if (!page.isEmpty() && cls->page() != page)
                continue;
            if (!matches(value, filter))
                continue;
            OmbrelListViewItem *group = makeGroup(cls->group().isEmpty() ? QStringLiteral("(Miscellaneous)") : cls->group());
            group->setPixmap(0, PropertyIcons::htmlHeading());
            m_rows.insert(cls, new PropertyListViewItem(group, value));
        }
    }
    // Tells a later refresh() to put new rows under group headings and to remove headings that
    // have become empty.
    m_grouped = true;
    endUpdate();
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(true);
    afterFill();
}

// Works in passes: update the rows whose class is still in the list, delete the others, drop empty
// groups, then add rows for new classes. A null list changes nothing, so the view keeps its old
// contents.
void PropertyListView::refresh(PropertyValueList *list, bool, PropertyOperations *operations)
{
    if (!list)
        return;
    m_operations = operations;
    m_list = list;
    QSet<PropertyClass *> stayed;
    QList<PropertyValue *> fresh;
    for (PropertyValue *value : std::as_const(*list)) {
        if (!value || !value->propertyClass())
            continue;
        PropertyListViewItem *row = m_rows.value(value->propertyClass(), nullptr);
        if (row) {
            // The row is given the value object from the new list, since the one it held may go
            // away with the old list.
            row->update(value);
            stayed.insert(value->propertyClass());
        } else {
            fresh << value;
        }
    }
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        if (it.value() && !stayed.contains(it.key())) {
            delete it.value();
            // The entry stays with a null pointer instead of being erased, which keeps the
            // iteration valid. A later lookup reads null as "no row", and inserting the class
            // again replaces it.
            it.value() = nullptr;
        }
    }
    // Runs backwards because deleting a heading shifts those after it: with three groups, removing
    // index 1 moves index 2 into its place, and a forward loop would skip it.
    if (m_grouped)
        for (int i = topLevelItemCount() - 1; i >= 0; --i)
            if (topLevelItem(i)->childCount() == 0 && !PropertyListViewItem::fromItem(topLevelItem(i)))
                delete topLevelItem(i);
    for (PropertyValue *value : std::as_const(fresh)) {
        PropertyClass *cls = value->propertyClass();
        PropertyListViewItem *row;
        if (m_grouped) {
            OmbrelListViewItem *group = makeGroup(cls->group().isEmpty() ? QStringLiteral("(Miscellaneous)") : cls->group());
            row = new PropertyListViewItem(group, value);
        } else {
            row = new PropertyListViewItem(this, nullptr, value);
        }
        m_rows.insert(cls, row);
    }
    viewport()->update();
}

// Selects the first item in tree order whose first column equals the text, headings included. If
// none matches, the current item stays.
void PropertyListView::setCurrentProperty(const QString &text)
{
    if (currentItem() && currentItem()->text(0) == text)
        return;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        auto *row = PropertyListViewItem::fromItem(*it);
        if ((row ? row->text(0) : (*it)->text(0)) == text) {
            setCurrentItem(*it);
            return;
        }
    }
}

// Without an operations object the change is not passed on, as in a view made by the list
// constructor until a later fill or refresh supplies one.
void PropertyListView::notifyValueChange(PropertyListViewItem *row)
{
    if (m_operations && row)
        m_operations->valueChanged(row->propertyValue());
}

void PropertyListView::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    const int column = item ? columnAt(event->position().toPoint().x()) : -1;
    // Recorded before the base handles the press, because the base may toggle the item itself and
    // the comparison below needs the earlier state.
    const bool wasExpanded = item && item->isExpanded();
    OmbrelListView::mousePressEvent(event);
    if (!item || event->button() != Qt::LeftButton)
        return;
    if (column == 0 && event->position().x() <= 19) {
        // The base view already toggles headings in its own, narrower margin.
        if (item->isExpanded() == wasExpanded)
            item->setExpanded(!wasExpanded);
    } else if (auto *row = PropertyListViewItem::fromItem(item)) {
        row->focusLineEdit();
    }
    // Also reports a press on the item that is already current, for which currentItemChanged stays
    // silent. A press that changes the current item is therefore reported twice.
    emit selectionChanged(item);
}

// Headings, which have no property row, and read-only values ignore the double click.
void PropertyListView::itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    auto *row = PropertyListViewItem::fromItem(item);
    if (row && row->propertyValue() && !row->propertyValue()->readOnly() && (column == 0 || column == 1))
        row->editProperty();
}

void PropertyListView::contextMenuEvent(QContextMenuEvent *event)
{
    // itemAt() expects viewport coordinates while the menu opens at a global point, so the
    // position is passed in both forms.
    runContextMenu(itemAt(viewport()->mapFromGlobal(event->globalPos())), event->globalPos());
}

void PropertyListView::runContextMenu(QTreeWidgetItem *item, const QPoint &globalPoint)
{
    auto *row = PropertyListViewItem::fromItem(item);
    if (!row || !m_operations)
        return;
    PropertyValue *value = row->propertyValue();
    const QStringList texts = m_operations->operations(value);
    if (texts.isEmpty())
        return;
    int chosen = -1;
    if (s_menuChooser) {
        chosen = s_menuChooser(texts);
    } else {
        OmbrelPopupMenu menu(this);
        for (int i = 0; i < texts.size(); ++i)
            menu.insertItem(texts[i], i);
        // A dismissed menu returns no action, which leaves the choice at -1 and ends the method
        // below.
        if (QAction *action = menu.exec(globalPoint))
            chosen = texts.indexOf(action->text());
    }
    if (chosen < 0 || chosen >= texts.size())
        return;
    // For project values the build guard is asked before any command except the open one, and a
    // refusal ends here with nothing changed.
    if (buildguard::isProjectValue(value) && texts[chosen] != ProjectPropertyOperations::openText()
        && buildguard::refused(this, buildguard::Change::Properties, QStringLiteral("Properties")))
        return;
    row->hideAdornments();
    // The command may make the owner refresh this view: the row then holds a fresh value (the
    // old one may be gone with its list), or the row itself is gone.
    QPointer<PropertyListViewItem> guard(row);
    // A refresh during the command can replace m_operations, so the object that ran the command is
    // kept for the notification after it.
    PropertyOperations *operations = m_operations;
    operations->doOperation(value, texts[chosen]);
    if (!guard)
        return;
    // The value is read from the row again because the earlier pointer may be dangling by now.
    // This notification can remove the row as well, hence the second test before repainting.
    operations->valueChanged(guard->propertyValue());
    if (guard)
        guard->repaint();
}
