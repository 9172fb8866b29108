// File names as brindlemark-batch prints them to a terminal.
#pragma once

#include <string>
#include <string_view>

// The name as it is when every byte of it prints as itself. Otherwise the
// name in single quotes, with each control character (C0, DEL, C1) and each
// byte that is not part of valid UTF-8 given as the shell's $'...' escape
// between them, as ls and the GNU tools quote such names: "a\nb" is
// 'a'$'\n''b', and a quote within is '\''. Pasted into a shell, it names the
// same file; shown on a terminal, no byte of the name acts on the terminal.
std::string TerminalName(std::string_view name);
