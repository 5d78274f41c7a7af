// Decimal integers from standard input, read the way the operator types them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class got {
    num,   // a number, in v
    end,   // end of input, or only white space before it
    word,  // text that is no number
    range, // a number outside the signed 64-bit range
    error, // the stream could not be read; the system's reason in err
};

struct token {
    got kind = got::end;
    std::int64_t v = 0;
    // errno of the failed read.  0 where the system gave no reason: a C
    // library need not set errno when a stream fails, and a stand-in reason
    // would be a made-up one.
    int err = 0;
    std::string text; // what was found, printable, for messages
};

// Skips white space, then takes an optional sign and the digits after it,
// stopping at the first other character, which the next read meets: "12abc"
// reads 12 and leaves "abc".  Any number of leading zeros is fine: "+007" is
// 7.  A number too large is read to its last digit, so it is
// reported whole, never wrapped.
token read_num(std::FILE *in);
