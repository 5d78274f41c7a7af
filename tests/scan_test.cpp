// Every path of the fast reader against the plain reader, on files that
// cross the 64-byte blocks and the 64 KiB reads at every kind of byte.
#include "check_ref.h"
#include "scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

verdict read_with(const std::string &bytes, int k)
{
    const auto name = (std::filesystem::temp_directory_path() / "scan_test.in").string();
    std::ofstream(name, std::ios::binary) << bytes;
    in_file f;
    int err = 0;
    EXPECT_EQ(open_in(name.c_str(), f, err), file_kind::plain);
    verdict v;
    EXPECT_TRUE(read_input(f, v, err, k));
    close_in(f);
    std::remove(name.c_str());
    return v;
}

TEST(Scan, EveryPathJudgesAsThePlainReader)
{
    ASSERT_GE(classifiers(), 1);
    std::mt19937 rng(22);
    const std::string odd = "0+-x\t\r\n \v\f";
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
        const verdict want = ref::input(s);
        for (int k = 0; k < classifiers(); ++k) {
            const char *name;
            classifier(k, &name);
            const verdict got = read_with(s, k);
            EXPECT_EQ(got.ok, want.ok) << name << " " << n;
            EXPECT_EQ(got.values, want.values) << name << " " << n;
            EXPECT_EQ(got.answer, want.answer) << name << " " << n;
            EXPECT_EQ(got.what, want.what) << name << " " << n;
            EXPECT_EQ(got.byte, want.byte) << name << " " << n;
        }
        if (HasFailure())
            return;
    }
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// Where the processor runs AVX2, the list has that path.
TEST(Scan, HasTheVectorPathWhereTheProcessorRunsIt)
{
    __builtin_cpu_init();
    EXPECT_EQ(classifiers(), __builtin_cpu_supports("avx2") != 0 ? 2 : 1);
}
#endif

} // namespace
