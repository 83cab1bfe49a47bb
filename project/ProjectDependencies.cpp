// Dependencies between projects, the build order and the up-to-date checks of build steps.
#include "project/ProjectSystem.h"

#include "foundation/ConsultedFiles.h"
#include "project/ProjectBuildServices.h"
#include "properties/PropertyClass.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString commonName = QStringLiteral("Common");

QString projectLabel(ProjectSystem *system, ProjectElement *project)
{
    const QString global = system->getGlobalProjectName(project);
    return global.isEmpty() ? project->getName() : global;
}

} // namespace

// The result follows the order of the names in the setting. Empty parts and names that findProject
// does not resolve are dropped silently: "core;;gone" yields only core when there is no project
// gone.
QList<ProjectElement *> ProjectSystem::directlyDependsOn(ProjectElement *project, const QString &configuration)
{
    QList<ProjectElement *> projects;
    const QStringList names =
        settingFor(project, projectDependenciesClass(), configuration).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &name : names)
        if (ProjectElement *p = findProject(project, name))
            projects.append(p);
    return projects;
}

QList<ProjectElement *> ProjectSystem::dependsOn(ProjectElement *project, const QString &configuration)
{
    QList<ProjectElement *> list;
    dependsOn(project, configuration, list);
    return list;
}

// Depth-first walk that adds a project before its dependencies, so the list starts with the
// project itself and is not a build order. The membership test also ends cycles: when A and B
// depend on each other, starting at A gives A, B.
void ProjectSystem::dependsOn(ProjectElement *project, const QString &configuration, QList<ProjectElement *> &list)
{
    if (list.contains(project))
        return;
    list.append(project);
    for (ProjectElement *p : directlyDependsOn(project, configuration))
        dependsOn(p, configuration, list);
}

// Places each dependency before the projects that need it, except where a cycle is cut. All
// projects of a solution share one list, so a project needed by several others appears once. An
// element that is neither a solution nor a project gives an empty list.
QList<ProjectElement *> ProjectSystem::buildOrder(ProjectElement *element, const QString &configuration,
                                                  Builder *builder)
{
    QList<ProjectElement *> list;
    QList<ProjectElement *> visiting;
    if (element->isSolution()) {
        // QMap keys are in ascending order, compared code unit by code unit.
        const QMap<QString, ProjectElement *> table = element->projectTable();
        for (ProjectElement *p : table)
            buildOrder(p, configuration, list, visiting, builder);
    } else if (element->isProject()) {
        buildOrder(element, configuration, list, visiting, builder);
    }
    return list;
}

// Lets a caller gather several projects into one list: a project already in it is skipped together
// with its dependencies.
void ProjectSystem::buildOrder(ProjectElement *project, const QString &configuration,
                               QList<ProjectElement *> &list, Builder *builder)
{
    QList<ProjectElement *> visiting;
    buildOrder(project, configuration, list, visiting, builder);
}

void ProjectSystem::buildOrder(ProjectElement *project, const QString &configuration,
                               QList<ProjectElement *> &list, QList<ProjectElement *> &visiting,
                               Builder *builder)
{
    if (list.contains(project))
        return;
    // The projects whose dependencies are being visited, outermost first: meeting one of them
    // again closes a cycle, which is reported and cut here. Each cycle is met only once, since
    // its projects are all in the list once the walk has left them.
    visiting.append(project);
    for (ProjectElement *p : directlyDependsOn(project, configuration)) {
        // Only the entries from this position on belong to the cycle. With X, A, B being visited
        // and B depending on A, start is 1 and the message names A -> B -> A; X merely led there.
        const qsizetype start = visiting.indexOf(p);
        if (start >= 0) {
            QStringList names;
            for (qsizetype i = start; i < visiting.size(); ++i)
                names.append(projectLabel(this, visiting[i]));
            names.append(projectLabel(this, p));
            projectBuildServices().message(builder, QStringLiteral("Project dependency cycle: ")
                                                        + names.join(QStringLiteral(" -> ")));
            continue;
        }
        buildOrder(p, configuration, list, visiting, builder);
    }
    // The project is listed only now, after the loop has listed its dependencies. The recursive
    // calls have removed their own entries, so the last one in visiting is this project.
    visiting.removeLast();
    list.append(project);
}

