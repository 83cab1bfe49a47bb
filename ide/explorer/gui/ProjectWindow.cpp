/*
 * Shows the solution as a tree of rows made from the project elements and hands the user's
 * commands to a ProjectWindowCommands object. load() makes the rows and links each element to its
 * row, so the way from element to row needs no search. A change of the current row ends in
 * refresh(), which updates the properties window and enables or disables the commands. A build
 * reports through beginBuild(), setOutputFiles() and endBuild(), in that order; rows for outputs
 * and dependencies are made only for nodes that are open or being opened.
 */
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/BuildGuard.h"

#include "foundation/Seams.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectItemDrag.h"
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/ProjectWindowCommands.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/Bookmark.h"
#include "foundation/images/ImageGetters.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/DropdownAction.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

// The destructor sets this back to null only if it still points to the window being destroyed, so
// that another window entered here in the meantime keeps its place.
ProjectWindow *projectWindow = nullptr;

// Made by the main window for the start-up (its step "Project Explorer window").
DRAVO_SEAM("projectWindow", "Project Explorer window",
           "no Project Explorer: the solution's projects are not shown, no project is active and its "
           "commands do nothing",
           [] { return projectWindow != nullptr; });


namespace {

// More than a label: refreshOutputs() recognises an existing outputs folder by its tag together
// with this text, so the folder must be created with the same text it is later compared with.
const QString outputFilesText = QStringLiteral("Output Files");
const QString dependenciesText = QStringLiteral("Dependencies");

// The save names the window follows.
const QString keyPrefix = QStringLiteral("Environment/Project Explorer/");
QString key(const char *name)
{
    // key("Count Files") gives "Environment/Project Explorer/Count Files". settingChanged()
    // compares whole names, so the part given here must match the setting's spelling exactly.
    return keyPrefix + QLatin1String(name);
}

QTreeWidgetItem *siblingAt(QTreeWidgetItem *parent, QTreeWidget *tree, int index)
{
    // Top-level rows have no parent item, so their siblings are reached through the tree. An index
    // past the end gives null either way, which is what ends the loops in findNode().
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

int indexIn(QTreeWidgetItem *item, QTreeWidget *tree)
{
    QTreeWidgetItem *parent = item->parent();
    return parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
}

void deleteChildren(QTreeWidgetItem *item)
{
    // takeChildren() detaches the rows before they are deleted; the parent row itself stays in its
    // place.
    qDeleteAll(item->takeChildren());
}

OmbrelAction *command(const char *name)
{
    // Null for an unknown name and also for an action of another class; setArgument() then does
    // nothing.
    return qobject_cast<OmbrelAction *>(Actions::find(QString::fromLatin1(name)));
}

void setArgument(const char *name, const QString &argument)
{
    if (OmbrelAction *a = command(name))
        a->setArgument(argument);
}

// The lowest operation bit of a mask.
int firstOperation(int mask)
{
    // The AND with the negated mask leaves the lowest set bit: 12 & -12 is 4, and 0 stays 0.
    // menuFacts() uses it to choose one operation where a file type has several defaults.
    return mask & -mask;
}

} // namespace

// ---- the tree --------------------------------------------------------------------------------

ProjectListView::ProjectListView(ProjectWindow *window) : OmbrelListView(window), m_window(window)
{
    // Nodes can be dragged out (with an empty text for now); the tree takes no drops.
    setDragEnabled(true);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::DragOnly);
}

ProjectItemDrag *ProjectListView::dragObject()
{
    ProjectItem *node = ProjectItem::fromItem(currentItem());
    return new ProjectItemDrag(node ? node->element() : nullptr, this, QString());
}

QStringList ProjectListView::mimeTypes() const
{
    return {ProjectItemDrag::itemFormat(), ProjectItemDrag::xmlFormat(), QStringLiteral("text/plain")};
}

QMimeData *ProjectListView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // The tree allows one selected row, so the first item is the one dragged. A row that is not a
    // project node still gives a drag object, with a null element.
    ProjectItem *node = items.isEmpty() ? nullptr : ProjectItem::fromItem(items.first());
    return new ProjectItemDrag(node ? node->element() : nullptr, const_cast<ProjectListView *>(this), QString());
}

void ProjectListView::setOpen(QTreeWidgetItem *item, bool open)
{
    // The children that come from a build are made late, so they are brought up to date before the
    // row expands: whether it can open at all depends on the result. A plain setExpanded() also
    // refreshes them, through the itemExpanded handler, but does not withdraw the expansion mark
    // from a row that proves empty.
    if (open) {
        if (ProjectItem *node = ProjectItem::fromItem(item)) {
            m_window->aboutToOpen(node);
            // This bit says that the output rows are out of date. endBuild() stores 7, and 7 & 2
            // is not zero; refreshOutputs() puts back 0, so a second opening does not make the
            // rows again.
            if (node->refreshFlags() & 2)
                m_window->refreshOutputs(node);
            // endBuild() can mark a row expandable before its children are known. If the refresh
            // gives none, the mark is taken back here and the row stays closed.
            if (node->childCount() == 0) {
                node->setExpandable(false);
                node->setExpanded(false);
                node->repaint();
                return;
            }
        }
    }
    item->setExpanded(open);
}

// ---- construction ----------------------------------------------------------------------------

