/*
 * Holds and computes the values of an expression tree: booleans, integers, floating numbers,
 * strings, and markers that stand for objects reached through MarkerType. Booleans, integers and
 * doubles share the 64-bit payload m_bits; m_type and m_sizeInBytes say how to read it. Apart from
 * pointer arithmetic, the operators first turn markers and enumerators into plain values with
 * evaluateNumber(), then let the left operand's type choose the rule and the result's size. To
 * follow C's rules instead, both operands go through usualConversions() first, and shifts through
 * shiftAsC(). Copies of a marker value share one counted holder.
 */
#include "expr/ExpressionType.h"

#include "expr/NumberText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

const char *const unaryMessage = "unsupported unary num operation";
const char *const binaryMessage = "unsupported binary numeric operation";
const char *const comparisonMessage = "unsupported comparison operation";

// Being noreturn, it lets the switch defaults below end in a call to it with no value to return.
[[noreturn]] void fail(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

uint64_t doubleBits(double d)
{
    return std::bit_cast<uint64_t>(d);
}

// Truncation toward zero that cannot trap or be undefined: NaN gives 0 and values outside
// the range of long long saturate.
long long truncateToInteger(double d)
{
    // Tested first because every ordered comparison with a NaN is false, so a NaN would pass both
    // range checks and reach the cast.
    if (std::isnan(d))
        return 0;
    // The bound is 2^63, which a double holds exactly, whereas 2^63 - 1 would round up to it;
    // hence >= here. -2^63 is itself a valid long long, hence the strict < in the lower check.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<long long>::max();
    if (d < -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

// The low `size` bytes (1, 2, 4) of v widened to 64 bits; any other size keeps all 64 bits.
uint64_t zeroExtend(uint64_t v, int size)
{
    switch (size) {
    case 1: return v & 0xFF;
    case 2: return v & 0xFFFF;
    case 4: return v & 0xFFFFFFFF;
    default: return v;
    }
}

// The signed counterpart of zeroExtend: 0xFF gives -1 at size 1 and 255 at size 2. Sizes other
// than 1, 2 and 4, 0 included, keep all 64 bits.
int64_t signExtendSize(uint64_t v, int size)
{
    switch (size) {
    case 1: return static_cast<int8_t>(v);
    case 2: return static_cast<int16_t>(v);
    case 4: return static_cast<int32_t>(v);
    default: return static_cast<int64_t>(v);
    }
}

} // namespace

ExpressionType::ExpressionType() = default;

ExpressionType::ExpressionType(bool b) : m_type(Boolean), m_bits(b ? 1 : 0), m_sizeInBytes(0) {}

// The payload is kept as given and is not cut to sizeInBytes. getInteger() and getUInteger()
// narrow it on reading, so 300 with size 1 reads back as 44.
ExpressionType::ExpressionType(long long v, unsigned sizeInBytes, unsigned sizeInBits)
    : m_type(Integer), m_bits(static_cast<uint64_t>(v)), m_sizeInBytes(int(sizeInBytes)),
      m_sizeInBits(int(sizeInBits))
{
}

ExpressionType::ExpressionType(unsigned long long v, unsigned sizeInBytes, unsigned sizeInBits)
    : m_type(UInteger), m_bits(v), m_sizeInBytes(int(sizeInBytes)), m_sizeInBits(int(sizeInBits))
{
}

// A 4-byte float is also stored as the bits of a double; the size only records which type it
// stands for.
ExpressionType::ExpressionType(double d, unsigned sizeInBytes)
    : m_type(Floating), m_bits(doubleBits(d)), m_sizeInBytes(int(sizeInBytes))
{
}

ExpressionType::ExpressionType(const QString &s, int sizeInBytes)
    : m_type(String), m_sizeInBytes(sizeInBytes), m_string(s)
{
}

// Reads at most n bytes and stops at the first zero byte, so the buffer needs no terminator. The
// size stays n whatever the text's length: "abc" in an 8-byte array gives three characters and
// size 8.
ExpressionType::ExpressionType(const char *text, int n) : m_type(String), m_sizeInBytes(n)
{
    qsizetype length = 0;
    if (text) {
        while (length < n && text[length])
            ++length;
    }
    m_string = QString::fromLatin1(text ? text : "", length);
}

ExpressionType::ExpressionType(MarkerType *marker)
    : m_type(Marker), m_holder(new MarkerHolder{1, marker}), m_sizeInBytes(0)
{
}

// Builds a value of the prototype's type and sizes from text. A number's payload is whatever the
// conversion returns, without a cut to the prototype's size.
ExpressionType::ExpressionType(const ExpressionType &prototype, const QString &text, int)
    : m_type(prototype.m_type), m_sizeInBytes(prototype.m_sizeInBytes),
      m_sizeInBits(prototype.m_sizeInBits)
{
    switch (m_type) {
    case Boolean:
        // Anything but "true" reads as false.
        m_bits = text == QLatin1String("true") ? 1 : 0;
        break;
    case Integer:
        m_bits = static_cast<uint64_t>(fromStringToint64(text.toLatin1().constData()));
        break;
    case UInteger:
        m_bits = fromStringTouint64(text.toLatin1().constData());
        break;
    case Floating:
        m_bits = doubleBits(fromStringToDouble(text.toLatin1().constData()));
        break;
    case String:
        m_string = text;
        break;
    case Marker: {
        // Here the text goes to the object behind the marker through setValue(), so constructing
        // this value can change that object.
        MarkerType *marker = prototype.getMarker();
        m_holder = new MarkerHolder{1, marker};
        if (marker)
            marker->setValue(text);
        break;
    }
    default:
        m_string = prototype.m_string;
        m_bits = prototype.m_bits;
        break;
    }
}

ExpressionType::ExpressionType(const ExpressionType &other)
    : m_type(other.m_type), m_bits(other.m_bits), m_holder(other.m_holder),
      m_sizeInBytes(other.m_sizeInBytes), m_sizeInBits(other.m_sizeInBits), m_numberSize(other.m_numberSize),
      m_string(other.m_string)
{
    // The holder pointer was copied above, so this object must count as one more owner before its
    // destructor can run.
    if (m_holder)
        ++m_holder->refCount;
}

ExpressionType::ExpressionType(ExpressionType &&other) noexcept
    : m_type(other.m_type), m_bits(other.m_bits), m_holder(other.m_holder),
      m_sizeInBytes(other.m_sizeInBytes), m_sizeInBits(other.m_sizeInBits), m_numberSize(other.m_numberSize),
      m_string(std::move(other.m_string))
{
    // The reference moves over without a change of count. Without clearing the source, its
    // destructor would drop a reference that it no longer owns.
    other.m_holder = nullptr;
    other.m_type = None;
}

ExpressionType &ExpressionType::operator=(const ExpressionType &other)
{
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is dropped, so a holder that both sides share
    // goes from 2 to 3 and back to 2.
    if (other.m_holder)
        ++other.m_holder->refCount;
    release();
    m_type = other.m_type;
    m_bits = other.m_bits;
    m_holder = other.m_holder;
    m_sizeInBytes = other.m_sizeInBytes;
    m_sizeInBits = other.m_sizeInBits;
    m_numberSize = other.m_numberSize;
    m_string = other.m_string;
    return *this;
}

ExpressionType &ExpressionType::operator=(ExpressionType &&other) noexcept
{
    if (this == &other)
        return *this;
    release();
    m_type = other.m_type;
    m_bits = other.m_bits;
    m_holder = other.m_holder;
    m_sizeInBytes = other.m_sizeInBytes;
    m_sizeInBits = other.m_sizeInBits;
    m_numberSize = other.m_numberSize;
    m_string = std::move(other.m_string);
    other.m_holder = nullptr;
    other.m_type = None;
    return *this;
}

ExpressionType::~ExpressionType()
{
    release();
}

void ExpressionType::release()
{
    // The count drops inside the condition, and the last owner deletes the holder. Clearing the
    // pointer afterwards makes a second release() do nothing; m_type is left for the caller to
    // set.
    if (m_holder && --m_holder->refCount == 0)
        delete m_holder;
    m_holder = nullptr;
}

MarkerType *ExpressionType::getMarker() const
{
    return m_type == Marker && m_holder ? m_holder->marker : nullptr;
}

double ExpressionType::storedDouble() const
{
    return std::bit_cast<double>(m_bits);
}

// Strings, markers and the None value give 0. A marker is not read here, so evaluate() has to run
// first when the object's value is wanted.
long long ExpressionType::getInteger() const
{
    switch (m_type) {
    case Boolean:
        return truthByte();
    case Integer:
    case UInteger:
        // The sign comes from the stored size even for UInteger: an unsigned 1-byte 200 gives -56.
        // Use getUInteger() where the unsigned value matters.
        return signExtendSize(m_bits, m_sizeInBytes);
    case Floating:
        return truncateToInteger(storedDouble());
    default:
        return 0;
    }
}

unsigned long long ExpressionType::getUInteger() const
{
    switch (m_type) {
    case Boolean:
        return truthByte();
    case Integer:
    case UInteger:
        return zeroExtend(m_bits, m_sizeInBytes);
    case Floating:
        // A floating value yields its bit pattern, not its number: 1.0 at size 4 gives 0x3F800000.
        // toStr() relies on this to show floats in hex, binary and octal. The payload is a double,
        // so a float's pattern needs the narrowing first.
        if (m_sizeInBytes == 4)
            return std::bit_cast<uint32_t>(static_cast<float>(storedDouble()));
        if (m_sizeInBytes == 8)
            return m_bits;
        return 0;
    default:
        return 0;
    }
}

double ExpressionType::getFloating() const
{
    switch (m_type) {
    case Boolean:
        return truthByte();
    case Integer:
        return static_cast<double>(getInteger());
    case UInteger:
        // Goes through getUInteger() so that an unsigned 1-byte 200 becomes 200.0; getInteger()
        // would make it -56.0.
        return static_cast<double>(getUInteger());
    case Floating:
        return storedDouble();
    default:
        return 0.0;
    }
}

void ExpressionType::setType(Type t)
{
    // Relabels the value without converting it. Only a 4-byte payload turned into Floating needs
    // work, because floats are stored as doubles: the bits 0x3F800000 are read as 1.0f and
    // widened. An 8-byte payload already has a double's layout.
    if (t == Floating && (m_type == Boolean || m_type == Integer || m_type == UInteger)
        && m_sizeInBytes == 4) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(m_bits));
        m_bits = doubleBits(static_cast<double>(f));
    }
    m_type = t;
}

