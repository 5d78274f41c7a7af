// The one shape of both programs' failure messages: a step that failed, on
// what, and the system's reason if it gave one.
#pragma once

#include <cstring>
#include <string>

inline std::string cannot(const char *what, const std::string &name, int err)
{
    std::string s = std::string("cannot ") + what + " " + name;
    if (err != 0)
        s += std::string(": ") + std::strerror(err);
    return s;
}