ProjectWindow::ProjectWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &helpAnchor, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, helpAnchor, flags),
      m_defaultCommands(std::make_unique<ExplorerCommands>())
{
    setWindowTitle(QStringLiteral("Project Explorer"));

    // The build button's menu, from the command table.
    m_buildMenu = new OmbrelPopupMenu(this);
    // A null entry stands for a separator. Names the command table does not know are passed over,
    // so the menu can be shorter than this list.
    const char *const buildCommands[] = {
        "BuildCompile", nullptr, "BuildBuildProject", "BuildRebuildProject", "BuildCleanProject", nullptr,
        "BuildBuildSolution", "BuildRebuildSolution", "BuildCleanSolution", nullptr, "BuildBatchBuildProject",
        "BuildBatchRebuildProject", "BuildBatchCleanProject", nullptr, "BuildBatchBuildSolution",
        "BuildBatchRebuildSolution", "BuildBatchCleanSolution"};
    for (const char *name : buildCommands) {
        if (!name)
            m_buildMenu->addSeparator();
        else if (QAction *a = Actions::find(QString::fromLatin1(name)))
            m_buildMenu->addAction(a);
    }
    m_buildMenu->removeAccelerators();
    auto copyLook = [](QAction *to, const char *from) {
        if (QAction *a = Actions::find(QString::fromLatin1(from))) {
            to->setText(a->text());
            to->setIcon(a->icon());
            to->setStatusTip(a->statusTip());
        }
    };
    m_newFolderAction = new DropdownAction(this, nullptr);
    copyLook(m_newFolderAction, "ProjectNewFolder");
    connect(m_newFolderAction, &QAction::triggered, this, &ProjectWindow::newFolderClicked);
    m_buildAction = new DropdownAction(this, m_buildMenu, "ProjectExplorerBuildAction");
    copyLook(m_buildAction, "BuildBuildProject");
    connect(m_buildAction, &QAction::triggered, this, [] { projectExplorerHost()->buildActiveProject(); });
    GUIBuilder::registerObject(m_buildAction);

    struct Tool { const char *name; QPixmap *(*pixmap)(); void (ProjectWindow::*slot)(); };
    const Tool tools[] = {
        {"ProjectExplorerNextProperty", getNextPropertyPixmap, &ProjectWindow::nextProperty},
        {"ProjectExplorerPreviousProperty", getPrevPropertyPixmap, &ProjectWindow::previousProperty},
        {"ProjectExplorerCollapseProjects", getViewProjectExplorerPixmap, &ProjectWindow::collapseToProjects},
        {"ProjectExplorerCollapseFolders", getGenericClosedFolderPixmap, &ProjectWindow::collapseToFolders},
    };
    for (const Tool &t : tools) {
        auto *a = new OmbrelAction(QIcon(*t.pixmap()), this, t.name);
        connect(a, &QAction::triggered, this, t.slot);
        m_toolActions << a;
    }

    // Comes after the tool actions and the registered build action, so that they exist by the time
    // the toolbar is filled. Without a GUI builder nothing is put into it.
    if (guiBuilder)
        guiBuilder->populate(toolbar(), QStringLiteral("ProjectWindowStrip"));

    m_listView = new ProjectListView(this);
    m_listView->setEmptyMessage(QStringLiteral("No project"));
    m_listView->setBranchStyle(2048);
    m_listView->setColumnCount(4);
    m_listView->setHeaderLabels({QStringLiteral("Project Items"), QStringLiteral("Code"), QStringLiteral("Data"), QString()});
    m_listView->headerItem()->setIcon(3, QIcon(*getSourceControlServerPixmap()));
    for (int column = 1; column <= 3; ++column)
        m_listView->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    m_listView->setIndentation(m_listView->indentation() + 3);
    m_listView->header()->setStretchLastSection(false);
    m_listView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_listView->header()->setSectionsClickable(true);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setSorting(0, true);
    m_listView->header()->setSortIndicatorShown(false);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setItemMargin(1);
    // Row painting: the statistics colours and the badges are drawn by the rows themselves.
    m_listView->setAllColumnsShowFocus(true);
    // Leaves startRename() as the way to an editor; with Qt's edit triggers a key or click could
    // begin a rename past the checks in rename().
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The itemDoubleClicked handler below decides which rows a double click opens; Qt's own
    // expanding would also act on files and projects.
    m_listView->setExpandsOnDoubleClick(false);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->installEventFilter(this);
    frameLayout()->addWidget(m_listView, 100);

    connect(m_listView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Files, outputs and projects keep their expanded state on a double click (a project
        // becomes active instead); the other nodes open or close.
        ProjectItem *node = ProjectItem::fromItem(item);
        if (!node || !(node->isFile() || node->isSpecialFile() || node->isProject()))
            m_listView->setOpen(item, !item->isExpanded());
        doubleClick();
    });
    connect(m_listView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { currentChanged(item); });
    connect(m_listView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = m_listView->itemAt(pos);
        // The column is needed because column 3 has a context menu of its own. The position is
        // relative to the viewport, which is why it is mapped through the viewport and not through
        // the list.
        const int column = m_listView->header()->logicalIndexAt(pos.x());
        contextMenuRequested(item, m_listView->viewport()->mapToGlobal(pos), column);
    });
    connect(m_listView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (ProjectItem *node = ProjectItem::fromItem(item)) {
            // Catches rows expanded without ProjectListView::setOpen(), such as by a direct
            // setExpanded(). After setOpen() the flags are already 0, and only the icon changes
            // here.
            if (node->refreshFlags() & 2) {
                aboutToOpen(node);
                refreshOutputs(node);
            }
            node->updatePixmap();
        }
    });
    connect(m_listView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        if (ProjectItem *node = ProjectItem::fromItem(item))
            node->updatePixmap();
    });
    connect(m_listView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // The delegate commits its text before it closes the editor, so the row already
                // holds the new name. A cancelled edit arrives with RevertModelCache; the null
                // item then makes itemRenamed() skip the rename and only put the labels back.
                QTreeWidgetItem *item = m_listView->currentItem();
                if (hint == QAbstractItemDelegate::RevertModelCache)
                    item = nullptr;
                itemRenamed(item, 0);
            });
    if (::actions) {
        ::actions->connectCommand(QStringLiteral("ProjectNewFolder"), this, [this] { newFolderClicked(); });
        ::actions->connectCommand(QStringLiteral("ToolDisassemble"), this, [this] { disassemble(); });
    } else {
        if (QAction *a = Actions::find(QStringLiteral("ProjectNewFolder")))
            connect(a, &QAction::triggered, this, &ProjectWindow::newFolderClicked);
        if (QAction *a = Actions::find(QStringLiteral("ToolDisassemble")))
            connect(a, &QAction::triggered, this, &ProjectWindow::disassemble);
    }

    struct Own { const char *name; const char *text; void (ProjectWindow::*slot)(); };
    const Own own[] = {
        {"CopyFileToProject", "Copy File To Project", &ProjectWindow::copyFileLocally},
        {"EditSolutionAsText", "Edit Solution As Text", &ProjectWindow::editProjectFileAsText},
        {"SaveSolutionAs", "Save Solution As...", &ProjectWindow::saveProjectFileAs},
        {"PackageSolution", "Package Solution...", &ProjectWindow::packageSolution},
        {"Preprocess", "Preprocess", &ProjectWindow::preprocess},
    };
    for (const Own &o : own) {
        // The actions are created under the parent widget if there is one, otherwise under the
        // window. The text from the table is a fallback for an action that has none after its
        // construction.
        auto *a = new OmbrelAction(parent ? static_cast<QObject *>(parent) : this, o.name);
        if (a->text().isEmpty())
            a->setText(QString::fromLatin1(o.text));
        connect(a, &QAction::triggered, this, o.slot);
        // The menu code fetches these by name and uses them at once: menuFacts() needs
        // "Preprocess", and fillMenu() adds what a WindowAction entry names. An action must stay
        // in this table as long as a menu plan refers to it.
        m_windowActions.insert(QString::fromLatin1(o.name), a);
    }

    // The explorer's commands of the IDE's table that act on the solution whatever has the focus.
    if (::actions) {
        ::actions->connectCommand(QStringLiteral("ProjectAddLinkToSolution"), this, [this] { importSolution(); });
        ::actions->connectCommand(QStringLiteral("ProjectSetActiveProject"), this, [this] { setActiveProject(); });
        sourceControl()->connectCommands();
    }

    // Called for its effect: the first call creates the source-control property classes, so they
    // exist before a row's properties are asked for.
    sourceControlClasses();
    setFocusProxy(m_listView);
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &ProjectWindow::settingChanged);
    // Run by hand once to give columns 1 to 3 and the header their first state; later calls come
    // from the environment's signal. The list view must be complete by now.
    settingChanged(key("Statistics Display"));
    settingChanged(key("Show Source Code Control Status"));
}

ProjectWindow::~ProjectWindow()
{
    if (projectWindow == this)
        projectWindow = nullptr;
    // The rows go while the list and the window's maps still exist. A row's destructor reads its
    // element, so a row must not outlive an element it still holds.
    clearTree();
}

QString ProjectWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Standard") ? QStringLiteral("^DockRightTop") : QStringLiteral("DockRightTop");
}

void ProjectWindow::setCommands(ProjectWindowCommands *commands)
{
    m_commands = commands;
}

ProjectWindowCommands *ProjectWindow::commands() const
{
    // The window's own ExplorerCommands serve until setCommands() gives another object, and again
    // after setCommands(nullptr). The window does not delete the object it was given, so that one
    // has to live as long as it is set here.
    return m_commands ? m_commands : m_defaultCommands.get();
}

// ---- tree building ---------------------------------------------------------------------------

ProjectItem *ProjectWindow::load(ProjectElement *first, ProjectItem *parent)
{
    // Makes rows for the first element and its following siblings, depth first, and returns the
    // last row of this level. Handing `last` to the constructor as the row to insert after keeps
    // the order of the elements. Configurations get no row, and neither does anything below them.
    ProjectItem *last = nullptr;
    for (ProjectElement *e = first; e; e = e->nextSibling()) {
        if (e->isConfiguration())
            continue;
        ProjectItem *node = parent ? new ProjectItem(parent, last, e) : new ProjectItem(m_listView, last, e);
        e->setItem(node);
        load(e->firstChild(), node);
        last = node;
    }
    return last;
}

void ProjectWindow::showSolution(ProjectElement *solution)
{
    clearTree();
    if (!solution)
        return;
    // Sorting and painting are off while the rows are made, so a row stays where load() puts it
    // and the tree is drawn once, when complete.
    m_listView->setSorting(-1);
    m_listView->setUpdatesEnabled(false);
    load(solution, nullptr);
    m_listView->setSorting(0, true);
    m_listView->header()->setSortIndicatorShown(false);
    m_listView->setUpdatesEnabled(true);
    if (QTreeWidgetItem *top = m_listView->topLevelItem(0))
        m_listView->setOpen(top, true);
    // Must follow load(): it ends in endBuild() for the elements, which ignores those not yet
    // linked to a row.
    setActiveConfiguration(QStringLiteral("Common"));
}

void ProjectWindow::addSolution(ProjectElement *solution)
{
    load(solution, nullptr);
    refresh();
}

ProjectItem *ProjectWindow::addProject(ProjectElement *project)
{
    // The parent must already be shown; without its row there is nowhere to insert the project,
    // and null is returned.
    if (!project || !project->parent() || !project->parent()->item())
        return nullptr;
    ProjectItem *parent = project->parent()->item();
    ProjectItem *last = nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        last = ProjectItem::fromItem(parent->child(i)) ? ProjectItem::fromItem(parent->child(i)) : last;
    auto *node = new ProjectItem(parent, last, project);
    project->setItem(node);
    load(project->firstChild(), node);
    // The parent's label is formed again, and the cached file counts are dropped because the new
    // project can change them.
    parent->setName();
    invalidateFileCounts();
    m_listView->setCurrentItem(node);
    m_listView->scrollToItem(node);
    setActiveProject(node);
    return node;
}

