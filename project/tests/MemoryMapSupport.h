// Helpers of the memory-map tests: a text picture of an element tree and small file helpers.
#pragma once

#include "project/MemoryMap.h"

#include <QByteArray>
#include <QString>

namespace memmaptest {

// One line per element, two spaces of indentation per level:
//   Tag name="value" ... @0xADDRESS/SIZE
// with the attributes in the element's order and the resolved address and size at the end.
// Without resolved, the "@..." part is left out.
QString dump(const MemoryMapElement *element, bool resolved = true);

// The same for the map's root; "(no root)" when it has none.
QString dump(const MemoryMap &map, bool resolved = true);

// An SVD device file with the given device fields (XML text placed after <name>) and
// peripherals (the content of <peripherals>).
QByteArray svdDevice(const QByteArray &deviceFields, const QByteArray &peripherals);

} // namespace memmaptest
