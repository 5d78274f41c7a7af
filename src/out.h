// A test file being written: our own buffer in front of an unbuffered
// stream, every write checked, and the system's reason kept for the message.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct out {
    std::FILE *f = nullptr;
    const char *name = nullptr;
    int err = 0;       // errno of the first failure
    std::size_t n = 0; // bytes waiting in buf
    char buf[1 << 16];
};

// Creates or empties the file, in binary mode: every platform writes the
// same bytes, CR LF line ends included.
bool open_out(out &o, const char *name);

// Hands the buffer to the system.
bool flush_out(out &o);

// Flushes and closes; a failure to close is a failure to write.  After a
// failure, discard is what is left to do.
bool close_out(out &o);

// Gives up on the case: closes the open file, if any, without a word, and
// removes the unfinished case (see guard.h).
void discard(out &o);

// Room for the longest number with its separator.
constexpr std::size_t slack = 24;

// A signed number in decimal.
inline bool put_num(out &o, std::int64_t v)
{
    if (o.n > sizeof o.buf - slack && !flush_out(o))
        return false;
    o.n = static_cast<std::size_t>(std::to_chars(o.buf + o.n, o.buf + sizeof o.buf, v).ptr - o.buf);
    return true;
}

// Raw bytes, short ones: separators and line ends.
inline bool put_str(out &o, const char *s, std::size_t len)
{
    if (o.n > sizeof o.buf - slack && !flush_out(o))
        return false;
    for (std::size_t k = 0; k < len; ++k)
        o.buf[o.n++] = s[k];
    return true;
}
