#include "cases.h"

#include "answer_file.h"
#include "case_name.h"
#include "check.h"
#include "files.h"
#include "lengths.h"
#include "lock.h"
#include "report.h"
#include "scan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every case's line is built here, in place: a folder of small cases
// makes no string a case.
std::string line;

void add(std::string_view s)
{
    line.append(s);
}

void add_number(std::string &s, std::int64_t v)
{
    char digits[24];
    char *const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    s.append(digits, end);
}

void add(std::int64_t v)
{
    add_number(line, v);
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

// What a folder's listing says of a name: not there, a plain file itself
// (no link), or anything else, which is looked at before it is opened.  A
// name named on the command line is looked at.
enum class listed { absent, plain, look };

// A case's two names as the folder's listing has them.
struct case_files {
    std::int64_t n = 0;
    listed in = listed::absent, out = listed::absent;
};

// The case being judged: its two names, whether --write may mend it, and
// the counts it adds to; and the folder held open that its files are
// opened in by the names' parts from own on, if there is one.
struct a_case {
    const std::string &in, &out;
    bool write;
    tally_of_verdicts &c;
    folder_handle at = no_folder;
    std::size_t own = 0;
};

// What stands under the answer file's name.
enum class answer_state { read, not_plain, unread };

// The answer file of the case, read into a, with what it holds as a
// message shows it into was; why says what could not be read.
answer_state look_at_answer(const a_case &k, listed seen, answer_text &a, std::string &was, std::string &why)
{
    int err = 0;
    if (seen == listed::look && file_kind_of(k.out.c_str() + k.own, err, k.at) == file_kind::other) {
        if (err == 0)
            return answer_state::not_plain;
        why = cannot("read", k.out, err);
        return answer_state::unread;
    }
    if (seen != listed::absent)
        why = read_answer(k.out, a, was, k.at, k.own);
    return why.empty() ? answer_state::read : answer_state::unread;
}

// The answer file's own name, without its folder's.
std::string short_name(const std::string &out)
{
    return fs::path(out).filename().string();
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
    const std::string why = put_answer(k.out, v.answer);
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
    case answer_state::not_plain:
        say(k.out, "not a plain file");
        return judged::malformed;
    case answer_state::unread:
        return unread(k.in, why);
    case answer_state::read:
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
    const answer_state at = v.cut ? look_at_answer(k, seen, a, was, why) : answer_state::read;
    if (at == answer_state::unread)
        return unread(k.in, why);
    if (!v.cut || at == answer_state::not_plain || a.is != answer_text::kind::none) {
        say(k.in, malformed_text(v));
        return judged::malformed;
    }
    say(k.in, "unfinished: no answer file, and " + cut_text(v) +
                  (k.write ? "; no answer written to an unfinished input" : ""));
    return judged::unfinished;
}

// The case k, judged and said, as the folder's listing has its files.
judged check_case(const a_case &k, case_files seen)
{
    in_file f;
    int err = 0;
    // A FIFO or a device is never opened: opening one may wait, or do more.
    const char *own = k.in.c_str() + k.own;
    file_kind kind = seen.in == listed::plain ? file_kind::plain : file_kind_of(own, err, k.at);
    if (kind == file_kind::plain)
        kind = open_in(own, f, err, k.at);
    if (kind == file_kind::none || err != 0)
        return unread(k.in, cannot("read", k.in, err != 0 ? err : ENOENT));
    if (kind != file_kind::plain) {
        say(k.in, "not a plain file");
        return judged::malformed;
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

// The case number and kind of a name of the folder's listing, if it is a
// case's, added to cases: the table has a row a name, in listing order.
void add_listed(std::vector<case_files> &cases, std::string_view name, bool plain)
{
    case_files f;
    const bool is_in = case_number(name, ".in", f.n);
    if (!is_in && !case_number(name, ".out", f.n))
        return;
    (is_in ? f.in : f.out) = plain ? listed::plain : listed::look;
    cases.push_back(f);
}

// The rows in case-number order, a case's two names in one row.
void by_case(std::vector<case_files> &cases)
{
    std::sort(cases.begin(), cases.end(), [](const case_files &a, const case_files &b) { return a.n < b.n; });
    std::size_t m = 0;
    for (const case_files &f : cases) {
        if (m > 0 && cases[m - 1].n == f.n) {
            // A row holds one name; a case has each name once.
            case_files &both = cases[m - 1];
            if (f.in != listed::absent)
                both.in = f.in;
            if (f.out != listed::absent)
                both.out = f.out;
        } else {
            cases[m++] = f;
        }
    }
    cases.resize(m);
}

// A folder held open for as long as its cases are read.
struct held_folder {
    folder_handle at;
    explicit held_folder(folder_handle d) : at(d) {}
    held_folder(const held_folder &) = delete;
    held_folder &operator=(const held_folder &) = delete;
    ~held_folder() { let_go(at); }
};

// The name of case n's file with suffix, after the folder's part of every
// name, in name: the same buffer for every case.
void name_case(std::string &name, std::size_t folder, std::int64_t n, std::string_view suffix)
{
    name.resize(folder);
    name += '.';
    add_number(name, n);
    name.append(suffix);
}

// Whether an input file of the table has no answer file beside it: the
// case a run writes, from the moment it begins.
bool lacks_an_answer(const std::vector<case_files> &cases)
{
    return std::any_of(cases.begin(), cases.end(),
                       [](const case_files &f) { return f.in != listed::absent && f.out == listed::absent; });
}

} // namespace

void take_cases(case_taker t)
{
    taker = t;
}

bool shows_a_run(const std::string &dir)
{
    std::vector<case_files> cases;
    bool temporary = false;
    list_folder(dir, [&](std::string_view name, bool plain) {
        add_listed(cases, name, plain);
        temporary = temporary || (name.size() > 4 && name.substr(name.size() - 4) == ".tmp" &&
                                  name.find(".out.") != std::string_view::npos);
    });
    by_case(cases);
    return temporary || lacks_an_answer(cases);
}

bool run_now(const std::string &dir, bool shows_one)
{
    return shows_one && folder_busy(dir.c_str());
}

void say_run(const std::string &dir)
{
    report("a run is writing in " + shown_folder(dir) + " now; its last case may be unfinished");
}

void check_folder(const std::string &dir, bool named, bool write, tally_of_verdicts &c)
{
    std::vector<case_files> cases;
    const std::error_code ec =
        list_folder(dir, [&cases](std::string_view name, bool plain) { add_listed(cases, name, plain); });
    if (ec) {
        report("cannot read folder " + shown_name(dir) + ": " + ec.message());
        ++c.unread_folders;
        return;
    }
    if (cases.empty()) {
        report("no test cases in " + shown_folder(dir) + " (files named .N.in and .N.out)");
        ++c.empty_folders;
        return;
    }
    by_case(cases);
    if (!write && run_now(dir, lacks_an_answer(cases)))
        say_run(dir);
    std::string in = named ? in_folder(dir, "") : std::string();
    std::string out = in;
    const std::size_t folder = in.size();
    const held_folder held(named ? hold_folder(dir.c_str()) : no_folder);
    const std::size_t own = held.at == no_folder ? 0 : folder;
    for (const case_files &has : cases) {
        name_case(in, folder, has.n, ".in");
        name_case(out, folder, has.n, ".out");
        if (has.in == listed::absent) {
            say(out, "answer without an input file");
            count(c, judged::alone);
        } else {
            count(c, check_case({in, out, write, c, held.at, own}, has));
        }
    }
}

void check_file(const std::string &name, bool write, tally_of_verdicts &c)
{
    int err = 0;
    const file_kind k = file_kind_of(name.c_str(), err);
    if (k == file_kind::none || err != 0) {
        count(c, unread(name, cannot("read", name, err != 0 ? err : ENOENT)));
        return;
    }
    if (k == file_kind::other) {
        say(name, "not a plain file");
        count(c, judged::malformed);
        return;
    }
    const std::string out = name.substr(0, name.size() - 3) + ".out";
    count(c, check_case({name, out, write, c, no_folder, 0}, {0, listed::look, listed::look}));
}
