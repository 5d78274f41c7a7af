// Windows' error codes as the C library's errno values, so that every
// message gives the reason in the words strerror has for it, as fopen's
// failure would give it, on every platform alike.
#pragma once

// The errno value for GetLastError()'s e: EIO for a code not in the map.
int errno_of(unsigned long e);
