#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace native {

// The system's codes are the C library's on every system (the Windows side
// turns its own into them).
std::string ErrorText(int code) { return std::strerror(code); }

}  // namespace native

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

struct ByteWriter::Hasher {
  XXH3_state_t state;
};

void ByteWriter::HasherGone::operator()(Hasher* h) const { delete h; }

namespace {

// The digests of staging files written whole, from ByteWriter::Close to the
// FileReplacement that puts them in place.
std::mutex digestsLock;
std::map<std::string, FileDigest> digests;

void NoteDigest(const std::string& path, std::optional<FileDigest> digest) {
  const std::lock_guard hold(digestsLock);
  if (digest) {
    digests[path] = *digest;
  } else {
    digests.erase(path);
  }
}

std::optional<FileDigest> TakeDigest(const std::string& path) {
  const std::lock_guard hold(digestsLock);
  const auto it = digests.find(path);
  if (it == digests.end()) return std::nullopt;
  const FileDigest digest = it->second;
  digests.erase(it);
  return digest;
}

}  // namespace

ByteWriter::~ByteWriter() { Close(); }

FileDigest ByteWriter::Digest() const {
  if (!hasher_) return {0, XXH3_64bits(nullptr, 0)};
  XXH3_state_t state = hasher_->state;
  XXH3_64bits_update(&state, buf_.get(), pos_);
  return {written_ + pos_, XXH3_64bits_digest(&state)};
}

std::optional<FileError> ByteWriter::Open(const std::string& path, Mode mode) {
  Close();
  path_ = path;
  pos_ = 0;
  error_.reset();
  whole_ = mode == Mode::Truncate;
  written_ = 0;
  if (!hasher_) hasher_.reset(new Hasher);
  XXH3_64bits_reset(&hasher_->state);
  return OpenBuffered(path, mode == Mode::Append ? native::Access::Append : native::Access::Write, fd_, buf_,
                      size_);
}

void ByteWriter::Flush() {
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
    if (IsStagingName(FileNameOf(path_)))
      NoteDigest(path_, whole_ && !error_ ? std::optional(FileDigest{written_, XXH3_64bits_digest(&hasher_->state)})
                                          : std::nullopt);
  }
  return error_;
}

std::optional<FileDigest> DigestOfFile(const std::string& path) {
  native::Handle file = native::kNoFile;
  if (native::OpenRegular(path, file) != 0) return std::nullopt;
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  const auto buf = std::make_unique_for_overwrite<char[]>(kBlockSize);
  std::uint64_t size = 0;
  bool crPending = false;  // CR LF files: a CR at the end of a block
  bool ok = true;
  for (;;) {
    std::size_t got = 0;
    if (native::Read(file, buf.get(), kBlockSize, got) != 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!native::kCrLfLineEnds) {
      XXH3_64bits_update(&state, buf.get(), got);
      size += got;
      continue;
    }
    // Each CR LF pair counts as the '\n' that was written.
    std::string plain;
    plain.reserve(got + 1);
    for (std::size_t i = 0; i < got; ++i) {
      const char c = buf[i];
      if (crPending && c != '\n') plain += '\r';
      crPending = c == '\r';
      if (!crPending) plain += c;
    }
    XXH3_64bits_update(&state, plain.data(), plain.size());
    size += plain.size();
  }
  native::Close(file);
  if (!ok) return std::nullopt;
  if (crPending) {
    XXH3_64bits_update(&state, "\r", 1);
    ++size;
  }
  return FileDigest{size, XXH3_64bits_digest(&state)};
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
  TakeDigest(temp);
  if (code == 0) code = native::ReplaceFile(temp, path);
  if (code != 0) {
    native::RemoveFile(temp);
    return code;
  }
  native::SyncFolder(FolderOf(path));
  return 0;
}

int ReplacementCalls::OverwriteJournal(const std::string& path, std::string_view bytes) {
  native::Handle file = native::kNoFile;
  if (native::FactsOfEntry(path).kind != native::Kind::Regular) return native::kNotRegularFile;
  if (int code = native::Open(path, native::Access::Update, file)) return code;
  int code = 0;
  while (code == 0 && !bytes.empty()) {
    std::size_t put = 0;
    code = native::Write(file, bytes.data(), bytes.size(), put);
    if (code == 0 && put == 0) code = native::NoSpaceCode();
    bytes.remove_prefix(put);
  }
  if (code == 0) code = native::SyncData(file);
  if (int closed = native::Close(file); code == 0) code = closed;
  return code;
}

