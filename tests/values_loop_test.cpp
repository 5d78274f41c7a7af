#include "values_loop.h"

#include "files.h"
#include "path_run.h"
#include "processor.h"
#include "values.h"
#include "values_avx2.h"
#include "values_neon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tallies that are not 0, as a case's are after its first buffer.
constexpr tally carried = {{5, 7}};

// The stream where position pos (three draws to a position) begins.
std::uint32_t at(std::uint64_t pos)
{
    return apply(leap_of(3 * pos), rng{}.state);
}

// Every path against the portable one: every start parity and alignment to
// the lanes, lengths short of a turn and across turns and tally flushes, at
// the stream's start, further in, where the first nine-digit values
// (100,000,000 ... 100,000,002) come, the first at position 44,169,196, and
// just before the first positions whose draws a, b give a mod 10^4 +
// b / 10^4 of 0, 10^4, 10^4 + 1 and 10^4 + 2: the vector path's halves of
// the value that it leaves to the portable one.
TEST(Lanes, EveryPathWritesWhatThePortableOneWrites)
{
    std::vector<std::int64_t> lens;
    for (std::int64_t n = 0; n <= 40; ++n)
        lens.push_back(n);
    for (std::int64_t n : {255, 2047, 2048, 2049, 2055, 2056, 2057, 4103, 6553})
        lens.push_back(n);
    const std::uint64_t starts[] = {0,        1,         3,         1000001, 44169196 - 2000, 44169196 - 9,
                                    1682 - 5, 10244 - 5, 40984 - 5, 4251 - 5};

    const auto all = paths();
    ASSERT_EQ(std::string(all.front().name), "portable");
    auto has = [&](const char *name) {
        for (const path &p : all)
            if (std::string(p.name) == name)
                return true;
        return false;
    };
#ifdef PARITYGEN_X86_KERNELS
    ASSERT_EQ(has("avx2"), processor_runs(values_avx2_needs))
        << "the AVX2 path is in paths() where the processor does not run it, or missing";
#endif
#ifdef PARITYGEN_ARM_KERNELS
    ASSERT_EQ(has("neon"), processor_runs(values_neon_needs))
        << "the NEON path is in paths() where the processor does not run it, or missing";
#endif
    ASSERT_EQ(all.size(), 1 + static_cast<std::size_t>(has("avx2")) + static_cast<std::size_t>(has("neon")));
    // A processor without AVX2, a build for another one, or one made with
    // PARITYGEN_PORTABLE: a pass would say nothing.
    if (all.size() == 1)
        GTEST_SKIP() << "only the portable path here: nothing to compare it with";
    for (const path &p : all.subspan(1))
        std::printf("comparing %s with portable\n", p.name);
    bool nine = false;
    for (std::uint64_t pos : starts) {
        for (std::int64_t j = 0; j < 16; ++j) {
            for (std::int64_t len : lens) {
                const path_run want = by(all.front().put, at(pos), j, len, carried);
                for (const char *v : {" 100000000 ", " 100000001 ", " 100000002 "})
                    nine = nine || (" " + want.text).find(v) != std::string::npos;
                for (const path &p : all.subspan(1)) {
                    const path_run got = by(p.put, at(pos), j, len, carried);
                    ASSERT_EQ(got.text, want.text) << p.name << " at " << pos << ", j " << j << ", length " << len;
                    ASSERT_EQ(got.t.miss[0], want.t.miss[0]) << p.name;
                    ASSERT_EQ(got.t.miss[1], want.t.miss[1]) << p.name;
                    ASSERT_EQ(got.state, want.state) << p.name;
                }
            }
        }
    }
    EXPECT_TRUE(nine) << "no nine-digit value tried";
}

// A case of several buffers, written into a file a buffer at a time on the
// fastest path: the same text, tallies and stream as one call of the
// portable path over the whole case.
TEST(Lanes, WriteValuesFillsBufferAfterBuffer)
{
    auto o = std::make_unique<out>();
    const std::int64_t m = 3 * static_cast<std::int64_t>(sizeof o->buf) / 8 + 5;
    const path_run want = by(put_values, rng{}.state, 0, m, carried);

    // A name of this run's own, as scan_test's: the same tests may run at once
    // under another emulated processor.
    const std::string name = testing::TempDir() + "values_loop_test_values." + std::to_string(process_id());
    rng r;
    tally t = carried;
    ASSERT_TRUE(open_out(*o, name.c_str()));
    ASSERT_TRUE(write_values(*o, m, r, t));
    ASSERT_TRUE(close_out(*o, case_step::none));
    std::ifstream f(name, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    f.close();
    std::remove(name.c_str());
    EXPECT_EQ(text, want.text);
    EXPECT_EQ(t.miss[0], want.t.miss[0]);
    EXPECT_EQ(t.miss[1], want.t.miss[1]);
    EXPECT_EQ(r.state, want.state);
}

} // namespace
