/*
 * Ties a property class to one project element and one configuration, and keeps no setting of its
 * own here. Reads and writes go through the global projectSystem at each call; without it, reads
 * give a null string and writes are dropped.
 */
#include "project/ProjectPropertyValue.h"

#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"

// An empty configuration, or a property that doesn't vary by configuration, is stored as
// commonConfiguration(), so later lookups use that name.
ProjectPropertyValue::ProjectPropertyValue(PropertyClass *propertyClass,
                                           const QString &configuration, ProjectElement *element)
    : PropertyValue(propertyClass)
    , m_configuration(configuration.isEmpty() || !propertyClass->perConfiguration() ? commonConfiguration()
                                                                                     : configuration)
    , m_element(element)
{
    setTransient(true);
}

ProjectPropertyValue::~ProjectPropertyValue() = default;

bool ProjectPropertyValue::readOnly() const
{
    return PropertyValue::readOnly();
}

// Asks only the element's own configuration child, including uncommitted changes; m_element must
// be non-null.
bool ProjectPropertyValue::inherited() const
{
    const ProjectElement *child = m_element->getConfigurationElement(m_configuration);
    return !child || !child->hasAttribute(propertyClass()->saveName());
}

void ProjectPropertyValue::setPropertyValue(const QString &text)
{
    if (projectSystem)
        projectSystem->setProperty(m_element, propertyClass(), m_configuration, text, false);
}

QString ProjectPropertyValue::propertyValue() const
{
    if (!projectSystem)
        return QString();
    if (propertyClass()->type() == PropertyClass::StringList)
        return projectSystem->specificSettingFor(m_element, propertyClass(), m_configuration);
    return projectSystem->settingFor(m_element, propertyClass(), m_configuration);
}

PropertyInheritanceInformation ProjectPropertyValue::inheritanceInformation() const
{
    PropertyInheritanceInformation info;
    // Called only to fill info; the returned setting is discarded.
    if (projectSystem)
        projectSystem->settingFor(m_element, propertyClass(), m_configuration, &info);
    return info;
}

bool ProjectPropertyValue::nonDefault() const
{
    const PropertyInheritanceInformation info = inheritanceInformation();
    // Two entries suffice even with null elements; a single entry counts only if its element is
    // non-null, and none gives false.
    if (info.size() > 1)
        return true;
    return info.size() == 1 && info.first().element != nullptr;
}
