// The planner: for each case of a plan, the length to type into paritygen
// that gives the answer asked for, found by walking paritygen's own stream.
//
// Whether a position's value is misplaced (of the other parity than its
// position) depends on its third draw alone, and which of the two tallies
// it counts in on its position's parity.  So over the stream, value k
// moving a level up by one where k is even and misplaced, down where k is
// odd and misplaced, a case of m values from value q is solvable exactly
// when the level after it is the level before it.  A level moves by at
// most one a value, so a window of lengths reaches every level between its
// lowest and its highest: a sliding minimum and maximum decide each start.
#pragma once

#include "rng.h"

#include <cstdint>
#include <vector>

enum class asked { exact, solvable, unsolvable, spacer };

// One line of a plan: a length, and what its answer is to be.
struct ask {
    std::int64_t length = 0;
    asked kind = asked::exact;
};

// One case to write: its length and answer, what the plan asked (a spacer
// asks nothing of itself: it moves where the next case starts), and
// whether it could be met.
struct planned {
    std::int64_t length = 0;
    std::int64_t answer = 0;
    ask wanted;
    bool met = true;
};

// How far the planner may go: a near length is within `within` thousandths
// of a percent of the one asked, and a spacer before a case asked near n
// values has at most spacer_times * n + 1000 values.  Measured by
// bench/plan.sh on 100 cases in a row asked solvable: with a 10 % window
// and spacers up to 3 times, all are met near 10^5 and near 10^6; up to
// twice, 97 and 99 (96 near 90,000).
struct bounds {
    std::int64_t within = 10000;
    std::int64_t spacer_times = 3;
};

// The most values of a spacer before a case asked near n values.
std::int64_t spacer_most(std::int64_t n, const bounds &b);

// The lengths a flexible ask of n may take: lo ... hi.
struct window {
    std::int64_t lo, hi;
};
window window_of(std::int64_t n, const bounds &b);

// A place in paritygen's stream: the state before value k, the level
// there, and how many values before it are misplaced.
struct walker {
    rng r;
    std::int64_t k = 0;
    std::int64_t level = 0;
    std::int64_t misplaced = 0;

    void step();
    // n steps at once, a few values side by side; none for n of 0 or less.
    void advance(std::int64_t n);
};

// The cases to type, in order, spacers among them; a case that cannot be
// met is kept at its asked length with met false, and the rest planned
// after it as if it had been met.
std::vector<planned> make_plan(const std::vector<ask> &plan, const bounds &b);
