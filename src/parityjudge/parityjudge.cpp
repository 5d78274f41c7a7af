// parityjudge: runs a solution on every case of a folder and judges what it
// prints by the answer the values give, or, with --mistakes, judges seven
// usual wrong answers on the folder's cases, running nothing; or, with
// --stress, runs it on random arrays and shrinks the first it fails on.
//
// A line on standard output for each case, in case-number order, then one
// that sums up.  Status 0 when every case is accepted (every mistake
// caught; with --expect, the verdict expected), 1 when one is not or the
// folder holds no case, 2 for trouble.

#include "check.h"
#include "expect.h"
#include "files.h"
#include "folder.h"
#include "json.h"
#include "judge.h"
#include "mistakes.h"
#include "options.h"
#include "report.h"
#include "run.h"
#include "shell.h"
#include "stress.h"
#include "time_limit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

// On a terminal, standard error's last line shows how far the judging has
// got; each line of standard output is written over it.
bool progress = false;
bool progress_shown = false;

// A line of standard output, flushed at once: a judge that is stopped
// keeps every line it has printed, and a slow run's lines are seen.
void say(const std::string &line)
{
    if (progress_shown) {
        std::fputs("\r\x1b[K", stderr);
        progress_shown = false;
    }
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    flush_line();
}

// "judged 12 of 20, 0:04 left", the time left from the pace so far.
void show_progress(std::size_t judged, std::size_t all, double seconds)
{
    if (!progress || judged == 0 || judged >= all)
        return;
    const long left = std::lround(seconds / static_cast<double>(judged) * static_cast<double>(all - judged));
    std::fprintf(stderr, "\r\x1b[Kjudged %zu of %zu, %ld:%02ld left", judged, all, left / 60, left % 60);
    std::fflush(stderr);
    progress_shown = true;
}

// With --format json: each case's object, in case-number order, and then
// the document, once the status is known.
bool json = false;
std::vector<std::string> json_cases;
std::string json_rest; // after the cases: the counts and the slowest

std::string json_string(const std::string &s)
{
    std::string j;
    add_json_string(j, s);
    return j;
}

std::string json_number(double v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", v);
    return t;
}

// The object of a case judged, or not run (o null).
std::string json_case(const std::string &file, judged v, const std::string &words, const outcome *o, double wall)
{
    std::string j = "{\"file\": " + json_string(file) + ", \"verdict\": " + json_string(verdict_name(v)) +
                    ", \"words\": " + json_string(words);
    if (o == nullptr)
        return j + ", \"cpu_seconds\": null, \"wall_seconds\": null, \"peak_bytes\": null, \"exit_status\": null, "
                   "\"signal\": null}";
    const bool exited = o->how == outcome::end::exited;
    const bool signalled = o->how == outcome::end::signalled;
    return j + ", \"cpu_seconds\": " + json_number(o->cpu) + ", \"wall_seconds\": " + json_number(wall) +
           ", \"peak_bytes\": " + (o->peak >= 0 ? std::to_string(o->peak) : "null") +
           ", \"exit_status\": " + (exited ? std::to_string(o->code) : "null") +
           ", \"signal\": " + (signalled ? json_string(signal_name(o->code)) : "null") + "}";
}

// The counts by verdict and the slowest case, as the summary has them.
std::string json_counts(const std::int64_t (&of)[verdicts], const std::string &slowest, bool interrupted)
{
    std::int64_t all = 0;
    std::string j = "\"counts\": {";
    for (int k = 0; k < verdicts; ++k) {
        all += of[k];
        j += std::string(k == 0 ? "" : ", ") + json_string(verdict_name(static_cast<judged>(k))) + ": " +
             std::to_string(of[k]);
    }
    return "\"judged\": " + std::to_string(all) + ", " + j +
           "}, \"slowest\": " + (slowest.empty() ? std::string("null") : json_string(slowest)) +
           ", \"interrupted\": " + (interrupted ? "true" : "false");
}

// The document: the cases, then the counts, then the status (null when a
// signal ends the judge).
void say_json(const std::string &status_text)
{
    std::string d = "{\"cases\": [";
    for (std::size_t k = 0; k < json_cases.size(); ++k)
        d += std::string(k == 0 ? "\n  " : ",\n  ") + json_cases[k];
    d += std::string(json_cases.empty() ? "]" : "\n]") + (json_rest.empty() ? "" : ", " + json_rest) +
         ", \"status\": " + status_text + "}";
    say(d);
}

