#include "scan.h"

#include "cpu.h"
#include "kernels.h"
#include "scan_avx2.h"
#include "scan_avx512.h"
#include "scan_neon.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// The size of a read: the same as a plain copy's, which it is measured
// against.
constexpr std::size_t piece = 1 << 16;

// A thread costs some tens of microseconds to start and join; a part of
// 2 MiB takes half a millisecond or more to read and scan, many times that.
constexpr std::int64_t part_bytes = std::int64_t{2} << 20;

// A block byte by byte: the plain classifier, for a block holding white
// space other than ' ', a leading zero or a byte that is neither.
masks classify_bytes(const unsigned char *p)
{
    masks m;
    for (int i = 0; i < 64; ++i) {
        const unsigned c = p[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        m.digit |= c - '0' < 10 ? bit : 0;
        m.space |= c == ' ' || c - '\t' < 5 ? bit : 0;
        m.odd |= (c & 1) != 0 ? bit : 0;
        m.zero_digit |= c == '0' ? bit : 0;
    }
    return m;
}

// The portable classifier: eight bytes a 64-bit word, each byte's class
// found in its top bit by adding to the byte, and a block of words of
// digits and ' ' alone, as nearly every block of a case is, read from
// what the words say; any other block byte by byte.
constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t tops = 0x8080808080808080;

// Byte k of the word is p[k], on any byte order.
inline std::uint64_t load_le(const unsigned char *p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if constexpr (std::endian::native == std::endian::big) {
        x = (x & 0x00000000ffffffff) << 32 | x >> 32;
        x = (x & 0x0000ffff0000ffff) << 16 | (x >> 16 & 0x0000ffff0000ffff);
        x = (x & 0x00ff00ff00ff00ff) << 8 | (x >> 8 & 0x00ff00ff00ff00ff);
    }
    return x;
}

// The 8 x 8 bits of x turned over: bit k of byte c becomes bit c of byte
// k, by swapping bits a row and a column apart, then pairs, then fours.
inline std::uint64_t transpose(std::uint64_t x)
{
    std::uint64_t t = (x ^ x >> 7) & 0x00aa00aa00aa00aa;
    x ^= t ^ t << 7;
    t = (x ^ x >> 14) & 0x0000cccc0000cccc;
    x ^= t ^ t << 14;
    t = (x ^ x >> 28) & 0x00000000f0f0f0f0;
    x ^= t ^ t << 28;
    return x;
}

// Word w of the block at p, whose byte before is before (for the first
// word, made from the carry): what it says added to bad, zero and q.
// x + 0x46 sets a byte's top bit from ':' to 0xb9, and (x ^ 0x70) + 0x2f
// for every byte below or above those but ' ' and the digits; neither
// carries out of those, so that the lowest byte of a word that is neither
// is found as if it were alone.  A '0' after a ' ' is the one pair
// of those for which x ^ (before + 0x10) is 0, which adding 0x7f leaves
// without its top bit.  And x + 0x46 has the digit bit in bit 4 and the
// odd bit in bit 0 (' ' becomes 0x66, a digit 0x76 and up): q takes those
// two bits of four words, the word taken last in bits 0 and 4 of each
// byte, the first in bits 3 and 7.
inline void add_word(const unsigned char *p, std::ptrdiff_t w, std::uint64_t first_before, std::uint64_t &bad,
                     std::uint64_t &zero, std::uint64_t &q)
{
    const std::uint64_t x = load_le(p + 8 * w);
    const std::uint64_t before = w == 0 ? x << 8 | first_before : load_le(p + 8 * w - 1);
    const std::uint64_t r = x + 0x46 * ones;
    zero &= (x ^ (before + 0x10 * ones)) + 0x7f * ones;
    bad |= r | ((x ^ 0x70 * ones) + 0x2f * ones);
    q = q * 2 + (r & 0x11 * ones);
}

// ends_of for a block of plain words, whose bytes not digits are ' ', an
// even byte.  Only the three ends that are counted: the fourth follows.
inline block_ends plain_ends(scan_carry &b, std::uint64_t nd, std::uint64_t odd)
{
    const std::uint64_t d = ~nd;
    if (long_word_in(d, b.tail))
        b.unusual = true;
    block_ends e;
    e.all = nd & (d << 1 | b.prev_digit);
    const std::uint64_t even = prefix_xor(e.all) ^ (0 - b.parity);
    e.odd = nd & (odd << 1 | b.prev_odd);
    e.odd_even = e.odd & even;
    b.parity = even >> 63;
    b.prev_digit = d >> 63;
    b.prev_odd = odd >> 63;
    return e;
}

// The block's words tested all at once, last to first, their bits taken
// four words to a word, and each of those turned over: byte c of the
// first four's then holds the odd bytes of word c, byte 4 + c its digits,
// and the last four's the same of words 4 to 7.  They are turned over
// before the test, and the odd bytes given to the byte-by-byte way too, so
// that g++ keeps that work beside the words' and does not spill their
// sums past the test: x + 0x46 keeps every byte's low bit but where a
// byte of 0xb9 or more carries into the next, and such a byte sends the
// file to the exact reader anyway.  The byte before the block, as ' ' or
// '0', comes from the carry: a '0' after other white space is a leading
// zero as well.
PG_ALWAYS_INLINE block_ends next_block(scan_carry &c, const unsigned char *p)
{
    std::uint64_t bad = 0;
    std::uint64_t zero = ~std::uint64_t{0};
    std::uint64_t q1 = 0;
    std::uint64_t q2 = 0;
    const std::uint64_t first_before = ' ' | c.prev_digit << 4;
    for (std::ptrdiff_t w = 7; w >= 4; --w)
        add_word(p, w, first_before, bad, zero, q2);
    for (std::ptrdiff_t w = 3; w >= 0; --w)
        add_word(p, w, first_before, bad, zero, q1);
    const std::uint64_t t1 = transpose(q1);
    const std::uint64_t t2 = transpose(q2);
    const std::uint64_t odd = (t1 & 0xffffffff) | t2 << 32;
    if (((bad | ~zero) & tops) != 0) {
        masks m = classify_bytes(p);
        m.odd = odd;
        return ends_of(c, m);
    }
    return plain_ends(c, ~(t1 >> 32 | (t2 & 0xffffffff00000000)), odd);
}

// The ends of the blocks of a scan: add_blocks<k> adds those of the k
// blocks at p to the sums, and counts_of says what the sums count, once for
// 63 blocks at most.
struct counts {
    std::int64_t all = 0, odd = 0, odd_even = 0;
};

#if defined(__POPCNT__) || defined(__aarch64__) || defined(_M_ARM64)
using sums = counts;

template <int k>
inline void add_blocks(scan_carry &c, const unsigned char *p, sums &s)
{
    for (std::ptrdiff_t i = 0; i < k; ++i) {
        const block_ends e = next_block(c, p + 64 * i);
        s.all += std::popcount(e.all);
        s.odd += std::popcount(e.odd);
        s.odd_even += std::popcount(e.odd_even);
    }
}

inline counts counts_of(const sums &s)
{
    return s;
}
#else
// Where the processor's baseline has no instruction for a bit count, as
// x86-64's has not, the ends are counted in fields of two bits: two ends
// are two bytes apart at least, so that a field holds one at most, and
// three blocks' counts fit in it.  Those are added up in bytes, at most 4 a
// block.
inline std::uint64_t pairs(std::uint64_t x)
{
    return x - (x >> 1 & 0x5555555555555555);
}

// The counts of fields of two bits added up in bytes.
inline std::uint64_t byte_sums(std::uint64_t x)
{
    x = (x & 0x3333333333333333) + (x >> 2 & 0x3333333333333333);
    return (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
}

// The sum of the bytes of x, each at most 255.
inline std::int64_t sum_bytes(std::uint64_t x)
{
    x = (x & 0x00ff00ff00ff00ff) + (x >> 8 & 0x00ff00ff00ff00ff);
    return static_cast<std::int64_t>(x * 0x0001000100010001 >> 48);
}

struct sums {
    std::uint64_t all = 0, odd = 0, odd_even = 0;
};

template <int k>
inline void add_blocks(scan_carry &c, const unsigned char *p, sums &s)
{
    sums f;
    for (std::ptrdiff_t i = 0; i < k; ++i) {
        const block_ends e = next_block(c, p + 64 * i);
        f.all += pairs(e.all);
        f.odd += pairs(e.odd);
        f.odd_even += pairs(e.odd_even);
    }
    s.all += byte_sums(f.all);
    s.odd += byte_sums(f.odd);
    s.odd_even += byte_sums(f.odd_even);
}

inline counts counts_of(const sums &s)
{
    return {sum_bytes(s.all), sum_bytes(s.odd), sum_bytes(s.odd_even)};
}
#endif

void scan_portable(scan_carry &b, const unsigned char *p, std::size_t n)
{
    // The carry in a local: the bytes are read as unsigned char, which may
    // alias it, so that otherwise each block would store and load it again.
    scan_carry c = b;
    const unsigned char *const end = p + n;
    while (p != end) {
        const std::size_t blocks = std::min(static_cast<std::size_t>(end - p) / 64, std::size_t{63});
        sums s;
        for (std::size_t i = 0; i + 3 <= blocks; i += 3, p += std::ptrdiff_t{3} * 64)
            add_blocks<3>(c, p, s);
        for (std::size_t i = blocks / 3 * 3; i < blocks; ++i, p += 64)
            add_blocks<1>(c, p, s);
        const counts k = counts_of(s);
        // The ends at odd positions among all so far are half of them,
        // rounded down.
        const std::int64_t ends = c.ends + k.all;
        c.t.miss[1] += k.odd_even;
        c.t.miss[0] += (ends >> 1) - (c.ends >> 1) - (k.odd - k.odd_even);
        c.odd += k.odd;
        c.ends = ends;
    }
    b = c;
}

// Every classifier of this build.
const kernel<classifier> kernels[] = {
    {{"portable", scan_portable}, 0},
#ifdef PARITYGEN_X86_KERNELS
    {{"avx2", scan_blocks_avx2}, scan_avx2_needs},
    {{"avx512", scan_blocks_avx512}, scan_avx512_needs},
#endif
#ifdef PARITYGEN_ARM_KERNELS
    {{"neon", scan_blocks_neon}, scan_neon_needs},
#endif
};

struct start {
    std::int64_t m = 0;  // the length
    std::int64_t at = 0; // the byte after the white space that ends it
    bool usual = false;  // read as a plain length
};

// The length, by the exact reader, from the file's first piece.
start length_of(const unsigned char *p, std::size_t n)
{
    exact_reader r;
    start s;
    for (std::size_t i = 0; i < n && r.at == exact_reader::stage::length; ++i)
        if (!feed(r, reinterpret_cast<const char *>(p + i), 1))
            return s;
    s.usual = r.at != exact_reader::stage::length && !r.in_word;
    s.m = r.m;
    s.at = r.pos;
    return s;
}

bool read_exact(in_file f, verdict &v, int &err, unsigned char *buf)
{
    exact_reader r;
    std::int64_t off = 0;
    char *p = reinterpret_cast<char *>(buf);
    for (;;) {
        const std::int64_t got = read_in(f, p, piece, off, err);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!feed(r, p, static_cast<std::size_t>(got)) || at_end(f, off, got, piece))
            break;
        off += got;
    }
    v = finish(r);
    return true;
}

// A part of a file: the bytes from one offset to another, or to the end
// (the whole file, when it is read in one part), scanned with reads of its
// own.  Each read lands just after the bytes of a block the last one left
// unfinished, so that reads stay whole pieces.
struct part {
    unsigned char *buf = nullptr;                                 // 64 + piece + 64 bytes, from kept_buffer
    std::size_t have = 0;                                         // bytes of the part at data(), already read
    std::int64_t off = 0;                                         // of the next read
    std::int64_t to = -1;                                         // where the part ends; -1 at the end of the file
    std::int64_t most = std::numeric_limits<std::int64_t>::max(); // values the file may hold
    bool ended = false;                                           // the end of the file has been read
    scan_carry b;
    bool read = true; // false after a failed read, the reason in err
    int err = 0;

    unsigned char *data() const { return buf + 64; }
    std::int64_t begin() const { return off - static_cast<std::int64_t>(have); }
};

// The calling thread's buffer for a file's part which, made at the first
// file that needs it and kept: a folder of 100,000 small files would
// otherwise ask for and give back 64 KiB a file.  Left unset, as
// make_unique_for_overwrite leaves it; libc++ 14 lacks that.
unsigned char *kept_buffer(int which)
{
    thread_local std::unique_ptr<unsigned char[]> kept[most_parts];
    std::unique_ptr<unsigned char[]> &b = kept[which];
    if (!b)
        b.reset(new unsigned char[64 + piece + 64]);
    return b.get();
}

void scan_part(part &p, in_file f, scan_fn scan)
{
    unsigned char *const data = p.data();
    std::size_t tail = 0; // the bytes of an unfinished block, before data
    for (;;) {
        const std::size_t whole = (tail + p.have) / 64 * 64;
        scan(p.b, data - tail, whole);
        // A part with more values than the file may hold has a verdict
        // that the rest of it cannot change: the exact reader finds it.
        p.b.unusual = p.b.unusual || p.b.ends > p.most;
        if (p.b.unusual)
            return;
        tail = tail + p.have - whole;
        std::memmove(data - tail, data + p.have - tail, tail);
        if (p.off == p.to || p.ended)
            break;
        const std::size_t n = p.to < 0 ? piece : static_cast<std::size_t>(std::min<std::int64_t>(piece, p.to - p.off));
        const std::int64_t got = read_in(f, reinterpret_cast<char *>(data), n, p.off, p.err);
        if (got < 0) {
            p.read = false;
            return;
        }
        // A part that stops short of its end was cut while it was read.
        if (got == 0) {
            p.b.unusual = p.to >= 0;
            break;
        }
        p.ended = at_end(f, p.off, got, n);
        p.off += got;
        p.have = static_cast<std::size_t>(got);
    }
    // White space after the last bytes ends their word.
    std::memset(data, ' ', 64 - tail);
    scan(p.b, data - tail, 64);
}

// A part after the first, from the first white space at or after at;
// unusual if a piece from there holds none (its word would be far too
// long), or if the file has shrunk.
void begin_part(part &p, in_file f, std::int64_t at)
{
    unsigned char *const data = p.data();
    const std::int64_t got = read_in(f, reinterpret_cast<char *>(data), piece, at, p.err);
    if (got < 0) {
        p.read = false;
        return;
    }
    unsigned char *const end = data + got;
    const unsigned char *space = std::find_if(data, end, [](unsigned char c) { return is_space(c); });
    if (space == end) {
        p.b.unusual = true;
        return;
    }
    p.have = static_cast<std::size_t>(end - space - 1);
    std::memmove(data, space + 1, p.have);
    p.ended = at_end(f, at, got, piece);
    p.off = at + got;
}

// The part ends where the next begins: the bytes of its first read from
// there on are the next one's.
void end_at(part &p, std::int64_t to)
{
    p.to = to;
    if (p.off > to) {
        p.have -= static_cast<std::size_t>(p.off - to);
        p.off = to;
    }
}

// The tallies of a part added to those of the parts before it: after an
// odd number of values, its positions are the other parity than its own
// count gives, and each of its tallies is its complement among the values
// of that parity.
scan_carry joined(const scan_carry &a, const scan_carry &b)
{
    scan_carry j = a;
    j.unusual = a.unusual || b.unusual;
    j.ends = a.ends + b.ends;
    j.odd = a.odd + b.odd;
    j.parity = a.parity ^ b.parity;
    if (a.parity == 0) {
        j.t.miss[0] += b.t.miss[0];
        j.t.miss[1] += b.t.miss[1];
    } else {
        j.t.miss[0] += b.ends - b.odd - b.t.miss[0];
        j.t.miss[1] += b.odd - b.t.miss[1];
    }
    return j;
}

// The parts at once, each after the first in a thread of its own; those no
// thread can be started for in the calling thread after the first.
void scan_at_once(part *parts, int n, in_file f, scan_fn scan)
{
    std::thread threads[most_parts];
    int started = 1;
    try {
        for (; started < n; ++started)
            threads[started] = std::thread(scan_part, std::ref(parts[started]), f, scan);
    } catch (const std::system_error &) {
    }
    scan_part(parts[0], f, scan);
    for (int i = started; i < n; ++i)
        scan_part(parts[i], f, scan);
    for (int i = 1; i < started; ++i)
        threads[i].join();
}

} // namespace