void ProjectWindow::clearTree()
{
    // Emptied before the rows are deleted, since these members refer to rows and elements that may
    // be going. Clearing the list can also change the current row and so lead to refresh(), which
    // reads m_activeProjectItem.
    m_activeProjectItem = nullptr;
    m_outputFiles.clear();
    m_fileCounts.clear();
    // The elements may outlive the rows: the rows forget themselves as they go.
    m_listView->clear();
}

void ProjectWindow::projectPropertiesChanged(ProjectElement *element)
{
    if (element && element->item())
        element->item()->repaint();
}

void ProjectWindow::invalidateFileCounts()
{
    m_fileCounts.clear();
}

int ProjectWindow::fileCount(ProjectElement *folder)
{
    // Counting is left to the project system, so the result is kept per folder and reused by the
    // badge on later paints, a count of zero included. Nothing here notices a change of the model:
    // code that adds or removes files has to call invalidateFileCounts().
    auto it = m_fileCounts.constFind(folder);
    if (it != m_fileCounts.constEnd())
        return *it;
    const int n = projectSystem ? projectSystem->numFiles(folder) : 0;
    m_fileCounts.insert(folder, n);
    return n;
}

// ---- lookup and selection --------------------------------------------------------------------

ProjectItem *ProjectWindow::selectedItem() const
{
    ProjectItem *node = ProjectItem::fromItem(m_listView->currentItem());
    // Property and configuration rows count as no selection, so commands that go through this
    // method get null for them. selectedItemOrProperty() lets the property rows through.
    return node && !node->isConfiguration() && !node->isProperty() ? node : nullptr;
}

ProjectItem *ProjectWindow::selectedItemOrProperty() const
{
    ProjectItem *node = ProjectItem::fromItem(m_listView->currentItem());
    return node && !node->isConfiguration() ? node : nullptr;
}

ProjectElement *ProjectWindow::selectedElement() const
{
    ProjectItem *node = selectedItem();
    return node ? node->element() : nullptr;
}

ProjectItem *ProjectWindow::findNode(ProjectElement *element) const
{
    // Simply the link that load() stored. An element without a row, such as a configuration, gives
    // null.
    return element ? element->item() : nullptr;
}

ProjectItem *ProjectWindow::findNode(ProjectItem *start, ProjectNode::ItemTag tag) const
{
    // Looks at the start row and its later siblings, then goes down to the start row's first child
    // and does the same on that level, and so on. The children of the siblings are not entered.
    // firstProjectNode() therefore begins at the first row below the solution, where the projects
    // are siblings.
    for (QTreeWidgetItem *level = start; level; level = level->child(0)) {
        QTreeWidgetItem *parent = level->parent();
        for (int i = indexIn(level, m_listView); QTreeWidgetItem *s = siblingAt(parent, m_listView, i); ++i) {
            ProjectItem *node = ProjectItem::fromItem(s);
            if (node && node->hasTag(tag))
                return node;
        }
        if (level->childCount() == 0)
            break;
    }
    return nullptr;
}

ProjectItem *ProjectWindow::findNode(ProjectItem *start, const QStringList &names, int depth) const
{
    // Compares names.at(depth) with the rows from `start` on. The first match decides: the search
    // goes on among its children and does not come back to a later sibling of the same name. For
    // {"S", "P"}, depth 0 finds S, depth 1 starts at the first child of S, and P is returned
    // because it is the last name. Rows without an element are passed over.
    if (!start || depth < 0 || depth >= names.size())
        return nullptr;
    QTreeWidgetItem *parent = start->parent();
    for (int i = indexIn(start, m_listView); QTreeWidgetItem *s = siblingAt(parent, m_listView, i); ++i) {
        ProjectItem *node = ProjectItem::fromItem(s);
        if (!node || !node->element() || node->name() != names.at(depth))
            continue;
        if (depth == names.size() - 1)
            return node;
        return findNode(ProjectItem::fromItem(node->child(0)), names, depth + 1);
    }
    return nullptr;
}

ProjectItem *ProjectWindow::selectNode(ProjectElement *element)
{
    ProjectItem *node = findNode(element);
    if (node) {
        m_listView->setCurrentItem(node);
        // The row becomes current in either case; the tree scrolls to it only when the setting
        // asks for it.
        if (ExplorerSettings::current().syncEditor)
            m_listView->scrollToItem(node);
    }
    return node;
}

int ProjectWindow::countFiles(ProjectItem *node) const
{
    if (!node)
        return 0;
    // A solution counts as one itself, while projects and folders add only what lies below them. A
    // solution with one project that holds two files and a folder with one more gives 1 + 2 + 1 =
    // 4.
    int n = node->isFile() || node->isSolution() ? 1 : 0;
    if (node->isSolution() || node->isProject() || node->isFolder()) {
        for (int i = 0; i < node->childCount(); ++i) {
            ProjectItem *child = ProjectItem::fromItem(node->child(i));
            if (!child)
                break;
            n += countFiles(child);
        }
    }
    return n;
}

QList<ProjectItem *> ProjectWindow::nodesInOrder() const
{
    // Parents come before their children, and rows below closed ones are included.
    // collapseToFolders() and the property navigation depend on this order. The list is a copy of
    // the moment: rows made later are not in it.
    QList<ProjectItem *> nodes;
    for (QTreeWidgetItemIterator it(m_listView); *it; ++it) {
        if (ProjectItem *node = ProjectItem::fromItem(*it))
            nodes << node;
    }
    return nodes;
}

ProjectItem *ProjectWindow::firstProjectNode() const
{
    // A project at the top level is preferred; otherwise the search starts with the rows below the
    // first top-level one. An empty tree gives null.
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i) {
        ProjectItem *node = ProjectItem::fromItem(m_listView->topLevelItem(i));
        if (node && node->isProject())
            return node;
    }
    ProjectItem *top = ProjectItem::fromItem(m_listView->topLevelItem(0));
    return top ? findNode(ProjectItem::fromItem(top->child(0)), ProjectNode::ProjectTag) : nullptr;
}

ProjectItem *ProjectWindow::selectNode(const Path &path)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return nullptr;
    ProjectElement *file = projectSystem->findAbsoluteFile(projectSystem->solutionElement(), path);
    return file ? selectNode(file) : nullptr;
}

void ProjectWindow::spotlightFind(const QString &text, const std::function<void(const Bookmark &)> &visited)
{
    if (projectSystem && projectSystem->haveSolution())
        spotlightTraversal(projectSystem->solutionElement(), text, visited);
}

void ProjectWindow::spotlightTraversal(ProjectElement *first, const QString &text,
                                       const std::function<void(const Bookmark &)> &visited)
{
    const QString wanted = text.toLower();
    for (ProjectElement *e = first; e; e = e->nextSibling()) {
        if (e->isConfiguration())
            continue;
        if (e->isFile()) {
            e->checkDoFileStuff();
            const QString path = e->path().filePath();
            // Only the file name is compared, ignoring case: "main" finds Main.c, but not util.c
            // in a directory called main.
            if (e->path().fileName().toLower().contains(wanted))
                visited(Bookmark(path, -1, -1, path, Bookmark::Level(1), GradientFill::NoFill, 5,
                                 QStringLiteral("Projects"), 0));
        }
        spotlightTraversal(e->firstChild(), text, visited);
    }
}

