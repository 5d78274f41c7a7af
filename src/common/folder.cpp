#include "folder.h"

#include "case_name.h"
#include "report.h"
#include "scan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

folder::folder(folder &&o) noexcept
    : name(std::move(o.name)), shown(std::move(o.shown)), at(std::exchange(o.at, no_folder)), readable(o.readable),
      err(o.err), id(std::move(o.id)), cases(std::move(o.cases)), temporary(o.temporary)
{
}

folder &folder::operator=(folder &&o) noexcept
{
    if (this != &o) {
        let_go(at);
        name = std::move(o.name);
        shown = std::move(o.shown);
        at = std::exchange(o.at, no_folder);
        readable = o.readable;
        err = o.err;
        id = std::move(o.id);
        cases = std::move(o.cases);
        temporary = o.temporary;
    }
    return *this;
}

folder open_folder(const std::string &dir, bool named)
{
    folder f;
    f.name = dir;
    f.shown = named ? in_folder(dir, "") : std::string();
    f.at = hold_folder(dir.c_str(), f.readable, f.err);
    int err = 0;
    // A folder that cannot be held is told by its name, if at all.
    if (!(f.at != no_folder ? folder_identity(f.at, f.id, err) : folder_identity(dir.c_str(), f.id, err)))
        f.id.clear();
    return f;
}

namespace {

// The case number and kind of a name of the folder's listing, if it is a
// case's, added to cases: the table has a row a name, in listing order.
void add_listed(std::vector<case_files> &cases, std::string_view name, bool plain)
{
    case_files f;
    const bool is_in = case_number(name, ".in", f.n);
    if (!is_in && !case_number(name, ".out", f.n))
        return;
    (is_in ? f.in : f.out) = plain ? listed::plain : listed::look;
    cases.push_back(f);
}

// The rows in case-number order, a case's two names in one row.
void by_case(std::vector<case_files> &cases)
{
    std::sort(cases.begin(), cases.end(), [](const case_files &a, const case_files &b) { return a.n < b.n; });
    std::size_t m = 0;
    for (const case_files &f : cases) {
        if (m > 0 && cases[m - 1].n == f.n) {
            // A row holds one name; a case has each name once.
            case_files &both = cases[m - 1];
            if (f.in != listed::absent)
                both.in = f.in;
            if (f.out != listed::absent)
                both.out = f.out;
        } else {
            cases[m++] = f;
        }
    }
    cases.resize(m);
}

void add_number(std::string &s, std::int64_t v)
{
    char digits[24];
    char *const end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    s.append(digits, end);
}

} // namespace

std::error_code list_cases(folder &f)
{
    f.cases.clear();
    f.temporary = false;
    if (!f.readable)
        return {f.err, std::generic_category()};
    const std::error_code ec = list_folder(f.at, [&f](std::string_view name, bool plain) {
        add_listed(f.cases, name, plain);
        f.temporary = f.temporary || is_temporary_answer(name);
    });
    by_case(f.cases);
    return ec;
}

const char *own_name(const folder &f, const std::string &whole)
{
    return f.at == no_folder ? whole.c_str() : whole.c_str() + own_part(whole);
}

void case_file_name(const folder &f, std::string &name, std::int64_t n, std::string_view suffix)
{
    // The folder's part is kept from the case before.
    if (name.size() >= f.shown.size() && name.compare(0, f.shown.size(), f.shown) == 0)
        name.resize(f.shown.size());
    else
        name.assign(f.shown);
    name += '.';
    add_number(name, n);
    name.append(suffix);
}

lock_state lock(const folder &f, int &err)
{
    if (f.at == no_folder || !f.readable) {
        err = f.err;
        return lock_state::unlocked;
    }
    return lock_folder(f.at, err);
}

bool shows_a_run(const folder &f)
{
    return f.temporary || std::any_of(f.cases.begin(), f.cases.end(), [](const case_files &c) {
               return c.in != listed::absent && c.out == listed::absent;
           });
}

