// The source-control dialogs of the project window: the file list of an operation over several
// files, the question for a file that differs, the login and the root mapping.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

class OmbrelLineEdit;
class OmbrelListView;
class ProjectNode;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class SourceCodeControlSystemProviderInterface;
struct SourceCodeControlProviderEntry;

// One listed file: column 0 the local path, column 1 the remote path; made checked.
class SourceCodeControlMultiDialogCheckBoxItem : public OmbrelListViewItem
{
public:
    SourceCodeControlMultiDialogCheckBoxItem(OmbrelListView *list, QTreeWidgetItem *after, ProjectNode *node,
                                             const QString &localPath, const QString &remotePath);
    // The project node given for this file, for mapping a checked row back to the project.
    ProjectNode *node() const { return m_node; }

private:
    // Not owned: deleting the item leaves the node alone, so the node has to outlive its use
    // through node().
    ProjectNode *m_node;
};

// Lists the files of one operation; which of the optional widgets exist is settled in the
// constructor and does not change later.
class SourceCodeControlMultiDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    SourceCodeControlMultiDialog(QWidget *parent, int operation, bool dontShowBox);

    bool getDontShowThisAgain() const;
    // The comment with white space simplified; null when that is empty.
    QString getComment() const;
    OmbrelListView *fileList() const { return m_list; }
    // Null for an operation that takes no comment.
    OmbrelLineEdit *commentEdit() const { return m_comment; }
    // Null unless the constructor was asked for the box.
    QCheckBox *dontShowBox() const { return m_dontShow; }

private:
    QCheckBox *m_dontShow = nullptr;
    OmbrelListView *m_list = nullptr;
    OmbrelLineEdit *m_comment = nullptr;
};

// Asks what to do with one differing file and whether the answer holds for the following ones;
// repeating the answer is left to the caller.
class SourceCodeControlDifferentDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    SourceCodeControlDifferentDialog(QWidget *parent, const QString &caption, const QString &text, bool allowMerge);

    // 0 "Overwrite", 1 "Leave", 2 "Use Provider Merge".
    int getOperation() const;
    // Only reports the box; the dialog itself remembers nothing between files.
    bool applyToAll() const;
    QButtonGroup *buttons() const { return m_group; }
    QCheckBox *applyBox() const { return m_applyToAll; }

private:
    QButtonGroup *m_group;
    QCheckBox *m_applyToAll;
};

// Asks for user, password and repository. It only collects the values; logging in is up to the
// caller.
class SourceCodeControlLoginDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    SourceCodeControlLoginDialog(QWidget *parent, const QString &user, const QString &password, const QString &repository,
                                 SourceCodeControlSystemProviderInterface *provider,
                                 const SourceCodeControlProviderEntry *entry);

    QString user() const;
    QString password() const;
    QString repository() const;
    QComboBox *repositoryBox() const { return m_repository; }
    // Null when the provider's entry has no browse filter.
    QPushButton *browseButton() const { return m_browse; }
    OmbrelLineEdit *userEdit() const { return m_user; }
    OmbrelLineEdit *passwordEdit() const { return m_password; }

public slots:
    // Replaces the text of the repository field with the picked file, in the form Path::toOsPath()
    // gives.
    void browse();

private:
    QPushButton *m_browse = nullptr;
    QComboBox *m_repository;
    OmbrelLineEdit *m_user;
    OmbrelLineEdit *m_password;
    // File dialog filter from the provider's entry; empty means no Browse button.
    QString m_filter;
    // Used both as the field's label and in the title of the file dialog.
    QString m_repositoryName;
};

// Edits the pair of local and remote root; each can be typed or picked with its own Browse button.
class SourceCodeControlRootMappingsDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    SourceCodeControlRootMappingsDialog(QWidget *parent, const QString &localRoot, const QString &remoteRoot,
                                        SourceCodeControlSystemProviderInterface *provider);

    QString localRoot() const;
    QString remoteRoot() const;
    OmbrelLineEdit *localEdit() const { return m_local; }
    OmbrelLineEdit *remoteEdit() const { return m_remote; }

public slots:
    void browseLocal();
    // Does nothing without a provider, since there is then no repository to show.
    void browseRemote();

private:
    QPushButton *m_browseLocal;
    QPushButton *m_browseRemote;
    OmbrelLineEdit *m_local;
    OmbrelLineEdit *m_remote;
    // Not owned, may be null; handed on to the explorer.
    SourceCodeControlSystemProviderInterface *m_provider;
};
