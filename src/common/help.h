// The words that ask a program for its usage: --help everywhere, and on
// Windows /? too, which is where its users look (shell_posix.cpp,
// shell_win32.cpp).
#pragma once

#include <string_view>

bool asks_for_help(std::string_view word);
