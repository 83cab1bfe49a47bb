/*
 * Lists the contents of a place, either a real folder or a collection such as open documents,
 * recent files or project files, and keeps a back and forward history of the places visited. A
 * Where resolves a folder place to a directory from settings, macros or the active project. Both
 * forward methods and back update the histories and then call setWhere, which rebuilds matchList
 * through one populate method and emits refreshVisuals. Open documents, histories and the active
 * project come from a replaceable PlaceServices object.
 */
#include "ide/navigation/VirtualStore.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"

#include <QSet>

#include <algorithm>

namespace {

PlaceServices defaultServices;
PlaceServices *installedServices = nullptr;

// Takes a pointer to the settings member, so one function serves several settings. A missing
// environment or value gives a null text.
QString settingText(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    PropertyValue *value = environment ? environment->*member : nullptr;
    return value ? value->toString() : QString();
}

QString activeProjectDirectory()
{
    ProjectElement *project = placeServices()->activeProjectElement();
    // Without a project the place falls back to ".", the working directory of the process.
    if (!project)
        return QStringLiteral(".");
    project->checkDoFileStuff();
    return project->directory().isEmpty() ? QStringLiteral(".") : project->directory();
}

QString activeSolutionDirectory()
{
    ProjectElement *element = placeServices()->activeProjectElement();
    // Climbs from the active project through its parents to the solution element; if there is
    // none, the result is "." as above.
    while (element && !element->isSolution())
        element = element->parent();
    if (!element)
        return QStringLiteral(".");
    element->checkDoFileStuff();
    const QString dir = element->path().dirPath(true);
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

QString ombrelDirectory()
{
    return macroSystem ? macroSystem->systemMacro(QStringLiteral("OmbrelDir")) : QString();
}

// The directory text a folder place stands for; a null text for the collections.
QString placeDirectory(Where::Place place)
{
    switch (place) {
    case Where::ProjectFolder: return activeProjectDirectory();
    case Where::SolutionFolder: return activeSolutionDirectory();
    case Where::Ombrel: return ombrelDirectory();
    case Where::Home: return QTx::userHomeDirectory();
    case Where::Desktop: return QTx::userDesktopDirectory();
    case Where::Documents: return QTx::userDocumentsDirectory();
    case Where::Packages: return Where::packagesDirectory();
    case Where::Samples: return Where::packagesDirectory() + QStringLiteral("/samples");
    case Where::Projects: return Where::solutionDirectorySetting();
    default: return QString();
    }
}

// QDir equality without resolving links: the same cleaned path text and the same name
// filters, filter and sorting as a default directory of the candidate's path.
bool sameDirectory(const QDir &dir, const QString &candidate)
{
    // QDir reads an empty path as the working directory, so without this test an unset setting
    // would match QDir(".").
    if (candidate.isEmpty())
        return false;
    const QDir other(candidate);
    return dir.path() == other.path() && dir.nameFilters() == other.nameFilters() && dir.filter() == other.filter()
        && dir.sorting() == other.sorting();
}

// The same directory by canonical path. A directory that does not exist has no canonical path;
// two such are the same only by their absolute paths, so that moving between two missing
// directories is not taken for staying put.
bool sameLocation(const QDir &a, const QDir &b)
{
    const QString ca = a.canonicalPath(), cb = b.canonicalPath();
    // If just one of the two exists they differ; the absolute paths decide only when both are
    // missing.
    if (ca.isEmpty() || cb.isEmpty())
        return ca.isEmpty() && cb.isEmpty() && a.absolutePath() == b.absolutePath();
    return ca == cb;
}

bool isHiddenName(const QFileInfo &info)
{
    return info.fileName().startsWith(QLatin1Char('.'));
}

} // namespace

bool placeServicesInstalled()
{
    // Looks at the raw pointer, because placeServices() falls back to the default object and
    // cannot show whether anything was installed.
    return installedServices != nullptr;
}

PlaceServices *placeServices()
{
    return installedServices ? installedServices : &defaultServices;
}

void setPlaceServices(PlaceServices *services)
{
    // Only the pointer is kept, so the services must stay alive until another object or null is
    // set. Null brings the default services back.
    installedServices = services;
}

QString Where::packagesDirectory()
{
    const QString stored = settingText(&EnvironmentSettings::packageDestinationDirectory);
    // System macros only: no caller map, no global macros.
    return macroSystem ? macroSystem->replaceMacros({}, stored, false, true) : stored;
}

QString Where::solutionDirectorySetting()
{
    return settingText(&EnvironmentSettings::solutionDirectory);
}

Where::Where(Place place) : m_place(place)
{
    // Relies on the folder places standing in one unbroken run of the enumeration, from
    // ProjectFolder to Projects. A folder place added outside that run would get no directory
    // here.
    if (int(place) >= int(ProjectFolder) && int(place) <= int(Projects))
        m_dir = QDir(placeDirectory(place));
}

Where::Where(const QDir &dir) : m_place(Directory), m_dir(dir)
{
    // The first match wins: if home and documents are the same directory, the place is Home.
    // Project folder, solution folder and packages are not tried, so a directory that matches none
    // of the listed places stays a plain Directory.
    static constexpr Place order[] = {Samples, Ombrel, Home, Desktop, Documents, Projects};
    for (Place candidate : order) {
        if (sameDirectory(dir, placeDirectory(candidate))) {
            m_place = candidate;
            break;
        }
    }
}

QString Where::description() const
{
    switch (m_place) {
    case Macros: return QStringLiteral("Macros");
    case Computer: return QStringLiteral("Computer");
    case OpenFiles: return QStringLiteral("Open Files");
    case RecentFiles: return QStringLiteral("Recent Files");
    case RecentPlaces: return QStringLiteral("Recent Places");
    case RecentProjects: return QStringLiteral("Recent Projects");
    case ProjectFiles: return QStringLiteral("Project Files");
    case SolutionFiles: return QStringLiteral("Solution Files");
    case ProjectFolder: return QStringLiteral("Project Folder");
    case SolutionFolder: return QStringLiteral("Solution Folder");
    case Ombrel: return QStringLiteral("Ombrel");
    case Home: return QStringLiteral("Home");
    case Desktop: return QStringLiteral("Desktop");
    case Documents: return QStringLiteral("Documents");
    case Packages: return QStringLiteral("Packages");
    case Samples: return QStringLiteral("Samples");
    case Projects: return QStringLiteral("Projects");
    case Directory: return m_dir.dirName();
    case Nowhere: return QString();
    }
    // Reached only by a value that has no case above.
    return QStringLiteral("???");
}

bool PlaceEntry::operator<(const PlaceEntry &other) const
{
    // The group outranks the name, and a lower group comes first. Names that differ only in case
    // count as equal, so their order among themselves is not fixed.
    if (group != other.group)
        return group < other.group;
    return text.toLower() < other.text.toLower();
}

VirtualStore::VirtualStore() = default;

void VirtualStore::sortEntries()
{
    std::sort(matchList.begin(), matchList.end());
}

void VirtualStore::pushBack(const Where &where)
{
    // The newest place is at the front, where back() takes it, so the limit drops the oldest one
    // from the end.
    backHistory.prepend(where);
    if (backHistory.size() > maxHistory)
        backHistory.removeLast();
}

void VirtualStore::setWhere(const Where &where)
{
    current = where;
    // Must happen before the switch, because several populate methods only append. This method
    // leaves the histories alone; its callers update them first.
    matchList.clear();
    switch (current.place()) {
    case Where::Macros: populateMacros(); break;
    case Where::Computer: populateComputer(); break;
    case Where::OpenFiles: populateOpenFiles(); break;
    case Where::RecentFiles: populateRecentFiles(); break;
    case Where::RecentPlaces: populateRecentPlaces(); break;
    case Where::RecentProjects: populateRecentProjects(); break;
    case Where::ProjectFiles: populateFilesInProject(); break;
    case Where::SolutionFiles: populateFilesInSolution(); break;
    // Places that are not collections are listed from their directory.
    default: populateFolder(); break;
    }
    emit refreshVisuals();
}

void VirtualStore::forward(const Where &where)
{
    // Two plain directories share the same place value, so the locations must be compared as well.
    // Going to where one already is neither reloads the list nor touches the histories.
    if (where.place() == current.place() && sameLocation(where.dir(), current.dir()))
        return;
    // Leaving Nowhere records nothing, so back() does not lead to an empty start.
    if (current.place() != Where::Nowhere)
        pushBack(current);
    // A new destination starts a new branch, and the places undone by back() no longer follow from
    // it.
    forwardHistory.clear();
    setWhere(where);
}

void VirtualStore::back()
{
    if (backHistory.isEmpty())
        return;
    // The forward history is a stack with its top at the end. After visiting A, B and C, two calls
    // of back() show A and leave C, B there; forward() then takes B.
    forwardHistory.append(current);
    // The entry is out of the history before setWhere runs, so receivers of refreshVisuals see the
    // histories already updated.
    setWhere(backHistory.takeFirst());
}

void VirtualStore::forward()
{
    if (forwardHistory.isEmpty())
        return;
    pushBack(current);
    setWhere(forwardHistory.takeLast());
}

void VirtualStore::load(ProjectElement *element)
{
    // Covers the element and the siblings after it. To list one element without its siblings, as
    // for the active project, call loadSubtree instead.
    for (; element; element = element->nextSibling())
        loadSubtree(element);
}

void VirtualStore::loadSubtree(ProjectElement *element)
{
    // A configuration is skipped together with everything below it.
    if (!element || element->isConfiguration())
        return;
    if (element->isFile()) {
        element->checkDoFileStuff();
        const QFileInfo &info = element->fileInfo();
        PlaceEntry entry;
        entry.text = info.fileName();
        entry.path = info.absoluteFilePath();
        entry.icon = PlaceEntry::FileIcon;
        matchList.append(entry);
    }
    // The two methods recurse through each other: load walks across the siblings, loadSubtree goes
    // down to the children.
    load(element->firstChild());
}

void VirtualStore::load(const QString &directoryWithMacros)
{
    // Global and system macros are both replaced here, while packagesDirectory() allows system
    // macros only.
    const QString expanded =
        macroSystem ? macroSystem->replaceMacros({}, directoryWithMacros, true, true) : directoryWithMacros;
    const QFileInfoList entries = QDir(expanded).entryInfoList();
    for (const QFileInfo &info : entries) {
        // Subdirectories are not entered. The files are appended to what the list already holds,
        // without sorting.
        if (info.isDir())
            continue;
        PlaceEntry entry;
        entry.text = info.fileName();
        entry.path = info.absoluteFilePath();
        entry.icon = PlaceEntry::FileIcon;
        matchList.append(entry);
    }
}

void VirtualStore::uniq()
{
    QString lastText, lastPath;
    for (auto it = matchList.begin(); it != matchList.end();) {
        // Compares with the last entry kept, so only neighbours are merged, which is why the
        // callers sort first. Files of the same name in different directories both stay, since the
        // path must match too.
        if (it->text == lastText && it->path == lastPath) {
            it = matchList.erase(it);
        } else {
            lastText = it->text;
            lastPath = it->path;
            ++it;
        }
    }
}

void VirtualStore::populateProjectFiles()
{
    // Unlike populateFilesInProject(), this clears the list itself and leaves the entries in tree
    // order, neither sorted nor thinned out.
    matchList.clear();
    if (projectSystem && projectSystem->haveSolution())
        loadSubtree(placeServices()->activeProjectElement());
}

void VirtualStore::populateSolutionFiles()
{
    matchList.clear();
    if (projectSystem && projectSystem->haveSolution())
        load(projectSystem->solutionElement());
}

void VirtualStore::populateFilesInProject()
{
    // Appends only; the list was emptied by setWhere.
    if (projectSystem && projectSystem->haveSolution())
        loadSubtree(placeServices()->activeProjectElement());
    sortEntries();
    uniq();
}

void VirtualStore::populateFilesInSolution()
{
    if (projectSystem && projectSystem->haveSolution())
        load(projectSystem->solutionElement());
    sortEntries();
    uniq();
}

void VirtualStore::populateOpenFiles()
{
    const QList<PlaceServices::OpenDocument> documents = placeServices()->openDocuments();
    for (const PlaceServices::OpenDocument &document : documents) {
        PlaceEntry entry;
        entry.text = document.fileName;
        entry.path = document.canonicalPath;
        entry.icon = PlaceEntry::DocumentIcon;
        matchList.append(entry);
    }
    sortEntries();
}

void VirtualStore::populateMacros()
{
    matchList.clear();
    ProjectElement *project = placeServices()->activeProjectElement();
    if (!projectSystem || !projectSystem->haveSolution() || !project)
        return;
    const QMap<QString, QString> macros =
        placeServices()->buildMacros(project, placeServices()->buildConfiguration());
    for (auto it = macros.cbegin(); it != macros.cend(); ++it) {
        // Keeps macros whose name ends in "dir" in any case: "OutDir" is listed as "$(OutDir)"
        // with its value as the path. No sort is needed, as QMap runs in key order.
        if (!it.key().toLower().endsWith(QLatin1String("dir")))
            continue;
        PlaceEntry entry;
        entry.text = QStringLiteral("$(%1)").arg(it.key());
        entry.path = it.value();
        entry.icon = PlaceEntry::OpenFolderIcon;
        matchList.append(entry);
    }
}

void VirtualStore::populateFiles(const QStringList &historyPaths)
{
    for (const QString &url : historyPaths) {
        const QFileInfo info(url);
        PlaceEntry entry;
        entry.text = info.fileName();
        entry.path = info.absoluteFilePath();
        matchList.append(entry);
    }
    // Sorting by name gives up the order of the history.
    sortEntries();
}

void VirtualStore::populateFiles(const QFileInfoList *entries)
{
    if (!entries)
        return;
    for (const QFileInfo &info : *entries) {
        const bool root = info.isDir() && info.isRoot();
        // Names starting with a dot go, which covers "." and ".." too. A root is exempt.
        if (!root && (isHiddenName(info) || info.fileName() == QLatin1String(".")))
            continue;
        PlaceEntry entry;
        // A root such as "/" has an empty file name, so its full path is shown; "/usr" appears as
        // "usr".
        entry.text = root ? info.absoluteFilePath() : info.fileName();
        entry.path = info.absoluteFilePath();
        entry.icon = root ? PlaceEntry::RootIcon : info.isDir() ? PlaceEntry::FolderIcon : PlaceEntry::FileIcon;
        // The sort compares groups first, so -1 puts directories ahead of entries with a higher
        // group.
        if (info.isDir())
            entry.group = -1;
        matchList.append(entry);
    }
    sortEntries();
}

void VirtualStore::populateRecentFiles()
{
    // Cut to the limit before populateFiles sorts, so the history's own order decides which
    // entries remain.
    populateFiles(placeServices()->fileHistory().mid(0, maxHistoryEntries));
}

void VirtualStore::populateRecentProjects()
{
    populateFiles(placeServices()->projectHistory().mid(0, maxHistoryEntries));
}

void VirtualStore::populateRecentPlaces()
{
    // The limit counts files, not directories: /a/x.c, /a/y.c and /b/z.c use up three entries but
    // give two places, /a and /b.
    const QStringList history = placeServices()->fileHistory().mid(0, maxHistoryEntries);
    QSet<QString> seen;
    QFileInfoList directories;
    for (const QString &url : history) {
        const QString dir = QFileInfo(url).path();
        if (seen.contains(dir))
            continue;
        seen.insert(dir);
        directories.append(QFileInfo(dir));
    }
    populateFiles(&directories);
}

void VirtualStore::populateComputer()
{
    // On Unix this is the single entry "/"; on Windows it is the list of drives.
    const QFileInfoList roots = QDir::drives();
    populateFiles(&roots);
}

void VirtualStore::populateFolder()
{
    const QDir dir = current.dir();
    // A missing or unreadable directory leaves the list empty, and setWhere still announces the
    // change.
    if (!dir.isReadable())
        return;
    // The directory's own name filters apply here, but its sorting is lost when populateFiles
    // sorts again.
    const QFileInfoList entries = dir.entryInfoList();
    populateFiles(&entries);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setPlaceServices", "window providers", "quick open sees no history or documents",
           [] { return placeServicesInstalled(); });
