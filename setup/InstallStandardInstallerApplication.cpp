/*
 * Runs the installer's wizard: the constructor builds the pages under fixed numbers, and each Next
 * click is turned into another page or a run over the configuration list, according to the current
 * mode. exec() does the early checks, lets startInstallation() choose the first page and then
 * enters the event loop. From there nextClicked() moves things on, while onNextClicked() around it
 * turns exceptions into the failure page or the end of the program. m_inOperation marks a running
 * pass, so that quit() asks for a shutdown instead of leaving the loop under it. m_history holds
 * the shown pages for Back, and m_processExit and m_ending carry the result out of the loop.
 */
#include "setup/InstallStandardInstallerApplication.h"

#include "foundation/QTxHost.h"
#include "setup/InstallDialogs.h"
#include "setup/InstallImages.h"
#include "setup/InstallMainWindow.h"
#include "setup/InstallPages.h"
#include "setup/InstallWizard.h"
#include "setup/core/InstallDestination.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallPrompts.h"
#include "setup/core/InstallSettingItems.h"
#include "setup/core/InstallStandardLists.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const QString kNext = QStringLiteral("&Next>");
const QString kBack = QStringLiteral("<&Back");
const QString kHelp = QStringLiteral("&Help");
const QString kCancel = QStringLiteral("&Cancel");
// Added by showFailedDialog() and showFinishedDialog() behind the expanded text, so it opens its
// own paragraph.
const QString kClickFinish = QStringLiteral("<p>Click Finish to terminate the installer.");

// Null when the list is not a standard installer list or has no setting key, so callers test the
// result before using it.
InstallSettingKeyConfigurationItem *settingKey(InstallConfigurationList *list)
{
    auto *standard = qobject_cast<InstallStandardInstallerConfigurationList *>(list);
    return standard ? standard->settingKey() : nullptr;
}

} // namespace

