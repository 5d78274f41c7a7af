// paritygen: writes the test files of an exercise on arrays and parity.
//
// Reads the case count, then each case's array length as that case begins,
// and writes .10.in/.10.out, .11.in/.11.out, ... in the current directory.
// Each value is written the moment it is drawn, so memory does not grow with
// the length.  A case is on disk whole or not at all: a failure or an
// interruption removes the unfinished case's files, and a failure says why
// on standard error and exits with status 1.

#include "answer.h"
#include "guard.h"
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

// Every message goes out here: one line on standard error after the
// program's name, and the run fails.
int fail(const std::string &why)
{
    std::fprintf(stderr, "paritygen: %s\n", why.c_str());
    return 1;
}

// The way out of a failure within a case: the unfinished case goes first.
int abandon(out &o, const std::string &why)
{
    discard(o);
    return fail(why);
}

// A file that could not be created, written or closed, and the system's
// reason.
std::string io_error(const out &o)
{
    return std::string(o.name) + ": " + std::strerror(o.err);
}

std::string unreadable(const token &t)
{
    return std::string("standard input: ") + std::strerror(t.err);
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
    input in = stdin_input();
    token t = read_num(in);
    if (t.kind == got::error)
        return fail(unreadable(t));
    if (t.kind == got::range)
        return fail("case count '" + t.text + "' is out of range");
    // No count at all is a request for no cases.
    std::int64_t n = t.kind == got::num ? t.v : 0;
    // The cases are numbered from 10, so the last is n + 9.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() - 9;
    if (n > most)
        return fail("case count " + std::to_string(n) + " is too large: the last case number would pass " +
                    std::to_string(std::numeric_limits<std::int64_t>::max()));

    guard_case(infile, outfile);
    const put_fn put = fastest();
    rng r;
    out o;
    for (std::int64_t k = 0; k < n; ++k) {
        std::int64_t i = k + 10;
        std::snprintf(infile, sizeof infile, ".%" PRId64 ".in", i);
        std::snprintf(outfile, sizeof outfile, ".%" PRId64 ".out", i);

        // The input file exists before its length is asked for.
        if (!open_out(o, infile))
            return abandon(o, io_error(o));
        token len = read_num(in);
        if (len.kind == got::error)
            return abandon(o, unreadable(len));
        if (len.kind != got::num)
            return abandon(o, "case " + std::to_string(i) + ": expected an array length, found " + found(len));
        std::int64_t m = len.v;
        if (!put_num(o, m) || !put_str(o, "\r\n", 2))
            return abandon(o, io_error(o));

        // The values, a buffer at a time.
        tally tl;
        for (std::int64_t j = 0; j < m;) {
            std::size_t have;
            char *p = room(o, values_room(1), have);
            if (!p)
                return abandon(o, io_error(o));
            std::int64_t stop = j + std::min(m - j, values_fit(have));
            wrote(o, put(p, p + have, j, stop, r, tl));
            j = stop;
        }
        if (!close_out(o))
            return abandon(o, io_error(o));

        // Closed before the next length is read, so an operator typing the
        // lengths one at a time finds every finished case whole on disk.
        if (!open_out(o, outfile) || !put_num(o, answer(tl)) || !close_out(o))
            return abandon(o, io_error(o));
    }
    return 0;
}
