#include "export.h"

#include "answer_file.h"
#include "check.h"
#include "digest.h"
#include "export_platform.h"
#include "files.h"
#include "folder.h"
#include "json.h"
#include "report.h"
#include "scan.h"
#include "zip.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

struct format_rules {
    const char *name;
    bool zipped;    // one .zip file, else a folder
    line_ends ends; // what --line-ends is when not given
};

// Kattis's and DOMjudge's format asks for LF alone and a final line break
// in every text file, and its verifier warns on a CR; the others take the
// generator's bytes as they are.
const format_rules formats[] = {
    {"kattis", false, line_ends::lf}, {"domjudge", true, line_ends::lf},      {"polygon", false, line_ends::as_is},
    {"cms", false, line_ends::as_is}, {"hackerrank", true, line_ends::as_is}, {"plain", false, line_ends::as_is},
};

const format_rules *rules_of(std::string_view format)
{
    for (const format_rules &r : formats)
        if (format == r.name)
            return &r;
    return nullptr;
}

std::size_t digits_of(std::int64_t v)
{
    std::size_t n = 1;
    for (; v >= 10; v /= 10)
        ++n;
    return n;
}

std::string padded(std::int64_t v, std::size_t width)
{
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
}

// The package's names of the case ranked rank (from 1, in case-number
// order) of count, whose number is n.
struct case_names {
    std::string in, out;
};

case_names names_of(std::string_view format, std::int64_t rank, std::int64_t n, std::int64_t count)
{
    if (format == "kattis" || format == "domjudge") {
        // One width for all, so that the names sort as the cases do.
        const std::string k = padded(rank, digits_of(count));
        return {"data/secret/" + k + ".in", "data/secret/" + k + ".ans"};
    }
    if (format == "polygon") {
        // The pattern tests/%02d that problem.xml names.
        const std::string k = padded(rank, 2);
        return {"tests/" + k, "tests/" + k + ".a"};
    }
    if (format == "cms") {
        // The loader counts from 0 and pads nothing.
        const std::string k = std::to_string(rank - 1);
        return {"input/input" + k + ".txt", "output/output" + k + ".txt"};
    }
    if (format == "hackerrank") {
        // From 0, at least three digits: input000.txt, as its upload page
        // names them; the numbers pair an input with its output.
        const std::string k = padded(rank - 1, std::max<std::size_t>(3, digits_of(count - 1)));
        return {"input" + k + ".txt", "output" + k + ".txt"};
    }
    const std::string k = std::to_string(n);
    return {k + ".in", k + ".out"};
}

// The package being written: a temporary folder, or a temporary zip file.
struct package {
    bool zipped = false;
    std::string temp;
    std::FILE *f = nullptr;           // the file being written, in a folder
    std::string file;                 // its name, for a message
    std::vector<std::string> folders; // made in the package, parents first
    zip_writer z;
    std::string why; // the first failure
};

bool failed(package &p, const std::string &name, int err)
{
    if (p.why.empty())
        p.why = cannot("write", name, err != 0 ? err : EIO);
    return false;
}

bool begin_file(package &p, const std::string &path, std::uint64_t most)
{
    if (p.zipped)
        return zip_begin(p.z, path, most) || failed(p, p.temp, p.z.err);
    // The folders on the way, each made once: the package is the export's
    // own, made where nothing stood.
    for (std::size_t k = path.find('/'); k != std::string::npos; k = path.find('/', k + 1)) {
        const std::string part = path.substr(0, k);
        if (std::find(p.folders.begin(), p.folders.end(), part) != p.folders.end())
            continue;
        const std::string made = in_folder(p.temp, part);
        if (const int err = make_folder(made.c_str()); err != 0)
            return failed(p, made, err);
        p.folders.push_back(part);
    }
    p.file = in_folder(p.temp, path);
    p.f = std::fopen(p.file.c_str(), "wb");
    return p.f != nullptr || failed(p, p.file, errno);
}

bool put(package &p, const char *b, std::size_t n)
{
    if (p.zipped)
        return zip_write(p.z, b, n) || failed(p, p.temp, p.z.err);
    return std::fwrite(b, 1, n, p.f) == n || failed(p, p.file, errno);
}

