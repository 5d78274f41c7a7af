// The names of a case's files, .N.in and .N.out, with N written as the
// generator writes case numbers: as %d writes them, no plus sign, no leading
// zero, no -0.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

// The case number of name if it is .N followed by suffix.  Asked of every
// name of a folder, so it makes no string of its own.
inline bool case_number(std::string_view name, std::string_view suffix, std::int64_t &n)
{
    if (name.size() <= 1 + suffix.size() || name[0] != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view digits = name.substr(1, name.size() - 1 - suffix.size());
    const std::string_view mag = digits.substr(digits[0] == '-' ? 1 : 0);
    // A leading zero is only the number 0 itself, never -0.
    if (!mag.empty() && mag[0] == '0' && digits != "0")
        return false;
    // Most numbers are a few digits, summed at once; a long one is left to
    // from_chars, which knows where int64_t ends.
    if (mag.size() == digits.size() && !digits.empty() && digits.size() < 19) {
        std::int64_t v = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        n = v;
        return true;
    }
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc{} && end == digits.data() + digits.size();
}
