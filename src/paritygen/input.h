// Decimal integers from standard input, read the way the operator types them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class got {
    num,       // a number, in v
    end,       // end of input, or only white space before it
    word,      // a word that does not begin like a number: "abc", "+"
    malformed, // a word that begins like a number but is none: "1O", "10.5"
    range,     // a number outside the signed 64-bit range
    wide,      // a NUL byte where UTF-16 without its mark would have one
    error,     // the stream could not be read; the system's reason in err
};

struct token {
    got kind = got::end;
    std::int64_t v = 0;
    // errno of the failed read.  0 where the system gave no reason: a C
    // library need not set errno when a stream fails, and a stand-in reason
    // would be a made-up one.
    int err = 0;
    std::string text;       // the word, printable, cut in the middle if long
    std::int64_t chars = 0; // how many characters the word has
};

// The word as a message shows it: quoted, and with its length when the
// middle is left out.
std::string quoted(const token &t);

// How the bytes of the input stand for characters, known from its first
// bytes.
enum class coding {
    unknown, // nothing read yet
    bytes,   // a byte is a character, as plain text or UTF-8 has it
    utf16le, // two bytes a character, the low one first
    utf16be, // two bytes a character, the high one first
};

// A stream and what the reader has taken from it but not yet used: the
// characters read ahead, last first.  Its own look-ahead, since a C library
// may give back only one byte with ungetc, and telling a mark from text
// takes up to three.
struct input {
    std::FILE *f = nullptr;
    coding code = coding::unknown;
    int held[3] = {};
    int count = 0;
    int err = 0;            // errno of the read that failed
    std::uint64_t seen = 0; // characters handed out so far
};

// Standard input, ready for read_num.  On Windows a file or pipe is read as
// bytes, as everywhere else, so that a 0x1A byte is a character and not the
// end; the console keeps its text mode, where Ctrl+Z and Enter end it.
input stdin_input();

// Reads the next white-space-separated word.  A number is a word that is an
// optional sign and digits and nothing else, with any number of leading
// zeros: "+007" is 7.  A word that begins like one (a digit, or a sign and
// a digit) and goes on otherwise, "1O" or "10.5", is malformed; one that
// does not, "abc" or a lone "+", is a word.  The word ends at the white
// space after it, so a number typed at a console is taken at once, and a
// word that the input's end breaks off is judged as it stands.  A number
// too large is read to its last digit, so it is reported whole, never
// wrapped.
//
// Input saved by Windows tools may start with a byte-order mark, which says
// how its text is encoded and is no text itself: after EF BB BF (UTF-8) the
// bytes are read as without it, after FF FE or FE FF the input is UTF-16,
// little- or big-endian, and its ASCII characters read as those bytes would.
// Only a first byte of EF, FF or FE makes the reader look at the next ones;
// a mark that breaks off (EF BB 35) is no mark, and its bytes are read as
// they are.  In UTF-16 a character outside ASCII is one that is no number,
// shown in text as \uXXXX; one beyond 16 bits comes as its two surrogates,
// \ud83d\ude00, as JSON writes it.  A last byte without the other half of
// its character is a character that is no number of its own, shown as \xNN.
// Without a mark, a NUL byte among the first two, at the start of a word or
// right after a digit is what UTF-16 text would hold there, and gives wide.
token read_num(input &in);
