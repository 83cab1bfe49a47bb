#include "foundation/FileFilterGroups.h"

FileFilterGroups *fileFilterGroups = nullptr;
