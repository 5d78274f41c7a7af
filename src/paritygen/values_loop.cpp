#include "values_loop.h"

#include "kernels.h"
#include "values.h"
#include "values_avx2.h"
#include "values_neon.h"

#include <algorithm>

namespace {

// Every path of this build.
const kernel<path> kernels[] = {
    {{"portable", put_values}, 0},
#ifdef PARITYGEN_X86_KERNELS
    {{"avx2", put_values_avx2}, values_avx2_needs},
#endif
#ifdef PARITYGEN_ARM_KERNELS
    {{"neon", put_values_neon}, values_neon_needs},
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
