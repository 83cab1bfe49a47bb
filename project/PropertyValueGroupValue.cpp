/*
 * Turns the choice of a group entry into project settings: the group's own value, then one setting
 * per "property" child of the entry. Setting and removing both pick the target through
 * configurationFor, so removing an entry's properties reaches the same configurations that setting
 * them wrote to.
 */
#include "project/PropertyValueGroupValue.h"

#include "project/ProjectSystem.h"

namespace {

// The configuration a "property" child of an entry applies to: its own when it names one,
// otherwise the value's.
QString configurationFor(const PropertyValueGroupEntry::TaggedValue &property,
                         const QString &valueConfiguration)
{
    // The flag decides, not the text, so a configuration that is present but empty is still used
    // as given.
    return property.hasConfiguration ? property.configuration : valueConfiguration;
}

} // namespace

PropertyValueGroupValue::PropertyValueGroupValue(PropertyValueGroupClass *groupClass,
                                                 ProjectElement *element,
                                                 const QString &configuration)
    : ProjectPropertyValue(groupClass, configuration, element)
    , m_groupClass(groupClass)
{
}

PropertyValueGroupValue::~PropertyValueGroupValue() = default;

void PropertyValueGroupValue::setPropertyValue(const QString &value)
{
    setPropertyValue(value, false);
}

void PropertyValueGroupValue::setPropertyValue(const QString &value, bool flag)
{
    if (!projectSystem)
        return;
    QString chosen = value;
    PropertyValueGroupEntry entry = m_groupClass->getGroupEntry(chosen);
    // From here on chosen replaces value: with default "A", an unknown "X" stores "A" and sets A's
    // properties.
    if (entry.isNull()) {
        chosen = m_groupClass->defaultValue();
        entry = m_groupClass->getGroupEntry(chosen);
    }
    projectSystem->setProperty(element(), m_groupClass, configuration(), chosen, flag);
    const auto properties = entry.getTaggedValues(QStringLiteral("property"));
    for (const auto &p : properties)
        projectSystem->setProperty(element(), p.name, configurationFor(p, configuration()),
                                   p.value, flag);
}

void PropertyValueGroupValue::removeProperty()
{
    if (!projectSystem)
        return;
    projectSystem->removeProperty(element(), m_groupClass, configuration());
    // Looked up by the class default, not by the stored value, so the removal above cannot change
    // which entry is found.
    const PropertyValueGroupEntry entry = m_groupClass->getGroupEntry(m_groupClass->defaultValue());
    const auto properties = entry.getTaggedValues(QStringLiteral("property"));
    for (const auto &p : properties)
        projectSystem->removeProperty(element(), p.name, configurationFor(p, configuration()));
}
