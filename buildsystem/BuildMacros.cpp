// The build macros of an element and the settings read with them expanded.
#include "buildsystem/BuildSystem.h"

#include "foundation/MacroSystem.h"
#include "properties/MacroPropertyClass.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Names are looked up in map, with fallback behind it. When consulted is given, it collects the
// names that were asked for, which stepMacros() needs to decide whether a map can be shared.
QString expand(const MacroSystem::MacroMap &map, const MacroSystem::MacroMap *fallback, const QString &text,
               QStringList *consulted)
{
    // A text without the macro character expands to itself: no map is needed.
    if (!text.contains(QLatin1Char(macroTable().macroCharacter)))
        return text;
    return macroTable().replaceMacros(map, fallback, text, true, true, consulted);
}

// A file name's part before its first dot and after it, and before and after its last dot.
QString beforeFirstDot(const QString &name)
{
    // For "a.tar.gz" the split at the first dot gives "a" and "tar.gz", and the split at the last
    // dot gives "a.tar" and "gz". Without a dot the whole name is the first part and the second is
    // empty.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString afterFirstDot(const QString &name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString beforeLastDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString afterLastDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The macros of the element itself: its node name and, for a file, its location.
void setElementMacros(MacroSystem::MacroMap &map, ProjectElement *element)
{
    // The element must not be null; both callers test it first.
    map[QStringLiteral("ProjectNodeName")] = element->getName();
    if (!element->isFile())
        return;
    // Comes before path() is read, as it does in macros() and sharedObjectName(); keep that order.
    element->checkDoFileStuff();
    const Path &file = element->path();
    const QString fileName = file.fileName();
    map[QStringLiteral("InputDir")] = file.dirPath(true);
    // For "main.c" InputName is "main" and InputExt is "c", without the dot.
    map[QStringLiteral("InputName")] = beforeLastDot(fileName);
    map[QStringLiteral("InputFileName")] = fileName;
    map[QStringLiteral("InputExt")] = afterLastDot(fileName);
    map[QStringLiteral("InputPath")] = file.osPathQString();
    map[QStringLiteral("RelInputPath")] = element->expandedFileName();
}

} // namespace

// No value means that the rules name no architecture, which a caller can tell apart from an empty
// name.
std::optional<QString> BuildSystem::architectureName(ProjectElement *, const QString &)
{
    return std::nullopt;
}

QList<PropertyClass *> BuildSystem::toolPropertyClasses(const QString &) const
{
    return {};
}

QString BuildSystem::commandLineGenerationVersionName() const
{
    return QStringLiteral("2.1");
}

