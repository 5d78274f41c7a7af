// Decimal text of the array values, below 10^9, at the cost of a few
// instructions: nine values in ten have eight digits and most others seven,
// which two lookups in a table of every four-digit group give at once.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// "0000", "0001", ... "9999", made by the compiler.
inline constexpr auto quads = [] {
    std::array<std::array<char, 4>, 10000> t{};
    for (int v = 0; v < 10000; ++v) {
        t[v][0] = static_cast<char>('0' + v / 1000);
        t[v][1] = static_cast<char>('0' + v / 100 % 10);
        t[v][2] = static_cast<char>('0' + v / 10 % 10);
        t[v][3] = static_cast<char>('0' + v % 10);
    }
    return t;
}();

// Eight digits of v < 10^8, leading zeros included.
inline char *put_eight(char *p, std::uint32_t v)
{
    std::memcpy(p, quads[v / 10000].data(), 4);
    std::memcpy(p + 4, quads[v % 10000].data(), 4);
    return p + 8;
}

// A group of up to four digits, without its leading zeros.
inline char *put_group(char *p, std::uint32_t v)
{
    const char *q = quads[v].data();
    for (int k = (v < 10) + (v < 100) + (v < 1000); k < 4; ++k)
        *p++ = q[k];
    return p;
}

// Writes v < 10^9 at p and returns the end of its digits.
inline char *put_dec(char *p, std::uint32_t v)
{
    if (v - 10000000 < 90000000)
        return put_eight(p, v);
    if (v >= 100000000) {
        *p++ = static_cast<char>('0' + v / 100000000);
        return put_eight(p, v % 100000000);
    }
    if (v >= 1000000) { // seven digits, most of the rest
        std::memcpy(p, quads[v / 10000].data() + 1, 3);
        std::memcpy(p + 3, quads[v % 10000].data(), 4);
        return p + 7;
    }
    if (v >= 10000) {
        p = put_group(p, v / 10000);
        std::memcpy(p, quads[v % 10000].data(), 4);
        return p + 4;
    }
    return put_group(p, v);
}
