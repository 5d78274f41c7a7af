// paritycheck: checks the cases of a folder of test files, finds the
// unfinished and the hand-edited ones, and with --write gives each
// well-formed input the answer its values give.
//
// A line on standard output for each case, in case-number order, whatever
// becomes of it, then one that sums up and counts each case once.  The
// status follows from what was found: 0 when every case is ok, 1 when any
// is not or a folder holds none, 2 when the command line is wrong or a
// file or folder cannot be read or written.

#include "cases.h"
#include "check_json.h"
#include "digest.h"
#include "export.h"
#include "files.h"
#include "folder.h"
#include "guard.h"
#include "lock.h"
#include "report.h"
#include "shell.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

const char usage[] = "Usage: paritycheck [OPTION]... [--] [FOLDER | NAME.in]...\n"
                     "       paritycheck --export FORMAT DEST [OPTION]... [--] [FOLDER]\n"
                     "Checks the test cases .N.in and .N.out of the current folder, of each FOLDER\n"
                     "named, or each input file NAME.in named with its answer file NAME.out.\n"
                     "\n"
                     "  --write                write the answer of every well-formed input whose\n"
                     "                         answer file is missing or wrong\n"
                     "  --lengths MIN-MAX      a length outside MIN-MAX is malformed\n"
                     "  --format json          one JSON document on standard output for the lines\n"
                     "  --export FORMAT DEST   when every case is ok, copy them to DEST as FORMAT\n"
                     "                         wants them: kattis, domjudge (DEST.zip), polygon,\n"
                     "                         cms, hackerrank (DEST.zip), plain\n"
                     "  --name NAME            the problem's name, default DEST's last part\n"
                     "  --uuid UUID            the problem's uuid, default one the cases give\n"
                     "  --time-limit SECONDS   the package's time limit\n"
                     "  --memory-limit MIB     the package's memory limit\n"
                     "  --line-ends as-is|lf   the cases' line ends in the package\n"
                     "  -h, --help             show this and end\n"
                     "  --version              show the version and end\n"
                     "\n"
                     "A line for each case, then one that counts them.  Status: 0 every case ok,\n"
                     "1 some case not, or a folder without cases, 2 trouble (a wrong option, a file\n"
                     "or folder that cannot be read or written).  'man paritycheck' says more.\n";

// What the command line asks for.
struct options {
    bool write = false;
    bool json = false;
    bool exporting = false;
    export_options out;
    length_bounds lengths;
    std::vector<std::string> targets; // folders and input files, in order
};

bool ends_in(const std::string &s)
{
    return s.size() > 3 && s.compare(s.size() - 3, 3, ".in") == 0;
}

bool takes_value(const std::string &a)
{
    static const char *const valued[] = {"--export",       "--name",      "--uuid",    "--time-limit",
                                         "--memory-limit", "--line-ends", "--lengths", "--format"};
    return std::any_of(std::begin(valued), std::end(valued), [&a](const char *v) { return a == v; });
}

// Decimals with a point: "2", "0.5", ".25"; no sign, no exponent.
bool decimal(const std::string &s, double &v)
{
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos || s.find('.') != s.rfind('.') || s == ".")
        return false;
    v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v);
}

// Sets option a to value v (and, for --export, w): false when it is no
// value for it, with the values it takes in range where they are a range.
bool set_value(const std::string &a, const std::string &v, const std::string &w, options &o, std::string &range)
{
    export_options &e = o.out;
    if (a == "--export") {
        o.exporting = true;
        e.format = v;
        e.dest = w;
        return known_format(v) && !w.empty();
    }
    if (a == "--name") {
        e.name = v;
        return !v.empty();
    }
    if (a == "--uuid") {
        std::array<unsigned char, 16> b{};
        e.uuid = v;
        return uuid_bytes(v, b);
    }
    if (a == "--time-limit") {
        range = "0.001 to 86400";
        return decimal(v, e.time_limit) && e.time_limit >= 0.001 && e.time_limit <= 86400;
    }
    if (a == "--memory-limit") {
        range = "1 to 1073741824";
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), e.memory_limit);
        return ec == std::errc{} && end == v.data() + v.size() && e.memory_limit >= 1 &&
               e.memory_limit <= std::int64_t{1} << 30;
    }
    if (a == "--line-ends") {
        e.ends = v == "lf" ? line_ends::lf : line_ends::as_is;
        return v == "lf" || v == "as-is";
    }
    if (a == "--lengths") {
        const bool good = read_bounds(v, o.lengths);
        keep_lengths(o.lengths);
        return good;
    }
    o.json = true;
    return v == "json";
}

