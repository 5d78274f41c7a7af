#include "fmt.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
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
TEST(Fmt, DigitCountBoundaries)
{
    for (std::uint32_t p = 1; p <= 100000000; p *= 10)
        for (std::uint32_t v : {p - 1, p, p + 1, 2 * p - 1, 9 * p, 10 * p - 1})
            EXPECT_EQ(ours(v), theirs(v));
    EXPECT_EQ(ours(999999999), "999999999");
    EXPECT_EQ(ours(0), "0");
}

// Numbers of every length alike: a random digit count, then a random value.
TEST(Fmt, RandomSample)
{
    std::mt19937 gen(20261220);
    for (int k = 0; k < 2000000; ++k) {
        std::uint32_t top = 1;
        for (int d = static_cast<int>(gen() % 9) + 1; d > 0; --d)
            top *= 10;
        auto v = static_cast<std::uint32_t>(gen() % top);
        ASSERT_EQ(ours(v), theirs(v));
    }
}

} // namespace
