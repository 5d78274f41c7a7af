#include "stale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Only the names the program itself writes count, whatever stands under
// them; the cases are then asked for in order, past and between them.
TEST(Stale, FindsTheAnswerNamesOfTheFolder)
{
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("stale-test-" + std::to_string(rd()));
    fs::create_directories(dir / ".12.out");
    for (const char *name : {".10.out", ".-3.out", ".010.out", ".+4.out", ".11.in", "x.out", ".10.out.bak", "..out",
                             ".99999999999999999999.out", ".7.OUT"})
        std::ofstream(dir / name) << "x";
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    stale s = find_stale();
    fs::current_path(was);
    fs::remove_all(dir);

    EXPECT_FALSE(s.unknown);
    EXPECT_EQ(s.cases, (std::vector<std::int64_t>{-3, 10, 12}));
    std::vector<std::int64_t> found;
    for (std::int64_t i = -5; i <= 14; ++i)
        if (has_stale(s, i))
            found.push_back(i);
    EXPECT_EQ(found, (std::vector<std::int64_t>{-3, 10, 12}));
}

} // namespace
