// Putting a set of new files in place, all or none, with a journal
// (store/journal.h) that lets the next run finish or undo a set that a
// crash or a power failure cut short (SettleReplacements).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_streams.h"
#include "platform/native_file.h"
#include "platform/whole_files.h"
#include "store/journal.h"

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

// Files that a run writes beside their final names (CreateStagingFile)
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
  // The same, for a folder whose begun journal is written already
  // (CompleteSet).
  void Begun(const std::string& folder) { begun_ = folder; }
  // A new empty file for `path` (CreateStagingFile), whose name goes to
  // `temp`; errors name `path`.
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

// A set that a settling found committed and in place under the same mount
// moment as at its commit, its previous files still kept (FileReplacement
// begun with Begin): left to CompleteSet, beside the work of the run that
// follows, instead of completed by the settling.
struct SetInPlace {
  std::string folder;
  std::vector<SetEntry> entries;
};

// Completes `set`: syncs its new files and its folders, writes a begun
// journal (as FileReplacement::Begin writes) over its journal, then removes
// its previous files. On an error the journal and the previous files stay,
// for the next settling.
std::optional<FileError> CompleteSet(const SetInPlace& set, ReplacementCalls& calls = SystemReplacementCalls());

// Ends what a run that died, or one whose previous files wait, left in
// `folder`: a set that a journal records is completed when each of its new
// files is whole (the same mount moment as at Commit, or its size and hash
// as recorded), synced and its previous files removed; else the previous
// set is put back. Then the staging files of the program's own pattern are
// removed. Only under the folder's lock. Returns the error of a journal
// that could not be settled (it is kept, for the next time), and of a
// journal that is not a regular file (a pipe is never opened). Given
// `inPlace`, a set whose previous files wait under the same mount moment
// goes there (SetInPlace) with its journal and its previous files as they
// are.
std::optional<FileError> SettleReplacements(const std::string& folder,
                                            ReplacementCalls& calls = SystemReplacementCalls(),
                                            const JournalNames& names = {}, SettleNotice* notice = nullptr,
                                            SetInPlace* inPlace = nullptr);
