#include "store/set_replacement.h"

#include <algorithm>
#include <cerrno>

#include "platform/paths.h"
#include "store/staging_name.h"

int ReplacementCalls::PutJournal(const std::string& path, std::string_view bytes) {
  std::string temp;
  if (int code = CreateStagingFile(path, temp)) return code;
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

namespace {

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

// Syncs each new file of the set that lies in place, all of them; the
// first that could not be written to the disk is the error.
std::optional<FileError> SyncNewFiles(const std::vector<SetEntry>& entries, ReplacementCalls& calls) {
  std::optional<FileError> failure;
  for (const SetEntry& e : entries)
    if (!e.temp.empty() && calls.Exists(e.final))
      if (int code = calls.SyncData(e.final); code != 0 && !failure)
        failure = FileError{FileAction::Write, e.final, code};
  return failure;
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
    // A file that cannot be written to the disk: the journal and the
    // previous files stay.
    if (forward && SyncNewFiles(entries, calls)) return Settled::Neither;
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

// A staging name for the previous file of `final`, taken by no file and by
// no other entry of the set.
std::string NewBackupName(const std::string& final, ReplacementCalls& calls, const std::vector<SetEntry>& taken) {
  for (;;) {
    const std::string name = StagingNameBeside(final, Staging::Previous);
    const bool used = std::any_of(taken.begin(), taken.end(), [&](const SetEntry& e) { return e.backup == name; });
    if (!used && !calls.Exists(name)) return name;
  }
}

// What is left of the program's own names in `folder` belongs to no set
// any more, but for previous files (all of them, or those of `kept`).
void RemoveStagingFiles(const std::string& folder, ReplacementCalls& calls, bool keepPrevious,
                        const std::vector<SetEntry>* kept = nullptr) {
  std::vector<std::string> listed;
  calls.List(folder, listed);
  for (const std::string& name : listed) {
    if (!IsStagingName(name) || (keepPrevious && IsStagingName(name, Staging::Previous))) continue;
    const std::string path = JoinPath(folder, name);
    if (kept && std::any_of(kept->begin(), kept->end(), [&](const SetEntry& e) { return e.backup == path; })) continue;
    calls.Remove(path);
  }
}

}  // namespace

std::optional<FileError> CompleteSet(const SetInPlace& set, ReplacementCalls& calls) {
  if (auto e = SyncNewFiles(set.entries, calls)) return e;
  for (const std::string& folder : FoldersOf(set.entries)) calls.SyncFolder(folder);
  // The begun journal takes the set's in one rename: from here a settling
  // removes the previous files as staging files of no set.
  const std::string journal = JoinPath(set.folder, kJournalName);
  if (int code = calls.PutJournal(journal, PendingJournal())) return FileError{FileAction::Write, journal, code};
  for (const SetEntry& e : set.entries)
    if (!e.backup.empty() && calls.Exists(e.backup)) calls.Remove(e.backup);
  return std::nullopt;
}

std::optional<FileError> FileReplacement::Begin(const std::string& folder) {
  const std::string journal = JoinPath(folder, kJournalName);
  if (int code = calls_.PutJournal(journal, PendingJournal())) return FileError{FileAction::Write, journal, code};
  begun_ = folder;
  return std::nullopt;
}

std::optional<FileError> FileReplacement::Add(const std::string& path, std::string& temp) {
  if (int code = CreateStagingFile(path, temp)) return FileError{FileAction::Open, path, code};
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
    if (calls_.Exists(p.final)) e.backup = NewBackupName(p.final, calls_, entries);
    if (!e.temp.empty() || !e.backup.empty()) entries.push_back(std::move(e));
  }
  std::string bytes = SetJournal(folder, moment, entries);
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
                                            const JournalNames& names, SettleNotice* notice, SetInPlace* inPlace) {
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
      std::size_t failedAt = 0;
      if (inPlace && same && MoveForward(read->entries, calls, failedAt) == 0) {
        *inPlace = {folder, read->entries};
        RemoveStagingFiles(folder, calls, false, &inPlace->entries);
        return std::nullopt;
      }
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
  RemoveStagingFiles(folder, calls, keepPrevious);
  return std::nullopt;
}
