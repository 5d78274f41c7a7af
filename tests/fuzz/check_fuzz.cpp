// libFuzzer target: the checker's readers against the plain ones of
// check_ref.h.  The first byte sets the size of the pieces the rest is fed
// in, so that a word, a sign or a line end falls across every boundary.
#include "../check_ref.h"
#include "check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::string s(reinterpret_cast<const char *>(data) + 1, size - 1);

    reader r;
    for (std::size_t i = 0; i < s.size(); i += step)
        if (!feed(r, s.data() + i, std::min(step, s.size() - i)))
            break;
    const verdict got = finish(r);
    const verdict want = ref::input(s);
    if (got.ok != want.ok || got.values != want.values || got.answer != want.answer || got.what != want.what ||
        got.line != want.line || got.byte != want.byte)
        std::abort();

    answer_reader a;
    for (std::size_t i = 0; i < s.size(); i += step)
        feed_answer(a, s.data() + i, std::min(step, s.size() - i));
    const answer_text x = finish_answer(a);
    const answer_text y = ref::answer(s);
    if (x.is != y.is || x.start != y.start || x.end != y.end || (x.is == answer_text::kind::number && x.v != y.v))
        std::abort();
    return 0;
}
