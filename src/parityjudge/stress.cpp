#include "stress.h"

#include "check.h"
#include "expect.h"
#include "files.h"
#include "folder.h"
#include "guard.h"
#include "json.h"
#include "judge.h"
#include "out.h"
#include "report.h"
#include "run.h"
#include "shrink.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>

namespace {

// The runs shrinking may spend: a few seconds for a quick solution, and
// a shrunk array well within it for every mistake seen.
constexpr std::int64_t shrink_budget = 2000;

void say(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A seed a person can type back: 32 bits of the clock.
std::uint64_t clock_seed()
{
    const auto t = std::chrono::system_clock::now().time_since_epoch();
    draws mix{static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t).count())};
    return mix.next() >> 32;
}

// A value of parity p: uniform over 1 ... max_value, or one of the ends
// of the range, where overflow and bounds mistakes live.
std::int64_t value_of(draws &r, int p, std::int64_t max_value)
{
    const std::int64_t low = p == 1 ? 1 : 2;
    const std::int64_t high = (max_value & 1) == p ? max_value : max_value - 1;
    switch (r.below(8)) {
    case 0:
        return low;
    case 1:
        return high;
    default:
        break;
    }
    const std::int64_t v = 1 + r.below(max_value);
    if ((v & 1) == p)
        return v;
    return v < max_value ? v + 1 : v - 1;
}

// count positions of the same parity chosen from the n of them, as flags.
std::vector<bool> chosen(draws &r, std::int64_t n, std::int64_t count)
{
    std::vector<std::int64_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<bool> is(static_cast<std::size_t>(n), false);
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t pick = k + r.below(n - k);
        std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(pick)]);
        is[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = true;
    }
    return is;
}

