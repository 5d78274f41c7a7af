#include "cases.h"

#include "answer_file.h"
#include "case_name.h"
#include "check.h"
#include "files.h"
#include "report.h"
#include "scan.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void say(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

std::string dec(std::int64_t v)
{
    return std::to_string(v);
}

// What a folder's listing says of a name: not there, a plain file itself
// (no link), or anything else, which is looked at before it is opened.  A
// name named on the command line is looked at.
enum class listed { absent, plain, look };

// A case's two names as the folder's listing has them.
struct case_files {
    listed in = listed::absent, out = listed::absent;
};

// The right answer put in place, and said.
judged write_answer(const std::string &in, const std::string &out, const verdict &v, const answer_text &a,
                    const std::string &was)
{
    if (const std::string why = put_answer(out, v.answer); !why.empty()) {
        report(why);
        return judged::unread;
    }
    say(in + ": answer written, " + dec(v.answer) + " (was " + (a.is == answer_text::kind::none ? "none" : was) + ")");
    return judged::ok;
}

// What the answer file a holds, against the answer v gives, said.
judged say_answer(const std::string &in, const std::string &out, const verdict &v, const answer_text &a,
                  const std::string &was)
{
    const std::string short_out = fs::path(out).filename().string();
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
    if (a.v != v.answer) {
        say(in + ": wrong answer: " + short_out + " holds " + was + ", the values give " + dec(v.answer));
        return judged::wrong;
    }
    say(in + ": ok, " + dec(v.values) + (v.values == 1 ? " value" : " values") + ", answer " + dec(v.answer));
    return judged::ok;
}

// The answer file of a well-formed input, judged against the answer v gives.
judged check_answer(const std::string &in, const std::string &out, listed seen, const verdict &v, bool write)
{
    int kind_err = 0;
    if (seen == listed::look && file_kind_of(out.c_str(), kind_err) == file_kind::other) {
        if (kind_err != 0) {
            report(cannot("read", out, kind_err));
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
    if (!right && write)
        return write_answer(in, out, v, a, was);
    return say_answer(in, out, v, a, was);
}

// The case of input file in and answer file out, judged and said, as the
// folder's listing has them.  in is known to be there.
judged check_case(const std::string &in, const std::string &out, case_files seen, bool write)
{
    in_file f;
    int err = 0;
    // A FIFO or a device is never opened: opening one may wait, or do more.
    file_kind k = seen.in == listed::plain ? file_kind::plain : file_kind_of(in.c_str(), err);
    if (k == file_kind::plain)
        k = open_in(in.c_str(), f, err);
    if (k == file_kind::none || err != 0) {
        report(cannot("read", in, err != 0 ? err : ENOENT));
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
        report(cannot("read", in, err));
        return judged::unread;
    }
    if (!v.ok) {
        say(in + ": malformed: " + v.what + " (line " + dec(v.line) + ", byte " + dec(v.byte) + ")");
        return judged::malformed;
    }
    return check_answer(in, out, seen.out, v, write);
}

void count(tally_of_verdicts &c, judged j)
{
    ++c[static_cast<std::size_t>(j)];
}

} // namespace

bool check_folder(const std::string &dir, bool named, bool write, tally_of_verdicts &c)
{
    std::map<std::int64_t, case_files> cases;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::int64_t n;
        const std::string name = it->path().filename().string();
        const bool is_in = case_number(name, ".in", n);
        if (!is_in && !case_number(name, ".out", n))
            continue;
        // The listing's own word on a plain file spares a look at each
        // name, which 100,000 small cases would feel.
        std::error_code type_ec;
        const bool plain = !it->is_symlink(type_ec) && it->is_regular_file(type_ec);
        (is_in ? cases[n].in : cases[n].out) = plain ? listed::plain : listed::look;
    }
    if (ec) {
        report("cannot read folder " + dir + ": " + ec.message());
        return false;
    }
    const std::string prefix = !named ? "" : dir.back() == '/' ? dir : dir + "/";
    for (const auto &[n, has] : cases) {
        const std::string in = prefix + "." + dec(n) + ".in";
        const std::string out = prefix + "." + dec(n) + ".out";
        if (has.in == listed::absent) {
            say(out + ": answer without an input file");
            count(c, judged::alone);
        } else {
            count(c, check_case(in, out, has, write));
        }
    }
    return true;
}

bool check_file(const std::string &name, bool write, tally_of_verdicts &c)
{
    int err = 0;
    const file_kind k = file_kind_of(name.c_str(), err);
    if (k == file_kind::none || err != 0) {
        report(cannot("read", name, err != 0 ? err : ENOENT));
        return false;
    }
    if (k == file_kind::other) {
        say(name + ": not a plain file");
        count(c, judged::malformed);
        return true;
    }
    const std::string out = name.substr(0, name.size() - 3) + ".out";
    count(c, check_case(name, out, {listed::look, listed::look}, write));
    return true;
}
