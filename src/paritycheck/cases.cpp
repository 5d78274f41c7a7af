#include "cases.h"

#include "answer_file.h"
#include "check.h"
#include "files.h"
#include "folder.h"
#include "lengths.h"
#include "report.h"
#include "scan.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// Every case's line is built here, in place: a folder of small cases
// makes no string a case.
std::string line;

void add(std::string_view s)
{
    line.append(s);
}

void add(std::int64_t v)
{
    char digits[24];
    char *const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    line.append(digits, end);
}

// Who takes the cases' lines in place of standard output, if anyone, and
// the line's name and words until the case's verdict is counted.
case_taker taker = nullptr;
std::string taken_name;

// A case's line: the name it goes by, shown, then what became of it.
template <typename... Part>
void say(std::string_view name, const Part &...what)
{
    line.clear();
    if (taker != nullptr) {
        taken_name.assign(name);
        (add(what), ...);
        return;
    }
    add_shown_name(line, name);
    line += ": ";
    (add(what), ...);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// A file that could not be read: its line on standard error, and the case's
// line says so.
judged unread(const std::string &name, const std::string &why)
{
    report(why);
    say(name, "not read: ", why);
    return judged::unread;
}

// The case being judged: its two names, whether --write may mend it, and
// the counts it adds to; and the folder they are in, which they reach by
// their parts from own on.
struct a_case {
    const std::string &in, &out;
    bool write;
    tally_of_verdicts &c;
    const folder &dir;
    std::size_t own;
};

// What stands under the answer file's name, read into a, with what it
// holds as a message shows it into was; why says what could not be read.
found look_at_answer(const a_case &k, listed seen, answer_text &a, std::string &was, std::string &why)
{
    int err = 0;
    const found f = read_answer_file(k.dir.at, k.out.c_str() + k.own, seen, a, &was, err);
    if (f == found::unread)
        why = cannot("read", k.out, err);
    return f;
}

// The answer file's own name, without its folder's.
std::string short_name(const std::string &out)
{
    return out.substr(own_part(out));
}

// What the answer file a holds, against the answer v gives, said with
// after at the end of the line.
judged say_answer(const a_case &k, const verdict &v, const answer_text &a, const std::string &was,
                  const std::string &after)
{
    switch (a.is) {
    case answer_text::kind::none:
        say(k.in, "unfinished: no answer file", after);
        return judged::unfinished;
    case answer_text::kind::bad:
        say(k.in, "malformed answer: ", shown_name(short_name(k.out)), " holds ", was, after);
        return judged::malformed;
    default:
        break;
    }
    if (a.v != v.answer) {
        say(k.in, "wrong answer: ", shown_name(short_name(k.out)), " holds ", was, ", the values give ", v.answer,
            after);
        return judged::wrong;
    }
    say(k.in, "ok, ", v.values, v.values == 1 ? " value" : " values", ", answer ", v.answer);
    return judged::ok;
}

// The right answer put in place and said; where it cannot be, the case
// keeps the verdict its answer file has, and its line says why.
judged write_answer(const a_case &k, const verdict &v, const answer_text &a, const std::string &was)
{
    const std::string why = put_answer(k.out, v.answer, k.dir.at, k.own);
    if (!why.empty()) {
        report(why);
        ++k.c.unwritten;
        return say_answer(k, v, a, was, "; not written: " + why);
    }
    say(k.in, "answer written, ", v.answer, " (was ", a.is == answer_text::kind::none ? "none" : was, ")");
    return judged::ok;
}

// The answer file of a well-formed input, judged against the answer v
// gives, and mended if --write asks.
judged check_answer(const a_case &k, listed seen, const verdict &v)
{
    answer_text a;
    std::string was;
    std::string why;
    switch (look_at_answer(k, seen, a, was, why)) {
    case found::not_plain:
        say(k.out, "not a plain file");
        return judged::malformed;
    case found::unread:
        return unread(k.in, why);
    case found::file:
    case found::none:
        break;
    }
    const bool right = a.is == answer_text::kind::number && a.v == v.answer;
    if (!right && k.write)
        return write_answer(k, v, a, was);
    return say_answer(k, v, a, was, "");
}

// An input file that is not well formed.  One that ends where a run writing
// it could have stopped, with no answer file beside it, is what a run left
// when it was stopped, or what a run writes now: unfinished, and no answer
// would be true of it.  Beside an answer, an edit or a copy cut it.
judged check_cut(const a_case &k, listed seen, const verdict &v)
{
    answer_text a;
    std::string was;
    std::string why;
    const found at = v.cut ? look_at_answer(k, seen, a, was, why) : found::file;
    if (at == found::unread)
        return unread(k.in, why);
    if (!v.cut || at == found::not_plain || a.is != answer_text::kind::none) {
        say(k.in, malformed_text(v));
        return judged::malformed;
    }
    say(k.in, unfinished_text(v) + (k.write ? "; no answer written to an unfinished input" : ""));
    return judged::unfinished;
}

// The case k, judged and said, as the folder's listing has its files.
judged check_case(const a_case &k, case_files seen)
{
    in_file f;
    int err = 0;
    switch (open_case_input(k.dir.at, k.in.c_str() + k.own, seen.in, f, err)) {
    case found::unread:
    case found::none:
        return unread(k.in, cannot("read", k.in, err));
    case found::not_plain:
        say(k.in, "not a plain file");
        return judged::malformed;
    case found::file:
        break;
    }
    verdict v;
    const bool read = read_input(f, v, err);
    if (read)
        bound_length(f, v);
    close_in(f);
    if (!read)
        return unread(k.in, cannot("read", k.in, err));
    if (!v.ok)
        return check_cut(k, seen.out, v);
    return check_answer(k, seen.out, v);
}

void count(tally_of_verdicts &c, judged j)
{
    ++c.of[static_cast<std::size_t>(j)];
    if (taker != nullptr)
        taker(taken_name, line, j);
}

} // namespace

