#include "foundation/FileFilterGroups.h"

#include "foundation/Seams.h"

FileFilterGroups *fileFilterGroups = nullptr;

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("fileFilterGroups", "settings", "every file is one of the (Other Files)",
           [] { return fileFilterGroups != nullptr; });
