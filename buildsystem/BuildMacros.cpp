// The build macros of an element and the settings read with them expanded.
#include "buildsystem/BuildSystem.h"

#include "foundation/MacroSystem.h"
#include "properties/MacroPropertyClass.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

namespace {

QString expand(const MacroSystem::MacroMap &map, const QString &text)
{
    return macroTable().replaceMacros(map, text, true, true);
}

// A file name's part before its first dot and after it, and before and after its last dot.
QString beforeFirstDot(const QString &name)
{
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

} // namespace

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

MacroSystem::MacroMap BuildSystem::macros(ProjectElement *element, const QString &configuration)
{
    MacroSystem::MacroMap map;
    if (projectSystem) {
        const QString projectMacros = projectSystem->settingFor(element, projectSystem->macrosClass(), configuration);
        map = macroTable().macrosFromStringList(MacroSystem::stringListFromString(projectMacros, false));
    }

    if (element && projectSystem) {
        map[QStringLiteral("ProjectNodeName")] = element->getName();
        if (ProjectElement *project = projectSystem->projectContaining(element)) {
            map[QStringLiteral("ProjectDir")] = projectSystem->projectDirectoryPath(project);
            map[QStringLiteral("ProjectName")] = project->getName();
        }
        if (ProjectElement *solution = projectSystem->solutionContaining(element)) {
            solution->checkDoFileStuff();
            const Path &file = solution->path();
            const QString fileName = file.fileName();
            map[QStringLiteral("SolutionDir")] = file.dirPath(true);
            map[QStringLiteral("SolutionName")] = beforeFirstDot(fileName);
            map[QStringLiteral("SolutionFileName")] = fileName;
            map[QStringLiteral("SolutionPath")] = file.osPathQString();
            map[QStringLiteral("SolutionExt")] = afterFirstDot(fileName);
        }
        if (element->isFile()) {
            element->checkDoFileStuff();
            const Path &file = element->path();
            const QString fileName = file.fileName();
            map[QStringLiteral("InputDir")] = file.dirPath(true);
            map[QStringLiteral("InputName")] = beforeLastDot(fileName);
            map[QStringLiteral("InputFileName")] = fileName;
            map[QStringLiteral("InputExt")] = afterLastDot(fileName);
            map[QStringLiteral("InputPath")] = file.osPathQString();
            map[QStringLiteral("RelInputPath")] = element->expandedFileName();
        }
    }

    map[QStringLiteral("Configuration")] = configuration;
    if (projectSystem) {
        map[QStringLiteral("OBJ")] = projectSystem->objectFileExtension();
        map[QStringLiteral("EXE")] = projectSystem->executableFileExtension();
        map[QStringLiteral("LIB")] = projectSystem->libraryFileExtension();
    } else {
        map[QStringLiteral("OBJ")] = QString();
        map[QStringLiteral("EXE")] = QString();
        map[QStringLiteral("LIB")] = QString();
    }
    map[QStringLiteral("PackageExt")] = QStringLiteral("wzq");

    // Each directory sees the macros set before it, and none of the build-step macros.
    auto setting = [&](const PropertyClass *property) {
        return projectSystem ? expand(map, projectSystem->settingFor(element, property, configuration)) : QString();
    };
    map[QStringLiteral("IntDir")] = dotify(setting(build_intermediate_directory));
    const QString rootOutDir = setting(build_root_output_directory);
    map[QStringLiteral("RootOutDir")] = rootOutDir;
    const QString outDir = dotify(setting(build_output_directory));
    map[QStringLiteral("OutDir")] = outDir;
    if (!rootOutDir.isEmpty()) {
        QString relative;
        if (Path::relativeDirPath(outDir, rootOutDir, relative))
            map[QStringLiteral("RootRelativeOutDir")] = relative;
    }

    for (qsizetype i = 0; i < m_buildStepMacroClasses.size(); ++i) {
        const auto *macro = static_cast<const MacroPropertyClass *>(m_buildStepMacroClasses[i]);
        map[macro->macroName()] = m_buildStepMacroValues.value(i);
    }
    return map;
}

const MacroSystem::MacroMap &BuildSystem::stepMacros(ProjectElement *element, const QString &configuration)
{
    if (!m_cachingStepMacros || !m_stepMacrosValid || m_stepMacrosElement != element
        || m_stepMacrosConfiguration != configuration) {
        m_stepMacros = macros(element, configuration);
        m_stepMacrosElement = element;
        m_stepMacrosConfiguration = configuration;
        m_stepMacrosValid = m_cachingStepMacros;
    }
    return m_stepMacros;
}

QString BuildSystem::settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                        const QString &configuration)
{
    const QString value = projectSystem ? projectSystem->settingFor(element, property, configuration) : QString();
    return expand(stepMacros(element, configuration), value);
}

QString BuildSystem::replaceMacros(ProjectElement *element, const QString &text, const QString &configuration)
{
    return expand(stepMacros(element, configuration), text);
}

QStringList BuildSystem::replaceStringListMacros(ProjectElement *element, const QStringList &list,
                                                 const QString &configuration)
{
    const MacroSystem::MacroMap &map = stepMacros(element, configuration);
    QStringList out;
    out.reserve(list.size());
    for (const QString &item : list)
        out.append(expand(map, item));
    return out;
}

QStringList BuildSystem::stringListSetting(const QString &prefix, ProjectElement *element,
                                           const PropertyClass *property, const QString &configuration, bool expand,
                                           bool macroListSyntax)
{
    const QString value = projectSystem ? projectSystem->settingFor(element, property, configuration) : QString();
    if (value.isEmpty())
        return {};
    QStringList items = macroListSyntax ? MacroSystem::stringListFromString(value, false)
                                        : value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (expand)
        items = replaceStringListMacros(element, items, configuration);
    for (QString &item : items)
        item.prepend(prefix);
    return items;
}

QString BuildSystem::createTmpFile(ProjectElement *element, const QString &configuration)
{
    ProjectElement *project = projectSystem ? projectSystem->projectContaining(element) : nullptr;
    const QString directory = (projectSystem ? projectSystem->projectDirectoryPath(project) : QString())
                              + QLatin1Char('/') + settingForExpanded(element, build_intermediate_directory, configuration);
    return QTx::getTemporaryFilename(directory);
}