void take_cases(case_taker t)
{
    taker = t;
}

void say_run(const folder &f)
{
    report("a run is writing in " + shown_folder(f.name) + " now; its last case may be unfinished");
}

void check_folder(folder &f, bool write, tally_of_verdicts &c)
{
    if (const std::error_code ec = list_cases(f)) {
        report("cannot read folder " + shown_name(f.name) + ": " + ec.message());
        ++c.unread_folders;
        return;
    }
    if (f.cases.empty()) {
        report("no test cases in " + shown_folder(f.name) + " (files named .N.in and .N.out)");
        ++c.empty_folders;
        return;
    }
    if (!write && run_now(f))
        say_run(f);
    std::string in;
    std::string out;
    const std::size_t own = f.at == no_folder ? 0 : f.shown.size();
    for (const case_files &has : f.cases) {
        case_file_name(f, in, has.n, ".in");
        case_file_name(f, out, has.n, ".out");
        if (has.in == listed::absent) {
            say(out, "answer without an input file");
            count(c, judged::alone);
        } else {
            count(c, check_case({in, out, write, c, f, own}, has));
        }
    }
}

void check_file(const folder &f, const std::string &name, bool write, tally_of_verdicts &c)
{
    const std::string out = name.substr(0, name.size() - 3) + ".out";
    const std::size_t own = f.at == no_folder ? 0 : own_part(name);
    count(c, check_case({name, out, write, c, f, own}, {0, listed::look, listed::look}));
}

void pause_for_tests()
{
    // The tests rename a folder under a run that has read and locked it:
    // the run waits here, before its first case, until the folder named
    // there is made.
    const char *until = std::getenv("PARITYCHECK_TEST_WAIT_FOR");
    if (until == nullptr)
        return;
    for (int k = 0; k < 6000 && !is_folder(until); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
