#include "expr/NumberText.h"

#include "foundation/HexDigit.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

bool isHexDigit(char c)
{
    return hexDigitValue(c) >= 0;
}

unsigned char hexValue(char c)
{
    return static_cast<unsigned char>(hexDigitValue(c));
}

// Printable in the C locale: the result must not depend on the user's locale.
bool printableAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x7f;
}

locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// Switches the calling thread to the C locale for the lifetime of the object.
class CLocaleScope
{
public:
    CLocaleScope() : m_previous(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    locale_t m_previous;
};

// A format is accepted when it holds exactly one conversion of a double ("%%" aside) with
// only flags, width, precision and an optional 'l': anything else (a %s, a %n, a '*', an 'L')
// would read arguments that are not there.
bool isSingleDoubleFormat(const char *format)
{
    int conversions = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0'", *p))
            ++p;
        // Width and precision of at most three digits: the text fits the buffer's order of
        // size and no setting can make one conversion print a gigabyte of padding.
        auto digits = [&p]() {
            int n = 0;
            while (*p >= '0' && *p <= '9') {
                ++p;
                ++n;
            }
            return n;
        };
        if (digits() > 3)
            return false;
        if (*p == '.') {
            ++p;
            if (digits() > 3)
                return false;
        }
        if (*p == 'l')
            ++p;
        if (!*p || !std::strchr("eEfFgGaA", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

thread_local char integerText[72];
thread_local char doubleText[512];

} // namespace

void hexdump(unsigned length, const unsigned char *data)
{
    for (unsigned line = 0; line < length; line += 16) {
        char text[80];
        int n = 0;
        for (unsigned i = 0; i < 16; ++i) {
            if (line + i < length)
                n += std::snprintf(text + n, sizeof text - n, " %02X", data[line + i]);
            else
                n += std::snprintf(text + n, sizeof text - n, "   ");
        }
        text[n++] = ' ';
        text[n++] = ' ';
        for (unsigned i = 0; i < 16; ++i) {
            if (line + i < length) {
                const unsigned char c = data[line + i];
                text[n++] = printableAscii(c) ? static_cast<char>(c) : '.';
            } else {
                text[n++] = ' ';
            }
        }
        text[n] = 0;
        std::printf("%s\n", text);
    }
    std::fflush(stdout);
}

void Cstructdump(const char *name, unsigned length, const unsigned char *data)
{
    std::printf("unsigned char %s[] = {\n", name);
    for (unsigned line = 0; line < length; line += 16) {
        for (unsigned i = line; i < line + 16 && i < length; ++i)
            std::printf(i + 1 == length ? " 0x%02X" : " 0x%02X,", data[i]);
        std::printf("\n");
    }
    std::printf("};\n");
    std::fflush(stdout);
}

bool getValue(char c, unsigned char &value)
{
    if (!isHexDigit(c))
        return false;
    value = hexValue(c);
    return true;
}

int parsehex(const char *text, unsigned char *buffer, int length, int limit)
{
    if (!text)
        return 0;
    if (length == -1)
        length = static_cast<int>(std::strlen(text));
    if (length <= 0)
        return 0;
    int count = 0;
    bool pending = false;
    unsigned char high = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (isHexDigit(c)) {
            if (pending) {
                if (buffer)
                    buffer[count] = static_cast<unsigned char>((high << 4) | hexValue(c));
                ++count;
                pending = false;
            } else {
                high = hexValue(c);
                pending = true;
            }
        } else if (pending) {
            if (buffer)
                buffer[count] = high;
            ++count;
            pending = false;
        }
        if (limit != -1 && count >= limit)
            return count;
    }
    if (pending) {
        if (buffer)
            buffer[count] = high;
        ++count;
    }
    return count;
}

int parsehex2(const char *text, unsigned char *buffer, int maximum)
{
    if (!text || !buffer)
        return 0;
    int count = 0;
    const char *p = text;
    while (*p && count < maximum) {
        if (isHexDigit(*p)) {
            char *end = nullptr;
            const long value = std::strtol(p, &end, 0);
            buffer[count++] = static_cast<unsigned char>(value);
            p = end;
        } else if (*p == '\'') {
            ++p;
            if (!*p)
                break;
            buffer[count++] = static_cast<unsigned char>(*p++);
            if (*p)
                ++p;
        } else if (*p == '"') {
            ++p;
            while (*p && *p != '"' && count < maximum)
                buffer[count++] = static_cast<unsigned char>(*p++);
            if (*p == '"')
                ++p;
        } else {
            ++p;
        }
    }
    return count;
}

int binaryToASCIIHex(const unsigned char *data, char *text, int length, bool spaced)
{
    static const char digits[] = "0123456789ABCDEF";
    if (length < 1) {
        if (text)
            text[0] = 0;
        return 0;
    }
    int n = 0;
    for (int i = 0; i < length; ++i) {
        if (spaced && i > 0)
            text[n++] = ' ';
        text[n++] = digits[data[i] >> 4];
        text[n++] = digits[data[i] & 15];
    }
    text[n] = 0;
    return n;
}

int ASCIIHex2Bin(const char *text, unsigned char *buffer)
{
    if (!text)
        return 0;
    int digits = 0;
    for (const char *p = text; *p; ++p) {
        if (!isHexDigit(*p))
            continue;
        const unsigned char v = hexValue(*p);
        const int index = digits / 2;
        if (digits % 2 == 0) {
            // A digit that is the text's last character stands for a byte of its own value.
            if (buffer)
                buffer[index] = p[1] == 0 ? v : static_cast<unsigned char>(v << 4);
        } else if (buffer) {
            buffer[index] = static_cast<unsigned char>(buffer[index] | v);
        }
        ++digits;
    }
    return (digits + 1) / 2;
}

uint64_t fromStringTouint64(const char *text)
{
    if (!text)
        return 0;
    const char *p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    unsigned base = 10;
    if (p[0] == '0' && p[1] == 'x') {
        base = 16;
        p += 2;
    } else if (p[0] == '0' && p[1] == 'b') {
        base = 2;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
        ++p;
    }
    uint64_t value = 0;
    for (; *p; ++p) {
        const char c = *p;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = unsigned(c - 'A' + 10);
        else
            digit = 0; // not a digit: the callers never pass one
        value = value * base + digit;
    }
    return negative ? uint64_t(0) - value : value;
}

int64_t fromStringToint64(const char *text)
{
    return static_cast<int64_t>(fromStringTouint64(text));
}

namespace {

const char *formatUnsigned(uint64_t magnitude, int base, bool minus)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36)
        base = 10;
    char reversed[66];
    int n = 0;
    do {
        reversed[n++] = digits[magnitude % unsigned(base)];
        magnitude /= unsigned(base);
    } while (magnitude);
    int out = 0;
    if (minus)
        integerText[out++] = '-';
    while (n)
        integerText[out++] = reversed[--n];
    integerText[out] = 0;
    return integerText;
}

} // namespace

const char *toStringFromuint64(uint64_t value, int base)
{
    return formatUnsigned(value, base, false);
}

const char *toStringFromint64(int64_t value, int base)
{
    const bool minus = value < 0;
    const uint64_t magnitude = minus ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    return formatUnsigned(magnitude, base, minus);
}

double fromStringToDouble(const char *text)
{
    if (!text)
        return 0.0;
    return strtod_l(text, nullptr, cLocale());
}

const char *toStringFromDouble(double value, const char *format)
{
    if (std::isnan(value)) {
        std::strcpy(doubleText, "NaN");
    } else if (std::isinf(value)) {
        std::strcpy(doubleText, "Inf");
    } else {
        if (!format || !isSingleDoubleFormat(format))
            format = "%g";
        CLocaleScope scope;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(doubleText, sizeof doubleText, format, value);
#pragma GCC diagnostic pop
    }
    return doubleText;
}

uint64_t signExtend(unsigned bit, uint64_t value)
{
    if (bit >= 63)
        return value;
    if (!((value >> bit) & 1))
        return value;
    return value | (~uint64_t(0) << bit);
}
