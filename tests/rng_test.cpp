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

// Three draws at once are the next three draws, however far the stream has run.
TEST(Rng, ThreeAtOnceAreTheNextThree)
{
    rng one, three_;
    for (int k = 0; k < 100000; ++k) {
        three d = draw3(three_);
        for (std::int64_t want : {draw(one), draw(one), draw(one)})
            ASSERT_EQ(d(), want) << "position " << k;
        ASSERT_EQ(three_.state, one.state);
    }
}
