// The per-value path alone: three draws, the value, its tally and its text in
// the output buffer, a buffer at a time, as the program runs it; once for
// every path this processor has.
#include "lanes.h"
#include "values.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void values(benchmark::State &state, put_fn put)
{
    const std::int64_t batch = state.range(0);
    std::vector<char> buf(static_cast<std::size_t>(values_room(batch)));
    rng r;
    tally t;
    std::int64_t j = 0, bytes = 0;
    for (auto _ : state) {
        char *end = put(buf.data(), buf.data() + buf.size(), j, j + batch, r, t);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
        bytes += end - buf.data();
        j += batch;
    }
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
