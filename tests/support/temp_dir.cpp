/*
 * Gives tests a scratch folder and a temporary change of working directory, both ended by
 * destructors, and snapshots a folder as a map from file name to bytes. EveryFileOf reads each
 * entry through ReadFile; FilesOf then drops the names IsKeptWithTheSet accepts, so snapshots
 * compare equal whatever journal or previous files remain.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "store/journal.h"
#include "store/staging_name.h"

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: try fresh names until one is created.
  static std::random_device seed;
  static std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    auto candidate = std::filesystem::temp_directory_path() / ("brindlemark-test-" + std::to_string(random()));
    // False means the name was already taken, so path_ stays empty and the loop draws another.
    if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
  }
  if (path_.empty()) throw std::runtime_error("no temporary folder");
#else
  std::string tmpl = (std::filesystem::temp_directory_path() / "brindlemark-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so tmpl holds the real name only after this call.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which in a destructor would end the
  // process.
  std::filesystem::remove_all(path_, ec);
}

// Declared after a TempDir it enters, it is destroyed first, leaving the folder before its
// removal.
WorkingDirectory::WorkingDirectory(const std::string& path) : saved_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  // An empty file sets failbit on s, yet str() still gives "", distinct from "<missing>".
  s << in.rdbuf();
  return s.str();
}

bool IsKeptWithTheSet(std::string_view name) { return name == kJournalName || IsStagingName(name, Staging::Previous); }

std::map<std::string, std::string> EveryFileOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

std::map<std::string, std::string> FilesOf(const std::string& folder) {
  std::map<std::string, std::string> files = EveryFileOf(folder);
  std::erase_if(files, [](const auto& file) { return IsKeptWithTheSet(file.first); });
  return files;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }
