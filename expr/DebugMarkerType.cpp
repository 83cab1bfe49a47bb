/*
 * Formats and orders markers by the place they name. Comparisons work only between two markers of
 * this class: another class, or null, is neither equivalent nor less.
 */
#include "expr/DebugMarkerType.h"

#include "expr/NumberText.h"

QString DebugMarkerType::getValueAsString()
{
    QString text;
    if (kind == registerMarker) {
        text = registerNumberToName(registerNumber());
        if (offset != 0)
            text += QLatin1Char('+') + QString::number(offset);
    } else {
        const QString digits = QString::fromLatin1(toStringFromuint64(address(), 16));
        text = QStringLiteral("0x") + digits.rightJustified(int(2 * addressSize), QLatin1Char('0'));
    }
    if (bitOffset != 0 || bitSize != 0) {
        // The stored offset counts from the most significant bit, the text from the least: with
        // addressSize 4, bitOffset 8 and bitSize 4, low is 32 - 8 - 4 = 20 and high is 23.
        const uint32_t low = addressSize * 8 - bitOffset - bitSize;
        const uint32_t high = low + bitSize - 1;
        text += QStringLiteral(" <%1-%2>").arg(low).arg(high);
    }
    return text;
}

bool DebugMarkerType::equiv(const MarkerType *other) const
{
    const auto *o = dynamic_cast<const DebugMarkerType *>(other);
    return o && kind == o->kind && location == o->location && bitSize == o->bitSize
        && bitOffset == o->bitOffset && size == o->size && offset == o->offset;
}

bool DebugMarkerType::lt(const MarkerType *other) const
{
    const auto *o = dynamic_cast<const DebugMarkerType *>(other);
    if (!o)
        return false;
    if (kind != o->kind)
        return kind < o->kind;
    if (kind == registerMarker) {
        if (registerNumberLT(registerNumber(), o->registerNumber()))
            return true;
    } else if (location < o->location) {
        return true;
    }
    // This marker was not found to come first, so a different location means that the other one
    // does.
    if (location != o->location)
        return false;
    if (offset != o->offset)
        return offset < o->offset;
    // Little-endian fields with a larger offset from the top hold lower bits, so descending
    // offsets list the least significant field first.
    return littleEndian ? bitOffset > o->bitOffset : bitOffset < o->bitOffset;
}

bool DebugMarkerType::registerNumberLT(unsigned a, unsigned b) const
{
    return a < b;
}
