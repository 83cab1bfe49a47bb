// The disk explorer: a folder tree, the files of the current folder, a location box of the
// folders visited, back and forward history with drop-down menus, Up, a file filter menu and a
// toggle for the tree. "//" stands for the computer, whose children are the drives.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <utility>

class DropdownAction;
class FileTypes;
class OmbrelAction;
class OmbrelComboBox;
class OmbrelListView;
class OmbrelPopupMenu;
class OmbrelSplitter;
class Path;

class FileSystemItem : public OmbrelListViewItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 0x1110;
    FileSystemItem(QTreeWidget *view, const QFileInfo &info, bool foldersOnly);
    FileSystemItem(QTreeWidgetItem *parent, const QFileInfo &info, bool foldersOnly);
    // The computer: no file information.
    FileSystemItem(QTreeWidget *view, bool foldersOnly);

    void getInfo();
    const QFileInfo &info() const { return m_info; }
    bool isDir() const { return !m_isMyComputer && m_info.isDir(); }
    bool isFile() const { return !m_isMyComputer && m_info.isFile(); }
    bool isMyComputer() const { return m_isMyComputer; }
    bool foldersOnly() const { return m_foldersOnly; }
    QString prettyName() const { return m_prettyName; }
    // Folders before files in every column; names without case, sizes, modification times.
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;
    // Lists the subfolders on the first opening; a folder without any loses its expander.
    void setOpen(bool open);
    void setup();

private:
    QFileInfo m_info;
    QString m_prettyName;
    const QPixmap *m_pixmap = nullptr;
    bool m_foldersOnly;
    bool m_isMyComputer;
};

class DiskExplorerWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    DiskExplorerWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                       const QString &helpAnchor, Qt::WindowFlags flags = {});
    QString dockSite(const QString &) const override { return QStringLiteral("DockBottom"); }

    // Flags: 1 the file name alone, 2 abbreviated, 4 the file type's pixmap, 8 the platform's
    // file icon.
    static std::pair<QString, const QPixmap *> getFilePresentation(const QFileInfo &info, int flags,
                                                                   const QPixmap *defaultPixmap = nullptr);
    static const QPixmap *getFilePresentationPixmap(const QFileInfo &info, int flags,
                                                    const QPixmap *defaultPixmap = nullptr);
    static void populateDirectory(QTreeWidget *view, QTreeWidgetItem *parent, const QString &path, bool foldersOnly,
                                  const QStringList &patterns = {});

    // What the window needs of the main window: opening a file, and the file types.
    static std::function<void(const Path &)> openFileHandler;
    static FileTypes *fileTypes;

    OmbrelListView *folderTree() const { return m_folderTree; }
    OmbrelListView *fileList() const { return m_fileList; }
    OmbrelComboBox *locationBox() const { return m_locationBox; }
    OmbrelPopupMenu *filterMenu() const { return m_filterMenu; }
    OmbrelPopupMenu *backMenu() const { return m_backMenu; }
    OmbrelPopupMenu *forwardMenu() const { return m_forwardMenu; }
    const QStringList &backHistory() const { return m_backHistory; }
    const QStringList &forwardHistory() const { return m_forwardHistory; }
    const QStringList &locationPaths() const { return m_locationPaths; }
    QString currentPath() const { return m_current; }
    FileSystemItem *computerItem() const { return m_computerItem; }
    QAction *backAction() const;
    QAction *forwardAction() const;
    OmbrelAction *upAction() const { return m_up; }
    OmbrelAction *foldersAction() const { return m_folders; }
    // Navigates to a path (a change of folder goes into the back history).
    void forward(const QString &path);

public slots:
    void refresh();

private slots:
    void directorySelected(QTreeWidgetItem *item);
    void doubleClicked(QTreeWidgetItem *item);
    void volumeActivated(int index);
    void up();
    void showFolders(bool show);
    void filterSelected(int index);
    void forward();
    void back();
    void forwardMenuAboutToShow();
    void backMenuAboutToShow();
    void forwardMultiple(int index);
    void backMultiple(int index);

private:
    void setFolder(const QString &path);
    void refreshFileList();
    void syncFolders();
    void populate(OmbrelPopupMenu *menu, const QString &path);

    OmbrelListView *m_folderTree = nullptr;
    OmbrelListView *m_fileList = nullptr;
    OmbrelComboBox *m_locationBox = nullptr;
    QStringList m_locationPaths;
    QString m_current;
    OmbrelPopupMenu *m_filterMenu = nullptr;
    OmbrelPopupMenu *m_backMenu = nullptr;
    OmbrelPopupMenu *m_forwardMenu = nullptr;
    QStringList m_filterPatterns;
    QStringList m_filters;
    QStringList m_backHistory;
    QStringList m_forwardHistory;
    FileSystemItem *m_computerItem = nullptr;
    OmbrelSplitter *m_splitter = nullptr;
    DropdownAction *m_back = nullptr;
    DropdownAction *m_forward = nullptr;
    OmbrelAction *m_up = nullptr;
    DropdownAction *m_filter = nullptr;
    OmbrelAction *m_folders = nullptr;
    bool m_syncing = false;
};
