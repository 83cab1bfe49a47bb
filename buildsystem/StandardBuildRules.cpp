// What step every element contributes, its output file, and the questions the IDE asks about
// an element.
#include "buildsystem/StandardBuildSystem.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QFileInfo>

namespace {


QString resolvedName(ProjectElement *file)
{
    file->checkDoFileStuff();
    return file->expandedFileName();
}

} // namespace

// A null property gives a null string, which computeOutput tells apart from an empty setting where
// it tests isNull.
QString StandardBuildSystem::setting(ProjectElement *element, const PropertyClass *property,
                                     const QString &configuration)
{
    return property ? settingFor(element, property, configuration) : QString();
}

// Tells whether results may be kept, and readies both caches for this configuration. The cache
// keys do not hold the configuration, so a change of epoch or configuration must empty them before
// any lookup: call this first. Asking for two configurations in turn empties them at each switch.
bool StandardBuildSystem::keepSettingsResults(const QString &configuration)
{
    // The old entries stay in place here, but callers neither read nor add any while the answer is
    // false. The epoch test below judges them once keeping is allowed again.
    if (!settingsMayBeKept())
        return false;
    if (m_outputsEpoch != settingsEpoch() || m_outputsConfiguration != configuration) {
        m_outputs.clear();
        m_actions.clear();
        m_outputsEpoch = settingsEpoch();
        m_outputsConfiguration = configuration;
    }
    return true;
}

StandardBuildSystem::BuildAction StandardBuildSystem::buildAction(ProjectElement *element,
                                                                  const QString &configuration)
{
    // The progress count, the step loop and the outputs of a project's files ask for each
    // element's action: within one settings epoch the answer stays.
    if (!element)
        return NoAction;
    const bool keep = keepSettingsResults(configuration);
    if (keep) {
        const auto known = m_actions.constFind(element);
        if (known != m_actions.cend())
            return *known;
    }
    const BuildAction action = computeBuildAction(element, configuration);
    // The null element has returned above, so the map holds real elements only. NoAction is kept
    // like any other answer.
    if (keep)
        m_actions.insert(element, action);
    return action;
}

// Decides by the first rule that applies: the project's own type, then the file's exclusion, then
// the type of the containing project, and the file's type last. The element must not be null;
// buildAction sees to that.
StandardBuildSystem::BuildAction StandardBuildSystem::computeBuildAction(ProjectElement *element,
                                                                         const QString &configuration)
{
    if (element->isProject()) {
        const QString type = projectSystem->getProjectType(element);
        if (type == u"Library")
            return ArchiveLibrary;
        if (type == u"Object file")
            return NoAction;
        if (type == u"Staging")
            return Stage;
        if (type == u"Combining")
            return Combine;
        if (type == u"Externally Built Executable")
            return Prebuilt;
        // Any type not named above links, so a project with an unknown or empty type is treated as
        // an executable.
        return LinkExecutable;
    }
    if (!element->isFile())
        return NoAction;
    // Tested before the containing project's type, so an excluded file of a staging project is not
    // staged.
    if (setting(element, build_exclude_from_build, configuration) == u"Yes")
        return ExcludedFromBuild;
    // The containing project can override the file's type: a "C" file in a staging project gets
    // Stage, not CompileC, and in a combining project it gets no step, since the project itself
    // carries the Combine step.
    if (ProjectElement *project = projectSystem->projectContaining(element)) {
        // A project's action follows its type alone (see above), and is kept for the project's
        // other files.
        if (project->isProject()) {
            // This goes one level deep only: for a project, computeBuildAction returns before it
            // looks at a containing project.
            const BuildAction projectAction = buildAction(project, configuration);
            if (projectAction == Stage)
                return Stage;
            if (projectAction == Combine)
                return NoAction;
        } else {
            const QString projectType = projectSystem->getProjectType(project);
            if (projectType == u"Staging")
                return Stage;
            if (projectType == u"Combining")
                return NoAction;
        }
    }
    const QString type = projectSystem->getFileType(element);
    if (type == u"C")
        return CompileC;
    if (type == u"C++")
        return CompileCpp;
    if (type == u"Basic")
        return CompileBasic;
    if (type == u"Forth")
        return CompileForth;
    if (type == u"Assembly")
        return Assemble;
    if (type == u"Object file" || type == u"Executable" || type == u"Library")
        return Prebuilt;
    return NoAction;
}

QString StandardBuildSystem::output(BuildAction action, ProjectElement *element, const QString &configuration,
                                    bool absolute)
{
    // The step loop asks for each element's output several times (its step, the project's
    // archive or link, the progress count): within one settings epoch the answer stays.
    const bool keep = keepSettingsResults(configuration);
    // The action is part of the key because callers may pass one that differs from the element's
    // own, and absolute because the two forms of the text differ. The configuration is left to
    // keepSettingsResults.
    const OutputKey key{element, action, absolute};
    if (keep) {
        const auto known = m_outputs.constFind(key);
        if (known != m_outputs.cend())
            return *known;
    }
    const QString text = computeOutput(action, element, configuration, absolute);
    if (keep)
        m_outputs.insert(key, text);
    return text;
}

