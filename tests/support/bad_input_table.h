// The bad-input table's machinery: every case runs in a fresh folder that is
// the working folder and, unless the case says else, the data directory.
// For each case: no exception escapes a handler; where the system refused
// something, one message box names the file and nothing is launched;
// otherwise the case's file is launched; and no file other than the
// program's own outputs (the run's files in the data directory, the
// settings files at start-up) is created, changed or removed anywhere in
// the folder.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/scripted_platform.h"
#include "support/report_bytes.h"
#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The huge sources; smaller under AddressSanitizer, which checks every read.
inline constexpr std::uint64_t kMiB = 1 << 20;
inline constexpr std::uint64_t kLongLineBytes = (kSanitized ? 24 : 100) * kMiB;
inline constexpr std::uint64_t kHugeSourceBytes = (kSanitized ? 1024 : 3072) * kMiB;

extern const std::string kQueryPrefix;

// What a case sets up and what it expects.
struct Env {
  Env(TempDir& d, ScriptedPlatform& p) : dir(d), platform(p), dataDir(d.Path() + "/") {}
  // Undoes what the case did to the system (a mount, an attribute), also
  // when an assertion ended the case early.
  ~Env() {
    for (auto u = undo.rbegin(); u != undo.rend(); ++u) (*u)();
  }
  TempDir& dir;
  ScriptedPlatform& platform;
  std::string dataDir;  // ends in '/'; the working folder unless a case says else
  // The single message box must name this path (for a file) or hold this
  // text; empty: no message box.
  std::string message;
  // The file name (in the data directory) or the URL that is launched;
  // empty: nothing (a message box always means nothing).
  std::string launched;
  bool byProgram = false;   // launched with the browser program, not xdg-open
  bool flatMemory = false;  // the run's peak memory stays small
  std::string skipped;      // why the system here does not allow the case
  std::vector<std::function<void()>> undo;
  long peakGrowthKiB = 0;

  std::string In(const std::string& name) const { return dataDir + name; }
};

struct BadInputCase {
  const char* what;
  std::function<void(Env&)> prepare;
  const char* control;
  std::function<void(Env&, TForm1&)> verify = nullptr;
  // Instead of the click: how the command is given.
  std::function<void(Env&, TForm1&)> act = nullptr;
};

std::size_t Count(const std::string& text, const std::string& piece);
// What every run leaves: as many rows in the report and lines in the name
// list as AddressCount says, each host without a delimiter after its first
// byte.
void ExpectConsistentRun(const Env& env, Layout layout);
void WriteSettings(const Env& env, const std::string& set, const std::string& setb, const std::string& setr);
bool Shell(const std::string& command);
// A chosen file that the user may not read: the command runs in a child
// that has dropped to an unprivileged user (as root no permission bit stops
// anything); its message boxes and launches come back through a pipe.
void ClickAsNobody(Env& env, TForm1& form, const char* control);
// Cases that ClickAsNobody acts in: skipped, with a message, unless the
// tests run as root.
void SkipUnlessRoot(Env& env);
// A folder whose path is `length` characters or more, made of nested
// folders whose separators fall so that its first 999 characters end with
// one of them. Returns the path with its trailing '/'.
std::string MakeDeepFolder(const std::string& root, std::size_t length);
// Removes a folder's contents however deep, with descriptors.
void EmptyFolder(int dirFd);

void RunBadInputCases(std::span<const BadInputCase> cases);