// The options an export alone takes, and what it does not take: -1 to go on.
int valid_with_export(const options &o)
{
    const export_options &e = o.out;
    const bool package =
        !e.name.empty() || !e.uuid.empty() || e.time_limit > 0 || e.memory_limit > 0 || e.ends != line_ends::as_format;
    if (!o.exporting && package)
        return wrong_usage("--name, --uuid, --time-limit, --memory-limit and --line-ends go with --export");
    if (!o.exporting)
        return -1;
    if (o.write)
        return wrong_usage("--export takes the folder as it is: check it with --write first");
    if (o.targets.size() > 1 || (o.targets.size() == 1 && !is_folder(o.targets[0].c_str())))
        return wrong_usage("--export takes one folder");
    return -1;
}

// Reads the command line into o.  Returns -1 to go on, else the status to
// end with: --help and --version end at once.
int read_options(int argc, char **argv, options &o)
{
    bool more = true; // options may follow
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (more && a == "--") {
            more = false;
        } else if (const shell_ask asked = more ? shell_word(a) : shell_ask::nothing; asked != shell_ask::nothing) {
            return answer(asked);
        } else if (more && a == "--write") {
            o.write = true;
        } else if (more && takes_value(a)) {
            if (k + 1 >= argc || (a == "--export" && k + 2 >= argc))
                return wrong_usage("option " + a + " needs " + (a == "--export" ? "FORMAT and DEST" : "a value"));
            const std::string v = argv[++k];
            const std::string w = a == "--export" ? argv[++k] : "";
            if (std::string range; !set_value(a, v, w, o, range))
                return wrong_usage(not_a_value(v, a, range));
        } else if (more && a.size() > 1 && a[0] == '-') {
            return wrong_usage(unknown_option(a));
        } else if (!is_folder(a.c_str()) && !ends_in(a)) {
            return wrong_usage("'" + shown_name(a) + "' is neither a folder nor an input file NAME.in");
        } else {
            o.targets.push_back(a);
        }
    }
    return valid_with_export(o);
}

// What the command line names: each folder once, opened and held from
// here to the end, and what is checked in it, in order.  One folder named
// two ways, or through a link, is one, told by what it is, not by its name:
// its cases are counted once, and a second lock of ours would find the
// first.
struct named_cases {
    std::vector<folder> dirs;
    struct target {
        std::size_t dir;
        std::string file; // "": every case of the folder
    };
    std::vector<target> targets;
    std::vector<bool> whole; // whether a folder's every case is a target
};

// The folder dir of the table, opened if it is not there yet.
std::size_t folder_in(named_cases &t, const std::string &dir, bool named)
{
    folder f = open_folder(dir, named);
    for (std::size_t k = 0; k < t.dirs.size(); ++k)
        if (!f.id.empty() && t.dirs[k].id == f.id)
            return k;
    t.dirs.push_back(std::move(f));
    t.whole.push_back(false);
    return t.dirs.size() - 1;
}

named_cases name_cases(const std::vector<std::string> &targets)
{
    named_cases t;
    if (targets.empty()) {
        t.targets.push_back({folder_in(t, ".", false), ""});
        t.whole.back() = true;
        return t;
    }
    for (const auto &a : targets) {
        if (!is_folder(a.c_str())) {
            t.targets.push_back({folder_in(t, folder_part(a), true), a});
            continue;
        }
        const std::size_t k = folder_in(t, a, true);
        if (t.whole[k])
            continue;
        // Its cases are shown behind the name the folder is checked by.
        t.dirs[k].name = a;
        t.dirs[k].shown = in_folder(a, "");
        t.whole[k] = true;
        t.targets.push_back({k, ""});
    }
    return t;
}

// The locks of every folder that --write may write in, all taken before
// anything is read, as paritygen takes its folder's.  A folder that cannot
// be locked is written anyway, as paritygen writes it, but not without a
// word.
bool lock_all(const std::vector<folder> &dirs)
{
    for (const auto &dir : dirs) {
        int err = 0;
        switch (lock(dir, err)) {
        case lock_state::busy:
            report(busy_folder(dir.name));
            return false;
        case lock_state::unlocked:
            // A folder that is not there is nothing to write in: reading
            // the case there will say so.
            if (err == ENOENT || err == ENOTDIR)
                break;
            report(cannot("lock", shown_folder(dir.name), 0) + " (" + std::strerror(err) +
                   "); a run writing in it at the same time could leave a wrong pair");
            break;
        case lock_state::held:
            break;
        }
    }
    return true;
}