bool end_file(package &p)
{
    if (p.zipped)
        return zip_end(p.z) || failed(p, p.temp, p.z.err);
    std::FILE *const f = p.f;
    p.f = nullptr;
    return std::fclose(f) == 0 || failed(p, p.file, errno);
}

bool put_file(package &p, const std::string &path, const std::string &bytes)
{
    return begin_file(p, path, bytes.size()) && put(p, bytes.data(), bytes.size()) && end_file(p);
}

// LF alone for every line end (a CR LF, or a lone CR), and a final line
// break after the last byte of a file that is not empty.
struct to_lf {
    bool cr = false;  // a CR waits for what follows it
    char last = '\n'; // the last byte given out; none yet counts as a break
};

void convert(to_lf &s, const char *p, std::size_t n, std::string &out)
{
    out.clear();
    const char *const end = p + n;
    while (p < end) {
        if (s.cr) {
            s.cr = false;
            out += '\n';
            if (*p == '\n')
                ++p;
            continue;
        }
        const auto *cr = static_cast<const char *>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        const char *const run_end = cr != nullptr ? cr : end;
        out.append(p, run_end);
        p = run_end;
        if (cr != nullptr) {
            s.cr = true;
            ++p;
        }
    }
    if (!out.empty())
        s.last = out.back();
}

void finish_lf(to_lf &s, bool any, std::string &out)
{
    out.clear();
    if (s.cr || (any && s.last != '\n'))
        out += '\n';
}

// Every read of a case goes through here: the input file of case c, by
// its name in the folder dir the check held, never by a path walked again,
// judged as the checker judges it (the verdict into v), then, where it is
// well formed, its bytes piece by piece to each (false stops it), read from
// the same open file up to the size it had when opened (into size).  name
// is the shown name.  Returns why it cannot be read, or nothing.
std::string read_case(const folder &dir, const case_files &c, std::string &name, verdict &v, std::int64_t &size,
                      const std::function<bool(const char *, std::size_t)> &each)
{
    case_file_name(dir, name, c.n, ".in");
    in_file f;
    int err = 0;
    switch (open_case_input(dir.at, own_name(dir, name), c.in, f, err)) {
    case found::file:
        break;
    case found::not_plain:
        return "the case " + shown_name(name) + " changed since it was checked: not a plain file";
    default:
        return cannot("read", name, err != 0 ? err : ENOENT);
    }
    size = f.size;
    std::string why;
    if (!read_input(f, v, err))
        why = cannot("read", name, err);
    else
        bound_length(f, v);
    // One buffer for every case: a folder of small cases allocates it once.
    static std::vector<char> buf(std::size_t{1} << 20);
    for (std::int64_t off = 0; why.empty() && v.ok && off < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - off, std::ssize(buf)));
        const std::int64_t got = read_in(f, buf.data(), want, off, err);
        if (got <= 0) {
            why = got < 0 ? cannot("read", name, err) : "the case " + shown_name(name) + " was cut while it was read";
            break;
        }
        off += got;
        if (!each(buf.data(), static_cast<std::size_t>(got)))
            why = "stopped";
    }
    close_in(f);
    return why;
}

