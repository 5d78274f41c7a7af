// The three standard descriptors, open before the program opens anything.
#pragma once

// Makes sure descriptors 0, 1 and 2 are open, so that no case file, answer
// file or lock lands on one a caller left closed and is then read from or
// written to as a standard stream.  A closed one is opened on the null
// device for the other direction, as careful Unix tools do: reading a closed
// standard input, or writing a closed standard output, then fails with
// "Bad file descriptor", as it would have, instead of seeming to work.  The
// shell's first call (shell.h), before the program opens anything.
void open_std_files();

// Standard output in blocks of 64 KiB where it is not a terminal: a folder
// of 100,000 cases says some 4 MB, which the C library's 4 KiB blocks
// write in a thousand calls.  A terminal keeps its lines as they come.
// Called before anything is written.
void buffer_stdout();
