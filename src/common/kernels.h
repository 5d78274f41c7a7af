// A table of kernels: the ways a build has of doing one job, the portable
// one first and the fastest last, each row with the instructions it is
// built with, the same statement its functions' target is made from.  A row
// runs where the processor has every one of them.  Adding a kernel is a
// file, a row and a line in CMake.
#pragma once

#include "cpu.h"

#include <array>
#include <cstddef>
#include <span>

template <class P>
struct kernel {
    P p;
    cpu_set needs; // 0 for the portable row
};

// The rows of table a processor that runs have takes, in the table's order.
template <class P, std::size_t N>
class runnable {
public:
    explicit runnable(const kernel<P> (&table)[N], cpu_set have = cpu_features())
    {
        for (const kernel<P> &k : table)
            if ((k.needs & ~have) == 0)
                rows_[n_++] = k.p;
    }

    std::span<const P> rows() const { return {rows_.data(), n_}; }

private:
    std::array<P, N> rows_{};
    std::size_t n_ = 0;
};
