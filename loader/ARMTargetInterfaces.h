// The target kinds the command-line loader can name, in menu order (plain C data, read by the
// loader's factory and by the usage text): the ARM target kinds' one list.
#pragma once

#include "arm/target/ARMTargetKinds.h"

inline constexpr const auto &kARMTargetInterfaces = kARMTargetKinds;
