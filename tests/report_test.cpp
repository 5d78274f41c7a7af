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

struct shown_row {
    std::string name, shown;
};

class Names : public testing::TestWithParam<shown_row> {};

// A name is shown as it is where it can forge nothing, its control bytes
// and the bytes that are not UTF-8 as \xNN.
TEST_P(Names, ShownNeverObeyed)
{
    EXPECT_EQ(shown_name(GetParam().name), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    testing::Values(shown_row{".10.in", ".10.in"}, shown_row{"my tests/.10.in", "my tests/.10.in"},
                    shown_row{"C:\\t5\\.11.in", "C:\\t5\\.11.in"}, shown_row{"a\nb\r\t", "a\\x0ab\\x0d\\x09"},
                    shown_row{"\x1b[2J\x7f", "\\x1b[2J\\x7f"},
                    // UTF-8 text as it is; Latin-1, a lone or cut sequence, an
                    // overlong form, a surrogate, a C1 control, past U+10FFFF
                    shown_row{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
                    shown_row{"caf\xe9", "caf\\xe9"}, shown_row{"\xc3", "\\xc3"}, shown_row{"\xe2\x82", "\\xe2\\x82"},
                    shown_row{"\xc0\xaf", "\\xc0\\xaf"}, shown_row{"\xed\xa0\x80", "\\xed\\xa0\\x80"},
                    shown_row{"\xc2\x9b", "\\xc2\\x9b"}, shown_row{"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
                    shown_row{std::string("a\0b", 3), "a\\x00b"}));

TEST(Cannot, ShowsTheNameAsNamesAreShown)
{
    EXPECT_EQ(cannot("read", "a\nb", 0), "cannot read a\\x0ab");
    EXPECT_EQ(busy_folder("."), "another run is writing in this folder");
    EXPECT_EQ(busy_folder("x\ny"), "another run is writing in x\\x0ay");
}

} // namespace
