#include "report.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char *program_name = "?";

} // namespace

void report_as(const char *program)
{
    program_name = program;
}

void report(const std::string &why)
{
    std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
}

std::string cannot(const char *what, const std::string &name, int err)
{
    std::string s = std::string("cannot ") + what + " " + name;
    if (err != 0)
        s += std::string(": ") + std::strerror(err);
    return s;
}

std::string busy_folder(const std::string &dir)
{
    return "another run is writing in " + (dir == "." ? std::string("this folder") : dir);
}

void show(std::string &s, int c, bool unit)
{
    if (c >= 0x20 && c < 0x7f) {
        s += static_cast<char>(c);
        return;
    }
    static const char hex[] = "0123456789abcdef";
    if (unit && c >= 0x80 && c <= 0xffff) {
        s += "\\u";
        for (int k = 12; k >= 0; k -= 4)
            s += hex[(c >> k) & 0xf];
        return;
    }
    s += "\\x";
    s += hex[(c >> 4) & 0xf];
    s += hex[c & 0xf];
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
