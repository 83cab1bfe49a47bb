#include "properties/EnvironmentSettings.h"

EnvironmentSettings *environment = nullptr;

EnvironmentSettings::EnvironmentSettings() = default;

EnvironmentSettings::~EnvironmentSettings() = default;
