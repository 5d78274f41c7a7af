// The shortcuts the vector lanes take for a division, each exact over the
// range given (the tests try every number in it): a multiply and a shift, so
// that 16-bit lanes do it in two instructions.
#pragma once

#include <cstdint>

// The multiplier is 2^shift / d rounded up; its excess over 2^shift / d,
// times the largest n, stays below what would carry a quotient to the next
// integer.
struct divide {
    std::uint32_t mul;
    int shift;
    std::uint32_t below; // exact for n < below
};

constexpr divide by10000 = {53688, 29, 32771}; // a draw, b after the parity step and the bump (+ 3 at most)
constexpr divide by100 = {5243, 19, 10000};    // a four-digit group
constexpr divide by10 = {6554, 16, 100};       // a two-digit group

constexpr std::uint32_t quotient(divide d, std::uint32_t n)
{
    return n * d.mul >> d.shift;
}

// c mod 3 = 0 for c < 2^16 by a multiply and a compare: 0xaaab is the
// inverse of 3 modulo 2^16, so it maps the multiples of 3, and only they,
// onto 0 ... 0xffff / 3.
constexpr std::uint32_t inverse3 = 0xaaab;
static_assert((3 * inverse3 & 0xffff) == 1);

constexpr bool threefold(std::uint32_t c)
{
    return (c * inverse3 & 0xffff) <= 0xffff / 3;
}

// The same test on the upper 16 bits h of a draw's state, which hold c below
// bit 31 of the state: twice the inverse drops that bit, and 2c is a
// multiple of 3 just when c is, which it maps onto the even numbers 0 ...
// 21844.
constexpr std::uint32_t inverse3_twice = 2 * inverse3 & 0xffff;

constexpr bool threefold_high(std::uint32_t h)
{
    return (h * inverse3_twice & 0xffff) <= 0xffff / 3;
}
