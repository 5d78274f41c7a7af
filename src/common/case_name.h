// The names of a case's files, .N.in and .N.out, with N written as the
// generator writes case numbers: as %d writes them, no plus sign, no leading
// zero, no -0.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// The case number of name if it is .N followed by suffix.
inline bool case_number(std::string_view name, std::string_view suffix, std::int64_t &n)
{
    if (name.size() <= 1 + suffix.size() || name[0] != '.' || name.substr(name.size() - suffix.size()) != suffix)
        return false;
    const std::string_view digits = name.substr(1, name.size() - 1 - suffix.size());
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc{} && end == digits.data() + digits.size() && std::to_string(n) == digits;
}
