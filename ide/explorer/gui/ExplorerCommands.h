// The project window's commands on the tree and its files: new folder, add file, rename,
// remove, cut, copy, paste with undo and redo; opening, quick view, running, excluding and
// flagging files and copying them into the project; dynamic folders; and the solution files
// (open, packaged solutions included, save, save as, link, package, close).
#pragma once

#include "ide/explorer/ProjectPropertyOperations.h"

#include <QPointer>

#include "ide/explorer/gui/ProjectWindowCommands.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class Path;
class ProjectElement;
class ProjectTemplates;
class PropertyValue;
class QTreeWidgetItem;
class QWidget;
struct SolutionLoadError;

// One undoable change of the tree: kind 0 removed, 1 added, 2 renamed. For a rename `parent`
// is the renamed node and `name` the name to restore. `predecessor` is the element that stood
// before the node's element when it was taken out, so that putting it back restores the file
// as it was.
struct ProjectUndoRedoItem
{
    enum Kind { Removed = 0, Added = 1, Renamed = 2 };
    ProjectItem *parent = nullptr;
    ProjectItem *item = nullptr;
    QString name; // Renamed: the stored name to go back to; null when there was none
    int kind = Removed;
    ProjectElement *predecessor = nullptr;
};

// The choosers and dialogs the commands show; tests put their own answers in.
class ExplorerPrompts
{
public:
    virtual ~ExplorerPrompts() = default;
    // Empty when cancelled.
    virtual QString existingDirectory(QWidget *parent, const QString &caption, const QString &start);
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filter);
    // The dynamic-folder dialog over the values; false on Cancel.
    virtual bool dynamicFolder(QWidget *parent, QString &directory, QString &filter, bool &recurse);
    // The template chooser for the project, starting with `name` as the filter; on OK `name`
    // is the chosen template's name and forAll the "use for all" box. False on Cancel.
    virtual bool chooseTemplate(QWidget *parent, ProjectTemplates *templates, const QString &project, QString &name,
                                bool &forAll);
    virtual void quickView(QWidget *parent, const Path &path);
    // The property's dialog editor; true with the new text when the user changed it.
    virtual bool editProperty(PropertyValue *value, QString &text);
};

class ExplorerCommands : public ProjectWindowCommands
{
public:
    ExplorerCommands();
    ~ExplorerCommands() override;

    // Replaces the choosers (null restores the standard ones); the caller keeps them alive.
    void setPrompts(ExplorerPrompts *prompts);
    ExplorerPrompts *prompts() const;

    // --- tree editing ---
    void newFolder(ProjectWindow *w, ProjectItem *node) override;
    ProjectItem *createFolder(ProjectWindow *w, ProjectItem *parent, const QString &name, const QString &filter) override;
    ProjectItem *addFile(ProjectWindow *w, ProjectItem *parent, const QString &path) override;
    void withdrawAddedFile(ProjectWindow *w, ProjectItem *node) override;
    void itemRenamed(ProjectWindow *w, ProjectItem *node, const QString &text) override;
    void del(ProjectWindow *w, ProjectItem *node) override;
    void removeSelectedItem(ProjectWindow *w, ProjectItem *node) override;
    void cut(ProjectWindow *w, ProjectItem *node) override;
    void copy(ProjectWindow *w, ProjectItem *node) override;
    void paste(ProjectWindow *w, ProjectItem *node) override;
    void undo(ProjectWindow *w) override;
    void redo(ProjectWindow *w) override;
    int clipboardKind(const ProjectWindow *) const override;
    bool undoAvailable(const ProjectWindow *) const override { return !m_undo.isEmpty(); }
    bool redoAvailable(const ProjectWindow *) const override { return !m_redo.isEmpty(); }

    const QList<ProjectUndoRedoItem> &undoList() const { return m_undo; }
    const QList<ProjectUndoRedoItem> &redoList() const { return m_redo; }
    ProjectElement *clipboard() const { return m_clipboard; }
    bool isDetached(ProjectItem *node) const { return m_detached.contains(node); }
    // True when target is node or lies anywhere below it.
    static bool matchItemOrSubItem(ProjectItem *node, ProjectItem *target);
    // The first child of the element's node whose column-0 text is the name.
    static ProjectItem *findNamedFolder(ProjectElement *element, const QString &name);
    // Deletes the output and dependency file nodes right under the element's node and its
    // "Dependencies" folder.
    static void removeDependencies(ProjectElement *element);

