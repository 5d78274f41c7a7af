// What an export asks of each platform its own way: the stop signals
// noted, not acted on, so that the export removes its own unfinished
// package and then ends as the signal would have ended it; a place looked
// at; a file or folder made where nothing stands, and removed; and a
// package put in place without taking the place of anything but an empty
// folder.
#pragma once

#include <cstdio>

// From now on a stop signal (Ctrl+C, SIGTERM, a closed terminal...) only
// marks the program as asked to stop; a signal ignored at the start stays
// ignored.  A file-size limit makes a write fail, not end the program.
void note_stops();
bool stop_asked();

// Ends the program as the noted signal ends it.
[[noreturn]] void end_as_stopped();

// Creates name for writing in binary mode where nothing stands under it, a
// link included.  On failure, errno holds the reason.
std::FILE *create_exclusive(const char *name);

// What stands under name, a link not followed: nothing, a folder, or
// anything else (a file, a link, a device); unknown where that cannot be
// told, with the reason in err.
enum class place_kind { none, folder, other, unknown };
place_kind kind_of_place(const char *name, int &err);

// Makes the folder name where nothing stands: 0, or the system's reason.
int make_folder(const char *name);

// Removes the file, or the empty folder, name: 0, or the system's reason.
int remove_name(const char *name, bool folder);

// Renames from to to, where nothing stands under to, or (folder) an empty
// folder: 0, or the system's reason.
int place_new(const char *from, const char *to, bool folder);
