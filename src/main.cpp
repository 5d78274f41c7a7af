// paritygen: writes the test files of an exercise on arrays and parity.
//
// Reads the case count, then each case's array length as that case begins,
// and writes .10.in/.10.out, .11.in/.11.out, ... in the current directory.
// Each value is written the moment it is drawn, so memory does not grow with
// the length.  A case is on disk whole or not at all: the first failure
// removes the unfinished case's files, says why on standard error and exits
// with status 1.

#include "answer.h"
#include "lanes.h"
#include "out.h"
#include "reader.h"
#include "rng.h"
#include "values.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

// The current case's file names; room for the most negative case number too.
char infile[32];
char outfile[32];

namespace {

const char *const prog = "paritygen";

// The one way out of a failed write: the unfinished case goes, and the
// message names the file and the system's reason.  done is the case's
// finished input file, if any.
int abandon(out &o, const char *done)
{
    int err = o.err;
    discard(o);
    if (done)
        drop(done);
    std::fprintf(stderr, "%s: %s: %s\n", prog, o.name, std::strerror(err));
    return 1;
}

// Standard input could not be read, at the count or at a length.
int unreadable(const token &t)
{
    std::fprintf(stderr, "%s: standard input: %s\n", prog, std::strerror(t.err));
    return 1;
}

// What was found where a number was wanted, for a message.
std::string found(const token &t)
{
    switch (t.kind) {
    case got::end:
        return "end of input";
    case got::word:
        return "text that is no number '" + t.text + "'";
    default:
        return "a number out of range '" + t.text + "'";
    }
}

} // namespace

int main()
{
    token t = read_num(stdin);
    if (t.kind == got::error)
        return unreadable(t);
    if (t.kind == got::range) {
        std::fprintf(stderr, "%s: case count '%s' is out of range\n", prog, t.text.c_str());
        return 1;
    }
    // No count at all is a request for no cases.
    std::int64_t n = t.kind == got::num ? t.v : 0;
    // The cases are numbered from 10, so the last is n + 9.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() - 9;
    if (n > most) {
        std::fprintf(stderr, "%s: case count %" PRId64 " is too large: the last case number would pass %" PRId64 "\n",
                     prog, n, std::numeric_limits<std::int64_t>::max());
        return 1;
    }

    const put_fn put = fastest();
    rng r;
    out o;
    for (std::int64_t k = 0; k < n; ++k) {
        std::int64_t i = k + 10;
        std::snprintf(infile, sizeof infile, ".%" PRId64 ".in", i);
        std::snprintf(outfile, sizeof outfile, ".%" PRId64 ".out", i);

        // The input file exists before its length is asked for.
        if (!open_out(o, infile))
            return abandon(o, nullptr);
        token len = read_num(stdin);
        if (len.kind != got::num) {
            discard(o);
            if (len.kind == got::error)
                return unreadable(len);
            std::fprintf(stderr, "%s: case %" PRId64 ": expected an array length, found %s\n", prog, i,
                         found(len).c_str());
            return 1;
        }
        std::int64_t m = len.v;
        if (!put_num(o, m) || !put_str(o, "\r\n", 2))
            return abandon(o, nullptr);

        // The values, a buffer at a time.
        tally tl;
        for (std::int64_t j = 0; j < m;) {
            std::size_t have;
            char *p = room(o, values_room(1), have);
            if (!p)
                return abandon(o, nullptr);
            std::int64_t stop = j + std::min(m - j, values_fit(have));
            wrote(o, put(p, p + have, j, stop, r, tl));
            j = stop;
        }
        if (!close_out(o))
            return abandon(o, nullptr);

        // Closed before the next length is read, so an operator typing the
        // lengths one at a time finds every finished case whole on disk.
        if (!open_out(o, outfile) || !put_num(o, answer(tl)) || !close_out(o))
            return abandon(o, infile);
    }
    return 0;
}
