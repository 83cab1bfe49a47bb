// The installer's question box and find-file dialog, and the prompter that asks through them.
#pragma once

#include "setup/core/InstallPrompts.h"

#include <QDialog>

class QLineEdit;

class InstallCheckMessageBox : public QDialog
{
    Q_OBJECT
public:
    // Buttons appear in the order of the InstallButton values, whatever order the mask names.
    InstallCheckMessageBox(const QString &title, const QString &text, int buttons, int defaultButton, QWidget *parent);

    // Runs a box over the application's main window; the button's value, or 0 when the box was
    // closed without one.
    static int exec(const QString &title, const QString &text, int buttons, int defaultButton);
    // Yes, Yes to All, No, No to All and Cancel.
    static int exec(const QString &title, const QString &text, int defaultButton);

protected slots:
    void buttonClicked(int value);
};

class InstallFindFileDialog : public QDialog
{
    Q_OBJECT
public:
    InstallFindFileDialog(QWidget *parent, const QString &file);
    // The constructor's text until the user edits or chooses a file.
    QString file() const { return m_file; }
    int kind() const { return m_kind; }
    QLineEdit *lineEdit() const { return m_edit; }

protected slots:
    void onOk() { done(1); }
    void onCancel() { done(0); }
    void onBrowse();
    void textChanged(const QString &text);

private:
    QString m_file;
    int m_kind = 0;
    QLineEdit *m_edit;
};

// Asks with the installer's own dialogs.
class InstallDialogPrompter : public InstallPrompter
{
public:
    int ask(const QString &caption, const QString &text, int buttons, int defaultButton) override;
    QString locateFile(const QString &reference) override;
    QString chooseDirectory(const QString &start, const QString &caption) override;
};
