// The source browser's symbol tree: the namespaces, classes, structs, functions and variables of
// a symbol database as rows, grouped by one of five groupings.
#pragma once

#include "ide/navigation/SourceBrowserDatabase.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QSet>

// The row of one symbol entry; it references the entry, which the database owns.
class SourceBrowserListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 0x30;

    SourceBrowserListViewItem(SourceBrowserObject *entry, QTreeWidgetItem *parent);
    SourceBrowserListViewItem(SourceBrowserObject *entry, QTreeWidget *view);

    SourceBrowserObject *item() const { return entry; }
    // Column 0: the entry's text form (asString(0)); other columns none.
    QVariant data(int column, int role) const override;
    // Symbol rows among themselves by their texts (locale-aware); after folder and plain rows.
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;
    static QPixmap *getPixmapFor(const SourceBrowserObject *entry);

private:
    SourceBrowserObject *entry;
};

// Folder rows ("Bases and Interfaces", "Functions", ...) and plain rows (base classes the
// database does not know). They sort before symbol rows.
class SourceBrowserFolderItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 0x31;

    SourceBrowserFolderItem(QTreeWidgetItem *parent, const QString &text, bool folder);
    SourceBrowserFolderItem(QTreeWidget *view, const QString &text, bool folder);

    bool isFolder() const { return folder; }
    // A folder shows a closed or an open folder by its state.
    QVariant data(int column, int role) const override;
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

private:
    bool folder;
};

class SourceBrowserListView : public OmbrelListView
{
    Q_OBJECT

public:
    // Append only.
    enum Grouping { GroupFunctions = 0, GroupClasses = 1, GroupFiles = 2, GroupVariables = 3, GroupByKind = 4 };

    SourceBrowserListView(SourceBrowserDatabase *database, QWidget *parent = nullptr, const char *name = nullptr);

    void clear() { OmbrelListView::clear(); }
    // Rebuilds the tree from the database. Rows point into the database: clear the view
    // before the database changes, reload after.
    void reload();
    // Nothing when unchanged; otherwise stores it and reloads, except for GroupFiles, whose
    // rows the window makes itself.
    void setGrouping(Grouping newGrouping);
    Grouping getGrouping() const { return grouping; }

    void addContainer(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addStruct(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addBases(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addClasses(const QList<SourceBrowserContainer *> &list, QTreeWidgetItem *parent);
    void addClasses(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addStructs(const QList<SourceBrowserContainer *> &list, QTreeWidgetItem *parent);
    void addStructs(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addMethods(const QList<SourceBrowserMethod *> &list, QTreeWidgetItem *parent);
    void addMethods(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addVariables(const QList<SourceBrowserVariable *> &list, QTreeWidgetItem *parent);
    void addVariables(SourceBrowserContainer *container, QTreeWidgetItem *parent);
    void addScopes(const QList<SourceBrowserContainer *> &list, QTreeWidgetItem *parent);
    SourceBrowserListViewItem *addItem(SourceBrowserObject *entry, QTreeWidgetItem *parent);
    // A plain row; needs a parent row (null: none is made).
    OmbrelListViewItem *addItem(const QString &text, QTreeWidgetItem *parent);
    // Open at the top level, closed below.
    SourceBrowserFolderItem *addFolder(const QString &text, QTreeWidgetItem *parent);

public slots:
    void goToDefinition();
    void goToDeclaration();

private:
    SourceBrowserDatabase *database;
    Grouping grouping = GroupFunctions;
    // The classes being expanded on the way down: a base leading back to one of them is shown
    // as a plain row instead of expanding again without end.
    QSet<const SourceBrowserContainer *> expanding;
};