bool ExpressionType::isNumberType() const
{
    return m_type == Integer || m_type == UInteger || m_type == Floating;
}

// Strict equality with no conversions: an int 1 and a short 1 differ, and so do 1 and true.
// Enumerators compare by name only, as strings. Two None values are not equivalent, and neither is
// a NaN to itself.
bool ExpressionType::equiv(const ExpressionType &other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Boolean:
        return truthByte() == other.truthByte();
    case Integer:
    case UInteger:
        return m_sizeInBytes == other.m_sizeInBytes && m_bits == other.m_bits;
    case String:
        return m_string == other.m_string;
    case Marker: {
        MarkerType *mine = getMarker();
        return mine && mine->equiv(other.getMarker());
    }
    case Floating:
        return m_sizeInBytes == other.m_sizeInBytes && storedDouble() == other.storedDouble();
    default:
        return false;
    }
}

// An enumerator is a String that also carries its number in m_bits. It prints as its name, while a
// nonzero m_numberSize lets evaluateNumber() turn it into an Integer of that size. A numberSize of
// 0 is taken as 4.
ExpressionType ExpressionType::enumerator(const QString &name, long long value, unsigned numberSize)
{
    ExpressionType e(name, 1024);
    e.m_bits = static_cast<uint64_t>(value);
    e.m_numberSize = int(numberSize ? numberSize : 4);
    return e;
}