std::span<const classifier> classifiers()
{
    static const runnable all(kernels);
    return all.rows();
}

int parts_for(std::int64_t size)
{
    static const int allowed = std::min(cpu_allowed(), most_parts);
    return static_cast<int>(std::clamp<std::int64_t>(size / part_bytes, 1, allowed));
}

namespace {

// The first part takes the bytes of the first read after the length.
void begin_first(part &first, in_file f, const start &s, std::int64_t got)
{
    first.have = static_cast<std::size_t>(got - s.at);
    first.off = got;
    first.ended = at_end(f, 0, got, piece);
    std::memmove(first.data(), first.data() + s.at, first.have);
}

// What the parts of a file gave.
enum class parts_read { joined, exact, failed };

// A file in n parts, the first of them first, as it stands after the first
// read of got bytes: the others begun at their shares of the file, all read
// at once, and their tallies joined in b; exact when a part's first piece
// holds what only the exact reader reads, failed, with the reason in err,
// when a read fails.
parts_read read_parts(const part &first, int n, in_file f, const start &s, std::int64_t got, scan_fn scan,
                      scan_carry &b, int &err)
{
    part each[most_parts];
    each[0] = first;
    for (int i = 1; i < n; ++i) {
        part &p = each[i];
        p.buf = kept_buffer(i);
        p.most = first.most;
        begin_part(p, f, s.at + (f.size - s.at) / n * i);
        if (!p.read) {
            err = p.err;
            return parts_read::failed;
        }
        if (p.b.unusual)
            return parts_read::exact;
    }
    begin_first(each[0], f, s, got);
    for (int i = 0; i + 1 < n; ++i)
        end_at(each[i], each[i + 1].begin());
    scan_at_once(each, n, f, scan);
    b = each[0].b;
    for (int i = 0; i < n; ++i) {
        if (!each[i].read) {
            err = each[i].err;
            return parts_read::failed;
        }
        if (i > 0)
            b = joined(b, each[i].b);
    }
    return parts_read::joined;
}

} // namespace

