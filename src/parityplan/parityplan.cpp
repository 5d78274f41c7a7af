// parityplan: writes what to type into paritygen for a plan of cases whose
// answers are as asked.
//
// Reads a plan from standard input: the number of cases, then a line a
// case, LENGTH (that length, as paritygen takes it), LENGTH solvable (a
// length near it whose answer is not -1) or LENGTH unsolvable (one whose
// answer is -1).  Prints paritygen's input on standard output, the count
// and then the lengths, one a line, and a table of the cases on standard
// error, or with --table the table alone on standard output.  Status 0
// when every case is met, 1 when one cannot be (nothing is printed on
// standard output then), 2 for a wrong command line or plan, or a failed
// write.

#include "number.h"
#include "plan.h"
#include "report.h"
#include "shell.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char usage[] = "Usage: parityplan [--table] [--within PERCENT] < PLAN\n"
                     "Reads a plan, the number of cases and then a line a case, LENGTH, LENGTH\n"
                     "solvable (a length near it whose answer is not -1) or LENGTH unsolvable (one\n"
                     "whose answer is -1), and prints what to type into paritygen for it:\n"
                     "  parityplan < PLAN | paritygen\n"
                     "A case that no near length meets is moved in paritygen's stream by another\n"
                     "length of the case before it, or by a short case put before it, a spacer.\n"
                     "\n"
                     "  --table           print the table of the cases alone, on standard output\n"
                     "                    (it goes to standard error otherwise)\n"
                     "  --within PERCENT  how near a length must be to the one asked (10)\n"
                     "  -h, --help        show this and end\n"
                     "  --version         show the version and end\n"
                     "\n"
                     "Status: 0 every case met, 1 a case that cannot be, said on standard error\n"
                     "(nothing is printed on standard output then), 2 trouble (a wrong option or\n"
                     "plan, a failed write).  'man parityplan' says more.\n";

// What the command line asks for.
struct options {
    bool table = false;
    bounds b;
};

enum class asked_for { plan, help, version, wrong };

// A percent of 0 to 100 with up to three decimals, in thousandths.
bool percent(std::string_view s, std::int64_t &v)
{
    std::int64_t whole = 0;
    std::int64_t frac = 0;
    int places = -1; // decimals seen, -1 before the point
    bool digits = false;
    for (const char c : s) {
        if (c == '.' && places < 0) {
            places = 0;
        } else if (is_digit(c) && places < 3 && whole <= 100) {
            digits = true;
            if (places < 0) {
                whole = whole * 10 + (c - '0');
            } else {
                frac = frac * 10 + (c - '0');
                ++places;
            }
        } else {
            return false;
        }
    }
    for (; places < 3; ++places)
        frac *= 10;
    v = whole * 1000 + frac;
    return digits && v <= 100000;
}

// Reads the command line into o; why says what is wrong with it.
asked_for read_options(int argc, char **argv, options &o, std::string &why)
{
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (const shell_ask s = shell_word(a); s != shell_ask::nothing)
            return s == shell_ask::help ? asked_for::help : asked_for::version;
        if (a == "--table") {
            o.table = true;
            continue;
        }
        std::string value;
        if (a.rfind("--within=", 0) == 0) {
            value = a.substr(9);
        } else if (a == "--within") {
            if (++k == argc) {
                why = "option --within needs a value";
                return asked_for::wrong;
            }
            value = argv[k];
        } else {
            why = a.size() > 1 && a[0] == '-'
                      ? unknown_option(a)
                      : "unexpected argument '" + shown_name(a) + "': the plan is read from standard input";
            return asked_for::wrong;
        }
        if (!percent(value, o.b.within)) {
            why = not_a_value(value, "--within", "a percent from 0 to 100");
            return asked_for::wrong;
        }
    }
    return asked_for::plan;
}

// The words of one line, split at white space.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> w;
    std::size_t k = 0;
    while (k < line.size()) {
        if (is_space(line[k])) {
            ++k;
            continue;
        }
        const std::size_t from = k;
        while (k < line.size() && !is_space(line[k]))
            ++k;
        w.push_back(line.substr(from, k - from));
    }
    return w;
}

