#include "answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <vector>

namespace {

// The least number of swaps, by breadth-first search over every arrangement
// reachable by swapping two elements; -1 when none gives every position its
// parity.  An arrangement is the parities of the elements, bit j for
// position j.
std::int64_t fewest_swaps(int len, unsigned start)
{
    unsigned placed = 0;
    for (int j = 1; j < len; j += 2)
        placed |= 1u << j;
    std::vector<std::int64_t> dist(1u << len, -1);
    std::queue<unsigned> todo;
    dist[start] = 0;
    todo.push(start);
    while (!todo.empty()) {
        unsigned p = todo.front();
        todo.pop();
        if (p == placed)
            return dist[p];
        for (int u = 0; u < len; ++u)
            for (int v = u + 1; v < len; ++v) {
                unsigned q = p;
                if (((p >> u) ^ (p >> v)) & 1) // swapping equal parities changes nothing
                    q ^= (1u << u) | (1u << v);
                if (dist[q] < 0) {
                    dist[q] = dist[p] + 1;
                    todo.push(q);
                }
            }
    }
    return -1;
}

// Every array of up to ten elements, with values 2 ... 5 standing for each
// parity in turn, against the search.
TEST(Answer, MatchesAnExhaustiveSearchOnSmallArrays)
{
    for (int len = 0; len <= 10; ++len)
        for (unsigned bits = 0; bits < (1u << len); ++bits) {
            tally t;
            for (int j = 0; j < len; ++j)
                add(t, j, 2 + static_cast<int>((bits >> j) & 1) + 2 * (j % 2));
            ASSERT_EQ(answer(t), fewest_swaps(len, bits)) << "length " << len << ", parities " << bits;
        }
}

TEST(Answer, LargeTallies)
{
    // Every position misplaced: a million of each parity, mended pairwise.
    tally t;
    for (std::int64_t j = 0; j < 2000000; ++j)
        add(t, j, j + 1);
    EXPECT_EQ(answer(t), 1000000);
    // One odd value too many and no swaps help, however large the counts.
    add(t, 2000000, 2000001);
    EXPECT_EQ(answer(t), -1);
}

} // namespace
