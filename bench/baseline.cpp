// The same test files, written the way such generators usually are: one
// printf per value onto a redirected standard output.  Only the benchmark
// uses it, to show what the fast path buys; it writes the very same bytes.
#include "answer.h"
#include "gen.h"
#include "rng.h"

#include <cstdio>

int main()
{
    long long n = 0;
    if (std::scanf("%lld", &n) != 1)
        return 0;
    rng r;
    char name[32];
    for (long long i = 10; i < n + 10; ++i) {
        std::snprintf(name, sizeof name, ".%lld.in", i);
        if (!std::freopen(name, "wb", stdout))
            return 1;
        long long m = 0;
        if (std::scanf("%lld", &m) != 1)
            return 1;
        std::printf("%lld\r\n", m);
        tally t;
        for (long long j = 0; j < m; ++j) {
            long long x = next_value(j, [&r] { return draw(r); });
            add(t, j, x);
            std::printf("%lld ", x);
        }
        std::snprintf(name, sizeof name, ".%lld.out", i);
        if (!std::freopen(name, "wb", stdout))
            return 1;
        std::printf("%lld", static_cast<long long>(answer(t)));
    }
    return std::fclose(stdout) != 0;
}
