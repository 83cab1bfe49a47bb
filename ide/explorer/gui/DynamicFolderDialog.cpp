/*
 * Builds a modal form from the three values it is given and hands back whatever the widgets hold
 * when asked. It stores no result of its own and checks no input, so the caller reads the getters
 * after acceptance, while the dialog still exists, and judges the text itself.
 */
#include "ide/explorer/gui/DynamicFolderDialog.h"

#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

DynamicFolderDialog::DynamicFolderDialog(QWidget *parent, const QString &directory, const QString &filter,
                                         bool recurse)
    : OmbrelDialog(parent, "DynamicFolderDialog", true, "Dynamic Folder Dialog")
{
    setMinimumSize(400, 100);
    setWindowTitle(QStringLiteral("Select Dynamic Folder"));
    createHeaderLabel(QStringLiteral("Select dynamic folder directory and filter"));

    auto *layout = new QVBoxLayout(mainPart());
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    m_directory = new FileSelectorComboBox(FileSelectorComboBox::SelectDirectory, mainPart(), "NewDynamicFolderDir:flat");
    m_directory->setCurrentText(directory);
    auto *directoryLabel = new QLabel(QStringLiteral("&Directory:"), mainPart());
    // The buddy makes the label's mnemonic, Alt+D, move the focus to the chooser; the filter's
    // label does the same with Alt+F.
    directoryLabel->setBuddy(m_directory);
    grid->addWidget(directoryLabel, 0, 0);
    grid->addWidget(m_directory, 0, 1);
    m_filter = new OmbrelLineEdit(filter, mainPart(), "NewDynamicFolderFilter:flat");
    m_filter->setDescription(QStringLiteral("Example: *.c;*.cpp"));
    auto *filterLabel = new QLabel(QStringLiteral("&Filter:"), mainPart());
    filterLabel->setBuddy(m_filter);
    grid->addWidget(filterLabel, 1, 0);
    grid->addWidget(m_filter, 1, 1);
    // Extra width goes to the fields, while the labels keep their natural size.
    grid->setColumnStretch(1, 1);
    m_recurse = new QCheckBox(QStringLiteral("&Recurse into subdirectories"), mainPart());
    m_recurse->setChecked(recurse);
    layout->addWidget(m_recurse);

    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);
    m_directory->setFocus();
}

QString DynamicFolderDialog::directory() const
{
    // Returns the text as it stands, typed or picked, so it can be empty or relative.
    return m_directory->currentText();
}

QString DynamicFolderDialog::filter() const
{
    return m_filter->text();
}

bool DynamicFolderDialog::recurse() const
{
    return m_recurse->isChecked();
}
