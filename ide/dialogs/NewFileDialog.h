// The New File dialog: a category tree of file-template groups, the templates of the chosen
// group as icons, a name and a location; the new file is added to the current project (with
// the template's text, its build macros expanded) or created on its own, empty.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QHash>
#include <QListWidget>
#include <QMap>
#include <QObject>
#include <QPixmap>

class FileSelectorComboBox;
class OmbrelLineEdit;
class ProjectElement;
class ProjectItem;
class QLabel;
class QRadioButton;
class QTreeWidgetItem;
class TreeDialogListView;

class NewFileTemplate : public QObject
{
    Q_OBJECT

public:
    NewFileTemplate(QObject *parent, const QString &group, const QString &shortDescription,
                    const QString &longDescription, const QString &extension, const QPixmap &pixmap);

    virtual QString group() const { return m_group; }
    virtual QString shortDescription() const { return m_shortDescription; }
    virtual QString longDescription() const { return m_longDescription; }
    virtual QString extension() const { return m_extension; }
    virtual QPixmap pixmap() const { return m_pixmap; }
    // The key of the template's text in the file-template document: group "/" name.
    QString reference() const { return m_group + QLatin1Char('/') + m_shortDescription; }
    // With an explorer row: the file goes into that row's project with the template's text
    // (its build macros expanded for the new file in the active build configuration) and is
    // opened; null when the explorer refuses it. Without: an empty file at the path, opened;
    // null. The map is not read. A file that cannot be written is reported by `error`, neither
    // opened nor returned (a project's row for it stays).
    virtual ProjectElement *createFile(ProjectItem *item, const QString &path, const QMap<QString, QString> &map);

    // The last write error; empty when the last createFile wrote its file.
    QString error() const { return m_error; }

private:
    bool write(const QString &path, const QByteArray &bytes);

    const QString m_group;
    const QString m_shortDescription;
    const QString m_longDescription;
    const QString m_extension;
    const QPixmap m_pixmap;
    QString m_error;
};

// The templates' icon view: a one-pixel frame in the mid colour instead of the style's.
class OmbrelIconView : public QListWidget
{
    Q_OBJECT

public:
    explicit OmbrelIconView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
};

class NewFileDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    NewFileDialog(QWidget *parent, ProjectItem *item);

    // The New File command: the dialog over the explorer's selected row with the C and C++
    // templates and the assembler template, group "C C++" preselected. Returns the result.
    static int run(QWidget *parent, ProjectItem *item);
    // Adds the standard templates to the dialog, owned by it.
    void addStandardTemplates();

    void add(NewFileTemplate *t);
    // The path the new file gets: the location, "/", the name with the template's extension
    // appended unless the name ends in it already; empty without a current template.
    QString targetPath() const;
    NewFileTemplate *currentTemplate() const;

    TreeDialogListView *categoryTree() const { return m_tree; }
    OmbrelIconView *iconView() const { return m_icons; }
    OmbrelLineEdit *nameEdit() const { return m_name; }
    FileSelectorComboBox *locationEdit() const { return m_location; }
    QRadioButton *standaloneButton() const { return m_standalone; }
    QRadioButton *addToProjectButton() const { return m_addToProject; }
    QLabel *descriptionLabel() const { return m_description; }
    // What is wrong with the name or the location, shown below them (with a word on a key the
    // name field refused); problem() is empty when OK may create the file.
    QLabel *problemLabel() const { return m_problem; }
    QString problem() const;
    QPushButton *okButton();
    // What the last accept made: the element (with a project) and the path.
    ProjectElement *createdElement() const { return m_created; }
    QString createdPath() const { return m_createdPath; }

public slots:
    void setCurrentGroup(const QString &group);
    void onGroupChanged(QTreeWidgetItem *item);
    void onItemChanged(QListWidgetItem *item);
    void textChanged();
    void accept() override;

private:
    bool okAllowed() const;

    ProjectItem *m_item;
    ProjectElement *m_project = nullptr;
    QList<NewFileTemplate *> m_templates;
    QHash<QListWidgetItem *, NewFileTemplate *> m_itemMap;
    TreeDialogListView *m_tree = nullptr;
    OmbrelIconView *m_icons = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_problem = nullptr;
    // Set when the name field refused a key; cleared by the next change of the name.
    bool m_refused = false;
    QRadioButton *m_standalone = nullptr;
    QRadioButton *m_addToProject = nullptr;
    OmbrelLineEdit *m_name = nullptr;
    FileSelectorComboBox *m_location = nullptr;
    ProjectElement *m_created = nullptr;
    QString m_createdPath;
};
