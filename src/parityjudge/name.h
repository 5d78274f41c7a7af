// A name as the lines show it: its bytes below 0x20, 0x7f and the bytes
// that are not valid UTF-8 as \xNN, so that no name can forge a line;
// anything else as it is, unquoted.
#pragma once

#include <cstdio>
#include <string>

inline std::string shown_name(const std::string &s)
{
    std::string r;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The length of a well-formed UTF-8 sequence starting here, 0 if none.
        std::size_t n = c < 0x80                 ? 1
                        : c >= 0xc2 && c <= 0xdf ? 2
                        : c >= 0xe0 && c <= 0xef ? 3
                        : c >= 0xf0 && c <= 0xf4 ? 4
                                                 : 0;
        for (std::size_t k = 1; k < n; ++k) {
            const auto d = static_cast<unsigned char>(k < s.size() - i ? s[i + k] : 0);
            // The second byte's range rules out overlong forms, surrogates
            // and values past U+10FFFF.
            const unsigned lo = k > 1 ? 0x80 : c == 0xe0 ? 0xa0 : c == 0xf0 ? 0x90 : 0x80;
            const unsigned hi = k > 1 ? 0xbf : c == 0xed ? 0x9f : c == 0xf4 ? 0x8f : 0xbf;
            if (d < lo || d > hi)
                n = 0;
        }
        if (n == 0 || c < 0x20 || c == 0x7f) {
            char e[8];
            std::snprintf(e, sizeof e, "\\x%02x", c);
            r += e;
            ++i;
        } else {
            r.append(s, i, n);
            i += n;
        }
    }
    return r;
}
