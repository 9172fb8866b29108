// The settings files with arbitrary contents: the readers of a character, an
// integer and a line agree with the plain rules ("%c", "%d" with saturation,
// the first line with CR LF as one line end), and a start-up of the main
// window through the scripted platform loads what they give and goes on.
//
// Input: one byte saying which of "set.txt", "setb.txt", "setr.txt" and
// "sett.txt" exist, then their contents (FuzzedDataProvider strings).
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>

#include "app/main_window.h"
#include "fuzz/fuzz_support.h"
#include "settings/settings.h"
#include "support/scripted_platform.h"

namespace {

// Only a leading CR LF counts as a line end: "\r\nr" gives '\n', while "\rr" gives '\r'. An empty
// file gives nullopt, not a character.
std::optional<char> PlainChar(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.starts_with("\r\n")) return '\n';
  return text[0];
}

// The text is cut at its first NUL, as strtoll would stop there too. Trailing text is ignored, so
// "12abc" gives 12. Out-of-range input saturates twice: strtoll clamps to long long, then the
// result is clamped to 32 bits, so "99999999999" gives INT32_MAX.
std::optional<std::int32_t> PlainInt(std::string_view text) {
  const std::string s(text.substr(0, text.find('\0')));
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // Nothing was converted; this tells "abc" or an empty text apart from a real "0".
  if (end == s.c_str()) return std::nullopt;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The order matters: line ends are translated before the limit is applied, and the NUL cut comes
// before the '\n' is dropped, so "ab\0c\n" gives "ab".
std::string PlainLine(std::string_view text) {
  const std::string t = fuzz::TranslateLineEnds(text);
  const auto reads = fuzz::Reads(t, kSettingLineLimit);
  std::string line(reads.empty() ? std::string_view() : reads[0]);
  line.resize(std::min(line.size(), line.find('\0')));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

void CheckReaders(const std::string& path, std::string_view text) {
  FUZZ_CHECK(ReadSettingChar(path) == PlainChar(text));
  FUZZ_CHECK(ReadSettingInt(path) == PlainInt(text));
  FUZZ_CHECK(ParseSettingInt(text) == PlainInt(text));
  FUZZ_CHECK(ReadSettingLine(path) == PlainLine(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One platform serves every input and is never destroyed, so its recorded boxes, exceptions and
  // answers must be cleared before each start-up.
  static ScriptedPlatform& platform = *new ScriptedPlatform;
  const fuzz::InWorkFolder inFolder;
  FuzzedDataProvider input(data, size);
  const std::uint8_t present = input.ConsumeIntegral<std::uint8_t>();
  const char* names[] = {"set.txt", "setb.txt", "setr.txt", "sett.txt"};
  std::string texts[4];
  for (int i = 0; i < 3; ++i) texts[i] = input.ConsumeRandomLengthString(4096);
  texts[3] = input.ConsumeRemainingBytesAsString();

  fuzz::WorkFolder();
  // Files left by the previous input, including those start-up wrote, are removed first, so that a
  // clear bit really means a missing file.
  for (int i = 0; i < 4; ++i) {
    const std::string path = fuzz::In(names[i]);
    ::unlink(path.c_str());
    if (present & (1 << i)) {
      fuzz::WriteBytes(path, texts[i]);
      CheckReaders(path, texts[i]);
    }
  }
  const bool hasLanguage = present & 1, hasBrowser = present & 2, hasRepeats = present & 4, hasDataDir = present & 8;

  ResetProgramState();
  ResolveStartupDirectory();
  platform.boxes.clear();
  platform.exceptions.clear();
  platform.answers.clear();
  // Without "sett.txt" start-up asks for the data folder; this queues the answer, and the last
  // platform check proves it was used.
  if (!hasDataDir) platform.Confirm(fuzz::In("indata.txt"));
  TForm1* form = nullptr;
  CreateForm(form);

  // An empty "set.txt" gives nullopt, which is not 'r', so it means English, unlike a missing
  // file.
  const bool russian = !hasLanguage || PlainChar(texts[0]) == 'r';
  FUZZ_CHECK(InterfaceLanguage == (russian ? 1 : 2));
  FUZZ_CHECK(fuzz::ReadBytes(fuzz::In("set.txt")) == (russian ? "r" : "e"));
  FUZZ_CHECK(BrowserChoice == (hasBrowser ? PlainInt(texts[1]).value_or(0) : 0));
  FUZZ_CHECK(RemoveRepeats == (hasRepeats ? PlainInt(texts[2]).value_or(0) : 0));
  // An existing file keeps its exact bytes even when they hold no number; only a missing one is
  // created, with "0".
  FUZZ_CHECK(fuzz::ReadBytes(fuzz::In("setb.txt")) == (hasBrowser ? texts[1] : "0"));
  FUZZ_CHECK(fuzz::ReadBytes(fuzz::In("setr.txt")) == (hasRepeats ? texts[2] : "0"));
  const std::string dataDir = hasDataDir ? PlainLine(texts[3]) : fuzz::WorkFolder() + "/";
  FUZZ_CHECK(DataDir == dataDir);
  FUZZ_CHECK(DataDirLength == static_cast<std::int32_t>(dataDir.size()));
  FUZZ_CHECK(DataPath("out.html") == dataDir + "out.html");
  if (!hasDataDir) FUZZ_CHECK(fuzz::ReadBytes(fuzz::In("sett.txt")) == dataDir);
  // Only 1 ticks RR, so a stored 7 ticks N20, whereas any nonzero RemoveRepeats ticks N26.
  FUZZ_CHECK((*form)["RR"].Checked() == (BrowserChoice == 1));
  FUZZ_CHECK((*form)["N20"].Checked() == (BrowserChoice != 1));
  FUZZ_CHECK((*form)["N25"].Checked() == (RemoveRepeats == 0));
  FUZZ_CHECK((*form)["N26"].Checked() == (RemoveRepeats != 0));
  FUZZ_CHECK(platform.boxes.size() == (hasDataDir ? 0u : 1u));
  FUZZ_CHECK(platform.answers.empty() && platform.exceptions.empty());
  delete form;
  return 0;
}
