// The per-value path alone: three draws, the value, its tally and its text in
// the output buffer, a buffer at a time, as the program runs it; once for
// every path this processor has.  Besides the time, "ticks" counts the
// processor's time-stamp counter a value where there is one: it runs at a
// fixed rate, not the core's clock, so ticks are not cycles, but they
// compare the paths on one machine, those valgrind cannot run (and so
// cannot count the instructions of) included.
#include "values.h"
#include "values_loop.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#define PG_TICKS 1
#elif defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define PG_TICKS 1
#endif

namespace {

#ifdef PG_TICKS
std::uint64_t ticks()
{
    return __rdtsc();
}
#endif

void values(benchmark::State &state, put_fn put)
{
    const std::int64_t batch = state.range(0);
    std::vector<char> buf(static_cast<std::size_t>(values_room(batch)));
    rng r;
    tally t;
    std::int64_t j = 0, bytes = 0;
#ifdef PG_TICKS
    const std::uint64_t t0 = ticks();
#endif
    for (auto _ : state) {
        char *end = put(buf.data(), buf.data() + buf.size(), j, j + batch, r, t);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
        bytes += end - buf.data();
        j += batch;
    }
#ifdef PG_TICKS
    state.counters["ticks"] = static_cast<double>(ticks() - t0) / static_cast<double>(j);
#endif
    state.SetItemsProcessed(j);
    state.SetBytesProcessed(bytes);
    state.counters["answer"] = static_cast<double>(answer(t));
}

// About 6550 values fill the program's 64 KiB buffer.
const bool registered = [] {
    for (const path &p : paths())
        benchmark::RegisterBenchmark(("values/" + std::string(p.name)).c_str(), values, p.put)->Arg(6553)->Arg(100);
    return true;
}();

} // namespace
