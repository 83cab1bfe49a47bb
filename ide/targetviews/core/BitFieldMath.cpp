/*
 * Cuts a field out of a 32-bit register value, puts one back and formats the results as text. The
 * 64-bit arguments are narrowed to their low 32 bits, and extract and insert share the mask and
 * shift helpers, so they agree on where a split field's two parts lie.
 */
#include "ide/targetviews/core/BitFieldMath.h"

namespace BitFieldMath {

namespace {

// Shifting a 32-bit value by 32 or more is undefined in C++, so such widths are answered apart;
// the two shift helpers below guard their counts for the same reason.
uint32_t mask(unsigned width)
{
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
}

uint32_t shiftRight(uint32_t v, unsigned n)
{
    return n >= 32 ? 0 : v >> n;
}

uint32_t shiftLeft(uint32_t v, unsigned n)
{
    return n >= 32 ? 0 : v << n;
}

} // namespace

unsigned extract(uint64_t value, unsigned offset, unsigned width, unsigned offset2, unsigned width2)
{
    const uint32_t low = uint32_t(value);
    uint32_t v = shiftRight(low, offset) & mask(width);
    if (width2 != 0)
        v |= shiftLeft(shiftRight(low, offset2) & mask(width2), width);
    return v;
}

unsigned insert(uint64_t reg, unsigned offset, unsigned width, uint64_t field, unsigned offset2, unsigned width2)
{
    uint32_t r = uint32_t(reg);
    const uint32_t f = uint32_t(field);
    // Clears the field's place, then fills it: 0xFFFF with offset 4, width 8 and field 0x12
    // becomes 0xF00F, then 0xF12F. Masking the field keeps its excess bits out of the neighbouring
    // fields.
    r = (r & ~shiftLeft(mask(width), offset)) | shiftLeft(f & mask(width), offset);
    if (width2 != 0) {
        const uint32_t second = shiftRight(f, width) & mask(width2);
        r = (r & ~shiftLeft(mask(width2), offset2)) | shiftLeft(second, offset2);
    }
    return r;
}

QString registerText(uint64_t value)
{
    return QString::asprintf("0x%08X", unsigned(uint32_t(value)));
}

QString fieldText(uint64_t value, unsigned width)
{
    return QString::asprintf("0x%0*X", int((width + 3) / 4), unsigned(uint32_t(value)));
}

QString accessBadge(int access)
{
    switch (access) {
    case ReadOnly:
        return QStringLiteral("Read-Only");
    case WriteOnly:
        return QStringLiteral("Write-Only");
    case ReadSensitive:
        return QStringLiteral("Read-Sensitive");
    default:
        return QString();
    }
}

QString accessText(int access)
{
    switch (access) {
    case ReadWrite:
        return QStringLiteral("Read/Write");
    case ReadOnly:
        return QStringLiteral("ReadOnly");
    case WriteOnly:
        return QStringLiteral("WriteOnly");
    case ReadSensitive:
        return QStringLiteral("None");
    default:
        return QString();
    }
}

QString fieldLocation(const QString &registerName, unsigned offset, unsigned width)
{
    return registerName + QStringLiteral("[%1:%2]").arg(offset + width - 1).arg(offset);
}

} // namespace BitFieldMath