int ReplacementCalls::SyncData(const std::string& path) { return native::SyncDataOf(path); }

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
// (new), then final (new). A file retired with the set has no temp name,
// and two states: final (previous), then backup (previous). Every step
// between them is one rename, and each can be taken back by another.
struct SetEntry {
  std::string final, temp, backup;  // backup empty: there was no previous file
  FileDigest digest;                // of the new file
};

constexpr std::string_view kJournalHeaderV1{"brindlemark journal 1\0", 22};
constexpr std::string_view kJournalHeader{"brindlemark journal 2\0", 22};
// A journal's file as Begin writes it: its size is what a set's journal is
// written over in place.
constexpr std::size_t kJournalBytes = 16 * 1024;
constexpr std::string_view kPending = "pending";
constexpr std::string_view kSet = "set";
constexpr std::string_view kSum = "sum ";

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(native::kSeparators) == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The name of `path` relative to `folder`, '/' between a subfolder and its
// file; empty when it lies elsewhere.
std::string RelativeName(const std::string& folder, const std::string& path) {
  const std::string parent = FolderOf(path);
  if (parent == folder) return FileNameOf(path);
  if (FolderOf(parent) == folder) return FileNameOf(parent) + '/' + FileNameOf(path);
  return "";
}

// "sub/name" or "name" split in two (`sub` empty); false unless both are
// plain names.
bool SplitRelative(std::string_view relative, std::string_view& sub, std::string_view& name) {
  const std::size_t slash = relative.find('/');
  sub = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  return PlainName(name) && (slash == std::string_view::npos || PlainName(sub));
}

std::string Hex(std::uint64_t n) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(n));
  return b;
}

std::optional<std::uint64_t> NumberIn(std::string_view text, int base) {
  std::uint64_t n = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// A journal: the header, its kind, the mount moment, five fields for each
// entry (its final, new and previous files' names, the new file's size and
// hash), then the hash of all of that; each field ends in a NUL byte. The
// rest of the file, up to the size Begin gave it, is NUL bytes.
std::string EncodeJournal(const std::string& folder, std::string_view kind, const std::string& moment,
                          const std::vector<SetEntry>& entries) {
  std::string bytes(kJournalHeader);
  for (std::string_view field : {kind, std::string_view(moment)}) (bytes += field) += '\0';
  for (const SetEntry& e : entries) {
    for (const std::string* path : {&e.final, &e.temp, &e.backup})
      (bytes += path->empty() ? "" : RelativeName(folder, *path)) += '\0';
    (bytes += e.temp.empty() ? "" : std::to_string(e.digest.size)) += '\0';
    (bytes += e.temp.empty() ? "" : Hex(e.digest.hash)) += '\0';
  }
  (bytes += kSum) += Hex(XXH3_64bits(bytes.data(), bytes.size()));
  bytes += '\0';
  return bytes;
}

struct Journal {
  bool pending = false;  // written by Begin: no set recorded yet
  bool verified = true;  // an earlier form's journal records no digests
  std::string moment;
  std::vector<SetEntry> entries;
};

// The journal that `bytes` hold; nullopt when they are not one of this
// program's, or are damaged. Only final names that `names` takes (or, without
// it, any name in the folder itself), and only staging names for the new and
// the previous files in the same folder as their final file, are taken: a
// journal never makes the program rename or remove another file.
std::optional<Journal> DecodeJournal(const std::string& folder, std::string_view bytes, const JournalNames& names) {
  const bool v1 = bytes.starts_with(kJournalHeaderV1);
  if (!v1 && !bytes.starts_with(kJournalHeader)) return std::nullopt;
  const std::string_view whole = bytes;
  bytes.remove_prefix(kJournalHeader.size());
  std::vector<std::string_view> fields;
  Journal journal;
  journal.verified = !v1;
  bool summed = v1;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view field = bytes.substr(0, end);
    if (!v1 && field.starts_with(kSum)) {
      const auto sum = NumberIn(field.substr(kSum.size()), 16);
      const std::size_t at = static_cast<std::size_t>(field.data() - whole.data());
      if (!sum || *sum != XXH3_64bits(whole.data(), at)) return std::nullopt;
      summed = true;
      break;
    }
    fields.push_back(field);
    bytes.remove_prefix(end + 1);
  }
  if (!summed) return std::nullopt;
  const std::size_t width = v1 ? 3 : 5;
  std::size_t at = 0;
  if (!v1) {
    if (fields.size() < 2) return std::nullopt;
    if (fields[0] == kPending) {
      journal.pending = true;
      return journal;
    }
    if (fields[0] != kSet) return std::nullopt;
    journal.moment = fields[1];
    at = 2;
  }
  if ((fields.size() - at) % width != 0) return std::nullopt;
  for (; at < fields.size(); at += width) {
    const std::string_view final = fields[at], temp = fields[at + 1], backup = fields[at + 2];
    std::string_view sub, name, tempSub, tempName, backupSub, backupName;
    if (!SplitRelative(final, sub, name)) return std::nullopt;
    if (names ? !names(final) : !sub.empty()) return std::nullopt;
    if (temp.empty() && backup.empty()) return std::nullopt;
    if (!temp.empty() && (!SplitRelative(temp, tempSub, tempName) || tempSub != sub || !IsStagingName(tempName) ||
                          !tempName.ends_with(".part")))
      return std::nullopt;
    if (!backup.empty() && (!SplitRelative(backup, backupSub, backupName) || backupSub != sub ||
                            !IsStagingName(backupName) || !backupName.ends_with(".old")))
      return std::nullopt;
    const std::string base = sub.empty() ? folder : JoinPath(folder, sub);
    SetEntry e{JoinPath(base, name), temp.empty() ? "" : JoinPath(base, tempName),
               backup.empty() ? "" : JoinPath(base, backupName), {}};
    if (!v1 && !temp.empty()) {
      const auto size = NumberIn(fields[at + 3], 10);
      const auto hash = NumberIn(fields[at + 4], 16);
      if (!size || !hash) return std::nullopt;
      e.digest = {*size, *hash};
    }
    journal.entries.push_back(std::move(e));
  }
  return journal;
}

