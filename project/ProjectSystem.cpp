/*
 * Holds the loaded solution as a tree of ProjectElement nodes under m_root and answers what a
 * property is worth for an element in a build configuration. The constructor makes the built-in
 * property classes from a table, and the other methods use those classes for the names under which
 * settings are saved. Settings sit on configuration children of an element; settingFor searches
 * them from the element up through its parents, and setProperty and removeProperty change them.
 * Name tables for projects and solutions are derived from the tree by updateProjectList, so
 * whatever adds, removes or renames a project or solution has to run it afterwards. Those tables
 * and the folder lists hold plain pointers into the tree and have to be emptied before the tree is
 * freed.
 */
#include "project/ProjectSystem.h"

#include "foundation/MacroSystem.h"
#include "foundation/QAzDate.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "foundation/TextUtils.h"
#include "project/DynamicFolderScan.h"
#include "project/ProjectBuildServices.h"
#include "project/ProjectPropertyValue.h"
#include "properties/MacroPropertyClass.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyTable.h"
#include "properties/PropertyValue.h"

#include <QRegularExpression>

#include <algorithm>

// The constructor does not set this pointer; whoever creates the project system does. The
// destructor resets it if it still points at the dying object.
ProjectSystem *projectSystem = nullptr;

// The projects of the program's build world (the IDE's step "build world"; a build services
// scope or the program start-up in the command-line programs).
DRAVO_SEAM("projectSystem", "build world",
           "no solution opens or closes, the Project Explorer stays empty and nothing has a project",
           [] { return projectSystem != nullptr; });


namespace {

// Has to stay the same text as ProjectPropertyValue::commonConfiguration(), since both name the
// configuration that the others fall back on.
const QString commonName = QStringLiteral("Common");
const QString nameKey = QStringLiteral("Name");
const QString fileNameKey = QStringLiteral("file_name");
const QString pathKey = QStringLiteral("path");
// Also the save name of two property classes. Directly on a folder element it holds a dynamic
// folder's file patterns, while an ordinary folder's filter is stored on its Common configuration
// child.
const QString filterKey = QStringLiteral("filter");
const QString recurseKey = QStringLiteral("recurse");

// A function-local static is built on first use, so a provider can be installed before this file's
// other globals are ready.
std::function<QStringList()> &flagNamesProvider()
{
    static std::function<QStringList()> provider;
    return provider;
}

// The element itself counts, so a solution yields itself. Null goes in and comes out as null,
// which lets callers chain it with parent().
ProjectElement *nearestSolution(ProjectElement *element)
{
    while (element && !element->isSolution())
        element = element->parent();
    return element;
}

// The configurations that configuration inherits, from the nearest solution at or above the
// element; an imported solution without a list of its own uses the enclosing one's.
QStringList inheritedList(ProjectElement *element, const QString &configuration)
{
    // An empty list counts as no list at all, so the walk goes on outward. If an imported solution
    // has nothing for "Debug" and the enclosing one has "Base" there, the result is "Base".
    for (ProjectElement *e = nearestSolution(element); e; e = e->parent()) {
        const auto &table = e->inheritanceTable();
        const auto it = table.constFind(configuration);
        if (it != table.cend() && !it->isEmpty())
            return *it;
    }
    return {};
}

// Decides whether settingFor stops at the first value it finds or goes on through all levels.
bool isListProperty(const PropertyClass *property)
{
    return property->type() == PropertyClass::StringList;
}

} // namespace

// The constructor asks the provider once for the flag choices, so it has to be set before the
// ProjectSystem is created; a later one has no effect on a system that exists already.
void ProjectSystem::setFlagNamesProvider(std::function<QStringList()> provider)
{
    flagNamesProvider() = std::move(provider);
}

bool ProjectSystem::hasFlagNamesProvider()
{
    return bool(flagNamesProvider());
}

// Takes ownership of the class and returns a plain pointer that stays valid as long as the project
// system. The flags are set before the class is registered, so the build services receive it
// complete.
PropertyClass *ProjectSystem::add(std::unique_ptr<PropertyClass> c, bool readOnly,
                                  bool perConfiguration, bool registered)
{
    // Taken before c is moved from; the move hands over ownership but leaves the object at the
    // same address.
    PropertyClass *p = c.get();
    if (readOnly)
        p->setReadOnly(true);
    // Passing true leaves the setting that the class was made with.
    if (!perConfiguration)
        p->setPerConfiguration(false);
    if (registered)
        projectBuildServices().addPropertyClass(p);
    m_owned.push_back(std::move(c));
    // Keeps creation order for the built-in classes, and is the list the destructor goes through
    // to unregister them.
    m_builtIn.push_back(p);
    return p;
}