// The main window may be null, and the wizard is then the top window. An empty licence text means
// that page 20 is not made, which nextClicked() takes as the sign to skip the agreement.
InstallStandardInstallerApplication::InstallStandardInstallerApplication(
    const QStringList &arguments, InstallMainWindow *mainWindow, InstallWizard *wizard, InstallConfigurationList *list,
    bool administratorRequired, const QString &licenseText, const QString &launchText, const QString &launchCommand)
    : InstallApplication(arguments, list, administratorRequired), m_mainWindow(mainWindow), m_wizard(wizard)
{
    if (mainWindow) {
        connect(mainWindow, &InstallMainWindow::cancelClicked, this, qOverload<>(&InstallStandardInstallerApplication::onCancelClicked));
        mainWindow->setFocusProxy(wizard);
    }
    // onCancelClicked has two overloads, so the connection must name the one it means; the main
    // window's signal carries no page and uses the other.
    connect(wizard, &InstallWizard::cancelClicked, this, qOverload<InstallWizardDialog *>(&InstallStandardInstallerApplication::onCancelClicked));
    connect(wizard, &InstallWizard::backClicked, this, &InstallStandardInstallerApplication::onBackClicked);
    connect(wizard, &InstallWizard::nextClicked, this, &InstallStandardInstallerApplication::onNextClicked);
    connect(wizard, &InstallWizard::helpClicked, this, &InstallStandardInstallerApplication::onHelpClicked);
    // Connected before a page is shown, so that the history starts with the first one.
    connect(wizard, &InstallWizard::aboutToShow, this, &InstallStandardInstallerApplication::onAboutToShow);

    // The plain text pages as data: the number, title, text, flags and Next label of each. The
    // numbers are the ones the switches in nextClicked() and the calls of show() use, so a change
    // here must be made there too.
    struct Text {
        int id;
        const char *title, *text;
        int flags;
        const char *next;
    };
    static const Text texts[] = {
        {1, "Welcome",
         "Welcome to the installer for $(Product).<p>The installer will allow you to install, modify, repair or remove "
         "$(Product). To continue, click Next.",
         0x2, "&Next>"},
        {2, "Welcome",
         "Welcome to the installer for $(Product).<p>The installer will upgrade your existing installation of "
         "$(Product). To continue, click Next.",
         0x2, "&Next>"},
    };
    // One confirmation page for each kind of run; the Next button carries the name of the action,
    // and clicking it starts the pass.
    static const Text confirmations[] = {
        {11, "Start Installation", "To start installation of $(Product), click Install.", 0, "&Install"},
        {12, "Start Removal", "To start removal of $(Product), click Remove.", 0x2, "&Remove"},
        {13, "Start Modify", "To start modification of $(Product) $(Version) installation, click Modify.", 0, "&Modify"},
        {14, "Start Repair", "To start repair of $(Product) $(Version) installation, click Repair.", 0, "&Repair"},
        {15, "Start Upgrade", "To start upgrade of $(Product), click Upgrade.", 0, "&Upgrade"},
    };
    const auto text = [this](const Text &t) {
        m_wizard->addDialog(new InstallTextDialog(this, m_wizard, QString::fromLatin1(t.title), QString(),
                                                  QString::fromLatin1(t.text), t.flags, QString::fromLatin1(t.next),
                                                  kBack, kHelp, kCancel),
                            t.id);
    };
    for (const Text &t : texts)
        text(t);
    m_wizard->addDialog(new InstallChooseDestinationDialog(this, m_wizard), 3);
    m_wizard->addDialog(new InstallProgramFolderDialog(this, m_wizard), 4);
    m_wizard->addDialog(new InstallAssociateFilesDialog(this, m_wizard), 5);
    m_wizard->addDialog(new InstallEnvironmentVariablesDialog(this, m_wizard), 6);
    m_wizard->addDialog(new InstallOptionalDialog(this, m_wizard), 7);
    m_wizard->addDialog(new InstallConfigurationDialog(this, m_wizard), 8);
    m_wizard->addDialog(new InstallCustomSetupDialog(this, m_wizard), 9);
    for (const Text &t : confirmations)
        text(t);
    m_wizard->addDialog(new InstallProgressDialog(this, m_wizard, QStringLiteral("Installing"), QString()), 16);
    m_wizard->addDialog(new InstallFinishedDialog(this, m_wizard, launchText, launchCommand), 17);
    // Made without a text: showFailedDialog() fills in title and reason just before the page is
    // shown.
    m_wizard->addDialog(new InstallTextDialog(this, m_wizard, QStringLiteral("Installation Failed"), QString(), QString(),
                                              0xA, QStringLiteral("&Finish"), kBack, kHelp, kCancel),
                        18);
    m_wizard->addDialog(new InstallHelpDialog(this, m_wizard), 19);
    if (!licenseText.isEmpty())
        m_wizard->addDialog(new InstallLicenseAgreementDialog(this, m_wizard, licenseText), 20);
}

// Both windows passed to the constructor are owned here. The wizard goes first: if it is a child
// of the main window, deleting the parent first would delete it too and leave m_wizard dangling
// for the second delete.
InstallStandardInstallerApplication::~InstallStandardInstallerApplication()
{
    delete m_wizard;
    delete m_mainWindow;
}

// The reason must come without its final full stop, as one is added here: "License agreement not
// accepted" is shown as "License agreement not accepted." with the closing paragraph under it.
void InstallStandardInstallerApplication::reportError(const QString &reason)
{
    installAsk(QStringLiteral("Installation Error"), reason + QStringLiteral(".<p>Click OK to terminate installation"),
               InstallOk, InstallOk);
}

// The loop itself gets 0; the real result is kept in m_processExit. m_ending is needed because
// QCoreApplication::exit() does nothing while no loop is running, and exec() would otherwise enter
// one that nobody ends.
void InstallStandardInstallerApplication::endLoop(int processExit)
{
    m_processExit = processExit;
    m_ending = true;
    QCoreApplication::exit(0);
}

