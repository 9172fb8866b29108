// Files on Windows, on the Win32 API.
//
// Text files: every '\n' written is stored as CR LF (Write does it), and the
// file layer reads the program's own files back with the pair as one '\n'
// (kCrLfLineEnds), which gives back exactly the bytes that were written. A
// lone CR and Ctrl+Z are ordinary bytes.
//
// Paths are UTF-8 inside the program, so that a folder of any name is
// reached whatever the ANSI code page; they are widened for the system as
// WideFromTarget reads them (UTF-8, or ANSI bytes that are not valid UTF-8).
// The settings files hold their paths in the ANSI code page:
// PathOfSettingText and SettingTextOfPath convert at that one place.
//
// Error codes are the C runtime's errno values, so that the warnings and
// brindlemark-batch's messages say what they say on Linux; a file that
// another program holds open is kFileInUse, which Linux never gives.
#include <windows.h>
// windows.h names ReplaceFileW "ReplaceFile": native::ReplaceFile keeps its name.
#undef ReplaceFile

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/native_file.h"
#include "platform/windows/wide_text.h"

namespace native {

namespace {

HANDLE H(Handle file) { return reinterpret_cast<HANDLE>(file); }

int ErrnoFromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    // Open in another program that shares it with no one (a spreadsheet).
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return kFileInUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes all of the bytes; 0 or the errno of the failure.
int WriteAll(HANDLE h, const char* data, std::size_t n) {
  while (n > 0) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, DWORD{1} << 30));
    if (!WriteFile(h, data, chunk, &put, nullptr)) return ErrnoFromWin32(GetLastError());
    if (put == 0) return ENOSPC;
    data += put;
    n -= put;
  }
  return 0;
}

}  // namespace

int Open(const std::string& path, Access access, Handle& file) {
  if (path.empty()) return ENOENT;
  const std::wstring wide = WideFromTarget(path);
  DWORD desired = GENERIC_READ, disposition = OPEN_EXISTING;
  if (access == Access::Write) {
    desired = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
  } else if (access == Access::Append) {
    desired = FILE_APPEND_DATA;
    disposition = OPEN_ALWAYS;
  } else if (access == Access::Update) {
    desired = GENERIC_WRITE;
  }
  HANDLE h = CreateFileW(wide.c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Windows refuses a folder at the open, where Linux says "Is a directory".
    if (error == ERROR_ACCESS_DENIED && IsFolder(wide)) return EISDIR;
    return ErrnoFromWin32(error);
  }
  file = reinterpret_cast<Handle>(h);
  return 0;
}

int Read(Handle file, char* into, std::size_t size, std::size_t& got) {
  DWORD n = 0;
  if (!ReadFile(H(file), into, static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30)), &n, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) return ErrnoFromWin32(error);
    n = 0;
  }
  got = n;
  return 0;
}

int Write(Handle file, const char* from, std::size_t size, std::size_t& put) {
  // The text between line ends goes out as it is, each '\n' as CR LF,
  // gathered in one block.
  static thread_local std::string text;
  text.clear();
  text.reserve(size + size / 8 + 16);
  const char* p = from;
  const char* const end = from + size;
  while (p < end) {
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!nl) {
      text.append(p, end);
      break;
    }
    text.append(p, nl);
    text += "\r\n";
    p = nl + 1;
  }
  if (int code = WriteAll(H(file), text.data(), text.size())) return code;
  put = size;
  return 0;
}

int Close(Handle file) {
  if (!CloseHandle(H(file))) return ErrnoFromWin32(GetLastError());
  return 0;
}

int NoSpaceCode() { return ENOSPC; }
int IsFolderCode() { return EISDIR; }
int InterruptedCode() { return EINTR; }

namespace {
const volatile std::sig_atomic_t* interruptFlag = nullptr;
bool Interrupted() { return interruptFlag != nullptr && *interruptFlag != 0; }
}  // namespace

void StopWaitsOn(const volatile std::sig_atomic_t* flag) { interruptFlag = flag; }

namespace {

volatile std::sig_atomic_t* endingFlag = nullptr;

extern "C" void OnEndingSignal(int signal) {
  // The C runtime puts the default back before it calls a handler.
  std::signal(signal, OnEndingSignal);
  if (*endingFlag == 0) *endingFlag = signal;
}

}  // namespace

