#include "space.h"

std::string cannot_fit(std::int64_t m, std::int64_t line, std::int64_t (*free)())
{
    if (m <= 0)
        return {};
    // 2 m is below 2^64 for every m below 2^63, so the unsigned sum holds
    // it; the line's few bytes are compared by subtraction, without a sum
    // that could pass 2^64.
    const std::uint64_t values = 2 * static_cast<std::uint64_t>(m);
    const auto small = static_cast<std::uint64_t>(1) << 20;
    const auto rest = static_cast<std::uint64_t>(line);
    if (values <= small && rest <= small - values)
        return {};
    const std::int64_t have = free();
    if (have < 0)
        return {};
    const auto room = static_cast<std::uint64_t>(have);
    if (values <= room && rest <= room - values)
        return {};
    return "the length " + std::to_string(m) + " cannot fit: its values alone need at least " + std::to_string(values) +
           " bytes and the disk has " + std::to_string(have) + " free";
}
