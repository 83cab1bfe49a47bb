// Interned strings: equal byte sequences map to one record that lives for the whole run, so
// interned strings compare by pointer. One thread only: the table is not locked.
#pragma once

#include <ostream>
#include <string>

class HString
{
public:
    // How a text is prepared before interning. The low four bits choose the case (0 upper,
    // 1 lower, other values unchanged); exactly Verbatim takes the bytes unchanged with the
    // length given (zero bytes allowed). The slash bits rewrite the copy's separators.
    enum Modifier : int {
        Upper = 0x00,
        Lower = 0x01,
        Verbatim = 0x02,
        ForwardSlashes = 0x10,
        BackSlashes = 0x20,
    };

    static HString *intern(const char *text, int length, int modifier);
    static HString *intern(const char *text, int modifier);
    static HString *intern(const std::string &text, int modifier);
    // The decimal text of the value, interned verbatim.
    static HString *intern(long value);
    // The bytes that parsehex finds in the record's hex text, interned verbatim.
    static HString *dehex(const HString *hexText, const char *unused = nullptr);

    const char *text() const { return m_text; }
    int length() const { return m_length; }
    int hash() const { return m_hash; }

private:
    HString(int hash, const char *text, int length, HString *next)
        : m_hash(hash), m_text(text), m_length(length), m_next(next) {}

    int m_hash;
    const char *m_text;  // followed by a zero byte
    int m_length;        // the zero byte not counted
    HString *m_next;     // the next record of the same bucket
};

std::ostream &operator<<(std::ostream &out, const HString *string);