void ExpressionType::evaluateNumber()
{
    // Markers are resolved first, since the object's value may itself be an enumerator that the
    // next step must turn into a number.
    evaluate();
    if (m_type == String && m_numberSize) {
        m_type = Integer;
        m_sizeInBytes = m_numberSize;
        m_sizeInBits = 0;
        m_numberSize = 0;
        m_string.clear();
    }
}

void ExpressionType::evaluate()
{
    if (m_type != Marker)
        return;
    MarkerType *marker = getMarker();
    // A marker value without a marker becomes the default value, so later operators see no marker
    // type.
    if (!marker) {
        *this = ExpressionType();
        return;
    }
    // The result is held in a local until it is complete; only then does the assignment release
    // the holder through which the marker was reached.
    ExpressionType value = marker->getValue();
    *this = std::move(value);
}

QString ExpressionType::toStr(int radix, bool asUnsigned, bool asCharacter,
                              const char *floatFormat) const
{
    switch (m_type) {
    case Boolean:
        return QString::fromLatin1(getBoolean() ? "true" : "false");
    case String:
        return m_string;
    case Marker: {
        MarkerType *marker = getMarker();
        return marker ? marker->getValueAsString() : QString();
    }
    case Integer:
    case UInteger:
    case Floating:
        break;
    default:
        return QString();
    }

    if (asCharacter) {
        const unsigned code = static_cast<unsigned>(m_bits & 0xFFFF);
        if (code >= 32 && code <= 126)
            return QString(QChar(char16_t(code)));
        // Four hex digits always suffice for 16 bits, so the text takes 6 characters and the
        // terminator, which fits in 8.
        char text[8];
        std::snprintf(text, sizeof text, "\\u%04x", code);
        return QString::fromLatin1(text);
    }
    if (m_type == Integer && radix == 10 && !asUnsigned)
        return QString::fromLatin1(toStringFromint64(getInteger(), 10));
    if (m_type == Floating && radix == 10)
        return QString::fromLatin1(toStringFromDouble(storedDouble(), floatFormat ? floatFormat : "%g"));

    // Reached by unsigned output and by every radix other than 10. Negative integers show as two's
    // complement at their byte size, and floats as their bit pattern.
    QString digits = QString::fromLatin1(toStringFromuint64(getUInteger(), radix));
    // Brings the digits to exactly count places, padding with zeros or dropping high digits. The
    // cut matters for bit fields: a 3-bit field holding -1 in a 4-byte int has 32 one bits, of
    // which binary output keeps 111. A count of 0 or less changes nothing.
    auto fit = [&digits](int count) {
        if (count <= 0)
            return;
        if (digits.size() < count)
            digits.prepend(QString(count - digits.size(), QLatin1Char('0')));
        else if (digits.size() > count)
            digits = digits.right(count);
    };
    switch (radix) {
    case 16:
        // The bit count is rounded up to whole hex digits: a 5-bit field gets (5 + 3) / 4 = 2.
        // Without a bit size, each byte gets two digits.
        fit(m_sizeInBits != 0 ? (m_sizeInBits + 3) / 4 : 2 * m_sizeInBytes);
        return QLatin1String("0x") + digits;
    case 2:
        fit(m_sizeInBits != 0 ? m_sizeInBits : 8 * m_sizeInBytes);
        return QLatin1String("0b") + digits;
    case 8: {
        int width = 0;
        // These widths only pad and never cut: 8 in one byte becomes 010 and, with the prefix,
        // 0010, while 0xFFFF keeps all six digits of 177777.
        switch (m_sizeInBytes) {
        case 1: width = 3; break;
        case 2: width = 5; break;
        case 4: width = 11; break;
        case 8: width = 21; break;
        default: break;
        }
        if (digits.size() < width)
            digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
        return QLatin1String("0") + digits;
    }
    default:
        return digits;
    }
}

