/*
 * Carries out the commands of the project tree: editing, undo, clipboard, opening, dynamic folders
 * and loading or saving solutions. An edit changes the element model through projectSystem and the
 * rows of the ProjectWindow in step, and the undoable ones append an entry to m_undo, which step()
 * moves between the two lists. Rows taken out by an undoable command are not deleted but detached,
 * since undo entries point at them; this object then owns them together with their elements.
 * closeSolution() frees the detached rows and empties the undo lists, the clipboard and the opened
 * list, so no row pointer may be kept across it. File and property dialogs go through prompts(),
 * which setPrompts() can replace, while message boxes go through ask().
 */
#include "ide/explorer/gui/ExplorerCommands.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/explorer/SourceCodeControlSystem.h"

#include "ide/explorer/CopyIntoProject.h"
#include "ide/explorer/PackagedSolution.h"
#include "ide/explorer/TreeEditRules.h"
#include "ide/explorer/gui/BuildGuard.h"
#include "ide/explorer/gui/DynamicFolderDialog.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectTemplateChooserDialog.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/explorer/gui/PropertyListViewItem.h"
#include "ide/explorer/gui/QuickViewDialog.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/Compress.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/Release.h"
#include "project/FileType.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "project/SolutionFile.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// The configuration name for properties that do not sit under a configuration folder; setFlag()
// and the lookup of the open-with setting use it as well.
const QString common = QStringLiteral("Common");
const QString projectSystemCaption = QStringLiteral("Project System");

QString branding()
{
    return QString::fromLatin1(Get_OMBREL_BRANDING());
}

// The host's build configuration wins. The test is for a null string, so an empty one that is not
// null is used as it stands and does not fall back to the window's active configuration.
QString configurationOf(ProjectWindow *w)
{
    const QString c = projectExplorerHost()->buildConfiguration();
    return c.isNull() ? w->activeConfiguration() : c;
}

// Gives an empty list while the environment settings do not exist, so callers can pass the result
// on without a check.
QStringList replaceMacroNames()
{
    if (!environment || !environment->projectExplorerFilenameReplaceMacros)
        return {};
    return environment->projectExplorerFilenameReplaceMacros->toStringList(false);
}

// Has the form of a callback: TreeEditRules receives it to look up a macro's value. Without a
// macro system every name has a null value.
QString globalMacro(const QString &name)
{
    return macroSystem ? macroSystem->globalMacro(name) : QString();
}

// Buttons arrive with flags such as Default and Escape or-ed into their codes. Keeping only the
// low byte of the answer lets callers compare it with the plain codes, for instance
// OmbrelDialog::Yes.
int ask(OmbrelMessageBox::Icon icon, QWidget *parent, const QString &caption, const QString &heading,
        const QString &text, int b0, int b1 = 0, int b2 = 0)
{
    return OmbrelMessageBox::popup(icon, parent, caption, heading, text, b0, b1, b2) & 0xff;
}

// True means the change must not go on. The refusal is reported under the name Remove, whichever
// command asked, so dynamic folder changes show up as removals too.
bool refusedDuringBuild(QWidget *parent)
{
    return buildguard::refused(parent, buildguard::Change::Remove, QStringLiteral("Remove"));
}

// No is both the default and the escape button, so only a deliberate Yes gives true.
bool askYesNo(QWidget *parent, const QString &caption, const QString &heading, const QString &text)
{
    return ask(OmbrelMessageBox::Warning, parent, caption, heading, text, OmbrelDialog::Yes,
               OmbrelDialog::No | OmbrelDialog::Default | OmbrelDialog::Escape)
        == OmbrelDialog::Yes;
}

// The nearest node at or above `from` that shows a solution, project, folder or file element.
ProjectItem *elementAncestor(QTreeWidgetItem *from)
{
    // Rows without an element are climbed over, so a property row below a configuration folder
    // still finds the project or file it belongs to. The comparison of tags relies on the order of
    // the enumeration: the kinds wanted here stand at or before FileTag.
    for (QTreeWidgetItem *i = from; i; i = i->parent()) {
        ProjectItem *n = ProjectItem::fromItem(i);
        if (n && n->element() && n->tag() <= ProjectNode::FileTag)
            return n;
    }
    return nullptr;
}

// A property node's configuration: its configuration folder's text, else "Common".
QString propertyConfiguration(ProjectItem *node)
{
    ProjectItem *parent = ProjectItem::fromItem(node->parent());
    if (parent && parent->hasTag(ProjectNode::ConfigurationFolderTag))
        return parent->text(0);
    return common;
}

// The element standing before `child` among its parent's children; null when it is the first.
ProjectElement *predecessorOf(ProjectElement *child)
{
    ProjectElement *parent = child->parent();
    if (!parent)
        return nullptr;
    // Siblings are walked from the first child while the last one passed is kept. The answer holds
    // only while the child is still linked in, so callers ask before they take the element out.
    ProjectElement *before = nullptr;
    for (ProjectElement *c = parent->firstChild(); c && c != child; c = c->nextSibling())
        before = c;
    return before;
}

// The path of the node's file: the element's for a file node, its own for an output or
// dependency node; null otherwise.
QString nodeFile(ProjectItem *node)
{
    if (!node)
        return QString();
    if (node->isFile() && node->element()) {
        // The element's path is read only after this call, an order that paste(),
        // copyFileLocally() and editProjectFileAsText() keep too.
        node->element()->checkDoFileStuff();
        return node->element()->path().osPathQString();
    }
    if (node->isSpecialFile())
        return node->ownPath().osPathQString();
    return QString();
}

