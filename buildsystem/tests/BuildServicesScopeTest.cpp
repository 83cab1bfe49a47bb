// The scope that wires the project system, the build rules and the build services: what each
// object sees of the globals while it is made and destroyed.
#include "buildsystem/BuildServicesScope.h"

#include "buildsystem/BuildProjectServices.h"
#include "buildsystem/StandardBuildSystem.h"
#include "project/ProjectSystem.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

// What the globals held at one moment.
struct Seen {
    ProjectSystem *projects = nullptr;
    BuildSystem *rules = nullptr;
    bool solutionOpen = false;
    bool projectClassRegistered = false;
};

Seen seeNow()
{
    Seen s;
    s.projects = projectSystem;
    s.rules = buildSystem;
    s.solutionOpen = projectSystem && projectSystem->haveSolution();
    s.projectClassRegistered = BuildSystem::findPropertyClass(QStringLiteral("project_dependencies")) != nullptr;
    return s;
}

struct Record {
    Seen atRulesEnd;
    Seen atProjectsEnd;
    QStringList order;
};

class RecordingProjects : public ProjectSystem
{
public:
    explicit RecordingProjects(Record &record) : m_record(record) {}
    ~RecordingProjects() override
    {
        m_record.atProjectsEnd = seeNow();
        m_record.order.append(QStringLiteral("projects"));
    }

private:
    Record &m_record;
};

class RecordingRules : public StandardBuildSystem
{
public:
    RecordingRules(Record &record, const QString &name)
        : StandardBuildSystem(QStringList{QStringLiteral("elf")}), m_record(record), m_name(name)
    {
    }
    ~RecordingRules() override
    {
        m_record.atRulesEnd = seeNow();
        m_record.order.append(m_name);
    }

private:
    Record &m_record;
    QString m_name;
};

TEST(BuildServicesScope, WiresInOrderAndEndsInReverse)
{
    QTemporaryDir dir;
    Record record;
    ProjectBuildServices *const base = &projectBuildServices();
    {
        BuildServicesScope scope;
        EXPECT_NE(dynamic_cast<BuildProjectServices *>(&projectBuildServices()), nullptr)
            << "the engine's services are installed before anything is made";
        RecordingProjects &projects = scope.makeProjects<RecordingProjects>(record);
        EXPECT_EQ(projectSystem, &projects);
        EXPECT_EQ(BuildSystem::findPropertyClass(QStringLiteral("project_dependencies")),
                  projects.projectDependenciesClass())
            << "the project model's classes join the engine's registry";
        RecordingRules &rules = scope.makeRules<RecordingRules>(record, QStringLiteral("rules"));
        EXPECT_EQ(buildSystem, &rules);
        EXPECT_EQ(scope.projects(), &projects);
        EXPECT_EQ(scope.rules(), &rules);
        projects.createSolution(QStringLiteral("S"), dir.path());
    }
    EXPECT_EQ(record.order, QStringList({"rules", "projects"}));
    // The rules go while the project system lives, its solution already closed, and no
    // global names them any more.
    EXPECT_EQ(record.atRulesEnd.rules, nullptr);
    EXPECT_NE(record.atRulesEnd.projects, nullptr);
    EXPECT_FALSE(record.atRulesEnd.solutionOpen);
    EXPECT_TRUE(record.atRulesEnd.projectClassRegistered);
    EXPECT_EQ(record.atProjectsEnd.rules, nullptr);
    EXPECT_EQ(projectSystem, nullptr);
    EXPECT_EQ(buildSystem, nullptr);
    EXPECT_EQ(&projectBuildServices(), base);
    EXPECT_TRUE(BuildSystem::propertyClasses().isEmpty()) << "every class withdrawn with its owner";
}

TEST(BuildServicesScope, GivenServicesAndReplacedRules)
{
    Record record;
    ProjectBuildServices own;
    {
        BuildServicesScope scope(&own);
        EXPECT_EQ(&projectBuildServices(), &own);
        scope.makeProjects<RecordingProjects>(record);
        scope.makeRules<RecordingRules>(record, QStringLiteral("first"));
        RecordingRules &second = scope.makeRules<RecordingRules>(record, QStringLiteral("second"));
        EXPECT_EQ(record.order, QStringList({"first"}));
        EXPECT_EQ(record.atRulesEnd.rules, nullptr) << "the replaced rules are never left installed";
        EXPECT_EQ(buildSystem, &second);
        EXPECT_EQ(scope.rules(), &second);
    }
    EXPECT_EQ(record.order, QStringList({"first", "second", "projects"}));
    EXPECT_NE(&projectBuildServices(), &own);
    EXPECT_EQ(projectSystem, nullptr);
    EXPECT_EQ(buildSystem, nullptr);
}

