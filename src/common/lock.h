// One run a folder: a run that writes case files holds the folder's lock
// from its start to its end, so no two runs write one folder at once and
// what a run read of the folder at its start stays true for it.
//
// The lock is the system's, held by the process and let go by the system
// however the process ends, a kill included; nothing is added to the
// folder.  It is the folder itself, however it is named: on POSIX flock on
// the folder, on Windows a named mutex after the folder's identity (its
// volume and file ID).  A POSIX run and a Windows run (Wine, a shared drive)
// do not see each other's.
//
// Any program may flock a folder, and Linux's table of locks tells only a
// lock's kind, holder and inode: beside the flock, a run holds a shared
// record lock of one byte at an offset no program has a use for (the bytes
// "paritygn"), on the folder's open description, which the table shows as
// such.  That mark, not the flock, tells a look that one of our runs holds
// the folder; a mutex after the folder's identity is ours already.
#pragma once

#include "files.h"

#include <string>

enum class lock_state {
    held,     // ours until the process ends
    busy,     // another run holds it
    unlocked, // the folder cannot be locked here; the run goes on without
};

// Takes the lock of folder dir without waiting.  A folder that cannot be
// opened (one the user may write to but not read) or a file system without
// locks gives unlocked, with the system's reason in err, and the run goes
// on as if alone.
lock_state lock_folder(const char *dir, int &err);

// The same of a held folder (files.h), which need not stay held: the lock
// keeps a handle of its own.
lock_state lock_folder(folder_handle at, int &err);

// What tells folder dir from every other, however it is named: its device
// and inode on POSIX, its volume serial number and file ID on Windows.
// False, with the system's reason in err, when it cannot be told.
bool folder_identity(const char *dir, std::string &id, int &err);
bool folder_identity(folder_handle at, std::string &id, int &err);

// Whether one of our runs holds the lock of folder dir now, found without
// taking it, so that a run starting at that moment is never refused for the
// look; another program's lock on it is none of ours.  False wherever the
// system cannot tell: on POSIX it is read from Linux's /proc/locks, on
// Windows from whether the folder's mutex exists.
bool folder_busy(const char *dir);
bool folder_busy(folder_handle at);
