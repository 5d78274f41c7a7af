// libFuzzer target for the standard-input reader: arbitrary bytes, read as
// numbers until the reader says stop, each checked against an independent
// reading of the same bytes, a word at a time, built on std::from_chars; then the same text
// behind a UTF-8 mark and as UTF-16 of either byte order, which must read as
// the same numbers.
#include "input.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool blank(char c)
{
    return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0';
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// What one read should give at s[at...], and where the next read starts.
// bytes: the text is read a byte a character, where a NUL can be the sign
// of UTF-16 without its mark.
token expected(const std::string &s, std::size_t &at, bool bytes)
{
    token t;
    while (at < s.size() && blank(s[at]))
        ++at;
    if (at == s.size()) {
        t.kind = got::end;
        return t;
    }
    const std::size_t start = at;
    for (; at < s.size() && !blank(s[at]); ++at) {
        if (bytes && s[at] == '\0' && (at < 2 || at == start || digit(s[at - 1]))) {
            t.kind = got::wide;
            t.chars = 1;
            return t;
        }
    }
    const std::string w = s.substr(start, at - start);
    t.chars = static_cast<std::int64_t>(w.size());
    const std::size_t sign = w[0] == '+' || w[0] == '-' ? 1 : 0;
    const bool number = w.size() > sign && std::all_of(w.begin() + static_cast<std::ptrdiff_t>(sign), w.end(), digit);
    if (!number) {
        const bool began = digit(w[0]) || (sign == 1 && w.size() > 1 && digit(w[1]));
        t.kind = began ? got::malformed : got::word;
        return t;
    }
    // from_chars takes a minus sign but not a plus.
    const std::size_t from = w[0] == '+' ? 1 : 0;
    auto r = std::from_chars(w.data() + from, w.data() + w.size(), t.v);
    t.kind = r.ec == std::errc::result_out_of_range ? got::range : got::num;
    return t;
}

// The reads of a text, up to the first that is no number.
std::vector<token> oracle(const std::string &s, bool bytes = true)
{
    std::vector<token> v;
    std::size_t at = 0;
    do
        v.push_back(expected(s, at, bytes));
    while (v.back().kind == got::num);
    return v;
}

std::vector<token> reads(const std::string &bytes)
{
    std::vector<token> v;
    std::FILE *f = fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
    if (!f)
        std::abort();
    input in{f};
    do
        v.push_back(read_num(in));
    while (v.back().kind == got::num);
    std::fclose(f);
    return v;
}

[[noreturn]] void mismatch(const char *form, const char *what, std::size_t k, const token &want, const token &got_)
{
    std::fprintf(stderr, "%s, read %zu: %s differs: want kind %d value %lld '%s', got kind %d value %lld '%s'\n", form,
                 k, what, static_cast<int>(want.kind), static_cast<long long>(want.v), want.text.c_str(),
                 static_cast<int>(got_.kind), static_cast<long long>(got_.v), got_.text.c_str());
    std::abort();
}

// The same kinds and values, and every text within the bound.
void same(const char *form, const std::vector<token> &want, const std::vector<token> &got_)
{
    for (std::size_t k = 0; k < want.size() && k < got_.size(); ++k) {
        if (got_[k].kind != want[k].kind)
            mismatch(form, "kind", k, want[k], got_[k]);
        if (got_[k].v != want[k].v)
            mismatch(form, "value", k, want[k], got_[k]);
        if (got_[k].chars != want[k].chars)
            mismatch(form, "length", k, want[k], got_[k]);
        // Two ends of 16 characters, each at most six to show, and "...".
        if (got_[k].text.size() > 2 * 16 * 6 + 3)
            mismatch(form, "text length", k, want[k], got_[k]);
    }
    // Each list ends at its first token that is no number, so equal kinds
    // mean equal lengths; this catches a reader that stops early.
    if (want.size() != got_.size())
        mismatch(form, "count", std::min(want.size(), got_.size()), want.back(), got_.back());
}

// The same texts, where both forms hold the same characters.
void same_text(const char *form, const std::vector<token> &want, const std::vector<token> &got_)
{
    for (std::size_t k = 0; k < want.size() && k < got_.size(); ++k)
        if (got_[k].text != want[k].text)
            mismatch(form, "text", k, want[k], got_[k]);
}

// Every byte of the text as one UTF-16 unit, behind the mark: a byte above
// 0x7f becomes a character outside ASCII, which is no number either.
std::string utf16(const std::string &s, bool little)
{
    std::string e = little ? "\xff\xfe" : "\xfe\xff";
    for (char c : s) {
        if (little)
            e += {c, '\0'};
        else
            e += {'\0', c};
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string s(reinterpret_cast<const char *>(data), size);
    const std::vector<token> want = oracle(s);
    bool ascii = true;
    for (char c : s)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;

    // Behind a UTF-8 mark the bytes read as they are, even when they begin
    // with a mark of their own; this reading gives the texts to match.
    const std::vector<token> marked = reads("\xef\xbb\xbf" + s);
    same("UTF-8 with a mark", want, marked);

    // The text itself, unless it begins with a whole mark: a partial one is
    // text.
    if (s.rfind("\xef\xbb\xbf", 0) == 0) {
        same("text after its UTF-8 mark", oracle(s.substr(3)), reads(s));
    } else if (s.rfind("\xff\xfe", 0) != 0 && s.rfind("\xfe\xff", 0) != 0) {
        const std::vector<token> plain = reads(s);
        same("text", want, plain);
        same_text("text", marked, plain);
    }

    for (bool little : {true, false}) {
        const char *form = little ? "UTF-16LE" : "UTF-16BE";
        const std::vector<token> wide = reads(utf16(s, little));
        // A NUL there is a character of its own.
        same(form, oracle(s, false), wide);
        // Outside ASCII the same character is shown another way, and a NUL
        // is no sign of anything.
        if (ascii && s.find('\0') == std::string::npos)
            same_text(form, marked, wide);
    }
    // A last byte without its other half reads as a character that is no
    // number, as a byte above 0x7f does in the text.
    same("UTF-16LE and a lone byte", oracle(s + "\x80", false), reads(utf16(s, true) + "5"));
    return 0;
}
