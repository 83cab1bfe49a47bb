/*
 * Turns the entries of an XML template file into the folders, files, properties and configurations
 * of a new project. Construction reads the file and indexes its project and configuration
 * templates by name. createProjectFromTemplate then walks the entries of one template, descending
 * into folders and files, while configuration entries are applied to the solution that was passed
 * in. Settings that the tree already holds are mostly kept, so a template chiefly fills gaps.
 * Unusable names and overly deep nesting cost a warning and the entry concerned, not the whole
 * run.
 */
#include "project/ProjectTemplates.h"

#include "project/ProjectBuildServices.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/PropertyValueGroupValue.h"
#include "project/SolutionFile.h"
#include "properties/PropertyValueGroups.h"

#include <algorithm>
#include <vector>

namespace {

// A missing attribute gives a null string and an empty one an empty string; isEmpty() is true for
// both, so callers that must tell them apart ask hasAttribute first.
QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element->attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

// The function-local static is constructed on first use, so a hook can be installed at any point
// of start-up.
ProjectTemplates::FileHook &fileHook()
{
    static ProjectTemplates::FileHook hook;
    return hook;
}

const QString common = QStringLiteral("Common");

} // namespace

// Takes the global project system as it stands now. It may still be null, which is why the methods
// that change the tree test m_system first.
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

// Affects only objects built with the default constructor afterwards, since the file is read
// during construction. An empty hook brings back the path below $(TargetsDir).
void ProjectTemplates::setProjectTemplatesFileHook(FileHook hook)
{
    fileHook() = std::move(hook);
}

// The message goes through "%s" because it quotes names from the file, and a percent sign in them
// must not be read as a format.
void ProjectTemplates::warning(const QString &message)
{
    qWarning("%s", qUtf8Printable(message));
}

void ProjectTemplates::read(const QString &fileName)
{
    // A missing or unreadable file leaves both maps empty; the loader reports the template
    // it then cannot find.
    m_fileName = fileName;
    if (XMLPP2::load(fileName, QString(), false) && rootElement())
        createMaps(rootElement());
}

// The maps hold bare pointers into the loaded document, so their entries are valid only as long as
// that document is.
void ProjectTemplates::createMaps(XMLElement *top)
{
    // Pre-order over the whole document with an explicit stack (the file may nest without
    // bound); a later entry of a name replaces an earlier one, so document order matters:
    // each element comes before its descendants, and those before its next sibling.
    std::vector<XMLElement *> stack{top};
    while (!stack.empty()) {
        XMLElement *element = stack.back();
        stack.pop_back();
        if (std::strcmp(element->tagName(), "project") == 0 && element->hasAttribute("template_name"))
            m_templates.insert(attributeText(element, "template_name"), element);
        // Only direct children of a "configurations" element are indexed here. A "configuration"
        // entry placed directly in a project template is handled by createFromTemplate instead.
        if (element->parent() && element->parent()->isElement()
            && std::strcmp(element->parent()->toElement()->tagName(), "configurations") == 0)
            m_configurations.insert(attributeText(element, "name"), element);
        // Marks where this element's children start, so that only they are reversed: with X
        // waiting and children A and B, the stack goes from X A B to X B A, and A is popped first.
        const std::size_t children = stack.size();
        for (XMLElement *child = element->firstChildElement(); child; child = child->nextSiblingElement())
            stack.push_back(child);
        std::reverse(stack.begin() + std::ptrdiff_t(children), stack.end());
    }
}

bool ProjectTemplates::acceptPropertyName(const XMLElement *node, const QString &name)
{
    if (isSolutionAttributeName(name))
        return true;
    warning(QStringLiteral("%1:%2: \"%3\" is not a property name (letters, digits, '_' and '-'); skipped")
                .arg(m_fileName).arg(node->line() + 1).arg(name));
    return false;
}

// Macros are always taken from the "Common" configuration, even when the expanded value is then
// stored for another one.
QString ProjectTemplates::expandFor(ProjectElement *element, const QString &text) const
{
    return macroTable().replaceMacros(projectBuildServices().macros(element, common), text, true, true);
}

// The solution and project are remembered because configuration entries, at whatever depth they
// occur, apply to these two and not to the folder or file being filled.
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
    // The project's own depth in its solution counts towards the limit of the tree.
    int depth = 0;
    // Counts the element itself and all its ancestors: a project directly below the root solution
    // starts at 2.
    for (const ProjectElement *e = element; e; e = e->parent())
        ++depth;
    createFromTemplate(element, node, depth);
}

