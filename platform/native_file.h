// The operating system's side of files: the few calls that the portable file
// layer (platform/file_io.h) and the settings need, one implementation per
// system (platform/posix/, platform/win32/). Paths are bytes as the settings
// files hold them. Every call that can fail returns 0 or the system's error
// code, which ErrorText turns into the system's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace native {

using Handle = std::intptr_t;
inline constexpr Handle kNoFile = -1;

enum class Access {
  Read,
  Write,   // created or emptied
  Append,  // created, or written at its end
};

int Open(const std::string& path, Access access, Handle& file);
// `got` is 0 at the end of the file.
int Read(Handle file, char* into, std::size_t size, std::size_t& got);
// Writes some of the bytes; `put` says how many.
int Write(Handle file, const char* from, std::size_t size, std::size_t& put);
int Close(Handle file);

// The code of a write that could place no byte (a full disk).
int NoSpaceCode();
// The code of a read from a folder.
int IsFolderCode();
std::string ErrorText(int code);

enum class Kind { Regular, Folder, Other };

// What the system knows of an open file: its identity (device and index
// number), its kind and its size.
struct Facts {
  bool valid = false;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  Kind kind = Kind::Other;
};
Facts FactsOf(Handle file);

// True when a file or folder of exactly this path exists; no wildcards.
bool Exists(const std::string& path);
// Creates an empty file when nothing of that name exists; an existing file
// is left as it is.
void CreateIfMissing(const std::string& path);
// The working folder; empty when it cannot be told.
std::string CurrentFolder();
// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> Environment(const char* name);
// Whether the standard error stream is a terminal.
bool StandardErrorIsTerminal();
// Whether a line end is stored as CR LF (Windows): Write stores each '\n'
// as the pair, and the file layer reads the program's own files back with
// the pair as one '\n', which gives back exactly the bytes written.
inline constexpr bool kCrLfLineEnds =
#ifdef _WIN32
    true;
#else
    false;
#endif

// The folder separator of paths on this system.
inline constexpr char kSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace native
