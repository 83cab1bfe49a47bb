// The global services of a program or a test that builds: the project system, the build rules
// and the project model's build services, wired in one order and torn down in the reverse one.
#pragma once

#include "buildsystem/BuildProjectServices.h"
#include "buildsystem/BuildSystem.h"
#include "project/ProjectSystem.h"

#include <memory>
#include <utility>

// While the scope lives: projectBuildServices() is the given services (the engine's
// BuildProjectServices when none is given), projectSystem the project system it made and
// buildSystem the rules it made (null until then). At its end buildSystem goes first, then the
// open solution is closed while the rules still exist, then the rules and the project system
// are destroyed. The latest scope still alive then gives the globals: a scope that ends while
// a later one lives leaves them to it, and the last one to end puts back the base services (a
// scope inside another gives the outer one its globals back, and its services their classes).
class BuildServicesScope
{
public:
    // The caller keeps ownership of services, which must outlive the scope.
    explicit BuildServicesScope(ProjectBuildServices *services = nullptr);
    ~BuildServicesScope();
    BuildServicesScope(const BuildServicesScope &) = delete;
    BuildServicesScope &operator=(const BuildServicesScope &) = delete;

    // Makes the project system after the services are installed (its property classes register
    // with them) and installs it as projectSystem. Once per scope.
    template <class Projects = ProjectSystem, class... Args>
    Projects &makeProjects(Args &&...args)
    {
        auto made = std::make_unique<Projects>(std::forward<Args>(args)...);
        Projects &projects = *made;
        installProjects(std::move(made));
        return projects;
    }
    // Makes the build rules and installs them as buildSystem, in place of any made before.
    template <class Rules, class... Args>
    Rules &makeRules(Args &&...args)
    {
        auto made = std::make_unique<Rules>(std::forward<Args>(args)...);
        Rules &rules = *made;
        installRules(std::move(made));
        return rules;
    }
    // Installs rules made elsewhere, in place of any installed before (those are destroyed
    // once buildSystem no longer names them).
    void installRules(std::unique_ptr<BuildSystem> rules);

    // Null until made.
    ProjectSystem *projects() const { return m_projects.get(); }
    BuildSystem *rules() const { return m_rules.get(); }

private:
    void installProjects(std::unique_ptr<ProjectSystem> projects);

    BuildProjectServices m_ownServices;
    ProjectBuildServices *m_services = nullptr;
    std::unique_ptr<ProjectSystem> m_projects;
    std::unique_ptr<BuildSystem> m_rules;
};
