// A right solution as a student writes it, for the judge's benchmarks: the
// values read with scanf, the two counts, the answer.
#include <cstdio>

int main()
{
    long long n = 0, v = 0, x = 0, y = 0;
    if (std::scanf("%lld", &n) != 1)
        return 1;
    for (long long j = 0; j < n && std::scanf("%lld", &v) == 1; ++j) {
        x += j % 2 == 0 && v % 2 == 1;
        y += j % 2 == 1 && v % 2 == 0;
    }
    std::printf("%lld\n", x == y ? x : -1);
    return 0;
}
