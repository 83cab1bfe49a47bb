#include "buildsystem/gui/BuildLogServices.h"

#include "foundation/Seams.h"

BuildLogServices *buildLogServices = nullptr;

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("buildLogServices", "window providers",
           "a failed build shows Built OK, no error list, no build marks or output files",
           [] { return buildLogServices != nullptr; });
