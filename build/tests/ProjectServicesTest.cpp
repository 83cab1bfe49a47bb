// The build engine installed as the project model's build services: one registry for both and
// the build macros of the program's rules.
#include "build/BuildProjectServices.h"
#include "build/StandardBuildSystem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Checks that the project model and the build rules share one property registry, that a project's
// macros come through the installed services, and that each owner takes its property classes away
// when it goes.
TEST(ProjectServices, OneRegistryAndTheRulesMacros)
{
    // Declared outside the inner block so that the services outlive the projects and the rules
    // that are used through them.
    BuildProjectServices services;
    setProjectBuildServices(&services);
    {
        auto projects = std::make_unique<ProjectSystem>();
        projectSystem = projects.get();
        StandardBuildSystem rules({"elf"});
        buildSystem = &rules;

        // The project model's classes come first, then the build rules' ones.
        EXPECT_EQ(BuildSystem::findPropertyClass("project_dependencies"), projects->projectDependenciesClass());
        EXPECT_EQ(projectBuildServices().findPropertyClass("build_exclude_from_build"), rules.build_exclude_from_build);
        // Compares addresses: both ways must reach the same registry object, not two equal ones.
        EXPECT_EQ(&projectBuildServices().propertyClasses(), &BuildSystem::propertyClasses());
        EXPECT_EQ(projectBuildServices().macroPropertyClasses().size(), 27);

        QTemporaryDir dir;
        ProjectElement *solution = projects->createSolution("S", dir.path());
        ProjectElement *project = projects->createProject(solution, "P", dir.filePath("p"), "Executable");
        const MacroSystem::MacroMap macros = projectBuildServices().macros(project, "Debug");
        EXPECT_EQ(macros.value("ProjectName"), "P");
        EXPECT_EQ(macros.value("OutDir"), "Debug");

        // The rules object lives on to the end of the block, so at the next check only the project
        // model's classes have to be gone.
        buildSystem = nullptr;
        projects->closeSolution();
        projects.reset();
        projectSystem = nullptr;
        EXPECT_EQ(BuildSystem::findPropertyClass("project_dependencies"), nullptr) << "withdrawn with its owner";
    }
    // The rules were destroyed at the closing brace, so with both owners gone nothing may be left
    // registered.
    EXPECT_TRUE(BuildSystem::propertyClasses().isEmpty());
    setProjectBuildServices(nullptr);
}
