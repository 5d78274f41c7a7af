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
        three d = draw3(three_);
        for (std::int64_t want : {draw(one), draw(one), draw(one)})
            ASSERT_EQ(d(), want) << "position " << k;
        ASSERT_EQ(three_.state, one.state);
    }
}

// The values of positions 0 ... len - 1 written in batches of the given
// sizes, against the same values made one at a time: the stream and the
// tallies must carry over from batch to batch.
TEST(Values, BatchesWriteWhatOneAtATimeWrites)
{
    const std::int64_t len = 300000;
    rng r1;
    tally t1;
    std::string want;
    for (std::int64_t j = 0; j < len; ++j) {
        std::int64_t x = next_value(j, [&r1] { return draw(r1); });
        add(t1, j, x);
        char buf[32];
        want.append(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
        want += ' ';
    }

    rng r2;
    tally t2;
    std::string got;
    std::vector<char> buf;
    const std::int64_t sizes[] = {1, 2, 7, 1000, 0, 6553, 31};
    for (std::int64_t j = 0, k = 0; j < len; ++k) {
        std::int64_t stop = std::min(len, j + sizes[static_cast<std::size_t>(k) % std::size(sizes)]);
        buf.assign(static_cast<std::size_t>(values_room(stop - j)), '\0');
        char *end = put_values(buf.data(), buf.data() + buf.size(), j, stop, r2, t2);
        got.append(buf.data(), end);
        j = stop;
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(t2.miss[0], t1.miss[0]);
    EXPECT_EQ(t2.miss[1], t1.miss[1]);
    EXPECT_EQ(draw(r2), draw(r1));
}

} // namespace
