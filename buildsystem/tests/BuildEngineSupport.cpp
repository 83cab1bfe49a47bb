/*
 * Records builder calls as text, plays scripted step results and makes small solutions, so that a
 * whole build can be compared with a list of lines. The rules look up element and configuration in
 * the script and raise the engine's failed or cancelled flag. The fixture sets the global
 * projectSystem and clears it when destroyed, so two fixtures must not overlap.
 */
#include "BuildEngineSupport.h"

#include "foundation/Release.h"
#include "project/ProjectElement.h"

void RecordingBuilder::beginGroup(ProjectElement *element, const QString &text, int flags)
{
    calls.append(QStringLiteral("begin %1|%2|0x%3").arg(name(element), text, QString::number(flags, 16)));
}

void RecordingBuilder::endGroup(ProjectElement *element)
{
    calls.append("end " + name(element));
}

QString RecordingBuilder::name(ProjectElement *element)
{
    return element ? element->getName() : QStringLiteral("-");
}

bool ScriptedRules::platformBuild(ProjectElement *element, const QString &configuration, Builder *builder, int)
{
    // With a null builder, or one of another class, the cast gives null and the step runs without
    // being recorded.
    auto *recorder = dynamic_cast<RecordingBuilder *>(builder);
    if (recorder)
        recorder->calls.append("build " + RecordingBuilder::name(element) + " " + configuration);
    const QString what = script.value(RecordingBuilder::name(element) + " " + configuration);
    if (what == u"fail")
        m_failed = true;
    else if (what == u"cancel")
        m_cancelled = true;
    // Any scripted word counts as work, "fail" and "cancel" included; the flags set above tell
    // them apart.
    return !what.isEmpty();
}

SolutionFixture::SolutionFixture()
    : system(std::make_unique<ProjectSystem>())
{
    projectSystem = system.get();
    solution = system->createSolution("S", dir.path());
    set(solution, system->platformClass(), QString::fromLatin1(Get_PLATFORM()));
    system->createConfiguration(solution, "Debug");
    system->createConfiguration(solution, "Release");
    set(solution, system->platformClass(), QString::fromLatin1(Get_PLATFORM()), "Debug");
    set(solution, system->platformClass(), QString::fromLatin1(Get_PLATFORM()), "Release");
}

SolutionFixture::~SolutionFixture()
{
    // Closed while projectSystem still points to it; the system itself is freed after this body.
    system->closeSolution();
    projectSystem = nullptr;
}

ProjectElement *SolutionFixture::project(const QString &name, ProjectElement *parent)
{
    ProjectElement *p = system->createProject(parent ? parent : solution, name, dir.filePath(name), "Executable");
    // Brings the project list up to date with the new project before the test uses it.
    system->updateProjectList();
    return p;
}

ProjectElement *SolutionFixture::nestedSolution(const QString &name)
{
    auto *nested = new ProjectElement(QStringLiteral("solution"));
    nested->setName(name);
    solution->appendChild(nested);
    system->updateProjectList();
    return nested;
}

void SolutionFixture::set(ProjectElement *element, const PropertyClass *property, const QString &value,
                          const QString &configuration)
{
    system->setProperty(element, property, configuration, value, false);
}
