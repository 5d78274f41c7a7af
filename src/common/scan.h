// An input file read to its verdict in one pass, a fixed amount of memory
// whatever its size.
//
// A well-formed file takes the fast way: after the length, every byte is a
// digit or white space, so a value ends where a digit meets white space, and
// its parity is that digit's.  The file is taken 64 bytes at a time as four
// bit masks (digits, white space, odd bytes, '0' bytes), by the portable
// classifier or a vector one where the processor has it, and the tallies
// come from the masks.  Anything else (a sign, a leading zero, a word of 19 digits or
// more, any other byte, a count that is not the length) sends the file to
// the exact reader of check.h, which says what and where.
//
// A large file is read in parts at once, each with reads of its own.  Each
// part after the first begins after the first white space from its share
// of the file on, so that no word spans two, and its tallies are joined to
// those before it once their count of values says the parity of its
// positions.
#pragma once

#include "check.h"
#include "files.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

// 64 bytes as masks: bit i for byte i.
struct masks {
    std::uint64_t digit = 0, space = 0, odd = 0;
    std::uint64_t zero_digit = 0; // the '0' bytes: a word they begin has a leading zero
};

// A word of this many digits may be past the 64-bit range.
constexpr int long_word = 19;

// The tail of a block whose last byte is white space: see long_word_in.
constexpr std::uint64_t tail_after_space = std::uint64_t{1} << (long_word - 1);

// What the blocks so far give, carried from one block to the next.
struct scan_carry {
    std::uint64_t prev_digit = 0, prev_odd = 0; // of the byte before, in bit 0
    std::uint64_t parity = 0;                   // of the values ended so far
    std::uint64_t tail = tail_after_space;      // the last long_word bytes' not-digit bits
    bool unusual = false;                       // for the exact reader
    std::int64_t ends = 0;
    std::int64_t odd = 0; // odd values: what a part read on its own needs to be
                          // joined after an odd number of values
    tally t;
};

// Bit i of the result is the parity of bits 0 to i of x, whose bits are two
// apart at least, as a block's ends are: the first step, x ^ x << 1, is then
// x * 3.
inline std::uint64_t prefix_xor(std::uint64_t x)
{
    x *= 3;
    for (int s = 2; s < 64; s *= 2)
        x ^= x << s;
    return x;
}

// Whether the block whose digits are d holds a word of long_word digits or
// more, within it or begun in the block before, whose last long_word
// bytes' not-digit bits are tail; tail becomes this block's.  A word across
// the two is too long when the second's lowest not-digit bit is past the
// highest of tail, which stands long_word - 1 less the digits the first
// ends with.
// long_word_bits is that as bits, none when there is none, for a loop that
// gathers them.  The two halves: a bit at the first of each run of
// long_word digits within the block, and the word across the two.
template <class V>
[[gnu::always_inline]] inline V long_runs(V d)
{
    V a = d & d >> 1;
    a &= a >> 2;
    a &= a >> 4;
    a &= a >> 8;
    return a & a >> 3;
}

inline bool long_across(std::uint64_t d, std::uint64_t &tail)
{
    const std::uint64_t nd = ~d;
    const bool across = (nd & (0 - nd)) > tail;
    tail = nd >> (64 - long_word);
    return across;
}

inline bool long_word_in(std::uint64_t d, std::uint64_t &tail)
{
    const std::uint64_t a = long_runs(d);
    const bool across = long_across(d, tail);
    return a != 0 || across;
}

inline std::uint64_t long_word_bits(std::uint64_t d, std::uint64_t &tail)
{
    return long_runs(d) | std::uint64_t{long_across(d, tail)};
}

// The bits set in x, by the instruction where the kernel has one.
inline int count_bits(std::uint64_t x)
{
    return std::popcount(x);
}

// A block's ends of values: at the white space after a value's last digit.
struct block_ends {
    std::uint64_t all = 0;
    std::uint64_t odd = 0;      // of odd values
    std::uint64_t odd_even = 0; // of odd values at even positions
    std::uint64_t even_odd = 0; // of even values at odd positions
};

