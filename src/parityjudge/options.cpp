#include "options.h"

#include "expect.h"
#include "report.h"
#include "shell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <system_error>

const char usage[] = "Usage: parityjudge [OPTION]... [--] COMMAND [ARG]...\n"
                     "       parityjudge --mistakes [--tests FOLDER] [--case N]...\n"
                     "       parityjudge --stress [--seed S] [--keep] [OPTION]... COMMAND [ARG]...\n"
                     "       parityjudge --time-limit-from PROGRAM... [OPTION]... [COMMAND [ARG]...]\n"
                     "Runs COMMAND on each test case .N.in of the current folder, the case as its\n"
                     "standard input, and judges what it prints against the answer the values give.\n"
                     "COMMAND runs as you, with your rights: no sandbox.\n"
                     "\n"
                     "  --tests FOLDER         the cases of FOLDER\n"
                     "  --case N               only case N, or .N.in (again for more)\n"
                     "  --time-limit SECONDS   CPU time a case, default 2\n"
                     "  --memory-limit MIB     data memory, default 256\n"
                     "  --output-limit MIB     standard output, default 1\n"
                     "  --jobs N               N cases at once, default 1\n"
                     "  --format FORMAT        lines (the default) or json, one document\n"
                     "  --mistakes             judge seven usual wrong answers, running nothing\n"
                     "  --expect VERDICT       status 0 exactly when COMMAND gets VERDICT: accepted,\n"
                     "                         wrong-answer, time-limit-exceeded, runtime-error,\n"
                     "                         memory-limit-exceeded or output-limit-exceeded\n"
                     "  --time-limit-from PROGRAM\n"
                     "                         measure the time limit on accepted PROGRAM (again\n"
                     "                         for more): twice its slowest case, rounded up\n"
                     "  --stress               run COMMAND on random arrays instead of the cases;\n"
                     "                         shrink the first it fails on\n"
                     "  --runs N               arrays to run, default 1000\n"
                     "  --seed S               the arrays' seed, default from the clock\n"
                     "  --max-length L         arrays of 0 to L values, default 20\n"
                     "  --max-value V          values of 1 to V, default 100000002\n"
                     "  --keep                 keep the shrunk array as the folder's next case\n"
                     "  -h, --help             show this and end\n"
                     "  --version              show the version and end\n"
                     "\n"
                     "Status: 0 every case accepted (every mistake caught, every array passed, the\n"
                     "verdict expected), 1 some case not or no case (a failure found, another\n"
                     "verdict), 2 trouble (a wrong option, COMMAND cannot start, a folder not read).\n";

namespace {

// A whole number from lo to hi; range says which where s is none.
bool whole(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t &v, std::string &range)
{
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc{} && end == s.data() + s.size() && v >= lo && v <= hi)
        return true;
    range = std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

// Decimals with a point: "2", "0.5", ".25"; no sign, no exponent.  Read
// by strtod, which the C locale the program keeps reads with a point (not
// every C++ library has from_chars for a double).
bool decimal(const std::string &s, double &v)
{
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos || s.find('.') != s.rfind('.') || s == ".")
        return false;
    v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v);
}

// The same from lo to hi, with range as whole gives it.
bool decimal(const std::string &s, double lo, double hi, double &v, std::string &range)
{
    if (decimal(s, v) && v >= lo && v <= hi)
        return true;
    char text[64];
    std::snprintf(text, sizeof text, "%g to %g", lo, hi);
    range = text;
    return false;
}

// A case: its number (any a file can have), or its input's name as the
// lines show it.
bool case_value(std::string_view value, std::int64_t &n, std::string &range)
{
    if (value.size() > 4 && value[0] == '.' && value.ends_with(".in"))
        value = value.substr(1, value.size() - 4);
    return whole(value, INT64_MIN, INT64_MAX, n, range);
}

bool seed_value(const std::string &value, options &o, std::string &range)
{
    std::int64_t n = 0;
    const bool good = whole(value, 0, INT64_MAX, n, range);
    o.seed = static_cast<std::uint64_t>(n);
    o.seeded = true;
    return good;
}

bool format_value(const std::string &value, bool &json, std::string &range)
{
    json = value == "json";
    range = "lines or json";
    return value == "json" || value == "lines";
}

bool takes_value(const std::string &a)
{
    static const char *const valued[] = {
        "--tests", "--case",       "--time-limit", "--memory-limit", "--output-limit",    "--jobs",  "--runs",
        "--seed",  "--max-length", "--max-value",  "--expect",       "--time-limit-from", "--format"};
    return std::any_of(std::begin(valued), std::end(valued), [&a](const char *v) { return a == v; });
}