// A signed decimal number within the 64-bit range, the whole word.
bool number(std::string_view s, std::int64_t &v)
{
    std::size_t k = 0;
    const bool neg = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+'))
        k = 1;
    if (k == s.size())
        return false;
    std::uint64_t mag = 0;
    for (; k < s.size(); ++k)
        if (!is_digit(s[k]) || !grow(mag, static_cast<std::uint64_t>(s[k] - '0'), lowest_magnitude - (neg ? 0 : 1)))
            return false;
    v = signed_value(neg, mag);
    return true;
}

// A plan's line as its number and its words.
struct line_of_plan {
    std::int64_t number;
    std::vector<std::string_view> words;
};

// The plan in text, read whole from standard input.
bool read_all(std::string &text)
{
    char buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0)
        text.append(buf, n);
    return std::ferror(stdin) == 0;
}

// The plan's asks and the line each came from; why says what is wrong
// with it.
bool read_plan(const std::string &text, std::vector<ask> &plan, std::vector<std::int64_t> &lines, std::string &why)
{
    std::vector<line_of_plan> nonblank;
    std::int64_t number_of_line = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        ++number_of_line;
        auto w = words_of(std::string_view(text).substr(from, to - from));
        if (!w.empty())
            nonblank.push_back({number_of_line, std::move(w)});
        from = to + 1;
    }
    const auto at = [](std::int64_t n) { return "line " + std::to_string(n) + ": "; };
    std::int64_t count = 0;
    if (nonblank.empty() || nonblank[0].words.size() != 1 || !number(nonblank[0].words[0], count) || count < 0) {
        why = nonblank.empty() ? "the plan is empty: it begins with the number of cases"
                               : at(nonblank[0].number) + "expected the number of cases, found '" +
                                     shown_name(std::string(nonblank[0].words[0])) + "'";
        return false;
    }
    if (static_cast<std::uint64_t>(count) != nonblank.size() - 1) {
        why = "the plan says " + std::to_string(count) + (count == 1 ? " case" : " cases") + " and has " +
              std::to_string(nonblank.size() - 1) + " lines of them";
        return false;
    }
    for (std::size_t k = 1; k < nonblank.size(); ++k) {
        const auto &l = nonblank[k];
        ask a;
        if (!number(l.words[0], a.length)) {
            why = at(l.number) + "expected a length, found '" + shown_name(std::string(l.words[0])) + "'";
            return false;
        }
        if (l.words.size() == 2 && (l.words[1] == "solvable" || l.words[1] == "unsolvable")) {
            a.kind = l.words[1] == "solvable" ? asked::solvable : asked::unsolvable;
            if (a.length < 0) {
                why = at(l.number) + "a length asked " + std::string(l.words[1]) + " is 0 or more";
                return false;
            }
        } else if (l.words.size() != 1) {
            why = at(l.number) + "a length is followed by 'solvable', 'unsolvable' or nothing, not '" +
                  shown_name(std::string(l.words[1])) + "'";
            return false;
        }
        plan.push_back(a);
        lines.push_back(l.number);
    }
    return true;
}

std::string percent_text(std::int64_t v)
{
    std::string s = std::to_string(v / 1000);
    if (v % 1000 != 0) {
        std::string frac = std::to_string(1000 + v % 1000).substr(1);
        while (frac.back() == '0')
            frac.pop_back();
        s += "." + frac;
    }
    return s + "%";
}

std::string asked_text(const ask &a)
{
    switch (a.kind) {
    case asked::exact:
        return std::to_string(a.length);
    case asked::solvable:
        return std::to_string(a.length) + " solvable";
    case asked::unsolvable:
        return std::to_string(a.length) + " unsolvable";
    case asked::spacer:
        break;
    }
    return "spacer";
}

