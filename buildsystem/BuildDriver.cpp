// The build driver: the walk over solutions and projects, dependency order, batch
// configurations, headings, the stop flags and the job counts.
#include "buildsystem/BuildSystem.h"

#include "buildsystem/Builder.h"
#include "buildsystem/CommandLog.h"

#include "foundation/TextUtils.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/MacroPropertyClass.h"

namespace {

const QString noText = QStringLiteral("No");

// The configurations of one project visit: the batch's, or the one given.
QStringList configurationsOf(ProjectElement *project, const QString &configuration, bool batch,
                             const QString &batchName)
{
    // In a batch the configuration argument plays no part. An empty list from the batch makes the
    // caller's loop pass over the project.
    if (batch)
        return projectSystem->getBatchBuildConfigurations(project, batchName);
    return {configuration};
}

bool excluded(BuildSystem *rules, ProjectElement *project, const QString &configuration)
{
    // The setting must read exactly "No" for the project to be built; every other text excludes
    // it.
    return projectSystem->settingFor(project, rules->build_exclude_from_build, configuration) != noText;
}

// Whether the configuration is one the element can be built in: declared by the element or an
// element above it (its solutions), or anywhere below it (a nested solution's own), or
// "Common".
bool configurationExists(ProjectElement *element, const QString &configuration)
{
    if (configuration == QLatin1String("Common"))
        return true;
    for (ProjectElement *e = element; e; e = e->parent())
        if (e->getConfigurationElement(configuration))
            return true;
    // The list is used as a stack, so deep trees need no recursion. The order of the visit doesn't
    // matter, since only the existence of the configuration is asked for.
    QList<ProjectElement *> pending{element};
    while (!pending.isEmpty()) {
        ProjectElement *e = pending.takeLast();
        if (e->getConfigurationElement(configuration))
            return true;
        for (ProjectElement *c = e->firstChild(); c; c = c->nextSibling())
            if (!c->isConfiguration())
                pending.append(c);
    }
    return false;
}

} // namespace

// A value outside the four results gives a null string rather than a message.
QString BuildSystem::resultText(int result)
{
    switch (result) {
    case UpToDate:
        return QStringLiteral("Build up to date");
    case Complete:
        return QStringLiteral("Build complete");
    case Failed:
        return QStringLiteral("Build failed");
    case Terminated:
        return QStringLiteral("Build terminated");
    default:
        return QString();
    }
}

// Resets the state of the last build, chooses the walk that fits the element and turns the stop
// flags into one result. In a batch, configuration holds the batch's name and the existence check
// is left out.
int BuildSystem::build(ProjectElement *element, const QString &configuration, Builder *builder, int flags,
                       bool dependencies, bool batch)
{
    // Everything remembered from an earlier build goes first. With old entries in m_built, for
    // example, justBuilt() would report projects as done and they would be skipped.
    m_fileTimes.clear();
    m_fileTimesRead.clear();
    m_cancelled = false;
    m_failed = false;
    m_built.clear();
    m_inProgress.clear();
    m_cyclesReported.clear();
    m_unknownDependenciesReported.clear();
    m_keptGoingAfterFailure = false;
    // The command records appended while building reach the disk when the build ends, however
    // it ends (a failed or stopped build included). The build is one pass over the record
    // files: each is looked at once.
    // A record that could not be written (a full disk) only has its output built again next
    // time, but it is told, never dropped in silence.
    struct SyncCommandLog
    {
        // Work tied to this object's lifetime is done on every way out of build(), the early
        // return for an unknown configuration included.
        explicit SyncCommandLog(Builder *b) : builder(b) { CommandLog::beginPass(); }
        ~SyncCommandLog()
        {
            // The records are written before the failures are collected, so that a failure of this
            // last write is told too. The result of the build is already settled by then and
            // doesn't change.
            CommandLog::sync();
            CommandLog::endPass();
            for (const QString &failure : CommandLog::takeFailures())
                if (builder)
                    builder->error(failure + QStringLiteral(" (the outputs it records are built again next time)"));
        }
        Builder *builder;
    } syncCommandLog(builder);

    // A slip in the configuration's name would otherwise build nothing and succeed.
    if (!batch && !configurationExists(element, configuration)) {
        // Climbs to the nearest solution, or to the topmost element if there is none, just to name
        // it in the message.
        ProjectElement *solution = element;
        while (solution->parent() && !solution->isSolution())
            solution = solution->parent();
        if (builder)
            builder->error(QStringLiteral("there is no configuration ") + ldquot() + configuration + rdquot()
                           + QStringLiteral(" in ") + ldquot() + solution->getName() + rdquot());
        return Failed;
    }

    bool result = false;
    if (element->isSolution()) {
        result = solutionBuild(element, configuration, builder, flags, batch);
    } else if (element->isProject() && dependencies) {
        // The configuration is passed a second time as the batch name: projectBuild() replaces its
        // configuration with each one it visits, while the batch name has to stay the same all the
        // way down.
        result = projectBuild(element, configuration, builder, flags, batch, configuration);
    } else {
        // A single element, or a project wanted without its dependencies, goes straight to
        // platformBuild(): neither the exclusion setting nor the dependency list is looked at.
        if (builder)
            displayProjectConfiguration(element, configuration, builder, flags);
        result = platformBuild(element, configuration, builder, flags);
        m_built.append({element, configuration, result});
        if (builder)
            builder->endGroup(element);
    }

    if ((m_failed || m_cancelled) && builder)
        builder->endGroup(element);
    // A cancelled build reports Terminated even if a step failed as well.
    if (m_cancelled)
        return Terminated;
    // projectBuild() clears m_failed under KeepGoing, so the second flag is what remembers the
    // failure. If the second of three projects fails, the third is still built and the result is
    // Failed, not Complete.
    if (m_failed || m_keptGoingAfterFailure)
        return Failed;
    return result ? Complete : UpToDate;
}

