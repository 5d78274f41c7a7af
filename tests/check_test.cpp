// The checker's readers: a table of files with their verdicts, each file fed
// in pieces of every size, and the plain reader of check_ref.h beside them.
#include "check.h"
#include "check_ref.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Fed in pieces of size step, the last one shorter.
verdict read_by(const std::string &s, std::size_t step)
{
    exact_reader r;
    for (std::size_t i = 0; i < s.size(); i += step)
        if (!feed(r, s.data() + i, std::min(step, s.size() - i)))
            break;
    return finish(r);
}

struct file {
    std::string bytes;
    verdict want;
};

verdict ok(std::int64_t values, std::int64_t answer)
{
    return {true, values, answer, {}, 0, 0};
}

verdict bad(const std::string &what, std::int64_t line, std::int64_t byte)
{
    return {false, 0, 0, what, line, byte};
}

// Ended where a run writing the file could have stopped: values of length
// (0: before the length).
verdict cut(const std::string &what, std::int64_t line, std::int64_t byte, std::int64_t values, std::int64_t length)
{
    return {false, values, 0, what, line, byte, true, length};
}

class Files : public testing::TestWithParam<file> {};

TEST_P(Files, AreJudgedAsTheirReadersWouldInEveryPieceSize)
{
    const file &f = GetParam();
    // The tallies the table leaves out are the plain reader's.
    verdict want = f.want;
    want.t = ref::input(f.bytes).t;
    for (std::size_t step = 1; step <= f.bytes.size() + 1; ++step)
        EXPECT_EQ(read_by(f.bytes, step), want) << f.bytes + " by " + std::to_string(step);
    EXPECT_EQ(ref::input(f.bytes), want) << f.bytes + " by the plain reader";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Files,
    testing::Values(
        // as paritygen writes them, and as editors leave them
        file{"5\r\n428469 65019170 14809359 44645706 32826829 ", ok(5, -1)}, file{"2\r\n1 2 ", ok(2, 1)},
        file{"2\n1 2\n", ok(2, 1)}, file{"2\r\n1\r\n2\r\n\r\n", ok(2, 1)}, file{"\t 2 1\v2\f", ok(2, 1)},
        file{"1\r\n4 ", ok(1, 0)}, file{"1\r\n3 ", ok(1, -1)}, file{"4\r\n2 1 4 3 ", ok(4, 0)}, file{"0\r\n", ok(0, 0)},
        file{"-4\r\n", ok(0, 0)}, file{"-9223372036854775808", ok(0, 0)},
        // a number as a reader takes it: sign and leading zeros
        file{"+002\r\n+0001 0002 ", ok(2, 1)}, file{"1 9223372036854775807", ok(1, -1)},
        file{"1 00000000000000000000000000009", ok(1, -1)},
        // cut where a run stops: before the length, in it, after it, in a
        // value, after one
        file{"", cut("the file holds no length", 1, 1, 0, 0)},
        file{" \r\n ", cut("the file holds no length", 2, 5, 0, 0)},
        file{"30", cut("the first line says 30 values and the file ends after 0", 1, 3, 0, 30)},
        file{"30\r", cut("the first line says 30 values and the file ends after 0", 1, 4, 0, 30)},
        file{"30\r\n", cut("the first line says 30 values and the file ends after 0", 2, 5, 0, 30)},
        file{"5\r\n1 2 3", cut("the first line says 5 values and the file ends after 3", 2, 9, 3, 5)},
        file{"5\r\n1 2 3 ", cut("the first line says 5 values and the file ends after 3", 2, 10, 3, 5)},
        file{"5\r\n1 2 3\n", cut("the first line says 5 values and the file ends after 3", 3, 10, 3, 5)},
        file{"1\r\n", cut("the first line says 1 value and the file ends after 0", 2, 4, 0, 1)},
        // too long: judged at the first word past the length
        file{"2\r\n1 2 3 4 ", bad("more values than the first line's 2", 2, 8)},
        file{"0\r\n7", bad("more values than the first line's 0", 2, 4)},
        file{"-3\r\n+7", bad("more values than the first line's -3", 2, 5)},
        file{"1\r\n3 99999999999999999999", bad("more values than the first line's 1", 2, 6)},
        file{"1\r\n3 5 x", bad("more values than the first line's 1", 2, 6)},
        // a word after the last value is judged as any other
        file{"2\r\n1 2 x", bad("'x' is not part of a number", 2, 8)},
        file{"2\r\n1 2 \x1a", bad("'\\x1a' is not part of a number", 2, 8)},
        file{"2\r\n1 2 7x", bad("'x' is not part of a number", 2, 9)},
        file{"2\r\n1 2 - ", bad("'-' is not a number", 2, 8)}, file{"0 x", bad("'x' is not part of a number", 1, 3)},
        // values that are no positive numbers
        file{"3\r\n1 0 2 ", bad("value 2 is 0, not a positive number", 2, 3 + 3)},
        file{"3\r\n1 -000 2 ", bad("value 2 is 0, not a positive number", 2, 6)},
        file{"2\r\n-5 1 ", bad("value 1 is -5, not a positive number", 2, 4)},
        file{"1\r\n9223372036854775808 ", bad("value 1 is out of the 64-bit range", 2, 4)},
        file{"1\r\n-9223372036854775808 ", bad("value 1 is -9223372036854775808, not a positive number", 2, 4)},
        file{"9223372036854775808\r\n", bad("the length is out of the 64-bit range", 1, 1)},
        // words that are no numbers
        file{"2\r\n1 2x ", bad("'x' is not part of a number", 2, 7)},
        file{"2\r\n1 1.5 ", bad("'.' is not part of a number", 2, 7)},
        file{"x", bad("'x' is not part of a number", 1, 1)}, file{"1O\r\n", bad("'O' is not part of a number", 1, 2)},
        file{"2\r\n1 + ", bad("'+' is not a number", 2, 6)}, file{"2\r\n1 -", bad("'-' is not a number", 2, 6)},
        file{"2\r\n+-1 ", bad("'-' is not part of a number", 2, 5)},
        file{std::string("2\r\n1\0 2", 7), bad("'\\x00' is not part of a number", 2, 5)},
        // byte-order marks named, and bytes that only begin one not
        file{"\xef\xbb\xbf"
             "1 2",
             bad("the file starts with a UTF-8 byte-order mark, which a solution reading numbers does not expect", 1,
                 1)},
        file{"\xff\xfe"
             "1\0",
             bad("the file starts with a UTF-16 byte-order mark, which a solution reading numbers does not expect", 1,
                 1)},
        file{"\xfe\xff\0"
             "1",
             bad("the file starts with a UTF-16 byte-order mark, which a solution reading numbers does not expect", 1,
                 1)},
        file{"\xef\xbb", bad("'\\xef' is not part of a number", 1, 1)},
        file{"\xef\xbb\xbe", bad("'\\xef' is not part of a number", 1, 1)},
        file{"\xff\n1 2", bad("'\\xff' is not part of a number", 1, 1)},
        file{"\xfe", bad("'\\xfe' is not part of a number", 1, 1)},
        file{"1 \xef\xbb\xbf", bad("'\\xef' is not part of a number", 1, 3)},
        file{"99999999999999999999999x", bad("'x' is not part of a number", 1, 24)}));

