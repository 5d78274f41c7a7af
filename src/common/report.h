// What every program says when something goes wrong, in one shape: its
// name, then what failed, on what, and the system's reason.  And one way of
// showing a word that came from outside in a message, so that no two
// programs show the same bytes two ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's name, set once at start: every message begins with it.
void report_as(const char *program);

// One line on standard error: the program's name, then why.
void report(const std::string &why);

// A file or folder's name for a line or a message: as it is, unquoted, a
// space as a space, but for the bytes that could move the cursor, start a
// line of their own or be taken for something else by the terminal (below
// 0x20, 0x7f, the C1 controls, bytes that are not UTF-8), each shown as
// \xNN.  So no name can forge a line, and a plain one keeps its looks.
std::string shown_name(const std::string &name);

// The same added to the end of s, which makes no string of its own.
void add_shown_name(std::string &s, std::string_view name);

// "cannot WHAT NAME: REASON", with the system's reason for errno value err;
// the line ends after the name where the system gave none.  The name is
// shown as shown_name shows it.
std::string cannot(const char *what, const std::string &name, int err);

// A folder for a message: "this folder" for the current one ("."), else its
// name as shown_name shows it.
std::string shown_folder(const std::string &dir);

// What a run says when another run holds the folder dir's lock ("." for the
// current folder).
std::string busy_folder(const std::string &dir);

// What a command line that is wrong is told, its words shown as shown_name
// shows a name: "unknown option '--fast'", and "'0' is not a value for
// --jobs (1 to 256)", the values it takes after it where they are a range.
std::string unknown_option(std::string_view option);
std::string not_a_value(std::string_view value, std::string_view option, std::string_view range = {});

// A character for a message: printable ASCII as it is, a space included,
// anything else escaped, so that a message stays one line of ASCII: a byte
// as \xNN, a 16-bit unit of UTF-16 text (unit set) past ASCII as \uXXXX.
void show(std::string &s, int c, bool unit = false);

// A word of this many characters or fewer is shown whole; a longer one by
// its first and last shown_whole / 2 around "...", and its length.
constexpr std::int64_t shown_whole = 32;

// The text of a word of count characters for a message, each shown as show
// shows it: chars holds them all (n = count) when there are at most
// shown_whole, else the first and the last shown_whole / 2 in that order (n
// = shown_whole), which are shown around "...".
std::string shown_word(const int *chars, std::size_t n, std::int64_t count, bool units = false);

// The same for bytes: all of them, or the first and last shown_whole / 2
// joined.
std::string shown_word(const std::string &bytes, std::int64_t count);

// A word's shown text quoted, and its length after it when the middle is
// left out: '0000000000000000...00000000000000x9' (1000002 characters).
std::string quoted(const std::string &shown, std::int64_t count);
