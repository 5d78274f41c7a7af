#include "input.h"

#include "number.h"
#include "report.h"

#include <algorithm>
#include <cerrno>

namespace {

// A byte of UTF-16 input left without the other half of its character.
// Above every 16-bit unit, so it is never taken for a digit or white space.
constexpr int lone = 0x10000;

// A word's first and last characters, enough to recognise it in a message
// however long it is; the characters between are only counted.
constexpr std::size_t kept = shown_whole / 2;

struct spelling {
    int first[kept] = {};
    int last[kept] = {}; // a ring: the newest at (count - 1) % kept
    std::int64_t count = 0;

    void add(int c)
    {
        if (count < static_cast<std::int64_t>(kept))
            first[count] = c;
        last[static_cast<std::size_t>(count) % kept] = c;
        ++count;
    }

    // The word as a message shows it.
    std::string text(coding code) const
    {
        int chars[2 * kept];
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, 2 * kept));
        for (std::size_t k = 0; k < n; ++k) {
            // The last ones from the ring, oldest first.
            const std::size_t at =
                count <= static_cast<std::int64_t>(2 * kept) ? k : static_cast<std::size_t>(count) - 2 * kept + k;
            chars[k] = k < kept ? first[k] : last[at % kept];
        }
        return shown_word(chars, n, count, code != coding::bytes);
    }
};

// The next byte of the stream.  A read that a signal cut short is no failure
// of the input: it is tried again (an emulator may cut one short even for a
// signal the program ignores).  A failed read's errno is kept at once,
// before anything else can change it.
int byte(input &in)
{
    for (;;) {
        errno = 0;
        int c = std::getc(in.f);
        if (c != EOF || !std::ferror(in.f))
            return c;
        if (errno != EINTR) {
            in.err = errno;
            return EOF;
        }
        std::clearerr(in.f);
    }
}

// getc gives EOF both at the end of input and on a failed read; this tells
// them apart.
bool read_failed(const input &in, token &t)
{
    if (!std::ferror(in.f))
        return false;
    t.kind = got::error;
    t.err = in.err;
    return true;
}

// The next character of the stream, by its coding.  A UTF-16 unit is read
// whole or not at all: the second byte is asked for only once the first is
// there.
int take(input &in)
{
    int a = byte(in);
    if (in.code == coding::bytes || a == EOF)
        return a;
    int b = byte(in);
    if (b == EOF)
        return std::ferror(in.f) ? EOF : lone | a;
    return in.code == coding::utf16le ? b << 8 | a : a << 8 | b;
}

void unget(input &in, int c)
{
    in.held[in.count++] = c;
    --in.seen;
}

int next(input &in)
{
    const int c = in.count > 0 ? in.held[--in.count] : take(in);
    if (c != EOF)
        ++in.seen;
    return c;
}

// Where text that is UTF-16 without its mark has a NUL byte: the high half
// of its first character, of one that begins a word (white space came
// before it) or of one after a digit.
bool looks_wide(const input &in, int c, int before)
{
    return c == 0 && in.code == coding::bytes && (in.seen <= 2 || before < 0 || is_digit(before));
}

// The first read tells a mark from text.  A byte after the first is read
// only while those before it can still begin a mark, so a console's "2" and
// Enter is taken at once; what turns out to be no mark is given back byte
// for byte, as text.  An end or a failure is given back too, to be met where
// it was.
void start(input &in)
{
    in.code = coding::bytes;
    int a = byte(in);
    if (a != 0xef && a != 0xff && a != 0xfe) {
        unget(in, a);
        in.seen = 0;
        return;
    }
    int b = byte(in);
    if ((a == 0xff && b == 0xfe) || (a == 0xfe && b == 0xff)) {
        in.code = a == 0xff ? coding::utf16le : coding::utf16be;
        in.seen = 0;
        return;
    }
    if (a == 0xef && b == 0xbb) {
        int c = byte(in);
        if (c == 0xbf) {
            in.seen = 0;
            return;
        }
        unget(in, c);
    }
    unget(in, b);
    unget(in, a);
    // What is given back here was never handed out.
    in.seen = 0;
}

} // namespace

std::string quoted(const token &t)
{
    return quoted(t.text, t.chars);
}

namespace {

// What a word is, once it has ended: number says it held only a sign and
// digits.
got word_kind(const spelling &word, bool number, bool over)
{
    const bool sign = word.first[0] == '-' || word.first[0] == '+';
    if (number && word.count > (sign ? 1 : 0))
        return over ? got::range : got::num;
    // Begins like a number: a digit first, or after the sign.
    const bool began = is_digit(word.first[0]) || (sign && word.count > 1 && is_digit(word.first[1]));
    return began ? got::malformed : got::word;
}

} // namespace

token read_num(input &in)
{
    if (in.code == coding::unknown)
        start(in);
    token t;
    int c;
    do
        c = next(in);
    while (is_space(c));
    if (c == EOF) {
        read_failed(in, t);
        return t;
    }

    // One pass over the word, its value kept while it is still a number.
    spelling word;
    const bool neg = c == '-';
    const std::uint64_t limit = neg ? lowest_magnitude : lowest_magnitude - 1;
    std::uint64_t mag = 0;
    bool number = true; // only a sign and digits so far
    bool over = false;
    for (int before = -1; c != EOF && !is_space(c); before = c, c = next(in)) {
        if (looks_wide(in, c, before)) {
            t.kind = got::wide;
            t.text = "\\x00";
            t.chars = 1;
            return t;
        }
        word.add(c);
        if (word.count == 1 && (c == '-' || c == '+'))
            continue;
        number = number && is_digit(c);
        over = over || (number && !grow(mag, static_cast<std::uint64_t>(c - '0'), limit));
    }
    // The white space that ended the word is no one's: nothing more is read.
    if (c == EOF && read_failed(in, t))
        return t;
    t.kind = word_kind(word, number, over);
    t.text = word.text(in.code);
    t.chars = word.count;
    if (t.kind == got::num)
        t.v = signed_value(neg, mag);
    return t;
}
