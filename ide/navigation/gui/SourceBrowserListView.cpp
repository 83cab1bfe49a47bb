/*
 * Turns a symbol database into tree rows and answers jumps from them. reload() starts at the
 * database's root and addContainer() walks down, coming back to itself through addBases(),
 * addClasses() and addScopes() for nested entries. The walk shares the set of containers now open
 * on the path, which keeps cyclic data from recursing without end. Symbol rows hold just a pointer
 * to their entry and read text and icon through it when the view asks, so the entries must outlive
 * the rows. The two go-to slots work from the selected symbol row and pass its file and line to
 * the navigation window.
 */
#include "ide/navigation/gui/SourceBrowserListView.h"

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "foundation/images/ImageGetters.h"
#include "ide/navigation/gui/NavigationMainWindow.h"

#include <QHeaderView>

namespace {

// Access codes of base-class records (the lexer's keyword tokens).
constexpr int protectedBase = 259;
constexpr int privateBase = 260;

// Any code other than the two above counts as public.
QPixmap *baseIcon(int access)
{
    if (access == protectedBase)
        return getSourceBrowserProtectedClassIconPixmap();
    if (access == privateBase)
        return getSourceBrowserPrivateClassIconPixmap();
    return getSourceBrowserPublicClassIconPixmap();
}

} // namespace

// No text is handed to the base because data() takes it from the entry. Type is this class's own
// constant, which hides the base's; compare() and selectedEntry() recognise symbol rows by it.
SourceBrowserListViewItem::SourceBrowserListViewItem(SourceBrowserObject *entry, QTreeWidgetItem *parent)
    : OmbrelListViewItem(parent, QStringList(), Type), entry(entry)
{
}

SourceBrowserListViewItem::SourceBrowserListViewItem(SourceBrowserObject *entry, QTreeWidget *view)
    : OmbrelListViewItem(view, QStringList(), Type), entry(entry)
{
}

