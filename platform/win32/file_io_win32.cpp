// The file readers and writers of report/file_io.h on the Win32 API.
//
// Files on Windows are text files: every '\n' the program writes is stored
// as CR LF, and the program's own files are read back with a CR LF pair as
// one '\n' (so LineEnds::Raw reads like LineEnds::Translate here, and gives
// back exactly the bytes that were written). A lone CR and Ctrl+Z stay
// ordinary bytes. Paths are bytes in the ANSI code page.
//
// Errors are reported as the errno values of the C runtime, so that the
// warnings and the batch program's messages read as on Linux.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32/text_win32.h"
#include "report/file_io.h"

namespace {

HANDLE H(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }
// Kernel handles fit in 32 bits (they are shared with 32-bit processes).
int Fd(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

}  // namespace

int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

std::string FileError::Reason() const { return std::strerror(code); }

FileIdentity FileIdentity::Of(int fd) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (fd >= 0 && GetFileInformationByHandle(H(fd), &info)) {
    id.device = info.dwVolumeSerialNumber;
    id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.valid = true;
  }
  return id;
}

namespace {

// Opens the file into `fd` and gives `buf` its block the first time.
std::optional<FileError> OpenBuffered(const std::string& path, bool write, bool append, int& fd,
                                      std::unique_ptr<char[]>& buf, std::size_t& size) {
  const std::wstring wide = WideFromAnsi(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  if (!path.empty()) {
    h = CreateFileW(wide.c_str(), write ? (append ? FILE_APPEND_DATA : GENERIC_WRITE) : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    write ? (append ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  }
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    // Windows refuses a folder at the open; Linux opens it for reading and
    // refuses the read, and refuses the open for writing: said as Linux says it.
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return FileError{write ? FileAction::Open : FileAction::Read, path, EISDIR};
    return FileError{FileAction::Open, path, ErrnoFromWin32(error)};
  }
  fd = Fd(h);
  if (!buf) {
    buf = std::make_unique_for_overwrite<char[]>(kBlockSize);
    size = kBlockSize;
  }
  return std::nullopt;
}

}  // namespace

// --- LineReader ------------------------------------------------------------

LineReader::~LineReader() { Close(); }

std::optional<FileError> LineReader::Open(const std::string& path, LineEnds mode) {
  Close();
  path_ = path;
  (void)mode;
  mode_ = LineEnds::Translate;  // the program's own files too: see above
  pos_ = end_ = 0;
  eof_ = false;
  bytesRead_ = 0;
  error_.reset();
  return OpenBuffered(path, false, false, fd_, buf_, size_);
}

void LineReader::Close() {
  if (fd_ >= 0) CloseHandle(H(fd_));
  fd_ = -1;
}

bool LineReader::Fill(std::size_t want) {
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (!eof_ && end_ < want) {
    DWORD got = 0;
    if (!ReadFile(H(fd_), buf_.get() + end_, static_cast<DWORD>(size_ - end_), &got, nullptr)) {
      const DWORD e = GetLastError();
      if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) {
        eof_ = true;
      } else {
        error_ = FileError{FileAction::Read, path_, ErrnoFromWin32(e)};
        eof_ = true;
      }
    } else if (got == 0) {
      eof_ = true;
    } else {
      end_ += got;
      bytesRead_ += got;
    }
  }
  return end_ > pos_;
}

bool LineReader::ReadLine(std::string_view& line, std::size_t limit) {
  // A line of `limit` characters may take one more byte: the CR of its CR LF.
  const std::size_t window = mode_ == LineEnds::Translate ? limit + 1 : limit;
  if (end_ - pos_ < window && !eof_) Fill(window);
  if (error_) return false;
  const std::size_t avail = end_ - pos_;
  if (avail == 0) return false;

  char* const p = buf_.get() + pos_;
  const std::size_t look = std::min(avail, window);
  std::size_t take;
  if (auto* nl = static_cast<char*>(std::memchr(p, '\n', look))) {
    const std::size_t raw = static_cast<std::size_t>(nl - p) + 1;
    if (mode_ == LineEnds::Translate && nl > p && nl[-1] == '\r') {
      nl[-1] = '\n';  // CR LF reads as one '\n'
      line = std::string_view(p, raw - 1);
      pos_ += raw;
      return true;
    }
    take = std::min(raw, limit);
  } else {
    take = std::min(avail, limit);
  }
  line = std::string_view(p, take);
  pos_ += take;
  return true;
}

// --- ByteWriter ------------------------------------------------------------

ByteWriter::~ByteWriter() { Close(); }

std::optional<FileError> ByteWriter::Open(const std::string& path, Mode mode) {
  Close();
  path_ = path;
  pos_ = 0;
  error_.reset();
  return OpenBuffered(path, true, mode == Mode::Append, fd_, buf_, size_);
}

namespace {

// Writes all of the bytes; the errno of a failure, or 0.
int WriteAll(HANDLE h, const char* data, std::size_t n) {
  while (n > 0) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!WriteFile(h, data, chunk, &put, nullptr)) return ErrnoFromWin32(GetLastError());
    if (put == 0) return ENOSPC;
    data += put;
    n -= put;
  }
  return 0;
}

}  // namespace

void ByteWriter::Flush() {
  if (fd_ >= 0 && !error_ && pos_ > 0) {
    // Each '\n' is stored as CR LF: the text between line ends goes out as
    // it is, each line end as the pair, gathered in a block of its own.
    static thread_local std::string out;
    out.clear();
    out.reserve(pos_ + pos_ / 8 + 16);
    const char* p = buf_.get();
    const char* const end = p + pos_;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) {
        out.append(p, end);
        break;
      }
      out.append(p, nl);
      out += "\r\n";
      p = nl + 1;
    }
    if (int e = WriteAll(H(fd_), out.data(), out.size())) error_ = FileError{FileAction::Write, path_, e};
  }
  pos_ = 0;  // after an error the rest is dropped
}

void ByteWriter::WriteSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pos_ == size_) {
      if (size_ == 0) return;  // never opened
      Flush();
    }
    const std::size_t n = std::min(bytes.size(), size_ - pos_);
    std::memcpy(buf_.get() + pos_, bytes.data(), n);
    pos_ += n;
    bytes.remove_prefix(n);
  }
}

std::optional<FileError> ByteWriter::Close() {
  if (fd_ >= 0) {
    Flush();
    if (!CloseHandle(H(fd_)) && !error_) error_ = FileError{FileAction::Write, path_, ErrnoFromWin32(GetLastError())};
    fd_ = -1;
  }
  return error_;
}