// Returns without entering the event loop when the start fails or has already asked for the end;
// the result is then in m_processExit.
void InstallStandardInstallerApplication::exec()
{
    QWidget *main = m_mainWindow ? static_cast<QWidget *>(m_mainWindow) : static_cast<QWidget *>(m_wizard);
    if (m_mainWindow)
        m_mainWindow->showMaximized();
    main->setWindowIcon(QIcon(getSetupIconRCPixmap()));
    m_wizard->setFocus();
    try {
        if (administratorRequired() && !OS_userIsAdministrator()) {
            // Set before the throw, so that the handler below can tell this case and does not
            // overwrite it with ExitFailed.
            m_processExit = ExitNotAdministrator;
            throw InstallException(QStringLiteral("The installer must be run as root"));
        }
        startInstallation();
    } catch (const InstallException &e) {
        reportError(e.reason());
        if (m_processExit != ExitNotAdministrator)
            m_processExit = ExitFailed;
        return;
    } catch (const InstallShutdownException &) {
        return;
    }
    if (m_ending)
        return;
    // The class name is needed: a bare exec() would call this method again.
    QApplication::exec();
}

// How far the wizard has come, read from the visible page: 1 on the progress page, 2 on the
// finished or failed page, 0 on the others. onCancelClicked() picks its question by it.
int InstallStandardInstallerApplication::state()
{
    const int id = m_wizard->id(m_wizard->visibleDialog());
    if (id == 16)
        return 1;
    if (id == 17 || id == 18)
        return 2;
    return 0;
}

void InstallStandardInstallerApplication::quit()
{
    // A pass is still on the call stack, so the loop is not left here. The request is taken up by
    // the pass or by checkShutdown() after it, and onNextClicked() then ends the loop.
    if (m_inOperation) {
        requestShutdown();
        return;
    }
    endLoop(m_processExit);
}

void InstallStandardInstallerApplication::show(int id)
{
    m_wizard->showDialog(id);
}

// Picks the first page. The comparisons rest on the order of the Mode values: those up to Custom
// are new installations and begin at page 1, and those beyond Upgrade show nothing. For the modes
// between, the existing installation must be found and checked first.
void InstallStandardInstallerApplication::startInstallation()
{
    if (mode() <= Custom) {
        show(1);
        return;
    }
    if (mode() > Upgrade)
        return;
    InstallSettingKeyConfigurationItem *key = settingKey(getConfigurationList());
    // The folder comes from the setting key, else from the user, with the present $(DestDir) as
    // the starting point. With no prompter, or when none is chosen, it stays empty and the start
    // fails.
    QString folder = key ? key->get(QStringLiteral("DestDir"), QString()) : QString();
    if (folder.isEmpty()) {
        if (InstallPrompter *prompter = installPrompter())
            folder = prompter->chooseDirectory(InstallMacros::expand(QStringLiteral("$(DestDir)")),
                                               InstallMacros::expand(QStringLiteral("Please locate $(Product) folder.\n")));
        if (folder.isEmpty())
            throw InstallException(InstallMacros::expand(QStringLiteral("$(Product) folder not located")));
    }
    InstallMacros::setPath(QStringLiteral("DestDir"), folder);
    if (key) {
        // Only these two modes take the source folder of the earlier installation; the others keep
        // the SrcDir they were started with.
        if (mode() == Modify || mode() == Repair)
            InstallMacros::setPath(QStringLiteral("SrcDir"), key->get(QStringLiteral("SrcDir"), QString()));
        InstallMacros::setPath(QStringLiteral("ProgramFolderDir"), key->get(QStringLiteral("ProgramFolderDir"), QString()));
    }
    // Expanded only now, so that a macro set above and used in the record's path already has the
    // value of the existing installation. A missing record is no error: the list then stays as
    // built.
    const QString record = InstallMacros::expand(InstallStandardInstallerConfigurationList::installationRecord());
    if (QFileInfo::exists(record))
        getConfigurationList()->load(record);
    showProgressDialog(InstallProgressDialog::Checking);
    m_inOperation = true;
    bool checked = false;
    try {
        checked = getConfigurationList()->checkInstalled();
    } catch (...) {
        // Cleared before the exception goes on to exec(), as quit() would otherwise still take a
        // pass to be running.
        m_inOperation = false;
        throw;
    }
    m_inOperation = false;
    if (!checked)
        throw InstallException(QStringLiteral("Cannot check installation configuration"));
    if (mode() == Upgrade) {
        show(2);
    } else {
        setMode(Remove);
        show(12);
    }
}

