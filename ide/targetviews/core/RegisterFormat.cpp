#include "ide/targetviews/core/RegisterFormat.h"

#include "expr/ExpressionType.h"
#include "expr/NumberText.h"

#include <bit>

namespace RegisterFormat {

namespace {

QString format(ExpressionType &v, unsigned radix)
{
    if (radix == Unsigned)
        return v.toStr(10, true, false, nullptr);
    return v.toStr(int(radix), false, radix == Character, nullptr);
}

} // namespace

QString registerText(uint64_t value, unsigned size, unsigned radix, bool floating)
{
    ExpressionType v(static_cast<unsigned long long>(value), size, 0u);
    // Only the decimal forms show the number a floating register holds; the others show the
    // bits, which the integer kind gives as they stand (the character form included).
    if (floating && (radix == Decimal || radix == Unsigned))
        v.setType(ExpressionType::Floating);
    else if (radix == Decimal)
        v.setType(ExpressionType::Integer);
    return format(v, radix);
}

QString fieldText(uint64_t value, unsigned width, unsigned radix)
{
    ExpressionType v(static_cast<unsigned long long>(value), 0u, width);
    if (radix == Decimal)
        v.setType(ExpressionType::Integer);
    return format(v, radix);
}

uint64_t registerFromText(const QString &text, unsigned radix, unsigned size, bool floating)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (radix == Decimal && floating) {
        const double d = fromStringToDouble(bytes.constData());
        if (size == 8)
            return std::bit_cast<uint64_t>(d);
        return std::bit_cast<uint32_t>(float(d));
    }
    return fromStringTouint64(bytes.constData());
}

} // namespace RegisterFormat
