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
#include "files.h"
#include "folder.h"
#include "guard.h"
#include "lock.h"
#include "report.h"
#include "shell.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

const char usage[] = "Usage: paritycheck [--write] [--] [FOLDER | NAME.in]...\n"
                     "Checks the test cases .N.in and .N.out of the current folder, of each FOLDER\n"
                     "named, or each input file NAME.in named with its answer file NAME.out.\n"
                     "\n"
                     "  --write    write the answer of every well-formed input whose answer file\n"
                     "             is missing or wrong\n"
                     "  -h, --help show this and end\n"
                     "  --version  show the version and end\n"
                     "\n"
                     "A line for each case, then one that counts them.  Status: 0 every case ok,\n"
                     "1 some case not, or a folder without cases, 2 trouble (a wrong option, a file\n"
                     "or folder that cannot be read or written).  'man paritycheck' says more.\n";

// What the command line asks for.
struct options {
    bool write = false;
    std::vector<std::string> targets; // folders and input files, in order
};

bool ends_in(const std::string &s)
{
    return s.size() > 3 && s.compare(s.size() - 3, 3, ".in") == 0;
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
        } else if (more && a.size() > 1 && a[0] == '-') {
            return wrong_usage(unknown_option(a));
        } else if (!is_folder(a.c_str()) && !ends_in(a)) {
            return wrong_usage("'" + shown_name(a) + "' is neither a folder nor an input file NAME.in");
        } else {
            o.targets.push_back(a);
        }
    }
    return -1;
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

// Every case the command line names, each said, then the summary; the
// status they give.
int check(const options &o)
{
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
    const std::int64_t cases = std::accumulate(c.of.begin(), c.of.end(), std::int64_t{0});
    summarize(c, cases);
    return status_of(c, cases);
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
