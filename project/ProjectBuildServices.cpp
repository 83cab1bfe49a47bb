/*
 * Supplies default build services, including a registry of property classes, and the switch that
 * replaces them at run time. Callers go through projectBuildServices, which returns the installed
 * object or a default kept inside a function. Swapping the services carries the registered classes
 * across, so that lookups by save name keep finding them. The registry holds plain pointers and
 * does not delete what they point to.
 */
#include "project/ProjectBuildServices.h"

#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"

namespace {

ProjectBuildServices *installed = nullptr;

// Built on the first call, so static initialisers in other sources can register classes whatever
// the order in which they run.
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

// Searches through the virtual propertyClasses, so a derived class that supplies its own list is
// covered here too.
PropertyClass *ProjectBuildServices::findPropertyClass(const QString &saveName, const QString &shortDescription) const
{
    for (PropertyClass *p : propertyClasses())
        if (p->saveName() == saveName && p->shortDescription() == shortDescription)
            return p;
    return nullptr;
}

QList<PropertyClass *> ProjectBuildServices::toolPropertyClasses(const QString &) const
{
    return {};
}

QString ProjectBuildServices::getArch(ProjectElement *element, const QString &configuration)
{
    static const QStringList known{QStringLiteral("v4T"), QStringLiteral("v5TE"), QStringLiteral("v6"),
                                   QStringLiteral("v6T2"), QStringLiteral("v6M"), QStringLiteral("v7M"),
                                   QStringLiteral("v7EM"), QStringLiteral("v7R"), QStringLiteral("v7A")};
    PropertyClass *architecture = findPropertyClass(QStringLiteral("arm_architecture"));
    if (!architecture || !projectSystem)
        return QString();
    const QString value = projectSystem->settingFor(element, architecture, configuration);
    // A value outside the known list counts as unknown: "v9X" gives an empty string, just as a
    // missing property class does.
    return known.contains(value) ? value : QString();
}

QString ProjectBuildServices::commandLineGenerationVersion() const
{
    return QStringLiteral("2.1");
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

QString ProjectBuildServices::settingForExpanded(ProjectElement *element, const PropertyClass *property,
                                                 const QString &configuration)
{
    const QString text = projectSystem ? projectSystem->settingFor(element, property, configuration) : QString();
    return macroTable().replaceMacros({}, text, true, true);
}

void ProjectBuildServices::message(Builder *, const QString &)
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
    // This is a copy, because the list is changed while its entries move. In the base, a class
    // registered twice keeps both entries: the first removal drops both, and each of the two
    // passes adds one.
    const QList<PropertyClass *> classes = from.propertyClasses();
    for (PropertyClass *p : classes) {
        from.removePropertyClass(p);
        to.addPropertyClass(p);
    }
    // Switched last, after the old object has handed over its classes.
    installed = services;
}
