#include "rng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// The first draws of the Windows runtime's unseeded rand().
TEST(Rng, MatchesTheWindowsRuntimeFromItsDefaultStart)
{
    const std::vector<std::int64_t> want = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    rng r;
    std::vector<std::int64_t> got;
    for (std::size_t k = 0; k < want.size(); ++k)
        got.push_back(draw(r));
    EXPECT_EQ(got, want);
}

#ifdef _WIN32
// The runtime's own rand() against our copy, draw for draw.  Nothing else in
// this test program calls rand(), so it starts unseeded, as the stream does.
TEST(Rng, MatchesTheRuntimesOwnRand)
{
    static_assert(RAND_MAX == draw_max);
    rng r;
    for (int k = 0; k < 5000000; ++k)
        ASSERT_EQ(draw(r), std::rand()) << "draw " << k;
}
#endif

TEST(Rng, StaysWithinFifteenBits)
{
    rng r;
    std::int64_t lo = 32767, hi = 0;
    for (int k = 0; k < 1000000; ++k) {
        std::int64_t d = draw(r);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

// A leap of n steps lands where n draws do, from anywhere in the stream.
TEST(Rng, LeapIsThatManyDraws)
{
    rng one;
    for (std::uint64_t n = 0; n < 3000; ++n) {
        ASSERT_EQ(apply(leap_of(n), 1), one.state) << n << " steps";
        draw(one);
    }
    // Composed in one go or in two, and round the whole period.
    EXPECT_EQ(apply(leap_of(44169196), 12345), apply(leap_of(44000000), apply(leap_of(169196), 12345)));
    EXPECT_EQ(apply(leap_of(std::uint64_t{1} << 32), 12345), 12345u);
}
