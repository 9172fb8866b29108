// The history of runs: one record for every extraction run that completed,
// in the folder "history" of the data directory, and the comparison of two
// records of the same sources.
//
// A record is a plain text file named "NNNNNN-YYYYMMDD-HHMMSS.txt" (its
// number, counted up from 1 with six digits at least and more once past
// 999999, never wrapping; and the local time of the run): a header of
// "key: value" lines, one empty line, then the run's distinct names in the
// order first found, one a line:
//
//   Brindlemark run
//   format: 2               (the sources are escaped, below)
//   time: 2026-12-15 20:31:05
//   layout: data            (or "chosen")
//   addresses: 1720000
//   names: 100000
//   https: off              (the run's https setting: "on" or "off")
//   https left out: 12      (https: addresses passed over with "off")
//   source: /home/me/tic/indata.txt     (one line per source)
//
//   www.example.com
//   ...
//
// In a source, '%', DEL and every control byte (a line end among them) are
// written as '%' and two upper-case hex digits, so that no byte of a name
// can end its line; records without "format: 2" (written before) hold their
// sources as they are. A name holds neither a line end nor a NUL byte, and
// is never empty, so the names read back exactly as they were found. A
// record reads with either line end, LF or CR LF (as its first line ends).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_streams.h"
#include "platform/native_file.h"
#include "report/name_set.h"
#include "report/report_writer.h"
#include "store/set_replacement.h"
#include "texts/interface_text.h"  // PlainReasonText

inline constexpr const char* kHistoryFolderName = "history";
inline constexpr std::int32_t kDefaultHistoryRuns = 50;

// What a record's header says.
struct RunRecord {
  std::string path;                  // the record file
  std::uint64_t number = 0;          // from its name
  std::string time;                  // "YYYY-MM-DD HH:MM:SS"
  Layout layout = Layout::DataFile;  // the rows' form in its report
  std::uint64_t addresses = 0;
  std::uint64_t names = 0;
  std::vector<std::string> sources;  // full paths, in the run's order
  // The run's https setting; not known for records written before it was kept.
  std::optional<bool> secure;
  std::uint64_t secureLeftOut = 0;  // https: addresses passed over (setting off)
  bool crLf = false;                // its lines end in CR LF
};

// A record that cannot be read as one: the file and what is wrong with it.
struct RecordError {
  std::string path;
  std::string problem;  // English: "line 3: no 'addresses:' line", a file error's reason...
};

// "2026-12-15 20:31:05" and "20261215-203105".
std::string RecordTime(const native::LocalTime& t);
std::string RecordNameTime(const native::LocalTime& t);

// The text of a record's header, up to and with its empty line.
std::string RecordHeader(const RunRecord& record);

// Reads a record's header. Anything that is not a header of this form
// (random bytes, a cut file) gives a RecordError, never more; so does a file
// that is not a regular file (a pipe, a folder, a device), never opened
// to wait on.
std::optional<RecordError> ReadRecordHeader(const std::string& path, RunRecord& into);
// The same from the bytes of a file: `namesAt` is where its names begin.
std::optional<std::string> ParseRecordHeader(std::string_view bytes, RunRecord& into, std::size_t& namesAt);

// Reads a whole record: its header, then each name in turn to visit(name).
// The names must be as many as the header says, each non-empty and free of
// NUL bytes; otherwise a RecordError (visit may have seen some names, but
// none when the header counts more names than the file's size allows).
template <class Visit>
std::optional<RecordError> ReadRecordNames(const RunRecord& record, Visit&& visit);

// The records of the history folder, newest (highest number) first; files
// whose names are not record names are left out. A missing folder has none.
std::vector<std::string> ListRecords(const std::string& historyFolder);
// Whether a file name is a record's name.
bool IsRecordFileName(std::string_view name);

// The number in a record file's name; nullopt for a name that is not one.
std::optional<std::uint64_t> RecordNumber(std::string_view fileName);

// The headers of every record, newest first, and the records that could not
// be read as one (each once, by name). A record that vanished between the
// listing and its reading (another run's rotation) is left out without a
// word. `folderError`, when given, is set when the history is there but is
// not a folder that can be listed (a plain file of that name).
struct HistoryListing {
  std::vector<RunRecord> records;
  std::vector<RecordError> unreadable;
  std::optional<FileError> folderError;
};
HistoryListing ReadHistory(const std::string& historyFolder);

// What a run that completed leaves in the history.
struct RunToRecord {
  std::string historyFolder;                // "history" of the data directory
  std::int32_t keep = kDefaultHistoryRuns;  // records kept; 0 writes none
  native::LocalTime time;
  Layout layout = Layout::DataFile;
  std::vector<std::string> sources;
  std::uint64_t addresses = 0;
  bool secure = false;  // the https setting
  std::uint64_t secureLeftOut = 0;
};

// Writing a record: Prepare writes it whole beside its final name (making
// the folder when missing). Given a `set`, it goes in place with that set's
// files, and the oldest records past `keep` are retired with them
// (FileReplacement::Retire); otherwise Commit puts it in place and then
// removes them. A record never prepared or committed leaves nothing behind.
class HistoryWriter {
 public:
  std::optional<FileError> Prepare(const RunToRecord& run, const NameSet& names, FileReplacement* set = nullptr);
  // Without a set: puts the record in place; `trim` false leaves the oldest
  // records (TrimHistory does it later).
  std::optional<FileError> Commit(bool trim = true);
  // The record's final name, once prepared.
  const std::string& Path() const { return final_; }