// The type lists are copied into the classes' choices here, so file or project types that become
// known later do not appear in them.
ProjectSystem::ProjectSystem(const QStringList &fileTypes, const QStringList &projectTypes)
    : QObject(nullptr)
{
    using namespace BuildPropertyTable;
    // A row of the catalogue with whether its values are read-only, whether they are kept per
    // configuration and whether the class is registered with the build services.
    struct BuiltIn {
        // Names the ProjectSystem member that will receive the class, which lets one loop fill all
        // the members.
        Row<ProjectSystem> row;
        bool readOnly;
        bool perConfiguration;
        bool registered;
    };
    // Named constants keep the table readable: !RO, PC, Reg reads as writable, per configuration
    // and registered.
    const bool RO = true, PC = true, Reg = true;
    // Joining and splitting puts Default in front: "C" and "Assembly" give "Default:C:Assembly"
    // and then three choices. With no file types the trailing colon leaves an empty part, which is
    // skipped, so Default stands alone. A type name with a colon in it would become two choices.
    const QStringList fileTypeChoices =
        (QStringLiteral("Default:") + fileTypes.join(QLatin1Char(':'))).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QStringList flagNames = flagNamesProvider() ? flagNamesProvider()() : QStringList{QStringLiteral("None")};
    const QStringList openActions = {QStringLiteral("Default"),         QStringLiteral("Text Editor"),
                                     QStringLiteral("Binary Editor"),   QStringLiteral("Datasheet Viewer"),
                                     QStringLiteral("Web Browser"),     QStringLiteral("Run File")};
    const QString projectTypeHelp = QStringLiteral("Specifies the type of project to build. The options are <b>")
        + projectTypes.join(QStringLiteral(", ")) + QStringLiteral("</b>.");

    // In creation order, which is the order of registration.
    const BuiltIn catalogue[] = {
        {{&ProjectSystem::m_dateCreated, "date_created", T::String, "General", "(Information)",
          "Date Created", QString(),
          QStringLiteral("The date/time the file was created.")},
         RO, PC, !Reg},
        {{&ProjectSystem::m_dateModified, "date_modified", T::String, "General", "(Information)",
          "Date Modified", QString(),
          QStringLiteral("The date/time the file was last modified.")},
         RO, PC, !Reg},
        {{&ProjectSystem::m_platform, "Platform", T::String, "General", "(Information)",
          "Platform", QString::fromLatin1(Get_PLATFORM()),
          QStringLiteral("Specifies the platform for the project. The macro $(Platform) is set to this value.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_fullPath, "full_path", T::String, "General", "(Information)",
          "Full Path", QString(),
          QStringLiteral("Specifies a full path to the file.")},
         RO, PC, !Reg},
        {{&ProjectSystem::m_relativePath, "relative_path", T::String, "General", "(Information)",
          "Relative Path", QString(),
          QStringLiteral("Path of the file relative to the project directory.")},
         RO, PC, !Reg},
        {{&ProjectSystem::m_name, "Name", T::String, "General", "(Information)",
          "Name", QString(),
          QStringLiteral("Names the item. The macro $(ProjectNodeName) is set to this value.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_fileName, "file_name", T::String, "General", "(Information)",
          "File Name", QString(),
          QStringLiteral("The name of the file. This property will have global macro expansion applied to it. The following macros are set based on the value: $(InputDir) relative directory of file, $(InputName) file name without directory or extension, $(InputFileName) file name, $(InputExt) file name extension, $(InputPath) absolute path to the file name, $(RelInputPath) relative path from project directory to the file name.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_fileCodec, "file_codec", T::Enumeration, "General", "File Options",
          "File Encoding", QStringLiteral("Default"),
          QStringLiteral("Specifies the encoding to use when reading and writing the file.")},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_fileOpenWith, "file_open_with", T::Enumeration, "General", "File Options",
          "File Open Action", QStringLiteral("Default"),
          QStringLiteral("Specifies how to open the file when it is double clicked."), openActions},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_fileType, "file_type", T::Enumeration, "General", "File Options",
          "File Type", QStringLiteral("Default"),
          QStringLiteral("The type of file. Default setting uses the file extension to determine file type."),
          fileTypeChoices},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_fileFlag, "file_flag", T::Enumeration, "General", "File Options",
          "Flag", QStringLiteral("None"),
          QStringLiteral("Flag which you can use to draw attention to important files in your project."), flagNames},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_folderFilter, "filter", T::StringList, "General", "Folder Options",
          "Filter", QString(),
          QStringLiteral("A filter used when adding new files to the project.")},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_dynamicFolderPath, "path", T::DirPath, "General", "Folder Options",
          "Dynamic Folder Directory", QString(),
          QStringLiteral("Dynamic folder directory specification.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_dynamicFolderFilter, "filter", T::String, "General", "Folder Options",
          "Dynamic Folder Filter", QString(),
          QStringLiteral("Dynamic folder directory specification.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_dynamicFolderRecurse, "recurse", T::Boolean, "General", "Folder Options",
          "Dynamic Folder Recurse", QStringLiteral("No"),
          QStringLiteral("Dynamic folder recurse into subdirectories.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_projectType, "project_type", T::Enumeration, "Build", "Build Options",
          "Project Type", QStringLiteral("Executable"),
          projectTypeHelp, projectTypes},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_solutionFileName, "name", T::String, "(Information)", "(Information)",
          "Solution File Name", QString(),
          QStringLiteral("The name of the solution file.")},
         RO, PC, !Reg},
        {{&ProjectSystem::m_projectDirectory, "project_directory", T::String, "Build", "Build Options",
          "Project Directory", QString(),
          QStringLiteral("Path of the project directory relative to the directory containing the project file. The macro $(ProjectDir) is set to the absolute path of this property.")},
         RO, PC, Reg},
        {{&ProjectSystem::m_fullProjectDirectory, "full_project_directory", T::String, "(Information)", "(Information)",
          "Full Project Directory", QString(),
          QStringLiteral("Specifies a full path to the project directory.")},
         RO, PC, !Reg},
        {{&ProjectSystem::m_projectDependencies, "project_dependencies", T::StringList, "Build", "Build Options",
          "Project Dependencies", QString(),
          QStringLiteral("Specifies the projects the current project depends upon.")},
         !RO, PC, Reg},
        {{&ProjectSystem::m_macros, "macros", T::StringList, "Build", "Build Options",
          "Project Macros", QString(),
          QStringLiteral("Specifies macro values which are expanded in project properties. Each macro is defined as <b>name=value</b> and are seperated by <b>;</b>.")},
         !RO, PC, Reg},
        {{&ProjectSystem::m_batchBuildConfigurations, "batch_build_configurations", T::StringList, "Build", "General Options",
          "Batch Build Configurations", QString(),
          QStringLiteral("The set of configurations to batch build.")},
         !RO, !PC, Reg},
        {{&ProjectSystem::m_inheritedConfigurations, "inherited_configurations", T::StringList, "Build", "General Options",
          "Inherited Configurations", QString(),
          QStringLiteral("The list of configurations that are inherited by this configuration.")},
         !RO, PC, Reg},
    };
    // Each pass makes one class and stores it in the member its row names. A new built-in property
    // needs a row and a member but no further code here.
    for (const BuiltIn &b : catalogue)
        this->*b.row.member =
            add(std::unique_ptr<PropertyClass>(make(b.row)), b.readOnly, b.perConfiguration, b.registered);
    // Comes after the loop because m_fileCodec is assigned there. Its row has no fixed choices;
    // they are asked of knownCodecList instead.
    m_fileCodec->setEnumeratesProvider(knownCodecList);
}

