// The project templates file: named descriptions of the folders, files, settings, property
// groups and configurations a new project starts with, and the builder that applies one.
#pragma once

#include "foundation/XMLPP2.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ProjectElement;
class ProjectSystem;

class ProjectTemplates : public XMLPP2
{
public:
    // Reads the file that projectTemplatesFile() names, building on the global projectSystem.
    ProjectTemplates();
    // Reads the given file, building on the given project system.
    ProjectTemplates(ProjectSystem &system, const QString &fileName);
    ~ProjectTemplates() override;

    // The template names in sorted order.
    QStringList listTemplates() const { return m_templates.keys(); }
    // The template's "project" element, or null.
    XMLElement *findTemplate(const QString &name) const { return m_templates.value(name); }
    // The configuration template, or null.
    XMLElement *findConfiguration(const QString &name) const { return m_configurations.value(name); }

    // Fills the project (already in the solution's tree) from the template.
    void createProjectFromTemplate(ProjectElement *solution, ProjectElement *project, XMLElement *projectTemplate);
    // Builds what node and the elements after it describe into element.
    void createFromTemplate(ProjectElement *element, XMLElement *node);
    // Creates or completes the solution's configuration from its template; false when there is
    // no template of that name. A configuration already being created further up the chain of
    // inherited configurations is not entered again, so cyclic templates end.
    bool createConfiguration(ProjectElement *solution, ProjectElement *project, const QString &name);

    // Preprocessor problems go to the Qt warning channel as plain text.
    void warning(const QString &message) override;

    // The program's templates file. The default hook gives "$(TargetsDir)/project_templates.xml"
    // with the global macros expanded; the IDE installs one that reads its setting.
    using FileHook = std::function<QString()>;
    static QString projectTemplatesFile();
    static void setProjectTemplatesFileHook(FileHook hook);

private:
    void read(const QString &fileName);
    void createMaps(XMLElement *top);
    // depth: of element in its solution's tree.
    void createFromTemplate(ProjectElement *element, XMLElement *node, int depth);
    // The children of node into element, one level deeper; skipped with a warning beyond the
    // nesting limit of solutions.
    void createChildrenFromTemplate(ProjectElement *element, XMLElement *node, int depth);
    // Whether the name from node can be a property name; warns and skips it when not.
    bool acceptPropertyName(const XMLElement *node, const QString &name);
    // The text with the build macros of the element for "Common" expanded.
    QString expandFor(ProjectElement *element, const QString &text) const;
    void applyPropertyGroup(ProjectElement *element, XMLElement *entry);

    QString m_fileName;
    ProjectSystem *m_system;
    QMap<QString, XMLElement *> m_templates;
    QMap<QString, XMLElement *> m_configurations;
    ProjectElement *m_solution = nullptr;
    ProjectElement *m_project = nullptr;
    QSet<QString> m_creating;
};
