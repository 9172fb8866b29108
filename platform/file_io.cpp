#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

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

int ReplacementCalls::PutJournal(const std::string& path, std::string_view bytes) {
  std::string temp;
  if (int code = native::CreateReplacement(path, temp)) return code;
  ByteWriter writer;
  std::optional<FileError> e = writer.Open(temp);
  if (!e) {
    writer.Write(bytes);
    writer.Flush();
    e = writer.Error();
  }
  int code = e ? e->code : native::SyncFile(writer.Handle());
  if (auto closed = writer.Close(); code == 0 && closed) code = closed->code;
  if (code == 0) code = native::ReplaceFile(temp, path);
  if (code != 0) {
    native::RemoveFile(temp);
    return code;
  }
  native::SyncFolder(FolderOf(path));
  return 0;
}

ReplacementCalls& SystemReplacementCalls() {
  static ReplacementCalls calls;
  return calls;
}

bool IsStagingName(std::string_view name) {
  constexpr std::string_view kStart = ".brindlemark-";
  if (!name.starts_with(kStart)) return false;
  name.remove_prefix(kStart.size());
  if (name.size() < 6) return false;
  for (char c : name.substr(0, 6))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  name.remove_prefix(6);
  return name == ".part" || name == ".old";
}

namespace {

// One file of a set being put in place, each name with its folder. Its
// states, told apart by which of the three names exist:
//   before:      final (previous), temp (new)
//   moved aside: temp (new), backup (previous)
//   moved in:    final (new), backup (previous)
// A file that had no previous one has no backup name, and two states: temp
// (new), then final (new). Every step between them is one rename, and each
// can be taken back by another.
struct SetEntry {
  std::string final, temp, backup;  // backup empty: there was no previous file
};

constexpr std::string_view kJournalHeader{"brindlemark journal 1\0", 22};

std::string EncodeJournal(const std::vector<SetEntry>& entries) {
  std::string bytes(kJournalHeader);
  for (const SetEntry& e : entries) {
    for (const std::string* path : {&e.final, &e.temp, &e.backup}) {
      if (!path->empty()) bytes += FileNameOf(*path);
      bytes += '\0';
    }
  }
  return bytes;
}

// The entries that a journal records; nullopt when it is not one. Only names
// in the folder itself, and only staging names for the new files and the
// previous ones, are taken: a journal never makes the program rename or
// remove another file of the folder.
std::optional<std::vector<SetEntry>> DecodeJournal(const std::string& folder, std::string_view bytes) {
  if (!bytes.starts_with(kJournalHeader)) return std::nullopt;
  bytes.remove_prefix(kJournalHeader.size());
  std::vector<std::string> fields;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    fields.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  if (fields.size() % 3 != 0) return std::nullopt;
  std::vector<SetEntry> entries;
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    const std::string &final = fields[i], &temp = fields[i + 1], &backup = fields[i + 2];
    if (final.empty() || final == "." || final == ".." || final.find_first_of(native::kSeparators) != std::string::npos)
      return std::nullopt;
    if (!IsStagingName(temp) || (!backup.empty() && !IsStagingName(backup))) return std::nullopt;
    entries.push_back({JoinPath(folder, final), JoinPath(folder, temp), backup.empty() ? "" : JoinPath(folder, backup)});
  }
  return entries;
}

// The new set: every previous file moved aside first, then every new file
// moved in. 0 or the first failure, with the entry it failed on.
int MoveForward(const std::vector<SetEntry>& entries, ReplacementCalls& calls, std::size_t& failedAt) {
  for (failedAt = 0; failedAt < entries.size(); ++failedAt) {
    const SetEntry& e = entries[failedAt];
    if (e.backup.empty() || calls.Exists(e.backup) || !calls.Exists(e.temp) || !calls.Exists(e.final)) continue;
    if (int code = calls.Rename(e.final, e.backup)) return code;
  }
  for (failedAt = 0; failedAt < entries.size(); ++failedAt) {
    const SetEntry& e = entries[failedAt];
    if (!calls.Exists(e.temp) || calls.Exists(e.final)) continue;
    if (int code = calls.Rename(e.temp, e.final)) return code;
  }
  return 0;
}

// The previous set: each new file moved back to its staging name, each
// previous file back to its name.
int MoveBack(const std::vector<SetEntry>& entries, ReplacementCalls& calls) {
  for (const SetEntry& e : entries) {
    const bool movedIn = !calls.Exists(e.temp) && calls.Exists(e.final);
    if (movedIn && (e.backup.empty() || calls.Exists(e.backup))) {
      if (int code = calls.Rename(e.final, e.temp)) return code;
    }
    if (!e.backup.empty() && calls.Exists(e.backup) && !calls.Exists(e.final)) {
      if (int code = calls.Rename(e.backup, e.final)) return code;
    }
  }
  return 0;
}

