// The floor for many small cases: the files paritygen writes for N cases of
// length 1, each created, written in one write() and closed, with nothing
// else done; the values come from the same generator, so the files are the
// same bytes.
//   files N
#include "answer.h"
#include "gen.h"
#include "rng.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
        std::fprintf(stderr, "usage: files N\n");
        return 2;
    }
    long long n = std::strtoll(argv[1], nullptr, 10);
    rng r;
    char name[32];
    char text[32];
    for (long long i = 10; i < n + 10; ++i) {
        std::int64_t x = next_value(0, [&r] { return draw(r); });
        tally t;
        add(t, 0, x);
        std::memcpy(text, "1\r\n", 3);
        char *end = std::to_chars(text + 3, text + sizeof text, x).ptr;
        *end++ = ' ';
        std::snprintf(name, sizeof name, ".%lld.in", i);
        if (!spit(name, text, static_cast<std::size_t>(end - text)))
            return 1;
        end = std::to_chars(text, text + sizeof text, answer(t)).ptr;
        std::snprintf(name, sizeof name, ".%lld.out", i);
        if (!spit(name, text, static_cast<std::size_t>(end - text)))
            return 1;
    }
    return 0;
}