// Neither Qt call deletes the row, so the caller owns it and its whole subtree afterwards.
// Top-level rows have no parent item and must be taken from the tree widget itself.
void takeOut(ProjectItem *node)
{
    if (QTreeWidgetItem *parent = node->parent())
        parent->removeChild(node);
    else if (QTreeWidget *tree = node->treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
}

// Answers the model's questions while a solution loads or saves. While an open from source
// control gets missing files, a solution file missing below the local root is noted and the load
// is let fail: the opener gets the file by a command of its own and loads again.
class FileNotFoundHandler : public ProjectFileNotFoundErrorHandler
{
public:
    explicit FileNotFoundHandler(ProjectWindow *w) : m_window(w) {}
    bool retry(const QString &path) override
    {
        // Outside that kind of open nothing is noted, and the load fails with its ordinary error.
        if (!m_window->gettingMissingFiles())
            return false;
        const QString root = m_window->sourceControlLogin().localRoot;
        if (root.isEmpty())
            return false;
        // Named through "..", or a macro's folder: the file's place itself decides.
        QStringList rest;
        // Both paths are cleaned before their parts are compared. With root C:/work, the path
        // C:/work/sub/../lib/a.wzp becomes C:/work/lib/a.wzp and rest holds lib and a.wzp. An
        // empty rest would mean the root itself, which is no file to get.
        if (!TreeEditRules::childFilePath(TreeEditRules::pathParts(QDir::cleanPath(root)),
                                          TreeEditRules::pathParts(QDir::cleanPath(path)), rest)
            || rest.isEmpty())
            return false;
        // The importing file and its line are not known yet; handOver() fills them in from the
        // load error. A later call replaces the note, so only the last missing file is held.
        m_missing = {path, rest.join(QLatin1Char('/')), QString(), 0};
        return false;
    }
    // After a failed load: true when it failed for the file noted, which the window then holds.
    bool handOver(const SolutionLoadError &error)
    {
        // A file may have been noted although the load then failed for another reason. Only an
        // error about the very same path is handed over; otherwise the caller shows the error.
        if (m_missing.path.isEmpty() || error.missingFile != m_missing.path)
            return false;
        m_missing.importedBy = error.importedBy;
        m_missing.importLine = error.importLine;
        m_window->setMissingSolutionFile(m_missing);
        return true;
    }

private:
    ProjectWindow *m_window;
    ProjectWindow::MissingSolutionFile m_missing;
};

// Supplies a template when a project names one that cannot be found. The last choice is proposed
// for the next project, and once the user has chosen it for all, it is given without asking. The
// memory lasts as long as the handler, which openSolution() makes anew for each load.
class TemplateHandler : public TemplateNotFoundErrorHandler
{
public:
    TemplateHandler(ProjectWindow *w, ExplorerPrompts *p) : m_window(w), m_prompts(p) {}
    bool retry(ProjectTemplates *templates, const QString &projectName, QString &templateName) override
    {
        if (m_forAll) {
            templateName = m_remembered;
            return true;
        }
        // The chooser works on a copy, so a cancel leaves the remembered template untouched.
        QString name = m_remembered;
        bool forAll = false;
        if (!m_prompts->chooseTemplate(m_window, templates, projectName, name, forAll))
            return false;
        m_remembered = name;
        templateName = name;
        m_forAll = forAll;
        return true;
    }

private:
    ProjectWindow *m_window;
    ExplorerPrompts *m_prompts;
    QString m_remembered;
    bool m_forAll = false;
};

// Decides what follows when a solution file cannot be written: true from retry() asks for another
// attempt, false gives up. The ignore member outlives the call and tells saveSolution() whether
// the failure still counts as success.
class SaveErrorHandler : public ProjectFileSaveErrorHandler
{
public:
    SaveErrorHandler(ProjectWindow *w, ExplorerCommands *c) : m_window(w), m_commands(c) {}
    bool retry(ProjectElement *solution) override
    {
        ProjectItem *node = solution ? solution->item() : nullptr;
        // A checkout that succeeds leads straight to another attempt without the message box. If
        // it fails, the user is asked as for other files.
        if (node && node->sccState == 2 && m_commands->checkOutForSave(m_window, node))
            return true;
        const QString file = solution ? solution->path().osPathQString() : QString();
        const QString reason = projectSystem ? projectSystem->saveError() : QString();
        const int answer = ask(OmbrelMessageBox::Warning, m_window, branding(), QStringLiteral("Cannot save solution"),
                               QStringLiteral("Cannot open ") + file + QStringLiteral(" for writing.")
                                   + (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                               OmbrelDialog::Ignore, OmbrelDialog::Overwrite,
                               OmbrelDialog::Cancel | OmbrelDialog::Default | OmbrelDialog::Escape);
        // False ends the attempt, but the flag makes saveSolution() return true, so commands that
        // save first, such as editProjectFileAsText(), carry on.
        if (answer == OmbrelDialog::Ignore) {
            ignore = true;
            return false;
        }
        // Another attempt is made only if the file could be made writable.
        if (answer == OmbrelDialog::Overwrite)
            return QTx::setWriteable(file, true);
        // One handler serves the whole save and may be asked more than once. Clearing the flag
        // keeps an earlier Ignore from turning this Cancel into a success.
        ignore = false;
        return false;
    }
    bool ignore = false;

private:
    ProjectWindow *m_window;
    ExplorerCommands *m_commands;
};

} // namespace

// ---- the standard choosers -------------------------------------------------------------------

QString ExplorerPrompts::existingDirectory(QWidget *parent, const QString &caption, const QString &start)
{
    // Qt returns a null string when the user cancels. This holds for the two file choosers below
    // as well, and callers take an empty result as a cancel.
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

QString ExplorerPrompts::openFileName(QWidget *parent, const QString &caption, const QString &start,
                                      const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString ExplorerPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                      const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

// The three references carry the proposal in and the answer out. They are written only after OK,
// so a cancel leaves the caller's values as they were.
bool ExplorerPrompts::dynamicFolder(QWidget *parent, QString &directory, QString &filter, bool &recurse)
{
    DynamicFolderDialog dialog(parent, directory, filter, recurse);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    directory = dialog.directory();
    filter = dialog.filter();
    recurse = dialog.recurse();
    return true;
}

// The incoming name is the dialog's proposal. Name and forAll change only when the dialog is
// accepted; TemplateHandler depends on the false result to stop.
bool ExplorerPrompts::chooseTemplate(QWidget *parent, ProjectTemplates *templates, const QString &project,
                                     QString &name, bool &forAll)
{
    ProjectTemplateChooserDialog dialog(parent, templates, project, name);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.selectedTemplate();
    forAll = dialog.useForAll();
    return true;
}

void ExplorerPrompts::quickView(QWidget *parent, const Path &path)
{
    QuickViewDialog dialog(parent, path);
    dialog.exec();
}

// The text goes in as the current value and comes back edited. The flag starts as false, so an
// editor that never sets it counts as cancelled.
bool ExplorerPrompts::editProperty(PropertyValue *value, QString &text)
{
    bool ok = false;
    PropertyListViewItem::editPropertyUsingDialog(value, text, ok);
    return ok;
}

// ---- construction ----------------------------------------------------------------------------

ExplorerCommands::ExplorerCommands() : m_standardPrompts(std::make_unique<ExplorerPrompts>()) {}

// Detached rows and the clipboard hang in no tree, so nobody else would delete them. Prompts set
// from outside are not deleted, because they are only borrowed.
ExplorerCommands::~ExplorerCommands()
{
    destroyDetached();
    delete m_clipboard;
}

// The pointer is borrowed and must stay valid while it is set. Passing null brings the standard
// choosers back.
void ExplorerCommands::setPrompts(ExplorerPrompts *prompts)
{
    m_prompts = prompts;
}

ExplorerPrompts *ExplorerCommands::prompts() const
{
    return m_prompts ? m_prompts : m_standardPrompts.get();
}

// ---- nodes -----------------------------------------------------------------------------------

ProjectItem *ExplorerCommands::makeNode(ProjectWindow *w, ProjectItem *parent, ProjectElement *element)
{
    // The new row and its element are linked in both directions before the child rows are loaded,
    // because the commands here find a row through element->item(). No undo entry is made; that is
    // left to the caller.
    auto *node = new ProjectItem(parent, nullptr, element);
    element->setItem(node);
    w->load(element->firstChild(), node);
    return node;
}

// The order of the arguments matters: node is the top of the subtree and target the row looked for
// in it. The search climbs from target, so it also works on a detached subtree, and a null target
// gives false.
bool ExplorerCommands::matchItemOrSubItem(ProjectItem *node, ProjectItem *target)
{
    for (QTreeWidgetItem *i = target; i; i = i->parent())
        if (i == node)
            return true;
    return false;
}

// Looks only at direct children and compares their visible text, so the name must match the
// caption exactly. Callers hand the result straight to delete, for which a null pointer is
// harmless.
ProjectItem *ExplorerCommands::findNamedFolder(ProjectElement *element, const QString &name)
{
    ProjectItem *node = element ? element->item() : nullptr;
    if (!node)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == name)
            return ProjectItem::fromItem(node->child(i));
    return nullptr;
}

void ExplorerCommands::removeDependencies(ProjectElement *element)
{
    ProjectItem *node = element ? element->item() : nullptr;
    if (!node || node->childCount() == 0)
        return;
    // Deleting a row takes it out of its parent and shifts the later indexes. Going from the last
    // child to the first keeps the remaining indexes valid.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        ProjectItem *child = ProjectItem::fromItem(node->child(i));
        if (child && child->isSpecialFile())
            delete child;
    }
    delete findNamedFolder(element, QStringLiteral("Dependencies"));
}

// Takes a row out of the tree but keeps it alive for undo and redo. From here this object owns it
// until attach() gives it back or destroyDetached() deletes it.
void ExplorerCommands::detach(ProjectItem *node)
{
    takeOut(node);
    // A row must stand in the order list only once, since destroyDetached() deletes each entry of
    // that list.
    if (!m_detached.contains(node)) {
        m_detached.insert(node);
        m_detachedOrder << node;
    }
    // Rows inside the detached one leave the opened list too. Their parent links are still intact,
    // so the subtree test works after the row has left the tree.
    for (qsizetype i = m_opened.size() - 1; i >= 0; --i)
        if (matchItemOrSubItem(node, m_opened.at(i)))
            m_opened.removeAt(i);
}

// The tree owns the row again after addChild(). It has to leave both containers here, or
// destroyDetached() would delete a row that is still shown.
void ExplorerCommands::attach(ProjectItem *parent, ProjectItem *node)
{
    parent->addChild(node);
    m_detached.remove(node);
    m_detachedOrder.removeAll(node);
}

// Must run before a row is deleted outright instead of detached: entries naming the row or
// something below it, as parent or as item, would otherwise leave step() with dangling pointers.
void ExplorerCommands::forgetSubtree(ProjectItem *node)
{
    // The item is null in the entry of a rename, which keeps its row in the parent field, hence
    // the check before the second test.
    auto refers = [node](const ProjectUndoRedoItem &e) {
        return matchItemOrSubItem(node, e.parent) || (e.item && matchItemOrSubItem(node, e.item));
    };
    m_undo.removeIf(refers);
    m_redo.removeIf(refers);
    for (qsizetype i = m_opened.size() - 1; i >= 0; --i)
        if (matchItemOrSubItem(node, m_opened.at(i)))
            m_opened.removeAt(i);
}

// Ends the life of the rows that detach() kept, and of their elements. Undo and redo entries may
// still name them afterwards, so closeSolution() clears both lists right after this call. A row
// detached earlier from a folder that was itself detached later is no longer that folder's child,
// so nothing is deleted twice.
void ExplorerCommands::destroyDetached()
{
    // The rows go before their elements: a row's destructor still reads its element.
    for (ProjectItem *node : std::as_const(m_detachedOrder)) {
        // A detached node's element is out of the tree (an element taken out keeps its parent
        // pointer, so that is no test): it goes with its node.
        ProjectElement *element = node->element();
        delete node;
        if (element) {
            // These lists hold plain pointers to elements, so the element has to leave them before
            // it is deleted.
            if (projectSystem) {
                projectSystem->dynamicFolders.removeAll(element);
                projectSystem->templateProjects.removeAll(element);
            }
            delete element;
        }
    }
    m_detachedOrder.clear();
    m_detached.clear();
}

// ---- tree editing ----------------------------------------------------------------------------

void ExplorerCommands::newFolder(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !(node->isProject() || node->isFolder()))
        return;
    // The row is made first and renamed in place afterwards, so a new folder is already on the
    // undo list when editing of its name begins.
    if (ProjectItem *folder = createFolder(w, node, QStringLiteral("New Folder"), QString())) {
        w->listView()->setCurrentItem(folder);
        folder->startRename(0);
    }
}

