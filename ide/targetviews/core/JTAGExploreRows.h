// The cells of the JTAG chain explorer's device list, one row per device found on the chain.
#pragma once

#include "target/TargetJTAGInterface.h"

#include <QStringList>

namespace JTAGExploreRows {

// "Device", "IDCODE", "Device Name", "Manufacturer", "Part", "Version", "Bits Before/After",
// "IR Length", "IR Capture".
QStringList columnTitles();

// The row texts of device number n (from 0): "#n", "0x" and the IDCODE in eight upper-case
// digits, the name, the manufacturer, "0x%04x" of IDCODE bits 12 to 27, "%d" of bits 28 to 31,
// "DR=b/a   IR=b/a", the IR length and "0x" with the IR capture value in lower case.
QStringList cells(int n, const TargetJTAGInterface::DeviceData &device);

} // namespace JTAGExploreRows
