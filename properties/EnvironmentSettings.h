// The IDE's environment settings: typed properties kept in the user's settings stores.
#pragma once

#include "properties/PropertyValue.h"

#include <QObject>

class EnvironmentSettings : public QObject
{
    Q_OBJECT

public:
    EnvironmentSettings();
    ~EnvironmentSettings() override;

    // "Environment/Number Menus" (Boolean): menu entries get a numbered mnemonic.
    PropertyValue *numberMenus = nullptr;
    // "Environment/Macros/Global Macros" (StringList): the user's global macros, one
    // "name=value" item each.
    PropertyValue *globalMacros = nullptr;
};

// The program's environment settings; null until start-up makes them.
extern EnvironmentSettings *environment;