// A number as the formats write a limit, to the millisecond and no
// trailing zero: 0.5, 2, 0.25.
std::string figure(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", v);
    std::string s = b;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string quoted_text(std::string_view s)
{
    std::string q;
    add_json_string(q, s);
    return q;
}

std::string xml_text(std::string_view s)
{
    std::string x;
    for (const char c : s) {
        switch (c) {
        case '&':
            x += "&amp;";
            break;
        case '<':
            x += "&lt;";
            break;
        case '>':
            x += "&gt;";
            break;
        case '"':
            x += "&quot;";
            break;
        case '\'':
            x += "&apos;";
            break;
        default:
            x += c;
        }
    }
    return x;
}

// What a format leaves for the setter, for the README beside the tests.
std::string readme_of(std::string_view format)
{
    const std::string head =
        "These tests were exported by paritycheck; the package needs more before a judge takes it:\n";
    if (format == "kattis")
        return head + "- statement/problem.en.tex (or .md), the problem statement\n"
                      "- input_validators/, a program that accepts every input of data/\n"
                      "- submissions/accepted/, at least one accepted solution\n"
                      "Then run verifyproblem on this folder.\n";
    if (format == "polygon")
        return head + "- a statement, a checker (lcmp compares the answer's words) and a validator\n"
                      "- the main solution\n"
                      "The tests are manual ones: upload them as they are named in problem.xml.\n";
    return head + "- statement/statement.pdf, which the loader requires\n"
                  "- a solution under sol/, if the contest is to test one\n";
}

// The files that describe the problem, after its cases.
bool put_description(package &p, std::string_view format, const std::string &name, const std::string &uuid,
                     const export_options &o, std::int64_t count)
{
    const std::string nl = "\n";
    if (format == "kattis" || format == "domjudge") {
        std::string y = "problem_format_version: 2025-09\nname: " + quoted_text(name) + nl + "uuid: " + uuid + nl;
        if (o.time_limit > 0 || o.memory_limit > 0) {
            y += "limits:\n";
            if (o.time_limit > 0)
                y += "  time_limit: " + figure(o.time_limit) + nl;
            if (o.memory_limit > 0)
                y += "  memory: " + std::to_string(o.memory_limit) + nl;
        }
        if (!put_file(p, "problem.yaml", y))
            return false;
        if (format == "kattis")
            return put_file(p, "README", readme_of(format));
        std::string ini = "name = " + quoted_text(name) + nl;
        if (o.time_limit > 0)
            ini += "timelimit = " + figure(o.time_limit) + nl;
        return put_file(p, "domjudge-problem.ini", ini);
    }
    // Polygon and CMS want limits: 1 s and 256 MiB where none is given.
    const double seconds = o.time_limit > 0 ? o.time_limit : 1.0;
    const std::int64_t mib = o.memory_limit > 0 ? o.memory_limit : 256;
    if (format == "polygon") {
        const auto ms = std::llround(seconds * 1000);
        const std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                              "<problem revision=\"1\" short-name=\"" +
                              xml_text(name) +
                              "\">\n"
                              "    <names>\n"
                              "        <name language=\"english\" value=\"" +
                              xml_text(name) +
                              "\"/>\n"
                              "    </names>\n"
                              "    <judging input-file=\"\" output-file=\"\">\n"
                              "        <testset name=\"tests\">\n"
                              "            <time-limit>" +
                              std::to_string(std::max<std::int64_t>(ms, 1)) +
                              "</time-limit>\n"
                              "            <memory-limit>" +
                              std::to_string(mib * 1048576) +
                              "</memory-limit>\n"
                              "            <test-count>" +
                              std::to_string(count) +
                              "</test-count>\n"
                              "            <input-path-pattern>tests/%02d</input-path-pattern>\n"
                              "            <answer-path-pattern>tests/%02d.a</answer-path-pattern>\n"
                              "            <tests>\n" +
                              [count] {
                                  std::string t;
                                  for (std::int64_t k = 0; k < count; ++k)
                                      t += "                <test method=\"manual\"/>\n";
                                  return t;
                              }() +
                              "            </tests>\n"
                              "        </testset>\n"
                              "    </judging>\n"
                              "</problem>\n";
        return put_file(p, "problem.xml", x) && put_file(p, "README", readme_of(format));
    }
    if (format == "cms") {
        const std::string y = "name: " + quoted_text(name) + nl + "title: " + quoted_text(name) + nl +
                              "n_input: " + std::to_string(count) + nl + "time_limit: " + figure(seconds) + nl +
                              "memory_limit: " + std::to_string(mib) + nl +
                              "infile: \"\"\noutfile: \"\"\ntoken_mode: disabled\n";
        return put_file(p, "task.yaml", y) && put_file(p, "README", readme_of(format));
    }
    return true;
}

// A place's name without the separators after it ("pkg/" is pkg), a root
// kept whole.
std::string without_end_separators(std::string name)
{
    while (name.size() > 1 && own_part(name) == name.size() && name.back() != ':')
        name.pop_back();
    return name;
}

// The last part of a place's name: "" for a root.
std::string last_part(const std::string &dest)
{
    const std::string name = without_end_separators(dest);
    return name.substr(own_part(name));
}

// The names in folder dir, "." and ".." aside; false where it cannot be
// listed to its end.
bool names_in(const std::string &dir, std::vector<std::string> &names)
{
    bool readable = false;
    int err = 0;
    const folder_handle at = hold_folder(dir.c_str(), readable, err);
    if (at == no_folder)
        return false;
    const std::error_code ec = readable ? list_folder(at,
                                                      [&names](std::string_view name, bool) {
                                                          if (name != "." && name != "..")
                                                              names.emplace_back(name);
                                                      })
                                        : std::error_code(err, std::generic_category());
    let_go(at);
    return !ec;
}

// The namespace of the uuids an export derives: the RFC's URL namespace,
// the name being the problem's name and the digest of its cases.
const std::array<unsigned char, 16> url_space = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                                 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

std::string hex_of(const std::array<unsigned char, 20> &d)
{
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : d) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// Removes the unfinished package.
void drop(package &p)
{
    if (p.f)
        std::fclose(p.f);
    p.f = nullptr;
    if (p.zipped && p.z.f)
        std::fclose(p.z.f);
    p.z.f = nullptr;
    if (p.zipped) {
        remove_name(p.temp.c_str(), false);
        return;
    }
    // Its folders deepest first, each emptied of its files, then its top.
    std::vector<std::string> dirs;
    for (auto d = p.folders.rbegin(); d != p.folders.rend(); ++d)
        dirs.push_back(in_folder(p.temp, *d));
    dirs.push_back(p.temp);
    for (const std::string &dir : dirs) {
        std::vector<std::string> names;
        names_in(dir, names);
        for (const std::string &name : names)
            remove_name(in_folder(dir, name).c_str(), false);
        remove_name(dir.c_str(), true);
    }
}

// Makes the temporary package beside dest, where nothing stood.
bool make_temp(package &p, const std::string &dest)
{
    const std::string stripped = without_end_separators(dest);
    int err = 0;
    for (int tries = 0; tries < 100; ++tries) {
        p.temp = stripped + "." + unforeseen_part() + ".tmp";
        errno = 0;
        if (p.zipped) {
            p.z.f = create_exclusive(p.temp.c_str());
            if (p.z.f)
                return true;
            err = errno;
        } else {
            err = make_folder(p.temp.c_str());
            if (err == 0)
                return true;
        }
        if (err != EEXIST)
            break;
    }
    report(cannot("create", p.temp, err));
    return false;
}

// Case c, put in the package under names: its input as it is or with LF
// line ends, then the answer its values give; its contents fed to the
// digest the uuid is made from.  False once it cannot be, or a stop is
// asked for.
bool put_case(package &p, const folder &dir, const case_files &c, const case_names &names, bool lf, sha1 &contents)
{
    std::uint32_t crc = 0;
    verdict v;
    std::int64_t size = 0;
    to_lf state;
    bool any = false;
    bool begun = false;
    std::string piece;
    std::string name;
    const std::string unread = read_case(dir, c, name, v, size, [&](const char *b, std::size_t m) {
        if (!begun) {
            // A conversion to LF never adds more than the final break.
            begun = true;
            if (!begin_file(p, names.in, static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)) + 1))
                return false;
        }
        crc = crc32(crc, b, m);
        any = any || m > 0;
        if (lf) {
            convert(state, b, m, piece);
            return put(p, piece.data(), piece.size()) && !stop_asked();
        }
        return put(p, b, m) && !stop_asked();
    });
    if (stop_asked() || !p.why.empty())
        return false;
    if (!unread.empty()) {
        p.why = unread;
        return false;
    }
    if (!v.ok) {
        p.why = "the case " + shown_name(name) + " changed since it was checked: " + malformed_text(v);
        return false;
    }
    if (!begun && !begin_file(p, names.in, 1))
        return false;
    if (lf) {
        finish_lf(state, any, piece);
        if (!put(p, piece.data(), piece.size()))
            return false;
    }
    if (!end_file(p))
        return false;
    const std::string answer = std::to_string(v.answer) + (lf ? "\n" : "");
    // The uuid's digest takes each case as its number, its input's size and
    // CRC-32, and its answer: SHA-1 over every byte of a large folder would
    // take longer than the check and the copy together.
    feed(contents, std::to_string(c.n) + " " + std::to_string(size) + " " + std::to_string(crc) + " " + answer + "\n");
    return put_file(p, names.out, answer) && !stop_asked();
}

