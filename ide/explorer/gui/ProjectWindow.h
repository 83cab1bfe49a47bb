// The project explorer: a dock window showing the open solution as a tree of ProjectItem rows
// with the active project in bold, build statistics and output nodes, the open nodes kept in the
// session, and a context menu built afresh for each node.
#pragma once

#include "ide/explorer/ProjectMenu.h"
#include "ide/explorer/ProjectSessionItem.h"
#include "project/SessionObject.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class Bookmark;
class ProjectItemDrag;
class QMimeData;
class OmbrelAction;
class Path;
class PropertyClass;
class OmbrelPopupMenu;
class ProjectElement;
class ProjectItem;
class ProjectWindow;
class ProjectWindowCommands;
class SourceControlCommands;

// The tree: expanding a row first lets the window bring the row's output nodes up to date.
class ProjectListView : public OmbrelListView
{
    Q_OBJECT

public:
    explicit ProjectListView(ProjectWindow *window);
    // The window's rules run first for a ProjectItem that opens, then the row opens.
    void setOpen(QTreeWidgetItem *item, bool open);
    ProjectWindow *projectWindow() const { return m_window; }
    // A new drag object for the current node (the caller owns it); null without one.
    ProjectItemDrag *dragObject();

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

private:
    ProjectWindow *m_window;
};

class ProjectWindow : public OmbrelDockWindow, public SessionObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCut READ canCut)
    Q_PROPERTY(bool canCopy READ canCopy)
    Q_PROPERTY(bool canPaste READ canPaste)
    Q_PROPERTY(bool canRename READ canRename)
    Q_PROPERTY(bool canDelete READ canDelete)
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)

