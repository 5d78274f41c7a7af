/*
 * Reads an input file to its verdict by a quick path, with an exact one behind it. The exact
 * reader takes the length from the first piece; what follows goes through a block classifier, 64
 * bytes at a time, that tallies as it goes. Whatever is out of the ordinary drops that tally and
 * rereads the file from offset 0 with the exact reader, so the quick path gives a verdict on plain
 * input alone.
 */
#include "scan.h"

#include <bit>
#include <cstring>
#include <memory>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PG_SCAN_AVX2
void blocks_avx2(blocks &b, const unsigned char *p, std::size_t n);
#endif

namespace {

// The size of a read: the same as a plain copy's, which it is measured
// against.
constexpr std::size_t piece = 1 << 16;

// Bit i of each mask stands for p[i]. The subtractions are unsigned, so one compare tests both
// ends of a range: '/' - '0' wraps to a huge value and is no digit.
masks classify_portable(const unsigned char *p)
{
    masks m;
    for (int i = 0; i < 64; ++i) {
        const unsigned c = p[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        m.digit |= c - '0' < 10 ? bit : 0;
        m.space |= c == ' ' || c - '\t' < 5 ? bit : 0;
        m.odd |= (c & 1) != 0 ? bit : 0;
        m.zero |= c == '0' ? bit : 0;
    }
    return m;
}

// n must be a multiple of 64, or the last block is read past its end.
void blocks_portable(blocks &b, const unsigned char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 64)
        step(b, classify_portable(p + i));
}

struct start {
    std::int64_t m = 0;  // the length
    std::int64_t at = 0; // the byte after the white space that ends it
    bool usual = false;  // read as a plain length
};

// The length, by the exact reader, from the file's first piece.
start length_of(const char *p, std::size_t n)
{
    reader r;
    start s;
    for (std::size_t i = 0; i < n && r.at == reader::part::length; ++i)
        if (!feed(r, p + i, 1))
            return s;
    // Stays false when the piece ends before the length does.
    s.usual = r.at != reader::part::length && !r.in_word;
    s.m = r.m;
    s.at = r.pos;
    return s;
}

bool read_exact(in_file f, verdict &v, int &err, char *buf)
{
    reader r;
    std::int64_t off = 0;
    for (;;) {
        const std::int64_t got = read_in(f, buf, piece, off, err);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        off += got;
        if (!feed(r, buf, static_cast<std::size_t>(got)))
            break;
    }
    v = finish(r);
    return true;
}

} // namespace

int classifiers()
{
#ifdef PG_SCAN_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 ? 2 : 1;
#else
    return 1;
#endif
}

// k must be below classifiers(): 1 is handed out without asking whether the processor has AVX2.
blocks_fn classifier(int k, const char **name)
{
#ifdef PG_SCAN_AVX2
    if (k == 1) {
        *name = "avx2";
        return blocks_avx2;
    }
#endif
    *name = "portable";
    return blocks_portable;
}

bool read_input(in_file f, verdict &v, int &err, int k)
{
    const char *name;
    const blocks_fn scan = classifier(k < 0 ? classifiers() - 1 : k, &name);
    const auto buf = std::make_unique<char[]>(piece + 64);
    auto *u = reinterpret_cast<unsigned char *>(buf.get());
    std::int64_t got = read_in(f, buf.get(), piece, 0, err);
    if (got < 0)
        return false;
    const start s = length_of(buf.get(), static_cast<std::size_t>(got));
    if (!s.usual)
        return read_exact(f, v, err, buf.get());
    blocks b;
    std::int64_t off = got;
    std::size_t have = static_cast<std::size_t>(got - s.at);
    std::memmove(buf.get(), buf.get() + s.at, have);
    for (;;) {
        // Whole blocks are scanned and the rest moves to the front, where the next read continues
        // it: of 100 bytes, 64 are scanned and 36 kept.
        const std::size_t i = have / 64 * 64;
        scan(b, u, i);
        have -= i;
        std::memmove(buf.get(), buf.get() + i, have);
        if (b.unusual)
            return read_exact(f, v, err, buf.get());
        if (got == 0)
            break;
        got = read_in(f, buf.get() + have, piece - have, off, err);
        if (got < 0)
            return false;
        off += got;
        have += static_cast<std::size_t>(got);
        if (got == 0) {
            // The end: white space after the last bytes ends their word.
            std::memset(buf.get() + have, ' ', 64 - have);
            // One more turn scans this padded block, then got == 0 ends the loop.
            have = 64;
        }
    }
    // A negative length counts as 0, so any ends found then lead to the exact reader.
    const std::int64_t m = s.m > 0 ? s.m : 0;
    if (b.unusual || b.ends != m)
        return read_exact(f, v, err, buf.get());
    v = {true, m, answer(b.t), {}, 0, 0};
    return true;
}