void CatchEndingSignals(volatile std::sig_atomic_t* flag) {
  endingFlag = flag;
  for (int signal : {SIGINT, SIGTERM, SIGBREAK}) std::signal(signal, OnEndingSignal);
}

Handle EndingSignalNotice() { return kNoFile; }

// Windows runs the Ctrl+C handler on a thread of its own: no thread takes it
// in the middle of a read.
std::thread StartThreadWithoutSignals(std::function<void()> body) { return std::thread(std::move(body)); }

// Large pages need a privilege that programs are not given: the small ones.
void* AllocateLarge(std::size_t bytes) { return std::malloc(bytes); }
void FreeLarge(void* memory) { std::free(memory); }

namespace {
void TakeIdentity(Facts& facts, const BY_HANDLE_FILE_INFORMATION& info) {
  facts.device = info.dwVolumeSerialNumber;
  facts.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}
}  // namespace

Facts FactsOf(Handle file) {
  Facts facts;
  BY_HANDLE_FILE_INFORMATION info;
  if (file == kNoFile || !GetFileInformationByHandle(H(file), &info)) return facts;
  facts.valid = true;
  TakeIdentity(facts, info);
  const bool folder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  const bool regular = !folder && GetFileType(H(file)) == FILE_TYPE_DISK;
  facts.kind = folder ? Kind::Folder : regular ? Kind::Regular : Kind::Other;
  facts.size = regular ? (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow : 0;
  return facts;
}

Facts FactsOfEntry(const std::string& path) {
  Facts facts;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty() || !GetFileAttributesExW(WideFromTarget(path).c_str(), GetFileExInfoStandard, &data)) return facts;
  facts.valid = true;
  const bool link = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
  const bool folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  facts.kind = link ? Kind::Other : folder ? Kind::Folder : Kind::Regular;
  if (facts.kind == Kind::Regular)
    facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // The identity (volume serial and file index) comes from the entry opened
  // for no access at all: it recognises one file under any spelling of its
  // path (case, '/', a short 8.3 name), and opens even a file that another
  // program holds without sharing. A link is opened as itself, not followed.
  const HANDLE h =
      CreateFileW(WideFromTarget(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION info;
  if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info)) TakeIdentity(facts, info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return facts;
}

int OpenRegular(const std::string& path, Handle& file) {
  Handle opened = kNoFile;
  if (int code = Open(path, Access::Read, opened)) return code;
  // A device or a pipe opens too: only a file on a disk is read.
  if (FactsOf(opened).kind != Kind::Regular) {
    Close(opened);
    return kNotRegularFile;
  }
  file = opened;
  return 0;
}

Handle StandardInput() { return reinterpret_cast<Handle>(GetStdHandle(STD_INPUT_HANDLE)); }

namespace {
bool standardInputClosed = false;
}

// A file opened here never takes a standard stream's place: only note
// whether there is a standard input at all.
void KeepStandardStreamsOpen() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  standardInputClosed = in == nullptr || in == INVALID_HANDLE_VALUE;
}

bool StandardInputWasClosed() { return standardInputClosed; }

