// The typed value that expressions evaluate to, with the operators of the expression language.
#pragma once

#include "expr/ParserException.h"

#include <QString>

#include <cstdint>

class ExpressionType;

// A debugged object (variable, register, memory location) that a marker value refers to. The
// object's lifetime belongs to whoever created it: values never destroy it.
class MarkerType
{
public:
    virtual QString getValueAsString() = 0;
    virtual ExpressionType getValue() = 0;
    virtual bool equiv(const MarkerType *other) const = 0;
    virtual bool lt(const MarkerType *other) const = 0;
    virtual void setValue(const QString &text) = 0;
    // Pointer arithmetic (C's): the size of the object a pointer marker points at; 0 for a
    // marker that is no pointer, whose value then takes part as a number.
    virtual unsigned pointerStride() { return 0; }
    // The pointer moved by `bytes`, as a marker of the same pointer type (only called when
    // pointerStride() is not 0).
    virtual ExpressionType pointerMoved(long long bytes);
    // The address a pointer marker holds (an array's own address, for an array that takes part
    // as a pointer to its first element); only called when pointerStride() is not 0.
    virtual unsigned long long pointerAddress();
    virtual ~MarkerType() = default;
};

// Shared by every copy of one marker value; freed with the last copy.
struct MarkerHolder
{
    int refCount;
    MarkerType *marker;
};

// A boolean, signed or unsigned integer, floating number, text or marker value.
//
// The left operand of a binary operator decides the kind and size of the result and the right
// operand is read in the left operand's kind. Integer payloads keep all 64 bits; the size is
// applied when the value is read. Integer arithmetic wraps modulo 2^64 (no undefined
// behaviour); INT64_MIN / -1 gives INT64_MIN and INT64_MIN % -1 gives 0. Operators report
// failures by throwing ParserException.
class ExpressionType
{
public:
    enum Type : int { Boolean = 0, Integer = 1, UInteger = 2, String = 3, Marker = 4, Floating = 5, None = 6 };

    ExpressionType();
    explicit ExpressionType(bool b);
    ExpressionType(long long v, unsigned sizeInBytes, unsigned sizeInBits = 0);
    ExpressionType(unsigned long long v, unsigned sizeInBytes, unsigned sizeInBits = 0);
    ExpressionType(double d, unsigned sizeInBytes);
    ExpressionType(const QString &s, int sizeInBytes);
    // An enumerator: shown by its name, a signed integer of numberSize bytes in arithmetic,
    // comparisons, conditions and indexes (evaluateNumber).
    static ExpressionType enumerator(const QString &name, long long value, unsigned numberSize);
    // At most n characters of text up to its first NUL, each taken as one 8-bit character.
    ExpressionType(const char *text, int n);
    ExpressionType(MarkerType *marker);
    // The value typed by the user for an object of the prototype's kind. For a marker
    // prototype this writes the text to the object (MarkerType::setValue).
    ExpressionType(const ExpressionType &prototype, const QString &text, int unused);
    ExpressionType(const ExpressionType &other);
    ExpressionType(ExpressionType &&other) noexcept;
    ExpressionType &operator=(const ExpressionType &other);
    ExpressionType &operator=(ExpressionType &&other) noexcept;
    ~ExpressionType();

    Type getType() const { return m_type; }
    MarkerType *getMarker() const;
    bool getBoolean() const { return (m_bits & 0xFF) != 0; }
    long long getInteger() const;
    unsigned long long getUInteger() const;
    double getFloating() const;
    QString getString() const { return m_string; }
    int getSizeInBytes() const { return m_sizeInBytes; }
    int getSizeInBits() const { return m_sizeInBits; }
    void setSizeInBytes(int size) { m_sizeInBytes = size; }
    // Relabels the kind; an integer or boolean of 4 bytes made Floating has its low 32 bits
    // read as an IEEE single.
    void setType(Type t);
    bool isNumberType() const;
    bool equiv(const ExpressionType &other) const;
    // Replaces a marker value by its object's current value.
    void evaluate();
    // evaluate, then an enumerator becomes its number.
    void evaluateNumber();