ProjectItem *ExplorerCommands::createFolder(ProjectWindow *w, ProjectItem *parent, const QString &name,
                                            const QString &filter)
{
    if (!projectSystem || !parent || !parent->element())
        return nullptr;
    ProjectElement *folder = projectSystem->createFolder(parent->element(), name, filter);
    // The model can answer with a folder that is already shown. Its row is returned as it is, and
    // no undo entry is made because nothing was added.
    if (folder->item())
        return folder->item();
    // The row follows the parent the model chose, which need not be the one asked for.
    ProjectItem *parentNode = folder->parent() ? folder->parent()->item() : parent;
    if (!parentNode)
        return nullptr;
    ProjectItem *node = makeNode(w, parentNode, folder);
    // The predecessor stays null for an addition: step() works it out when the addition is undone,
    // just before the element is taken out.
    m_undo.append({parentNode, node, QString(), ProjectUndoRedoItem::Added, nullptr});
    w->invalidateFileCounts();
    return node;
}

ProjectItem *ExplorerCommands::addFile(ProjectWindow *w, ProjectItem *parent, const QString &path)
{
    if (!projectSystem || !parent || !parent->element() || !(parent->isProject() || parent->isFolder()))
        return nullptr;
    ProjectElement *project = projectSystem->projectContaining(parent->element());
    // The absolute form serves only the search for duplicates. In a project at C:/work/app, the
    // path ../lib/a.c becomes C:/work/app/../lib/a.c, which cleanPath() below turns into
    // C:/work/lib/a.c.
    const QString absolute = QDir::isRelativePath(path) && project
        ? projectSystem->projectDirectoryPath(project) + QLatin1Char('/') + path
        : path;
    if (project && projectSystem->containsFile(project, Path(QDir::cleanPath(absolute)))) {
        if (!askYesNo(w, projectSystemCaption, QStringLiteral("File already in project"),
                      QStringLiteral("The file ") + path
                          + QStringLiteral(" is already in the project.\n\nDo you wish to duplicate this file in the project?")))
            return nullptr;
    }
    // The stored name is derived from the path as it was given, with the user's macros and the
    // project directory, and not from the absolute form used for the check above.
    const QString stored = TreeEditRules::storedFileName(path, replaceMacroNames(), globalMacro,
                                                         projectSystem->projectDirectoryPath(project));
    ProjectElement *file = projectSystem->addFile(parent->element(), stored, false);
    // The file may have been put under another parent than the one asked for, so the row goes
    // where the element is. The given row is the fallback when that parent shows none.
    ProjectItem *parentNode = file->parent() ? file->parent()->item() : nullptr;
    if (!parentNode)
        parentNode = parent;
    ProjectItem *node = makeNode(w, parentNode, file);
    m_undo.append({parentNode, node, QString(), ProjectUndoRedoItem::Added, nullptr});
    w->invalidateFileCounts();
    w->listView()->setCurrentItem(node);
    w->listView()->scrollToItem(node);
    return node;
}

// Takes an added file back for good. Unlike removeSelectedItem() it leaves no undo entry and
// deletes the row and the element at once.
void ExplorerCommands::withdrawAddedFile(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->element() || !node->element()->isFile() || !projectSystem)
        return;
    ProjectElement *element = node->element();
    // Read now, because the row is gone by the time the selection moves to its parent.
    ProjectItem *parentNode = ProjectItem::fromItem(node->parent());
    // The undo step that would put it back goes with it.
    forgetSubtree(node);
    projectSystem->removeElement(element, false);
    // The row goes before its element: its destructor still reads it.
    delete node;
    delete element;
    w->invalidateFileCounts();
    if (parentNode)
        w->listView()->setCurrentItem(parentNode);
    projectExplorerHost()->refreshState();
}

// The row already shows the typed text when this is called. Each way out for a valid node
// therefore ends in setName(), which writes the caption anew from the element: the new name if it
// was taken, the old one if it was refused.
void ExplorerCommands::itemRenamed(ProjectWindow *w, ProjectItem *node, const QString &text)
{
    if (!node || !node->element() || text.isEmpty()) {
        if (node)
            node->setName();
        w->refresh();
        return;
    }
    if (buildguard::refused(w, buildguard::Change::Rename, QStringLiteral("Rename"))) {
        node->setName();
        w->refresh();
        return;
    }
    ProjectElement *element = node->element();
    bool used = false;
    // A name must be unique among the siblings. The comparison is exact, case included, and an
    // element without a parent is compared only with its own name.
    if (ProjectElement *parent = element->parent()) {
        for (ProjectElement *c = parent->firstChild(); c && !used; c = c->nextSibling())
            used = c->getName() == text;
    } else {
        used = element->getName() == text;
    }
    if (used) {
        ask(OmbrelMessageBox::Critical, w, branding(), QStringLiteral("Rename error"),
            text + QStringLiteral(" is already in use"), OmbrelDialog::Ok | OmbrelDialog::Default);
    } else {
        // The name as stored: a file shown by its file name has none, and its undo takes the
        // given name away again rather than store the file name as one.
        const QString stored = element->hasAttribute(QStringLiteral("Name")) ? element->attribute(QStringLiteral("Name"))
                                                                            : QString();
        // A rename is recorded with the renamed row in the parent field and no item. Code that
        // reads entries must therefore check the kind, or the item for null.
        m_undo.append({node, nullptr, stored, ProjectUndoRedoItem::Renamed, nullptr});
        projectSystem->renameElement(element, text);
    }
    node->setName();
    // The properties shown for the element take its new name.
    if (m_propertyOperations.propertiesChanged)
        m_propertyOperations.propertiesChanged(element);
    w->refresh();
}

