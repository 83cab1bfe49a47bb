// The find dialogs: FindDialog steps through the matches of one searchable view with the
// editor's find options; FindFilesDialog gathers a find-in-files search and hands it to the
// find window. Their option boxes are bound to the settings, so choices persist.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

class EnvironmentPropertyValue;
class FileSelectorComboBox;
class FindHistoryComboBox;
class FindInterface;
class OmbrelComboBox;
class PropertyHistoryComboBox;
class QCheckBox;
class QPushButton;
struct FindParameters;

class FindDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    FindDialog(FindInterface *target, QWidget *parent = nullptr, const char *name = nullptr);

    FindHistoryComboBox *findBox() const { return m_findBox; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *prevButton() const { return m_prev; }
    QCheckBox *optionBox(int index) const { return m_options[index]; }

    // Opens a modal dialog on the view, runs it and deletes it: the runner that searchable
    // widgets call (install it with installFindDialogRunner).
    static void run(FindInterface *target, QWidget *parent);

public slots:
    void toggleExtension() override;

protected slots:
    // Searches forward or backwards; on failure says so and stays open.
    bool find(bool forward);
    void findNext() { find(true); }
    void findPrev() { find(false); }
    void findStringChanged(const QString &text);
    void updateTitle();

private:
    FindInterface *m_target;
    FindHistoryComboBox *m_findBox = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_prev = nullptr;
    QCheckBox *m_options[3] = {nullptr, nullptr, nullptr};
};

// Makes FindDialog::run the find dialog of every searchable widget.
void installFindDialogRunner();

// Where a find-in-files search goes: the find window runs it and lists the results. The find
// window installs itself; without one, the dialog's search goes nowhere.
class FindInFilesService
{
public:
    virtual ~FindInFilesService() = default;
    virtual void findAll(const FindParameters &parameters) = 0;
};
extern FindInFilesService *findInFilesService;

class FindFilesDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    // The scopes of "Find In Files/Context"; 4 and 5 search folders.
    enum Scope {
        CurrentDocument = 0, AllOpenDocuments = 1, CurrentProject = 2, EntireSolution = 3,
        SingleFolder = 4, FolderAndSubfolders = 5,
    };

    explicit FindFilesDialog(QWidget *parent = nullptr);

    void setFindString(const QString &text);
    void focusFindString();

    FindHistoryComboBox *findBox() const { return m_findBox; }
    OmbrelComboBox *scopeBox() const { return m_scopeBox; }
    PropertyHistoryComboBox *fileTypesBox() const { return m_fileTypesBox; }
    FileSelectorComboBox *folderBox() const { return m_folderBox; }
    QCheckBox *optionBox(int index) const { return m_options[index]; }

    // The search the dialog would hand on now.
    FindParameters parameters() const;

public slots:
    void accept() override;
    void toggleExtension() override;

protected slots:
    void contextChanged();
    void updateTitle();

private:
    FindHistoryComboBox *m_findBox = nullptr;
    OmbrelComboBox *m_scopeBox = nullptr;
    PropertyHistoryComboBox *m_fileTypesBox = nullptr;
    FileSelectorComboBox *m_folderBox = nullptr;
    QCheckBox *m_options[4] = {nullptr, nullptr, nullptr, nullptr};
};
