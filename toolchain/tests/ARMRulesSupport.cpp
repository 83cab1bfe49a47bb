/*
 * Builds a solution with a Debug configuration and one executable project holding src/main.c, so
 * that tests can write settings on the project and ask the rules about the project or its file.
 */
#include "ARMRulesSupport.h"

#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"

ARMWorld::ARMWorld()
    : projects(&scope.makeProjects<GCCProjectSystem>(QStringLiteral(".elf")))
    , rules(&scope.makeRules<ARMBuildSystem>(QStringList{QStringLiteral("elf")}))
{
    ProjectElement *solution = projects->createSolution("S", dir.path());
    projects->createConfiguration(solution, "Debug");
    project = projects->createProject(solution, "p", dir.filePath("p"), "Executable");
    file = projects->addFile(project, "src/main.c");
}

ARMWorld::~ARMWorld() = default;

void ARMWorld::set(std::initializer_list<std::pair<const char *, const char *>> values)
{
    // Stored under Common, yet seen when the tests ask about Debug.
    for (const auto &[name, value] : values)
        projects->setProperty(project, QString::fromLatin1(name), QStringLiteral("Common"), QString::fromLatin1(value),
                              false);
}
