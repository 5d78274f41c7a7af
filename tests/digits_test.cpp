/*
 * Holds put_dec against std::to_chars, first where the digit count changes, then over a whole
 * range of values.
 */
#include "digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string ours(std::uint32_t v)
{
    char buf[32];
    return {buf, put_dec(buf, v)};
}

std::string theirs(std::uint32_t v)
{
    char buf[32];
    return {buf, std::to_chars(buf, buf + sizeof buf, v).ptr};
}

// Around every power of ten below 10^9, where the digit count changes.
TEST(Digits, DigitCountBoundaries)
{
    // p stops at 10^8 so that 10 * p - 1, which is 999999999 there, stays within nine digits.
    for (std::uint32_t p = 1; p <= 100000000; p *= 10)
        for (std::uint32_t v : {p - 1, p, p + 1, 2 * p - 1, 9 * p, 10 * p - 1})
            EXPECT_EQ(ours(v), theirs(v));
    EXPECT_EQ(ours(999999999), "999999999");
    EXPECT_EQ(ours(0), "0");
}

// Every value the program writes, 1 ... 100,000,002.
TEST(Digits, EveryValueTheProgramWrites)
{
    char a[32];
    char b[32];
    for (std::uint32_t v = 1; v <= 100000002; ++v) {
        char *e = put_dec(a, v);
        char *f = std::to_chars(b, b + sizeof b, v).ptr;
        // The raw bytes are compared first, so strings are built only for a mismatch, to report
        // it.
        if (e - a != f - b || std::memcmp(a, b, static_cast<std::size_t>(f - b)) != 0) {
            ASSERT_EQ(std::string(a, e), std::string(b, f)) << v;
        }
    }
}

} // namespace
