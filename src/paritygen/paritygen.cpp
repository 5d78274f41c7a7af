// paritygen: writes the test files of an exercise on arrays and parity.
//
// Reads the case count, then each case's array length as that case begins,
// and writes .10.in/.10.out, .11.in/.11.out, ... in the current directory.
// Each value is written the moment it is drawn, so memory does not grow with
// the length.  A case is on disk whole or not at all: a failure or an
// interruption removes the unfinished case's files, and a failure says why
// on standard error and exits with status 1.  Arguments are ignored, but
// for --help or --version alone, which answer at once and touch nothing.

#include "answer.h"
#include "guard.h"
#include "input.h"
#include "lock.h"
#include "out.h"
#include "report.h"
#include "rng.h"
#include "shell.h"
#include "space.h"
#include "stale.h"
#include "values.h"
#include "values_loop.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

// The current case's file names; room for the most negative case number too.
char infile[32];
char outfile[32];

namespace {

const char usage[] = "Usage: paritygen < LENGTHS\n"
                     "Reads a case count N from standard input, then each case's array length as\n"
                     "that case begins, and writes the test cases .10.in and .10.out up to .N+9.in\n"
                     "and .N+9.out in the current folder: each input file the length and that many\n"
                     "random values, each answer file the least number of swaps that gives every\n"
                     "element the parity of its position, or -1.  The names begin with a dot, so\n"
                     "'ls -A' lists them ('dir /a' on Windows).  It prints nothing when all goes\n"
                     "well, and any argument is ignored but this one or --version alone.\n"
                     "\n"
                     "Status: 0 done, 1 a failure, said on standard error; the case it cut short\n"
                     "is removed.  'man paritygen' says more.\n";

// Every failure ends here: its one line on standard error, and status 1.
int fail(const std::string &why)
{
    report(why);
    return 1;
}

std::string io_error(const out &o)
{
    return cannot(o.failed_to, o.name, o.err);
}

// The way out of a failure within a case: the unfinished case goes first,
// and a file of it that stays is named after the failure.
int abandon(out &o, std::string why)
{
    const left_over l = discard(o);
    if (l.name != nullptr)
        why += "; " + cannot("remove", l.name, l.err);
    return fail(why);
}

// The next number from standard input.  An end or a failure may be an
// interruption on its way, which then ends the run first.
token next_num(input &in)
{
    token t = read_num(in);
    if (t.kind == got::end || t.kind == got::error)
        input_ended();
    return t;
}

std::string unreadable(const token &t)
{
    return cannot("read", "standard input", t.err);
}

// What was found where a number was wanted, for a message.
std::string found(const token &t)
{
    switch (t.kind) {
    case got::end:
        return "end of input";
    case got::wide:
        return quoted(t) + ": the input looks like UTF-16 without a byte-order mark; save it as UTF-8 or with a mark";
    case got::range:
        return quoted(t) + ", which is out of range";
    default:
        return quoted(t) + ", which is not a number";
    }
}

// The case count, or why there is none to go by.  No count at all, or a
// word that is plainly none, is a request for no cases; a typo in a number
// is not.
bool read_count(input &in, std::int64_t &n, std::string &why)
{
    const token t = next_num(in);
    if (t.kind == got::error)
        why = unreadable(t);
    else if (t.kind == got::range)
        why = "case count " + quoted(t) + " is out of range";
    else if (t.kind == got::malformed || t.kind == got::wide)
        why = "expected a case count, found " + found(t);
    n = t.kind == got::num ? t.v : 0;
    // The cases are numbered from 10, so the last is n + 9.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max() - 9;
    if (n > most)
        why = "case count " + std::to_string(n) + " is too large: the last case number would pass " +
              std::to_string(std::numeric_limits<std::int64_t>::max());
    return why.empty();
}

// Case i's length, read once its input file is open, and its length's line
// with its CR LF, or why there is none to go by: the input failed or ended,
// held no number, or a number whose case the disk cannot hold, with the
// values r is to give.
bool read_length(input &in, std::int64_t i, disk &room, const rng &r, std::int64_t &m, std::int64_t &line,
                 std::string &why)
{
    const token len = next_num(in);
    m = len.v;
    line = static_cast<std::int64_t>(std::to_string(m).size()) + 2;
    if (len.kind == got::error) {
        why = unreadable(len);
    } else if (len.kind != got::num) {
        why = "case " + std::to_string(i) + ": expected an array length, found " + found(len);
    } else if (const std::string no = cannot_fit(room, m, line, r); !no.empty()) {
        why = "case " + std::to_string(i) + ": " + no;
    }
    return why.empty();
}

// The run: the case count, then each case as its length comes.
int generate(int argc, char **argv)
{
    // --help or --version as the only argument answers at once and touches
    // nothing; any other command line is ignored.
    if (argc == 2)
        if (const shell_ask a = shell_word(argv[1]); a != shell_ask::nothing)
            return answer(a);
    guard_cases();
    // Before anything is read or touched, so that a second run in the
    // folder leaves it as it was.
    // A folder that cannot be locked is written as if alone, without a
    // word: a run that succeeds prints nothing.
    int lock_err = 0;
    if (lock_folder(".", lock_err) == lock_state::busy)
        return fail(busy_folder("."));
    input in = stdin_input();
    std::int64_t n = 0;
    std::string why;
    if (!read_count(in, n, why))
        return fail(why);

    stale earlier = find_stale();
    rng r;
    disk room;
    out o;
    for (std::int64_t k = 0; k < n; ++k) {
        std::int64_t i = k + 10;
        std::snprintf(infile, sizeof infile, ".%" PRId64 ".in", i);
        std::snprintf(outfile, sizeof outfile, ".%" PRId64 ".out", i);

        // The case begins as its input file is opened, which is before its
        // length is asked for; an earlier run's answer goes only once the
        // input file is known to be writable (guard.h).
        if (!begin_out(o, infile, outfile, has_stale(earlier, i)))
            return abandon(o, io_error(o));
        std::int64_t m = 0;
        std::int64_t line = 0;
        if (!read_length(in, i, room, r, m, line, why))
            return abandon(o, why);
        if (!write_num(o, m) || !write_str(o, "\r\n", 2))
            return abandon(o, io_error(o));
        tally tallies;
        if (!write_values(o, m, r, tallies) || !close_out(o, case_step::none))
            return abandon(o, io_error(o));

        // The case is finished as its answer file is closed, before the next
        // length is read, so an operator typing the lengths one at a time
        // finds every finished case whole on disk.
        if (!open_out(o, outfile) || !write_num(o, answer(tallies)) || !close_out(o, case_step::finishes_case))
            return abandon(o, io_error(o));
        took(room, m, line);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const program paritygen{
        .name = "paritygen", .version = "paritygen " PARITYGEN_VERSION, .usage = usage, .trouble = 1, .options = false};
    return run_program(paritygen, argc, argv, generate);
}
