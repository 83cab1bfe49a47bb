// The tagged Forth cell: every value on the stacks, in the data areas and in compiled literals.
#pragma once

#include <QString>

#include <cstdint>
#include <new>
#include <utility>

class pcode;
class PMemory;

// The stored tags; 5 is not used.
enum class XKind : std::uint8_t { none = 0, data_addr = 1, code_addr = 2, lit = 3, flt = 4, str = 6 };

// A cell knows what it holds. Addresses are symbolic (a data area and a cell index), so they
// combine with integers only in the ways the operators below allow; everything else raises a
// ForthException (-24 or -9). Integer arithmetic is 64-bit and wraps; index arithmetic on
// addresses is 32-bit.
class X
{
public:
    X() : value(0) {}
    X(int v) : value(v), kind(XKind::lit) {}
    X(long v) : value(v), kind(XKind::lit) {}
    X(long long v) : value(v), kind(XKind::lit) {}
    X(double v) : fval(v), kind(XKind::flt) {}
    X(const QString &s) : value(0), kind(XKind::str), m_text(new XText(s)) {}
    X(unsigned index, PMemory *area) : seg(area), value(std::int64_t(index)), kind(XKind::data_addr) {}

    // A code address (execution token) of a word.
    static X codeAddress(pcode *word)
    {
        X x;
        x.code = word;
        x.kind = XKind::code_addr;
        return x;
    }

    std::int64_t lit() const      // -24 "unrelocated literal required"
    {
        if (kind != XKind::lit)
            notLiteral();
        return value;
    }
    double flt() const;           // -24 "float required"
    QString str() const;          // -24 "string required"
    pcode *getCFA() const;        // -9 "not a code address"
    PMemory *data_segment() const; // -9 "not a data address"
    X fetch() const;              // -9; outside the allotted region -9 with its own message
    void store(X x) const;

    bool is_data_addr() const { return kind == XKind::data_addr; }
    bool is_code_addr() const { return kind == XKind::code_addr; }
    bool is_lit() const { return kind == XKind::lit; }
    bool is_flt() const { return kind == XKind::flt; }
    bool is_str() const { return kind == XKind::str; }

    // The cell index of a data address.
    std::uint32_t index() const { return std::uint32_t(value); }

    // Makes this cell the integer v.
    void setInteger(std::int64_t v)
    {
        release();
        m_text = nullptr;
        kind = XKind::lit;
        value = v;
    }

    // Drops this cell's share of a text: the state of a cell whose content was moved out.
    void forget()
    {
        release();
        m_text = nullptr;
    }
    // Exchanges two cells whatever they hold (no share changes hands).
    void swap(X &o) noexcept
    {
        std::swap(seg, o.seg);
        std::swap(value, o.value);
        std::swap(kind, o.kind);
        std::swap(m_text, o.m_text);
    }

    // The text of a string cell; empty for a cell whose string was moved out.
    const QString &text() const { return m_text ? m_text->text : emptyText(); }

    // Only string cells hold a share of a text, so that copying and dropping any other cell
    // never touches one.
    X(const X &o) : seg(o.seg), value(o.value), kind(o.kind), m_text(o.m_text)
    {
        if (m_text)
            ++m_text->shares;
    }
    X(X &&o) noexcept : seg(o.seg), value(o.value), kind(o.kind), m_text(o.m_text) { o.m_text = nullptr; }
    ~X() { release(); }
    X &operator=(const X &o)
    {
        if (o.m_text)
            ++o.m_text->shares;
        release();
        seg = o.seg;
        value = o.value;
        kind = o.kind;
        m_text = o.m_text;
        return *this;
    }
    X &operator=(X &&o) noexcept
    {
        if (this == &o)
            return *this;
        release();
        seg = o.seg;
        value = o.value;
        kind = o.kind;
        m_text = o.m_text;
        o.m_text = nullptr;
        return *this;
    }

    // The operators take their right operand by reference; integers take the inline path.
    X operator+(const X &b) const
    {
        if (kind == XKind::lit && b.kind == XKind::lit)
            return X((long long)(std::int64_t)(std::uint64_t(value) + std::uint64_t(b.value)));
        return addOther(b);
    }
    X operator-(const X &b) const
    {
        if (kind == XKind::lit && b.kind == XKind::lit)
            return X((long long)(std::int64_t)(std::uint64_t(value) - std::uint64_t(b.value)));
        return subtractOther(b);
    }
    X operator*(const X &b) const;
    X operator/(const X &b) const;
    X operator%(const X &b) const;
    X operator&(const X &b) const;
    X operator|(const X &b) const;
    X operator^(const X &b) const;
    bool operator==(const X &b) const
    {
        if (kind == XKind::lit && b.kind == XKind::lit)
            return value == b.value;
        return equalOther(b);
    }
    bool operator!=(const X &b) const { return !(*this == b); }
    bool operator<(const X &b) const
    {
        if (kind == XKind::lit && b.kind == XKind::lit)
            return value < b.value;
        return lessOther(b);
    }
    bool operator>(const X &b) const
    {
        if (kind == XKind::lit && b.kind == XKind::lit)
            return value > b.value;
        return b.lessOther(*this);
    }
    bool operator<=(const X &b) const { return !(*this > b); }
    bool operator>=(const X &b) const { return !(*this < b); }

    // The fields. A data address uses seg and value (the index), a code address code, an
    // integer value, a float fval, a string text(); seg and code share their place, and so do
    // value and fval.
    union {
        PMemory *seg;
        pcode *code = nullptr;
    };
    union {
        std::int64_t value;
        double fval;
    };
    XKind kind = XKind::none;

private:
    // The text of string cells, shared by the copies of a cell. A Forth context and all its
    // cells live on one thread (the engine starts no thread and takes no lock), so the share
    // count is a plain integer: an atomic one cost a locked instruction per copy and drop.
    struct XText {
        explicit XText(const QString &s) : text(s) {}
        QString text;
        int shares = 1;
    };

    void release()
    {
        if (m_text && --m_text->shares == 0)
            delete m_text;
    }
    static const QString &emptyText();

    XText *m_text = nullptr; // a share, in string cells only (null after a move)

    [[noreturn]] static void notLiteral();
    X addOther(const X &b) const;
    X subtractOther(const X &b) const;
    bool equalOther(const X &b) const;
    bool lessOther(const X &b) const;
    X bitwise(const X &b, int op) const;
};

// The printable text of a cell: a string's text, a float as "%g", a data address as
// "#<DATA-ADDRESS NAME+index>", a code address as "#<CODE-ADDRESS NAME>", an integer (or an
// empty cell) in decimal.
QString dot(const X &x);
