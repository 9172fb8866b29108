/*
 * Splits and joins paths purely as text; only AbsolutePath asks the system, for the working
 * folder.
 */
#include "platform/paths.h"

#include "platform/native_file.h"

std::string JoinPath(std::string folder, std::string_view name) {
  // An empty folder gets no separator, so "" and "a" give "a" and not "/a" at the root.
  if (!folder.empty() && folder.back() != '/' && folder.back() != native::kSeparator) folder += native::kSeparator;
  folder += name;
  return folder;
}

bool IsAbsolutePath(const std::string& path) {
#ifdef _WIN32
  return path.starts_with('\\') || path.starts_with('/') || (path.size() >= 2 && path[1] == ':');
#else
  return path.starts_with('/');
#endif
}

std::string AbsolutePath(const std::string& path) {
  if (IsAbsolutePath(path)) return path;
  const std::string folder = native::CurrentFolder();
  // With no known working folder the path comes back unchanged, so the result can still be
  // relative.
  return folder.empty() ? path : JoinPath(folder, path);
}

std::string FolderOf(const std::string& path) {
  std::size_t cut = path.find_last_of(native::kSeparators);
  if (cut == std::string::npos) return ".";
  // Keeps a leading separator: "/a" gives "/", not an empty string.
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of(native::kSeparators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