ProjectSystem::~ProjectSystem()
{
    // The classes go with the project system, so the build engine must forget them.
    for (PropertyClass *p : m_builtIn)
        projectBuildServices().removePropertyClass(p);
    // Another project system may have been installed in the meantime, and destroying this one must
    // not take that one away.
    if (projectSystem == this)
        projectSystem = nullptr;
}

// --- the loaded solution -------------------------------------------------------------------

ProjectElement *ProjectSystem::createSolution(const QString &name, const QString &directory)
{
    // For the directory "/work" and the name "Blinky" the file is "/work/Blinky.wzp".
    const QString file = directory + QLatin1Char('/') + name + QStringLiteral(".wzp");
    // m_root is overwritten here, so a solution that is still loaded has to go through
    // closeSolution first. The name tables are not rebuilt; they learn of the new solution at the
    // next updateProjectList.
    m_root = new ProjectElement(QStringLiteral("solution"));
    m_root->setAttribute(nameKey, name);
    m_root->setAttribute(QStringLiteral("version"), QStringLiteral("2"));
    m_root->setPath(Path(file));
    Path::ensureDirExists(file);
    return m_root;
}

// The tables are emptied before the tree is deleted because several of them hold pointers to its
// elements. With nothing loaded the delete does nothing and the tables just end up empty.
void ProjectSystem::closeSolution()
{
    projectNames.clear();
    solutionNames.clear();
    solutions.clear();
    loadingFiles.clear();
    templateProjects.clear();
    dynamicFolders.clear();
    m_fileBytes.clear();
    delete m_root;
    m_root = nullptr;
}

// To be called once the tree under m_root is complete, since the tables are built from what is
// there at that moment. Without a root updateProjectList simply empties them.
void ProjectSystem::loadedSolution()
{
    updateProjectList();
    if (m_root)
        m_root->clearModifiedTree(true);
}

Path ProjectSystem::solutionFilePath() const
{
    // An empty Path stands for no solution; solutionDirectory answers with a null text in the same
    // case.
    return m_root ? m_root->path() : Path();
}

QString ProjectSystem::solutionDirectory() const
{
    return m_root ? m_root->path().dirPath(true) : QString();
}

// --- virtual hooks -------------------------------------------------------------------------

ProjectElement *ProjectSystem::createProject(ProjectElement *solution, const QString &name,
                                             const QString &directory, const QString &type)
{
    // The project needs its name and its place in the tree before updateProjectList runs, because
    // the tables are found by walking the tree and keyed by name.
    auto *project = new ProjectElement(QStringLiteral("project"));
    project->setAttribute(nameKey, name);
    solution->appendChild(project);
    updateProjectList();
    ProjectElement *common = createConfiguration(project, commonName, false);
    solution->checkDoFileStuff();
    QString relative;
    // The directory is kept relative to the one holding the solution file, so both can be moved
    // together. If no relative path can be formed it is stored as given.
    if (!Path::relativeDirPath(solution->path().dirPath(true), directory, relative))
        relative = directory;
    else if (relative.isNull())
        relative = QStringLiteral(""); // the solution's own directory
    // Directory and type go on the Common configuration, where settingFor finds them for any
    // configuration that has no value of its own on the project.
    common->setAttribute(m_projectDirectory->saveName(), relative, false);
    common->setAttribute(m_projectType->saveName(), type, false);
    return project;
}

// This base version offers no list, and settingsFor(element, configuration) then returns null as
// well. A derived class has to supply the list that the built-in values are added to.
PropertyValueList *ProjectSystem::applicableSettingsFor(ProjectElement *, const QString &)
{
    return nullptr;
}

// Proposes the directory of the enclosing project, or a null text for an element outside any
// project.
QString ProjectSystem::defaultFileLocation(ProjectElement *element)
{
    ProjectElement *project = projectContaining(element);
    if (!project)
        return QString();
    // directory() is read after checkDoFileStuff; the same order is kept at the other places that
    // ask a project for its directory.
    project->checkDoFileStuff();
    return project->directory();
}

// The base version knows no file types and answers with a null text.
QString ProjectSystem::getFileType(ProjectElement *)
{
    return QString();
}

// --- property resolution -------------------------------------------------------------------

QString ProjectSystem::settingFor(ProjectElement *element, const PropertyClass *property,
                                  const QString &configuration, PropertyInheritanceInfo *info)
{
    // Searches level by level from the element to the root. Within a level the order is the
    // configuration itself, the ones it inherits, then Common, so a nearer level wins over a
    // closer configuration: for "Debug", a value in a file's Common beats one in its project's
    // Debug. A list property does not stop at a hit; the same value is handed to getProperty again
    // at every further step, so parts from several levels can come together.
    QString value;
    const QString name = property->saveName();
    const bool list = isListProperty(property);
    // The inheritance list depends only on the nearest solution at or above the level, which
    // changes only where the walk reaches a solution.
    ProjectElement *listSolution = nullptr;
    // Kept between levels, so that a deep tree does not repeat the search for the inheritance list
    // at each step.
    QStringList inherited;
    bool listKnown = false;
    for (ProjectElement *level = element; level; level = level->parent()) {
        // A solution other than the one the list was taken from may have its own list, so the
        // cached one is dropped. Arriving at the very solution it came from keeps it.
        if (level->isSolution() && level != listSolution)
            listKnown = false;
        // A level without configuration children cannot hold a setting, so its lookups are spared.
        // A list dropped just above stays dropped until a level needs it.
        if (level->numConfigurationElements() == 0)
            continue;
        if (level->getProperty(configuration, name, value, info) && !list)
            return value;
        // Common was itself asked a moment ago and does not inherit from other configurations, so
        // this level is done.
        if (configuration == commonName)
            continue;
        if (!listKnown) {
            listSolution = nearestSolution(level);
            inherited = inheritedList(listSolution, configuration);
            listKnown = true;
        }
        // The names are tried in list order, so for an ordinary property an earlier inherited
        // configuration beats a later one.
        for (const QString &j : inherited)
            if (level->getProperty(j, name, value, info) && !list)
                return value;
        if (level->getProperty(commonName, name, value, nullptr) && !list)
            return value;
    }
    // An ordinary property has returned from inside the loop when it was found; this is where a
    // list property hands back what the walk collected.
    if (!value.isNull())
        return value;
    // The entry without element or configuration name stands for the class's default, which
    // applies when no level had a value.
    if (info)
        info->append({property->defaultValue(), QString(), nullptr});
    return property->defaultValue();
}

