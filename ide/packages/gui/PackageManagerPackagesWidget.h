// The first page of the package manager: a search box and display options above the package
// list, and a pane that describes the selected package or gives package totals.
#pragma once

#include "ide/packages/gui/PackageManagerListView.h"

#include <QWidget>

class OmbrelPopupMenu;
class QTextBrowser;
class SearchBox;
class WidgetStrip;

class PackageManagerPackagesWidget : public QWidget
{
    Q_OBJECT

public:
    // Menu ids beside the status values 0, 1 and 2.
    enum { DisplayAll = 10, IncludeLegacy = 11 };

    explicit PackageManagerPackagesWidget(QWidget *parent = nullptr);

    void setFilterString(const QString &text);
    void setSingleAction(PackageManagerListViewItem::Action action) { listView->setSingleAction(action); }
    void setStatusFilter(PackageSystemPackageInfo::PackageStatus status);
    void clearStatusFilter();

    // The ticked status entry (10 while the status filter is off).
    int tickedStatusEntry() const;
    bool isTicked(int id) const;
    // The pane's text as it was set.
    QString informationText() const { return m_information; }

    WidgetStrip *toolbar;
    SearchBox *searchBox;
    OmbrelPopupMenu *displayMenu;
    PackageManagerListView *listView;
    PackageManagerListViewItem *shownItem = nullptr;
    QTextBrowser *informationPane;

public slots:
    void refresh();
    void setOptionMenu(int id);

protected slots:
    void selectionChanged();
    void optionMenuSelected(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *entry(int id) const;
    void setInformation(const QString &html);
    QString m_information;
    int currentStatusEntry() const;
};
