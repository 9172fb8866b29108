// Reading and writing files as bytes.
//
// LineReader reads lines the way a text-mode stream with a fixed line buffer
// does on Windows: each read yields at most `limit` bytes, stopping after a
// line end; a longer line arrives as several reads. With CR LF translation on
// (sources the user brings), a CR LF pair reads as one '\n'; a lone CR and
// every other byte, Ctrl+Z and NUL included, are ordinary bytes. Files the
// program wrote itself are read without translation, which gives back exactly
// what was written, as the text-mode round trip does there.
//
// ByteWriter is a buffered writer on a file descriptor that remembers the
// first error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LineEnds { Translate, Raw };

// The reason of a failed file operation: the path and errno.
struct FileError {
  std::string path;
  int code = 0;
  std::string Reason() const;  // the system's text for the code
};

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens for reading; returns the error when the file cannot be opened.
  std::optional<FileError> Open(const std::string& path, LineEnds mode);
  // Adopts an open descriptor (takes ownership).
  void Adopt(int fd, LineEnds mode);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // Reads the next line of at most `limit` bytes into `line` (which is
  // replaced). Returns false at the end of the file with nothing read, or on
  // a read error (see Error()).
  bool ReadLine(std::string& line, std::size_t limit);
  // As above but returns a view into the reader's buffer, valid until the next
  // call. Faster for large files.
  bool ReadLineView(std::string_view& line, std::size_t limit, std::string& scratch);

  std::optional<FileError> Error() const { return error_; }
  void Close();

 private:
  bool Fill();  // reads more bytes; false at end or error

  int fd_ = -1;
  std::string path_;
  LineEnds mode_ = LineEnds::Raw;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  std::optional<FileError> error_;
};

class ByteWriter {
 public:
  enum class Mode { Truncate, Append };
  ByteWriter() = default;
  ~ByteWriter();
  ByteWriter(const ByteWriter&) = delete;
  ByteWriter& operator=(const ByteWriter&) = delete;

  std::optional<FileError> Open(const std::string& path, Mode mode = Mode::Truncate);
  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  void Write(std::string_view bytes);
  void Write(char c) { if (pos_ == buf_.size()) Flush(); buf_[pos_++] = c; }
  // Flushes and closes; returns the first error of any write or of the close.
  std::optional<FileError> Close();
  std::optional<FileError> Error() const { return error_; }
  void Flush();

 private:
  int fd_ = -1;
  std::string path_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::optional<FileError> error_;
};

// Reads a whole small file; nullopt when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit);
