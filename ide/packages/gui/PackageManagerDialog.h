// The package manager: a wizard that plans actions on the package list, sums the plan up,
// carries it out (modified-file check, downloads, removals, installations) and reports the
// outcome per package. The run is a chain of steps posted to the GUI thread's event loop (one
// package a step, the downloads in the download queue), so the wizard answers throughout.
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

    // Whether a run has started (the progress page) and not yet ended.
    bool running() const { return m_running; }

signals:
    // The run has ended: finished, stopped at its modified files, or cancelled.
    void runEnded();

protected slots:
    void setDownloadProgress(const DownloadInfo &downloadInfo);
    void setPackageProgress(int total, int done);
    void pageSelected(const QString &title);
    void reject() override;
    void actionsChanged();

private:
    void plan();
    enum class Stage { Idle, Analyse, Download, Remove, Install };
    void run();
    void enterStage(Stage stage);
    void postStep();
    void step();
    PackageManagerListViewItem *nextItem(unsigned flag);
    void startDownloads();
    void verifyFiles();
    void endRun();
    void packageListChanged();
    DownloadQueue *downloads();
    bool isRunItem(const void *item) const { return m_runItems.contains(item); }

    DownloadQueue *m_downloads = nullptr;
    DownloadQueue *m_ownDownloads = nullptr;
    // The items of the run in progress (download user data is checked against them) and a
    // rebuild of the list that arrived meanwhile, done when the run ends.
    QSet<const void *> m_runItems;
    bool m_running = false;
    QList<PackageManagerListViewItem *> m_runList;
    Stage m_stage = Stage::Idle;
    qsizetype m_next = 0; // the next item of m_runList the stage looks at
    int m_examined = 0;
    QString m_modifiedReport;
    QMetaObject::Connection m_progressConnection;
    // The Cancel question is open (m_stepHeld); a step that came meanwhile (m_stepWaiting).
    bool m_stepHeld = false;
    bool m_stepWaiting = false;
    bool m_stepPosted = false;
    // The downloads the run requested and still waits for.
    QList<const DownloadInfo *> m_requested;
    bool m_refreshPending = false;
};

// " : <b>OK</b>" or the red error text of an item.
QString errorString(const PackageManagerListViewItem *item);
