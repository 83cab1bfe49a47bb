/*
 * Reads a template file into a flat list of templates and a table of shared configuration
 * definitions, then builds a chosen template into a solution. The calls go in order: load(),
 * createProject() for the hidden base configurations and the project itself, then finishProject()
 * for its folders, files, properties and configurations. Templates and definitions point into the
 * loaded XML document, so they belong to one load. While finishing, m_applying and m_made carry
 * state through the recursive createConfiguration(), and m_written collects the files actually
 * written.
 */
#include "ide/dialogs/core/ProjectTemplateSet.h"

#include "foundation/MacroSystem.h"
#include "foundation/SaveDevice.h"
#include "project/ProjectBuildServices.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/ProjectTemplates.h"
#include "project/PropertyValueGroupValue.h"
#include "project/SolutionFile.h"
#include "properties/PropertyValueGroups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

const QString common = QStringLiteral("Common");

// A missing attribute gives a null text, so isEmpty() treats missing and empty alike. Where an
// empty value must still count, as for a property's value, callers ask hasAttribute() as well.
QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element->attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

bool isTag(const XMLElement *element, const char *tag)
{
    return std::strcmp(element->tagName(), tag) == 0;
}

// The next element at the same level; text and comments between elements are passed over.
const XMLElement *nextElement(const XMLNode *node)
{
    for (node = node->nextSibling(); node; node = node->nextSibling())
        if (node->isElement())
            return node->toElement();
    return nullptr;
}

const XMLElement *firstElement(const XMLNode *node)
{
    for (node = node->firstChild(); node; node = node->nextSibling())
        if (node->isElement())
            return node->toElement();
    return nullptr;
}

QString expandFor(ProjectElement *element, const QString &text)
{
    return macroTable().replaceMacros(projectBuildServices().macros(element, common), text, false, true);
}

} // namespace

QString ProjectTemplateSet::expandInCommon(ProjectElement *element, const QString &text)
{
    return expandFor(element, text);
}

const QString ProjectTemplateSet::standardBoardName = QStringLiteral("(Standard Projects)");
const QString ProjectTemplateSet::makerName = QStringLiteral("Brevane");

ProjectTemplateInfo::Kind ProjectTemplateInfo::kind() const
{
    // The parenthesis test comes first because standardBoardName starts with one. The next test
    // recognises the names addTemplate() makes up for a processor without a board: cpu "X" gets
    // board "Generic X" from manufacturer "Generic".
    if (boardName.startsWith(QLatin1Char('(')))
        return Standard;
    if (boardManufacturer == u"Generic" && boardName == QStringLiteral("Generic ") + cpuName)
        return ProcessorOnly;
    return Board;
}

ProjectTemplateSet::ProjectTemplateSet() = default;
ProjectTemplateSet::~ProjectTemplateSet() = default;

void ProjectTemplateSet::warning(const QString &message)
{
    if (m_sink)
        m_sink(message);
}

bool ProjectTemplateSet::load(const QString &fileName)
{
    m_fileName = fileName;
    // Both containers hold pointers into the document, so they are emptied before the load; a load
    // that fails then leaves no entries from the previous file behind.
    m_templates.clear();
    m_definitions.clear();
    if (!XMLPP2::load(fileName, QString(), false) || !rootElement())
        return false;
    addCannedProjects(rootElement());
    return true;
}

bool ProjectTemplateSet::loadInstalled()
{
    return load(ProjectTemplates::projectTemplatesFile());
}

void ProjectTemplateSet::addCannedProjects(XMLElement *first)
{
    // Pre-order with an explicit stack of "next element to visit at this level": the file may
    // nest containers without bound. A project element is never walked into.
    std::vector<const XMLElement *> stack;
    if (first)
        stack.push_back(first);
    while (!stack.empty()) {
        const XMLElement *element = stack.back();
        stack.pop_back();
        // The sibling is pushed before the child, so the child and everything below it are popped
        // first and templates are listed in document order. At most one waiting element per level
        // is on the stack.
        if (const XMLElement *next = nextElement(element))
            stack.push_back(next);
        if (isTag(element, "project")) {
            QString package;
            if (element->parent() && element->parent()->isElement())
                package = attributeText(element->parent()->toElement(), "package_name");
            addTemplate(element, package);
        } else if (isTag(element, "configuration")) {
            // Only configurations outside a project element get here, and they become definitions
            // shared by the whole file. Those inside a project are read later, by
            // offeredConfigurations() and finishProject().
            m_definitions.insert(attributeText(element, "name"), const_cast<XMLElement *>(element));
        } else if (const XMLElement *child = firstElement(element)) {
            stack.push_back(child);
        }
    }
}