    // --- opening and running items ---
    void open(ProjectWindow *w, ProjectItem *node) override;
    void openAll(ProjectWindow *w, ProjectItem *node) override;
    void openRecursive(ProjectWindow *w, ProjectItem *first);
    void doubleClick(ProjectWindow *w, ProjectItem *node) override;
    void quickView(ProjectWindow *w, ProjectItem *node) override;
    void edit(ProjectWindow *w, ProjectItem *node) override;
    void run(ProjectWindow *w, ProjectItem *node) override;
    void runScript(ProjectWindow *w, ProjectItem *node) override { run(w, node); }
    void openInExplorer(ProjectWindow *w, ProjectItem *node) override;
    void disassemble(ProjectWindow *w, ProjectItem *node) override;
    void preprocess(ProjectWindow *w, ProjectItem *node) override;
    void excludeFromBuild(ProjectWindow *w, ProjectItem *node, bool on) override;
    void setFlag(ProjectWindow *w, ProjectItem *node, const QString &flag) override;
    void copyFileLocally(ProjectWindow *w, ProjectItem *node) override;
    void openFileFromProperty(ProjectWindow *w, ProjectItem *node) override;
    void cleanInformation(ProjectWindow *w, ProjectElement *first) override;
    // The opened nodes, most recent first.
    const QList<ProjectItem *> &opened() const { return m_opened; }
    void pushOpened(ProjectItem *node);
    void removeOpened(ProjectItem *node);

    // --- source control (the bound provider through sccsif) ---
    void addSourceCodeControlActions(ProjectWindow *w, ProjectItem *node, OmbrelPopupMenu *menu, bool asSubmenu) override;
    bool hasSourceControlProvider() const override;
    bool sourceControlCheckOutSupported() const override;
    QString sourceControlProvider() const override;
    bool sourceControlLogin(ProjectWindow *w, const QString &user, const QString &password, const QString &database) override;
    void showSourceControlLoginDialog(ProjectWindow *w) override;

    // --- dynamic folders ---
    void setDynamicFolder(ProjectWindow *w, ProjectItem *node) override;
    void removeDynamicFolder(ProjectWindow *w, ProjectItem *node) override;
    void reloadDynamicFolder(ProjectWindow *w, ProjectItem *node) override;
    void updateDynamicFolder(ProjectWindow *w, ProjectItem *node, const QString &directory, const QString &filter,
                             bool recurse);

    // --- solution files ---
    bool openSolution(ProjectWindow *w, QString &path) override;
    bool saveSolution(ProjectWindow *w) override;
    void saveProjectFileAs(ProjectWindow *w, ProjectItem *node) override;
    void importSolution(ProjectWindow *w, ProjectItem *node) override;
    void packageSolution(ProjectWindow *w, ProjectItem *node) override;
    void closeSolution(ProjectWindow *w) override;
    void editProjectFileAsText(ProjectWindow *w, ProjectItem *node) override;

    // --- the properties window ---
    // The node's properties for the configuration (empty: the selector's or "Common") in the
    // properties window, the named property selected; edits there go back to the tree.
    void showProperties(ProjectWindow *w, ProjectItem *node, const QString &configuration,
                        const QString &property) override;
    void clearProperties(ProjectWindow *w) override;
    ProjectPropertyOperations &propertyOperations() { return m_propertyOperations; }

    // Source control's part in saving; without a provider nothing is checked out.
    virtual bool checkOutForSave(ProjectWindow *, ProjectItem *) { return false; }

private:
    ProjectItem *makeNode(ProjectWindow *w, ProjectItem *parent, ProjectElement *element);
    // One undo (undoing) or redo step.
    void step(ProjectWindow *w, bool undoing);
    void detach(ProjectItem *node);
    void attach(ProjectItem *parent, ProjectItem *node);
    // Entries and opened nodes that refer to the subtree are forgotten before it is deleted.
    void forgetSubtree(ProjectItem *node);
    void pruneEmptyAncestors(ProjectWindow *w, QTreeWidgetItem *from);
    void showLoadError(ProjectWindow *w, const QString &path, const SolutionLoadError &error, bool critical);
    void destroyDetached();

    QList<ProjectUndoRedoItem> m_undo;
    QList<ProjectUndoRedoItem> m_redo;
    QSet<ProjectItem *> m_detached;
    QList<ProjectItem *> m_detachedOrder;
    ProjectElement *m_clipboard = nullptr;
    QList<ProjectItem *> m_opened;
    ExplorerPrompts *m_prompts = nullptr;
    std::unique_ptr<ExplorerPrompts> m_standardPrompts;
    ProjectPropertyOperations m_propertyOperations;
    // The properties window the operations were bound to (bound once per window).
    QPointer<QObject> m_boundPropertiesWindow;
};
