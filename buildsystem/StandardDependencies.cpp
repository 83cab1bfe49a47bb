// The files a step depends on, the cache of compiled files' dependency lists, and the search
// for the file an include line names.
#include "buildsystem/StandardBuildSystem.h"

#include "buildsystem/CommandLog.h"
#include "buildsystem/DependencyFile.h"
#include "buildsystem/DirectoryHandles.h"
#include "foundation/Path.h"
#include "foundation/MacroSystem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool readableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

DependencyFile::Names &StandardBuildSystem::dependencyNames(const QString &projectDirectory)
{
    if (!m_dependencyNames || m_dependencyNames->directory() != projectDirectory) {
        m_dependencyNames = std::make_unique<DependencyFile::Names>(projectDirectory);
        m_dependencyNames->reserve(m_expectedSteps > 0 ? qsizetype(m_expectedSteps) + 64 : 0);
    }
    return *m_dependencyNames;
}

QStringList StandardBuildSystem::getObjectFileDependencies(const QString &projectDirectory, const QString &,
                                                           const QString &object)
{
    // The list read from the dependency file the last time, kept beside the command log with
    // the file's size and time: a fresh process reads one list file per directory, not a
    // dependency file per object, and only a dependency file that changed is read again.
    // (Stat'ing each dependency file costs a call; reading it costs four and the parse.)
    const QString path = DependencyFile::pathFor(object);
    DependencyFile::Names &names = dependencyNames(projectDirectory);
    DirectoryHandles *directories = directoryHandles();
    struct stat info;
    if (!(directories ? directories->status(path, info) : ::stat(Path::encodedName(path).constData(), &info) == 0)
        || !S_ISREG(info.st_mode))
        return {};
    const qint64 size = qint64(info.st_size);
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    QStringList list;
    // Read in place: nothing below calls into the log before the list is made.
    const QByteArrayView kept = CommandLog::recordedDependenciesInPlace(object);
    if (!kept.isEmpty() && DependencyFile::listFromKept(kept, size, modified, names, list) && !list.isEmpty())
        return list;
    list = DependencyFile::read(path, names, directories);
    // What changed after the look above is kept with the older time: read again next time.
    if (!list.isEmpty())
        if (const QByteArray word = DependencyFile::keptList(list, size, modified); !word.isEmpty())
            CommandLog::recordDependencies(object, word);
    return list;
}

void StandardBuildSystem::getDependencies(ProjectElement *element, const QString &configuration,
                                          QStringList &dependencies)
{
    const BuildAction action = buildAction(element, configuration);
    if (isCompile(action)) {
        const QString projectDirectory =
            projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
        const QString out = output(action, element, configuration, false);
        element->checkDoFileStuff();
        const QString source = element->expandedFileName();
        const QString key = QFileInfo(QDir(projectDirectory), out).filePath();
        if (dependencyCache.contains(key))
            dependencies = dependencyCache.value(key);
        if (dependencies.isEmpty()) {
            dependencies = getObjectFileDependencies(projectDirectory, source, key);
            if (dependencies.isEmpty())
                return;
        }
        dependencyCache.insert(key, dependencies);
        return;
    }
    if (action == LinkExecutable) {
        findOutputs(element->firstChild(), configuration, dependencies, true);
        for (ProjectElement *project : projectSystem->buildOrder(element, configuration)) {
            if (project == element)
                continue;
            const QString type = projectSystem->getProjectType(project);
            if (type == u"Library")
                dependencies.append(output(ArchiveLibrary, project, configuration, true));
            else if (type == u"Object file")
                findOutputs(project->firstChild(), configuration, dependencies, true);
        }
        QString path;
        if (ProjectElement *script = findFileOfType(element, configuration, QStringLiteral("Linker Script"))) {
            script->checkDoFileStuff();
            dependencies.append(script->path().osPathQString());
        } else {
            if (useSectionPlacementFileForLink(element, configuration, path))
                dependencies.append(path);
            if (useMemoryMapFileForLink(element, configuration, path))
                dependencies.append(path);
        }
        dependencies += stringListSetting(QString(), element, linker_additional_files, configuration, true, false);
        return;
    }
    if (action == ArchiveLibrary)
        findOutputs(element->firstChild(), configuration, dependencies, true);
}

QString StandardBuildSystem::findIncludeFile(bool angle, const QString &name, ProjectElement *element,
                                             const QString &configuration)
{
    if (readableFile(name))
        return name;
    if (!element)
        return QString();
    const QString projectDirectory = projectSystem->projectDirectoryPath(projectSystem->projectContaining(element));
    element->checkDoFileStuff();
    const QString sourceDirectory = QFileInfo(element->path().osPathQString()).absolutePath();
    const auto list = [&](PropertyClass *property) {
        return replaceStringListMacros(
            element, MacroSystem::stringListFromString(settingForExpanded(element, property, configuration), false),
            configuration);
    };
    if (angle) {
        QString found = findIncludeFile(projectDirectory, sourceDirectory, name, list(c_system_include_directories));
        if (found.isEmpty())
            found = findIncludeFile(projectDirectory, sourceDirectory, name, list(c_user_include_directories));
        return found;
    }
    return findIncludeFile(projectDirectory, sourceDirectory, name, list(c_user_include_directories));
}

QString StandardBuildSystem::findIncludeFile(const QString &projectDirectory, const QString &sourceDirectory,
                                             const QString &name, const QStringList &directories)
{
    for (const QString &d : directories) {
        if (d.isNull())
            continue;
        const QString candidates[] = {
            sourceDirectory + QLatin1Char('/') + d + QLatin1Char('/') + name,
            d + QLatin1Char('/') + name,
            projectDirectory + QLatin1Char('/') + d + QLatin1Char('/') + name,
        };
        for (const QString &candidate : candidates)
            if (readableFile(candidate))
                return candidate;
    }
    return QString();
}
