// paritycheck: checks the cases of a folder of test files, finds the
// unfinished and the hand-edited ones, and with --write gives each
// well-formed input the answer its values give.
//
// A line on standard output for each case, in case-number order, then one
// that sums up.  Status 0 when every case is ok, 1 when any is not, 2 when
// the command line is wrong or a file or folder cannot be read or written.

#include "cannot.h"
#include "case_name.h"
#include "check.h"
#include "files.h"
#include "guard.h"
#include "lock.h"
#include "scan.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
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
                     "  --help     show this and end\n"
                     "  --version  show the version and end\n"
                     "\n"
                     "Status: 0 every case ok, 1 some case not, 2 trouble (a wrong option, a file\n"
                     "or folder that cannot be read or written).\n";

int status = 0; // the worst so far

// Every error goes out here: one line on standard error after the
// program's name.
void error(const std::string &why)
{
    std::fprintf(stderr, "paritycheck: %s\n", why.c_str());
    status = 2;
}

enum class judged { ok, unfinished, wrong, malformed, alone, unread };

struct counts {
    std::int64_t of[6] = {};
};

void say(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

std::string num(std::int64_t v)
{
    return std::to_string(v);
}

// The answer file's bytes between white space, for a message: the first and
// last 16 when there are more than 40.
std::string held(in_file f, const answer_text &a)
{
    const std::int64_t size = a.end - a.start;
    std::string text(static_cast<std::size_t>(size > 40 ? 32 : size), '\0');
    int err = 0;
    if (size > 40) {
        if (read_in(f, text.data(), 16, a.start, err) != 16 || read_in(f, text.data() + 16, 16, a.end - 16, err) != 16)
            text.clear();
    } else if (size > 0 && read_in(f, text.data(), text.size(), a.start, err) != size) {
        text.clear();
    }
    return quoted(text, size);
}

// Reads the answer file; false, said, when it cannot be read.  shown is
// what it holds, for a message.
bool read_answer(const std::string &name, answer_text &a, std::string &shown_as)
{
    in_file f;
    int err = 0;
    const file_kind k = open_in(name.c_str(), f, err);
    if (k == file_kind::none)
        return true; // a = none
    if (k != file_kind::plain) {
        error(cannot("read", name, err));
        return false;
    }
    answer_reader r;
    char buf[4096];
    std::int64_t got;
    while ((got = read_in(f, buf, sizeof buf, r.pos, err)) > 0) {
        const std::int64_t off = r.pos;
        feed_answer(r, buf, static_cast<std::size_t>(got));
        if (at_end(f, off, got, sizeof buf)) {
            got = 0;
            break;
        }
    }
    if (got < 0)
        error(cannot("read", name, err));
    a = finish_answer(r);
    shown_as = a.is == answer_text::kind::bad ? held(f, a) : num(a.v);
    close_in(f);
    return got == 0;
}

// Puts answer v in the place of the answer file out: written whole under a
// name of its own in the same folder, then renamed over it, so that the
// answer file is always whole; an interruption removes the temporary file.
bool put_answer(const std::string &out, std::int64_t v)
{
    const std::string temp = out + "." + std::to_string(process_id()) + ".tmp";
    guard_file(temp.c_str());
    const std::string text = num(v);
    errno = 0;
    std::FILE *f = create(temp.c_str(), step::begins_case);
    if (!f) {
        error(cannot("create", temp, errno));
        return false;
    }
    // The first step that fails is the one named; a failure to close is a
    // failure to write, and nothing is renamed after either.
    const char *failed = nullptr;
    int err = 0;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size())
        failed = "write", err = errno;
    errno = 0;
    if (close_file(f, step::none) != 0 && !failed)
        failed = "close", err = errno;
    if (!failed && (err = replace_file(temp.c_str(), out.c_str())) != 0)
        failed = "replace";
    if (failed)
        error(cannot(failed, std::string(failed) == "replace" ? out : temp, err));
    drop_case();
    return !failed;
}

// What a folder's listing says of a name: not there, a plain file itself
// (no link), or anything else, which is looked at before it is opened.  A
// name named on the command line is looked at.
enum class listed { absent, plain, look };

// The answer file of a well-formed input, judged against the answer v gives.
judged check_answer(const std::string &in, const std::string &out, listed seen, const verdict &v, bool write)
{
    const std::string short_out = fs::path(out).filename().string();
    int kind_err = 0;
    if (seen == listed::look && kind_of(out.c_str(), kind_err) == file_kind::other) {
        if (kind_err != 0) {
            error(cannot("read", out, kind_err));
            return judged::unread;
        }
        say(out + ": not a plain file");
        return judged::malformed;
    }
    answer_text a;
    std::string was;
    if (seen != listed::absent && !read_answer(out, a, was))
        return judged::unread;
    const bool right = a.is == answer_text::kind::number && a.v == v.answer;
    if (!right && write) {
        if (!put_answer(out, v.answer))
            return judged::unread;
        say(in + ": answer written, " + num(v.answer) + " (was " + (a.is == answer_text::kind::none ? "none" : was) +
            ")");
        return judged::ok;
    }
    switch (a.is) {
    case answer_text::kind::none:
        say(in + ": unfinished: no answer file");
        return judged::unfinished;
    case answer_text::kind::bad:
        say(in + ": malformed answer: " + short_out + " holds " + was);
        return judged::malformed;
    default:
        break;
    }
    if (!right) {
        say(in + ": wrong answer: " + short_out + " holds " + was + ", the values give " + num(v.answer));
        return judged::wrong;
    }
    say(in + ": ok, " + num(v.values) + (v.values == 1 ? " value" : " values") + ", answer " + num(v.answer));
    return judged::ok;
}

