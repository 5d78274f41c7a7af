// A case's files as the checker and the judge read them: the input file
// word by word, as the exercise's readers read it, and the answer file's
// one number.
//
// A word is a run of bytes between white space (space, tab, line feed,
// vertical tab, form feed, carriage return).  A number is a word that is an
// optional sign and digits and nothing else; leading zeros are fine, as any
// reader of numbers takes them ("+007" is 7).  The input file is the length
// (any 64-bit number; 0 or less means no values), then exactly that many
// values, each a number from 1 to the largest 64-bit one, then nothing but
// white space.  The bytes come in pieces of any size, so a file of any size
// is read in a fixed amount of memory; nothing is stored but counts, and
// nothing is read past the byte that decides the verdict.
#pragma once

#include "answer.h"
#include "number.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What an input file holds, once read to its end.
struct verdict {
    bool ok = false;
    std::int64_t values = 0; // how many, when ok
    std::int64_t answer = 0; // the answer they give, when ok
    std::string what;        // why it is not well formed
    std::int64_t line = 0;   // and where: the line, from 1
    std::int64_t byte = 0;   // and the byte in the file, from 1, as cmp counts
    // Not well formed only because the file ends too soon, before its
    // length or its last value, as a run writing it leaves it when it is
    // stopped: values is how many it holds, length the first line's (0
    // when it holds none).
    bool cut = false;
    std::int64_t length = 0;
    tally t = {}; // the misplaced values of each parity, when ok

    friend bool operator==(const verdict &, const verdict &) = default;
};

struct exact_reader {
    enum class stage { length, values, after } at = stage::length;
    bool failed = false; // the verdict is known: nothing more to read
    verdict v;
    std::int64_t line = 1;
    std::int64_t pos = 0; // bytes read so far
    // The word being read, if any.
    bool in_word = false;
    bool neg = false;
    bool digits = false;   // a digit seen
    bool big = false;      // past the 64-bit range
    std::uint64_t mag = 0; // its magnitude, while not big
    std::int64_t word_line = 0;
    std::int64_t word_byte = 0;
    // The case so far.
    std::int64_t m = 0; // the length
    std::int64_t k = 0; // values read
    tally t;
    // The first bytes, while they may be a byte-order mark.
    unsigned char mark[3] = {};
    int marked = 0;
};

// Reads the next n bytes of the file.  Returns false once the file is known
// to be malformed, when reading on would tell nothing more.
bool feed(exact_reader &r, const char *p, std::size_t n);

// The end of the file: the verdict.
verdict finish(exact_reader &r);

// A count of values in words: "1 value", "5 values".
std::string values_text(std::int64_t n);

// What a case's line says of a verdict that is not ok: "malformed: WHAT
// (line L, byte B)"; and, of one cut where a run stops, where it stops:
// "the input holds no length yet", "the input ends after K of M values".
std::string malformed_text(const verdict &v);
std::string cut_text(const verdict &v);

// What both programs say of an input cut where a run stops, with no answer
// file beside it: "unfinished: no answer file, and " and where it stops.
std::string unfinished_text(const verdict &v);

// What an answer file holds.
struct answer_text {
    enum class kind { none, number, bad } is = kind::none; // none: empty
    std::int64_t v = 0;
    std::int64_t start = 0; // the bytes between white space: where they start
    std::int64_t end = 0;   // and end, or where the reading stopped
    bool more = false;      // the reading stopped before the file's end
};

// The answer file, read piece by piece as the input file is.
struct answer_reader {
    answer_text a;
    std::int64_t pos = 0;
    int words = 0;
    bool in_word = false, bad = false, neg = false, digits = false, big = false;
    std::uint64_t mag = 0;
};

// Once the file is known to hold something other than one number, this
// many bytes from its first word on are enough to show what it holds.
constexpr std::int64_t answer_shown_bytes = 1 << 16;

// Reads the next n bytes.  Returns false once the file is known to hold
// something other than one number and answer_shown_bytes of it have been
// read from its first word on: reading on would tell nothing more.
bool feed_answer(answer_reader &r, const char *p, std::size_t n);
answer_text finish_answer(answer_reader &r);
