// The name of a folder's lock on Windows, for the lock itself and for a
// look at whether a run holds it (OpenMutexW), so that both name it alike.
#pragma once

#include <string>

// The name of folder dir's mutex, after its identity (folder_identity,
// lock.h), in the session's namespace.  False, with the system's reason in
// err, when the folder cannot be opened or told.
bool folder_mutex_name(const char *dir, std::wstring &name, int &err);