// Help is shown as an ordinary page and so enters the history, which is how Back returns to the
// page it was opened from.
void InstallStandardInstallerApplication::onHelpClicked(InstallWizardDialog *)
{
    try {
        show(19);
    } catch (const InstallException &e) {
        reportError(e.reason());
    }
}

// The current page is the last entry; onBackClicked() relies on that.
void InstallStandardInstallerApplication::onAboutToShow(InstallWizardDialog *page)
{
    m_history.append(page);
}

// Drops the current page and also takes out the one before it, because showing that page appends
// it again. With pages 1, 7, 3 in the history, Back removes 3 and 7 and shows 7, which leaves 1,
// 7. With fewer than two entries there is nothing to go back to.
void InstallStandardInstallerApplication::onBackClicked(InstallWizardDialog *)
{
    if (m_history.size() < 2)
        return;
    m_history.removeLast();
    InstallWizardDialog *previous = m_history.takeLast();
    try {
        m_wizard->showDialog(previous);
    } catch (const InstallException &e) {
        reportError(e.reason());
    }
}

void InstallStandardInstallerApplication::onCancelClicked()
{
    onCancelClicked(m_wizard->visibleDialog());
}

// The mode chooses the wording, with new installations and upgrades sharing the default, and
// state() chooses the question. Once the result page is up there is nothing left to confirm, so it
// quits at once.
void InstallStandardInstallerApplication::onCancelClicked(InstallWizardDialog *)
{
    QString caption, text;
    switch (mode()) {
    case Modify:
        caption = QStringLiteral("The installation modify is not complete");
        text = QStringLiteral("Setup has not modified $(Product).");
        break;
    case Repair:
        caption = QStringLiteral("The installation repair is not complete");
        text = QStringLiteral("Setup has not repaired $(Product).");
        break;
    case Remove:
        caption = QStringLiteral("The installation removal is not complete");
        text = QStringLiteral("Setup has not removed $(Product).");
        break;
    default:
        caption = QStringLiteral("The installation is not complete");
        text = QStringLiteral("Setup has not installed $(Product).");
        break;
    }
    switch (state()) {
    case 0:
        if (installAsk(caption, text + QStringLiteral("<p>Are you sure you want to terminate the installation?<p>Click "
                                                      "Yes to terminate or No to continue."),
                       InstallYes | InstallNo, InstallYes) == InstallYes)
            quit();
        break;
    // The pass is still running while this is asked, so a Yes leads to a shutdown request in
    // quit() and not to an immediate end.
    case 1:
        if (installAsk(caption, text + QStringLiteral("<p>If you terminate the installation now, $(Product) may not work "
                                                      "properly.<p>Are you sure you want to terminate the installation?"
                                                      "<p>Click Yes to terminate installation or No to continue."),
                       InstallYes | InstallNo, InstallYes) == InstallYes)
            quit();
        break;
    case 2:
        quit();
        break;
    default:
        break;
    }
}

// Number of entries on a check box page, or 0 when the page is missing or of another kind.
// nextClicked() uses it to pass over pages that would be empty.
int InstallStandardInstallerApplication::checkCount(int id) const
{
    auto *page = qobject_cast<InstallCheckBoxDialog *>(m_wizard->dialog(id));
    return page ? page->count() : 0;
}

// Passes when there is no licence page. A refusal throws, and onNextClicked() shows the failure
// page with this reason, so the user is not simply kept on the licence page.
void InstallStandardInstallerApplication::agreementCheck()
{
    auto *licence = qobject_cast<InstallLicenseAgreementDialog *>(m_wizard->dialog(20));
    if (licence && !licence->agreed())
        throw InstallException(QStringLiteral("License agreement not accepted"));
}

