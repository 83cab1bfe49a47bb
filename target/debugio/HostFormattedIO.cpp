#include "target/debugio/HostFormattedIO.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <algorithm>

namespace HostFormattedIO {

int isinf(double value)
{
    return std::isinf(value) ? 1 : 0;
}

namespace crt {

FormatExtender __format_extender = nullptr;

void __putc(__printf_tag *record, int character)
{
    if (record->growing && record->growing->size() < record->growingCap)
        record->growing->append(char(character));
    if (record->buffer) {
        if (record->count + 1 == record->limit)
            character = 0;
        if (record->count < record->limit)
            record->buffer[record->count] = char(character);
    }
    if (record->output && record->count < record->limit)
        record->output(int(static_cast<signed char>(character)), record);
    ++record->count;
}

void __print_padding(int character, int n, __printf_tag *record)
{
    if (n <= 0)
        return;
    if (record->output) {
        while (n-- > 0)
            __putc(record, character);
        return;
    }
    // Without a call-back the copies go in bulk: a huge width costs no more than the bytes
    // actually kept.
    if (record->growing) {
        const qsizetype room = record->growingCap - record->growing->size();
        if (room > 0)
            record->growing->append(QByteArray(qsizetype(std::min<qsizetype>(room, n)), char(character)));
    }
    while (n > 0 && record->buffer && record->count < record->limit) {
        record->buffer[record->count] = record->count + 1 == record->limit ? 0 : char(character);
        ++record->count;
        --n;
    }
    record->count += unsigned(n);
}

void __pre_padding(int flags, int n, __printf_tag *record)
{
    if (flags & LeftJustify)
        return;
    __print_padding((flags & ZeroPad) ? '0' : ' ', n, record);
}

int __getc(InputState *record)
{
    int c;
    if (record->kind == 1) {
        if (!record->next || *record->next == 0)
            return -1;
        c = static_cast<unsigned char>(*record->next++);
    } else {
        c = record->read ? record->read(record) : -1;
    }
    if (c != -1)
        ++record->consumed;
    return c;
}

void __ungetc(int character, InputState *record)
{
    if (character == -1)
        return;
    --record->consumed;
    if (record->kind == 1)
        --record->next;
    else if (record->pushBack)
        record->pushBack(character, record);
}

int __digit(int character, int base)
{
    int value;
    if (character >= '0' && character <= '9')
        value = character - '0';
    else if (character >= 'a' && character <= 'z')
        value = character - 'a' + 10;
    else if (character >= 'A' && character <= 'Z')
        value = character - 'A' + 10;
    else
        return -1;
    return value < base ? value : -1;
}

namespace {

void putText(__printf_tag *record, const char *text, int length)
{
    for (int i = 0; i < length; ++i)
        __putc(record, text[i]);
}

// A string-like field: padded to the width with ' ' (or '0' with the zero flag) on the left, or
// with spaces on the right when left-justified.
void putField(__printf_tag *record, const char *text, int length, int flags, int width)
{
    const int pad = width > length ? width - length : 0;
    if (!(flags & LeftJustify))
        __print_padding((flags & ZeroPad) ? '0' : ' ', pad, record);
    putText(record, text, length);
    if (flags & LeftJustify)
        __print_padding(' ', pad, record);
}

// The common integer and floating-point layout: leading spaces, prefix, zeros, body, trailing
// spaces. body holds the digits with any precision zeros already in place.
void putNumber(__printf_tag *record, const char *prefix, int prefixLength, const char *body,
               int bodyLength, int flags, int width)
{
    const int length = prefixLength + bodyLength;
    const int pad = width > length ? width - length : 0;
    const bool left = flags & LeftJustify;
    if (!left && !(flags & ZeroPad))
        __print_padding(' ', pad, record);
    putText(record, prefix, prefixLength);
    if (!left && (flags & ZeroPad))
        __print_padding('0', pad, record);
    putText(record, body, bodyLength);
    if (left)
        __print_padding(' ', pad, record);
}

void formatInteger(__printf_tag *record, int conversion, int flags, int width, int precision,
                   std::uint64_t magnitude, bool negative)
{
    int base = 10;
    const char *digits = "0123456789abcdef";
    if (conversion == 'o')
        base = 8;
    else if (conversion == 'x')
        base = 16;
    else if (conversion == 'X') {
        base = 16;
        digits = "0123456789ABCDEF";
    }
    if (precision >= 0)
        flags &= ~ZeroPad;
    const int minimum = precision >= 0 ? precision : 1;

    char reversed[96];
    int n = 0;
    const bool group = (flags & Grouping) && base == 10;
    int inGroup = 0;
    while (magnitude != 0) {
        if (group && inGroup == 3) {
            reversed[n++] = ',';
            inGroup = 0;
        }
        reversed[n++] = digits[magnitude % unsigned(base)];
        magnitude /= unsigned(base);
        ++inGroup;
    }
    // Precision zeros: a precision is at most INT_MAX, so these go out through the padding call.
    const int zeros = minimum > n ? minimum - n : 0;

    char prefix[2];
    int prefixLength = 0;
    if (conversion == 'd' || conversion == 'i') {
        if (negative)
            prefix[prefixLength++] = '-';
        else if (flags & AlwaysSign)
            prefix[prefixLength++] = '+';
        else if (flags & SpaceSign)
            prefix[prefixLength++] = ' ';
    } else if (flags & AlternateForm) {
        if (base == 8)
            prefix[prefixLength++] = '0';
        else if (base == 16) {
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = char(conversion);
        }
    }
    char body[96];
    for (int i = 0; i < n; ++i)
        body[i] = reversed[n - 1 - i];

    const long long length = (long long)prefixLength + zeros + n;
    const long long pad = width > length ? width - length : 0;
    const bool left = flags & LeftJustify;
    if (!left && !(flags & ZeroPad))
        __print_padding(' ', int(pad), record);
    putText(record, prefix, prefixLength);
    if (!left && (flags & ZeroPad))
        __print_padding('0', int(pad), record);
    __print_padding('0', zeros, record);
    putText(record, body, n);
    if (left)
        __print_padding(' ', int(pad), record);
}

// Powers of ten in the extended precision the digit loops use.
long double power10(int n)
{
    return std::pow(10.0L, (long double)n);
}

// Appends the decimal digits of v (v < 2^64) to out; returns the count.
int appendUnsigned(char *out, std::uint64_t v)
{
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

// The digits of a finite magnitude in the f style with F fraction digits, and in the e style
// with F fraction digits, into a growing byte array.
void fStyle(QByteArray &out, long double v, int N, int F, bool alternate)
{
    v += 0.5L * power10(std::max(N - 16, -F));
    char digits[32];
    if (v < 1e17L) {
        const std::uint64_t integer = std::uint64_t(v);
        out.append(digits, appendUnsigned(digits, integer));
        v -= (long double)integer;
    } else {
        // At most 17 significant digits; the lower places print '0'.
        int D = int(std::floor(std::log10(v))) + 1;
        long double scaled = v / power10(D - 17);
        if (scaled >= 1e17L) {
            ++D;
            scaled = v / power10(D - 17);
        }
        out.append(digits, appendUnsigned(digits, std::uint64_t(scaled)));
        out.append(QByteArray(D - 17, '0'));
        v = 0;
    }
    if (F > 0 || alternate)
        out.append('.');
    for (int i = 0; i < F; ++i) {
        if (i < 16) {
            v *= 10;
            int d = int(v);
            if (d > 9)
                d = 9;
            v -= d;
            out.append(char('0' + d));
        } else {
            out.append('0');
        }
    }
}

void eStyle(QByteArray &out, long double m, int N, int F, bool alternate, bool upper)
{
    int exponent = N;
    long double mantissa = m;
    if (m != 0) {
        mantissa = m / power10(N);
        while (mantissa >= 10) {
            mantissa /= 10;
            ++exponent;
        }
        while (mantissa < 1) {
            mantissa *= 10;
            --exponent;
        }
        mantissa += 0.5L * power10(-F);
        if (mantissa >= 10) {
            mantissa /= 10;
            ++exponent;
        }
    } else {
        exponent = 0;
    }
    int d = int(mantissa);
    if (d > 9)
        d = 9;
    out.append(char('0' + d));
    mantissa -= d;
    if (F > 0 || alternate)
        out.append('.');
    for (int i = 0; i < F; ++i) {
        if (i < 17) {
            mantissa *= 10;
            d = int(mantissa);
            if (d > 9)
                d = 9;
            mantissa -= d;
            out.append(char('0' + d));
        } else {
            out.append('0');
        }
    }
    out.append(upper ? 'E' : 'e');
    out.append(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    char digits[8];
    const int n = appendUnsigned(digits, std::uint64_t(magnitude));
    if (n < 2)
        out.append('0');
    out.append(digits, n);
}

void stripTrailingZeros(QByteArray &out)
{
    const int point = out.indexOf('.');
    if (point < 0)
        return;
    int end = out.size();
    while (end > point + 1 && out[end - 1] == '0')
        --end;
    if (end == point + 1)
        --end;
    out.truncate(end);
}

void formatDouble(__printf_tag *record, int conversion, int flags, int width, int precision,
                  double value)
{
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    const bool general = conversion == 'g' || conversion == 'G';
    const bool alternate = flags & AlternateForm;
    if (std::isnan(value)) {
        putField(record, upper ? "NAN" : "nan", 3, flags, width);
        return;
    }
    if (std::isinf(value)) {
        if (value < 0)
            putField(record, upper ? "-INF" : "-inf", 4, flags, width);
        else
            putField(record, upper ? "INF" : "inf", 3, flags, width);
        return;
    }
    if (general && value == 0 && !alternate) {
        putField(record, "0", 1, flags, width);
        return;
    }
    char sign[1];
    int signLength = 0;
    if (std::signbit(value))
        sign[signLength++] = '-';
    else if (flags & AlwaysSign)
        sign[signLength++] = '+';
    else if (flags & SpaceSign)
        sign[signLength++] = ' ';

    const double m = std::fabs(value);
    int e = 0;
    std::frexp(m, &e);
    const int N = (e * 3) / 10;
    int P = precision >= 0 ? precision : 6;
    if (general && P == 0)
        P = 1;

    // Digits past the 17th print as '0', so at most kComputed fraction digits are made and
    // the rest go out as padding: a precision of a billion costs no memory.
    constexpr int kComputed = 40;
    QByteArray body;
    long long zeros = 0;
    bool exponentStyle = false;
    auto fraction = [&](int F) {
        const int computed = std::min(F, kComputed);
        zeros = (long long)F - computed;
        return computed;
    };
    if (conversion == 'f' || conversion == 'F') {
        fStyle(body, m, N, fraction(P), alternate);
    } else if (conversion == 'e' || conversion == 'E') {
        eStyle(body, m, N, fraction(P), alternate, upper);
        exponentStyle = true;
    } else if (m < 0.0001 || N >= P) {
        eStyle(body, m, N, fraction(P - 1), alternate, upper);
        exponentStyle = true;
        if (!alternate) {
            const int at = body.indexOf(upper ? 'E' : 'e');
            QByteArray mantissa = body.left(at);
            stripTrailingZeros(mantissa);
            body = mantissa + body.mid(at);
            zeros = 0;
        }
    } else {
        int F;
        if (alternate)
            F = P;
        else {
            F = (N < 0 || m < 1) ? P - N : P - N - 1;
            if (F > 16)
                F = 16;
            if (N > 14)
                F = 0;
            if (F < 0)
                F = 0;
        }
        fStyle(body, m, N, fraction(F), alternate);
        if (!alternate)
            stripTrailingZeros(body);
    }
    // The zeros go after the computed fraction digits, before an exponent.
    const int at = exponentStyle ? int(body.indexOf(upper ? 'E' : 'e')) : int(body.size());
    const long long length = signLength + body.size() + zeros;
    const long long pad = width > length ? width - length : 0;
    const bool left = flags & LeftJustify;
    if (!left && !(flags & ZeroPad))
        __print_padding(' ', int(pad), record);
    putText(record, sign, signLength);
    if (!left && (flags & ZeroPad))
        __print_padding('0', int(pad), record);
    putText(record, body.constData(), at);
    for (long long z = zeros; z > 0; z -= INT_MAX)
        __print_padding('0', int(std::min<long long>(z, INT_MAX)), record);
    putText(record, body.constData() + at, int(body.size()) - at);
    if (left)
        __print_padding(' ', int(pad), record);
}

} // namespace

int __vfprintf(__printf_tag *record, const char *format, const ArgumentAccess *a, void *)
{
    record->count = 0;
    void *ctx = a->context;
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            __putc(record, *p++);
            continue;
        }
        ++p;
        if (*p == 0)
            return -1;
        int flags = 0;
        for (;; ++p) {
            if (*p == '-')
                flags |= LeftJustify;
            else if (*p == '+')
                flags |= AlwaysSign;
            else if (*p == ' ')
                flags |= SpaceSign;
            else if (*p == '#')
                flags |= AlternateForm;
            else if (*p == '0')
                flags |= ZeroPad;
            else if (*p == '\'')
                flags |= Grouping;
            else
                break;
        }
        int width = 0;
        if (*p == '*') {
            ++p;
            int w = a->getIntArg(ctx);
            if (w < 0) {
                flags |= LeftJustify;
                w = w == INT_MIN ? 0 : -w;
            }
            width = w;
        } else {
            long long w = 0;
            bool overflow = false;
            while (*p >= '0' && *p <= '9') {
                w = w * 10 + (*p++ - '0');
                if (w > INT_MAX) {
                    overflow = true;
                    w = 0;
                }
            }
            width = overflow ? 0 : int(w);
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                ++p;
                const int q = a->getIntArg(ctx);
                precision = q < 0 ? -1 : q;
            } else {
                long long q = 0;
                while (*p >= '0' && *p <= '9') {
                    q = q * 10 + (*p++ - '0');
                    if (q > INT_MAX)
                        q = INT_MAX;
                }
                precision = int(q);
            }
        }
        int length = 0; // 1 l, 2 ll, -1 h, -2 hh
        if (*p == 'l') {
            ++p;
            length = 1;
            if (*p == 'l') {
                ++p;
                length = 2;
            }
        } else if (*p == 'h') {
            ++p;
            length = -1;
            if (*p == 'h') {
                ++p;
                length = -2;
            }
        }
        const int conversion = static_cast<unsigned char>(*p);
        if (conversion == 0)
            return -1;
        ++p;
        switch (conversion) {
        case 'd':
        case 'i': {
            long long v;
            if (length == 2)
                v = a->getLongLongArg(ctx);
            else if (length == 1)
                v = a->getLongArg(ctx);
            else {
                v = a->getIntArg(ctx);
                if (length == -1)
                    v = short(v);
                else if (length == -2)
                    v = static_cast<signed char>(v);
            }
            const bool negative = v < 0;
            const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
            formatInteger(record, conversion, flags, width, precision, magnitude, negative);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            std::uint64_t v;
            if (length == 2)
                v = std::uint64_t(a->getLongLongArg(ctx));
            else if (length == 1)
                v = unsigned(a->getLongArg(ctx));
            else {
                v = unsigned(a->getIntArg(ctx));
                if (length == -1)
                    v = static_cast<unsigned short>(v);
                else if (length == -2)
                    v = static_cast<unsigned char>(v);
            }
            formatInteger(record, conversion, flags, width, precision, v, false);
            break;
        }
        case 'p': {
            const unsigned v = a->getPtrArg(ctx);
            char text[10];
            int n = 0;
            if (flags & AlternateForm)
                text[n++] = '#';
            for (int shift = 28; shift >= 0; shift -= 4)
                text[n++] = "0123456789abcdef"[(v >> shift) & 15];
            putNumber(record, "", 0, text, n, flags & ~ZeroPad, width);
            break;
        }
        case 'c': {
            const char c = char(a->getIntArg(ctx));
            putField(record, &c, 1, flags, width);
            break;
        }
        case 's': {
            const char *s = a->getStringArg(ctx);
            if (!s)
                // The C library's convention for a null string, which a short precision cuts
                // to nothing rather than to a part of the word.
                s = (precision >= 0 && precision < 6) ? "" : "(null)";
            int n = 0;
            while (s[n] && (precision < 0 || n < precision))
                ++n;
            putField(record, s, n, flags, width);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            formatDouble(record, conversion, flags, width, precision, a->getDoubleArg(ctx));
            break;
        case 'n':
            if (length == -2)
                // No store of a single byte exists in the table; the pointer is still taken so
                // that the arguments after it are read from their own places.
                (void)a->getPtrArg(ctx);
            else if (length >= 1)
                a->setLongPtrArg(ctx, int(record->count));
            else
                a->setIntPtrArg(ctx, int(record->count));
            break;
        case '%':
            __putc(record, '%');
            break;
        default:
            if (__format_extender)
                __format_extender(conversion, record, flags, width, precision, a);
            break;
        }
    }
    if (record->buffer && record->count < record->limit)
        record->buffer[record->count] = 0;
    return int(record->count);
}

namespace {

bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void storeInteger(const ArgumentAccess *a, unsigned address, int length, long long value)
{
    void *ctx = a->context;
    switch (length) {
    case -2: a->writePtrArgUnsignedChar(ctx, address, value); break;
    case -1: a->writePtrArgUnsignedShort(ctx, address, value); break;
    case 1: a->writePtrArgUnsignedLong(ctx, address, value); break;
    case 2: a->writePtrArgUnsignedLongLong(ctx, address, value); break;
    default: a->writePtrArgUnsignedInt(ctx, address, value); break;
    }
}

void storeCount(const ArgumentAccess *a, unsigned address, int length, long long value)
{
    void *ctx = a->context;
    switch (length) {
    case -2: a->writePtrArgChar(ctx, address, value); break;
    case -1: a->writePtrArgShort(ctx, address, value); break;
    case 1: a->writePtrArgLong(ctx, address, value); break;
    case 2: a->writePtrArgLongLong(ctx, address, value); break;
    default: a->writePtrArgInt(ctx, address, value); break;
    }
}

} // namespace

int __vfscanf(InputState *in, const char *format, const ArgumentAccess *a, void *)
{
    void *ctx = a->context;
    int stored = 0;
    bool converted = false; // a conversion got its first character
    const char *p = format;
    in->consumed = 0;
    // -1 only when the input ends before the first conversion is done.
    auto atEnd = [&]() { return (stored == 0 && !converted) ? -1 : stored; };
    while (*p) {
        const int f = static_cast<unsigned char>(*p);
        if (isSpace(f)) {
            ++p;
            int c;
            while ((c = __getc(in)) != -1 && isSpace(c)) {}
            __ungetc(c, in);
            continue;
        }
        if (f != '%') {
            ++p;
            const int c = __getc(in);
            if (c == -1)
                return atEnd();
            if (c != f) {
                __ungetc(c, in);
                return stored;
            }
            continue;
        }
        ++p;
        bool suppress = false;
        if (*p == '*') {
            suppress = true;
            ++p;
        }
        long long width = -1;
        if (*p >= '0' && *p <= '9') {
            width = 0;
            while (*p >= '0' && *p <= '9') {
                width = width * 10 + (*p++ - '0');
                if (width > INT_MAX)
                    return stored;
            }
        }
        int length = 0;
        bool longDouble = false;
        if (*p == 'l') {
            ++p;
            length = 1;
            if (*p == 'l') {
                ++p;
                length = 2;
            }
        } else if (*p == 'L') {
            ++p;
            longDouble = true;
        } else if (*p == 'h') {
            ++p;
            length = -1;
            if (*p == 'h') {
                ++p;
                length = -2;
            }
        }
        const int conversion = static_cast<unsigned char>(*p);
        if (conversion == 0)
            return stored;
        ++p;
        long long remaining = width < 0 ? LLONG_MAX : width;
        auto next = [&]() -> int {
            if (remaining <= 0)
                return -1;
            const int c = __getc(in);
            if (c != -1)
                --remaining;
            return c;
        };
        auto back = [&](int c) {
            if (c != -1) {
                ++remaining;
                __ungetc(c, in);
            }
        };
        auto skipSpace = [&]() -> bool {
            int c;
            while ((c = __getc(in)) != -1 && isSpace(c)) {}
            if (c == -1)
                return false;
            __ungetc(c, in);
            return true;
        };
        switch (conversion) {
        case 'd':
        case 'u':
        case 'i':
        case 'o':
        case 'x':
        case 'X':
        case 'p': {
            if (!skipSpace())
                return atEnd();
            int base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X' || conversion == 'p') ? 16 : 10;
            int c = next();
            converted = true;
            bool negative = false;
            if (conversion != 'p' && (c == '+' || c == '-')) {
                negative = c == '-';
                c = next();
            }
            bool anyDigit = false;
            if ((base == 16 || conversion == 'i') && c == '0') {
                anyDigit = true;
                c = next();
                if (c == 'x' || c == 'X') {
                    base = 16;
                    c = next();
                    anyDigit = false;
                    if (__digit(c, 16) < 0) {
                        // "0x" without digits: the 0 was the number.
                        back(c);
                        anyDigit = true;
                        c = -1;
                    }
                } else if (conversion == 'i') {
                    base = 8;
                }
            }
            std::uint64_t value = 0;
            while (c != -1 && __digit(c, base) >= 0) {
                value = value * unsigned(base) + unsigned(__digit(c, base));
                anyDigit = true;
                c = next();
            }
            back(c);
            if (!anyDigit)
                return stored;
            if (negative)
                value = std::uint64_t(0) - value;
            if (!suppress) {
                const unsigned address = a->getPtrArg(ctx);
                if (conversion == 'p')
                    a->writePtrArgUnsignedInt(ctx, address, (long long)value);
                else
                    storeInteger(a, address, length, (long long)value);
                ++stored;
            }
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            if (!skipSpace())
                return atEnd();
            converted = true;
            int c = next();
            bool negative = false;
            if (c == '+' || c == '-') {
                negative = c == '-';
                c = next();
            }
            double value = 0;
            int exponent = 0;
            bool anyDigit = false;
            while (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                anyDigit = true;
                c = next();
            }
            if (c == '.') {
                c = next();
                while (c >= '0' && c <= '9') {
                    value = value * 10 + (c - '0');
                    --exponent;
                    anyDigit = true;
                    c = next();
                }
            }
            if (!anyDigit) {
                back(c);
                return stored;
            }
            if (c == 'e' || c == 'E') {
                int e = next();
                bool negativeExponent = false;
                if (e == '+' || e == '-') {
                    negativeExponent = e == '-';
                    e = next();
                }
                int digits = 0;
                while (e >= '0' && e <= '9') {
                    if (digits <= 1000)
                        digits = digits * 10 + (e - '0');
                    if (digits > 1000)
                        digits = 10000;
                    e = next();
                }
                back(e);
                exponent += negativeExponent ? -digits : digits;
            } else {
                back(c);
            }
            double result = value;
            if (value != 0 && exponent != 0) {
                // Scaled in extended precision so that an exponent near the limits neither
                // overflows nor underflows on the way.
                const long double scaled = (long double)value * std::pow(10.0L, (long double)exponent);
                if (scaled > (long double)DBL_MAX) {
                    errno = 34;
                    result = HUGE_VAL;
                } else {
                    result = double(scaled);
                }
            }
            if (negative && !(result == HUGE_VAL))
                result = -result;
            if (!suppress) {
                const unsigned address = a->getPtrArg(ctx);
                if (longDouble)
                    a->writePtrArgLongDouble(ctx, address, (long double)result);
                else if (length >= 1)
                    a->writePtrArgDouble(ctx, address, result);
                else
                    a->writePtrArgFloat(ctx, address, float(result));
                ++stored;
            }
            break;
        }
        case 'c': {
            if (width < 0)
                remaining = 1;
            const unsigned address = suppress ? 0 : a->getPtrArg(ctx);
            unsigned offset = 0;
            int c = next();
            if (c == -1)
                return atEnd();
            converted = true;
            while (c != -1) {
                if (!suppress)
                    a->writePtrArgChar(ctx, address + offset, c);
                ++offset;
                if (remaining <= 0)
                    break;
                c = next();
            }
            if (!suppress)
                ++stored;
            break;
        }
        case 's': {
            if (!skipSpace())
                return atEnd();
            converted = true;
            const unsigned address = suppress ? 0 : a->getPtrArg(ctx);
            unsigned offset = 0;
            int c = next();
            while (c != -1 && !isSpace(c)) {
                if (!suppress)
                    a->writePtrArgChar(ctx, address + offset, c);
                ++offset;
                c = next();
            }
            back(c);
            if (!suppress) {
                a->writePtrArgChar(ctx, address + offset, 0);
                ++stored;
            }
            break;
        }
        case 'n':
            if (!suppress)
                storeCount(a, a->getPtrArg(ctx), length, in->consumed);
            break;
        case '%': {
            // Like glibc, leading white space is skipped before a literal '%'.
            if (!skipSpace())
                return atEnd();
            const int c = __getc(in);
            if (c != '%') {
                __ungetc(c, in);
                return stored;
            }
            break;
        }
        default:
            return stored;
        }
    }
    return stored;
}

} // namespace crt
} // namespace HostFormattedIO