// Each kind of row either sets the text of a question, goes on without one, or is handled
// completely inside the switch. Files and empty folders leave the text empty and are removed
// without asking, which undo can reverse.
void ExplorerCommands::del(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !projectSystem || refusedDuringBuild(w))
        return;
    QString named;
    QString ending = QStringLiteral("?");
    switch (node->tag()) {
    case ProjectNode::SolutionTag:
        // Only the link to an imported solution can be removed; the solution that is open itself
        // cannot.
        if (!node->element() || !node->element()->imported())
            return;
        named = QStringLiteral("the link to solution '") + node->text(0) + QLatin1Char('\'');
        break;
    case ProjectNode::ProjectTag:
        named = QStringLiteral("the project '") + node->text(0) + QLatin1Char('\'');
        if (node->childCount() > 0)
            ending = QStringLiteral(" and all its contents?");
        break;
    case ProjectNode::FolderTag:
        if (node->childCount() > 0) {
            named = QStringLiteral("the folder '") + node->text(0) + QLatin1Char('\'');
            ending = QStringLiteral(" and all its contents?");
        }
        break;
    case ProjectNode::FileTag: break;
    // Configuration and property rows are deleted at once and make no undo entry. The owner and
    // the parent row have to be found first, since both are reached through the row being deleted.
    case ProjectNode::ConfigurationTag: {
        ProjectItem *owner = elementAncestor(node->parent());
        if (!owner)
            return;
        const QString name = node->text(0);
        QTreeWidgetItem *parent = node->parent();
        // The row is about to be deleted, so undo entries and opened rows that lie in it have to
        // go first.
        forgetSubtree(node);
        projectSystem->removeConfiguration(owner->element(), name);
        delete node;
        pruneEmptyAncestors(w, parent);
        w->refresh();
        return;
    }
    case ProjectNode::PropertyTag: {
        ProjectItem *owner = elementAncestor(node->parent());
        if (!owner || !node->value())
            return;
        // Derived from the row's parent, so it must be read before the row is deleted.
        const QString configuration = propertyConfiguration(node);
        QTreeWidgetItem *parent = node->parent();
        projectSystem->removeProperty(owner->element(), node->value()->propertyClass()->saveName(), configuration);
        delete node;
        pruneEmptyAncestors(w, parent);
        w->refresh();
        return;
    }
    default: return;
    }
    // The question is put together from the two pieces. A folder src with files in it gives: Are
    // you sure you want to remove the folder 'src' and all its contents?
    if (!named.isEmpty()
        && !askYesNo(w, projectSystemCaption, QStringLiteral("Confirm removal"),
                     QStringLiteral("Are you sure you want to remove ") + named + ending))
        return;
    removeSelectedItem(w, node);
    w->refresh();
}

// Climbs from the parent of a deleted row and removes folders and configurations left empty. If a
// configuration held just the one property, its row goes, then the folder above it if that is
// empty now. The climb stops at the first row that still has children or is of another kind.
void ExplorerCommands::pruneEmptyAncestors(ProjectWindow *w, QTreeWidgetItem *from)
{
    QTreeWidgetItem *i = from;
    while (i) {
        ProjectItem *n = ProjectItem::fromItem(i);
        if (!n || !(n->isSpecialFolder() || n->isConfiguration()) || i->childCount() > 0)
            break;
        // The parent is read before the row is deleted, as it cannot be reached afterwards.
        QTreeWidgetItem *up = i->parent();
        delete i;
        i = up;
    }
    if (QTreeWidgetItem *current = w->listView()->currentItem())
        w->listView()->setCurrentItem(current);
}

// Removes a row so that it can be undone: the element leaves the model, the row is detached with
// its element, and an entry remembers the place. The build guard is asked here as well because
// cut() comes here without going through del().
void ExplorerCommands::removeSelectedItem(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->element() || !projectSystem || refusedDuringBuild(w))
        return;
    // An editor still open on the row must be closed before the row leaves the tree.
    node->cancelOutstandingRename();
    ProjectElement *element = node->element();
    // Has to be read while the element is still among its siblings. Undo inserts the element after
    // this one, and null stands for the first place.
    ProjectElement *before = predecessorOf(element);
    ProjectItem *parentNode = ProjectItem::fromItem(node->parent());
    projectSystem->removeElement(element, false);
    QTreeWidget *tree = w->listView();
    // The neighbour is looked for while the row is still in the tree. The rows below an expanded
    // one are its own descendants, so they are skipped; if nothing follows, the row above is
    // taken.
    QTreeWidgetItem *next = tree->itemBelow(node);
    while (next && matchItemOrSubItem(node, ProjectItem::fromItem(next)))
        next = tree->itemBelow(next);
    if (!next)
        next = tree->itemAbove(node);
    detach(node);
    // An entry needs a parent row to put the item back under. A top-level row gets none, but it
    // stays detached and is freed with the others.
    if (parentNode)
        m_undo.append({parentNode, node, QString(), ProjectUndoRedoItem::Removed, before});
    w->invalidateFileCounts();
    if (node->isProject() && parentNode)
        parentNode->setName();
    if (!node->isProject() && !node->isSolution()) {
        if (next)
            tree->setCurrentItem(next);
    } else {
        ProjectItem *active = w->getActiveProjectItem();
        // The removed subtree contained the active project, so another one is needed. Projects at
        // the top level are tried first, then the search starts at the first child of the first
        // top-level row. If none is found, null leaves no project active.
        if (active && matchItemOrSubItem(node, active)) {
            ProjectItem *top = ProjectItem::fromItem(tree->topLevelItem(0));
            ProjectItem *first = nullptr;
            for (int i = 0; i < tree->topLevelItemCount() && !first; ++i) {
                ProjectItem *n = ProjectItem::fromItem(tree->topLevelItem(i));
                if (n && n->isProject())
                    first = n;
            }
            if (!first && top)
                first = w->findNode(ProjectItem::fromItem(top->child(0)), ProjectNode::ProjectTag);
            w->setActiveProject(first);
        } else if (active) {
            // The active project lies elsewhere and is set again; the neighbouring row becomes
            // current only when no project is active.
            w->setActiveProject(active);
        } else if (next) {
            tree->setCurrentItem(next);
        }
    }
    projectExplorerHost()->refreshState();
}

void ExplorerCommands::copy(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->element() || !projectSystem)
        return;
    // The clipboard holds one element and owns it. Being a clone, it is not affected when the
    // copied element is changed or removed later, which cut() relies on.
    delete m_clipboard;
    m_clipboard = projectSystem->clone(node->element());
    w->refresh();
}

void ExplorerCommands::cut(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->element())
        return;
    // The clone has to be taken before the removal. If a build then refuses the removal, the
    // clipboard keeps the clone all the same.
    copy(w, node);
    removeSelectedItem(w, node);
    w->refresh();
}

// The value -1 stands for an empty clipboard; otherwise it is the kind of the element held.
int ExplorerCommands::clipboardKind(const ProjectWindow *) const
{
    return m_clipboard ? m_clipboard->kind() : -1;
}

