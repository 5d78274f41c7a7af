// The words that ask a program for its usage: --help everywhere, and on
// Windows /? too, which is where its users look.
#pragma once

#include <string_view>

inline bool asks_for_help(std::string_view word)
{
#ifdef _WIN32
    if (word == "/?")
        return true;
#endif
    return word == "--help";
}
