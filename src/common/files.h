// The files paritycheck reads, and the answers it puts in place: the calls
// each platform makes its own way.  Every failure gives the system's reason
// as an errno value.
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

// A folder held open while the files in it are read, so that each is
// opened by its own name there, not by walking the folder's path again:
// 100,000 small cases spend a tenth of their time walking it.  no_folder
// where the platform or the folder gives none: names are then whole.
using folder_handle = std::intptr_t;
constexpr folder_handle no_folder = -1;
folder_handle hold_folder(const char *dir);
void let_go(folder_handle d);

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

// Gives each name in the folder dir to each, with whether the listing
// itself says it is a plain file (no link, FIFO or device): a folder of
// 100,000 cases would feel a look at every name.  Any other name is to be
// looked at before it is opened.  Returns why the folder could not be read
// to its end, or nothing.
std::error_code list_folder(const std::string &dir, const std::function<void(std::string_view, bool)> &each);

// The file name in the folder dir ("" for the current one) as the user
// would write it: after the separator the user typed in dir, or the
// system's own where dir has none.
std::string in_folder(const std::string &dir, const std::string &name);

// Renames from over to, which may exist: 0, or the reason.
int replace_file(const char *from, const char *to);

// For names no other process uses at the same time.
unsigned long process_id();
