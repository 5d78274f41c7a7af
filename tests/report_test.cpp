// The one way every program shows a word in a message.
#include "report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct shown_case {
    std::string bytes; // all of them, or the first and last 16 joined
    std::int64_t count;
    std::string want;
};

class Quoted : public testing::TestWithParam<shown_case> {};

TEST_P(Quoted, ShowsAWordWholeOrByItsEnds)
{
    const shown_case &c = GetParam();
    EXPECT_EQ(quoted(shown_word(c.bytes, c.count), c.count), c.want);
}

INSTANTIATE_TEST_SUITE_P(Words, Quoted,
                         testing::Values(shown_case{"abc", 3, "'abc'"}, shown_case{"3 4", 3, "'3 4'"},
                                         shown_case{std::string("a\0\xff\x7f\t", 5), 5, "'a\\x00\\xff\\x7f\\x09'"},
                                         // 32 characters are shown whole, 33 by their ends.
                                         shown_case{"0123456789abcdefghijklmnopqrstuv", 32,
                                                    "'0123456789abcdefghijklmnopqrstuv'"},
                                         shown_case{"0123456789abcdefghijklmnopqrstuv", 33,
                                                    "'0123456789abcdef...ghijklmnopqrstuv' (33 characters)"}));

TEST(Show, TellsAUnitOfUtf16FromAByte)
{
    std::string s;
    show(s, 0xe9, true);
    show(s, 0xe9);
    show(s, 0x10041, true); // a byte left without its other half
    EXPECT_EQ(s, "\\u00e9\\xe9\\x41");
}

} // namespace
