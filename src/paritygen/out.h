// A test file being written: our own buffer in front of the file, handed to
// the system in whole writes, every write checked, and the system's reason
// kept for the message.
#pragma once

#include "guard.h"

#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

struct out {
    case_file h = no_file;
    const char *name = nullptr;
    const char *failed_to = nullptr; // what failed first: "create", "write", "close"...
    int err = 0;                     // and the system's reason, 0 if it gave none
    std::size_t n = 0;               // bytes waiting in buf
    // 64 KiB: smaller writes cost time, larger ones only memory (measured
    // by bench/run.sh; README.md, "What was tried").
    char buf[1 << 16];
};

// Creates or empties the file, in binary mode: every platform writes the
// same bytes, CR LF line ends included.
bool open_out(out &o, const char *name);

// Opens the case's input file in, the same way, and begins the case whose
// answer file is out_name with it, removing an earlier run's answer file where
// stale says one may stand (begin_case, guard.h).  failed_to may then be
// "remove", on out_name, or "empty".
bool begin_out(out &o, const char *in, const char *out_name, bool stale);

// Hands the buffer to the system.
bool flush_out(out &o);

// Flushes and closes, taking the step s with the closing; a failure to close
// is a failure to write.  After a failure, discard is what is left to do.
bool close_out(out &o, case_step s);

// Gives up on the case: closes the open file, if any, without a word, and
// removes the unfinished case (see guard.h).  Returns a file of it that
// could not be removed.
left_over discard(out &o);

// The write position, with at least need bytes free behind it: flushes
// first when fewer are free, so a file goes out in as few writes as its size
// allows.  have is set to the bytes free there.  need may not pass the
// buffer's size.  Returns nullptr after a failed flush.
inline char *room(out &o, std::size_t need, std::size_t &have)
{
    assert(need <= sizeof o.buf && o.n <= sizeof o.buf);
    if (sizeof o.buf - o.n < need && !flush_out(o))
        return nullptr;
    have = sizeof o.buf - o.n;
    return o.buf + o.n;
}

// The bytes up to end, in the room just given, are to go out.
inline void wrote(out &o, const char *end)
{
    assert(end >= o.buf + o.n && end <= o.buf + sizeof o.buf);
    o.n = static_cast<std::size_t>(end - o.buf);
}

// The most a short write puts out: the longest number, 20 characters with
// its sign, or a separator.
constexpr std::size_t short_room = 24;

// A signed number in decimal.
inline bool write_num(out &o, std::int64_t v)
{
    std::size_t have;
    char *p = room(o, short_room, have);
    if (!p)
        return false;
    wrote(o, std::to_chars(p, p + have, v).ptr);
    return true;
}

// Raw bytes, short ones: separators and line ends.
inline bool write_str(out &o, const char *s, std::size_t len)
{
    assert(len <= short_room);
    std::size_t have;
    char *p = room(o, len, have);
    if (!p)
        return false;
    std::memcpy(p, s, len);
    wrote(o, p + len);
    return true;
}

// A case's input file of the given values, in the bytes the generator
// writes its own in: the length, CR LF, then each value with a space after
// it.  For a case made elsewhere (a counterexample kept by the judge), so
// that it reads as one of the generator's.
bool write_given(out &o, std::span<const std::int64_t> values);
