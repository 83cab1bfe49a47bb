/*
 * Leads the user through choosing package actions, confirming them, carrying them out and reading
 * the result. Showing a page triggers the work: pageSelected calls plan for the summary, which
 * turns each item's action into run flags and counts, and run for the progress page, which takes
 * those flags and counts as they are. The run then goes through its stages in order: an optional
 * analysis of modified files, downloads, verification, removal and installation. An error text on
 * an item is the shared sign of failure and takes that item out of the stages that follow.
 */
#include "ide/packages/gui/PackageManagerDialog.h"

#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

// These titles are also keys: pageSelected tells the pages apart by them, so they must differ from
// one another. The summary page carries either summaryTitle or modifiedTitle.
const QString selectTitle = QStringLiteral("Select Packages");
const QString summaryTitle = QStringLiteral("Summary");
const QString modifiedTitle = QStringLiteral("Modified Files");
const QString progressTitle = QStringLiteral("Progress");
const QString finishedTitle = QStringLiteral("Finished");

using Item = PackageManagerListViewItem;

} // namespace

// Gives an HTML fragment to follow a package title. An empty error counts as success; other text
// is escaped because it ends up in setHtml.
QString errorString(const PackageManagerListViewItem *item)
{
    if (item->error.isEmpty())
        return QStringLiteral(" : <b>OK</b>");
    return QStringLiteral(" : <font color=\"#ff0000\"><b>ERROR</b> - ") + item->error.toHtmlEscaped() +
           QStringLiteral("</font>");
}

// The dialog uses this layout twice, for the summary and for the final page.
PackageManagerSummaryWidget::PackageManagerSummaryWidget(QWidget *parent) : QWidget(parent)
{
    header = new QLabel(this);
    header->setWordWrap(true);
    summary = new QTextBrowser(this);
    summary->setFrameStyle(QFrame::Box | QFrame::Plain);
    summary->setLineWidth(1);
    // A click on a link must not make the browser leave the summary text.
    summary->setOpenLinks(false);
    footer = new QLabel(this);
    footer->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    layout->addSpacing(30);
    layout->addWidget(header);
    layout->addWidget(summary);
    layout->addWidget(footer);
    layout->addStretch(100);
}

void PackageManagerSummaryWidget::setHeader(const QString &text)
{
    header->setText(text);
}

void PackageManagerSummaryWidget::setFooter(const QString &text)
{
    footer->setText(text);
}

// An empty text hides the browser, so that no empty frame stands between header and footer; the
// next text that is not empty brings it back.
void PackageManagerSummaryWidget::setSummary(const QString &text)
{
    m_summary = text;
    if (text.isEmpty()) {
        summary->hide();
        return;
    }
    summary->setHtml(text);
    summary->show();
}

PackageManagerProgressWidget::PackageManagerProgressWidget(QWidget *parent) : QWidget(parent)
{
    header = new QLabel(this);
    progressBar = new OmbrelProgressBar(this);
    progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(64, 64, 64, 64);
    layout->setSpacing(8);
    // Equal stretches above and below keep the header and the bar in the middle of the page.
    layout->addStretch(100);
    layout->addWidget(header);
    layout->addWidget(progressBar);
    layout->addStretch(100);
}

void PackageManagerProgressWidget::setHeader(const QString &text)
{
    header->setText(text);
}

// The pages are added in the order Next walks through them. The progress page has neither Next nor
// Back, because only the run itself may leave it, by showing another page; the final page offers
// just Finish.
PackageManagerDialog::PackageManagerDialog(QWidget *parent)
    : OmbrelWizard(parent, "Package Manager", true, nullptr, QSize(800, 600))
{
    setWindowTitle(QStringLiteral("Package Manager"));
    packagesPage = new PackageManagerPackagesWidget(this);
    summaryPage = new PackageManagerSummaryWidget(this);
    progressPage = new PackageManagerProgressWidget(this);
    finishedPage = new PackageManagerSummaryWidget(this);
    connect(packagesPage->listView, &PackageManagerListView::actionsChanged, this, &PackageManagerDialog::actionsChanged);
    addPage(packagesPage, selectTitle);
    addPage(summaryPage, summaryTitle);
    addPage(progressPage, progressTitle);
    addPage(finishedPage, finishedTitle);
    setNextEnabled(packagesPage, false);
    setNextEnabled(progressPage, false);
    setNextEnabled(finishedPage, false);
    setBackEnabled(progressPage, false);
    setBackEnabled(finishedPage, false);
    setFinishEnabled(finishedPage, true);

    connect(this, &OmbrelWizard::selected, this, &PackageManagerDialog::pageSelected);
    // The dialog also works without a package system, so its uses in this class are guarded.
    if (packageSystem) {
        connect(packageSystem, &PackageSystem::packageListChanged, this, &PackageManagerDialog::packageListChanged);
        connect(packageSystem, &PackageSystem::progress, this, &PackageManagerDialog::setPackageProgress);
    }
    // Sets the first state of the Next button, as no signal has come from the list yet.
    actionsChanged();
}

