// The hot built-in words, defined here so that the run loop can run them inline (their op)
// as well as through execute; the word table registers them like every other primitive.
#pragma once

#include "forth/ForthElements.h"

namespace forthwords {

// Pushing a copy of the top has the effect of popping and pushing twice, failures included.
class PDup : public pcode
{
public:
    PDup() : pcode(FastOp::dup) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        if (s.depth() < 1)
            s.pop();
        s.push(X(s.pick(0)));
    }
};

class POver : public pcode
{
public:
    POver() : pcode(FastOp::over) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        if (s.depth() < 2)
            throw ForthException(-24);
        X x = s.pick(1);
        s.push(std::move(x));
    }
};

class PSwap : public pcode
{
public:
    PSwap() : pcode(FastOp::swap) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        if (X *p = s.topIntegers()) {
            std::swap(p[0].value, p[1].value);
            return;
        }
        X x2 = s.pop();
        X x1 = s.pop();
        s.push(std::move(x2));
        s.push(std::move(x1));
    }
};

class PNip : public pcode
{
public:
    PNip() : pcode(FastOp::nip) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        if (X *p = s.top(2)) {
            p[0] = std::move(p[1]);
            s.discard(1);
            return;
        }
        X x2 = s.pop();
        s.pop();
        s.push(std::move(x2));
    }
};

class PTwoDrop : public pcode
{
public:
    PTwoDrop() : pcode(FastOp::twoDrop) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        context->dataStack.pop();
        context->dataStack.pop();
    }
};

// Two integers on top take the fast path (the result replaces them); everything else goes
// through the cell operators with their kind rules.
class PPlus : public pcode
{
public:
    PPlus() : pcode(FastOp::plus) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        if (X *p = s.top(2)) {
            // Integers, and an address moved by an integer (32-bit index arithmetic), in place.
            if (p[0].kind == XKind::lit && p[1].kind == XKind::lit) {
                p[0].value = std::int64_t(std::uint64_t(p[0].value) + std::uint64_t(p[1].value));
                s.discard(1);
                return;
            }
            if (p[0].kind == XKind::data_addr && p[1].kind == XKind::lit) {
                p[0].value = std::int64_t(std::uint32_t(p[0].value) + std::uint32_t(p[1].value));
                s.discard(1);
                return;
            }
            if (p[0].kind == XKind::lit && p[1].kind == XKind::data_addr) {
                p[0].value = std::int64_t(std::uint32_t(p[1].value) + std::uint32_t(p[0].value));
                p[0].seg = p[1].seg;
                p[0].kind = XKind::data_addr;
                s.discard(1);
                return;
            }
        }
        X b = s.pop();
        X a = s.pop();
        s.push(a + b);
    }
};

class POnePlus : public pcode
{
public:
    POnePlus() : pcode(FastOp::onePlus) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        s.push(s.pop() + X(1));
    }
};

class POneMinus : public pcode
{
public:
    POneMinus() : pcode(FastOp::oneMinus) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        s.push(s.pop() - X(1));
    }
};

class PTwoStar : public pcode
{
public:
    PTwoStar() : pcode(FastOp::twoStar) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        s.push(X((long long)std::int64_t(std::uint64_t(s.pop().lit()) << 1)));
    }
};

// A binary word: two integers on top are replaced in place by integers(x, y); other kinds go
// through cells(a, b), the cell operators with their kind rules.
template<FastOp Op, std::int64_t (*integers)(std::int64_t, std::int64_t), X (*cells)(const X &, const X &)>
class PBinaryWord : public pcode
{
public:
    PBinaryWord() : pcode(Op) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        if (X *p = s.topIntegers()) {
            p[0].value = integers(p[0].value, p[1].value);
            s.dropInteger();
            return;
        }
        X b = s.pop();
        X a = s.pop();
        s.push(cells(a, b));
    }
};

inline std::int64_t minusIntegers(std::int64_t x, std::int64_t y)
{
    return std::int64_t(std::uint64_t(x) - std::uint64_t(y));
}
inline X minusCells(const X &a, const X &b)
{
    return a - b;
}
inline std::int64_t lessIntegers(std::int64_t x, std::int64_t y)
{
    return x < y ? -1 : 0;
}
inline X lessCells(const X &a, const X &b)
{
    return X(a < b ? -1 : 0);
}
inline std::int64_t equalIntegers(std::int64_t x, std::int64_t y)
{
    return x == y ? -1 : 0;
}
inline X equalCells(const X &a, const X &b)
{
    return X(a == b ? -1 : 0);
}

using PMinus = PBinaryWord<FastOp::minus, minusIntegers, minusCells>;
using PLessThan = PBinaryWord<FastOp::lessThan, lessIntegers, lessCells>;
using PEquals = PBinaryWord<FastOp::equals, equalIntegers, equalCells>;

class PFetch : public pcode
{
public:
    PFetch() : pcode(FastOp::fetch) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        // An address inside its area's allotted region takes the path of PMemory::fetch in
        // place (no area class overrides it); everything else the checked fetch.
        Stack &s = context->dataStack;
        if (X *p = s.top(1); p && p->kind == XKind::data_addr) {
            const PMemory *area = p->seg;
            const std::uint32_t index = p->index();
            if (index < std::uint32_t(area->hereIndex())) {
                *p = area->cells[index];
                return;
            }
        }
        s.push(s.pop().fetch());
    }
};

// A string's length; the string stays.
class PCount : public pcode
{
public:
    PCount() : pcode(FastOp::count) {}
    [[gnu::always_inline]] void execute(FSContext *context) override
    {
        Stack &s = context->dataStack;
        // A string on top stays where it is.
        if (X *p = s.top(1); p && p->is_str()) {
            s.pushInteger(p->text().size());
            return;
        }
        X text = s.pop();
        const qsizetype length = text.str().size(); // -24 unless a string
        s.push(std::move(text));
        s.pushInteger(length);
    }
};

} // namespace forthwords
