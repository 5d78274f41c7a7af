#include "reader.h"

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

// Enough of a token to recognise it in a message.
constexpr std::size_t shown = 32;

// Keeps messages to one printable line whatever bytes the input holds.
void show(std::string &text, int c)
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
    text += "\\x";
    text += hex[(c >> 4) & 0xf];
    text += hex[c & 0xf];
}

// getc gives EOF both at the end of input and on a failed read; this tells
// them apart.
bool failed(std::FILE *in, token &t)
{
    if (!std::ferror(in))
        return false;
    t.kind = got::error;
    t.err = errno;
    return true;
}

// The next byte.  A read that a signal cut short is no failure of the input:
// it is tried again (an emulator may cut one short even for a signal the
// program ignores).
int next(std::FILE *in)
{
    for (;;) {
        int c = std::getc(in);
        if (c != EOF || !std::ferror(in) || errno != EINTR)
            return c;
        std::clearerr(in);
        errno = 0;
    }
}

} // namespace

token read_num(std::FILE *in)
{
    token t;
    // Whatever errno holds once a read fails is that read's reason.
    errno = 0;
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
        show(t.text, c);
        c = next(in);
    }
    if (!digit(c)) {
        // Not a number: keep the rest of the word for the message.
        t.kind = got::word;
        while (c != EOF && !blank(c)) {
            show(t.text, c);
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
        show(t.text, c);
    }
    if (c != EOF)
        std::ungetc(c, in);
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
