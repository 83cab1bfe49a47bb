// The value of a property group on one project element for one configuration.
#pragma once

#include "project/ProjectPropertyValue.h"

#include "properties/PropertyValueGroups.h"

class ProjectElement;

// Choosing an entry stores the entry's name as the group's value and sets every property the
// entry lists; the entry's other tagged values ("cdefine" and the rest) are read by the build.
// Reading the value is ProjectPropertyValue's. Everything is stored through projectSystem;
// without one nothing is stored.
class PropertyValueGroupValue : public ProjectPropertyValue
{
public:
    // Nothing is read or written here.
    PropertyValueGroupValue(PropertyValueGroupClass *groupClass, ProjectElement *element,
                            const QString &configuration);
    ~PropertyValueGroupValue() override;

    PropertyValueGroupClass *groupClass() const { return m_groupClass; }

    void setPropertyValue(const QString &value) override;
    // A value naming no entry stores the class default instead and applies the entry the
    // default names, if any. Each "property" child goes to this value's configuration, or to
    // its own "configuration" when it has one. flag is passed to every ProjectSystem call.
    void setPropertyValue(const QString &value, bool flag);
    // Removes the group's own value, and the properties listed by the default's entry, for the
    // configurations chosen as in setPropertyValue. Properties only other entries set stay.
    void removeProperty();

private:
    PropertyValueGroupClass *m_groupClass;
};
