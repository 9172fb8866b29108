/*
 * Turns the wide command line into UTF-8 arguments and swaps the buffers under std::cout and
 * std::cerr. Output reaches Put through xsputn or overflow; Put widens it, expands line ends, then
 * sends UTF-16 to a console or UTF-8 bytes to anything else. Function statics own the arguments
 * and buffers, so the pointers handed out outlive the calls.
 */
#include "platform/windows/console_text.h"

#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "platform/windows/wide_text.h"

std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

void UseUnicodeCommandLine(int& argc, char**& argv) {
  static std::vector<std::string> arguments = Utf8Arguments();
  static std::vector<char*> pointers;
  if (arguments.empty()) return;
  // These pointers lead into the strings' own storage, so the vector must not change afterwards.
  // Two arguments give three pointers, the last null, and argc 2.
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
}

namespace {

// An unbuffered stream buffer on a standard handle: each piece the stream
// hands over is one string of the program's, converted as a whole.
class StandardHandleBuffer : public std::streambuf {
 public:
  explicit StandardHandleBuffer(DWORD which) : handle_(GetStdHandle(which)) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, so a pipe or a file leaves console_ false.
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return Put(std::string_view(s, static_cast<std::size_t>(n))) ? n : 0;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return Put(std::string_view(&ch, 1)) ? c : traits_type::eof();
  }

 private:
  bool Put(std::string_view text) {
    std::wstring wide;
    for (wchar_t c : WideFromTarget(text)) {
      if (c == L'\n') wide += L'\r';
      wide += c;
    }
    if (console_) {
      DWORD written = 0;
      return WriteConsoleW(handle_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
    }
    const std::string bytes = Utf8FromWide(wide);
    // WriteFile may take only part: if 4 of 10 bytes go, the next call starts at 4 with 6 left.
    // Taking none counts as failure, or the loop could spin forever.
    for (std::size_t at = 0; at < bytes.size();) {
      DWORD put = 0;
      if (!WriteFile(handle_, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &put, nullptr) || put == 0) {
        const DWORD error = GetLastError();
        // The stream itself records only that writing failed; errno carries the reason.
        errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
                : error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE      ? EPIPE
                                                                            : EIO;
        return false;
      }
      at += put;
    }
    return true;
  }

  HANDLE handle_;
  bool console_ = false;
};

}  // namespace

void UseUnicodeStandardStreams() {
  static StandardHandleBuffer out(STD_OUTPUT_HANDLE), err(STD_ERROR_HANDLE);
  // Text still held in the old buffers must go out before they are replaced, to keep its order.
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(&out);
  std::cerr.rdbuf(&err);
}