// The new set: every previous file moved aside first, then every new file
// moved in. 0 or the first failure, with the entry it failed on.
int MoveForward(const std::vector<SetEntry>& entries, ReplacementCalls& calls, std::size_t& failedAt) {
  for (failedAt = 0; failedAt < entries.size(); ++failedAt) {
    const SetEntry& e = entries[failedAt];
    if (e.backup.empty() || calls.Exists(e.backup) || !calls.Exists(e.final)) continue;
    if (!e.temp.empty() && !calls.Exists(e.temp)) continue;
    if (int code = calls.Rename(e.final, e.backup)) return code;
  }
  for (failedAt = 0; failedAt < entries.size(); ++failedAt) {
    const SetEntry& e = entries[failedAt];
    if (e.temp.empty() || !calls.Exists(e.temp) || calls.Exists(e.final)) continue;
    if (int code = calls.Rename(e.temp, e.final)) return code;
  }
  return 0;
}

// Where an entry's new file lies now: its staging name, or its final name
// once moved in; empty when it lies nowhere.
std::string NewFileOf(const SetEntry& e, ReplacementCalls& calls) {
  if (e.temp.empty()) return "";
  if (calls.Exists(e.temp)) return e.temp;
  if (calls.Exists(e.final) && (e.backup.empty() || calls.Exists(e.backup))) return e.final;
  return "";
}

// The previous set: each new file moved back to its staging name, each
// previous file back to its name.
int MoveBack(const std::vector<SetEntry>& entries, ReplacementCalls& calls) {
  for (const SetEntry& e : entries) {
    if (!e.temp.empty() && NewFileOf(e, calls) == e.final) {
      if (int code = calls.Rename(e.final, e.temp)) return code;
    }
    if (!e.backup.empty() && calls.Exists(e.backup) && !calls.Exists(e.final)) {
      if (int code = calls.Rename(e.backup, e.final)) return code;
    }
  }
  return 0;
}

