/*
 * Reads lines and writes bytes through POSIX descriptors, each object with one block buffer that
 * is kept when it opens another file. A reader's pos_ and end_ bound the bytes not yet handed out;
 * ReadLine calls Fill when they are too few to settle a line. A writer gathers bytes up to pos_,
 * and Flush empties them into the descriptor. Failures are stored in error_, which stops further
 * work until the next Open clears it.
 */
#include "report/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::string FileError::Reason() const { return std::strerror(code); }

// The identity is marked valid only once fstat succeeds, so a negative or unusable descriptor
// never passes for a real file.
FileIdentity FileIdentity::Of(int fd) {
  FileIdentity id;
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.valid = true;
  }
  return id;
}

namespace {

// Opens the file into `fd` and gives `buf` its block the first time.
std::optional<FileError> OpenBuffered(const std::string& path, int flags, int& fd,
                                      std::unique_ptr<char[]>& buf, std::size_t& size) {
  int opened;
  do {
    // A signal can interrupt open, so EINTR means try again. The umask narrows 0666 when a file is
    // created.
    opened = ::open(path.c_str(), flags, 0666);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) return FileError{FileAction::Open, path, errno};
  fd = opened;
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
  mode_ = mode;
  pos_ = end_ = 0;
  eof_ = false;
  bytesRead_ = 0;
  error_.reset();
  return OpenBuffered(path, O_RDONLY | O_CLOEXEC, fd_, buf_, size_);
}

void LineReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Unread bytes move to the front to make room, so views from earlier ReadLine calls stop being
// valid.
bool LineReader::Fill(std::size_t want) {
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (!eof_ && end_ < want) {  // want <= size_: lines are far shorter than a block
    ssize_t got = ::read(fd_, buf_.get() + end_, size_ - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      bytesRead_ += static_cast<std::uint64_t>(got);
    } else if (got == 0) {
      eof_ = true;
    } else if (errno != EINTR) {
      error_ = FileError{FileAction::Read, path_, errno};
      // Ends the loop here and keeps later calls from reading again.
      eof_ = true;
    }
  }
  return end_ > pos_;
}

bool LineReader::ReadLine(std::string_view& line, std::size_t limit) {
  // With translation a line of `limit` characters may take one more byte:
  // the CR of its CR LF.
  const std::size_t window = mode_ == LineEnds::Translate ? limit + 1 : limit;
  // Near the end of the file fewer bytes than the window may remain, and they form the last line.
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
      // With limit 4, "abc\r\n" gives a window of 5 and raw 5: the line is "abc\n", and pos_ moves
      // by 5.
      nl[-1] = '\n';  // CR LF reads as one '\n'
      line = std::string_view(p, raw - 1);
      pos_ += raw;
      return true;
    }
    // With limit 4, "abcd\n" yields "abcd"; the '\n' comes alone from the next read.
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
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_TRUNC);
  return OpenBuffered(path, flags, fd_, buf_, size_);
}

void ByteWriter::Flush() {
  std::size_t done = 0;
  // One write may accept only part of the bytes, so done tracks the progress.
  while (fd_ >= 0 && !error_ && done < pos_) {
    ssize_t put = ::write(fd_, buf_.get() + done, pos_ - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put == 0) {
      // Zero progress counts as a full disk; otherwise the loop would never end.
      error_ = FileError{FileAction::Write, path_, ENOSPC};
    } else if (errno != EINTR) {
      error_ = FileError{FileAction::Write, path_, errno};
    }
  }
  pos_ = 0;  // after an error the rest is dropped
}

void ByteWriter::WriteSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pos_ == size_) {
      // Without a buffer n would stay 0 and the loop would spin.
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
    // An earlier write error takes precedence over one from close.
    if (::close(fd_) != 0 && !error_ && errno != EINTR)
      error_ = FileError{FileAction::Write, path_, errno};
    fd_ = -1;
  }
  return error_;
}
