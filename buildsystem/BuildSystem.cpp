/*
 * Holds the process-wide registry of property classes, the ownership of the classes a build system
 * makes, and the engine's default answers to the virtual questions. The registry stores bare
 * pointers, while m_owned in each object keeps the classes alive. A class made here is therefore
 * normally owned first and registered second, and the destructor undoes both. The virtual defaults
 * report that nothing is known, so rules override just what they support.
 */
#include "buildsystem/BuildSystem.h"
#include "foundation/Seams.h"

#include "buildsystem/StandardBuildSystem.h"
#include "buildsystem/StandardPropertiesPrivate.h"

#include "foundation/MacroSystem.h"
#include "properties/MacroPropertyClass.h"
#include "project/ProjectSystem.h"

#include <algorithm>
#include <functional>
#include <vector>

BuildSystem *buildSystem = nullptr;

// The build rules of the program's build world (the IDE's step "build world"; a build
// services scope in the command-line programs).
DRAVO_SEAM("buildSystem", "build world",
           "nothing builds: Build does nothing and no project or file has build settings",
           [] { return buildSystem != nullptr; });


PropertyClassList BuildSystem::m_propertyClasses;

bool BuildSystem::builtinCommand(const QString &, QStringList &, QString &)
{
    return false;
}

QString BuildSystem::exportCommand(const QString &, const QStringList &args)
{
    return args.join(QLatin1Char(' '));
}

QStringList BuildSystem::failureNotes(const QStringList &, const QStringList &) const
{
    return {};
}

ProjectElement *BuildSystem::findFileOfType(ProjectElement *, const QString &, const QString &)
{
    return nullptr;
}

bool BuildSystem::useMemoryMapFileForLink(ProjectElement *, const QString &, QString &path)
{
    // Cleared so that a caller reusing the string does not take an earlier path for an answer.
    path.clear();
    return false;
}

std::shared_ptr<MemoryMap> BuildSystem::getMemoryMapFileForLink(ProjectElement *, const QString &, const QString &)
{
    return nullptr;
}

BuildSystem::~BuildSystem()
{
    // One pass over the registry, not one per class.
    std::vector<const PropertyClass *> owned;
    owned.reserve(m_owned.size());
    for (const auto &p : m_owned)
        owned.push_back(p.get());
    // std::less gives a total order even for pointers to unrelated objects, which the built-in <
    // does not promise. The sort and the search must use the same order.
    const std::less<const PropertyClass *> before;
    std::sort(owned.begin(), owned.end(), before);
    // Runs before m_owned is destroyed, so the registry never names a freed class. Only addresses
    // are compared, and repeated registrations of one class all go.
    m_propertyClasses.removeIf([&](const PropertyClass *p) {
        return std::binary_search(owned.begin(), owned.end(), p, before);
    });
}

void BuildSystem::addPropertyClass(PropertyClass *propertyClass)
{
    m_propertyClasses.append(propertyClass);
}

PropertyClass *BuildSystem::findPropertyClass(const QString &name)
{
    for (PropertyClass *p : std::as_const(m_propertyClasses))
        if (p->saveName() == name)
            return p;
    return nullptr;
}

void BuildSystem::findPropertyClasses(const QString &page, PropertyClassList &out)
{
    for (PropertyClass *p : std::as_const(m_propertyClasses))
        if (p->page() == page)
            out.appendUnique(p);
}

void BuildSystem::removePropertyClass(const QString &name)
{
    // Only the first match goes. With two classes saved as build_output_file_name, one call
    // removes the earlier, and findPropertyClass() then returns the later.
    const auto it = std::find_if(m_propertyClasses.begin(), m_propertyClasses.end(),
                                 [&](const PropertyClass *p) { return p->saveName() == name; });
    if (it != m_propertyClasses.end())
        m_propertyClasses.erase(it);
}

void BuildSystem::removePropertyClassObject(PropertyClass *propertyClass)
{
    m_propertyClasses.removeAll(propertyClass);
}

PropertyClass *BuildSystem::own(PropertyClass *propertyClass)
{
    // Takes ownership, so pass each object once: a second entry for the same pointer would delete
    // it twice.
    m_owned.emplace_back(propertyClass);
    return propertyClass;
}

PropertyClass *BuildSystem::ownAndRegister(PropertyClass *propertyClass)
{
    addPropertyClass(own(propertyClass));
    return propertyClass;
}

// The description goes into m_macroClasses but not into the registry, so findPropertyClass() does
// not find it by name.
MacroPropertyClass *BuildSystem::addMacroDescription(const char *name, const char *description)
{
    auto *macro = new MacroPropertyClass(QString::fromLatin1(name), false, QString::fromUtf8(description));
    own(macro);
    m_macroClasses.append(macro);
    return macro;
}

QString BuildSystem::output(ProjectElement *, const QString &, bool)
{
    return QString();
}

void BuildSystem::createLoadFileProperties(const QStringList &loadFileTypeNames)
{
    static const char *const names[] = {
        "external_start_address", "external_load_address", "external_load_file_type",
        "debug_additional_load_file", "debug_additional_load_file_address", "debug_additional_load_file_type",
    };
    // The standard table supplies the definitions and the names above only filter it. Classes are
    // thus registered in table order, and a name without a row creates nothing.
    for (const auto &row : StandardProperties::externalBuildAndDebugger(StandardProperties::loadFileChoices(loadFileTypeNames))) {
        if (std::any_of(std::begin(names), std::end(names), [&](const char *n) { return qstrcmp(n, row.saveName) == 0; }))
            ownAndRegister(BuildPropertyTable::make(row));
    }
}
