// libFuzzer target for the values loop: a stream state, a first position and
// a length from the input's bytes, written by every path this processor has
// and checked against the portable one, byte for byte, with the tallies and
// the stream's state after.
#include "lanes.h"
#include "values.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct result {
    std::vector<char> text;
    tally t;
    std::uint32_t state;
};

result by(put_fn put, std::uint32_t state, std::int64_t j, std::int64_t len)
{
    result r{std::vector<char>(static_cast<std::size_t>(values_room(len))), {}, state};
    rng s{state};
    char *end = put(r.text.data(), r.text.data() + r.text.size(), j, j + len, s, r.t);
    r.text.resize(static_cast<std::size_t>(end - r.text.data()));
    r.state = s.state;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // 4 bytes of state, 4 of position, 2 of length.
    std::uint8_t in[10] = {};
    std::memcpy(in, data, size < sizeof in ? size : sizeof in);
    std::uint32_t state = 0;
    std::uint32_t pos = 0;
    std::memcpy(&state, in, 4);
    std::memcpy(&pos, in + 4, 4);
    const std::int64_t len = (in[8] | in[9] << 8) % 5000;
    const auto all = paths();
    const result want = by(all.front().put, state, pos, len);
    for (const path &p : all.subspan(1)) {
        const result got = by(p.put, state, pos, len);
        if (got.text != want.text || got.t.miss[0] != want.t.miss[0] || got.t.miss[1] != want.t.miss[1] ||
            got.state != want.state)
            std::abort();
    }
    return 0;
}