// Walks from the element out through its parents and compares recorded change times with the date.
// Nothing is read from disk. If no element holds a change time, the walk is skipped.
bool ProjectSystem::upToDate1(ProjectElement *element, const PropertyClass *property, const QString &configuration,
                              const QDateTime &date)
{
    if (!ProjectElement::anyChangeTimes())
        return true;
    const QString name = property->saveName();
    const bool list = property->type() == PropertyClass::StringList;
    // The configurations at each level as settingFor takes them: the inherited ones are those
    // of the nearest solution at or above the level, so they change where the walk enters an
    // enclosing (importing) solution.
    QStringList order;
    bool orderKnown = false;
    for (ProjectElement *level = element; level; level = level->parent()) {
        if (level->isSolution())
            orderKnown = false;
        if (level->numConfigurationElements() == 0)
            continue;
        if (!orderKnown) {
            order = QStringList{configuration};
            if (configuration != commonName) {
                order += effectiveInheritedConfigurations(level, configuration);
                order.append(commonName);
            }
            orderKnown = true;
        }
        // Goes from the most specific to the most general: the configuration itself, those it
        // inherits, then Common. For Common itself the order has that one entry.
        for (const QString &c : std::as_const(order)) {
            bool changed = false;
            if (!level->propertyHasChanged(c, name, date, changed))
                continue;
            // A plain property is settled by the nearest entry that answers, so an older change
            // here hides a newer one further out. For a string list an older entry settles
            // nothing, because outer levels can add to the value; the walk goes on until it meets
            // a newer change.
            if (!list || changed)
                return !changed;
        }
    }
    return true;
}

// Checks the setting first and, if asked, the file the setting names. The first reason found ends
// the check, so at most one message is shown; quiet suppresses the message but not the result.
bool ProjectSystem::checkedUpToDate(ProjectElement *element, const PropertyClass *property,
                                    const QString &configuration, const QDateTime &date, Builder *builder,
                                    bool quiet, bool checkFile)
{
    ProjectBuildServices &build = projectBuildServices();
    if (!upToDate1(element, property, configuration, date)) {
        if (!quiet)
            build.message(builder, property->shortDescription() + QStringLiteral(" property has changed."));
        return false;
    }
    if (checkFile) {
        // Mostly no file is named: then there is nothing to examine.
        const QString file = build.settingForExpanded(element, property, configuration);
        if (!file.isEmpty()) {
            // The name is noted before the test for existence, so a file that is missing is noted
            // too.
            ConsultedFiles::note(file);
            const QFileInfo info(file);
            // Only a strictly later time counts as modified. A missing file, or one with exactly
            // the given time, leaves the result up to date.
            if (info.exists() && info.lastModified() > date) {
                if (!quiet)
                    build.message(builder, file + QStringLiteral(" has been modified."));
                return false;
            }
        }
    }
    return true;
}

QStringList ProjectSystem::sourceFilesAndDependencies(ProjectElement *element, const QString &configuration,
                                                      bool withDependencies)
{
    QStringList list;
    sourceFilesAndDependencies(list, element->firstChild(), configuration, withDependencies);
    // The first sort and unique drop repeated spellings, so each is resolved once. Different
    // spellings can still meet in one path, as "src/../a.c" and "a.c" do, which is why the pair
    // runs again after the paths are made absolute and clean. unique removes neighbours only,
    // hence the sorting.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    for (QString &entry : list)
        entry = QDir::cleanPath(QFileInfo(entry).absoluteFilePath());
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

void ProjectSystem::sourceFilesAndDependencies(QStringList &list, ProjectElement *first,
                                               const QString &configuration, bool withDependencies)
{
    for (ProjectElement *e = first; e; e = e->nextSibling()) {
        if (e->isFile()) {
            // The path must be worked out before path() is read on the next line.
            e->checkDoFileStuff();
            list.append(e->path().filePath());
            if (withDependencies) {
                // The build rules fill a list of the element's own (and cache it): they are
                // given an empty one.
                QStringList dependencies;
                projectBuildServices().getDependencies(e, configuration, dependencies);
                list += dependencies;
            }
        }
        sourceFilesAndDependencies(list, e->firstChild(), configuration, withDependencies);
    }
}
