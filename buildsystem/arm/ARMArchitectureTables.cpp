/*
 * Keeps one pointer to the installed tables and falls back to a constant default whose lookups all
 * return 0, so callers have a usable reference before anything is installed.
 */
#include "buildsystem/arm/ARMArchitectureTables.h"

namespace {
const ARMArchitectureTables defaultTables;
const ARMArchitectureTables *installed = nullptr;
} // namespace

ARMArchitectureTables::~ARMArchitectureTables() = default;

int ARMArchitectureTables::stringToArch(const QString &) const
{
    return 0;
}

int ARMArchitectureTables::stringToCoreType(const QString &) const
{
    return 0;
}

int ARMArchitectureTables::getArchOfCoreType(int) const
{
    return 0;
}

const ARMArchitectureTables &armArchitectureTables()
{
    // Chosen at each call; a reference fetched earlier does not follow a later installation.
    return installed ? *installed : defaultTables;
}

void setARMArchitectureTables(const ARMArchitectureTables *tables)
{
    installed = tables;
}
