// The journal of a set of files being put in place (store/set_replacement.h):
// its name in the folder, what it records, and its bytes.
//
// A journal holds a header, its kind (a set, or "pending": begun, nothing
// recorded yet), the folder's mount moment (native::MountMoment), five
// fields for each file (its final, new and previous files' names relative
// to the folder, the new file's size and hash), then the hash of all of
// that; each field ends in a NUL byte. The rest of the file, up to the size
// it was begun with (kJournalBytes), is NUL bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_streams.h"

// The name of the journal in the folder whose set it records.
inline constexpr std::string_view kJournalName = ".brindlemark-journal";

// The size of a journal's file as a set is begun: a set's journal that fits
// is written over it in place.
inline constexpr std::size_t kJournalBytes = 16 * 1024;

// Which files a journal in a folder may move: each final name relative to
// the folder ("o.txt", or "history/000001-20261215-203105.txt" in a
// subfolder), '/' between the two. Without it, any name in the folder
// itself and none below.
using JournalNames = std::function<bool(std::string_view)>;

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

struct Journal {
  bool pending = false;  // begun: no set recorded yet
  bool verified = true;  // an earlier form's journal records no digests
  std::string moment;
  std::vector<SetEntry> entries;
};

// The name of `path` relative to `folder`, '/' between a subfolder and its
// file; empty when it lies elsewhere.
std::string RelativeName(const std::string& folder, const std::string& path);

// The journal of a set begun, of kJournalBytes.
std::string PendingJournal();
// The journal of the set of `entries` in `folder`, whose mount moment is
// `moment` (empty: not known).
std::string SetJournal(const std::string& folder, const std::string& moment, const std::vector<SetEntry>& entries);

// The journal that `bytes` hold; nullopt when they are not one of this
// program's, or are damaged. Only final names that `names` takes (or, without
// it, any name in the folder itself), and only staging names for the new and
// the previous files in the same folder as their final file, are taken: a
// journal never makes the program rename or remove another file.
std::optional<Journal> DecodeJournal(const std::string& folder, std::string_view bytes, const JournalNames& names);