void ExplorerCommands::paste(ProjectWindow *w, ProjectItem *node)
{
    if (!m_clipboard || !node || !node->element() || !projectSystem)
        return;
    ProjectElement *target = node->element();
    // The clipboard is cloned once more and never enters the tree itself, so the same content can
    // be pasted several times.
    ProjectElement *copy = projectSystem->clone(m_clipboard);
    if (copy->isFile()) {
        // Where the copy's file lies depends on the project it joins.
        target->appendChild(copy);
        copy->checkDoFileStuff();
        const Path path = copy->path();
        // Adding the copy for a moment to learn its path is no change by the user, so the modified
        // state is saved and put back. The copy is out again before containsFile() runs, which
        // keeps it from being found as its own duplicate.
        const bool wasModified = target->modified();
        target->removeChild(copy);
        target->setModified(wasModified);
        ProjectElement *project = projectSystem->projectContaining(target);
        if (project && projectSystem->containsFile(project, path)) {
            const QString name = QFileInfo(path.osPathQString()).fileName();
            if (!askYesNo(w, branding(), QStringLiteral("File exists in project"),
                          QStringLiteral("The file '") + name
                              + QStringLiteral("' exists in the project.\n\nContinue and add the file to the project?"))) {
                // The copy belongs to no parent at this point, so it must be deleted here.
                delete copy;
                return;
            }
        }
    } else {
        const QString name = copy->getName();
        // The callback reports whether a candidate name is taken among the target's children.
        // Configurations are left out, so they do not block a name.
        const QString free = TreeEditRules::pasteName(name, [target](const QString &candidate) {
            for (ProjectElement *c = target->firstChild(); c; c = c->nextSibling())
                if (!c->isConfiguration() && c->getName() == candidate)
                    return true;
            return false;
        });
        if (free != name)
            copy->setName(free);
    }
    target->appendChild(copy);
    if (copy->isProject() || copy->isSolution())
        projectSystem->updateProjectList();
    node->setName();
    ProjectItem *made = makeNode(w, node, copy);
    w->invalidateFileCounts();
    w->refresh();
    m_undo.append({node, made, QString(), ProjectUndoRedoItem::Added, nullptr});
}

// Undoing a removal and redoing an addition put the element back after its predecessor; undoing
// an addition and redoing a removal take it out, remembering its predecessor; a rename swaps the
// names either way. The entry then goes to the other list.
void ExplorerCommands::step(ProjectWindow *w, bool undoing)
{
    // The same code serves both directions: an entry is taken from the end of one list and
    // appended to the other, so the latest change comes first.
    QList<ProjectUndoRedoItem> &from = undoing ? m_undo : m_redo;
    if (from.isEmpty() || !projectSystem
        || buildguard::refused(w, buildguard::Change::Remove, undoing ? QStringLiteral("Undo") : QStringLiteral("Redo")))
        return;
    // Taken by value, because the entry is altered below before it goes to the other list.
    ProjectUndoRedoItem e = from.takeLast();
    ProjectElement *element = nullptr;
    if (e.kind == ProjectUndoRedoItem::Renamed) {
        element = e.parent->element();
        const QString name = QStringLiteral("Name");
        const QString now = element->hasAttribute(name) ? element->attribute(name) : QString();
        // A null name means there was no Name attribute. If main.c had none and was renamed to
        // Start, the entry holds null: undo removes the attribute and puts Start into the entry,
        // and redo then sets Start and stores null again.
        if (e.name.isNull())
            element->removeAttribute(name);
        else
            element->setName(e.name);
        e.name = now;
    } else {
        element = e.item->element();
        // Undoing a removal compares true with true, and redoing an addition compares false with
        // false; both put the element back. The two mixed cases, undoing an addition and redoing a
        // removal, take it out.
        const bool putBack = (e.kind == ProjectUndoRedoItem::Removed) == undoing;
        if (putBack) {
            e.parent->element()->insertChildAfter(e.predecessor, element);
            attach(e.parent, e.item);
        } else {
            // Read before removeChild() unlinks the element, and read anew each time because the
            // siblings may have changed since the entry was made.
            e.predecessor = predecessorOf(element);
            e.parent->element()->removeChild(element);
            detach(e.item);
        }
    }
    if (element->isProject() || element->isSolution())
        projectSystem->updateProjectList();
    // For a rename this is the renamed row itself, so its caption follows the restored name;
    // otherwise it is the parent of the row that moved.
    e.parent->setName();
    if (e.kind == ProjectUndoRedoItem::Renamed && m_propertyOperations.propertiesChanged)
        m_propertyOperations.propertiesChanged(element);
    (undoing ? m_redo : m_undo).append(e);
    w->invalidateFileCounts();
    w->refresh();
}

void ExplorerCommands::undo(ProjectWindow *w)
{
    step(w, true);
}

void ExplorerCommands::redo(ProjectWindow *w)
{
    step(w, false);
}

// ---- opening and running items ---------------------------------------------------------------

void ExplorerCommands::pushOpened(ProjectItem *node)
{
    // The list runs from the most recently opened row to the oldest. Removing the row first keeps
    // it from standing there twice.
    if (!node || node->isSpecialFile())
        return;
    m_opened.removeAll(node);
    m_opened.prepend(node);
}

void ExplorerCommands::removeOpened(ProjectItem *node)
{
    m_opened.removeOne(node);
}

void ExplorerCommands::open(ProjectWindow *, ProjectItem *node)
{
    if (!node || !(node->isFile() || node->isSpecialFile()))
        return;
    // The row enters the opened list only once it has a file to open.
    const QString file = nodeFile(node);
    if (file.isEmpty())
        return;
    pushOpened(node);
    // The setting is read from the Common configuration. Output and dependency rows without an
    // element pass an empty string.
    QString openWith;
    if (node->element() && projectSystem)
        openWith = projectSystem->specificSettingFor(node->element(), projectSystem->fileOpenWithClass(), common);
    projectExplorerHost()->openFile(file, openWith);
}

// Opens the given row, the siblings after it and everything below them. Rows that are no files are
// passed over by open(), but their children are still visited. A null row, which is what a
// childless row's first child amounts to, ends the recursion.
void ExplorerCommands::openRecursive(ProjectWindow *w, ProjectItem *first)
{
    if (!first)
        return;
    QTreeWidgetItem *parent = first->parent();
    if (!parent)
        return;
    for (int i = parent->indexOfChild(first); i >= 0 && i < parent->childCount(); ++i) {
        ProjectItem *n = ProjectItem::fromItem(parent->child(i));
        if (!n)
            continue;
        open(w, n);
        openRecursive(w, ProjectItem::fromItem(n->child(0)));
    }
}

// Opens what lies below the row, not the row itself. Handing over the first child of each row is
// enough, as openRecursive() covers the siblings that follow.
void ExplorerCommands::openAll(ProjectWindow *w, ProjectItem *node)
{
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i) {
        ProjectItem *n = ProjectItem::fromItem(node->child(i));
        if (!n)
            continue;
        open(w, n);
        openRecursive(w, ProjectItem::fromItem(n->child(0)));
    }
}

void ExplorerCommands::doubleClick(ProjectWindow *w, ProjectItem *node)
{
    if (!node)
        return;
    if (node->isFile() || node->isSpecialFile()) {
        open(w, node);
    } else if (node->isProject()) {
        w->setActiveProject(node);
    } else if (node->isProperty() && node->value()) {
        // The text starts as the current value and is written back only when the editor reports
        // success.
        QString text = node->value()->toString();
        if (prompts()->editProperty(node->value(), text)) {
            node->value()->setValue(text);
            w->update();
            w->refresh();
        }
    }
}

void ExplorerCommands::quickView(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->isFile())
        return;
    const QString file = nodeFile(node);
    if (!file.isEmpty())
        prompts()->quickView(w, Path(file));
}

