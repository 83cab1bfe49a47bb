#include "buildsystem/BuildServicesScope.h"

#include <QtGlobal>

BuildServicesScope::BuildServicesScope(ProjectBuildServices *services)
    : m_previous(&projectBuildServices())
    , m_previousProjects(projectSystem)
    , m_previousRules(buildSystem)
{
    setProjectBuildServices(services ? services : &m_ownServices);
}

BuildServicesScope::~BuildServicesScope()
{
    buildSystem = nullptr;
    if (m_projects && m_projects->haveSolution())
        m_projects->closeSolution();
    m_rules.reset();
    m_projects.reset();
    setProjectBuildServices(m_previous);
    projectSystem = m_previousProjects;
    buildSystem = m_previousRules;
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
