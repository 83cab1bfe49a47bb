// A setting made by the window groups and the layout memory, with the class it is bound to.
#pragma once

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"

#include <memory>

// The value reads its class when it is destroyed, so a replaced setting lets go of its value
// before its class (the default assignment would free the class first).
struct GroupSetting
{
    std::unique_ptr<PropertyClass> propertyClass;
    std::unique_ptr<EnvironmentPropertyValue> value;

    GroupSetting() = default;
    GroupSetting(GroupSetting &&) = default;
    GroupSetting &operator=(GroupSetting &&other) noexcept
    {
        value.reset();
        propertyClass = std::move(other.propertyClass);
        value = std::move(other.value);
        return *this;
    }
};
