// A folder's files, read and replaced: the calls each platform makes its
// own way.  Every failure gives the system's reason as an errno value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

enum class file_kind {
    none,  // nothing under the name
    plain, // a plain file, or a link to one
    other, // a directory, FIFO, device...: never to be opened
};

// A folder held open while its files are read and written, so that each is
// reached by its own name there, never by walking the folder's path again:
// the folder read is the folder written, whatever is renamed meanwhile, and
// 100,000 small cases do not spend a tenth of their time walking the path.
// On POSIX a descriptor of the folder; on Windows a handle that keeps the
// folder from being renamed or removed while it is held, with its name.
// no_folder stands for the current folder: names are then as given.
using folder_handle = std::intptr_t;
constexpr folder_handle no_folder = -1;

// Holds folder dir: no_folder, with the reason in err, if it cannot be.  A
// folder that may be searched but not read is held all the same where the
// system allows it (Linux), for its files; readable says whether it can be
// listed and locked, and err then says why not.
folder_handle hold_folder(const char *dir, bool &readable, int &err);
void let_go(folder_handle d);

// Whether name is a folder (or a link to one).
bool is_folder(const char *name);

// Where the file's own name begins in name, after the last separator.
std::size_t own_part(const std::string &name);

// The folder that name's file is in, as the user would write it: "." for
// a name without one.
std::string folder_part(const std::string &name);

// What stands under name, in the folder at if it is one; err holds the
// reason when that cannot be told.
file_kind file_kind_of(const char *name, int &err, folder_handle at = no_folder);

// A file open for reading.
struct in_file {
    std::intptr_t h = -1;
    std::int64_t size = -1; // when it was opened; -1 if that cannot be told
};

// Opens name (in the folder at if it is one) for reading, if it is a plain
// file: what took its place since kind_of looked is not read from (other,
// and err 0).  Gives err 0 when open.
file_kind open_in(const char *name, in_file &f, int &err, folder_handle at = no_folder);

// Reads up to n bytes from offset off: the count, 0 at the end, or -1 with
// the reason in err.  Safe to call from two threads at once.
std::int64_t read_in(in_file f, char *buf, std::size_t n, std::int64_t off, int &err);

// Whether a read of n bytes from off that gave got has met the end: a read
// short of n that reaches the size the file had when opened says so, with
// no read more to return 0.
inline bool at_end(in_file f, std::int64_t off, std::int64_t got, std::size_t n)
{
    return got < static_cast<std::int64_t>(n) && off + got == f.size;
}

void close_in(in_file f);

// Gives each name in the folder to each, with whether the listing itself
// says it is a plain file (no link, FIFO or device): a folder of 100,000
// cases would feel a look at every name.  Any other name is to be looked at
// before it is opened.  Returns why the folder could not be read to its
// end, or nothing.
std::error_code list_folder(folder_handle at, const std::function<void(std::string_view, bool)> &each);

// The file name in the folder dir ("" for the current one) as the user
// would write it: after the separator the user typed in dir, or the
// system's own where dir has none.
std::string in_folder(const std::string &dir, const std::string &name);

// Renames from over to, which may exist, both in the folder at: 0, or the
// reason.
int replace_file(const char *from, const char *to, folder_handle at = no_folder);

// For names no other process uses at the same time.
unsigned long process_id();
