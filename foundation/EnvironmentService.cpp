#include "foundation/EnvironmentService.h"

#include "foundation/Seams.h"

EnvironmentService *environmentService = nullptr;

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("environmentService", "settings", "menus are not numbered, no global macros",
           [] { return environmentService != nullptr; });