const char *ExpressionType::TypeToString(bool byteName) const
{
    switch (m_type) {
    case Boolean:
        return "boolean";
    case Integer:
        switch (m_sizeInBytes) {
        case 1: return byteName ? "byte" : "char";
        case 2: return "short";
        case 4: return "int";
        case 8: return "long long";
        default: return "unknown";
        }
    case UInteger:
        switch (m_sizeInBytes) {
        case 1: return "unsigned char";
        case 2: return "unsigned short";
        case 4: return "unsigned int";
        case 8: return "unsigned long long";
        default: return "unknown";
        }
    case String:
        return "string";
    case Marker:
        return "marker";
    case Floating:
        return m_sizeInBytes == 4 ? "float" : "double";
    default:
        return "unknown";
    }
}

ExpressionType ExpressionType::operator-()
{
    evaluateNumber();
    switch (m_type) {
    case Boolean:
        return ExpressionType(getBoolean() ? -1LL : 0LL, 0u);
    case Integer:
        // Subtracting as unsigned wraps, so negating the smallest long long is defined and gives
        // the same value again.
        return ExpressionType(static_cast<long long>(uint64_t(0) - m_bits), unsigned(m_sizeInBytes));
    case UInteger:
        return ExpressionType(static_cast<unsigned long long>(uint64_t(0) - m_bits),
                              unsigned(m_sizeInBytes));
    case Floating: {
        ExpressionType r(*this);
        // Flipping the sign bit also turns 0.0 into -0.0, which 0 - x would not do.
        r.m_bits ^= uint64_t(1) << 63;
        r.m_sizeInBits = 0;
        return r;
    }
    default:
        fail(unaryMessage);
    }
}

ExpressionType ExpressionType::operator~()
{
    evaluateNumber();
    switch (m_type) {
    case Integer:
        // All 64 bits are inverted and the getters cut on reading: ~0 at 4 unsigned bytes reads as
        // 4294967295.
        return ExpressionType(static_cast<long long>(~m_bits), unsigned(m_sizeInBytes));
    case UInteger:
        return ExpressionType(static_cast<unsigned long long>(~m_bits), unsigned(m_sizeInBytes));
    default:
        fail(unaryMessage);
    }
}

ExpressionType ExpressionType::operator!()
{
    evaluateNumber();
    switch (m_type) {
    case Boolean:
        // The logical negation of the truth byte; for the usual 0 and 1 this is the byte
        // XOR 1, and a relabelled byte such as 2 (true) gives false rather than a true 3.
        return ExpressionType(truthByte() == 0);
    case Integer:
    case UInteger:
        return ExpressionType(m_bits == 0);
    case Floating:
        return ExpressionType(storedDouble() == 0.0);
    default:
        fail(unaryMessage);
    }
}

