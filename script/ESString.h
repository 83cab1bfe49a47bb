// Interned script strings and the process-wide pool that owns them.
#pragma once

#include <QString>

#include <cstdint>

// An interned string: names compare by identity. Created only by ESStringPool::intern and
// destroyed only by ESStringPool::clear.
class ESString
{
public:
    static constexpr std::uint32_t NotIndex = 0xFFFFFFFFu;

    std::int32_t index; // position in the pool's vector; never reused
    QString text;
    // The array index the text denotes (its canonical decimal form below 2^32 - 1), else
    // NotIndex: element names are told apart without parsing the text again.
    std::uint32_t elementIndex;
    // The indexed property table that last found this name, and the slot (checked before use):
    // a name used mostly on one large object skips the table's hash index.
    mutable const void *lastTable = nullptr;
    mutable int lastSlot = -1;

    // The array index of a text, or NotIndex.
    static std::uint32_t indexOf(const QString &text);

private:
    friend class ESStringPool;
    ESString(std::int32_t i, const QString &t) : index(i), text(t), elementIndex(indexOf(t)) {}
    ~ESString() = default;
};

// The pool is process-wide and only grows; every operation is static and safe from any thread
// (the window's scripts and a target worker's run at the same time). Only names (identifiers, property keys, literals) go through it; computed texts stay
// Text values of their context.
class ESStringPool
{
public:
    // The existing string with this text, or a new one with the next index.
    static ESString *intern(const QString &text);
    // The string with a handed-out index (not range-checked).
    static ESString *get(std::int32_t index);
    // Names of array indexes: "0" to "99" are prebuilt.
    static ESString *number(std::uint32_t n);
    static ESString *number(std::int32_t n);
    // The interned name of an array index when some code has interned it, else null (then no
    // property table can hold it); interns nothing.
    static ESString *existingNumber(std::uint32_t n);
    // The one-character string of an ASCII code unit (c < 128), interned on first use: the
    // results of charAt and fromCharCode that scripts make by the thousand share these.
    static ESString *character(char16_t c);
    // Number of strings handed out so far.
    static std::int32_t size();
    // Destroys every string; nothing may use the pool afterwards except intern.
    static void clear();

private:
    friend struct ESStringPoolState;
    static ESString *makeString(std::int32_t index, const QString &text);
    static void destroyString(ESString *s);
};

// "0" to "99", filled when the pool is first used (any ESStringPool call); null before.
extern ESString *g_numstr[100];

// Well-known names, interned by mkexec.
extern ESString *g_lengthString;
extern ESString *g_prototypeString;
extern ESString *g_nullString;
extern ESString *g_trueString;
extern ESString *g_falseString;
extern ESString *g_evalString;
extern ESString *g_argumentsString;
extern ESString *g_calleeString;
extern ESString *g_constructorString;
extern ESString *g_indexString;
