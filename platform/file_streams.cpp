/*
 * Moves bytes between files and buffers, as lines, as blocks to write or one at a time. LineReader
 * and ByteWriter get their block at the first opening and keep it for later ones, while ByteReader
 * carries a small array of its own. In the readers the unread bytes lie from pos_ to end_; in the
 * writer pos_ counts the bytes still to go out. LineReader and ByteWriter hold their first error
 * until the next opening. A closing writer hands its digest over through a map under a mutex, so
 * KeepDigestOf has to come before that Close and TakeDigest after it.
 */
#include "platform/file_streams.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#define XXH_INLINE_ALL
#include <xxhash.h>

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
  // Must come first: own_ still speaks for the old handle here, and setting it earlier could close
  // a borrowed file.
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
  // Adopt and OpenRegular do not pass through OpenBuffered, so the block has to be made here.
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
  // Set only after Reset, whose Close would otherwise act on the new handle.
  fd_ = file;
  own_ = own;
}

void LineReader::Close() {
  if (fd_ != native::kNoFile && own_) native::Close(fd_);
  fd_ = native::kNoFile;
}

bool LineReader::Fill(std::size_t want) {
  // Slides the unread bytes to the front to give the next read the most room. This is what
  // invalidates the view from the previous ReadLine.
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // Each read asks for all the free space, not just `want`, so one read can serve many lines. The
  // loop is there because a read may return fewer bytes than asked.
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
  // Tested before the buffered bytes are looked at, so what was read ahead of a failed read is not
  // handed out.
  if (error_) return false;
  const std::size_t avail = end_ - pos_;
  if (avail == 0) return false;

  char* const p = buf_.get() + pos_;
  // With limit 4, "abc\r\n" needs a window of 5: the '\n' is found at index 4 and the line comes
  // out as the 4 characters "abc\n".
  const std::size_t look = std::min(avail, window);
  std::size_t take;
  if (auto* nl = static_cast<char*>(std::memchr(p, '\n', look))) {
    const std::size_t raw = static_cast<std::size_t>(nl - p) + 1;
    if (mode_ == LineEnds::Translate && nl > p && nl[-1] == '\r') {
      // The CR is overwritten in the buffer itself, so the view needs no copy; pos_ still moves
      // past both bytes.
      nl[-1] = '\n';  // CR LF reads as one '\n'
      line = std::string_view(p, raw - 1);
      pos_ += raw;
      return true;
    }
    // The extra byte of the window may be a '\n' with no CR before it. With limit 4, "abcd\n"
    // gives raw 5 and take 4, and the next call returns "\n" alone.
    take = std::min(raw, limit);
  } else {
    take = std::min(avail, limit);
  }
  line = std::string_view(p, take);
  pos_ += take;
  return true;
}

// --- ByteWriter ------------------------------------------------------------

struct ByteWriter::Hasher {
  XXH3_state_t state;
};

// Defined where Hasher is complete, so that the header can hold the pointer without including
// xxhash.h.
void ByteWriter::HasherGone::operator()(Hasher* h) const { delete h; }

namespace {

// The paths given to KeepDigestOf, each with the digest of its last whole
// writing, from ByteWriter::Close to TakeDigest.
std::mutex digestsLock;
std::map<std::string, std::optional<FileDigest>> digests;

// Keeps the digest of `path` when it was given to KeepDigestOf.
void NoteDigest(const std::string& path, std::optional<FileDigest> digest) {
  const std::lock_guard hold(digestsLock);
  // Only registered paths are updated, matched by their exact spelling. An empty `digest` also
  // replaces an earlier one, so a failed or appending writer withdraws it.
  if (const auto it = digests.find(path); it != digests.end()) it->second = digest;
}

}  // namespace

void KeepDigestOf(const std::string& path) {
  const std::lock_guard hold(digestsLock);
  digests[path].reset();
}

std::optional<FileDigest> TakeDigest(const std::string& path) {
  const std::lock_guard hold(digestsLock);
  const auto it = digests.find(path);
  if (it == digests.end()) return std::nullopt;
  const std::optional<FileDigest> digest = it->second;
  digests.erase(it);
  return digest;
}

ByteWriter::~ByteWriter() { Close(); }

FileDigest ByteWriter::Digest() const {
  // Before the first Open there is no hasher; the answer equals that of a file opened with nothing
  // written.
  if (!hasher_) return {0, XXH3_64bits(nullptr, 0)};
  // Works on a copy, because the buffered bytes will enter the real state when Flush sends them.
  XXH3_state_t state = hasher_->state;
  XXH3_64bits_update(&state, buf_.get(), pos_);
  return {written_ + pos_, XXH3_64bits_digest(&state)};
}

std::optional<FileError> ByteWriter::Open(const std::string& path, Mode mode) {
  // Closes the previous file while path_ and whole_ still describe it, so its digest goes to the
  // right path. Its error is cleared below.
  Close();
  path_ = path;
  pos_ = 0;
  error_.reset();
  whole_ = mode == Mode::Truncate;
  written_ = 0;
  if (!hasher_) hasher_.reset(new Hasher);
  XXH3_64bits_reset(&hasher_->state);
  return OpenBuffered(path, mode == Mode::Append ? native::Access::Append : native::Access::Write, fd_, buf_, size_);
}

void ByteWriter::Flush() {
  // Hashed and counted once per flush, ahead of the loop, which may write the block in several
  // parts.
  if (fd_ != native::kNoFile && !error_ && pos_ > 0) {
    XXH3_64bits_update(&hasher_->state, buf_.get(), pos_);
    written_ += pos_;
  }
  std::size_t done = 0;
  while (fd_ != native::kNoFile && !error_ && done < pos_) {
    std::size_t put = 0;
    if (int code = native::Write(fd_, buf_.get() + done, pos_ - done, put)) {
      error_ = FileError{FileAction::Write, path_, code};
    } else if (put == 0) {
      // A write that takes nothing yet reports no error counts as a full disk; otherwise the loop
      // would never end.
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
    // Fills the block to the brim before flushing: with 100 bytes free, 250 bytes go in as 100, a
    // flush, then 150.
    const std::size_t n = std::min(bytes.size(), size_ - pos_);
    std::memcpy(buf_.get() + pos_, bytes.data(), n);
    pos_ += n;
    bytes.remove_prefix(n);
  }
}

std::optional<FileError> ByteWriter::Close() {
  if (fd_ != native::kNoFile) {
    Flush();
    // A failed close counts as a write error, and it is known before the digest is noted. An
    // earlier error is kept over it.
    if (int code = native::Close(fd_); code != 0 && !error_) error_ = FileError{FileAction::Write, path_, code};
    fd_ = native::kNoFile;
    NoteDigest(path_, whole_ && !error_ ? std::optional(FileDigest{written_, XXH3_64bits_digest(&hasher_->state)})
                                        : std::nullopt);
  }
  return error_;
}

// --- ByteReader ------------------------------------------------------------

ByteReader::~ByteReader() {
  if (fd_ != native::kNoFile) native::Close(fd_);
}

bool ByteReader::Open(const std::string& path, int* code) {
  if (fd_ != native::kNoFile) native::Close(fd_);
  fd_ = native::kNoFile;
  pos_ = end_ = 0;
  const int opened = native::OpenRegular(path, fd_);
  if (opened == 0) return true;
  fd_ = native::kNoFile;
  if (code) *code = opened;
  return false;
}

bool ByteReader::Fill() {
  std::size_t got = 0;
  // Called only when pos_ equals end_. Failure leaves them equal, so later calls come back here
  // and stop at the kNoFile test.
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
