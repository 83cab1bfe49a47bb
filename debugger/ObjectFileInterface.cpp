/*
 * Formats the address, size and range texts of a symbol record. Addresses are padded to eight hex
 * digits, and a size of 0 means that there is no last address to show.
 */
#include "debugger/ObjectFileInterface.h"

#include "foundation/TextUtils.h"

namespace {
// The system's address format.
QString address(unsigned int value)
{
    return QString::asprintf("%08x", value);
}
}

// The end is inclusive: start 0x1000 with size 0x20 ends at 0x101f.
SymbolInformation::SymbolInformation(ItemType type, const QString &name, unsigned int start,
                                     unsigned int size, const QString &dataType,
                                     const QString &section, const QString &fileName, int line,
                                     Access access)
    : m_start(start), m_size(size), m_end(start + size - 1), m_line(line), m_itemType(type),
      m_access(access), m_fileName(fileName), m_symbolName(name), m_dataType(dataType),
      m_section(section)
{
}

QString SymbolInformation::valueString() const
{
    return QString::asprintf("%08x", m_start);
}

QString SymbolInformation::sizeString() const
{
    return m_size ? qCommaize(long(m_size), false) : QString();
}

QString SymbolInformation::startString() const
{
    return address(m_start);
}

QString SymbolInformation::endString() const
{
    return m_size ? address(m_start + m_size - 1) : QString();
}

QString SymbolInformation::rangeString() const
{
    // An equate is a number and not a place in memory, so it has no range. Otherwise a sized
    // record gives "00001000-0000101f", an empty section gives nothing, and another record without
    // a size, such as a label, gives its start alone.
    if (itemType() == Equate)
        return QString();
    if (size() != 0)
        return startString() + QLatin1Char('-') + endString();
    if (itemType() == Section)
        return QString();
    return startString();
}
