#include "ARMRulesSupport.h"

#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"

ARMWorld::ARMWorld()
{
    setProjectBuildServices(&services);
    projects = std::make_unique<GCCProjectSystem>(QStringLiteral(".elf"));
    projectSystem = projects.get();
    rules = std::make_unique<ARMBuildSystem>(QStringList{QStringLiteral("elf")});
    buildSystem = rules.get();
    ProjectElement *solution = projects->createSolution("S", dir.path());
    projects->createConfiguration(solution, "Debug");
    project = projects->createProject(solution, "p", dir.filePath("p"), "Executable");
    file = projects->addFile(project, "src/main.c");
}

ARMWorld::~ARMWorld()
{
    buildSystem = nullptr;
    projects->closeSolution();
    rules.reset();
    projects.reset();
    projectSystem = nullptr;
    setProjectBuildServices(nullptr);
}

void ARMWorld::set(std::initializer_list<std::pair<const char *, const char *>> values)
{
    for (const auto &[name, value] : values)
        projects->setProperty(project, QString::fromLatin1(name), QStringLiteral("Common"), QString::fromLatin1(value),
                              false);
}