// A scope made inside another (a test's world inside its fixture's) gives the outer one back its
// globals at its end, and the outer's classes stay with the engine's registry: once both end, no
// class is listed anywhere, so no later scope is handed a class whose owner is gone.
TEST(BuildServicesScope, AnInnerScopeGivesTheOuterOneItsServicesBack)
{
    Record record;
    ProjectBuildServices *const base = &projectBuildServices();
    {
        BuildServicesScope outer;
        ProjectBuildServices *const outerServices = &projectBuildServices();
        RecordingProjects &projects = outer.makeProjects<RecordingProjects>(record);
        RecordingRules &rules = outer.makeRules<RecordingRules>(record, QStringLiteral("outer"));
        const PropertyClass *const outerClass = projects.projectDependenciesClass();
        const qsizetype outerCount = BuildSystem::propertyClasses().size();
        {
            BuildServicesScope inner;
            inner.makeProjects<RecordingProjects>(record);
            inner.makeRules<RecordingRules>(record, QStringLiteral("inner"));
            EXPECT_NE(projectSystem, &projects);
        }
        EXPECT_EQ(record.order, QStringList({"inner", "projects"}));
        EXPECT_EQ(&projectBuildServices(), outerServices);
        EXPECT_EQ(projectSystem, &projects);
        EXPECT_EQ(buildSystem, &rules);
        EXPECT_EQ(BuildSystem::findPropertyClass(QStringLiteral("project_dependencies")), outerClass);
        EXPECT_EQ(BuildSystem::propertyClasses().size(), outerCount) << "the inner scope's classes went with it";
    }
    EXPECT_EQ(&projectBuildServices(), base);
    EXPECT_TRUE(projectBuildServices().propertyClasses().isEmpty())
        << "the base services were handed the outer scope's classes, which its end destroyed";
    EXPECT_TRUE(BuildSystem::propertyClasses().isEmpty());
    EXPECT_EQ(projectSystem, nullptr);
    EXPECT_EQ(buildSystem, nullptr);
}

// Scopes that overlap without nesting (a second session made before the first is gone): the
// first to end leaves the globals to the later one, whose own classes stay listed, and once the
// later one ends everything is withdrawn.
TEST(BuildServicesScope, AScopeEndingBeforeALaterOneLeavesItTheGlobals)
{
    Record record;
    ProjectBuildServices *const base = &projectBuildServices();
    auto first = std::make_unique<BuildServicesScope>();
    first->makeProjects<RecordingProjects>(record);
    first->makeRules<RecordingRules>(record, QStringLiteral("first"));
    const qsizetype oneScopesClasses = BuildSystem::propertyClasses().size();
    auto second = std::make_unique<BuildServicesScope>();
    ProjectBuildServices *const secondServices = &projectBuildServices();
    RecordingProjects &projects = second->makeProjects<RecordingProjects>(record);
    RecordingRules &rules = second->makeRules<RecordingRules>(record, QStringLiteral("second"));
    first.reset();
    EXPECT_EQ(record.order, QStringList({"first", "projects"}));
    EXPECT_EQ(&projectBuildServices(), secondServices);
    EXPECT_EQ(projectSystem, &projects);
    EXPECT_EQ(buildSystem, &rules);
    EXPECT_EQ(BuildSystem::findPropertyClass(QStringLiteral("project_dependencies")), projects.projectDependenciesClass());
    EXPECT_EQ(BuildSystem::propertyClasses().size(), oneScopesClasses) << "the first scope's classes went with it";
    second.reset();
    EXPECT_EQ(&projectBuildServices(), base);
    EXPECT_TRUE(projectBuildServices().propertyClasses().isEmpty());
    EXPECT_TRUE(BuildSystem::propertyClasses().isEmpty());
    EXPECT_EQ(projectSystem, nullptr);
    EXPECT_EQ(buildSystem, nullptr);
}

// A scope that made nothing, or only the project system, ends cleanly too.
TEST(BuildServicesScope, PartlyMadeScopesEnd)
{
    {
        BuildServicesScope scope;
        EXPECT_EQ(scope.projects(), nullptr);
        EXPECT_EQ(scope.rules(), nullptr);
    }
    Record record;
    {
        BuildServicesScope scope;
        scope.makeProjects<RecordingProjects>(record);
        EXPECT_EQ(buildSystem, nullptr);
    }
    EXPECT_EQ(record.order, QStringList({"projects"}));
    EXPECT_EQ(projectSystem, nullptr);
}

} // namespace
