// Paths as text: joining, splitting and making absolute, with the system's
// separators (native::kSeparators).
#pragma once

#include <string>
#include <string_view>

// A path that does not start from the working folder: "/..." on Linux;
// "C:\...", "C:/...", "\\server\..." or "\..." (the current drive) on Windows.
bool IsAbsolutePath(const std::string& path);
// The path itself when it is absolute, else the path within the working
// folder: what a program started in another folder needs.
std::string AbsolutePath(const std::string& path);

// The path of `name` in `folder`, with one separator between them.
std::string JoinPath(std::string folder, std::string_view name);

// The folder that holds `path`: what stands before its last separator ("/"
// for a file at the root), or "." for a bare name.
std::string FolderOf(const std::string& path);
// The last part of a path: the name of the file.
std::string FileNameOf(const std::string& path);