// After the set is whole again: the journal goes, then the files that are
// no longer part of it (the previous ones, or the new ones). Were the
// journal to stay, the next settling would take the new set, so the new
// files are kept for it then.
void Finish(const std::vector<SetEntry>& entries, const std::string& journal, bool forward, ReplacementCalls& calls) {
  const bool journalGone = calls.Remove(journal) == 0 || !calls.Exists(journal);
  for (const SetEntry& e : entries) {
    if (forward && !e.backup.empty() && calls.Exists(e.backup)) calls.Remove(e.backup);
    if (!forward && journalGone && calls.Exists(e.temp)) calls.Remove(e.temp);
  }
}

enum class Settled { Previous, New, Neither };

// Puts the set of `entries` in one piece, preferring the new set or the
// previous one; Neither when neither could be reached (the journal stays).
Settled Settle(const std::vector<SetEntry>& entries, const std::string& journal, bool preferForward,
               ReplacementCalls& calls) {
  std::size_t failedAt = 0;
  for (bool forward : {preferForward, !preferForward}) {
    if ((forward ? MoveForward(entries, calls, failedAt) : MoveBack(entries, calls)) == 0) {
      Finish(entries, journal, forward, calls);
      return forward ? Settled::New : Settled::Previous;
    }
  }
  return Settled::Neither;
}

std::string NewBackupName(const std::string& folder, ReplacementCalls& calls,
                          const std::vector<SetEntry>& taken) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (;;) {
    std::string name = ".brindlemark-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    name = JoinPath(folder, name + ".old");
    const bool used = std::any_of(taken.begin(), taken.end(), [&](const SetEntry& e) { return e.backup == name; });
    if (!used && !calls.Exists(name)) return name;
  }
}

}  // namespace

std::optional<FileError> FileReplacement::Add(const std::string& path, std::string& temp) {
  if (int code = native::CreateReplacement(path, temp)) return FileError{FileAction::Open, path, code};
  files_.push_back({path, temp});
  return std::nullopt;
}

void FileReplacement::Adopt(const std::string& path, const std::string& temp) { files_.push_back({path, temp}); }

std::optional<FileError> FileReplacement::Commit() {
  if (files_.empty()) return std::nullopt;
  if (files_.size() == 1) {
    // One rename puts one file in place whole.
    const Pair only = files_.front();
    if (int code = calls_.Rename(only.temp, only.final)) {
      Discard();
      return FileError{FileAction::Write, only.final, code};
    }
    files_.clear();
    return std::nullopt;
  }
  // The new files are not synced before the journal names them: on the
  // benchmark's source that doubled a run (it writes four times its source),
  // and a run's files can be made again from their source. The journal
  // itself is synced, so that the names in the folder always tell one set.
  const std::string folder = FolderOf(files_.front().final);
  std::vector<SetEntry> entries;
  for (const Pair& p : files_) {
    SetEntry e{p.final, p.temp, ""};
    if (calls_.Exists(p.final)) e.backup = NewBackupName(folder, calls_, entries);
    entries.push_back(std::move(e));
  }
  const std::string journal = JoinPath(folder, kJournalName);
  if (int code = calls_.PutJournal(journal, EncodeJournal(entries))) {
    Discard();
    return FileError{FileAction::Write, journal, code};
  }
  std::size_t failedAt = 0;
  const int code = MoveForward(entries, calls_, failedAt);
  if (code == 0) {
    Finish(entries, journal, true, calls_);
    files_.clear();
    return std::nullopt;
  }
  // The previous set again, or, when a file cannot be moved back, the new
  // one completed (then the run has put its files in place after all); when
  // neither, the journal stays for the next run.
  const FileError failure{FileAction::Write, entries[failedAt].final, code};
  const Settled settled = Settle(entries, journal, false, calls_);
  files_.clear();
  if (settled == Settled::New) return std::nullopt;
  return failure;
}

void FileReplacement::Discard() {
  for (const Pair& p : files_) calls_.Remove(p.temp);
  files_.clear();
}

FileError FileReplacement::Named(FileError e) const {
  for (const Pair& p : files_)
    if (e.path == p.temp) e.path = p.final;
  return e;
}

std::optional<FileError> SettleReplacements(const std::string& folder, ReplacementCalls& calls) {
  const std::string journal = JoinPath(folder, kJournalName);
  bool keepPrevious = false;
  if (calls.Exists(journal)) {
    const std::optional<std::string> bytes = ReadFilePrefix(journal, std::size_t{1} << 20);
    if (!bytes) {
      const auto e = ProbeFile(journal);
      return e ? *e : FileError{FileAction::Read, journal, EIO};
    }
    const auto entries = DecodeJournal(folder, *bytes);
    // A run that died putting its set in place had written every new file
    // whole: its set is completed, or, when that cannot be, the previous one
    // put back.
    if (entries && Settle(*entries, journal, true, calls) == Settled::Neither)
      return FileError{FileAction::Write, journal, EIO};
    if (!entries) {
      // Not one of ours after all (or damaged): the previous files it may
      // name are left where they are.
      calls.Remove(journal);
      keepPrevious = true;
    }
  }
  // What is left of the program's own names belongs to no set any more.
  std::vector<std::string> names;
  calls.List(folder, names);
  for (const std::string& name : names)
    if (IsStagingName(name) && !(keepPrevious && name.ends_with(".old"))) calls.Remove(JoinPath(folder, name));
  return std::nullopt;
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