// C's integer promotions. Afterwards an integer is 4 or 8 bytes and its payload is the value
// extended to 64 bits, which usualConversions() depends on. Floating values, strings and None pass
// unchanged.
void ExpressionType::promote()
{
    evaluateNumber();
    switch (m_type) {
    case Boolean:
        *this = ExpressionType(getBoolean() ? 1LL : 0LL, 4u);
        return;
    case Integer:
    case UInteger:
        break;
    default:
        return;
    }
    if (m_sizeInBytes == 1 || m_sizeInBytes == 2) {
        // The unsigned reading matters here: an unsigned short 65535 must become the int 65535,
        // not -1. Every 1- or 2-byte value fits a signed 4-byte int, so the result is always
        // signed.
        const long long v = m_type == Integer ? getInteger() : static_cast<long long>(getUInteger());
        *this = ExpressionType(v, 4u);
        return;
    }
    // Any size other than 4, including 0 for an unspecified one, is treated as 8.
    const int size = m_sizeInBytes == 4 ? 4 : 8;
    m_bits = m_type == Integer ? static_cast<uint64_t>(getInteger()) : getUInteger();
    m_sizeInBytes = size;
}

// Changes both operands in place so that the plain operators, which follow the left operand, give
// C's result. If one is a pointer, both are left alone.
void ExpressionType::usualConversions(ExpressionType &left, ExpressionType &right, Conversion kind)
{
    // Must come before promote(), which replaces markers by their values; the stride that
    // arithmetic() needs for moving by whole objects would then be lost.
    for (const ExpressionType *v : {&left, &right}) {
        MarkerType *m = v->getMarker();
        if (m && m->pointerStride() != 0)
            return;
    }
    left.promote();
    right.promote();
    const auto integer = [](const ExpressionType &v) { return v.m_type == Integer || v.m_type == UInteger; };
    if (kind == Conversion::Shift) {
        // shift() accepts only an Integer count, so an unsigned 3 is rebuilt as a signed 3. The
        // left operand keeps its promoted type, because in C the count's type does not affect the
        // result.
        if (right.m_type == UInteger) {
            const uint64_t count = right.getUInteger();
            right = ExpressionType(static_cast<long long>(std::min<uint64_t>(count, uint64_t(std::numeric_limits<int64_t>::max()))), 4u);
        }
        return;
    }
    if (integer(left) && integer(right)) {
        // Promoted integers are 4 or 8 bytes. A larger signed type holds every value of a
        // smaller unsigned one; of one size the unsigned type wins.
        const int size = std::max(left.m_sizeInBytes, right.m_sizeInBytes);
        const ExpressionType &larger = left.m_sizeInBytes >= right.m_sizeInBytes ? left : right;
        // Worked out before the loop below, which overwrites both operands. For int -1 and
        // unsigned 1 the sizes match and unsigned wins, so -1 becomes 4294967295. For long long
        // and unsigned int the larger, signed type wins and the unsigned value is kept.
        const bool isUnsigned = left.m_sizeInBytes == right.m_sizeInBytes
                                    ? left.m_type == UInteger || right.m_type == UInteger
                                    : larger.m_type == UInteger;
        for (ExpressionType *v : {&left, &right}) {
            // The payloads hold the values at their sizes, extended to 64 bits: converting is
            // relabelling, and cutting to 4 bytes for a result of 4.
            const uint64_t bits = size == 4 ? v->m_bits & 0xFFFFFFFFu : v->m_bits;
            *v = isUnsigned ? ExpressionType(static_cast<unsigned long long>(bits), unsigned(size))
                            : ExpressionType(static_cast<long long>(size == 4 ? uint64_t(int64_t(int32_t(bits))) : bits),
                                             unsigned(size));
        }
        return;
    }
    auto arithmetic = [](const ExpressionType &v) { return v.isNumberType() || v.m_type == Boolean; };
    if (!arithmetic(left) || !arithmetic(right))
        return;
    const bool leftFloating = left.m_type == Floating, rightFloating = right.m_type == Floating;
    if (!leftFloating && !rightFloating)
        return;
    // The widest floating operand sets the size: float with double gives double, int with float
    // gives float. Rounding through float below then loses what C would lose, so 16777217 becomes
    // 16777216.
    const int size = std::max(leftFloating ? left.m_sizeInBytes : 0, rightFloating ? right.m_sizeInBytes : 0);
    for (ExpressionType *v : {&left, &right})
        if (v->m_type != Floating || v->m_sizeInBytes != size)
            *v = ExpressionType(size == 4 ? double(float(v->getFloating())) : v->getFloating(), unsigned(size));
}