PackageManagerDialog::~PackageManagerDialog() = default;

// A queue set in m_downloads comes first, then the package system's, and last one of the dialog's
// own, made on first need and deleted with the dialog. startDownloads and reject both ask here, so
// the choice must not change during a run or the cancel would go to another queue.
DownloadQueue *PackageManagerDialog::downloads()
{
    if (m_downloads)
        return m_downloads;
    if (packageSystem && packageSystem->downloads())
        return packageSystem->downloads();
    if (!m_ownDownloads)
        m_ownDownloads = new DownloadQueue(this);
    return m_ownDownloads;
}

// plan, startDownloads, verifyFiles and the install step build the file path from this, so they
// all speak of the same file.
QString PackageManagerDialog::downloadsDirectory() const
{
    return (packageSystem ? packageSystem->packageDirectory() : QString()) + QStringLiteral("/downloads");
}

void PackageManagerDialog::packageListChanged()
{
    // A rebuild replaces every item; the run holds item pointers, so it waits for the end.
    if (m_running) {
        m_refreshPending = true;
        return;
    }
    packagesPage->refresh();
}

void PackageManagerDialog::actionsChanged()
{
    setNextEnabled(packagesPage, !packagesPage->listView->actionListIsEmpty());
}

void PackageManagerDialog::updateAllPackages()
{
    packagesPage->listView->update(packagesPage->listView->allItems());
}

// An unknown name does nothing. Otherwise the action is set before the summary page is shown,
// because showing that page runs plan, which reads the actions.
void PackageManagerDialog::updatePackage(const QString &name)
{
    Item *item = packagesPage->listView->packageNamed(name);
    if (!item)
        return;
    packagesPage->listView->update(item);
    // The item is made current, selected and scrolled to so that the user finds it there after
    // going Back.
    packagesPage->listView->setCurrentItem(item);
    item->setSelected(true);
    packagesPage->listView->scrollToItem(item);
    showPage(summaryPage);
}

// Works like updatePackage but asks for an installation; an unknown name is ignored here too.
void PackageManagerDialog::installPackage(const QString &name)
{
    Item *item = packagesPage->listView->packageNamed(name);
    if (!item)
        return;
    packagesPage->listView->install(item);
    packagesPage->listView->setCurrentItem(item);
    item->setSelected(true);
    packagesPage->listView->scrollToItem(item);
    showPage(summaryPage);
}

// Builds the HTML list of packages, grouped by action in the fixed order of the table and not in
// list order. It needs the run flags plan has set, since they tell an installation with a download
// from one without. Items without an action match no group. With outcome set, each line ends with
// the item's result instead of the note about a missing digest.
QString PackageManagerDialog::summary(bool outcome) const
{
    const struct
    {
        // Each heading opens a paragraph and a list, which are closed together where the group is
        // added to the text.
        const char *heading;
        std::function<bool(const Item *)> member;
    } groups[] = {
        {"<p>Download and install:<ul>",
         [](const Item *i) { return i->action == Item::Install && (i->runFlags & Item::RunDownload); }},
        {"<p>Download:<ul>", [](const Item *i) { return i->action == Item::DownloadOnly; }},
        {"<p>Install:<ul>",
         [](const Item *i) { return i->action == Item::Install && !(i->runFlags & Item::RunDownload); }},
        {"<p>Download and update:<ul>", [](const Item *i) { return i->action == Item::Update; }},
        {"<p>Remove:<ul>", [](const Item *i) { return i->action == Item::Remove; }},
        {"<p>Reinstall:<ul>", [](const Item *i) { return i->action == Item::Reinstall; }},
    };
    QString text;
    const PackageManagerListView::Items items = packagesPage->listView->allItems();
    for (const auto &group : groups) {
        QString entries;
        for (const Item *item : items) {
            if (!group.member(item))
                continue;
            entries += QStringLiteral("<li>") + item->package->title.toHtmlEscaped();
            // A package file the list gives no digest for cannot be checked before it is installed.
            if ((item->runFlags & Item::RunInstall) && item->package->sha256.isEmpty() && !outcome)
                entries += QStringLiteral(" (unverified package)");
            if (outcome)
                entries += errorString(item);
            entries += QStringLiteral("</li>");
        }
        // A group without members leaves no heading behind.
        if (!entries.isEmpty())
            text += QString::fromLatin1(group.heading) + entries + QStringLiteral("</ul></p>");
    }
    return text;
}