const ProjectWindow::SourceControlClasses &ProjectWindow::sourceControlClasses()
{
    // `owned` has to be declared before `classes`, whose initialiser fills it. Because it holds
    // the classes by unique_ptr, the vector can grow without moving them, and the raw pointers
    // handed out stay valid.
    static std::vector<std::unique_ptr<PropertyClass>> owned;
    static const SourceControlClasses classes = [] {
        auto make = [](const char *name, PropertyClass::Type type, const char *shortText, const char *longText) {
            auto c = std::make_unique<PropertyClass>(QString::fromLatin1(name), type, QStringLiteral("Source Control"),
                                                     QStringLiteral("Source Control Options"),
                                                     QString::fromLatin1(shortText), QString::fromLatin1(longText));
            c->setReadOnly(true);
            owned.push_back(std::move(c));
            return owned.back().get();
        };
        SourceControlClasses c;
        c.status = make("sccs_status", PropertyClass::String, "Status", "The source control status of the local file.");
        c.providerStatus = make("sccs_provider_status", PropertyClass::String, "Provider Status",
                                "The source control provider status of the local file.");
        c.checkedOut = make("sccs_checked_out", PropertyClass::Boolean, "Checked Out", "Is the local file a checkedout.");
        c.oldVersion = make("sccs_old_version", PropertyClass::Boolean, "Old Version",
                            "Is the local version older than latest version.");
        c.different = make("sccs_different", PropertyClass::Boolean, "Different",
                           "Is the local file different to the latest version.");
        c.filePath = make("sccs_file_path", PropertyClass::String, "File Path", "The remote file path.");
        c.localRevision = make("sccs_local_revision", PropertyClass::String, "Local Revision",
                               "The local revision of the file.");
        c.remoteRevision = make("sccs_remote_revision", PropertyClass::String, "Remote Revision",
                                "The remote revision of the file.");
        return c;
    }();
    return classes;
}

// ---- active project and configuration --------------------------------------------------------

void ProjectWindow::setActiveProject(ProjectItem *node)
{
    if (m_activeProjectItem)
        m_activeProjectItem->setActive(false);
    // Set before the current row changes, because setCurrentItem() can lead to refresh(), which
    // enables the commands for adding files according to this member. The former row has already
    // lost its bold type, so passing the same row again simply makes it bold once more.
    m_activeProjectItem = node;
    if (node) {
        node->setActive(true);
        m_listView->setCurrentItem(node);
        if (ExplorerSettings::current().syncEditor)
            m_listView->scrollToItem(node);
        emit activeProjectChanged(node->element());
        const QString name = node->name();
        setArgument("DebugDownloadActive", name);
        setArgument("DebugVerifyActive", name);
    } else {
        emit activeProjectChanged(nullptr);
        // With no active project the arguments are emptied, so that the two debug commands do not
        // keep the name of the former one.
        setArgument("DebugDownloadActive", QString());
        setArgument("DebugVerifyActive", QString());
    }
}

void ProjectWindow::setActiveProject()
{
    if (ProjectItem *node = ProjectItem::fromItem(m_listView->currentItem())) {
        setActiveProject(node);
        return;
    }
    // Without a current row the first project is taken, and it is opened as well.
    if (ProjectItem *node = firstProjectNode()) {
        setActiveProject(node);
        m_listView->setOpen(node, true);
    }
}

void ProjectWindow::setActiveProject(const QString &name)
{
    if (!name.isEmpty() && projectSystem && projectSystem->haveSolution()) {
        ProjectElement *project = projectSystem->findProject(projectSystem->solutionElement(), name);
        // A name the solution does not know, or a project without a row, falls through to the
        // first project, so an outdated name still ends in an active project if the tree has one.
        if (project && project->item()) {
            setActiveProject(project->item());
            return;
        }
    }
    if (ProjectItem *node = firstProjectNode())
        setActiveProject(node);
}

void ProjectWindow::setActiveProject(ProjectElement *element)
{
    if (element && element->item())
        setActiveProject(element->item());
}

QString ProjectWindow::activeProject() const
{
    ProjectElement *e = getActiveProjectElement();
    return e && projectSystem ? projectSystem->getGlobalProjectName(e) : QString();
}

ProjectElement *ProjectWindow::getActiveProjectElement() const
{
    return m_activeProjectItem ? m_activeProjectItem->element() : nullptr;
}

void ProjectWindow::setActiveConfiguration(const QString &name)
{
    // Stored first, since refresh() and endBuild() fall back on it when the host has no build
    // configuration.
    m_activeConfiguration = name;
    refresh();
    const ExplorerSettings s = ExplorerSettings::current();
    if ((s.showOutputFiles || s.dependenciesDisplay != 0 || s.statisticsDisplay) && projectSystem
        && projectSystem->haveSolution()) {
        endBuild(projectSystem->solutionElement());
        updateBuildStatii(projectSystem->solutionElement()->firstChild());
    }
}

// ---- build marks -----------------------------------------------------------------------------

namespace {
QString buildConfigurationOf(const QString &own)
{
    const QString c = projectExplorerHost()->buildConfiguration();
    // The host's build configuration wins. The name passed in counts only when the host returns a
    // null string; an empty one is used as it is.
    return c.isNull() ? own : c;
}
} // namespace

void ProjectWindow::beginBuild(ProjectElement *element)
{
    if (!element)
        return;
    // A project's build forgets the output lists of all elements; that of any other element resets
    // only its own.
    if (element->isProject())
        m_outputFiles.clear();
    m_outputFiles[element] = QStringList();
}

void ProjectWindow::setOutputFiles(ProjectElement *element, const QStringList &files)
{
    // Adds to the list and does not replace it, so several reports for one element collect.
    // beginBuild() has to run first, or the files of an earlier build stay in the list.
    m_outputFiles[element] += files;
}

void ProjectWindow::archiveStatistics()
{
    for (ProjectItem *node : nodesInOrder())
        node->archiveStatistics();
}

void ProjectWindow::endBuild(ProjectElement *element)
{
    if (!element || !(element->isProject() || element->isFile()) || !element->item())
        return;
    ProjectItem *node = element->item();
    const QString configuration = buildConfigurationOf(m_activeConfiguration);
    const QString target = buildSystem ? buildSystem->output(element, configuration, true) : QString();
    if (buildSystem && buildSystem->mustCompile(element, configuration)) {
        const ExplorerSettings s = ExplorerSettings::current();
        // The row is marked expandable on expectation, before its children are known, if one of
        // these settings can give it any. setOpen() takes the mark back when there prove to be
        // none.
        if (s.showOutputFiles || s.dependenciesDisplay > 0 || s.propertiesDisplay > 0) {
            node->setExpandable(true);
        } else {
            node->setExpandable(false);
            node->setExpanded(false);
        }
        node->repaint();
    }
    // Target and flags go in before the refresh, which reads the one and resets the other. A
    // closed row only keeps the flags: its output rows are made when it is opened, so marking a
    // whole solution does not create rows nobody looks at.
    node->setTargetFile(target);
    node->setRefreshFlags(7);
    if (node->isExpanded()) {
        refreshOutputs(node);
        if (node->childCount() == 0)
            node->setExpandable(false);
    }
}

void ProjectWindow::updateBuildStatii(ProjectElement *first)
{
    for (ProjectElement *e = first; e; e = e->nextSibling()) {
        if (e->isConfiguration())
            continue;
        endBuild(e);
        updateBuildStatii(e->firstChild());
    }
}

void ProjectWindow::refreshOutputs(ProjectItem *node)
{
    if (!node)
        return;
    ProjectElement *element = node->element();
    // Reset before anything else, so that the early return for a missing target also leaves the
    // row marked as up to date.
    node->setRefreshFlags(0);
    ProjectItem *folder = nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        ProjectItem *child = ProjectItem::fromItem(node->child(i));
        if (child && child->hasTag(ProjectNode::OutputFilesFolderTag) && child->text(0) == outputFilesText)
            folder = child;
    }
    if (element && !element->isProject()) {
        // The dependency nodes of an earlier build go: file paths directly below and the folder.
        for (int i = node->childCount() - 1; i >= 0; --i) {
            // Counted down, because a deletion moves the later children up by one.
            ProjectItem *child = ProjectItem::fromItem(node->child(i));
            if (child && (child->isSpecialFile() || child->hasTag(ProjectNode::DependenciesFolderTag)))
                delete child;
        }
    }
    const QString target = node->targetFile();
    // Without a readable target there is nothing to show: the outputs folder goes (deleting null
    // does nothing), and the dependency rows removed above are not made again until a later
    // refresh finds the target.
    if (target.isEmpty() || !QFileInfo(target).isReadable()) {
        delete folder;
        return;
    }
    const ExplorerSettings s = ExplorerSettings::current();
    if (s.showOutputFiles) {
        // An existing folder row is kept with its place in the tree, and only the rows inside it
        // are replaced.
        if (folder)
            deleteChildren(folder);
        else
            folder = new ProjectItem(node, outputFilesText, ProjectNode::OutputFilesFolderTag);
        // The target heads the list, and a reported file that is the same path is left out so that
        // it does not appear twice: the target a.o with the reports a.o and a.lst gives two rows.
        new ProjectItem(folder, target, ProjectNode::FilePathTag);
        for (const QString &file : std::as_const(m_outputFiles[element]))
            if (Path(file) != Path(target))
                new ProjectItem(folder, file, ProjectNode::FilePathTag);
    } else {
        delete folder;
    }
    if (s.dependenciesDisplay > 0 && element && !element->isProject() && buildSystem) {
        QStringList dependencies;
        buildSystem->getDependencies(element, buildConfigurationOf(m_activeConfiguration), dependencies);
        dependencies.sort();
        dependencies.removeDuplicates();
        QTreeWidgetItem *parent = node;
        // With 2 the dependencies go into a folder of their own; with another positive value they
        // lie directly below the node. The clean-up above removes both forms, since the setting
        // may have changed since the last refresh.
        if (s.dependenciesDisplay == 2)
            parent = new ProjectItem(node, dependenciesText, ProjectNode::DependenciesFolderTag);
        element->checkDoFileStuff();
        for (const QString &dependency : std::as_const(dependencies))
            if (Path(dependency) != element->path())
                new ProjectItem(parent, dependency, ProjectNode::FilePathTag);
    }
}