// The line that sums up.
void summarize(const tally_of_verdicts &c, std::int64_t cases)
{
    const auto &n = c.of;
    std::printf("%" PRId64 " %s: %" PRId64 " ok, %" PRId64 " unfinished, %" PRId64 " wrong answer, %" PRId64
                " malformed, %" PRId64 " answer alone, %" PRId64 " not read\n",
                cases, cases == 1 ? "case" : "cases", n[0], n[1], n[2], n[3], n[4], n[5]);
}

// The status that what was found gives; the shell's end makes it 2 where
// standard output could not take the lines.
int status_of(const tally_of_verdicts &c, std::int64_t cases)
{
    if (c.of[static_cast<std::size_t>(judged::unread)] > 0 || c.unwritten > 0 || c.unread_folders > 0)
        return 2;
    return cases == c.of[static_cast<std::size_t>(judged::ok)] && c.empty_folders == 0 ? 0 : 1;
}

// The export, once the check found the status: only of a folder dir whose
// every case is ok, read through the folder the check held, and only while
// standard output takes the lines.  Where it went, or why nothing did,
// into exported or not_exported; the status it leaves.
int export_after(const options &o, folder &dir, const tally_of_verdicts &c, std::int64_t cases, int status,
                 std::string &exported, std::string &not_exported)
{
    const std::int64_t bad = cases - c.of[static_cast<std::size_t>(judged::ok)];
    if (status != 0) {
        not_exported = cases == 0 ? "the folder holds no case"
                                  : std::to_string(bad) + (bad == 1 ? " case is" : " cases are") + " not ok";
        report("nothing exported: " + not_exported);
        return status;
    }
    if (!o.json) {
        // Lines that were lost are a failure the shell's end says; a reader
        // that has gone ends the program there with no word.
        flush_line();
        if (std::ferror(stdout)) {
            if (!stdout_reader_gone())
                report("nothing exported: standard output could not take the lines");
            return 2;
        }
    }
    if (export_cases(dir, o.out) != 0) {
        not_exported = "the package could not be written";
        return 2;
    }
    exported = o.out.dest;
    if (!o.json)
        std::printf("%" PRId64 " %s exported to %s as %s\n", cases, cases == 1 ? "case" : "cases",
                    shown_name(o.out.dest).c_str(), o.out.format.c_str());
    return 0;
}

// What the cases gave, said (the summary, or the JSON document in place of
// it all, which says the export's end too), and the export where one is
// asked for: the status.
int conclude(const options &o, named_cases &t, const tally_of_verdicts &c)
{
    const std::int64_t cases = std::accumulate(c.of.begin(), c.of.end(), std::int64_t{0});
    std::string exported;
    std::string not_exported;
    if (!o.json)
        summarize(c, cases);
    int status = status_of(c, cases);
    if (o.exporting)
        status = export_after(o, t.dirs[0], c, cases, status, exported, not_exported);
    if (o.json)
        print_json(c, cases, status, exported, not_exported);
    return status;
}

// Every case the command line names, each said, then the summary; the
// status they give.
int check(const options &o)
{
    if (o.exporting) {
        if (const std::string why = refused_place(o.out); !why.empty()) {
            report(why);
            return 2;
        }
    }
    if (o.json)
        take_lines_as_json();
    named_cases t = name_cases(o.targets);
    // A run writing in a folder now is said before --write takes its own
    // locks, which it would find, and then stops it; a check says it of a
    // folder as it lists it, and of a named file's folder here.
    std::vector<std::size_t> busy;
    for (std::size_t k = 0; k < t.dirs.size(); ++k)
        if ((o.write || !t.whole[k]) && !list_cases(t.dirs[k]) && run_now(t.dirs[k]))
            busy.push_back(k);
    if (o.write && !lock_all(t.dirs))
        return 2;
    for (const std::size_t k : busy)
        say_run(t.dirs[k]);
    pause_for_tests();
    tally_of_verdicts c;
    for (const auto &[k, file] : t.targets) {
        if (file.empty())
            check_folder(t.dirs[k], o.write, c);
        else
            check_file(t.dirs[k], file, o.write, c);
    }
    return conclude(o, t, c);
}

int check_main(int argc, char **argv)
{
    options o;
    if (const int status = read_options(argc, argv, o); status >= 0)
        return status;
    return check(o);
}

} // namespace

int main(int argc, char **argv)
{
    const program paritycheck{.name = "paritycheck",
                              .version = "paritycheck (paritygen) " PARITYGEN_VERSION,
                              .usage = usage,
                              .trouble = 2,
                              .buffered = true};
    return run_program(paritycheck, argc, argv, check_main);
}