// Sets run flags and counts afresh from the chosen actions, so coming back to the summary does not
// add to old numbers. The counts later size the progress bars and tell when the downloads are
// complete, so they must agree with the flags. One Install whose file is present and one Update
// give removeCount 1, downloadCount 1 and installCount 2.
void PackageManagerDialog::plan()
{
    removeCount = downloadCount = installCount = 0;
    for (Item *item : packagesPage->listView->allItems()) {
        // Install and Reinstall use a file already in the downloads directory and fetch it only if
        // it is missing. Its content is not looked at here; verifyFiles does that before anything
        // is removed.
        const bool missing =
            !QFileInfo::exists(downloadsDirectory() + QLatin1Char('/') + item->package->fileName);
        item->runFlags = 0;
        switch (item->action) {
        case Item::NoAction:
            break;
        case Item::Install:
            item->runFlags = Item::RunInstall | (missing ? unsigned(Item::RunDownload) : 0u);
            ++installCount;
            downloadCount += missing ? 1 : 0;
            break;
        case Item::DownloadOnly:
            item->runFlags = Item::RunDownload;
            ++downloadCount;
            break;
        case Item::Remove:
            item->runFlags = Item::RunRemove;
            ++removeCount;
            break;
        case Item::Reinstall:
            item->runFlags = Item::RunRemove | Item::RunInstall | (missing ? unsigned(Item::RunDownload) : 0u);
            ++removeCount;
            ++installCount;
            downloadCount += missing ? 1 : 0;
            break;
        case Item::Update:
            // An update downloads even when a file of that name exists, and startDownloads asks
            // for it to be overwritten.
            item->runFlags = Item::RunDownload | Item::RunRemove | Item::RunInstall;
            ++removeCount;
            ++installCount;
            ++downloadCount;
            break;
        }
    }
    // With nothing to do, Next is blocked so that the progress page cannot be reached with an
    // empty run.
    if (removeCount == 0 && downloadCount == 0 && installCount == 0) {
        setNextEnabled(summaryPage, false);
        summaryPage->setHeader(QStringLiteral("<p>No actions have been selected.</p>"));
        summaryPage->setSummary(QString());
        summaryPage->setFooter(QStringLiteral("<p>Click the <b>Back</b> button to change selection or the "
                                              "<b>Cancel</b> button to terminate the installation.</p>"));
        return;
    }
    setNextEnabled(summaryPage, true);
    summaryPage->setHeader(QStringLiteral("<p>The package manager will carry out the following actions:</p>"));
    summaryPage->setSummary(summary(false));
    summaryPage->setFooter(QStringLiteral("<p>Click the <b>Next</b> button to proceed, the <b>Back</b> button to "
                                          "change selection or the <b>Cancel</b> button to terminate the "
                                          "installation.</p>"));
}

// Back on the selection page the summary page gets its usual title again, and a new choice calls
// for a new analysis. When the same page appears as "Modified Files", plan is not called, so its
// flags and counts stay valid, and clearing analysisPending lets the next run go straight to the
// downloads.
void PackageManagerDialog::pageSelected(const QString &title)
{
    if (title == selectTitle) {
        setTitle(summaryPage, summaryTitle);
        analysisPending = true;
    } else if (title == summaryTitle) {
        plan();
    } else if (title == modifiedTitle) {
        analysisPending = false;
    } else if (title == progressTitle) {
        run();
    } else if (title == finishedTitle) {
        finishedPage->setHeader(QStringLiteral("<p>The installation has finished:</p>"));
        finishedPage->setSummary(summary(true));
        m_refreshPending = false;
        packagesPage->refresh();
    }
}

