/*
 * Tries the division shortcuts against plain / and % on every input in their ranges.
 */
#include "divide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

// Every number the lanes divide, through every shortcut.
TEST(Divide, ShortcutsAreExactOverTheirRange)
{
    const std::pair<divide, std::uint32_t> shortcuts[] = {{by10000, 10000}, {by100, 100}, {by10, 10}};
    for (auto [d, div] : shortcuts)
        for (std::uint32_t n = 0; n < d.below; ++n)
            ASSERT_EQ(quotient(d, n), n / div) << n << " / " << div;
    for (std::uint32_t c = 0; c <= 0xffff; ++c)
        ASSERT_EQ(threefold(c), c % 3 == 0) << c;
    // The top bit must not change the result: 0x8003 is expected to answer as 3 does.
    for (std::uint32_t h = 0; h <= 0xffff; ++h)
        ASSERT_EQ(threefold_high(h), (h & 0x7fff) % 3 == 0) << h;
}

} // namespace
