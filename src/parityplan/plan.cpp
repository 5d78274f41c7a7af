#include "plan.h"

#include "gen.h"
#include "values.h"

#include <cstdlib>
#include <deque>
#include <utility>

void walker::step()
{
    // The value paritygen writes at this place, drawn as its portable path
    // draws it; its parity against the position's is what a tally counts,
    // and it is the same against any position of the same parity.
    position_draws d = draw3(r);
    const std::int64_t x = next_value(k, d);
    const std::int64_t off = (x ^ k) & 1;
    level += (k & 1) == 0 ? off : -off;
    misplaced += off;
    ++k;
}

std::int64_t spacer_most(std::int64_t n)
{
    return 2 * n + 1000;
}

window window_of(std::int64_t n, const bounds &b)
{
    // n * within / 100,000 without overflow: within is at most 100,000.
    const std::int64_t by = n / 100000 * b.within + n % 100000 * b.within / 100000;
    return {n - by, n > INT64_MAX - by ? INT64_MAX : n + by};
}

namespace {

// The answer of the case from a to b.
std::int64_t answer_of(const walker &a, const walker &b)
{
    return a.level == b.level ? (b.misplaced - a.misplaced) / 2 : -1;
}

bool answers_as_asked(const walker &a, const walker &b, asked kind)
{
    return (a.level == b.level) == (kind == asked::solvable);
}

// The length in w nearest the one asked (the shorter of two as near) of a
// case from start whose answer is as asked; false if none.  after is where
// the case ends.
bool meet(const walker &start, const ask &a, window w, walker &after)
{
    walker at = start;
    for (std::int64_t k = 0; k < w.lo; ++k)
        at.step();
    bool found = false;
    std::int64_t best = 0;
    for (;;) {
        const std::int64_t m = at.k - start.k;
        if (answers_as_asked(start, at, a.kind) && (!found || std::abs(m - a.length) < best)) {
            found = true;
            best = std::abs(m - a.length);
            after = at;
        }
        // Past the length asked, every further one is farther.
        if (m == w.hi || (found && m - a.length >= best))
            return found;
        at.step();
    }
}

// For each start from from.k + first to from.k + last, in order, at which
// a case asked kind with lengths in w can be met, calls take(start) until
// it returns true.  A start is decided by the lowest and highest levels of
// the case's possible ends: a solvable case needs the start's level among
// them, an unsolvable one any other.  Those are kept as the ends slide by,
// each in a queue that holds only what can still be the lowest (highest):
// its levels are consecutive, since a level moves by at most one a value,
// so it holds no more than the levels the window spans.
template <class Take>
void scan(walker start, std::int64_t first, std::int64_t last, const ask &a, window w, Take take)
{
    const std::int64_t end = start.k + last;
    for (std::int64_t k = 0; k < first; ++k)
        start.step();
    walker lead = start;
    for (std::int64_t k = 0; k < w.lo; ++k)
        lead.step();
    std::deque<std::pair<std::int64_t, std::int64_t>> lows, highs; // place, level
    const auto push = [&] {
        while (!lows.empty() && lows.back().second >= lead.level)
            lows.pop_back();
        lows.emplace_back(lead.k, lead.level);
        while (!highs.empty() && highs.back().second <= lead.level)
            highs.pop_back();
        highs.emplace_back(lead.k, lead.level);
    };
    push();
    while (lead.k - start.k < w.hi) {
        lead.step();
        push();
    }
    for (;;) {
        const std::int64_t low = lows.front().second, high = highs.front().second;
        const std::int64_t at = start.level;
        const bool met = a.kind == asked::solvable ? low <= at && at <= high : low != at || high != at;
        if (met && take(start))
            return;
        if (start.k == end)
            return;
        start.step();
        lead.step();
        push();
        while (lows.front().first < start.k + w.lo)
            lows.pop_front();
        while (highs.front().first < start.k + w.lo)
            highs.pop_front();
    }
}

walker walk(walker w, std::int64_t n)
{
    for (std::int64_t k = 0; k < n; ++k)
        w.step();
    return w;
}

} // namespace

std::vector<planned> make_plan(const std::vector<ask> &plan, const bounds &b)
{
    std::vector<planned> out;
    walker at;
    // The last case written, if it is flexible: where it starts and its row.
    bool flexible = false;
    walker before;
    std::size_t row = 0;
    for (const ask &a : plan) {
        if (a.kind == asked::exact) {
            const walker end = walk(at, a.length);
            out.push_back({a.length, answer_of(at, end), a, true});
            at = end;
            flexible = false;
            continue;
        }
        const window w = window_of(a.length, b);
        walker end;
        bool met = meet(at, a, w, end);
        if (!met && flexible) {
            // Another length of the case before, as near its own as will do.
            planned &p = out[row];
            const window pw = window_of(p.wanted.length, b);
            bool found = false;
            std::int64_t best = 0;
            walker start;
            scan(before, pw.lo, pw.hi, a, w, [&](const walker &s) {
                const std::int64_t m = s.k - before.k;
                if (!answers_as_asked(before, s, p.wanted.kind))
                    return false;
                if (!found || std::abs(m - p.wanted.length) < best) {
                    found = true;
                    best = std::abs(m - p.wanted.length);
                    start = s;
                }
                return m - p.wanted.length >= best;
            });
            if (found) {
                p.length = start.k - before.k;
                p.answer = answer_of(before, start);
                at = start;
                met = meet(at, a, w, end);
            }
        }
        if (!met) {
            // A spacer before it, as short as will do.
            walker start;
            scan(at, 1, spacer_most(a.length), a, w, [&](const walker &s) {
                start = s;
                met = true;
                return true;
            });
            if (met) {
                out.push_back({start.k - at.k, answer_of(at, start), {0, asked::spacer}, true});
                at = start;
                met = meet(at, a, w, end);
            }
        }
        if (!met)
            end = walk(at, a.length);
        flexible = met;
        before = at;
        row = out.size();
        out.push_back({end.k - at.k, answer_of(at, end), a, met});
        at = end;
    }
    return out;
}
