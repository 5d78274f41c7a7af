#include "gen.h"
#include "rng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>

namespace {

// Hands out scripted draws and counts what is taken.
struct script {
    std::deque<std::int64_t> draws;
    int taken = 0;
    std::int64_t operator()()
    {
        EXPECT_FALSE(draws.empty()) << "more than three draws for one position";
        std::int64_t d = draws.front();
        draws.pop_front();
        ++taken;
        return d;
    }
};

struct scripted {
    std::int64_t j, a, b, c, x;
};

class Gen : public testing::TestWithParam<scripted> {};

TEST_P(Gen, GivesTheValueForItsDraws)
{
    const scripted s = GetParam();
    script d{{s.a, s.b, s.c, -1}};
    EXPECT_EQ(next_value(s.j, d), s.x);
    EXPECT_EQ(d.taken, 3);
}

INSTANTIATE_TEST_SUITE_P(Scripted, Gen,
                         testing::Values(
                             // raw 7, base 9: odd at even 0 stays, c = 5 adds nothing
                             scripted{0, 0, 7, 5, 9},
                             // base 9 at odd 1 drops to 8
                             scripted{1, 0, 7, 5, 8},
                             // c = 6 is a multiple of 3: bumped to the position's parity
                             scripted{0, 0, 7, 6, 10}, scripted{1, 0, 7, 6, 9},
                             // the smallest value: base 2 at an even position, no bump
                             scripted{0, 0, 0, 1, 1},
                             // the largest: base 100,000,001 at an even position, bumped
                             scripted{0, 9999, 9999, 0, 100000002},
                             // a is the high part, b the low one; raw wraps at 10^8
                             scripted{3, 1, 2, 1, 10004}, scripted{2, 32767, 32767, 2, 27702769},
                             // positions beyond 32 bits keep their parity
                             scripted{5000000001, 0, 7, 5, 8}));

// The real stream, a position at a time: values stay in range and the third
// draw alone decides whether the parity matches the position's.
TEST(GenStream, ParityFollowsTheThirdDraw)
{
    rng r, peek;
    for (std::int64_t j = 0; j < 300000; ++j) {
        std::int64_t x = next_value(j, [&r] { return draw(r); });
        draw(peek);
        draw(peek);
        bool bumped = draw(peek) % 3 == 0;
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 100000002);
        ASSERT_EQ(x % 2 == j % 2, bumped) << "position " << j;
    }
}

} // namespace
