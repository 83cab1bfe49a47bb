// The package manager's list: one row per known package with the action planned for it, the
// click cycle and menu commands that plan actions, the cascades along the dependency links,
// and the filters by text, status and the legacy mark. Nothing here changes a package.
#pragma once

#include "ide/packages/PackageSystemPackageInfo.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <vector>

class PackageManagerListViewItem : public OmbrelListViewItem
{
public:
    // Stored in no file; the order is the order of the action texts.
    enum Action { NoAction = 0, Install = 1, DownloadOnly = 2, Remove = 3, Reinstall = 4, Update = 5 };
    enum RunFlag : unsigned { RunDownload = 1, RunRemove = 2, RunInstall = 4 };

    PackageManagerListViewItem(QTreeWidget *view, const PackageSystemPackageInfo *package);

    static QString actionString(Action action);
    QString actionString() const { return actionString(action); }
    void setAction(Action next);
    bool installed() const;

    const PackageSystemPackageInfo *package;
    Action action = NoAction;
    Action previousAction = NoAction;
    unsigned runFlags = 0;
    QString error;
    int progress = 0;
};

class PackageManagerListView : public OmbrelListView
{
    Q_OBJECT

public:
    using Items = std::vector<PackageManagerListViewItem *>;

    explicit PackageManagerListView(QWidget *parent = nullptr);

    void setSingleAction(PackageManagerListViewItem::Action action) { m_singleAction = action; }
    PackageManagerListViewItem::Action singleAction() const { return m_singleAction; }

    void install(const Items &items);
    void update(const Items &items);
    void remove(const Items &items);
    void reinstall(const Items &items);
    void download(const Items &items);
    void cancel(const Items &items);
    void install(PackageManagerListViewItem *item) { install(Items{item}); }
    void update(PackageManagerListViewItem *item) { update(Items{item}); }
    void remove(PackageManagerListViewItem *item) { remove(Items{item}); }
    void reinstall(PackageManagerListViewItem *item) { reinstall(Items{item}); }
    void download(PackageManagerListViewItem *item) { download(Items{item}); }
    void cancel(PackageManagerListViewItem *item) { cancel(Items{item}); }

    // One step of the click cycle.
    void nextAction(PackageManagerListViewItem *item);
    void applyFilter(bool ensureItemSelected);

    // In list (shown) order.
    Items selectedItems() const;
    Items allItems() const;
    Items allVisibleItems() const;
    bool itemsVisible() const;
    PackageManagerListViewItem *selectedPackage() const;
    PackageManagerListViewItem *packageNamed(const QString &name) const;
    bool actionListIsEmpty() const;
    void installMissingPackages();

    // The context menu with the entries the selection allows (tests read it; the view opens it).
    QMenu *makeContextMenu();

public slots:
    void filterStringChanged(const QString &filterString);
    void setStatusFilter(PackageSystemPackageInfo::PackageStatus status);
    void clearStatusFilter();
    bool statusFilterEnabled() const { return m_statusFilterEnabled; }
    PackageSystemPackageInfo::PackageStatus statusFilter() const { return m_statusFilter; }
    void setShowLegacyPackages(bool show);
    bool showLegacyPackages() const { return m_showLegacyPackages; }
    void refresh() { refresh(true); }
    void refresh(bool ensureItemSelected);

signals:
    void actionsChanged();

protected slots:
    void mouseButtonClicked(int button, QTreeWidgetItem *item, const QPoint &point, int column);
    void doubleClicked(QTreeWidgetItem *item, const QPoint &point, int column);
    void installSelected() { install(selectedItems()); }
    void removeSelected() { remove(selectedItems()); }
    void reinstallSelected() { reinstall(selectedItems()); }
    void updateSelected() { update(selectedItems()); }
    void cancelSelected() { cancel(selectedItems()); }
    void manualInstall();
    void selectAllItems() { selectAll(); }
    void refreshPackageList();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PackageManagerListViewItem *itemOf(const PackageSystemPackageInfo *package) const;
    // Yes or No from the user (only Yes counts as yes).
    bool ask(QWidget *parent, const QString &text) const;
    static QString itemLines(const Items &items);

    QString m_filterString;
    bool m_statusFilterEnabled = false;
    bool m_showLegacyPackages = false;
    PackageSystemPackageInfo::PackageStatus m_statusFilter = PackageSystemPackageInfo::NotInstalled;
    PackageManagerListViewItem::Action m_singleAction = PackageManagerListViewItem::NoAction;
    QTreeWidgetItem *m_pressed = nullptr;
    int m_pressedColumn = -1;
};
