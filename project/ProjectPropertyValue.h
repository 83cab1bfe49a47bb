// A property value that lives on a project element for one build configuration.
#pragma once

#include "properties/PropertyValue.h"

#include <QString>

class ProjectElement;

// A value of a project property, bound to a project element and a configuration. The text is
// read and written through the process's project system (projectSystem); without one it reads
// as the null text and writes go nowhere.
class ProjectPropertyValue : public PropertyValue
{
public:
    // An empty configuration means "Common", the set shared by every configuration.
    ProjectPropertyValue(PropertyClass *propertyClass, const QString &configuration,
                         ProjectElement *element);
    ~ProjectPropertyValue() override;

    // ProjectSystem::setProperty for this element and configuration, with flag false.
    void setPropertyValue(const QString &text) override;
    // ProjectSystem::settingFor this element and configuration.
    QString propertyValue() const override;

    ProjectElement *element() const { return m_element; }
    QString configuration() const { return m_configuration; }

    static QString commonConfiguration() { return QStringLiteral("Common"); }

private:
    QString m_configuration;
    ProjectElement *m_element;
};
