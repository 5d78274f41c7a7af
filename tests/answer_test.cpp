#include "answer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <queue>
#include <vector>

namespace {

bool placed(const std::vector<int> &p)
{
    for (std::size_t j = 0; j < p.size(); ++j)
        if (p[j] != static_cast<int>(j % 2))
            return false;
    return true;
}

// The least number of swaps, by breadth-first search over every arrangement
// reachable by swapping two elements; -1 when none is placed.
std::int64_t fewest_swaps(const std::vector<int> &start)
{
    std::map<std::vector<int>, std::int64_t> dist{{start, 0}};
    std::queue<std::vector<int>> todo;
    todo.push(start);
    while (!todo.empty()) {
        std::vector<int> p = todo.front();
        todo.pop();
        if (placed(p))
            return dist[p];
        for (std::size_t u = 0; u < p.size(); ++u)
            for (std::size_t v = u + 1; v < p.size(); ++v) {
                std::vector<int> q = p;
                std::swap(q[u], q[v]);
                if (dist.emplace(q, dist[p] + 1).second)
                    todo.push(q);
            }
    }
    return -1;
}

// Every array of up to ten elements, with values 2 ... 5 standing for each
// parity in turn, against the search.
TEST(Answer, MatchesAnExhaustiveSearchOnSmallArrays)
{
    for (int len = 0; len <= 10; ++len)
        for (int bits = 0; bits < (1 << len); ++bits) {
            std::vector<int> par;
            tally t;
            for (int j = 0; j < len; ++j) {
                int p = (bits >> j) & 1;
                par.push_back(p);
                add(t, j, 2 + p + 2 * (j % 2));
            }
            ASSERT_EQ(answer(t), fewest_swaps(par)) << "length " << len << ", parities " << bits;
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
