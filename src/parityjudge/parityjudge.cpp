// parityjudge: runs a solution on every case of a folder and judges what it
// prints by the answer the values give, or, with --mistakes, judges six
// usual wrong answers on the folder's cases, running nothing.
//
// A line on standard output for each case, in case-number order, then one
// that sums up.  Status 0 when every case is accepted (every mistake
// caught), 1 when one is not or the folder holds no case, 2 for trouble.

#include "check.h"
#include "files.h"
#include "folder.h"
#include "judge.h"
#include "mistakes.h"
#include "options.h"
#include "report.h"
#include "run.h"
#include "shell.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A line of standard output, flushed at once: a judge that is stopped
// keeps every line it has printed, and a slow run's lines are seen.
void say(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    flush_line();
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

int judge_all(const options &o, const std::string &path, const std::vector<a_case> &cases, std::int64_t (&of)[verdicts],
              bool &unread)
{
    struct pending {
        std::int64_t answer = 0;
        std::string note, line;
        bool ready = false;
    };
    std::map<std::size_t, pending> waiting;
    std::size_t shown = 0;
    std::string slowest;
    double slowest_cpu = -1;
    // The lines in case-number order, each as soon as those before it are in.
    const auto flush = [&] {
        for (auto it = waiting.find(shown); it != waiting.end() && it->second.ready; it = waiting.find(shown)) {
            say(it->second.line);
            waiting.erase(it);
            ++shown;
        }
    };
    const next_fn next = [&](std::size_t i) -> const char * {
        static std::string in;
        const a_case &c = cases[i];
        verdict v;
        std::string words;
        pending &p = waiting[i];
        if (!read_case(o.tests, c, v, words, unread)) {
            p.line = c.in() + ": not run: " + words;
            p.ready = true;
            ++of[static_cast<int>(judged::not_run)];
            flush();
            return nullptr;
        }
        p.answer = v.answer;
        p.note = answer_note(o.tests, c, v.answer);
        in = in_folder(o.tests, c.in());
        return in.c_str();
    };
    const done_fn done = [&](std::size_t i, const outcome &r) {
        pending &p = waiting[i];
        std::string words;
        ++of[static_cast<int>(judge(r, o.lim, p.answer, words))];
        p.line = cases[i].in() + ": " + words + p.note;
        p.ready = true;
        if (r.cpu > slowest_cpu) {
            slowest_cpu = r.cpu;
            slowest = cases[i].in();
        }
        flush();
    };
    solution s{path, o.command};
    std::string trouble;
    if (!run_all(s, o.lim, o.jobs, cases.size(), next, done, trouble)) {
        flush();
        report(trouble);
        return 2;
    }
    say(summary(of, slowest, slowest_cpu));
    return of[0] == static_cast<std::int64_t>(cases.size()) && !cases.empty() ? 0 : 1;
}

int judge_mistakes(const std::string &tests, const std::vector<a_case> &cases, bool &unread)
{
    const auto list = mistakes();
    std::vector<std::int64_t> caught(list.size(), 0);
    std::vector<std::string> first(list.size());
    std::int64_t longest = -1;
    std::string longest_name;
    int worst = 0;
    for (const a_case &c : cases) {
        verdict v;
        std::string words;
        if (!read_case(tests, c, v, words, unread)) {
            report(c.in() + " left out: " + words);
            worst = 1;
            continue;
        }
        const std::int64_t x = odd_at_even(v.t);
        const std::int64_t y = even_at_odd(v.t);
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (list[k].answer(v.values, x, y) == v.answer)
                continue;
            if (caught[k]++ == 0)
                first[k] = c.in();
        }
        // Of two as long, the later.
        if (v.answer != -1 && v.values >= longest) {
            longest = v.values;
            longest_name = c.in();
        }
    }
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (caught[k] == 0) {
            say(std::string(list[k].name) + ": let through by every case");
            worst = 1;
        } else {
            say(std::string(list[k].name) + ": caught by " + std::to_string(caught[k]) +
                (caught[k] == 1 ? " case" : " cases") + ", the first " + first[k]);
        }
    }
    if (longest < 0)
        say("every answer is -1: a solution answering -1 always passes every case");
    else
        say("the longest case whose answer is not -1 has " + values_text(longest) + " (" + longest_name +
            "): a solution answering -1 to every longer array passes every case");
    return cases.empty() ? 1 : worst;
}

// The judging the command line asks for, and the status it ends with.
int judge_main(int argc, char **argv)
{
    options o;
    std::string why;
    switch (parse(std::vector<std::string>(argv + 1, argv + argc), o, why)) {
    case asked::help:
        return answer(shell_ask::help);
    case asked::version:
        return answer(shell_ask::version);
    case asked::wrong:
        return wrong_usage(why);
    case asked::judge:
        break;
    }
    std::string path;
    int err = 0;
    if (!o.mistakes && !find_command(o.command[0], path, err)) {
        report(cannot("run", o.command[0], err));
        return 2;
    }
    std::vector<a_case> cases;
    if (!list_cases(o, cases))
        return 2;
    if (cases.empty())
        report("no test cases in " + shown_folder(o.tests) + " (files named .N.in and .N.out)");
    std::int64_t of[verdicts] = {};
    bool unread = false;
    const int judged = o.mistakes ? judge_mistakes(o.tests, cases, unread) : judge_all(o, path, cases, of, unread);
    // A case's file that could not be read outweighs any verdict.
    return unread ? 2 : judged;
}

} // namespace

int main(int argc, char **argv)
{
    const program parityjudge{
        .name = "parityjudge", .version = "parityjudge (paritygen) " PARITYGEN_VERSION, .usage = usage, .trouble = 2};
    return run_program(parityjudge, argc, argv, judge_main);
}