    // Display text in radix 2 to 36, or the character of the low 16 bits with asCharacter.
    QString toStr(int radix, bool asUnsigned, bool asCharacter, const char *floatFormat) const;
    const char *TypeToString(bool byteName) const;

    ExpressionType operator-();
    ExpressionType operator~();
    ExpressionType operator!();
    ExpressionType operator+(ExpressionType right);
    ExpressionType operator-(ExpressionType right);
    ExpressionType operator*(ExpressionType right);
    ExpressionType operator/(ExpressionType right);
    ExpressionType operator%(ExpressionType right);
    ExpressionType operator&(ExpressionType right);
    ExpressionType operator|(ExpressionType right);
    ExpressionType operator^(ExpressionType right);
    ExpressionType operator&&(ExpressionType right);
    ExpressionType operator||(ExpressionType right);
    ExpressionType operator==(ExpressionType right);
    ExpressionType operator!=(ExpressionType right);
    ExpressionType operator<(ExpressionType right);
    ExpressionType operator>(ExpressionType right);
    ExpressionType operator<=(ExpressionType right);
    ExpressionType operator>=(ExpressionType right);
    ExpressionType operator<<(ExpressionType right);
    ExpressionType operator>>(ExpressionType right);

    // C's integer promotions, in place: an integer of 1 or 2 bytes and a boolean become a
    // signed int of 4 bytes, which holds every value of either; every integer is left with its
    // value at its size as its payload (sign- or zero-extended to 64 bits: a computed payload
    // may carry bits above its size), an integer of a size other than 1, 2 or 4 being one of 8
    // bytes. A marker is replaced by its value first; floating values and other kinds stay as
    // they are.
    void promote();
    // C's usual arithmetic conversions of a binary operator's operands, in place, before the
    // operator's own rules, on the ARM EABI (int and long 4 bytes, long long 8): both take the
    // integer promotions; then (but for shifts) an integer with a floating operand becomes a
    // floating value of that operand's size, and a float with a double a double; two integers
    // take their common type: the larger size, and of one size unsigned when either is (so
    // unsigned int with long long is long long, unsigned long with int unsigned long), each
    // value converted to it from its own type. A shift's count is an int of its value (an
    // unsigned count above the largest long long saturates). A pointer operand (a marker with
    // a stride) leaves both as they are, for pointer arithmetic.
    enum class Conversion { Arithmetic, Relation, Shift };
    static void usualConversions(ExpressionType &left, ExpressionType &right, Conversion kind);
    // C's shift of operands converted by usualConversions' Shift rule: the result has the
    // left operand's type; a count that is negative or not below the left operand's width in
    // bits gives 0, and -1 for a right shift of a negative value (what gdb gives where C leaves
    // the result undefined). The operators' errors otherwise.
    static ExpressionType shiftAsC(bool leftShift, ExpressionType &left, ExpressionType &right);

    // The raw 64-bit payload (the double's bit pattern for Floating, 0 for String/Marker/None).
    uint64_t rawBits() const { return m_bits; }

private:
    enum class Arith { Add, Sub, Mul, Div, Mod, And, Or, Xor, LogAnd, LogOr };
    enum class Cmp { Eq, Ne, Lt, Gt, Le, Ge };

    ExpressionType arithmetic(Arith op, ExpressionType &right);
    ExpressionType compare(Cmp op, ExpressionType &right);
    ExpressionType shift(bool left, ExpressionType &right);
    unsigned truthByte() const { return static_cast<unsigned>(m_bits & 0xFF); }
    double storedDouble() const;
    void release();

    Type m_type = None;
    uint64_t m_bits = 0;
    MarkerHolder *m_holder = nullptr;
    int m_sizeInBytes = 2;
    int m_sizeInBits = 0;
    int m_numberSize = 0; // of an enumerator's number in m_bits (a String); 0 for other strings
    QString m_string;
};
