// The pages of the installer wizard.
#pragma once

#include "setup/InstallWizard.h"
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallConfigurationItem.h"

#include <QTreeWidgetItem>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class OmbrelProgressBar;

// One block of rich text.
class InstallTextDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallTextDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                      const QString &description, const QString &text, int flags, const QString &nextText,
                      const QString &backText, const QString &helpText, const QString &cancelText);
    // Shown as given (callers expand first).
    void setText(const QString &text);
    QString text() const;

protected:
    QLabel *m_text;
};

class InstallCheckBoxDialog;

// A check entry bound to an install item both ways.
class InstallConfigurationItemCheckBox : public QObject, public QTreeWidgetItem
{
    Q_OBJECT
public:
    InstallConfigurationItemCheckBox(const QString &title, const QString &description, InstallCheckBoxDialog *page,
                                     InstallConfigurationItem *item);
    QString title() const { return text(0); }
    QString description() const { return m_description; }
    InstallConfigurationItem *item() const { return m_item; }
    // The entry's check state changed (by a click or by the item): the item's selection follows.
    void stateChange(bool on);

protected slots:
    void willInstallChanged(int install);

private:
    InstallConfigurationItem *m_item;
    QString m_description;
};

// A list of optional items with a description under it.
class InstallCheckBoxDialog : public InstallTextDialog
{
    Q_OBJECT
public:
    InstallCheckBoxDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                          const QString &description, const QString &text, const QString &unused, int flags,
                          const QString &nextText, const QString &backText, const QString &helpText,
                          const QString &cancelText);
    InstallConfigurationItemCheckBox *addCheck(const QString &title, const QString &description,
                                               InstallConfigurationItem *item);
    int count() const;
    QTreeWidget *list() const { return m_list; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }

protected slots:
    void selectionChanged();

private:
    QTreeWidget *m_list;
    QLabel *m_descriptionLabel;
};

class InstallOptionalDialog : public InstallCheckBoxDialog
{
    Q_OBJECT
public:
    InstallOptionalDialog(InstallApplication *application, InstallWizard *wizard);
};

class InstallEnvironmentVariablesDialog : public InstallCheckBoxDialog
{
    Q_OBJECT
public:
    InstallEnvironmentVariablesDialog(InstallApplication *application, InstallWizard *wizard);
};

class InstallAssociateFilesDialog : public InstallCheckBoxDialog
{
    Q_OBJECT
public:
    InstallAssociateFilesDialog(InstallApplication *application, InstallWizard *wizard);
};

// The installation folder, kept in the macro DestDir.
class InstallChooseDestinationDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallChooseDestinationDialog(InstallApplication *application, InstallWizard *wizard);
    QLineEdit *field() const { return m_field; }
    void update();

protected slots:
    void browse();
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
};

// The program folder, kept in the macro ProgramFolderDir.
class InstallProgramFolderDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallProgramFolderDialog(InstallApplication *application, InstallWizard *wizard);
    QLineEdit *field() const { return m_field; }
    void update();

protected slots:
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
};

// Minimal, Typical, Full or Custom: the application's mode.
class InstallConfigurationDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallConfigurationDialog(InstallApplication *application, InstallWizard *wizard);
    QButtonGroup *group() const { return m_group; }

protected slots:
    void update(int id);
    void installationModeChanged(InstallApplication::Mode mode);

private:
    QButtonGroup *m_group;
};

class InstallCustomSetupDialog;

// One feature of the custom-setup tree: its state picture and name.
class CustomItem : public QObject, public QTreeWidgetItem
{
    Q_OBJECT
public:
    CustomItem(QTreeWidget *tree, QTreeWidgetItem *parent, InstallConfigurationItem *item);
    InstallConfigurationItem *item() const { return m_item; }

public slots:
    void update();

private:
    InstallConfigurationItem *m_item;
};

// The visible part of the item tree; a click on a feature's picture offers install, install
// with subfeatures, or not available.
class InstallCustomSetupDialog : public InstallWizardDialog, public InstallConfigurationItemBuilder
{
    Q_OBJECT
public:
    InstallCustomSetupDialog(InstallApplication *application, InstallWizard *wizard);
    void *add(void *context, InstallConfigurationItem *item) override;
    QTreeWidget *tree() const { return m_tree; }
    QLabel *information() const { return m_information; }
    // The menu's three choices: 0 install, 1 install with subfeatures, 2 not available. A
    // required item made unavailable is asked about first (Yes / No, default No).
    void choose(CustomItem *node, int choice);

protected slots:
    void onSelection(QTreeWidgetItem *node);
    void mouseButtonClicked(QTreeWidgetItem *node, int column);

private:
    QTreeWidget *m_tree;
    QLabel *m_information;
};

// The progress of the running pass: the item, its task and steps, and the whole run.
class InstallProgressDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    enum Mode { Installing = 0, Removing = 1, Repairing = 3, Upgrading = 4, Checking = 5 };
    Q_ENUM(Mode)

    InstallProgressDialog(InstallApplication *application, InstallWizard *wizard, const QString &title,
                          const QString &description);
    Mode mode() const { return m_mode; }
    QLabel *itemLabel() const { return m_item; }
    QLabel *taskLabel() const { return m_task; }
    OmbrelProgressBar *currentBar() const { return m_current; }
    OmbrelProgressBar *totalBar() const { return m_total; }
    int doneCount() const { return m_done; }

public slots:
    void show();
    void starting(InstallConfigurationItem *item);
    void finished(InstallConfigurationItem *item);
    void skipped(int count);
    void setConfigurationPrefix(const QString &prefix) { m_prefix = prefix; }
    void setTask(const QString &task);
    void setMode(InstallProgressDialog::Mode mode);
    void update();
    void showCurrentProgress(bool show);

private:
    void processEvents();

    Mode m_mode = Installing;
    QLabel *m_item, *m_task, *m_currentHeading;
    OmbrelProgressBar *m_current, *m_total;
    int m_done = 0;
    bool m_showCurrent = true;
    QString m_prefix;
    QList<QMetaObject::Connection> m_itemConnections;
};

class InstallMaintenanceDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallMaintenanceDialog(InstallApplication *application, InstallWizard *wizard);
    QButtonGroup *group() const { return m_group; }

protected slots:
    void update(int id);

private:
    QButtonGroup *m_group;
};

class InstallLicenseAgreementDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallLicenseAgreementDialog(InstallApplication *application, InstallWizard *wizard, const QString &text);
    bool agreed() const { return m_agreed; }
    QButtonGroup *group() const { return m_group; }

protected slots:
    void buttonSelected(int id);

private:
    bool m_agreed = false;
    QButtonGroup *m_group;
};

class InstallFinishedDialog : public InstallTextDialog
{
    Q_OBJECT
public:
    InstallFinishedDialog(InstallApplication *application, InstallWizard *wizard, const QString &launchText,
                          const QString &launchCommand);
    QCheckBox *launchCheckBox() const { return m_launch; }
    // Starts the launch command (expanded now) when its box is ticked; not waited for.
    void doLaunch();

private:
    QString m_launchText, m_launchCommand;
    QCheckBox *m_launch = nullptr;
};

class InstallHelpDialog : public InstallWizardDialog
{
    Q_OBJECT
public:
    InstallHelpDialog(InstallApplication *application, InstallWizard *wizard);
};
