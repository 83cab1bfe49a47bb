// The wizard's templates made in code: the fields, the empty-project variant and the project
// a template creates through the project model.
#include "ide/dialogs/NewProjectTemplate.h"

#include "foundation/images/ImageGetters.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Makes two templates under one QWidget, reads their fields back and has both create a project in
// a solution of a local ProjectSystem. The global projectSystem points at that local model around
// the createProject calls, and the earlier value returns at the end.
TEST(NewProjectTemplate, KeepsItsFieldsAndMakesItsProject)
{
    QWidget owner;
    // Nothing here deletes this object: owner is its QObject parent, as the next check shows, and
    // deletes it.
    auto *empty = new NewEmptyProjectTemplate(&owner, QStringLiteral("Staging Project"), QStringLiteral("Staging"),
                                              QStringLiteral("Runs commands"));
    EXPECT_EQ(empty->parent(), &owner);
    EXPECT_EQ(empty->cpuName(), "Staging Project");
    for (const QString &field : {empty->cpuManufacturer(), empty->boardName(), empty->boardManufacturer(),
                                 empty->projectType()})
        EXPECT_EQ(field, "Staging");
    EXPECT_EQ(empty->projectDescription(), "Runs commands");
    // Equal cache keys mean that both share the same pixmap data, so no pixels are compared.
    EXPECT_EQ(empty->pixmap().cacheKey(), getProjectTypeEmptyProjectIconPixmap()->cacheKey());
    EXPECT_FALSE(empty->hasWizardPages());
    EXPECT_FALSE(empty->isStandard());

    NewProjectTemplate standard(&owner, QStringLiteral("Executable"), QStringLiteral("Brevane"),
                                QStringLiteral("(Standard Projects)"), QStringLiteral("Brevane"),
                                QStringLiteral("Executable"), QStringLiteral("A program"), QPixmap());
    EXPECT_TRUE(standard.isStandard());

    QTemporaryDir dir;
    ProjectSystem system;
    ProjectSystem *saved = projectSystem;
    projectSystem = &system;
    ProjectElement *solution = system.createSolution(QStringLiteral("s"), dir.path());
    // Only Debug exists before createProject, so the Release found below came with the Executable
    // project.
    system.createConfiguration(solution, QStringLiteral("Debug"));
    ProjectElement *project = standard.createProject(solution, QStringLiteral("app"), dir.path());
    ASSERT_TRUE(project);
    EXPECT_EQ(project->getName(), "app");
    EXPECT_TRUE(system.findConfiguration(solution, QStringLiteral("Release"))) << "an executable gets Release too";
    ProjectElement *staging = empty->createProject(solution, QStringLiteral("copy"), dir.path());
    EXPECT_TRUE(staging);
    // The solution is closed while the global still names the model that made it.
    system.closeSolution();
    projectSystem = saved;
}

} // namespace
