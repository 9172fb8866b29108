#include "platform/file_io.h"

#include <algorithm>
#include <cstring>

namespace native {

// The system's codes are the C library's on every system (the Windows side
// turns its own into them); five codes are the program's.
std::string ErrorText(int code) {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kFolderBusy) return "another run is writing the files of this data directory";
  if (code == kFileInUse) return "the file is in use by another program";
  if (code == kStandardInputClosed) return "standard input is closed";
  if (code == kNoLockFile) return "the data directory cannot be read, and its lock file .brindlemark.lock cannot be locked";
  return std::strerror(code);
}

}  // namespace native

std::string FileError::Reason() const { return native::ErrorText(code); }

namespace {

// Opens the file into `fd` and gives `buf` its block the first time.
std::optional<FileError> OpenBuffered(const std::string& path, native::Access access, native::Handle& fd,
                                      std::unique_ptr<char[]>& buf, std::size_t& size) {
  if (int code = native::Open(path, access, fd)) return FileError{FileAction::Open, path, code};
  if (!buf) {
    buf = std::make_unique_for_overwrite<char[]>(kBlockSize);
    size = kBlockSize;
  }
  return std::nullopt;
}

}  // namespace

// --- LineReader ------------------------------------------------------------

LineReader::~LineReader() { Close(); }

void LineReader::Reset(const std::string& path, LineEnds mode) {
  Close();
  path_ = path;
  // Where line ends are stored as CR LF, the program's own files too read
  // with the pair as one '\n'.
  mode_ = native::kCrLfLineEnds ? LineEnds::Translate : mode;
  own_ = true;
  pos_ = end_ = 0;
  eof_ = false;
  bytesRead_ = 0;
  error_.reset();
  if (!buf_) {
    buf_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    size_ = kBlockSize;
  }
}

std::optional<FileError> LineReader::Open(const std::string& path, LineEnds mode) {
  Reset(path, mode);
  return OpenBuffered(path, native::Access::Read, fd_, buf_, size_);
}

std::optional<FileError> LineReader::OpenRegular(const std::string& path, LineEnds mode) {
  Reset(path, mode);
  if (int code = native::OpenRegular(path, fd_)) {
    fd_ = native::kNoFile;
    return FileError{code == native::kNotRegularFile ? FileAction::Read : FileAction::Open, path, code};
  }
  return std::nullopt;
}

void LineReader::Adopt(native::Handle file, const std::string& path, LineEnds mode, bool own) {
  Reset(path, mode);
  fd_ = file;
  own_ = own;
}

void LineReader::Close() {
  if (fd_ != native::kNoFile && own_) native::Close(fd_);
  fd_ = native::kNoFile;
}

bool LineReader::Fill(std::size_t want) {
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (!eof_ && end_ < want) {  // want <= size_: lines are far shorter than a block
    std::size_t got = 0;
    if (int code = native::Read(fd_, buf_.get() + end_, size_ - end_, got)) {
      error_ = FileError{FileAction::Read, path_, code};
      eof_ = true;
    } else if (got > 0) {
      end_ += got;
      bytesRead_ += got;
    } else {
      eof_ = true;
    }
  }
  return end_ > pos_;
}

bool LineReader::ReadLine(std::string_view& line, std::size_t limit) {
  // With translation a line of `limit` characters may take one more byte:
  // the CR of its CR LF.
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
  return OpenBuffered(path, mode == Mode::Append ? native::Access::Append : native::Access::Write, fd_, buf_,
                      size_);
}