void ProjectTemplates::createFromTemplate(ProjectElement *element, XMLElement *node, int depth)
{
    if (!m_system || !element)
        return;
    for (; node; node = node->nextSiblingElement()) {
        const char *tag = node->tagName();
        if (std::strcmp(tag, "folder") == 0) {
            const QString name = attributeText(node, "name");
            const QString filter = attributeText(node, "filter");
            ProjectElement *folder = m_system->findFolder(element, name);
            // An existing folder is reused. It takes the template's filter only if it has none in
            // "Common", and its contents are still merged in below.
            if (folder) {
                QString existing;
                if (!folder->getProperty(common, QStringLiteral("filter"), existing))
                    m_system->setProperty(folder, QStringLiteral("filter"), common, filter, true);
            } else {
                folder = m_system->createFolder(element, name, filter, true);
            }
            createChildrenFromTemplate(folder, node, depth);
        } else if (std::strcmp(tag, "file") == 0) {
            QString name = attributeText(node, "name");
            // File names are expanded unless the entry says expand="no", whereas property values
            // further down are expanded only for expand="yes".
            if (attributeText(node, "expand").compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
                name = expandFor(element, name);
            if (node->hasAttribute("source"))
                continue;
            // addFile may put the file into a child folder whose filter lists its extension, so a
            // folder entry has to precede the file entries it is meant to collect.
            ProjectElement *file = m_system->findFile(element, name);
            if (!file)
                file = m_system->addFile(element, name, true);
            createChildrenFromTemplate(file, node, depth);
        } else if (std::strcmp(tag, "property") == 0) {
            if (!node->hasAttribute("name") || !node->hasAttribute("value"))
                continue;
            const QString name = attributeText(node, "name");
            if (!acceptPropertyName(node, name))
                continue;
            QString configuration = attributeText(node, "configuration");
            if (configuration.isEmpty())
                configuration = common;
            // A value already set for this configuration wins. Of two entries with the same name
            // and configuration the first therefore counts, unlike the template maps, where the
            // later one does.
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
            // The call does the work when a template of that name exists. Only for an unknown name
            // does the entry's own inheritance list matter, and without one nothing is created.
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

void ProjectTemplates::createChildrenFromTemplate(ProjectElement *element, XMLElement *node, int depth)
{
    XMLElement *first = node->firstChildElement();
    if (!first)
        return;
    // The element just entered sits at depth + 1. Once that reaches the limit the element itself
    // stays, but its contents are dropped, which also bounds the recursion.
    if (depth + 1 >= maxSolutionNesting) {
        warning(QStringLiteral("%1:%2: folders and files nest more than %3 levels deep; what \"%4\" holds is skipped")
                    .arg(m_fileName).arg(node->line() + 1).arg(maxSolutionNesting).arg(attributeText(node, "name")));
        return;
    }
    createFromTemplate(element, first, depth + 1);
}

void ProjectTemplates::applyPropertyGroup(ProjectElement *element, XMLElement *entry)
{
    if (!entry->hasAttribute("name") || !entry->hasAttribute("value"))
        return;
    const QString name = attributeText(entry, "name");
    if (!acceptPropertyName(entry, name))
        return;
    QString configuration = attributeText(entry, "configuration");
    if (configuration.isEmpty())
        configuration = common;
    // The group file depends on the element's effective setting, so it has to be set before the
    // group class is looked up below.
    if (const PropertyClass *fileClass = projectBuildServices().findPropertyClass(QStringLiteral("property_groups_file_path"))) {
        const QString file = expandFor(element, m_system->settingFor(element, fileClass, common));
        if (!file.isEmpty() && propertyValueGroups)
            propertyValueGroups->setGroupFile(file);
    }
    // A choice already stored on the element takes precedence over the entry's value, yet it is
    // still applied through the group. If no group has this name, nothing is written.
    QString choice;
    if (!element->getProperty(configuration, name, choice))
        choice = attributeText(entry, "value");
    if (PropertyValueGroupClass *groupClass = propertyValueGroups ? propertyValueGroups->getGroupClass(name) : nullptr) {
        PropertyValueGroupValue value(groupClass, element, configuration);
        value.setPropertyValue(choice, true);
    }
}

// Returns whether a template of that name exists, not whether anything was changed: it is also
// true without a solution or while the same name is still being created.
bool ProjectTemplates::createConfiguration(ProjectElement *solution, ProjectElement *project, const QString &name)
{
    XMLElement *configurationTemplate = m_configurations.value(name);
    if (!configurationTemplate)
        return false;
    if (!m_system || !solution || m_creating.contains(name))
        return true;
    // Guards against inheritance cycles: if A inherits B and B inherits A, the inner call for A
    // returns at once, and B and then A are completed.
    m_creating.insert(name);
    ProjectElement *configuration = m_system->findConfiguration(solution, name);
    if (!configuration)
        configuration = m_system->createConfiguration(solution, name, true);
    for (XMLElement *child = configurationTemplate->firstChildElement(); child; child = child->nextSiblingElement()) {
        const QString setting = attributeText(child, "name");
        const QString value = attributeText(child, "value");
        if (setting.isEmpty() || value.isEmpty() || !acceptPropertyName(child, setting))
            continue;
        // Unlike the other settings, the inheritance list replaces the one present. Each
        // configuration it names is created in turn; names without a template are passed over.
        if (setting == QLatin1String("inherited_configurations")) {
            configuration->setAttribute(setting, value);
            for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                createConfiguration(solution, project, part);
        } else if (!configuration->hasAttribute(setting)) {
            // The first value seen becomes the solution-wide one. If the configuration already
            // holds "1" and the template says "2", the solution keeps "1" and only this project
            // gets "2" for the configuration, so other projects are not affected. Equal values
            // write nothing.
            configuration->setAttribute(setting, value);
        } else if (configuration->attribute(setting) != value && project) {
            m_system->setProperty(project, setting, name, value, true);
        }
    }
    // Releases the name so that the same object can apply this configuration again, for instance
    // for a further project.
    m_creating.remove(name);
    return true;
}