// The run is a chain of steps, each one item of one stage, posted to the event loop: between
// them the wizard repaints and answers its Cancel as at any other time, and nothing runs inside
// another's call. The downloads go on in the queue; the last one's end starts the next stage.
void PackageManagerDialog::run()
{
    // Showing the progress page again must not start a second chain over the same items.
    if (m_running)
        return;
    m_runList.clear();
    m_runItems.clear();
    for (Item *item : packagesPage->listView->allItems()) {
        // The list gives the order of the steps; the set holds the same items, so that a download
        // report can be matched to this run.
        m_runList.append(item);
        m_runItems.insert(item);
    }
    m_running = true;
    m_stepHeld = false;
    m_stepWaiting = false;
    // The analysis is needed only if something is to be removed and the user has not yet seen its
    // report.
    enterStage(analysisPending && removeCount > 0 ? Stage::Analyse : Stage::Download);
}

// Prepares the bar and counters of a stage and posts its first step. The analysis counts one bar
// step per item; the other stages count 100 per item, so that progress within an item shows. Three
// packages to remove give a bar of 300.
void PackageManagerDialog::enterStage(Stage stage)
{
    m_stage = stage;
    m_next = 0;
    OmbrelProgressBar *bar = progressPage->progressBar;
    switch (stage) {
    case Stage::Idle:
        return;
    case Stage::Analyse:
        bar->reset();
        bar->setTotalSteps(removeCount);
        m_modifiedReport.clear();
        m_examined = 0;
        break;
    case Stage::Download:
        if (downloadCount > 0) {
            progressPage->setHeader(QStringLiteral("Downloading Packages"));
            downloadsDone = 0;
            bar->reset();
            bar->setTotalSteps(downloadCount * 100);
        }
        break;
    case Stage::Remove:
    case Stage::Install:
        progressBase = 0;
        bar->reset();
        bar->setTotalSteps((stage == Stage::Remove ? removeCount : installCount) * 100);
        break;
    }
    postStep();
}

// At most one step waits in the event loop, so that the run is one chain however its steps
// are asked for (a stage's end, a download's end, the Cancel question's answer).
void PackageManagerDialog::postStep()
{
    // The exchange sets the flag and returns its old value, so a second request while a step is
    // waiting does nothing.
    if (std::exchange(m_stepPosted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before step runs, because step posts its own successor and would otherwise
            // be refused.
            m_stepPosted = false;
            step();
        },
        Qt::QueuedConnection);
}

// The next item of the stage from m_next that the stage works on, or null at the stage's end.
PackageManagerListViewItem *PackageManagerDialog::nextItem(unsigned flag)
{
    while (m_next < m_runList.size()) {
        Item *item = m_runList.at(m_next++);
        if ((item->runFlags & flag) && item->error.isEmpty())
            return item;
    }
    return nullptr;
}

