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
// as they go out (FileDigest), so that a file put in place with a set can
// be told whole later without being read twice.
//
// Both sit on the system's files of platform/native_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// What tells a file's content from another: its length and a 64-bit hash
// (XXH3) of its bytes, as the program writes and reads them (on Windows the
// bytes before each '\n' becomes CR LF).
struct FileDigest {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileDigest&) const = default;
};
// The digest of a regular file's content, read as the program reads its own
// files back; nullopt when it cannot be opened or read.
std::optional<FileDigest> DigestOfFile(const std::string& path);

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
  // A file written whole under a staging name (IsStagingName) leaves its
  // digest for the FileReplacement that puts it in place.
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
// tests can make any of them fail or stop there (SystemReplacementCalls: the
// system's).
class ReplacementCalls {
 public:
  virtual ~ReplacementCalls() = default;
  virtual int Rename(const std::string& from, const std::string& to) { return native::ReplaceFile(from, to); }
  virtual int Remove(const std::string& path) { return native::RemoveFile(path); }
  virtual bool Exists(const std::string& path) { return native::FactsOfEntry(path).valid; }
  // Puts `bytes` in place as the file `path`, on the disk before this returns:
  // written to a staging file, synced, renamed, the folder synced.
  virtual int PutJournal(const std::string& path, std::string_view bytes);
  // Writes `bytes` over the start of the existing file `path`, which holds at
  // least as many, and syncs its data alone (native::SyncData): no more
  // than those bytes go to the disk, as the file's size and place on the
  // disk stay as they were.
  virtual int OverwriteJournal(const std::string& path, std::string_view bytes);
  // Writes the file's bytes to the disk (native::SyncData).
  virtual int SyncData(const std::string& path);
  virtual void SyncFolder(const std::string& folder) { native::SyncFolder(folder); }
  virtual std::string Moment(const std::string& folder) { return native::MountMoment(folder); }
  virtual std::optional<FileDigest> Digest(const std::string& path) { return DigestOfFile(path); }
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

// Which files a journal in a folder may move: each final name relative to
// the folder ("o.txt", or "history/000001-20261215-203105.txt" in a
// subfolder), '/' between the two. Without it, any name in the folder
// itself and none below.
using JournalNames = std::function<bool(std::string_view)>;

// Files that a run writes beside their final names (native::CreateReplacement)
// and puts in place together at the end, all or none: a run that fails or
// stops leaves every previous file as it was. All of them lie in one folder
// or in its subfolders one level down.
//
// Commit writes the journal (kJournalName, in the folder: for each final
// file its new file's and its previous file's names, and the new file's
// size and hash), syncs it, moves every previous file aside, then moves every
// new file into place. A new file's bytes are not synced there: the journal
// tells whether they reached the disk (their digest) and where the previous
// files wait. Where the system tells the moment of the folder's mount
// (native::MountMoment) and the set was begun with Begin, the journal and the
// previous files stay after Commit: the next settling in that folder
// (SettleReplacements) syncs the new files, and only then removes them, by
// which time the kernel has mostly written them out by itself. Otherwise
// Commit syncs each new file before the journal and removes the previous
// files at once.
//
// When a step fails Commit moves the previous files back (or, when that
// fails too, puts the rest of the new set in place); should the process
// die on the way, the next run or start in that folder does the same from
// the journal. The new files that were not put in place are removed when
// the object goes.
class FileReplacement {
 public:
  explicit FileReplacement(ReplacementCalls& calls = SystemReplacementCalls()) : calls_(calls) {}
  ~FileReplacement() { Discard(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Begins a set of `folder` that may keep its previous files until the
  // next settling: the journal's file is written now, while little else
  // waits to go to the disk, large enough for the set's journal to be
  // written over it in place at Commit.
  std::optional<FileError> Begin(const std::string& folder);
  // A new empty file for `path`, whose name goes to `temp`; errors name `path`.
  std::optional<FileError> Add(const std::string& path, std::string& temp);
  // A file or folder that the caller made itself under a staging name in the
  // same folder, to be put in place as `path` with the others.
  void Adopt(const std::string& path, const std::string& temp);
  // A file that goes with the set: moved aside as the previous files are,
  // and removed with them.
  void Retire(const std::string& path);
  // Puts every new file in the place of its final name, all or none. A single
  // new file alone is one rename and needs no journal.
  std::optional<FileError> Commit();
  // Removes the new files not yet put in place.
  void Discard();
  // The error with the final name in place of a new file's name.
  FileError Named(FileError e) const;

 private:
  struct Pair {
    std::string final, temp;  // temp empty: a file retired
  };
  ReplacementCalls& calls_;
  std::vector<Pair> files_;
  std::string begun_;  // the folder whose journal Begin wrote
};

// What a settling found and did that the user is to be told.
struct SettleNotice {
  // A set that a power failure had cut short: its new files did not read
  // back as they were written, and the previous set was put back.
  bool previousSetRestored = false;
  // A journal that is damaged or not of this program's making: removed,
  // the files it may name left as they are.
  std::string journalSetAside;
};

// Ends what a run that died, or one whose previous files wait, left in
// `folder`: a set that a journal records is completed when each of its new
// files is whole (the same mount moment as at Commit, or its size and hash
// as recorded), synced and its previous files removed; else the previous
// set is put back. Then the staging files of the program's own pattern are
// removed. Only under the folder's lock. Returns the error of a journal
// that could not be settled (it is kept, for the next time), and of a
// journal that is not a regular file (a pipe is never opened).
std::optional<FileError> SettleReplacements(const std::string& folder,
                                            ReplacementCalls& calls = SystemReplacementCalls(),
                                            const JournalNames& names = {}, SettleNotice* notice = nullptr);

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
