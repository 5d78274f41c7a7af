#include "report.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char *program_name = "?";

const char hex[] = "0123456789abcdef";

void hex_byte(std::string &s, unsigned char c)
{
    s += "\\x";
    s += hex[c >> 4];
    s += hex[c & 0xf];
}

// The length of the UTF-8 character that starts at p, of n bytes left, or
// 0 if none starts there: no overlong form, no surrogate, nothing past
// U+10FFFF, and no C1 control (U+0080 to U+009F), which some terminals obey.
std::size_t utf8_length(const unsigned char *p, std::size_t n)
{
    const unsigned c = p[0];
    std::size_t len;
    // The second byte's range.
    unsigned lo = 0x80;
    unsigned hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf)
        len = 2, lo = c == 0xc2 ? 0xa0 : 0x80;
    else if (c >= 0xe0 && c <= 0xef)
        len = 3, lo = c == 0xe0 ? 0xa0 : 0x80, hi = c == 0xed ? 0x9f : 0xbf;
    else if (c >= 0xf0 && c <= 0xf4)
        len = 4, lo = c == 0xf0 ? 0x90 : 0x80, hi = c == 0xf4 ? 0x8f : 0xbf;
    else
        return 0;
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if (p[k] < 0x80 || p[k] > 0xbf)
            return 0;
    return len;
}

} // namespace

void report_as(const char *program)
{
    program_name = program;
}

void report(const std::string &why)
{
    std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
}

std::string shown_name(const std::string &name)
{
    std::string s;
    add_shown_name(s, name);
    return s;
}

void add_shown_name(std::string &s, std::string_view name)
{
    // Most names are printable ASCII throughout, and that part is taken as
    // it is, at once.
    const auto *p = reinterpret_cast<const unsigned char *>(name.data());
    const std::size_t n = name.size();
    std::size_t k = 0;
    while (k < n && p[k] >= 0x20 && p[k] < 0x7f)
        ++k;
    s.append(name.substr(0, k));
    while (k < n) {
        if (p[k] >= 0x20 && p[k] < 0x7f) {
            s += static_cast<char>(p[k++]);
        } else if (const std::size_t len = p[k] >= 0x80 ? utf8_length(p + k, n - k) : 0; len > 0) {
            s.append(name.substr(k, len));
            k += len;
        } else {
            hex_byte(s, p[k++]);
        }
    }
}

std::string cannot(const char *what, const std::string &name, int err)
{
    std::string s = std::string("cannot ") + what + " " + shown_name(name);
    if (err != 0)
        s += std::string(": ") + std::strerror(err);
    return s;
}

std::string shown_folder(const std::string &dir)
{
    return dir == "." ? std::string("this folder") : shown_name(dir);
}

std::string busy_folder(const std::string &dir)
{
    return "another run is writing in " + shown_folder(dir);
}

std::string unknown_option(std::string_view option)
{
    std::string s = "unknown option '";
    add_shown_name(s, option);
    return s + "'";
}

std::string not_a_value(std::string_view value, std::string_view option, std::string_view range)
{
    std::string s = "'";
    add_shown_name(s, value);
    s += "' is not a value for ";
    add_shown_name(s, option);
    if (!range.empty()) {
        s += " (";
        s += range;
        s += ")";
    }
    return s;
}

void show(std::string &s, int c, bool unit)
{
    if (c >= 0x20 && c < 0x7f) {
        s += static_cast<char>(c);
        return;
    }
    if (unit && c >= 0x80 && c <= 0xffff) {
        s += "\\u";
        for (int k = 12; k >= 0; k -= 4)
            s += hex[(c >> k) & 0xf];
        return;
    }
    hex_byte(s, static_cast<unsigned char>(c));
}

std::string shown_word(const int *chars, std::size_t n, std::int64_t count, bool units)
{
    std::string s;
    for (std::size_t k = 0; k < n; ++k) {
        if (count > shown_whole && k == n / 2)
            s += "...";
        show(s, chars[k], units);
    }
    return s;
}

std::string shown_word(const std::string &bytes, std::int64_t count)
{
    std::vector<int> chars(bytes.size());
    for (std::size_t k = 0; k < bytes.size(); ++k)
        chars[k] = static_cast<unsigned char>(bytes[k]);
    return shown_word(chars.data(), chars.size(), count);
}

std::string quoted(const std::string &shown, std::int64_t count)
{
    std::string s = "'" + shown + "'";
    if (count > shown_whole)
        s += " (" + std::to_string(count) + " characters)";
    return s;
}