// False keeps the user on the destination page, since nextClicked() then returns without showing
// another. An unusable folder is refused outright; one that is in use is left to the user, with No
// as the default answer.
bool InstallStandardInstallerApplication::destinationAccepted()
{
    const QString destination = InstallMacros::expand(QStringLiteral("$(DestDir)"));
    const QString problem = installDestinationProblem(destination);
    if (!problem.isEmpty()) {
        installAsk(QStringLiteral("Choose Destination Location"),
                   problem + QStringLiteral(".<p>Please choose an absolute folder of its own for $(Product)."), InstallOk,
                   InstallOk);
        return false;
    }
    if (installDestinationInUse(destination))
        return installAsk(QStringLiteral("Choose Destination Location"),
                          QStringLiteral("The folder ") + destination +
                              QStringLiteral(" already holds files.<p>Do you want to install $(Product) into it?"),
                          InstallYes | InstallNo, InstallNo) == InstallYes;
    return true;
}

// Every way out of a pass meets here. The record is saved after a success, a failure or a cancel
// alike, because a pass that stopped halfway may still have changed items.
void InstallStandardInstallerApplication::onNextClicked(InstallWizardDialog *page)
{
    // Handed on by reference and not as a return value, which would be lost when nextClicked()
    // leaves by an exception. It stays false for mere page changes, and nothing is saved then.
    bool started = false;
    const auto saveRecord = [this, &started] {
        if (started)
            getConfigurationList()->save(InstallStandardInstallerConfigurationList::installationRecord());
    };
    try {
        nextClicked(page, started);
    } catch (const InstallException &e) {
        // An exception skips the line in nextClicked() that clears the flag, so each handler does
        // it. Left set, it would make quit() ask for a shutdown of a pass that is gone.
        m_inOperation = false;
        showFailedDialog(e.reason());
    } catch (const InstallUserCancelException &) {
        m_inOperation = false;
        switch (mode()) {
        case Modify:
            showFailedDialog(QStringLiteral("Modify has been cancelled by user."));
            break;
        case Repair:
            showFailedDialog(QStringLiteral("Repair has been cancelled by user."));
            break;
        case Remove:
            showFailedDialog(QStringLiteral("Uninstall has been cancelled by user."));
            break;
        case Upgrade:
            showFailedDialog(QStringLiteral("Upgrade has been cancelled by user."));
            break;
        default:
            showFailedDialog(QStringLiteral("Installation has been cancelled by user."));
            break;
        }
    } catch (const InstallShutdownException &) {
        m_inOperation = false;
        // This handler returns early, so it has to save the record itself before the loop ends.
        saveRecord();
        endLoop(ExitFailed);
        return;
    }
    saveRecord();
}

