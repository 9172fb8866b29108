// Reading and writing files as bytes, in large blocks on plain descriptors.
//
// LineReader reads lines the way a text-mode stream with a fixed line buffer
// does on Windows: each read yields at most `limit` characters, stopping after
// a line end; a longer line arrives as several reads. With CR LF translation
// (sources the user brings), a CR LF pair reads as one '\n'; a lone CR and
// every other byte, Ctrl+Z and NUL included, are ordinary bytes. Files the
// program wrote itself are read raw: we write them with bare LF, so reading
// them back raw gives exactly what was written, as the text-mode round trip
// does on Windows. On Windows itself each '\n' is stored as CR LF, and the
// program's own files read with translation (native::kCrLfLineEnds).
//
// ByteWriter is a buffered writer on an open file. It remembers the first
// error and writes nothing more after it. It counts and hashes the bytes
// as they go out (FileDigest), so that a file put in place later can be
// told whole without being read twice (KeepDigestOf).
//
// ByteReader reads a small file byte by byte, as the settings files are read.
//
// All three sit on the system's files of platform/native_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_error.h"
#include "platform/native_file.h"

enum class LineEnds { Translate, Raw };

inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// What tells a file's content from another: its length and a 64-bit hash
// (XXH3) of its bytes, as the program writes and reads them (on Windows the
// bytes before each '\n' becomes CR LF).
struct FileDigest {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileDigest&) const = default;
};

// The digests that ByteWriter keeps: after KeepDigestOf(path), the writer
// that writes `path` whole (Truncate) and closes it without an error leaves
// its digest, and TakeDigest(path) gives it once (nullopt when there is
// none) and forgets the path.
void KeepDigestOf(const std::string& path);
std::optional<FileDigest> TakeDigest(const std::string& path);

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens for reading; returns the error when the file cannot be opened.
  std::optional<FileError> Open(const std::string& path, LineEnds mode);
  // Opens a regular file only (native::OpenRegular): anything else is
  // refused, before anything is read from it, with native::kNotRegularFile.
  std::optional<FileError> OpenRegular(const std::string& path, LineEnds mode);
  // Reads a file that is already open, named `path` in errors; it is closed
  // with the reader only when `own` says so.
  void Adopt(native::Handle file, const std::string& path, LineEnds mode, bool own);
  bool IsOpen() const { return fd_ != native::kNoFile; }
  native::Handle Handle() const { return fd_; }
  // From now on the file reads as empty (nothing more is read from it).
  void TreatAsEmpty() {
    eof_ = true;
    pos_ = end_ = 0;
  }

  // The next line of at most `limit` characters (0 < limit < kBlockSize), as a view into
  // the reader's buffer that stays valid until the next call. A line that
  // ends in '\n' keeps it. Returns false at the end of the file or on a read
  // error (see Error()).
  bool ReadLine(std::string_view& line, std::size_t limit);

  // Bytes taken from the file so far.
  std::uint64_t BytesRead() const { return bytesRead_; }
  const std::optional<FileError>& Error() const { return error_; }
  void Close();

 private:
  bool Fill(std::size_t want);  // makes `want` bytes available unless at end

  void Reset(const std::string& path, LineEnds mode);

  native::Handle fd_ = native::kNoFile;
  bool own_ = true;
  std::string path_;
  LineEnds mode_ = LineEnds::Raw;
  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0, pos_ = 0, end_ = 0;
  bool eof_ = false;
  std::uint64_t bytesRead_ = 0;
  std::optional<FileError> error_;
};

class ByteWriter {
 public:
  enum class Mode { Truncate, Append };
  ByteWriter() = default;
  ~ByteWriter();
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  // Opens for writing: Truncate creates or empties the file, Append creates
  // it or writes at its end.
  std::optional<FileError> Open(const std::string& path, Mode mode = Mode::Truncate);
  bool IsOpen() const { return fd_ != native::kNoFile; }
  native::Handle Handle() const { return fd_; }
  bool Failed() const { return error_.has_value(); }

  void Write(std::string_view bytes) {
    if (bytes.size() <= size_ - pos_) {
      if (!bytes.empty()) std::char_traits<char>::copy(buf_.get() + pos_, bytes.data(), bytes.size());
      pos_ += bytes.size();
    } else {
      WriteSlow(bytes);
    }
  }
  void Write(char c) { Write(std::string_view(&c, 1)); }
  // Room for n contiguous bytes (n <= kBlockSize) in the buffer; the caller
  // fills some of them and then calls Commit with the count.
  char* Reserve(std::size_t n) {
    if (size_ - pos_ < n) Flush();
    return buf_.get() + pos_;
  }
  void Commit(std::size_t n) { pos_ += n; }

  void Flush();
  // Flushes and closes; returns the first error of any write or of the close.
  // A file written whole whose path was given to KeepDigestOf leaves its
  // digest for TakeDigest.
  std::optional<FileError> Close();
  const std::optional<FileError>& Error() const { return error_; }
  // The bytes written so far; after Append, of this opening's bytes alone.
  FileDigest Digest() const;

 private:
  void WriteSlow(std::string_view bytes);

  struct Hasher;
  struct HasherGone {
    void operator()(Hasher* h) const;
  };
  native::Handle fd_ = native::kNoFile;
  std::string path_;
  bool whole_ = false;  // opened with Truncate
  std::uint64_t written_ = 0;
  std::unique_ptr<Hasher, HasherGone> hasher_;
  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0, pos_ = 0;
  std::optional<FileError> error_;
};

// A file read one byte at a time from its start, through a small buffer, as
// a C stream's getc reads it: for the settings files, whose formats are read
// byte by byte. A read error ends the bytes as the end of the file does.
// Only a regular file opens (native::OpenRegular): a pipe or a device put in
// a settings file's place is never waited on.
class ByteReader {
 public:
  static constexpr int kEnd = -1;  // what Next() and Peek() give after the last byte

  ByteReader() = default;
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // False when the file cannot be opened (a regular file only,
  // native::OpenRegular); then `code`, when given, is the system's code.
  bool Open(const std::string& path, int* code = nullptr);
  // The next byte (0 to 255), or kEnd.
  int Next() {
    if (pos_ == end_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(buf_[pos_++]);
  }
  // The byte that Next() gives next, left in place.
  int Peek() {
    if (pos_ == end_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(buf_[pos_]);
  }

 private:
  bool Fill();

  native::Handle fd_ = native::kNoFile;
  char buf_[4096];
  std::size_t pos_ = 0, end_ = 0;
};