// A signal that came as the last run ended ends the program now, as it
// would have: no verdict is said for a run cut short.
void end_if_signalled()
{
    if (const int sig = caught_signal(); sig != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

// One run of the solution on values; false, with trouble, when it could
// not be made.
bool run_one(const solution &s, const limits &l, const std::vector<std::int64_t> &values, outcome &got,
             std::string &trouble)
{
    memory_input in;
    int err = 0;
    if (!in.hold(input_text(values), err)) {
        trouble = cannot("make", "an input in memory", err);
        return false;
    }
    const next_fn next = [&](std::size_t) { return in.path(); };
    const done_fn done = [&](std::size_t, const outcome &o) { got = o; };
    return run_all(s, l, 1, 1, next, done, trouble);
}

std::string values_list(const std::vector<std::int64_t> &values)
{
    std::string s;
    for (const std::int64_t v : values) {
        if (!s.empty())
            s += ' ';
        s += std::to_string(v);
    }
    return s;
}

// What was wrong with values, as the failure's line says it in brackets.
std::string failed_words(const std::vector<std::int64_t> &values, judged how, const std::string &words,
                         const printed_kept &out)
{
    if (how == judged::wrong)
        return "the values give " + std::to_string(answer_of(values)) + "; printed " + printed_words(out);
    return words;
}

// The line of the failure: the array, and what was wrong with it.
std::string failed_line(const std::vector<std::int64_t> &values, const std::string &words)
{
    std::string s = "failed on " + values_text(static_cast<std::int64_t>(values.size()));
    if (!values.empty())
        s += ": " + values_list(values);
    return s + " (" + words + ")";
}

// Writes values as the next case of folder tests, through the folder's lock
// and the guard, as the generator writes its cases: an interruption leaves
// the folder as it was or with the whole case.  Gives the input's name.
bool keep_case(const std::string &tests, const std::vector<std::int64_t> &values, std::string &name,
               std::string &trouble)
{
    // Held, and its lock with it, until the case is written.
    folder f = open_folder(tests, tests != ".");
    int err = 0;
    if (lock(f, err) == lock_state::busy) {
        trouble = busy_folder(tests);
        return false;
    }
    // Listed under the lock, so that no run writing there takes the number too.
    if (const std::error_code ec = list_cases(f)) {
        trouble = "cannot read folder " + shown_name(tests) + ": " + ec.message();
        return false;
    }
    const std::int64_t largest = f.cases.empty() ? -1 : f.cases.back().n;
    if (largest == INT64_MAX) {
        trouble = "no case number is left past the largest in " + shown_folder(tests);
        return false;
    }
    const std::int64_t n = largest < 0 ? 10 : largest + 1;
    // Built by appending, where g++ 12 warns of an overlap that a prefix
    // added to a temporary cannot have (-Wrestrict).
    const std::string number = std::to_string(n);
    std::string in_name = ".";
    in_name += number;
    in_name += ".in";
    name = in_name;
    std::string out_name = ".";
    out_name += number;
    out_name += ".out";
    const std::string in_path = in_folder(tests, in_name);
    const std::string out_path = in_folder(tests, out_name);
    guard_cases();
    // One that came as the last run ended goes through the guard now.
    if (const int sig = caught_signal(); sig != 0)
        std::raise(sig);
    tally t;
    for (std::size_t j = 0; j < values.size(); ++j)
        add(t, static_cast<std::int64_t>(j), values[j]);
    auto o = std::make_unique<out>();
    if (begin_out(*o, in_path.c_str(), out_path.c_str(), false) && write_given(*o, values) &&
        close_out(*o, case_step::none) && open_out(*o, out_path.c_str()) && write_num(*o, answer(t)) &&
        close_out(*o, case_step::finishes_case))
        return true;
    trouble = cannot(o->failed_to, o->name, o->err);
    if (const left_over l = discard(*o); l.name != nullptr)
        trouble += "; and cannot remove " + shown_name(l.name) + ": " + std::strerror(l.err);
    return false;
}

} // namespace

std::vector<std::int64_t> draw_array(draws &r, std::int64_t max_length, std::int64_t max_value)
{
    const std::int64_t n = r.below(max_length + 1);
    const std::int64_t even = (n + 1) / 2; // positions 0, 2, ...
    const std::int64_t odd = n / 2;
    // x odd values at even positions, y even ones at odd positions.
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t kind = r.below(4);
    if (kind == 3 && odd == 0)
        kind = 2;
    if (kind == 2 && even == 0)
        kind = 0;
    if (kind <= 1) {
        x = y = r.below(std::min(even, odd) + 1);
    } else if (kind == 2) {
        x = 1 + r.below(even);
        y = r.below(std::min(x - 1, odd) + 1);
    } else {
        y = 1 + r.below(odd);
        x = r.below(std::min(y - 1, even) + 1);
    }
    const std::vector<bool> odd_at_even = chosen(r, even, x);
    const std::vector<bool> even_at_odd = chosen(r, odd, y);
    std::vector<std::int64_t> v(static_cast<std::size_t>(n));
    for (std::int64_t j = 0; j < n; ++j) {
        const auto k = static_cast<std::size_t>(j / 2);
        const bool misplaced = (j & 1) == 0 ? odd_at_even[k] : even_at_odd[k];
        const int parity = static_cast<int>(j & 1) ^ (misplaced ? 1 : 0);
        v[static_cast<std::size_t>(j)] = value_of(r, parity, max_value);
    }
    return v;
}

std::string input_text(const std::vector<std::int64_t> &values)
{
    std::string s = std::to_string(values.size()) + "\r\n";
    for (const std::int64_t v : values)
        s += std::to_string(v) + " ";
    return s;
}

std::int64_t answer_of(const std::vector<std::int64_t> &values)
{
    tally t;
    for (std::size_t j = 0; j < values.size(); ++j)
        add(t, static_cast<std::int64_t>(j), values[j]);
    return answer(t);
}

namespace {

// The first array, in order, that the solution failed on, and how.
struct failure {
    std::size_t at = SIZE_MAX; // none
    std::vector<std::int64_t> values;
    judged how = judged::accepted;
    std::string words;
    printed_kept printed;
};

// Runs the solution on o.runs arrays drawn from seed, until one fails;
// false, with trouble, when the runs could not be made.
bool find_failure(const options &o, const solution &s, std::uint64_t seed, failure &f, std::string &trouble)
{
    draws r{seed};
    // The arrays and inputs of the runs under way.
    std::map<std::size_t, std::vector<std::int64_t>> arrays;
    std::map<std::size_t, std::unique_ptr<memory_input>> inputs;
    // In batches, so that once one has failed the rest are not even
    // counted through: --runs may be far more than will ever run.
    std::size_t base = 0;
    const next_fn next = [&](std::size_t k) -> const char * {
        const std::size_t i = base + k;
        // Once one has failed, or an input could not be made, no more
        // start; those under way end, and the first in order that failed
        // is the one shrunk.
        if (f.at != SIZE_MAX || !trouble.empty())
            return nullptr;
        arrays[i] = draw_array(r, o.max_length, o.max_value);
        auto in = std::make_unique<memory_input>();
        int err = 0;
        if (!in->hold(input_text(arrays[i]), err)) {
            trouble = cannot("make", "an input in memory", err);
            return nullptr;
        }
        return (inputs[i] = std::move(in))->path();
    };
    const done_fn done = [&](std::size_t k, const outcome &got) {
        const std::size_t i = base + k;
        std::string w;
        const judged j = judge(got, o.lim, answer_of(arrays[i]), w);
        inputs.erase(i);
        if (j != judged::accepted && i < f.at)
            f = {i, arrays[i], j, w, got.out};
        arrays.erase(i);
    };
    const auto runs = static_cast<std::size_t>(o.runs);
    constexpr std::size_t batch = 4096;
    for (; base < runs && f.at == SIZE_MAX; base += batch)
        if (!run_all(s, o.lim, o.jobs, std::min(batch, runs - base), next, done, trouble) || !trouble.empty())
            return false;
    return true;
}

} // namespace

namespace {

// What a stress test found, for --format json: one document in place of
// the lines, written once the status is known.
struct findings {
    std::uint64_t seed = 0;
    std::int64_t runs = 0;
    const failure *f = nullptr; // none failed
    std::vector<std::int64_t> shrunk;
    std::string words; // the failed line's, in its brackets
    std::int64_t shrink_runs = 0;
    std::string kept; // the case's name, "" for none
};

void add_values(json &j, const std::vector<std::int64_t> &values)
{
    open_array(j);
    for (const std::int64_t v : values)
        number(j, v);
    close(j);
}

void say_findings(const findings &d, int status)
{
    json j;
    open_object(j);
    key(j, "seed");
    number(j, static_cast<std::int64_t>(d.seed));
    key(j, "runs");
    number(j, d.runs);
    key(j, "failed");
    d.f != nullptr ? add_values(j, d.f->values) : null(j);
    key(j, "shrunk");
    d.f != nullptr ? add_values(j, d.shrunk) : null(j);
    key(j, "verdict");
    d.f != nullptr ? string(j, verdict_name(d.f->how)) : null(j);
    key(j, "words");
    d.f != nullptr ? string(j, d.words) : null(j);
    key(j, "shrink_runs");
    d.f != nullptr ? number(j, d.shrink_runs) : null(j);
    key(j, "kept");
    d.kept.empty() ? null(j) : string(j, d.kept);
    key(j, "status");
    number(j, std::int64_t{status});
    close(j);
    say(j.text);
}

// The status, and with --format json the document that ends with it.
int said(const options &o, const findings &d, int status)
{
    if (o.json)
        say_findings(d, status);
    return status;
}

// The failure f found in d shrunk, said and, asked, kept: the status.
int shrink_and_keep(const options &o, const solution &s, failure &f, findings &d)
{
    std::string trouble;
    const fails_fn fails = [&](const std::vector<std::int64_t> &c) {
        outcome got;
        if (!run_one(s, o.lim, c, got, trouble))
            return -1;
        std::string w;
        if (judge(got, o.lim, answer_of(c), w) != f.how)
            return 0;
        f.words = w;
        f.printed = got.out;
        return 1;
    };
    // A time-out is the limit's worth of time a run: its values are left.
    const shrunk small = shrink(f.values, f.how == judged::time, shrink_budget, fails);
    if (small.trouble) {
        report(trouble);
        return 2;
    }
    end_if_signalled();
    d.f = &f;
    d.shrunk = small.values;
    d.words = failed_words(small.values, f.how, f.words, f.printed);
    d.shrink_runs = small.runs;
    if (!o.json)
        say(failed_line(small.values, d.words) + " after " + std::to_string(f.at + 1) + (f.at == 0 ? " run" : " runs") +
            "; shrunk from " + values_text(static_cast<std::int64_t>(f.values.size())) + " in " +
            std::to_string(small.runs) + (small.runs == 1 ? " run" : " runs") +
            (small.runs == shrink_budget ? ", all it may spend" : ""));
    if (!o.keep)
        return said(o, d, 1);
    std::string name;
    if (!keep_case(o.tests, small.values, name, trouble)) {
        report(trouble);
        // What was found stands in the document, with no case kept.
        return said(o, d, 2);
    }
    d.kept = name;
    if (!o.json)
        say("kept as " + name + (o.tests == "." ? "" : " in " + shown_name(o.tests)));
    return said(o, d, 1);
}

} // namespace

int stress(const options &o, const std::string &path)
{
    findings d;
    d.seed = o.seeded ? o.seed : clock_seed();
    if (!o.json)
        say("seed " + std::to_string(d.seed));
    const solution s{path, o.command};
    failure f;
    std::string trouble;
    if (!find_failure(o, s, d.seed, f, trouble)) {
        report(trouble);
        return 2;
    }
    end_if_signalled();
    if (f.at != SIZE_MAX) {
        d.runs = static_cast<std::int64_t>(f.at) + 1;
        return shrink_and_keep(o, s, f, d);
    }
    d.runs = o.runs;
    if (!o.json)
        say("passed " + std::to_string(o.runs) + (o.runs == 1 ? " run" : " runs") + " of arrays of 0 to " +
            values_text(o.max_length));
    return said(o, d, 0);
}
