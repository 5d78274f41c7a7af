// libFuzzer target: the checker's readers against the plain ones of
// check_ref.h.  The first byte sets the size of the pieces the rest is fed
// in, so that a word, a sign or a line end falls across every boundary;
// then the fast reader, every path of it, reads the same bytes from a file,
// whole and in every number of parts.
#include "check.h"
#include "check_ref.h"
#include "files.h"
#include "scan.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// The file s as the fast reader judges it on path scan, in parts.
verdict fast(const std::string &name, scan_fn scan, int parts)
{
    in_file f;
    int err = 0;
    verdict v;
    if (open_in(name.c_str(), f, err) != file_kind::plain || !read_input(f, v, err, scan, parts))
        std::abort();
    close_in(f);
    return v;
}

// A file of this run's own, for the fast reader, removed at the end: two
// fuzzers or replays may run at once.
struct scratch {
    std::string name =
        (std::filesystem::temp_directory_path() / ("check_fuzz-" + std::to_string(std::random_device{}()) + ".in"))
            .string();
    scratch() = default;
    scratch(const scratch &) = delete;
    scratch &operator=(const scratch &) = delete;
    ~scratch() { std::remove(name.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::string s(reinterpret_cast<const char *>(data) + 1, size - 1);

    exact_reader r;
    for (std::size_t i = 0; i < s.size(); i += step)
        if (!feed(r, s.data() + i, std::min(step, s.size() - i)))
            break;
    const verdict want = ref::input(s);
    if (finish(r) != want)
        std::abort();

    static const scratch file;
    const std::string &name = file.name;
    std::ofstream(name, std::ios::binary) << s;
    for (const classifier &c : classifiers())
        for (int parts = 1; parts <= most_parts; ++parts)
            if (fast(name, c.scan, parts) != want)
                std::abort();

    answer_reader a;
    for (std::size_t i = 0; i < s.size(); i += step)
        if (!feed_answer(a, s.data() + i, std::min(step, s.size() - i)))
            break;
    const answer_text x = finish_answer(a);
    const answer_text y = ref::answer(s);
    if (x.is != y.is || x.start != y.start || x.end != y.end || x.more != y.more ||
        (x.is == answer_text::kind::number && x.v != y.v))
        std::abort();
    return 0;
}
