/*
 * Keeps the living scopes in a list whose last entry decides what the global pointers name. A
 * constructor pushes its scope and installs its services; projects and rules follow through the
 * install methods. The destructor takes down what the scope owns, then points the globals at the
 * new last entry, or clears them when none is left.
 */
#include "buildsystem/BuildServicesScope.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

// The scopes alive, oldest first (made and ended on one thread).
std::vector<BuildServicesScope *> &liveScopes()
{
    static std::vector<BuildServicesScope *> scopes;
    return scopes;
}

} // namespace

BuildServicesScope::BuildServicesScope(ProjectBuildServices *services)
    : m_services(services ? services : &m_ownServices)
{
    liveScopes().push_back(this);
    setProjectBuildServices(m_services);
}

BuildServicesScope::~BuildServicesScope()
{
    std::vector<BuildServicesScope *> &scopes = liveScopes();
    // Worked out before the erase below, after which the scope's place in the list is lost.
    const bool latest = !scopes.empty() && scopes.back() == this;
    // The second test covers a scope that ends early: if a later scope made no rules, buildSystem
    // still names this one's and would dangle after the reset.
    if (latest || buildSystem == m_rules.get())
        buildSystem = nullptr;
    if (m_projects && m_projects->haveSolution())
        m_projects->closeSolution();
    m_rules.reset();
    m_projects.reset();
    scopes.erase(std::remove(scopes.begin(), scopes.end(), this), scopes.end());
    if (!latest)
        return;
    BuildServicesScope *const before = scopes.empty() ? nullptr : scopes.back();
    setProjectBuildServices(before ? before->m_services : nullptr);
    projectSystem = before ? before->m_projects.get() : nullptr;
    buildSystem = before ? before->m_rules.get() : nullptr;
}

void BuildServicesScope::installProjects(std::unique_ptr<ProjectSystem> projects)
{
    Q_ASSERT_X(!m_projects, "BuildServicesScope", "one project system per scope");
    m_projects = std::move(projects);
    projectSystem = m_projects.get();
}

void BuildServicesScope::installRules(std::unique_ptr<BuildSystem> rules)
{
    buildSystem = nullptr;
    m_rules = std::move(rules);
    buildSystem = m_rules.get();
}