// Shifts by counts that shift() would wrap at 64. It expects operands already converted with
// Conversion::Shift; an unsigned count falls through to shift(), which rejects it.
ExpressionType ExpressionType::shiftAsC(bool leftShift, ExpressionType &left, ExpressionType &right)
{
    left.evaluateNumber();
    right.evaluateNumber();
    if (right.m_type == Integer && (left.m_type == Integer || left.m_type == UInteger)) {
        const long long count = right.getInteger();
        // Out of range means below 0 or at least the left operand's width in bits. All bits are
        // then shifted out: 1 << 32 on a 4-byte int gives 0, and -8 >> 40 gives -1, since only
        // copies of the sign remain.
        if (count < 0 || count >= 8LL * left.m_sizeInBytes) {
            const bool negative = !leftShift && left.m_type == Integer && left.getInteger() < 0;
            if (left.m_type == Integer)
                return ExpressionType(negative ? -1LL : 0LL, unsigned(left.m_sizeInBytes));
            return ExpressionType(0ULL, unsigned(left.m_sizeInBytes));
        }
    }
    return left.shift(leftShift, right);
}

// arithmetic() calls this only for a marker with a nonzero pointerStride(), passing a distance in
// bytes. A marker class that reports a stride must override it, or pointer plus integer yields
// only the default value.
ExpressionType MarkerType::pointerMoved(long long)
{
    return ExpressionType();
}

unsigned long long MarkerType::pointerAddress()
{
    return getValue().getUInteger();
}

