// What the end-to-end tests share: a scratch folder a test, a file's bytes
// read and written whole, and what a run of a program gave.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

inline std::string slurp(const std::filesystem::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void spit(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

struct result {
    int status = -1;
    std::string out, err;
};

// Each test gets a folder of its own, top, removed after it; the programs
// run in top/work, the current folder meanwhile.
class Scratch : public testing::Test {
protected:
    std::filesystem::path top, work, before;

    void SetUp() override
    {
        std::random_device rd;
        top =
            std::filesystem::temp_directory_path() / ("paritygen-test-" + std::to_string(rd()) + std::to_string(rd()));
        work = top / "work";
        std::filesystem::create_directories(work);
        before = std::filesystem::current_path();
        std::filesystem::current_path(work);
    }

    void TearDown() override
    {
        std::filesystem::current_path(before);
        std::error_code ec;
        std::filesystem::remove_all(top, ec);
    }
};
