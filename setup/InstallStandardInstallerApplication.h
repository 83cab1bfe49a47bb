// The installer's page flow: every page under its fixed id, the flow per mode, the passes over
// the item tree when the user confirms, the completion and failure pages, and the two records
// of the installation (its setting values and the record file).
#pragma once

#include "setup/core/InstallApplication.h"

#include <QList>

class InstallMainWindow;
class InstallWizard;
class InstallWizardDialog;
class InstallProgressDialog;

class InstallStandardInstallerApplication : public InstallApplication
{
    Q_OBJECT
public:
    // How the program ends: 0 on the completion page, 1 on the failure page, after Cancel or an
    // installation error, 2 when not run by the super-user.
    enum ProcessExit { ExitCompleted = 0, ExitFailed = 1, ExitNotAdministrator = 2 };

    // The wizard is deleted with the application; the list is not.
    InstallStandardInstallerApplication(const QStringList &arguments, InstallMainWindow *mainWindow, InstallWizard *wizard,
                                        InstallConfigurationList *list, bool administratorRequired,
                                        const QString &licenseText, const QString &launchText,
                                        const QString &launchCommand);
    ~InstallStandardInstallerApplication() override;

    InstallWizard *wizard() const { return m_wizard; }
    InstallMainWindow *mainWindow() const { return m_mainWindow; }

    // Shows the first page and runs the event loop until the installer ends. Errors that end
    // the installer are shown in the "Installation Error" box.
    void exec();
    int processExit() const { return m_processExit; }

    // 0 nothing under way, 1 an operation runs, 2 it has ended.
    virtual int state();
    virtual void startInstallation();
    // Ends the installer: at once between operations, at the running operation's next step
    // otherwise.
    virtual void quit();
    // Lets a product's flow go elsewhere: the page id to act on.
    virtual int hookNextDialog(int id, int mode) { Q_UNUSED(mode) return id; }

    void showProgressDialog(int mode);
    void showFinishedDialog(const QString &text);
    void showFailedDialog(const QString &text);
    bool install();
    bool remove();
    bool upgradeInstallation();
    void setInstallationKeys();

public slots:
    virtual void onHelpClicked(InstallWizardDialog *page);
    virtual void onBackClicked(InstallWizardDialog *page);
    virtual void onNextClicked(InstallWizardDialog *page);
    virtual void onCancelClicked(InstallWizardDialog *page);

protected slots:
    void onCancelClicked();
    void onAboutToShow(InstallWizardDialog *page);

private:
    void nextClicked(InstallWizardDialog *page, bool &started);
    void agreementCheck();
    void show(int id);
    // Refuses an unusable destination (said in a box; the page stays) and asks before
    // installing into a folder that holds something. True to go on.
    bool destinationAccepted();
    void endLoop(int processExit);
    void reportError(const QString &reason);
    int checkCount(int id) const;

    InstallMainWindow *m_mainWindow;
    InstallWizard *m_wizard;
    QList<InstallWizardDialog *> m_history;
    bool m_inOperation = false;
    bool m_ending = false;
    int m_processExit = ExitFailed;
};

// This product's installer; its flow is the standard one.
class DravoOmbrelInstallerApplication : public InstallStandardInstallerApplication
{
    Q_OBJECT
public:
    using InstallStandardInstallerApplication::InstallStandardInstallerApplication;

public slots:
    void onCancelClicked(InstallWizardDialog *page) override { InstallStandardInstallerApplication::onCancelClicked(page); }
};
