// The names of the program's own files beside the files it puts in place,
// names no one else gives a file, whatever the outputs are called:
//   ".brindlemark-XXXXXX.part"  a new file being written (XXXXXX: six random
//                               letters or digits)
//   ".brindlemark-XXXXXX.old"   a previous file moved aside while a set of new
//                               files is put in place
// One rule makes them (StagingNameBeside) and one recognises them
// (IsStagingName).
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class Staging {
  New,       // ".part"
  Previous,  // ".old"
};

// A new random staging name of `kind` in the folder of `path`, the folder
// spelled as `path` spells it.
std::string StagingNameBeside(const std::string& path, Staging kind);
// Whether a file name (without its folder) is a staging name, of `kind`
// when given.
bool IsStagingName(std::string_view name, std::optional<Staging> kind = std::nullopt);

// Creates a new empty file under a staging name beside `path`, to take the
// place of `path` later (native::CreateReplacement), and returns its name in
// `temp`. Its digest is kept when it is written whole (KeepDigestOf). 0 or
// the system's code.
int CreateStagingFile(const std::string& path, std::string& temp);
