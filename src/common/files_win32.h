// What the Windows platform files give each other of a held folder.
#pragma once

#include "files.h"

#include <string>

#include <windows.h>

// The held folder's handle; INVALID_HANDLE_VALUE for no_folder.
HANDLE handle_of(folder_handle at);

// The name that reaches the file name of the folder at: the held folder's
// own name joined to it, which stays the folder's while it is held.
std::string name_in(folder_handle at, const char *name);