public:
    ProjectWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                  const QString &helpAnchor, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ProjectWindow() override;

    ProjectListView *listView() const { return m_listView; }
    QString dockSite(const QString &perspective) const override;

    // The commands of the other parts of the window. The window owns its default, the
    // explorer's own commands; it does not own an installed implementation (null goes back to
    // the default).
    void setCommands(ProjectWindowCommands *commands);
    ProjectWindowCommands *commands() const;
    // The source-control commands of this window (made on first use, owned by the window).
    SourceControlCommands *sourceControl();

    // --- tree building ---
    // Nodes for the element and its following siblings (configurations skipped) and, below them,
    // their children; returns the last node of this level.
    ProjectItem *load(ProjectElement *first, ProjectItem *parent);
    // The whole tree for the project system's solution, sorted, with the solution node open.
    void showSolution(ProjectElement *solution);
    void addSolution(ProjectElement *solution);
    ProjectItem *addProject(ProjectElement *project);
    // Empties the tree and forgets the active project and the outputs.
    void clearTree();
    void projectPropertiesChanged(ProjectElement *element);
    // Forgets the kept file counts of the folders (after the tree changed).
    void invalidateFileCounts();
    int fileCount(ProjectElement *folder);

    // --- editing, files and solutions (carried out by the installed commands) ---
    ProjectItem *createFolder(ProjectItem *parent, const QString &name, const QString &filter);
    ProjectItem *addFile(ProjectItem *parent, const QString &path);
    // Takes back a file row addFile made (with its element and its undo step).
    void withdrawAddedFile(ProjectItem *node);
    // Loads the solution (a packaged one is unpacked first and the path set to its solution
    // file); false when nothing was opened.
    bool openSolution(QString &path);
    bool saveSolution();
    void closeSolution();
    void cleanInformation(ProjectElement *element);
    ProjectItem *getTopProjectItem() const;
    // Saves what the node shows before it is compared or merged: a modified solution's file, or
    // the modified editor of a file; true when nothing needed saving or the save worked.
    bool saveProjectItem(ProjectItem *node);
    // Dropped nodes are not taken: nothing in the tree accepts a drop.
    void drop(ProjectItem *, const QMimeData *) {}

    // --- lookup and selection ---
    ProjectItem *selectedItem() const;
    ProjectItem *selectedItemOrProperty() const;
    ProjectElement *selectedElement() const;
    ProjectItem *findNode(ProjectElement *element) const;
    ProjectItem *findNode(ProjectItem *start, ProjectNode::ItemTag tag) const;
    ProjectItem *findNode(ProjectItem *start, const QStringList &names, int depth) const;
    ProjectItem *selectNode(ProjectElement *element);
    int countFiles(ProjectItem *node) const;

    // The file node of the solution's file element with that absolute path becomes current (and,
    // with "Sync Editor", is scrolled into view); null when the solution has no such file.
    ProjectItem *selectNode(const Path &path);

    // The search box: every file of the solution whose file name holds the text (ignoring case)
    // is reported as visited, channel "Projects".
    void spotlightFind(const QString &text, const std::function<void(const Bookmark &)> &visited);
    void spotlightTraversal(ProjectElement *first, const QString &text,
                            const std::function<void(const Bookmark &)> &visited);

    // The read-only classes of the source-control values of a file, page "Source Control", made once.
    struct SourceControlClasses
    {
        PropertyClass *status, *providerStatus, *checkedOut, *oldVersion, *different, *filePath, *localRevision,
            *remoteRevision;
    };
    static const SourceControlClasses &sourceControlClasses();

    // --- active project and configuration ---
    void setActiveProject(ProjectItem *node);
    void setActiveProject(const QString &name);
    void setActiveProject(ProjectElement *element);
    QString activeProject() const;
    ProjectItem *getActiveProjectItem() const { return m_activeProjectItem; }
    ProjectElement *getActiveProjectElement() const;
    void setActiveConfiguration(const QString &name);
    QString activeConfiguration() const { return m_activeConfiguration; }

    // --- build marks ---
    void beginBuild(ProjectElement *element);
    void endBuild(ProjectElement *element);
    void updateBuildStatii(ProjectElement *first);
    void setOutputFiles(ProjectElement *element, const QStringList &files);
    void archiveStatistics();
    void refreshOutputs(ProjectItem *node);
    void aboutToOpen(ProjectItem *node);

    // --- session ---
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;
    // The open solution, project and folder nodes from the node down, in tree order.
    void saveNodeSession(ProjectItem *node, QDomDocument &document, QDomElement &element, const QString &prefix);
    bool sourceControlOpen() const { return m_sccOpen; }
    const SourceCodeControlLogin &sourceControlLogin() const { return m_login; }
    void setSourceControlLogin(const SourceCodeControlLogin &login, bool open);
    // A solution file a load found missing below the source-control root while an open from
    // source control gets such files (setGettingMissingFiles): the load stops there without its
    // box, and the opener gets the file from the repository and loads again. relative is the
    // path below the local root; importedBy and importLine name the <import> that asked for it
    // (empty and 0 for the solution's own file).
    struct MissingSolutionFile
    {
        QString path;
        QString relative;
        QString importedBy;
        int importLine = 0;
    };
    void setGettingMissingFiles(bool on) { m_gettingMissing = on; }
    bool gettingMissingFiles() const { return m_gettingMissing && m_sccOpen; }
    void setMissingSolutionFile(const MissingSolutionFile &missing) { m_missing = missing; }
    // The file the last load stopped at (path empty: none), forgotten here.
    MissingSolutionFile takeMissingSolutionFile() { return std::exchange(m_missing, MissingSolutionFile()); }

    // --- context menu ---
    // The facts the menu plan depends on, for a node.
    MenuFacts menuFacts(ProjectItem *node) const;
    // The menu the context menu would show for the node (column 3: the source-control entries);
    // null when nothing is shown.
    std::unique_ptr<OmbrelPopupMenu> buildContextMenu(ProjectItem *node, int column);
    // The product's entries; the base returns the menu it was given.
    virtual OmbrelPopupMenu *installSpecificContextMenu(OmbrelPopupMenu *menu, ProjectItem *node,
                                                        const QString &configuration);
    // The facts the command queries read.
    SelectionFacts selectionFacts() const;

    OmbrelAction *excludeFromBuildAction() const { return m_excludeAction; }
    OmbrelPopupMenu *buildMenu() const { return m_buildMenu; }
    QAction *newFolderAction() const { return m_newFolderAction; }
    QAction *buildAction() const { return m_buildAction; }
    // The four tool actions: next and previous property, collapse to projects and to folders.
    const QList<OmbrelAction *> &toolActions() const { return m_toolActions; }

