// The property tables of the standard build rules, one per page family, each in the order its
// pages list the classes. Used only inside the build library.
#pragma once

#include "buildsystem/StandardBuildSystem.h"
#include "properties/PropertyTable.h"

#include <vector>

namespace StandardProperties {

using Row = BuildPropertyTable::Row<StandardBuildSystem>;

// Page "C/C++".
std::vector<Row> compiler();
// Pages "Linker" and "Build".
std::vector<Row> linkerAndBuild();
// Pages "External Build" and "Debugger"; choices are those of the two load-file type classes.
std::vector<Row> externalBuildAndDebugger(const QStringList &loadFileChoices);

// "Detect", then the load-file type names in their order.
QStringList loadFileChoices(const QStringList &loadFileTypes);

} // namespace StandardProperties