// Builds the whole map afresh. The order of the assignments is the precedence: a later one
// replaces an earlier one of the same name, so the built-in macros win over those of the project's
// setting, and the build-step macros win over both.
MacroSystem::MacroMap BuildSystem::macros(ProjectElement *element, const QString &configuration)
{
    MacroSystem::MacroMap map;
    if (projectSystem) {
        const QString projectMacros = projectSystem->settingFor(element, projectSystem->macrosClass(), configuration);
        map = macroTable().macrosFromStringList(MacroSystem::stringListFromString(projectMacros, false));
    }

    // Without an element the map still gets the configuration, the extensions and the directories
    // below.
    if (element && projectSystem) {
        setElementMacros(map, element);
        if (ProjectElement *project = projectSystem->projectContaining(element)) {
            map[QStringLiteral("ProjectDir")] = projectSystem->projectDirectoryPath(project);
            map[QStringLiteral("ProjectName")] = project->getName();
        }
        if (ProjectElement *solution = projectSystem->solutionContaining(element)) {
            solution->checkDoFileStuff();
            const Path &file = solution->path();
            const QString fileName = file.fileName();
            map[QStringLiteral("SolutionDir")] = file.dirPath(true);
            // A solution's name is cut at the first dot, unlike an input file's: "S.x.y" gives
            // SolutionName "S" and SolutionExt "x.y".
            map[QStringLiteral("SolutionName")] = beforeFirstDot(fileName);
            map[QStringLiteral("SolutionFileName")] = fileName;
            map[QStringLiteral("SolutionPath")] = file.osPathQString();
            map[QStringLiteral("SolutionExt")] = afterFirstDot(fileName);
        }
    }

    map[QStringLiteral("Configuration")] = configuration;
    if (projectSystem) {
        map[QStringLiteral("OBJ")] = projectSystem->objectFileExtension();
        map[QStringLiteral("EXE")] = projectSystem->executableFileExtension();
        map[QStringLiteral("LIB")] = projectSystem->libraryFileExtension();
    } else {
        // The keys are set even without a project system, so that the references expand to nothing
        // and the names are present in every map.
        map[QStringLiteral("OBJ")] = QString();
        map[QStringLiteral("EXE")] = QString();
        map[QStringLiteral("LIB")] = QString();
    }
    map[QStringLiteral("PackageExt")] = QStringLiteral("wzq");

    // Each directory sees the macros set before it, and none of the build-step macros.
    auto setting = [&](const PropertyClass *property) {
        // The lambda holds map by reference, so each call expands with what has been added up to
        // then. The names it looks up go to m_consultedNames, if a collector is set.
        return projectSystem
            ? expand(map, nullptr, projectSystem->settingFor(element, property, configuration), m_consultedNames)
            : QString();
    };
    // An empty directory becomes ".", so that "$(IntDir)/x" gives "./x" and not "/x" at the root
    // of the file system. Since IntDir is set first, the output directory may refer to it, but not
    // the other way round.
    map[QStringLiteral("IntDir")] = dotify(setting(build_intermediate_directory));
    const QString rootOutDir = setting(build_root_output_directory);
    map[QStringLiteral("RootOutDir")] = rootOutDir;
    const QString outDir = dotify(setting(build_output_directory));
    map[QStringLiteral("OutDir")] = outDir;
    // RootRelativeOutDir is set only when there is a root and a relative path to it can be formed.
    if (!rootOutDir.isEmpty()) {
        QString relative;
        if (Path::relativeDirPath(outDir, rootOutDir, relative))
            map[QStringLiteral("RootRelativeOutDir")] = relative;
    }

    // These come last so that the values of the running step win. The cast relies on
    // addBuildStepMacro() accepting nothing but MacroPropertyClass pointers.
    for (qsizetype i = 0; i < m_buildStepMacroClasses.size(); ++i) {
        const auto *macro = static_cast<const MacroPropertyClass *>(m_buildStepMacroClasses[i]);
        map[macro->macroName()] = m_buildStepMacroValues.value(i);
    }
    return map;
}

// Returns pointers to member maps: the one to search first and, if not null, the one behind it.
// The next call may overwrite both, so use them at once and don't keep them.
BuildSystem::StepMacroMaps BuildSystem::stepMacros(ProjectElement *element, const QString &configuration)
{
    // The last answer is reused for the same element and configuration, which serves the many
    // settings of one step.
    if (m_cachingStepMacros && m_stepMacrosValid && m_stepMacrosElement == element
        && m_stepMacrosConfiguration == configuration)
        return {&m_stepMacros, m_stepMacrosShared ? &m_sharedMacros : nullptr};
    const auto keep = [&](bool shared) {
        m_stepMacrosElement = element;
        m_stepMacrosConfiguration = configuration;
        // With caching off nothing is marked valid, so the next call builds its map again.
        m_stepMacrosValid = m_cachingStepMacros;
        m_stepMacrosShared = shared;
        return StepMacroMaps{&m_stepMacros, shared ? &m_sharedMacros : nullptr};
    };
    // A file without configuration elements of its own resolves every setting as its folder
    // does, so its map differs from that of another such file of the folder only in the
    // element's own macros, unless the directories expanded with them: it is kept once per
    // folder, and each file puts its own macros in front.
    ProjectElement *parent = element ? element->parent() : nullptr;
    // Whatever could make this file's map differ from its neighbours' sends it the long way: step
    // macros in force, configuration elements of its own, or an element that is no file in a
    // folder.
    if (!m_cachingStepMacros || !m_buildStepMacroClasses.isEmpty() || !projectSystem || !parent
        || !element->isFile() || element->numConfigurationElements() != 0) {
        m_stepMacros = macros(element, configuration);
        return keep(false);
    }
    // A later file of the folder needs only its own macros, such as InputName; the kept map
    // answers the rest. A new m_settingsEpoch retires the kept map, since the directories in it
    // may have changed.
    if (m_sharedMacrosValid && m_sharedParent == parent && m_sharedConfiguration == configuration
        && m_sharedEpoch == m_settingsEpoch) {
        MacroSystem::MacroMap own;
        setElementMacros(own, element);
        m_stepMacros = std::move(own);
        return keep(true);
    }
    QStringList consulted;
    // Collects the names that macros() looks up while it expands the directories; the collector
    // that was set before is put back straight after.
    QStringList *const outer = std::exchange(m_consultedNames, &consulted);
    MacroSystem::MacroMap map = macros(element, configuration);
    m_consultedNames = outer;
    MacroSystem::MacroMap own;
    setElementMacros(own, element);
    // The map can be shared only if no directory depended on the file or on a dynamic macro. With
    // an intermediate directory of "$(Configuration)" it can; with "$(Configuration)/$(InputName)"
    // IntDir differs from file to file, and each one gets a full map.
    m_sharedMacrosValid = std::none_of(consulted.cbegin(), consulted.cend(), [&](const QString &name) {
        QString dynamic;
        return own.contains(name) || MacroSystem::dynamicMacro(name, dynamic);
    });
    // Emptied even when the new map can't be shared, so that no parts of another folder stay
    // behind.
    m_sharedMacros.clear();
    m_sharedObjectNameParts.reset();
    if (m_sharedMacrosValid) {
        // The copy still holds the first file's own macros. They never show through, because every
        // file sets the same names in the map that is searched before this one.
        m_sharedMacros = map;
        const auto intDir = map.constFind(QStringLiteral("IntDir"));
        const auto obj = map.constFind(QStringLiteral("OBJ"));
        if (intDir != map.cend() && obj != map.cend())
            m_sharedObjectNameParts.emplace(*intDir, *obj);
        m_sharedParent = parent;
        m_sharedConfiguration = configuration;
        m_sharedEpoch = m_settingsEpoch;
    }
    m_stepMacros = std::move(map);
    // The first file of a folder uses its full map alone, so it needs nothing behind it.
    return keep(false);
}

