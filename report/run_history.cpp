#include "report/run_history.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

constexpr std::string_view kFirstLine = "Brindlemark run";
// A header is read from the file's first bytes only.
constexpr std::size_t kHeaderLimit = 1 << 20;

std::string TwoDigits(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n % 100);
  return b;
}

std::optional<std::uint64_t> NumberOf(std::string_view text) {
  std::uint64_t n = 0;
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The number of a record file's name, "NNNNNN-YYYYMMDD-HHMMSS.txt".
std::optional<std::uint64_t> RecordNumber(std::string_view name) {
  if (name.size() != 26 || !name.ends_with(".txt") || name[6] != '-' || name[15] != '-') return std::nullopt;
  for (std::size_t i : {0, 7, 16}) {
    const std::size_t n = i == 0 ? 6 : i == 7 ? 8 : 6;
    if (!std::all_of(name.begin() + i, name.begin() + i + n, [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
  }
  return NumberOf(name.substr(0, 6));
}

struct Listed {
  std::uint64_t number;
  std::string path;
};

std::vector<Listed> ListedRecords(const std::string& folder) {
  std::vector<std::string> names;
  (void)native::ListFolder(folder, names);
  std::vector<Listed> records;
  for (const std::string& name : names) {
    if (auto n = RecordNumber(name)) records.push_back({*n, JoinPath(folder, name)});
  }
  std::sort(records.begin(), records.end(), [](const Listed& a, const Listed& b) { return a.number > b.number; });
  return records;
}

}  // namespace

std::string RecordTime(const native::LocalTime& t) {
  return std::to_string(t.year) + '-' + TwoDigits(t.month) + '-' + TwoDigits(t.day) + ' ' + TwoDigits(t.hour) +
         ':' + TwoDigits(t.minute) + ':' + TwoDigits(t.second);
}

std::string RecordNameTime(const native::LocalTime& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02d-%02d%02d%02d", t.year % 10000, t.month % 100, t.day % 100,
                t.hour % 100, t.minute % 100, t.second % 100);
  return b;
}

std::string RecordHeader(const RunRecord& r) {
  std::string h(kFirstLine);
  h += "\ntime: " + r.time;
  h += std::string("\nlayout: ") + (r.layout == Layout::DataFile ? "data" : "chosen");
  h += "\naddresses: " + std::to_string(r.addresses);
  h += "\nnames: " + std::to_string(r.names);
  for (const std::string& source : r.sources) h += "\nsource: " + source;
  h += "\n\n";
  return h;
}

std::optional<std::string> ParseRecordHeader(std::string_view bytes, RunRecord& into, std::size_t& namesAt) {
  std::size_t at = 0;
  int number = 0;
  bool time = false, layout = false, addresses = false, names = false;
  into.sources.clear();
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
    } else if (key == "source") {
      if (value.empty()) return where + "an empty source";
      into.sources.emplace_back(value);
    }  // other keys: from a later version, passed over
  }
  if (!time || !layout || !addresses || !names) return "the header lacks time, layout, addresses or names";
  if (into.sources.empty()) return "the header names no source";
  namesAt = at;
  return std::nullopt;
}

std::optional<RecordError> ReadRecordHeader(const std::string& path, RunRecord& into) {
  const std::optional<std::string> bytes = ReadFilePrefix(path, kHeaderLimit);
  if (!bytes) {
    FileError e{FileAction::Read, path, 0};
    if (auto p = ProbeFile(path)) e = *p;
    return RecordError{path, e.code ? e.Reason() : "cannot be read"};
  }
  std::string text = *bytes;
  if (native::kCrLfLineEnds) {  // the pairs stored for line ends read as '\n'
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      plain += text[i];
    }
    text = std::move(plain);
  }
  into.path = path;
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

bool IsRecordFileName(std::string_view name) { return RecordNumber(name).has_value(); }

std::optional<FileError> HistoryWriter::Prepare(const RunToRecord& run, const NameSet& names, FileReplacement* set) {
  run_ = run;
  if (int code = native::MakeFolder(run.historyFolder))
    return FileError{FileAction::Write, run.historyFolder, code};
  const std::vector<Listed> records = ListedRecords(run.historyFolder);
  const std::uint64_t number = records.empty() ? 1 : records.front().number + 1;
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%06llu-", static_cast<unsigned long long>(number % 1000000));
  final_ = JoinPath(run.historyFolder, prefix + RecordNameTime(run.time) + ".txt");
  std::string temp;
  if (int code = native::CreateReplacement(final_, temp)) return FileError{FileAction::Open, final_, code};
  const auto failed = [&](FileError e) {
    native::RemoveFile(temp);
    e.path = final_;
    return e;
  };

  RunRecord header;
  header.time = RecordTime(run.time);
  header.layout = run.layout;
  header.addresses = run.addresses;
  header.names = names.Size();
  header.sources = run.sources;
  ByteWriter out;
  if (auto e = out.Open(temp)) return failed(*e);
  out.Write(RecordHeader(header));
  names.ForEach([&](std::string_view name) {
    out.Write(name);
    out.Write('\n');
  });
  if (auto e = out.Close()) return failed(*e);
  if (!set) {
    replacement_.Adopt(final_, temp);
    return std::nullopt;
  }
  set->Adopt(final_, temp);
  // With the new record, `keep` of them.
  for (std::size_t i = static_cast<std::size_t>(std::max(run.keep, 1)) - 1; i < records.size(); ++i)
    set->Retire(records[i].path);
  return std::nullopt;
}

std::optional<FileError> HistoryWriter::Commit() {
  if (auto e = replacement_.Commit()) return e;
  // The oldest records go, past the number kept.
  const std::vector<Listed> records = ListedRecords(run_.historyFolder);
  for (std::size_t i = static_cast<std::size_t>(std::max(run_.keep, 1)); i < records.size(); ++i) {
    if (int code = native::RemoveFile(records[i].path)) return FileError{FileAction::Write, records[i].path, code};
  }
  return std::nullopt;
}

bool SameSources(const RunRecord& a, const RunRecord& b) { return a.sources == b.sources; }

RunPair FindRunsToCompare(const std::string& historyFolder, const std::vector<std::string>* sources,
                          std::optional<RecordError>* unreadable) {
  RunPair pair;
  for (const Listed& listed : ListedRecords(historyFolder)) {
    RunRecord r;
    if (auto e = ReadRecordHeader(listed.path, r)) {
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
