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
// error and writes nothing more after it.
//
// Both sit on the system's files of platform/native_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "platform/native_file.h"

enum class LineEnds { Translate, Raw };

enum class FileAction { Open, Read, Write };

// A failed file operation: what was attempted, on which path, and the
// system's error code.
struct FileError {
  FileAction action = FileAction::Open;
  std::string path;
  int code = 0;
  std::string Reason() const;  // the system's text for the code
  bool operator==(const FileError&) const = default;
};

// Device and index number of an open file, to recognise one file under two names.
struct FileIdentity {
  native::Facts facts;
  static FileIdentity Of(native::Handle file) { return {native::FactsOf(file)}; }
  bool SameAs(const FileIdentity& o) const {
    return facts.valid && o.facts.valid && facts.device == o.facts.device && facts.index == o.facts.index;
  }
};

inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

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
  void TreatAsEmpty() { eof_ = true; pos_ = end_ = 0; }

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
  std::optional<FileError> Close();
  const std::optional<FileError>& Error() const { return error_; }

 private:
  void WriteSlow(std::string_view bytes);

  native::Handle fd_ = native::kNoFile;
  std::string path_;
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

  // False when the file cannot be opened.
  bool Open(const std::string& path);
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

// Reads at most `limit` bytes from the start of a regular file; nullopt when
// it cannot be opened or read, or is not a regular file.
std::optional<std::string> ReadFilePrefix(const std::string& path, std::size_t limit);
// Writes the bytes as the whole content of the file (created or emptied).
std::optional<FileError> WriteWholeFile(const std::string& path, std::string_view bytes);

// Opens the file for reading and closes it again: the error when it cannot be
// opened, else what the system knows of it (into `facts` when given).
std::optional<FileError> ProbeFile(const std::string& path, native::Facts* facts = nullptr);

// Opens a regular file (native::OpenRegular) and closes it again: the error
// when it cannot be opened, or native::kNotRegularFile (a Read error) when it
// is not a regular file.
std::optional<FileError> ProbeRegularFile(const std::string& path);

// A path that does not start from the working folder: "/..." on Linux;
// "C:\...", "C:/...", "\\server\..." or "\..." (the current drive) on Windows.
bool IsAbsolutePath(const std::string& path);
// The path itself when it is absolute, else the path within the working
// folder: what a program started in another folder needs.
std::string AbsolutePath(const std::string& path);

// The path of `name` in `folder`, with one separator between them.
std::string JoinPath(std::string folder, std::string_view name);

// The folder that holds `path`: what stands before its last separator ("/"
// for a file at the root), or "." for a bare name.
std::string FolderOf(const std::string& path);
// The last part of a path: the name of the file.
std::string FileNameOf(const std::string& path);

// The calls that putting a set of files in place makes, one object so that
// tests can make any of them fail (SystemReplacementCalls: the system's).
class ReplacementCalls {
 public:
  virtual ~ReplacementCalls() = default;
  virtual int Rename(const std::string& from, const std::string& to) { return native::ReplaceFile(from, to); }
  virtual int Remove(const std::string& path) { return native::RemoveFile(path); }
  virtual bool Exists(const std::string& path) { return native::FactsOfEntry(path).valid; }
  // Puts `bytes` in place as the file `path`, on the disk before this returns:
  // written to a staging file, synced, renamed, the folder synced.
  virtual int PutJournal(const std::string& path, std::string_view bytes);
  virtual int List(const std::string& folder, std::vector<std::string>& names) {
    return native::ListFolder(folder, names);
  }
};
ReplacementCalls& SystemReplacementCalls();

// The name of the record of a set being put in place, in a data directory.
inline constexpr std::string_view kJournalName = ".brindlemark-journal";
// Whether a file name is of the program's own staging patterns
// (".brindlemark-XXXXXX.part" or ".brindlemark-XXXXXX.old"; native_file.h).
bool IsStagingName(std::string_view name);

// Files that a run writes beside their final names (native::CreateReplacement)
// and puts in place together at the end, all or none: a run that fails or
// stops leaves every previous file as it was. All of them lie in one folder.
//
// Commit first writes every new file to the disk (fsync), then the journal
// (kJournalName: the names of each final
// file, its new file and the name its previous file is moved to), then moves
// every previous file aside, then moves every new file into place, then
// removes the journal and the previous files. When a step fails it moves the
// previous files back (or, when that fails too, puts the rest of the new set
// in place); should the process die on the way, the next run or start in
// that folder does the same from the journal (SettleReplacements). The new
// files that were not put in place are removed when the object goes.
class FileReplacement {
 public:
  explicit FileReplacement(ReplacementCalls& calls = SystemReplacementCalls()) : calls_(calls) {}
  ~FileReplacement() { Discard(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // A new empty file for `path`, whose name goes to `temp`; errors name `path`.
  std::optional<FileError> Add(const std::string& path, std::string& temp);
  // A file or folder that the caller made itself under a staging name in the
  // same folder, to be put in place as `path` with the others.
  void Adopt(const std::string& path, const std::string& temp);
  // Puts every new file in the place of its final name, all or none. A single
  // file is one rename and needs no journal.
  std::optional<FileError> Commit();
  // Removes the new files not yet put in place.
  void Discard();
  // The error with the final name in place of a new file's name.
  FileError Named(FileError e) const;

 private:
  struct Pair {
    std::string final, temp;
  };
  ReplacementCalls& calls_;
  std::vector<Pair> files_;
};

// Ends what a run that died left in `folder`: a set that a journal records is
// put back as it was before (or, when that cannot be done, completed), and
// the staging files of the program's own pattern are removed. Only under the
// folder's lock. Returns the error of a journal that could not be settled
// (it is kept, for the next time).
std::optional<FileError> SettleReplacements(const std::string& folder,
                                            ReplacementCalls& calls = SystemReplacementCalls());

// An exclusive lock on a folder for one run (native::LockFolder), released
// when the object goes.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(FolderLock&& o) noexcept : lock_(o.lock_) { o.lock_ = native::kNoFile; }
  FolderLock& operator=(FolderLock&& o) noexcept {
    if (this != &o) {
      Release();
      lock_ = o.lock_;
      o.lock_ = native::kNoFile;
    }
    return *this;
  }

  // Takes the lock of `folder`, waiting for it with `wait`. Another run
  // holding it gives native::kFolderBusy (an interrupted wait
  // native::InterruptedCode()). A folder that cannot be locked at all (one
  // that does not exist, or a file system without locks) is run unlocked:
  // its own errors come when its files are written. A folder that can be
  // written but not read is locked through its lock file (native::LockFolder),
  // and refused with native::kNoLockFile when that file cannot be locked.
  std::optional<FileError> Take(const std::string& folder, bool wait);
  bool Held() const { return lock_ != native::kNoFile; }
  void Release();

 private:
  native::Handle lock_ = native::kNoFile;
};
