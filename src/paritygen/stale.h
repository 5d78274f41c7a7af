// The answer files that an earlier run left in the folder, learnt by one
// read of the folder at start: a case whose answer name is not there then
// costs no look at that name.  100,000 cases of length 1 took 5 % longer
// with a look at each (bench/run.sh).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct stale {
    std::vector<std::int64_t> cases; // N of every ".N.out" there, in order
    std::size_t next = 0;            // where has_stale looks next
    bool unknown = false;            // the folder could not be read
};

// Reads the current folder.  Every name of the form ".N.out" counts,
// whatever stands under it: remove_plain (guard.h) decides what goes.
stale find_stale();

// Whether case i may have an earlier run's answer file, which is so of
// every case when the folder could not be read.  The cases are asked for in
// increasing order.
bool has_stale(stale &s, std::int64_t i);
