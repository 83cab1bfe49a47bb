#include "foundation/EnvironmentService.h"

EnvironmentService *environmentService = nullptr;