public slots:
    bool newFolderAvailable();
    bool newClassAvailable();
    bool newPackageAvailable();
    bool canUndo() const;
    bool canRedo() const;
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;
    bool canRename() const;
    bool canDelete() const;
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void rename();
    void del();
    void remove() { del(); }
    void removeSelectedItem();
    void importSolution();
    void runScript();
    void setActiveProject();
    void refresh();
    void collapseToProjects();
    void collapseToFolders();
    void nextProperty();
    void previousProperty();
    // The Tools > Source Control commands of the main window's table, on the current node.
    void openSourceCodeControlSystem();
    void closeSourceCodeControlSystem();
    void refreshSourceCodeControlStatus();
    void getLatest();
    void checkOut();
    void checkInTo();
    void undoCheckOut();
    void addToSourceControl();
    void getLatestRecursive();
    void checkOutRecursive();
    void checkInToRecursive();
    void undoCheckOutRecursive();
    void addToSourceControlRecursive();
    void showDifferences();
    void merge();
    void showSourceCodeControlExplorer();

signals:
    void message(const QString &text);
    void warning(const QString &text);
    void progress(int step, int steps, const char *task, const char *units);
    // The active project changed (null: none).
    void activeProjectChanged(ProjectElement *project);
    // A status-bar text ("No more properties").
    void statusMessage(const QString &text);

protected slots:
    void excludeFromBuild(bool enable);
    void newFolderClicked();
    void open();
    void openFileFromProperty();
    void openAll();
    void quickView();
    void doubleClick();
    void disassemble();
    void preprocess();
    void edit();
    void run();
    void setFlag(const QString &flag);
    void openInExplorer();
    void copyFileLocally();
    void currentChanged(QTreeWidgetItem *item);
    void contextMenuRequested(QTreeWidgetItem *item, const QPoint &point, int column);
    void itemRenamed(QTreeWidgetItem *item, int column);
    void editProjectFileAsText();
    void saveProjectFileAs();
    void packageSolution();
    void settingChanged(const QString &key);
    void setDynamicFolder();
    void removeDynamicFolder();
    void reloadDynamicFolder();

protected:
    // Return opens the current node, Space shows it in the quick view.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redoBuildMarks();
    void fillMenu(OmbrelPopupMenu *&menu, const QList<MenuEntry> &plan, ProjectItem *node);
    void runSlot(const QString &name);
    QList<ProjectItem *> nodesInOrder() const;
    ProjectItem *firstProjectNode() const;
    void applyColumns(const QString &key);

    ProjectListView *m_listView = nullptr;
    ProjectItem *m_activeProjectItem = nullptr;
    QString m_activeConfiguration = QStringLiteral("Common");
    ProjectWindowCommands *m_commands = nullptr;
    std::unique_ptr<ProjectWindowCommands> m_defaultCommands;
    OmbrelAction *m_excludeAction = nullptr;
    OmbrelPopupMenu *m_buildMenu = nullptr;
    QAction *m_newFolderAction = nullptr;
    QAction *m_buildAction = nullptr;
    QHash<QString, OmbrelAction *> m_windowActions;
    QList<OmbrelAction *> m_toolActions;
    QMap<ProjectElement *, QStringList> m_outputFiles;
    mutable QHash<const ProjectElement *, int> m_fileCounts;
    bool m_sccOpen = false;
    SourceControlCommands *m_sourceControl = nullptr;
    SourceCodeControlLogin m_login;
    bool m_gettingMissing = false;
    MissingSolutionFile m_missing;
    QPointer<OmbrelPopupMenu> m_openMenu;
};

// The program's project window; null until the main window makes it.
extern ProjectWindow *projectWindow;