// Only this exact spelling qualifies; a single extra character leaves the text to the normal
// expansion. The macro character is tested too, because with another one the text would hold no
// macros.
bool BuildSystem::isObjectNamePattern(const QString &text)
{
    return macroTable().macroCharacter == '$' && text == u"$(IntDir)/$(InputName)$(OBJ)";
}

// Gives what expanding "$(IntDir)/$(InputName)$(OBJ)" would give, by joining three strings. With
// IntDir "Debug", the file "main.c" and OBJ ".o" the result is "Debug/main.o". No value means that
// the normal expansion has to be used.
std::optional<QString> BuildSystem::sharedObjectName(ProjectElement *element, const QString &configuration)
{
    // The conditions under which stepMacros() hands out the file's own macros in front of the
    // kept folder map: the file's map has InputName and neither IntDir nor OBJ, which the folder
    // map always holds; none of the three is a dynamic macro, and the references hold no macro
    // character, so each value goes in as it stands.
    ProjectElement *parent = element ? element->parent() : nullptr;
    // A collector in m_consultedNames also rules out the short way, which looks up no names and so
    // would leave it without them.
    if (!m_cachingStepMacros || !m_buildStepMacroClasses.isEmpty() || !projectSystem || !parent
        || !element->isFile() || element->numConfigurationElements() != 0 || m_consultedNames
        || !m_sharedMacrosValid || m_sharedParent != parent || m_sharedConfiguration != configuration
        || m_sharedEpoch != m_settingsEpoch)
        return std::nullopt;
    if (!m_sharedObjectNameParts)
        return std::nullopt;
    const QString *const intDir = &m_sharedObjectNameParts->first;
    const QString *const obj = &m_sharedObjectNameParts->second;
    element->checkDoFileStuff();
    QStringView fileName = element->path().fileNameView();
    QString resourceName;
    // When the path can offer no view, the name is fetched as a string. resourceName has to stay
    // in scope, because fileName then points into it.
    if (fileName.isNull()) {
        resourceName = element->path().fileName();
        fileName = resourceName;
    }
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The same cut as beforeLastDot(), without making a string: "a.b.c" gives "a.b".
    const QStringView name = fileName.left(dot < 0 ? fileName.size() : dot);
    // An expansion that grows past the expander's bound stops with a warning: leave that to it.
    if (intDir->size() + name.size() + obj->size() + 1 > MacroSystem::maxLength)
        return std::nullopt;
    QString text;
    text.reserve(intDir->size() + 1 + name.size() + obj->size());
    return text.append(*intDir).append(QLatin1Char('/')).append(name).append(*obj);
}

