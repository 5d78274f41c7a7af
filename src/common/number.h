// What a number is, as every program reads one: a word between white space
// that is an optional sign and decimal digits and nothing else.  The
// magnitude grows a digit at a time in unsigned arithmetic, so that the
// most negative value is read without overflow and a word past the range is
// known as such however long it grows.
#pragma once

#include <cstdint>

// The C locale's white space, spelled out so that no locale changes it.
constexpr bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// The magnitude of the most negative value: the most any word may reach.
constexpr std::uint64_t lowest_magnitude = std::uint64_t{1} << 63;

// mag times ten plus the digit d, unless that passes limit; then mag stays.
constexpr bool grow(std::uint64_t &mag, std::uint64_t d, std::uint64_t limit)
{
    if (mag > (limit - d) / 10)
        return false;
    mag = mag * 10 + d;
    return true;
}

// The value of a sign and a magnitude within the range: two's complement
// negation in unsigned arithmetic.
constexpr std::int64_t signed_value(bool neg, std::uint64_t mag)
{
    return static_cast<std::int64_t>(neg ? 0 - mag : mag);
}