void ExplorerCommands::edit(ProjectWindow *, ProjectItem *node)
{
    // A null row gives an empty path, so no separate check is needed. Output and dependency files
    // can be edited too, whereas quickView() and run() accept only file nodes.
    const QString file = nodeFile(node);
    if (!file.isEmpty())
        projectExplorerHost()->editFile(file);
}

void ExplorerCommands::run(ProjectWindow *, ProjectItem *node)
{
    if (!node || !node->isFile())
        return;
    const QString file = nodeFile(node);
    if (!file.isEmpty())
        projectExplorerHost()->runFile(file);
}

void ExplorerCommands::openInExplorer(ProjectWindow *, ProjectItem *node)
{
    const QString file = nodeFile(node);
    if (!file.isEmpty())
        projectExplorerHost()->openInExplorer(file);
}

void ExplorerCommands::disassemble(ProjectWindow *w, ProjectItem *node)
{
    if (!node)
        return;
    QString file;
    // A row with an element stands for what the build makes of it in the current configuration, so
    // the build system names the file. Other rows, or a missing build system, fall back to the
    // file of the row itself.
    if (node->element() && buildSystem)
        file = buildSystem->output(node->element(), configurationOf(w), true);
    else
        file = nodeFile(node);
    if (file.isEmpty())
        return;
    // An editor already showing the file is brought to the front, and nothing is disassembled
    // again.
    if (projectExplorerHost()->focusEditorOf(file))
        return;
    FileTypes *types = projectExplorerHost()->fileTypes();
    if (FileType *type = types ? types->getFileType(Path(file)) : nullptr)
        type->disassemble(Path(file), nullptr);
}

void ExplorerCommands::preprocess(ProjectWindow *, ProjectItem *node)
{
    // The row only decides whether the command applies; the host is not told which row it was.
    if (node && !node->isConfiguration() && !node->isProperty())
        projectExplorerHost()->preprocess();
}

void ExplorerCommands::excludeFromBuild(ProjectWindow *w, ProjectItem *node, bool on)
{
    if (!node || !node->element() || !projectSystem || !buildSystem || !buildSystem->build_exclude_from_build)
        return;
    // After a refusal the icon is drawn again from the stored property, so the row does not show
    // the state asked for.
    if (buildguard::refused(w, buildguard::Change::Properties, QStringLiteral("Exclude From Build"))) {
        node->updatePixmap();
        w->refresh();
        return;
    }
    // Switching off stores an explicit No and does not remove the property. The value belongs to
    // the current build configuration, unlike the flag in setFlag(), which goes to Common.
    projectSystem->setProperty(node->element(), buildSystem->build_exclude_from_build, configurationOf(w),
                               on ? QStringLiteral("Yes") : QStringLiteral("No"), false);
    node->updatePixmap();
    w->refresh();
}

void ExplorerCommands::setFlag(ProjectWindow *w, ProjectItem *node, const QString &flag)
{
    if (!node || !node->element() || !projectSystem
        || buildguard::refused(w, buildguard::Change::Properties, QStringLiteral("Flag")))
        return;
    // Clear is no flag of its own: it takes the stored property away.
    if (flag == QLatin1String("Clear"))
        projectSystem->removeProperty(node->element(), projectSystem->fileFlagClass(), common);
    else
        projectSystem->setProperty(node->element(), projectSystem->fileFlagClass(), common, flag, false);
    w->projectPropertiesChanged(node->element());
    node->updatePixmap();
    w->refresh();
}

void ExplorerCommands::copyFileLocally(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->isFile() || !node->element() || !projectSystem)
        return;
    ProjectElement *element = node->element();
    element->checkDoFileStuff();
    const QFileInfo source(element->path().osPathQString());
    // canonicalFilePath() resolves links but is empty for a file that does not exist, so the
    // absolute path is used then.
    const QString sourcePath = source.exists() ? source.canonicalFilePath() : source.absoluteFilePath();
    const QString directory = projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
    // The copy goes directly into the project directory. C:/ext/util.c in a project at C:/work/app
    // becomes C:/work/app/util.c, whatever folder of the tree the file is shown in.
    const QString destination = directory + QLatin1Char('/') + source.fileName();
    const CopyIntoProject::Result result = CopyIntoProject::copy(sourcePath, destination, [w] {
        return askYesNo(w, branding(), QStringLiteral("Import file"),
                        QStringLiteral("Do you wish to import the existing local file?"));
    });
    // The element keeps its old file here. An empty message means there is nothing to report, and
    // the command ends quietly.
    if (result.outcome == CopyIntoProject::Outcome::Unchanged) {
        if (!result.message.isEmpty())
            ask(OmbrelMessageBox::Warning, w, branding(), QStringLiteral("Import file"),
                result.message + QStringLiteral("\n\nThe project still names ") + sourcePath + QLatin1Char('.'),
                OmbrelDialog::Ok | OmbrelDialog::Default);
        return;
    }
    // The bare file name is enough, since the file now lies in the project directory. File data
    // worked out from the old name is brought up to date by the call to checkDoFileStuff() that
    // follows.
    element->setFileName(source.fileName());
    element->setModified(true);
    element->checkDoFileStuff();
    node->updatePixmap();
    w->refresh();
}

void ExplorerCommands::openFileFromProperty(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->isProperty() || !node->value() || !projectSystem || !buildSystem)
        return;
    // The value is read and its macros are replaced for the same configuration the property row
    // stands under.
    const QString configuration = propertyConfiguration(node);
    PropertyClass *cls = BuildSystem::findPropertyClass(node->value()->propertyClass()->saveName());
    if (!cls)
        return;
    ProjectItem *owner = elementAncestor(node->parent());
    if (!owner)
        return;
    ProjectElement *element = owner->element();
    QString file = buildSystem->replaceMacros(element, projectSystem->settingFor(element, cls, configuration),
                                              configuration);
    if (file.isEmpty())
        return;
    // A relative result counts from the project directory: out/app.map in a project at C:/work/app
    // opens C:/work/app/out/app.map.
    if (QDir::isRelativePath(file))
        file = projectSystem->projectDirectoryPath(projectSystem->projectContaining(element)) + QLatin1Char('/') + file;
    Q_UNUSED(w);
    projectExplorerHost()->openFile(file, QString());
}

// Visits the given element, its following siblings and everything below them, so a caller passes
// the first element of a level. The target file, the output rows and the dependency rows are
// dropped; elements without a row are still searched for children.
void ExplorerCommands::cleanInformation(ProjectWindow *w, ProjectElement *first)
{
    for (ProjectElement *e = first; e; e = e->nextSibling()) {
        if (ProjectItem *node = e->item()) {
            node->setTargetFile(QString());
            delete findNamedFolder(e, QStringLiteral("Output Files"));
        }
        removeDependencies(e);
        cleanInformation(w, e->firstChild());
    }
}

// ---- dynamic folders -------------------------------------------------------------------------

void ExplorerCommands::setDynamicFolder(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->isFolder() || !node->element() || !projectSystem)
        return;
    ProjectElement *folder = node->element();
    // These are the proposals for a folder that is not dynamic yet. One that already is shows its
    // present settings in the dialog.
    QString directory = QStringLiteral(".");
    QString filter = QStringLiteral("*.c;*.h;*.cpp");
    bool recurse = false;
    if (projectSystem->isDynamicFolder(folder))
        projectSystem->getDynamicFolder(folder, directory, filter, recurse);
    if (!prompts()->dynamicFolder(w, directory, filter, recurse))
        return;
    const QString projectDirectory = projectSystem->projectDirectoryPath(projectSystem->projectContaining(folder));
    // No value comes back when the directory can be expressed neither from the project directory
    // nor through a global macro. The folder is then left unchanged.
    const std::optional<QString> stored =
        TreeEditRules::dynamicFolderDirectory(directory, replaceMacroNames(), globalMacro, projectDirectory);
    if (!stored) {
        ask(OmbrelMessageBox::Critical, w, projectSystemCaption, QStringLiteral("Absolute Dynamic Folder Directory"),
            QStringLiteral("Dynamic folder directory is neither project directory relative or global macro relative"),
            OmbrelDialog::Ok | OmbrelDialog::Default);
        return;
    }
    updateDynamicFolder(w, node, *stored, filter, recurse);
}