// Visits the children in tree order and goes down into nested solutions. Returns true if anything
// was built; failures travel through m_failed instead.
bool BuildSystem::solutionBuild(ProjectElement *solution, const QString &configuration, Builder *builder, int flags,
                                bool batch)
{
    bool result = false;
    for (ProjectElement *child = solution->firstChild(); child; child = child->nextSibling()) {
        if (m_failed || m_cancelled)
            break;
        // The |= operator evaluates its right side even when result is already true, so later
        // children are still built. A short-circuiting || with result on the left would skip them.
        if (child->isProject())
            result |= projectBuild(child, configuration, builder, flags, batch, configuration);
        else if (child->isSolution())
            result |= solutionBuild(child, configuration, builder, flags, batch);
    }
    return result;
}

// Builds a project after its dependencies, depth first, each pair of project and configuration
// once per build. If P depends on Q, (P, Debug) is put on m_inProgress, the recursive call builds
// Q and records it in m_built, and then P follows. The return value tells whether anything was
// built, dependencies included.
bool BuildSystem::projectBuild(ProjectElement *project, const QString &configuration, Builder *builder, int flags,
                               bool batch, const QString &batchName)
{
    bool result = false;
    for (const QString &current : configurationsOf(project, configuration, batch, batchName)) {
        if (m_failed || m_cancelled)
            break;
        // Tested before the cycle check and the dependency walk, so an excluded project neither
        // closes a cycle nor pulls in its own dependencies.
        if (excluded(this, project, current))
            continue;
        // The configuration is part of the key: meeting the same project again in another
        // configuration is no cycle.
        const Pair pair{project, current};
        if (m_inProgress.contains(pair)) {
            // A cycle in project_dependencies: report it once and fail the pair.
            const QString text = cycleText(pair);
            if (!m_cyclesReported.contains(text)) {
                m_cyclesReported.insert(text);
                if (builder)
                    builder->error(QStringLiteral("cyclic project dependency: ") + text);
            }
            // Set even when the cycle was reported before, since each pair that closes a cycle has
            // to count as failed.
            m_failed = true;
            continue;
        }
        bool recorded = false;
        // A project reached by a second route isn't built again, but its recorded result still
        // counts for this caller.
        if (justBuilt(project, current, recorded)) {
            result |= recorded;
            continue;
        }

        // An entry that names no project builds nothing; said once, the link's undefined
        // references are not the only sign of the slip.
        const QStringList names = projectSystem->settingFor(project, projectSystem->projectDependenciesClass(), configuration)
                                      .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            if (projectSystem->findProject(project, name))
                continue;
            const QString text = QStringLiteral("project ") + ldquot() + project->getName() + rdquot()
                + QStringLiteral(" depends on ") + ldquot() + name + rdquot() + QStringLiteral(", which is no project");
            // The text itself is the key, so a project visited in several configurations gets one
            // note for each bad name. It is a note only: m_failed stays as it is and the build
            // goes on.
            if (!m_unknownDependenciesReported.contains(text)) {
                m_unknownDependenciesReported.insert(text);
                if (builder)
                    builder->note(text);
            }
        }

        m_inProgress.append(pair);
        // Dependencies are read under the configuration of this call and built in the current one.
        for (ProjectElement *dependency : directlyDependsOn(project, configuration)) {
            // Leaves only the inner loop, so the removeLast() below still runs. Each append needs
            // its removal, or a later visit of the pair would look like a cycle.
            if (m_failed || m_cancelled)
                break;
            // In a batch the dependency builds the configurations the batch lists for it;
            // otherwise it builds just the current one.
            result |= projectBuild(dependency, current, builder, flags, batch, batchName);
        }
        m_inProgress.removeLast();

        // Under KeepGoing the recursive call clears m_failed before it returns, so a project whose
        // dependency failed is still tried.
        if (m_failed || m_cancelled)
            continue; // the loop test ends the walk (or, after a cleared failure, goes on)
        if (builder)
            displayProjectConfiguration(project, current, builder, flags);
        // platformBuild() stands on the left so that it runs even when a dependency has already
        // made result true.
        result = platformBuild(project, current, builder, flags) || result;
        // Recorded after a failure too, so that under KeepGoing another dependent doesn't start
        // the same failing build again.
        m_built.append({project, current, result});
        if (builder)
            builder->endGroup(nullptr);
        if (m_failed && (flags & KeepGoing)) {
            if (builder)
                builder->endGroup(nullptr);
            m_failed = false;
            m_keptGoingAfterFailure = true;
        }
    }
    // A failure inside a dependency under KeepGoing (a cycle included) is cleared here too, so
    // that the remaining projects are still built.
    if (m_failed && (flags & KeepGoing) && !m_cancelled) {
        m_failed = false;
        m_keptGoingAfterFailure = true;
    }
    return result;
}