// The table: a row a case, in the order paritygen writes them, then a line
// that sums up what the spacers cost.
void put_table(std::FILE *f, const std::vector<planned> &cases)
{
    std::vector<std::string> name;
    std::vector<std::string> length;
    std::vector<std::string> answer;
    std::size_t wn = 4; // the columns' widths, at least their heads'
    std::size_t wl = 6;
    std::size_t wa = 6;
    std::int64_t spacers = 0;
    std::int64_t spaced = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        name.emplace_back(".");
        name.back() += std::to_string(k + 10) + ".in";
        length.push_back(std::to_string(cases[k].length));
        answer.push_back(std::to_string(cases[k].answer));
        wn = std::max(wn, name.back().size());
        wl = std::max(wl, length.back().size());
        wa = std::max(wa, answer.back().size());
        if (cases[k].wanted.kind == asked::spacer) {
            ++spacers;
            spaced += cases[k].length;
        }
    }
    const auto w = [](std::size_t n) { return static_cast<int>(n); };
    std::fprintf(f, "%-*s  %*s  %*s  %s\n", w(wn), "case", w(wl), "length", w(wa), "answer", "asked");
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // A spacer says which case it moves; it is never the last.
        const std::string what =
            cases[k].wanted.kind == asked::spacer ? "spacer before " + name[k + 1] : asked_text(cases[k].wanted);
        std::fprintf(f, "%-*s  %*s  %*s  %s\n", w(wn), name[k].c_str(), w(wl), length[k].c_str(), w(wa),
                     answer[k].c_str(), what.c_str());
    }
    std::fprintf(f, "%zu %s, %" PRId64 " %s of %" PRId64 " %s\n", cases.size(), cases.size() == 1 ? "case" : "cases",
                 spacers, spacers == 1 ? "spacer" : "spacers", spaced, spaced == 1 ? "value" : "values");
}

int plan_cases(const options &o)
{
    std::string text;
    if (!read_all(text)) {
        report(cannot("read", "standard input", errno));
        return 2;
    }
    std::vector<ask> plan;
    std::vector<std::int64_t> lines;
    std::string why;
    if (!read_plan(text, plan, lines, why)) {
        report(why);
        return 2;
    }
    const std::vector<planned> cases = make_plan(plan, o.b);
    bool met = true;
    for (std::size_t k = 0, of = 0; k < cases.size(); ++k) {
        if (cases[k].wanted.kind == asked::spacer)
            continue;
        if (!cases[k].met) {
            const ask &a = cases[k].wanted;
            report("line " + std::to_string(lines[of]) + ": " + asked_text(a) + " cannot be met: no length within " +
                   percent_text(o.b.within) + " of it gives " + (a.kind == asked::solvable ? "an answer" : "-1") +
                   (a.kind == asked::solvable ? " that is not -1" : "") +
                   ", nor does one after another length of the flexible case before it or a spacer of up to " +
                   std::to_string(spacer_most(a.length, o.b)) + " values");
            met = false;
        }
        ++of;
    }
    if (!met)
        return 1;
    if (o.table) {
        put_table(stdout, cases);
    } else {
        std::printf("%zu\n", cases.size());
        for (const planned &c : cases)
            std::printf("%" PRId64 "\n", c.length);
    }
    // A standard output that failed is said once, at the end; the table
    // is for a plan that was put out.
    flush_line();
    if (std::ferror(stdout) != 0)
        return 2;
    if (!o.table)
        put_table(stderr, cases);
    return 0;
}

// The plan the command line asks for, and the status it ends with.
int plan_main(int argc, char **argv)
{
    options o;
    std::string why;
    switch (read_options(argc, argv, o, why)) {
    case asked_for::wrong:
        return wrong_usage(why);
    case asked_for::help:
        return answer(shell_ask::help);
    case asked_for::version:
        return answer(shell_ask::version);
    case asked_for::plan:
        break;
    }
    return plan_cases(o);
}

} // namespace

int main(int argc, char **argv)
{
    const program parityplan{.name = "parityplan",
                             .version = "parityplan (paritygen) " PARITYGEN_VERSION,
                             .usage = usage,
                             .trouble = 2,
                             .buffered = true};
    return run_program(parityplan, argc, argv, plan_main);
}
