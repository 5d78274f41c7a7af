#include "reader.h"

#include "platform.h"

#include <cerrno>

namespace {

// The C locale's white space, spelled out so that no locale changes it.
bool blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool digit(int c)
{
    return c >= '0' && c <= '9';
}

// A byte of UTF-16 input left without the other half of its character.
// Above every 16-bit unit, so it is never taken for a digit or white space.
constexpr int lone = 0x10000;

// Enough of a token to recognise it in a message.
constexpr std::size_t shown = 32;

// Keeps messages to one printable line whatever the input holds.
void show(std::string &text, int c, coding code)
{
    if (text.size() >= shown) {
        if (text.compare(text.size() - 3, 3, "...") != 0)
            text += "...";
        return;
    }
    if (c >= 0x20 && c < 0x7f) {
        text += static_cast<char>(c);
        return;
    }
    static const char hex[] = "0123456789abcdef";
    if (c >= 0x80 && c < lone && code != coding::bytes) {
        text += "\\u";
        for (int s = 12; s >= 0; s -= 4)
            text += hex[(c >> s) & 0xf];
        return;
    }
    text += "\\x";
    text += hex[(c >> 4) & 0xf];
    text += hex[c & 0xf];
}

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
bool failed(const input &in, token &t)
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
}

int next(input &in)
{
    return in.count > 0 ? in.held[--in.count] : take(in);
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
        return;
    }
    int b = byte(in);
    if (a == 0xff && b == 0xfe) {
        in.code = coding::utf16le;
        return;
    }
    if (a == 0xfe && b == 0xff) {
        in.code = coding::utf16be;
        return;
    }
    if (a == 0xef && b == 0xbb) {
        int c = byte(in);
        if (c == 0xbf)
            return;
        unget(in, c);
    }
    unget(in, b);
    unget(in, a);
}

} // namespace

input stdin_input()
{
    stdin_as_bytes();
    input in;
    in.f = stdin;
    return in;
}

token read_num(input &in)
{
    if (in.code == coding::unknown)
        start(in);
    token t;
    int c;
    do
        c = next(in);
    while (blank(c));
    if (c == EOF) {
        failed(in, t);
        return t;
    }

    bool neg = c == '-';
    if (c == '-' || c == '+') {
        show(t.text, c, in.code);
        c = next(in);
    }
    if (!digit(c)) {
        // Not a number: keep the rest of the word for the message.
        t.kind = got::word;
        while (c != EOF && !blank(c)) {
            show(t.text, c, in.code);
            c = next(in);
        }
        failed(in, t);
        return t;
    }

    // The magnitude in unsigned arithmetic, so that the most negative value
    // is read without overflow.
    const std::uint64_t limit = neg ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    std::uint64_t mag = 0;
    bool over = false;
    for (; digit(c); c = next(in)) {
        auto d = static_cast<std::uint64_t>(c - '0');
        if (mag > (limit - d) / 10)
            over = true;
        else
            mag = mag * 10 + d;
        show(t.text, c, in.code);
    }
    // The character that ended the number is the next read's.
    if (c != EOF)
        unget(in, c);
    else if (failed(in, t))
        return t;

    if (over) {
        t.kind = got::range;
        return t;
    }
    t.kind = got::num;
    // Two's complement negation of the magnitude, in unsigned arithmetic.
    t.v = neg ? static_cast<std::int64_t>(~mag + 1) : static_cast<std::int64_t>(mag);
    return t;
}