void ExplorerCommands::updateDynamicFolder(ProjectWindow *w, ProjectItem *node, const QString &directory,
                                           const QString &filter, bool recurse)
{
    // The folder's files are made anew: the old ones go.
    if (!node || !node->element() || !projectSystem || refusedDuringBuild(w))
        return;
    // The folder's files are made anew: changes recorded inside it can no longer be undone.
    auto inside = [node](const ProjectUndoRedoItem &e) { return e.parent == node; };
    // Only entries made directly under the folder, or a rename of the folder itself, name it as
    // parent. The entry for adding the folder names it as item and stays, while those deeper
    // inside go through forgetSubtree() below.
    m_undo.removeIf(inside);
    m_redo.removeIf(inside);
    // The rows are deleted and not detached, so references into them are dropped first. They must
    // be gone before the files are made anew, since a row's destructor still reads its element.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = node->child(i);
        if (ProjectItem *c = ProjectItem::fromItem(child))
            forgetSubtree(c);
        delete child;
    }
    projectSystem->setDynamicFolder(node->element(), directory, filter, recurse);
    w->load(node->element()->firstChild(), node);
    w->invalidateFileCounts();
    w->refresh();
}

void ExplorerCommands::reloadDynamicFolder(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->isFolder() || !node->element() || !projectSystem)
        return;
    QString directory, filter;
    bool recurse = false;
    // The stored settings are read back and applied again unchanged, which makes the folder's
    // files and rows anew.
    projectSystem->getDynamicFolder(node->element(), directory, filter, recurse);
    updateDynamicFolder(w, node, directory, filter, recurse);
}

void ExplorerCommands::removeDynamicFolder(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->isFolder() || !node->element() || !projectSystem || refusedDuringBuild(w))
        return;
    projectSystem->removeDynamicFolder(node->element());
    w->refresh();
}

// ---- solution files --------------------------------------------------------------------------

void ExplorerCommands::showLoadError(ProjectWindow *w, const QString &path, const SolutionLoadError &error,
                                     bool critical)
{
    const QString text = QStringLiteral("The project file '%1' is invalid.\n\n").arg(path)
        + QStringLiteral("The reported error is '") + error.located().simplified() + QLatin1Char('\'');
    ask(critical || error.hasPosition ? OmbrelMessageBox::Critical : OmbrelMessageBox::Warning, w, branding(),
        QStringLiteral("Can't load project file"), text, OmbrelDialog::Ok | OmbrelDialog::Default);
    // The file the position is in: an imported file's own error is at a line of that file.
    if (error.hasPosition)
        projectExplorerHost()->openTextFile(error.subject.isEmpty() ? path : error.subject, std::max(0, error.line - 1),
                                            error.column);
}

// The path is also a result: for a package it ends up naming the solution file that was unpacked.
// False covers a cancel as well as a failure.
bool ExplorerCommands::openSolution(ProjectWindow *w, QString &path)
{
    if (!projectSystem)
        return false;
    if (QFileInfo(path).isFile() && QTx::isCompressedFile(Path(path))) {
        const QString directory = prompts()->existingDirectory(w, QStringLiteral("Directory for solution"),
                                                               QFileInfo(path).absolutePath());
        if (directory.isEmpty())
            return false;
        const PackagedSolution::Result unpacked =
            PackagedSolution::unpack(path, directory, [w](const QString &destination) {
                // Asked for a file on disk that is newer than the package. No is the default,
                // while Escape gives Cancel, which ends the whole open and not just this one file.
                const int answer = ask(OmbrelMessageBox::Warning, w, QStringLiteral("Open Packaged Solution"), QString(),
                                       destination + QStringLiteral(" exists and is dated later than package file - overwrite?"),
                                       OmbrelDialog::No | OmbrelDialog::Default, OmbrelDialog::Yes,
                                       OmbrelDialog::Cancel | OmbrelDialog::Escape);
                return answer == OmbrelDialog::Yes ? PackagedSolution::Answer::Yes
                    : answer == OmbrelDialog::No   ? PackagedSolution::Answer::No
                                                   : PackagedSolution::Answer::Cancel;
            });
        if (unpacked.cancelled)
            return false;
        if (!unpacked.error.isEmpty()) {
            ask(OmbrelMessageBox::Critical, w, QStringLiteral("Open Packaged Solution"), QStringLiteral("Cannot unpack solution"),
                unpacked.error, OmbrelDialog::Ok | OmbrelDialog::Default);
            return false;
        }
        // Refused members are only reported; the open goes on with what was unpacked.
        if (!unpacked.refused.isEmpty())
            ask(OmbrelMessageBox::Warning, w, QStringLiteral("Open Packaged Solution"),
                QStringLiteral("Files not unpacked"),
                QStringLiteral("These members of %1 were not unpacked:\n\n").arg(path) + unpacked.refused.join(QLatin1Char('\n')),
                OmbrelDialog::Ok | OmbrelDialog::Default);
        // A single solution file is opened without asking. With none or several in the directory,
        // the user chooses.
        const QStringList solutions = PackagedSolution::solutionFilesIn(directory);
        if (solutions.size() == 1)
            path = QDir(directory).filePath(solutions.first());
        else
            path = prompts()->openFileName(w, QStringLiteral("Open Solution"), directory,
                                           QStringLiteral("Solution Files (*.wzp)"));
        // A cancel in the chooser ends the open quietly.
        if (path.isEmpty())
            return false;
    }
    // The open solution is closed only after the questions about a package are answered, so a
    // cancel up to here leaves it as it was.
    if (projectSystem->haveSolution())
        closeSolution(w);
    FileNotFoundHandler notFound(w);
    TemplateHandler templates(w, prompts());
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Taken and dropped: a note left by an earlier load must not be mistaken for a result of this
    // one.
    w->takeMissingSolutionFile();
    try {
        projectSystem->loadSolution(absolute, &notFound, &templates);
    } catch (const SolutionLoadError &error) {
        // A file the window now holds brings no message, because the opener gets it and loads
        // again. Other errors are shown here.
        if (!notFound.handOver(error))
            showLoadError(w, path, error, true);
        return false;
    }
    w->showSolution(projectSystem->solutionElement());
    w->refresh();
    return true;
}

// True means the caller may go on. That is so after a save, and also after a failed one if the
// user chose Ignore; false stands for no open solution or a failure that was not ignored.
bool ExplorerCommands::saveSolution(ProjectWindow *w)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return false;
    SaveErrorHandler handler(w, this);
    try {
        projectSystem->save(&handler);
    } catch (const SolutionSaveError &error) {
        const QString file = error.solution ? error.solution->path().osPathQString() : QString();
        emit w->message(QStringLiteral("Can't open %1 for writing").arg(file));
        return handler.ignore;
    }
    emit w->message(QStringLiteral("%1 saved").arg(projectSystem->solutionFilePath().fileName()));
    return true;
}

