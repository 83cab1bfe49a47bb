// The package manager: a wizard that plans actions on the package list, sums the plan up,
// carries it out (modified-file check, downloads, removals, installations) and reports the
// outcome per package. It all runs on the GUI thread, processing events after every step.
#pragma once

#include "ide/packages/gui/PackageManagerPackagesWidget.h"
#include "ui/docking/dialogs/OmbrelWizard.h"

#include <QPointer>
#include <QSet>

class DownloadQueue;
class OmbrelProgressBar;
class QLabel;
class QTextBrowser;
struct DownloadInfo;

class PackageManagerSummaryWidget : public QWidget
{
public:
    explicit PackageManagerSummaryWidget(QWidget *parent = nullptr);
    void setHeader(const QString &text);
    void setFooter(const QString &text);
    // An empty text hides the summary view.
    void setSummary(const QString &text);
    QString summaryText() const { return m_summary; }

    QLabel *header;
    QTextBrowser *summary;
    QLabel *footer;

private:
    QString m_summary;
};

class PackageManagerProgressWidget : public QWidget
{
public:
    explicit PackageManagerProgressWidget(QWidget *parent = nullptr);
    // Repaints at once: the run keeps the event loop busy.
    void setHeader(const QString &text);

    QLabel *header;
    OmbrelProgressBar *progressBar;
};

class PackageManagerDialog : public OmbrelWizard
{
    Q_OBJECT

public:
    explicit PackageManagerDialog(QWidget *parent = nullptr);
    ~PackageManagerDialog() override;

    void setSingleAction(PackageManagerListViewItem::Action action) { packagesPage->setSingleAction(action); }
    void setStatusFilter(PackageSystemPackageInfo::PackageStatus status) { packagesPage->setStatusFilter(status); }
    void clearStatusFilter() { packagesPage->clearStatusFilter(); }
    void setFilterString(const QString &text) { packagesPage->setFilterString(text); }
    bool packagesVisible() const { return packagesPage->listView->itemsVisible(); }
    void updateAllPackages();
    void updatePackage(const QString &name);
    void installPackage(const QString &name);
    // The plan as HTML; with `outcome`, each entry ends with its result.
    QString summary(bool outcome) const;
    QString downloadsDirectory() const;

    // The downloads the wizard requests; the package system's own queue unless one is given.
    void setDownloads(DownloadQueue *downloads) { m_downloads = downloads; }

    PackageManagerPackagesWidget *packagesPage;
    PackageManagerSummaryWidget *summaryPage;
    PackageManagerProgressWidget *progressPage;
    PackageManagerSummaryWidget *finishedPage;
    bool cancelled = false;
    int removeCount = 0;
    int downloadCount = 0;
    int installCount = 0;
    bool analysisPending = true;
    int downloadsDone = 0;
    int progressBase = 0;

protected slots:
    void setDownloadProgress(const DownloadInfo &downloadInfo);
    void setPackageProgress(int total, int done);
    void pageSelected(const QString &title);
    void reject() override;
    void actionsChanged();

private:
    void plan();
    void run();
    void packageListChanged();
    DownloadQueue *downloads();
    bool isRunItem(const void *item) const { return m_runItems.contains(item); }

    DownloadQueue *m_downloads = nullptr;
    DownloadQueue *m_ownDownloads = nullptr;
    // The items of the run in progress (download user data is checked against them) and a
    // rebuild of the list that arrived meanwhile, done when the run ends.
    QSet<const void *> m_runItems;
    bool m_running = false;
    // The downloads the run requested and still waits for.
    QList<const DownloadInfo *> m_requested;
    bool m_refreshPending = false;
};

// " : <b>OK</b>" or the red error text of an item.
QString errorString(const PackageManagerListViewItem *item);
