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
#include "guard.h"
#include "help.h"
#include "lock.h"
#include "report.h"
#include "std_files.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <numeric>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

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

bool is_folder(const std::string &name)
{
    std::error_code ec;
    return fs::is_directory(name, ec);
}

bool ends_in(const std::string &s)
{
    return s.size() > 3 && s.compare(s.size() - 3, 3, ".in") == 0;
}

int usage_error(const std::string &why)
{
    report(why + "; 'paritycheck --help' shows the usage");
    return 2;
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
        } else if (more && (asks_for_help(a) || a == "-h")) {
            std::fputs(usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 2;
        } else if (more && a == "--version") {
            std::puts("paritycheck (paritygen) " PARITYGEN_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 2;
        } else if (more && a == "--write") {
            o.write = true;
        } else if (more && a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option '" + shown_name(a) + "'");
        } else if (!is_folder(a) && !ends_in(a)) {
            return usage_error("'" + shown_name(a) + "' is neither a folder nor an input file NAME.in");
        } else {
            o.targets.push_back(a);
        }
    }
    return -1;
}

// Where a named input file's answer goes, and whose lock guards it.
std::string folder_of(const std::string &name)
{
    if (is_folder(name))
        return name;
    const fs::path p = fs::path(name).parent_path();
    return p.empty() ? "." : p.string();
}

// Each folder that the targets' cases are in, once.  One folder named two
// ways is one, told by what it is, not by its name: a second lock of ours
// would find the first.
std::vector<std::string> folders_of(const std::vector<std::string> &targets)
{
    std::set<std::string> seen;
    std::vector<std::string> dirs;
    for (const auto &t : targets) {
        const std::string dir = folder_of(t);
        std::string id;
        int err = 0;
        if (!folder_identity(dir.c_str(), id, err) || seen.insert(id).second)
            dirs.push_back(dir);
    }
    return dirs;
}

// The locks of every folder that --write may write in, all taken before
// anything is read, as paritygen takes its folder's.  A folder that cannot
// be locked is written anyway, as paritygen writes it, but not without a
// word.
bool lock_all(const std::vector<std::string> &dirs)
{
    for (const auto &dir : dirs) {
        int err = 0;
        switch (lock_folder(dir.c_str(), err)) {
        case lock_state::busy:
            report(busy_folder(dir));
            return false;
        case lock_state::unlocked:
            // A folder that is not there is nothing to write in: reading
            // the case there will say so.
            if (err == ENOENT || err == ENOTDIR)
                break;
            report(cannot("lock", shown_folder(dir), 0) + " (" + std::strerror(err) +
                   "); a run writing in it at the same time could leave a wrong pair");
            break;
        case lock_state::held:
            break;
        }
    }
    return true;
}

// The line that sums up; false if standard output could not take it.
bool summarize(const tally_of_verdicts &c, std::int64_t cases)
{
    const auto &n = c.of;
    std::printf("%" PRId64 " %s: %" PRId64 " ok, %" PRId64 " unfinished, %" PRId64 " wrong answer, %" PRId64
                " malformed, %" PRId64 " answer alone, %" PRId64 " not read\n",
                cases, cases == 1 ? "case" : "cases", n[0], n[1], n[2], n[3], n[4], n[5]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        report(cannot("write", "standard output", errno));
        return false;
    }
    return true;
}

// The status that what was found gives.
int status_of(const tally_of_verdicts &c, std::int64_t cases, bool said)
{
    if (!said || c.of[static_cast<std::size_t>(judged::unread)] > 0 || c.unwritten > 0 || c.unread_folders > 0)
        return 2;
    return cases == c.of[static_cast<std::size_t>(judged::ok)] && c.empty_folders == 0 ? 0 : 1;
}

// Every case the command line names, each said, then the summary; the
// status they give.
int check(const options &o)
{
    const std::vector<std::string> targets = o.targets.empty() ? std::vector<std::string>{"."} : o.targets;
    const std::vector<std::string> dirs = folders_of(targets);
    // A run writing in a folder now is said before --write takes its own
    // locks, which it would find, and then stops it; a check says it of a
    // folder as it lists it, and of a named file's folder here.
    std::vector<std::string> busy;
    for (const auto &dir : dirs)
        if ((o.write || !is_folder(dir) || std::find(targets.begin(), targets.end(), dir) == targets.end()) &&
            run_now(dir, shows_a_run(dir)))
            busy.push_back(dir);
    if (o.write && !lock_all(dirs))
        return 2;
    for (const auto &dir : busy)
        say_run(dir);
    tally_of_verdicts c;
    if (o.targets.empty())
        check_folder(".", false, o.write, c);
    for (const auto &t : o.targets) {
        if (is_folder(t))
            check_folder(t, true, o.write, c);
        else
            check_file(t, o.write, c);
    }
    const std::int64_t cases = std::accumulate(c.of.begin(), c.of.end(), std::int64_t{0});
    const bool said = summarize(c, cases);
    return status_of(c, cases, said);
}

} // namespace

int main(int argc, char **argv)
{
    open_std_files();
    buffer_stdout();
    report_as("paritycheck");
    try {
        options o;
        if (int status = read_options(argc, argv, o); status >= 0)
            return status;
        return check(o);
    } catch (const std::bad_alloc &) {
        // A temporary answer file being written goes, as on any failure.
        drop_case();
        std::fflush(stdout);
        report("out of memory");
        return 2;
    }
}
