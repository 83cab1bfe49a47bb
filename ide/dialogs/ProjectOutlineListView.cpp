/*
 * Builds an outline of the project tree from ProjectItem rows, as the left side of a dialog can
 * use it. populate starts at the solution and loadDOM at any element; both end in a recursive walk
 * in which a show test decides who gets a row and an optional keep test, asked after the children
 * are loaded, can drop the row again. A solution's configurations come from its table, not from
 * the walk. Separately, updatePropertiesFolder rebuilds the rows for the properties set on one
 * item's element. The static show functions are ready-made tests for the walk.
 */
#include "ide/dialogs/ProjectOutlineListView.h"

#include "foundation/Seams.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

#include <QHeaderView>

#include <memory>

namespace {

// A local static is constructed at first use, so the source can be set or asked for during the
// start-up of other files, whatever order their static objects are built in.
ProjectOutlineListView::SelectedElement &selectedSource()
{
    static ProjectOutlineListView::SelectedElement source;
    return source;
}

// A source that is set always wins, even when it answers null; the explorer window is asked only
// without one. Null means that no element is selected.
ProjectElement *selectedInExplorer()
{
    if (selectedSource())
        return selectedSource()();
    return projectWindow ? projectWindow->selectedElement() : nullptr;
}

// The configuration name with its own treatment: addConfigurations skips it, and
// updatePropertiesFolder may show its properties without a group.
const QString common = QStringLiteral("Common");

// Nested solutions and folders stay shallow in practice; a deeper chain than this is not a
// solution anybody made by hand and is not walked further.
constexpr int maxDepth = 200;

// Gives the row after which a new one goes to come last under the parent, or at the top level when
// the parent is null. Null means there are no rows yet.
QTreeWidgetItem *lastChild(QTreeWidget *view, QTreeWidgetItem *parent)
{
    if (parent)
        return parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr;
    return view->topLevelItemCount() ? view->topLevelItem(view->topLevelItemCount() - 1) : nullptr;
}

// Siblings are handled by the loop and only children by recursion, so depth counts levels of
// nesting and a long list of files uses no extra stack. Levels 0 to 200 are walked. The show test
// is called without a check and must not be empty, while keep may be.
void loadChain(ProjectOutlineListView *view, ProjectElement *e, QTreeWidgetItem *parent,
               ProjectOutlineListView::Show show, const ProjectOutlineListView::Keep &keep, int depth)
{
    if (depth > maxDepth)
        return;
    QTreeWidgetItem *row = parent;
    for (; e; e = e->nextSibling()) {
        // Configurations met among the siblings get no row here; addConfigurations adds them from
        // the solution's table.
        if (e->isConfiguration())
            continue;
        ProjectItem *own = nullptr;
        if (show(e)) {
            // An element that already has a row under this parent keeps it, so loading again goes
            // on below the existing row.
            own = view->rowFor(parent, e);
            if (!own) {
                QTreeWidgetItem *after = lastChild(view, parent);
                own = parent ? new ProjectItem(parent, after, e) : new ProjectItem(view, after, e);
            }
            // Carries the explorer's selection over to the outline, provided the selected element
            // passes the show test.
            if (e == selectedInExplorer()) {
                view->scrollToItem(own);
                own->setSelected(true);
                view->setCurrentItem(own);
            }
            row = own;
        }
        // The children of an element without a row of its own go under the last row made at
        // this level (the parent, the top level, or an earlier sibling's row).
        QTreeWidgetItem *under = own ? static_cast<QTreeWidgetItem *>(own) : row;
        loadChain(view, e->firstChild(), under, show, keep, depth + 1);
        if (e->isSolution())
            view->addConfigurations(under, e, show);
        if (keep && own && !keep(e, own))
            delete own;
    }
}

} // namespace