void ProjectWindow::aboutToOpen(ProjectItem *)
{
    // The source-control status of the files below is fetched by the source-control commands
    // while a provider is connected; without one there is nothing to fetch.
}

void ProjectWindow::redoBuildMarks()
{
    if (!projectSystem || !projectSystem->haveSolution())
        return;
    ProjectElement *solution = projectSystem->solutionElement();
    // The solution's children are passed on whatever their kind, as endBuild() ignores elements
    // that are neither project nor file. What lies below them goes through updateBuildStatii().
    endBuild(solution);
    for (ProjectElement *child = solution->firstChild(); child; child = child->nextSibling()) {
        endBuild(child);
        updateBuildStatii(child->firstChild());
    }
}

// ---- settings --------------------------------------------------------------------------------

void ProjectWindow::settingChanged(const QString &changed)
{
    // All settings are read anew, and the name only selects the extra work. A name that matches
    // none of the tests still sets the header's visibility and repaints the list.
    const ExplorerSettings s = ExplorerSettings::current();
    QHeaderView *header = m_listView->header();
    if (changed == key("Statistics Read-Only Data Handling"))
        redoBuildMarks();
    if (changed == key("Statistics Display")) {
        for (int column : {1, 2}) {
            m_listView->setColumnHidden(column, !s.statisticsDisplay);
            header->setSectionResizeMode(column, s.statisticsDisplay ? QHeaderView::Interactive : QHeaderView::Fixed);
            if (s.statisticsDisplay)
                m_listView->setColumnWidth(column, 60);
        }
        // While the statistics were hidden, setActiveConfiguration() may have left out the build
        // marks, so they are made when the columns appear.
        if (s.statisticsDisplay)
            redoBuildMarks();
    }
    if (changed == key("Dependencies Display") || changed == key("Show Output Files"))
        redoBuildMarks();
    if (changed == key("Show Source Code Control Status")) {
        m_listView->setColumnHidden(3, !s.showSourceControlStatus);
        if (s.showSourceControlStatus)
            m_listView->setColumnWidth(3, 32);
    }
    if (changed == key("Count Files"))
        invalidateFileCounts();
    // The header is shown only while the statistics or the source-control column is; the item
    // column alone goes without.
    m_listView->setHeaderHidden(!(s.statisticsDisplay || s.showSourceControlStatus));
    m_listView->viewport()->update();
}

// ---- refresh and command availability ------------------------------------------------------

SelectionFacts ProjectWindow::selectionFacts() const
{
    SelectionFacts f;
    ProjectItem *node = ProjectItem::fromItem(m_listView->currentItem());
    // Takes the current row itself and not selectedItem(), so that property and configuration rows
    // bring their own tag into the availability rules. Without a current row these facts keep
    // their defaults.
    if (node) {
        f.hasCurrent = true;
        f.tag = node->tag();
        f.linked = node->isSolution() && node->element() && node->element()->imported();
    }
    f.clipboardKind = commands()->clipboardKind(this);
    f.undoAvailable = commands()->undoAvailable(this);
    f.redoAvailable = commands()->redoAvailable(this);
    return f;
}

// The rules see only the facts, not the tree. refresh() applies several of the same functions when
// it enables the actions, so the answer here and the state of the action agree as long as both use
// them.
bool ProjectWindow::newFolderAvailable() { return ProjectCommands::newFolderAvailable(selectionFacts()); }
bool ProjectWindow::newClassAvailable() { return ProjectCommands::newClassAvailable(selectionFacts()); }
bool ProjectWindow::newPackageAvailable() { return ProjectCommands::newPackageAvailable(selectionFacts()); }
bool ProjectWindow::canUndo() const { return ProjectCommands::canUndo(selectionFacts()); }
bool ProjectWindow::canRedo() const { return ProjectCommands::canRedo(selectionFacts()); }
bool ProjectWindow::canCut() const { return ProjectCommands::canCut(selectionFacts()); }
bool ProjectWindow::canCopy() const { return ProjectCommands::canCopy(selectionFacts()); }
bool ProjectWindow::canPaste() const { return ProjectCommands::canPaste(selectionFacts()); }
bool ProjectWindow::canRename() const { return ProjectCommands::canRename(selectionFacts()); }
bool ProjectWindow::canDelete() const { return ProjectCommands::canDelete(selectionFacts()); }

void ProjectWindow::refresh()
{
    // What the properties window shows: a configuration group or a property row stands for the
    // nearest element node above it.
    ProjectItem *current = ProjectItem::fromItem(m_listView->currentItem());
    ProjectItem *shown = current;
    QString configuration, property;
    if (current && (current->hasTag(ProjectNode::ConfigurationFolderTag) || current->isProperty())) {
        if (current->isProperty()) {
            const ProjectPropertyValue *value = current->value();
            property = value && value->propertyClass() ? value->propertyClass()->saveName() : QString();
            // A value without a configuration counts as Common. For a property set under "Debug",
            // the owner's properties are shown for Debug, together with the property's save name.
            configuration = value && !value->configuration().isEmpty() ? value->configuration() : QStringLiteral("Common");
        } else {
            configuration = current->text(0);
        }
        shown = nullptr;
        // Climbs past configuration groups and other rows without a usable element. If nothing
        // suitable lies above, `shown` stays null and the properties window is cleared.
        for (QTreeWidgetItem *up = current->parent(); up && !shown; up = up->parent()) {
            ProjectItem *n = ProjectItem::fromItem(up);
            if (n && (n->isSolution() || n->isProject() || n->isFolder() || n->isFile()))
                shown = n;
        }
    }
    if (shown)
        commands()->showProperties(this, shown, configuration, property);
    else
        commands()->clearProperties(this);

    const SelectionFacts f = selectionFacts();
    ProjectItem *node = selectedItem();
    ProjectElement *element = node ? node->element() : nullptr;
    // The Edit commands are touched only while the explorer has the focus. A refresh started from
    // elsewhere, such as by setActiveConfiguration(), leaves them as they are, while the commands
    // further down are set in any case.
    if (m_listView->hasFocus() || hasFocus()) {
        Actions::setEnabled(QStringLiteral("EditCut"), ProjectCommands::canCut(f));
        Actions::setEnabled(QStringLiteral("EditCopy"), ProjectCommands::canCopy(f));
        Actions::setEnabled(QStringLiteral("EditPaste"), ProjectCommands::canPaste(f));
        Actions::setEnabled(QStringLiteral("EditRename"), ProjectCommands::canRename(f));
        Actions::setEnabled(QStringLiteral("EditDelete"), ProjectCommands::canDelete(f));
        Actions::setEnabled(QStringLiteral("EditUndo"), f.undoAvailable);
        Actions::setEnabled(QStringLiteral("EditRedo"), f.redoAvailable);
    }
    Actions::setEnabled(QStringLiteral("ProjectExplorerDelete"), ProjectCommands::canDelete(f));
    Actions::setEnabled(QStringLiteral("ProjectNewFolder"), ProjectCommands::newFolderAvailable(f));
    Actions::setEnabled(QStringLiteral("ProjectAddExistingItem"), m_activeProjectItem != nullptr);
    Actions::setEnabled(QStringLiteral("ProjectAddNewFile"), m_activeProjectItem != nullptr);
    const QString build = buildConfigurationOf(m_activeConfiguration);
    // A file that has to be compiled gives its name to the compile command. A folder enables the
    // command too, but with an empty argument; with other selections it is disabled.
    if (element && element->isFile() && buildSystem && buildSystem->mustCompile(element, build)) {
        setArgument("BuildCompile", element->getName());
        Actions::setEnabled(QStringLiteral("BuildCompile"), true);
    } else {
        setArgument("BuildCompile", QString());
        Actions::setEnabled(QStringLiteral("BuildCompile"), element && element->isFolder());
    }
    QString disassembled;
    // An element is disassembled from its build output, a file-path row from the file itself. The
    // command needs a file type that allows it and a file that can be read at this moment, so the
    // answer can change with a build and holds only until the next refresh.
    if (element && buildSystem)
        disassembled = buildSystem->output(element, build, true);
    else if (node && node->isSpecialFile())
        disassembled = node->ownPath().filePath();
    bool disassemble = false;
    if (!disassembled.isEmpty()) {
        FileTypes *types = projectExplorerHost()->fileTypes();
        FileType *type = types ? types->getFileType(Path(disassembled)) : nullptr;
        const QFileInfo info(disassembled);
        disassemble = type && (type->operations() & FileType::Disassemble) && info.exists() && info.isReadable();
    }
    Actions::setEnabled(QStringLiteral("ToolDisassemble"), disassemble);
    if (node)
        node->repaint();
}