// Looks at this element and this configuration alone. A null result means not set here; neither
// parents, inherited configurations nor the default are consulted.
QString ProjectSystem::specificSettingFor(ProjectElement *element, const PropertyClass *property,
                                          const QString &configuration)
{
    QString value;
    element->getProperty(configuration, property->saveName(), value);
    return value;
}

// Tells which configuration on this one element supplies the value, in the same order settingFor
// uses within a level. If "Debug" inherits "Base" and the element has values in Base and Common,
// the answer is "Base". A null text means the element has none and the value comes from further up
// or from the default.
QString ProjectSystem::configurationUsedFor(ProjectElement *element, const PropertyClass *property,
                                            const QString &configuration)
{
    const QString name = property->saveName();
    if (element->numConfigurationElements() == 0)
        return QString();
    // Receives the values that getProperty writes; here it matters only whether one was found.
    QString scratch;
    if (element->getProperty(configuration, name, scratch))
        return configuration;
    if (configuration == commonName)
        return QString();
    for (const QString &j : inheritedList(element, configuration))
        if (element->getProperty(j, name, scratch))
            return j;
    if (element->getProperty(commonName, name, scratch))
        return commonName;
    return QString();
}

// Gives the nearest solution's own list, even if it is empty. effectiveInheritedConfigurations is
// the variant that falls back on enclosing solutions, as settingFor does.
QStringList ProjectSystem::getInheritedConfigurations(ProjectElement *element, const QString &configuration)
{
    ProjectElement *solution = nearestSolution(element);
    return solution ? solution->getInheritedConfigurations(configuration) : QStringList();
}

QStringList ProjectSystem::effectiveInheritedConfigurations(ProjectElement *element, const QString &configuration)
{
    return inheritedList(element, configuration);
}

// Inheritance belongs to a solution, so the list is stored on the nearest one and affects
// everything in it, not just the element passed in.
void ProjectSystem::setInheritedConfigurations(ProjectElement *element, const QString &configuration,
                                               const QStringList &list)
{
    ProjectElement *solution = nearestSolution(element);
    // An unchanged list stops here, which also avoids creating a configuration child just to say
    // nothing new.
    if (!solution || solution->getInheritedConfigurations(configuration) == list)
        return;
    ProjectElement *child = solution->getConfigurationElement(configuration);
    if (!child)
        child = createConfiguration(solution, configuration, false);
    // Stored as one text: "Base" and "ARM" become "Base;ARM".
    child->setAttribute(m_inheritedConfigurations->saveName(), list.join(QLatin1Char(';')), false);
    // Lookups read the solution's inheritance table and not this attribute, so the table has to be
    // brought up to date at once.
    solution->updateInheritenceMap();
}

QStringList ProjectSystem::configurations(ProjectElement *element, int flags)
{
    return configurations(element, QStringList(), flags);
}

// The bits of flags can be combined: 1 adds Common, 2 adds hidden configurations, and 4 adds
// visible ones meant for the running platform. Names in given are taken over unchecked. The result
// is sorted, so given does not stay in front.
QStringList ProjectSystem::configurations(ProjectElement *element, const QStringList &given, int flags)
{
    QStringList list = given;
    if (flags & 1)
        list.append(commonName);
    // Without an element the loaded root solution is used. Enclosing solutions are walked too, so
    // an imported solution also offers the configurations of the one that imports it.
    ProjectElement *solution = element ? nearestSolution(element) : m_root;
    const QString platformName = QString::fromLatin1(Get_PLATFORM());
    for (ProjectElement *e = solution; e; e = e->parent()) {
        const auto &table = e->configurationTable();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const QString &name = it.key();
            // A name already listed, whether given or found in an inner solution, is not added
            // again.
            if (list.contains(name))
                continue;
            // Hidden is tested first: such a configuration depends on bit 2 alone, and its
            // platform is not looked at.
            if (it.value()->hasAttribute(QStringLiteral("hidden"))) {
                if (flags & 2)
                    list.append(name);
            } else if ((flags & 4) && name != commonName
                       && settingFor(e, m_platform, name, nullptr) == platformName) {
                // The default of the Platform property is the running platform, so a configuration
                // that says nothing about its platform passes the test. Common is kept out here
                // because bit 1 is what asks for it.
                list.append(name);
            }
        }
    }
    std::sort(list.begin(), list.end());
    // Callers get at least one name: if nothing qualified, the list is just Common.
    if (list.isEmpty())
        list.append(commonName);
    return list;
}

// Expands the stored names and wildcards into configurations that exist. With Debug, Debug Fast
// and Release available, "Debug*;release" gives Debug, Debug Fast, Release. The order follows the
// patterns, and a configuration that two patterns match is listed twice.
QStringList ProjectSystem::getBatchBuildConfigurations(ProjectElement *element, const QString &configuration)
{
    const QStringList patterns =
        settingFor(element, m_batchBuildConfigurations, configuration).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // 5 is bits 1 and 4, so Common is added as a candidate when it is the sole pattern. Otherwise
    // 4 leaves it out, which keeps a pattern such as "*" from building Common next to the real
    // configurations.
    const QStringList candidates = configurations(
        element, patterns.size() == 1 && patterns.first() == commonName ? 5 : 4);
    QStringList result;
    for (const QString &pattern : patterns) {
        if (pattern.contains(QLatin1Char('*'))) {
            // The converted expression is anchored at both ends, so "Debug*" has to match the
            // whole name from its start. It respects case, unlike the plain names below.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                pattern));
            for (const QString &c : candidates)
                if (re.match(c).hasMatch())
                    result.append(c);
        } else {
            // A name without a star picks one configuration at most, ignoring case. One that no
            // longer exists adds nothing.
            for (const QString &c : candidates)
                if (c.compare(pattern, Qt::CaseInsensitive) == 0) {
                    result.append(c);
                    break;
                }
        }
    }
    return result;
}