// A case: its number and whether it has an answer file.  Its names are
// made when they are needed, so that a folder of many cases costs little.
struct a_case {
    std::int64_t n = 0;
    bool has_out = false;

    std::string in() const { return name(".in"); }
    std::string out() const { return name(".out"); }

    std::string name(const char *suffix) const
    {
        std::string s = ".";
        s += std::to_string(n);
        s += suffix;
        return s;
    }
};

// The folder of cases, held from its listing on: every case's files are
// read in the folder listed.
folder tests_folder;

// The cases of the folder, in case-number order; false, said, when it
// cannot be read.
bool list_cases(const options &o, std::vector<a_case> &cases)
{
    tests_folder = open_folder(o.tests, true);
    if (const std::error_code ec = ::list_cases(tests_folder)) {
        report("cannot read folder " + shown_name(o.tests) + ": " + ec.message());
        return false;
    }
    std::map<std::int64_t, bool> found; // whether it has an answer file
    for (const case_files &f : tests_folder.cases)
        if (f.in != listed::absent)
            found.emplace(f.n, f.out != listed::absent);
    if (!o.cases.empty()) {
        std::map<std::int64_t, bool> asked;
        for (const std::int64_t n : o.cases) {
            if (!found.contains(n)) {
                report("no case " + std::to_string(n) + " in " + shown_folder(o.tests));
                return false;
            }
            asked[n] = found[n];
        }
        found.swap(asked);
    }
    for (const auto &[n, has_out] : found)
        cases.push_back({n, has_out});
    return true;
}

// The answer file of the case, read; found::none where it has none.
found read_answer(const a_case &c, answer_text &a)
{
    int err = 0;
    return read_answer_file(tests_folder.at, own_name(tests_folder, in_folder(tests_folder.name, c.out())),
                            c.has_out ? listed::look : listed::absent, a, nullptr, err);
}

// The verdict the values of the case's input give; false, with the words
// of its line, when it is not to be run.  A file that cannot be read is
// said on standard error too, and sets unread: trouble.
bool read_case(const std::string &tests, const a_case &c, verdict &v, std::string &words, bool &unread)
{
    const std::string path = in_folder(tests, c.in());
    int err = 0;
    switch (read_case_input(tests_folder.at, own_name(tests_folder, path), listed::look, v, err)) {
    case found::none:
    case found::unread:
        words = cannot("read", c.in(), err);
        report(cannot("read", path, err));
        unread = true;
        return false;
    case found::not_plain:
        words = "not a plain file";
        return false;
    case found::file:
        break;
    }
    if (v.ok)
        return true;
    // One that ends where a run writing it could have stopped, with no
    // answer beside it (or an empty one, as a run leaves it while the case
    // is unfinished), is unfinished; any other is malformed.
    answer_text a;
    const found f = v.cut ? read_answer(c, a) : found::file;
    const bool none = f == found::none || (f == found::file && a.is == answer_text::kind::none);
    words = v.cut && none ? unfinished_text(v) : malformed_text(v);
    return false;
}

// What the answer file says beside the values, when it disagrees.
std::string answer_note(const std::string & /*tests*/, const a_case &c, std::int64_t answer)
{
    if (!c.has_out)
        return "";
    answer_text a;
    switch (read_answer(c, a)) {
    case found::not_plain:
    case found::unread:
        return " (" + c.out() + " is not a plain file)";
    case found::none:
    case found::file:
        break;
    }
    if (a.is == answer_text::kind::number && a.v == answer)
        return "";
    if (a.is == answer_text::kind::number)
        return " (" + c.out() + " is wrong: it holds " + std::to_string(a.v) + ")";
    return " (" + c.out() + " is wrong: it holds " + (a.is == answer_text::kind::none ? "nothing" : "no one number") +
           ")";
}

// The cases that can be run, for timing: a malformed one is said by the
// judging that follows.
std::vector<timed_case> runnable(const std::string &tests, const std::vector<a_case> &cases, bool &unread)
{
    std::vector<timed_case> t;
    for (const a_case &c : cases) {
        verdict v;
        std::string words;
        if (read_case(tests, c, v, words, unread))
            t.push_back({in_folder(tests, c.in()), c.in(), v.answer});
    }
    return t;
}