void ProjectWindow::currentChanged(QTreeWidgetItem *)
{
    refresh();
}

// ---- collapsing and property navigation ------------------------------------------------------

void ProjectWindow::collapseToProjects()
{
    for (ProjectItem *node : nodesInOrder()) {
        if (node->isSolution())
            m_listView->setOpen(node, true);
        else if (node->isProject())
            node->setExpanded(false);
    }
}

void ProjectWindow::collapseToFolders()
{
    for (ProjectItem *node : nodesInOrder()) {
        if (node->isSolution()) {
            m_listView->setOpen(node, true);
        } else if (node->isProject()) {
            node->setExpanded(false);
        } else if (node->isFolder()) {
            node->setExpanded(false);
            // Rows come parents first, so a project closed a moment ago is opened again by a
            // folder inside it, and an outer folder by an inner one. In the end projects that
            // contain folders are open, and the folders that stay closed are those without
            // subfolders.
            for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
                up->setExpanded(true);
        }
    }
}

void ProjectWindow::nextProperty()
{
    const QList<ProjectItem *> nodes = nodesInOrder();
    QTreeWidgetItem *current = m_listView->currentItem();
    // A current row that is not a project node gives -1, and the search then starts at row 0. With
    // no current row at all there is no search, only the message.
    qsizetype from = current ? nodes.indexOf(ProjectItem::fromItem(current)) : -1;
    if (current)
        for (qsizetype i = from + 1; i < nodes.size(); ++i)
            if (nodes.at(i)->isProperty()) {
                m_listView->setCurrentItem(nodes.at(i));
                m_listView->scrollToItem(nodes.at(i));
                return;
            }
    projectExplorerHost()->showMessage(QStringLiteral("No more properties"));
    emit statusMessage(QStringLiteral("No more properties"));
}

void ProjectWindow::previousProperty()
{
    const QList<ProjectItem *> nodes = nodesInOrder();
    QTreeWidgetItem *current = m_listView->currentItem();
    // Without a current row the search runs back from the end: with five rows, from is 5 and row 4
    // is looked at first. nextProperty() gives its message at once in that case.
    const qsizetype from = current ? nodes.indexOf(ProjectItem::fromItem(current)) : nodes.size();
    for (qsizetype i = from - 1; i >= 0; --i)
        if (nodes.at(i)->isProperty()) {
            m_listView->setCurrentItem(nodes.at(i));
            m_listView->scrollToItem(nodes.at(i));
            return;
        }
    projectExplorerHost()->showMessage(QStringLiteral("No previous properties"));
    emit statusMessage(QStringLiteral("No previous properties"));
}

// ---- session ---------------------------------------------------------------------------------

void ProjectWindow::saveNodeSession(ProjectItem *node, QDomDocument &document, QDomElement &element,
                                    const QString &prefix)
{
    // Stops at a closed row, so an open row below a closed one is not recorded. The comparison
    // relies on the order of the ItemTag values: a tag placed after FolderTag is left out of the
    // session.
    if (!node || !node->isExpanded() || node->tag() > ProjectNode::FolderTag || !node->element())
        return;
    // The path grows on the way down, each row's path being the prefix for its children.
    // loadSession() gets the paths back as lists of names, which findNode() follows from the top
    // row.
    const QString path = ProjectSessionItem::childPath(prefix, node->name());
    ProjectSessionItem::store(document, element, path);
    for (int i = 0; i < node->childCount(); ++i)
        if (ProjectItem *child = ProjectItem::fromItem(node->child(i)))
            saveNodeSession(child, document, element, path);
}

void ProjectWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    if (ProjectItem *top = ProjectItem::fromItem(m_listView->topLevelItem(0)))
        saveNodeSession(top, document, element, QString());
    // The login is written only while source control is open, so a session saved without it holds
    // no login to be tried at the next loading.
    if (m_sccOpen)
        m_login.store(document, element);
}

void ProjectWindow::loadSession(QDomDocument &document, QDomElement &element)
{
    if (element.isNull())
        return;
    ProjectItem *top = ProjectItem::fromItem(m_listView->topLevelItem(0));
    const QList<QStringList> paths = ProjectSessionItem::openPaths(document, element);
    // A path that no longer leads to a row is skipped, so an older session still opens what is
    // left of it.
    for (const QStringList &names : paths)
        if (ProjectItem *node = findNode(top, names, 0))
            m_listView->setOpen(node, true);
    ProjectWindowCommands *c = commands();
    if (c->hasSourceControlProvider()) {
        if (std::optional<SourceCodeControlLogin> login = SourceCodeControlLogin::read(element, c->sourceControlProvider())) {
            // The provider in use is entered before complete() judges the login, and it replaces
            // the one that was read.
            login->provider = c->sourceControlProvider();
            // The login is taken over only once it is complete and the provider has accepted it.
            // Otherwise the login dialog is shown, and m_sccOpen is not set here.
            if (login->complete() && c->sourceControlLogin(this, login->user, login->password, login->database)) {
                m_login = *login;
                // The converted paths are temporaries that live until the call is over, so their
                // pointers may be used only during it.
                if (sccsif)
                    sccsif->setRoots(m_login.localRoot.toLocal8Bit().constData(),
                                     m_login.repositoryRoot.toLocal8Bit().constData());
                m_sccOpen = true;
            } else {
                c->showSourceControlLoginDialog(this);
            }
        }
    }
    refresh();
}

SourceControlCommands *ProjectWindow::sourceControl()
{
    // Made on first request. The constructor already asks for it when there is a command table;
    // otherwise the first source-control command does.
    if (!m_sourceControl)
        m_sourceControl = new SourceControlCommands(this);
    return m_sourceControl;
}

void ProjectWindow::setSourceControlLogin(const SourceCodeControlLogin &login, bool open)
{
    m_login = login;
    m_sccOpen = open;
}

// ---- context menu ----------------------------------------------------------------------------

MenuFacts ProjectWindow::menuFacts(ProjectItem *node) const
{
    MenuFacts f;
    if (!node)
        return f;
    f.tag = node->tag();
    ProjectElement *element = node->element();
    const QString configuration = buildConfigurationOf(m_activeConfiguration);
    f.linked = node->isSolution() && element && element->imported();
    if (FileType *type = node->fileType()) {
        f.fileTypeKnown = true;
        f.supportsEdit = type->operations() & FileType::Edit;
        f.supportsRun = type->operations() & FileType::Run;
        // Defaults the type does not support are masked out first, and the lowest bit of the rest
        // decides. Edit counts as the default only if it is that bit, not merely one of several.
        f.defaultEdit = firstOperation(type->defaultOperation() & type->operations()) == FileType::Edit;
    }
    // This state was worked out by refresh() for the current row, so the node should be current
    // when its facts are collected; contextMenuRequested() sees to that.
    if (QAction *a = Actions::find(QStringLiteral("ToolDisassemble")))
        f.disassembleEnabled = a->isEnabled();
    if (element && projectSystem && element->isProject())
        f.hasProjectDependencies =
            !projectSystem->settingFor(element, projectSystem->projectDependenciesClass(), configuration).isEmpty();
    if (element && buildSystem) {
        f.canLoad = buildSystem->canLoad(element, configuration);
        f.canCompile = buildSystem->canCompile(element, configuration);
        f.mustCompile = buildSystem->mustCompile(element, configuration);
    }
    f.preprocessEnabled = m_windowActions.value(QStringLiteral("Preprocess"))->isEnabled();
    f.dynamicFolder = element && projectSystem && element->isFolder() && projectSystem->isDynamicFolder(element);
    if (element && element->isFile()) {
        element->checkDoFileStuff();
        f.inProjectDirectory = element->underProjectDirectory();
    }
    f.sourceControlOpen = m_sccOpen;
    return f;
}