void ProjectTemplateSet::addTemplate(const XMLElement *e, const QString &packageName)
{
    ProjectTemplateInfo info;
    info.projectType = attributeText(e, "type");
    info.projectDescription = attributeText(e, "description");
    info.templateName = attributeText(e, "template_name");
    info.packageName = packageName;
    info.element = const_cast<XMLElement *>(e);
    const QString caption = attributeText(e, "caption");
    if (!caption.isEmpty()) {
        // One element can stand for several entries: a caption "A;B" appends two templates that
        // differ only in cpuName and share the same element. Board and processor attributes are
        // not looked at in this case.
        for (const QString &item : caption.split(QLatin1Char(';'))) {
            ProjectTemplateInfo standard = info;
            standard.cpuName = item;
            standard.cpuManufacturer = makerName;
            standard.boardName = standardBoardName;
            standard.boardManufacturer = makerName;
            m_templates.append(standard);
        }
        return;
    }
    QString generic = attributeText(e, "cpu_generic_name");
    QString cpu = attributeText(e, "cpu_name");
    if (cpu.isEmpty())
        cpu = generic;
    // With neither cpu_name nor cpu_generic_name there is nothing to list the template under, so
    // it is left out without a warning.
    if (cpu.isEmpty())
        return;
    info.cpuName = cpu;
    info.cpuManufacturer = attributeText(e, "cpu_manufacturer");
    const QString board = attributeText(e, "board_name");
    if (!board.isEmpty()) {
        info.boardName = board;
        info.boardManufacturer = attributeText(e, "board_manufacturer");
        if (info.boardManufacturer.isEmpty())
            info.boardManufacturer = info.cpuManufacturer;
    } else {
        info.boardName = QStringLiteral("Generic ") + cpu;
        info.boardManufacturer = QStringLiteral("Generic");
    }
    m_templates.append(info);
}

QStringList ProjectTemplateSet::offeredConfigurations(const XMLElement *projectElement)
{
    QStringList names;
    if (!projectElement)
        return names;
    // Only direct children count, in file order; a name is offered whether or not the file has a
    // shared definition for it.
    for (const XMLElement *c = firstElement(projectElement); c; c = nextElement(c))
        if (isTag(c, "configuration"))
            names.append(attributeText(c, "name"));
    return names;
}

// Applies the shared definition of that name to the solution and, through
// inherited_configurations, the definitions it builds on. The result is false only when the file
// has no such definition, which tells finishProject() to fall back to what the project element
// says; a null solution or a name already being applied gives true.
bool ProjectTemplateSet::createConfiguration(ProjectSystem &system, ProjectElement *solution, ProjectElement *project,
                                             const QString &name)
{
    const XMLElement *definition = m_definitions.value(name);
    if (!definition)
        return false;
    // Ends circular inheritance: if A inherits B and B inherits A, the inner call for A returns
    // here at once. The name is removed again at the end, so any return added in between must
    // remove it too, or later calls for that name would do nothing.
    if (!solution || m_applying.contains(name))
        return true;
    m_applying.insert(name);
    ProjectElement *configuration = system.findConfiguration(solution, name);
    if (!configuration) {
        configuration = system.createConfiguration(solution, name, false);
        // Only configurations made here are recorded. One the solution already had is not in
        // m_made, so finishProject() will not hide it.
        m_made.insert(name);
    }
    for (const XMLElement *child = firstElement(definition); child; child = nextElement(child)) {
        const QString property = attributeText(child, "name");
        const QString value = attributeText(child, "value");
        if (property.isEmpty() || value.isEmpty() || !isSolutionAttributeName(property))
            continue;
        if (property == u"inherited_configurations") {
            configuration->setAttribute(property, value, false);
            for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                createConfiguration(system, solution, project, part);
        } else if (configuration->hasAttribute(property)) {
            // The configuration belongs to the solution, so overwriting its value would also
            // change other projects that build with it. If it already says 1 and the template
            // wants 2, the 2 is stored on this project for this configuration only; an equal value
            // needs nothing.
            if (configuration->attribute(property) != value && project)
                system.setProperty(project, property, name, value, false);
        } else {
            configuration->setAttribute(property, value, false);
        }
    }
    solution->updateInheritenceMap();
    m_applying.remove(name);
    return true;
}