// The left operand fixes the result's type and size, and the right one is read to match: an
// unsigned 1-byte 200 plus an int 100 stores 300 at size 1, which reads as 44. Pointer cases are
// settled before evaluation, and a left marker is replaced in place by its value.
ExpressionType ExpressionType::arithmetic(Arith op, ExpressionType &right)
{
    // Pointer arithmetic: a pointer plus or minus an integer moves by whole objects, and the
    // difference of two pointers to one type counts objects.
    if (op == Arith::Add || op == Arith::Sub) {
        MarkerType *l = getMarker();
        MarkerType *r = right.getMarker();
        const unsigned leftStride = l ? l->pointerStride() : 0;
        const unsigned rightStride = r ? r->pointerStride() : 0;
        // Takes its argument by value, so evaluating the count leaves the caller's operand as it
        // was.
        auto count = [](ExpressionType v) {
            v.evaluateNumber();
            if (v.m_type != Integer && v.m_type != UInteger && v.m_type != Boolean)
                fail("invalid operands to pointer arithmetic");
            return v.m_type == Boolean ? (v.truthByte() ? 1LL : 0LL) : v.getInteger();
        };
        if (leftStride && rightStride && op == Arith::Sub) {
            if (leftStride != rightStride)
                fail("pointers to different types cannot be subtracted");
            // The unsigned difference is reread as signed, so the order of the pointers shows in
            // the sign: 0x1010 - 0x1000 with stride 4 is 16 / 4 = 4, and the reverse gives -4.
            const long long bytes = static_cast<long long>(l->pointerAddress() - r->pointerAddress());
            return ExpressionType(bytes / static_cast<long long>(leftStride), 4u);
        }
        if (leftStride && !rightStride) {
            const long long n = count(right);
            return l->pointerMoved((op == Arith::Add ? n : -n) * static_cast<long long>(leftStride));
        }
        // An integer on the left works only for addition, as in C; integer minus pointer goes on
        // to the plain rules below.
        if (rightStride && !leftStride && op == Arith::Add)
            return r->pointerMoved(count(*this) * static_cast<long long>(rightStride));
    }
    evaluateNumber();
    right.evaluateNumber();

    if (op == Arith::Div) {
        switch (right.m_type) {
        case Boolean:
            if (right.truthByte() == 0)
                fail("divide by zero");
            break;
        case Integer:
        case UInteger:
            if (right.m_bits == 0)
                fail("divide by zero");
            break;
        case Floating:
            // A floating division by zero gives an infinity or a NaN, as in C; an integer left
            // operand divides by the divisor's integer part.
            if (m_type != Floating && right.getInteger() == 0)
                fail("divide by zero");
            break;
        default:
            fail(binaryMessage);
        }
    }

    switch (m_type) {
    case Boolean: {
        // Results are computed on whole bytes and collapsed to a bool, so true + true is 2 and
        // stays true instead of wrapping to false.
        const unsigned l = truthByte();
        const unsigned r = right.truthByte();
        if ((op == Arith::Div || op == Arith::Mod) && r == 0)
            fail("divide by zero");
        switch (op) {
        case Arith::Add: return ExpressionType(l + r != 0);
        case Arith::Sub: return ExpressionType(l != r);
        case Arith::Mul: return ExpressionType(l * r != 0);
        case Arith::Div: return ExpressionType(l / r != 0);
        case Arith::Mod: return ExpressionType(l % r != 0);
        case Arith::And: return ExpressionType((l & r) != 0);
        case Arith::Or: return ExpressionType((l | r) != 0);
        case Arith::Xor: return ExpressionType(l != r);
        case Arith::LogAnd: return ExpressionType(l != 0 && r != 0);
        case Arith::LogOr: return ExpressionType(l != 0 || r != 0);
        }
        break;
    }
    case Integer:
    case UInteger: {
        const bool isSigned = m_type == Integer;
        const uint64_t l = m_bits;
        // The right operand is narrowed at its own size but read with the left's signedness: for
        // an unsigned left operand, a 4-byte -1 counts as 4294967295.
        const uint64_t r = isSigned ? static_cast<uint64_t>(right.getInteger()) : right.getUInteger();
        // Needed besides the earlier check: that one covers only division and looks at the whole
        // payload, while a payload of 0x100 at size 1 is narrowed to 0 here.
        if ((op == Arith::Div || op == Arith::Mod) && r == 0)
            fail("divide by zero");
        uint64_t result = 0;
        // Working on uint64_t makes overflow wrap instead of being undefined; signed and unsigned
        // operands differ only in division and remainder.
        switch (op) {
        case Arith::Add: result = l + r; break;
        case Arith::Sub: result = l - r; break;
        case Arith::Mul: result = l * r; break;
        case Arith::Div:
            if (!isSigned) {
                result = l / r;
            } else if (r == ~uint64_t(0)) {
                // x / -1 is the negation; it wraps for INT64_MIN instead of trapping.
                result = uint64_t(0) - l;
            } else {
                result = static_cast<uint64_t>(static_cast<int64_t>(l) / static_cast<int64_t>(r));
            }
            break;
        // A signed remainder by -1 is always 0. It is answered directly because INT64_MIN % -1 is
        // undefined and can trap like the division.
        case Arith::Mod:
            if (!isSigned)
                result = l % r;
            else if (r == ~uint64_t(0))
                result = 0;
            else
                result = static_cast<uint64_t>(static_cast<int64_t>(l) % static_cast<int64_t>(r));
            break;
        case Arith::And: result = l & r; break;
        case Arith::Or: result = l | r; break;
        case Arith::Xor: result = l ^ r; break;
        case Arith::LogAnd: result = (l != 0 && r != 0) ? 1 : 0; break;
        case Arith::LogOr: result = (l != 0 || r != 0) ? 1 : 0; break;
        }
        if (isSigned)
            return ExpressionType(static_cast<long long>(result), unsigned(m_sizeInBytes));
        return ExpressionType(static_cast<unsigned long long>(result), unsigned(m_sizeInBytes));
    }
    case Floating: {
        const double l = storedDouble();
        const double r = right.getFloating();
        // Only the four basic operations exist for floating values; remainder, bitwise and logical
        // ones leave the switch and throw. The sum is computed as a double even when the size is
        // 4.
        switch (op) {
        case Arith::Add: return ExpressionType(l + r, unsigned(m_sizeInBytes));
        case Arith::Sub: return ExpressionType(l - r, unsigned(m_sizeInBytes));
        case Arith::Mul: return ExpressionType(l * r, unsigned(m_sizeInBytes));
        case Arith::Div: return ExpressionType(l / r, unsigned(m_sizeInBytes));
        default: break;
        }
        break;
    }
    default:
        break;
    }
    fail(binaryMessage);
}

