// Browses the bound provider's repository: a tree of repository directories on the left and
// the files of the selected directory on the right. Listings are read through the provider
// only, once per directory, and kept for the dialog's life.
#pragma once

#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QDialog>
#include <QStringList>

class OmbrelListView;
class SourceCodeControlExplorer;
class SourceCodeControlSystemProviderInterface;

class SourceCodeControlExplorerDirectoryItem : public OmbrelListViewItem
{
public:
    // The root item shows the provider's root text; a child's path is its parent's + "/" + name.
    SourceCodeControlExplorerDirectoryItem(QTreeWidget *list, const QString &rootText, SourceCodeControlExplorer *explorer);
    SourceCodeControlExplorerDirectoryItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QString &name,
                                           SourceCodeControlExplorer *explorer);

    // Opening reads the sub-directories the first time; an empty directory loses its mark.
    void setOpen(bool open);
    void updatePixmap();

    QString path;
    bool filesLoaded = false;
    QStringList files;
    SourceCodeControlExplorer *explorer;
};

class SourceCodeControlExplorerFileItem : public OmbrelListViewItem
{
public:
    SourceCodeControlExplorerFileItem(QTreeWidget *list, QTreeWidgetItem *after, const QString &name);
};

class SourceCodeControlExplorer : public QDialog
{
    Q_OBJECT

public:
    SourceCodeControlExplorer(QWidget *parent, const QString &caption, SourceCodeControlSystemProviderInterface *provider);

    // The file list's current name; null when none.
    QString getSelectedFileName() const;
    // One element: the current directory's path, or a null string when none.
    QStringList getSelectedDirectoryName() const;
    void addDirectories(SourceCodeControlExplorerDirectoryItem *item);

    OmbrelListView *directoryList() const { return m_directories; }
    OmbrelListView *fileList() const { return m_files; }
    // The context-menu choice on a directory: 0 "New" (with the name), 1 "Refresh".
    void directoryCommand(SourceCodeControlExplorerDirectoryItem *item, int id, const QString &name);

private slots:
    void directorySelected(QTreeWidgetItem *item);
    void contextMenuRequested(const QPoint &point);

private:
    SourceCodeControlSystemProviderInterface *m_provider;
    OmbrelListView *m_directories;
    OmbrelListView *m_files;
};