// Sets option a, one that takes a value, to value; false when it is no
// value for it, with the values it takes in range where they are a range.
bool set(const std::string &a, const std::string &value, options &o, std::string &range)
{
    std::int64_t n = 0;
    if (a == "--tests") {
        o.tests = value;
        o.named = true;
        return !value.empty();
    }
    if (a == "--case") {
        o.cases.push_back(n);
        return case_value(value, o.cases.back(), range);
    }
    if (a == "--time-limit")
        // A millisecond, as the lines show times, up to a day.
        return decimal(value, 0.001, 86400, o.lim.cpu, range);
    if (a == "--memory-limit") {
        const bool good = whole(value, 1, std::int64_t{1} << 20, n, range);
        o.lim.memory = n << 20;
        return good;
    }
    if (a == "--format")
        return format_value(value, o.json, range);
    if (a == "--output-limit") {
        const bool good = whole(value, 1, 4096, n, range);
        o.lim.output = n << 20;
        return good;
    }
    if (a == "--runs")
        return whole(value, 1, INT64_MAX, o.runs, range);
    if (a == "--seed")
        return seed_value(value, o, range);
    // Short arrays are the point; a million values is already a large case,
    // and each array is held whole in memory, a few of them at once.
    if (a == "--max-length")
        return whole(value, 0, 1000000, o.max_length, range);
    // Two at least, so that a value of either parity can be drawn.
    if (a == "--max-value")
        return whole(value, 2, INT64_MAX / 4, o.max_value, range);
    if (a == "--expect") {
        o.expect = value;
        return expected_verdict(value) >= 0;
    }
    if (a == "--time-limit-from") {
        o.time_from.push_back(value);
        return !value.empty();
    }
    const bool good = whole(value, 1, 256, n, range);
    o.jobs = static_cast<int>(n);
    return good;
}

// What is wrong with the options together, or "".
std::string conflict(const options &o)
{
    if (o.mistakes && !o.command.empty())
        return "--mistakes runs nothing, so it takes no COMMAND";
    if (o.mistakes && (o.stress || !o.time_from.empty() || !o.expect.empty()))
        return "--mistakes runs nothing, so it takes no --stress, --time-limit-from or --expect";
    if (o.stress && (!o.cases.empty() || !o.time_from.empty() || !o.expect.empty()))
        return "--stress runs no case of the folder, so it takes no --case, --time-limit-from or --expect";
    if (o.keep && !o.stress)
        return "--keep keeps what --stress finds, so it needs --stress";
    if (!o.expect.empty() && o.command.empty())
        return "--expect needs a COMMAND to judge";
    if (o.json && (o.mistakes || !o.time_from.empty() || !o.expect.empty()))
        return "--format json is for the runs of a COMMAND, not --mistakes, --time-limit-from or --expect";
    if (!o.mistakes && o.time_from.empty() && o.command.empty())
        return "no COMMAND to judge";
    return "";
}

} // namespace

asked parse(const std::vector<std::string> &args, options &o, std::string &why)
{
    for (std::size_t k = 0; k < args.size(); ++k) {
        std::string a = args[k];
        // Before the command's first word: /? is one on Windows.
        if (const shell_ask s = shell_word(a); s != shell_ask::nothing)
            return s == shell_ask::help ? asked::help : asked::version;
        if (a == "--" || a.empty() || a[0] != '-' || a == "-") {
            o.command.assign(args.begin() + static_cast<std::ptrdiff_t>(k + (a == "--" ? 1 : 0)), args.end());
            break;
        }
        if (a == "--mistakes" || a == "--stress" || a == "--keep") {
            (a == "--mistakes" ? o.mistakes : a == "--stress" ? o.stress : o.keep) = true;
            continue;
        }
        // An option with a value: --name VALUE or --name=VALUE.
        const auto eq = a.find('=');
        std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
        a = a.substr(0, eq);
        if (!takes_value(a)) {
            why = unknown_option(a);
            return asked::wrong;
        }
        if (eq == std::string::npos) {
            if (++k == args.size()) {
                why = "option '" + shown_name(a) + "' needs a value";
                return asked::wrong;
            }
            value = args[k];
        }
        if (std::string range; !set(a, value, o, range)) {
            why = not_a_value(value, a, range);
            return asked::wrong;
        }
    }
    why = conflict(o);
    return why.empty() ? asked::judge : asked::wrong;
}