ProjectOutlineListView::ProjectOutlineListView(QWidget *parent, const char *name, Qt::WindowFlags flags, int options)
    : OmbrelListView(parent, name, flags, options)
{
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Options")});
    header()->hide();
    setAllColumnsShowFocus(true);
    setSorting(0, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

ProjectOutlineListView::~ProjectOutlineListView() = default;

void ProjectOutlineListView::setSelectedElementSource(SelectedElement source)
{
    selectedSource() = std::move(source);
}

bool ProjectOutlineListView::hasSelectedElementSource()
{
    return bool(selectedSource());
}

// Searches only the direct children of the parent, or the top level for a null parent, not the
// rows further down.
ProjectItem *ProjectOutlineListView::rowFor(QTreeWidgetItem *parent, ProjectElement *element) const
{
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        ProjectItem *row = ProjectItem::fromItem(parent ? parent->child(i) : topLevelItem(i));
        if (row && row->element() == element)
            return row;
    }
    return nullptr;
}

// Without an open solution the view is emptied. Otherwise the rows are loaded and the first
// top-level row is opened, so that the level below it is visible at once.
void ProjectOutlineListView::populate(Show show, const Keep &keep)
{
    beginUpdate();
    if (projectSystem && projectSystem->haveSolution()) {
        loadDOM(projectSystem->solutionElement(), nullptr, show, keep);
        if (topLevelItemCount())
            topLevelItem(0)->setExpanded(true);
    } else {
        clear();
    }
    endUpdate();
}

void ProjectOutlineListView::loadDOM(ProjectElement *first, QTreeWidgetItem *parent, Show show, const Keep &keep)
{
    loadChain(this, first, parent, show, keep, 0);
}

void ProjectOutlineListView::addConfigurations(QTreeWidgetItem *parent, ProjectElement *solution, Show show)
{
    if (!solution)
        return;
    const auto &table = solution->configurationTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The show test is asked here as well, so a test that rejects configurations, such as
        // showProjects, leaves the solution without configuration rows.
        if (it.key() == common || !show(it.value()))
            continue;
        ProjectItem *row = parent ? new ProjectItem(parent, nullptr, it.value())
                                  : new ProjectItem(this, nullptr, it.value());
        row->setOrder(-1);
    }
}

// Finds the folder by its displayed text and removes the first match only. The loop ends right
// after the deletion, which shifts the remaining indexes.
void ProjectOutlineListView::removeConfigurationsFolder(ProjectItem *item)
{
    if (!item)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0) == u"Configurations") {
            delete item->child(i);
            return;
        }
}

QString ProjectOutlineListView::propertiesFolderName(ProjectElement *element)
{
    // A null element is mapped to -1, which has no case, and so gets the general name.
    switch (element ? element->kind() : -1) {
    case ProjectElement::Solution: return QStringLiteral("Solution Properties");
    case ProjectElement::Project: return QStringLiteral("Project Properties");
    case ProjectElement::Folder: return QStringLiteral("Folder Properties");
    case ProjectElement::File: return QStringLiteral("File Properties");
    default: return QStringLiteral("Properties");
    }
}

void ProjectOutlineListView::clearPropertiesFolder(ProjectItem *item)
{
    if (!item)
        return;
    // Runs backwards because a deletion moves the later rows up. Going forwards, deleting row 1 of
    // 3 would put row 2 in its place and the loop would step over it.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        ProjectItem *row = ProjectItem::fromItem(item->child(i));
        if (row && (row->isProperty() || row->tag() == ProjectNode::ConfigurationFolderTag
                    || row->tag() == ProjectNode::PropertiesFolderTag))
            delete row;
    }
}