// The case of input file in and answer file out, judged and said, as the
// folder's listing has them.  in is known to be there.
judged check(const std::string &in, const std::string &out, listed in_seen, listed out_seen, bool write)
{
    in_file f;
    int err = 0;
    // A FIFO or a device is never opened: opening one may wait, or do more.
    file_kind k = in_seen == listed::plain ? file_kind::plain : kind_of(in.c_str(), err);
    if (k == file_kind::plain)
        k = open_in(in.c_str(), f, err);
    if (k == file_kind::none || err != 0) {
        error(cannot("read", in, err != 0 ? err : ENOENT));
        return judged::unread;
    }
    if (k != file_kind::plain) {
        say(in + ": not a plain file");
        return judged::malformed;
    }
    verdict v;
    const bool read = read_input(f, v, err);
    close_in(f);
    if (!read) {
        error(cannot("read", in, err));
        return judged::unread;
    }
    if (!v.ok) {
        say(in + ": malformed: " + v.what + " (line " + num(v.line) + ", byte " + num(v.byte) + ")");
        return judged::malformed;
    }
    return check_answer(in, out, out_seen, v, write);
}

struct names {
    listed in = listed::absent, out = listed::absent;
};

// Every case of a folder, in case-number order.
void check_folder(const std::string &dir, bool named, bool write, counts &c)
{
    std::map<std::int64_t, names> cases;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::int64_t n;
        const std::string name = it->path().filename().string();
        const bool is_in = case_of(name, ".in", n);
        if (!is_in && !case_of(name, ".out", n))
            continue;
        // The listing's own word on a plain file spares a look at each
        // name, which 100,000 small cases would feel.
        std::error_code type_ec;
        const bool plain = !it->is_symlink(type_ec) && it->is_regular_file(type_ec);
        (is_in ? cases[n].in : cases[n].out) = plain ? listed::plain : listed::look;
    }
    if (ec) {
        error("cannot read folder " + dir + ": " + ec.message());
        return;
    }
    const std::string prefix = !named ? "" : dir.back() == '/' ? dir : dir + "/";
    for (const auto &[n, has] : cases) {
        const std::string in = prefix + "." + num(n) + ".in";
        const std::string out = prefix + "." + num(n) + ".out";
        if (has.in == listed::absent) {
            say(out + ": answer without an input file");
            ++c.of[static_cast<int>(judged::alone)];
        } else {
            ++c.of[static_cast<int>(check(in, out, has.in, has.out, write))];
        }
    }
}

bool is_folder(const std::string &name)
{
    std::error_code ec;
    return fs::is_directory(name, ec);
}

// Where a named input file's answer goes, and whose lock guards it.
std::string folder_of(const std::string &name)
{
    if (is_folder(name))
        return name;
    const fs::path p = fs::path(name).parent_path();
    return p.empty() ? "." : p.string();
}

// The locks of every folder that --write may write in, all taken before
// anything is read, as paritygen takes its folder's.  One folder named two
// ways is locked once: a second lock of ours would find the first.
bool lock_all(const std::vector<std::string> &targets)
{
    std::set<std::string> done;
    for (const auto &t : targets) {
        const std::string dir = folder_of(t);
        std::error_code ec;
        const fs::path real = fs::canonical(dir, ec);
        if (!done.insert(ec ? dir : real.string()).second)
            continue;
        if (lock_folder(dir.c_str()) == lock_state::busy) {
            error(dir == "." ? "another run is writing in this folder" : "another run is writing in " + dir);
            return false;
        }
    }
    return true;
}

void check_named(const std::string &name, bool write, counts &c)
{
    if (is_folder(name)) {
        check_folder(name, true, write, c);
        return;
    }
    int err = 0;
    const file_kind k = kind_of(name.c_str(), err);
    if (k == file_kind::none || err != 0) {
        error(cannot("read", name, err != 0 ? err : ENOENT));
        return;
    }
    if (k == file_kind::other) {
        say(name + ": not a plain file");
        ++c.of[static_cast<int>(judged::malformed)];
        return;
    }
    ++c.of[static_cast<int>(check(name, name.substr(0, name.size() - 3) + ".out", listed::look, listed::look, write))];
}

int usage_error(const std::string &why)
{
    error(why + "; 'paritycheck --help' shows the usage");
    return 2;
}

bool ends_in(const std::string &s)
{
    return s.size() > 3 && s.compare(s.size() - 3, 3, ".in") == 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool write = false;
    bool options = true;
    std::vector<std::string> targets;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--help") {
            std::fputs(usage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 2;
        } else if (options && a == "--version") {
            std::puts("paritycheck (paritygen) " PARITYGEN_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 2;
        } else if (options && a == "--write") {
            write = true;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return usage_error("unknown option '" + a + "'");
        } else if (!is_folder(a) && !ends_in(a)) {
            return usage_error("'" + a + "' is neither a folder nor an input file NAME.in");
        } else {
            targets.push_back(a);
        }
    }
    if (write && !lock_all(targets.empty() ? std::vector<std::string>{"."} : targets))
        return 2;

    counts c;
    if (targets.empty())
        check_folder(".", false, write, c);
    for (const auto &t : targets)
        check_named(t, write, c);
    const std::int64_t *n = c.of;
    std::int64_t all = n[0] + n[1] + n[2] + n[3] + n[4];
    std::printf("%" PRId64 " cases: %" PRId64 " ok, %" PRId64 " unfinished, %" PRId64 " wrong answer, %" PRId64
                " malformed, %" PRId64 " answer alone\n",
                all, n[0], n[1], n[2], n[3], n[4]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        error(cannot("write", "standard output", errno));
    if (status == 0 && all != n[0])
        status = 1;
    return status;
}
