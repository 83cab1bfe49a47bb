// The project window's commands whose work belongs to the tree editing, the opening and running
// of items, solution files, dynamic folders and source control. The window's menu and slots call
// this interface; the defaults do nothing, so every entry is there and harmless until the
// implementations are installed.
#pragma once

#include <QString>

class OmbrelPopupMenu;
class ProjectElement;
class ProjectItem;
class ProjectWindow;

class ProjectWindowCommands
{
public:
    virtual ~ProjectWindowCommands() = default;

    // Opening and running items.
    virtual void open(ProjectWindow *, ProjectItem *) {}
    virtual void edit(ProjectWindow *, ProjectItem *) {}
    virtual void quickView(ProjectWindow *, ProjectItem *) {}
    virtual void run(ProjectWindow *, ProjectItem *) {}
    virtual void openInExplorer(ProjectWindow *, ProjectItem *) {}
    virtual void doubleClick(ProjectWindow *, ProjectItem *) {}
    virtual void setFlag(ProjectWindow *, ProjectItem *, const QString &) {}
    virtual void excludeFromBuild(ProjectWindow *, ProjectItem *, bool) {}
    virtual void copyFileLocally(ProjectWindow *, ProjectItem *) {}
    virtual void preprocess(ProjectWindow *, ProjectItem *) {}
    virtual void disassemble(ProjectWindow *, ProjectItem *) {}
    // Adds to the "Open With" submenu after the GUI definition's choices; nothing by default.
    virtual void populateOpenWith(ProjectWindow *, ProjectItem *, OmbrelPopupMenu *) {}

    // The properties window: the node's values for the configuration, with the row of the
    // property (a save name, or null) current; or nothing to show.
    virtual void showProperties(ProjectWindow *, ProjectItem *, const QString &, const QString &) {}
    virtual void clearProperties(ProjectWindow *) {}

    virtual void openAll(ProjectWindow *, ProjectItem *) {}
    virtual void openFileFromProperty(ProjectWindow *, ProjectItem *) {}
    virtual void runScript(ProjectWindow *, ProjectItem *) {}
    // After a clean: the build outputs and dependency nodes of the element and its following
    // siblings, with everything below them, go.
    virtual void cleanInformation(ProjectWindow *, ProjectElement *) {}

    // Solution files. openSolution sets the path to the unpacked solution file of a packaged
    // solution; false when nothing was opened.
    virtual bool openSolution(ProjectWindow *, QString &) { return false; }
    virtual bool saveSolution(ProjectWindow *) { return false; }
    virtual void closeSolution(ProjectWindow *) {}
    virtual void importSolution(ProjectWindow *, ProjectItem *) {}
    virtual void editProjectFileAsText(ProjectWindow *, ProjectItem *) {}
    virtual void saveProjectFileAs(ProjectWindow *, ProjectItem *) {}
    virtual void packageSolution(ProjectWindow *, ProjectItem *) {}

    // Dynamic folders.
    virtual void setDynamicFolder(ProjectWindow *, ProjectItem *) {}
    virtual void removeDynamicFolder(ProjectWindow *, ProjectItem *) {}
    virtual void reloadDynamicFolder(ProjectWindow *, ProjectItem *) {}

    // Tree editing.
    virtual void cut(ProjectWindow *, ProjectItem *) {}
    virtual void copy(ProjectWindow *, ProjectItem *) {}
    virtual void paste(ProjectWindow *, ProjectItem *) {}
    virtual void del(ProjectWindow *, ProjectItem *) {}
    virtual void rename(ProjectWindow *, ProjectItem *) {}
    virtual void undo(ProjectWindow *) {}
    virtual void redo(ProjectWindow *) {}
    virtual void newFolder(ProjectWindow *, ProjectItem *) {}
    // The folder node (an existing one of that name is reused) and the new file's node under a
    // project or folder node; null when nothing was made.
    virtual ProjectItem *createFolder(ProjectWindow *, ProjectItem *, const QString &, const QString &) { return nullptr; }
    virtual ProjectItem *addFile(ProjectWindow *, ProjectItem *, const QString &) { return nullptr; }
    // Takes back a file row addFile just made: the row, its element and its undo step go.
    virtual void withdrawAddedFile(ProjectWindow *, ProjectItem *) {}
    // Takes the node (and its element) out of the tree, undoably.
    virtual void removeSelectedItem(ProjectWindow *, ProjectItem *) {}
    // An in-place rename ended with the new text in column 0.
    virtual void itemRenamed(ProjectWindow *, ProjectItem *, const QString &) {}
    // The kind of the element on the node clipboard (-1 when it is empty), and the two lists.
    virtual int clipboardKind(const ProjectWindow *) const { return -1; }
    virtual bool undoAvailable(const ProjectWindow *) const { return false; }
    virtual bool redoAvailable(const ProjectWindow *) const { return false; }

    // Source control: the entries for a node (as a "Source Control" submenu and a separator when
    // asSubmenu is set); nothing while no provider is connected, which is the default.
    virtual void addSourceCodeControlActions(ProjectWindow *, ProjectItem *, OmbrelPopupMenu *, bool) {}
    // Logs in with a login read from the session; true when the provider accepted it. The
    // default has no provider and shows no dialog.
    virtual bool hasSourceControlProvider() const { return false; }
    virtual bool sourceControlCheckOutSupported() const { return false; }
    virtual QString sourceControlProvider() const { return QString(); }
    virtual bool sourceControlLogin(ProjectWindow *, const QString &, const QString &, const QString &) { return false; }
    virtual void showSourceControlLoginDialog(ProjectWindow *) {}
};
