// brindlemark-batch's command line and messages on Windows in Unicode: the
// arguments come from the wide command line, and the standard streams write
// to a console through the wide console API and to a pipe or a file as UTF-8.
#pragma once

#include <string>
#include <vector>

// The program's arguments, its own name first, in UTF-8.
std::vector<std::string> Utf8Arguments();
// Points argc and argv at Utf8Arguments(), kept for the program's life.
void UseUnicodeCommandLine(int& argc, char**& argv);

// Makes std::cout and std::cerr write each piece of text to a console with
// WriteConsoleW, and to a pipe or a file as UTF-8 with every '\n' stored as
// CR LF. A piece that is no valid UTF-8 (a path read from a settings file)
// is read in the ANSI code page.
void UseUnicodeStandardStreams();