// Says the summary line, ended with what --expect says of the result
// where it is given, and gives the status.
int sum_up(const options &o, const solution &s, const std::vector<a_case> &cases, const std::vector<judged> &got,
           std::string line, bool &unread)
{
    if (o.expect.empty()) {
        say(line);
        const bool all = std::all_of(got.begin(), got.end(), [](judged j) { return j == judged::accepted; });
        return all && !cases.empty() ? 0 : 1;
    }
    std::vector<std::string> names;
    std::vector<a_case> over; // the cases it ran out of time on
    for (std::size_t i = 0; i < cases.size(); ++i) {
        names.push_back(cases[i].in());
        if (got[i] == judged::time)
            over.push_back(cases[i]);
    }
    const auto want = static_cast<judged>(expected_verdict(o.expect));
    bool met = false;
    line += "; " + expected_words(want, got, names, met);
    // A judge stops a run at its limit, so only a longer run tells a
    // solution that is too slow from one that is barely too slow.
    if (met && want == judged::time) {
        limits longer = o.lim;
        longer.cpu *= 1.5;
        bool finishes = false;
        std::string trouble;
        if (!finishes_all(s, longer, runnable(o.tests, over, unread), finishes, trouble)) {
            report(trouble);
            return 2;
        }
        if (finishes) {
            line += ", but it finishes every case within 1.5 times the limit: sensitive to the time limit";
            met = false;
        }
    }
    say(line);
    return met ? 0 : 1;
}

// An argument that names a file where the judge was started names it from
// the run's own folder too.
solution solution_of(const std::string &path, const std::vector<std::string> &command)
{
    solution s{path, command};
    for (std::size_t k = 1; k < s.args.size(); ++k) {
        std::error_code ec;
        const std::string &a = s.args[k];
        if (!a.empty() && a[0] != '-' && a[0] != '/' && std::filesystem::exists(a, ec))
            s.args[k] = std::filesystem::absolute(a, ec).string();
    }
    return s;
}

// The judging of a folder's cases: their lines in case-number order, each
// as soon as those before it are in, and the counts.
class judging {
public:
    judging(const options &opts, const std::vector<a_case> &list, std::int64_t (&counts)[verdicts], bool &unread_file)
        : o(opts), cases(list), of(counts), unread(unread_file), got(list.size(), judged::not_run)
    {
    }

    // The input file of case i, or null, its line said, when it is not run.
    const char *next(std::size_t i)
    {
        const a_case &c = cases[i];
        verdict v;
        std::string words;
        pending &p = waiting[i];
        if (!read_case(o.tests, c, v, words, unread)) {
            p.line = c.in() + ": not run: " + words;
            p.object = json_case(c.in(), judged::not_run, "not run: " + words, nullptr, 0);
            p.ready = true;
            ++of[static_cast<int>(judged::not_run)];
            flush();
            return nullptr;
        }
        p.answer = v.answer;
        p.note = answer_note(o.tests, c, v.answer);
        in = in_folder(o.tests, c.in());
        return in.c_str();
    }

