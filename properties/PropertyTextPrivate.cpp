/*
 * Parses integers without regard to the locale and splits choice lists. In the signed parsers,
 * trimAndSign narrows the range to the digits, readDigits turns them into a 64-bit magnitude, and
 * finishSigned applies the sign and checks the 32-bit range. parseUnsigned32 uses readDigits
 * alone, which is why blanks and signs fail there.
 */
#include "properties/PropertyTextPrivate.h"

#include "foundation/HexDigit.h"

namespace PropertyText {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

int digitValue(QChar c)
{
    const int v = hexDigitValue(char32_t(c.unicode()));
    // 99 is above every base used here, so a foreign character fails the same d >= base test as an
    // 8 in octal.
    return v < 0 ? 99 : v;
}

// Reads digits of the base from text[pos, end) into a magnitude, failing on an empty run, a
// foreign character or a magnitude above limit.
bool readDigits(const QString &text, qsizetype pos, qsizetype end, int base, quint64 limit,
                quint64 *magnitude)
{
    if (pos >= end)
        return false;
    quint64 m = 0;
    for (; pos < end; ++pos) {
        const int d = digitValue(text.at(pos));
        if (d >= base)
            return false;
        m = m * base + d;
        // Checking after each digit also prevents wrap-around: the limits passed are at most 32
        // bits wide, so m * base + d stays far within 64 bits.
        if (m > limit)
            return false;
    }
    *magnitude = m;
    return true;
}

// Trims blanks at both ends and reads an optional sign; returns false for an empty rest.
bool trimAndSign(const QString &text, qsizetype *pos, qsizetype *end, bool *negative)
{
    qsizetype p = 0;
    qsizetype e = text.size();
    while (p < e && isBlank(text.at(p)))
        ++p;
    while (e > p && isBlank(text.at(e - 1)))
        --e;
    *negative = false;
    if (p < e && (text.at(p) == u'+' || text.at(p) == u'-')) {
        *negative = text.at(p) == u'-';
        ++p;
    }
    *pos = p;
    *end = e;
    return p < e;
}

// The negative side reaches one further: "-2147483648" passes, "2147483648" does not. The negation
// is done in 64 bits, where that magnitude fits.
bool finishSigned(quint64 magnitude, bool negative, int *value)
{
    if (negative) {
        if (magnitude > 0x80000000ull)
            return false;
        *value = static_cast<int>(-static_cast<qint64>(magnitude));
    } else {
        if (magnitude > 0x7fffffffull)
            return false;
        *value = static_cast<int>(magnitude);
    }
    return true;
}

} // namespace

bool parseSignedDecimal(const QString &text, int *value)
{
    qsizetype pos, end;
    bool negative;
    quint64 m;
    if (!trimAndSign(text, &pos, &end, &negative)
        || !readDigits(text, pos, end, 10, 0x80000000ull, &m))
        return false;
    return finishSigned(m, negative, value);
}

// The result keeps the bits, not the number: "4294967295" comes back as -1.
bool parseUnsigned32(const QString &text, int *value)
{
    quint64 m;
    if (!readDigits(text, 0, text.size(), 10, 0xffffffffull, &m))
        return false;
    *value = static_cast<int>(static_cast<quint32>(m));
    return true;
}

bool parseIntegerLiteral(const QString &text, int *value)
{
    qsizetype pos, end;
    bool negative;
    if (!trimAndSign(text, &pos, &end, &negative))
        return false;
    int base = 10;
    // A lone "0" stays decimal, as the octal branch would leave no digits after the prefix. "010"
    // gives 8, "-0x10" gives -16, and "0x" or "09" fails in readDigits.
    if (text.at(pos) == u'0' && end - pos >= 2) {
        if (text.at(pos + 1) == u'x' || text.at(pos + 1) == u'X') {
            base = 16;
            pos += 2;
        } else {
            base = 8;
            pos += 1;
        }
    }
    quint64 m;
    if (!readDigits(text, pos, end, base, 0x80000000ull, &m))
        return false;
    return finishSigned(m, negative, value);
}

QStringList splitChoices(const QString &text)
{
    return text.split(u';', Qt::SkipEmptyParts);
}

} // namespace PropertyText
