#include "input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What the reader makes of some input, read to its first stop.
std::string read_from(std::FILE *f)
{
    input in{f};
    std::string seen;
    for (;;) {
        token t = read_num(in);
        if (!seen.empty())
            seen += ' ';
        if (t.kind == got::num) {
            seen += std::to_string(t.v);
            continue;
        }
        static const char *const kinds[] = {"num", "end", "word", "malformed", "range", "wide", "error"};
        seen += kinds[static_cast<int>(t.kind)];
        if (!t.text.empty())
            seen += "(" + t.text + ")";
        break;
    }
    return seen;
}

std::string read_all(const std::string &input)
{
    std::FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f);
    std::rewind(f);
    std::string seen = read_from(f);
    std::fclose(f);
    return seen;
}

// Text as UTF-16 with its mark, the way Windows tools save it.
std::string le(const std::u16string &text)
{
    std::string s = "\xff\xfe";
    for (char16_t u : text)
        s += {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
    return s;
}

std::string be(const std::u16string &text)
{
    std::string s = "\xfe\xff";
    for (char16_t u : text)
        s += {static_cast<char>(u >> 8), static_cast<char>(u & 0xff)};
    return s;
}

const std::string bom = "\xef\xbb\xbf";

std::string repeat(const std::string &s, int n)
{
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

struct reading {
    std::string input;
    std::string seen;
    friend std::ostream &operator<<(std::ostream &os, const reading &r)
    {
        return os << testing::PrintToString(r.input);
    }
};

class Reader : public testing::TestWithParam<reading> {};

TEST_P(Reader, ReadsNumbersUntilItMustStop)
{
    EXPECT_EQ(read_all(GetParam().input), GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reader,
    testing::Values(
        reading{"", "end"}, reading{" \t\r\n\v\f ", "end"}, reading{"2\n5\n1\n", "2 5 1 end"},
        reading{"2 5 1", "2 5 1 end"}, reading{"\r\n3\r\n", "3 end"}, reading{"+007 -4 -0", "7 -4 0 end"},
        reading{"000000000000000000000000000042", "42 end"},
        // a number is the whole word: one that begins like a number and goes on
        // otherwise is malformed, one that does not is a word
        reading{"12abc", "malformed(12abc)"}, reading{"1O", "malformed(1O)"}, reading{"10.5", "malformed(10.5)"},
        reading{"2 1 1e3", "2 1 malformed(1e3)"}, reading{"0x10", "malformed(0x10)"},
        reading{"-3abc", "malformed(-3abc)"}, reading{"+1+", "malformed(+1+)"}, reading{"5-3", "malformed(5-3)"},
        reading{"99999999999999999999x", "malformed(99999999999999999999x)"}, reading{"abc 5", "word(abc)"},
        reading{"- 5", "word(-)"}, reading{"+", "word(+)"}, reading{"+-1", "word(+-1)"}, reading{".5", "word(.5)"},
        reading{"x1", "word(x1)"},
        reading{"9223372036854775807 -9223372036854775808", "9223372036854775807 -9223372036854775808 end"},
        reading{"9223372036854775808", "range(9223372036854775808)"},
        reading{"-9223372036854775809", "range(-9223372036854775809)"},
        reading{"99999999999999999999999 1", "range(99999999999999999999999)"},
        // messages stay one printable line, however long or odd the input: a long
        // word keeps its first and last 16 characters
        reading{"\x01\x7f\xff", "word(\\x01\\x7f\\xff)"},
        reading{"abcdefghijklmnopqrstuvwxyzabcdef", "word(abcdefghijklmnopqrstuvwxyzabcdef)"},
        reading{"abcdefghijklmnopqrstuvwxyzabcdefg", "word(abcdefghijklmnop...rstuvwxyzabcdefg)"},
        reading{std::string(1000000, '0') + "x9", "malformed(0000000000000000...00000000000000x9)"},
        reading{"\x01" + std::string(40, 'a') + "\xff", "word(\\x01aaaaaaaaaaaaaaa...aaaaaaaaaaaaaaa\\xff)"},
        // a NUL where UTF-16 without its mark has one
        reading{std::string("2\0 \0", 4), "wide(\\x00)"}, reading{std::string("\0002\0 ", 4), "wide(\\x00)"},
        reading{std::string("a\0", 2), "wide(\\x00)"}, reading{std::string("2 5 \0", 5), "2 5 wide(\\x00)"},
        reading{std::string("2 5 -\0", 6), "2 5 word(-\\x00)"},
        reading{std::string("2 5 a\0", 6), "2 5 word(a\\x00)"}));

// A mark says how the text is encoded and is no text itself.
INSTANTIATE_TEST_SUITE_P(
    Marks, Reader,
    testing::Values(
        reading{bom + "2 5 1", "2 5 1 end"}, reading{bom, "end"}, reading{bom + "\r\n", "end"},
        reading{le(u"2\r\n5\r\n1\r\n"), "2 5 1 end"}, reading{be(u"2\r\n5\r\n1\r\n"), "2 5 1 end"},
        reading{le(u""), "end"}, reading{be(u" \t"), "end"},
        reading{bom + "9223372036854775807 -9223372036854775808", "9223372036854775807 -9223372036854775808 end"},
        reading{le(u"-9223372036854775808 +007"), "-9223372036854775808 7 end"},
        reading{be(u"99999999999999999999999 1"), "range(99999999999999999999999)"},
        // a number is the whole word in every coding, and a NUL is a character
        reading{le(u"12abc"), "malformed(12abc)"}, reading{be(u"5 3 1.5"), "5 3 malformed(1.5)"},
        reading{bom + "7x", "malformed(7x)"}, reading{le(std::u16string(u"2 \0", 3)), "2 word(\\x00)"},
        // the rule for a first word holds behind a mark
        reading{bom + "many 5", "word(many)"}, reading{le(u"many 5"), "word(many)"}, reading{be(u"- 5"), "word(-)"},
        // only at the very start: later, the same bytes are text
        reading{bom + bom + "5", "word(\\xef\\xbb\\xbf5)"}, reading{bom + std::string("2\0", 2), "wide(\\x00)"},
        reading{" " + bom + "5", "word(\\xef\\xbb\\xbf5)"}, reading{le(u"\ufeff5"), "word(\\ufeff5)"},
        // a mark that breaks off is no mark: its bytes are read as they are
        reading{"\xef\xbb\x35", "word(\\xef\\xbb5)"}, reading{"\xef\x35", "word(\\xef5)"},
        reading{"\xff\x35", "word(\\xff5)"}, reading{"\xfe\x35", "word(\\xfe5)"},
        reading{"\xef\xbb", "word(\\xef\\xbb)"}, reading{"\xfe", "word(\\xfe)"}, reading{"\xef 5", "word(\\xef)"},
        reading{"\xff\xff\x35", "word(\\xff\\xff5)"}, reading{"\xfe\xfe\x35", "word(\\xfe\\xfe5)"},
        reading{"\xbb\xbf\x35", "word(\\xbb\\xbf5)"}));

// UTF-16 characters are whole units: a byte that would be a digit or white
// space alone is only half of one.
INSTANTIATE_TEST_SUITE_P(
    Utf16, Reader,
    testing::Values(reading{le(u"1 \u00e9"), "1 word(\\u00e9)"}, reading{be(u"1 \u00e9"), "1 word(\\u00e9)"},
                    reading{le(u"\u0135"), "word(\\u0135)"}, reading{be(u"\u3501"), "word(\\u3501)"},
                    reading{le(u"\u0a005"), "word(\\u0a005)"},
                    reading{le(u"\u2000"
                               "5"),
                            "word(\\u20005)"},
                    reading{le(u"2\u4e00"), "malformed(2\\u4e00)"}, reading{be(u"2 \u4e00"), "2 word(\\u4e00)"},
                    // digits of other scripts are no numbers
                    reading{le(u"\u0661"), "word(\\u0661)"}, reading{le(u"\uff11"), "word(\\uff11)"},
                    // beyond 16 bits: the two surrogates, as JSON writes them
                    reading{le(u"\U0001f600"), "word(\\ud83d\\ude00)"},
                    reading{be(u"\U0001f600"), "word(\\ud83d\\ude00)"},
                    // ASCII that is not printable is shown as in bytes
                    reading{le(u"\x01\x7f"), "word(\\x01\\x7f)"}, reading{le(std::u16string(1, 0)), "word(\\x00)"},
                    // a last byte without its other half is a character that is no number
                    reading{le(u"7") + "5", "malformed(7\\x35)"}, reading{le(u"7 ") + "5", "7 word(\\x35)"},
                    reading{be(u"") + " ", "word(\\x20)"}, reading{le(u"ab") + "\xe9", "word(ab\\xe9)"},
                    // the message keeps its bound
                    reading{le(std::u16string(33, u'\u00e9')),
                            "word(" + repeat("\\u00e9", 16) + "..." + repeat("\\u00e9", 16) + ")"}));

#ifndef _WIN32
class Waits : public testing::TestWithParam<reading> {};

// What an operator typed so far is answered from what is there: the reader
// asks for no byte the token does not need.
TEST_P(Waits, NeverForMoreThanTheTokenNeeds)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    const std::string &s = GetParam().input;
    ASSERT_EQ(write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
    std::FILE *f = fdopen(fds[0], "r");
    ASSERT_NE(f, nullptr);
    input in{f};
    std::string seen;
    for (token t = read_num(in);; t = read_num(in)) {
        if (t.kind == got::error) {
            EXPECT_EQ(t.err, EAGAIN);
            seen += "wait";
            break;
        }
        seen += (t.kind == got::num ? std::to_string(t.v) : "word(" + t.text + ")") + " ";
    }
    EXPECT_EQ(seen, GetParam().seen);
    std::fclose(f);
    close(fds[1]);
}

INSTANTIATE_TEST_SUITE_P(Typed, Waits,
                         testing::Values(reading{"", "wait"}, reading{"2\n", "2 wait"}, reading{"2\n5\n", "2 5 wait"},
                                         reading{"2", "wait"}, reading{bom + "2\n", "2 wait"},
                                         reading{le(u"2\r\n"), "2 wait"}, reading{be(u"2 "), "2 wait"},
                                         reading{"\xef\x35\n", "word(\\xef5) wait"},
                                         // a word ends at the white space after it
                                         reading{"1O\n", "word(1O) wait"}, reading{"2 5", "2 wait"},
                                         // a mark is told from text only by its next bytes
                                         reading{"\xef", "wait"}, reading{"\xef\xbb", "wait"}, reading{"\xff", "wait"},
                                         reading{bom, "wait"},
                                         // half a UTF-16 character is no character yet
                                         reading{le(u"2\n") + "3", "2 wait"}));
#endif

} // namespace