// Names the projects from the first occurrence of the pair to the end of the chain. With A, B and
// C in progress and B met again, the text is "B, C". A pair that isn't in progress gives an empty
// text.
QString BuildSystem::cycleText(const Pair &pair) const
{
    QStringList names;
    for (qsizetype i = m_inProgress.indexOf(pair); i >= 0 && i < m_inProgress.size(); ++i)
        names.append(m_inProgress[i].first->getName());
    return names.join(QStringLiteral(", "));
}

// Leaves result untouched when it returns false, so the caller sets its own starting value.
bool BuildSystem::justBuilt(ProjectElement *element, const QString &configuration, bool &result) const
{
    for (const builtStruct &b : m_built) {
        if (b.element == element && b.configuration == configuration) {
            result = b.result;
            return true;
        }
    }
    return false;
}

void BuildSystem::displayProjectConfiguration(ProjectElement *element, const QString &configuration,
                                              Builder *builder, int flags)
{
    if (flags & NoHeading)
        return;
    // Checking wins over the other flags. Clean means "Cleaning" only together with NoExecution;
    // alone it means that the outputs are built again, hence "Rebuilding".
    const char *verb = (flags & Checking) ? "Checking"
                       : !(flags & Clean) ? "Building"
                       : (flags & NoExecution) ? "Cleaning"
                                               : "Rebuilding";
    ProjectElement *project = projectSystem->projectContaining(element);
    const QString name = project ? project->getName() : QString();
    const QString heading = QString::fromLatin1(verb) + QLatin1Char(' ') + ldquot() + name + rdquot()
                            + QStringLiteral(" in configuration ") + ldquot() + configuration + rdquot();
    // Log flags: start the clock, the steps are targets.
    builder->beginGroup(element, heading, 0x14000);
}

QString BuildSystem::dotify(const QString &text) const
{
    return text.isEmpty() ? QStringLiteral(".") : text;
}

