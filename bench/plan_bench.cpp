// How many of a plan's solvable asks the planner meets, and at what cost in
// spacers: a plan of COUNT cases each asked solvable near LENGTH, with a
// window of WITHIN thousandths of a percent and spacers of up to TIMES
// times the length and 1,000 values.
//   plan_bench [LENGTH [COUNT [WITHIN [TIMES]]]]
#include "plan.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv)
{
    const auto arg = [&](int k, std::int64_t d) { return argc > k ? std::strtoll(argv[k], nullptr, 10) : d; };
    const std::int64_t length = arg(1, 1000000), count = arg(2, 100);
    bounds b;
    b.within = arg(3, b.within);
    b.spacer_times = arg(4, b.spacer_times);
    const std::vector<ask> plan(static_cast<std::size_t>(count), ask{length, asked::solvable});
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<planned> cases = make_plan(plan, b);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    std::int64_t met = 0, spacers = 0, spaced = 0, values = 0, most = 0;
    for (const planned &c : cases) {
        values += c.length;
        if (c.wanted.kind == asked::spacer) {
            ++spacers;
            spaced += c.length;
            most = c.length > most ? c.length : most;
        } else {
            met += c.met;
        }
    }
    std::printf("%" PRId64 " of %" PRId64 " asked solvable near %" PRId64 " met (within %.3f%%, spacers up to %" PRId64
                " times): %" PRId64 " spacers of %" PRId64 " values, the longest %" PRId64 "; %" PRId64
                " values in all, planned in %.3f s\n",
                met, count, length, static_cast<double>(b.within) / 1000, b.spacer_times, spacers, spaced, most, values,
                took.count());
}