// Computed on each call, so a changed entry shows its new text without the row being touched. A
// null entry gives an empty text and the fallback icon.
QVariant SourceBrowserListViewItem::data(int column, int role) const
{
    if (column <= 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return entry ? entry->asString(0) : QString();
    if (column <= 0 && role == Qt::DecorationRole) {
        QPixmap *icon = getPixmapFor(entry);
        return icon ? QVariant(*icon) : QVariant();
    }
    // Columns past the first stay blank here, even if a text or icon was stored in the row; other
    // roles still reach the base class.
    if (role == Qt::DisplayRole || role == Qt::DecorationRole)
        return QVariant();
    return OmbrelListViewItem::data(column, role);
}

// The direction argument is ignored: the result is the same for ascending and descending. It is
// reduced to -1, 0 or 1.
int SourceBrowserListViewItem::compare(const OmbrelListViewItem *other, int column, bool) const
{
    // Mirrors SourceBrowserFolderItem::compare(), which returns -1 for the same pair; the two must
    // stay opposite, or the order of a mixed level would depend on which row is asked.
    if (!other || other->type() != Type)
        return 1;
    const int c = text(column).localeAwareCompare(other->text(column));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Protected is tested before private, so an entry reporting both shows as protected. A null entry
// or a phylum not listed gets the help icon.
QPixmap *SourceBrowserListViewItem::getPixmapFor(const SourceBrowserObject *entry)
{
    if (!entry)
        return getHelpAboutPixmap();
    switch (entry->phylum) {
    case SourceBrowserObject::ClassPhylum:
    case SourceBrowserObject::StructPhylum:
    case SourceBrowserObject::NamespacePhylum:
        return getSourceBrowserPublicClassIconPixmap();
    case SourceBrowserObject::MethodPhylum:
        return entry->isProtected() ? getSourceBrowserProtectedFunctionPixmap()
            : entry->isPrivate()    ? getSourceBrowserPrivateFunctionPixmap()
                                    : getSourceBrowserPublicFunctionPixmap();
    case SourceBrowserObject::VariablePhylum:
    case SourceBrowserObject::TypedefPhylum:
    case SourceBrowserObject::EnumPhylum:
        return entry->isProtected() ? getSourceBrowserProtectedVariablePixmap()
            : entry->isPrivate()    ? getSourceBrowserPrivateVariablePixmap()
                                    : getSourceBrowserPublicVariablePixmap();
    default:
        return getHelpAboutPixmap();
    }
}

SourceBrowserFolderItem::SourceBrowserFolderItem(QTreeWidgetItem *parent, const QString &text, bool folder)
    : OmbrelListViewItem(parent, QStringList(text), Type), folder(folder)
{
}

SourceBrowserFolderItem::SourceBrowserFolderItem(QTreeWidget *view, const QString &text, bool folder)
    : OmbrelListViewItem(view, QStringList(text), Type), folder(folder)
{
}

// The icon follows the expanded state at the time of the call, so nothing has to be updated when a
// folder opens or closes. Plain rows fall through to the base class and can carry an icon set on
// them, as addBases() does.
QVariant SourceBrowserFolderItem::data(int column, int role) const
{
    if (folder && column == 0 && role == Qt::DecorationRole) {
        QPixmap *icon = isExpanded() ? getGenericOpenFolderPixmap() : getGenericClosedFolderPixmap();
        return icon ? QVariant(*icon) : QVariant();
    }
    return OmbrelListViewItem::data(column, role);
}

int SourceBrowserFolderItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    if (other && other->type() == SourceBrowserListViewItem::Type)
        return -1;
    return OmbrelListViewItem::compare(other, column, ascending);
}

SourceBrowserListView::SourceBrowserListView(SourceBrowserDatabase *database, QWidget *parent, const char *name)
    : OmbrelListView(parent, name), database(database)
{
    setObjectName(QStringLiteral("SourceBrowserListView"));
    // A name passed in replaces the default set just before.
    if (name)
        setObjectName(QString::fromLatin1(name));
    setRootIsDecorated(true);
    setColumnCount(1);
    setHeaderLabels({tr("Object")});
    header()->setStretchLastSection(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAllColumnsShowFocus(true);
    setHeaderHidden(true);
    setSorting(0, true);
}

// Without a database the view is left empty. The rows go first, since they point at entries.
void SourceBrowserListView::reload()
{
    clear();
    if (!database)
        return;
    database->root.name = QStringLiteral("Globals");
    expanding.clear();
    addContainer(&database->root, nullptr);
}

// The grouping starts as GroupFunctions, so asking for that one first returns early and builds
// nothing; the first rows then need a reload().
void SourceBrowserListView::setGrouping(Grouping newGrouping)
{
    if (newGrouping == grouping)
        return;
    grouping = newGrouping;
    if (grouping != GroupFiles)
        reload();
}

// The root gets no row, so its children land at the top level. Callers check the set before coming
// here: a second entry for an open container would, on leaving, also remove the outer call's mark.
void SourceBrowserListView::addContainer(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    if (!container)
        return;
    const bool isRoot = database && container == &database->root;
    QTreeWidgetItem *row = isRoot ? nullptr : addItem(container, parent);
    expanding.insert(container);

    // A folder that stays empty is removed again.
    auto folderWith = [&](const QString &title, const auto &fill) {
        // The folder has to exist before it is filled, because the rows take it as their parent;
        // deleting it also detaches it from the tree.
        SourceBrowserFolderItem *folder = addFolder(title, row);
        fill(folder);
        if (folder->childCount() == 0)
            delete folder;
    };

    folderWith(tr("Bases and Interfaces"), [&](QTreeWidgetItem *folder) { addBases(container, folder); });
    if (grouping == GroupByKind) {
        folderWith(tr("Namespaces"), [&](QTreeWidgetItem *folder) { addScopes(container->scopeList(), folder); });
        folderWith(tr("Classes"), [&](QTreeWidgetItem *folder) { addClasses(container, folder); });
        folderWith(tr("Structures"), [&](QTreeWidgetItem *folder) { addStructs(container, folder); });
        folderWith(tr("Functions"), [&](QTreeWidgetItem *folder) { addMethods(container, folder); });
        folderWith(tr("Variables"), [&](QTreeWidgetItem *folder) { addVariables(container, folder); });
    } else {
        // Nested scopes are walked in each of these groupings, so their contents stay reachable.
        // With GroupFiles nothing more is added, and the window then clears these rows and lists
        // files instead.
        addScopes(container->scopeList(), row);
        if (grouping == GroupClasses) {
            addClasses(container, row);
            addStructs(container, row);
        }
        if (grouping == GroupFunctions)
            addMethods(container, row);
        if (grouping == GroupVariables)
            addVariables(container, row);
    }
    // The mark covers the current path only, so a base shared by two classes is expanded in full
    // under both.
    expanding.remove(container);
}

// Shows nested structs and variables whatever the grouping, but no bases or methods. A struct
// already open on the path gets no row at all.
void SourceBrowserListView::addStruct(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    if (!container || expanding.contains(container))
        return;
    SourceBrowserListViewItem *row = addItem(container, parent);
    expanding.insert(container);
    addStructs(container->structList(), row);
    addVariables(container->variablesList(), row);
    expanding.remove(container);
}

// Example: A derives from B and B from A. Expanding A marks it, B is known and unmarked and
// expands under A's folder, then B's base A is found marked and becomes a plain row with the
// access icon.
void SourceBrowserListView::addBases(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    for (const SourceBrowserBaseClass *base : container->bases()) {
        SourceBrowserContainer *known = database ? database->findClass(base->name()) : nullptr;
        if (known && !expanding.contains(known)) {
            addContainer(known, parent);
            continue;
        }
        if (OmbrelListViewItem *row = addItem(base->name(), parent))
            row->setPixmap(0, *baseIcon(base->access()));
    }
}

void SourceBrowserListView::addClasses(const QList<SourceBrowserContainer *> &list, QTreeWidgetItem *parent)
{
    for (SourceBrowserContainer *entry : list) {
        // Unlike a repeated base, an entry already open on the path is dropped without a plain
        // row.
        if (!expanding.contains(entry))
            addContainer(entry, parent);
    }
}

void SourceBrowserListView::addClasses(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    addClasses(container->classList(), parent);
}

void SourceBrowserListView::addStructs(const QList<SourceBrowserContainer *> &list, QTreeWidgetItem *parent)
{
    // No check is needed here, as addStruct() makes its own for null and repeated entries.
    for (SourceBrowserContainer *entry : list)
        addStruct(entry, parent);
}

void SourceBrowserListView::addStructs(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    addStructs(container->structList(), parent);
}

void SourceBrowserListView::addMethods(const QList<SourceBrowserMethod *> &list, QTreeWidgetItem *parent)
{
    for (SourceBrowserMethod *entry : list)
        addItem(entry, parent);
}

void SourceBrowserListView::addMethods(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    addMethods(container->methodList(), parent);
}

void SourceBrowserListView::addVariables(const QList<SourceBrowserVariable *> &list, QTreeWidgetItem *parent)
{
    for (SourceBrowserVariable *entry : list)
        addItem(entry, parent);
}

void SourceBrowserListView::addVariables(SourceBrowserContainer *container, QTreeWidgetItem *parent)
{
    addVariables(container->variablesList(), parent);
}

void SourceBrowserListView::addScopes(const QList<SourceBrowserContainer *> &list, QTreeWidgetItem *parent)
{
    for (SourceBrowserContainer *entry : list) {
        if (!expanding.contains(entry))
            addContainer(entry, parent);
    }
}

// A null parent means the top level, which is how the root's children are placed.
SourceBrowserListViewItem *SourceBrowserListView::addItem(SourceBrowserObject *entry, QTreeWidgetItem *parent)
{
    return parent ? new SourceBrowserListViewItem(entry, parent) : new SourceBrowserListViewItem(entry, this);
}

OmbrelListViewItem *SourceBrowserListView::addItem(const QString &text, QTreeWidgetItem *parent)
{
    return parent ? new SourceBrowserFolderItem(parent, text, false) : nullptr;
}

SourceBrowserFolderItem *SourceBrowserListView::addFolder(const QString &text, QTreeWidgetItem *parent)
{
    if (!parent) {
        auto *folder = new SourceBrowserFolderItem(this, text, true);
        // Must follow construction with the view: Qt keeps the expanded state in the view, so the
        // call has no effect on an item outside one.
        folder->setExpanded(true);
        return folder;
    }
    return new SourceBrowserFolderItem(parent, text, true);
}

namespace {

void goTo(const QString &file, int line, const QString &name)
{
    Bookmark record(Path(file), line, -1);
    navigationMainWindow()->goToBookmarkWithSnapback(record, name);
}

SourceBrowserObject *selectedEntry(const QTreeWidget *view)
{
    const QList<QTreeWidgetItem *> selected = view->selectedItems();
    QTreeWidgetItem *row = selected.isEmpty() ? nullptr : selected.first();
    // The type test makes the cast below valid. Folder and plain rows yield null, so the go-to
    // slots do nothing on them.
    if (!row || row->type() != SourceBrowserListViewItem::Type)
        return nullptr;
    return static_cast<SourceBrowserListViewItem *>(row)->item();
}

} // namespace

void SourceBrowserListView::goToDefinition()
{
    SourceBrowserObject *entry = selectedEntry(this);
    if (!entry)
        return;
    if (!entry->definitionFile.isEmpty() && entry->definitionLine >= 0)
        goTo(entry->definitionFile, entry->definitionLine, entry->name);
    else if (!entry->declarationFile.isEmpty() && entry->declarationLine >= 0)
        goTo(entry->declarationFile, entry->declarationLine, entry->name);
}

// Same rule as goToDefinition() with the preference reversed: the definition is the fallback.
void SourceBrowserListView::goToDeclaration()
{
    SourceBrowserObject *entry = selectedEntry(this);
    if (!entry)
        return;
    if (!entry->declarationFile.isEmpty() && entry->declarationLine >= 0)
        goTo(entry->declarationFile, entry->declarationLine, entry->name);
    else if (!entry->definitionFile.isEmpty() && entry->definitionLine >= 0)
        goTo(entry->definitionFile, entry->definitionLine, entry->name);
}
