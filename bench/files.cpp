// The floor for many small cases: the files paritygen writes for N cases of
// length L (1 unless told), each created, written in one write() and closed,
// with nothing else done; the values come from the same generator, so the
// files are the same bytes.
//   files N [L]
#include "answer.h"
#include "gen.h"
#include "rng.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool spit(const char *name, const char *p, std::size_t n)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    bool ok = fd >= 0 && write(fd, p, n) == static_cast<ssize_t>(n);
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    if (!ok)
        std::perror(name);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: files N [L]\n");
        return 2;
    }
    const long long n = std::strtoll(argv[1], nullptr, 10);
    const long long len = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 1;
    rng r;
    char name[32];
    // The length's line, then at most ten bytes a value.
    std::vector<char> text(static_cast<std::size_t>(len) * 10 + 32);
    char *const first = text.data();
    char *const last = first + text.size();
    for (long long i = 10; i < n + 10; ++i) {
        char *end = std::to_chars(first, last, len).ptr;
        *end++ = '\r';
        *end++ = '\n';
        tally t;
        for (long long j = 0; j < len; ++j) {
            const std::int64_t x = next_value(j, [&r] { return draw(r); });
            add(t, j, x);
            end = std::to_chars(end, last, x).ptr;
            *end++ = ' ';
        }
        std::snprintf(name, sizeof name, ".%lld.in", i);
        if (!spit(name, first, static_cast<std::size_t>(end - first)))
            return 1;
        end = std::to_chars(first, last, answer(t)).ptr;
        std::snprintf(name, sizeof name, ".%lld.out", i);
        if (!spit(name, first, static_cast<std::size_t>(end - first)))
            return 1;
    }
    return 0;
}
