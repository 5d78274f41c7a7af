// libFuzzer target for the values loop: a stream state, a first position and
// a length from the input's bytes, written by every path this processor has
// and checked against the portable one, byte for byte, with the tallies and
// the stream's state after.  The seeds in tests/fuzz/paths, each named for
// what it reaches, start where the rare turns of the vector path come: the
// nine-digit values, a low four-digit half carried into the upper one, an
// upper half of 0 or, before its reduction, of 10^4 and more (hi-*), and
// lengths up to and across a flush of the lane tallies.
#include "path_run.h"
#include "values_loop.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Little-endian, so that an input means the same on every machine.
std::uint32_t le32(const std::uint8_t *b)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | b[k];
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // 4 bytes of state, 4 of position, 2 of length, each little-endian.
    std::uint8_t in[10] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    const std::uint32_t state = le32(in);
    const std::uint32_t pos = le32(in + 4);
    const std::int64_t len = (in[8] | in[9] << 8) % 5000;
    const auto all = paths();
    // A run that compares nothing says so, once.
    static bool told = false;
    if (all.size() == 1 && !told) {
        std::fputs("paths_fuzz: only the portable path here: nothing to compare\n", stderr);
        told = true;
    }
    const path_run want = by(all.front().put, state, pos, len);
    for (const path &p : all.subspan(1)) {
        const path_run got = by(p.put, state, pos, len);
        if (got.text != want.text || got.t.miss[0] != want.t.miss[0] || got.t.miss[1] != want.t.miss[1] ||
            got.state != want.state)
            std::abort();
    }
    return 0;
}