bool run_now(const folder &f)
{
    if (!shows_a_run(f))
        return false;
    return f.at != no_folder ? folder_busy(f.at) : folder_busy(f.name.empty() ? "." : f.name.c_str());
}

std::string temporary_answer(const std::string &out, std::string_view part)
{
    std::string t = out;
    t += '.';
    t.append(part);
    t += ".tmp";
    return t;
}

bool is_temporary_answer(std::string_view name)
{
    constexpr std::string_view tail = ".tmp";
    std::int64_t n = 0;
    if (!name.ends_with(tail) || name.size() < tail.size() + temporary_part + 1)
        return false;
    const std::string_view part = name.substr(name.size() - tail.size() - temporary_part, temporary_part);
    const std::string_view out = name.substr(0, name.size() - tail.size() - temporary_part - 1);
    return name[out.size()] == '.' && part.find_first_not_of("0123456789abcdef") == std::string_view::npos &&
           case_number(out, ".out", n);
}

found open_case_input(folder_handle at, const char *name, listed seen, in_file &f, int &err)
{
    err = 0;
    // A FIFO or a device is never opened: opening one may wait, or do more.
    file_kind kind = seen == listed::plain ? file_kind::plain : file_kind_of(name, err, at);
    if (kind == file_kind::plain)
        kind = open_in(name, f, err, at);
    if (kind == file_kind::none || err != 0) {
        // Gone since the listing, it cannot be read either.
        err = err != 0 ? err : ENOENT;
        return found::unread;
    }
    return kind == file_kind::plain ? found::file : found::not_plain;
}

found read_case_input(folder_handle at, const char *name, listed seen, verdict &v, int &err)
{
    in_file f;
    if (const found was = open_case_input(at, name, seen, f, err); was != found::file)
        return was;
    const bool read = read_input(f, v, err);
    close_in(f);
    return read ? found::file : found::unread;
}

namespace {

// The answer file's bytes between white space, for a message: all of them,
// or the first and last few of a long run.
std::string answer_bytes(in_file f, const answer_text &a)
{
    const std::int64_t size = a.end - a.start;
    constexpr std::int64_t end = shown_whole / 2;
    std::string text(static_cast<std::size_t>(size > shown_whole ? shown_whole : size), '\0');
    int err = 0;
    if (size > shown_whole) {
        if (read_in(f, text.data(), end, a.start, err) != end ||
            read_in(f, text.data() + end, end, a.end - end, err) != end)
            text.clear();
    } else if (size > 0 && read_in(f, text.data(), text.size(), a.start, err) != size) {
        text.clear();
    }
    const std::string shown = shown_word(text, size);
    if (a.more)
        return "'" + shown + "' (more than " + std::to_string(size) + " characters)";
    return quoted(shown, size);
}

} // namespace

found read_answer_file(folder_handle at, const char *name, listed seen, answer_text &a, std::string *shown, int &err)
{
    err = 0;
    a = {};
    if (seen == listed::absent)
        return found::none;
    if (seen == listed::look) {
        const file_kind k = file_kind_of(name, err, at);
        if (k == file_kind::none)
            return found::none;
        if (k == file_kind::other)
            return err == 0 ? found::not_plain : found::unread;
    }
    in_file f;
    const file_kind k = open_in(name, f, err, at);
    if (k == file_kind::none) {
        err = 0;
        return found::none;
    }
    if (k != file_kind::plain)
        return found::unread;
    answer_reader r;
    char buf[4096];
    std::int64_t got;
    while ((got = read_in(f, buf, sizeof buf, r.pos, err)) > 0) {
        const std::int64_t off = r.pos;
        if (!feed_answer(r, buf, static_cast<std::size_t>(got)) || at_end(f, off, got, sizeof buf)) {
            got = 0;
            break;
        }
    }
    a = finish_answer(r);
    if (shown)
        *shown = a.is == answer_text::kind::bad ? answer_bytes(f, a) : std::to_string(a.v);
    close_in(f);
    return got < 0 ? found::unread : found::file;
}
