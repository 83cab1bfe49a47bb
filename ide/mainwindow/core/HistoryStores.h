// The ten history stores the main window has made when it is built: which global each is, the
// setting it is kept under (empty: not kept) and the model value the store is given, in the
// order they are made. The history subsystem makes the stores from these rows.
#pragma once

#include <span>

namespace history {

struct StoreRow
{
    const char *global;     // the global pointer's name
    const char *settingKey; // "" when the store is not kept in the settings
    int model;              // handed to the store unchanged
};

std::span<const StoreRow> mainWindowStores();

} // namespace history
