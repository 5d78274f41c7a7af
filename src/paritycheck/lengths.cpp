#include "lengths.h"

#include <charconv>

namespace {

length_bounds kept;

// The length word of the file f, and where it begins, read again from its
// start: a well-formed file's count of values is its length only where
// the length is positive.
bool length_of(in_file f, std::int64_t &m, std::int64_t &line, std::int64_t &byte)
{
    exact_reader r;
    char buf[4096];
    std::int64_t off = 0;
    while (r.at == exact_reader::stage::length && !r.failed) {
        int err = 0;
        const std::int64_t got = read_in(f, buf, sizeof buf, off, err);
        if (got <= 0)
            return false;
        // Byte by byte, so that the place is the length's, not a value's.
        for (std::int64_t k = 0; k < got && r.at == exact_reader::stage::length && !r.failed; ++k)
            feed(r, buf + k, 1);
        off += got;
    }
    if (r.failed)
        return false;
    m = r.m;
    line = r.word_line;
    byte = r.word_byte;
    return true;
}

} // namespace

bool read_bounds(std::string_view text, length_bounds &b)
{
    const char *p = text.data();
    const char *const end = p + text.size();
    if (p != end && *p == '+')
        ++p;
    auto [mid, ec] = std::from_chars(p, end, b.min);
    if (ec != std::errc{} || mid == end || *mid != '-')
        return false;
    p = mid + 1;
    if (p != end && *p == '+')
        ++p;
    auto [last, ec2] = std::from_chars(p, end, b.max);
    b.set = ec2 == std::errc{} && last == end && b.min <= b.max;
    return b.set;
}

std::string bounds_text(const length_bounds &b)
{
    return std::to_string(b.min) + "-" + std::to_string(b.max);
}

void keep_lengths(const length_bounds &b)
{
    kept = b;
}

void bound_length(in_file f, verdict &v)
{
    if (!kept.set || !v.ok || (v.values > 0 && v.values >= kept.min && v.values <= kept.max))
        return;
    std::int64_t m = v.values;
    std::int64_t line = 1;
    std::int64_t byte = 1;
    if (!length_of(f, m, line, byte) || (m >= kept.min && m <= kept.max))
        return;
    v = {};
    v.what = "the length " + std::to_string(m) + " is outside " + bounds_text(kept);
    v.line = line;
    v.byte = byte;
}
