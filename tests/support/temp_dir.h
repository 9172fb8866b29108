// A fresh folder under the system's temporary folder, removed afterwards, and
// small helpers to put and read files in it.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a file in the folder.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// Runs with the working directory changed, restoring it afterwards.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path);
  ~WorkingDirectory();

 private:
  std::string saved_;
};

void WriteFile(const std::string& path, std::string_view bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
// Whether `name` is the set replacement's journal or one of the previous
// files it keeps beside a run's outputs until the next run.
bool IsKeptWithTheSet(std::string_view name);
// Every file of a folder, by name, with its bytes, but those (FilesOf).
std::map<std::string, std::string> FilesOf(const std::string& folder);
std::map<std::string, std::string> EveryFileOf(const std::string& folder);
bool Exists(const std::string& path);
