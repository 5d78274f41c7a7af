// Decimal text of the array values, below 10^9, in a few instructions and no
// unpredictable branch: nearly every value has seven or eight digits, which
// two lookups, one for each group of four, give at once.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

// "0000", "0001", ... "9999": two lookups give the eight digits that nearly
// every value has; 40 KB, in the first two cache levels (README.md,
// "What was tried", has what it was measured against).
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

// The digits of every v below 10^4 without its leading zeros, and how many
// there are: the high group of a value, whose low group's four digits then
// go straight after it.  Eight bytes an entry, the length beside the text,
// so that one lookup brings both; 80 KB, in the second cache level with the
// table above.
struct unpadded_group {
    std::array<char, 4> text;
    std::uint8_t len;
    std::array<char, 3> unused;
};

inline std::array<unpadded_group, 10000> make_unpadded(const std::array<std::array<char, 4>, 10000> &quads)
{
    std::array<unpadded_group, 10000> t{};
    for (std::size_t v = 0; v < t.size(); ++v) {
        std::size_t len = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : 4;
        for (std::size_t i = 0; i < len; ++i)
            t[v].text[i] = quads[v][4 - len + i];
        t[v].len = static_cast<std::uint8_t>(len);
    }
    return t;
}

// Both tables in one object, so that the loop keeps one address in a
// register for them, not two: with two, g++ ran a register short.
struct tables {
    std::array<std::array<char, 4>, 10000> quads = make_quads();
    std::array<unpadded_group, 10000> unpadded = make_unpadded(quads);
};

inline const tables digits{};

// The eight digits of hi * 10^4 + lo, for hi and lo below 10^4, leading
// zeros included, as one word whose bytes in memory order are the text,
// whatever the byte order.
inline std::uint64_t eight_digits(std::uint32_t hi, std::uint32_t lo)
{
    std::uint32_t h;
    std::uint32_t l;
    std::memcpy(&h, digits.quads[hi].data(), 4);
    std::memcpy(&l, digits.quads[lo].data(), 4);
    if constexpr (std::endian::native == std::endian::little)
        return h | std::uint64_t{l} << 32;
    else
        return std::uint64_t{h} << 32 | l;
}

// Writes the seven or eight digits of hi * 10^4 + lo at p, for 100 <= hi <
// 10^4 and lo < 10^4, and returns their end.  The high group is stored as
// four bytes whatever its length and the low one over its tail, so eight
// bytes are stored and the byte after seven digits is overwritten: the
// caller writes there next.  Every load comes before the first store, which
// might otherwise be taken to change the tables.
inline char *put_halves(char *p, std::uint32_t hi, std::uint32_t lo)
{
    assert(hi - 100 < 9900 && lo < 10000);
    const unpadded_group &h = digits.unpadded[hi];
    std::uint32_t text;
    std::uint32_t tail;
    std::memcpy(&text, h.text.data(), 4);
    std::memcpy(&tail, digits.quads[lo].data(), 4);
    std::size_t len = h.len;
    std::memcpy(p, &text, 4);
    std::memcpy(p + len, &tail, 4);
    return p + len + 4;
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
        std::uint64_t w = eight_digits(v / 10000, v % 10000);
        std::memcpy(p, &w, 8);
        return p + 8;
    }
    return std::to_chars(p, p + 6, v).ptr;
}
