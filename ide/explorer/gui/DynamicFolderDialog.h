// Asks for the directory, the file-name filter and the recursion of a dynamic folder.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

class FileSelectorComboBox;
class OmbrelLineEdit;
class QCheckBox;

class DynamicFolderDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    DynamicFolderDialog(QWidget *parent, const QString &directory, const QString &filter, bool recurse);

    QString directory() const;
    QString filter() const;
    bool recurse() const;

    FileSelectorComboBox *directoryChooser() const { return m_directory; }
    OmbrelLineEdit *filterEdit() const { return m_filter; }
    QCheckBox *recurseBox() const { return m_recurse; }

private:
    FileSelectorComboBox *m_directory;
    OmbrelLineEdit *m_filter;
    QCheckBox *m_recurse;
};