// One step of the wizard: the outer switch is the mode, the inner one the page being left. For a
// Typical installation without a licence, with no entries on page 7 and two on page 6, and a
// configurable list, the way is 1, 3, 8, 6, 11 and then install(). Pages without a case do
// nothing.
void InstallStandardInstallerApplication::nextClicked(InstallWizardDialog *page, bool &started)
{
    // The steps below follow the number the hook returns, which need not be the page's own.
    const int id = hookNextDialog(m_wizard->id(page), mode());
    // Wraps a pass that changes the installation. started is set before the run, so that the
    // record is saved even if the run throws. The shutdown check comes after the flag is cleared,
    // when no pass is on the stack. The result is not needed by the callers below, as the run has
    // already shown its page.
    const auto operation = [this, &started](auto &&run) {
        started = true;
        m_inOperation = true;
        const bool ok = run();
        m_inOperation = false;
        checkShutdown();
        return ok;
    };
    switch (mode()) {
    case Minimal:
    case Typical:
    case Full:
    case Custom:
        switch (id) {
        case 1:
            if (m_wizard->dialog(20)) {
                show(20);
                return;
            }
            // Without a licence page the next case applies at once, and its agreement check
            // passes.
            [[fallthrough]];
        case 20:
            agreementCheck();
            show(checkCount(7) > 0 ? 7 : 3);
            return;
        case 7:
            show(3);
            return;
        case 3:
            if (!destinationAccepted())
                return;
            if (getConfigurationList()->isConfigurable()) {
                show(8);
                return;
            }
            // A list that cannot be configured skips the choice on page 8, but the mode is still
            // tested below, so Custom gets its tree either way.
            [[fallthrough]];
        case 8:
            // The mode is read afresh, as page 8 may have changed it since the wizard began.
            if (mode() == Custom) {
                show(9);
                return;
            }
            [[fallthrough]];
        case 9:
            show(checkCount(6) > 0 ? 6 : 11);
            return;
        case 6:
            show(11);
            return;
        case 11:
            operation([this] { return install(); });
            return;
        case 17:
            // Only a new installation offers the launch; the finished page of the other modes just
            // ends the program.
            if (auto *finished = qobject_cast<InstallFinishedDialog *>(m_wizard->dialog(17)))
                finished->doLaunch();
            setExitStatus(Installed);
            endLoop(ExitCompleted);
            return;
        case 18:
            setExitStatus(Failed);
            endLoop(ExitFailed);
            return;
        }
        return;
    case Upgrade:
        switch (id) {
        case 2:
            if (m_wizard->dialog(20)) {
                show(20);
                return;
            }
            [[fallthrough]];
        case 20:
            agreementCheck();
            show(15);
            return;
        case 15:
            operation([this] { return upgradeInstallation(); });
            return;
        case 17:
            setExitStatus(Installed);
            endLoop(ExitCompleted);
            return;
        case 18:
            setExitStatus(Failed);
            endLoop(ExitFailed);
            return;
        }
        return;
    case Remove:
        switch (id) {
        case 10:
            show(12);
            return;
        case 12:
            // Not run through operation: started stays false, so no record is written again for an
            // installation that has just been removed.
            m_inOperation = true;
            remove();
            m_inOperation = false;
            checkShutdown();
            return;
        case 17:
            setExitStatus(Removed);
            endLoop(ExitCompleted);
            return;
        case 18:
            setExitStatus(Failed);
            endLoop(ExitFailed);
            return;
        }
        return;
    case Modify:
        switch (id) {
        case 9:
            show(13);
            return;
        case 13:
            // Works on the list directly instead of calling remove() and install(), so that the
            // whole modification ends in one result page with its own wording. A failed removal
            // skips the installation.
            operation([this] {
                showProgressDialog(InstallProgressDialog::Removing);
                bool ok = getConfigurationList()->uninstall();
                if (ok) {
                    showProgressDialog(InstallProgressDialog::Installing);
                    ok = getConfigurationList()->install();
                }
                if (ok)
                    showFinishedDialog(QStringLiteral("The $(Product) $(Version) installation has now been modified."));
                else
                    showFailedDialog(QStringLiteral("$(Product) $(Version) has not been modified successfully."));
                return ok;
            });
            return;
        case 17:
            setExitStatus(Installed);
            endLoop(ExitCompleted);
            return;
        case 18:
            setExitStatus(Failed);
            endLoop(ExitFailed);
            return;
        }
        return;
    case Repair:
        switch (id) {
        case 10:
            show(14);
            return;
        case 14:
            // The && stops after a failed removal: install() is not called, and the failure page
            // shown by remove() stays up.
            operation([this] { return remove() && install(); });
            return;
        case 17:
            setExitStatus(Installed);
            endLoop(ExitCompleted);
            return;
        case 18:
            setExitStatus(Failed);
            endLoop(ExitFailed);
            return;
        }
        return;
    }
}

// Takes an int and casts it, so callers must pass a value of InstallProgressDialog::Mode. The list
// then works in this same thread, and handling the waiting events first gives the page a chance to
// be painted before that.
void InstallStandardInstallerApplication::showProgressDialog(int mode)
{
    if (auto *progress = qobject_cast<InstallProgressDialog *>(m_wizard->dialog(16))) {
        progress->setMode(InstallProgressDialog::Mode(mode));
        m_wizard->showDialog(progress);
        QApplication::processEvents();
    }
}