// Answers from two stores before asking the project system: a small table of recent answers, then
// the m_keptSettings map. Both are keyed by the level that decides the value, not by the element
// asked about.
QString BuildSystem::settingFor(ProjectElement *element, const PropertyClass *property, const QString &configuration)
{
    if (!projectSystem)
        return QString();
    if (!element || !settingsMayBeKept())
        return projectSystem->settingFor(element, property, configuration);
    // settingFor passes by a level without configuration elements that is no solution.
    ProjectElement *level = element;
    // All files of a folder without configuration elements of their own end at the same level, so
    // they share one entry for each property.
    while (level->parent() && !level->isSolution() && level->numConfigurationElements() == 0)
        level = level->parent();
    // The stores hold one configuration and one epoch at a time. The table's entries carry
    // neither, so they must be cleared together with the map; a null level does that, since the
    // level looked for is never null.
    if (m_keptSettingsEpoch != m_settingsEpoch || m_keptSettingsConfiguration != configuration) {
        m_keptSettings.clear();
        for (RecentSetting &recent : m_recentSettings)
            recent.level = nullptr;
        m_keptSettingsEpoch = m_settingsEpoch;
        m_keptSettingsConfiguration = configuration;
    }
    const auto address = [](const void *p) { return reinterpret_cast<quintptr>(p); };
    // The two addresses are mixed into a slot number. The mask reaches every slot only while the
    // table's size is a power of two. Two keys on one slot just replace each other, and both stay
    // in the map.
    RecentSetting &recent =
        m_recentSettings[(address(property) >> 4 ^ address(level) >> 6) & (m_recentSettings.size() - 1)];
    if (recent.level == level && recent.property == property)
        return recent.value;
    const std::pair<ProjectElement *, const PropertyClass *> key{level, property};
    auto known = m_keptSettings.constFind(key);
    // Asks for the level instead of the element, so that the stored value doesn't depend on which
    // file came first. Empty values are kept as well.
    if (known == m_keptSettings.cend())
        known = m_keptSettings.insert(key, projectSystem->settingFor(level, property, configuration));
    recent = {level, property, *known};
    return *known;
}

QString BuildSystem::settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                        const QString &configuration)
{
    return replaceMacros(element, settingFor(element, property, configuration), configuration);
}

QString BuildSystem::replaceMacros(ProjectElement *element, const QString &text, const QString &configuration)
{
    // Tested before stepMacros() is called, so that plain text costs no map.
    if (!text.contains(QLatin1Char(macroTable().macroCharacter)))
        return text;
    const StepMacroMaps maps = stepMacros(element, configuration);
    return expand(*maps.first, maps.second, text, m_consultedNames);
}

QStringList BuildSystem::replaceStringListMacros(ProjectElement *element, const QStringList &list,
                                                 const QString &configuration)
{
    // One map for all the items, made only when one of them has a macro.
    std::optional<StepMacroMaps> maps;
    QStringList out;
    out.reserve(list.size());
    for (const QString &item : list) {
        if (!item.contains(QLatin1Char(macroTable().macroCharacter))) {
            out.append(item);
            continue;
        }
        // The pointers stay good for the whole loop, because nothing in it calls stepMacros()
        // again.
        if (!maps)
            maps = stepMacros(element, configuration);
        out.append(expand(*maps->first, maps->second, item, m_consultedNames));
    }
    return out;
}

QStringList BuildSystem::stringListSetting(const QString &prefix, ProjectElement *element,
                                           const PropertyClass *property, const QString &configuration, bool expand,
                                           bool macroListSyntax)
{
    const QString value = projectSystem ? projectSystem->settingFor(element, property, configuration) : QString();
    if (value.isEmpty())
        return {};
    // The value is split before it is expanded, so a macro whose value contains ";" still yields
    // one item and not several.
    QStringList items = macroListSyntax ? MacroSystem::stringListFromString(value, false)
                                        : value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (expand)
        items = replaceStringListMacros(element, items, configuration);
    // The prefix is added after the expansion and is itself never expanded. An item that expanded
    // to nothing stays in the list as the bare prefix.
    for (QString &item : items)
        item.prepend(prefix);
    return items;
}

QString BuildSystem::createTmpFile(ProjectElement *element, const QString &configuration)
{
    ProjectElement *project = projectSystem ? projectSystem->projectContaining(element) : nullptr;
    // The intermediate directory is taken below the project's directory, so the temporary file
    // lands beside the project's other intermediate files.
    const QString directory = (projectSystem ? projectSystem->projectDirectoryPath(project) : QString())
                              + QLatin1Char('/') + settingForExpanded(element, build_intermediate_directory, configuration);
    return QTx::getTemporaryFilename(directory);
}
