#include "plan.h"

#include <algorithm>
#include <cstdlib>

void walker::step()
{
    // A value takes three draws, and it is misplaced exactly when the third
    // is not a multiple of three (next_value): its first two draws only
    // choose the value among those of its parity, and are stepped over in
    // the same multiplication.  No branch: the bit is as random as a coin.
    // next_value itself, on the same four lanes, made a plan of 20 cases
    // near 10^6 take 1.65 times what paritygen_portable takes to write
    // them; this, 0.58 (farm-bench).  The tests hold the walk against it.
    constexpr leap by3 = leap_of(3);
    r.state = apply(by3, r.state);
    const std::int64_t off = draw_of(r.state) % 3 != 0;
    const std::int64_t odd = k & 1;
    level += off - 2 * (off & odd);
    misplaced += off;
    ++k;
}

void walker::advance(std::int64_t n)
{
    // Four lanes, each taking every fourth value, so that four
    // multiplications run side by side where one waited for the last; a
    // lane's positions all have one parity, so it only counts.
    if (n <= 0)
        return;
    constexpr int lanes = 4;
    constexpr leap by3 = leap_of(3);
    constexpr leap by_lanes = leap_of(std::uint64_t{3} * lanes);
    std::uint32_t s[lanes];
    std::int64_t off[lanes] = {};
    s[0] = apply(by3, r.state);
    for (int i = 1; i < lanes; ++i)
        s[i] = apply(by3, s[i - 1]);
    const std::int64_t rounds = n / lanes;
    for (std::int64_t t = 0; t < rounds; ++t)
        for (int i = 0; i < lanes; ++i) {
            off[i] += draw_of(s[i]) % 3 != 0;
            s[i] = apply(by_lanes, s[i]);
        }
    r.state = apply(leap_of(static_cast<std::uint64_t>(std::int64_t{3} * lanes * rounds)), r.state);
    for (int i = 0; i < lanes; ++i) {
        level += ((k + i) & 1) == 0 ? off[i] : -off[i];
        misplaced += off[i];
    }
    k += lanes * rounds;
    for (std::int64_t t = lanes * rounds; t < n; ++t)
        step();
}