bool read_input(in_file f, verdict &v, int &err, scan_fn scan, int parts)
{
    if (scan == nullptr)
        scan = classifiers().back().scan;
    part first;
    first.buf = kept_buffer(0);
    unsigned char *const data = first.data();
    const std::int64_t got = read_in(f, reinterpret_cast<char *>(data), piece, 0, err);
    if (got < 0)
        return false;
    // A file opened with its size unknown that fills the first read is
    // asked what it is, and how long, before it is read in parts.
    if (f.size < 0 && got == piece && !plain_file(f)) {
        err = 0;
        return false;
    }
    const start s = length_of(data, static_cast<std::size_t>(got));
    if (!s.usual)
        return read_exact(f, v, err, data);
    const int n = f.size <= s.at ? 1 : std::clamp(parts == 0 ? parts_for(f.size) : parts, 1, most_parts);
    const std::int64_t m = s.m > 0 ? s.m : 0;
    first.most = m;
    scan_carry b;
    if (n == 1) {
        begin_first(first, f, s, got);
        scan_part(first, f, scan);
        if (!first.read) {
            err = first.err;
            return false;
        }
        b = first.b;
    } else {
        switch (read_parts(first, n, f, s, got, scan, b, err)) {
        case parts_read::failed:
            return false;
        case parts_read::exact:
            return read_exact(f, v, err, data);
        case parts_read::joined:
            break;
        }
    }
    // The fast way is sure only of files it read to the end without
    // meeting anything unusual, holding as many values as the length says.
    if (b.unusual || b.ends != m)
        return read_exact(f, v, err, data);
    v = {true, m, answer(b.t), {}, 0, 0, false, 0, b.t};
    return true;
}
