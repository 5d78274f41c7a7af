// One input file read to its verdict by the fast reader on the named
// classifier, as paritycheck reads a large case, in as many parts as it
// would: so that two classifiers of one build can be timed against each
// other, where the program itself always takes the fastest.  Prints the
// verdict.
//   classify PATH FILE       (PATH: portable, avx2, avx512, neon)
#include "files.h"
#include "scan.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: classify PATH FILE\n", stderr);
        return 2;
    }
    scan_fn scan = nullptr;
    for (const classifier &c : classifiers())
        if (std::strcmp(c.name, argv[1]) == 0)
            scan = c.scan;
    if (scan == nullptr) {
        std::fprintf(stderr, "classify: no path %s on this processor\n", argv[1]);
        return 2;
    }
    in_file f;
    int err = 0;
    verdict v;
    if (open_in(argv[2], f, err) != file_kind::plain || !read_input(f, v, err, scan)) {
        std::fprintf(stderr, "classify: %s: %s\n", argv[2], std::strerror(err));
        return 1;
    }
    close_in(f);
    std::printf("%s: %s, %lld values, answer %lld\n", argv[2], v.ok ? "ok" : "not ok", static_cast<long long>(v.values),
                static_cast<long long>(v.answer));
    return v.ok ? 0 : 1;
}
