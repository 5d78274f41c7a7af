// A plain reader of a case's files to hold paritycheck's against: the whole
// file in memory, split into words, each word judged on its own.
#pragma once

#include "check.h"
#include "report.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// A verdict in a failed comparison's message.
inline std::ostream &operator<<(std::ostream &os, const verdict &v)
{
    return os << (v.ok    ? "ok"
                  : v.cut ? "cut"
                          : "malformed")
              << ", " << v.values << " values, answer " << v.answer << ", length " << v.length << ", '" << v.what
              << "' at line " << v.line << ", byte " << v.byte << ", misplaced " << v.t.miss[0] << " even and "
              << v.t.miss[1] << " odd";
}

namespace ref {

// Both line and byte count from 1, and byte runs from the start of the file, not of the line.
struct word {
    std::string text;
    std::int64_t line, byte;
};

inline bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Splits s at white space. lines ends as one more than the newlines in the whole file, trailing
// ones included, which is the line a verdict at the end of the file names.
inline std::vector<word> words(const std::string &s, std::int64_t &lines)
{
    std::vector<word> w;
    lines = 1;
    for (std::size_t i = 0; i < s.size();) {
        if (space(s[i])) {
            lines += s[i++] == '\n';
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && !space(s[j]))
            ++j;
        w.push_back({s.substr(i, j - i), lines, static_cast<std::int64_t>(i) + 1});
        i = j;
    }
    return w;
}

// The number a word is, or why not: an empty why means it is one.
inline std::string number(const word &w, std::int64_t &v, std::int64_t &byte)
{
    // The word's start is the place to blame unless one character in it is at fault.
    byte = w.byte;
    for (std::size_t i = 0; i < w.text.size(); ++i) {
        const char c = w.text[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '+' || c == '-'))) {
            byte = w.byte + static_cast<std::int64_t>(i);
            std::string shown;
            show(shown, static_cast<unsigned char>(c));
            return "'" + shown + "' is not part of a number";
        }
    }
    // Only a lone sign passes the loop above without a digit.
    if (w.text.find_first_of("0123456789") == std::string::npos)
        return "'" + w.text + "' is not a number";
    // from_chars takes a minus but no plus, so a leading plus is stepped over.
    const char *b = w.text.data() + (w.text[0] == '+' ? 1 : 0);
    const char *e = w.text.data() + w.text.size();
    const auto r = std::from_chars(b, e, v);
    // The spelling is already checked, so a failure here can only be overflow.
    return r.ec == std::errc() && r.ptr == e ? "" : "out of range";
}

inline verdict fail(std::string what, std::int64_t line, std::int64_t byte)
{
    return {false, 0, 0, std::move(what), line, byte};
}

// For a file that stops early: values is how many were read before the end, length what the first
// line promised.
inline verdict cut(std::string what, std::int64_t line, std::int64_t byte, std::int64_t values, std::int64_t length)
{
    verdict v = fail(std::move(what), line, byte);
    v.cut = true;
    v.values = values;
    v.length = length;
    return v;
}

