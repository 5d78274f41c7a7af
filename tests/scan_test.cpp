// Every path of the fast reader against the plain reader, on files that
// cross the 64-byte blocks and the 64 KiB reads at every kind of byte, read
// whole and in parts split at every kind of boundary.
#include "check_ref.h"
#include "files.h"
#include "processor.h"
#include "scan.h"
#include "scan_avx2.h"
#include "scan_avx512.h"
#include "scan_neon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

verdict read_with(const std::string &bytes, scan_fn scan, int parts)
{
    const auto name =
        (std::filesystem::temp_directory_path() / ("scan_test." + std::to_string(process_id()) + ".in")).string();
    std::ofstream(name, std::ios::binary) << bytes;
    in_file f;
    int err = 0;
    EXPECT_EQ(open_in(name.c_str(), f, err), file_kind::plain);
    verdict v;
    EXPECT_TRUE(read_input(f, v, err, scan, parts));
    close_in(f);
    std::remove(name.c_str());
    return v;
}

// The file s read by every path, whole and in every number of parts, as
// the plain reader reads it.
void judged_as_plain(const std::string &s, const std::string &what)
{
    const verdict want = ref::input(s);
    for (const classifier &c : classifiers()) {
        for (int parts = 1; parts <= most_parts; ++parts) {
            const verdict got = read_with(s, c.scan, parts);
            EXPECT_EQ(got, want) << what << ", " << c.name << ", " << parts << " parts";
        }
    }
}

TEST(Scan, EveryPathJudgesAsThePlainReader)
{
    std::mt19937 rng(22);
    // Signs, letters, every kind of white space, and the bytes a classifier
    // that works on several bytes at once could take for others: those just
    // past the digits and the white space, and those whose low seven bits
    // are a digit, a space or a line end.
    const std::string odd = "0+-x\t\r\n \v\f/:!\x08\x0e\x1f\x80\xb0\xb9\xba\xa0\x8a\xff";
    for (int n = 0; n < 300; ++n) {
        // Values of 1 to 20 digits, a few files past one read.
        const int m = n % 50 == 0 ? 20000 : static_cast<int>(rng() % 200);
        std::string s = std::to_string(m) + (rng() % 2 ? "\r\n" : "\n");
        for (int j = 0; j < m; ++j) {
            const int digits = rng() % 40 == 0 ? 18 + static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 9);
            s += static_cast<char>('1' + rng() % 9);
            for (int d = 1; d < digits; ++d)
                s += static_cast<char>('0' + rng() % 10);
            s += rng() % 20 == 0 ? "\r\n" : " ";
        }
        if (n % 3 == 0 && !s.empty())
            s[rng() % s.size()] = odd[rng() % odd.size()];
        if (n % 7 == 0)
            s.pop_back();
        judged_as_plain(s, "file " + std::to_string(n));
        if (HasFailure())
            return;
    }
}

// m values whose answer is swaps: each value has its position's parity but
// for the first swaps pairs of positions 2i, 2i + 1, which hold each
// other's; then trailing spaces.
std::string case_text(int m, int swaps, int trailing)
{
    std::string s = std::to_string(m) + "\n";
    for (int j = 0; j < m; ++j) {
        const int parity = j / 2 < swaps ? 1 - j % 2 : j % 2;
        s += std::to_string(10 * (j % 97 + 1) + 2 + parity) + (j % 10 == 9 ? "\n" : " ");
    }
    return s + std::string(static_cast<std::size_t>(trailing), ' ');
}

