// A folder of cases, .N.in and .N.out, as every program meets it: opened
// once and held, listed once into its cases in case-number order, and each
// case's file reached by its own name in the held folder (files.h), never by
// a path rebuilt from the folder's name, so that the folder read is the one
// locked and written, whatever is renamed or retargeted meanwhile.  One
// folder named two ways is one: it is told by its identity (lock.h).
#pragma once

#include "check.h"
#include "files.h"
#include "lock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// What a folder's listing says of a name: not there, a plain file itself
// (no link), or anything else, which is looked at before it is opened.  A
// name named on the command line is looked at.
enum class listed { absent, plain, look };

// A case's two names as the folder's listing has them.
struct case_files {
    std::int64_t n = 0;
    listed in = listed::absent, out = listed::absent;
};

struct folder {
    std::string name;              // as the user named it
    std::string shown;             // what its cases' names are shown behind: "" or "DIR/"
    folder_handle at = no_folder;  // no_folder where it could not be held
    bool readable = false;         // held so that it may be listed and locked
    int err = 0;                   // and if not, why not
    std::string id;                // its identity; "" where it cannot be told
    std::vector<case_files> cases; // once listed
    bool temporary = false;        // a temporary answer file is there, once listed

    folder() = default;
    folder(const folder &) = delete;
    folder &operator=(const folder &) = delete;
    folder(folder &&o) noexcept;
    folder &operator=(folder &&o) noexcept;
    ~folder() { let_go(at); }
};

// Opens folder dir and holds it; named says its cases' names are shown
// behind its own.  A folder that cannot be held says why in err.
folder open_folder(const std::string &dir, bool named);

// Lists the held folder's cases into f.cases: why it cannot be listed, or
// nothing.
std::error_code list_cases(folder &f);

// The name, in the folder f, that reaches the file whole names: its own
// part where the folder is held, else whole.
const char *own_name(const folder &f, const std::string &whole);

// Case n's file with suffix (".in", ".out"), shown behind the folder's name,
// in name: the same buffer for every case.
void case_file_name(const folder &f, std::string &name, std::int64_t n, std::string_view suffix);

// Takes f's lock (lock.h), where it may be had.
lock_state lock(const folder &f, int &err);

// Whether the listed folder shows what a run leaves while it writes there:
// an input file with no answer file beside it, or a temporary answer file.
bool shows_a_run(const folder &f);

// Whether one of our runs writes in the listed folder now: asked of the
// system only where the folder shows one.  Reading Linux's table of locks
// waits until every processor has passed a quiet point, some tens of
// milliseconds (16 to 29 ms here, against 25 ms to read a case of 10^7
// values), which a finished folder would pay for nothing.
bool run_now(const folder &f);

// The temporary answer file of answer file out whose name's part is part;
// and whether a name of a folder's listing is one.
std::string temporary_answer(const std::string &out, std::string_view part);
bool is_temporary_answer(std::string_view name);
constexpr std::size_t temporary_part = 16; // hex digits

// What reading a file of a case found: it, nothing under the name, no plain
// file, or a file that could not be read (err says why).
enum class found { file, none, not_plain, unread };

// Opens the input file name in the folder at (own_name), as the listing saw
// it, into f, to be closed with close_in where it gives found::file: for a
// reader that reads the open file further.  A FIFO or a device is never
// opened.
found open_case_input(folder_handle at, const char *name, listed seen, in_file &f, int &err);

// Reads the input file name in the folder at (own_name), as the listing saw
// it, into v: the exact reader or the fast one, as read_input (scan.h)
// chooses.  A FIFO or a device is never opened.
found read_case_input(folder_handle at, const char *name, listed seen, verdict &v, int &err);

// Reads the answer file name into a; where shown is given, what it holds as
// a message shows it: its number, or its bytes quoted.
found read_answer_file(folder_handle at, const char *name, listed seen, answer_text &a, std::string *shown, int &err);