// Stored on the element passed in, in contrast to setInheritedConfigurations, which goes to the
// nearest solution.
void ProjectSystem::setBatchBuildConfigurations(ProjectElement *element, const QString &configuration,
                                                const QStringList &list)
{
    ProjectElement *child = element->getConfigurationElement(configuration);
    if (!child)
        child = createConfiguration(element, configuration, false);
    child->setAttribute(m_batchBuildConfigurations->saveName(), list.join(QLatin1Char(';')), false);
}

// Does not check for an existing child of that name. The callers either have just made the element
// or have asked getConfigurationElement first, and new callers need to do the same to avoid two
// children for one configuration.
ProjectElement *ProjectSystem::createConfiguration(ProjectElement *element, const QString &name, bool flag)
{
    auto *configuration = new ProjectElement(QStringLiteral("configuration"));
    configuration->setAttribute(nameKey, name, flag);
    element->appendChild(configuration);
    return configuration;
}

void ProjectSystem::setProperty(ProjectElement *element, const PropertyClass *property,
                                const QString &configuration, const QString &value, bool flag)
{
    // A null property is ignored, so nothing is written and no configuration child is made.
    if (property)
        setProperty(element, property->saveName(), configuration, value, flag);
}

void ProjectSystem::setProperty(ProjectElement *element, const QString &saveName,
                                const QString &configuration, const QString &value, bool flag)
{
    // The configuration child is made on the first write, so elements without settings carry none
    // and settingFor can skip them.
    ProjectElement *child = element->getConfigurationElement(configuration);
    if (!child)
        child = createConfiguration(element, configuration, flag);
    child->setAttribute(saveName, value, flag);
}

void ProjectSystem::removeProperty(ProjectElement *element, const PropertyClass *property,
                                   const QString &configuration)
{
    if (property)
        removeProperty(element, property->saveName(), configuration);
}

void ProjectSystem::removeProperty(ProjectElement *element, const QString &saveName,
                                   const QString &configuration)
{
    ProjectElement *child = element->getConfigurationElement(configuration);
    // No child for the configuration means there is no value to remove.
    if (!child)
        return;
    child->removeAttribute(saveName);
    // Counted as the open transaction sees them, so that a removal inside a transaction can
    // take the child (and a rollback bring it back).
    if (child->visibleAttributes() == QStringList{nameKey}) {
        // With just its name left the child holds no setting, so it is taken out of the tree as
        // well.
        element->removeChild(child);
        // During a transaction the removed child must outlive this call, because a rollback may
        // put it back. Otherwise nothing refers to it any more and it is freed here.
        if (!element->inTransaction())
            delete child;
    }
}

// Resolved through parents and the default, always for Common. A null element gives the running
// platform.
QString ProjectSystem::platform(ProjectElement *element)
{
    return element ? settingFor(element, m_platform, commonName) : QString::fromLatin1(Get_PLATFORM());
}

// Reads just the element's own Common value. An unset type gives a null text and not the class's
// default, so it differs from settingFor here.
QString ProjectSystem::getProjectType(ProjectElement *element)
{
    QString value;
    element->getProperty(commonName, m_projectType->saveName(), value);
    return value;
}

// Like getProjectType it skips parents and default, but it also accepts a null element and answers
// that with a null text.
QString ProjectSystem::getFileCodec(ProjectElement *element)
{
    QString value;
    if (element)
        element->getProperty(commonName, m_fileCodec->saveName(), value);
    return value;
}

// The text as stored, normally relative to the solution's directory; projectDirectoryPath gives
// the directory that the element has worked out.
QString ProjectSystem::getProjectDirectory(ProjectElement *element)
{
    QString value;
    element->getProperty(commonName, m_projectDirectory->saveName(), value);
    return value;
}

// Starts from the list the derived class supplies and adds the built-in values that suit the
// element's kind, then the macros. The first value for a class wins, so what applicableSettingsFor
// put in takes precedence.
PropertyValueList *ProjectSystem::settingsFor(ProjectElement *element, const QString &configuration)
{
    PropertyValueList *list = applicableSettingsFor(element, configuration);
    if (!list)
        return nullptr;
    // A class the list has already is not made again (a value made only to be refused would leak).
    auto plain = [&](PropertyClass *c, const QString &text) {
        // Shows a text computed now and not tied to the element; used for facts such as paths and
        // dates.
        if (c && !list->find(c))
            list->append(new SimplePropertyValue(c, text));
    };
    auto bound = [&](PropertyClass *c, const QString &k) {
        // Makes a value that reads and writes the element's setting for configuration k, for
        // properties that can be edited.
        if (c && !list->find(c))
            list->append(new ProjectPropertyValue(c, k, element));
    };
    switch (element->kind()) {
    case ProjectElement::File:
        plain(m_name, element->getName());
        // The path and file name that follow are read after this call, as in the file searches
        // below.
        element->checkDoFileStuff();
        plain(m_fullPath, element->path().osPathQString());
        plain(m_fileName, element->getFileName());
        // The refresh has to come before the two dates are read. They are stored as texts, so a
        // later change on disk shows when the list is built again.
        element->fileInfo().refresh();
        plain(m_dateCreated, QTx::shortDateTime(element->path().created()));
        plain(m_dateModified, QTx::shortDateTime(element->path().lastModified()));
        break;
    case ProjectElement::Folder:
        plain(m_name, element->getName());
        // The folder filter is not kept per configuration, so it is bound to Common whichever
        // configuration is being shown.
        bound(m_folderFilter, commonName);
        // The three dynamic folder values are attributes of the folder itself and not settings of
        // a configuration, so they are shown as plain texts. Changing them goes through
        // setDynamicFolder, which also fetches the files again.
        plain(m_dynamicFolderPath, element->attribute(pathKey));
        plain(m_dynamicFolderFilter, element->attribute(filterKey));
        plain(m_dynamicFolderRecurse, element->attribute(recurseKey));
        break;
    case ProjectElement::Project:
        plain(m_name, element->getName());
        plain(m_platform, platform(element));
        bound(m_projectType, configuration);
        bound(m_projectDirectory, configuration);
        element->checkDoFileStuff();
        plain(m_fullProjectDirectory, element->directory());
        bound(m_macros, configuration);
        bound(m_projectDependencies, configuration);
        break;
    case ProjectElement::Solution:
        plain(m_name, element->getName());
        plain(m_solutionFileName, element->path().osPathQString());
        plain(m_dateCreated, QTx::shortDateTime(element->path().created()));
        plain(m_dateModified, QTx::shortDateTime(element->path().lastModified()));
        bound(m_macros, configuration);
        break;
    default:
        break;
    }
    ProjectBuildServices &build = projectBuildServices();
    const MacroSystem::MacroMap macros = build.macros(element, configuration);
    // A macro class is shown only if its macro has a value for this element and configuration, so
    // the list does not fill up with empty rows.
    for (MacroPropertyClass *c : build.macroPropertyClasses()) {
        const auto it = macros.constFind(c->macroName());
        if (it != macros.cend())
            plain(c, *it);
    }
    return list;
}

