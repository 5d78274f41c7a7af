#include "values_loop.h"

#include "values.h"

#include <algorithm>
#include <array>
#include <cstddef>

#ifdef PARITYGEN_AVX2
// avx2.cpp
char *put_avx2(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t);
#endif

namespace {

bool always()
{
    return true;
}

// Every path of this build, the portable one first, the fastest last, each
// with its check of the processor.  A kernel is a file, a row here and a
// line in CMake.
struct kernel {
    path p;
    bool (*runs)();
};

const kernel kernels[] = {
    {{"portable", put_values}, always},
#ifdef PARITYGEN_AVX2
    {{"avx2", put_avx2}, has_avx2},
#endif
};

} // namespace

std::span<const path> paths()
{
    struct table {
        std::array<path, std::size(kernels)> p{};
        std::size_t n = 0;
    };
    static const table all = [] {
        table t;
        for (const kernel &k : kernels)
            if (k.runs())
                t.p[t.n++] = k.p;
        return t;
    }();
    return {all.p.data(), all.n};
}

bool write_values(out &o, std::int64_t m, rng &r, tally &t)
{
    static const put_fn put = paths().back().put;
    for (std::int64_t j = 0; j < m;) {
        std::size_t have;
        char *p = room(o, values_room(1), have);
        if (!p)
            return false;
        const std::int64_t until = j + std::min(m - j, values_fit(have));
        wrote(o, put(p, p + have, j, until, r, t));
        j = until;
    }
    return true;
}
