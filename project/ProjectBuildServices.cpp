#include "project/ProjectBuildServices.h"

#include "properties/PropertyClass.h"

namespace {

ProjectBuildServices *installed = nullptr;

ProjectBuildServices &base()
{
    static ProjectBuildServices services;
    return services;
}

} // namespace

ProjectBuildServices::~ProjectBuildServices() = default;

void ProjectBuildServices::addPropertyClass(PropertyClass *propertyClass)
{
    m_classes.append(propertyClass);
}

void ProjectBuildServices::removePropertyClass(PropertyClass *propertyClass)
{
    m_classes.removeAll(propertyClass);
}

PropertyClass *ProjectBuildServices::findPropertyClass(const QString &saveName) const
{
    for (PropertyClass *p : m_classes)
        if (p->saveName() == saveName)
            return p;
    return nullptr;
}

MacroSystem::MacroMap ProjectBuildServices::macros(ProjectElement *, const QString &)
{
    return {};
}

QList<MacroPropertyClass *> ProjectBuildServices::macroPropertyClasses() const
{
    return {};
}

void ProjectBuildServices::getDependencies(ProjectElement *, const QString &, QStringList &)
{
}

ProjectBuildServices &projectBuildServices()
{
    return installed ? *installed : base();
}

void setProjectBuildServices(ProjectBuildServices *services)
{
    ProjectBuildServices &from = projectBuildServices();
    ProjectBuildServices &to = services ? *services : base();
    if (&from == &to)
        return;
    const QList<PropertyClass *> classes = from.propertyClasses();
    for (PropertyClass *p : classes) {
        from.removePropertyClass(p);
        to.addPropertyClass(p);
    }
    installed = services;
}