// For a path without a project element: the values come from the path alone, so there is nothing
// to edit and no configuration is involved.
PropertyValueList *ProjectSystem::settingsFor(const Path &path)
{
    auto *list = new PropertyValueList(true);
    list->appendUnique(new SimplePropertyValue(m_fullPath, path.canonicalPathQString()));
    list->appendUnique(new SimplePropertyValue(m_dateCreated, QTx::shortDateTime(path.created())));
    list->appendUnique(new SimplePropertyValue(m_dateModified, QTx::shortDateTime(path.lastModified())));
    return list;
}

// --- tree operations -----------------------------------------------------------------------

ProjectElement *ProjectSystem::createFolder(ProjectElement *parent, const QString &name,
                                            const QString &filter, bool flag)
{
    // A folder of that name directly under the parent is returned as it is, and the filter passed
    // in is then not applied.
    if (ProjectElement *existing = findFolder(parent, name))
        return existing;
    auto *folder = new ProjectElement(QStringLiteral("folder"));
    folder->setAttribute(nameKey, name, flag);
    parent->appendChild(folder);
    if (!filter.isEmpty()) {
        // Goes on the Common configuration and not on the folder, where an attribute of the same
        // name means a dynamic folder's patterns.
        ProjectElement *common = createConfiguration(folder, commonName, false);
        common->setAttribute(m_folderFilter->saveName(), filter, flag);
    }
    return folder;
}

// Sorts a file into the first child folder whose filter names its extension, unless the parent is
// itself a folder. It does not look for an existing file of the same name, so a second call adds a
// second element; findFile can be asked beforehand.
ProjectElement *ProjectSystem::addFile(ProjectElement *parent, const QString &fileName, bool flag)
{
    auto *file = new ProjectElement(QStringLiteral("file"));
    ProjectElement *target = parent;
    if (!parent->isFolder()) {
        // Only the part after the last slash is searched, so a dot in a directory name is not
        // taken for an extension. "lib.d/main.C" gives "main.C" and then "c"; "lib.d/Makefile" has
        // no extension and stays with the parent.
        const QString last = fileName.section(QLatin1Char('/'), -1);
        const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString extension = last.mid(dot + 1).toLower();
            static const QRegularExpression separators(QStringLiteral("[,;]"));
            // Only the folders: a walk over every earlier file would make adding n files
            // quadratic.
            for (ProjectElement *c : parent->folderChildren()) {
                // A dynamic folder's own patterns are preferred; otherwise the folder's filter
                // property is resolved.
                const QString list = c->hasAttribute(filterKey) ? c->attribute(filterKey)
                                                                 : settingFor(c, m_folderFilter, commonName);
                // Entries are compared whole against the lower-cased extension, so a filter such
                // as "c;cpp;h" has to be written in lower case and without dots or stars to match.
                if (list.split(separators, Qt::SkipEmptyParts).contains(extension)) {
                    target = c;
                    break;
                }
            }
        }
    }
    target->appendChild(file);
    file->setFileName(fileName, flag);
    return file;
}

// The copy constructor supplies the element's own data and this loop the children, in their order
// and to any depth. The copy has no place in the tree until the caller appends it, and it belongs
// to the caller until then.
ProjectElement *ProjectSystem::clone(ProjectElement *element)
{
    auto *copy = new ProjectElement(*element);
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
        copy->appendChild(clone(c));
    return copy;
}

void ProjectSystem::renameElement(ProjectElement *element, const QString &name)
{
    element->setAttribute(nameKey, name, false);
    // Names of projects and solutions are keys in the lookup tables, so the old key would linger
    // without a rebuild. Other kinds are not in those tables.
    if (element->isProject() || element->isSolution())
        updateProjectList();
}

// With destroy false the element is just taken out, and the caller decides what becomes of it.
void ProjectSystem::removeElement(ProjectElement *element, bool destroy)
{
    // Noted first, because the element may be gone by the time the tables are rebuilt.
    const bool table = element->isProject() || element->isSolution();
    ProjectElement *parent = element->parent();
    if (parent)
        parent->removeChild(element);
    // An open transaction keeps the element for a rollback and frees it at commit.
    if (destroy && !(parent && parent->inTransaction())) {
        // Pointers to the element are dropped before it is freed. Clearing m_root also makes the
        // updateProjectList below empty the tables instead of walking a deleted tree.
        if (element == m_root)
            m_root = nullptr;
        dynamicFolders.removeAll(element);
        templateProjects.removeAll(element);
        delete element;
    }
    if (table)
        updateProjectList();
}

// Removes the configuration from the element and from everything below it, for example when a
// configuration is deleted from the whole solution.
void ProjectSystem::removeConfiguration(ProjectElement *element, const QString &name)
{
    ProjectElement *c = element->firstChild();
    while (c) {
        // Fetched before c may be removed and freed, after which its sibling link could not be
        // used.
        ProjectElement *next = c->nextSibling();
        if (c->isConfiguration()) {
            if (c->getName() == name) {
                element->removeChild(c);
                if (!element->inTransaction())
                    delete c;
            }
        } else {
            // Goes on into folders, projects, files and nested solutions; the configuration
            // children themselves are not searched.
            removeConfiguration(c, name);
        }
        c = next;
    }
}