void ProjectOutlineListView::updatePropertiesFolder(ProjectItem *item)
{
    if (!item)
        return;
    // Whether the folder was open has to be read before clearPropertiesFolder deletes it; the last
    // step gives this state to the new folder.
    bool wasOpen = false;
    for (int i = 0; i < item->childCount(); ++i) {
        ProjectItem *row = ProjectItem::fromItem(item->child(i));
        if (row && row->tag() == ProjectNode::PropertiesFolderTag) {
            wasOpen = row->isExpanded();
            break;
        }
    }
    // Clearing comes before all the early returns, so the old rows also go when the element has no
    // configurations left or the display is turned off.
    clearPropertiesFolder(item);
    ProjectElement *e = item->element();
    if (!e || e->configurationTable().isEmpty() || !projectSystem)
        return;
    // These values hold when there is no environment or a setting is not found. Display 0 shows
    // nothing, 2 puts the rows in a properties folder, and any other value puts them directly
    // under the item.
    int display = 1;
    bool commonGroup = true;
    if (environment) {
        if (PropertyValue *v = environment->findProperty(QStringLiteral("Environment/Project Explorer/Properties Display")))
            display = v->toInt();
        if (PropertyValue *v =
                environment->findProperty(QStringLiteral("Environment/Project Explorer/Common Properties Display")))
            commonGroup = v->toBool();
    }
    if (display == 0)
        return;
    QTreeWidgetItem *folder = item;
    ProjectItem *propertiesFolder = nullptr;
    if (display == 2) {
        propertiesFolder = new ProjectItem(item, propertiesFolderName(e), ProjectNode::PropertiesFolderTag);
        propertiesFolder->setOrder(-99);
        folder = propertiesFolder;
    }
    // A copy of the table, so that the iterators stay valid whatever the calls in the loop do to
    // the element.
    const auto table = e->configurationTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString &name = it.key();
        ProjectItem *group = nullptr;
        // Every configuration has a group, except Common when its group is turned off; its
        // properties then go straight into the folder or the item.
        if (name != common || commonGroup) {
            group = new ProjectItem(folder, name, ProjectNode::ConfigurationFolderTag);
            group->setOrder(name == common ? -2 : -1);
        }
        const QStringList set = it.value()->attributes();
        std::unique_ptr<PropertyValueList> values(projectSystem->applicableSettingsFor(e, name));
        if (values) {
            for (PropertyValue *v : std::as_const(*values)) {
                PropertyClass *pc = v ? v->propertyClass() : nullptr;
                // The applicable settings include ones this configuration does not set. Only those
                // whose save name is among its attributes get a row.
                if (!pc || !set.contains(pc->saveName()))
                    continue;
                auto *value = new ProjectPropertyValue(pc, name, e);
                auto *row = new ProjectItem(group ? static_cast<QTreeWidgetItem *>(group) : folder, nullptr, e, value);
                if (!group)
                    row->setOrder(-2);
                // A description "Optimization" with the value "2" reads "Optimization: 2".
                row->setText(0, pc->shortDescription() + QStringLiteral(": ") + v->toString());
            }
        }
        // A configuration that sets none of the applicable properties would leave an empty group.
        // The same goes for the folder below, once all groups are done.
        if (group && group->childCount() == 0)
            delete group;
    }
    if (propertiesFolder) {
        if (propertiesFolder->childCount() == 0)
            delete propertiesFolder;
        else
            propertiesFolder->setExpanded(wasOpen);
    }
}

bool ProjectOutlineListView::showAll(ProjectElement *e) { return e && !e->isConfiguration(); }
// The solution passes the configuration tests too, so that the configurations have its row to
// stand under.
bool ProjectOutlineListView::showConfigurations(ProjectElement *e) { return e && (e->isSolution() || e->isConfiguration()); }
bool ProjectOutlineListView::showPrivateConfigurations(ProjectElement *e)
{
    // The "hidden" attribute is what makes a configuration private; the public test is the same
    // one with this condition reversed.
    return e && (e->isSolution() || (e->isConfiguration() && e->hasAttribute(QStringLiteral("hidden"))));
}
bool ProjectOutlineListView::showPublicConfigurations(ProjectElement *e)
{
    return e && (e->isSolution() || (e->isConfiguration() && !e->hasAttribute(QStringLiteral("hidden"))));
}
bool ProjectOutlineListView::showSolutions(ProjectElement *e) { return e && e->isSolution(); }
bool ProjectOutlineListView::showProjects(ProjectElement *e) { return e && e->isProject(); }
bool ProjectOutlineListView::showSolutionsAndProjects(ProjectElement *e) { return e && (e->isSolution() || e->isProject()); }

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("ProjectOutlineListView::setSelectedElementSource", "window providers",
           "the dialogs' outlines read the explorer by themselves",
           [] { return ProjectOutlineListView::hasSelectedElementSource(); });
