// A project template written in the project templates file: its project element says which
// folders, files, properties and configurations the new project gets, and the template adds
// the wizard pages on which the user picks the settings to edit, the files and the
// configurations.
#pragma once

#include "ide/dialogs/NewProjectTemplate.h"

#include <QList>
#include <QStringList>

class NewProjectDialog;
class PropertyValueList;
class QTreeWidget;
class QTreeWidgetItem;
class XMLElement;

class NewDomProjectTemplate : public NewProjectTemplate
{
    Q_OBJECT

public:
    struct TemplateInfo
    {
        QString path;
        const XMLElement *element = nullptr;
        bool link = false; // no "source" and no text of its own: the file is only listed
        bool open = false; // action "open"
    };

    NewDomProjectTemplate(NewProjectDialog *wizard, const QString &cpuName, const QString &cpuManufacturer,
                          const QString &boardName, const QString &boardManufacturer, const QString &projectType,
                          const QString &projectDescription, const QPixmap &pixmap, const XMLElement *projectElement,
                          const QString &packageName);
    ~NewDomProjectTemplate() override;

    bool hasWizardPages() const override { return true; }
    // The pages, each only when it has something to offer: "Choose common project settings",
    // "Select files to add to project" and "Select configurations to add to project".
    void addWizardPages(OmbrelWizard *wizard) override;
    // Folders, the chosen files, valued properties and the chosen configurations.
    void finishProject(ProjectElement *solution, ProjectElement *project) override;
    QString firstConfiguration() const override { return m_firstConfiguration; }
    ProjectElement *createProject(ProjectElement *solution, const QString &name, const QString &location) override;

    const XMLElement *projectElement() const { return m_element; }
    QString packageName() const { return m_packageName; }
    const QStringList &offeredProperties() const { return m_properties; }
    const QList<TemplateInfo> &files() const { return m_files; }
    QStringList offeredConfigurations() const;
    // The pages the last addWizardPages made (null for one it did not add).
    QWidget *settingsPage() const { return m_settingsPage; }
    QTreeWidget *filesList() const { return m_filesList; }
    QTreeWidget *configurationsList() const { return m_configurationsList; }

private:
    void collect(ProjectElement *parent, const XMLElement *first, int depth);

    NewProjectDialog *m_wizard;
    const XMLElement *m_element;
    QString m_packageName;
    QStringList m_properties;
    QString m_firstConfiguration;
    QList<TemplateInfo> m_files;
    QList<QTreeWidgetItem *> m_fileRows;
    QList<QPair<QTreeWidgetItem *, const XMLElement *>> m_configurations;
    ProjectElement *m_project = nullptr;
    PropertyValueList *m_settings = nullptr;
    QWidget *m_settingsPage = nullptr;
    QTreeWidget *m_filesList = nullptr;
    QTreeWidget *m_configurationsList = nullptr;
};