// A transaction is opened on the root and so concerns the whole loaded tree. A solution must be
// loaded; the assertion checks this in builds that have assertions enabled, and the next line
// relies on it.
void ProjectSystem::startTransaction()
{
    Q_ASSERT_X(m_root, "ProjectSystem::startTransaction", "no solution loaded");
    m_root->startTransaction();
}

void ProjectSystem::commitTransaction()
{
    Q_ASSERT_X(m_root, "ProjectSystem::commitTransaction", "no solution loaded");
    m_root->commitTransaction();
}

void ProjectSystem::rollBackTransaction()
{
    Q_ASSERT_X(m_root, "ProjectSystem::rollBackTransaction", "no solution loaded");
    m_root->rollbackTransaction();
    // Projects removed and put back, or added and deleted, change the tables.
    updateProjectList();
}

// A project yields itself. For an element outside any project, such as a solution, the walk runs
// off the root and gives null.
ProjectElement *ProjectSystem::projectContaining(ProjectElement *element) const
{
    while (element && !element->isProject())
        element = element->parent();
    return element;
}

ProjectElement *ProjectSystem::solutionContaining(ProjectElement *element) const
{
    return nearestSolution(element);
}

// Returns the table itself and not a copy. An element that is not a solution, null included, gets
// the root's table, not that of the solution around it.
QMap<QString, ProjectElement *> &ProjectSystem::solutionProjects(ProjectElement *element)
{
    if (element && element->isSolution())
        return element->projectTable();
    static QMap<QString, ProjectElement *> none;
    // Emptied on every call, because callers receive a changeable reference and could have left
    // entries in it.
    none.clear();
    return m_root ? m_root->projectTable() : none;
}

// Counts direct children only, so projects of an imported solution are not included; numFiles
// counts in the same way and leaves out files in folders.
int ProjectSystem::numProjects(ProjectElement *element) const
{
    int n = 0;
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
        n += c->isProject();
    return n;
}

int ProjectSystem::numFiles(ProjectElement *element) const
{
    int n = 0;
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling())
        n += c->isFile();
    return n;
}

// Collects the files below the element at any depth, in tree order. The element itself is not
// included, even if it is a file.
QList<ProjectElement *> ProjectSystem::sourceFiles(ProjectElement *element) const
{
    QList<ProjectElement *> files;
    sourceFiles(element->firstChild(), files);
    return files;
}

// Takes the first of a row of siblings and handles that whole row, so the recursion passes on a
// first child and a null one ends it.
void ProjectSystem::sourceFiles(ProjectElement *first, QList<ProjectElement *> &files) const
{
    for (ProjectElement *c = first; c; c = c->nextSibling()) {
        if (c->isFile())
            files.append(c);
        sourceFiles(c->firstChild(), files);
    }
}

// Looks in the nearest solution first and then outward, so a project of the same name nearby hides
// one further out. Names have the form updateProjectList gives them: from the importing solution,
// project Core of the imported solution Lib is "Core(Lib)", from inside Lib just "Core".
ProjectElement *ProjectSystem::findProject(ProjectElement *element, const QString &name)
{
    for (ProjectElement *s = nearestSolution(element); s; s = nearestSolution(s->parent())) {
        if (ProjectElement *p = s->projectTable().value(name))
            return p;
    }
    return nullptr;
}

ProjectElement *ProjectSystem::findConfiguration(ProjectElement *element, const QString &name) const
{
    return element->getConfigurationElement(name);
}

// Looks at direct children and compares with case, which is the test createFolder uses to avoid a
// second folder of the same name.
ProjectElement *ProjectSystem::findFolder(ProjectElement *parent, const QString &name) const
{
    for (ProjectElement *c = parent->firstChild(); c; c = c->nextSibling())
        if (c->isFolder() && c->getName() == name)
            return c;
    return nullptr;
}

ProjectElement *ProjectSystem::findFile(ProjectElement *parent, const QString &name) const
{
    // Compares the name as stored on the element, without macro expansion; findRelativeFile is the
    // search that uses the expanded name.
    for (ProjectElement *c = parent->firstChild(); c; c = c->nextSibling())
        if (c->isFile() && c->getFileName() == name)
            return c;
    return nullptr;
}

namespace {

// Pre-order over the element, its following siblings and all their descendants.
template<typename Match>
ProjectElement *preorder(ProjectElement *element, const Match &match)
{
    // Because siblings of the starting element are visited too, a search from the middle of the
    // tree reaches beyond that element's own subtree. To stay inside an element, pass its first
    // child, as containsFile does.
    for (ProjectElement *e = element; e; e = e->nextSibling()) {
        if (match(e))
            return e;
        if (ProjectElement *found = preorder(e->firstChild(), match))
            return found;
    }
    return nullptr;
}

} // namespace

// The kind of element is not checked, so a configuration, folder or file of that name can be found
// before a project.
ProjectElement *ProjectSystem::findByName(ProjectElement *element, const QString &name)
{
    return preorder(element, [&](ProjectElement *e) { return e->getName() == name; });
}

ProjectElement *ProjectSystem::findRelativeFile(ProjectElement *element, const QString &name)
{
    return preorder(element, [&](ProjectElement *e) {
        if (!e->isFile())
            return false;
        // Has to run before the expanded name or the path is read, as in the two searches below.
        e->checkDoFileStuff();
        return e->expandedFileName().compare(name, Qt::CaseInsensitive) == 0;
    });
}

ProjectElement *ProjectSystem::findAbsoluteFile(ProjectElement *element, const Path &path)
{
    return preorder(element, [&](ProjectElement *e) {
        // Solutions are matched as well as files, so the path of a solution file finds the
        // solution element.
        if (!e->isFile() && !e->isSolution())
            return false;
        e->checkDoFileStuff();
        return e->path() == path;
    });
}

bool ProjectSystem::containsFile(ProjectElement *element, const Path &path)
{
    // Starting at the first child limits the search to what is below the element, and an element
    // without children gives false.
    return preorder(element->firstChild(), [&](ProjectElement *e) {
               if (!e->isFile())
                   return false;
               e->checkDoFileStuff();
               return e->path() == path;
           })
        != nullptr;
}

