// The two environment settings that foundation code reads. The property system keeps the
// settings (EnvironmentSettings) and installs its answer when it makes them.
#pragma once

#include <QStringList>

#include <optional>

class EnvironmentService
{
public:
    virtual ~EnvironmentService() = default;

    // "Environment/Number Menus": whether menu entries get a numbered mnemonic.
    virtual bool numberMenus() const = 0;
    // "Environment/Macros/Global Macros": the user's global macros, one "name=value" item each;
    // nothing when the setting does not exist.
    virtual std::optional<QStringList> globalMacros() const = 0;
};

// The program's environment settings; null until the property system installs them, and menus
// are then not numbered and the global macros are left as they are.
extern EnvironmentService *environmentService;