// Does one piece of the current stage, then posts the next step, enters the next stage or ends the
// run. The download stage is the exception: it returns without posting and is woken by
// setDownloadProgress.
void PackageManagerDialog::step()
{
    // A step posted before the run ended can still arrive afterwards and must do nothing.
    if (!m_running || m_stage == Stage::Idle)
        return;
    if (cancelled) {
        endRun();
        return;
    }
    // The Cancel question is on the screen: the run waits for its answer.
    if (m_stepHeld) {
        // Remembers that a step came due, so that reject can post it again if the user goes on.
        m_stepWaiting = true;
        return;
    }
    OmbrelProgressBar *bar = progressPage->progressBar;
    switch (m_stage) {
    case Stage::Idle:
        return;
    case Stage::Analyse:
        if (Item *item = nextItem(Item::RunRemove)) {
            progressPage->setHeader(QStringLiteral("Analysing ") + item->package->title);
            const QStringList files = item->package->modifiedFiles();
            // The bar moves once for each examined package, whether or not it has modified files.
            bar->setProgress(++m_examined);
            if (!files.isEmpty()) {
                m_modifiedReport += QStringLiteral("<p><b>") + item->package->title.toHtmlEscaped()
                                    + QStringLiteral("</b></p><ul>");
                for (const QString &file : files)
                    m_modifiedReport += QStringLiteral("<li>") + file.toHtmlEscaped() + QStringLiteral("</li>");
                m_modifiedReport += QStringLiteral("</ul>");
            }
            postStep();
            return;
        }
        if (!m_modifiedReport.isEmpty()) {
            // The user sees what the removal would take and decides; the run ends here.
            const QString report = m_modifiedReport;
            endRun();
            // The title is changed before the page is shown, because pageSelected goes by it:
            // under summaryTitle it would call plan, which would replace this report.
            setTitle(summaryPage, modifiedTitle);
            summaryPage->setHeader(QStringLiteral("The following modified files will be removed:"));
            summaryPage->setSummary(report);
            showPage(summaryPage);
            return;
        }
        enterStage(Stage::Download);
        return;
    case Stage::Download:
        // In this stage m_next is no index but the mark that the downloads were started, so the
        // step posted by the last download's end does not start them again.
        if (downloadCount > 0 && m_next == 0) {
            m_next = 1;
            startDownloads();
            // Downloads that could not be started, or have ended already, are counted by now. If
            // that is all of them, no further report is to come and the stage goes on at once.
            if (downloadsDone < downloadCount)
                return; // the last download's end goes on (setDownloadProgress)
        }
        m_requested.clear();
        // Later reports from the queue must not move the bar, which now belongs to the removal.
        disconnect(m_progressConnection);
        // Runs even when nothing was downloaded, since files already in the directory are about to
        // be installed too.
        verifyFiles();
        enterStage(Stage::Remove);
        return;
    case Stage::Remove:
        if (Item *item = nextItem(Item::RunRemove)) {
            progressPage->setHeader(QStringLiteral("Removing ") + item->package->title);
            if (packageSystem)
                packageSystem->removePackage(item->package->name);
            // Raised only after the call, because setPackageProgress adds the progress within the
            // package to this base while the package system works.
            progressBase += 100;
            bar->setProgress(progressBase);
            postStep();
            return;
        }
        enterStage(Stage::Install);
        return;
    case Stage::Install:
        if (Item *item = nextItem(Item::RunInstall)) {
            progressPage->setHeader(QStringLiteral("Installing ") + item->package->title);
            const QString file = downloadsDirectory() + QLatin1Char('/') + item->package->fileName;
            // The error reaches only this item; the packages after it are still installed.
            if (packageSystem && !packageSystem->installPackage(file, item->package->name, true))
                item->error = QStringLiteral("The package was not installed");
            progressBase += 100;
            bar->setProgress(progressBase);
            postStep();
            return;
        }
        endRun();
        showPage(finishedPage);
        return;
    }
}

// Requests every file the plan marks for download. The item travels along as user data and comes
// back in each progress report. The connection is made before the first request, so that a
// download ending at once is not missed.
void PackageManagerDialog::startDownloads()
{
    DownloadQueue *queue = downloads();
    // The last progress report of each download says that it ended, and how.
    m_progressConnection = connect(queue, &DownloadQueue::progress, this, &PackageManagerDialog::setDownloadProgress);
    const QString source = packageSystem ? packageSystem->packageSource() : PackageSystem::defaultPackageSource();
    for (Item *item : std::as_const(m_runList)) {
        if (!(item->runFlags & Item::RunDownload))
            continue;
        if (!item->package->fileProblem.isEmpty()) {
            item->error = QStringLiteral("Cannot download package (%1)").arg(item->package->fileProblem);
            // A download that never starts sends no report, so it is counted as done here; without
            // that the stage would wait forever for downloadCount to be reached.
            ++downloadsDone;
            continue;
        }
        try {
            // The size the package list announces bounds the download.
            m_requested.append(queue->download(QUrl(source + QLatin1Char('/') + item->package->fileName),
                                               downloadsDirectory(), item,
                                               DownloadQueue::DownloadOverwrite | DownloadQueue::DownloadCancellable,
                                               item->package->fileSize));
        } catch (const std::exception &error) {
            item->error = QStringLiteral("Cannot download package (%1)").arg(QString::fromLocal8Bit(error.what()));
            ++downloadsDone;
        } catch (...) {
            item->error = QStringLiteral("Cannot download package (cannot start the download)");
            ++downloadsDone;
        }
    }
}

// Every file to install is checked before anything is removed: an update or reinstall whose
// file is damaged, foreign or differs from the digest of the package list keeps the installed
// version.
void PackageManagerDialog::verifyFiles()
{
    for (Item *item : std::as_const(m_runList)) {
        // Items that are only downloaded are not checked here, and an item that failed earlier
        // keeps its first error.
        if (!(item->runFlags & Item::RunInstall) || !item->error.isEmpty())
            continue;
        const QString file = downloadsDirectory() + QLatin1Char('/') + item->package->fileName;
        QString problem;
        if (!item->package->fileProblem.isEmpty())
            item->error = QStringLiteral("Cannot install package (%1)").arg(item->package->fileProblem);
        else if (PackageSystem::verifyPackageFile(file, *item->package) == PackageSystem::Verification::Mismatch)
            item->error = QStringLiteral("The package file does not match the digest of the package list");
        else if (!PackageSystem::checkPackageFile(file, &problem))
            item->error = QStringLiteral("Cannot install package (%1)").arg(problem);
    }
}