std::int64_t spacer_most(std::int64_t n, const bounds &b)
{
    return n > (INT64_MAX - 1000) / b.spacer_times ? INT64_MAX : b.spacer_times * n + 1000;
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
    at.advance(w.lo);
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

// The levels of a stretch of the walk and how often each comes: an
// interval, since a level moves by at most one a value, so the lowest and
// highest move by one as the stretch slides, and the counts need room only
// for the levels it spans.
class levels {
public:
    void add(std::int64_t v)
    {
        if (count.empty()) {
            low = high = v;
            count.assign(64, 0);
        }
        if (v < low || v > high) {
            // One beyond the ends: its count's place may be an end's.
            if (static_cast<std::size_t>(high - low + 1) == count.size())
                grow();
            low = std::min(low, v);
            high = std::max(high, v);
        }
        ++at(v);
    }

    // v is the level of the stretch's first place, which goes; another
    // place stays.
    void drop(std::int64_t v)
    {
        if (--at(v) == 0) {
            if (v == low)
                ++low;
            else
                --high;
        }
    }

    std::int64_t lowest() const { return low; }
    std::int64_t highest() const { return high; }

private:
    std::vector<std::int64_t> count; // by level, modulo its size
    std::int64_t low = 0, high = 0;

    std::int64_t &at(std::int64_t v) { return count[static_cast<std::size_t>(v) & (count.size() - 1)]; }

    // Twice the room, each level's count moved to its new place.
    void grow()
    {
        std::vector<std::int64_t> more(count.size() * 2, 0);
        for (std::int64_t v = low; v <= high; ++v)
            more[static_cast<std::size_t>(v) & (more.size() - 1)] = at(v);
        count.swap(more);
    }
};

// For each start from from.k + first to from.k + last, in order, at which
// a case asked kind with lengths in w can be met, calls take(start, back)
// until it returns true, back being the place lag values before the start
// (lag at most first).  A start is decided by the lowest and highest levels
// of the case's possible ends: a solvable case needs the start's level
// among them, an unsolvable one any other.
template <class Take>
void scan(const walker &from, std::int64_t first, std::int64_t last, std::int64_t lag, const ask &a, window w,
          Take take)
{
    const std::int64_t end = from.k + last;
    walker back = from;
    back.advance(first - lag);
    walker start = back;
    start.advance(lag);
    walker lead = start;
    lead.advance(w.lo);
    walker tail = lead;
    levels ends;
    ends.add(lead.level);
    while (lead.k - start.k < w.hi) {
        lead.step();
        ends.add(lead.level);
    }
    for (;;) {
        const std::int64_t at = start.level;
        const bool met = a.kind == asked::solvable ? ends.lowest() <= at && at <= ends.highest()
                                                   : ends.lowest() != at || ends.highest() != at;
        if (met && take(start, back))
            return;
        if (start.k == end)
            return;
        back.step();
        start.step();
        lead.step();
        ends.add(lead.level);
        ends.drop(tail.level);
        tail.step();
    }
}

walker walk(walker w, std::int64_t n)
{
    w.advance(n);
    return w;
}

// Another length of the flexible case out[row], from before, as near its
// own as will do, after which, and after the exact cases that follow it
// (lag values), a case asked a can be met; false if none.  The rows are
// then rewritten, and start is where the next case starts.
bool move_before(std::vector<planned> &out, std::size_t row, const walker &before, std::int64_t lag, const ask &a,
                 const bounds &b, walker &start)
{
    planned &p = out[row];
    const window pw = window_of(p.wanted.length, b);
    bool found = false;
    std::int64_t best = 0;
    walker end;
    scan(before, pw.lo + lag, pw.hi + lag, lag, a, window_of(a.length, b), [&](const walker &, const walker &s) {
        const std::int64_t m = s.k - before.k;
        if (!answers_as_asked(before, s, p.wanted.kind))
            return false;
        if (!found || std::abs(m - p.wanted.length) < best) {
            found = true;
            best = std::abs(m - p.wanted.length);
            end = s;
        }
        return m - p.wanted.length >= best;
    });
    if (!found)
        return false;
    p.length = end.k - before.k;
    p.answer = answer_of(before, end);
    for (std::size_t k = row + 1; k < out.size(); ++k) {
        const walker from = end;
        end = walk(from, out[k].length);
        out[k].answer = answer_of(from, end);
    }
    start = end;
    return true;
}

// The shortest spacer from start after which a case asked a can be met,
// then in the row spacer, and start moved past it; false if none within
// the bound.
bool spacer_before(walker &start, const ask &a, const bounds &b, planned &spacer)
{
    bool found = false;
    walker at;
    scan(start, 1, spacer_most(a.length, b), 0, a, window_of(a.length, b), [&](const walker &s, const walker &) {
        at = s;
        found = true;
        return true;
    });
    if (found) {
        spacer = {at.k - start.k, answer_of(start, at), {0, asked::spacer}, true};
        start = at;
    }
    return found;
}

} // namespace

std::vector<planned> make_plan(const std::vector<ask> &plan, const bounds &b)
{
    std::vector<planned> out;
    walker at;
    // The last flexible case met, if no unmet one came after it: where it
    // starts, its row, and the values of the exact cases after it, which
    // move with it.
    bool flexible = false;
    walker before;
    std::size_t row = 0;
    std::int64_t lag = 0;
    for (const ask &a : plan) {
        const bool exact = a.kind == asked::exact;
        const window w = window_of(a.length, b);
        walker end;
        bool met = !exact && meet(at, a, w, end);
        if (!exact && !met && flexible && move_before(out, row, before, lag, a, b, at))
            met = meet(at, a, w, end);
        planned spacer;
        if (!exact && !met && spacer_before(at, a, b, spacer)) {
            out.push_back(spacer);
            met = meet(at, a, w, end);
        }
        if (!met)
            end = walk(at, a.length);
        if (exact) {
            lag += end.k - at.k;
        } else {
            flexible = met;
            before = at;
            row = out.size();
            lag = 0;
        }
        // A length below 0 is written as typed, and draws nothing.
        out.push_back({met ? end.k - at.k : a.length, answer_of(at, end), a, met || exact});
        at = end;
    }
    return out;
}