void ExplorerCommands::saveProjectFileAs(ProjectWindow *w, ProjectItem *node)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return;
    ProjectElement *solution = node && node->element() ? projectSystem->solutionContaining(node->element())
                                                        : projectSystem->solutionElement();
    if (!solution)
        return;
    QString name = prompts()->saveFileName(w, QStringLiteral("Save Solution As"), solution->path().dirPath(true),
                                           QStringLiteral("Solution Files (*.wzp)"));
    if (name.isEmpty())
        return;
    // The name demo becomes demo.wzp, whereas demo.wzp stays as it is.
    if (!name.endsWith(QLatin1String(".wzp")))
        name += QStringLiteral(".wzp");
    const QFileInfo existing(name);
    // A write-protected file of that name is removed first, so that it does not stand in the way
    // of the new one.
    if (existing.exists() && !existing.isWritable())
        QTx::removeFile(name);
    // Written while the present solution is still open, so a failure leaves the user where they
    // were.
    if (!projectSystem->saveProjectFile(solution, name)) {
        emit w->message(QStringLiteral("Can't open %1 for writing").arg(name));
        return;
    }
    // Kept by name, since closing the solution destroys the rows and resets the active project. It
    // is set again once the new file has loaded.
    const QString active = w->activeProject();
    closeSolution(w);
    QString reopened = name;
    if (!openSolution(w, reopened))
        return;
    w->setActiveProject(active);
    projectExplorerHost()->solutionVisited(name);
}

void ExplorerCommands::importSolution(ProjectWindow *w, ProjectItem *node)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return;
    ProjectElement *solution = node && node->element() ? projectSystem->solutionContaining(node->element())
                                                        : projectSystem->solutionElement();
    if (!solution)
        solution = projectSystem->solutionElement();
    // The configured solution directory is only the fallback; a solution shown in the tree
    // proposes its own folder.
    QString start = environment && environment->solutionDirectory ? environment->solutionDirectory->toString() : QString();
    if (solution->item())
        start = solution->path().dirPath(true);
    const QString file = prompts()->openFileName(w, QStringLiteral("Insert Link To Existing Solution"), start,
                                                 QStringLiteral("Solution Files (*.wzp)"));
    if (file.isEmpty())
        return;
    // handOver() is not called for a link, so a file noted as missing is reported like other load
    // errors. The open solution stays as it is, and the link makes no undo entry.
    FileNotFoundHandler notFound(w);
    ProjectElement *imported = nullptr;
    try {
        imported = projectSystem->importSolution(solution, QFileInfo(file).absoluteFilePath(), &notFound);
    } catch (const SolutionLoadError &error) {
        showLoadError(w, file, error, false);
        return;
    }
    if (ProjectItem *parent = solution->item())
        w->load(imported, parent);
    w->invalidateFileCounts();
    w->refresh();
}

void ExplorerCommands::packageSolution(ProjectWindow *w, ProjectItem *node)
{
    if (!projectSystem || !projectSystem->haveSolution())
        return;
    ProjectElement *solution = node && node->element() ? projectSystem->solutionContaining(node->element())
                                                        : projectSystem->solutionElement();
    if (!solution)
        return;
    const QFileInfo own(solution->path().osPathQString());
    // completeBaseName() drops only the last extension, so C:/work/demo.v2.wzp proposes
    // C:/work/demo.v2.wzr.
    const QString proposal = own.absolutePath() + QLatin1Char('/') + own.completeBaseName() + QStringLiteral(".wzr");
    const QString name = prompts()->saveFileName(w, QStringLiteral("Package Solution As"), proposal,
                                                 QStringLiteral("Packaged Solution Files (*.wzr)"));
    if (name.isEmpty())
        return;
    const ProjectSystem::PackageResult result = projectSystem->packageSolution(solution, name, QString());
    if (!result.ok) {
        ask(OmbrelMessageBox::Warning, w, branding(), QStringLiteral("Cannot package solution"), result.error,
            OmbrelDialog::Ok | OmbrelDialog::Default);
        return;
    }
    // The package has been written at this point; files that could not be read are listed so the
    // user knows they are not in it.
    if (!result.skipped.isEmpty())
        ask(OmbrelMessageBox::Warning, w, branding(), QStringLiteral("Files not packaged"),
            QStringLiteral("These files could not be read and are not in %1:\n\n").arg(name)
                + result.skipped.join(QLatin1Char('\n')),
            OmbrelDialog::Ok | OmbrelDialog::Default);
    emit w->message(QStringLiteral("%1 saved").arg(QFileInfo(name).fileName()));
}

void ExplorerCommands::showProperties(ProjectWindow *w, ProjectItem *node, const QString &configuration,
                                      const QString &property)
{
    if (!propertiesWindow() || !node)
        return;
    // Binding happens once for a given properties window and again when another one takes its
    // place.
    if (m_boundPropertiesWindow != propertiesWindow()) {
        m_boundPropertiesWindow = propertiesWindow();
        propertiesWindow()->bindProjectWindow(w, &m_propertyOperations);
        // The host is looked up when a file is opened and not captured here, so the callback does
        // not hold on to an old one.
        m_propertyOperations.openFile = [](const QString &path) {
            if (ProjectExplorerHost *host = projectExplorerHost())
                host->openFile(path, QString());
        };
    }
    // The window receives a pointer to a member of this object, so this object has to outlive the
    // window's use of it.
    propertiesWindow()->setProjectProperties(node, configuration, property, &m_propertyOperations);
}

void ExplorerCommands::clearProperties(ProjectWindow *)
{
    if (propertiesWindow())
        propertiesWindow()->clearProjectProperties();
}

// The order matters. The properties pane lets go of its node first, then the rows go before the
// model, because a row's destructor reads its element. Detached rows are not part of the tree and
// are freed separately, after which the undo lists that name them are cleared.
void ExplorerCommands::closeSolution(ProjectWindow *w)
{
    clearProperties(w);
    w->clearTree();
    if (projectSystem)
        projectSystem->closeSolution();
    if (w->sourceControlOpen())
        w->setSourceControlLogin(w->sourceControlLogin(), false);
    // The cast picks the overload that takes a row; another one takes a project name.
    w->setActiveProject(static_cast<ProjectItem *>(nullptr));
    destroyDetached();
    m_undo.clear();
    m_redo.clear();
    delete m_clipboard;
    // Set to null because copy() deletes the old content and paste() tests the pointer.
    m_clipboard = nullptr;
    m_opened.clear();
}

void ExplorerCommands::editProjectFileAsText(ProjectWindow *w, ProjectItem *node)
{
    if (!node || !node->element() || !projectSystem)
        return;
    // The text editor shows the file on disk, so the tree's changes are saved first. A failed save
    // that was not ignored ends the command.
    if (!saveSolution(w))
        return;
    ProjectElement *element = node->element();
    // A solution or a file opens as itself. Projects and folders have no file of their own here,
    // so the solution file that contains them is opened.
    if (!element->isSolution() && !element->isFile())
        element = projectSystem->solutionContaining(element);
    if (!element)
        return;
    element->checkDoFileStuff();
    projectExplorerHost()->openTextFile(element->path().osPathQString(), -1, -1);
}

void ExplorerCommands::addSourceCodeControlActions(ProjectWindow *w, ProjectItem *node, OmbrelPopupMenu *menu, bool asSubmenu)
{
    w->sourceControl()->addSourceCodeControlActions(node, menu, asSubmenu);
}

// The plain existence of the interface object answers the question; whether anyone is logged in
// plays no part.
bool ExplorerCommands::hasSourceControlProvider() const
{
    return sccsif != nullptr;
}

bool ExplorerCommands::sourceControlCheckOutSupported() const
{
    return sccsif && sccsif->checkOutSupported();
}

QString ExplorerCommands::sourceControlProvider() const
{
    // The system object and its current provider may both be absent; the name is a null string
    // then.
    const SourceCodeControlProviderEntry *entry = sourceCodeControlSystem ? sourceCodeControlSystem->currentProvider() : nullptr;
    return entry ? entry->name : QString();
}

bool ExplorerCommands::sourceControlLogin(ProjectWindow *w, const QString &user, const QString &password,
                                          const QString &database)
{
    // The window's own source control object does the work for this and the other source control
    // commands that take a window; nothing about the login is kept here.
    return w->sourceControl()->loginWith(user, password, database);
}

void ExplorerCommands::showSourceControlLoginDialog(ProjectWindow *w)
{
    w->sourceControl()->openSourceCodeControlSystem();
}