OmbrelPopupMenu *ProjectWindow::installSpecificContextMenu(OmbrelPopupMenu *menu, ProjectItem *, const QString &)
{
    // Hands the menu back unchanged. fillMenu() goes on with whatever is returned here, so another
    // menu would receive the entries that follow the hook.
    return menu;
}

void ProjectWindow::runSlot(const QString &name)
{
    // The slot is found by its name at run time, so it must be known to Qt's meta-object system
    // and callable without arguments. A misspelt name in a menu plan is not noticed by the
    // compiler, and the menu entry then does nothing.
    QMetaObject::invokeMethod(this, name.toLatin1().constData(), Qt::DirectConnection);
}

// The menu pointer is a reference because the SpecificHook entry can exchange it for the entries
// that follow. A submenu is filled through a pointer of its own, so an exchange inside it does not
// touch the outer menu.
void ProjectWindow::fillMenu(OmbrelPopupMenu *&menu, const QList<MenuEntry> &plan, ProjectItem *node)
{
    for (const MenuEntry &e : plan) {
        switch (e.kind) {
        case MenuEntry::Command:
            if (QAction *a = Actions::find(e.name)) {
                menu->addAction(a);
            } else {
                // Without the command table (a window shown on its own) the entry is there but
                // does nothing.
                QAction *placeholder = menu->addAction(e.name);
                placeholder->setObjectName(e.name);
                placeholder->setEnabled(false);
            }
            break;
        case MenuEntry::WindowAction:
            menu->addAction(m_windowActions.value(e.name));
            break;
        case MenuEntry::Slot: {
            QIcon icon;
            if (e.icon == QLatin1String("open-document"))
                icon = QIcon(*getActionOpenDocumentPixmap());
            else if (e.icon == QLatin1String("open-in-explorer"))
                icon = QIcon(*getFileOpenInExplorerPixmap());
            QAction *a = menu->addAction(icon, e.text);
            // Copied for the lambda, because the plan this entry belongs to is gone by the time
            // the menu is shown.
            const QString slotName = e.name;
            connect(a, &QAction::triggered, this, [this, slotName] { runSlot(slotName); });
            break;
        }
        case MenuEntry::Separator: menu->addSeparator(); break;
        case MenuEntry::Submenu: {
            auto *sub = new OmbrelPopupMenu(menu);
            sub->setTitle(e.text);
            OmbrelPopupMenu *target = sub;
            fillMenu(target, e.children, node);
            menu->addMenu(sub);
            break;
        }
        case MenuEntry::OpenWith: {
            auto *sub = new OmbrelPopupMenu(menu);
            sub->setTitle(e.text);
            // A node with an element is offered programs for that element in the build
            // configuration; a file-path row has only its path to go by. The commands object is
            // called afterwards, so the submenu may already hold entries then.
            if (guiBuilder && node && node->element())
                guiBuilder->populateOpenWith(sub, node->element(), buildConfigurationOf(m_activeConfiguration));
            else if (guiBuilder && node)
                guiBuilder->populateOpenWith(sub, Bookmark(node->ownPath()));
            commands()->populateOpenWith(this, node, sub);
            sub->removeAccelerators();
            menu->addMenu(sub);
            break;
        }
        case MenuEntry::SourceControl: commands()->addSourceCodeControlActions(this, node, menu, true); break;
        case MenuEntry::SpecificHook:
            menu = installSpecificContextMenu(menu, node, buildConfigurationOf(m_activeConfiguration));
            break;
        case MenuEntry::FlagStrip: {
            auto *sub = new OmbrelPopupMenu(menu);
            sub->setTitle(e.text);
            sub->setOnlyWidgets(true);
            auto *strip = new PaletteStrip(sub, "flag-strip", PaletteStrip::UserColors, true);
            connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, &ProjectWindow::setFlag);
            // The colour strip is a widget, and a menu takes only actions, so it is wrapped in a
            // QWidgetAction, which owns it from here on.
            auto *holder = new QWidgetAction(sub);
            holder->setDefaultWidget(strip);
            sub->addAction(holder);
            menu->addMenu(sub);
            break;
        }
        case MenuEntry::ExcludeFromBuild: {
            // The action is reused from menu to menu, so its tick has to be set for this node.
            // With its signals on, that would emit toggled and run excludeFromBuild() merely
            // because a menu is being built.
            const bool blocked = m_excludeAction->blockSignals(true);
            m_excludeAction->setChecked(e.checked);
            m_excludeAction->blockSignals(blocked);
            menu->addAction(m_excludeAction);
            break;
        }
        }
    }
}

std::unique_ptr<OmbrelPopupMenu> ProjectWindow::buildContextMenu(ProjectItem *node, int column)
{
    // The source-control column has a menu of its own, without the plan used for the other
    // columns. If no action was added, null is returned and no empty menu pops up.
    if (column == 3 && node) {
        auto menu = std::make_unique<OmbrelPopupMenu>(this);
        commands()->addSourceCodeControlActions(this, node, menu.get(), false);
        if (menu->actions().isEmpty())
            return nullptr;
        return menu;
    }
    // Made once and kept, and before the plan is carried out, since fillMenu() uses the action
    // without creating it.
    if (!m_excludeAction) {
        m_excludeAction = new OmbrelAction(this, "ProjectExcludeFromBuild", true);
        m_excludeAction->setText(QStringLiteral("Exclude From Build"));
        m_excludeAction->setIconText(QStringLiteral("Exclude From Build"));
        if (buildSystem && buildSystem->build_exclude_from_build)
            m_excludeAction->setStatusTip(buildSystem->build_exclude_from_build->longDescription());
        connect(m_excludeAction, &QAction::toggled, this, &ProjectWindow::excludeFromBuild);
    }
    if (!node)
        return nullptr;
    if (node->isProject())
        setArgument("ToolDisassemble", QString());
    const QList<MenuEntry> plan = contextMenuPlan(menuFacts(node));
    if (plan.isEmpty())
        return nullptr;
    auto menu = std::make_unique<OmbrelPopupMenu>(this);
    // The hook may point `target` at another menu, while `menu` keeps the one made here, which is
    // the one tested and returned below.
    OmbrelPopupMenu *target = menu.get();
    fillMenu(target, plan, node);
    menu->removeAccelerators();
    if (menu->actions().isEmpty())
        return nullptr;
    return menu;
}

void ProjectWindow::contextMenuRequested(QTreeWidgetItem *item, const QPoint &point, int column)
{
    if (!item)
        return;
    // The row is made current before the menu is built: the menu's commands act on selectedItem(),
    // and the change runs refresh(), which sets the states that the menu shows.
    m_listView->setCurrentItem(item);
    ProjectItem *node = ProjectItem::fromItem(m_listView->currentItem());
    std::unique_ptr<OmbrelPopupMenu> menu = buildContextMenu(node, column);
    if (!menu)
        return;
    m_openMenu = menu.get();
    // Returns only when the menu has closed, so the menu can be deleted at the end of this method.
    menu->exec(point);
    if (node)
        node->repaint();
}

// ---- the commands of the other parts ---------------------------------------------------------

void ProjectWindow::undo() { commands()->undo(this); }
// The commands in this group pass on the window and, where they need it, the selected row. That
// row is null when nothing suitable is selected, so the commands object has to accept null.
void ProjectWindow::redo() { commands()->redo(this); }
void ProjectWindow::cut() { commands()->cut(this, selectedItem()); }
void ProjectWindow::copy() { commands()->copy(this, selectedItem()); }
void ProjectWindow::paste() { commands()->paste(this, selectedItem()); }
// Takes the current row directly, so property and configuration rows reach the delete command too,
// unlike cut and copy.
void ProjectWindow::del() { commands()->del(this, ProjectItem::fromItem(m_listView->currentItem())); }
void ProjectWindow::removeSelectedItem() { commands()->removeSelectedItem(this, selectedItem()); }
void ProjectWindow::importSolution() { commands()->importSolution(this, selectedItem()); }
void ProjectWindow::runScript() { commands()->runScript(this, selectedItem()); }
// The row here is a property, which selectedItem() would turn into null.
void ProjectWindow::openFileFromProperty() { commands()->openFileFromProperty(this, selectedItemOrProperty()); }
void ProjectWindow::openAll() { commands()->openAll(this, selectedItem()); }

