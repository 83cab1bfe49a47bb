/*
 * Four dialogs that collect what a source-control operation needs from the user: the files and a
 * comment, the choice for a file that differs, the login data, and the local and remote roots.
 * Each constructor builds its widgets inside mainPart() and then adds the button bar. The results
 * are not stored separately: the getters read the widgets when called, so a caller asks for them
 * after the dialog has closed but before it is destroyed. Optional widgets stay null when they are
 * not made, and the getters that read them allow for that.
 */
#include "ide/explorer/gui/SourceControlDialogs.h"

#include "ide/explorer/ProjectNode.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/SourceControlFrontEnd.h"
#include "ide/explorer/gui/SourceControlExplorer.h"
#include "foundation/Path.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The item is placed after the given one, so passing the item made last keeps the files in the
// order in which they are added.
SourceCodeControlMultiDialogCheckBoxItem::SourceCodeControlMultiDialogCheckBoxItem(OmbrelListView *list,
                                                                                   QTreeWidgetItem *after,
                                                                                   ProjectNode *node,
                                                                                   const QString &localPath,
                                                                                   const QString &remotePath)
    : OmbrelListViewItem(list, after, {localPath, remotePath}), m_node(node)
{
    setCheckable(true);
    setOn(true);
}

// The operation decides the title, the header and whether there is a comment field; dontShowBox
// decides whether the check box is made. The list is left empty here and is filled through
// fileList().
SourceCodeControlMultiDialog::SourceCodeControlMultiDialog(QWidget *parent, int operation, bool dontShowBox)
    : OmbrelDialog(parent, "SourceCodeControlMultiDialog", true, "Source Code Control Multi Dialog", QSize(600, 360))
{
    const QString name = sourceCodeControlMultiOperationString(operation);
    setWindowTitle(name);
    createHeaderLabel(QStringLiteral("Source Code Control ") + name);
    auto *layout = new QVBoxLayout(mainPart());
    m_list = new OmbrelListView(mainPart(), "SourceCodeControlMultiDialogList");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Local Name"), QStringLiteral("Remote Name")});
    m_list->setRootIsDecorated(false);
    // With Stretch both columns share the width of the list equally, and the user cannot drag them
    // to another size.
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_list, 1);
    // For operations other than these four m_comment stays null, and getComment() then returns a
    // null string.
    if (operation == SccAdd || operation == SccCheckOut || operation == SccCheckIn || operation == SccRemove) {
        m_comment = new OmbrelLineEdit(mainPart(), "SourceCodeControlComment:flat");
        m_comment->setDescription(QStringLiteral("Enter an optional comment"));
        layout->addWidget(m_comment);
    }
    if (dontShowBox) {
        m_dontShow = new QCheckBox(QStringLiteral("&Don't show this dialog again"), mainPart());
        layout->addWidget(m_dontShow);
    }
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);
    // The comment is what the user types next; Return still confirms.
    if (m_comment)
        m_comment->setFocus();
}

bool SourceCodeControlMultiDialog::getDontShowThisAgain() const
{
    // Without the box the answer is false, the same as for a box left unchecked.
    return m_dontShow && m_dontShow->isChecked();
}

QString SourceCodeControlMultiDialog::getComment() const
{
    if (!m_comment)
        return QString();
    // simplified() trims both ends and turns inner runs of white space into one space: "  fix
    // paint " gives "fix paint", and three blanks give an empty text, returned as a null string.
    const QString text = m_comment->text().simplified();
    return text.isEmpty() ? QString() : text;
}

SourceCodeControlDifferentDialog::SourceCodeControlDifferentDialog(QWidget *parent, const QString &caption,
                                                                   const QString &text, bool allowMerge)
    : OmbrelDialog(parent, "SourceCodeControlDifferentDialog", true, "Source Code Control Different Dialog")
{
    setWindowTitle(caption);
    createHeaderLabel(text);
    auto *layout = new QVBoxLayout(mainPart());
    m_group = new QButtonGroup(this);
    const char *labels[] = {"Overwrite", "Leave", "Use Provider Merge"};
    // The index of a label is also the id of its button and so the value of getOperation().
    // Without allowMerge the loop stops after ids 0 and 1, so 2 can never be returned. A new
    // choice goes at the end of the array, or the existing ids shift.
    for (int id = 0; id < (allowMerge ? 3 : 2); ++id) {
        auto *radio = new QRadioButton(QString::fromLatin1(labels[id]), mainPart());
        m_group->addButton(radio, id);
        layout->addWidget(radio);
    }
    // One button has to be checked from the start: checkedId() is -1 while none is. The group is
    // exclusive, so after this the user can only move the mark, not remove it.
    m_group->button(0)->setChecked(true);
    m_applyToAll = new QCheckBox(QStringLiteral("&Apply to all subsequent files"), mainPart());
    layout->addWidget(m_applyToAll);
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | RejectOnClick);
    pushButton(Ok)->setText(QStringLiteral("&OK"));
    pushButton(Cancel)->setText(QStringLiteral("&Cancel"));
}

