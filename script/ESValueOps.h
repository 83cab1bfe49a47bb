// The value operations the interpreter shares between its fast paths and its general ones.
#pragma once

#include <cmath>
#include <cstdint>

// The remainder of the % operator, as std::fmod gives it. Both exact: for whole numbers of
// 32 bits the integer remainder is the same number (the sign of x, a zero result signed as x)
// and much cheaper than the library's general algorithm.
inline double esRemainder(double x, double y)
{
    if (std::fabs(x) <= 2147483647.0 && std::fabs(y) <= 2147483647.0) {
        const std::int32_t i = std::int32_t(x);
        const std::int32_t j = std::int32_t(y);
        if (double(i) == x && double(j) == y && j != 0) {
            const std::int32_t r = i % j;
            return r != 0 ? double(r) : std::copysign(0.0, x);
        }
    }
    return std::fmod(x, y);
}
