/*
 * Writes the values in batches sized to the output buffer's free room, through one put function
 * picked at the first call from the paths offered here.
 */
#include "values_loop.h"

#include "kernels.h"
#include "values.h"

#include <algorithm>

#ifdef PARITYGEN_AVX2
// avx2.cpp
char *put_avx2(char *p, const char *end, std::int64_t j, std::int64_t until, rng &r, tally &t);
#endif

namespace {

// Every path of this build.
const kernel<path> kernels[] = {
    {{"portable", put_values}, always},
#ifdef PARITYGEN_AVX2
    {{"avx2", put_avx2}, has_avx2},
#endif
};

} // namespace

std::span<const path> paths()
{
    static const runnable all(kernels);
    return all.rows();
}

bool write_values(out &o, std::int64_t m, rng &r, tally &t)
{
    // The last row is taken, so the order of kernels decides which path is preferred.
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