int SourceCodeControlDifferentDialog::getOperation() const
{
    // This is the marked button whether the dialog was accepted or cancelled, so the caller looks
    // at the result of the dialog first.
    return m_group->checkedId();
}

bool SourceCodeControlDifferentDialog::applyToAll() const
{
    return m_applyToAll->isChecked();
}

// The provider is used only while the repository list is filled, and the values needed from the
// entry are kept in members, so neither pointer is stored. Both may be null: the list then starts
// without provider entries, the label falls back to "Repository" and there is no Browse button.
SourceCodeControlLoginDialog::SourceCodeControlLoginDialog(QWidget *parent, const QString &user, const QString &password,
                                                           const QString &repository,
                                                           SourceCodeControlSystemProviderInterface *provider,
                                                           const SourceCodeControlProviderEntry *entry)
    : OmbrelDialog(parent, "SourceCodeControlLoginDialog", true, "Source Code Control Login Dialog")
{
    setWindowTitle(QStringLiteral("Source Control Login"));
    createHeaderLabel(QStringLiteral("Log in to source control"));
    m_filter = entry ? entry->browse : QString();
    m_repositoryName = entry ? entry->repositoryName : QStringLiteral("Repository");
    auto *grid = new QGridLayout(mainPart());
    m_user = new OmbrelLineEdit(user, mainPart(), "VCSLoginUserName:flat");
    m_password = new OmbrelLineEdit(password, mainPart(), "VCSLoginPassword:flat");
    m_password->setEchoMode(QLineEdit::Password);
    m_repository = new QComboBox(mainPart());
    m_repository->setObjectName(QStringLiteral("VCSLoginDatabase:flat"));
    // The field must be editable for a repository outside the list to be typed, and for browse()
    // to put a path into it with setEditText().
    m_repository->setEditable(true);
    auto addRow = [&](int row, const QString &label, QWidget *field) {
        auto *l = new QLabel(label, mainPart());
        l->setBuddy(field);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(0, QStringLiteral("Username:"), m_user);
    addRow(1, QStringLiteral("Password:"), m_password);
    addRow(2, m_repositoryName + QLatin1Char(':'), m_repository);
    grid->setColumnStretch(1, 1);
    // A browse filter in the provider's entry is what marks its repository as a file that can be
    // picked; without one m_browse stays null.
    if (!m_filter.isEmpty()) {
        m_browse = new QPushButton(QStringLiteral("Browse"), mainPart());
        grid->addWidget(m_browse, 2, 2);
        connect(m_browse, &QPushButton::clicked, this, &SourceCodeControlLoginDialog::browse);
    }

    int current = -1;
    const int n = provider ? provider->iterateRepositoryList() : 0;
    // getRepositoryListEntry() takes no index, so it is called once per entry counted by
    // iterateRepositoryList(). The loop goes on after a match because the remaining entries still
    // have to be listed; current keeps the first match.
    for (int i = 0; i < n; ++i) {
        const QString entryText = QString::fromLocal8Bit(provider->getRepositoryListEntry());
        m_repository->addItem(entryText);
        if (current < 0 && entryText == repository)
            current = i;
    }
    // A given repository that the provider does not list is added at the end and selected: with
    // two entries listed and a third name given, count() becomes 3 and current 2.
    if (current < 0 && !repository.isEmpty()) {
        m_repository->addItem(repository);
        current = m_repository->count() - 1;
    }
    // QComboBox makes the first item added to an empty box current by itself. When no repository
    // was given, index -1 undoes that, so the field starts empty and does not suggest the first
    // entry.
    if (current >= 0)
        m_repository->setCurrentIndex(current);
    else
        m_repository->setCurrentIndex(-1);

    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);
    pushButton(Ok)->setText(QStringLiteral("&Login"));
    m_user->setFocus();
}

