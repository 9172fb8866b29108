// Helpers shared by the fuzz targets: a working folder of their own, whole
// files as bytes, checks that abort (so libFuzzer keeps the input), and
// plain models of the reading and scanning rules to compare against.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace fuzz {

// A fresh folder under $TMPDIR (or /tmp), removed at exit. Its path ends
// without a slash.
inline const std::string& WorkFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/brindlemark-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    static const std::string removeAtExit = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    return tmpl;
  }();
  return folder;
}

// The work folder is the working folder while one of these lives (one
// input); libFuzzer's own paths between inputs stay as given.
class InWorkFolder {
 public:
  InWorkFolder() : saved_(std::filesystem::current_path()) { std::filesystem::current_path(WorkFolder()); }
  ~InWorkFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

inline std::string In(std::string_view name) { return WorkFolder() + "/" + std::string(name); }

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  FUZZ_CHECK(in.good());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A CR LF pair becomes one '\n'; every other byte stays.
inline std::string TranslateLineEnds(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// What reading a text line by line with a buffer of limit + 1 characters
// gives: reads that end after a '\n', or after `limit` characters.
inline std::vector<std::string_view> Reads(std::string_view s, std::size_t limit) {
  std::vector<std::string_view> reads;
  while (!s.empty()) {
    std::size_t n = std::min(s.size(), limit);
    const std::size_t nl = s.substr(0, n).find('\n');
    if (nl != std::string_view::npos) n = nl + 1;
    reads.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return reads;
}

// The bytes that end a host, spelled out by range: the space, 0x21-0x2C,
// 0x2F, 0x3A-0x40, 0x5B-0x5E, 0x60 and 0x7B-0x7E.
inline bool IsHostDelimiter(unsigned char c) {
  return c == 0x20 || (c >= 0x21 && c <= 0x2C) || c == 0x2F || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E) ||
         c == 0x60 || (c >= 0x7B && c <= 0x7E);
}

// The scan in its plain form, one byte position after the other. A host with
// no delimiter after its start ends at the line's end; a start at or past
// the end gives none. With `secure`, "https:" and "HTTPS:" (whose colon lies
// before the last byte) begin an address too, and the host starts one byte
// later.
inline std::vector<std::pair<std::size_t, std::size_t>> PlainScan(std::string_view b, bool secure = false) {
  std::vector<std::pair<std::size_t, std::size_t>> hosts;
  const std::size_t n = b.size();
  std::size_t i = 0;
  while (n >= 6 && i <= n - 6) {
    const std::string_view five = b.substr(i, 5);
    const std::string_view six = b.substr(i, 6);
    std::size_t schemeLength = 5;
    if (secure && i + 7 <= n && (six == "https:" || six == "HTTPS:")) {
      schemeLength = 6;
    } else if (five != "http:" && five != "HTTP:") {
      ++i;
      continue;
    }
    const std::size_t start = i + schemeLength + 2;
    if (start >= n) break;
    std::size_t j = start + 1;
    while (j < n && !IsHostDelimiter(static_cast<unsigned char>(b[j]))) ++j;
    hosts.emplace_back(start, j);
    if (j >= n) break;
    i = j + 1;
  }
  return hosts;
}

inline std::size_t Count(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size()))
    ++count;
  return count;
}

}  // namespace fuzz