// The next 64 bytes: what they say of the file, carried on, and their ends
// of values, which the caller counts.  Inline, so that each path's loop has
// it built with that path's instructions, and its prefix parity too, where
// a path has a faster one.
template <std::uint64_t (*prefix)(std::uint64_t) = prefix_xor>
inline block_ends ends_of(scan_carry &b, const masks &m)
{
    const std::uint64_t d = m.digit;
    const std::uint64_t before_digit = d << 1 | b.prev_digit;
    const std::uint64_t before_odd = (m.odd & d) << 1 | b.prev_odd;
    const std::uint64_t starts = d & ~before_digit;
    const bool other = (~(d | m.space)) != 0 || (starts & m.zero_digit) != 0;
    if (long_word_in(d, b.tail) || other)
        b.unusual = true;
    // A value's position is even when an even number of values ended
    // before it; the last bit of even says so of the next block's first.
    block_ends e;
    e.all = m.space & before_digit;
    const std::uint64_t even = prefix(e.all) ^ (0 - b.parity);
    e.odd = e.all & before_odd;
    e.odd_even = e.odd & even;
    e.even_odd = e.all & ~before_odd & ~even;
    b.parity = even >> 63;
    b.prev_digit = d >> 63;
    b.prev_odd = (m.odd & d) >> 63;
    return e;
}

// The next 64 bytes, their ends counted into the tallies.
template <std::uint64_t (*prefix)(std::uint64_t) = prefix_xor, int (*popcount)(std::uint64_t) = count_bits>
inline void scan_block(scan_carry &b, const masks &m)
{
    const block_ends e = ends_of<prefix>(b, m);
    b.t.miss[1] += popcount(e.odd_even);
    b.t.miss[0] += popcount(e.even_odd);
    b.odd += popcount(e.odd);
    b.ends += popcount(e.all);
}

// What a vector classifier's blocks add up to, the carry's tallies made
// from it once for all of them (add_sums): of the four counts a block's
// ends give, three are enough, as the ends' positions alternate.
struct block_sums {
    std::int64_t all = 0, odd = 0, odd_even = 0;
    std::uint64_t other = 0; // bits of bytes neither digits nor white space, of leading zeros, of words too long
};

// The next 64 bytes, whose digits are d, odd digits odd and '0' bytes zero,
// their other bytes being white space where plain is all ones: the
// carry's bits moved on, the ends counted into s, what only the exact
// reader reads noted there; the words too long too, unless the loop finds
// those within the block (runs_here) or across two (across_here) itself.
// Always inline, so that each path's loop has it built with that path's
// instructions, its prefix parity too: g++ inlines a function built for a
// path's instructions only into one built for them.
#if defined(__GNUC__)
#define PG_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define PG_ALWAYS_INLINE inline
#endif
template <std::uint64_t (*prefix)(std::uint64_t), bool runs_here = true, bool across_here = true>
PG_ALWAYS_INLINE void add_block(scan_carry &c, block_sums &s, std::uint64_t d, std::uint64_t odd, std::uint64_t zero,
                                std::uint64_t plain)
{
    const std::uint64_t before_digit = d << 1 | c.prev_digit;
    // A '0' is a digit: one no digit comes before begins its word.  Neither
    // test is ever true in a file of the fast way: gathered, with no branch.
    s.other |= ~plain | (zero & ~before_digit) |
               (runs_here     ? long_word_bits(d, c.tail)
                : across_here ? std::uint64_t{long_across(d, c.tail)}
                              : 0);
    const std::uint64_t all = ~d & before_digit;
    const std::uint64_t even = prefix(all) ^ (0 - c.parity);
    const std::uint64_t odd_ends = all & (odd << 1 | c.prev_odd);
    s.all += std::popcount(all);
    s.odd += std::popcount(odd_ends);
    s.odd_even += std::popcount(odd_ends & even);
    c.parity = even >> 63;
    c.prev_digit = d >> 63;
    c.prev_odd = odd >> 63;
}

// The sums of the blocks since the last added to the carry's tallies.  The
// ends at odd positions among all so far are half of them, rounded down.
inline void add_sums(scan_carry &c, const block_sums &s)
{
    const std::int64_t ends = c.ends + s.all;
    c.t.miss[1] += s.odd_even;
    c.t.miss[0] += (ends >> 1) - (c.ends >> 1) - (s.odd - s.odd_even);
    c.odd += s.odd;
    c.ends = ends;
    c.unusual = c.unusual || s.other != 0;
}

// A classifier's loop: the n / 64 blocks at p, n a multiple of 64.
using scan_fn = void (*)(scan_carry &b, const unsigned char *p, std::size_t n);

struct classifier {
    const char *name;
    scan_fn scan;
};

// The classifiers this processor runs, the portable one first, the fastest
// last.
std::span<const classifier> classifiers();

// The parts a file of size bytes is read in: one a processor the process
// may run on, up to most_parts, each of 2 MiB at least.
constexpr int most_parts = 4;
int parts_for(std::int64_t size);

// The verdict on the file f, by the classifier scan (the fastest if null),
// in parts (as parts_for says if 0); false, with the reason in err, when
// it cannot be read.
bool read_input(in_file f, verdict &v, int &err, scan_fn scan = nullptr, int parts = 0);