// Random files near the well-formed ones, judged as the plain reader judges
// them.
TEST(ExactReader, JudgesAsThePlainReader)
{
    std::mt19937 rng(21);
    const std::string alphabet = "0123456789012345678901234567890       \r\n+-x\t";
    for (int n = 0; n < 20000; ++n) {
        std::string s = std::to_string(static_cast<int>(rng() % 7) - 1) + "\r\n";
        const std::size_t len = rng() % 40;
        for (std::size_t i = 0; i < len; ++i)
            s += alphabet[rng() % alphabet.size()];
        EXPECT_EQ(read_by(s, 1 + rng() % 8), ref::input(s)) << s;
        if (HasFailure())
            return;
    }
}

struct answer_file {
    std::string bytes;
    answer_text::kind is;
    std::int64_t v;
};

class Answers : public testing::TestWithParam<answer_file> {};

answer_text answer_by(const std::string &s, std::size_t step)
{
    answer_reader r;
    for (std::size_t i = 0; i < s.size(); i += step)
        if (!feed_answer(r, s.data() + i, std::min(step, s.size() - i)))
            break;
    return finish_answer(r);
}

void expect_as_plain(const std::string &bytes, std::size_t step)
{
    const answer_text a = answer_by(bytes, step);
    const answer_text want = ref::answer(bytes);
    const std::string what = bytes.substr(0, 40) + " by " + std::to_string(step);
    EXPECT_EQ(a.is, want.is) << what;
    if (a.is == answer_text::kind::number) {
        EXPECT_EQ(a.v, want.v) << what;
    }
    EXPECT_EQ(a.start, want.start) << what;
    EXPECT_EQ(a.end, want.end) << what;
    EXPECT_EQ(a.more, want.more) << what;
}

TEST_P(Answers, HoldOneNumber)
{
    const answer_file &f = GetParam();
    for (std::size_t step = 1; step <= f.bytes.size() + 1; ++step) {
        EXPECT_EQ(answer_by(f.bytes, step).is, f.is) << f.bytes;
        if (f.is == answer_text::kind::number) {
            EXPECT_EQ(answer_by(f.bytes, step).v, f.v) << f.bytes;
        }
        expect_as_plain(f.bytes, step);
    }
}

// Once an answer file is known to hold no one number, it is read no
// further than a message needs: answer_shown_bytes from its first word, or
// to the byte that told, if that is further.
TEST(Answers, ReadNoFurtherThanTheVerdictNeeds)
{
    const auto n = static_cast<std::size_t>(answer_shown_bytes);
    const std::string files[] = {
        "  3" + std::string(2 * n, '\0'), " 3 " + std::string(2 * n, '4'),
        " 3 4" + std::string(2 * n, ' '), "3" + std::string(2 * n, '7') + "x" + std::string(n, '7'),
        std::string(n - 2, '7') + " 4 5",
    };
    for (const std::string &s : files)
        for (const std::size_t step : {std::size_t{1}, std::size_t{4096}, std::size_t{3 * n}})
            expect_as_plain(s, step);
    const answer_text a = answer_by(files[0], 4096);
    EXPECT_TRUE(a.more);
    EXPECT_EQ(a.end - a.start, answer_shown_bytes);
    EXPECT_FALSE(answer_by(" 3 4 ", 1).more);
}

using kind = answer_text::kind;

INSTANTIATE_TEST_SUITE_P(Table, Answers,
                         testing::Values(answer_file{"", kind::none, 0}, answer_file{"-1", kind::number, -1},
                                         answer_file{"3", kind::number, 3}, answer_file{" 3\r\n", kind::number, 3},
                                         answer_file{"+03", kind::number, 3}, answer_file{"-01", kind::number, -1},
                                         answer_file{" ", kind::bad, 0}, answer_file{"3 4", kind::bad, 0},
                                         answer_file{"3x", kind::bad, 0}, answer_file{"-", kind::bad, 0},
                                         answer_file{"9223372036854775808", kind::bad, 0},
                                         answer_file{" abc \n", kind::bad, 0}));

} // namespace