// The folders whose entries a set changes.
std::vector<std::string> FoldersOf(const std::vector<SetEntry>& entries) {
  std::vector<std::string> folders;
  for (const SetEntry& e : entries) {
    const std::string folder = FolderOf(e.final);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

// After the set is whole again: its names go to the disk, then the journal
// goes, then the files that are not part of it (the previous ones, or the
// new ones). Were the journal to stay, the next settling would take the
// new set, so the new files are kept for it then.
void Finish(const std::vector<SetEntry>& entries, const std::string& journal, bool forward, ReplacementCalls& calls) {
  for (const std::string& folder : FoldersOf(entries)) calls.SyncFolder(folder);
  const bool journalGone = calls.Remove(journal) == 0 || !calls.Exists(journal);
  for (const SetEntry& e : entries) {
    if (forward && !e.backup.empty() && calls.Exists(e.backup)) calls.Remove(e.backup);
    if (!forward && journalGone && !e.temp.empty() && calls.Exists(e.temp)) calls.Remove(e.temp);
  }
}

enum class Settled { Previous, New, Neither };

// Puts the set of `entries` in one piece, preferring the new set or the
// previous one (and with `previousOnly`, never the new one); Neither when
// neither could be reached (the journal stays). The new set is taken only
// with every new file on the disk: each synced once in place, before the
// previous files go.
Settled Settle(const std::vector<SetEntry>& entries, const std::string& journal, bool preferForward,
               ReplacementCalls& calls, bool previousOnly = false) {
  std::size_t failedAt = 0;
  for (bool forward : {preferForward, !preferForward}) {
    if (forward && previousOnly) continue;
    if ((forward ? MoveForward(entries, calls, failedAt) : MoveBack(entries, calls)) != 0) continue;
    if (forward) {
      bool synced = true;
      for (const SetEntry& e : entries)
        if (!e.temp.empty() && calls.Exists(e.final) && calls.SyncData(e.final) != 0) synced = false;
      // A file that cannot be written to the disk: the journal and the
      // previous files stay.
      if (!synced) return Settled::Neither;
    }
    Finish(entries, journal, forward, calls);
    return forward ? Settled::New : Settled::Previous;
  }
  return Settled::Neither;
}

// Whether every new file of the set reads back as it was written.
bool Whole(const std::vector<SetEntry>& entries, ReplacementCalls& calls) {
  for (const SetEntry& e : entries) {
    if (e.temp.empty()) continue;
    const std::string at = NewFileOf(e, calls);
    if (at.empty()) return false;
    const std::optional<FileDigest> digest = calls.Digest(at);
    if (!digest || *digest != e.digest) return false;
  }
  return true;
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

std::string PendingJournal() {
  std::string bytes = EncodeJournal("", kPending, "", {});
  bytes.resize(kJournalBytes, '\0');
  return bytes;
}

}  // namespace

std::optional<FileError> FileReplacement::Begin(const std::string& folder) {
  const std::string journal = JoinPath(folder, kJournalName);
  if (int code = calls_.PutJournal(journal, PendingJournal())) return FileError{FileAction::Write, journal, code};
  begun_ = folder;
  return std::nullopt;
}

std::optional<FileError> FileReplacement::Add(const std::string& path, std::string& temp) {
  if (int code = native::CreateReplacement(path, temp)) return FileError{FileAction::Open, path, code};
  files_.push_back({path, temp});
  return std::nullopt;
}

void FileReplacement::Adopt(const std::string& path, const std::string& temp) { files_.push_back({path, temp}); }

void FileReplacement::Retire(const std::string& path) { files_.push_back({path, ""}); }

std::optional<FileError> FileReplacement::Commit() {
  if (files_.empty()) {
    Discard();
    return std::nullopt;
  }
  if (files_.size() == 1 && begun_.empty() && !files_.front().temp.empty()) {
    // One rename puts one file in place whole.
    const Pair only = files_.front();
    TakeDigest(only.temp);
    if (int code = calls_.Rename(only.temp, only.final)) {
      Discard();
      return FileError{FileAction::Write, only.final, code};
    }
    files_.clear();
    return std::nullopt;
  }
  const std::string folder = begun_.empty() ? FolderOf(files_.front().final) : begun_;
  const std::string journal = JoinPath(folder, kJournalName);
  // The previous files wait for the next settling only where it can tell
  // that nothing was lost since (the same mount moment); elsewhere each new
  // file goes to the disk now, before the journal names it.
  const std::string moment = begun_.empty() ? "" : calls_.Moment(folder);
  const bool keepPrevious = !moment.empty();
  std::vector<SetEntry> entries;
  for (const Pair& p : files_) {
    if (RelativeName(folder, p.final).empty()) {
      Discard();
      return FileError{FileAction::Write, p.final, EXDEV};
    }
    SetEntry e{p.final, p.temp, "", {}};
    if (!p.temp.empty()) {
      std::optional<FileDigest> digest = TakeDigest(p.temp);
      if (!digest) digest = calls_.Digest(p.temp);  // a file the caller made itself
      if (!digest) {
        Discard();
        return FileError{FileAction::Read, p.temp, EIO};
      }
      e.digest = *digest;
      if (!keepPrevious) {
        if (int code = calls_.SyncData(p.temp)) {
          Discard();
          return FileError{FileAction::Write, p.final, code};
        }
      }
    }
    if (calls_.Exists(p.final)) e.backup = NewBackupName(FolderOf(p.final), calls_, entries);
    if (!e.temp.empty() || !e.backup.empty()) entries.push_back(std::move(e));
  }
  std::string bytes = EncodeJournal(folder, kSet, moment, entries);
  int code = 0;
  if (!begun_.empty() && bytes.size() <= kJournalBytes) {
    bytes.resize(kJournalBytes, '\0');
    code = calls_.OverwriteJournal(journal, bytes);
  } else {
    code = calls_.PutJournal(journal, bytes);
  }
  if (code != 0) {
    Discard();
    return FileError{FileAction::Write, journal, code};
  }
  begun_.clear();
  std::size_t failedAt = 0;
  code = MoveForward(entries, calls_, failedAt);
  if (code == 0) {
    if (!keepPrevious) Finish(entries, journal, true, calls_);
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
  for (const Pair& p : files_) {
    if (p.temp.empty()) continue;
    TakeDigest(p.temp);
    calls_.Remove(p.temp);
  }
  files_.clear();
  if (!begun_.empty()) calls_.Remove(JoinPath(begun_, kJournalName));
  begun_.clear();
}

FileError FileReplacement::Named(FileError e) const {
  for (const Pair& p : files_)
    if (!p.temp.empty() && e.path == p.temp) e.path = p.final;
  return e;
}

std::optional<FileError> SettleReplacements(const std::string& folder, ReplacementCalls& calls,
                                            const JournalNames& names, SettleNotice* notice) {
  const std::string journal = JoinPath(folder, kJournalName);
  bool keepPrevious = false;
  if (const native::Facts facts = native::FactsOfEntry(journal); facts.valid) {
    // A pipe, a folder or a device under the journal's name is never
    // opened: the run is refused, naming it.
    if (facts.kind != native::Kind::Regular) return FileError{FileAction::Read, journal, native::kNotRegularFile};
    const std::optional<std::string> bytes = ReadFilePrefix(journal, std::size_t{1} << 20);
    if (!bytes) {
      const auto e = ProbeRegularFile(journal);
      return e ? *e : FileError{FileAction::Read, journal, EIO};
    }
    const std::optional<Journal> read = DecodeJournal(folder, *bytes, names);
    if (read && !read->pending) {
      // The new set is taken when each of its files is what its run wrote:
      // under the same mount moment the system's own copy is (and goes to
      // the disk now), after a power failure the disk's must match the
      // digests. Otherwise the previous set is put back.
      const bool same = !read->moment.empty() && read->moment == calls.Moment(folder);
      const bool whole = !read->verified || same || Whole(read->entries, calls);
      const Settled settled = Settle(read->entries, journal, whole, calls, !whole);
      if (settled == Settled::Neither) return FileError{FileAction::Write, journal, EIO};
      if (settled == Settled::Previous && notice) notice->previousSetRestored = true;
    } else if (read) {
      // Begun, never committed: nothing was moved.
      calls.Remove(journal);
    } else {
      // Not one of ours after all (or damaged): the previous files it may
      // name are left where they are.
      calls.Remove(journal);
      keepPrevious = true;
      if (notice) notice->journalSetAside = journal;
    }
  }
  // What is left of the program's own names belongs to no set any more.
  std::vector<std::string> listed;
  calls.List(folder, listed);
  for (const std::string& name : listed)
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
