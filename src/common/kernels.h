// A table of kernels: the ways a build has of doing one job, the portable
// one first and the fastest last, each row with its check of the processor.
// Adding a kernel is a file, a row and a line in CMake.
#pragma once

#include <array>
#include <cstddef>
#include <span>

template <class P>
struct kernel {
    P p;
    bool (*runs)();
};

// The portable row's check.
inline bool always()
{
    return true;
}

// The rows whose check passes on this processor, in the table's order.
template <class P, std::size_t N>
class runnable {
public:
    explicit runnable(const kernel<P> (&table)[N])
    {
        for (const kernel<P> &k : table)
            if (k.runs())
                rows_[n_++] = k.p;
    }

    std::span<const P> rows() const { return {rows_.data(), n_}; }

private:
    std::array<P, N> rows_{};
    std::size_t n_ = 0;
};