 private:
  RunToRecord run_;
  std::string final_;
  FileReplacement replacement_;
};

// Removes the oldest records past `keep` (1 at least).
std::optional<FileError> TrimHistory(const std::string& historyFolder, std::int32_t keep);

// The comparison of two runs: the names of `latest` that `previous` lacks
// (new, in the latest run's order) and those of `previous` that `latest`
// lacks (gone, in the previous run's order), and how many both hold.
// Holds the previous run's names in a NameSet sized once by its header's
// count: their bytes and about 12 bytes a name.
struct RunComparison {
  std::uint64_t unchanged = 0;
  std::uint64_t added = 0;
  std::uint64_t gone = 0;
};
template <class OnNew, class OnGone>
std::optional<RecordError> CompareRuns(const RunRecord& latest, const RunRecord& previous, OnNew&& onNew,
                                       OnGone&& onGone, RunComparison& result);

// Whether two runs read the same sources: the same paths, in the same order.
bool SameSources(const RunRecord& a, const RunRecord& b);
// Whether both records know their https setting and the settings differ.
bool DifferentSecureSettings(const RunRecord& a, const RunRecord& b);

// The two runs to compare: the latest of `sources` (or, without sources,
// the latest run of all) and the one before it of the same sources.
struct RunPair {
  std::optional<RunRecord> latest;
  std::optional<RunRecord> previous;
};
// Records that cannot be read, and those of `passOver` (paths), are passed
// over; the first such error goes to `unreadable` when given.
RunPair FindRunsToCompare(const std::string& historyFolder, const std::vector<std::string>* sources,
                          std::optional<RecordError>* unreadable = nullptr,
                          const std::vector<std::string>& passOver = {});

// --- templates -------------------------------------------------------------

template <class Visit>
std::optional<RecordError> ReadRecordNames(const RunRecord& record, Visit&& visit) {
  // A read window as long as the longest name and its line end: the
  // reader keeps that many bytes ahead, moving its buffer's rest to its
  // start whenever fewer are left.
  constexpr std::size_t kLimit = NameSet::kMaxNameBytes + 2;
  LineReader reader;
  if (auto e = reader.OpenRegular(record.path, record.crLf ? LineEnds::Translate : LineEnds::Raw))
    return RecordError{record.path, PlainReasonText(e->code)};
  // Each name takes two bytes at least, its line end one of them: a count
  // past that is refused before any name is read (the caller may size its
  // memory by it).
  if (const native::Facts facts = native::FactsOf(reader.Handle()); facts.valid && record.names > facts.size / 2)
    return RecordError{record.path,
                       "the header counts " + std::to_string(record.names) + " names, more than the file can hold"};
  std::string_view line;
  // The header again, up to its empty line.
  for (;;) {
    if (!reader.ReadLine(line, kLimit)) return RecordError{record.path, "no names after the header"};
    if (line == "\n") break;
  }
  std::uint64_t count = 0;
  while (reader.ReadLine(line, kLimit)) {
    if (line.empty() || line.back() != '\n') return RecordError{record.path, "the last name has no line end"};
    line.remove_suffix(1);
    if (line.empty()) return RecordError{record.path, "an empty line among the names"};
    if (line.find('\0') != std::string_view::npos) return RecordError{record.path, "a NUL byte in a name"};
    if (line.size() > NameSet::kMaxNameBytes) return RecordError{record.path, "a name too long"};
    if (++count > record.names) break;
    visit(line);
  }
  if (auto e = reader.Error()) return RecordError{record.path, PlainReasonText(e->code)};
  if (count != record.names)
    return RecordError{record.path, "the header counts " + std::to_string(record.names) + " names, the file has " +
                                        (count > record.names ? "more" : std::to_string(count))};
  return std::nullopt;
}

template <class OnNew, class OnGone>
std::optional<RecordError> CompareRuns(const RunRecord& latest, const RunRecord& previous, OnNew&& onNew,
                                       OnGone&& onGone, RunComparison& result) {
  result = {};
  NameSet before;
  // The names of each run go to the set in batches, whose look-ups the set
  // overlaps.
  NameBatch batch;
  const auto handOver = [&](const auto& use) {
    use();
    batch.Clear();
  };
  const auto batched = [&](const auto& use) {
    return [&](std::string_view name) {
      if (batch.Add(name)) handOver(use);
    };
  };
  const auto insert = [&] { before.InsertAll(batch.Names()); };
  // The header's count, which ReadRecordNames has checked against the
  // file's size before the first name, sizes the set's tables once.
  bool reserved = false;
  if (auto e = ReadRecordNames(previous, [&, add = batched(insert)](std::string_view name) {
        if (!reserved) before.Reserve(previous.names);
        reserved = true;
        add(name);
      }))
    return e;
  handOver(insert);
  // A name of the latest run that the previous one held is taken in the
  // set: what is not taken is gone.
  // A name that the latest record lists twice counts once: a new name is
  // added to the set, taken, so that its second line finds it as taken.
  const auto take = [&] {
    before.TakeAll(batch.Names(), [&](std::string_view name, bool held) {
      if (held) {
        ++result.unchanged;
      } else if (before.Insert(name)) {
        before.Take(name);
        ++result.added;
        onNew(name);
      }
    });
  };
  if (auto e = ReadRecordNames(latest, batched(take))) return e;
  handOver(take);
  before.ForEachNotTaken([&](std::string_view name) {
    ++result.gone;
    onGone(name);
  });
  return std::nullopt;
}
