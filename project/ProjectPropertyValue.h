// A property value that lives on a project element for one build configuration.
#pragma once

#include "project/PropertyInheritanceInformation.h"
#include "properties/PropertyValue.h"

#include <QString>

class ProjectElement;

// A value of a project property, bound to a project element and a configuration: the property
// editor reads and writes an element's setting through it, through the process's project
// system (projectSystem); without one it reads as the null text and writes go nowhere.
class ProjectPropertyValue : public PropertyValue
{
public:
    // The configuration is "Common" for a class that is not per-configuration (and for an
    // empty name). The value is transient.
    ProjectPropertyValue(PropertyClass *propertyClass, const QString &configuration,
                         ProjectElement *element);
    ~ProjectPropertyValue() override;

    bool readOnly() const override;
    // True when the element has no value of its own for the configuration.
    bool inherited() const override;
    // Stores the text as the element's own value for the configuration.
    void setPropertyValue(const QString &text) override;
    // A list property shows the element's own part (null when unset); any other property the
    // effective value.
    QString propertyValue() const override;

    ProjectElement *node() const { return m_element; }
    ProjectElement *element() const { return m_element; }
    QString configuration() const { return m_configuration; }
    // Where the effective value comes from, level by level.
    PropertyInheritanceInformation inheritanceInformation() const;
    // Whether anything but the default applies.
    bool nonDefault() const;

    static QString commonConfiguration() { return QStringLiteral("Common"); }

private:
    QString m_configuration;
    ProjectElement *m_element;
};
