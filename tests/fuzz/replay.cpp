// Feeds every file of the given folders to the fuzz target once, so that the
// corpus is checked by an ordinary test with any compiler.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

int main(int argc, char **argv)
{
    int files = 0;
    for (int k = 1; k < argc; ++k) {
        for (const auto &e : std::filesystem::directory_iterator(argv[k])) {
            std::ifstream f(e.path(), std::ios::binary);
            std::string s{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
            ++files;
        }
    }
    // An empty or missing corpus would pass unseen.
    if (files == 0) {
        std::fprintf(stderr, "no corpus files\n");
        return 1;
    }
    return 0;
}
