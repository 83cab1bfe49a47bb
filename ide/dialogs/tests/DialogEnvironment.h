// The settings every dialog test reads: a fresh catalogue in a temporary user directory,
// installed as `environment` for the life of the object and never saved.
#pragma once

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"

#include <QTemporaryDir>

struct DialogEnvironment
{
    DialogEnvironment()
    {
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.createEntries();
        settings.setSaveSettings(false);
    }
    ~DialogEnvironment() { environment = nullptr; }
    QTemporaryDir root;
    EnvironmentSettings settings;
};