void ByteWriter::Flush() {
  std::size_t done = 0;
  while (fd_ != native::kNoFile && !error_ && done < pos_) {
    std::size_t put = 0;
    if (int code = native::Write(fd_, buf_.get() + done, pos_ - done, put)) {
      error_ = FileError{FileAction::Write, path_, code};
    } else if (put == 0) {
      error_ = FileError{FileAction::Write, path_, native::NoSpaceCode()};
    } else {
      done += put;
    }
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
  if (fd_ != native::kNoFile) {
    Flush();
    if (int code = native::Close(fd_); code != 0 && !error_) error_ = FileError{FileAction::Write, path_, code};
    fd_ = native::kNoFile;
  }
  return error_;
}

// --- ByteReader ------------------------------------------------------------

ByteReader::~ByteReader() {
  if (fd_ != native::kNoFile) native::Close(fd_);
}

bool ByteReader::Open(const std::string& path) {
  if (fd_ != native::kNoFile) native::Close(fd_);
  fd_ = native::kNoFile;
  pos_ = end_ = 0;
  if (native::OpenRegular(path, fd_) == 0) return true;
  fd_ = native::kNoFile;
  return false;
}

bool ByteReader::Fill() {
  std::size_t got = 0;
  if (fd_ == native::kNoFile || native::Read(fd_, buf_, sizeof buf_, got) != 0 || got == 0) {
    // At the end, or after an error: no more bytes, and no more reads.
    if (fd_ != native::kNoFile) native::Close(fd_);
    fd_ = native::kNoFile;
    return false;
  }
  pos_ = 0;
  end_ = got;
  return true;
}

// --- whole files -----------------------------------------------------------

std::optional<std::string> ReadFilePrefix(const std::string& path, std::size_t limit) {
  native::Handle file = native::kNoFile;
  if (native::OpenRegular(path, file) != 0) return std::nullopt;
  std::string text;
  char buf[4096];
  bool ok = true;
  while (text.size() < limit) {
    std::size_t got = 0;
    if (native::Read(file, buf, std::min(sizeof buf, limit - text.size()), got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    text.append(buf, got);
  }
  native::Close(file);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view bytes) {
  ByteWriter writer;
  if (auto e = writer.Open(path)) return e;
  writer.Write(bytes);
  return writer.Close();
}

std::optional<FileError> ProbeFile(const std::string& path, native::Facts* facts) {
  native::Handle file = native::kNoFile;
  if (int code = native::Open(path, native::Access::Read, file)) return FileError{FileAction::Open, path, code};
  if (facts) *facts = native::FactsOf(file);
  native::Close(file);
  return std::nullopt;
}

std::optional<FileError> ProbeRegularFile(const std::string& path) {
  native::Handle file = native::kNoFile;
  if (int code = native::OpenRegular(path, file))
    return FileError{code == native::kNotRegularFile ? FileAction::Read : FileAction::Open, path, code};
  native::Close(file);
  return std::nullopt;
}

std::string JoinPath(std::string folder, std::string_view name) {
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
  return folder.empty() ? path : JoinPath(folder, path);
}

std::string FolderOf(const std::string& path) {
  std::size_t cut = path.find_last_of(native::kSeparators);
  if (cut == std::string::npos) return ".";
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t cut = path.find_last_of(native::kSeparators);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// --- replacing files ---------------------------------------------------------

std::optional<FileError> FileReplacement::Add(const std::string& path, std::string& temp) {
  if (int code = native::CreateReplacement(path, temp)) return FileError{FileAction::Open, path, code};
  files_.push_back({path, temp});
  return std::nullopt;
}

std::optional<FileError> FileReplacement::Commit() {
  std::optional<FileError> failure;
  std::size_t done = 0;
  for (; done < files_.size(); ++done) {
    if (int code = native::ReplaceFile(files_[done].temp, files_[done].final)) {
      failure = FileError{FileAction::Write, files_[done].final, code};
      break;
    }
  }
  files_.erase(files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(done));
  Discard();
  return failure;
}

void FileReplacement::Discard() {
  for (const Pair& p : files_) native::RemoveFile(p.temp);
  files_.clear();
}

FileError FileReplacement::Named(FileError e) const {
  for (const Pair& p : files_)
    if (e.path == p.temp) e.path = p.final;
  return e;
}

// --- one run at a time ---------------------------------------------------------

std::optional<FileError> FolderLock::Take(const std::string& folder, bool wait) {
  Release();
  native::Handle lock = native::kNoFile;
  const int code = native::LockFolder(folder, wait, lock);
  if (code == 0) {
    lock_ = lock;
    return std::nullopt;
  }
  if (code == native::kFolderBusy || code == native::kNoLockFile || code == native::InterruptedCode())
    return FileError{FileAction::Open, folder, code};
  return std::nullopt;
}

void FolderLock::Release() {
  native::UnlockFolder(lock_);
  lock_ = native::kNoFile;
}