// The first fault in file order decides: a byte-order mark, no words at all, the length, each
// value in turn, then the first word past the last value.
inline verdict input(const std::string &s)
{
    // Searching backwards from position 0 can match only there, so this is a prefix test. A file
    // with just part of a mark falls through and is judged as words.
    for (const auto &[mark, name] : {std::pair<std::string, const char *>{"\xef\xbb\xbf", "UTF-8"},
                                     {"\xff\xfe", "UTF-16"},
                                     {"\xfe\xff", "UTF-16"}})
        if (s.rfind(mark, 0) == 0)
            return fail(std::string("the file starts with a ") + name +
                            " byte-order mark, which a solution reading numbers does not expect",
                        1, 1);
    std::int64_t lines;
    const std::vector<word> w = words(s, lines);
    const auto end = static_cast<std::int64_t>(s.size()) + 1;
    if (w.empty())
        return cut("the file holds no length", lines, end, 0, 0);
    std::int64_t m, v, byte;
    std::string why = number(w[0], m, byte);
    if (why == "out of range")
        why = "the length is out of the 64-bit range";
    if (!why.empty())
        return fail(why, w[0].line, byte);
    // A negative length asks for no values, so "-4" alone is well-formed with 0 values.
    const std::int64_t want = m > 0 ? m : 0;
    std::int64_t odd_at_even = 0, even_at_odd = 0;
    for (std::int64_t k = 0; k < want; ++k) {
        // Word 0 is the length, so value k is word k + 1. With "5" and then "1 2 3" there are 4
        // words, and k = 3 reports the cut after 3 values.
        if (k + 1 >= static_cast<std::int64_t>(w.size()))
            return cut("the first line says " + std::to_string(m) + (m == 1 ? " value" : " values") +
                           " and the file ends after " + std::to_string(k),
                       lines, end, k, m);
        const word &x = w[static_cast<std::size_t>(k) + 1];
        why = number(x, v, byte);
        const std::string which = "value " + std::to_string(k + 1);
        if (why == "out of range")
            why = which + " is out of the 64-bit range";
        else if (why.empty() && v <= 0)
            why = which + " is " + std::to_string(v) + ", not a positive number";
        if (!why.empty())
            return fail(why, x.line, byte);
        // Positions count from 0, and v is positive here, so v % 2 is 0 or 1.
        odd_at_even += k % 2 == 0 && v % 2 == 1;
        even_at_odd += k % 2 == 1 && v % 2 == 0;
    }
    // A surplus word that is malformed keeps its own message; one that is a number, even out of
    // range, counts as one value too many.
    if (static_cast<std::int64_t>(w.size()) > want + 1) {
        const word &x = w[static_cast<std::size_t>(want) + 1];
        why = number(x, v, byte);
        if (why.empty() || why == "out of range")
            why = "more values than the first line's " + std::to_string(m), byte = x.byte;
        return fail(why, x.line, byte);
    }
    // One swap mends one odd value at an even position and one even value at an odd one, so the
    // two counts must match. For "2" and then "1 2" both are 1 and the answer is 1.
    return {
        true, want, odd_at_even == even_at_odd ? odd_at_even : -1, {}, 0, 0, false, 0, {{even_at_odd, odd_at_even}}};
}

// An answer file: none when empty, a number when it holds one word that is
// one.  Once it is known to be none, it is read only answer_shown_bytes
// from its first word on, or to the byte that showed it, if further.
inline answer_text answer(std::string s)
{
    answer_text a;
    if (s.empty())
        return a;
    std::int64_t lines;
    std::vector<word> w = words(s, lines);
    std::int64_t v, byte;
    a.is = w.size() == 1 && number(w[0], v, byte).empty() ? answer_text::kind::number : answer_text::kind::bad;
    if (a.is == answer_text::kind::number)
        a.v = v;
    if (w.empty())
        return a;
    // The first byte that is no part of one number: in the first word, or
    // the second word's first.
    std::int64_t bad = -1;
    // bad is an offset from 0. It stays -1 for a single word that is a lone sign or out of range,
    // and such a file is never shortened below.
    const std::string &first = w[0].text;
    for (std::size_t i = 0; i < first.size() && bad < 0; ++i)
        if (!(first[i] >= '0' && first[i] <= '9') && !(i == 0 && (first[i] == '+' || first[i] == '-')))
            bad = w[0].byte - 1 + static_cast<std::int64_t>(i);
    if (bad < 0 && w.size() > 1)
        bad = w[1].byte - 1;
    a.start = w.front().byte - 1;
    const std::int64_t stop = std::max(a.start + answer_shown_bytes, bad + 1);
    if (bad >= 0 && static_cast<std::int64_t>(s.size()) > stop) {
        s.resize(static_cast<std::size_t>(stop));
        // Split again, since the cut may fall inside a word or drop later ones, and end must lie
        // within the bytes kept.
        w = words(s, lines);
        a.more = true;
    }
    a.end = w.back().byte - 1 + static_cast<std::int64_t>(w.back().text.size());
    return a;
}

} // namespace ref
