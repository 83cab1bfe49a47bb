#include "project/ProjectPropertyValue.h"

#include "project/ProjectSystem.h"

ProjectPropertyValue::ProjectPropertyValue(PropertyClass *propertyClass,
                                           const QString &configuration, ProjectElement *element)
    : PropertyValue(propertyClass)
    , m_configuration(configuration.isEmpty() ? commonConfiguration() : configuration)
    , m_element(element)
{
}

ProjectPropertyValue::~ProjectPropertyValue() = default;

void ProjectPropertyValue::setPropertyValue(const QString &text)
{
    if (projectSystem)
        projectSystem->setProperty(m_element, propertyClass(), m_configuration, text, false);
}

QString ProjectPropertyValue::propertyValue() const
{
    return projectSystem ? projectSystem->settingFor(m_element, propertyClass(), m_configuration)
                         : QString();
}
