#include "json.h"

#include <cmath>
#include <cstdio>

namespace {

// The length of the UTF-8 sequence that starts at s[k], or 0 where none
// does: no overlong form, no surrogate, nothing past U+10FFFF.
std::size_t utf8_length(std::string_view s, std::size_t k)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(k);
    std::size_t n = 0;
    // The range of the second byte.
    unsigned char lo = 0x80;
    unsigned char hi = 0xbf;
    if (c < 0x80)
        return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    if (k + n > s.size() || b(k + 1) < lo || b(k + 1) > hi)
        return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(k + i) < 0x80 || b(k + i) > 0xbf)
            return 0;
    return n;
}

// Before a value: the comma that parts it from the one before.
void before_value(json &j)
{
    if (j.after_key) {
        j.after_key = false;
        return;
    }
    if (!j.first)
        j.text += ',';
    j.first = false;
}

void open(json &j, char c, char closer)
{
    before_value(j);
    j.text += c;
    j.closers += closer;
    j.first = true;
}

} // namespace

void add_json_string(std::string &out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t k = 0; k < s.size();) {
        const auto c = static_cast<unsigned char>(s[k]);
        const std::size_t n = utf8_length(s, k);
        if (n == 0) {
            out += "\\\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++k;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out.append(s.substr(k, n));
        }
        k += n;
    }
    out += '"';
}

void open_object(json &j)
{
    open(j, '{', '}');
}

void open_array(json &j)
{
    open(j, '[', ']');
}

void close(json &j)
{
    j.text += j.closers.back();
    j.closers.pop_back();
    j.first = false;
}

void key(json &j, std::string_view name)
{
    before_value(j);
    add_json_string(j.text, name);
    j.text += ':';
    j.after_key = true;
}

void string(json &j, std::string_view bytes)
{
    before_value(j);
    add_json_string(j.text, bytes);
}

void number(json &j, std::int64_t v)
{
    before_value(j);
    j.text += std::to_string(v);
}

void number(json &j, double v, int decimals)
{
    before_value(j);
    if (!std::isfinite(v)) {
        j.text += "null";
        return;
    }
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    j.text += b;
}

void boolean(json &j, bool v)
{
    before_value(j);
    j.text += v ? "true" : "false";
}

void null(json &j)
{
    before_value(j);
    j.text += "null";
}