// The parts' shares moved over every byte of a stretch of values, by
// adding trailing spaces, so that the parts meet inside a word, at its last
// digit, at white space, after an odd and after an even number of values.
TEST(Scan, PartsJoinAtEveryKindOfBoundary)
{
    struct change {
        const char *what;
        std::string (*edit)(std::string s);
    };
    const change changes[] = {
        {"well-formed", [](std::string s) { return s; }},
        {"x in the second half", [](std::string s) { return s.replace(s.size() - 40, 1, "x"); }},
        {"a zero in the second half", [](std::string s) { return s.replace(s.rfind(' ', s.size() - 30) + 1, 1, "0"); }},
        {"x in the first half", [](std::string s) { return s.replace(20, 1, "x"); }},
        {"a value too many", [](std::string s) { return s + " 7"; }},
        {"a value cut off", [](std::string s) { return s.substr(0, s.find_last_not_of(' ') - 3); }},
        {"no line end", [](std::string s) { return s.substr(0, s.find_last_not_of(" \n") + 1); }},
    };
    for (const change &c : changes) {
        for (int trailing = 0; trailing < 24; ++trailing) {
            const std::string s = c.edit(case_text(40, 7, trailing));
            judged_as_plain(s, std::string(c.what) + ", " + std::to_string(trailing) + " spaces");
        }
        if (HasFailure())
            return;
    }
    // The answer itself, not only the plain reader's: a join that took a
    // part's positions the wrong way round would count other swaps.
    for (int trailing = 0; trailing < 24; ++trailing) {
        const std::string s = case_text(40, 7, trailing);
        EXPECT_EQ(ref::input(s).answer, 7);
        for (const classifier &c : classifiers())
            for (int parts = 2; parts <= most_parts; ++parts)
                EXPECT_EQ(read_with(s, c.scan, parts).answer, 7) << c.name << ", " << trailing << " spaces";
    }
}

// Parts that meet in a word longer than a read, or in the length, or after
// the last word; several reads of each part.
TEST(Scan, PartsOfLongWordsAndLongFiles)
{
    const std::string cases[] = {
        "3\n1 " + std::string(100000, '7') + " 2\n",
        "2 1 " + std::string(100000, '9'),
        std::string(100000, ' ') + "1 2",
        "1 3" + std::string(100000, '\n'),
        case_text(60000, 123, 0),
        case_text(60001, 29999, 1),
    };
    for (const std::string &s : cases)
        judged_as_plain(s, s.substr(0, 12));
}

// A word of 18 digits, the longest taken as it is, one of 19 past the
// range, and words of zeros, at every place in and across the blocks, after
// a space and after other white space: each path keeps what one block, or
// one word of it, says of a word to the next.
TEST(Scan, WordsAtEveryPlaceOfTheBlocks)
{
    for (int at = 0; at < 140; ++at) {
        const std::string before = (at < 70 ? "3\n" : "4\n5 ") + std::string(static_cast<std::size_t>(at % 70), ' ');
        const std::string words[] = {"1" + std::string(17, '2'), std::string(19, '9'), "0", "000"};
        for (const char *space : {"", "\v", "\n"})
            for (const std::string &w : words)
                judged_as_plain(before + space + w + " 4 5\n", std::to_string(at) + ": " + w);
        if (HasFailure())
            return;
    }
}

TEST(Scan, HasEveryPathTheProcessorRuns)
{
    std::vector<std::string> names;
    for (const classifier &c : classifiers())
        names.emplace_back(c.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "portable");
    const auto has = [&](const char *name) { return std::find(names.begin(), names.end(), name) != names.end(); };
#ifdef PARITYGEN_X86_KERNELS
    EXPECT_EQ(has("avx2"), processor_runs(scan_avx2_needs))
        << "the AVX2 path is listed where the processor does not run it, or missing";
    EXPECT_EQ(has("avx512"), processor_runs(scan_avx512_needs))
        << "the AVX-512 path is listed where the processor does not run it, or missing";
#endif
#ifdef PARITYGEN_ARM_KERNELS
    EXPECT_EQ(has("neon"), processor_runs(scan_neon_needs))
        << "the NEON path is listed where the processor does not run it, or missing";
#endif
    EXPECT_EQ(names.size(), 1 + static_cast<std::size_t>(has("avx2")) + static_cast<std::size_t>(has("avx512")) +
                                static_cast<std::size_t>(has("neon")));
}

} // namespace
