// A case's need of the disk against its free space: the count exact, the
// estimate close, the edge exact, and the system asked only where the room
// is short.
#include "space.h"
#include "values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

// The input file's bytes as the portable path writes them, in one piece.
std::uint64_t written(std::int64_t m, std::int64_t line, rng r)
{
    const auto room = static_cast<std::size_t>(values_room(m));
    auto buf = std::make_unique<char[]>(room);
    tally t;
    return static_cast<std::uint64_t>(put_values(buf.get(), buf.get() + room, 0, m, r, t) - buf.get()) +
           static_cast<std::uint64_t>(line);
}

TEST(InputBytes, AsWritten)
{
    // Across the counting's turns of a buffer, and from a state mid-stream.
    for (const rng r : {rng{}, rng{0x9e3779b9u}})
        for (const std::int64_t m : {0, 1, 2, 7, 6553, 6554, 1000003})
            EXPECT_EQ(input_bytes(m, 9, r), written(m, 9, r)) << m << " from " << r.state;
}

TEST(InputBytes, EstimateIsClose)
{
    const std::int64_t m = std::int64_t{1} << 24;
    const double exact = static_cast<double>(input_bytes(m, 10, rng{}));
    EXPECT_NEAR(estimated_bytes(m, 10, rng{}, std::int64_t{1} << 20), exact, exact * 1e-4);
}

std::int64_t asked = 0;
disk_space answer{};

disk_space fake()
{
    ++asked;
    return answer;
}

disk fresh(std::int64_t free)
{
    asked = 0;
    answer = {free, 4096};
    disk d;
    d.ask = fake;
    return d;
}

// Whole blocks of the input file, and the answer's.
std::int64_t need_of(std::int64_t m, std::int64_t line)
{
    return static_cast<std::int64_t>((input_bytes(m, line, rng{}) + 4095) / 4096 * 4096 + 4096);
}

TEST(CannotFit, AsksOnceOnARoomyDisk)
{
    disk d = fresh(std::int64_t{1} << 30);
    for (int k = 0; k < 1000; ++k) {
        EXPECT_EQ(cannot_fit(d, 1, 3, rng{}), "");
        took(d, 1, 3);
    }
    EXPECT_EQ(asked, 1);
}

TEST(CannotFit, NeverAsksAgainWhereTheSystemCannotTell)
{
    disk d = fresh(-1);
    EXPECT_EQ(cannot_fit(d, std::numeric_limits<std::int64_t>::max(), 21, rng{}), "");
    EXPECT_EQ(cannot_fit(d, 5, 3, rng{}), "");
    EXPECT_EQ(asked, 1);
}

TEST(CannotFit, ExactAtTheEdge)
{
    const std::int64_t need = need_of(100000, 8);
    disk d = fresh(need);
    EXPECT_EQ(cannot_fit(d, 100000, 8, rng{}), "");
    d = fresh(need - 1);
    EXPECT_EQ(cannot_fit(d, 100000, 8, rng{}), "the length 100000 cannot fit: its files need " + std::to_string(need) +
                                                   " bytes of the disk, which has " + std::to_string(need - 1) +
                                                   " free");
}

// Two bytes a value would fit, the values' real lengths do not: the need
// named is the real one, above the free space.
TEST(CannotFit, NamesTheRealNeed)
{
    disk d = fresh(1 << 20);
    EXPECT_EQ(cannot_fit(d, 200000, 8, rng{}), "the length 200000 cannot fit: its files need " +
                                                   std::to_string(need_of(200000, 8)) +
                                                   " bytes of the disk, which has 1048576 free");
    EXPECT_GT(need_of(200000, 8), 1 << 20);
}

TEST(CannotFit, AsksAgainAsTheRoomRunsShort)
{
    // Room for about 20 small cases, two blocks each, as the run knows it.
    disk d = fresh(40 * 4096);
    int cases = 0;
    for (; cases < 100 && cannot_fit(d, 1, 3, rng{}).empty(); ++cases) {
        took(d, 1, 3);
        answer.free -= 2 * 4096;
    }
    EXPECT_EQ(cases, 20);
    EXPECT_GT(asked, 1);
}

TEST(CannotFit, HugeLengthEstimated)
{
    disk d = fresh(16 << 20);
    const std::string why = cannot_fit(d, std::numeric_limits<std::int64_t>::max(), 21, rng{});
    const std::string head = "the length 9223372036854775807 cannot fit: its files need about 8";
    EXPECT_EQ(why.substr(0, head.size()), head) << why;
    EXPECT_NE(why.find(" bytes of the disk (within 0.1 %), which has 16777216 free"), std::string::npos) << why;
}

} // namespace
