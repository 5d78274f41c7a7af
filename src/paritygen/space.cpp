#include "space.h"

#include "answer.h"
#include "values.h"
#include "values_loop.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

// a + b, or most where it would pass it.
std::uint64_t sum(std::uint64_t a, std::uint64_t b)
{
    return a > most - b ? most : a + b;
}

std::uint64_t product(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > most / b ? most : a * b;
}

// n rounded up to whole blocks, and the answer file's block beside it.
std::uint64_t on_disk(std::uint64_t n, std::uint64_t block)
{
    const std::uint64_t blocks = n / block + (n % block != 0);
    return product(sum(blocks, 1), block);
}

// Cases counted whole, and how much of a longer one is: 2^28 values take
// 0.2 s on the AVX2 path, 2^24 a hundredth of that.
constexpr std::int64_t counted_whole = std::int64_t{1} << 28;
constexpr std::int64_t counted_first = std::int64_t{1} << 24;

// A value takes 8.89 bytes on average with its space (README.md); a bit
// more, so that the expected size is never below the usual one.
constexpr std::uint64_t expected_value = 9;

std::uint64_t expected(std::int64_t m, std::int64_t line, std::int64_t block)
{
    const auto values = m > 0 ? static_cast<std::uint64_t>(m) : 0;
    return on_disk(sum(product(values, expected_value), static_cast<std::uint64_t>(line)),
                   static_cast<std::uint64_t>(block));
}

// The bytes of the values of positions j ... until - 1 from r, written on
// the fastest path into a buffer that is thrown away.
std::uint64_t count(std::int64_t j, std::int64_t until, rng &r)
{
    static char scratch[1 << 16];
    const put_fn put = paths().back().put;
    const std::int64_t turn = values_fit(sizeof scratch);
    tally t;
    std::uint64_t bytes = 0;
    for (std::int64_t k = j; k < until;) {
        const std::int64_t end = until - k < turn ? until : k + turn;
        bytes += static_cast<std::uint64_t>(put(scratch, scratch + sizeof scratch, k, end, r, t) - scratch);
        k = end;
    }
    return bytes;
}

} // namespace

std::uint64_t input_bytes(std::int64_t m, std::int64_t line, rng r)
{
    return count(0, m, r) + static_cast<std::uint64_t>(line);
}

double estimated_bytes(std::int64_t m, std::int64_t line, rng r, std::int64_t first)
{
    if (m <= first)
        return static_cast<double>(input_bytes(m, line, r));
    const double mean = static_cast<double>(count(0, first, r)) / static_cast<double>(first);
    return mean * static_cast<double>(m) + static_cast<double>(line);
}

std::string cannot_fit(disk &d, std::int64_t m, std::int64_t line, const rng &r)
{
    if (d.unknown)
        return {};
    const auto left = static_cast<std::uint64_t>(d.left);
    if (d.left >= 0 && left / 2 >= expected(m, line, d.block))
        return {};
    const disk_space s = d.ask();
    if (s.free < 0) {
        d.unknown = true;
        return {};
    }
    d.left = s.free;
    d.block = s.block > 0 ? s.block : 1;
    const auto free = static_cast<std::uint64_t>(s.free);
    if (free / 2 >= expected(m, line, d.block))
        return {};
    const auto block = static_cast<std::uint64_t>(d.block);
    if (m <= counted_whole) {
        const std::uint64_t need = on_disk(input_bytes(m, line, r), block);
        if (need <= free)
            return {};
        return "the length " + std::to_string(m) + " cannot fit: its files need " + std::to_string(need) +
               " bytes of the disk, which has " + std::to_string(s.free) + " free";
    }
    const double size = estimated_bytes(m, line, r, counted_first);
    const double blk = static_cast<double>(block);
    const double need = (std::ceil(size / blk) + 1) * blk;
    if (need <= static_cast<double>(free) * 1.001)
        return {};
    char text[48];
    std::snprintf(text, sizeof text, "%.0f", need);
    return "the length " + std::to_string(m) + " cannot fit: its files need about " + text +
           " bytes of the disk (within 0.1 %), which has " + std::to_string(s.free) + " free";
}

void took(disk &d, std::int64_t m, std::int64_t line)
{
    if (d.left < 0)
        return;
    const auto values = m > 0 ? static_cast<std::uint64_t>(m) : 0;
    const std::uint64_t most_taken = on_disk(sum(product(values, longest_value), static_cast<std::uint64_t>(line)),
                                             static_cast<std::uint64_t>(d.block));
    d.left = most_taken >= static_cast<std::uint64_t>(d.left) ? 0 : d.left - static_cast<std::int64_t>(most_taken);
}