    void done(std::size_t i, const outcome &r)
    {
        // With runs side by side, a case whose CPU time is within a fifth
        // of the limit, either side, is run again alone after the others,
        // and that run decides: parallel runs spread timings, and a verdict
        // must not depend on --jobs.
        if (o.jobs > 1 && !alone && r.cpu >= o.lim.cpu * 0.8 && r.cpu <= o.lim.cpu * 1.2) {
            again.push_back(i);
            return;
        }
        pending &p = waiting[i];
        std::string words;
        const judged v = judge(r, o.lim, p.answer, words);
        ++of[static_cast<int>(got[i] = v)];
        if (alone)
            words += " (again alone)";
        words += p.note;
        // The verdict stands; the folder left is trouble of the judge's.
        if (!r.left.empty()) {
            words += "; its folder " + shown_name(r.left);
            ++left;
        }
        p.line = cases[i].in() + ": " + words;
        p.object = json_case(cases[i].in(), v, words, &r, r.wall);
        p.ready = true;
        // A run the wall bound stopped took that long, whatever its CPU.
        const double took = r.how == outcome::end::wall ? wall_bound(o.lim) : r.cpu;
        if (took > slowest_cpu) {
            slowest_cpu = took;
            slowest = cases[i].in();
        }
        flush();
        show_progress(shown, cases.size(),
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    }

    // Stopped by a signal, the judge says what it judged before it ends.
    void interrupted()
    {
        flush();
        std::int64_t judged = 0;
        for (const std::int64_t n : of)
            judged += n;
        if (json) {
            json_rest = json_counts(of, slowest, true);
            say_json("null");
            return;
        }
        const std::string sum = summary(of, slowest, slowest_cpu);
        say("interrupted after " + std::to_string(judged) + " of " + std::to_string(cases.size()) +
            " cases: " + sum.substr(sum.find(": ") + 2));
    }

    // Runs s on the cases, then those near the limit again alone; false,
    // said, for trouble.
    bool run(const solution &s)
    {
        std::string trouble;
        const auto stop = [this] { interrupted(); };
        bool ran = run_all(
            s, o.lim, o.jobs, cases.size(), [this](std::size_t i) { return next(i); },
            [this](std::size_t i, const outcome &r) { done(i, r); }, trouble, stop);
        if (ran && !again.empty()) {
            alone = true;
            std::sort(again.begin(), again.end());
            const next_fn next_again = [this](std::size_t k) -> const char * {
                in = in_folder(o.tests, cases[again[k]].in());
                return in.c_str();
            };
            const done_fn done_again = [this](std::size_t k, const outcome &r) { done(again[k], r); };
            ran = run_all(s, o.lim, 1, again.size(), next_again, done_again, trouble, stop);
        }
        if (!ran) {
            flush();
            report(trouble);
        }
        return ran;
    }

    // The summary, with what --expect says of the result; the status the
    // verdicts give, 2 where a run's folder is left.
    int sum_up(const solution &s)
    {
        std::string sum = summary(of, slowest, slowest_cpu);
        if (left > 0)
            sum += "; " + std::to_string(left) + (left == 1 ? " folder" : " folders") + " of runs could not be removed";
        int status = 0;
        if (json) {
            json_rest = json_counts(of, slowest, false) + ", \"folders_left\": " + std::to_string(left);
            const bool all = std::all_of(got.begin(), got.end(), [](judged j) { return j == judged::accepted; });
            status = all && !cases.empty() ? 0 : 1;
        } else {
            status = ::sum_up(o, s, cases, got, sum, unread);
        }
        return left > 0 ? 2 : status;
    }

private:
    struct pending {
        std::int64_t answer = 0;
        std::string note, line, object;
        bool ready = false;
    };
    const options &o;
    const std::vector<a_case> &cases;
    std::int64_t (&of)[verdicts];
    bool &unread;            // a case's file could not be read
    std::vector<judged> got; // each case's verdict, for --expect
    std::map<std::size_t, pending> waiting;
    std::size_t shown = 0;
    std::string in, slowest;
    double slowest_cpu = -1;
    std::int64_t left = 0; // folders that could not be removed
    std::vector<std::size_t> again;
    bool alone = false;
    const std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();

    void flush()
    {
        for (auto it = waiting.find(shown); it != waiting.end() && it->second.ready; it = waiting.find(shown)) {
            if (json)
                json_cases.push_back(it->second.object);
            else
                say(it->second.line);
            waiting.erase(it);
            ++shown;
        }
    }
};

int judge_all(const options &o, const std::string &path, const std::vector<a_case> &cases, std::int64_t (&of)[verdicts],
              bool &unread)
{
    judging j(o, cases, of, unread);
    const solution s = solution_of(path, o.command);
    return j.run(s) ? j.sum_up(s) : 2;
}

// A case's length, tallies and answer, read once: a mistake may depend on
// the longest case, known only at the end.
struct tallied {
    std::int64_t n, x, y, answer;
    std::string name;
};

// The cases that can be read; 1 when one is left out, said, else 0.
int read_all(const std::string &tests, const std::vector<a_case> &cases, std::vector<tallied> &all, bool &unread)
{
    int worst = 0;
    for (const a_case &c : cases) {
        verdict v;
        std::string words;
        // A case that could not be read has been said already.
        if (bool not_read = false; !read_case(tests, c, v, words, not_read)) {
            if (!not_read)
                report(c.in() + " left out: " + words);
            unread = unread || not_read;
            worst = 1;
            continue;
        }
        all.push_back({v.values, odd_at_even(v.t), even_at_odd(v.t), v.answer, c.in()});
    }
    return worst;
}

int judge_mistakes(const std::string &tests, const std::vector<a_case> &cases, bool &unread)
{
    std::vector<tallied> all;
    int worst = read_all(tests, cases, all, unread);
    std::int64_t most = 0;
    for (const tallied &r : all)
        most = std::max(most, r.n);
    const std::int64_t cut = most / 10;
    const auto list = mistakes();
    std::vector<std::int64_t> caught(list.size(), 0);
    std::vector<std::string> first(list.size());
    std::int64_t longest = -1;
    std::string longest_name;
    for (const tallied &r : all) {
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (list[k].answer(r.n, r.x, r.y, cut) == r.answer)
                continue;
            if (caught[k]++ == 0)
                first[k] = r.name;
        }
        // Of two as long, the later.
        if (r.answer != -1 && r.n >= longest) {
            longest = r.n;
            longest_name = r.name;
        }
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
        const std::string name = list[k].name + (list[k].names_cut ? std::to_string(cut) : "");
        if (caught[k] == 0) {
            say(name + ": let through by every case");
            worst = 1;
        } else {
            say(name + ": caught by " + std::to_string(caught[k]) + (caught[k] == 1 ? " case" : " cases") +
                ", the first " + first[k]);
        }
    }
    if (longest < 0)
        say("every answer is -1: a solution answering -1 always passes every case");
    else
        say("the longest case whose answer is not -1 has " + values_text(longest) + " (" + longest_name +
            "): a solution answering -1 to every longer array passes every case");
    return cases.empty() ? 1 : worst;
}