// Follows the same choice of walk as build(), but only counts. A single element, or a project
// without its dependencies, is one job.
int BuildSystem::buildJobCount(ProjectElement *element, const QString &configuration, int flags, bool dependencies,
                               bool batch)
{
    m_countsInProgress.clear();
    if (element->isSolution())
        return solutionBuildJobCount(element, configuration, flags, batch);
    if (element->isProject() && dependencies)
        return projectBuildJobCount(element, configuration, flags, batch, configuration);
    return 1;
}

int BuildSystem::solutionBuildJobCount(ProjectElement *solution, const QString &configuration, int flags,
                                       bool batch)
{
    int count = 0;
    for (ProjectElement *child = solution->firstChild(); child; child = child->nextSibling()) {
        if (m_failed || m_cancelled)
            break;
        if (child->isProject())
            count += projectBuildJobCount(child, configuration, flags, batch, configuration);
        else if (child->isSolution())
            count += solutionBuildJobCount(child, configuration, flags, batch);
    }
    return count;
}

// Counts one job for each configuration plus those of the dependencies. m_built isn't consulted,
// so a project reached by two routes is counted on both, although the build runs it once.
int BuildSystem::projectBuildJobCount(ProjectElement *project, const QString &configuration, int flags, bool batch,
                                      const QString &batchName)
{
    int count = 0;
    for (const QString &current : configurationsOf(project, configuration, batch, batchName)) {
        if (m_failed || m_cancelled)
            break;
        if (excluded(this, project, current))
            continue;
        const Pair pair{project, current};
        // A cycle is passed over without a word here; telling it is left to projectBuild().
        if (m_countsInProgress.contains(pair))
            continue;
        m_countsInProgress.append(pair);
        for (ProjectElement *dependency : directlyDependsOn(project, configuration))
            count += projectBuildJobCount(dependency, current, flags, batch, batchName);
        m_countsInProgress.removeLast();
        ++count;
    }
    return count;
}

// This class has no steps of its own. Returning false means that nothing was built, which build()
// reports as UpToDate unless a stop flag is set.
bool BuildSystem::platformBuild(ProjectElement *, const QString &, Builder *, int)
{
    return false;
}

// This and the functions down to mustCompile() give neutral answers, empty or false, for rules
// that know nothing of source files.
void BuildSystem::getDependencies(ProjectElement *, const QString &, QStringList &) {}

QString BuildSystem::findIncludeFile(bool, const QString &, ProjectElement *, const QString &)
{
    return QString();
}

QString BuildSystem::preprocess(ProjectElement *, const QString &, Builder *)
{
    return QString();
}

bool BuildSystem::canLoad(ProjectElement *, const QString &)
{
    return false;
}

bool BuildSystem::canCompile(ProjectElement *, const QString &)
{
    return false;
}

bool BuildSystem::mustCompile(ProjectElement *, const QString &)
{
    return false;
}

// Keeps the order of the setting, which becomes the build order. Empty entries are dropped, so
// "A;;B" gives two names, and a name without a project is left out here because projectBuild()
// notes it.
QList<ProjectElement *> BuildSystem::directlyDependsOn(ProjectElement *project, const QString &configuration)
{
    QList<ProjectElement *> projects;
    const QStringList names = projectSystem->settingFor(project, projectSystem->projectDependenciesClass(), configuration)
                                  .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    ProjectElement *solution = projectSystem->solutionContaining(project);
    for (const QString &name : names) {
        if (ProjectElement *dependency = projectSystem->findProject(solution, name))
            projects.append(dependency);
    }
    return projects;
}

// The two lists run in parallel: macros() pairs them by index, so they must grow and shrink
// together. The kept step map lacks the new value and is therefore marked invalid.
void BuildSystem::addBuildStepMacro(MacroPropertyClass *macro, const QString &value)
{
    m_buildStepMacroClasses.append(macro);
    m_buildStepMacroValues.append(value);
    m_stepMacrosValid = false;
}

// Must drop the kept step map as well, or the next step would still see the values of this one.
void BuildSystem::clearBuildStepMacros()
{
    m_buildStepMacroClasses.clear();
    m_buildStepMacroValues.clear();
    m_stepMacrosValid = false;
}
