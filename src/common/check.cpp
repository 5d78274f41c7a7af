#include "check.h"

#include "report.h"

namespace {

bool fail(exact_reader &r, std::string what, std::int64_t line, std::int64_t byte)
{
    r.failed = true;
    r.v = {false, 0, 0, std::move(what), line, byte};
    return false;
}

// The file ends where more was due: the verdict says what it holds.
void cut(exact_reader &r, std::string what)
{
    fail(r, std::move(what), r.line, r.pos + 1);
    r.v.cut = true;
    r.v.values = r.k;
    r.v.length = r.at == exact_reader::stage::values ? r.m : 0;
}

bool not_part(exact_reader &r, unsigned char c, std::int64_t byte)
{
    std::string word;
    show(word, c);
    return fail(r, "'" + word + "' is not part of a number", r.line, byte);
}

// The first bytes when the first is one that may begin a byte-order mark:
// kept until they are one, or are known to be none, when the first byte is
// the one that is not part of a number.  Returns false once that is known.
bool take_mark(exact_reader &r, unsigned char c)
{
    r.mark[r.marked++] = c;
    const unsigned char *m = r.mark;
    const bool utf16 = r.marked == 2 && ((m[0] == 0xff && m[1] == 0xfe) || (m[0] == 0xfe && m[1] == 0xff));
    const bool utf8 = r.marked == 3 && m[0] == 0xef && m[1] == 0xbb && m[2] == 0xbf;
    if (utf16 || utf8)
        return fail(r,
                    std::string("the file starts with a ") + (utf8 ? "UTF-8" : "UTF-16") +
                        " byte-order mark, which a solution reading numbers does not expect",
                    1, 1);
    // A mark's first byte, or the first two of UTF-8's: more to come.
    if (r.marked == 1 || (r.marked == 2 && m[0] == 0xef && m[1] == 0xbb))
        return true;
    return not_part(r, m[0], 1);
}

bool begins_mark(int c)
{
    return c == 0xef || c == 0xfe || c == 0xff;
}

// A digit more, kept exact up to the most negative value's magnitude.
void add_digit(bool &big, std::uint64_t &mag, unsigned d)
{
    big = big || !grow(mag, d, lowest_magnitude);
}

bool in_range(bool big, bool neg, std::uint64_t mag)
{
    return !big && mag <= (neg ? lowest_magnitude : lowest_magnitude - 1);
}

// A word has ended: the length or a value, or a word after the last value.
bool end_word(exact_reader &r)
{
    r.in_word = false;
    if (!r.digits)
        return fail(r, std::string(r.neg ? "'-'" : "'+'") + " is not a number", r.word_line, r.word_byte);
    if (r.at == exact_reader::stage::after)
        return fail(r, "more values than the first line's " + std::to_string(r.m), r.word_line, r.word_byte);
    if (r.at == exact_reader::stage::length) {
        if (!in_range(r.big, r.neg, r.mag))
            return fail(r, "the length is out of the 64-bit range", r.word_line, r.word_byte);
        r.m = signed_value(r.neg, r.mag);
        r.at = r.m > 0 ? exact_reader::stage::values : exact_reader::stage::after;
        return true;
    }
    const std::string which = "value " + std::to_string(r.k + 1);
    if (!in_range(r.big, r.neg, r.mag))
        return fail(r, which + " is out of the 64-bit range", r.word_line, r.word_byte);
    if (r.neg || r.mag == 0)
        return fail(r, which + " is " + std::to_string(signed_value(r.neg, r.mag)) + ", not a positive number",
                    r.word_line, r.word_byte);
    // A value's parity is its magnitude's low bit.
    add(r.t, r.k, static_cast<std::int64_t>(r.mag & 1));
    if (++r.k == r.m)
        r.at = exact_reader::stage::after;
    return true;
}

void begin_word(exact_reader &r)
{
    r.in_word = true;
    r.neg = false;
    r.digits = false;
    r.big = false;
    r.mag = 0;
    r.word_line = r.line;
    r.word_byte = r.pos;
}

} // namespace

bool feed(exact_reader &r, const char *p, std::size_t n)
{
    if (r.failed)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        ++r.pos;
        if (r.marked > 0 || (r.pos == 1 && begins_mark(c))) {
            if (!take_mark(r, c))
                return false;
            continue;
        }
        if (is_space(c)) {
            if (r.in_word && !end_word(r))
                return false;
            r.line += c == '\n';
            continue;
        }
        const bool first = !r.in_word;
        if (first)
            begin_word(r);
        if (is_digit(c)) {
            r.digits = true;
            add_digit(r.big, r.mag, c - '0');
        } else if (first && (c == '+' || c == '-')) {
            r.neg = c == '-';
        } else {
            return not_part(r, c, r.pos);
        }
    }
    return true;
}

verdict finish(exact_reader &r)
{
    // A mark begun and cut short is no mark: its first byte is the fault.
    if (!r.failed && r.marked > 0)
        not_part(r, r.mark[0], 1);
    if (!r.failed && r.in_word)
        end_word(r);
    if (r.failed)
        return r.v;
    if (r.at == exact_reader::stage::length)
        cut(r, "the file holds no length");
    else if (r.at == exact_reader::stage::values)
        cut(r, "the first line says " + values_text(r.m) + " and the file ends after " + std::to_string(r.k));
    else
        r.v = {true, r.k, answer(r.t), {}, 0, 0, false, 0, r.t};
    return r.v;
}

bool feed_answer(answer_reader &r, const char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i, ++r.pos) {
        if (r.bad && r.pos - r.a.start >= answer_shown_bytes) {
            r.a.more = true;
            return false;
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if (is_space(c)) {
            r.in_word = false;
            continue;
        }
        const bool first = !r.in_word;
        if (first && r.words++ == 0)
            r.a.start = r.pos;
        r.in_word = true;
        r.a.end = r.pos + 1;
        if (r.words == 1 && is_digit(c))
            r.digits = true, add_digit(r.big, r.mag, c - '0');
        else if (r.words == 1 && first && (c == '+' || c == '-'))
            r.neg = c == '-';
        else
            r.bad = true;
    }
    return true;
}

answer_text finish_answer(answer_reader &r)
{
    if (r.pos == 0)
        r.a.is = answer_text::kind::none;
    else if (r.bad || !r.digits || !in_range(r.big, r.neg, r.mag))
        r.a.is = answer_text::kind::bad;
    else
        r.a = {answer_text::kind::number, signed_value(r.neg, r.mag), r.a.start, r.a.end, false};
    return r.a;
}

std::string values_text(std::int64_t n)
{
    return std::to_string(n) + (n == 1 ? " value" : " values");
}

std::string malformed_text(const verdict &v)
{
    return "malformed: " + v.what + " (line " + std::to_string(v.line) + ", byte " + std::to_string(v.byte) + ")";
}

std::string cut_text(const verdict &v)
{
    if (v.length == 0)
        return "the input holds no length yet";
    return "the input ends after " + std::to_string(v.values) + " of " + values_text(v.length);
}

std::string unfinished_text(const verdict &v)
{
    return "unfinished: no answer file, and " + cut_text(v);
}
