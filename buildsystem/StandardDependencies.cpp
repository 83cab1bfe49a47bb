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

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    if (!kept.isEmpty() && DependencyFile::listFromKept(kept, size, modified, names, list) && !list.isEmpty()) {
        if (directories)
            readAheadOfDependencies(object, *directories);
        return list;
    }
    list = DependencyFile::read(path, names, directories);
    // What changed after the look above is kept with the older time: read again next time.
    if (!list.isEmpty())
        if (const QByteArray word = DependencyFile::keptList(list, size, modified); !word.isEmpty())
            CommandLog::recordDependencies(object, word);
    return list;
}

void StandardBuildSystem::readAheadOfDependencies(const QString &object, DirectoryHandles &directories)
{
    // The first object of a directory whose list was kept: the others most likely are too, and
    // the build asks next, object after object, for each one's status, its dependency file's
    // and its source's (the first name of its list).
    const qsizetype slash = object.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return;
    const QStringView directory = QStringView(object).first(slash);
    // Mostly the directory of the object before.
    if (!m_readAheadDirectories.isEmpty() && m_readAheadDirectories.last() == directory)
        return;
    for (const QString &done : std::as_const(m_readAheadDirectories))
        if (done == directory)
            return;
    m_readAheadDirectories.append(directory.toString());
    const QList<std::pair<QByteArrayView, QByteArrayView>> records = CommandLog::dependencyRecordsInPlace(object);
    if (!DirectoryHandles::readsAhead(3 * size_t(records.size())))
        return;
    std::string folder = Path::encodedName(directory).toStdString();
    folder += '/';
    // Each name ended by a NUL: the object's, its dependency file's, its source's.
    std::string names;
    size_t size = 0;
    for (const auto &[name, word] : records)
        size += 2 * (folder.size() + size_t(name.size())) + 4 + std::min<size_t>(size_t(word.size()), 256);
    names.reserve(size);
    for (const auto &[recorded, kept] : records) {
        const std::string_view name(recorded.data(), size_t(recorded.size()));
        if (name.empty() || name[0] == '.' || name.find('/') != std::string_view::npos
            || name.find('\0') != std::string_view::npos)
            continue;
        names.append(folder).append(name).push_back('\0');
        names.append(folder).append(name.substr(0, name.rfind('.'))).append(".d").push_back('\0');
        // The word is "<size>.<time>" and the listed names, each after a ','; the source is the
        // first as the list names it (a name with an escape is left to the build).
        const std::string_view word(kept.data(), size_t(kept.size()));
        const size_t comma = word.find(',');
        if (comma == std::string_view::npos)
            continue;
        const std::string_view source = word.substr(comma + 1, word.find(',', comma + 1) - comma - 1);
        if (!source.empty() && source[0] == '/' && source.find('%') == std::string_view::npos
            && source.find('\0') == std::string_view::npos)
            names.append(source).push_back('\0');
    }
    directories.readAhead(std::move(names));
}

void StandardBuildSystem::readAheadOfFirstObject(ProjectElement *project, const QString &configuration)
{
    DirectoryHandles *directories = directoryHandles();
    if (!directories)
        return;
    // The first file of the project (depth first, as the step loop goes) that is compiled.
    ProjectElement *file = nullptr;
    for (ProjectElement *e = project->firstChild(); e;) {
        if (e->isFile() && isCompile(buildAction(e, configuration))) {
            file = e;
            break;
        }
        if (e->isFolder() && e->firstChild()) {
            e = e->firstChild();
            continue;
        }
        while (e != project && !e->nextSibling())
            e = e->parent();
        e = e == project ? nullptr : e->nextSibling();
    }
    if (!file)
        return;
    const QString out = output(buildAction(file, configuration), file, configuration, false);
    if (!out.isEmpty())
        readAheadOfDependencies(examinedPath(currentProjectDirectory, out), *directories);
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