namespace {
// The title follows the mode at the time the result is shown; the four modes of a new installation
// share the default.
QString titleFor(InstallApplication::Mode mode, bool failed)
{
    switch (mode) {
    case InstallApplication::Modify:
        return failed ? QStringLiteral("Modify Failed") : QStringLiteral("Modify Complete");
    case InstallApplication::Repair:
        return failed ? QStringLiteral("Repair Failed") : QStringLiteral("Repair Complete");
    case InstallApplication::Remove:
        return failed ? QStringLiteral("Uninstall Failed") : QStringLiteral("Uninstall Complete");
    case InstallApplication::Upgrade:
        return failed ? QStringLiteral("Upgrade Failed") : QStringLiteral("Upgrade Complete");
    default:
        return failed ? QStringLiteral("Installation Failed") : QStringLiteral("Installation Complete");
    }
}
} // namespace

void InstallStandardInstallerApplication::showFailedDialog(const QString &text)
{
    if (auto *page = qobject_cast<InstallTextDialog *>(m_wizard->dialog(18))) {
        page->setTitleAndDescription(titleFor(mode(), true), QString());
        // The page shows its text as given, so the macros are expanded here.
        page->setText(InstallMacros::expand(text) + kClickFinish);
        m_wizard->showDialog(page);
    }
}

void InstallStandardInstallerApplication::showFinishedDialog(const QString &text)
{
    // The cast succeeds because the finished page is derived from the text page; its launch box is
    // left alone.
    if (auto *page = qobject_cast<InstallTextDialog *>(m_wizard->dialog(17))) {
        page->setTitleAndDescription(titleFor(mode(), false), QString());
        page->setText(InstallMacros::expand(text) + kClickFinish);
        m_wizard->showDialog(page);
    }
}

// Shows its own result page on both outcomes, so a caller needs the return value only to decide
// whether to go on. Exceptions from the list pass through to onNextClicked().
bool InstallStandardInstallerApplication::install()
{
    showProgressDialog(InstallProgressDialog::Installing);
    setInstallationKeys();
    if (!getConfigurationList()->install()) {
        showFailedDialog(QStringLiteral("$(Product) $(Version) has not been installed."));
        return false;
    }
    showFinishedDialog(QStringLiteral("$(Product) $(Version) has now been installed."));
    return true;
}

bool InstallStandardInstallerApplication::remove()
{
    showProgressDialog(InstallProgressDialog::Removing);
    if (!getConfigurationList()->uninstall()) {
        showFailedDialog(QStringLiteral("$(Product) $(Version) has not been uninstalled."));
        return false;
    }
    showFinishedDialog(QStringLiteral("$(Product) $(Version) had now been uninstalled."));
    return true;
}

// Removal and installation under one progress page, told apart by the prefix. Both failures give
// the same text, since for the user the upgrade as a whole did not happen. A missing progress page
// costs only the prefix.
bool InstallStandardInstallerApplication::upgradeInstallation()
{
    showProgressDialog(InstallProgressDialog::Upgrading);
    auto *progress = qobject_cast<InstallProgressDialog *>(m_wizard->dialog(16));
    if (progress)
        progress->setConfigurationPrefix(QStringLiteral("Removing "));
    if (!getConfigurationList()->uninstall()) {
        showFailedDialog(QStringLiteral("$(Product) $(Version) has not been upgraded."));
        return false;
    }
    setInstallationKeys();
    if (progress)
        progress->setConfigurationPrefix(QStringLiteral("Installing "));
    if (!getConfigurationList()->install()) {
        showFailedDialog(QStringLiteral("$(Product) $(Version) has not been upgraded."));
        return false;
    }
    showFinishedDialog(QStringLiteral("$(Product) $(Version) has now been upgraded."));
    return true;
}

// Stores the three folders that startInstallation() looks up on a later run, so the names must
// match there. The values are passed as macro names and not expanded here. Without a setting key
// nothing is stored, and a later run has to ask for the folder.
void InstallStandardInstallerApplication::setInstallationKeys()
{
    if (InstallSettingKeyConfigurationItem *key = settingKey(getConfigurationList())) {
        key->set(QStringLiteral("DestDir"), QStringLiteral("$(DestDir)"));
        key->set(QStringLiteral("SrcDir"), QStringLiteral("$(SrcDir)"));
        key->set(QStringLiteral("ProgramFolderDir"), QStringLiteral("$(ProgramFolderDir)"));
    }
}