// The zip's central directory after its entries, and the file closed.
bool close_zip(package &p)
{
    if (!zip_finish(p.z))
        failed(p, p.temp, p.z.err);
    else if (std::fclose(p.z.f) != 0)
        failed(p, p.temp, errno);
    p.z.f = nullptr;
    return p.why.empty();
}

// The whole package renamed into place, or removed; a stop asked for
// meanwhile ends the program as the signal would.
int place(package &p, const export_options &o)
{
    if (stop_asked()) {
        drop(p);
        end_as_stopped();
    }
    if (p.why.empty()) {
        if (const int err = place_new(p.temp.c_str(), o.dest.c_str(), !p.zipped); err != 0)
            p.why = "cannot put the package in place as " + shown_name(o.dest) + ": " + std::strerror(err);
    }
    if (!p.why.empty()) {
        drop(p);
        report(p.why + "; nothing exported");
        return 2;
    }
    if (stop_asked())
        end_as_stopped();
    return 0;
}

} // namespace

bool known_format(std::string_view format)
{
    return rules_of(format) != nullptr;
}

std::string refused_place(const export_options &o)
{
    const format_rules *r = rules_of(o.format);
    const std::string shown = shown_name(o.dest);
    if (r->zipped && (o.dest.size() < 5 || o.dest.compare(o.dest.size() - 4, 4, ".zip") != 0))
        return "a " + std::string(r->name) + " package is a .zip file: '" + shown + "' does not end in .zip";
    if (o.format == "kattis") {
        const std::string last = last_part(o.dest);
        if (last.empty() || !std::all_of(last.begin(), last.end(),
                                         [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
            return "a Kattis package's folder is named with lower-case letters and digits alone: '" + shown_name(last) +
                   "' is not";
    }
    int err = 0;
    std::vector<std::string> names;
    switch (kind_of_place(o.dest.c_str(), err)) {
    case place_kind::none:
        return "";
    case place_kind::unknown:
        return cannot("look at", o.dest, err);
    case place_kind::folder:
        if (!r->zipped && names_in(o.dest, names) && names.empty())
            return "";
        break;
    case place_kind::other:
        break;
    }
    return "'" + shown + "' is there already" + (r->zipped ? "" : " and is not an empty folder") + "; nothing exported";
}

int export_cases(const folder &dir, const export_options &o)
{
    const format_rules &r = *rules_of(o.format);
    const bool lf = (o.ends == line_ends::as_format ? r.ends : o.ends) == line_ends::lf;
    std::string name = o.name;
    if (name.empty()) {
        name = last_part(o.dest);
        if (r.zipped && name.size() > 4)
            name.resize(name.size() - 4);
    }
    // The cases the check listed and found ok, each an input and its answer.
    std::vector<case_files> cases;
    std::copy_if(dir.cases.begin(), dir.cases.end(), std::back_inserter(cases),
                 [](const case_files &c) { return c.in != listed::absent; });
    note_stops();
    package p;
    p.zipped = r.zipped;
    if (!make_temp(p, o.dest))
        return 2;
    sha1 contents;
    const auto count = static_cast<std::int64_t>(cases.size());
    bool whole = true;
    for (std::int64_t k = 0; k < count && whole; ++k) {
        const case_files &c = cases[static_cast<std::size_t>(k)];
        whole = put_case(p, dir, c, names_of(r.name, k + 1, c.n, count), lf, contents);
    }
    if (whole) {
        const std::string uuid = o.uuid.empty() ? uuid5(url_space, name + '\0' + hex_of(finish(contents))) : o.uuid;
        if (put_description(p, r.name, name, uuid, o, count) && p.zipped)
            close_zip(p);
    }
    return place(p, o);
}
