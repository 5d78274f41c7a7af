#include "reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What the reader makes of some input, read to its first stop.
std::string read_all(const std::string &input)
{
    std::FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f);
    std::rewind(f);
    std::string seen;
    for (;;) {
        token t = read_num(f);
        if (!seen.empty())
            seen += ' ';
        if (t.kind == got::num) {
            seen += std::to_string(t.v);
            continue;
        }
        seen += t.kind == got::end ? "end" : t.kind == got::word ? "word" : t.kind == got::range ? "range" : "error";
        if (!t.text.empty())
            seen += "(" + t.text + ")";
        break;
    }
    std::fclose(f);
    return seen;
}

struct reading {
    const char *input;
    const char *seen;
};

class Reader : public testing::TestWithParam<reading> {};

TEST_P(Reader, ReadsNumbersUntilItMustStop)
{
    EXPECT_EQ(read_all(GetParam().input), GetParam().seen) << "input: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reader,
    testing::Values(reading{"", "end"}, reading{" \t\r\n\v\f ", "end"}, reading{"2\n5\n1\n", "2 5 1 end"},
                    reading{"2 5 1", "2 5 1 end"}, reading{"\r\n3\r\n", "3 end"}, reading{"+007 -4 -0", "7 -4 0 end"},
                    reading{"000000000000000000000000000042", "42 end"},
                    // a number ends at the first other character, which the next read meets
                    reading{"12abc", "12 word(abc)"}, reading{"5-3", "5 -3 end"}, reading{"abc 5", "word(abc)"},
                    reading{"- 5", "word(-)"}, reading{"+", "word(+)"}, reading{"1.5", "1 word(.5)"},
                    reading{"0x10", "0 word(x10)"},
                    reading{"9223372036854775807 -9223372036854775808", "9223372036854775807 -9223372036854775808 end"},
                    reading{"9223372036854775808", "range(9223372036854775808)"},
                    reading{"-9223372036854775809", "range(-9223372036854775809)"},
                    reading{"99999999999999999999999 1", "range(99999999999999999999999)"},
                    // messages stay one printable line, however long or odd the input
                    reading{"\x01\x7f\xff", "word(\\x01\\x7f\\xff)"},
                    reading{"abcdefghijklmnopqrstuvwxyzabcdefghijklmnop",
                            "word(abcdefghijklmnopqrstuvwxyzabcdef...)"}));

} // namespace
