/*
 * Keeps the numbered record files of past runs: writes new ones, lists and parses old ones, and
 * removes those past the number kept. HistoryWriter::Prepare takes the highest number in the
 * folder plus one and writes header and names to a staging file, which goes in place through the
 * caller's FileReplacement or through Commit. All reading starts from ListedRecords, newest first,
 * and continues in ReadRecordHeader and ParseRecordHeader. RecordNumber decides what counts as a
 * record, so files with other names are neither read nor trimmed. The functions that can fail
 * return an optional error, empty on success.
 */
#include "report/run_history.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "platform/paths.h"
#include "platform/whole_files.h"
#include "store/staging_name.h"

namespace {

// Written by RecordHeader and required by ParseRecordHeader, and also used to detect CR LF line
// ends; with another text here, records already on disk would no longer be read.
constexpr std::string_view kFirstLine = "Brindlemark run";
// A header is read from the file's first bytes only.
constexpr std::size_t kHeaderLimit = 1 << 20;

std::string TwoDigits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

// Accepts plain decimal digits that fill the whole text. from_chars takes no sign or leading space
// for an unsigned type and reports overflow, and the comparison of end refuses a tail, as in
// "12a".
std::optional<std::uint64_t> NumberOf(std::string_view text) {
  std::uint64_t n = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The digits of a record's number: six at least, so that the names of
// the first 999999 records sort as their numbers do; at most as many as
// a 64-bit count holds.
constexpr std::size_t kMinNumberDigits = 6, kMaxNumberDigits = 19;

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr char kHex[] = "0123456789ABCDEF";

// A source as its line holds it: '%', DEL and the control bytes as %XX.
std::string EscapedSource(std::string_view source) {
  std::string out;
  for (const char ch : source) {
    const auto c = static_cast<unsigned char>(ch);
    // '%' is escaped too, or a source that already holds "%41" would read back as "A". A source
    // "50%" with a line feed after it becomes "50%25%0A".
    if (c < 0x20 || c == 0x7F || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> UnescapedSource(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    // Both digits must be present: in "ab%41" the '%' is at 2 and the last digit at 4, within the
    // size of 5, while "ab%4" is refused.
    if (i + 2 >= line.size()) return std::nullopt;
    const int high = HexValue(line[i + 1]), low = HexValue(line[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return out;
}

struct Listed {
  std::uint64_t number;
  std::string path;
};

// The common listing: names that are not record names are dropped and the rest sorted by number,
// highest first. The code of ListFolder goes out through listError, so a caller that passes none
// cannot tell a failed listing from an empty folder.
std::vector<Listed> ListedRecords(const std::string& folder, int* listError = nullptr) {
  std::vector<std::string> names;
  const int code = native::ListFolder(folder, names);
  if (listError) *listError = code;
  std::vector<Listed> records;
  for (const std::string& name : names) {
    if (auto n = RecordNumber(name)) records.push_back({*n, JoinPath(folder, name)});
  }
  std::sort(records.begin(), records.end(), [](const Listed& a, const Listed& b) {
    // Two files can carry the same number with different times; the path then settles the order,
    // so that every listing agrees.
    return a.number != b.number ? a.number > b.number : a.path > b.path;
  });
  return records;
}

}  // namespace

std::optional<std::uint64_t> RecordNumber(std::string_view name) {
  // "-YYYYMMDD-HHMMSS.txt" after the number.
  constexpr std::size_t kRest = 20;
  // Checked before any indexing: it makes rest exactly 20 bytes long and number 6 to 19 digits. In
  // "000042-20261215-203105.txt" the number is the first 6 of 26 bytes, and the dashes stand at 0
  // and 9 of the rest.
  if (name.size() < kMinNumberDigits + kRest || name.size() > kMaxNumberDigits + kRest) return std::nullopt;
  const std::string_view number = name.substr(0, name.size() - kRest), rest = name.substr(number.size());
  if (rest[0] != '-' || rest[9] != '-' || !rest.ends_with(".txt")) return std::nullopt;
  if (!AllDigits(number) || !AllDigits(rest.substr(1, 8)) || !AllDigits(rest.substr(10, 6))) return std::nullopt;
  return NumberOf(number);
}

std::string RecordTime(const native::LocalTime& t) {
  return std::to_string(t.year) + '-' + TwoDigits(t.month) + '-' + TwoDigits(t.day) + ' ' + TwoDigits(t.hour) + ':' +
         TwoDigits(t.minute) + ':' + TwoDigits(t.second);
}

std::string RecordNameTime(const native::LocalTime& t) {
  char b[32];
  // The remainders bound each field, so the text keeps the 8 and 6 digits that RecordNumber looks
  // for and fits the buffer.
  std::snprintf(b, sizeof b, "%04d%02d%02d-%02d%02d%02d", t.year % 10000, t.month % 100, t.day % 100, t.hour % 100,
                t.minute % 100, t.second % 100);
  return b;
}

std::string RecordHeader(const RunRecord& r) {
  std::string h(kFirstLine);
  // Must come before the sources: the parser decides by it whether to unescape them, and refuses a
  // format line that follows a source.
  h += "\nformat: 2";
  h += "\ntime: " + r.time;
  h += std::string("\nlayout: ") + (r.layout == Layout::DataFile ? "data" : "chosen");
  h += "\naddresses: " + std::to_string(r.addresses);
  h += "\nnames: " + std::to_string(r.names);
  if (r.secure) {
    h += std::string("\nhttps: ") + (*r.secure ? "on" : "off");
    h += "\nhttps left out: " + std::to_string(r.secureLeftOut);
  }
  for (const std::string& source : r.sources) h += "\nsource: " + EscapedSource(source);
  // The first line feed ends the last line, the second makes the empty line at which the parser
  // stops.
  h += "\n\n";
  return h;
}

std::optional<std::string> ParseRecordHeader(std::string_view bytes, RunRecord& into, std::size_t& namesAt) {
  std::size_t at = 0;
  int number = 0;
  bool time = false, layout = false, addresses = false, names = false, escaped = false;
  // These keys may be missing or add to a list, so values left from an earlier use of `into` would
  // otherwise survive. On an error `into` can be left partly filled.
  into.sources.clear();
  into.secure.reset();
  into.secureLeftOut = 0;
  for (;;) {
    const std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return "the header has no end (no empty line)";
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (number == 1) {
      if (line != kFirstLine) return "not a Brindlemark run record";
      continue;
    }
    if (line.empty()) break;
    if (line.find('\0') != std::string_view::npos) return where + "a NUL byte";
    // The first ": " splits the line, so a source path that holds ": " itself stays whole in the
    // value.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return where + "not a 'key: value' line";
    const std::string_view key = line.substr(0, colon), value = line.substr(colon + 2);
    if (key == "time") {
      into.time = value;
      time = true;
    } else if (key == "layout") {
      if (value != "data" && value != "chosen") return where + "layout is neither data nor chosen";
      into.layout = value == "data" ? Layout::DataFile : Layout::ChosenFile;
      layout = true;
    } else if (key == "addresses" || key == "names") {
      const auto n = NumberOf(value);
      if (!n) return where + "not a number";
      (key == "names" ? into.names : into.addresses) = *n;
      (key == "names" ? names : addresses) = true;
    } else if (key == "format") {
      escaped = value == "2";
      if (!escaped) return where + "a format this program does not read";
      if (!into.sources.empty()) return where + "the format after a source";
    } else if (key == "https") {
      if (value != "on" && value != "off") return where + "https is neither on nor off";
      into.secure = value == "on";
    } else if (key == "https left out") {
      const auto n = NumberOf(value);
      if (!n) return where + "not a number";
      into.secureLeftOut = *n;
    } else if (key == "source") {
      std::optional<std::string> source(value);
      // The assignment inside the condition replaces the raw value with the unescaped one; without
      // a format line the value is kept as it stands.
      if (escaped && !(source = UnescapedSource(value))) return where + "a source with a bad % escape";
      if (source->empty()) return where + "an empty source";
      into.sources.push_back(std::move(*source));
    }  // other keys: from a later version, passed over
  }
  // The https lines are not required, since older records lack them.
  if (!time || !layout || !addresses || !names) return "the header lacks time, layout, addresses or names";
  if (into.sources.empty()) return "the header names no source";
  namesAt = at;
  return std::nullopt;
}

std::optional<RecordError> ReadRecordHeader(const std::string& path, RunRecord& into) {
  const std::optional<std::string> bytes = ReadFilePrefix(path, kHeaderLimit);
  if (!bytes) {
    // Why: opened again as a regular file only, never waiting on a pipe.
    FileError e{FileAction::Read, path, 0};
    if (auto p = ProbeRegularFile(path)) e = *p;
    return RecordError{path, e.code ? PlainReasonText(e.code) : "cannot be read"};
  }
  std::string text = *bytes;
  // A record written with CR LF line ends (on Windows) reads as one of LF.
  into.crLf = text.starts_with(std::string(kFirstLine) + "\r\n");
  // Converted before parsing, as the parser compares whole lines without a CR. The flag stays in
  // the record, and ReadRecordNames opens the file by it.
  if (into.crLf) text = WithoutCrLf(text);
  into.path = path;
  // Not used further here: it counts in the converted text, and ReadRecordNames finds the names by
  // reading past the header again.
  std::size_t namesAt = 0;
  if (auto problem = ParseRecordHeader(text, into, namesAt)) return RecordError{path, *problem};
  if (auto n = RecordNumber(FileNameOf(path))) into.number = *n;
  return std::nullopt;
}

std::vector<std::string> ListRecords(const std::string& historyFolder) {
  std::vector<std::string> paths;
  for (Listed& r : ListedRecords(historyFolder)) paths.push_back(std::move(r.path));
  return paths;
}

HistoryListing ReadHistory(const std::string& historyFolder) {
  HistoryListing listing;
  int code = 0;
  for (const Listed& listed : ListedRecords(historyFolder, &code)) {
    RunRecord r;
    if (auto e = ReadRecordHeader(listed.path, r)) {
      // Removed by a run's rotation since the folder was listed.
      if (native::FactsOfEntry(listed.path).valid) listing.unreadable.push_back(std::move(*e));
      continue;
    }
    listing.records.push_back(std::move(r));
  }
  // A listing that fails because there is no folder yet is an empty history, not an error. When
  // something else has that name, ENOTDIR says so more plainly than the listing's own code.
  if (code != 0 && native::FactsOfEntry(historyFolder).valid) {
    const native::Facts facts = native::FactsOfEntry(historyFolder);
    listing.folderError =
        FileError{FileAction::Read, historyFolder, facts.kind == native::Kind::Folder ? code : ENOTDIR};
  }
  return listing;
}

bool IsRecordFileName(std::string_view name) { return RecordNumber(name).has_value(); }

std::optional<FileError> HistoryWriter::Prepare(const RunToRecord& run, const NameSet& names, FileReplacement* set) {
  // Kept for Commit, which trims by this folder and count.
  run_ = run;
  if (int code = native::MakeFolder(run.historyFolder)) {
    // A file of that name: said as what it is, not as "it exists".
    const native::Facts facts = native::FactsOfEntry(run.historyFolder);
    if (facts.valid && facts.kind != native::Kind::Folder) code = ENOTDIR;
    return FileError{FileAction::Write, run.historyFolder, code};
  }
  const std::vector<Listed> records = ListedRecords(run.historyFolder);
  // One past the highest number, not the count of records: with 3, 4 and 5 left after trimming,
  // the next is 6. The sum cannot overflow, since a name holds at most 19 digits.
  const std::uint64_t number = records.empty() ? 1 : records.front().number + 1;
  constexpr std::uint64_t kLastNumber = 9'999'999'999'999'999'999ULL;  // 19 digits
  if (!records.empty() && records.front().number >= kLastNumber)
    return FileError{FileAction::Write, records.front().path, ERANGE};
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%06llu-", static_cast<unsigned long long>(number));
  final_ = JoinPath(run.historyFolder, prefix + RecordNameTime(run.time) + ".txt");
  std::string temp;
  if (int code = CreateStagingFile(final_, temp)) return FileError{FileAction::Open, final_, code};
  // Every failure after the staging file exists goes through here, so that the file is removed and
  // the error names the record, not the temporary path.
  const auto failed = [&](FileError e) {
    native::RemoveFile(temp);
    e.path = final_;
    return e;
  };

  RunRecord header;
  header.time = RecordTime(run.time);
  header.layout = run.layout;
  header.addresses = run.addresses;
  // Must equal the number of names written below, as ReadRecordNames refuses a record whose count
  // differs.
  header.names = names.Size();
  header.sources = run.sources;
  header.secure = run.secure;
  header.secureLeftOut = run.secureLeftOut;
  ByteWriter out;
  if (auto e = out.Open(temp)) return failed(*e);
  out.Write(RecordHeader(header));
  names.ForEach([&](std::string_view name) {
    out.Write(name);
    out.Write('\n');
  });
  // The results of the writes are not looked at one by one; the file is adopted only once Close
  // reports no error.
  if (auto e = out.Close()) return failed(*e);
  if (!set) {
    replacement_.Adopt(final_, temp);
    return std::nullopt;
  }
  // With 5 old records and a keep of 3, retiring starts at index 2: the two newest stay and the
  // new one makes three. A keep below 1 counts as 1, which retires all the old ones.
  set->Adopt(final_, temp);
  // With the new record, `keep` of them.
  for (std::size_t i = static_cast<std::size_t>(std::max(run.keep, 1)) - 1; i < records.size(); ++i)
    set->Retire(records[i].path);
  return std::nullopt;
}

// For a Prepare without a set. An error can also come from the trimming, when the new record is
// already in place.
std::optional<FileError> HistoryWriter::Commit(bool trim) {
  if (auto e = replacement_.Commit()) return e;
  if (!trim) return std::nullopt;
  return TrimHistory(run_.historyFolder, run_.keep);
}

std::optional<FileError> TrimHistory(const std::string& historyFolder, std::int32_t keep) {
  // The oldest records go, past the number kept.
  const std::vector<Listed> records = ListedRecords(historyFolder);
  // Starts at keep, not one less as in Prepare, because the new record is already in the listing:
  // of 5 records with a keep of 3, those at 3 and 4 go. The first failure ends the loop and leaves
  // the rest for a later trim.
  for (std::size_t i = static_cast<std::size_t>(std::max(keep, 1)); i < records.size(); ++i) {
    if (int code = native::RemoveFile(records[i].path)) return FileError{FileAction::Write, records[i].path, code};
  }
  return std::nullopt;
}

// Compares the unescaped paths, so a record with escaped sources can match an older one without
// them.
bool SameSources(const RunRecord& a, const RunRecord& b) { return a.sources == b.sources; }

bool DifferentSecureSettings(const RunRecord& a, const RunRecord& b) {
  return a.secure && b.secure && *a.secure != *b.secure;
}

// Walks from the newest record down and stops as soon as the pair is complete, so older headers
// are not read. Without sources, and with runs 10 and 8 of one source list and 9 of another, it
// gives 10 as latest and 8 as previous. Either can stay empty.
RunPair FindRunsToCompare(const std::string& historyFolder, const std::vector<std::string>* sources,
                          std::optional<RecordError>* unreadable, const std::vector<std::string>& passOver) {
  RunPair pair;
  for (const Listed& listed : ListedRecords(historyFolder)) {
    if (std::ranges::find(passOver, listed.path) != passOver.end()) continue;
    RunRecord r;
    if (auto e = ReadRecordHeader(listed.path, r)) {
      if (!native::FactsOfEntry(listed.path).valid) continue;  // removed by a run's rotation
      // Stores only into an empty optional, so the error kept is that of the newest unreadable
      // record met.
      if (unreadable && !*unreadable) *unreadable = e;
      continue;
    }
    if (!pair.latest) {
      if (!sources || r.sources == *sources) pair.latest = std::move(r);
    } else if (SameSources(r, *pair.latest)) {
      pair.previous = std::move(r);
      break;
    }
  }
  return pair;
}