int CreateReplacement(const std::string& path, const std::string& name) {
  const std::wstring wide = WideFromTarget(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
    // A file we may not write stays as it is, as it would if we opened it.
    if (attributes & FILE_ATTRIBUTE_READONLY) return EACCES;
  }
  HANDLE h = CreateFileW(WideFromTarget(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : ErrnoFromWin32(error);
  }
  CloseHandle(h);
  return 0;
}

namespace {

// Whether another program holds the file open without letting it be moved
// or deleted: opening it for deletion is refused for sharing.
bool HeldByAnotherProgram(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

int ReplaceFile(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = WideFromTarget(from), wideTo = WideFromTarget(to);
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  const DWORD error = GetLastError();
  // A file held open by another program may be refused as "access denied":
  // say which it is.
  if (error == ERROR_ACCESS_DENIED && (HeldByAnotherProgram(wideFrom) || HeldByAnotherProgram(wideTo)))
    return kFileInUse;
  return ErrnoFromWin32(error);
}

int SyncFile(Handle file) {
  if (!FlushFileBuffers(H(file))) return ErrnoFromWin32(GetLastError());
  return 0;
}

// A folder's entries go to the disk with the files on Windows.
int SyncData(Handle file) { return SyncFile(file); }

int SyncDataOf(const std::string& path) {
  Handle file = kNoFile;
  if (int code = Open(path, Access::Update, file)) return code;
  const int code = SyncFile(file);
  Close(file);
  return code;
}

// Windows gives no mount's identity that a power failure would change.
std::string MountMoment(const std::string&) { return ""; }

void SyncFolder(const std::string&) {}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
  std::wstring pattern = WideFromTarget(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoFromWin32(error);
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // Names of any script come back as UTF-8; the program's own are ASCII.
    names.push_back(Utf8FromWide(name));
  } while (FindNextFileW(h, &found));
  const DWORD error = GetLastError();
  FindClose(h);
  return error == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWin32(error);
}

int RemoveFile(const std::string& path) {
  if (!DeleteFileW(WideFromTarget(path).c_str())) return ErrnoFromWin32(GetLastError());
  return 0;
}

int LockFolder(const std::string& folder, const std::string& lockFileName, bool wait, Handle& lock) {
  // A hidden lock file in the folder, locked whole.
  const std::string path = folder.empty() || folder.back() == '\\' || folder.back() == '/'
                               ? folder + lockFileName
                               : folder + "\\" + lockFileName;
  HANDLE h = CreateFileW(WideFromTarget(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ErrnoFromWin32(GetLastError());
  for (;;) {
    OVERLAPPED at{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      CloseHandle(h);
      return ErrnoFromWin32(error);
    }
    if (!wait) {
      CloseHandle(h);
      return kFolderBusy;
    }
    if (Interrupted()) {
      CloseHandle(h);
      return EINTR;
    }
    Sleep(50);  // waits in short steps, so that Ctrl+C ends the wait
  }
  lock = reinterpret_cast<Handle>(h);
  return 0;
}

void UnlockFolder(Handle lock) {
  if (lock != kNoFile) CloseHandle(H(lock));  // closing releases the lock
}

int MakeFolder(const std::string& path) {
  const std::wstring wide = WideFromTarget(path);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && IsFolder(wide)) return 0;
  return ErrnoFromWin32(error);
}

LocalTime LocalTimeNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

bool Exists(const std::string& path) {
  // FindFirstFile as the test, with only this one name: a wildcard names no
  // file on Windows.
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(WideFromTarget(path).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

void CreateIfMissing(const std::string& path) {
  HANDLE h = CreateFileW(WideFromTarget(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

std::string CurrentFolder() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring folder(n, L'\0');
  folder.resize(GetCurrentDirectoryW(n, folder.data()));
  return Utf8FromWide(folder);
}

std::optional<std::string> Environment(const char* name) {
  const std::wstring wideName = WideFromAnsi(name);
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), n));
  return Utf8FromWide(value);
}

std::string DesktopLanguage() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, name, LOCALE_NAME_MAX_LENGTH) == 0) return {};
  return Utf8FromWide(name);
}

std::string CanonicalFolder(const std::string& path) {
  const std::wstring wide = WideFromTarget(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
  // Long names, in the case that the file system ignores.
  if (const DWORD m = GetLongPathNameW(full.c_str(), nullptr, 0); m != 0) {
    std::wstring longName(m, L'\0');
    longName.resize(GetLongPathNameW(full.c_str(), longName.data(), m));
    if (!longName.empty()) full = longName;
  }
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  return Utf8FromWide(full);
}

bool StandardErrorIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardOutputIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
}  // namespace

std::string SettingTextOfPath(const std::string& path) {
  const std::optional<std::string> ansi = ExactAnsiFromWide(WideFromTarget(path));
  if (ansi && !ansi->starts_with(kUtf8Mark)) return *ansi;
  return std::string(kUtf8Mark) + Utf8FromWide(WideFromTarget(path));
}

std::string PathOfSettingText(const std::string& text) {
  if (text.starts_with(kUtf8Mark)) return text.substr(kUtf8Mark.size());
  return Utf8FromWide(WideFromAnsi(text));
}

}  // namespace native