// Both sides become plain values first, so an enumerator is compared by its number and not by its
// name.
ExpressionType ExpressionType::compare(Cmp op, ExpressionType &right)
{
    evaluateNumber();
    right.evaluateNumber();
    auto decide = [op](auto l, auto r) {
        switch (op) {
        case Cmp::Eq: return l == r;
        case Cmp::Ne: return l != r;
        case Cmp::Lt: return l < r;
        case Cmp::Gt: return l > r;
        case Cmp::Le: return l <= r;
        case Cmp::Ge: return l >= r;
        }
        return false;
    };
    // A floating operand makes the comparison a floating one (C's usual conversions).
    if ((m_type == Floating || right.m_type == Floating) && (isNumberType() || m_type == Boolean)
        && (right.isNumberType() || right.m_type == Boolean))
        return ExpressionType(decide(getFloating(), right.getFloating()));
    // With no floating operand the left side decides the signedness: a 4-byte -1 < 1u compares -1
    // with 1 and is true, and 1u < -1 compares 1 with 4294967295 and is also true.
    switch (m_type) {
    case Boolean:
        return ExpressionType(decide(truthByte(), right.truthByte()));
    case Integer:
        return ExpressionType(decide(static_cast<int64_t>(m_bits), static_cast<int64_t>(right.getInteger())));
    case UInteger:
        return ExpressionType(decide(m_bits, static_cast<uint64_t>(right.getUInteger())));
    case String: {
        // A right operand that is not a string has a null text. A null text equals only a
        // null text, never an empty one, so "" == 0 is false.
        const QString other = right.m_type == String ? right.m_string : QString();
        if (op == Cmp::Eq || op == Cmp::Ne) {
            const bool equal = m_string.isNull() == other.isNull() && m_string == other;
            return ExpressionType(op == Cmp::Eq ? equal : !equal);
        }
        // QString orders by character code and case counts, so "B" sorts before "a".
        return ExpressionType(decide(m_string, other));
    }
    default:
        fail(comparisonMessage);
    }
}

ExpressionType ExpressionType::shift(bool leftShift, ExpressionType &right)
{
    evaluateNumber();
    right.evaluateNumber();
    if (right.m_type != Integer)
        fail("integer shift value expected");
    if (m_type != Integer && m_type != UInteger)
        fail("can only shift numeric values");
    // The mask keeps the C++ shift defined for every count, but it wraps: 64 shifts by 0 and -1
    // shifts by 63. shiftAsC() handles such counts before they get here.
    const unsigned count = static_cast<unsigned>(right.getInteger()) & 63;
    uint64_t result;
    if (leftShift)
        result = m_bits << count;
    else if (m_type == Integer)
        result = static_cast<uint64_t>(static_cast<int64_t>(m_bits) >> count);
    else
        result = m_bits >> count;
    if (m_type == Integer)
        return ExpressionType(static_cast<long long>(result), unsigned(m_sizeInBytes));
    return ExpressionType(static_cast<unsigned long long>(result), unsigned(m_sizeInBytes));
}

// In all these operators the right operand is a copy, so evaluating it leaves the caller's value
// alone, while a left operand that is a marker or enumerator is itself turned into its value.
ExpressionType ExpressionType::operator+(ExpressionType right) { return arithmetic(Arith::Add, right); }
ExpressionType ExpressionType::operator-(ExpressionType right) { return arithmetic(Arith::Sub, right); }
ExpressionType ExpressionType::operator*(ExpressionType right) { return arithmetic(Arith::Mul, right); }
ExpressionType ExpressionType::operator/(ExpressionType right) { return arithmetic(Arith::Div, right); }
ExpressionType ExpressionType::operator%(ExpressionType right) { return arithmetic(Arith::Mod, right); }
ExpressionType ExpressionType::operator&(ExpressionType right) { return arithmetic(Arith::And, right); }
ExpressionType ExpressionType::operator|(ExpressionType right) { return arithmetic(Arith::Or, right); }
ExpressionType ExpressionType::operator^(ExpressionType right) { return arithmetic(Arith::Xor, right); }
// An overloaded && or || does not short-circuit: both operands exist before the call, so skipping
// the right side is up to the caller. The result keeps the left operand's type: the integers 5 &&
// 3 give an Integer 1, not a Boolean.
ExpressionType ExpressionType::operator&&(ExpressionType right) { return arithmetic(Arith::LogAnd, right); }
ExpressionType ExpressionType::operator||(ExpressionType right) { return arithmetic(Arith::LogOr, right); }
ExpressionType ExpressionType::operator==(ExpressionType right) { return compare(Cmp::Eq, right); }
ExpressionType ExpressionType::operator!=(ExpressionType right) { return compare(Cmp::Ne, right); }
ExpressionType ExpressionType::operator<(ExpressionType right) { return compare(Cmp::Lt, right); }
ExpressionType ExpressionType::operator>(ExpressionType right) { return compare(Cmp::Gt, right); }
ExpressionType ExpressionType::operator<=(ExpressionType right) { return compare(Cmp::Le, right); }
ExpressionType ExpressionType::operator>=(ExpressionType right) { return compare(Cmp::Ge, right); }
ExpressionType ExpressionType::operator<<(ExpressionType right) { return shift(true, right); }
ExpressionType ExpressionType::operator>>(ExpressionType right) { return shift(false, right); }
