// Whether a case's files can fit on the disk, asked before its values are
// written: a length mistyped by a few digits would otherwise write until the
// disk is full, failing every other program that writes there meanwhile.
#pragma once

#include "rng.h"

#include <cstdint>
#include <string>

// The bytes free to this user on the current folder's file system, -1 where
// the system cannot tell, and the size of its blocks, in which files take
// their room.
struct disk_space {
    std::int64_t free = -1;
    std::int64_t block = 1;
};

disk_space free_space();

// What a run knows of its disk between two asks: the bytes free when last
// asked, less what its own files have taken since, at most.  Another writer
// may take more meanwhile, so this only says when to ask again.
struct disk {
    std::int64_t left = -1; // -1: not asked yet
    std::int64_t block = 1;
    bool unknown = false; // the system cannot tell: never asked again
    disk_space (*ask)() = free_space;
};

// The bytes the input file of a case of length m takes, its length's line
// of line bytes included, where its values come from the state r: exact,
// counted by writing them on the fastest path into memory alone.
std::uint64_t input_bytes(std::int64_t m, std::int64_t line, rng r);

// The same, from the first `first` values counted and the rest taken at
// their mean: the values' lengths vary so little that 2^24 of them give a
// longer case's size within 0.002 % (at most 0.0011 % measured, from 2^25
// to 3 * 2^28 values, from two states; space_test checks 0.01 %).
double estimated_bytes(std::int64_t m, std::int64_t line, rng r, std::int64_t first);

// Why case of length m, its length's line line bytes, whose values come
// from r, cannot fit, or nothing.  Asks the system only where what the run
// knows leaves less than twice the expected room free, and counts the
// case's exact need only where the answer leaves less: a run of small cases
// on a roomy disk asks once.  The need is the input file's exact size, the
// length's line included, rounded up to the disk's blocks, and the answer
// file's block; a case is refused only where that is more than is free.
// Past 2^28 values, where the count would take a second, the need is the
// estimate, and the case is refused only where it passes the free space by
// more than 0.1 %.
std::string cannot_fit(disk &d, std::int64_t m, std::int64_t line, const rng &r);

// The case of length m was written: what the run knows of the disk loses
// the most its files can take.
void took(disk &d, std::int64_t m, std::int64_t line);