ProjectElement *ProjectTemplateSet::createProject(ProjectSystem &system, ProjectElement *solution, const QString &name,
                                                  const QString &location, const QString &projectType)
{
    // The bases a program's configurations inherit from: hidden, the template's own
    // configurations are the ones to build (finishProject shows them when it has none).
    if (projectType == u"Executable" || projectType == u"Library") {
        for (const QString &configuration : {QStringLiteral("Debug"), QStringLiteral("Release")}) {
            // A Debug or Release the solution already has is left as it is, shown or hidden. For
            // these two project types the solution must not be null, while finishProject() accepts
            // a null one.
            if (!system.findConfiguration(solution, configuration)) {
                ProjectElement *made = system.createConfiguration(solution, configuration, false);
                if (made)
                    made->setAttribute(QStringLiteral("hidden"), QStringLiteral("Yes"), false);
                solution->updateInheritenceMap();
            }
        }
    }
    return system.createProject(solution, name, location, projectType);
}

void ProjectTemplateSet::finishProject(ProjectSystem &system, ProjectElement *solution, ProjectElement *project,
                                       const XMLElement *projectElement, const QStringList &chosenConfigurations)
{
    // Cleared before the argument check, so even a call that does nothing leaves no results of an
    // earlier project behind.
    m_written.clear();
    m_made.clear();
    if (!project || !projectElement)
        return;
    finishChildren(system, project, project, firstElement(projectElement), 1);
    for (const XMLElement *c = firstElement(projectElement); c; c = nextElement(c)) {
        if (!isTag(c, "configuration"))
            continue;
        const QString name = attributeText(c, "name");
        if (!chosenConfigurations.contains(name))
            continue;
        // The rest of the loop body is only for a chosen configuration without a shared definition
        // whose own element names what it inherits. It is then created from that attribute alone,
        // and the inherited parts are applied if they have definitions.
        if (createConfiguration(system, solution, project, name) || !c->hasAttribute("inherited_configurations")
            || !solution)
            continue;
        ProjectElement *configuration = system.findConfiguration(solution, name);
        if (!configuration)
            configuration = system.createConfiguration(solution, name, false);
        const QString inherited = attributeText(c, "inherited_configurations");
        configuration->setAttribute(QStringLiteral("inherited_configurations"), inherited, false);
        solution->updateInheritenceMap();
        for (const QString &part : inherited.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            createConfiguration(system, solution, project, part);
    }
    // The configurations the user chose are the ones to build; those made only to be inherited
    // from (THUMB, Debug...) are hidden, as the wizard never offered them.
    QSet<QString> shown;
    // A chosen name counts only if the solution now has that configuration. If none does, the
    // branch below shows Debug and Release, so that the project is not left with hidden bases
    // alone.
    for (const QString &name : chosenConfigurations)
        if (name != common && solution && system.findConfiguration(solution, name))
            shown.insert(name);
    if (shown.isEmpty()) {
        // Nothing chosen: the plain bases are what there is to build.
        for (const QString &name : {QStringLiteral("Debug"), QStringLiteral("Release")})
            if (ProjectElement *configuration = solution ? system.findConfiguration(solution, name) : nullptr)
                configuration->removeAttribute(QStringLiteral("hidden"));
        m_made.clear();
        return;
    }
    for (const QString &name : std::as_const(shown))
        if (ProjectElement *configuration = system.findConfiguration(solution, name))
            configuration->removeAttribute(QStringLiteral("hidden"));
    // Runs after the chosen ones have been shown and skips them. If "THUMB Debug" is chosen and
    // inherits "THUMB;Debug", a THUMB made on the way is hidden, while a Debug hidden by
    // createProject() simply stays so.
    for (const QString &name : std::as_const(m_made))
        if (ProjectElement *configuration = system.findConfiguration(solution, name);
            configuration && !shown.contains(name) && name != common)
            configuration->setAttribute(QStringLiteral("hidden"), QStringLiteral("Yes"), false);
    m_made.clear();
}

// Walks one level of the template and recurses for folders. Folders and files that already exist
// under the same name are reused, so a template merges into what is there. The parameter into is
// where folders and files go, but properties are set on the project even when their element sits
// inside a folder.
void ProjectTemplateSet::finishChildren(ProjectSystem &system, ProjectElement *project, ProjectElement *into,
                                        const XMLElement *node, int depth)
{
    if (depth >= maxSolutionNesting) {
        warning(QStringLiteral("%1: folders nest more than %2 levels deep; the rest is skipped")
                    .arg(m_fileName).arg(maxSolutionNesting));
        return;
    }
    for (; node; node = nextElement(node)) {
        if (isTag(node, "folder")) {
            const QString name = attributeText(node, "name");
            ProjectElement *folder = system.findFolder(into, name);
            if (!folder)
                folder = system.createFolder(into, name, attributeText(node, "filter"), false);
            finishChildren(system, project, folder, firstElement(node), depth + 1);
        } else if (isTag(node, "file")) {
            if (m_skipped.contains(node))
                continue;
            QString name = attributeText(node, "name");
            // File names have macros expanded unless expand is "no", whereas property values
            // further down are expanded only when it is "yes". The name must be expanded before
            // findFile(), or an existing file would be missed and added again.
            if (attributeText(node, "expand").compare(QLatin1String("no"), Qt::CaseInsensitive) != 0)
                name = expandFor(project, name);
            if (name.isEmpty())
                continue;
            ProjectElement *file = system.findFile(into, name);
            if (!file)
                file = system.addFile(into, name, false);
            if (file)
                writeFile(system, file, node);
        } else if (isTag(node, "property")) {
            const QString name = attributeText(node, "name");
            // A property offered for choice (choose) keeps its value as the default.
            if (name.isEmpty() || !node->hasAttribute("value") || !isSolutionAttributeName(name))
                continue;
            QString configuration = attributeText(node, "configuration");
            if (configuration.isEmpty())
                configuration = common;
            QString value = attributeText(node, "value");
            if (attributeText(node, "expand").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
                value = expandFor(project, value);
            system.setProperty(project, name, configuration, value, false);
        } else if (isTag(node, "propertygroup")) {
            const QString name = attributeText(node, "name");
            if (name.isEmpty() || !node->hasAttribute("value") || !isSolutionAttributeName(name))
                continue;
            QString configuration = attributeText(node, "configuration");
            if (configuration.isEmpty())
                configuration = common;
            // The group file has to be set before getGroupClass() looks the name up. The path is
            // read afresh for each propertygroup, so a property element that sets
            // property_groups_file_path belongs ahead of the groups that need it. An empty path
            // keeps the group file already in use.
            if (const PropertyClass *fileClass =
                    projectBuildServices().findPropertyClass(QStringLiteral("property_groups_file_path"))) {
                const QString groups = expandFor(project, system.settingFor(project, fileClass, common));
                if (!groups.isEmpty() && propertyValueGroups)
                    propertyValueGroups->setGroupFile(groups);
            }
            // A group name without a class is passed over without a warning, as is every group
            // when there is no propertyValueGroups object.
            if (PropertyValueGroupClass *groupClass =
                    propertyValueGroups ? propertyValueGroups->getGroupClass(name) : nullptr) {
                PropertyValueGroupValue value(groupClass, project, configuration);
                value.setPropertyValue(attributeText(node, "value"), false);
            }
        }
    }
}

// Takes the content from the file named by source or, without that attribute, from the first CDATA
// child. The file is already an entry of the project by now, so a return here leaves the entry in
// place and only the disk untouched.
void ProjectTemplateSet::writeFile(ProjectSystem &, ProjectElement *file, const XMLElement *node)
{
    QByteArray content;
    // Kept apart from content because empty content is valid: an empty source file or CDATA
    // section still creates an empty file, while an element with neither writes nothing.
    bool haveContent = false;
    if (node->hasAttribute("source")) {
        const QString source =
            macroTable().replaceMacros(MacroSystem::MacroMap(), attributeText(node, "source"), false, true);
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            warning(QStringLiteral("'%1': cannot read the template file '%2': %3")
                        .arg(m_fileName, source, in.errorString()));
            return;
        }
        content = in.readAll();
        haveContent = true;
    } else {
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling()) {
            if (c->isCDATASection()) {
                content = static_cast<const XMLCDATASection *>(c)->CDATASection();
                haveContent = true;
                break;
            }
        }
    }
    if (!haveContent)
        return;
    file->checkDoFileStuff();
    const QString path = file->path().osPathQString();
    // An existing file is replaced only when m_replace is set and agrees; with no callback it is
    // kept.
    if (path.isEmpty() || (QFileInfo::exists(path) && !(m_replace && m_replace(path))))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTx::SaveDevice out(path);
    // The order matters: commit() is reached only after a complete write, and a short write counts
    // as a failure. The path enters m_written only once all three steps have succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !out.commit()) {
        warning(QStringLiteral("'%1': cannot write '%2': %3").arg(m_fileName, path, out.errorString()));
        return;
    }
    m_written.append(path);
}
