// Hand-made .debug_frame contents for the call-frame and location tests: little-endian bytes,
// CIEs of a given version and FDEs.
#pragma once

#include <initializer_list>
#include <vector>

namespace sections {

struct Bytes {
    std::vector<unsigned char> b;
    Bytes &u8(unsigned v) { b.push_back((unsigned char)(v)); return *this; }
    Bytes &u32(unsigned v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back((unsigned char)(v >> (8 * i)));
        return *this;
    }
    Bytes &raw(std::initializer_list<unsigned> bytes)
    {
        for (unsigned v : bytes)
            b.push_back((unsigned char)(v));
        return *this;
    }
    Bytes &add(const Bytes &o)
    {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// A CIE of the version: code alignment 2, data alignment -4, return address r14, CFA r13+0.
inline Bytes cie(unsigned version, std::initializer_list<unsigned> extra = {})
{
    Bytes body;
    body.u32(0xFFFFFFFFu).u8(version).u8(0);
    if (version == 4)
        body.raw({4, 0});
    body.raw({2, 0x7c, 14, 0x0c, 13, 0}).raw(extra);
    while (body.b.size() % 4)
        body.u8(0);
    return Bytes().u32(unsigned(body.b.size())).add(body);
}

inline Bytes fde(unsigned ciePointer, unsigned low, unsigned range, std::initializer_list<unsigned> instructions)
{
    Bytes body;
    body.u32(ciePointer).u32(low).u32(range).raw(instructions);
    while (body.b.size() % 4)
        body.u8(0);
    return Bytes().u32(unsigned(body.b.size())).add(body);
}

} // namespace sections