// Looks the project up by pointer in the root's table and returns its key, for example "Core(Lib)"
// for a project in the imported solution Lib. The text is null if there is no solution or the
// project is not in the table.
QString ProjectSystem::getGlobalProjectName(ProjectElement *project) const
{
    if (!m_root)
        return QString();
    const auto &table = m_root->projectTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value() == project)
            return it.key();
    return QString();
}

QString ProjectSystem::projectDirectoryPath(ProjectElement *element) const
{
    if (!element)
        return QString();
    element->checkDoFileStuff();
    return element->directory();
}

// Rebuilds the tables from scratch, so entries for renamed or deleted elements disappear. Pointers
// and references into the tables should not be kept across a call.
void ProjectSystem::updateProjectList()
{
    solutions.clear();
    if (!m_root) {
        projectNames.clear();
        solutionNames.clear();
        return;
    }
    m_root->projectTable().clear();
    updateProjectList(m_root->projectTable(), QString(), m_root);
    solutions.insert(m_root->getName(), m_root);
    m_root->updateInheritenceMap();
    // The name lists are copies of the table keys, so they are taken last. QMap hands out its keys
    // sorted.
    projectNames = m_root->projectTable().keys();
    solutionNames = solutions.keys();
}

// Adds the projects below element to table. With App in the root, and the imported solution Lib
// holding Core and a further solution Sub that holds Tests, the root's table gets "App",
// "Core(Lib)" and "Tests(Lib,Sub)".
void ProjectSystem::updateProjectList(QMap<QString, ProjectElement *> &table, const QString &qualifier,
                                      ProjectElement *element)
{
    for (ProjectElement *c = element->firstChild(); c; c = c->nextSibling()) {
        // Projects and solutions are sought among direct children, so one placed inside a folder
        // is not listed. If two projects produce the same key, the later one replaces the earlier.
        if (c->isProject()) {
            table.insert(qualifier.isEmpty() ? c->getName()
                                             : c->getName() + QLatin1Char('(') + qualifier + QLatin1Char(')'),
                         c);
        } else if (c->isSolution()) {
            // Qualifiers run from the outermost imported solution inward, and the root's name is
            // left out.
            const QString q = qualifier.isEmpty() ? c->getName() : qualifier + QLatin1Char(',') + c->getName();
            solutions.insert(q, c);
            updateProjectList(table, q, c);
            // The imported solution also gets its own table, with names as seen from inside: for
            // Lib these are "Core" and "Tests(Sub)". It is cleared first to drop entries from an
            // earlier rebuild.
            c->projectTable().clear();
            updateProjectList(c->projectTable(), QString(), c);
            c->updateInheritenceMap();
        }
    }
}

// --- dynamic folders -----------------------------------------------------------------------

bool ProjectSystem::isDynamicFolder(ProjectElement *element) const
{
    // The presence of the path attribute is what makes a folder dynamic; its content is not looked
    // at.
    return element && element->isFolder() && element->hasAttribute(pathKey);
}

void ProjectSystem::getDynamicFolder(ProjectElement *element, QString &path, QString &filter, bool &recurse) const
{
    // The three output arguments are left as they were if the element is null or not a folder, so
    // callers should give them starting values.
    if (!element || !element->isFolder())
        return;
    path = element->attribute(pathKey);
    filter = element->attribute(filterKey);
    recurse = element->attribute(recurseKey) == QLatin1String("Yes");
}

void ProjectSystem::setDynamicFolder(ProjectElement *folder, const QString &path, const QString &filter,
                                     bool recurse)
{
    if (!folder || !folder->isFolder())
        return;
    // The attributes are written before the scan because populateDynamicFolder reads path,
    // patterns and recursion back from the folder.
    folder->setAttribute(pathKey, path, false);
    folder->setAttribute(filterKey, filter, false);
    folder->setAttribute(recurseKey, recurse ? QStringLiteral("Yes") : QStringLiteral("No"), false);
    // The old contents are dropped first, since populating does not clear the folder itself and
    // would add to what is there. Anything placed in the folder by hand goes too.
    folder->removeAndDeleteAllChildren();
    populateDynamicFolder(folder);
}

void ProjectSystem::removeDynamicFolder(ProjectElement *folder)
{
    if (!folder || !folder->isFolder())
        return;
    // Only the three attributes go. The files found by the last scan stay as children, so the
    // folder becomes an ordinary one with its present contents.
    folder->removeAttribute(pathKey);
    folder->removeAttribute(filterKey);
    folder->removeAttribute(recurseKey);
}

void ProjectSystem::populateDynamicFolder(ProjectElement *folder)
{
    const QString text = folder->attribute(pathKey);
    QString directory;
    // A path that begins with a macro is expanded and used as it comes out. Other paths are taken
    // from the project's directory: "src" in a project at "/work/app" is scanned as
    // "/work/app/src".
    if (text.startsWith(QLatin1Char('$'))) {
        directory = macroTable().replaceMacros({}, text, true, true);
    } else {
        ProjectElement *project = projectContaining(folder);
        if (project)
            project->checkDoFileStuff();
        directory = (project ? project->directory() : QString()) + QLatin1Char('/') + text;
    }
    // The stored text goes along with the resolved directory, so the scan knows the path both as
    // it is on disk and as it was written.
    populateDynamicFolder(folder, directory, text);
}

void ProjectSystem::populateDynamicFolder(ProjectElement *folder, const QString &directory, const QString &relative)
{
    // Patterns may be separated by semicolons or spaces: "*.c *.h;*.s" gives three. Repeated
    // separators leave no empty patterns.
    const QStringList patterns =
        folder->attribute(filterKey).split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
    // A folder without patterns takes every file. Recursion needs the exact text "Yes", which is
    // what setDynamicFolder writes; a missing attribute means no.
    DynamicFolderScan(*this, folder, patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns,
                      folder->attribute(recurseKey) == QLatin1String("Yes"))
        .populate(directory, relative);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("ProjectSystem::setFlagNamesProvider", "project explorer", "the file flag offers only None",
           [] { return ProjectSystem::hasFlagNamesProvider(); });