ProjectItem *ProjectWindow::createFolder(ProjectItem *parent, const QString &name, const QString &filter)
{
    return commands()->createFolder(this, parent, name, filter);
}

ProjectItem *ProjectWindow::addFile(ProjectItem *parent, const QString &path)
{
    return commands()->addFile(this, parent, path);
}

void ProjectWindow::withdrawAddedFile(ProjectItem *node)
{
    commands()->withdrawAddedFile(this, node);
}

bool ProjectWindow::openSolution(QString &path) { return commands()->openSolution(this, path); }
bool ProjectWindow::saveSolution() { return commands()->saveSolution(this); }
void ProjectWindow::closeSolution() { commands()->closeSolution(this); }
void ProjectWindow::cleanInformation(ProjectElement *element) { commands()->cleanInformation(this, element); }

bool ProjectWindow::saveProjectItem(ProjectItem *node)
{
    // No node, an unmodified solution and rows with nothing to save all count as success. Only for
    // a file does the answer come from the host.
    if (!node)
        return true;
    if (node->isSolution() && node->element() && projectSystem && projectSystem->isModified(node->element(), false)) {
        projectSystem->saveProjectFile(node->element());
        return true;
    }
    if (node->isFile() || node->isSpecialFile())
        return projectExplorerHost()->saveEditorOf(node->getFile());
    return true;
}

ProjectItem *ProjectWindow::getTopProjectItem() const
{
    return ProjectItem::fromItem(m_listView->topLevelItem(0));
}

void ProjectWindow::rename()
{
    ProjectItem *node = selectedItem();
    // The build guard is asked last, so it is consulted only for a row that could be renamed at
    // all.
    if (!node || !canRename() || buildguard::refused(this, buildguard::Change::Rename, QStringLiteral("Rename")))
        return;
    commands()->rename(this, node);
    // The editor opens after the commands object has been told; the new name arrives later, in
    // itemRenamed(), when the editor closes.
    node->startRename(0);
}

void ProjectWindow::itemRenamed(QTreeWidgetItem *item, int column)
{
    ProjectItem *node = ProjectItem::fromItem(item);
    if (node && column == 0 && node->renameEnabled())
        commands()->itemRenamed(this, node, node->text(0));
    // Runs after a cancelled edit as well. startRename() may have put a bare name into the column,
    // so the labels are formed again for all rows with an element. The rows are listed only now,
    // after the rename command, which may have changed them.
    for (ProjectItem *n : nodesInOrder())
        if (n->element())
            n->setName();
}

bool ProjectWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listView && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        // The constructor installs this filter on the list. Returning true ends the event here;
        // otherwise the list would handle the key as well.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            open();
            return true;
        }
        if (k == Qt::Key_Space) {
            quickView();
            return true;
        }
    }
    return OmbrelDockWindow::eventFilter(watched, event);
}

void ProjectWindow::excludeFromBuild(bool enable) { commands()->excludeFromBuild(this, selectedItem(), enable); }
void ProjectWindow::newFolderClicked() { commands()->newFolder(this, selectedItem()); }
// Together with doubleClick() this accepts property rows; the other commands in this group get
// null for them.
void ProjectWindow::open() { commands()->open(this, selectedItemOrProperty()); }
void ProjectWindow::quickView() { commands()->quickView(this, selectedItem()); }
void ProjectWindow::doubleClick() { commands()->doubleClick(this, selectedItemOrProperty()); }
void ProjectWindow::disassemble() { commands()->disassemble(this, selectedItem()); }
void ProjectWindow::preprocess() { commands()->preprocess(this, selectedItem()); }
void ProjectWindow::edit() { commands()->edit(this, selectedItem()); }
void ProjectWindow::run() { commands()->run(this, selectedItem()); }
void ProjectWindow::setFlag(const QString &flag) { commands()->setFlag(this, selectedItem(), flag); }
void ProjectWindow::openInExplorer() { commands()->openInExplorer(this, selectedItem()); }
void ProjectWindow::copyFileLocally() { commands()->copyFileLocally(this, selectedItem()); }
void ProjectWindow::editProjectFileAsText() { commands()->editProjectFileAsText(this, selectedItem()); }
void ProjectWindow::saveProjectFileAs() { commands()->saveProjectFileAs(this, selectedItem()); }
void ProjectWindow::packageSolution() { commands()->packageSolution(this, selectedItem()); }
void ProjectWindow::setDynamicFolder() { commands()->setDynamicFolder(this, selectedItem()); }
void ProjectWindow::removeDynamicFolder() { commands()->removeDynamicFolder(this, selectedItem()); }
void ProjectWindow::reloadDynamicFolder() { commands()->reloadDynamicFolder(this, selectedItem()); }

void ProjectWindow::openSourceCodeControlSystem()
{
    sourceControl()->openSourceCodeControlSystem();
}

void ProjectWindow::closeSourceCodeControlSystem()
{
    sourceControl()->closeSourceCodeControlSystem();
}

void ProjectWindow::refreshSourceCodeControlStatus()
{
    sourceControl()->refreshSourceCodeControlStatus();
}

namespace {

// The setting that skips the operation's confirming list.
EnvironmentPropertyValue *inhibitSetting(int operation)
{
    // Null is the answer without an environment and for an operation that has no such setting.
    if (!environment)
        return nullptr;
    switch (operation) {
    case SccAdd: return environment->sourceCodeControlInhibitAddDialog;
    case SccCheckOut: return environment->sourceCodeControlInhibitCheckoutDialog;
    case SccCheckIn: return environment->sourceCodeControlInhibitCheckinDialog;
    case SccUndoCheckOut: return environment->sourceCodeControlInhibitUndoCheckoutDialog;
    case SccGetLatest: return environment->sourceCodeControlInhibitGetLatestDialog;
    }
    return nullptr;
}

} // namespace

// These commands differ only in the operation and in the flag, which is true for the recursive
// ones further down. The operation is named twice, to run it and to find its setting, and the two
// must agree.
void ProjectWindow::getLatest() { sourceControl()->executeSourceCodeControlAction(SccGetLatest, false, inhibitSetting(SccGetLatest)); }
void ProjectWindow::checkOut() { sourceControl()->executeSourceCodeControlAction(SccCheckOut, false, inhibitSetting(SccCheckOut)); }
void ProjectWindow::checkInTo() { sourceControl()->executeSourceCodeControlAction(SccCheckIn, false, inhibitSetting(SccCheckIn)); }
void ProjectWindow::undoCheckOut() { sourceControl()->executeSourceCodeControlAction(SccUndoCheckOut, false, inhibitSetting(SccUndoCheckOut)); }
void ProjectWindow::addToSourceControl() { sourceControl()->executeSourceCodeControlAction(SccAdd, false, inhibitSetting(SccAdd)); }
void ProjectWindow::getLatestRecursive() { sourceControl()->executeSourceCodeControlAction(SccGetLatest, true, inhibitSetting(SccGetLatest)); }
void ProjectWindow::checkOutRecursive() { sourceControl()->executeSourceCodeControlAction(SccCheckOut, true, inhibitSetting(SccCheckOut)); }
void ProjectWindow::checkInToRecursive() { sourceControl()->executeSourceCodeControlAction(SccCheckIn, true, inhibitSetting(SccCheckIn)); }
void ProjectWindow::undoCheckOutRecursive() { sourceControl()->executeSourceCodeControlAction(SccUndoCheckOut, true, inhibitSetting(SccUndoCheckOut)); }
void ProjectWindow::addToSourceControlRecursive() { sourceControl()->executeSourceCodeControlAction(SccAdd, true, inhibitSetting(SccAdd)); }

void ProjectWindow::showDifferences()
{
    sourceControl()->showDifferences();
}

void ProjectWindow::merge()
{
    sourceControl()->merge();
}

void ProjectWindow::showSourceCodeControlExplorer()
{
    sourceControl()->showSourceCodeControlExplorer();
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("ProjectWindow::activeProjectChanged", "active project to the main window",
           "the active project combo and the build commands do not follow the explorer",
           [] { return seams::isConnected("ProjectWindow::activeProjectChanged"); });

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("ProjectWindow::message", "explorer messages to the status bar",
           "the explorer's messages are not shown",
           [] { return seams::isConnected("ProjectWindow::message"); });
