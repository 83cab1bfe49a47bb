// The build engine installed as the project model's build services: one registry for both and
// the build macros of the program's rules.
#include "ARMRulesSupport.h"
#include "buildsystem/tests/BuildCatalogueSupport.h"

#include "buildsystem/BuildProjectServices.h"
#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/StandardBuildSystem.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(ProjectServices, OneRegistryAndTheRulesMacros)
{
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
        EXPECT_EQ(&projectBuildServices().propertyClasses(), &BuildSystem::propertyClasses());
        EXPECT_EQ(projectBuildServices().macroPropertyClasses().size(), 27);

        QTemporaryDir dir;
        ProjectElement *solution = projects->createSolution("S", dir.path());
        ProjectElement *project = projects->createProject(solution, "P", dir.filePath("p"), "Executable");
        const MacroSystem::MacroMap macros = projectBuildServices().macros(project, "Debug");
        EXPECT_EQ(macros.value("ProjectName"), "P");
        EXPECT_EQ(macros.value("OutDir"), "Debug");

        buildSystem = nullptr;
        projects->closeSolution();
        projects.reset();
        projectSystem = nullptr;
        EXPECT_EQ(BuildSystem::findPropertyClass("project_dependencies"), nullptr) << "withdrawn with its owner";
    }
    EXPECT_TRUE(BuildSystem::propertyClasses().isEmpty());
    setProjectBuildServices(nullptr);
}

namespace {

// "name [short description]" for the two classes of the shared stack-size name.
QStringList applicable(ProjectSystem &projects, ProjectElement *element)
{
    std::unique_ptr<PropertyValueList> values(projects.applicableSettingsFor(element, "Debug"));
    QStringList out;
    if (!values)
        return out;
    for (PropertyValue *v : *values) {
        const PropertyClass *c = v->propertyClass();
        out.append(c->saveName() == u"arm_linker_stack_size" ? c->saveName() + " [" + c->shortDescription() + "]"
                                                              : c->saveName());
    }
    return out;
}

} // namespace

// The ARM rules installed as the project model's services, as the programs install them: a
// project's properties follow the architecture of its core, the tool options file's classes
// are among the compiler's and the linker's, and the upgrade of old files knows release 1.5.
TEST(ProjectServices, TheARMRulesAnswerForTheProjectModel)
{
    QTemporaryDir dir;
    dravo::test::writeFile(dir.filePath("build_options.xml"),
                           "<options>\n"
                           "<o name=\"cc_extra\" tool=\"compiler\" type=\"String\"/>\n"
                           "<o name=\"ld_extra\" tool=\"linker\" type=\"String\"/>\n"
                           "</options>\n");
    ProgramDirectory program(dir.path());
    {
        BuildServicesScope scope;
        ARMProjectSystem &projects = scope.makeProjects<ARMProjectSystem>();
        ARMBuildSystem &rules = scope.makeRules<ARMBuildSystem>(ideLoadFileTypes);
        ProjectElement *solution = projects.createSolution("S", dir.path());
        ProjectElement *project = projects.createProject(solution, "P", dir.filePath("p"), "Executable");
        ProjectElement *file = projects.addFile(project, "a.c");
        // A Cortex-M3 left at the architecture a new project names.
        projects.setProperty(project, "arm_core_type", "Common", "Cortex-M3", false);
        projects.setProperty(project, "arm_architecture", "Common", "v4T", false);
        EXPECT_EQ(projectBuildServices().getArch(project, "Debug"), "v7M");

        const QStringList onProject = applicable(projects, project);
        EXPECT_TRUE(onProject.contains("arm_linker_stack_size [Main Stack Size]")) << onProject.join(' ').toStdString();
        EXPECT_TRUE(onProject.contains("arm_linker_process_stack_size"));
        EXPECT_FALSE(onProject.contains("arm_linker_irq_stack_size"));
        EXPECT_FALSE(onProject.contains("arm_linker_stack_size [Stack Size (User/System Mode)]"));
        EXPECT_TRUE(onProject.contains("ld_extra"));
        const QStringList onFile = applicable(projects, file);
        EXPECT_TRUE(onFile.contains("cc_extra")) << onFile.join(' ').toStdString();
        EXPECT_TRUE(onFile.contains("arm_fpu_type"));
        EXPECT_FALSE(onFile.contains("arm_interwork"));

        // Paths of old installations are rewritten, except while the command lines are those
        // of release 1.5.
        const QString old = "$(OmbrelDir)/targets/board/map.xml";
        for (const char *version : {"1.5", "2.1"}) {
            SCOPED_TRACE(version);
            rules.setCommandLineGenerationVersion(QString::fromLatin1(version));
            EXPECT_EQ(projectBuildServices().commandLineGenerationVersion(), version);
            project->setAttribute("linker_memory_map_file", old);
            projects.munge(project);
            EXPECT_EQ(project->attribute("linker_memory_map_file"),
                      QByteArray(version) == "1.5" ? old : QString("$(TargetsDir)/board/map.xml"));
        }
    }
}
