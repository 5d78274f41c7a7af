#include "values.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Three draws at once are the next three draws, however far the stream has run.
TEST(Values, ThreeAtOnceAreTheNextThree)
{
    rng one, three_;
    for (int k = 0; k < 100000; ++k) {
        position_draws d = draw3(three_);
        for (std::int64_t want : {draw(one), draw(one), draw(one)})
            ASSERT_EQ(d(), want) << "position " << k;
        ASSERT_EQ(three_.state, one.state);
    }
}

// A doubled state's top 15 bits are the draw, and threefold_top() finds its
// multiples of 3: every draw, with the low bits that leave the least margin
// (none, and all) and some between.
TEST(Values, ThirdFindsTheMultiplesOfThree)
{
    for (std::uint32_t c = 0; c <= 0x7fff; ++c)
        for (std::uint32_t low : {0x00000u, 0x00002u, 0x0aaaau, 0x1fffeu, 0x1ffffu})
            ASSERT_EQ(threefold_top(c << 17 | low), c % 3 == 0) << c << " " << low;
}

// The carry across the halves: the high half loses its ten-thousands and
// gains the low half's, for every high half the draws and a bump make and
// low halves on each side of every multiple of 10^4.
TEST(Values, CarryLeavesHalvesBelowTenThousand)
{
    for (std::uint64_t a = 0; a <= draw_max + 3; ++a)
        for (std::uint64_t b : {0u, 1u, 9999u, 10000u, 19999u, 20000u, 29999u, 30000u, 32770u}) {
            std::uint64_t hi = a % 10000 + b / 10000;
            ASSERT_EQ(carry(a << 32 | b), hi << 32 | b % 10000) << a << " " << b;
        }
}

// The values of positions start ... start + len - 1 written in batches of
// the given sizes, against the same values made one at a time: the stream
// and the tallies must carry over from batch to batch.  From the start of
// the stream, and around the first values of nine digits (100,000,000 ...
// 100,000,002), the first at position 44,169,196.
TEST(Values, BatchesWriteWhatOneAtATimeWrites)
{
    for (std::int64_t start : {std::int64_t{0}, std::int64_t{44169196 - 20000}}) {
        const std::int64_t len = 300000;
        rng r1{apply(leap_of(3 * static_cast<std::uint64_t>(start)), rng{}.state)};
        rng r2 = r1;
        tally t1;
        std::string want;
        for (std::int64_t j = start; j < start + len; ++j) {
            std::int64_t x = next_value(j, [&r1] { return draw(r1); });
            add(t1, j, x);
            char buf[32];
            want.append(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
            want += ' ';
        }

        tally t2;
        std::string got;
        std::vector<char> buf;
        const std::int64_t sizes[] = {1, 2, 7, 1000, 0, 6553, 31};
        for (std::int64_t j = start, k = 0; j < start + len; ++k) {
            std::int64_t until = std::min(start + len, j + sizes[static_cast<std::size_t>(k) % std::size(sizes)]);
            buf.assign(static_cast<std::size_t>(values_room(until - j)), '\0');
            char *end = put_values(buf.data(), buf.data() + buf.size(), j, until, r2, t2);
            got.append(buf.data(), end);
            j = until;
        }
        EXPECT_EQ(got, want) << "from " << start;
        if (start != 0) {
            bool nine = false;
            for (int v : {100000000, 100000001, 100000002})
                nine = nine || want.find(' ' + std::to_string(v) + ' ') != std::string::npos;
            EXPECT_TRUE(nine) << "no value of nine digits from " << start;
        }
        EXPECT_EQ(t2.miss[0], t1.miss[0]);
        EXPECT_EQ(t2.miss[1], t1.miss[1]);
        EXPECT_EQ(r2.state, r1.state);
    }
}

} // namespace