// Picks the setting that holds the output's name for this action, expands its macros and, on
// request, makes it absolute. A null string means that the step has no output. NoAction returns
// before the element is touched, so a null element is fine with it.
QString StandardBuildSystem::computeOutput(BuildAction action, ProjectElement *element, const QString &configuration,
                                           bool absolute)
{
    QString text;
    switch (action) {
    case NoAction:
    case ExcludedFromBuild:
    case Unnamed9:
        return QString();
    case CompileC:
    case CompileCpp:
    case CompileUnnamed4:
    case CompileForth:
    case CompileBasic:
    case Assemble:
        text = setting(element, build_object_file_name, configuration);
        // The usual pattern needs no expansion of its own for a file without settings.
        if (isObjectNamePattern(text)) {
            // When no shared name is given, the pattern stays in text and takes the general
            // expansion at the end.
            if (std::optional<QString> name = sharedObjectName(element, configuration)) {
                text = *name;
                return absolute ? absoluteOutput(element, text) : text;
            }
        }
        break;
    case Prebuilt:
        // A prebuilt file is its own output; a prebuilt project names its output in a setting.
        if (element->isFile()) {
            text = resolvedName(element);
        } else {
            text = setting(element, external_build_file_name, configuration);
            if (text.isNull())
                return QString();
        }
        break;
    case LinkExecutable:
        text = setting(element, build_output_file_name_exe, configuration);
        break;
    case ArchiveLibrary:
        text = setting(element, build_output_file_name_lib, configuration);
        break;
    case Stage:
        // Stage and Combine mirror each other: staging gives an output per file and none for the
        // project, combining gives one for the project and none for its files.
        if (element->isProject())
            return QString();
        text = setting(element, stage_output_filepath, configuration);
        if (text.isNull())
            return QString();
        break;
    case Combine:
        if (element->isFile())
            return QString();
        text = setting(element, combine_output_filepath, configuration);
        break;
    }
    // Macros are expanded before the test for a relative path, because a text that opens with a
    // macro may turn out to be absolute.
    text = replaceMacros(element, text, configuration);
    return absolute ? absoluteOutput(element, text) : text;
}

QString StandardBuildSystem::absoluteOutput(ProjectElement *element, const QString &text)
{
    // An empty text stays empty; with the directory put before it, findOutputs would list it as an
    // output. With the project directory "/p", "Debug/a.o" becomes "/p/Debug/a.o", while "/x/a.o"
    // is left alone.
    if (!text.isEmpty() && QFileInfo(text).isRelative())
        return projectSystem->projectDirectoryPath(projectSystem->projectContaining(element)) + QLatin1Char('/') + text;
    return text;
}

QString StandardBuildSystem::output(ProjectElement *element, const QString &configuration, bool absolute)
{
    return output(buildAction(element, configuration), element, configuration, absolute);
}

bool StandardBuildSystem::canLoad(ProjectElement *element, const QString &configuration)
{
    if (!element)
        return false;
    const QString type = projectSystem->getProjectType(element);
    if (type == u"Executable")
        return true;
    // Such a project can be loaded only once its file name is set.
    if (type == u"Externally Built Executable")
        return !setting(element, external_build_file_name, configuration).isEmpty();
    return false;
}

bool StandardBuildSystem::canCompile(ProjectElement *element, const QString &configuration)
{
    const BuildAction action = buildAction(element, configuration);
    // The range depends on the order of the BuildAction values: one added between these two
    // becomes compilable here. It begins at ExcludedFromBuild, so a file left out of the build
    // still passes.
    return (action >= ExcludedFromBuild && action <= Assemble) || action == Stage;
}

bool StandardBuildSystem::mustCompile(ProjectElement *element, const QString &configuration)
{
    const BuildAction action = buildAction(element, configuration);
    return isCompile(action) || action == Stage;
}

// Counts the steps of the element and everything below it. An executable project with a folder of
// two C files and one excluded file gives 1 + 0 + 2 + 0 = 3. A prebuilt or excluded element hides
// its children too, whereas one with NoAction still has them counted.
int StandardBuildSystem::countJobs(ProjectElement *element, const QString &configuration, int flags)
{
    const BuildAction action = buildAction(element, configuration);
    if (action == Prebuilt || action == ExcludedFromBuild || (flags & ThisElementOnly))
        return 0;
    int count = action != NoAction ? 1 : 0;
    for (ProjectElement *child = element->firstChild(); child; child = child->nextSibling()) {
        // After a failure or a cancel the walk stops, and the result is only the part counted so
        // far.
        if (m_failed || m_cancelled)
            break;
        count += countJobs(child, configuration, flags);
    }
    return count;
}

// Covers first, its later siblings and all their descendants, each parent's output ahead of its
// children's. To collect what lies below one element, pass its first child; null adds nothing and
// ends the recursion. Repeated names are kept.
void StandardBuildSystem::findOutputs(ProjectElement *first, const QString &configuration, QStringList &outputs,
                                      bool absolute)
{
    for (ProjectElement *element = first; element; element = element->nextSibling()) {
        const QString o = output(element, configuration, absolute);
        if (!o.isEmpty())
            outputs.append(o);
        findOutputs(element->firstChild(), configuration, outputs, absolute);
    }
}

void StandardBuildSystem::findRelativeInputs(ProjectElement *first, const QString &configuration,
                                             QStringList &inputs)
{
    for (ProjectElement *element = first; element; element = element->nextSibling()) {
        // Only the exact value "No" makes a file an input, and its children are then not visited.
        // Anything else, such as a folder, a project or an excluded file, adds nothing itself but
        // is searched further down.
        if (element->isFile() && setting(element, build_exclude_from_build, configuration) == u"No")
            inputs.append(resolvedName(element));
        else
            findRelativeInputs(element->firstChild(), configuration, inputs);
    }
}
