// Browses the bound provider's repository: a tree of repository directories on the left and
// the files of the selected directory on the right. Listings are read through the provider
// only, once per directory, and kept for the dialog's life.
#pragma once

#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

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
    bool directoriesLoaded = false;
    bool openWhenRead = false;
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
    ~SourceCodeControlExplorer() override;

    // The file list's current name; null when none.
    QString getSelectedFileName() const;
    // One element: the current directory's path, or a null string when none.
    QStringList getSelectedDirectoryName() const;
    // Reads the directory's sub-directories (by a source-control command when the host runs
    // one; the tree shows them once it ends) and opens it.
    void addDirectories(SourceCodeControlExplorerDirectoryItem *item, bool open = true);

    OmbrelListView *directoryList() const { return m_directories; }
    OmbrelListView *fileList() const { return m_files; }
    // The context-menu choice on a directory: 0 "New" (with the name), 1 "Refresh".
    void directoryCommand(SourceCodeControlExplorerDirectoryItem *item, int id, const QString &name);

private slots:
    void directorySelected(QTreeWidgetItem *item);
    void contextMenuRequested(const QPoint &point);

private:
    // Runs the provider's listing as a command of the host (or here, without one) and `done`
    // here; one after the other.
    void read(std::function<void()> work, std::function<void()> done);
    SourceCodeControlExplorerDirectoryItem *directoryAt(const QString &path) const;
    void showFiles(SourceCodeControlExplorerDirectoryItem *item);

    SourceCodeControlSystemProviderInterface *m_provider;
    bool m_reading = false;
    QList<std::function<void()>> m_waiting;
    OmbrelListView *m_directories;
    OmbrelListView *m_files;
};
