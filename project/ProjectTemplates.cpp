#include "project/ProjectTemplates.h"

#include "project/ProjectBuildServices.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/PropertyValueGroupValue.h"
#include "properties/PropertyValueGroups.h"

namespace {

QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element->attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

ProjectTemplates::FileHook &fileHook()
{
    static ProjectTemplates::FileHook hook;
    return hook;
}

const QString common = QStringLiteral("Common");

} // namespace

ProjectTemplates::ProjectTemplates() : m_system(projectSystem)
{
    read(projectTemplatesFile());
}

ProjectTemplates::ProjectTemplates(ProjectSystem &system, const QString &fileName) : m_system(&system)
{
    read(fileName);
}

ProjectTemplates::~ProjectTemplates() = default;

QString ProjectTemplates::projectTemplatesFile()
{
    if (fileHook())
        return fileHook()();
    return macroTable().replaceMacros(MacroSystem::MacroMap(), QStringLiteral("$(TargetsDir)/project_templates.xml"),
                                      true, true);
}

void ProjectTemplates::setProjectTemplatesFileHook(FileHook hook)
{
    fileHook() = std::move(hook);
}

void ProjectTemplates::warning(const QString &message)
{
    qWarning("%s", qUtf8Printable(message));
}

void ProjectTemplates::read(const QString &fileName)
{
    // A missing or unreadable file leaves both maps empty; the loader reports the template
    // it then cannot find.
    if (XMLPP2::load(fileName, QString(), false) && rootElement())
        createMaps(rootElement());
}

void ProjectTemplates::createMaps(XMLElement *element)
{
    if (std::strcmp(element->tagName(), "project") == 0 && element->hasAttribute("template_name"))
        m_templates.insert(attributeText(element, "template_name"), element);
    const bool configurations = std::strcmp(element->tagName(), "configurations") == 0;
    for (XMLElement *child = element->firstChildElement(); child; child = child->nextSiblingElement()) {
        createMaps(child);
        if (configurations)
            m_configurations.insert(attributeText(child, "name"), child);
    }
}

QString ProjectTemplates::expandFor(ProjectElement *element, const QString &text) const
{
    return macroTable().replaceMacros(projectBuildServices().macros(element, common), text, true, true);
}

void ProjectTemplates::createProjectFromTemplate(ProjectElement *solution, ProjectElement *project,
                                                 XMLElement *projectTemplate)
{
    m_solution = solution;
    m_project = project;
    if (!m_system || !project || !projectTemplate)
        return;
    m_system->setProperty(project, QStringLiteral("project_type"), common, attributeText(projectTemplate, "type"), false);
    createFromTemplate(project, projectTemplate->firstChildElement());
}

void ProjectTemplates::createFromTemplate(ProjectElement *element, XMLElement *node)
{
    if (!m_system || !element)
        return;
    for (; node; node = node->nextSiblingElement()) {
        const char *tag = node->tagName();
        if (std::strcmp(tag, "folder") == 0) {
            const QString name = attributeText(node, "name");
            const QString filter = attributeText(node, "filter");
            ProjectElement *folder = m_system->findFolder(element, name);
            if (folder) {
                QString existing;
                if (!folder->getProperty(common, QStringLiteral("filter"), existing))
                    m_system->setProperty(folder, QStringLiteral("filter"), common, filter, true);
            } else {
                folder = m_system->createFolder(element, name, filter, true);
            }
            createFromTemplate(folder, node->firstChildElement());
        } else if (std::strcmp(tag, "file") == 0) {
            QString name = attributeText(node, "name");
            if (attributeText(node, "expand").compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
                name = expandFor(element, name);
            if (node->hasAttribute("source"))
                continue;
            ProjectElement *file = m_system->findFile(element, name);
            if (!file)
                file = m_system->addFile(element, name, true);
            createFromTemplate(file, node->firstChildElement());
        } else if (std::strcmp(tag, "property") == 0) {
            if (!node->hasAttribute("name") || !node->hasAttribute("value"))
                continue;
            const QString name = attributeText(node, "name");
            QString configuration = attributeText(node, "configuration");
            if (configuration.isEmpty())
                configuration = common;
            QString existing;
            if (element->getProperty(configuration, name, existing))
                continue;
            QString value = attributeText(node, "value");
            if (attributeText(node, "expand").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                value = expandFor(element, value);
            m_system->setProperty(element, name, configuration, value, true);
        } else if (std::strcmp(tag, "propertygroup") == 0) {
            applyPropertyGroup(element, node);
        } else if (std::strcmp(tag, "configuration") == 0) {
            const QString name = attributeText(node, "name");
            if (createConfiguration(m_solution, m_project, name) || !node->hasAttribute("inherited_configurations")
                || !m_solution)
                continue;
            ProjectElement *configuration = m_system->findConfiguration(m_solution, name);
            if (!configuration)
                configuration = m_system->createConfiguration(m_solution, name, true);
            const QString inherited = attributeText(node, "inherited_configurations");
            configuration->setAttribute(QStringLiteral("inherited_configurations"), inherited);
            for (const QString &part : inherited.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                createConfiguration(m_solution, m_project, part);
        }
    }
}

void ProjectTemplates::applyPropertyGroup(ProjectElement *element, XMLElement *entry)
{
    if (!entry->hasAttribute("name") || !entry->hasAttribute("value"))
        return;
    const QString name = attributeText(entry, "name");
    QString configuration = attributeText(entry, "configuration");
    if (configuration.isEmpty())
        configuration = common;
    if (const PropertyClass *fileClass = projectBuildServices().findPropertyClass(QStringLiteral("property_groups_file_path"))) {
        const QString file = expandFor(element, m_system->settingFor(element, fileClass, common));
        if (!file.isEmpty() && propertyValueGroups)
            propertyValueGroups->setGroupFile(file);
    }
    QString choice;
    if (!element->getProperty(configuration, name, choice))
        choice = attributeText(entry, "value");
    if (PropertyValueGroupClass *groupClass = propertyValueGroups ? propertyValueGroups->getGroupClass(name) : nullptr) {
        PropertyValueGroupValue value(groupClass, element, configuration);
        value.setPropertyValue(choice, true);
    }
}

bool ProjectTemplates::createConfiguration(ProjectElement *solution, ProjectElement *project, const QString &name)
{
    XMLElement *configurationTemplate = m_configurations.value(name);
    if (!configurationTemplate)
        return false;
    if (!m_system || !solution || m_creating.contains(name))
        return true;
    m_creating.insert(name);
    ProjectElement *configuration = m_system->findConfiguration(solution, name);
    if (!configuration)
        configuration = m_system->createConfiguration(solution, name, true);
    for (XMLElement *child = configurationTemplate->firstChildElement(); child; child = child->nextSiblingElement()) {
        const QString setting = attributeText(child, "name");
        const QString value = attributeText(child, "value");
        if (setting.isEmpty() || value.isEmpty())
            continue;
        if (setting == QLatin1String("inherited_configurations")) {
            configuration->setAttribute(setting, value);
            for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                createConfiguration(solution, project, part);
        } else if (!configuration->hasAttribute(setting)) {
            configuration->setAttribute(setting, value);
        } else if (configuration->attribute(setting) != value && project) {
            m_system->setProperty(project, setting, name, value, true);
        }
    }
    m_creating.remove(name);
    return true;
}
