#include "shrink.h"

#include <cstddef>

namespace {

// The chunk size after size: the largest power of two below it.
std::size_t smaller(std::size_t size)
{
    std::size_t p = 1;
    while (p * 2 < size)
        p *= 2;
    return size == 1 ? 0 : p;
}

class shrinker {
public:
    shrinker(std::vector<std::int64_t> v, std::int64_t budget, const fails_fn &f)
        : cur(std::move(v)), left(budget), fails(f)
    {
    }

    std::vector<std::int64_t> cur;
    std::int64_t runs = 0;
    bool over = false; // the budget spent, or trouble
    bool trouble = false;

    // Whether the candidate still fails; it becomes the array if so.
    bool take(std::vector<std::int64_t> c)
    {
        if (over || left == 0) {
            over = true;
            return false;
        }
        --left;
        ++runs;
        const int got = fails(c);
        if (got < 0) {
            trouble = over = true;
            return false;
        }
        if (got == 1)
            cur = std::move(c);
        return got == 1;
    }

    // Drops chunks of halving sizes, the whole array first, then powers of
    // two down to single positions: pairs are always tried, and a pair of
    // neighbours leaves every later position's parity as it was.  The values after an odd chunk move to
    // positions of the other parity, which changes which of them are
    // misplaced; so such a chunk is dropped a second way too, with each
    // later value's parity changed, every one staying misplaced or not.
    // Without it "2 2", whose answer is -1, stays two values where "1"
    // fails the same way.
    bool drop()
    {
        bool any = false;
        for (std::size_t size = cur.size(); size >= 1 && !over; size = smaller(size)) {
            for (std::size_t at = 0; at < cur.size() && !over;) {
                std::vector<std::int64_t> c(cur.begin(), cur.begin() + static_cast<std::ptrdiff_t>(at));
                const std::size_t rest = at + size < cur.size() ? at + size : cur.size();
                c.insert(c.end(), cur.begin() + static_cast<std::ptrdiff_t>(rest), cur.end());
                std::vector<std::int64_t> flipped = c;
                for (std::size_t k = at; k < flipped.size(); ++k)
                    flipped[k] = flipped[k] == 1 ? 2 : flipped[k] - 1;
                if (take(std::move(c)) || (size % 2 == 1 && rest < cur.size() && take(std::move(flipped))))
                    any = true;
                else
                    at += size;
            }
            if (size > cur.size())
                size = cur.size() + 1; // a power of two within the array next
        }
        return any;
    }

    // Each value as 1 and as 2, so that it may change its parity, then
    // halved while it keeps its own, as long as the array still fails.
    bool lower()
    {
        bool any = false;
        for (std::size_t k = 0; k < cur.size() && !over; ++k) {
            bool done = false;
            for (const std::int64_t small : {1, 2}) {
                if (done || small >= cur[k])
                    continue;
                std::vector<std::int64_t> c = cur;
                c[k] = small;
                done = take(std::move(c));
            }
            any = any || done;
            while (!done && !over) {
                const std::int64_t v = cur[k];
                std::int64_t half = v / 2;
                if ((half ^ v) & 1)
                    ++half;
                if (half >= v || half < 1)
                    break;
                std::vector<std::int64_t> c = cur;
                c[k] = half;
                done = !take(std::move(c));
                any = any || !done;
            }
        }
        return any;
    }

private:
    std::int64_t left;
    const fails_fn &fails;
};

} // namespace

shrunk shrink(std::vector<std::int64_t> values, bool lengths_only, std::int64_t budget, const fails_fn &fails)
{
    shrinker s(std::move(values), budget, fails);
    for (bool any = true; any && !s.over;) {
        any = s.drop();
        if (!lengths_only)
            any = s.lower() || any;
    }
    return {std::move(s.cur), s.runs, s.trouble};
}
