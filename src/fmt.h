// Decimal text of the array values, below 10^9, in a few instructions and no
// unpredictable branch: nearly every value has seven or eight digits, which
// two lookups in a table of every four-digit group give at once.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

// "0000", "0001", ... "9999": two lookups give the eight digits that nearly
// every value has.  A table of two-digit groups takes four, and the portable
// path 75.5 instructions a value instead of 57.7 (callgrind, 10^6 values);
// this one, 40 KB, stays in the first two cache levels.  The digits split
// out of one 64-bit word instead, by 10^4, 100 and 10 for every part at once
// (SIMD within a register, the leading zeros counted with countl_zero),
// took the portable path 52.2 instructions a value against 45.8, 117 against
// 88 on 32-bit x86, and a buffer of values 66 us against 43 (value_bench,
// AMD EPYC of 2021): each split is two multiplications one after the other,
// and the chain from the draws to the text grows too long for the processor
// to overlap enough values.
// Filled once at start rather than by the compiler: a constant evaluation of
// 10,000 turns passes the step limit some compilers keep (100,000 by
// default in Visual C++), and a lookup costs the same either way.
inline std::array<std::array<char, 4>, 10000> make_quads()
{
    std::array<std::array<char, 4>, 10000> t{};
    for (std::size_t v = 0; v < t.size(); ++v) {
        t[v][0] = static_cast<char>('0' + v / 1000);
        t[v][1] = static_cast<char>('0' + v / 100 % 10);
        t[v][2] = static_cast<char>('0' + v / 10 % 10);
        t[v][3] = static_cast<char>('0' + v % 10);
    }
    return t;
}

inline const std::array<std::array<char, 4>, 10000> quads = make_quads();

// The eight digits of hi * 10^4 + lo, for hi and lo below 10^4, leading
// zeros included, as one word whose bytes in memory order are the text,
// whatever the byte order.
inline std::uint64_t eight(std::uint32_t hi, std::uint32_t lo)
{
    std::uint32_t h;
    std::uint32_t l;
    std::memcpy(&h, quads[hi].data(), 4);
    std::memcpy(&l, quads[lo].data(), 4);
    if constexpr (std::endian::native == std::endian::little)
        return h | std::uint64_t{l} << 32;
    else
        return std::uint64_t{h} << 32 | l;
}

// The word with its first n bytes shed and the rest moved up.
inline std::uint64_t shed(std::uint64_t w, int n)
{
    if constexpr (std::endian::native == std::endian::little)
        return w >> (8 * n);
    else
        return w << (8 * n);
}

// Writes the seven or eight digits of hi * 10^4 + lo at p, for 100 <= hi <
// 10^4 and lo < 10^4, and returns their end.  Eight bytes are stored, so the
// byte after seven digits is overwritten: the caller writes there next.
inline char *put_halves(char *p, std::uint32_t hi, std::uint32_t lo)
{
    assert(hi - 100 < 9900 && lo < 10000);
    // 1 below 1000, where there is a leading zero to drop: the sign of
    // hi - 1000, found without a branch.
    int lead = static_cast<int>((hi - 1000) >> 31);
    std::uint64_t w = shed(eight(hi, lo), lead);
    std::memcpy(p, &w, 8);
    return p + 8 - lead;
}

// Writes v < 10^9 at p and returns the end of its digits.  Up to eight bytes
// are stored, so the byte after seven digits is overwritten: the caller
// writes there next.
inline char *put_dec(char *p, std::uint32_t v)
{
    assert(v < 1000000000);
    if (v - 1000000 < 99000000) // seven or eight digits
        return put_halves(p, v / 10000, v % 10000);
    if (v >= 100000000) {
        *p++ = static_cast<char>('0' + v / 100000000);
        v %= 100000000;
        std::uint64_t w = eight(v / 10000, v % 10000);
        std::memcpy(p, &w, 8);
        return p + 8;
    }
    return std::to_chars(p, p + 6, v).ptr;
}