// The time limit measured on the accepted solutions of --time-limit-from,
// said, and taken for the judging that follows; false for trouble, said.
bool measured(options &o, const std::vector<a_case> &cases)
{
    double limit = 0;
    std::string line;
    std::string trouble;
    bool unread = false;
    const std::vector<timed_case> timed = runnable(o.tests, cases, unread);
    if (unread || !measure_limit(o.time_from, timed, o.lim, limit, line, trouble)) {
        if (!trouble.empty())
            report(trouble);
        return false;
    }
    say(line);
    o.lim.cpu = limit;
    return true;
}

// The command's path, and every program named, found where they can run;
// false, said, when one cannot.
bool commands_found(const options &o, std::string &path)
{
    int err = 0;
    if (!o.command.empty() && !find_command(o.command[0], path, err)) {
        report(cannot("run", o.command[0], err));
        return false;
    }
    if (const std::string named = o.command.empty() ? "" : missing_interpreter(path); !named.empty()) {
        report("cannot run " + shown_name(o.command[0]) + ": its interpreter " + shown_name(named) + " does not exist");
        return false;
    }
    for (const std::string &program : o.time_from) {
        std::string found;
        if (!find_command(program, found, err)) {
            report(cannot("run", program, err));
            return false;
        }
    }
    return true;
}

// The judging the command line asks for, and the status it ends with.
int judge_main(int argc, char **argv)
{
    options o;
    std::string why;
    switch (parse(std::vector<std::string>(argv + 1, argv + argc), o, why)) {
    case asked::help:
        return answer(shell_ask::help);
    case asked::version: {
        // And how the runs are held here.
        const int said = answer(shell_ask::version);
        say(runs_held());
        return said;
    }
    case asked::wrong:
        return wrong_usage(why);
    case asked::judge:
        break;
    }
    std::string path;
    if (!commands_found(o, path))
        return 2;
    progress = is_terminal_stderr() && !o.stress;
    json = o.json;
    if (o.stress)
        return stress(o, path);
    std::vector<a_case> cases;
    if (!list_cases(o, cases))
        return 2;
    if (cases.empty())
        report("no test cases in " + shown_folder(o.tests) + " (files named .N.in and .N.out)");
    if (!o.time_from.empty()) {
        if (!measured(o, cases))
            return 2;
        if (o.command.empty())
            return 0;
    }
    std::int64_t of[verdicts] = {};
    bool unread = false;
    const int judged = o.mistakes ? judge_mistakes(o.tests, cases, unread) : judge_all(o, path, cases, of, unread);
    // A case's file that could not be read outweighs any verdict.
    const int status = unread ? 2 : judged;
    if (json)
        say_json(std::to_string(status));
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    const program parityjudge{
        .name = "parityjudge", .version = "parityjudge (paritygen) " PARITYGEN_VERSION, .usage = usage, .trouble = 2};
    return run_program(parityjudge, argc, argv, judge_main);
}
