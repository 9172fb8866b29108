// A record of the history with arbitrary contents: reading its header and its
// names gives a RecordError or the names, never a crash; a record that reads
// gives exactly the lines after its header's empty line, as many as the header
// counts; and comparing it with a fixed record gives the set differences.
//
// Input: the bytes of the record file.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "report/run_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::In("000002-20261215-203105.txt");
  fuzz::WriteBytes(path, bytes);

  RunRecord record;
  if (auto e = ReadRecordHeader(path, record)) {
    FUZZ_CHECK(e->path == path && !e->problem.empty());
    return 0;
  }
  FUZZ_CHECK(!record.sources.empty());
  std::vector<std::string> names;
  const std::optional<RecordError> e = ReadRecordNames(record, [&](std::string_view n) { names.emplace_back(n); });
  if (e) {
    FUZZ_CHECK(!e->problem.empty());
    return 0;
  }
  // The lines after the header's empty line; a record of CR LF line ends
  // reads as one of LF.
  std::string plain(bytes);
  if (record.crLf) {
    plain.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) plain += bytes[i];
  }
  const std::string_view body = std::string_view(plain).substr(plain.find("\n\n") + 2);
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t end = body.find('\n', at);
    FUZZ_CHECK(end != std::string_view::npos);
    lines.push_back(body.substr(at, end - at));
    at = end + 1;
  }
  FUZZ_CHECK(lines.size() == names.size() && names.size() == record.names);
  for (std::size_t i = 0; i < names.size(); ++i) FUZZ_CHECK(names[i] == lines[i] && !names[i].empty());

  // Against a record of two names: new and gone are the set differences.
  const std::string other = fuzz::In("000001-20261215-203100.txt");
  fuzz::WriteBytes(other, "Brindlemark run\ntime: t\nlayout: data\naddresses: 2\nnames: 2\nsource: /s\n\na.ru\nb.ru\n");
  RunRecord previous;
  FUZZ_CHECK(!ReadRecordHeader(other, previous));
  const std::set<std::string> before{"a.ru", "b.ru"}, after(names.begin(), names.end());
  std::set<std::string> added, gone;
  RunComparison counts;
  FUZZ_CHECK(!CompareRuns(
      record, previous, [&](std::string_view n) { added.emplace(n); }, [&](std::string_view n) { gone.emplace(n); },
      counts));
  for (const std::string& n : after) FUZZ_CHECK(added.count(n) == !before.count(n));
  for (const std::string& n : before) FUZZ_CHECK(gone.count(n) == !after.count(n));
  return 0;
}