// Can be called at any time and does nothing without a run, so reject need not ask first. Emptying
// the run lists makes later reports of these downloads go unrecognised in setDownloadProgress,
// which matters because the item pointers may not outlive the run.
void PackageManagerDialog::endRun()
{
    if (!m_running)
        return;
    m_running = false;
    m_stage = Stage::Idle;
    m_stepHeld = false;
    m_stepWaiting = false;
    disconnect(m_progressConnection);
    m_requested.clear();
    m_runList.clear();
    m_runItems.clear();
    if (m_refreshPending) {
        m_refreshPending = false;
        packagesPage->refresh();
    }
    emit runEnded();
}

void PackageManagerDialog::setDownloadProgress(const DownloadInfo &downloadInfo)
{
    // The queue may carry downloads that are not of this run. The pointer is compared with the
    // run's items before it is cast and used.
    if (!downloadInfo.userData || !isRunItem(downloadInfo.userData))
        return;
    auto *item = static_cast<Item *>(downloadInfo.userData);
    if (downloadInfo.finished) {
        // The last progress report of a download carries its end.
        item->progress = 100;
        if (!downloadInfo.error.isEmpty())
            item->error = QStringLiteral("Cannot download package (") + downloadInfo.error + QLatin1Char(')');
        // Failed downloads count as well, so one failure does not hold up the stage; the item's
        // error keeps it out of the later ones.
        ++downloadsDone;
        if (m_stage == Stage::Download && downloadsDone >= downloadCount)
            postStep();
    } else if (downloadInfo.bytesTotal != -1 && downloadInfo.bytesDone != -1 && downloadInfo.bytesTotal != 0) {
        item->progress = int(double(downloadInfo.bytesDone) / double(downloadInfo.bytesTotal) * 100.0);
    } else {
        item->progress = 0;
    }
    // The bar runs to 100 for each download, so the sum over the items is its position: one
    // finished and one half done give 150 of 200.
    int sum = 0;
    for (const Item *each : packagesPage->listView->allItems()) {
        if (each->runFlags & Item::RunDownload)
            sum += each->progress;
    }
    progressPage->progressBar->setProgress(sum);
}

// Adds the progress within the current package to what the finished ones contributed: with
// progressBase 200, 1 of 4 gives 225. A total of 0 is ignored because it cannot be divided by.
void PackageManagerDialog::setPackageProgress(int total, int done)
{
    if (total == 0)
        return;
    progressPage->progressBar->setProgress(progressBase + int(double(done) / double(total) * 100.0));
}

// Asks for confirmation only on the progress page; elsewhere the wizard closes at once. Downloads
// go on while the question is open, and the step their end posts is held back until the answer.
void PackageManagerDialog::reject()
{
    if (currentPage() == progressPage) {
        // The run holds still while the question is open: no package is installed behind it.
        m_stepHeld = true;
        const int answer = OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, this, QStringLiteral("Package Manager"), QStringLiteral("Cancel Installation?"),
            QStringLiteral("This operation will stop the installation.\n\nDo you want to stop the installation?"),
            OmbrelDialog::Yes | OmbrelDialog::Default, OmbrelDialog::No | OmbrelDialog::Escape);
        m_stepHeld = false;
        if (answer != OmbrelDialog::Yes) {
            // Without this the run would stand still after a No, as the held step was used up and
            // no other event would post one.
            if (std::exchange(m_stepWaiting, false))
                postStep();
            return;
        }
    }
    // Set before the downloads are cancelled, so that a step posted by their last reports cannot
    // carry the run on.
    cancelled = true;
    // The run's transfers end with the wizard.
    const QList<const DownloadInfo *> requested = m_requested;
    // The loop goes over a copy, since a cancel can lead to reports and further calls in this
    // class while it runs.
    m_requested.clear();
    for (const DownloadInfo *info : requested)
        downloads()->cancel(info);
    endRun();
    OmbrelWizard::reject();
}
