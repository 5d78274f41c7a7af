// Whether a case's input file can fit on the disk at all, asked before its
// values are written: a length mistyped by a few digits would otherwise
// write until the disk is full, failing every other program that writes
// there meanwhile.
#pragma once

#include <cstdint>
#include <string>

// The bytes free to this user on the current folder's file system, or -1
// where the system cannot tell.
std::int64_t free_space();

// Why a case of length m cannot fit in free bytes, or nothing: every value
// takes at least two bytes, a digit and its space, beside the length's line
// (line bytes), so the bound is never more than the file will take and a
// case that could fit is never refused.  Lengths whose bound is at most
// 1 MiB pass without asking the system, so small cases cost nothing.
std::string cannot_fit(std::int64_t m, std::int64_t line, std::int64_t (*free)() = free_space);
