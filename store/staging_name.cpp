/*
 * Makes, recognises and creates the names under which new and moved-aside files wait beside their
 * final names. Making and recognising share the same start, random length and endings, so changing
 * a constant leaves files already on disk under the old pattern unrecognised.
 */
#include "store/staging_name.h"

#include <cerrno>
#include <random>

#include "platform/file_streams.h"
#include "platform/native_file.h"

namespace {

constexpr std::string_view kStart = ".brindlemark-";
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kEndings[] = {".part", ".old"};  // by Staging

// The enum's value is the index, so the order of Staging and kEndings must stay the same.
std::string_view EndingOf(Staging kind) { return kEndings[static_cast<int>(kind)]; }

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string StagingNameBeside(const std::string& path, Staging kind) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::size_t cut = path.find_last_of(native::kSeparators);
  // The separator stays with the folder; a path without one gives a bare name.
  std::string name = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  name += kStart;
  std::random_device random;
  // The 1 taken off is the terminating zero, which leaves 62 characters.
  for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  name += EndingOf(kind);
  return name;
}

bool IsStagingName(std::string_view name, std::optional<Staging> kind) {
  if (!name.starts_with(kStart)) return false;
  name.remove_prefix(kStart.size());
  if (name.size() < kRandomLetters) return false;
  for (char c : name.substr(0, kRandomLetters))
    if (!IsLetterOrDigit(c)) return false;
  name.remove_prefix(kRandomLetters);
  // All that remains must equal the ending, so "x.part.bak" style tails fail.
  if (kind) return name == EndingOf(*kind);
  return name == EndingOf(Staging::New) || name == EndingOf(Staging::Previous);
}

int CreateStagingFile(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = StagingNameBeside(path, Staging::New);
    const int code = native::CreateReplacement(path, name);
    if (code == EEXIST || code == EINTR) continue;  // another name
    if (code != 0) return code;
    KeepDigestOf(name);
    // Set on success alone; after 100 taken names the caller gets EEXIST.
    temp = std::move(name);
    return 0;
  }
  return EEXIST;
}