QString SourceCodeControlLoginDialog::user() const
{
    return m_user->text();
}

QString SourceCodeControlLoginDialog::password() const
{
    return m_password->text();
}

QString SourceCodeControlLoginDialog::repository() const
{
    // For an editable box this is the text in the field, so a typed or browsed path is returned
    // although it is no item of the list.
    return m_repository->currentText();
}

void SourceCodeControlLoginDialog::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Locate ") + m_repositoryName, QString(), m_filter);
    // A cancelled file dialog returns an empty string, and the field then keeps its text.
    if (!file.isEmpty())
        m_repository->setEditText(Path::toOsPath(file));
}

// The provider is kept for browseRemote() and not owned, so it has to live as long as the dialog.
// It may be null; the roots can then still be typed.
SourceCodeControlRootMappingsDialog::SourceCodeControlRootMappingsDialog(QWidget *parent, const QString &localRoot,
                                                                         const QString &remoteRoot,
                                                                         SourceCodeControlSystemProviderInterface *provider)
    : OmbrelDialog(parent, "SourceCodeControlRootMappingsDialog", true, "Source Code Control Root Mappings Dialog"),
      m_provider(provider)
{
    setWindowTitle(QStringLiteral("Select Source Control Root Mappings"));
    createHeaderLabel(QStringLiteral("Select the local and remote root directories"));
    auto *grid = new QGridLayout(mainPart());
    m_local = new OmbrelLineEdit(localRoot, mainPart(), "SCCLocalRoot:flat");
    m_remote = new OmbrelLineEdit(remoteRoot, mainPart(), "SCCRemoteRoot:flat");
    m_browseLocal = new QPushButton(QStringLiteral("Browse"), mainPart());
    m_browseRemote = new QPushButton(QStringLiteral("Browse"), mainPart());
    auto *localLabel = new QLabel(QStringLiteral("Local Root:"), mainPart());
    localLabel->setBuddy(m_local);
    auto *remoteLabel = new QLabel(QStringLiteral("Remote Root:"), mainPart());
    remoteLabel->setBuddy(m_remote);
    grid->addWidget(localLabel, 0, 0);
    grid->addWidget(m_local, 0, 1);
    grid->addWidget(m_browseLocal, 0, 2);
    grid->addWidget(remoteLabel, 1, 0);
    grid->addWidget(m_remote, 1, 1);
    grid->addWidget(m_browseRemote, 1, 2);
    // Row 2 holds no widget; its minimum height leaves a gap of 10 pixels below the fields.
    grid->setRowMinimumHeight(2, 10);
    grid->setColumnStretch(1, 1);
    connect(m_browseLocal, &QPushButton::clicked, this, &SourceCodeControlRootMappingsDialog::browseLocal);
    connect(m_browseRemote, &QPushButton::clicked, this, &SourceCodeControlRootMappingsDialog::browseRemote);
    createButtonBar(Ok | Default | AcceptOnClick, Cancel | Escape | RejectOnClick);
    pushButton(Ok)->setText(QStringLiteral("&OK"));
    pushButton(Cancel)->setText(QStringLiteral("&Cancel"));
    // The fixed 500 by 100 of the main part; the header and the buttons come on top of it.
    mainPart()->setFixedSize(500, 100);
    // The dialog follows the size hint of its layout and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString SourceCodeControlRootMappingsDialog::localRoot() const
{
    return m_local->text();
}

QString SourceCodeControlRootMappingsDialog::remoteRoot() const
{
    return m_remote->text();
}

void SourceCodeControlRootMappingsDialog::browseLocal()
{
    // The picker starts in the directory now in the field; cancelling it returns an empty string
    // and leaves the field alone.
    const QString dir = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Select Local Root"), m_local->text(),
                                                          QFileDialog::ShowDirsOnly);
    if (!dir.isEmpty())
        m_local->setText(dir);
}

void SourceCodeControlRootMappingsDialog::browseRemote()
{
    if (!m_provider)
        return;
    SourceCodeControlExplorer explorer(this, QStringLiteral("Select Remote Root"), m_provider);
    // The explorer returns a list of one element, the full path of the selected directory, so
    // join() adds no separator. The path is read while the explorer still exists; anything but OK
    // keeps the old root.
    if (explorer.exec() == QDialog::Accepted)
        m_remote->setText(explorer.getSelectedDirectoryName().join(QLatin1Char('/')));
}
